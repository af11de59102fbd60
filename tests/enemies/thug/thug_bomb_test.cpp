// The henchman's bomb: the launch to the aim height, bounces at half speed, the blink, the fuse (and the
// long fuse of level 0x1101), the blast on baddies and the hero, the shadow and a missing glow.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/math/matrix.h"
#include "core/save/savegame.h"
#include "core/system/pctimer.h"
#include "effects/bit.h"
#include "effects/fx.h"
#include "enemies/thug/thug_bomb.h"
#include "tests/world/baddy_fixture.h"
#include "world/coll.h"

namespace {
constexpr int32_t U = 4096;

// The floor: a plane at y = 0 facing up.
int32_t CheckLine(SLineCheck* pCheck, int32_t) {
    const CVector a = pCheck->mStart, b = pCheck->mEnd;
    if ((a.y < 0) == (b.y < 0) || a.y == b.y) return 0;
    const int64_t t = -int64_t(a.y) * 4096 / (int64_t(b.y) - a.y);
    pCheck->mHitPoint = CVector(a.x + int32_t((int64_t(b.x) - a.x) * t / 4096), 0,
                                a.z + int32_t((int64_t(b.z) - a.z) * t / 4096));
    pCheck->mHitNormal = CSVector(0, -4096, 0);
    return 1;
}
bool NoFloor(const CVector&, int32_t, int32_t, int32_t*, CItem**) { return false; }

// A baddy that notes the damage it takes.
class CTarget : public CBaddy {
public:
    int32_t Hit(HITINFO* pHit) override {
        mTaken += pHit->mDamage;
        mKind = pHit->mKind;
        return 1;
    }
    int32_t mTaken = 0;
    int32_t mKind = 0;
};

class ThugBombTest : public BaddyWorldTest {
protected:
    void SetUp() override {
        BaddyWorldTest::SetUp();
        mTicks = GameTicks.load();
        GameTicks = 1000;
        std::memcpy(mSavedLevel, GameState.LevelName, sizeof mSavedLevel);
        std::strcpy(GameState.LevelName, "l1a1");
        WorldServices.mpCheckLine = CheckLine;
        mWorld.mLevelFrameCount = 0;
    }
    void TearDown() override {
        Fix_DeleteAllItems();
        Bit_DeleteAll();
        GameTicks = mTicks;
        std::memcpy(GameState.LevelName, mSavedLevel, sizeof mSavedLevel);
        BaddyWorldTest::TearDown();
    }
    CThugBomb* Throw(const CVector& start, const CVector& aim, int32_t speed = 40) {
        return new CThugBomb(start, aim, speed, 40, 512, &BaddyList, 0x76921fb1u, 0, 0);
    }
    uint32_t mTicks = 0;
    char mSavedLevel[9] = {};
};

TEST_F(ThugBombTest, TheLaunchLandsTheBombAtTheAimHeight) {
    struct SRow {
        int32_t dx, dy, dz;  // whole units to the aim point
        int32_t speed;
    };
    const SRow rows[] = {{400, 0, 0, 40},    {0, 0, 700, 42},    {-600, -200, 300, 33},
                         {900, 150, -900, 42}, {300, -100, 0, 33}, {1500, 0, 0, 42}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.dx) + "," + std::to_string(row.dy) + "," + std::to_string(row.dz));
        const CVector start(0, -500 * U, 0), aim = start + CVector(row.dx * U, row.dy * U, row.dz * U);
        CVector v = CThugBomb::LaunchVelocity(start, aim, row.speed);
        // A frame moves by the velocity, then gravity adds 8 units a frame.
        const int64_t distance = int64_t(Math_Sqrt(row.dx * row.dx + row.dz * row.dz));
        CVector p = start;
        int32_t frames = 0;
        auto covered = [&]() {
            const int32_t x = (p.x - start.x) >> 12, z = (p.z - start.z) >> 12;
            return int64_t(Math_Sqrt(x * x + z * z));
        };
        while (covered() < distance && frames < 1000) {
            p += v;
            v.y += 0x8000;
            ++frames;
        }
        // The frame steps leave it up to 4 units a frame above the parabola through the aim.
        EXPECT_NEAR(double(p.y - aim.y) / U, 0.0, 4.0 * frames + 12);
    }
    EXPECT_EQ(CThugBomb::LaunchVelocity(CVector(), CVector(0, -300 * U, 0), 40), CVector(0, -20 * U, 0))
        << "straight above: it goes up at 20 units a frame";
}

TEST_F(ThugBombTest, ABounceReflectsTheVelocityAtHalfSpeedAndASlowOneComesToRest) {
    struct SRow {
        int32_t fall;  // units a frame before the frame's gravity
        int32_t up;    // units a frame upward after the bounce
        bool landed;
    };
    const SRow rows[] = {{40, 24, false}, {60, 34, false}, {20, 14, true}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.fall);
        CThugBomb* b = Throw(CVector(0, -5 * U, 0), CVector(0, -5 * U, 0));
        b->mVel = CVector(0, row.fall * U, 0);
        b->Update();
        EXPECT_EQ(b->mVel.y, -row.up * U);
        EXPECT_LE(std::abs(b->mVel.x), 5 * U) << "a kick of at most 5 units";
        EXPECT_LE(std::abs(b->mVel.z), 5 * U);
        EXPECT_EQ(b->mLanded, row.landed);
        EXPECT_EQ(b->mPos.y, 20 * U) << "placed at the hit of the check made 20 units above it";
        delete b;
    }
}

