// The police helicopter in the demo's helicopter level, from the hero's side: the helicopter flies its
// loop of way points, the searchlight walks its pool between its two points, and the level's attack
// command point fires a missile along two way points, whose marker stands over the last while it flies,
// and sends the helicopter to its loop's last point and its gun along two floor points before the
// helicopter goes back on its loop. A picture of the attack is held against its golden, and in it the
// helicopter, a tracer, the pool and the marker are each found by what they draw, against a picture of
// the same view long after the attack.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "D3d/dxinit.h"
#include "core/flow/main.h"
#include "core/math/gte.h"
#include "core/math/matrix.h"
#include "core/system/pctimer.h"
#include "effects/bit_internal.h"
#include "render/pcrender.h"
#include "enemies/chopper/chopper_internal.h"
#include "tests/demo/demo_chopper.h"
#include "tests/fixtures/bmp_golden.h"
#include "tests/replay/on_screen.h"
#include "tests/replay/replay_rig.h"
#include "world/baddy.h"
#include "world/base/object_types.h"
#include "world/trig.h"
#include "world/world_services.h"

namespace {
constexpr uint64_t FRAMES = 900;
constexpr int32_t LEVEL_ID = 0x301;      // "l3a1_t"
constexpr int32_t LOOP_Y = -350;         // the height of the helicopter's loop
constexpr uint64_t RESTART_FRAME = 455;  // the first level turns into the helicopter level here
constexpr uint64_t ATTACK_FRAME = 715;   // the test pulses the attack's command point
constexpr uint64_t CLEAR_FRAME = 845;    // the same view when nothing of the attack is left
constexpr uint64_t SHOT_FRAME = 756;     // the gun's run
constexpr const char* SHOTS = "756,845";

CChopper* Chopper() { return static_cast<CChopper*>(Baddy_FindByType(BADDYCHOPPER)); }
CChopperTarget* Missile() {
    for (CItem* p = BaddyList; p; p = p->Next())
        if (p->mType == CHOPPERTARGET) return static_cast<CChopperTarget*>(p);
    return nullptr;
}
CSearchlight* Searchlight() {
    for (CItem* p = ControlBaddyList; p; p = p->Next())
        if (p->mType == SEARCHLIGHT) return static_cast<CSearchlight*>(p);
    return nullptr;
}
// The helicopter's newest tracer still flying.
CChopperBulletTracer* NewestTracer() {
    CChopper* pChopper = Chopper();
    for (CBit* p = GLineList; p && pChopper; p = p->mpNext)
        if (auto* pTracer = dynamic_cast<CChopperBulletTracer*>(p);
            pTracer && !pTracer->mDead && Mem_GetHandlePtr(pTracer->pChopper) == pChopper)
            return pTracer;
    return nullptr;
}

std::optional<int32_t> PackedAt(const CVector& point) {
    const SScreen s = OnScreen(point);
    if (s.x < 0 || s.y < 0 || s.x >= 640 || s.y >= 480) return std::nullopt;
    return Packed(s);
}

void OnFrameEnd(uint64_t frame) {
    if (frame == RESTART_FRAME) {
        std::strcpy(GameState.LevelName, DEMO_CHOPPER_LEVEL);
        EndCode = 8;
        return;
    }
    if (frame == ATTACK_FRAME) Trig_SendPulseToNode(DEMO_ATTACK_NODE);
}

template <typename T, typename F>
auto Of(T* (*find)(), F value) {
    return [find, value]() -> std::optional<int32_t> {
        const T* p = find();
        return p ? std::optional(int32_t(value(*p))) : std::nullopt;
    };
}

SGoldenImage ReadShot(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const ByteVec bytes{std::istreambuf_iterator<char>(in), {}};
    SGoldenImage frame;
    EXPECT_TRUE(Bmp_Read24(bytes, &frame)) << file;
    EXPECT_EQ(frame.mWidth, 640) << file;
    return frame;
}
int32_t Channel(uint32_t rgb, int32_t shift) { return int32_t(rgb >> shift & 0xFF); }
}  // namespace

