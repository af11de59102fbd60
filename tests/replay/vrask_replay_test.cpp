// The black xenoform in its demo level, from the hero's side: its command list ends, it vanishes and
// comes back at its attack point, sees the hero, closes on him and lunges, catches him in its claws, lifts
// and shakes him covered in goo, throws him and turns to its choice of attack again, the hero running his
// own state function once more. A picture shows the boss holding the goo-covered hero, goo strands on
// its body.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "D3d/dxinit.h"
#include "bosses/vrask/vrask_internal.h"
#include "core/flow/main.h"
#include "core/math/gte.h"
#include "effects/bit_internal.h"
#include "tests/fixtures/bmp_golden.h"
#include "tests/fixtures/trace_capture.h"
#include "tests/replay/on_screen.h"
#include "tests/replay/replay_rig.h"
#include "world/baddy.h"

namespace {
constexpr uint64_t FRAMES = 1300;
constexpr int32_t BOSS_LEVEL_ID = 0x502;  // "l5a2_t"
constexpr uint64_t RESTART_FRAME = 455;   // the first level turns into the boss level here
constexpr uint64_t SHOT_FRAME = 1110;     // the lift: the hero held high, his goo grown, strands on the boss
constexpr const char* SHOTS = "1110";

CVrask* Boss() { return static_cast<CVrask*>(Baddy_FindByType(VRASK)); }

int16_t HeroHealth = 0;

// At each frame's end: the restart into the boss level, the hero's health kept, and the boss's goo
// strands while it holds him.
void OnFrameEnd(uint64_t frame) {
    if (frame == RESTART_FRAME) {
        std::strcpy(GameState.LevelName, "l5a2_t");
        EndCode = 8;
        return;
    }
    CVrask* p = Boss();
    CPlayer* pHero = Hero_Get();
    if (!p || !pHero) return;
    if (!HeroHealth) HeroHealth = pHero->mHealth;
    pHero->mHealth = HeroHealth;
    // Its strands come while it is electrified, which a hold alone does not bring: the test keeps it so.
    if (p->mReact & VRASKF_UNHITTABLE) p->mElectrifiedFrames = 15;
}

template <typename F>
auto OfBoss(F value) {
    return [value]() -> std::optional<int32_t> {
        const CVrask* p = Boss();
        return p ? std::optional(int32_t(value(*p))) : std::nullopt;
    };
}


template <typename T>
int32_t Live(CBit* pList) {
    int32_t n = 0;
    for (CBit* p = pList; p; p = p->mpNext)
        n += dynamic_cast<T*>(p) && !p->mDead;
    return n;
}
}  // namespace

class VraskReplayTest : public CReplayTest {
protected:
    void SetUp() override {
        CReplayTest::SetUp();
        HeroHealth = 0;
    }
};

