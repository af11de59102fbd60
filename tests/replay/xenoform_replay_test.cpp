// The Xenoforms of the demo's Xenoform level, from the hero's side: beside their generator two creatures
// rise out of the floor, 200 units each from the sixteenth frame of their emergence, red turning to grey,
// and both go for the hero; then a fire glob, launched the way the hero's fire web launches it, meets one
// of them and it burns to death while the other lives on. A third creature, made high above the floor,
// drops to it. Pictures of the risen pair and of the burning one are kept against their goldens.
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
#include "enemies/xenoform/xenoform_internal.h"
#include "tests/fixtures/bmp_golden.h"
#include "tests/replay/on_screen.h"
#include "tests/replay/replay_rig.h"
#include "world/baddy.h"
#include "world/base/object_types.h"

namespace {
constexpr uint64_t FRAMES = 760;
constexpr int32_t XENO_LEVEL_ID = 0x503;  // "l5a3_t"
constexpr uint64_t RESTART_FRAME = 455;   // the first level turns into the Xenoform level here
constexpr uint16_t GENERATOR_NODE = 2;
constexpr uint16_t CREATURE_NODES[2] = {3, 4};
constexpr uint16_t DROPPER_NODE = 5;  // made 1000 units above the floor
constexpr uint64_t GLOB_FRAME = 600;  // both creatures are up and about
constexpr int32_t GLOB_DAMAGE = 100;
constexpr uint64_t SHOT_RISEN = 590;    // both stand before the hero
constexpr uint64_t SHOT_BURNING = 640;  // the first burns
constexpr const char* SHOTS = "590,640";

CBaddy* OfNode(int32_t type, uint16_t node) {
    for (CItem* p = BaddyList; p; p = p->Next()) {
        auto* pBaddy = static_cast<CBaddy*>(p);
        if (pBaddy->mType == type && pBaddy->mNode == node) return pBaddy;
    }
    return nullptr;
}
CXenny* Creature(int32_t i) { return static_cast<CXenny*>(OfNode(XENOFORM, CREATURE_NODES[i])); }


// The fire web's shot, launched through the module's own user function at the first creature: the trace
// cannot aim, so the glob starts six ticks' flight short of the creature along its own path.
CXennyGlob* Glob = nullptr;
void OnFrameEnd(uint64_t frame) {
    if (frame == RESTART_FRAME) {
        std::strcpy(GameState.LevelName, "l5a3_t");
        EndCode = 8;
        return;
    }
    if (frame != GLOB_FRAME) return;
    CXenny* p = Creature(0);
    if (!p) return;
    SXennyGlobRecord record;
    record.mStart = p->mPos;
    record.mDamage = GLOB_DAMAGE;
    Glob = reinterpret_cast<CXennyGlob*>(Xenny_CreateGlob(reinterpret_cast<intptr_t>(&record), 0));
    if (Glob) Glob->mPos = p->mPos - Glob->mVel * 6;
}

template <typename F>
auto OfCreature(int32_t i, F value) {
    return [i, value]() -> std::optional<int32_t> {
        CXenny* p = Creature(i);
        return p ? std::optional(int32_t(value(*p))) : std::nullopt;
    };
}

std::vector<int32_t> Runs(const CTape<int32_t>& tape) {
    std::vector<int32_t> trace;
    for (int32_t s : tape.values())
        if (trace.empty() || trace.back() != s) trace.push_back(s);
    return trace;
}
}  // namespace

class XenoformReplayTest : public CReplayTest {
protected:
    void SetUp() override {
        CReplayTest::SetUp();
        Glob = nullptr;
    }
};

