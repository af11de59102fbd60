// The gangs in the demo's gang level, from the hero's side: a blow knocks the thug off its roof, 420 units
// over the floor, and it falls and dies on landing; the henchman throws its bomb over the hero, and it
// bounces, comes to rest and blasts 120 ticks after the throw beside an officer, who is thrown by it. A
// picture of the fall and one of the blast are held against their goldens, and the blast's white centre
// is found in the second by its colour.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "D3d/dxinit.h"
#include "core/flow/main.h"
#include "core/math/gte.h"
#include "core/system/pctimer.h"
#include "effects/bit_internal.h"
#include "enemies/thug/thug_bomb.h"
#include "enemies/thug/thug_internal.h"
#include "tests/demo/demo_thug.h"
#include "tests/fixtures/bmp_golden.h"
#include "tests/replay/on_screen.h"
#include "tests/replay/replay_rig.h"
#include "world/baddy.h"
#include "world/base/object_types.h"

namespace {
constexpr uint64_t FRAMES = 860;
constexpr int32_t LEVEL_ID = 0x303;      // "l3a3_t"
constexpr uint64_t RESTART_FRAME = 455;  // the first level turns into the gang level here
constexpr uint64_t KNOCK_FRAME = 560;    // the test knocks the thug off the roof
constexpr uint64_t THROW_FRAME = 640;    // and sends the henchman to throw its bomb
constexpr uint64_t FALL_SHOT = 585, BLAST_SHOT = 838;
constexpr const char* SHOTS = "585,838";
constexpr int32_t BLAST_RADIUS = 512;

CThug* Find(uint16_t type) {
    for (CItem* p = BaddyList; p; p = p->Next())
        if (p->mType == type) return static_cast<CThug*>(p);
    return nullptr;
}
CThug* Thug() { return Find(THUG); }
CThug* Henchman() { return Find(HENCHMAN); }
template <int32_t N>
CCop* Officer() {
    int32_t n = N;
    for (CItem* p = BaddyList; p; p = p->Next())
        if (p->mType == POLICE && n-- == 0) return static_cast<CCop*>(p);
    return nullptr;
}
CThugBomb* Bomb() {
    for (CItem* p = BulletList; p; p = p->Next())
        if (auto* q = dynamic_cast<CThugBomb*>(p)) return q;
    return nullptr;
}


void OnFrameEnd(uint64_t frame) {
    if (frame == RESTART_FRAME) {
        std::strcpy(GameState.LevelName, DEMO_THUG_LEVEL);
        EndCode = 8;
        return;
    }
    if (frame == KNOCK_FRAME) {
        if (CThug* p = Thug()) {
            // A blow from the hero's side, square on: it slides back off the roof's edge.
            HITINFO hit;
            hit.mFlags = 0x1c;
            hit.mDamage = 10;
            hit.mDirection = CVector(-4096, 0, 0);
            hit.mSlideSpeed = 400;
            hit.mSlideFrames = 20;
            p->Hit(&hit);
        }
    }
    if (frame == THROW_FRAME) {
        if (CThug* p = Henchman()) {
            p->StopAllActions();
            p->SetState(11);
        }
    }
}

template <typename T, typename F>
auto Of(T* (*find)(), F value) {
    return [find, value]() -> std::optional<int32_t> {
        T* p = find();
        return p ? std::optional(int32_t(value(*p))) : std::nullopt;
    };
}

SGoldenImage Shot(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const ByteVec bytes{std::istreambuf_iterator<char>(in), {}};
    SGoldenImage frame;
    EXPECT_TRUE(Bmp_Read24(bytes, &frame)) << file;
    return frame;
}
}  // namespace

