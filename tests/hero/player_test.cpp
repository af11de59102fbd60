// The hero object, his resources, his hits and his carried state.
#include <gtest/gtest.h>

#include "core/util/stublog.h"
#include "effects/fx.h"
#include "hero/player.h"
#include "hero/player_internal.h"
#include "tests/hero/hero_fixture.h"

TEST_F(CHeroTest, ResourceCases) {
    struct SRow {
        const char* what;
        int32_t difficulty, costume, fluid, spares, health;
        int32_t op, amount;  // 0 AddWebFluid, 1 UseWebFluid, 2 AddHealth
        bool result;
        int32_t fluidAfter, sparesAfter, healthAfter;
    } rows[] = {
        {"fills the cartridge exactly", 2, 0, 4000, 10, 100, 0, 96, true, 4096, 10, 100},
        {"one more starts a spare", 2, 0, 4000, 3, 100, 0, 97, true, 1, 4, 100},
        {"full with all spares is refused", 2, 0, 4096, 10, 100, 0, 10, false, 4096, 10, 100},
        {"kid mode spends a 32nd", 0, 0, 4096, 0, 100, 1, 1024, true, 4064, 0, 100},
        {"a spare is used when short", 2, 0, 100, 1, 100, 1, 300, true, 3896, 0, 100},
        {"no health, no fluid", 2, 0, 100, 1, 0, 0, 100, false, 100, 1, 0},
        {"no health is not healed", 2, 0, 4096, 0, 0, 2, 10, false, 4096, 0, 0},
        {"healing stops at the maximum", 2, 0, 4096, 0, 95, 2, 10, true, 4096, 0, 100},
        {"two spares at most in costume 6", 2, 5, 4096, 2, 100, 0, 10, false, 4096, 2, 100},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        Difficulty = row.difficulty;
        GameState.CurrentCostume = uint8_t(row.costume);
        CPlayer* p = MakeHero(CVector());
        p->mMaxHealth = 100;
        p->mWebFluid = row.fluid;
        p->mNumCartridges = row.spares;
        p->mHealth = int16_t(row.health);
        bool got = false;
        if (row.op == 0) got = p->AddWebFluid(row.amount);
        if (row.op == 1) got = p->UseWebFluid(row.amount);
        if (row.op == 2) got = p->AddHealth(row.amount);
        EXPECT_EQ(got, row.result);
        EXPECT_EQ(p->mWebFluid, row.fluidAfter);
        EXPECT_EQ(p->mNumCartridges, row.sparesAfter);
        EXPECT_EQ(p->mHealth, row.healthAfter);
        delete p;
    }
}

TEST_F(CHeroTest, CarriedStateIsClampedAndRoundTripsByEndCode) {
    // A save may hold anything: what the hero takes is what he can hold.
    GameState.WebFluid = 99999;
    GameState.WebCartridges = 500;
    CPlayer* p = MakeHero(CVector());
    EXPECT_EQ(p->mWebFluid, 4096);
    EXPECT_EQ(p->mNumCartridges, 10);
    delete p;
    // Armour beyond what the suit holds on this difficulty (100 on normal) is cut down to it.
    GameState.ArmourOn = 1;
    GameState.ArmourPoints = 30000;
    p = MakeHero(CVector());
    EXPECT_EQ(p->mArmourOn, 1);
    EXPECT_EQ(p->mArmour, 100);
    delete p;
    GameState.ArmourOn = 0;
    GameState.WebFluid = -7;
    GameState.WebCartridges = -3;
    GameState.CurrentCostume = 5;  // costume 6 carries 2 spares at most
    p = MakeHero(CVector());
    EXPECT_EQ(p->mWebFluid, 0);
    EXPECT_EQ(p->mNumCartridges, 0);
    delete p;
    GameState.WebFluid = 100;
    GameState.WebCartridges = 9;
    p = MakeHero(CVector());
    EXPECT_EQ(p->mNumCartridges, 2);
    delete p;

    struct SRow {
        int32_t endCode;
        int32_t fluid, spares;
    } rows[] = {{0, 1234, 2}, {3, 1234, 2}, {2, 0, 0}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.endCode);
        GameState = DefaultGameState;
        GameState.ArmourOn = 1;
        GameState.ArmourPoints = 50;
        mEndCode = 0;
        p = MakeHero(CVector());
        EXPECT_EQ(p->mArmour, 50);
        p->mWebFluid = 1234;
        p->mNumCartridges = 2;
        mEndCode = row.endCode;
        delete p;
        EXPECT_EQ(GameState.WebFluid, row.fluid);
        EXPECT_EQ(GameState.WebCartridges, row.spares);
        EXPECT_EQ(GameState.ArmourOn, 1);  // armour is carried to the next attempt even after a death
        EXPECT_EQ(GameState.ArmourPoints, 50);
    }
}

