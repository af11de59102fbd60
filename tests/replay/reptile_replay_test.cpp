// The reptile men in the demo's reptile level, from the hero's side: the pack of three settles and
// hunts the hero, one the attacker closing in and the others at flanking posts about him; the one in
// the far corner leaps to the climb point by the wall and climbs the wall; one at a time throws a glob
// whose droplets splash on the floor. A picture of the glob in flight shows it drawn where it flies.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "D3d/dxinit.h"
#include "core/flow/main.h"
#include "core/math/gte.h"
#include "effects/bit_internal.h"
#include "enemies/reptile/reptile.h"
#include "enemies/reptile/reptile_internal.h"
#include "render/spool.h"
#include "tests/fixtures/bmp_golden.h"
#include "tests/replay/on_screen.h"
#include "tests/replay/replay_rig.h"
#include "world/baddy.h"

namespace {
constexpr uint64_t FRAMES = 900;
constexpr int32_t REPTILE_LEVEL_ID = 0x504;              // "l5a4_t"
constexpr uint64_t RESTART_FRAME = 455;                  // the first level turns into the reptile level here
constexpr uint64_t FLOOR_FRAME = 590, GLOB_FRAME = 600;  // before the first throw, and the glob in flight
constexpr const char* SHOTS = "590,600";
constexpr int32_t MEMBERS = 3;
constexpr uint16_t FIRST_MEMBER_NODE = 2;  // the three reptile men are nodes 2 to 4
constexpr int32_t CLIMBER = 2;             // the one in the far corner
constexpr int32_t CLIMB_X = -1950, CLIMB_Z = -500, WALL_X = -1990, WALL_TOP_Y = -400;

CGekman* Member(int32_t i) {
    for (CItem* p = BaddyList; p; p = p->Next())
        if (p->mType == GEKMAN && static_cast<CGekman*>(p)->mNode == FIRST_MEMBER_NODE + i)
            return static_cast<CGekman*>(p);
    return nullptr;
}

CGekmanSplash* FirstSplash() {
    CGekmanSplash* pFirst = nullptr;
    for (CBit* p = QuadBitList; p; p = p->mpNext)
        if (p->mType == GEKMAN_SPLASH_KIND) pFirst = static_cast<CGekmanSplash*>(p);
    return pFirst;
}


void OnFrameEnd(uint64_t frame) {
    if (frame == RESTART_FRAME) {
        std::strcpy(GameState.LevelName, "l5a4_t");
        EndCode = 8;
    }
}

template <typename F>
auto OfMember(int32_t i, F value) {
    return [i, value]() -> std::optional<int32_t> {
        const CGekman* p = Member(i);
        return p ? std::optional(int32_t(value(*p))) : std::nullopt;
    };
}

SGoldenImage ReadShot(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const ByteVec bytes{std::istreambuf_iterator<char>(in), {}};
    SGoldenImage frame;
    EXPECT_TRUE(Bmp_Read24(bytes, &frame)) << file;
    return frame;
}
}  // namespace

class ReptileReplayTest : public CReplayTest {
protected:
    // The hero stands in his web dome all along, so that the pack's blows do not end the run early.
    void SetUp() override {
        CReplayTest::SetUp();
        mDomesWere = WebDomeCount;
        WebDomeCount = 1;
    }
    void TearDown() override {
        WebDomeCount = mDomesWere;
        CReplayTest::TearDown();
    }
    int32_t mDomesWere = 0;
};

