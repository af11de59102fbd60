// The hero on the demo data swinging from the air: the swing web hangs from the point above the way to
// the wall that his anchor search found, so the swing keeps him and the follow camera inside the room,
// and he comes down on its floor.
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "core/util/rand.h"
#include "hero/player.h"
#include "platform/replay.h"
#include "tests/core/flow/spine_fixture.h"
#include "tests/fixtures/fixtures.h"
#include "tests/replay/tape.h"
#include "world/camera.h"
#include "world/trig.h"

namespace {
constexpr uint64_t FRAMES = 749;
constexpr int32_t DEMO_ROOM_ID = 0x103;  // the second level, after the first has ended by itself
constexpr int32_t SEED = 0x5eed;
constexpr int32_t ROOM_HALF = 2000;  // the demo room's walls stand at x and z = +-2000, its floor at y = 0

struct SSwingTapes {
    CTape<int32_t> mX{"hero x"}, mY{"hero y"}, mZ{"hero z"};
    CTape<uint32_t> mState{"hero state"};
    CTape<int32_t> mAnchorAbove{"swing anchor above the hero"};  // units; only while a swing web exists
    CTape<int32_t> mCamX{"camera x"}, mCamY{"camera y"}, mCamZ{"camera z"};
    int mExitCode = -1;

    uint64_t FirstIn(uint32_t state, uint64_t from = 0) const {
        for (size_t i = 0; i < mState.size(); ++i)
            if (mState.frames()[i] >= from && mState.values()[i] == state) return mState.frames()[i];
        return 0;
    }
};

SSwingTapes* Recording = nullptr;

// At the end of each frame's drawing: everything has moved, the camera too.
void SampleFrame(const char* pName) {
    CSpineTest::NoteCleanup(pName);
    if (!Recording || std::strcmp(pName, "Pause_DrawMenus") != 0 || Trig_GetLevelId() != DEMO_ROOM_ID) return;
    const uint64_t frame = Plat_FramesDone() + 1;
    if (MechList && MechList->mType == PLAYER_OBJECT_TYPE) {
        const auto* p = static_cast<const CPlayer*>(MechList);
        Recording->mX.Record(frame, p->mPos.x >> 12);
        Recording->mY.Record(frame, p->mPos.y >> 12);
        Recording->mZ.Record(frame, p->mPos.z >> 12);
        Recording->mState.Record(frame, p->mState);
        if (p->mpSwingWeb) Recording->mAnchorAbove.Record(frame, (p->mPos.y - p->mpSwingWeb->mAnchor.y) >> 12);
    }
    if (CameraList) {
        Recording->mCamX.Record(frame, CameraList->mPos.x >> 12);
        Recording->mCamY.Record(frame, CameraList->mPos.y >> 12);
        Recording->mCamZ.Record(frame, CameraList->mPos.z >> 12);
    }
}
}  // namespace
class SwingReplayTest : public CSpineTest {
protected:
    void TearDown() override {
        Recording = nullptr;
        Stub_SetHook(nullptr);
        Plat_SetFixedTick(false);
        Plat_ResetInputScript();
        CSpineTest::TearDown();
    }

    void Run(const std::filesystem::path& trace, SSwingTapes& out) {
        const std::filesystem::path dir = mDir.path() / "run";
        const std::string make = std::string("'") + VANTOR_MAKE_DEMO + "' '" + dir.string() + "' > /dev/null";
        ASSERT_EQ(std::system(make.c_str()), 0) << make;
        std::filesystem::current_path(dir);
        Plat_SetFixedTick(true);
        Plat_ResetInputScript();
        Plat_SetFrameLimit(FRAMES);
        std::string error;
        ASSERT_TRUE(Plat_StartReplay(trace.c_str(), error)) << error;
        Rand_Seed(SEED);
        Recording = &out;
        Stub_SetHook(SampleFrame);
        out.mExitCode = WinMain(nullptr, nullptr, "", 0);
        Recording = nullptr;
        Stub_SetHook(NoteCleanup);
        std::filesystem::current_path(mDir.path());
    }

    CTempDir mDir;
};

TEST_F(SwingReplayTest, ASwingFromTheAirStaysInTheRoom) {
    SSwingTapes tapes;
    Run(std::filesystem::path(VANTOR_REPLAY_DIR) / "swing.trace", tapes);
    ASSERT_EQ(tapes.mExitCode, 0);
    ASSERT_FALSE(tapes.mState.empty());
    // A jump, the swing web fired in the air, the swing, the fall when it is done and the landing.
    const uint64_t rose = tapes.FirstIn(PS_JUMP), fired = tapes.FirstIn(PS_SWINGFIRED, rose);
    const uint64_t swung = tapes.FirstIn(PS_SWING, fired), fell = tapes.FirstIn(PS_FALL, swung);
    const uint64_t landed = tapes.FirstIn(PS_LAND, fell);
    for (uint64_t frame : {rose, fired, swung, fell, landed})
        EXPECT_NE(frame, 0u) << tapes.mState;
    EXPECT_EQ(tapes.mState.last(), PS_STAND) << tapes.mState;
    // He hangs from a point above him, not from the wall he aimed at.
    ASSERT_FALSE(tapes.mAnchorAbove.empty());
    EXPECT_GT(*std::min_element(tapes.mAnchorAbove.values().begin(), tapes.mAnchorAbove.values().end()), 0)
        << tapes.mAnchorAbove;
    // He and the camera stay between the walls and above the floor all the way: no frame leaves the room.
    uint64_t heroOut = 0, cameraOut = 0;
    for (uint64_t frame = tapes.mX.lastFrame(); frame >= tapes.mX.firstFrame() && frame > 0; --frame) {
        if (std::abs(tapes.mX.at(frame)) >= ROOM_HALF || std::abs(tapes.mZ.at(frame)) >= ROOM_HALF ||
            tapes.mY.at(frame) > 0)
            heroOut = frame;
        if (std::abs(tapes.mCamX.at(frame)) >= ROOM_HALF || std::abs(tapes.mCamZ.at(frame)) >= ROOM_HALF ||
            tapes.mCamY.at(frame) >= 0)
            cameraOut = frame;
    }
    EXPECT_EQ(heroOut, 0u) << tapes.mX << "\n" << tapes.mY << "\n" << tapes.mZ;
    EXPECT_EQ(cameraOut, 0u) << tapes.mCamX << "\n" << tapes.mCamY << "\n" << tapes.mCamZ;
    EXPECT_LE(tapes.mY.last(), -96) << tapes.mY;  // on the floor again, or on what stands on it
}
