// Backgrounds switched by index, the explosive's blast on the hero and on items, and the shock ring.
#include <gtest/gtest.h>

#include "tests/world/props_fixture.h"

namespace {
// Puts backgrounds, explosives and a shock ring through their life on the fixture's global lists,
// with no level file loaded. An explosion reaches the test only as HITINFO records, kept by the
// hero or by CTarget, so each check of damage, slide or direction reads a recorded hit. Explode
// marks the explosive dead but leaves it allocated, which lets one object explode several times
// here. The first two tests empty the lists they fill, since the counts and lists are global.
class BackgroundTest : public CPropsTest {};

class CTarget : public CItem {
public:
    // Stores a copy of each record and changes nothing else, so one target can take several blasts
    // and they can be told apart by position.
    int32_t Hit(HITINFO* pHit) override {
        mHits.push_back(*pHit);
        return 1;
    }
    std::vector<HITINFO> mHits;
};
}  // namespace

TEST_F(BackgroundTest, BackgroundsAreSwitchedByTheirCreationIndex) {
    for (int i = 0; i < 3; ++i)
        Background_Create(0x100 + i, 0, 0, 0);
    EXPECT_EQ(BackgroundCount, 3);
    Background_SetOff(1);
    std::vector<int> hidden;
    for (CItem* p = BackgroundList; p; p = p->Next()) {
        EXPECT_EQ(p->mType, CBackground::TYPE);
        if (p->mFlags & CBody::BODYFLAG_HIDDEN) hidden.push_back(static_cast<CBackground*>(p)->mIndex);
    }
    EXPECT_EQ(hidden, std::vector<int>{1});
    Background_SetOn(1);
    for (CItem* p = BackgroundList; p; p = p->Next())
        EXPECT_FALSE(p->mFlags & CBody::BODYFLAG_HIDDEN);
    BackgroundList->mSpin = CSVector(0, 8, 0);
    Frame(&BackgroundList);
    EXPECT_EQ(BackgroundList->mAngles.y, 8);
    // Ends only because deleting an item takes it off the list, which moves the head to the next
    // one.
    while (BackgroundList)
        delete BackgroundList;
    EXPECT_EQ(BackgroundCount, 0);
    EXPECT_FALSE(mCapture->Saw("Background index error"));
}

TEST_F(BackgroundTest, AnExplosiveAimedAtTheHeroHurtsLessTowardTheEdgeAndLeavesAShockRing) {
    // The loss is linear: 60 * (100 - d) / 100 gives 30 at 50. At 99 it gives 0.6, cut to 0, and
    // the hit is still delivered; from 100 on there is none.
    const struct {
        int32_t d;
        size_t hits;
        int16_t damage;
    } rows[] = {{0, 1, 60}, {50, 1, 30}, {99, 1, 0}, {100, 0, 0}, {150, 0, 0}};
    for (const auto& row : rows) {
        mpHero->mHits.clear();
        auto* p = new CExplosive;
        p->AddToList(&MiscList);
        p->mppTargets = &MechList;
        p->mStrength = 60;
        p->mRadius = 100;
        mpHero->mPos = CVector(0, row.d * UNIT, 0);
        p->Explode();
        EXPECT_TRUE(p->IsDead());
        ASSERT_EQ(mpHero->mHits.size(), row.hits) << row.d;
        if (row.hits) {
            EXPECT_EQ(mpHero->mHits[0].mDamage, row.damage) << row.d;
            EXPECT_EQ(mpHero->mHits[0].mFlags, 4);
        }
        delete p;
    }
    EXPECT_EQ(ExplosiveCount, 0);
    // Each blast leaves a shock ring of 12 sectors.
    int32_t rings = 0;
    while (SpecialDisplayList) {
        const auto* pRing = dynamic_cast<const CShockRing*>(SpecialDisplayList);
        rings += pRing && pRing->mNumSectors == 12;
        delete SpecialDisplayList;
    }
    // One ring for each row, including the two where the hero was out of reach; the rings outlive
    // their deleted explosives.
    EXPECT_EQ(rings, 5);
}

