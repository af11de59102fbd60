// The hero's count of the baddies fighting him and the arrows for attackers off screen.
#include <gtest/gtest.h>

#include "hero/player.h"
#include "tests/hero/hero_fixture.h"
#include "world/baddy.h"

namespace {
class CThreatTest : public CHeroTest {
protected:
    CBaddy* Baddy(const CVector& pos, bool fighting, bool offScreen) {
        auto* p = new CBaddy;
        p->mPos = pos;
        p->mMeleeDamage = 10;
        if (fighting) p->mBaddyFlags |= 0x20;
        if (offScreen) p->mFlags |= CBody::BODYFLAG_CULLED;
        p->AddToList(&BaddyList);
        return p;
    }
};
}  // namespace

TEST_F(CThreatTest, FightersAreCountedAndOffScreenAttackersTracked) {
    SetLevel();
    CPlayer* p = MakeHero(CVector(-500 * U, -96 * U, 0));
    Frame(p, {}, 0);
    CBaddy* a = Baddy(p->mPos + CVector(300 * U, 0, 0), true, true);
    CBaddy* b = Baddy(p->mPos + CVector(-600 * U, 0, 0), true, false);
    Baddy(p->mPos + CVector(0, 0, 900 * U), false, false);
    // The scan waits 20 ticks from the last.
    for (int32_t t = 2; t <= 24; t += 2)
        Frame(p, {}, t);
    EXPECT_EQ(p->mFightersEngaged, 2);
    EXPECT_EQ(p->mNearestThreat, 300);
    EXPECT_EQ(p->mFarthestThreat, 600);
    EXPECT_TRUE(p->IsThreatTracked(a));
    EXPECT_FALSE(p->IsThreatTracked(b));
    // Back on screen, the arrow goes at the next refresh.
    a->mFlags &= uint16_t(~CBody::BODYFLAG_CULLED);
    Frame(p, {}, 26);
    Frame(p, {}, 28);
    EXPECT_FALSE(p->IsThreatTracked(a));
    // Nobody fighting: the fight's start is forgotten.
    a->mBaddyFlags = b->mBaddyFlags = 0;
    p->mFightStarted = 1;
    for (int32_t t = 30; t <= 60; t += 2)
        Frame(p, {}, t);
    EXPECT_EQ(p->mFightersEngaged, 0);
    EXPECT_EQ(p->mFightStarted, 0);
}