TEST_F(VraskReplayTest, TheBossCatchesTheHeroInItsClawsCoversHimInGooAndThrowsHim) {
    tapes.sampleAt(EReplayAt::LevelDrawn);
    const auto& state = tapes.custom("boss state", BOSS_LEVEL_ID, OfBoss([](const CVrask& p) { return p.mState; }));
    const auto& sub =
        tapes.custom("boss substate", BOSS_LEVEL_ID, OfBoss([](const CVrask& p) { return p.mSubState; }));
    const auto& held = tapes.custom("hero held", BOSS_LEVEL_ID, []() -> std::optional<int32_t> {
        const CPlayer* pHero = Hero_Get();
        if (!pHero) return std::nullopt;
        if (pHero->mpUpdateState == &CPlayer::UpdateStates) return 0;
        return pHero->mpUpdateState == &CPlayer::RunLentState && pHero->mpLentState == &Vrask_HoldHeroGrab ? 1 : 2;
    });
    const auto& goo = tapes.custom("goo centre", BOSS_LEVEL_ID, []() -> std::optional<int32_t> {
        CVrask* p = Boss();
        auto* pBits = p ? static_cast<CVraskBits*>(Mem_GetHandlePtr(p->mhBits)) : nullptr;
        if (!pBits || !pBits->mpQuads[0]) return std::nullopt;
        // The middle of the grid: quad a's last corner once it is grown.
        return Packed(OnScreen(pBits->mpQuads[0]->mCorner[2]));
    });
    const auto& strands = tapes.custom("goo strands", BOSS_LEVEL_ID, []() -> std::optional<int32_t> {
        return Live<CVraskWrap>(QuadBitList);
    });
    const CTraceCapture capture;
    ASSERT_EQ(
        Run("vrask.trace", {.mFrames = FRAMES, .mShots = SHOTS, .mDevice = "reference", .mAtFrameEnd = OnFrameEnd}),
        0);
    ASSERT_FALSE(state.empty());

    // The states: the list, the vanishing and the wait, the walk from the attack point, the choice, the
    // chase and the grab; the grab ends in the choice again.
    std::vector<int32_t> trace;
    for (int32_t s : state.values())
        if (trace.empty() || trace.back() != s) trace.push_back(s);
    ASSERT_GE(trace.size(), 7u) << state;
    EXPECT_EQ(std::vector<int32_t>(trace.begin(), trace.begin() + 7),
              (std::vector<int32_t>{VRASK_SCRIPTED, VRASK_WAIT, VRASK_LOOKING_TO_ATTACK, VRASK_CHOOSE_ATTACK,
                                    VRASK_CHASE, VRASK_GRAB, VRASK_CHOOSE_ATTACK}))
        << state;

    // The hold: from the catch (substate 4) to the throw (substate 8) the hero runs the claws' hold and
    // is his own before and after; the goo lives exactly as long.
    const uint64_t grab = state.firstFrameOf(VRASK_GRAB);
    uint64_t caught = 0, thrown = 0;
    for (size_t i = 0; i < sub.size(); ++i) {
        if (sub.frames()[i] < grab) continue;
        if (!caught && sub.values()[i] == 4) caught = sub.frames()[i];
        if (caught && !thrown && sub.values()[i] == 8) thrown = sub.frames()[i];
    }
    ASSERT_GT(caught, 0u) << sub;
    ASSERT_GT(thrown, caught) << sub;
    EXPECT_EQ(held.at(caught - 1), 0) << held;
    for (uint64_t f = caught; f < thrown; ++f)
        EXPECT_EQ(held.at(f), 1) << f << "\n" << held;
    EXPECT_EQ(held.at(thrown), 0) << held;
    EXPECT_EQ(held.last(), 0) << held;
    EXPECT_EQ(goo.firstFrame(), caught) << goo;
    EXPECT_LT(goo.lastFrame(), thrown) << goo;
    EXPECT_TRUE(SHOT_FRAME > caught + 7 && SHOT_FRAME < thrown);
    EXPECT_GT(strands.at(SHOT_FRAME), 0) << strands;

    // The picture, halved, against its golden; and where the Parts fix it: the goo's dark green over the
    // middle of the hero's grid, and the strands' pale green on the boss's body.
    ASSERT_EQ(tapes.shotFiles().size(), 1u);
    std::ifstream in(tapes.shotFiles()[0], std::ios::binary);
    const ByteVec bytes{std::istreambuf_iterator<char>(in), {}};
    SGoldenImage frame;
    ASSERT_TRUE(Bmp_Read24(bytes, &frame));
    ASSERT_EQ(frame.mWidth, 640);
    const std::string diff = Golden_Compare("vrask_hold.bmp", Golden_Halved(frame));
    EXPECT_TRUE(diff.empty()) << diff;
    auto red = [](uint32_t rgb) { return int32_t(rgb >> 16 & 0xFF); };
    auto green = [](uint32_t rgb) { return int32_t(rgb >> 8 & 0xFF); };
    auto blue = [](uint32_t rgb) { return int32_t(rgb & 0xFF); };
    // The goo, its dark green drawn over the hero about the middle of its grid.
    const SScreen centre = Unpacked(goo.at(SHOT_FRAME));
    int32_t gooPixels = 0, strandPixels = 0;
    for (int32_t y = 0; y < 480; ++y)
        for (int32_t x = 0; x < 640; ++x) {
            const uint32_t p = Golden_Pixel(frame, x, y);
            if (std::abs(x - centre.x) <= 80 && std::abs(y - centre.y) <= 120 && red(p) < 16 && blue(p) < 16 &&
                green(p) >= 32 && green(p) <= 96)
                ++gooPixels;
            // The strands' pale green, additive over the room.
            strandPixels += green(p) >= 160 && green(p) > red(p) + 40 && green(p) > blue(p) + 40;
        }
    EXPECT_GT(gooPixels, 200) << centre.x << "," << centre.y;
    EXPECT_GT(strandPixels, 200);
}