TEST_F(CHeroTest, HitTable) {
    struct SRow {
        const char* what;
        int32_t kind, flags, damage;
        uint32_t state;
        int32_t armour;
        int32_t taken;
        uint32_t stateAfter;
        int32_t anim, health, armourAfter;
    } rows[] = {
        {"a blow knocks down", 0, 0x04, 10, PS_STAND, 0, 1, PS_KNOCKDOWN, 170, 90, 0},
        {"30 on 20 armour", 0, 0x04, 30, PS_STAND, 20, 1, PS_KNOCKDOWN, 170, 90, 0},
        {"armour takes it all", 0, 0x04, 10, PS_STAND, 20, 1, PS_KNOCKDOWN, 170, 100, 10},
        {"the parry", 10, 0x06, 10, PS_ATTACK, 0, 0, PS_ATTACK, 0, 100, 0},
        {"kind 10 knocks over", 10, 0x06, 10, PS_STAND, 0, 1, PS_KNOCKDOWN, 187, 90, 0},
        {"kind 16 only hurts", 16, 0x06, 10, PS_STAND, 0, 1, PS_STAND, 0, 90, 0},
        {"no knock-back in the air", 0, 0x04, 10, PS_FALL, 0, 1, PS_FALL, 0, 90, 0},
        {"nothing while dead", 0, 0x04, 10, PS_DEAD, 0, 0, PS_DEAD, 0, 100, 0},
        {"a fatal blow kills", 0, 0x04, 100, PS_STAND, 0, 1, PS_DEAD, 171, 0, 0},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        CPlayer* p = MakeHero(CVector());
        p->mIgnoreInputFrames = 0;
        p->mHealth = 100;
        p->mState = row.state;
        p->SetMove(0, 0, -1);
        p->mArmourOn = row.armour > 0;
        p->mArmour = row.armour;
        HITINFO hit;
        hit.mKind = row.kind;
        hit.mFlags = uint8_t(row.flags);
        hit.mDamage = int16_t(row.damage);
        EXPECT_EQ(p->Hit(&hit), row.taken);
        EXPECT_EQ(p->mState, row.stateAfter);
        EXPECT_EQ(p->mAnim, row.anim);
        EXPECT_EQ(p->mHealth, row.health);
        EXPECT_EQ(p->mArmour, row.armourAfter);
        delete p;
    }
}

TEST_F(CHeroTest, AnElectricHitElectrifiesAndTheCheatsStayClear) {
    CPlayer* p = MakeHero(CVector());
    p->mIgnoreInputFrames = 0;
    p->mHealth = 100;
    p->mState = PS_STAND;
    HITINFO hit;
    hit.mKind = 26;
    hit.mFlags = 0x02;
    Stub_StartRecording();
    EXPECT_EQ(p->Hit(&hit), 1);
    // This hero has no model to place arcs on: the effect made for him goes at the next reap.
    CElectrify* pArcs = nullptr;
    for (CBit* b = SpecialDisplayList; b; b = b->mpNext)
        if (auto* e = dynamic_cast<CElectrify*>(b); e && e->Super() == p) pArcs = e;
    ASSERT_NE(pArcs, nullptr);
    delete pArcs;
    EXPECT_EQ(p->mElectrifyTicks, 120);
    EXPECT_EQ(p->mElectrified, 1);
}

TEST_F(CHeroTest, FallDamage) {
    struct SRow {
        int32_t min, max, fall, maxHealth, health;
        int32_t healthAfter;
        uint32_t state;
        int32_t anim;
    } rows[] = {
        {400, 1200, 800, 300, 300, 150, PS_LAND, 213},
        {400, 1200, 400, 300, 300, 300, PS_LAND, 213},  // the damage-free height
        // No ramp when max is not above min: the whole health, no more.
        {400, 400, 500, 300, 300, 0, PS_DEAD, 182},
        {400, 300, 500, 300, 300, 0, PS_DEAD, 182},
        // 150 due with 100 left: the damage is what he has, not more.
        {400, 1200, 800, 300, 100, 0, PS_DEAD, 182},
        // A steep ramp over a long fall would not fit a hit's 16 bits.
        {400, 401, 20000, 300, 300, 0, PS_DEAD, 182},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.max);
        CPlayer* p = MakeHero(CVector());
        p->mIgnoreInputFrames = 0;
        p->mMaxHealth = int16_t(row.maxHealth);
        p->mHealth = int16_t(row.health);
        p->mDropDamageMin = row.min;
        p->mDropDamageMax = row.max;
        p->mState = PS_FALL;
        p->mFallStartY = -row.fall * U;
        p->mContact = CONTACT_GROUND;
        EXPECT_TRUE(p->TryLandFromFall());
        EXPECT_EQ(p->mHealth, row.healthAfter);
        // A fatal landing completes the death on the ground; the damage is not dealt again.
        EXPECT_EQ(p->mState, row.state);
        EXPECT_EQ(p->mAnim, row.anim);
        delete p;
    }
}

TEST_F(CHeroTest, HeldEnemyPointNeedsAHeldEnemyOfAKnownType) {
    CPlayer* p = MakeHero(CVector());
    CVector point(7, 7, 7);
    int32_t heading = 0;
    p->mState = PS_GRABPUNCH;
    EXPECT_FALSE(p->GetHeldBaddyPosition(&point, &heading));  // the handle is empty
    auto* pEnemy = new CSuper;
    pEnemy->mType = 999;
    pEnemy->AddToList(&BaddyList);
    p->mhGrabbed = Mem_MakeHandle(pEnemy);
    EXPECT_FALSE(p->GetHeldBaddyPosition(&point, &heading));  // "Unknown target"
    EXPECT_EQ(point, CVector(7, 7, 7));
    p->mState = PS_WEBGRAB;
    EXPECT_TRUE(p->GetHeldBaddyPosition(&point, &heading));
    EXPECT_EQ(point, p->mPos - p->mForward * 32);
}

TEST_F(CHeroTest, TargetAndCarriedAreHeldByHandle) {
    CPlayer* p = MakeHero(CVector());
    auto* pItem = new CItem;
    pItem->AddToList(&BaddyList);
    p->mhTarget = Mem_MakeHandle(pItem);
    p->mhCarried = Mem_MakeHandle(pItem);
    EXPECT_EQ(p->GetTarget(), pItem);
    delete pItem;
    EXPECT_EQ(p->GetTarget(), nullptr);
    EXPECT_EQ(p->GetCarried(), nullptr);
}
