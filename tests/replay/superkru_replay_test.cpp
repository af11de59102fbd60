// The armoured scientist's chase in his demo level, from the hero's side: he flies and walks the loop of
// four script points, taking each point's events as he reaches it (the chase distance, the speed, the core
// temperature, the punish node, the pulse and the flinches), landing and taking off as the points' modes
// change and speeding up while the hero stays far behind. A picture of the chase shows the HUD's bar and
// gauge and the boss over his shadow, his goo strands hanging from him.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "D3d/dxinit.h"
#include "bosses/superkru/superkru.h"
#include "bosses/superkru/superkru_internal.h"
#include "core/flow/main.h"
#include "core/math/gte.h"
#include "effects/bit_internal.h"
#include "effects/fx.h"
#include "hero/hero.h"
#include "tests/demo/demo_superkru.h"
#include "tests/fixtures/bmp_golden.h"
#include "tests/fixtures/trace_capture.h"
#include "tests/replay/on_screen.h"
#include "tests/replay/replay_rig.h"
#include "world/base/object_types.h"
#include "world/baddy.h"
#include "world/hud_state.h"

namespace {
constexpr uint64_t FRAMES = 1500;
constexpr int32_t BOSS_LEVEL_ID = 0x806;  // "l8a6_t"
constexpr uint64_t RESTART_FRAME = 455;   // the first level turns into the boss level here
constexpr uint64_t SHOT_FRAME = 740;  // he flinches on the ground near the hero
constexpr const char* SHOTS = "740";

// Traces that end with the text (a pulse's node number is the end of its line).
size_t Ending(const CTraceCapture& capture, const std::string& text) {
    size_t n = 0;
    for (const std::string& t : capture.Traces())
        n += t.size() >= text.size() && t.compare(t.size() - text.size(), text.size(), text) == 0;
    return n;
}

CSuperKru* Boss() { return static_cast<CSuperKru*>(Baddy_FindByType(SUPERDOCKRU)); }


void OnFrameEnd(uint64_t frame) {
    if (frame == RESTART_FRAME) {
        std::strcpy(GameState.LevelName, DEMO_SUPERKRU_LEVEL);
        EndCode = 8;
    }
}

template <typename F>
auto OfBoss(F value) {
    return [value]() -> std::optional<int32_t> {
        const CSuperKru* p = Boss();
        return p ? std::optional(int32_t(value(*p))) : std::nullopt;
    };
}
}  // namespace

class SuperKruReplayTest : public CReplayTest {};

