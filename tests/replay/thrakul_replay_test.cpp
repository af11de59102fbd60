// The red xenoform in its demo level, from the hero's side: the boss starts on the level's signal,
// circles its ring, throws goo and, knocked into its own pool while the pool is up, takes the goo's
// harm; two pool cycles on it dies and pulses the object at the origin, once. A picture shows a goo ball
// with its trail in flight and a splat on a wall.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "D3d/dxinit.h"
#include "bosses/thrakul/thrakul_internal.h"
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
constexpr uint64_t FRAMES = 1800;
constexpr int32_t BOSS_LEVEL_ID = 0x805;  // "l8a5_t"
constexpr uint64_t RESTART_FRAME = 455;   // the first level turns into the boss level here
constexpr uint64_t START_FRAME = 480;     // the signal that ends the boss's intro, as a level trigger sends it
constexpr uint64_t SHOT_FRAME = 912;      // the third goo ball flies, the second's splat sits on the wall
constexpr const char* SHOTS = "912";
constexpr uint64_t BLOW_EVERY = 30;
constexpr int16_t BLOW_DAMAGE = 8192;
constexpr uint64_t FIRST_BLOW = 1000;  // the goo thrown at the hero on the wall is over
constexpr uint16_t ORIGIN_NODE = 4;

CThrakul* Boss() { return static_cast<CThrakul*>(Baddy_FindByType(THRAKUL)); }

const CThrakulGooBall* FirstBall() {
    for (CItem* p = BulletList; p; p = p->Next())
        if (auto* pBall = dynamic_cast<const CThrakulGooBall*>(p)) return pBall;
    return nullptr;
}


int16_t HeroHealth = 0;
int32_t Steps = 0;
uint64_t SteppedAt = 0;

// At each frame's end: the restart into the boss level, the level's signal, the hero's health kept and
// the hero's blows.
void OnFrameEnd(uint64_t frame) {
    if (frame == RESTART_FRAME) {
        std::strcpy(GameState.LevelName, "l8a5_t");
        EndCode = 8;
        return;
    }
    CThrakul* p = Boss();
    CPlayer* pHero = Hero_Get();
    if (!p || !pHero) return;
    if (frame == START_FRAME) p->mSignals |= 1;
    // The first two goo balls thrown at him on the wall: the hero steps 300 units aside along the wall as
    // each leaves the boss, which the trace cannot make him do while he clings, so that it meets the wall.
    if (const CThrakulGooBall* pBall = FirstBall();
        Steps < 2 && pBall && !pBall->mFreeFlight && frame > SteppedAt + 20 && pHero->mOnWall) {
        ++Steps;
        SteppedAt = frame;
        pHero->mPos.x += 300 << 12;
    }
    // The goo and the claws are not what this run is about: the hero stays alive through them.
    if (!HeroHealth) HeroHealth = pHero->mHealth;
    pHero->mHealth = HeroHealth;
    // The hero's shock blow while the pool is up, as his electric web delivers it: it knocks the boss
    // toward the centre, into the goo. The trace cannot aim at a boss that circles him, so the test lands it.
    if (frame < FIRST_BLOW || frame % BLOW_EVERY != 0 || p->mHealth <= 0 || p->mPoolStage != POOL_ACTIVE) return;
    if (p->mState == THRAKUL_INTRO || p->mState == THRAKUL_HIT) return;
    HITINFO hit;
    hit.mFlags = HIT_KIND | HIT_DAMAGE | HIT_DIRECTION;
    hit.mKind = 2;
    hit.mDamage = BLOW_DAMAGE;
    Vec_Normalise(CVector(-p->mPos.x >> 12, 0, -p->mPos.z >> 12), hit.mDirection);
    p->Hit(&hit);
}

template <typename F>
auto OfBoss(F value) {
    return [value]() -> std::optional<int32_t> {
        const CThrakul* p = Boss();
        return p ? std::optional(int32_t(value(*p))) : std::nullopt;
    };
}
}  // namespace

class ThrakulReplayTest : public CReplayTest {
protected:
    void SetUp() override {
        CReplayTest::SetUp();
        HeroHealth = 0;
        Steps = 0;
        SteppedAt = 0;
    }
};

