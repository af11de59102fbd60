// The escorted civilian in the demo's escort level, from the hero's side: Grimsby gets up, walks to the
// hiding node in front of the crate and crouches behind it, hidden, the crate his hiding place. A
// picture of him crouched is held against its golden, and his shadow is found darkening the floor. The
// tailed boss, registered after him, waits out of his way; the HUD shows its bar and his escort bar under
// it, found in the picture by their places and colours. The demo body's animations all hold one stance,
// so his crouch shows in his state and animation, not in his pose.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "D3d/dxinit.h"
#include "bosses/vespator/vespator.h"
#include "core/flow/main.h"
#include "core/math/gte.h"
#include "core/math/matrix.h"
#include "effects/bit_internal.h"
#include "enemies/hostage/grimsby.h"
#include "frontend/hud/panel.h"
#include "tests/demo/demo_hostage.h"
#include "tests/fixtures/bmp_golden.h"
#include "tests/replay/on_screen.h"
#include "tests/replay/replay_rig.h"
#include "world/baddy.h"
#include "world/base/object_types.h"
#include "world/hud_state.h"
#include "world/trig.h"

namespace {
constexpr uint64_t FRAMES = 900;
constexpr int32_t LEVEL_ID = 0x304;      // "l3a4_t"
constexpr uint64_t RESTART_FRAME = 455;  // the first level turns into the escort level here
constexpr uint64_t SHOT_FRAME = 880;
constexpr const char* SHOTS = "880";

CGrimsby* Grimsby() { return static_cast<CGrimsby*>(Baddy_FindByType(ORVIL)); }
CBaddy* Boss() { return Baddy_FindByType(VESPATOR); }

void OnFrameEnd(uint64_t frame) {
    if (frame == RESTART_FRAME) {
        std::strcpy(GameState.LevelName, DEMO_HOSTAGE_LEVEL);
        EndCode = 8;
    }
}

template <typename F>
auto Of(F value) {
    return [value]() -> std::optional<int32_t> {
        const CGrimsby* p = Grimsby();
        return p ? std::optional(int32_t(value(*p))) : std::nullopt;
    };
}
}  // namespace

class HostageReplayTest : public CReplayTest {};

