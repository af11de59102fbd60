// The Xenoforms of the demo's Xenoform level, from the hero's side: beside their generator two creatures
// rise out of the floor, 200 units each from the sixteenth frame of their emergence, red turning to grey,
// and both go for the hero; then a fire glob, launched the way the hero's fire web launches it, meets one
// of them and it burns to death while the other lives on. A third creature, made high above the floor,
// drops to it. Pictures of the risen pair and of the burning one are kept against their goldens.
#include <algorithm>
#include <cmath>
#include <filesystem>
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
#include "hero/hero.h"
#include "hero/player.h"
#include "tests/demo/demo_xenoform.h"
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
        // the creature's centre and within its flames' reach across (the creature stands at the picture's
        // right edge); the risen pair's picture has none of it.
        const SScreen centre = Unpacked(screen[0]->at(k == 0 ? SHOT_RISEN : SHOT_BURNING));
        int32_t fire = 0;
        for (int32_t yy = std::max(centre.y, 0); yy < frame.mHeight; ++yy)
            for (int32_t xx = std::max(centre.x - 180, 0); xx <= std::min(centre.x + 180, frame.mWidth - 1); ++xx) {
                const uint32_t p = Golden_Pixel(frame, xx, yy);
                fire += (p >> 16 & 0xFF) >= 200 && (p >> 8 & 0xFF) >= 200 && (p & 0xFF) <= 100;
            }
        if (k == 0)
            EXPECT_EQ(fire, 0) << centre.x << "," << centre.y;
        else
            EXPECT_GE(fire, 50) << centre.x << "," << centre.y;
    }
}

namespace {
constexpr uint64_t TRAVEL_FRAMES = 800;
constexpr uint64_t TRAVEL_CLEAR = 490;     // the view before either travels
constexpr uint64_t TRAVEL_STRETCH = 557;   // the stretcher is on its way over the hole
constexpr uint64_t TRAVEL_DROP = 754;      // the climber drops beside the hero
constexpr const char* TRAVEL_SHOTS = "490,557,754";
constexpr int32_t CEILING_Y = -DEMO_XENO_CEILING_HEIGHT;

CXenny* OfTraveller(uint16_t node) { return static_cast<CXenny*>(OfNode(XENOFORM, node)); }
template <typename F>
auto OfTravellerValue(uint16_t node, F value) {
    return [node, value]() -> std::optional<int32_t> {
        CXenny* p = OfTraveller(node);
        return p ? std::optional(int32_t(value(*p))) : std::nullopt;
    };
}
int32_t Channel(uint32_t rgb, int32_t shift) { return int32_t(rgb >> shift & 0xFF); }
SGoldenImage ReadShot(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const ByteVec bytes{std::istreambuf_iterator<char>(in), {}};
    SGoldenImage frame;
    EXPECT_TRUE(Bmp_Read24(bytes, &frame)) << file;
    EXPECT_EQ(frame.mWidth, 640) << file;
    return frame;
}
// The frames of a tape's runs of one value: first frame and length, in order.
std::vector<std::pair<int32_t, uint64_t>> RunLengths(const CTape<int32_t>& tape, uint64_t from, uint64_t to) {
    std::vector<std::pair<int32_t, uint64_t>> runs;
    for (uint64_t f = from; f <= to; ++f) {
        const int32_t v = tape.at(f);
        if (runs.empty() || runs.back().first != v)
            runs.emplace_back(v, 1);
        else
            ++runs.back().second;
    }
    return runs;
}
}  // namespace