TEST_F(ThrakulReplayTest, TheBossFightsThroughTwoPoolCyclesToItsDeathAndPulsesTheOriginOnce) {
    tapes.sampleAt(EReplayAt::LevelDrawn);
    const auto& state = tapes.custom("boss state", BOSS_LEVEL_ID, OfBoss([](const CThrakul& p) { return p.mState; }));
    const auto& health =
        tapes.custom("boss health", BOSS_LEVEL_ID, OfBoss([](const CThrakul& p) { return p.mHealth; }));
    const auto& pool =
        tapes.custom("pool stage", BOSS_LEVEL_ID, OfBoss([](const CThrakul& p) { return p.mPoolStage; }));
    const auto& ball = tapes.custom("goo ball", BOSS_LEVEL_ID, []() -> std::optional<int32_t> {
        const CThrakulGooBall* pBall = FirstBall();
        if (!pBall || !pBall->mpTrail) return std::nullopt;
        return Packed(OnScreen(pBall->mPos));
    });
    const auto& splat = tapes.custom("wall splat", BOSS_LEVEL_ID, []() -> std::optional<int32_t> {
        for (CBit* p = QuadBitList; p; p = p->mpNext)
            if (dynamic_cast<CThrakulSplat*>(p) && !p->mDead) return Packed(OnScreen(p->mPos));
        return std::nullopt;
    });
    const CTraceCapture capture;
    ASSERT_EQ(
        Run("thrakul.trace", {.mFrames = FRAMES, .mShots = SHOTS, .mDevice = "reference", .mAtFrameEnd = OnFrameEnd}),
        0);
    ASSERT_FALSE(state.empty());

    // The state trace: the intro until the level's signal, then the circling, the goo thrown at the hero
    // on the wall, the blows that knock the boss into its pool and the pool's hold on it; the death is the
    // last state, reached once.
    std::vector<int32_t> trace;
    for (int32_t s : state.values())
        if (trace.empty() || trace.back() != s) trace.push_back(s);
    ASSERT_GE(trace.size(), 4u) << state;
    EXPECT_EQ(trace[0], THRAKUL_INTRO) << state;
    EXPECT_EQ(trace[1], THRAKUL_CIRCLE) << state;
    EXPECT_EQ(trace.back(), THRAKUL_DEAD) << state;
    EXPECT_EQ(std::count(trace.begin(), trace.end(), THRAKUL_DEAD), 1) << state;
    for (int32_t s : {THRAKUL_THROW_GOO, THRAKUL_HIT, THRAKUL_IN_POOL})
        EXPECT_NE(std::find(trace.begin(), trace.end(), s), trace.end()) << s << "\n" << state;
    EXPECT_GE(state.firstFrameOf(THRAKUL_CIRCLE), START_FRAME) << state;
    const uint64_t dead = state.firstFrameOf(THRAKUL_DEAD);
    EXPECT_EQ(health.first(), CThrakul::HEALTH);
    EXPECT_LE(health.at(dead), 0) << health;
    EXPECT_GT(health.at(dead - 1), 0) << health;

    // Two pool cycles: from the first update the pool grows for 31 frames and stays up until the boss
    // has stood in it long enough, shrinks for 31 and rests 241; the second pool is up when the boss dies.
    std::vector<int32_t> stages;
    std::vector<uint64_t> from;
    for (size_t i = 0; i < pool.size() && pool.frames()[i] <= dead; ++i)
        if (stages.empty() || stages.back() != pool.values()[i]) {
            stages.push_back(pool.values()[i]);
            from.push_back(pool.frames()[i]);
        }
    ASSERT_EQ(stages,
              (std::vector<int32_t>{POOL_GROWING, POOL_ACTIVE, POOL_SHRINKING, POOL_IDLE, POOL_GROWING, POOL_ACTIVE}))
        << pool;
    EXPECT_EQ(from[1] - from[0], 31u) << pool;
    EXPECT_EQ(from[3] - from[2], 31u) << pool;
    EXPECT_EQ(from[4] - from[3], 241u) << pool;
    EXPECT_EQ(from[5] - from[4], 31u) << pool;

    // The death animation, then exactly one pulse to the object node at the origin.
    // Built by appending: GCC 12 at -O3 misreads the bounds of a literal plus a temporary string.
    std::string pulse = "Sending pulse to node ";
    pulse += std::to_string(ORIGIN_NODE);
    int32_t pulses = 0;
    for (const std::string& t : capture.Traces())
        pulses += t.find(pulse) != std::string::npos;
    EXPECT_EQ(pulses, 1);
    EXPECT_FALSE(capture.Saw("Node not found"));

    // The picture: a goo ball with its trail on the way to the hero, and the splat of the one before it
    // on the wall behind him; halved, against its golden.
    ASSERT_EQ(tapes.shotFiles().size(), 1u);
    std::ifstream in(tapes.shotFiles()[0], std::ios::binary);
    const ByteVec bytes{std::istreambuf_iterator<char>(in), {}};
    SGoldenImage frame;
    ASSERT_TRUE(Bmp_Read24(bytes, &frame));
    ASSERT_EQ(frame.mWidth, 640);
    const SGoldenImage shot = Golden_Halved(frame);
    const std::string diff = Golden_Compare("thrakul_goo_ball.bmp", shot);
    EXPECT_TRUE(diff.empty()) << diff;

    auto red = [](uint32_t rgb) { return int32_t(rgb >> 16 & 0xFF); };
    auto green = [](uint32_t rgb) { return int32_t(rgb >> 8 & 0xFF); };
    auto blue = [](uint32_t rgb) { return int32_t(rgb & 0xFF); };
    // The splat, red 128 added over the blue wall: about its point the wall shows pink, red well over green.
    ASSERT_GE(splat.at(SHOT_FRAME), 0) << splat;
    auto near = [&](const SScreen& c, auto&& test) {
        for (int32_t y = c.y - 6; y <= c.y + 6; ++y)
            for (int32_t x = c.x - 6; x <= c.x + 6; ++x)
                if (test(Golden_Pixel(frame, x, y))) return true;
        return false;
    };
    const SScreen at = Unpacked(splat.at(SHOT_FRAME));
    EXPECT_TRUE(near(at, [&](uint32_t p) { return red(p) >= green(p) + 80 && blue(p) >= green(p) + 40; }))
        << at.x << "," << at.y;
    // The ball, in flight with its trail: goo red where it shows.
    const SScreen b = Unpacked(ball.at(SHOT_FRAME));
    const bool gooRed =
        near(b, [&](uint32_t p) { return red(p) >= 100 && green(p) <= red(p) / 4 && blue(p) <= red(p) / 4; });
    EXPECT_TRUE(gooRed) << b.x << "," << b.y;
}
