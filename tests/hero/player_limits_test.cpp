// The hero's rules at their limits: web fluid filled, spent and refilled, who may be hit, the wall push
// that must last, the dome wave's height band, the take-off speed off a rising platform, the fall and
// landing, knock-downs, idling, turning, the stick's drive and the jump step of the shared pipeline.
#include <gtest/gtest.h>

#include <cstdio>
#include <tuple>
#include <utility>
#include <vector>

#include "core/util/rand.h"
#include "effects/bit.h"
#include "frontend/cheat.h"
#include "hero/player.h"
#include "hero/player_internal.h"
#include "hero/web_swing.h"
#include "tests/hero/hero_fixture.h"
#include "world/objects/manipob.h"

namespace {
constexpr uint32_t NO_TICK = 0xdeadbeef;

class CLimitsTest : public CHeroTest {
protected:
    void TearDown() override {
        Fix_DeleteAllItems();
        Bit_DeleteAll();
        if (CurrentDomeRing) delete CurrentDomeRing;
        CHeroTest::TearDown();
    }
    // An object under the hero moving vertically at `vy` a frame (negative is up).
    CItem* Platform(int32_t vy) {
        auto* p = new CItem;
        p->mVel = CVector(0, vy, 0);
        p->AddToList(&EnvironmentalObjectList);
        return p;
    }
    static void PressJump(bool pressed, bool held) {
        Pads[0].mButtons[BTN_JUMP].mPressed = pressed;
        Pads[0].mButtons[BTN_JUMP].mHeld = held;
    }
};
}  // namespace

TEST_F(CLimitsTest, WebFluidFillsACartridgeExactlyBeforeStartingASpare) {
    struct SRow {
        const char* what;
        int32_t costume, fluid, spares;
        uint8_t fireWeb;
        int32_t amount;
        bool result;
        int32_t fluidAfter, sparesAfter;
        bool newSpare;
    } rows[] = {
        {"exactly full with spares to spare", 0, 4000, 3, 0, 96, true, 4096, 3, false},
        {"exactly full from one short", 0, 4095, 0, 0, 1, true, 4096, 0, false},
        {"exactly full in costume 6 below its two", 5, 4000, 1, 0, 96, true, 4096, 1, false},
        {"one over starts a spare of 1", 0, 4000, 3, 0, 97, true, 1, 4, true},
        {"a full cartridge still takes fluid into a spare", 0, 4096, 3, 0, 10, true, 10, 4, true},
        {"fire webbing takes fluid while a spare is free", 0, 4096, 9, 1, 10, true, 10, 10, true},
        {"fire webbing with every spare is refused", 0, 100, 10, 1, 10, false, 100, 10, false},
        {"the excess is lost at the maximum", 0, 4000, 10, 0, 200, true, 4096, 10, false},
        {"costume 6 at its two spares is refused when full", 5, 4096, 2, 0, 10, false, 4096, 2, false},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        GameState.CurrentCostume = uint8_t(row.costume);
        CPlayer* p = MakeHero(CVector());
        p->mHealth = 100;
        p->mWebFluid = row.fluid;
        p->mNumCartridges = row.spares;
        p->mFireWeb = row.fireWeb;
        p->mLastCartridgeTick = NO_TICK;
        const int32_t pickups = p->mPickupsCollected;
        GameTicks = 5000;
        EXPECT_EQ(p->AddWebFluid(row.amount), row.result);
        EXPECT_EQ(p->mWebFluid, row.fluidAfter);
        EXPECT_EQ(p->mNumCartridges, row.sparesAfter);
        EXPECT_EQ(p->mLastCartridgeTick, row.newSpare ? Player_Now() : NO_TICK);
        EXPECT_EQ(p->mPickupsCollected, pickups + (row.result ? 1 : 0));
        delete p;
    }
}

TEST_F(CLimitsTest, TheUnlimitedWebbingCheatMakesEveryShotFree) {
    CPlayer* p = MakeHero(CVector());
    p->mWebFluid = 100;
    p->mNumCartridges = 0;
    CheatUnlimitedWebbing = 1;
    const bool free = p->UseWebFluid(1024);
    CheatUnlimitedWebbing = 0;
    EXPECT_TRUE(free);
    EXPECT_EQ(p->mWebFluid, 100);
    EXPECT_EQ(p->mNumCartridges, 0);
    // Without it the same shot is refused.
    EXPECT_FALSE(p->UseWebFluid(1024));
    delete p;
}