TEST_F(ReptileReplayTest, APackOfThreeHuntsTheHeroOneClimbsAWallOneThrowsAGlobThatSplashes) {
    tapes.sampleAt(EReplayAt::LevelDrawn);
    std::vector<const CTape<int32_t>*> state, role, climbing, x, y, z;
    for (int32_t i = 0; i < MEMBERS; ++i) {
        const std::string n = " " + std::to_string(i);
        state.push_back(
            &tapes.custom("state" + n, REPTILE_LEVEL_ID, OfMember(i, [](const CGekman& p) { return p.mState; })));
        role.push_back(&tapes.custom("role" + n, REPTILE_LEVEL_ID, OfMember(i, [](const CGekman& p) {
                                         return (GekmanAttacker == &p ? 1 : 0) |
                                                (p.mCloseRole == GK_ROLE_POST ? 2 : 0) | (GekmanThrower == &p ? 4 : 0);
                                     })));
        climbing.push_back(
            &tapes.custom("climbing" + n, REPTILE_LEVEL_ID, OfMember(i, [](const CGekman& p) { return p.mClimbing; })));
        x.push_back(
            &tapes.custom("x" + n, REPTILE_LEVEL_ID, OfMember(i, [](const CGekman& p) { return p.mPos.x >> 12; })));
        y.push_back(
            &tapes.custom("y" + n, REPTILE_LEVEL_ID, OfMember(i, [](const CGekman& p) { return p.mPos.y >> 12; })));
        z.push_back(
            &tapes.custom("z" + n, REPTILE_LEVEL_ID, OfMember(i, [](const CGekman& p) { return p.mPos.z >> 12; })));
    }
    const auto& globs = tapes.custom("globs", REPTILE_LEVEL_ID, []() -> std::optional<int32_t> {
        int32_t n = 0;
        for (CItem* p = BulletList; p; p = p->Next())
            n += dynamic_cast<CGekmanGlob*>(p) != nullptr;
        return n;
    });
    const auto& splash = tapes.custom("splash on screen", REPTILE_LEVEL_ID, []() -> std::optional<int32_t> {
        const CGekmanSplash* p = FirstSplash();
        return p ? std::optional(Packed(OnScreen(p->mCentre))) : std::nullopt;
    });
    // Where the flying glob shows, and whether it is drawn with the object region's model.
    const auto& glob = tapes.custom("glob on screen", REPTILE_LEVEL_ID, []() -> std::optional<int32_t> {
        for (CItem* p = BulletList; p; p = p->Next())
            if (dynamic_cast<CGekmanGlob*>(p)) return Packed(OnScreen(p->mPos));
        return std::nullopt;
    });
    const auto& globModel = tapes.custom("glob model", REPTILE_LEVEL_ID, []() -> std::optional<int32_t> {
        for (CItem* p = BulletList; p; p = p->Next())
            if (dynamic_cast<CGekmanGlob*>(p))
                return (p->mFlags & CItem::BODYFLAG_HIDDEN) || p->mRegion != ObjFileRegion ? -1 : int32_t(p->mModel);
        return std::nullopt;
    });
    ASSERT_EQ(
        Run("reptile.trace", {.mFrames = FRAMES, .mShots = SHOTS, .mDevice = "reference", .mAtFrameEnd = OnFrameEnd}),
        0);

    // The pack hunts: each settles (state 0) and leaves it; two close in (approach, 3), and at one frame
    // one is the attacker while another holds a flanking post.
    bool attackerAndPost = false;
    int32_t mostThrowing = 0, mostAttackers = 0;
    for (uint64_t f = RESTART_FRAME + 1; f <= FRAMES; ++f) {
        int32_t attackers = 0, posts = 0, throwing = 0;
        for (int32_t i = 0; i < MEMBERS; ++i) {
            attackers += (role[i]->at(f) & 1) != 0;
            posts += (role[i]->at(f) & 2) != 0;
            throwing += state[i]->at(f) == GK_THROW;
        }
        attackerAndPost |= attackers == 1 && posts >= 1;
        mostAttackers = std::max(mostAttackers, attackers);
        mostThrowing = std::max(mostThrowing, throwing);
    }
    for (int32_t i = 0; i < MEMBERS; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(state[i]->first(), GK_SETTLE) << *state[i];
        EXPECT_NE(state[i]->last(), GK_SETTLE) << *state[i];
        EXPECT_FALSE(state[i]->values().empty());
    }
    EXPECT_NE(state[0]->firstFrameOf(GK_APPROACH), 0u) << *state[0];
    EXPECT_NE(state[1]->firstFrameOf(GK_APPROACH), 0u) << *state[1];
    EXPECT_TRUE(attackerAndPost) << *role[0] << "\n" << *role[1] << "\n" << *role[2];
    EXPECT_EQ(mostAttackers, 1) << "one attacker at a time";
    // Those that close in end near the hero, who stands at the room's middle.
    for (int32_t i : {0, 1})
        EXPECT_LT(std::abs(x[i]->last()) + std::abs(z[i]->last()), 600) << *x[i] << "\n" << *z[i];

    // The climb: the corner one leaps (23) to the climb point by the wall, then climbs up the wall
    // toward the point its link names, and comes down to the floor again.
    const CTape<int32_t>& climberState = *state[CLIMBER];
    const uint64_t leap = climberState.firstFrameOf(GK_LEAP);
    ASSERT_NE(leap, 0u) << climberState;
    const uint64_t landed = climberState.firstFrameOf(GK_DECIDE, leap);
    ASSERT_NE(landed, 0u) << climberState;
    EXPECT_NEAR(x[CLIMBER]->at(landed), CLIMB_X, 16) << *x[CLIMBER];
    EXPECT_NEAR(z[CLIMBER]->at(landed), CLIMB_Z, 16) << *z[CLIMBER];
    const uint64_t climb = climbing[CLIMBER]->firstFrameOf(1);
    ASSERT_GT(climb, landed) << *climbing[CLIMBER];
    const uint64_t off = climbing[CLIMBER]->firstFrameOf(0, climb);
    ASSERT_GT(off, climb) << *climbing[CLIMBER];
    int32_t highest = 0;
    for (uint64_t f = climb; f < off; ++f)
        highest = std::min(highest, y[CLIMBER]->at(f));
    EXPECT_LT(highest, WALL_TOP_Y + 100 + 50) << *y[CLIMBER];  // up the wall, its origin 100 over its feet
    EXPECT_LT(highest, y[CLIMBER]->at(climb) - 150) << *y[CLIMBER];
    EXPECT_NEAR(x[CLIMBER]->at(off), WALL_X, 16) << *x[CLIMBER];
    EXPECT_EQ(y[CLIMBER]->at(off + 1), -101) << *y[CLIMBER];  // down on the floor, 100 over it

    // The glob: one thrower at a time; its glob flies, bursts and its droplets splash.
    EXPECT_EQ(mostThrowing, 1);
    const uint64_t thrown = globs.firstFrameOf(1);
    ASSERT_NE(thrown, 0u) << globs;
    EXPECT_LT(thrown, FLOOR_FRAME + 10) << globs;
    EXPECT_GT(thrown, FLOOR_FRAME) << globs;
    const uint64_t splashed = splash.firstFrame();
    ASSERT_GT(splashed, thrown) << splash;
    EXPECT_LT(splashed, thrown + 30) << splash;

    // The pictures: the glob in flight against its golden, halved.
    ASSERT_EQ(tapes.shotFiles().size(), 2u);
    const SGoldenImage floor = ReadShot(tapes.shotFiles()[0]), frame = ReadShot(tapes.shotFiles()[1]);
    ASSERT_EQ(frame.mWidth, 640);
    const SGoldenImage shot = Golden_Halved(frame);
    const std::string diff = Golden_Compare("reptile_glob.bmp", shot);
    EXPECT_TRUE(diff.empty()) << diff;
    // The glob in flight, drawn with the glob's model of the object region: where it
    // shows, the picture differs from the floor's before the throw.
    ASSERT_EQ(globs.at(GLOB_FRAME), 1) << globs;
    EXPECT_EQ(globModel.at(GLOB_FRAME), 0) << globModel;
    const int32_t at = glob.at(GLOB_FRAME);
    const int32_t gx = at / 1000, gy = at % 1000;
    const uint32_t before = Golden_Pixel(floor, gx, gy), after = Golden_Pixel(frame, gx, gy);
    EXPECT_GE(Golden_ChannelDistance(before, after), 32)
        << gx << "," << gy << std::hex << " " << before << " " << after;
}
