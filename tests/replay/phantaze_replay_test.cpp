// The illusionist in his demo level, from the hero's side: the boss takes the boss camera and flourishes;
// the hero's blows on a first-phase spot leave it smoking; the level's signal starts the second phase and,
// with the hero held at the top of the arena, the eyes sweep their beams, which throw sparks off the wall.
// A picture shows the bowl's glow, the smoking spot and a beam with its sparks.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "D3d/dxinit.h"
#include "bosses/phantaze/phantaze_internal.h"
#include "core/flow/main.h"
#include "core/math/gte.h"
#include "effects/bit_internal.h"
#include "effects/fx.h"
#include "tests/fixtures/bmp_golden.h"
#include "tests/fixtures/trace_capture.h"
#include "tests/replay/on_screen.h"
#include "tests/replay/replay_rig.h"
#include "world/baddy.h"
#include "world/world_services.h"

namespace {
constexpr uint64_t FRAMES = 900;
constexpr int32_t BOSS_LEVEL_ID = 0x705;  // "l7a5_t"
constexpr uint64_t RESTART_FRAME = 455;   // the first level turns into the boss level here
constexpr uint64_t FIRST_BLOW = 500;      // on spot 0, every BLOW_EVERY frames
constexpr uint64_t BLOW_EVERY = 60;
constexpr int16_t BLOW_DAMAGE = 10;
constexpr uint64_t SIGNAL_FRAME = 560;  // the level's signal: the second phase
constexpr uint64_t SHOT_FRAME = 740;
constexpr const char* SHOTS = "740";

CPhantaze* Boss() { return static_cast<CPhantaze*>(Baddy_FindByType(PHANTAZE)); }


int32_t CountBits(CBit* pList, bool (*pIs)(CBit*)) {
    int32_t n = 0;
    for (CBit* p = pList; p; p = p->mpNext)
        n += pIs(p);
    return n;
}

void OnFrameEnd(uint64_t frame) {
    if (frame == RESTART_FRAME) {
        std::strcpy(GameState.LevelName, "l7a5_t");
        EndCode = 8;
        return;
    }
    CPhantaze* p = Boss();
    CPlayer* pHero = Hero_Get();
    if (!p || !pHero) return;
    if (frame >= FIRST_BLOW && frame % BLOW_EVERY == 0 && p->mSoftSpots[0]) {
        HITINFO hit;
        hit.mFlags = 0x4;
        hit.mDamage = BLOW_DAMAGE;
        p->mSoftSpots[0]->Hit(&hit);
    }
    if (frame == SIGNAL_FRAME) p->mSignals |= 1;
    // The top of the arena, which the demo room has no ledges to climb to: the hero is held there.
    if (frame >= SIGNAL_FRAME) {
        pHero->mPos = p->mPos + CVector(0, -(2100 << 12), 1800 << 12);
        pHero->mVel = CVector();
        pHero->mHealth = 100;
    }
}

template <typename F>
auto OfBoss(F value) {
    return [value]() -> std::optional<int32_t> {
        const CPhantaze* p = Boss();
        return p ? std::optional(int32_t(value(*p))) : std::nullopt;
    };
}
}  // namespace

class PhantazeReplayTest : public CReplayTest {};