TEST_F(CLimitsTest, OnlyTheDeadAndTheKnockedDownCannotBeHit) {
    CPlayer* p = MakeHero(CVector());
    p->mState = 0;
    EXPECT_TRUE(p->CanBeHit());
    for (int32_t bit = 0; bit < 32; ++bit) {
        const uint32_t state = 1u << bit;
        SCOPED_TRACE(state);
        p->mState = state;
        EXPECT_EQ(p->CanBeHit(), state != PS_DEAD && state != PS_KNOCKDOWN);
    }
    delete p;
}

// Head-on into the wall of the level: the push counts the frames' ticks and sticks once past 20; a single
// frame turned away starts the count again.
TEST_F(CLimitsTest, TheWallPushMustLastAndTurningAwayStartsItAgain) {
    SetLevel();
    CPlayer* p = MakeHero(CVector(0, -96 * U, -1400 * U));
    SLineCheck check = {};
    ASSERT_TRUE(Player_Probe(check, p->mPos, p->mPos - CVector(0, 0, 200 * U)));
    ASSERT_EQ(check.mHitNormal.z, 4096);
    p->mWallCheck = check;
    p->mContact = CONTACT_WALL;
    p->mFrames = 2;
    const CVector headOn(0, 0, 4096), away(0, 0, 3800), justHeadOn(0, 0, 3801);
    auto push = [&](const CVector& forward) {
        p->mForward = forward;
        return p->TryStickToWall();
    };
    // Nine frames of two ticks: 18, then turned away for one.
    for (int32_t i = 0; i < 9; ++i)
        ASSERT_FALSE(push(headOn)) << i;
    EXPECT_EQ(p->mWallPushTicks, 18);
    EXPECT_FALSE(push(away));
    EXPECT_EQ(p->mWallPushTicks, 0);
    // Ten more frames reach 20, which is not yet more than 20; the eleventh sticks.
    for (int32_t i = 0; i < 10; ++i)
        ASSERT_FALSE(push(i % 2 ? headOn : justHeadOn)) << i;
    EXPECT_EQ(p->mWallPushTicks, 20);
    EXPECT_TRUE(push(headOn));
    EXPECT_EQ(p->mState, PS_STICKWALL);
    EXPECT_EQ(p->mAnim, 14);
    EXPECT_EQ(p->mWallPushTicks, 0);
    // Losing the contact resets the count too.
    p->mState = PS_MOVE;
    EXPECT_FALSE(push(headOn));
    EXPECT_EQ(p->mWallPushTicks, 2);
    p->mContact = 0;
    EXPECT_FALSE(push(headOn));
    EXPECT_EQ(p->mWallPushTicks, 0);
    delete p;
}

// The wave reaches 300 units up and down from its centre (50 below the hero): a height difference in
// -0x12b000 .. 0x12bfff. Straight above or below at 299 units, each is in range from the wave's third
// update (radius 420; 280 before).
TEST_F(CLimitsTest, TheDomeWaveReachesThreeHundredUnitsUpAndDown) {
    CPlayer* p = MakeHero(CVector());
    p->AddToList(&MechList);
    const int32_t centreY = 50 * U;
    struct SRow {
        const char* what;
        int32_t dy;  // centre y - item y
        bool hit;
    } rows[] = {
        {"lowest reached", -0x12b000, true},
        {"just too low", -0x12b001, false},
        {"highest reached", 0x12bfff, true},
        {"just too high", 0x12c000, false},
    };
    struct CCounting : CItem {
        int32_t Hit(HITINFO*) override {
            when.push_back(*pUpdate);
            return 1;
        }
        std::vector<int32_t> when;
        const int32_t* pUpdate = nullptr;
    };
    int32_t update = 0;
    std::vector<CCounting*> items;
    for (const SRow& row : rows) {
        auto* pItem = new CCounting;
        pItem->mPos = CVector(0, centreY - row.dy, 0);
        pItem->pUpdate = &update;
        pItem->mItemFlags |= CItem::ITEMFLAG_TARGETABLE;
        pItem->AddToList(&BaddyList);
        items.push_back(pItem);
    }
    auto* pWave = new CDomeShockWave(0);
    while (!pWave->mDead && update < 30) {
        ++update;
        pWave->Update();
    }
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(rows[i].what);
        EXPECT_EQ(items[i]->when, rows[i].hit ? std::vector<int32_t>{3} : std::vector<int32_t>{});
    }
    p->RemoveFromList(&MechList);
    delete p;
}

