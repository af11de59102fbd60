// The police helicopter in the demo's helicopter level, from the hero's side: the helicopter flies its
// loop of way points, the searchlight walks its pool between its two points, and the level's attack
// command point fires a missile at a way point, whose marker stands over it while it flies, and sends
// the helicopter's gun along two floor points before the helicopter goes back on its loop. A picture
// of the attack is held against its golden, and the missile's marker is found in it by its colour.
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
#include "effects/bit_internal.h"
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
constexpr uint64_t RESTART_FRAME = 455;  // the first level turns into the helicopter level here
constexpr uint64_t ATTACK_FRAME = 715;   // the test pulses the attack's command point
constexpr uint64_t SHOT_FRAME = 735;
constexpr const char* SHOTS = "735";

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
    const auto& tracers = tapes.custom("chopper tracers", LEVEL_ID, []() -> std::optional<int32_t> {
        CChopper* p = Chopper();
        return p ? std::optional(Chopper_TracersOf(p)) : std::nullopt;
    });
    const auto& missile =
        tapes.custom("missile marker", LEVEL_ID, Of(Missile, [](const CChopperTarget& p) { return p.mMarkerNode; }));
    const auto& leg =
        tapes.custom("searchlight leg", LEVEL_ID,
                     Of(Searchlight, [](const CSearchlight& p) { return p.mFromNode * 1000 + p.mLegTime; }));
    const auto& markerAt = tapes.custom("marker screen", LEVEL_ID, []() -> std::optional<int32_t> {
        if (!Missile()) return std::nullopt;
        return Packed(OnScreen(Baddy_ReadNode(DEMO_MISSILE_MARK).mPos));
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
        EXPECT_LE(std::abs(y.at(f) + 700), 40) << f << "\n" << y;
    EXPECT_EQ(state.at(ATTACK_FRAME), CHOPPER_WAY_POINTS) << state;

    // The attack: the missile leaves at once toward its way point, whose chain ends in a plain point, so
    // that its marker stands on it; the gun walks the floor points in shots 4 frames apart; the run's end
    // sends the helicopter round the hero once, and its command puts it back on its loop.
    EXPECT_EQ(missile.firstFrame(), ATTACK_FRAME + 1) << missile;
    EXPECT_EQ(missile.first(), DEMO_MISSILE_MARK) << missile;
    EXPECT_EQ(missile.changes(), 0u) << missile;
    EXPECT_EQ(state.at(ATTACK_FRAME + 1), CHOPPER_STRAFE) << state;
    const uint64_t gunOn = gun.firstFrameOf(CHOPPER_GUN_POINT);
    ASSERT_NE(gunOn, 0u) << gun;
    std::vector<uint64_t> shots;
    for (uint64_t f = tracers.firstFrame() + 1; f <= tracers.lastFrame(); ++f)
        if (tracers.at(f) > tracers.at(f - 1)) shots.push_back(f);
    ASSERT_GE(shots.size(), 3u) << tracers;
    for (size_t i = 1; i < shots.size(); ++i)
        EXPECT_EQ(shots[i] - shots[i - 1], 4u) << tracers;
    EXPECT_GT(shots.front(), gunOn) << tracers << "\n" << gun;
    EXPECT_EQ(tracers.at(gunOn - 1), 0) << tracers;
    std::vector<int32_t> trace;
    for (uint64_t f = ATTACK_FRAME; f <= state.lastFrame(); ++f)
        if (trace.empty() || trace.back() != state.at(f)) trace.push_back(state.at(f));
    EXPECT_EQ(trace, (std::vector<int32_t>{CHOPPER_WAY_POINTS, CHOPPER_STRAFE, CHOPPER_CIRCLE, CHOPPER_WAY_POINTS}))
        << state;
    EXPECT_EQ(node.at(state.firstFrameOf(CHOPPER_WAY_POINTS, state.firstFrameOf(CHOPPER_CIRCLE))), DEMO_CHOPPER_LOOP)
        << node;

    // The searchlight: 240 frames a leg, then the next leg from the point it reached, to and fro.
    EXPECT_EQ(leg.first(), 8000 + 2) << leg;
    for (uint64_t f = leg.firstFrame() + 1; f <= leg.lastFrame(); ++f) {
        const int32_t from = leg.at(f) / 1000, was = leg.at(f - 1) / 1000, t = leg.at(f) % 1000;
        EXPECT_EQ(t, (leg.at(f - 1) % 1000 + 1) % 240) << f << "\n" << leg;
        EXPECT_EQ(from, t == 0 ? 17 - was : was) << f << "\n" << leg;
    }

    // The picture of the attack, halved, against its golden, taken while the missile flies and the
    // helicopter's tracers are in the air.
    EXPECT_EQ(state.at(SHOT_FRAME), CHOPPER_STRAFE) << state;
    EXPECT_GE(tracers.at(SHOT_FRAME), 1) << tracers;
    EXPECT_TRUE(SHOT_FRAME >= missile.firstFrame() && SHOT_FRAME <= missile.lastFrame()) << missile;
    ASSERT_EQ(tapes.shotFiles().size(), 1u);
    std::ifstream in(tapes.shotFiles()[0], std::ios::binary);
    const ByteVec bytes{std::istreambuf_iterator<char>(in), {}};
    SGoldenImage frame;
    ASSERT_TRUE(Bmp_Read24(bytes, &frame));
    ASSERT_EQ(frame.mWidth, 640);
    const SGoldenImage shot = Golden_Halved(frame);
    const std::string diff = Golden_Compare("chopper_attack.bmp", shot);
    EXPECT_TRUE(diff.empty()) << diff;
    // The marker over its way point: drawn in full red, green the sine of the tick and no blue, so near
    // its point the picture shows a pixel far brighter than the floor in red than in blue.
    const SScreen mark = Unpacked(markerAt.at(SHOT_FRAME));
    bool marker = false;
    for (int32_t yy = mark.y - 25; yy <= mark.y + 25; ++yy)
        for (int32_t xx = mark.x - 25; xx <= mark.x + 25; ++xx) {
            const uint32_t rgb = Golden_Pixel(frame, xx, yy);
            marker |= int32_t(rgb >> 16 & 0xFF) >= 160 && int32_t(rgb >> 16 & 0xFF) - int32_t(rgb & 0xFF) >= 20;
        }
    EXPECT_TRUE(marker) << mark.x << "," << mark.y;
}