TEST_F(PhantazeReplayTest, TheEyesSweepTheirBeamsInTheSecondPhase) {
    tapes.sampleAt(EReplayAt::LevelDrawn);
    const auto& state = tapes.custom("boss state", BOSS_LEVEL_ID, OfBoss([](const CPhantaze& p) { return p.mState; }));
    const auto& phase = tapes.custom("second phase", BOSS_LEVEL_ID,
                                     OfBoss([](const CPhantaze& p) { return (p.mFlagWord & PHANTAZE_SECOND_PHASE) != 0; }));
    const auto& beams = tapes.custom("beams", BOSS_LEVEL_ID, []() -> std::optional<int32_t> {
        return CountBits(NonRenderedBitList, [](CBit* b) { return dynamic_cast<CPhantazeBeam*>(b) != nullptr; });
    });
    const auto& sparks = tapes.custom("sparks", BOSS_LEVEL_ID, []() -> std::optional<int32_t> {
        return CountBits(GLineList, [](CBit* b) { return dynamic_cast<CBeamSpark*>(b) != nullptr; });
    });
    const auto& smoke = tapes.custom("smoke", BOSS_LEVEL_ID, []() -> std::optional<int32_t> {
        return CountBits(NonRenderedBitList, [](CBit* b) { return dynamic_cast<CDamagedSoftSpotEffect*>(b) != nullptr; });
    });
    // Where the bowl, a point of a beam in the picture (its end first) and the first spark's head show.
    const auto& bowl = tapes.custom("bowl", BOSS_LEVEL_ID, []() -> std::optional<int32_t> {
        const CPhantaze* p = Boss();
        if (!p || !p->mpBowlGlow) return std::nullopt;
        return Packed(OnScreen(p->mpBowlGlow->mPos));
    });
    const auto& beam = tapes.custom("beam point", BOSS_LEVEL_ID, []() -> std::optional<int32_t> {
        for (CBit* b = NonRenderedBitList; b; b = b->mpNext)
            if (auto* pBeam = dynamic_cast<CPhantazeBeam*>(b); pBeam && pBeam->mpOuter) {
                // The point along the ribbon nearest its far end that is on the screen, in sixteenths of
                // each of its two segments.
                const SRibbonPoint* pPoints = pBeam->mpOuter->mPoints;
                for (int32_t i = 32; i >= 0; --i) {
                    const CVector& a = pPoints[i > 16 ? 1 : 0].mPos;
                    const CVector& c = pPoints[i > 16 ? 2 : 1].mPos;
                    const int32_t k = i > 16 ? i - 16 : i;
                    const SScreen at = OnScreen(a + (c - a) / 16 * k);
                    if (at.x >= 0 && at.x < 640 && at.y >= 0 && at.y < 480) return Packed(at);
                }
            }
        return std::nullopt;
    });
    const auto& spark = tapes.custom("spark", BOSS_LEVEL_ID, []() -> std::optional<int32_t> {
        for (CBit* b = GLineList; b; b = b->mpNext)
            if (auto* pSpark = dynamic_cast<CBeamSpark*>(b)) return Packed(OnScreen(pSpark->mEnd0));
        return std::nullopt;
    });
    ASSERT_EQ(
        Run("phantaze.trace", {.mFrames = FRAMES, .mShots = SHOTS, .mDevice = "reference", .mAtFrameEnd = OnFrameEnd}),
        0);
    ASSERT_FALSE(state.empty());

    // The flourish after the start, the second phase on the signal with its own flourish, and in the top
    // zone the eye beams, twice, each ending in the idle.
    std::vector<int32_t> trace;
    for (int32_t s : state.values())
        if (trace.empty() || trace.back() != s) trace.push_back(s);
    EXPECT_EQ(trace.front(), PHANTAZE_FLOURISH) << state;
    EXPECT_EQ(phase.firstFrameOf(1), SIGNAL_FRAME + 1) << phase;
    EXPECT_GE(std::count(trace.begin(), trace.end(), PHANTAZE_EYE_BEAMS), 2) << state;
    // Both eyes fire while the sweep runs, and only then.
    const uint64_t sweep = beams.firstFrameOf(2);
    ASSERT_NE(sweep, 0u) << beams;
    EXPECT_EQ(state.at(sweep), PHANTAZE_EYE_BEAMS) << state;
    EXPECT_EQ(beams.at(SHOT_FRAME), 2) << beams;
    EXPECT_GT(sparks.at(SHOT_FRAME), 0) << sparks;
    EXPECT_GE(smoke.at(SHOT_FRAME), 1) << smoke;

    // The picture, halved, against its golden.
    ASSERT_EQ(tapes.shotFiles().size(), 1u);
    std::ifstream in(tapes.shotFiles()[0], std::ios::binary);
    const ByteVec bytes{std::istreambuf_iterator<char>(in), {}};
    SGoldenImage frame;
    ASSERT_TRUE(Bmp_Read24(bytes, &frame));
    ASSERT_EQ(frame.mWidth, 640);
    const std::string diff = Golden_Compare("phantaze_beams.bmp", Golden_Halved(frame));
    EXPECT_TRUE(diff.empty()) << diff;

    auto red = [](uint32_t rgb) { return int32_t(rgb >> 16 & 0xFF); };
    auto green = [](uint32_t rgb) { return int32_t(rgb >> 8 & 0xFF); };
    auto blue = [](uint32_t rgb) { return int32_t(rgb & 0xFF); };
    auto near = [&](const SScreen& c, int32_t r, auto is) {
        for (int32_t y = c.y - r; y <= c.y + r; ++y)
            for (int32_t x = c.x - r; x <= c.x + r; ++x)
                if (x >= 0 && x < 640 && y >= 0 && y < 480 && is(Golden_Pixel(frame, x, y))) return true;
        return false;
    };
    // The bowl's calm glow: a white centre in a violet ring (128, 0, 255).
    const SScreen b = Unpacked(bowl.at(SHOT_FRAME));
    EXPECT_TRUE(near(b, 4, [&](uint32_t p) { return red(p) >= 200 && green(p) >= 200 && blue(p) >= 200; }))
        << b.x << "," << b.y;
    EXPECT_TRUE(near(b, 40, [&](uint32_t p) { return blue(p) >= green(p) + 80 && red(p) >= green(p) + 40; }))
        << b.x << "," << b.y;
    // The beam's outer ribbon is red, and so is a spark's head (255, 0, 0).
    const SScreen m = Unpacked(beam.at(SHOT_FRAME));
    EXPECT_TRUE(near(m, 3, [&](uint32_t p) { return red(p) >= green(p) + 80 && red(p) >= 120; })) << m.x << "," << m.y;
    const SScreen s = Unpacked(spark.at(SHOT_FRAME));
    EXPECT_TRUE(near(s, 3, [&](uint32_t p) { return red(p) >= green(p) + 60; })) << s.x << "," << s.y;
}
