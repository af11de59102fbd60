// Blasts over scripted frames: explosion models that wait, grow and fade, the nine-part big explosion, the
// tracker that follows its model, grenade waves, and burst pieces that bounce on their floor.
#include <vector>

#include "core/math/matrix.h"
#include "core/util/rand.h"
#include "effects/fx.h"
#include "tests/effects/bit_spool_fixture.h"
#include "tests/fixtures/psx_writer.h"

namespace {
constexpr int32_t U = 4096;

class FxExplodeTest : public CBitSpoolTest {
protected:
    void SetUp() override {
        CBitSpoolTest::SetUp();
        Math_BuildSinCosTable();
        Rand_Seed(7);
        mOldBullets = BulletList;
        mOldMech = MechList;
        BulletList = nullptr;
        mOldTrackers = ExplosionTrackerCount;
        SPsxFile file;
        SPsxModel m;
        m.vertices = {{0, 0, 0, 0}};
        file.models = {Psx_WriteModel(m), Psx_WriteModel(m)};
        Mount({{"expgrnd.psx", Psx_WriteFile(file)}});
        ASSERT_GE(Spool_PSX("expgrnd", 0), 0);
    }
    void TearDown() override {
        while (BulletList)
            delete BulletList;
        BulletList = mOldBullets;
        MechList = mOldMech;
        mRig.reset();  // the trackers go before their count is checked
        EXPECT_EQ(ExplosionTrackerCount, mOldTrackers);
        ExplosionTrackerCount = mOldTrackers;
        CBitSpoolTest::TearDown();
    }
    static int32_t Grey(const CItem* p) { return int32_t(p->mColour & 0xFF); }

    CItem* mOldBullets = nullptr;
    CItem* mOldMech = nullptr;
    int32_t mOldTrackers = 0;
};

TEST_F(FxExplodeTest, ADelayOfThreeHidesForThreeUpdatesShowsOnTheFourthAndGrowsFromTheFifth) {
    auto* p = new C3DExplosion(CVector(), "expgrnd", 1, 3, 1000, 100, 512, 5, 10, 0, 0);
    EXPECT_EQ(BulletList, p);
    EXPECT_EQ(p->mModel, 1);
    EXPECT_EQ(p->mFlags & 0x601, 0x601);
    EXPECT_EQ(p->mScale, CSVector(1000, 2000, 1000));
    std::vector<int32_t> hidden, scale;
    for (int32_t i = 0; i < 6; ++i) {
        p->Update();
        hidden.push_back(p->mFlags & CBody::BODYFLAG_HIDDEN);
        scale.push_back(p->mScale.x);
    }
    EXPECT_EQ(hidden, (std::vector<int32_t>{1, 1, 1, 0, 0, 0}));
    EXPECT_EQ(scale, (std::vector<int32_t>{1000, 1000, 1000, 1000, 1100, 1200}));
    EXPECT_EQ(p->mScale.y, 2400) << "the aspect of 2";
}

TEST_F(FxExplodeTest, GrowFramesZeroOrOneBothGiveOneGrowingFrameThenAFadeOfFifteenDiesOnTheNinth) {
    for (int32_t grow : {0, 1}) {
        auto* p = new C3DExplosion(CVector(), "expgrnd", 0, 0, 0, 10, 256, grow, 15, 4, 0);
        EXPECT_EQ(p->mMode, C3DExplosion::MODE_GROWING);
        p->Update();
        EXPECT_EQ(p->mMode, C3DExplosion::MODE_FADING) << grow;
        EXPECT_EQ(p->mPos.y, -4 * U) << "it rises as it grows";
        std::vector<int32_t> greys;
        while (!p->IsDead() && greys.size() < 20) {
            p->Update();
            greys.push_back(Grey(p));
        }
        EXPECT_EQ(greys, (std::vector<int32_t>{113, 98, 83, 68, 53, 38, 23, 8, 0})) << grow;
        delete p;
    }
}

TEST_F(FxExplodeTest, AZeroFadeRateStillEnds) {
    auto* p = new C3DExplosion(CVector(), "expgrnd", 0, 0, 0, 10, 256, 0, 0, 0, 0);
    EXPECT_TRUE(Traced("Zero faderate sent to C3DExplosion"));
    int32_t updates = 0;
    while (!p->IsDead() && updates < 1000) {
        p->Update();
        ++updates;
    }
    EXPECT_EQ(updates, 129);
}

TEST_F(FxExplodeTest, TheBigExplosionMakesItsNineParts) {
    Effects_BigExplosion(CVector(100 * U, 200 * U, 300 * U));
    static constexpr int32_t ROWS[9][5] = {
        // offset, start scale, fade rate, rise, random rise
        {5, 2048, 15, 2, 2},  {5, 2048, 27, 10, 10}, {5, 2048, 20, 10, 10}, {40, 3500, 7, 5, 1},  {50, 2500, 7, 10, 5},
        {55, 2000, 9, 15, 5}, {60, 2250, 8, 20, 5},  {65, 2500, 7, 25, 5},  {50, 3000, 7, 30, 2},
    };
    std::vector<const CBigExplosionPart*> parts;
    for (CItem* p = BulletList; p; p = p->Next())
        parts.insert(parts.begin(), dynamic_cast<const CBigExplosionPart*>(p));
    ASSERT_EQ(parts.size(), 9u);
    for (size_t i = 0; i < 9; ++i) {
        const CBigExplosionPart* p = parts[i];
        ASSERT_NE(p, nullptr);
        const int32_t* row = ROWS[i];
        EXPECT_EQ(p->mModel, 1);
        EXPECT_EQ(p->mScaleX, row[1]) << i;
        EXPECT_EQ(p->mFadeRate, row[2]) << i;
        EXPECT_LE(-p->mVel.y, (row[3] + row[4] - 1) * U) << i;
        EXPECT_GE(-p->mVel.y, row[3] * U) << i;
        const CVector d = (p->mPos - CVector(100 * U, 200 * U, 300 * U)) >> 12;
        for (int32_t axis : {d.x, d.y, d.z})
            EXPECT_LE(std::abs(axis), row[0]) << i;
    }
    EXPECT_EQ(parts[0]->mGrowFrames, 0);
    EXPECT_EQ(parts[1]->mGrowFrames, 1);
}

TEST_F(FxExplodeTest, TheTrackerOutlivesItsModelByOneFrameAtMost) {
    CItem hero;
    MechList = &hero;
    auto* pTracker = new CExplosionTracker(CVector());
    EXPECT_EQ(ExplosionTrackerCount, mOldTrackers + 1);
    int32_t models = 0;
    for (CItem* p = BulletList; p; p = p->Next())
        ++models;
    EXPECT_EQ(models, 2);
    auto* pFirst = static_cast<C3DExplosion*>(Mem_GetHandlePtr(pTracker->mExplosion));
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->mModel, 0);
    int32_t frame = 0, modelGone = -1, trackerGone = -1;
    while (trackerGone < 0 && frame < 100) {
        ++frame;
        Item_UpdateList(&BulletList);
        if (modelGone < 0 && !Mem_GetHandlePtr(pTracker->mExplosion)) modelGone = frame;
        Bit_UpdateAll();
        if (pTracker->mDead) trackerGone = frame;
        Bit_Reap();
    }
    ASSERT_GT(modelGone, 0);
    EXPECT_LE(trackerGone - modelGone, 1);
    EXPECT_EQ(ExplosionTrackerCount, mOldTrackers);
    MechList = mOldMech;
}