// The two that travel: the one with the hole in the floor between it and the hero, whose walk toward him
// finds no floor, stretches over the hole as a ribbon and grows out at the far side; the one behind the
// low wall, which can neither walk past it nor stretch over it, climbs to the ceiling 1000 up, crawls
// along it toward the hero hanging upside down and drops to the floor beside him. Pictures of the stretch
// and of the drop are kept against their goldens.
TEST_F(XenoformReplayTest, OneStretchesOverTheHoleAndOneClimbsToTheCeilingAndDropsOnTheHero) {
    tapes.sampleAt(EReplayAt::LevelDrawn);
    constexpr uint16_t S = DEMO_XENO_STRETCHER_NODE, C = DEMO_XENO_CLIMBER_NODE;
    const auto& sState = tapes.custom("stretcher state", XENO_LEVEL_ID, OfTravellerValue(S, [](CXenny& p) { return p.mState; }));
    const auto& sSub = tapes.custom("stretcher substate", XENO_LEVEL_ID,
                                    OfTravellerValue(S, [](CXenny& p) { return p.mState * 100 + p.mSubState; }));
    const auto& sX = tapes.custom("stretcher x", XENO_LEVEL_ID, OfTravellerValue(S, [](CXenny& p) { return p.mPos.x >> 12; }));
    const auto& sZ = tapes.custom("stretcher z", XENO_LEVEL_ID, OfTravellerValue(S, [](CXenny& p) { return p.mPos.z >> 12; }));
    const auto& sHidden = tapes.custom("stretcher hidden", XENO_LEVEL_ID, OfTravellerValue(S, [](CXenny& p) {
                                           return int32_t((p.mFrameFlags & CXenny::FF_HIDDEN) != 0);
                                       }));
    const auto& sRibbon = tapes.custom("stretcher ribbon", XENO_LEVEL_ID,
                                       OfTravellerValue(S, [](CXenny& p) { return int32_t(p.slinkribbon != nullptr); }));
    const auto& sLength = tapes.custom("stretch length", XENO_LEVEL_ID, OfTravellerValue(S, [](CXenny& p) { return p.mTravelLength; }));
    const auto& sRate = tapes.custom("stretch rate", XENO_LEVEL_ID, OfTravellerValue(S, [](CXenny& p) { return p.mProgressRate; }));
    // On screen: the ribbon's middle point.
    const auto& ribbonAt = tapes.custom("ribbon screen", XENO_LEVEL_ID, []() -> std::optional<int32_t> {
        CXenny* p = OfTraveller(S);
        if (!p || !p->slinkribbon || !p->slinkribbon->mpPoints) return std::nullopt;
        return Packed(OnScreen(p->slinkribbon->mpPoints[3].mPos));
    });
    const auto& cState = tapes.custom("climber state", XENO_LEVEL_ID, OfTravellerValue(C, [](CXenny& p) { return p.mState; }));
    const auto& cSub = tapes.custom("climber substate", XENO_LEVEL_ID,
                                    OfTravellerValue(C, [](CXenny& p) { return p.mState * 100 + p.mSubState; }));
    const auto& cY = tapes.custom("climber y", XENO_LEVEL_ID, OfTravellerValue(C, [](CXenny& p) { return p.mPos.y >> 12; }));
    const auto& cCeiling = tapes.custom("climber ceiling", XENO_LEVEL_ID, OfTravellerValue(C, [](CXenny& p) { return p.mCeiling.y >> 12; }));
    const auto& cHanging = tapes.custom("climber upside down", XENO_LEVEL_ID, OfTravellerValue(C, [](CXenny& p) {
                                            return int32_t((p.mXennyFlags & CXenny::XF_UPSIDE_DOWN) != 0);
                                        }));
    const auto& cToHero = tapes.custom("climber to the hero", XENO_LEVEL_ID, []() -> std::optional<int32_t> {
        CXenny* p = OfTraveller(C);
        CPlayer* pHero = Hero_Get();
        return p && pHero ? std::optional(Vec_ApproxDistanceXZ(p->mPos, pHero->mPos)) : std::nullopt;
    });
    const auto& climberAt = tapes.custom("climber screen", XENO_LEVEL_ID, OfTravellerValue(C, [](CXenny& p) {
                                             return Packed(OnScreen(p.mPos));
                                         }));
    const auto& heroX = tapes.custom("hero x", XENO_LEVEL_ID, []() -> std::optional<int32_t> {
        CPlayer* p = Hero_Get();
        return p ? std::optional(p->mPos.x >> 12) : std::nullopt;
    });
    const auto& heroZ = tapes.custom("hero z", XENO_LEVEL_ID, []() -> std::optional<int32_t> {
        CPlayer* p = Hero_Get();
        return p ? std::optional(p->mPos.z >> 12) : std::nullopt;
    });
    ASSERT_EQ(Run("xenoform.trace", {.mFrames = TRAVEL_FRAMES, .mShots = TRAVEL_SHOTS, .mDevice = "reference",
                                     .mAtFrameEnd = OnFrameEnd}),
              0);
    ASSERT_FALSE(sState.empty());
    ASSERT_FALSE(cState.empty());

    // The stretcher: from its wander it stretches (state 6) through the substates in order, then wanders
    // again on the far side.
    const uint64_t s0 = sState.firstFrameOf(6);
    ASSERT_NE(s0, 0u) << sState;
    EXPECT_EQ(sState.at(s0 - 1), 4) << sState;
    const uint64_t s1 = sState.firstFrameOf(4, s0);
    ASSERT_NE(s1, 0u) << sState;
    const auto runs = RunLengths(sSub, s0, s1 - 1);
    std::vector<int32_t> order;
    for (const auto& r : runs)
        order.push_back(r.first);
    EXPECT_EQ(order, (std::vector<int32_t>{600, 601, 602, 603, 604, 605})) << sSub;
    // 1000 units toward the hero from where it stood: the hole lies between.
    const double hx = heroX.at(s0), hz = heroZ.at(s0), x0 = sX.at(s0), z0 = sZ.at(s0);
    const double d = std::hypot(hx - x0, hz - z0);
    ASSERT_GT(d, 1500) << "out of the hero's reach";
    const double tx = x0 + 1000 * (hx - x0) / d, tz = z0 + 1000 * (hz - z0) / d;
    EXPECT_NEAR(sX.at(s1), tx, 10) << sX;
    EXPECT_NEAR(sZ.at(s1), tz, 10) << sZ;
    const SDemoRect& hole = DEMO_XENO_HOLE;
    for (const double t : {0.45, 0.55}) {
        const double x = x0 + (tx - x0) * t, z = z0 + (tz - z0) * t;
        EXPECT_TRUE(x > hole.mX0 && x < hole.mX1 && z > hole.mZ0 && z < hole.mZ1) << x << "," << z;
    }
    // About 35 units a frame: the rate 4096 / (length / 35), the seven segments (4095) filled at it, the
    // first share in the last frame of the sinking, and drained at it; hidden, as a ribbon, meanwhile.
    const uint64_t travel = sSub.firstFrameOf(603, s0), drain = sSub.firstFrameOf(604, s0);
    const int32_t length = sLength.at(travel), rate = sRate.at(travel);
    ASSERT_GT(length / 35, 0) << sLength;
    EXPECT_EQ(rate, 4096 / (length / 35)) << sRate;
    const uint64_t frames = uint64_t((4095 + rate - 1) / rate);
    for (const auto& r : runs) {
        if (r.first == 603) {
            EXPECT_EQ(r.second, frames - 1) << sSub;
        } else if (r.first == 604) {
            EXPECT_EQ(r.second, frames) << sSub;
        }
    }
    for (uint64_t f = travel; f < sSub.firstFrameOf(605, s0); ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ(sHidden.at(f), 1) << sHidden;
        EXPECT_EQ(sRibbon.at(f), 1) << sRibbon;
    }
    EXPECT_EQ(sRibbon.at(s1), 0) << sRibbon;
    EXPECT_TRUE(TRAVEL_STRETCH >= travel && TRAVEL_STRETCH < drain) << sSub;

    // The climber: from its wander it climbs (state 7) through the substates in order; the ceiling it
    // found 1000 up, 5 units below the face; hanging upside down its height below it and crawling toward
    // the hero; then it drops (state 8) within 300 of him, to stand on the floor again.
    const uint64_t c0 = cState.firstFrameOf(7);
    ASSERT_NE(c0, 0u) << cState;
    EXPECT_EQ(cState.at(c0 - 1), 4) << cState;
    EXPECT_NEAR(cCeiling.at(c0), CEILING_Y + 5, 1) << cCeiling;
    const uint64_t c1 = cState.firstFrameOf(8, c0);
    ASSERT_NE(c1, 0u) << cState;
    std::vector<int32_t> climb;
    for (const auto& r : RunLengths(cSub, c0, c1 - 1))
        climb.push_back(r.first);
    EXPECT_EQ(climb, (std::vector<int32_t>{700, 701, 702, 703, 704, 705})) << cSub;
    const uint64_t hang = cSub.firstFrameOf(705, c0);
    for (uint64_t f = hang; f < c1; ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ(cHanging.at(f), 1) << cHanging;
        EXPECT_GE(cY.at(f), CEILING_Y + 5 + 80 - 1) << cY;
        EXPECT_LE(cY.at(f), CEILING_Y + 5 + 100) << cY;
    }
    EXPECT_LT(cToHero.at(c1 - 1), cToHero.at(hang) - 1000) << cToHero;
    EXPECT_LE(cToHero.at(c1), 300) << cToHero;
    const uint64_t landed = cState.firstFrameOf(4, c1);
    ASSERT_NE(landed, 0u) << cState;
    EXPECT_EQ(cY.at(landed), cY.at(c0 - 1)) << cY;  // standing on the floor as before the climb
    EXPECT_EQ(cHanging.at(landed), 0) << cHanging;
    EXPECT_TRUE(TRAVEL_DROP >= c1 && TRAVEL_DROP < landed) << cState;
    EXPECT_LT(cY.at(TRAVEL_DROP), cY.at(landed) - 100) << cY;  // in the air

    ASSERT_EQ(tapes.shotFiles().size(), 3u);
    ASSERT_LT(TRAVEL_CLEAR, std::min(s0, c0)) << "the clear view is taken before either travels";
    const SGoldenImage clear = ReadShot(tapes.shotFiles()[0]), stretch = ReadShot(tapes.shotFiles()[1]),
                       drop = ReadShot(tapes.shotFiles()[2]);
    EXPECT_EQ(Golden_Compare("xenoform_stretch.bmp", Golden_Halved(stretch)), "");
    EXPECT_EQ(Golden_Compare("xenoform_drop.bmp", Golden_Halved(drop)), "");
    // The ribbon: drawn additive in (106, 17, 152), so that over the floor it adds much red and blue and
    // little green.
    const SScreen mid = Unpacked(ribbonAt.at(TRAVEL_STRETCH));
    int32_t best = 0;
    for (int32_t yy = mid.y - 2; yy <= mid.y + 2; ++yy)
        for (int32_t xx = mid.x - 2; xx <= mid.x + 2; ++xx) {
            const uint32_t p = Golden_Pixel(stretch, xx, yy), was = Golden_Pixel(clear, xx, yy);
            const int32_t red = Channel(p, 16) - Channel(was, 16), green = Channel(p, 8) - Channel(was, 8);
            const int32_t blue = Channel(p, 0) - Channel(was, 0);
            if (green <= std::min(red, blue) / 2 + 8) best = std::max(best, std::min(red, blue));
        }
    EXPECT_GE(best, 24) << mid.x << "," << mid.y;
    // The climber's body in the air beside the hero, where nothing stood before.
    const SScreen body = Unpacked(climberAt.at(TRAVEL_DROP));
    int32_t changed = 0;
    for (int32_t yy = body.y - 30; yy <= body.y + 30; ++yy)
        for (int32_t xx = body.x - 30; xx <= body.x + 30; ++xx)
            changed += Golden_ChannelDistance(Golden_Pixel(drop, xx, yy), Golden_Pixel(clear, xx, yy)) >= 40;
    EXPECT_GE(changed, 300) << body.x << "," << body.y;
}