// Off an object that rises, the jump adds its vertical speed, twice over when it rises faster than
// 0x40000 a frame: from standing, from a run, and on the jump chained from a running jump's landing.
TEST_F(CLimitsTest, AJumpOffARisingObjectTakesItsSpeedDoubledWhenFast) {
    struct SRow {
        int32_t vy;
        int32_t speed;  // the take-off speed of a jump started by the button
        int32_t chained;  // of the jump chained on landing
    } rows[] = {
        {-0x50000, -0xdc000, -0xdc000},
        {-0x40001, -0x3c000 - 0x80002, -0x3c000 - 0x80002},
        {-0x40000, -0x7c000, -0x7c000},
        {-0x20000, -0x5c000, -0x5c000},
        {0, -0x3c000, -0x3c000},
        // Going down: the button's jump takes nothing of it, the chained jump all of it.
        {0x10000, -0x3c000, -0x2c000},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.vy);
        for (uint32_t from : {PS_STAND, PS_MOVE, PS_LAND}) {
            SCOPED_TRACE(from);
            CPlayer* p = MakeHero(CVector());
            p->mpStandOn = Platform(row.vy);
            p->mState = from;
            p->mContact = CONTACT_GROUND;
            if (from == PS_LAND) {
                // A running jump's landing animation has ended with the button still down.
                p->SetMove(213, 0, -1);
                p->mAnimEnded = 213;
                p->mRunningJump = 1;
                p->mJumpHold = 0x20000;
                PressJump(false, true);
                p->StateLand(213);
                EXPECT_EQ(p->mJumpSpeed, row.chained);
                EXPECT_EQ(p->mAnim, 223);
                EXPECT_EQ(p->mJumpRise, 0x30000);
            } else {
                PressJump(true, true);
                ASSERT_TRUE(p->TryJump());
                EXPECT_EQ(p->mJumpSpeed, row.speed);
                EXPECT_EQ(p->mAnim, from == PS_MOVE ? 223 : 210);
                EXPECT_EQ(p->mFrame, from == PS_MOVE ? 5 : 4);
                EXPECT_EQ(p->mRunningJump, from == PS_MOVE ? 1 : 0);
            }
            EXPECT_EQ(p->mState, PS_TAKEOFF);
            EXPECT_EQ(p->mJumpReleased, 0);
            delete p;
        }
    }
}

// The end of the take-off takes the object's speed once, whatever it is.
TEST_F(CLimitsTest, TheRiseAfterTakeOffTakesTheObjectSpeedOnce) {
    for (int32_t vy : {-0x50000, -0x20000, 0x10000}) {
        SCOPED_TRACE(vy);
        CPlayer* p = MakeHero(CVector());
        p->mpStandOn = Platform(vy);
        p->mState = PS_TAKEOFF;
        p->SetMove(210, 0, -1);
        p->mAnimDone = 1;
        p->StateTakeOff(210);
        EXPECT_EQ(p->mState, PS_JUMP);
        EXPECT_EQ(p->mAnim, 211);
        EXPECT_EQ(p->mJumpSpeed, vy - 0x3c000);
        EXPECT_EQ(p->mJumpHold, 0x70000);
        EXPECT_EQ(p->mJumpRise, 0xa8000);
        delete p;
    }
}

TEST_F(CLimitsTest, SpendingWebFluid) {
    struct SRow {
        const char* what;
        int32_t difficulty, fluid, spares;
        uint8_t fireWeb, freeShot;
        int32_t amount;
        bool result;
        int32_t fluidAfter, sparesAfter;
        uint8_t fireWebAfter;
    } rows[] = {
        {"easy spends 128/4096 of it", 0, 4096, 0, 0, 0, 3000, true, 4096 - 93, 0, 0},
        {"medium spends half", 1, 4096, 0, 0, 0, 3000, true, 4096 - 1500, 0, 0},
        {"normal spends it all", 2, 4096, 0, 0, 0, 3000, true, 1096, 0, 0},
        {"a spare takes over and ends fire webbing", 2, 100, 1, 1, 0, 300, true, 3896, 0, 0},
        {"fire webbing stays while the cartridge holds", 2, 400, 1, 1, 0, 300, true, 100, 1, 1},
        {"a free shot without fluid or spare goes", 2, 100, 0, 1, 1, 1024, true, 100, 0, 1},
        {"a free shot with fluid still spends it", 2, 2000, 0, 0, 1, 1024, true, 976, 0, 0},
        {"short without a spare ends fire webbing", 2, 100, 0, 1, 0, 1024, false, 100, 0, 0},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        Difficulty = row.difficulty;
        CPlayer* p = MakeHero(CVector());
        p->mWebFluid = row.fluid;
        p->mNumCartridges = row.spares;
        p->mFireWeb = row.fireWeb;
        p->mFreeShot = row.freeShot;
        EXPECT_EQ(p->UseWebFluid(row.amount), row.result);
        EXPECT_EQ(p->mWebFluid, row.fluidAfter);
        EXPECT_EQ(p->mNumCartridges, row.sparesAfter);
        EXPECT_EQ(p->mFireWeb, row.fireWebAfter);
        delete p;
    }
}

