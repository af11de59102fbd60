// Velvix in the demo room: she drops from her node to the floor, lands, walks her three nodes turning her
// head toward a fourth at most 48 an update, and holds at the last one waiting for a signal. Pictures of
// her walk are taken on the way, after the hero has run a little toward her side of the room, so that the
// camera shows her beside him, far off.
#include <cstdlib>

#include "tests/replay/replay_rig.h"
#include "world/baddy.h"
#include "world/base/object_types.h"

namespace {
constexpr uint64_t FRAMES = 900;
constexpr int32_t DEMO_ROOM_ID = 0x103;
constexpr const char* SHOTS = "590,620,660,700";
// Her scene's nodes in whole units (tests/demo/demo_allies.cpp): she starts above the floor (y = 0) at
// the first, and walks to the others.
constexpr int32_t START[2] = {1700, 1000}, A[2] = {1700, 1300}, B[2] = {1400, 1300}, C[2] = {1400, 1000};

std::optional<int32_t> OfVelvix(int32_t (*value)(const CBaddy&)) {
    const CBaddy* p = Baddy_FindByType(VELVIX);
    return p ? std::optional(value(*p)) : std::nullopt;
}
}  // namespace

class AlliesReplayTest : public CReplayTest {};

TEST_F(AlliesReplayTest, VelvixWalksHerSceneTurningHerHead) {
    tapes.sampleAt(EReplayAt::LevelDrawn);
    const auto& x =
        tapes.custom("velvix x", DEMO_ROOM_ID, [] { return OfVelvix([](const CBaddy& p) { return p.mPos.x >> 12; }); });
    const auto& y =
        tapes.custom("velvix y", DEMO_ROOM_ID, [] { return OfVelvix([](const CBaddy& p) { return p.mPos.y >> 12; }); });
    const auto& z =
        tapes.custom("velvix z", DEMO_ROOM_ID, [] { return OfVelvix([](const CBaddy& p) { return p.mPos.z >> 12; }); });
    // State x 10 + substate.
    const auto& state = tapes.custom("velvix state", DEMO_ROOM_ID, [] {
        return OfVelvix([](const CBaddy& p) { return p.mState * 10 + p.mSubState; });
    });
    // The head's yaw, once the hierarchy is there.
    const auto& head = tapes.custom("velvix head yaw", DEMO_ROOM_ID, [] {
        const CBaddy* p = Baddy_FindByType(VELVIX);
        return p && p->mpParts && p->mPartCount > 3 ? std::optional(int32_t(p->mpParts[3].mRotation.y)) : std::nullopt;
    });
    ASSERT_EQ(Run("allies.trace", {.mFrames = FRAMES, .mShots = SHOTS}), 0);
    ASSERT_FALSE(x.empty());

    // The drop from her node, the fall, the landing with her feet on the floor, then the scene to the end.
    EXPECT_EQ(x.first(), START[0]);
    EXPECT_EQ(z.first(), START[1]);
    EXPECT_EQ(y.first(), -300);
    const uint64_t fall = state.firstFrameOf(11), land = state.firstFrameOf(12, fall), scene = state.firstFrameOf(21, land);
    for (uint64_t frame : {fall, land, scene})
        EXPECT_NE(frame, 0u) << state;
    EXPECT_EQ(y.at(land), -100) << y;
    EXPECT_EQ(y.last(), -100) << y;
    EXPECT_EQ(state.last(), 21) << "still waiting for her signal: " << state;
    EXPECT_EQ(x.at(scene), START[0]) << "no step before the scene";

    // She comes within 64 units of each node in turn, and stays at the last.
    auto near = [&](uint64_t frame, const int32_t (&node)[2]) {
        return std::abs(x.at(frame) - node[0]) < 64 && std::abs(z.at(frame) - node[1]) < 64;
    };
    uint64_t atA = 0, atB = 0, atC = 0;
    for (uint64_t frame = scene; frame <= x.lastFrame(); ++frame) {
        if (!atA && near(frame, A)) atA = frame;
        if (atA && !atB && near(frame, B)) atB = frame;
        if (atB && !atC && near(frame, C)) atC = frame;
    }
    EXPECT_NE(atA, 0u) << x << "\n" << z;
    EXPECT_NE(atB, 0u) << x << "\n" << z;
    EXPECT_NE(atC, 0u) << x << "\n" << z;
    EXPECT_TRUE(near(x.lastFrame(), C)) << x << "\n" << z;
    EXPECT_FALSE(x.changed() && x.at(x.lastFrame() - 20) != x.last()) << "she stands at the last node: " << x;

    // The head turns, by at most 48 an update, and comes back to rest.
    ASSERT_FALSE(head.empty());
    int32_t largest = 0;
    for (uint64_t frame = head.firstFrame() + 1; frame <= head.lastFrame(); ++frame) {
        const int32_t step = ((head.at(frame) - head.at(frame - 1) + 2048) & 0xFFF) - 2048;
        largest = std::max(largest, std::abs(step));
    }
    EXPECT_TRUE(head.changed()) << head;
    EXPECT_LE(largest, 48) << head;
    EXPECT_EQ(head.last(), 0) << head;

    // The pictures of her walk.
    EXPECT_EQ(tapes.shots().size(), 4u);
}
