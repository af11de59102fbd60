// The escorted civilian in the demo's escort level, from the hero's side: Grimsby gets up, walks to the
// hiding node in front of the crate and crouches behind it, hidden, the crate his hiding place. A
// picture of him crouched is held against its golden, and his shadow is found darkening the floor.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "D3d/dxinit.h"
#include "core/flow/main.h"
#include "core/math/gte.h"
#include "core/math/matrix.h"
#include "effects/bit_internal.h"
#include "enemies/hostage/grimsby.h"
#include "tests/demo/demo_hostage.h"
#include "tests/fixtures/bmp_golden.h"
#include "tests/replay/on_screen.h"
#include "tests/replay/replay_rig.h"
#include "world/baddy.h"
#include "world/base/object_types.h"
#include "world/trig.h"

namespace {
constexpr uint64_t FRAMES = 900;
constexpr int32_t LEVEL_ID = 0x304;      // "l3a4_t"
constexpr uint64_t RESTART_FRAME = 455;  // the first level turns into the escort level here
constexpr uint64_t SHOT_FRAME = 880;
constexpr const char* SHOTS = "880";

CGrimsby* Grimsby() { return static_cast<CGrimsby*>(Baddy_FindByType(ORVIL)); }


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
    const auto& floor = tapes.custom("floor beside", LEVEL_ID, Of([](const CGrimsby& p) {
                                         SMemHandle h = p.mhHidingPlace;
                                         const auto* q = static_cast<CItem*>(Mem_GetHandlePtr(h));
                                         double dx = 0, dz = 1;
                                         if (q) {
                                             dx = double((p.mPos.x - q->mPos.x) >> 12);
                                             dz = double((p.mPos.z - q->mPos.z) >> 12);
                                         }
                                         const double n = std::max(std::sqrt(dx * dx + dz * dz), 1.0);
                                         const int32_t ax = int32_t(200 * dx / n), az = int32_t(200 * dz / n);
                                         return Packed(OnScreen(
                                             CVector(p.mPos.x + (ax << 12), p.mGroundY, p.mPos.z + (az << 12))));
                                     }));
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
}