class ThugReplayTest : public CReplayTest {
protected:
    // The hero stands in his web dome all along: the officers' blows and the bomb stay off him.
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

TEST_F(ThugReplayTest, AThugKnockedOffTheRoofDiesBelowAndABombBlastsBesideOfficers) {
    tapes.sampleAt(EReplayAt::LevelDrawn);
    const auto& thugState =
        tapes.custom("thug state", LEVEL_ID, Of(Thug, [](const CThug& p) { return p.mState * 100 + p.mSubState; }));
    const auto& thugY = tapes.custom("thug y", LEVEL_ID, Of(Thug, [](const CThug& p) { return p.mPos.y >> 12; }));
    const auto& thugHealth = tapes.custom("thug health", LEVEL_ID, Of(Thug, [](const CThug& p) { return p.mHealth; }));
    const auto& henchState = tapes.custom("henchman state", LEVEL_ID,
                                          Of(Henchman, [](const CThug& p) { return p.mState * 100 + p.mSubState; }));
    const auto& bombAge = tapes.custom(
        "bomb age", LEVEL_ID, Of(Bomb, [](const CThugBomb& p) { return int32_t(GameTicks.load() - p.mStartTick); }));
    const auto& bombLanded =
        tapes.custom("bomb landed", LEVEL_ID, Of(Bomb, [](const CThugBomb& p) { return p.mLanded; }));
    const auto& bombAt =
        tapes.custom("bomb on screen", LEVEL_ID, Of(Bomb, [](const CThugBomb& p) { return Packed(OnScreen(p.mPos)); }));
    std::vector<const CTape<int32_t>*> copState, copHealth, copGap;
    const auto officer = [](int32_t i) { return i == 0 ? Officer<0>() : Officer<1>(); };
    for (int32_t i = 0; i < DEMO_OFFICERS; ++i) {
        const std::string name = "officer " + std::to_string(i);
        copState.push_back(&tapes.custom(name + " state", LEVEL_ID, [=]() -> std::optional<int32_t> {
            const CCop* p = officer(i);
            return p ? std::optional(p->mState) : std::nullopt;
        }));
        copHealth.push_back(&tapes.custom(name + " health", LEVEL_ID, [=]() -> std::optional<int32_t> {
            const CCop* p = officer(i);
            return p ? std::optional(int32_t(p->mHealth)) : std::nullopt;
        }));
        // Whole units from the bomb while it lives.
        copGap.push_back(&tapes.custom(name + " from the bomb", LEVEL_ID, [=]() -> std::optional<int32_t> {
            const CCop* p = officer(i);
            const CThugBomb* b = Bomb();
            if (!p || !b) return std::nullopt;
            return Vec_Distance(p->mPos, b->mPos);
        }));
    }
    ASSERT_EQ(
        Run("thug.trace", {.mFrames = FRAMES, .mShots = SHOTS, .mDevice = "reference", .mAtFrameEnd = OnFrameEnd}), 0);
    ASSERT_FALSE(thugState.empty());

    // The thug stands on the roof, its origin its foot offset (100) over the roof's top, until the blow.
    EXPECT_EQ(thugY.at(KNOCK_FRAME), -DEMO_ROOF_HEIGHT - 100 - 1) << thugY;
    // The blow slides it over the edge (state 17); where the slide ends it falls (22), lands on the floor
    // below and dies there, and is taken away (27).
    EXPECT_EQ(thugState.at(KNOCK_FRAME + 1) / 100, 17) << thugState;
    const uint64_t falls = thugState.firstFrameOf(2200);
    ASSERT_NE(falls, 0u) << thugState;
    uint64_t landed = 0;
    for (uint64_t f = falls; f <= thugState.lastFrame() && !landed; ++f)
        if (thugState.at(f) == 2205) landed = f;
    ASSERT_NE(landed, 0u) << thugState;
    EXPECT_LE(std::abs(thugY.at(landed) + 100), 2) << "on the floor, 420 units down\n" << thugY;
    EXPECT_EQ(thugHealth.at(landed), 0) << thugHealth;
    EXPECT_NE(thugState.firstFrameOf(2700, landed), 0u) << thugState;
    // The fall's picture is taken in mid-air.
    EXPECT_EQ(thugState.at(FALL_SHOT) / 100, 22) << thugState;
    EXPECT_LT(thugY.at(FALL_SHOT), -100 - 50) << thugY;
    EXPECT_GT(thugY.at(FALL_SHOT), -DEMO_ROOF_HEIGHT - 100 + 50) << thugY;

    // The henchman throws (state 11); the bomb leaves its hand, comes to rest and blasts once it is 120
    // ticks old, and the henchman takes up the chase again.
    EXPECT_EQ(henchState.at(THROW_FRAME + 1) / 100, 11) << henchState;
    ASSERT_FALSE(bombAge.empty());
    EXPECT_GT(bombAge.firstFrame(), THROW_FRAME) << bombAge;
    EXPECT_EQ(bombLanded.last(), 1) << bombLanded;
    // Beyond 120 ticks it blasts; the list lets the blasted item go at its next update.
    const uint64_t blast = bombAge.firstFrameOf(121);
    ASSERT_NE(blast, 0u) << bombAge;
    EXPECT_LE(bombAge.lastFrame(), blast + 1) << bombAge;
    EXPECT_EQ(BLAST_SHOT, blast + 1) << "the flash lasts four frames";
    // The officers: the one the blast reaches is hurt and thrown into a reaction at once; one beyond its
    // radius is not touched.
    int32_t reached = 0;
    for (int32_t i = 0; i < DEMO_OFFICERS; ++i) {
        SCOPED_TRACE(i);
        const bool inside = copGap[size_t(i)]->at(blast) < BLAST_RADIUS;
        reached += inside;
        EXPECT_EQ(copHealth[size_t(i)]->at(blast - 1), 100) << *copHealth[size_t(i)];
        if (inside) {
            EXPECT_LT(copHealth[size_t(i)]->at(blast), 100) << *copHealth[size_t(i)];
            const int32_t s = copState[size_t(i)]->at(blast);
            EXPECT_TRUE(s >= 12 && s <= 20) << *copState[size_t(i)];
        } else {
            EXPECT_EQ(copHealth[size_t(i)]->at(blast), 100) << *copHealth[size_t(i)];
        }
    }
    EXPECT_GE(reached, 1) << "the bomb blasts beside an officer";

    // The pictures, halved, against their goldens.
    ASSERT_EQ(tapes.shotFiles().size(), 2u);
    const SGoldenImage fall = Shot(tapes.shotFiles()[0]), bang = Shot(tapes.shotFiles()[1]);
    ASSERT_EQ(fall.mWidth, 640);
    ASSERT_EQ(bang.mWidth, 640);
    std::string diff = Golden_Compare("thug_fall.bmp", Golden_Halved(fall));
    EXPECT_TRUE(diff.empty()) << diff;
    diff = Golden_Compare("thug_bomb_blast.bmp", Golden_Halved(bang));
    EXPECT_TRUE(diff.empty()) << diff;
    // The blast's flash has a white centre (255, 255, 255): near the bomb's place on the screen a pixel
    // shows white as far as the 5-6-5 screen can.
    const int32_t at = bombAt.last();
    const SScreen centre{at / 1000, at % 1000};
    bool white = false;
    for (int32_t y = centre.y - 40; y <= centre.y + 40; ++y)
        for (int32_t x = centre.x - 40; x <= centre.x + 40; ++x)
            if (x >= 0 && y >= 0 && x < 640 && y < 480)
                white |= Golden_ChannelDistance(Golden_Pixel(bang, x, y), Golden_As565(0xFFFFFF)) <= 8;
    EXPECT_TRUE(white) << centre.x << "," << centre.y;
}