TEST_F(HostageReplayTest, GrimsbyWalksToTheCrateAndCrouchesBehindIt) {
    tapes.sampleAt(EReplayAt::LevelDrawn);
    const auto& state = tapes.custom("grimsby state", LEVEL_ID, Of([](const CGrimsby& p) { return p.mState; }));
    const auto& x = tapes.custom("grimsby x", LEVEL_ID, Of([](const CGrimsby& p) { return p.mPos.x >> 12; }));
    const auto& z = tapes.custom("grimsby z", LEVEL_ID, Of([](const CGrimsby& p) { return p.mPos.z >> 12; }));
    const auto& anim = tapes.custom("grimsby anim", LEVEL_ID, Of([](const CGrimsby& p) { return p.mAnim; }));
    const auto& flags = tapes.custom("grimsby flags", LEVEL_ID, Of([](const CGrimsby& p) { return p.mNodeFlags; }));
    const auto& hiding = tapes.custom("hiding place", LEVEL_ID, Of([](const CGrimsby& p) {
                                          SMemHandle h = p.mhHidingPlace;
                                          const auto* q = static_cast<CItem*>(Mem_GetHandlePtr(h));
                                          return q ? int32_t(q->mNode) : -1;
                                      }));
    // Two floor points inside his shadow, before and behind him (48 units along his own z, where his
    // body does not stand), and the floor 200 units away, outside it.
    auto shadowPoint = [](int32_t side) {
        return Of([side](const CGrimsby& p) {
            const CVector local(0, 0, side * 48);
            CVector turned;
            Math_ApplyMatrixLong(p.mMatrix, local, turned);
            return Packed(OnScreen(CVector(p.mPos.x + (turned.x << 12), p.mGroundY, p.mPos.z + (turned.z << 12))));
        });
    };
    const auto& front = tapes.custom("shadow front", LEVEL_ID, shadowPoint(1));
    const auto& back = tapes.custom("shadow back", LEVEL_ID, shadowPoint(-1));
    // The floor beside him is taken on the side away from his hiding place, so the crate is not in it.
    const auto& floor =
        tapes.custom("floor beside", LEVEL_ID, Of([](const CGrimsby& p) {
                         SMemHandle h = p.mhHidingPlace;
                         const auto* q = static_cast<CItem*>(Mem_GetHandlePtr(h));
                         double dx = 0, dz = 1;
                         if (q) {
                             dx = double((p.mPos.x - q->mPos.x) >> 12);
                             dz = double((p.mPos.z - q->mPos.z) >> 12);
                         }
                         const double n = std::max(std::sqrt(dx * dx + dz * dz), 1.0);
                         const int32_t ax = int32_t(200 * dx / n), az = int32_t(200 * dz / n);
                         return Packed(OnScreen(CVector(p.mPos.x + (ax << 12), p.mGroundY, p.mPos.z + (az << 12))));
                     }));
    // The HUD's boss slots: the boss in the main one, he in the second, and his portrait found.
    const auto& bossState = tapes.custom("boss state", LEVEL_ID, []() -> std::optional<int32_t> {
        const CBaddy* p = Boss();
        return p ? std::optional(p->mState) : std::nullopt;
    });
    const auto& bossType = tapes.custom("boss bar type", LEVEL_ID, [] { return BossType; });
    const auto& mainSlot = tapes.custom("boss in the main slot", LEVEL_ID,
                                        [] { return int32_t(BossSlot != nullptr && BossSlot == Boss()); });
    const auto& escortSlot = tapes.custom("grimsby in the second slot", LEVEL_ID,
                                          [] { return int32_t(BossSlot2 != nullptr && BossSlot2 == Grimsby()); });
    const auto& portrait =
        tapes.custom("escort portrait", LEVEL_ID, [] { return int32_t(BossPortraitAlt.mpTexture != nullptr); });
    const auto& offset = tapes.custom("hud offset", LEVEL_ID, [] { return HudOffsetY; });
    ASSERT_EQ(
        Run("hostage.trace", {.mFrames = FRAMES, .mShots = SHOTS, .mDevice = "reference", .mAtFrameEnd = OnFrameEnd}),
        0);
    ASSERT_FALSE(state.empty());
    std::vector<int32_t> states;
    for (int32_t s : state.values())
        if (states.empty() || states.back() != s) states.push_back(s);
    // The intro is over by the first picture: outside a cut scene he goes straight to state 3.
    EXPECT_EQ(states, (std::vector<int32_t>{3, 1, 5})) << state;
    EXPECT_EQ(state.at(SHOT_FRAME), 5) << state;
    EXPECT_EQ(anim.at(SHOT_FRAME), 8) << anim;
    EXPECT_TRUE(flags.at(SHOT_FRAME) & GRIMSBY_HIDDEN) << flags;
    EXPECT_EQ(hiding.at(SHOT_FRAME), DEMO_HIDING_CRATE) << hiding;
    EXPECT_LE(std::abs(x.at(SHOT_FRAME) - DEMO_HIDING_X) + std::abs(z.at(SHOT_FRAME) - DEMO_HIDING_Z), 30) << x << "\n"
                                                                                                           << z;

    // The boss keeps to its start state beyond the wall the whole time, and both bars stay registered.
    ASSERT_FALSE(bossState.empty());
    for (int32_t v : bossState.values())
        ASSERT_EQ(v, 0) << bossState;
    EXPECT_EQ(bossType.at(SHOT_FRAME), VESPATOR) << bossType;
    EXPECT_EQ(mainSlot.at(SHOT_FRAME), 1) << mainSlot;
    EXPECT_EQ(escortSlot.at(SHOT_FRAME), 1) << escortSlot;
    EXPECT_EQ(portrait.at(SHOT_FRAME), 1) << portrait;

    // The picture of him crouched, halved, against its golden.
    ASSERT_EQ(tapes.shotFiles().size(), 1u);
    std::ifstream in(tapes.shotFiles()[0], std::ios::binary);
    const ByteVec bytes{std::istreambuf_iterator<char>(in), {}};
    SGoldenImage frame;
    ASSERT_TRUE(Bmp_Read24(bytes, &frame));
    ASSERT_EQ(frame.mWidth, 640);
    const std::string diff = Golden_Compare("grimsby_hiding.bmp", Golden_Halved(frame));
    EXPECT_TRUE(diff.empty()) << diff;
    // His shadow is a semi-transparent grey-64 quad: on the floor it darkens what it covers, so inside it
    // the floor is nowhere brighter than beside it and clearly darker in all.
    auto pixel = [&](int32_t packed) { return Golden_Pixel(frame, packed / 1000, packed % 1000); };
    const uint32_t open = pixel(floor.at(SHOT_FRAME));
    int32_t darker = 0;
    for (int32_t packed : {front.at(SHOT_FRAME), back.at(SHOT_FRAME)}) {
        const uint32_t under = pixel(packed);
        bool none = true;
        int32_t less = 0;
        for (int32_t shift : {0, 8, 16}) {
            const int32_t d = int32_t(open >> shift & 0xFF) - int32_t(under >> shift & 0xFF);
            none &= d >= 0;
            less += d;
        }
        darker += none && less >= 40;
    }
    EXPECT_GE(darker, 1) << std::hex << open << " " << pixel(front.at(SHOT_FRAME)) << " " << pixel(back.at(SHOT_FRAME));

    // The bars at full health, each of two gouraud halves, green to yellow and yellow to red: the boss's
    // at (288, Y + 29) and (369, Y + 29), 81 and 82 by 8; his escort bar at (413, Y + 57) and (432, Y + 57),
    // 19 by 8 each. Their top rows are looked at, clear of the frame pieces drawn over them lower down, and
    // the escort bar's right end short of his portrait at x 448. The HUD's 512 x 240 space is 1.25 x 2
    // pixels of the picture.
    const int32_t y0 = offset.at(SHOT_FRAME);
    auto hud = [&](int32_t x, int32_t y) { return Golden_Pixel(frame, x * 5 / 4, (y0 + y) * 2); };
    auto channel = [](uint32_t rgb, int32_t shift) { return int32_t(rgb >> shift & 0xFF); };
    auto green = [&](uint32_t p) { return channel(p, 8) > 200 && channel(p, 16) < 90 && channel(p, 0) < 60; };
    auto yellow = [&](uint32_t p) { return channel(p, 16) > 200 && channel(p, 8) > 200 && channel(p, 0) < 60; };
    auto red = [&](uint32_t p) { return channel(p, 16) > 200 && channel(p, 8) < 90 && channel(p, 0) < 60; };
    const struct {
        const char* mpWhat;
        int32_t mX, mY;
        std::function<bool(uint32_t)> mIs;
    } points[] = {
        {"boss bar, left end", 290, 30, green},  {"boss bar, middle", 369, 30, yellow},
        {"boss bar, right end", 449, 30, red},   {"escort bar, left end", 414, 58, green},
        {"escort bar, middle", 432, 58, yellow}, {"escort bar, right end", 447, 58, red},
    };
    for (const auto& point : points)
        EXPECT_TRUE(point.mIs(hud(point.mX, point.mY))) << point.mpWhat << " " << std::hex << hud(point.mX, point.mY);
}