TEST_F(FxExplodeTest, AGrenadeWaveFadesByEightAndDiesOnTheThirtySecondUpdate) {
    auto* p = new CGrenadeWave(CVector(), 255, 100, 0, 300, 30);
    EXPECT_EQ(p->mFadeRate, 8);
    EXPECT_EQ(p->mWiden, 10);
    EXPECT_TRUE(p->mNoCentre);
    int32_t updates = 0;
    while (GlowList && updates < 100) {
        Frame();
        ++updates;
        if (updates == 2) {
            EXPECT_EQ(p->mpFringes[0].mLength, 20);
            EXPECT_EQ(p->mpFringes[p->mNumGlowPoints].mLength, 50);
        }
    }
    EXPECT_EQ(updates, 32);
}

TEST_F(FxExplodeTest, AGrenadeWaveOfNoFramesOrNoColourStillEnds) {
    new CGrenadeWave(CVector(), 255, 0, 0, 300, 0);
    new CGrenadeWave(CVector(), 3, 2, 1, 300, 30);
    EXPECT_TRUE(Traced("Got a zero fade rate for CGrenadeWave"));
    int32_t updates = 0;
    while (GlowList && updates < 1000) {
        Frame();
        ++updates;
    }
    EXPECT_EQ(updates, 3);
}

TEST_F(FxExplodeTest, ABurstPieceBouncesWithAQuarterOfItsSpeedAndFadesToBlackOnlyAtDeath) {
    const CVector vertices[4] = {CVector(0, -10 * U, 0), CVector(10 * U, -10 * U, 0), CVector(0, -20 * U, 0),
                                 CVector(10 * U, -20 * U, 0)};
    uint8_t face[32] = {};
    face[4] = 0, face[5] = 1, face[6] = 2, face[7] = 3;
    auto* p = new CBurstPiece(face, vertices, CVector(8 * U, 40 * U, -4 * U), 0);
    EXPECT_EQ(p->mType, CBurstPiece::BIT_TYPE);
    EXPECT_EQ(p->mColour, 0x808080u);
    p->mLifetime = 20;
    p->Update();
    EXPECT_EQ(p->mBody[0].y, 0) << "put back on the floor";
    EXPECT_EQ(p->mVel.y, -((40 * U + 0x2000) >> 2));
    EXPECT_EQ(p->mVel.x, 4 * U);
    EXPECT_EQ(p->mVel.z, -2 * U);
    std::vector<uint32_t> greys;
    while (!p->mDead) {
        greys.push_back(p->mColour & 0xFF);
        p->Update();
    }
    EXPECT_EQ(greys.size(), 19u);
    for (uint32_t g : greys)
        EXPECT_GT(g, 0u);
}

TEST_F(FxExplodeTest, ABurstPieceWithACornerPastTheVerticesIsNotShown) {
    const CVector vertices[2] = {};
    uint8_t face[32] = {};
    face[4] = 0, face[5] = 1, face[6] = 2, face[7] = 1;
    auto* p = new CBurstPiece(face, vertices, CVector(), 0);
    EXPECT_TRUE(p->mDead);
    auto* q = new CBurstPiece(std::span<const uint8_t>(face, 12), vertices, CVector(), 0);
    EXPECT_TRUE(q->mDead);
    Frame();
    EXPECT_EQ(QuadBitList, nullptr);
}
}  // namespace