TEST_F(SuperKruReplayTest, HeChasesAlongThePathTakingEachPointsEvents) {
    tapes.sampleAt(EReplayAt::LevelDrawn);
    const auto& state = tapes.custom("boss state", BOSS_LEVEL_ID, OfBoss([](const CSuperKru& p) { return p.mState; }));
    const auto& node = tapes.custom("path node", BOSS_LEVEL_ID, OfBoss([](const CSuperKru& p) { return p.mCurrentNode; }));
    const auto& mode = tapes.custom("mode", BOSS_LEVEL_ID, OfBoss([](const CSuperKru& p) { return p.mMode; }));
    const auto& anim = tapes.custom("anim", BOSS_LEVEL_ID, OfBoss([](const CSuperKru& p) { return p.mAnim; }));
    const auto& target =
        tapes.custom("target speed", BOSS_LEVEL_ID, OfBoss([](const CSuperKru& p) { return p.mTargetSpeed; }));
    const auto& speed = tapes.custom("speed", BOSS_LEVEL_ID, OfBoss([](const CSuperKru& p) { return p.mSpeed; }));
    const auto& distance =
        tapes.custom("chase distance", BOSS_LEVEL_ID, OfBoss([](const CSuperKru& p) { return p.mChaseDistance; }));
    const auto& core = tapes.custom("core temp", BOSS_LEVEL_ID, OfBoss([](const CSuperKru& p) { return p.mCoreTemp; }));
    const auto& punish =
        tapes.custom("punish node", BOSS_LEVEL_ID, OfBoss([](const CSuperKru& p) { return p.mPunishNode; }));
    const auto& behind =
        tapes.custom("behind", BOSS_LEVEL_ID, OfBoss([](const CSuperKru& p) { return p.mBehindTimer; }));
    // Where the boss and the middle of his shadow show, and how far the hero is from him.
    const auto& bossAt =
        tapes.custom("boss on screen", BOSS_LEVEL_ID, OfBoss([](const CSuperKru& p) { return Packed(OnScreen(p.mPos)); }));
    const auto& shadowAt = tapes.custom("shadow on screen", BOSS_LEVEL_ID, []() -> std::optional<int32_t> {
        const CSuperKru* p = Boss();
        if (!p || !p->mpShadow) return std::nullopt;
        const CQuadBit& q = *p->mpShadow;
        return Packed(OnScreen((q.mPos + q.mCorner[0] + q.mCorner[1] + q.mCorner[2]) / 4));
    });
    const auto& shadowY = tapes.custom("shadow y", BOSS_LEVEL_ID, []() -> std::optional<int32_t> {
        const CSuperKru* p = Boss();
        if (!p || !p->mpShadow) return std::nullopt;
        return p->mpShadow->mPos.y >> 12;
    });
    const auto& heroDistance = tapes.custom("hero distance", BOSS_LEVEL_ID, []() -> std::optional<int32_t> {
        const CSuperKru* p = Boss();
        const CPlayer* pHero = Hero_Get();
        if (!p || !pHero) return std::nullopt;
        const double dx = (pHero->mPos.x - p->mPos.x) / 4096.0, dz = (pHero->mPos.z - p->mPos.z) / 4096.0;
        return int32_t(std::sqrt(dx * dx + dz * dz));
    });
    const auto& offset = tapes.custom("hud offset", BOSS_LEVEL_ID, [] { return HudOffsetY; });
    const CTraceCapture capture;
    ASSERT_EQ(
        Run("superkru.trace", {.mFrames = FRAMES, .mShots = SHOTS, .mDevice = "reference", .mAtFrameEnd = OnFrameEnd}),
        0);
    ASSERT_FALSE(state.empty());

    // The entrance, then the chase, left only for the flinches.
    EXPECT_EQ(state.first(), SUPERKRU_INTRO) << state;
    for (int32_t s : state.values())
        EXPECT_TRUE(s == SUPERKRU_INTRO || s == SUPERKRU_CHASE || s == SUPERKRU_FLINCH) << state;

    // The path: from his own node round the loop of four, each node once a lap, in its order.
    std::vector<int32_t> nodes;
    std::vector<uint64_t> reads;  // the frames a read chose the next node
    for (size_t i = 0; i < node.values().size(); ++i)
        if (nodes.empty() || nodes.back() != node.values()[i]) {
            nodes.push_back(node.values()[i]);
            reads.push_back(node.frames()[i]);
        }
    ASSERT_GE(nodes.size(), 9u) << node;
    EXPECT_EQ(nodes[0], 2) << node;
    for (size_t i = 1; i < nodes.size(); ++i)
        EXPECT_EQ(nodes[i], DEMO_SUPERKRU_PATH[(i - 1) % 4]) << node;

    // Each read's events take effect in the frame of the read: node 3's links give the chase distance
    // 700, the speed 12, the core temperature 4096 and the punish node 11 and pulse node 15; node 4's a
    // flinch, the speed 20 and the same again; node 5's a flinch and the speed 12; node 6's a flinch.
    size_t fromThree = 0;
    for (size_t i = 2; i < nodes.size(); ++i) {
        const uint64_t f = reads[i];
        const int32_t read = nodes[i - 1];
        SCOPED_TRACE(testing::Message() << "read of node " << read << " at frame " << f);
        if (read == 3) {
            ++fromThree;
            EXPECT_EQ(distance.at(f), 700) << distance;
            EXPECT_EQ(target.at(f), 12 * 4096) << target;
            EXPECT_EQ(core.at(f), 4096) << core;
            EXPECT_EQ(punish.at(f), 11) << punish;
            EXPECT_EQ(state.at(f), SUPERKRU_CHASE) << state;
        } else {
            EXPECT_EQ(state.at(f), SUPERKRU_FLINCH) << state;
            EXPECT_EQ(target.at(f), read == 4 ? 20 * 4096 : 12 * 4096) << target;
        }
    }
    EXPECT_EQ(distance.values().front(), 1024) << distance;
    EXPECT_EQ(core.values().front(), 0) << core;
    // The pulse node's links are pulsed at each read of nodes 3 and 4.
    size_t fromFour = 0;
    for (size_t i = 2; i < nodes.size(); ++i)
        fromFour += nodes[i - 1] == 4;
    EXPECT_EQ(Ending(capture, "Sending pulse to node " + std::to_string(DEMO_SUPERKRU_PULSED)), fromThree + fromFour);

    // A flinch plays 16 on the ground and 17 in the air; he lands (4) on the way to a walking node and
    // takes off (6) for a flying one, in the air on the travel loop (1).
    for (int32_t a : {KRUANIM_FLY, KRUANIM_LAND, KRUANIM_TAKE_OFF, KRUANIM_FLINCH_GROUND, KRUANIM_FLINCH_AIR})
        EXPECT_NE(std::count(anim.values().begin(), anim.values().end(), a), 0) << a << "\n" << anim;
    for (size_t i = 1; i < mode.values().size(); ++i) {
        if (mode.values()[i] == mode.values()[i - 1]) continue;
        const int32_t a = anim.at(mode.frames()[i]);
        EXPECT_EQ(a, mode.values()[i] ? KRUANIM_LAND : KRUANIM_TAKE_OFF) << mode << anim;
    }

    // The hero stays at his restart point, more than 700 units away for much of the loop: the speed goes
    // up beyond its target then, by 256 a frame and never on past 35 units a frame.
    int32_t fastest = 0;
    for (size_t i = 1; i < speed.values().size(); ++i) {
        fastest = std::max(fastest, speed.values()[i]);
        const int32_t step = speed.values()[i] - speed.values()[i - 1];
        EXPECT_TRUE(step == 256 || step == 0 || step % 4096 == 0 || step == target.at(speed.frames()[i]) - speed.values()[i - 1])
            << speed.frames()[i] << "\n" << speed;
    }
    EXPECT_GT(fastest, 20 * 4096) << speed;
    EXPECT_LT(fastest, 0x23000 + 256) << speed;

    // Behind him for more than 60 frames (normal difficulty), the hero is punished through node 11's links.
    const bool punished = std::any_of(behind.values().begin(), behind.values().end(), [](int32_t b) { return b > 60; });
    EXPECT_EQ(Ending(capture, "Sending pulse to node " + std::to_string(DEMO_SUPERKRU_PUNISHED)) > 0, punished) << behind;

    // The shadow lies on the floor, within a unit of it.
    for (int32_t at : shadowY.values())
        EXPECT_NEAR(at, 0, 1) << shadowY;  // the room's floor at 0
    EXPECT_FALSE(capture.Saw("Unknown"));
    EXPECT_FALSE(capture.Saw("No ground"));
    EXPECT_FALSE(capture.Saw("Bad link"));
    EXPECT_FALSE(capture.Saw("No texture"));

    // The picture, halved, against its golden.
    ASSERT_EQ(tapes.shotFiles().size(), 1u);
    std::ifstream in(tapes.shotFiles()[0], std::ios::binary);
    const ByteVec bytes{std::istreambuf_iterator<char>(in), {}};
    SGoldenImage frame;
    ASSERT_TRUE(Bmp_Read24(bytes, &frame));
    ASSERT_EQ(frame.mWidth, 640);
    const SGoldenImage shot = Golden_Halved(frame);
    const std::string diff = Golden_Compare("superkru_chase.bmp", shot);
    EXPECT_TRUE(diff.empty()) << diff;

    // The HUD's 512 x 240 space is 1.25 x 2 pixels of the picture.
    const int32_t y0 = offset.at(SHOT_FRAME);
    auto pixel = [&](double x, double y) { return Golden_Pixel(frame, int32_t(x * 1.25), int32_t((y0 + y) * 2)); };
    auto red = [](uint32_t rgb) { return int32_t(rgb >> 16 & 0xFF); };
    auto green = [](uint32_t rgb) { return int32_t(rgb >> 8 & 0xFF); };
    auto blue = [](uint32_t rgb) { return int32_t(rgb & 0xFF); };
    // The boss's marker (yellow) 307 x distance / 2048 units left of the hero's (red) at 446, over the blue
    // bar of segments from 138.
    const int32_t o = std::min(heroDistance.at(SHOT_FRAME), 2048) * 307 / 2048;
    EXPECT_EQ(behind.at(SHOT_FRAME), 0) << "the marker slides only while the hero is not behind";
    ASSERT_GT(o, 20) << heroDistance;
    const uint32_t bossMarker = pixel(446 - o + 3, 27), beforeIt = pixel(446 - o - 3, 27);
    EXPECT_TRUE(red(bossMarker) > 200 && green(bossMarker) > 200 && blue(bossMarker) < 60) << std::hex << bossMarker;
    EXPECT_TRUE(blue(beforeIt) > 200 && red(beforeIt) < 60) << std::hex << beforeIt;
    const uint32_t heroMarker = pixel(446 + 10, 27);
    EXPECT_TRUE(red(heroMarker) > 200 && green(heroMarker) < 60) << std::hex << heroMarker;
    const uint32_t segment = pixel(138 + 6, 26);
    EXPECT_TRUE(blue(segment) > 200 && red(segment) < 60) << std::hex << segment;
    // The fill at 4096, its left edge clear of the gauge's pieces: bright from y 90 to 202, the black
    // ground above it from 82; the gauge's head at (452, 61).
    for (double y : {95.0, 140.0, 198.0}) {
        const uint32_t p = pixel(466.5, y);
        EXPECT_TRUE(red(p) > 230 && green(p) > 230) << y << " " << std::hex << p;
    }
    EXPECT_EQ(pixel(466.5, 85) & 0xF0F0F0, 0u);
    const uint32_t head = pixel(452 + 8, 61 + 10);
    EXPECT_TRUE(green(head) > 100 && blue(head) > 100 && red(head) < 60) << std::hex << head;

    // The boss in the picture: dark against the lit floor where he stands, his shadow grey under him, goo
    // strands yellow about him.
    const SScreen boss = Unpacked(bossAt.at(SHOT_FRAME)), shadow = Unpacked(shadowAt.at(SHOT_FRAME));
    ASSERT_TRUE(boss.x > 0 && boss.x < 640 && boss.y > 0 && boss.y < 480) << bossAt;
    ASSERT_TRUE(shadow.x > 0 && shadow.x < 640 && shadow.y > 0 && shadow.y < 480) << shadowAt;
    EXPECT_GT(shadow.y, boss.y) << "the shadow is below him";
    auto count = [&](const SScreen& s, int32_t reach, auto test) {
        int32_t n = 0;
        for (int32_t y = s.y - reach; y <= s.y + reach; ++y)
            for (int32_t x = s.x - reach; x <= s.x + reach; ++x)
                n += x >= 0 && y >= 0 && x < 640 && y < 480 && test(Golden_Pixel(frame, x, y));
        return n;
    };
    // The model pass draws him farther out from the middle of the picture than his point projects.
    int32_t dark = 0;
    for (int32_t y = boss.y - 60; y <= boss.y + 30; ++y)
        for (int32_t x = boss.x - 100; x <= boss.x + 20; ++x) {
            const uint32_t p = Golden_Pixel(frame, x, y);
            dark += red(p) < 80 && green(p) < 80 && blue(p) < 80;
        }
    EXPECT_GT(dark, 300);
    EXPECT_GT(count(shadow, 4, [&](uint32_t p) {
                  return std::abs(red(p) - green(p)) < 24 && std::abs(green(p) - blue(p)) < 24 && red(p) < 140;
              }),
              20);
    EXPECT_GT(count(boss, 120, [&](uint32_t p) { return red(p) > 150 && green(p) > 150 && blue(p) < 60; }), 10);
}
