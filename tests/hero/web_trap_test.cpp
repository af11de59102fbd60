// The trap wrap: shots that grow it, the 80-point limit, probes that miss, its break into strands, and
// wraps whose baddy goes away.
#include "tests/hero/web_fixture.h"

namespace {
using CTrapTest = CWebTest;

// Resolves the handle a baddy keeps for one kind of wrap: slot 0 for the trap, slot 1 for the pull
// wrap. It gives null as soon as a wrap breaks, though the wrap object stays readable, marked
// dead, until the bits are reaped. That is why the tests keep their own pointer beside it.
CTrapWebEffect* TrapOf(CSuper* p, int32_t kind = 0) {
    return static_cast<CTrapWebEffect*>(Mem_GetHandlePtr(p->mTrapWeb[kind]));
}

TEST_F(CTrapTest, EachShotAddsEightPointsToTheSameWrapUpTo80) {
    CPlayer* pHero = MakeHero(CVector());
    auto* pBaddy = new CStubBaddy(CVector(300 * U, 0, 0));
    Web_Trap(pBaddy, 0);
    CTrapWebEffect* pTrap = TrapOf(pBaddy);
    ASSERT_NE(pTrap, nullptr);
    EXPECT_EQ(pTrap->NumPoints(), 8);
    EXPECT_EQ(pHero->mFightStarted, 1);
    std::vector<int32_t> counts;
    // The wrap starts at 8 points, so nine more shots bring it to 80 and the last two must add
    // nothing.
    for (int32_t shot = 0; shot < 11; ++shot) {
        Web_Trap(pBaddy, 0);
        EXPECT_EQ(TrapOf(pBaddy), pTrap);
        counts.push_back(pTrap->NumPoints());
    }
    EXPECT_EQ(counts, (std::vector<int32_t>{16, 24, 32, 40, 48, 56, 64, 72, 80, 80, 80}));
    EXPECT_LE(pTrap->mNumCross, TRAP_MAX_CROSS);
}

TEST_F(CTrapTest, AProbeThatMissesEndsTheShotsGrowth) {
    MakeHero(CVector());
    auto* pBaddy = new CStubBaddy(CVector(300 * U, 0, 0));
    ModelMisses = 5;  // the first point takes two probes: the fourth point misses
    Web_Trap(pBaddy, 0);
    // Probes 1 and 2 place the first point, 3 and 4 the next two, and the fifth fails, so the shot
    // stops at 3 of its 8 points.
    EXPECT_EQ(TrapOf(pBaddy)->NumPoints(), 3);
}

TEST_F(CTrapTest, TheWrapFollowsTheModelAndBreaksIntoStrandsBelowTheBaddy) {
    MakeHero(CVector());
    auto* pBaddy = new CStubBaddy(CVector(300 * U, -100 * U, 0));
    Web_Trap(pBaddy, 0);
    CTrapWebEffect* pTrap = TrapOf(pBaddy);
    pBaddy->mPos.x += 50 * U;
    pTrap->Update();
    for (int32_t i = 0; i < pTrap->NumPoints(); ++i)
        EXPECT_EQ(pTrap->mpStrand->mpPoints[i].mPos.x, pBaddy->mPos.x) << i;  // the hooks lie on the axis
    pTrap->Break();
    // One strand for every two points: 8 points give 4.
    EXPECT_EQ(Strands(), 4);
    EXPECT_EQ(TrapOf(pBaddy), nullptr);
    EXPECT_TRUE(pTrap->mDead);
    // The strands fall to the floor probe's end (no floor below in this level) and fade out.
    for (int32_t i = 0; i < 200 && Strands() > 0; ++i) {
        Bit_UpdateAll();
        Bit_Reap();
    }
    EXPECT_EQ(Strands(), 0);
}

TEST_F(CTrapTest, ABaddyDyingWrappedDropsTheWrapAsStrands) {
    MakeHero(CVector());
    auto* pBaddy = new CStubBaddy(CVector(300 * U, 0, 0));
    Web_Trap(pBaddy, 0);
    Web_Trap(pBaddy, 0);
    pBaddy->mHealth = 0;
    // The pull wrap is what the web message breaks; the dying baddy's own handler breaks the trap.
    pBaddy->mTrapWeb[1] = pBaddy->mTrapWeb[0];
    pBaddy->mTrapWeb[0] = SMemHandle{nullptr, 0};
    // The wrap's own kind has to match the slot that now holds it, since the break is expected to
    // empty slot 1.
    TrapOf(pBaddy, 1)->mKind = 1;
    EXPECT_EQ(pBaddy->SendWebMessage(), 0);
    // Two shots laid 16 points, hence 8 strands.
    EXPECT_EQ(Strands(), 8);
    EXPECT_EQ(TrapOf(pBaddy, 1), nullptr);
}

TEST_F(CTrapTest, AFireWrapTintsTheBaddyAndTheBreakClearsIt) {
    MakeHero(CVector());
    auto* pBaddy = new CStubBaddy(CVector(300 * U, 0, 0));
    // The 1 here asks for fire and does not choose the slot: the wrap is still found in slot 0.
    Web_Trap(pBaddy, 1);
    CTrapWebEffect* pTrap = TrapOf(pBaddy);
    pTrap->Update();
    EXPECT_TRUE(pBaddy->mFlags & CBody::BODYFLAG_TINTED);
    EXPECT_EQ(pTrap->mTint, 8);
    pTrap->Break();
    EXPECT_FALSE(pBaddy->mFlags & CBody::BODYFLAG_TINTED);
}

TEST_F(CTrapTest, NoWrapForANullOrNonSuperTarget) {
    MakeHero(CVector());
    mCapture->Clear();  // what the hero's making reported
    auto* pItem = new CItem;
    pItem->AddToList(&MiscList);
    // An unchanged bit count shows that neither refused call left a wrap behind; each is reported
    // once.
    const int32_t before = NumBits;
    Web_Trap(nullptr, 0);
    Web_Trap(pItem, 0);
    EXPECT_EQ(NumBits, before);
    EXPECT_EQ(mCapture->Traces().size(), 2u);
}

TEST_F(CTrapTest, ASecondWrapOfAKindBreaksTheFirst) {
    MakeHero(CVector());
    auto* pBaddy = new CStubBaddy(CVector(300 * U, 0, 0));
    auto* pFirst = new CTrapWebEffect(pBaddy, 1);
    pFirst->AddSegment();
    pFirst->AddSegment();
    auto* pSecond = new CTrapWebEffect(pBaddy, 1);
    EXPECT_TRUE(pFirst->mDead);
    EXPECT_EQ(TrapOf(pBaddy, 1), pSecond);
    // Reaping deletes the first wrap, which must not clear the slot now held by the second.
    Bit_Reap();
    EXPECT_EQ(TrapOf(pBaddy, 1), pSecond);
}

TEST_F(CTrapTest, ABadKindIsRefused) {
    MakeHero(CVector());
    auto* pBaddy = new CStubBaddy(CVector(300 * U, 0, 0));
    auto* pBad = new CTrapWebEffect(pBaddy, 2);
    EXPECT_TRUE(pBad->mDead);
    // Kind doubles as the slot index, so a refused kind must leave both slots empty.
    EXPECT_EQ(TrapOf(pBaddy, 0), nullptr);
    EXPECT_EQ(TrapOf(pBaddy, 1), nullptr);
}

TEST_F(CTrapTest, AWrapWhoseBaddyIsGoneEnds) {
    MakeHero(CVector());
    auto* pBaddy = new CStubBaddy(CVector(300 * U, 0, 0));
    Web_Trap(pBaddy, 0);
    CTrapWebEffect* pTrap = TrapOf(pBaddy);
    // Only the wrap's link to the baddy is cut; the baddy still holds the wrap, so the next update
    // has to notice the empty handle itself.
    pTrap->mhBaddy = SMemHandle{nullptr, 0};
    pTrap->Update();
    EXPECT_TRUE(pTrap->mDead);
}

TEST_F(CTrapTest, DeletingTheWrappedBaddyDeletesItsWraps) {
    MakeHero(CVector());
    auto* pBaddy = new CStubBaddy(CVector(300 * U, 0, 0));
    Web_Trap(pBaddy, 0);
    new CTrapWebEffect(pBaddy, 1);
    const int32_t before = NumBits;
    delete pBaddy;
    EXPECT_LT(NumBits, before);
    // Runs the remaining bits once more after the delete, so a wrap left behind would be updated
    // with its baddy gone.
    Bit_UpdateAll();
    Bit_Reap();
}
}  // namespace

namespace {
// No hero is made here, so the single trace comes from the wrap, which gives up before it creates
// a strand.
TEST_F(CTrapTest, AWrapForNoBaddyIsReportedAndDies) {
    auto* pTrap = new CTrapWebEffect(nullptr, 0);
    EXPECT_TRUE(pTrap->mDead);
    EXPECT_EQ(pTrap->mpStrand, nullptr);
    EXPECT_EQ(mCapture->Traces().size(), 1u);
}
}  // namespace