// A fall of exactly the damage-free height is no hit at all; one unit more is one, even of no damage.
TEST_F(CLimitsTest, TheFallDamageStartsAboveTheFreeHeight) {
    for (const auto& [fall, hit] : {std::pair{400, false}, std::pair{401, true}}) {
        SCOPED_TRACE(fall);
        CPlayer* p = MakeHero(CVector());
        p->mIgnoreInputFrames = 0;
        p->mMaxHealth = 300;
        p->mHealth = 300;
        p->mDropDamageMin = 400;
        p->mDropDamageMax = 1200;
        p->mState = PS_FALL;
        p->mFallStartY = -fall * U;
        p->mContact = CONTACT_GROUND;
        p->mLastHitTick = NO_TICK;
        GameTicks = 7000;
        EXPECT_TRUE(p->TryLandFromFall());
        EXPECT_EQ(p->mLastHitTick, hit ? Player_Now() : NO_TICK);
        EXPECT_EQ(p->mHealth, 300);
        EXPECT_EQ(p->mState, PS_LAND);
        delete p;
    }
}

TEST_F(CLimitsTest, TheLandingAnimationFollowsTheOneInTheAir) {
    struct SRow {
        int32_t air;
        uint8_t running;
        int8_t stick;
        int32_t land;
    } rows[] = {
        {175, 0, 0, 178}, {176, 0, 0, 178}, {225, 0, 0, 230}, {225, 0, -127, 229}, {232, 0, 0, 237},
        {232, 0, -127, 236}, {226, 1, 0, 230}, {228, 1, -127, 229}, {233, 1, 0, 230}, {235, 1, -127, 229},
        {226, 0, -127, 213}, {235, 0, 0, 213}, {212, 1, -127, 213},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.air);
        SCOPED_TRACE(int(row.running));
        SCOPED_TRACE(int(row.stick));
        CPlayer* p = MakeHero(CVector());
        p->mState = PS_FALL;
        p->SetMove(row.air, 0, -1);
        p->mRunningJump = row.running;
        p->mStickX = row.stick;
        p->mFallStartY = p->mPos.y;
        p->mContact = CONTACT_GROUND;
        EXPECT_TRUE(p->TryLandFromFall());
        EXPECT_EQ(p->mAnim, row.land);
        EXPECT_EQ(p->mState, PS_LAND);
        delete p;
    }
}

// Off the ground the fall waits out the grace frames, one a call; then it clears the jump's flags.
TEST_F(CLimitsTest, TheFallWaitsOutItsGraceFrames) {
    CPlayer* p = MakeHero(CVector(0, -500 * U, 0));
    p->mState = PS_MOVE;
    p->mContact = 0;
    p->mFallGraceFrames = 2;
    p->mRunningJump = p->mNoSteer = p->mNoAirTurn = 1;
    EXPECT_FALSE(p->TryFall());
    EXPECT_EQ(p->mFallGraceFrames, 1);
    EXPECT_EQ(p->mState, PS_MOVE);
    EXPECT_TRUE(p->TryFall());
    EXPECT_EQ(p->mFallGraceFrames, 0);
    EXPECT_EQ(p->mState, PS_FALL);
    EXPECT_EQ(p->mAnim, 212);
    EXPECT_EQ(p->mFallStartY, -500 * U);
    EXPECT_EQ(p->mRunningJump, 0);
    EXPECT_EQ(p->mNoSteer, 0);
    EXPECT_EQ(p->mNoAirTurn, 0);
    // On the ground nothing falls.
    p->mState = PS_MOVE;
    p->mContact = CONTACT_GROUND;
    EXPECT_FALSE(p->TryFall());
    EXPECT_EQ(p->mState, PS_MOVE);
    delete p;
}

