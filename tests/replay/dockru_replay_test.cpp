// The tentacled scientist in his demo level, from the hero's side: his entrance list plays and the boss
// camera takes him; a switch lights every 480 frames and the hero puts each back, and the fourth hurts
// and stuns him; the hero's blows then bring him down, and 60 frames after his death animation he pulses
// the origin node and his own node, whose command point ends the level. A picture of him waiting shows the
// four ribbons of his arms and their claws.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "D3d/dxinit.h"
#include "bosses/dockru/dockru.h"
#include "bosses/dockru/dockru_internal.h"
#include "core/flow/main.h"
#include "core/math/gte.h"
#include "effects/bit_internal.h"
#include "effects/fx.h"
#include "tests/fixtures/bmp_golden.h"
#include "tests/fixtures/trace_capture.h"
#include "tests/replay/on_screen.h"
#include "tests/replay/replay_rig.h"
#include "world/base/object_types.h"
#include "world/baddy.h"
#include "world/objects/switch.h"
#include "world/world_services.h"

namespace {
constexpr uint64_t FRAMES = 2230;
constexpr int32_t BOSS_LEVEL_ID = 0x804;  // "l8a4_t"
constexpr uint64_t RESTART_FRAME = 455;   // the first level turns into the boss level here
constexpr uint64_t SHOT_FRAME = 700;      // he waits in the boss camera's view, his arms spread
constexpr const char* SHOTS = "700";
constexpr uint64_t BLOW_EVERY = 20;
// After the second switch the test lets the wait for the next light start this far on, to keep the run short.
constexpr uint32_t WAIT_SKIPPED = 400;
constexpr int16_t BLOW_DAMAGE = 275;

CDocKru* Boss() { return static_cast<CDocKru*>(Baddy_FindByType(DOCKRU)); }


// The switch of the boss's slots that is down (lit), -1 when none is.
int32_t LitSwitch(const CDocKru& p) {
    for (int32_t slot = 0; slot < p.mSwitchCount; ++slot)
        if (p.SwitchAt(slot) && p.SwitchAt(slot)->mState == CSwitch::DOWN) return slot;
    return -1;
}

uint64_t EndFrame = 0;
std::string NextLevel;
uint64_t StunnedSince = 0;

// At each frame's end: the restart into the boss level, the level's end watched, the hero's press of the
// lit switch and his blows.
void OnFrameEnd(uint64_t frame) {
    if (frame == RESTART_FRAME) {
        std::strcpy(GameState.LevelName, "l8a4_t");
        EndCode = 8;
        return;
    }
    if (!EndFrame && EndCode == 3) {
        EndFrame = frame;
        NextLevel = GameState.LevelName;
    }
    CDocKru* p = Boss();
    if (!p) return;
    // The hero operates the switch as it lights, as his punch does: the trace cannot walk him to it.
    if (const int32_t lit = LitSwitch(*p); lit >= 0) p->SwitchAt(lit)->Press();
    if (p->mSwitchPhase == 1 && p->mSwitchesLeft > 0 && p->mSwitchesLeft <= 2 && p->mSwitchTimer < WAIT_SKIPPED)
        p->mSwitchTimer = WAIT_SKIPPED;
    // His blows land while the boss is stunned and open to them; the trace cannot aim at him.
    if (p->mState != DOCKRU_STUNNED || p->mSubState != 1 || p->mHealth <= 0) {
        StunnedSince = 0;
        return;
    }
    if (!StunnedSince) StunnedSince = frame;
    CPlayer* pHero = Hero_Get();
    if (!pHero || (frame - StunnedSince) % BLOW_EVERY != BLOW_EVERY - 1) return;
    HITINFO hit;
    hit.mFlags = 15 | 0x10;
    hit.mKind = 0;
    hit.mDamage = BLOW_DAMAGE;
    CVector d = (p->mPos - pHero->mPos) >> 12;
    d.y = 0;
    if (d.x || d.z) Vec_Normalise(d, hit.mDirection);
    hit.mSlideSpeed = 64;
    hit.mSlideFrames = 8;
    p->Hit(&hit);
}

template <typename F>
auto OfBoss(F value) {
    return [value]() -> std::optional<int32_t> {
        const CDocKru* p = Boss();
        return p ? std::optional(int32_t(value(*p))) : std::nullopt;
    };
}
}  // namespace

class DocKruReplayTest : public CReplayTest {
protected:
    void SetUp() override {
        CReplayTest::SetUp();
        EndFrame = 0;
        NextLevel.clear();
        StunnedSince = 0;
    }
};

