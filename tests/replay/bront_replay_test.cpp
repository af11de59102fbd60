// The horned brute in the demo's boss level, from the hero's side: the boss starts, charges the hero and,
// meeting him inside his web dome, is knocked down with the stars circling its head; the hero's blows
// then bring it down, and 60 frames after its death animation it pulses its node, whose command point
// ends the level. A picture of the knock-down shows the shadow under the boss and the stars over it.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "D3d/dxinit.h"
#include "bosses/bront/bront_internal.h"
#include "core/flow/main.h"
#include "core/math/gte.h"
#include "effects/bit_internal.h"
#include "tests/fixtures/bmp_golden.h"
#include "tests/fixtures/trace_capture.h"
#include "tests/replay/on_screen.h"
#include "tests/replay/replay_rig.h"
#include "world/baddy.h"
#include "world/world_services.h"

namespace {
constexpr uint64_t FRAMES = 1100;
constexpr int32_t BOSS_LEVEL_ID = 0x104;  // "l1a4_t"
constexpr uint64_t RESTART_FRAME = 455;   // the first level turns into the boss level here
constexpr uint64_t SHOT_FRAME = 600;      // the boss lies knocked down, the stars about its head
constexpr const char* SHOTS = "600";
constexpr uint64_t FIRST_BLOW = 760;  // the knock-down is over: the hero strikes every BLOW_EVERY frames
constexpr uint64_t BLOW_EVERY = 30;
constexpr int16_t BLOW_DAMAGE = 200;

CBront* Boss() { return static_cast<CBront*>(Baddy_FindByType(BRONT)); }


// The frame the command point's list ended the level, and the level it names.
uint64_t EndFrame = 0;
std::string NextLevel;

// At each frame's end: the restart into the boss level, the level's end watched, and the hero's blows.
void OnFrameEnd(uint64_t frame) {
    if (frame == RESTART_FRAME) {
        std::strcpy(GameState.LevelName, "l1a4_t");
        EndCode = 8;
        return;
    }
    if (!EndFrame && EndCode == 3) {
        EndFrame = frame;
        NextLevel = GameState.LevelName;
    }
    CBront* p = Boss();
    // The hero's strike, as his combo delivers it: knock-back along the blow and a short slide. The
    // trace cannot aim at a boss that moves about him, so the test lands it.
    CPlayer* pHero = Hero_Get();
    if (frame < FIRST_BLOW || frame % BLOW_EVERY != 0 || !p || !pHero || p->mHealth <= 0) return;
    HITINFO hit;
    hit.mFlags = 15 | 0x10;
    hit.mKind = 0;
    hit.mDamage = BLOW_DAMAGE;
    hit.mDirection = CBront::HorizontalToward(pHero->mPos, p->mPos);
    hit.mSlideSpeed = 64;
    hit.mSlideFrames = 8;
    p->Hit(&hit);
}

template <typename F>
auto OfBoss(F value) {
    return [value]() -> std::optional<int32_t> {
        const CBront* p = Boss();
        return p ? std::optional(int32_t(value(*p))) : std::nullopt;
    };
}
}  // namespace

class BrontReplayTest : public CReplayTest {
protected:
    // The hero stands in his web dome all along: the boss's blows stay off him, and its charge meeting him
    // inside the dome knocks it down.
    void SetUp() override {
        CReplayTest::SetUp();
        mDomesWere = WebDomeCount;
        WebDomeCount = 1;
        EndFrame = 0;
        NextLevel.clear();
    }
    void TearDown() override {
        WebDomeCount = mDomesWere;
        CReplayTest::TearDown();
    }
    int32_t mDomesWere = 0;
};