// A jump against a wall starts with no run-up speed; in the open it keeps it.
TEST_F(CLimitsTest, AJumpAgainstAWallLosesTheRunUp) {
    for (uint16_t contact : {uint16_t(CONTACT_GROUND), uint16_t(CONTACT_GROUND | CONTACT_WALL)}) {
        SCOPED_TRACE(contact);
        CPlayer* p = MakeHero(CVector());
        p->mState = PS_MOVE;
        p->mContact = contact;
        p->mMoveRamp = 16;
        PressJump(true, true);
        ASSERT_TRUE(p->TryJump());
        EXPECT_EQ(p->mMoveRamp, contact & CONTACT_WALL ? 0 : 16);
        delete p;
    }
}

// Knocked off a wall or a ceiling he falls knocked down, unsteerable, the surface gone from under him.
TEST_F(CLimitsTest, AKnockOffAWallOrCeiling) {
    for (int32_t ceiling = 0; ceiling < 2; ++ceiling) {
        SCOPED_TRACE(ceiling);
        CPlayer* p = MakeHero(CVector());
        p->mCrawling = 1;
        p->mOnWall = uint8_t(!ceiling);
        p->mOnCeiling = uint8_t(ceiling);
        p->mGroundNormal = ceiling ? CSVector(0, 4096, 0) : CSVector(0, 0, 4096);
        p->mState = PS_MOVE;
        EXPECT_TRUE(p->KnockOffWall());
        EXPECT_EQ(p->mState, PS_KNOCKDOWN);
        EXPECT_EQ(p->mAnim, 175);
        EXPECT_EQ(p->mNoSteer, 1);
        EXPECT_EQ(p->mCrawling, 0);
        EXPECT_EQ(p->mOnWall, 0);
        EXPECT_EQ(p->mOnCeiling, 0);
        EXPECT_EQ(p->mGroundNormal.y, -4096);
        // On the floor there is nothing to be knocked off.
        p->mState = PS_STAND;
        p->mCrawling = 1;
        EXPECT_FALSE(p->KnockOffWall());
        EXPECT_EQ(p->mState, PS_STAND);
        delete p;
    }
}

// Letting go of the button in the air drops what is left of the rise, but for the easiest difficulty on
// level 0x705.
TEST_F(CLimitsTest, LettingGoOfJumpDropsTheRiseButOnEasyOnLevel705) {
    struct SRow {
        const char* level;
        int32_t difficulty;
        bool held;
        int32_t riseAfter;
    } rows[] = {
        {"l7a5", 0, false, 0x50000}, {"l7a5", 1, false, 0}, {"l7a4", 0, false, 0}, {"l6a5", 0, false, 0},
        {"l7a4", 2, true, 0x50000},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.level);
        SCOPED_TRACE(row.difficulty);
        std::snprintf(GameState.LevelName, sizeof(GameState.LevelName), "%s", row.level);
        Difficulty = row.difficulty;
        CPlayer* p = MakeHero(CVector(0, -500 * U, 0));
        p->mState = PS_JUMP;
        p->SetMove(211, 0, -1);
        p->mJumpHold = 0x10000;
        p->mJumpRise = 0x50000;
        PressJump(false, row.held);
        p->StateJump(-1);
        EXPECT_EQ(p->mJumpRise, row.riseAfter);
        EXPECT_EQ(p->mState, PS_JUMP);
        delete p;
    }
}

TEST_F(CLimitsTest, GettingUpFromAKnockDown) {
    struct SRow {
        int32_t anim;
        uint8_t ended, recover, ground;
        uint32_t state;
        int32_t animAfter, immune;
    } rows[] = {
        {170, 1, 0, 1, PS_STAND, 0, 0},
        {187, 1, 0, 1, PS_STAND, 0, 0},
        {174, 1, 0, 1, PS_STAND, 0, 30},
        {180, 1, 0, 1, PS_STAND, 0, 30},
        {174, 0, 0, 1, PS_KNOCKDOWN, 174, 0},
        {175, 1, 0, 1, PS_KNOCKDOWN, 178, 0},
        {176, 1, 0, 0, PS_KNOCKDOWN, 176, 0},
        {175, 1, 1, 0, PS_KNOCKDOWN, 177, 0},
        {177, 1, 1, 0, PS_FALL, 177, 0},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.anim);
        SCOPED_TRACE(int(row.recover));
        CPlayer* p = MakeHero(CVector());
        p->mHealth = 100;
        p->mState = PS_KNOCKDOWN;
        p->SetMove(row.anim, 0, -1);
        p->mAnimDone = row.ended;
        p->mRecoverToFall = row.recover;
        p->mNoSteer = 1;
        p->mContact = row.ground ? CONTACT_GROUND : 0;
        p->StateKnockDown(row.ended ? row.anim : -1);
        EXPECT_EQ(p->mState, row.state);
        EXPECT_EQ(p->mAnim, row.animAfter);
        EXPECT_EQ(p->mHitImmuneTicks, row.immune);
        if (row.immune) {
            EXPECT_EQ(p->mNoSteer, 0);
        }
        if (row.state == PS_FALL) {
            EXPECT_EQ(p->mRecoverToFall, 0);
        }
        delete p;
    }
}

