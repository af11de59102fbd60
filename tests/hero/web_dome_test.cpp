// The web dome: its pieces, its burst, and the shock wave that hits each item in reach once.
#include <gtest/gtest.h>

#include <vector>

#include "core/memory/mem.h"
#include "core/util/stublog.h"
#include "effects/bit.h"
#include "enemies/enemies.h"
#include "hero/player.h"
#include "hero/web_swing.h"
#include "tests/hero/hero_fixture.h"
#include "world/base/object_types.h"

namespace {

constexpr int32_t U = 4096;

// A baddy that notes every hit and the wave update it came in.
class CStubTarget : public CItem {
public:
    int32_t Hit(HITINFO* pHit) override {
        hits.push_back(*pHit);
        when.push_back(*pUpdate);
        return 1;
    }
    std::vector<HITINFO> hits;
    std::vector<int32_t> when;
    const int32_t* pUpdate = nullptr;
};

class CDomeTest : public CHeroTest {
protected:
    void TearDown() override {
        Fix_DeleteAllItems();
        Bit_DeleteAll();
        if (CurrentDomeRing) delete CurrentDomeRing;
        CHeroTest::TearDown();
    }
    CStubTarget* Target(const CVector& pos, CItem** ppList = &BaddyList) {
        auto* p = new CStubTarget;
        p->mPos = pos;
        p->pUpdate = &mUpdate;
        p->AddToList(ppList);
        return p;
    }
    int32_t mUpdate = 0;
};

TEST_F(CDomeTest, TheWaveHitsByDistanceAndHeightOncePerItem) {
    CPlayer* p = MakeHero(CVector());
    p->AddToList(&MechList);
    const int32_t centreY = 50 * U;
    CStubTarget* pNear = Target(CVector(400 * U, centreY, 0));
    CStubTarget* pFar = Target(CVector(0, centreY, -600 * U));
    CStubTarget* pAbove = Target(CVector(100 * U, -350 * U, 0));
    CStubTarget* pObject = Target(CVector(-300 * U, centreY, 0), &EnvironmentalObjectList);
    pNear->mItemFlags |= CItem::ITEMFLAG_DOME_HIT;  // left from an earlier wave
    auto* pWave = new CDomeShockWave(0);
    while (!pWave->mDead && mUpdate < 30) {
        ++mUpdate;
        pWave->Update();
    }
    EXPECT_EQ(mUpdate, 15);
    EXPECT_EQ(pWave->mRadius, 2100);

    ASSERT_EQ(pNear->hits.size(), 1u);
    EXPECT_EQ(pNear->when[0], 3);  // radius 420
    const HITINFO& h = pNear->hits[0];
    EXPECT_EQ(h.mFlags, 30);
    EXPECT_EQ(h.mKind, 21);
    EXPECT_EQ(h.mDamage, 32);
    EXPECT_EQ(h.mDirection, CVector(4096, 0, 0));
    EXPECT_EQ(h.mSlideSpeed, 512);
    EXPECT_EQ(h.mSlideFrames, 15);

    ASSERT_EQ(pFar->hits.size(), 1u);
    EXPECT_EQ(pFar->when[0], 5);  // radius 700: pushed, not hurt
    EXPECT_EQ(pFar->hits[0].mDamage, 0);
    EXPECT_EQ(pFar->hits[0].mDirection, CVector(0, 0, -4096));

    EXPECT_TRUE(pAbove->hits.empty());
    ASSERT_EQ(pObject->hits.size(), 1u);
    EXPECT_EQ(pObject->when[0], 3);
    p->RemoveFromList(&MechList);
    delete p;
}

TEST_F(CDomeTest, PiecesRiseAfterFrameThreeAndFadeOnceTheFourthIsGrey) {
    CPlayer* p = MakeHero(CVector(0, -96 * U, 0));
    auto* pDome = new CWebDome(p, 0);
    EXPECT_EQ(WebDomeCount, 1);
    EXPECT_EQ(pDome->mPos, CVector());
    EXPECT_EQ(pDome->mFlags & CBody::BODYFLAG_HIDDEN, CBody::BODYFLAG_HIDDEN);
    p->mFrame = 3;
    pDome->Update();
    EXPECT_EQ(pDome->mStage, 0);
    p->mFrame = 4;
    pDome->Update();
    ASSERT_EQ(pDome->mStage, 1);
    const int32_t models[DOME_PIECES] = {3, 0, 4, 1, 2}, delays[DOME_PIECES] = {0, 2, 4, 6, 8};
    std::vector<CDomePiece*> pieces;
    for (int32_t i = 0; i < DOME_PIECES; ++i) {
        auto* pPiece = static_cast<CDomePiece*>(Mem_GetHandlePtr(pDome->mhPieces[i]));
        ASSERT_NE(pPiece, nullptr);
        EXPECT_EQ(pPiece->mModel, models[i]);
        EXPECT_EQ(pPiece->mDelay, delays[i]);
        EXPECT_EQ((pPiece->mItemFlags & DOME_STATEFLAG_LAST_PIECE) != 0, i == DOME_PIECES - 1);
        pieces.push_back(pPiece);
    }
    int32_t updates = 0;
    while (pDome->mStage == 1 && updates < 40) {
        for (CDomePiece* pPiece : pieces)
            pPiece->Update();
        pDome->Update();
        ++updates;
    }
    // The fourth waits 6 updates, then climbs by 4 to 32 in 8 more.
    EXPECT_EQ(updates, 14);
    EXPECT_EQ(pieces[3]->mColour, 0x202020u);
    for (CDomePiece* pPiece : pieces)
        EXPECT_EQ(pPiece->mFadeStep, -10);
    EXPECT_EQ(pDome->mFlags & CBody::BODYFLAG_HIDDEN, 0);
    delete p;
}

TEST_F(CDomeTest, ALevelCleanupDeletesEachPieceOnce) {
    CPlayer* p = MakeHero(CVector());
    auto* pDome = new CWebDome(p, 0);
    p->mFrame = 4;
    pDome->Update();
    ASSERT_EQ(pDome->mStage, 1);
    while (MiscList)
        delete MiscList;  // the pieces, newest first, then the dome
    EXPECT_EQ(WebDomeCount, 0);

    pDome = new CWebDome(p, 0);
    pDome->Update();
    pDome->RemoveFromList(&MiscList);
    delete pDome;  // the dome first: its pieces go with it
    EXPECT_EQ(MiscList, nullptr);
    EXPECT_EQ(WebDomeCount, 0);
    delete p;
}

TEST_F(CDomeTest, ADomeBurstBeforeItsPiecesAreUpStillSendsItsWave) {
    CPlayer* p = MakeHero(CVector());
    p->AddToList(&MechList);
    auto* pDome = new CWebDome(p, 0);
    pDome->Burst();
    EXPECT_EQ(pDome->mStage, 3);
    EXPECT_TRUE(pDome->IsDead());
    EXPECT_NE(dynamic_cast<CDomeShockWave*>(NonRenderedBitList), nullptr);
    p->RemoveFromList(&MechList);
    delete p;
}

TEST_F(CDomeTest, DeletingTheHeroBurstsTheDomeOnItsNextUpdate) {
    CPlayer* p = MakeHero(CVector());
    auto* pDome = new CWebDome(p, 0);
    p->mFrame = 4;
    pDome->Update();
    delete p;
    pDome->Update();
    EXPECT_EQ(pDome->mStage, 3);
    EXPECT_TRUE(pDome->IsDead());
    EXPECT_NE(CurrentDomeRing, nullptr);
    auto* pShell = static_cast<CDomePiece*>(Mem_GetHandlePtr(pDome->mhPieces[2]));
    ASSERT_NE(pShell, nullptr);
    EXPECT_EQ(pShell->mFlags & CBody::BODYFLAG_TINTED, 0);
    delete pDome;
    EXPECT_EQ(WebDomeCount, 0);
}

TEST_F(CDomeTest, TheFireWaveTurnsXenoformsOrange) {
    CPlayer* p = MakeHero(CVector());
    p->AddToList(&MechList);
    auto* pXenny = new CXenny;
    pXenny->mType = XENOFORM;
    pXenny->mPos = CVector(100 * U, 50 * U, 0);
    pXenny->AddToList(&BaddyList);
    CStubTarget* pOther = Target(CVector(-100 * U, 50 * U, 0));
    Stub_StartRecording();
    const CBit* pGlowsBefore = GlowList;
    auto* pWave = new CDomeShockWave(1);
    pWave->Update();
    // The other baddy flashes; the Xenoform turns orange instead, to fade back over 20 frames.
    EXPECT_EQ(pXenny->mColour & 0xFFFFFFu, 0x007BFFu);
    EXPECT_NE(pXenny->mFlags & CBody::BODYFLAG_TINTED, 0);
    EXPECT_EQ(pXenny->mFadeFrames, 21);
    ASSERT_NE(GlowList, pGlowsBefore);
    EXPECT_EQ(GlowList->mpNext, pGlowsBefore);  // one flash
    Stub_StopRecording();
    ASSERT_EQ(pOther->hits.size(), 1u);
    EXPECT_EQ(pOther->hits[0].mKind, 22);
    EXPECT_EQ(pOther->hits[0].mDamage, 200 - 140 * 200 / 500);
    p->RemoveFromList(&MechList);
    delete p;
}

TEST_F(CDomeTest, WithTheHeapFullTheDomeGoesUpWithoutPiecesAndStillBursts) {
    CPlayer* p = MakeHero(CVector());
    p->AddToList(&MechList);
    auto* pDome = new CWebDome(p, 0);
    std::vector<void*> filler;
    for (size_t size = 4096; size >= 8; size /= 2)
        while (void* pBlock = Mem_NewAligned(size, 0, 1, 0, 1))
            filler.push_back(pBlock);
    p->mFrame = 4;
    pDome->Update();
    EXPECT_EQ(pDome->mStage, 1);
    for (const SMemHandle& h : pDome->mhPieces)
        EXPECT_EQ(h.mpPtr, nullptr);
    pDome->Update();
    EXPECT_EQ(pDome->mStage, 2);
    pDome->Burst();
    EXPECT_EQ(pDome->mStage, 3);
    for (void* pBlock : filler)
        Mem_Delete(pBlock);
    p->RemoveFromList(&MechList);
    delete p;
}

// A wave that has not stepped out yet has no range: that is reported, and nothing is hit, not even an
// item at its very centre.
TEST_F(CDomeTest, AWaveOfZeroRangeIsReportedAndHitsNothing) {
    CPlayer* p = MakeHero(CVector());
    p->AddToList(&MechList);
    CStubTarget* pAtCentre = Target(CVector(0, 50 * U, 0));
    auto* pWave = new CDomeShockWave(0);
    mCapture->Clear();
    pWave->ApplyToList(BaddyList, 1);
    EXPECT_TRUE(mCapture->Saw("Zero VANTOR_DOME_SHOCK_WAVE_RANGE"));
    EXPECT_TRUE(pAtCentre->hits.empty());
    EXPECT_FALSE(pAtCentre->mItemFlags & CItem::ITEMFLAG_DOME_HIT);
    // Its first step gives it a range.
    mCapture->Clear();
    pWave->Update();
    EXPECT_FALSE(mCapture->Saw("Zero VANTOR_DOME_SHOCK_WAVE_RANGE"));
    EXPECT_EQ(pAtCentre->hits.size(), 1u);
    p->RemoveFromList(&MechList);
    delete p;
}

}  // namespace
