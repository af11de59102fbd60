// The hero's reactions to blows: who is invulnerable, the knock-back a landed dive takes, the yank web a
// blow lets go of, the armour a blow uses up, dying on a swing, and the web dome's collision radius.
#include <gtest/gtest.h>

#include "core/config/cfg.h"
#include "frontend/cheat.h"
#include "hero/costume.h"
#include "hero/player.h"
#include "hero/player_internal.h"
#include "hero/web.h"
#include "tests/hero/hero_fixture.h"

namespace {
// The costume, cheat, armour and render settings are globals that outlive a test, so each is saved
// before it is touched and put back afterwards.
class CHeroHitTest : public CHeroTest {
protected:
    void SetUp() override {
        CHeroTest::SetUp();
        mSavedCheat = CheatInvulnerable;
        mSavedArmourWorn = CostumeArmourWorn;
        mSavedPortrait = ArmourPortrait;
        mSavedSoft = SoftRenderMode;
        mSavedSwapped = CostumeSuitSwapped;
        // Every test starts with no cheat, no armour and no swapped suit. SoftRenderMode is saved
        // but not reset, so a test that depends on it has to set it.
        CheatInvulnerable = 0;
        CostumeArmourWorn = 0;
        ArmourPortrait = nullptr;
        CostumeSuitSwapped = 0;
    }
    void TearDown() override {
        // The base fixture is torn down while the test's values are still in place; the saved ones
        // return only after that.
        CHeroTest::TearDown();
        CheatInvulnerable = mSavedCheat;
        CostumeArmourWorn = mSavedArmourWorn;
        ArmourPortrait = mSavedPortrait;
        SoftRenderMode = mSavedSoft;
        CostumeSuitSwapped = mSavedSwapped;
    }

    // A standing hero with 100 health who takes hits at once.
    CPlayer* Hero(uint32_t state = PS_STAND) {
        CPlayer* p = MakeHero(CVector());
        p->mIgnoreInputFrames = 0;
        p->mHealth = 100;
        p->mState = state;
        // Animation 0 is the starting point that the dive test relies on to show that a blow left
        // his animation alone.
        p->SetMove(0, 0, -1);
        return p;
    }
    // The damage is narrowed to 16 bits, so it must fit in an int16_t.
    static HITINFO Blow(int32_t damage) {
        HITINFO hit;
        hit.mFlags = 0x04;
        hit.mDamage = int16_t(damage);
        return hit;
    }

    uint8_t mSavedCheat = 0, mSavedArmourWorn = 0, mSavedSoft = 0, mSavedSwapped = 0;
    // Only the pointer is kept; the fixture does not own the portrait.
    const uint8_t* mSavedPortrait = nullptr;
};
}  // namespace

TEST_F(CHeroHitTest, TheCosmicCostumeAndTheCheatTakeNoHits) {
    struct SRow {
        const char* what;
        uint8_t currentCostume;  // GameState's, the costume number less 1
        uint8_t cheat;
        // Serves both as the value Hit returns and as the choice between 90 health with a
        // knock-down and 100 health still standing.
        int32_t taken;
    } rows[] = {
        {"standard suit", 0, 0, 1},
        {"costume 4, cosmic", 3, 0, 0},
        {"costume 5, unlimited", 4, 0, 1},
        {"the invulnerability cheat", 0, 1, 0},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        // The costume and the cheat are set before the hero is made, so he is built under them as
        // well as hit under them.
        GameState.CurrentCostume = row.currentCostume;
        CheatInvulnerable = row.cheat;
        CPlayer* p = Hero();
        HITINFO hit = Blow(10);
        EXPECT_EQ(p->Hit(&hit), row.taken);
        EXPECT_EQ(p->mHealth, row.taken ? 90 : 100);
        EXPECT_EQ(p->mState, row.taken ? PS_KNOCKDOWN : PS_STAND);
        delete p;
    }
}

TEST_F(CHeroHitTest, ADiveIsSparedTheKnockBackOnlyUntilItLands) {
    struct SRow {
        // Both rows lose the 10 health; only the reaction differs. With 0 he stays in the dive
        // with his animation untouched, otherwise he is knocked down with animation 170.
        int32_t landed;
        uint32_t stateAfter;
        int32_t anim;
    } rows[] = {
        {0, PS_DIVE, 0},
        {666, PS_KNOCKDOWN, 170},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.landed);
        CPlayer* p = Hero(PS_DIVE);
        p->mDiveLanded = row.landed;
        HITINFO hit = Blow(10);
        EXPECT_EQ(p->Hit(&hit), 1);
        EXPECT_EQ(p->mHealth, 90);
        EXPECT_EQ(p->mState, row.stateAfter);
        EXPECT_EQ(p->mAnim, row.anim);
        delete p;
    }
}