// The web-fist move charges the fists after its sixth frame, at most once in 60 ticks.
TEST_F(CLimitsTest, TheWebFistChargesAfterItsSixthFrame) {
    struct SRow {
        int16_t frame;
        uint32_t since;
        bool charged;
    } rows[] = {{6, 1000, false}, {7, 1000, true}, {7, 60, false}, {7, 61, true}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.frame);
        SCOPED_TRACE(row.since);
        CPlayer* p = MakeHero(CVector());
        GameTicks = 5000;
        p->mState = PS_KNOCKDOWN;
        p->SetMove(285, row.frame, -1);
        p->mAnimDone = 0;
        p->mWebFistTick = 5000 - row.since;
        p->mFistGlow = 100;
        p->StateKnockDown(-1);
        EXPECT_EQ(p->mBoostedStrikes, row.charged ? 5 : 0);
        EXPECT_EQ(p->mFistGlow, row.charged ? 0 : 100);
        EXPECT_EQ(p->mWebFistTick, row.charged ? 5000u : 5000 - row.since);
        delete p;
    }
}

// Standing idle, the frame in which the idle animation ends starts a fidget once the idle ticks, this
// frame's two included, are above 240; in the open r = Rand_Int(100) below 50 gives 293, else 294.
TEST_F(CLimitsTest, TheIdleFidgetsWaitForMoreThan240Ticks) {
    const SRandState saved = RandState;
    struct SRow {
        int32_t idle, r, anim;
    } rows[] = {{238, 0, 0}, {239, 0, 293}, {239, 49, 293}, {239, 50, 294}, {239, 99, 294}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.idle);
        SCOPED_TRACE(row.r);
        // A seed whose first draw of 100 is r.
        int32_t seed = 0;
        for (;; ++seed) {
            Rand_Seed(seed);
            if (Rand_Int(100) == row.r) break;
        }
        Rand_Seed(seed);
        CPlayer* p = MakeHero(CVector());
        p->mState = PS_STAND;
        p->SetMove(0, 0, -1);
        p->mContact = CONTACT_GROUND;
        p->mIdleTicks = uint16_t(row.idle);
        p->mFrames = 2;
        p->StateStand(0);
        EXPECT_EQ(p->mIdleTicks, row.idle + 2);
        EXPECT_EQ(p->mAnim, row.anim);
        delete p;
    }
    RandState = saved;
}

// Turning about plays at double speed; its end turns him half round and runs on with the stick, or
// stands.
TEST_F(CLimitsTest, TheTurnAboutPlaysAtDoubleSpeed) {
    for (int32_t ended = 0; ended < 3; ++ended) {
        SCOPED_TRACE(ended);
        CPlayer* p = MakeHero(CVector());
        p->mState = PS_TURNABOUT;
        p->SetMove(89, 3, -1);
        p->mAnimDone = ended > 0;
        p->mContact = CONTACT_GROUND;
        p->mStickX = ended == 2 ? -127 : 0;
        p->mForward = CVector(0, 0, 4096);
        p->StateTurnAbout(ended ? 89 : -1);
        EXPECT_EQ(p->mAnimSpeed, 0x20000);
        EXPECT_EQ(p->mState, ended == 0 ? PS_TURNABOUT : ended == 2 ? PS_MOVE : PS_STAND);
        // Half round by the sine table's 2048, which lies a quarter of a degree past the half turn.
        if (ended)
            EXPECT_LT(p->mForward.z, -4090);
        else
            EXPECT_EQ(p->mForward.z, 4096);
        delete p;
    }
}

// Knocked off a wall, the stick does not steer until more than 30 ticks into the fall.
TEST_F(CLimitsTest, SteeringComesBackMoreThan30TicksIntoTheFall) {
    for (const auto& [since, steer] : {std::pair{30u, false}, std::pair{31u, true}}) {
        SCOPED_TRACE(since);
        CPlayer* p = MakeHero(CVector(0, -500 * U, 0));
        p->mHealth = 100;
        p->mState = PS_FALL;
        p->SetMove(212, 0, -1);
        p->mContact = 0;
        p->mNoSteer = p->mNoAirTurn = 1;
        GameTicks = 3000;
        p->mFallStartTick = 3000 - since;
        p->StateFall(-1);
        EXPECT_EQ(p->mNoSteer, steer ? 0 : 1);
        EXPECT_EQ(p->mNoAirTurn, steer ? 0 : 1);
        delete p;
    }
}