class ChopperReplayTest : public CReplayTest {
protected:
    // The hero stands in his web dome all along: the tracers and the missile's blast stay off him.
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

TEST_F(ChopperReplayTest, TheHelicopterCirclesItsLoopAndAttacksWhileTheSearchlightWalks) {
    tapes.sampleAt(EReplayAt::LevelDrawn);
    const auto& x = tapes.custom("chopper x", LEVEL_ID, Of(Chopper, [](const CChopper& p) { return p.mPos.x >> 12; }));
    const auto& y = tapes.custom("chopper y", LEVEL_ID, Of(Chopper, [](const CChopper& p) { return p.mPos.y >> 12; }));
    const auto& z = tapes.custom("chopper z", LEVEL_ID, Of(Chopper, [](const CChopper& p) { return p.mPos.z >> 12; }));
    const auto& state =
        tapes.custom("chopper state", LEVEL_ID, Of(Chopper, [](const CChopper& p) { return p.mState; }));
    const auto& node =
        tapes.custom("chopper node", LEVEL_ID, Of(Chopper, [](const CChopper& p) { return p.mScriptNode; }));
    const auto& gun =
        tapes.custom("chopper gun", LEVEL_ID, Of(Chopper, [](const CChopper& p) { return p.mShootMode; }));
    const auto& aim = tapes.custom("chopper gun target", LEVEL_ID, Of(Chopper, [](const CChopper& p) {
                                       return (p.mGunTarget.x >> 12) * 10000 + (p.mGunTarget.z >> 12);
                                   }));
    const auto& tracers = tapes.custom("chopper tracers", LEVEL_ID, []() -> std::optional<int32_t> {
        CChopper* p = Chopper();
        return p ? std::optional(Chopper_TracersOf(p)) : std::nullopt;
    });
    // A new tracer is the newest, its head nearer its muzzle than the one before it.
    const auto& newest = tapes.custom("newest tracer head", LEVEL_ID, []() -> std::optional<int32_t> {
        const CChopperBulletTracer* p = NewestTracer();
        return p ? std::optional(p->mHead) : std::nullopt;
    });
    const auto& missile =
        tapes.custom("missile marker", LEVEL_ID, Of(Missile, [](const CChopperTarget& p) { return p.mMarkerNode; }));
    const auto& wayPoint =
        tapes.custom("missile way point", LEVEL_ID, Of(Missile, [](const CChopperTarget& p) { return p.mWayPoint; }));
    const auto& leg =
        tapes.custom("searchlight leg", LEVEL_ID,
                     Of(Searchlight, [](const CSearchlight& p) { return p.mFromNode * 1000 + p.mLegTime; }));
    const auto& poolX = tapes.custom("pool x", LEVEL_ID,
                                     Of(Searchlight, [](const CSearchlight& p) { return p.mPoolCentre.x >> 12; }));
    const auto& poolY = tapes.custom("pool y", LEVEL_ID,
                                     Of(Searchlight, [](const CSearchlight& p) { return p.mPoolCentre.y >> 12; }));
    const auto& poolZ = tapes.custom("pool z", LEVEL_ID,
                                     Of(Searchlight, [](const CSearchlight& p) { return p.mPoolCentre.z >> 12; }));
    // On screen: the pool halfway out to its inner ring and a little beyond its outer ring, four ways.
    std::vector<const CTape<int32_t>*> poolIn, poolOut;
    for (int32_t k = 0; k < SEARCHLIGHT_RING; k += SEARCHLIGHT_RING / 4) {
        poolIn.push_back(&tapes.custom("pool inside " + std::to_string(k), LEVEL_ID, [k]() -> std::optional<int32_t> {
            const CSearchlight* p = Searchlight();
            return p ? PackedAt(p->mPoolCentre + (p->mInner[k] - p->mPoolCentre) / 2) : std::nullopt;
        }));
        poolOut.push_back(&tapes.custom("pool outside " + std::to_string(k), LEVEL_ID, [k]() -> std::optional<int32_t> {
            const CSearchlight* p = Searchlight();
            return p ? PackedAt(p->mPoolCentre + (p->mOuter[k] - p->mPoolCentre) * 6 / 5) : std::nullopt;
        }));
    }
    const auto& markerAt = tapes.custom("marker screen", LEVEL_ID, []() -> std::optional<int32_t> {
        if (!Missile()) return std::nullopt;
        return PackedAt(Baddy_ReadNode(DEMO_MISSILE_MARK).mPos);
    });
    const auto& ticks = tapes.custom("ticks", LEVEL_ID, []() { return int32_t(GameTicks.load()); });
    const auto& chopperAt = tapes.custom("chopper screen", LEVEL_ID, []() -> std::optional<int32_t> {
        const CChopper* p = Chopper();
        return p ? PackedAt(p->mPos) : std::nullopt;
    });
    const auto& headAt = tapes.custom("tracer head screen", LEVEL_ID, []() -> std::optional<int32_t> {
        const CChopperBulletTracer* p = NewestTracer();
        return p ? PackedAt(p->mEnd1) : std::nullopt;
    });
    ASSERT_EQ(
        Run("chopper.trace", {.mFrames = FRAMES, .mShots = SHOTS, .mDevice = "reference", .mAtFrameEnd = OnFrameEnd}),
        0);
    ASSERT_FALSE(state.empty());

    // The loop: from its own point the helicopter flies on along its node's link, then round the four way
    // points in the order of their links, each left when it is within twice its speed (45) of it, at the
    // loop's height, its bob within 32 units.
    struct SPoint {
        int32_t node, x, z;
    };
    const SPoint loop[] = {{3, 900, -600}, {4, 900, 600}, {5, 1700, 600}, {6, 1700, -600}};
    std::vector<int32_t> order;
    for (int32_t n : node.values())
        if (order.empty() || order.back() != n) order.push_back(n);
    ASSERT_GE(order.size(), 10u) << node;
    EXPECT_EQ(order[0], DEMO_CHOPPER_NODE) << node;
    for (size_t i = 1; i < 9; ++i)
        EXPECT_EQ(order[i], loop[(i - 1) % 4].node) << node;
    int32_t laps = 0;
    for (uint64_t f = node.firstFrame() + 1; f < ATTACK_FRAME; ++f) {
        if (node.at(f) == node.at(f - 1) || node.at(f - 1) == DEMO_CHOPPER_NODE) continue;
        const SPoint& left = loop[node.at(f - 1) - DEMO_CHOPPER_LOOP];
        SCOPED_TRACE(f);
        EXPECT_LE(std::abs(x.at(f) - left.x) + std::abs(z.at(f) - left.z), 2 * 2 * 45) << x << "\n" << z;
        laps += left.node == 6;
    }
    EXPECT_GE(laps, 2) << node;
    for (uint64_t f = node.firstFrame() + 10; f < ATTACK_FRAME; ++f)
        EXPECT_LE(std::abs(y.at(f) - LOOP_Y), 40) << f << "\n" << y;
    EXPECT_EQ(state.at(ATTACK_FRAME), CHOPPER_WAY_POINTS) << state;

    // The attack: the missile leaves at once toward its first way point, then goes on to the second,
    // whose chain ends in a plain point, so that its marker stands on it all along.
    EXPECT_EQ(missile.firstFrame(), ATTACK_FRAME + 1) << missile;
    EXPECT_EQ(missile.first(), DEMO_MISSILE_MARK) << missile;
    EXPECT_EQ(missile.changes(), 0u) << missile;
    EXPECT_EQ(wayPoint.first(), DEMO_MISSILE_PATH) << wayPoint;
    EXPECT_EQ(wayPoint.last(), DEMO_MISSILE_MARK) << wayPoint;
    EXPECT_EQ(wayPoint.changes(), 1u) << wayPoint;
    // The helicopter flies to the loop's last point and, there, its gun walks the floor points 13 and 14
    // in four aims, a quarter of the way each: x 700, z from -400 on by 200. The first is taken on arrival,
    // each of the others when the shot at the one before goes off, on every fourth update.
    EXPECT_EQ(state.at(ATTACK_FRAME + 1), CHOPPER_STRAFE) << state;
    const uint64_t gunOn = gun.firstFrameOf(CHOPPER_GUN_POINT);
    ASSERT_NE(gunOn, 0u) << gun;
    EXPECT_LE(std::abs(x.at(gunOn) - 1700) + std::abs(z.at(gunOn) + 600), 2 * 2 * 45) << x << "\n" << z;
    std::vector<std::pair<uint64_t, int32_t>> aims;
    for (uint64_t f = gunOn; f <= aim.lastFrame(); ++f)
        if (aim.at(f) != aim.at(f - 1)) aims.emplace_back(f, aim.at(f));
    ASSERT_EQ(aims.size(), 4u) << aim;
    for (size_t i = 0; i < aims.size(); ++i) {
        EXPECT_EQ(aims[i].second, 700 * 10000 - 400 + 200 * int32_t(i)) << aim;
        if (i > 1) {
            EXPECT_EQ(aims[i].first - aims[i - 1].first, 4u) << aim;
        }
    }
    EXPECT_EQ(aims[0].first, gunOn) << aim << "\n" << gun;
    EXPECT_LE(aims[1].first - aims[0].first, 4u) << aim;
    std::vector<uint64_t> shots;
    for (uint64_t f = newest.firstFrame(); f <= newest.lastFrame(); ++f)
        if (newest.at(f) <= CChopperBulletTracer::SPEED && (f == newest.firstFrame() || newest.at(f) < newest.at(f - 1)))
            shots.push_back(f);
    ASSERT_EQ(shots.size(), 4u) << newest;  // 4 x (2 - 1) point shots for a chain of two points
    for (size_t i = 1; i < shots.size(); ++i)
        EXPECT_EQ(shots[i] - shots[i - 1], 4u) << newest;
    EXPECT_GT(shots.front(), gunOn) << newest << "\n" << gun;
    EXPECT_EQ(tracers.at(gunOn - 1), 0) << tracers;
    // The run's end sends the helicopter round the hero once, and its command puts it back on its loop.
    std::vector<int32_t> trace;
    for (uint64_t f = ATTACK_FRAME; f <= state.lastFrame(); ++f)
        if (trace.empty() || trace.back() != state.at(f)) trace.push_back(state.at(f));
    EXPECT_EQ(trace, (std::vector<int32_t>{CHOPPER_WAY_POINTS, CHOPPER_STRAFE, CHOPPER_CIRCLE, CHOPPER_WAY_POINTS}))
        << state;
    EXPECT_EQ(node.at(state.firstFrameOf(CHOPPER_WAY_POINTS, state.firstFrameOf(CHOPPER_CIRCLE))), DEMO_CHOPPER_LOOP)
        << node;

    // The searchlight: 240 frames a leg, then the next leg from the point it reached, to and fro; its pool
    // lies on the floor, between its two points.
    EXPECT_EQ(leg.first(), 8000 + 2) << leg;
    for (uint64_t f = leg.firstFrame() + 1; f <= leg.lastFrame(); ++f) {
        const int32_t from = leg.at(f) / 1000, was = leg.at(f - 1) / 1000, t = leg.at(f) % 1000;
        EXPECT_EQ(t, (leg.at(f - 1) % 1000 + 1) % 240) << f << "\n" << leg;
        EXPECT_EQ(from, t == 0 ? 17 - was : was) << f << "\n" << leg;
    }
    for (uint64_t f = poolX.firstFrame() + 1; f <= poolX.lastFrame(); ++f) {
        SCOPED_TRACE(f);
        // Within the beam's aim by 12-bit angles from 1000 units up.
        EXPECT_NEAR(poolY.at(f), 0, 3) << poolY;
        EXPECT_NEAR(poolX.at(f), 1300, 20) << poolX;
        EXPECT_LE(std::abs(poolZ.at(f)), 1512) << poolZ;
    }

    // The picture of the attack, halved, against its golden, taken while the missile flies and the
    // helicopter's tracers are in the air.
    EXPECT_EQ(state.at(SHOT_FRAME), CHOPPER_STRAFE) << state;
    EXPECT_GE(tracers.at(SHOT_FRAME), 1) << tracers;
    EXPECT_TRUE(SHOT_FRAME >= missile.firstFrame() && SHOT_FRAME <= missile.lastFrame()) << missile;
    ASSERT_EQ(tapes.shotFiles().size(), 2u);
    const SGoldenImage frame = ReadShot(tapes.shotFiles()[0]), clear = ReadShot(tapes.shotFiles()[1]);
    ASSERT_EQ(frame.mWidth, 640);
    ASSERT_EQ(clear.mWidth, 640);
    const std::string diff = Golden_Compare("chopper_attack.bmp", Golden_Halved(frame));
    EXPECT_TRUE(diff.empty()) << diff;

    // The view long after the attack is the same but for what moves: there the helicopter is far from
    // where it is in the attack, the pool is well clear of where it is then, and nothing of the attack is
    // left.
    const SScreen chopper = Unpacked(chopperAt.at(SHOT_FRAME)), chopperBefore = Unpacked(chopperAt.at(CLEAR_FRAME));
    ASSERT_GE(std::abs(chopper.x - chopperBefore.x) + std::abs(chopper.y - chopperBefore.y), 150) << chopperAt;
    ASSERT_GE(std::abs(poolZ.at(SHOT_FRAME) - poolZ.at(CLEAR_FRAME)), 3 * 315) << poolZ;
    ASSERT_EQ(tracers.at(CLEAR_FRAME), 0) << tracers;
    ASSERT_GT(CLEAR_FRAME, missile.lastFrame() + 60) << missile;
    // The helicopter's body is drawn about where the helicopter is.
    int32_t body = 0;
    for (int32_t yy = chopper.y - 50; yy <= chopper.y + 50; ++yy)
        for (int32_t xx = chopper.x - 120; xx <= chopper.x + 120; ++xx)
            body += Golden_ChannelDistance(Golden_Pixel(frame, xx, yy), Golden_Pixel(clear, xx, yy)) >= 40;
    EXPECT_GE(body, 1500) << chopper.x << "," << chopper.y;
    // The pool: untextured, colour 0x808060 at alpha 0x4F over the floor out to its inner ring, through
    // the display's brightness ramp (which shows 0x80 as full); its edge fades to nothing at its outer
    // ring, so that beyond it the floor shows as it was.
    for (size_t k = 0; k < poolIn.size(); ++k) {
        const SScreen in = Unpacked(poolIn[k]->at(SHOT_FRAME)), out = Unpacked(poolOut[k]->at(SHOT_FRAME));
        SCOPED_TRACE(testing::Message() << "pool " << k << " inside " << in.x << "," << in.y << " outside " << out.x
                                        << "," << out.y);
        const uint32_t lit = Golden_Pixel(frame, in.x, in.y), floor = Golden_Pixel(clear, in.x, in.y);
        const int32_t pool[3] = {GammaRamp[0x60], GammaRamp[0x80], GammaRamp[0x80]};  // blue, green, red
        for (int32_t c = 0; c < 3; ++c)
            EXPECT_NEAR(Channel(lit, 8 * c), (0x4F * pool[c] + (255 - 0x4F) * Channel(floor, 8 * c)) / 255, 10)
                << std::hex << lit << " over " << floor;
        EXPECT_LE(Golden_ChannelDistance(Golden_Pixel(frame, out.x, out.y), Golden_Pixel(clear, out.x, out.y)), 8);
    }
    // The newest tracer's head: white added over the floor, every channel far brighter than the floor.
    const SScreen head = Unpacked(headAt.at(SHOT_FRAME));
    int32_t brightest = 0;
    for (int32_t yy = head.y - 2; yy <= head.y + 2; ++yy)
        for (int32_t xx = head.x - 2; xx <= head.x + 2; ++xx) {
            const uint32_t p = Golden_Pixel(frame, xx, yy), was = Golden_Pixel(clear, xx, yy);
            int32_t least = 255;
            for (int32_t c = 0; c < 3; ++c)
                least = std::min(least, Channel(p, 8 * c) - Channel(was, 8 * c));
            brightest = std::max(brightest, least);
        }
    EXPECT_GE(brightest, 64) << head.x << "," << head.y;
    // The marker over its way point: full red, green the low byte of the sine at 64 times the tick, no
    // blue, through the brightness ramp, the texture's white leaving the colour as it is; at the 5-6-5
    // pixel's precision. The disc's upper half stands above the point (a few rows at this depth).
    const SScreen mark = Unpacked(markerAt.at(SHOT_FRAME));
    const uint32_t green = uint32_t(SinCosTable[uint32_t(ticks.at(SHOT_FRAME) * 64) & 0xFFF].sin) & 0xFF;
    int32_t marked = 0;
    for (int32_t yy = mark.y - 6; yy <= mark.y - 2; ++yy)
        for (int32_t xx = mark.x - 1; xx <= mark.x + 1; ++xx) {
            const uint32_t pixel = Golden_Pixel(frame, xx, yy);
            marked += Channel(pixel, 16) >> 3 == GammaRamp[0xFF] >> 3 && Channel(pixel, 8) >> 2 == GammaRamp[green] >> 2 &&
                      Channel(pixel, 0) >> 3 == GammaRamp[0] >> 3;
        }
    EXPECT_GE(marked, 3) << mark.x << "," << mark.y << " green " << green;
}