TEST_F(XenoformReplayTest, TwoRiseBesideTheGeneratorAGlobBurnsOneAndAThirdDrops) {
    tapes.sampleAt(EReplayAt::LevelDrawn);
    std::vector<const CTape<int32_t>*> state, y, x, z, colour, screen;
    for (int32_t i = 0; i < 2; ++i) {
        const std::string n = " " + std::to_string(i);
        state.push_back(&tapes.custom("state" + n, XENO_LEVEL_ID, OfCreature(i, [](CXenny& p) { return p.mState; })));
        x.push_back(&tapes.custom("x" + n, XENO_LEVEL_ID, OfCreature(i, [](CXenny& p) { return p.mPos.x >> 12; })));
        y.push_back(&tapes.custom("y" + n, XENO_LEVEL_ID, OfCreature(i, [](CXenny& p) { return p.mPos.y >> 12; })));
        z.push_back(&tapes.custom("z" + n, XENO_LEVEL_ID, OfCreature(i, [](CXenny& p) { return p.mPos.z >> 12; })));
        colour.push_back(&tapes.custom("colour" + n, XENO_LEVEL_ID,
                                       OfCreature(i, [](CXenny& p) { return int32_t(p.mColour & 0xFFFFFF); })));
        screen.push_back(&tapes.custom("on screen" + n, XENO_LEVEL_ID,
                                       OfCreature(i, [](CXenny& p) { return Packed(OnScreen(p.mPos)); })));
    }
    const auto& generator = tapes.custom("generator x", XENO_LEVEL_ID, []() -> std::optional<int32_t> {
        CBaddy* p = OfNode(PUNCHOB, GENERATOR_NODE);
        return p ? std::optional(p->mPos.x >> 12) : std::nullopt;
    });
    const auto& dropState = tapes.custom("dropper state", XENO_LEVEL_ID, []() -> std::optional<int32_t> {
        CBaddy* p = OfNode(XENOFORM, DROPPER_NODE);
        return p ? std::optional(p->mState) : std::nullopt;
    });
    const auto& dropY = tapes.custom("dropper y", XENO_LEVEL_ID, []() -> std::optional<int32_t> {
        CBaddy* p = OfNode(XENOFORM, DROPPER_NODE);
        return p ? std::optional(p->mPos.y >> 12) : std::nullopt;
    });
    ASSERT_EQ(
        Run("xenoform.trace", {.mFrames = FRAMES, .mShots = SHOTS, .mDevice = "reference", .mAtFrameEnd = OnFrameEnd}),
        0);
    ASSERT_FALSE(state[0]->empty());
    ASSERT_FALSE(state[1]->empty());

    // Both stand beside the generator and emerge at the level's start: hidden 200 units down, red, then
    // from the emergence's sixteenth frame rising 200 units, a step a frame, to stand on the floor grey.
    const int32_t gx = generator.first();
    EXPECT_EQ(std::abs(x[0]->first() - gx), 300) << generator;
    EXPECT_EQ(std::abs(x[1]->first() - gx), 300) << generator;
    for (int32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE("creature " + std::to_string(i));
        const std::vector<int32_t> trace = Runs(*state[i]);
        ASSERT_GE(trace.size(), 3u) << *state[i];
        EXPECT_EQ(trace[0], 0) << *state[i];
        EXPECT_EQ(trace[1], 1) << *state[i];
        const uint64_t emerge = state[i]->firstFrameOf(1);  // the frame the emergence is made
        const int32_t standing = y[i]->first();
        const int32_t sunk = standing + 200;
        for (uint64_t f = emerge + 1; f < emerge + 16; ++f)
            EXPECT_EQ(y[i]->at(f), sunk) << f << "\n" << *y[i];
        for (uint64_t f = emerge + 16; f < emerge + 36; ++f)
            EXPECT_LT(y[i]->at(f), y[i]->at(f - 1)) << f << "\n" << *y[i];
        EXPECT_GT(y[i]->at(emerge + 35), standing) << *y[i];
        EXPECT_EQ(y[i]->at(emerge + 36), standing) << *y[i];
        EXPECT_EQ(y[i]->at(emerge + 60), standing) << *y[i];
        EXPECT_EQ(colour[i]->at(emerge + 1), 0x000064) << *colour[i];   // red 100
        EXPECT_EQ(colour[i]->at(emerge + 36), 0x202020) << *colour[i];  // grey 32
        // Risen, it wanders, and the hero standing within 1500 units it goes for him (state 9) and, come
        // within 350, strikes (state 17).
        ASSERT_GE(trace.size(), 4u) << *state[i];
        EXPECT_EQ(trace[2], 4) << *state[i];
        EXPECT_EQ(trace[3], 9) << *state[i];
        EXPECT_NE(std::find(trace.begin(), trace.end(), 17), trace.end()) << *state[i];
        EXPECT_NE(state[i]->at(emerge + 60), 1) << *state[i];
    }

    // The glob meets the first creature within its first ticks: it burns to death (state 23) and is gone;
    // the second is never burnt.
    ASSERT_NE(Glob, nullptr);
    const uint64_t burning = state[0]->firstFrameOf(23);
    EXPECT_GT(burning, GLOB_FRAME) << *state[0];
    EXPECT_LE(burning, GLOB_FRAME + 6) << *state[0];
    EXPECT_EQ(state[0]->last(), 23) << *state[0];
    EXPECT_LT(state[0]->lastFrame(), FRAMES) << *state[0];
    EXPECT_EQ(state[1]->firstFrameOf(23), 0u) << *state[1];
    EXPECT_EQ(state[1]->firstFrameOf(22), 0u) << *state[1];
    EXPECT_EQ(state[1]->lastFrame(), FRAMES) << *state[1];

    // The third finds no floor within 300 units below in its first update and falls (state 8): 30 units
    // in its first falling frame, 30 more each frame after, until it lands on the floor the others stood
    // on when they had risen; then it wanders.
    {
        const std::vector<int32_t> trace = Runs(dropState);
        ASSERT_GE(trace.size(), 2u) << dropState;
        EXPECT_EQ(trace[0], 8) << dropState;
        EXPECT_EQ(trace[1], 4) << dropState;
        const std::vector<int32_t> heights = Runs(dropY);
        EXPECT_EQ(heights[0], -1100) << dropY;
        ASSERT_GE(heights.size(), 9u) << dropY;
        for (size_t k = 1; k < 8; ++k)
            EXPECT_EQ(heights[k] - heights[k - 1], 30 * int32_t(k)) << dropY;
        EXPECT_EQ(heights[8], y[1]->first()) << dropY;  // 1000 units: the eighth step would overshoot
    }

    ASSERT_EQ(tapes.shotFiles().size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
        std::ifstream in(tapes.shotFiles()[k], std::ios::binary);
        const ByteVec bytes{std::istreambuf_iterator<char>(in), {}};
        SGoldenImage frame;
        ASSERT_TRUE(Bmp_Read24(bytes, &frame));
        ASSERT_EQ(frame.mWidth, 640);
        const SGoldenImage shot = Golden_Halved(frame);
        const std::string diff = Golden_Compare(k == 0 ? "xenoform_risen.bmp" : "xenoform_burning.bmp", shot);
        EXPECT_TRUE(diff.empty()) << diff;
        // The fire over the burning creature: the "fire" model drawn at full grey, its bright yellow below
        // the creature's centre; the risen pair's picture has none of it.
        const SScreen centre = Unpacked(screen[0]->at(k == 0 ? SHOT_RISEN : SHOT_BURNING));
        int32_t fire = 0;
        for (int32_t yy = std::max(centre.y, 0); yy < frame.mHeight; ++yy)
            for (int32_t xx = std::max(centre.x - 60, 0); xx <= std::min(centre.x + 60, frame.mWidth - 1); ++xx) {
                const uint32_t p = Golden_Pixel(frame, xx, yy);
                fire += (p >> 16 & 0xFF) >= 200 && (p >> 8 & 0xFF) >= 200 && (p & 0xFF) <= 100;
            }
        if (k == 0)
            EXPECT_EQ(fire, 0) << centre.x << "," << centre.y;
        else
            EXPECT_GE(fire, 50) << centre.x << "," << centre.y;
    }
}