TEST_F(ThugBombTest, TheGlowBlinksAfterNinetyTicksAndTheBombBlastsAfter120) {
    CThugBomb* b = Throw(CVector(0, -100 * U, 0), CVector(0, -100 * U, 0));
    CTarget* pNear = new CTarget();
    pNear->AddToList(&BaddyList);
    pNear->mPos = CVector(100 * U, -100 * U, 0);
    CTarget* pFar = new CTarget();
    pFar->AddToList(&BaddyList);
    pFar->mPos = CVector(900 * U, -100 * U, 0);
    mpHero->mPos = CVector(0, -100 * U, 200 * U);
    b->mLanded = 1;
    ASSERT_NE(b->mpGlow, nullptr);
    auto fringe = [&]() { return b->mpGlow->mpFringes[0].mColour & 0xffffff; };
    mWorld.mLevelFrameCount = 2;  // bit 1: the bright frame of a blink
    GameTicks = 1090;
    b->Update();
    EXPECT_EQ(fringe(), 0x003264u) << "the glow colour (100, 50, 0) until 90 ticks have passed";
    GameTicks = 1091;
    b->Update();
    EXPECT_EQ(fringe(), 0x0064c8u) << "doubled on the bright frames";
    mWorld.mLevelFrameCount = 4;
    b->Update();
    EXPECT_EQ(fringe(), 0x003264u);
    GameTicks = 1120;
    Stub_StartRecording();
    b->Update();
    EXPECT_FALSE(b->IsDead());
    EXPECT_EQ(pNear->mTaken, 0);
    GameTicks = 1121;
    b->Update();
    EXPECT_TRUE(b->IsDead());
    EXPECT_GT(pNear->mTaken, 0) << "the baddies in the radius";
    EXPECT_EQ(pNear->mKind, 29);
    EXPECT_EQ(pFar->mTaken, 0);
    bool heroHit = false;
    for (const std::string& c : Stub_Log())
        heroHit = heroHit || c.rfind("CPlayer::Hit(", 0) == 0;
    EXPECT_TRUE(heroHit) << "and the hero";
    delete b;
}

TEST_F(ThugBombTest, OnTheLongFuseLevelTheFuseIs240To719Ticks) {
    std::strcpy(GameState.LevelName, "lBa1");  // level 0x1101
    for (int32_t i = 0; i < 20; ++i) {
        CThugBomb* b = Throw(CVector(0, -100 * U, 0), CVector(0, -100 * U, 0));
        b->mLanded = 1;
        EXPECT_GE(b->mStartTick, 1000u + 120u);
        EXPECT_LE(b->mStartTick, 1000u + 599u);
        // Its age is counted from a start still to come: no blast at once.
        GameTicks = 1121;
        b->Update();
        EXPECT_FALSE(b->IsDead());
        GameTicks = b->mStartTick + 121;
        b->Update();
        EXPECT_TRUE(b->IsDead());
        GameTicks = 1000;
        delete b;
    }
}

TEST_F(ThugBombTest, TheShadowLevelNeverGoesBelowNothingAndAMissingGlowIsLeftAlone) {
    CThugBomb* b = Throw(CVector(0, -1000 * U, 0), CVector(0, -1000 * U, 0));
    b->mLanded = 1;
    b->Update();
    EXPECT_EQ(b->mShadowLevel, 0) << "980 units above the floor";
    b->mPos.y = -100 * U;
    b->Update();
    EXPECT_EQ(b->mShadowLevel, 50 - 120 * 21 / 128) << "measured from 20 units above it";
    delete b->mpGlow;
    b->mpGlow = nullptr;
    GameTicks = 1100;
    b->Update();
    GameTicks = 1130;
    b->Update();
    EXPECT_TRUE(b->IsDead());
    delete b;
}

TEST_F(ThugBombTest, OnTheLongFuseLevelABombThatFindsNoFloorKeepsItsHeight) {
    std::strcpy(GameState.LevelName, "lBa1");
    WorldServices.mpFloorHeight = NoFloor;
    CThugBomb* b = Throw(CVector(0, -5 * U, 0), CVector(0, -5 * U, 0));
    b->mVel = CVector(0, 20 * U, 0);
    b->Update();
    EXPECT_TRUE(b->mLanded);
    EXPECT_EQ(b->mPos.y, 20 * U);
    EXPECT_EQ(b->mVel, CVector());
    delete b;
}
}  // namespace

namespace {
// The world's line check keeps a hit only when it is nearer than the record's best so far, which
// Coll_InitLine opens to the whole line: a record not made ready finds nothing.
int32_t StrictCheckLine(SLineCheck* pCheck, int32_t flags) {
    if (pCheck->mBest != INT_MAX) return 0;
    return CheckLine(pCheck, flags);
}

TEST_F(ThugBombTest, TheBombsChecksAreMadeReadySoThatItLandsAndCastsItsShadow) {
    WorldServices.mpCheckLine = StrictCheckLine;
    CThugBomb* b = Throw(CVector(0, -5 * U, 0), CVector(0, -5 * U, 0));
    b->mVel = CVector(0, 20 * U, 0);
    b->Update();
    EXPECT_EQ(b->mPos.y, 20 * U) << "stopped at the floor";
    EXPECT_TRUE(b->mLanded);
    EXPECT_EQ(b->mShadowPos.y, 0) << "its shadow on the floor below";
    delete b;
}
}  // namespace