TEST_F(BackgroundTest, BlastItemsFallsToHalfAtTheRadiusAndEnvironmentObjectsAreHit) {
    auto* p = new CExplosive;
    p->AddToList(&MiscList);
    p->mStrength = 60;
    auto* pNear = new CTarget;
    auto* pEdge = new CTarget;
    auto* pFar = new CTarget;
    pNear->mPos = CVector(0, 0, 0);
    pEdge->mPos = CVector(100 * UNIT, 0, 0);
    pFar->mPos = CVector(101 * UNIT, 0, 0);
    for (CTarget* t : {pFar, pEdge, pNear})
        t->AddToList(&BaddyList);
    // Unlike the hero's blast, this one includes the radius itself: 100 units away still gets 30
    // of the 60, and 101 gets nothing.
    p->BlastItems(BaddyList, 100, 400, 10, 7);
    ASSERT_EQ(pNear->mHits.size(), 1u);
    EXPECT_EQ(pNear->mHits[0].mDamage, 60);
    // A target exactly at the centre has no direction to be pushed in, so the vector stays zero.
    EXPECT_EQ(pNear->mHits[0].mDirection, CVector());
    ASSERT_EQ(pEdge->mHits.size(), 1u);
    EXPECT_EQ(pEdge->mHits[0].mDamage, 30);
    EXPECT_EQ(pEdge->mHits[0].mSlideFrames, 1);
    EXPECT_EQ(pEdge->mHits[0].mSlideSpeed, 0);
    EXPECT_EQ(pEdge->mHits[0].mDirection, CVector(4096, 0, 0));
    EXPECT_EQ(pEdge->mHits[0].mKind, 7);
    EXPECT_TRUE(pFar->mHits.empty());
    // An environment object held by handle takes the blast while the handle still resolves.
    p->mHasEnvObject = 1;
    p->mpEnvObject = pNear;
    p->mEnvByHandle = 1;
    pNear->mFlags |= CBody::BODYFLAG_ENVIRONMENT;
    p->mEnvHandle = Mem_MakeHandle(pNear);
    p->Explode();
    ASSERT_EQ(pNear->mHits.size(), 2u);
    EXPECT_EQ(pNear->mHits[1].mFlags, 14);
    EXPECT_EQ(pNear->mHits[1].mKind, 1);
    // Only the pointer changes; the handle still resolves to pNear, and that mismatch is what gets
    // reported.
    p->mpEnvObject = pEdge;
    p->Explode();
    EXPECT_TRUE(mCapture->Saw("Eh? Recovered pointer does not match original"));
    // With the handle out of use the plain pointer counts, and pEdge lacks the environment flag.
    p->mEnvByHandle = 0;
    p->mEnvArg = 3;
    p->Explode();
    EXPECT_FALSE(p->mpEnvObject->mFlags & CBody::BODYFLAG_HIDDEN) << "an item outside the environment is not broken";
}

TEST_F(BackgroundTest, AShockRingIsDrawnForItsLifeFadingFromGreyToNothing) {
    auto* p = new CShockRing(CVector(0, 0, 0), CVector(0, -0x8000, 0), 32, 16, 16);
    std::vector<std::string> colours;
    int32_t drawn = 0;
    // The limit of 40 keeps the loop finite should the ring never die.
    while (!p->mDead && drawn < 40) {
        p->Update();
        if (!p->mDead) ++drawn;
    }
    EXPECT_EQ(drawn, 16);
    // The update that ends the ring no longer grows or moves it, so 16 steps count: radius 512,
    // width 256, and 128 units up.
    EXPECT_EQ(p->mRadius, 16 * 32);
    EXPECT_EQ(p->mWidth, 16 * 16);
    EXPECT_EQ(p->mPos, CVector(0, -16 * 0x8000, 0));
    // Faded from (239, 239, 119) after the first update to black at the middle circle.
    EXPECT_EQ(p->mpSectors[0].mOuterBand.mRGB[2][0], 0);
    EXPECT_EQ(p->mpSectors[11].mInnerBand.mRGB[0][2], 0);
    delete p;
}