TEST_F(BrontReplayTest, TheBossFightsFromItsStartToItsDeathAndPulsesItsNode) {
    tapes.sampleAt(EReplayAt::LevelDrawn);
    const auto& state = tapes.custom("boss state", BOSS_LEVEL_ID, OfBoss([](const CBront& p) { return p.mState; }));
    const auto& health = tapes.custom("boss health", BOSS_LEVEL_ID, OfBoss([](const CBront& p) { return p.mHealth; }));
    const auto& dying =
        tapes.custom("death animation done", BOSS_LEVEL_ID,
                     OfBoss([](const CBront& p) { return p.mState == BRONT_DEAD && p.mAnim == 29 && p.mAnimDone; }));
    // Where the leading stars, the shadow's corners and the top of the head (part 15's joint) show.
    std::vector<const CTape<int32_t>*> stars, corners;
    for (int32_t i = 0; i < BRONT_STARS; ++i)
        stars.push_back(&tapes.custom("star " + std::to_string(i), BOSS_LEVEL_ID, [i]() -> std::optional<int32_t> {
            const CBront* p = Boss();
            if (!p || !p->mpStars[0][i]) return std::nullopt;
            return Packed(OnScreen(p->mpStars[0][i]->mPos));
        }));
    for (int32_t i = 0; i < 4; ++i)
        corners.push_back(
            &tapes.custom("shadow corner " + std::to_string(i), BOSS_LEVEL_ID, [i]() -> std::optional<int32_t> {
                const CBront* p = Boss();
                if (!p || !p->mpShadow) return std::nullopt;
                return Packed(OnScreen(i == 0 ? p->mpShadow->mPos : p->mpShadow->mCorner[i - 1]));
            }));
    const auto& head = tapes.custom("head top", BOSS_LEVEL_ID, []() -> std::optional<int32_t> {
        CBront* p = Boss();
        if (!p) return std::nullopt;
        CVector at;
        WorldServices.mpPartPosition(&at, p, 15);
        return Packed(OnScreen(at));
    });
    const CTraceCapture capture;
    ASSERT_EQ(
        Run("bront.trace", {.mFrames = FRAMES, .mShots = SHOTS, .mDevice = "reference", .mAtFrameEnd = OnFrameEnd}), 0);
    ASSERT_FALSE(state.empty());

    // The state trace: the start, the first charge, the knock-down in the dome and up again; the fight
    // goes on until the health is gone, and the death is the last state.
    std::vector<int32_t> trace;
    for (int32_t s : state.values())
        if (trace.empty() || trace.back() != s) trace.push_back(s);
    ASSERT_GE(trace.size(), 5u) << state;
    EXPECT_EQ(trace[0], BRONT_START) << state;
    EXPECT_EQ(trace[1], BRONT_CHARGE_NOW) << state;
    EXPECT_EQ(trace[2], BRONT_KNOCKED_DOWN) << state;
    EXPECT_EQ(trace[3], BRONT_IDLE) << state;
    EXPECT_EQ(trace.back(), BRONT_DEAD) << state;
    EXPECT_EQ(std::count(trace.begin(), trace.end(), BRONT_DEAD), 1) << state;
    const uint64_t dead = state.firstFrameOf(BRONT_DEAD);
    EXPECT_EQ(health.at(dead), 0) << health;
    EXPECT_GT(health.at(dead - 1), 0) << health;
    // Seven blows of 200 take its 1400.
    EXPECT_EQ(health.first(), CBront::HEALTH);
    EXPECT_EQ(health.changes(), size_t(CBront::HEALTH / BLOW_DAMAGE)) << health;

    // The pulse: the death animation (29) to its end, then 60 frames more, then the node's link fires: its
    // command point's list ends the level, naming the next, in the boss's last frame.
    const uint64_t animEnd = dying.firstFrameOf(1);
    ASSERT_NE(animEnd, 0u) << dying;
    ASSERT_NE(EndFrame, 0u) << state;
    EXPECT_EQ(EndFrame, animEnd + 61) << dying;
    EXPECT_EQ(EndFrame, state.lastFrame() + 1) << state;
    EXPECT_EQ(NextLevel, "l1a3_t");
    EXPECT_TRUE(capture.Saw("LoadNewTrg(l1a3_t)"));

    // The picture of the knock-down, halved, against its golden.
    EXPECT_EQ(state.at(SHOT_FRAME), BRONT_KNOCKED_DOWN) << state;
    ASSERT_EQ(tapes.shotFiles().size(), 1u);
    std::ifstream in(tapes.shotFiles()[0], std::ios::binary);
    const ByteVec bytes{std::istreambuf_iterator<char>(in), {}};
    SGoldenImage frame;
    ASSERT_TRUE(Bmp_Read24(bytes, &frame));
    ASSERT_EQ(frame.mWidth, 640);
    const SGoldenImage shot = Golden_Halved(frame);
    const std::string diff = Golden_Compare("bront_knocked_down.bmp", shot);
    EXPECT_TRUE(diff.empty()) << diff;

    // The stars, orange (red twice green, no blue), each drawn about its point above the top of the head.
    auto red = [](uint32_t rgb) { return int32_t(rgb >> 16 & 0xFF); };
    auto green = [](uint32_t rgb) { return int32_t(rgb >> 8 & 0xFF); };
    auto blue = [](uint32_t rgb) { return int32_t(rgb & 0xFF); };
    const SScreen top = Unpacked(head.at(SHOT_FRAME));
    for (const CTape<int32_t>* star : stars) {
        SCOPED_TRACE(star->name());
        const SScreen s = Unpacked(star->at(SHOT_FRAME));
        EXPECT_LT(s.y, top.y) << *star << "\n" << head;
        bool orange = false;
        for (int32_t y = s.y - 7; y <= s.y + 7; ++y)
            for (int32_t x = s.x - 7; x <= s.x + 7; ++x)
                orange |= red(Golden_Pixel(frame, x, y)) - green(Golden_Pixel(frame, x, y)) >= 20;
        EXPECT_TRUE(orange) << s.x << "," << s.y;
    }
    // The shadow, grey 64 blended over the floor: inside its rectangle under the boss the floor shows
    // darker and grey, beside the rectangle it does not.
    int32_t left = 640, right = 0, upper = 480, lower = 0;
    for (const CTape<int32_t>* corner : corners) {
        const SScreen c = Unpacked(corner->at(SHOT_FRAME));
        left = std::min(left, c.x);
        right = std::max(right, c.x);
        upper = std::min(upper, c.y);
        lower = std::max(lower, c.y);
    }
    EXPECT_GT(upper, top.y);
    const uint32_t floor = Golden_Pixel(frame, left - 60, lower);  // clear of the boss's arms
    auto shadowed = [&](int32_t x, int32_t y) {
        const uint32_t p = Golden_Pixel(frame, x, y);
        return std::abs(red(p) - green(p)) <= 8 && std::abs(green(p) - blue(p)) <= 8 && red(p) <= red(floor) - 8 &&
               green(p) <= green(floor) - 8 && blue(p) <= blue(floor) - 8 && red(p) >= 64;
    };
    int32_t inside = 0, beside = 0;
    for (int32_t y = upper; y <= lower; ++y) {
        for (int32_t x = left; x <= right; ++x)
            inside += shadowed(x, y);
        for (int32_t x = left - 30; x < left; ++x)
            beside += shadowed(x, y);
        for (int32_t x = right + 1; x <= right + 30; ++x)
            beside += shadowed(x, y);
    }
    EXPECT_GE(inside, 20) << left << ".." << right << ", " << upper << ".." << lower;
    EXPECT_EQ(beside, 0);
}