// With no spare and no fire webbing the cartridge refills by itself: 4 a tick below 512, 1 a tick below
// 1365, not at all from there.
TEST_F(CLimitsTest, TheCartridgeRefillsSlowlyWithoutASpare) {
    struct SRow {
        int32_t fluid, spares;
        uint8_t fireWeb;
        int32_t after;  // after a frame of two ticks
    } rows[] = {
        {100, 0, 0, 108}, {511, 0, 0, 519}, {512, 0, 0, 514}, {1364, 0, 0, 1366}, {1365, 0, 0, 1365},
        {100, 1, 0, 100}, {100, 0, 1, 100},
    };
    SetLevel();
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.fluid);
        SCOPED_TRACE(row.spares);
        SCOPED_TRACE(int(row.fireWeb));
        CPlayer* p = MakeHero(CVector(-500 * U, -96 * U, 0));
        Frame(p, {}, 0);  // settles him on the floor
        p->mWebFluid = row.fluid;
        p->mNumCartridges = row.spares;
        p->mFireWeb = row.fireWeb;
        Frame(p, {}, 2);
        EXPECT_EQ(p->mWebFluid, row.after);
        delete p;
    }
}

// The run-up grows by the ticks while the stick is held, to 16, and falls back by them to 0.
TEST_F(CLimitsTest, TheRunUpRampsToSixteenTicks) {
    SetLevel();
    CPlayer* p = MakeHero(CVector(-500 * U, -96 * U, 0));
    const std::vector<SPadScript> script = {{0, 0, 0, 0}, {2, 0, -127, 0}, {40, 0, 0, 0}};
    std::vector<int32_t> ramp;
    for (int32_t t = 0; t < 60; t += 2) {
        Frame(p, script, t);
        p->mIgnoreInputFrames = 0;
        ramp.push_back(p->mMoveRamp);
    }
    const std::vector<int32_t> expected = {0,  2,  4,  6,  8,  10, 12, 14, 16, 16, 16, 16, 16, 16, 16,
                                           16, 16, 16, 16, 16, 14, 12, 10, 8,  6,  4,  2,  0,  0,  0};
    EXPECT_EQ(ramp, expected);
    delete p;
}

// Knocked down in the air counts the fall's ticks too: more than 480 restart the level.
TEST_F(CLimitsTest, KnockedDownInTheAirCountsTheFall) {
    SetLevel();
    CPlayer* p = MakeHero(CVector(1000 * U, -96 * U, 0));  // over the pit
    Frame(p, {}, 0);
    p->mState = PS_KNOCKDOWN;
    p->SetMove(175, 0, -1);
    p->mFallTicks = 0;
    Frame(p, {}, 2);
    EXPECT_EQ(p->mFallTicks, 2);
    p->mFallTicks = 478;
    Frame(p, {}, 4);
    EXPECT_EQ(p->mFallTicks, 480);
    EXPECT_EQ(mEndCode, 0);
    Frame(p, {}, 6);
    EXPECT_EQ(mEndCode, 8);
    delete p;
}

namespace {
CManipOb* Crate(uint32_t flags) {
    auto* p = new CManipOb(nullptr, CItem::NO_NODE);
    p->mNode = CItem::NO_NODE;
    p->mManipFlags = flags;
    p->AddToList(&EnvironmentalObjectList);
    return p;
}
}  // namespace

