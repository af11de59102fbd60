// The tailed boss in its demo level, from the hero's side: the boss starts, builds its tail in a free
// region and turns on the hero (there is no civilian to hunt); the test then tells the boss the hero hangs
// on a wall, and the boss fires its beam at him. A picture of the beam shows the tail bent over the boss's
// back and the beam's yellow line from the tail's tip.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "D3d/dxinit.h"
#include "bosses/vespator/vespator_internal.h"
#include "core/flow/main.h"
#include "core/math/gte.h"
#include "effects/bit_internal.h"
#include "effects/fx.h"
#include "tests/demo/demo_vespator.h"
#include "tests/fixtures/bmp_golden.h"
#include "tests/replay/on_screen.h"
#include "tests/replay/replay_rig.h"
#include "world/baddy.h"

namespace {
constexpr uint64_t FRAMES = 620;
constexpr int32_t LEVEL_ID = 0x202;      // "l2a2_t"
constexpr uint64_t RESTART_FRAME = 455;  // the first level turns into the boss's level here
constexpr uint64_t BEAM_FRAME = 480;     // the hero "climbs a wall": the boss turns its beam on him
constexpr uint64_t SHOT_FRAME = 560;
constexpr const char* SHOTS = "560";

CVespator* Boss() { return static_cast<CVespator*>(Baddy_FindByType(VESPATOR)); }


void OnFrameEnd(uint64_t frame) {
    if (frame == RESTART_FRAME) {
        std::strcpy(GameState.LevelName, DEMO_VESPATOR_LEVEL);
        EndCode = 8;
        return;
    }
    CVespator* p = Boss();
    CPlayer* pHero = Hero_Get();
    if (frame != BEAM_FRAME || !p || !pHero) return;
    // The hero's climb as the boss sees it at its next seek: it keeps to him and he crawls.
    p->mHeroAggroFrames = 1000;
    p->mTargetMode = VESPATOR_TARGET_HERO;
    p->mhTarget = Mem_MakeHandle(pHero);
    p->StopAllActions();
    p->SetState(VESPATOR_BEAM);
}

template <typename F>
auto OfBoss(F value) {
    return [value]() -> std::optional<int32_t> {
        CVespator* p = Boss();
        return p ? std::optional(int32_t(value(*p))) : std::nullopt;
    };
}
}  // namespace

class VespatorReplayTest : public CReplayTest {};

