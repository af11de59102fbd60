// The hero's rules at their limits: web fluid filling a cartridge exactly, who may be hit, the wall push
// that must last, the dome wave's height band and the take-off speed off a rising platform.
#include <gtest/gtest.h>

#include <vector>

#include "effects/bit.h"
#include "frontend/cheat.h"
#include "hero/player.h"
#include "hero/player_internal.h"
#include "hero/web_swing.h"
#include "tests/hero/hero_fixture.h"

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