// The stick at full throw after the whole run-up: 40 units of speed a tick along the heading, 24 with a
// light object carried, 10 with a heavy one; by the sine table (sin 1024 = 4095, cos 1024 = -8), and
// rounded down to a multiple of 64 as the world vector is.
TEST_F(CLimitsTest, TheStickDrivesHimByTheRunUpAndTheLoad) {
    struct SRow {
        int32_t heading;
        int32_t carry;  // 0 nothing, 1 light, 2 heavy
        int32_t vx, vz;
    } rows[] = {
        {1024, 0, -163840, 320},  // -(16 x 4095 x 40) / 16 = -163800; -(16 x -8 x 40) / 16 = 320
        {0, 0, 0, -163840},       // sin 0 = 0, cos 0 = 4096
        {1024, 1, -98304, 192},   // x 24: -98280 and 192
        {1024, 2, -40960, 64},    // x 10: -40950 and 80
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.heading);
        SCOPED_TRACE(row.carry);
        CPlayer* p = MakeHero(CVector());
        p->mState = PS_MOVE;
        p->mForward = row.heading == 1024 ? CVector(4096, 0, 0) : CVector(0, 0, 4096);
        p->mAngles.y = int16_t(row.heading);
        p->mStickX = -127;
        p->mStickY = 0;
        p->mStickAngle = row.heading;
        p->mMoveRamp = 16;
        p->mCanMove = 1;
        p->mFrames = 2;
        if (row.carry) p->mhCarried = Mem_MakeHandle(Crate(row.carry == 2 ? CManipOb::MANIPFLAG_HEAVY : 0));
        p->AfterStates();
        EXPECT_EQ(p->mVel.x, row.vx);
        EXPECT_EQ(p->mVel.z, row.vz);
        delete p;
    }
}

// A turn with as many ticks left as the frame has ends on its target; with more it steps by its rate.
TEST_F(CLimitsTest, ATurnEndsOnItsTarget) {
    for (const auto& [ticks, heading, left] : {std::tuple{2, 1000, 0}, std::tuple{3, 200, 1}, std::tuple{1, 1000, 0}}) {
        SCOPED_TRACE(ticks);
        CPlayer* p = MakeHero(CVector());
        p->mState = PS_ATTACK;
        p->mForward = CVector(0, 0, 4096);  // heading 0
        p->mTurnTicks = ticks;
        p->mTurnRate = 100;
        p->mTurnTarget = 1000;
        p->mFrames = 2;
        p->AfterStates();
        EXPECT_EQ(p->mAngles.y, heading);
        EXPECT_EQ(p->mTurnTicks, left);
        delete p;
    }
}

// A bump of the head ends the rise at once; the hold alone keeps it going.
TEST_F(CLimitsTest, AHeadBumpEndsTheRise) {
    for (const bool bump : {false, true}) {
        SCOPED_TRACE(bump);
        CPlayer* p = MakeHero(CVector());
        p->mState = PS_JUMP;
        p->mJumpHold = 0;
        p->mJumpRise = 0x50000;
        p->mJumpSpeed = -0x3c000;
        p->mVel.y = 0x1000;
        p->mContact = bump ? CONTACT_HEAD : 0;
        p->mFrames = 2;
        p->AfterStates();
        EXPECT_EQ(p->mJumpRise, bump ? 0 : 0x40000);
        EXPECT_EQ(p->mVel.y, bump ? 0x1000 : -0x3c000);
        delete p;
    }
}

// Every frame puts his collision radius back at 100.
TEST_F(CLimitsTest, EachFrameSetsTheRadiusTo100) {
    SetLevel();
    CPlayer* p = MakeHero(CVector(-500 * U, -96 * U, 0));
    Frame(p, {}, 0);
    p->mRadius = 150;
    Frame(p, {}, 2);
    EXPECT_EQ(p->mRadius, 100);
    delete p;
}

// An anchor must lie beyond 16 units (8 falling) and short of the limit, on a crawlable face that faces
// him by more than 64 units (not asked while falling).
TEST_F(CLimitsTest, WhatAnAnchorNeeds) {
    SetLevel();
    struct SRow {
        uint32_t state;
        int32_t best, facing;
        bool ok;
    } rows[] = {
        {PS_STAND, 16, 100, false}, {PS_STAND, 17, 100, true}, {PS_FALL, 8, 100, false}, {PS_FALL, 9, 100, true},
        {PS_STAND, 2047, 100, true}, {PS_STAND, 2048, 100, false}, {PS_STAND, 500, 65, true},
        {PS_STAND, 500, 64, false}, {PS_FALL, 500, -200, true},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.state);
        SCOPED_TRACE(row.best);
        SCOPED_TRACE(row.facing);
        CPlayer* p = MakeHero(CVector(0, -96 * U, -1400 * U));
        p->mState = row.state;
        SLineCheck check = {};
        ASSERT_TRUE(Player_Probe(check, p->mPos, p->mPos - CVector(0, 0, 200 * U)));
        check.mHitNormal = CSVector(0, 0, 4096);
        check.mBest = row.best;
        // The raised origin lies `facing` units out along the normal from the point.
        check.mHitPoint = p->mPos + p->mUp * p->mFootHeight - CVector(0, 0, row.facing * U);
        EXPECT_EQ(p->CanAnchor(check, 2048), row.ok);
        delete p;
    }
}