TEST_F(DocKruReplayTest, TheBossFightsFromHisEntranceToHisDeathAndPulsesHisNodes) {
    tapes.sampleAt(EReplayAt::LevelDrawn);
    const auto& state = tapes.custom("boss state", BOSS_LEVEL_ID, OfBoss([](const CDocKru& p) { return p.mState; }));
    const auto& health =
        tapes.custom("boss health", BOSS_LEVEL_ID, OfBoss([](const CDocKru& p) { return p.mHealth; }));
    const auto& lit = tapes.custom("lit switch", BOSS_LEVEL_ID, OfBoss([](const CDocKru& p) { return LitSwitch(p); }));
    const auto& left =
        tapes.custom("switches left", BOSS_LEVEL_ID, OfBoss([](const CDocKru& p) { return p.mSwitchesLeft; }));
    const auto& found =
        tapes.custom("switches found", BOSS_LEVEL_ID, OfBoss([](const CDocKru& p) { return p.mSwitchCount; }));
    const auto& dying = tapes.custom("death animation done", BOSS_LEVEL_ID, OfBoss([](const CDocKru& p) {
                                         return p.mState == DOCKRU_DYING && p.mAnim == 31 && p.mAnimDone;
                                     }));
    const auto& pulsed =
        tapes.custom("node pulsed", BOSS_LEVEL_ID, OfBoss([](const CDocKru& p) { return p.mNodePulsed; }));
    // Where each arm's ribbon shows at its points 4, 9 (the middle control part) and 14, and its claw.
    std::vector<const CTape<int32_t>*> ribbons, claws;
    for (int32_t arm = 0; arm < BOSS_ARMS; ++arm) {
        for (int32_t point : {4, 9, 14})
            ribbons.push_back(&tapes.custom("arm " + std::to_string(arm) + " point " + std::to_string(point),
                                            BOSS_LEVEL_ID, [arm, point]() -> std::optional<int32_t> {
                                                const CDocKru* p = Boss();
                                                if (!p || !p->mpArms[arm] || !p->mpArms[arm]->mpPoints)
                                                    return std::nullopt;
                                                return Packed(OnScreen(p->mpArms[arm]->mpPoints[point].mPos));
                                            }));
        claws.push_back(
            &tapes.custom("claw " + std::to_string(arm), BOSS_LEVEL_ID, [arm]() -> std::optional<int32_t> {
                const CDocKru* p = Boss();
                if (!p || !p->mpArmTips[arm]) return std::nullopt;
                return Packed(OnScreen(p->mpArmTips[arm]->mPos));
            }));
    }
    const CTraceCapture capture;
    ASSERT_EQ(
        Run("dockru.trace", {.mFrames = FRAMES, .mShots = SHOTS, .mDevice = "reference", .mAtFrameEnd = OnFrameEnd}),
        0);
    ASSERT_FALSE(state.empty());
    // The state trace: the entrance, then the wait; the slams of his first phase; the hurt the fourth
    // switch brings, the stun and the flinches of the blows; and the death, the last state.
    std::vector<int32_t> trace;
    for (int32_t s : state.values())
        if (trace.empty() || trace.back() != s) trace.push_back(s);
    ASSERT_GE(trace.size(), 5u) << state;
    EXPECT_EQ(trace[0], DOCKRU_INTRO) << state;
    EXPECT_EQ(trace[1], DOCKRU_IDLE) << state;
    EXPECT_EQ(trace.back(), DOCKRU_DYING) << state;
    EXPECT_EQ(std::count(trace.begin(), trace.end(), DOCKRU_DYING), 1) << state;
    for (int32_t s : {DOCKRU_SLAM, DOCKRU_HURT, DOCKRU_STUNNED, DOCKRU_FLINCH})
        EXPECT_NE(std::count(trace.begin(), trace.end(), s), 0) << s << "\n" << state;
    for (int32_t s : {DOCKRU_JABS, DOCKRU_LASHES, DOCKRU_RECOVER})
        EXPECT_EQ(std::count(trace.begin(), trace.end(), s), 0) << s << "\n" << state;
    // The hurt comes only after the fourth switch, and the stun after the hurt.
    const uint64_t hurt = state.firstFrameOf(DOCKRU_HURT);
    EXPECT_GT(hurt, left.firstFrameOf(0)) << left;
    EXPECT_GT(state.firstFrameOf(DOCKRU_STUNNED), hurt) << state;

    // The switch events: all four found; one lights when 480 frames have passed since the last was put
    // back (the test skips most of the third and fourth waits), and stays lit until the hero puts it back the frame after; each time another switch than the
    // one before, the four of a cycle all different; each put back counts one off.
    EXPECT_EQ(found.changes(), 0u) << found;
    EXPECT_EQ(found.first(), DOCKRU_SWITCHES) << found;
    std::vector<uint64_t> lights;
    std::vector<int32_t> slots;
    for (size_t i = 0; i < lit.values().size(); ++i)
        if (lit.values()[i] >= 0) {
            lights.push_back(lit.frames()[i]);
            slots.push_back(lit.values()[i]);
        }
    ASSERT_EQ(lights.size(), 4u) << lit;
    for (size_t i = 0; i < lights.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lit.at(lights[i] + 1), -1) << lit;
        EXPECT_EQ(left.at(lights[i] + 1), DOCKRU_SWITCHES - 1 - int32_t(i)) << left;
        // 480 frames and the frame it stays lit and the one it is counted in; less what the test skips.
        if (i > 0) {
            EXPECT_EQ(lights[i] - lights[i - 1], i == 1 ? 482u : 482u - WAIT_SKIPPED) << lit;
        }
    }
    std::vector<int32_t> distinct = slots;
    std::sort(distinct.begin(), distinct.end());
    EXPECT_EQ(std::unique(distinct.begin(), distinct.end()) - distinct.begin(), 4) << lit;

    // The health: 50 the hurt takes, then the two blows of 275 the rest.
    const std::vector<int32_t> healths(health.values().begin(), health.values().end());
    std::vector<int32_t> steps;
    for (int32_t h : healths)
        if (steps.empty() || steps.back() != h) steps.push_back(h);
    EXPECT_EQ(steps, (std::vector<int32_t>{DOCKRU_HEALTH, DOCKRU_HEALTH - 50, DOCKRU_HEALTH - 50 - BLOW_DAMAGE, 0}))
        << health;
    const uint64_t dead = state.firstFrameOf(DOCKRU_DYING);
    EXPECT_EQ(health.at(dead), 0) << health;

    // The pulse: the death animation (31) to its end, then 60 frames more, then the death pulses the origin
    // node (found: no report) and his own node's link, whose command point ends the level, naming the next.
    const uint64_t animEnd = dying.firstFrameOf(1);
    ASSERT_NE(animEnd, 0u) << dying;
    ASSERT_NE(EndFrame, 0u) << state;
    EXPECT_EQ(EndFrame, animEnd + 61) << dying;
    EXPECT_EQ(EndFrame, state.lastFrame() + 1) << state;
    EXPECT_EQ(pulsed.at(animEnd + 60), 0) << pulsed;
    EXPECT_EQ(NextLevel, "l1a3_t");
    EXPECT_TRUE(capture.Saw("LoadNewTrg(l1a3_t)"));
    EXPECT_FALSE(capture.Saw("Node not found"));
    EXPECT_FALSE(capture.Saw("Unknown"));

    // The picture of his wait, halved, against its golden.
    EXPECT_EQ(state.at(SHOT_FRAME), DOCKRU_IDLE) << state;
    ASSERT_EQ(tapes.shotFiles().size(), 1u);
    std::ifstream in(tapes.shotFiles()[0], std::ios::binary);
    const ByteVec bytes{std::istreambuf_iterator<char>(in), {}};
    SGoldenImage frame;
    ASSERT_TRUE(Bmp_Read24(bytes, &frame));
    ASSERT_EQ(frame.mWidth, 640);
    const SGoldenImage shot = Golden_Halved(frame);
    const std::string diff = Golden_Compare("dockru_arms.bmp", shot);
    EXPECT_TRUE(diff.empty()) << diff;

    // The four ribbons, "doc_arms1" (green) added over what lies behind, each at its points along the
    // curves; the four claws, red, at the ribbons' ends. All in view.
    auto red = [](uint32_t rgb) { return int32_t(rgb >> 16 & 0xFF); };
    auto green = [](uint32_t rgb) { return int32_t(rgb >> 8 & 0xFF); };
    auto blue = [](uint32_t rgb) { return int32_t(rgb & 0xFF); };
    auto near = [&](const SScreen& s, int32_t reach, auto test) {
        for (int32_t y = s.y - reach; y <= s.y + reach; ++y)
            for (int32_t x = s.x - reach; x <= s.x + reach; ++x)
                if (x >= 0 && y >= 0 && x < 640 && y < 480 && test(Golden_Pixel(frame, x, y))) return true;
        return false;
    };
    // The HUD's boss bar is drawn over the world at the top right, so a point under it is not looked for.
    auto underBar = [](const SScreen& s) { return s.x >= 360 && s.x < 570 && s.y >= 56 && s.y < 96; };
    int32_t seen = 0;
    for (const CTape<int32_t>* ribbon : ribbons) {
        SCOPED_TRACE(ribbon->name());
        const SScreen s = Unpacked(ribbon->at(SHOT_FRAME));
        ASSERT_TRUE(s.x >= 0 && s.x < 640 && s.y >= 0 && s.y < 480) << *ribbon;
        if (underBar(s)) continue;
        ++seen;
        EXPECT_TRUE(near(s, 2, [&](uint32_t p) { return green(p) - red(p) >= 40 && green(p) - blue(p) >= 40; }))
            << s.x << "," << s.y;
    }
    EXPECT_GE(seen, 10);
    // The claws, red, stand at the ribbons' ends, where their points project.
    for (int32_t arm = 0; arm < BOSS_ARMS; ++arm) {
        const CTape<int32_t>& claw = *claws[size_t(arm)];
        SCOPED_TRACE(claw.name());
        const SScreen s = Unpacked(claw.at(SHOT_FRAME));
        ASSERT_TRUE(s.x >= 0 && s.x < 640 && s.y >= 0 && s.y < 480) << claw;
        EXPECT_TRUE(near(s, 4, [&](uint32_t p) { return red(p) - green(p) >= 60 && red(p) - blue(p) >= 60 && green(p) < 60; }))
            << s.x << "," << s.y;
    }
}