TEST_F(CHeroHitTest, AKnockBackOrADeathLetsGoOfTheYankWeb) {
    struct SRow {
        const char* what;
        uint32_t state;
        // 100 is exactly his health, so a blow that brings him to 0 kills him and leads to PS_DEAD
        // rather than the knock-down.
        int32_t damage;
        uint32_t stateAfter;
        int32_t webState;
    } rows[] = {
        {"knocked back", PS_STAND, 10, PS_KNOCKDOWN, CYankWeb::RELEASED},
        {"killed", PS_STAND, 100, PS_DEAD, CYankWeb::RELEASED},
        // Spared the knock-back, he keeps his line.
        {"in the air", PS_FALL, 10, PS_FALL, CYankWeb::FIRED},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        CPlayer* p = Hero(row.state);
        auto* pWeb = new CYankWeb(0, 0);
        // The web is put into FIRED by hand, so a change to RELEASED can only come from the blow.
        pWeb->mYankState = CYankWeb::FIRED;
        p->mpYankWeb = pWeb;
        HITINFO hit = Blow(row.damage);
        EXPECT_EQ(p->Hit(&hit), 1);
        EXPECT_EQ(p->mState, row.stateAfter);
        EXPECT_EQ(pWeb->mYankState, row.webState);
        delete p;  // and the web with WebList
    }
}

TEST_F(CHeroHitTest, UsedUpArmourTakesThePortraitTheSuitAndTheFlagsWithIt) {
    // Only its address matters: the tests compare the pointer and do not look at the bytes.
    static const uint8_t portrait[4] = {};
    SoftRenderMode = 1;
    CostumeSuitSwapped = 1;
    CostumeArmourWorn = 1;
    ArmourPortrait = portrait;
    GameState.ArmourOn = 1;
    CPlayer* p = Hero();
    // The hero and GameState each keep an armour flag of their own, and both must be off once the
    // armour is gone.
    p->mArmourOn = 1;
    p->mArmour = 20;
    // The armour absorbs 20 of the 30 and the other 10 come off his health, 100 to 90.
    HITINFO hit = Blow(30);
    EXPECT_EQ(p->Hit(&hit), 1);
    EXPECT_EQ(p->mHealth, 90);
    EXPECT_EQ(p->mArmour, 0);
    EXPECT_EQ(p->mArmourOn, 0);
    EXPECT_EQ(CostumeArmourWorn, 0);
    EXPECT_EQ(CostumeSuitSwapped, 0);
    EXPECT_EQ(ArmourPortrait, nullptr);
    EXPECT_EQ(GameState.ArmourOn, 0);
    delete p;
}

TEST_F(CHeroHitTest, ArmourThatHoldsKeepsThePortraitAndTheSuit) {
    static const uint8_t portrait[4] = {};
    SoftRenderMode = 1;
    CostumeSuitSwapped = 1;
    CostumeArmourWorn = 1;
    ArmourPortrait = portrait;
    CPlayer* p = Hero();
    p->mArmourOn = 1;
    p->mArmour = 20;
    // The blow equals the armour, so nothing reaches his health. The armour falls to 0 and yet
    // stays on: it is lost only when a blow exceeds what is left, as the 30 against 20 did above.
    HITINFO hit = Blow(20);
    EXPECT_EQ(p->Hit(&hit), 1);
    EXPECT_EQ(p->mHealth, 100);
    EXPECT_EQ(p->mArmour, 0);
    EXPECT_EQ(p->mArmourOn, 1);
    EXPECT_EQ(CostumeArmourWorn, 1);
    EXPECT_EQ(CostumeSuitSwapped, 1);
    EXPECT_EQ(ArmourPortrait, portrait);
    // Cleared before the hero is deleted, which leaves these two as the used-up case does.
    p->mArmourOn = 0;
    CostumeSuitSwapped = 0;
    delete p;
}

TEST_F(CHeroHitTest, DyingOnTheSwingDropsTheSwingWeb) {
    CPlayer* p = Hero(PS_SWING);
    SMatrix frame{};
    // An identity rotation, with 4096 standing for one.
    frame.m[0][0] = frame.m[1][1] = frame.m[2][2] = 4096;
    // The line is fixed 1000 units straight above the hero, who is at the origin; negative y is
    // up.
    p->mpSwingWeb = new CSwingWeb(CVector(0, -1000 * U, 0), 1000, frame, CVector(0, 4096, 0), 0);
    p->mOnWebLine = 1;
    p->Die(0);
    EXPECT_EQ(p->mHealth, 0);
    EXPECT_EQ(p->mOnWebLine, 0);
    // Dying on the line sends him through the knock-down state with animation 176, unlike the
    // standing hero killed by a blow, who is in PS_DEAD at once.
    EXPECT_EQ(p->mState, PS_KNOCKDOWN);
    EXPECT_EQ(p->mAnim, 176);
    EXPECT_EQ(p->mpSwingWeb, nullptr);
    delete p;
}

TEST_F(CHeroHitTest, TheDomeWidensTheHeroNotTheBossCircle) {
    CPlayer* p = Hero(PS_DOME);
    p->SetMove(283, 0, -1);
    // The dome starts at the current tick, so no time has passed when StateDome first runs and he
    // stays in it.
    p->mDomeStartTick = GameTicks;
    // A value that neither radius below takes, so a write to this field by mistake would show at
    // the end.
    p->mCircleRadius = 777;
    p->StateDome(-1);
    EXPECT_EQ(p->mRadius, 150);
    EXPECT_EQ(p->mState, PS_DOME);
    p->SetMove(284, 0, -1);
    // The end of animation 284 is reported both here and as the argument. It finishes the dome:
    // the radius drops from 150 to 100 and he stands.
    p->mAnimEnded = 284;
    p->StateDome(284);
    EXPECT_EQ(p->mRadius, 100);
    EXPECT_EQ(p->mState, PS_STAND);
    EXPECT_EQ(p->mCircleRadius, 777);
    delete p;
}