TEST_F(VespatorReplayTest, TheBossBendsItsTailAndFiresItsBeamAtTheHero) {
    tapes.sampleAt(EReplayAt::LevelDrawn);
    const auto& state = tapes.custom("boss state", LEVEL_ID, OfBoss([](const CVespator& p) { return p.mState; }));
    const auto& beamFrames =
        tapes.custom("beam frames", LEVEL_ID, OfBoss([](const CVespator& p) { return p.mBeamFrames; }));
    const auto& tail =
        tapes.custom("tail region", LEVEL_ID, OfBoss([](const CVespator& p) { return p.mTailBody.mRegion; }));
    const auto& beam = tapes.custom("beam alive", LEVEL_ID, OfBoss([](CVespator& p) {
                                        return Mem_GetHandlePtr(p.mhBeam) != nullptr;
                                    }));
    std::vector<const CTape<int32_t>*> points;
    for (int32_t i : {0, 6, 11, 16, 22})
        points.push_back(&tapes.custom("tail point " + std::to_string(i), LEVEL_ID, [i]() -> std::optional<int32_t> {
            CVespator* p = Boss();
            if (!p) return std::nullopt;
            return Packed(OnScreen(p->mTailPoints[i]));
        }));
    const auto& beamEnd = tapes.custom("beam end", LEVEL_ID, []() -> std::optional<int32_t> {
        CVespator* p = Boss();
        auto* pBeam = p ? static_cast<CVespatorBeam*>(Mem_GetHandlePtr(p->mhBeam)) : nullptr;
        if (!pBeam || !pBeam->mpCore || pBeam->mpCore->mNumPoints == 0) return std::nullopt;
        return Packed(OnScreen(pBeam->mpCore->mPoints[CVespatorBeam::CONSTANT_NUMPOINTS - 1].mPos));
    });
    ASSERT_EQ(Run("vespator.trace", {.mFrames = FRAMES, .mShots = SHOTS, .mDevice = "reference", .mAtFrameEnd = OnFrameEnd}),
              0);
    ASSERT_FALSE(state.empty());

    // The start on the floor, the hunt for the hero (no civilian), the beam for its 61 frames at most, and
    // back to the hunt.
    std::vector<int32_t> trace;
    for (int32_t v : state.values())
        if (trace.empty() || trace.back() != v) trace.push_back(v);
    ASSERT_GE(trace.size(), 3u) << state;
    EXPECT_EQ(trace[0], VESPATOR_START) << state;
    EXPECT_NE(std::find(trace.begin(), trace.end(), VESPATOR_BEAM), trace.end()) << state;
    EXPECT_EQ(state.at(SHOT_FRAME), VESPATOR_BEAM) << state;
    const int32_t swept = *std::max_element(beamFrames.values().begin(), beamFrames.values().end());
    EXPECT_GT(swept, int32_t(SHOT_FRAME - BEAM_FRAME) / 4) << beamFrames;
    EXPECT_LE(swept, 62) << beamFrames;  // the frame after its 61st the state ends
    EXPECT_NE(state.at(FRAMES), VESPATOR_BEAM) << state;
    // The tail was built into a free region at once and kept.
    EXPECT_NE(tail.at(RESTART_FRAME + 2), TAIL_NO_REGION) << tail;
    EXPECT_EQ(tail.last(), tail.at(RESTART_FRAME + 2)) << tail;
    // The beam lives while the boss refreshes it, and is gone one frame after the last refresh.
    uint64_t lastBeam = 0, lastRefresh = 0;
    for (size_t i = 0; i < state.size(); ++i)
        if (state.values()[i] == VESPATOR_BEAM && beamFrames.values()[i] > 0) lastRefresh = state.frames()[i];
    for (size_t i = 0; i < beam.size(); ++i)
        if (beam.values()[i]) lastBeam = beam.frames()[i];
    EXPECT_EQ(beam.at(SHOT_FRAME), 1) << beam;
    EXPECT_GE(lastBeam, lastRefresh) << beam << "\n" << state;
    EXPECT_LE(lastBeam, lastRefresh + 1) << beam << "\n" << state;
    EXPECT_EQ(beam.last(), 0) << beam;

    ASSERT_EQ(tapes.shotFiles().size(), 1u);
    std::ifstream in(tapes.shotFiles()[0], std::ios::binary);
    const ByteVec bytes{std::istreambuf_iterator<char>(in), {}};
    SGoldenImage frame;
    ASSERT_TRUE(Bmp_Read24(bytes, &frame));
    ASSERT_EQ(frame.mWidth, 640);
    const SGoldenImage shot = Golden_Halved(frame);
    const std::string diff = Golden_Compare("vespator_beam.bmp", shot);
    EXPECT_TRUE(diff.empty()) << diff;

    auto red = [](uint32_t rgb) { return int32_t(rgb >> 16 & 0xFF); };
    auto green = [](uint32_t rgb) { return int32_t(rgb >> 8 & 0xFF); };
    auto blue = [](uint32_t rgb) { return int32_t(rgb & 0xFF); };
    auto near = [&](const SScreen& at, int32_t reach, auto test) {
        for (int32_t y = at.y - reach; y <= at.y + reach; ++y)
            for (int32_t x = at.x - reach; x <= at.x + reach; ++x)
                if (x >= 0 && y >= 0 && x < 640 && y < 480 && test(Golden_Pixel(frame, x, y))) return true;
        return false;
    };
    // The tail is bent: its middle stands well off the line from its root to its tip.
    const SScreen root = Unpacked(points[0]->at(SHOT_FRAME)), middle = Unpacked(points[2]->at(SHOT_FRAME)),
                  tip = Unpacked(points[4]->at(SHOT_FRAME));
    const double dx = tip.x - root.x, dy = tip.y - root.y;
    const double off = std::abs(dx * (middle.y - root.y) - dy * (middle.x - root.x)) / std::sqrt(dx * dx + dy * dy);
    EXPECT_GE(off, 15.0) << root.x << "," << root.y << " " << middle.x << "," << middle.y << " " << tip.x << ","
                         << tip.y;
    // Along it (short of the tip, where the beam's glow lies) the tube shows the texture the level names
    // "new_vspt_tail", the boss's blue.
    for (size_t i = 1; i <= 2; ++i) {
        SCOPED_TRACE(points[i]->name());
        EXPECT_TRUE(near(Unpacked(points[i]->at(SHOT_FRAME)), 6,
                         [&](uint32_t p) { return blue(p) >= red(p) + 60 && blue(p) >= green(p) + 20; }));
    }
    // The beam runs from the tip: its core (128, 128, 0) and its halo (255, 255, 128) drawn additive make a
    // bright yellow line, red and green high over blue, within its jitter of the straight line.
    const SScreen end = Unpacked(beamEnd.at(SHOT_FRAME));
    for (double t : {0.2, 0.3, 0.4}) {
        SCOPED_TRACE(t);
        const SScreen at{int32_t(tip.x + (end.x - tip.x) * t), int32_t(tip.y + (end.y - tip.y) * t)};
        EXPECT_TRUE(near(at, 12, [&](uint32_t p) { return red(p) >= 200 && green(p) >= 200 && red(p) - blue(p) >= 40; }))
            << at.x << "," << at.y;
    }
}
