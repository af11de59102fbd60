// The hero on the demo data swinging from the air: the swing web hangs from the point above the way to
// the wall that his anchor search found, so the swing keeps him and the follow camera inside the room,
// and he comes down on its floor.
#include <algorithm>
#include <cstdlib>

#include "tests/replay/replay_rig.h"
#include "world/camera.h"

namespace {
constexpr uint64_t FRAMES = 749;
constexpr int32_t DEMO_ROOM_ID = 0x103;  // the second level, after the first has ended by itself
constexpr int32_t ROOM_HALF = 2000;      // the demo room's walls stand at x and z = +-2000, its floor at y = 0

// The camera's position along the axis, in units.
std::optional<int32_t> Camera(int32_t CVector::*axis) {
    return CameraList ? std::optional(CameraList->mPos.*axis >> 12) : std::nullopt;
}
}  // namespace

class SwingReplayTest : public CReplayTest {};

TEST_F(SwingReplayTest, ASwingFromTheAirStaysInTheRoom) {
    // At the end of each frame's drawing: everything has moved, the camera too.
    tapes.sampleAt(EReplayAt::LevelDrawn);
    const auto& x = tapes.custom("hero x", DEMO_ROOM_ID, OfHero([](const CPlayer& p) { return p.mPos.x >> 12; }));
    const auto& y = tapes.custom("hero y", DEMO_ROOM_ID, OfHero([](const CPlayer& p) { return p.mPos.y >> 12; }));
    const auto& z = tapes.custom("hero z", DEMO_ROOM_ID, OfHero([](const CPlayer& p) { return p.mPos.z >> 12; }));
    const auto& state =
        tapes.custom("hero state", DEMO_ROOM_ID, OfHero([](const CPlayer& p) -> uint32_t { return p.mState; }));
    // Units; only while a swing web exists.
    const auto& anchorAbove = tapes.custom("swing anchor above the hero", DEMO_ROOM_ID, [] {
        const CPlayer* p = Hero_Get();
        return p && p->mpSwingWeb ? std::optional((p->mPos.y - p->mpSwingWeb->mAnchor.y) >> 12) : std::nullopt;
    });
    const auto& camX = tapes.custom("camera x", DEMO_ROOM_ID, [] { return Camera(&CVector::x); });
    const auto& camY = tapes.custom("camera y", DEMO_ROOM_ID, [] { return Camera(&CVector::y); });
    const auto& camZ = tapes.custom("camera z", DEMO_ROOM_ID, [] { return Camera(&CVector::z); });
    ASSERT_EQ(Run("swing.trace", {.mFrames = FRAMES}), 0);
    ASSERT_FALSE(state.empty());
    // A jump, the swing web fired in the air, the swing, the fall when it is done and the landing.
    const uint64_t rose = state.firstFrameOf(PS_JUMP), fired = state.firstFrameOf(PS_SWINGFIRED, rose);
    const uint64_t swung = state.firstFrameOf(PS_SWING, fired), fell = state.firstFrameOf(PS_FALL, swung);
    const uint64_t landed = state.firstFrameOf(PS_LAND, fell);
    for (uint64_t frame : {rose, fired, swung, fell, landed})
        EXPECT_NE(frame, 0u) << state;
    EXPECT_EQ(state.last(), PS_STAND) << state;
    // He hangs from a point above him, not from the wall he aimed at.
    ASSERT_FALSE(anchorAbove.empty());
    EXPECT_GT(*std::min_element(anchorAbove.values().begin(), anchorAbove.values().end()), 0) << anchorAbove;
    // He and the camera stay between the walls and above the floor all the way: no frame leaves the room.
    uint64_t heroOut = 0, cameraOut = 0;
    for (uint64_t frame = x.lastFrame(); frame >= x.firstFrame() && frame > 0; --frame) {
        if (std::abs(x.at(frame)) >= ROOM_HALF || std::abs(z.at(frame)) >= ROOM_HALF || y.at(frame) > 0)
            heroOut = frame;
        if (std::abs(camX.at(frame)) >= ROOM_HALF || std::abs(camZ.at(frame)) >= ROOM_HALF || camY.at(frame) >= 0)
            cameraOut = frame;
    }
    EXPECT_EQ(heroOut, 0u) << x << "\n" << y << "\n" << z;
    EXPECT_EQ(cameraOut, 0u) << camX << "\n" << camY << "\n" << camZ;
    EXPECT_LE(y.last(), -96) << y;  // on the floor again, or on what stands on it
}
