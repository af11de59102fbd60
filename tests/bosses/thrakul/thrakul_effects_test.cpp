// The red xenoform's goo effects: the goo ball's path, its hand-over to free flight and what it leaves
// on what it meets, the bits' fades and lifetimes, the tendril, and the goo table's textures.
#include <gtest/gtest.h>

#include "render/spool.h"
#include "tests/bosses/thrakul/thrakul_fixture.h"

namespace {

class ThrakulEffectsTest : public ThrakulTest {
protected:
    CThrakulGooBall* Ball(const CVector& start, const CVector& target) {
        auto* p = new CThrakulGooBall(start, target);
        if (p) p->mFrames = 1;
        return p;
    }
};

// The path runs from the start to the target, one step a frame, then the ball flies straight on.
TEST_F(ThrakulEffectsTest, TheBallsPathEndsAtTheTargetAndHandsOverToFreeFlight) {
    mpHero->mPos = CVector(0, 0, 90000 * U);
    const CVector start(0, -200 * U, 0), target(3200 * U, -200 * U, 0);
    CThrakulGooBall* p = Ball(start, target);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->mSteps, 100);
    EXPECT_EQ(p->mStepSize, 4096 / 99);
    EXPECT_EQ(p->PointAt(0), start);
    // Step N - 1 is t = 99 x 41 / 4096, just short of the end: the curve's last point is near the target.
    EXPECT_LE(Vec_Distance(p->PointAt(99), target), 40);
    for (int32_t i = 1; i <= 2; ++i)
        EXPECT_LE(p->mControl[i].y, target.y);  // never below the target
    for (int32_t i = 0; i < 99; ++i)
        p->Update();
    EXPECT_EQ(p->mFreeFlight, 0);
    p->Update();
    EXPECT_EQ(p->mFreeFlight, 1);
    EXPECT_EQ(p->mVel, p->PointAt(99) - p->PointAt(98));
    const CVector at = p->mPos;
    p->Update();
    EXPECT_EQ(p->mPos, at + p->mVel);
    EXPECT_FALSE(p->IsDead());
}

// A target nearer than 64 units still gives two steps; under two units there is no bend to draw.
TEST_F(ThrakulEffectsTest, ANearTargetStillHasTwoSteps) {
    for (int32_t d : {0, 1, 40, 63}) {
        SCOPED_TRACE(d);
        CThrakulGooBall* p = Ball(CVector(), CVector(d * U, 0, 0));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->mSteps, 2);
        EXPECT_EQ(p->mStepSize, 4096);
        p->Update();
        p->Update();
        EXPECT_EQ(p->mFreeFlight, 1);
        delete p;
    }
}

TEST_F(ThrakulEffectsTest, AFreeBallThatMeetsNothingEnds) {
    CThrakulGooBall* p = Ball(CVector(), CVector(100 * U, 0, 0));
    mpHero->mPos = CVector(0, 0, 90000 * U);
    int32_t n = 0;
    while (!p->IsDead() && n < 10000) {
        p->Update();
        ++n;
    }
    EXPECT_TRUE(p->IsDead());
    EXPECT_EQ(n, 3 + CThrakulGooBall::MAX_FREE_FRAMES);  // three path steps, then the capped flight
}

// What the ball leaves: a splat on a wall, none on a floor, droplets on both; the hero takes a hit.
TEST_F(ThrakulEffectsTest, TheBallSplatsOnWallsNotFloorsAndHitsTheHero) {
    struct SRow {
        CSVector normal;
        int32_t splats;
    };
    for (const SRow& row : {SRow{CSVector(0, 0, -4096), 1}, SRow{CSVector(0, -4096, 0), 0},
                            SRow{CSVector(0, -3547, -2048), 0}, SRow{CSVector(0, -3546, -2048), 1}}) {
        SCOPED_TRACE(row.normal.y);
        CThrakulGooBall* p = Ball(CVector(), CVector(100 * U, 0, 0));
        mpHero->mPos = CVector(0, 0, 90000 * U);
        p->mFreeFlight = 1;
        p->mVel = CVector(10 * U, 0, 0);
        mWorld.mLineHits = 1;
        mWorld.mHitPoint = CVector(5 * U, 0, 0);
        mWorld.mHitNormal = row.normal;
        p->Update();
        EXPECT_TRUE(p->IsDead());
        EXPECT_EQ(p->mPos, mWorld.mHitPoint);
        EXPECT_EQ(CountBits<CThrakulSplat>(QuadBitList), row.splats);
        EXPECT_EQ(CountBits<CThrakulDroplet>(FlatBitList), 24);
        Bit_DeleteAll();
    }
    CThrakulGooBall* p = Ball(CVector(), CVector(100 * U, 0, 0));
    mWorld.mpOnLine = mpHero;
    Stub_StartRecording();
    p->Update();
    mWorld.mpOnLine = nullptr;
    EXPECT_TRUE(p->IsDead());
    EXPECT_EQ(Stub_Log(), std::vector<std::string>{"CPlayer::Hit(14,11,30)"});
    EXPECT_EQ(CountBits<CThrakulSpark>(QuadBitList), 10);
}

// Sparks lose 30 a frame from orange, splats and drips hold 30 updates and then lose 10 a frame.
TEST_F(ThrakulEffectsTest, TheBitsFadeOverTheirLifetimes) {
    auto* pSpark = new CThrakulSpark(CVector());
    int32_t n = 0;
    while (!pSpark->mDead && n < 100) {
        pSpark->Update();
        ++n;
    }
    EXPECT_EQ(n, 9);  // 255 in steps of 30

    auto* pSplat = new CThrakulSplat(CVector(), CSVector(0, 0, -4096));
    n = 1;  // the constructor runs the first update
    while (!pSplat->mDead && n < 1000) {
        pSplat->Update();
        ++n;
    }
    EXPECT_EQ(n, 30 + 13);  // 128 in steps of 10 after 30

    auto* pDrip = new CThrakulDrip(CVector(), CSVector(0, -4096, 0));
    EXPECT_GE(pDrip->mTargetSize, 20);
    EXPECT_LT(pDrip->mTargetSize, 30);
    n = 1;
    while (!pDrip->mDead && n < 1000) {
        pDrip->Update();
        ++n;
    }
    EXPECT_EQ(n, 30 + 13);

    // A droplet that never falls below its ground dies after its lifetime, without a drip.
    auto* pDrop = new CThrakulDroplet(CVector(), 1 << 30, CSVector(0, -4096, 0));
    const int32_t lifetime = pDrop->mLifetime;
    EXPECT_GE(lifetime, 10);
    EXPECT_LT(lifetime, 30);
    n = 0;
    while (!pDrop->mDead && n < 100) {
        pDrop->Update();
        ++n;
    }
    EXPECT_EQ(n, lifetime + 1);
    EXPECT_EQ(CountBits<CThrakulDrip>(QuadBitList), 0);

    // One that falls below its ground leaves a drip there.
    pDrop = new CThrakulDroplet(CVector(), U, CSVector(0, 4096, 0));  // thrown down
    while (!pDrop->mDead)
        pDrop->Update();
    EXPECT_EQ(CountBits<CThrakulDrip>(QuadBitList), 1);
}

TEST_F(ThrakulEffectsTest, TheTendrilRisesAsAnArchAndFadesAway) {
    CThrakul* p = Make();
    p->SpawnTendril(CVector(0, 0, 0));
    auto* pTendril = dynamic_cast<CThrakulTendril*>(GPolyLineList);
    ASSERT_NE(pTendril, nullptr);
    EXPECT_EQ(pTendril->mNumPoints, 10);
    pTendril->Update();
    EXPECT_EQ(pTendril->mRadius, 36);
    // The arch's ends lie on the ground, its top above.
    EXPECT_EQ(pTendril->mStart.y, 0);
    EXPECT_NEAR(pTendril->mpPoints[9].mPos.y, 0, U);  // within a unit: the table's sine of 2048
    EXPECT_LT(pTendril->mpPoints[4].mPos.y, 0);
    int32_t n = 1;
    while (!pTendril->mDead && n < 100) {
        pTendril->Update();
        ++n;
    }
    EXPECT_EQ(n, 5 + 26);  // grey 128 in steps of 5 after 5 frames
    p->CreateSplat(CVector(), 0);
    EXPECT_EQ(CountBits<CThrakulSpark>(QuadBitList), 16);
}

// Each registration resolves the names from the table as first written: a second one must not find
// the first one's words where the names' checksums were.
TEST_F(ThrakulEffectsTest, TheGooTableIsResolvedAfreshAtEachRegistration) {
    ThrakulGooSources = ThrakulGooSourcesPristine;
    Thrakul_LoadBitTextures();
    const uint32_t bit04 = Spool_GetTextureChecksum("thrakul_bit04_32");
    const uint32_t bit03 = Spool_GetTextureChecksum("thrakul_bit03_32");
    const uint32_t bit01 = Spool_GetTextureChecksum("thrakul_bit01_32");
    EXPECT_EQ(ThrakulGooSources[0].mTexture1, bit04);
    EXPECT_EQ(ThrakulGooSources[1].mTexture2, bit04);
    for (int32_t i = 2; i < THRAKUL_GOO_SOURCES; ++i) {
        EXPECT_EQ(ThrakulGooSources[i].mTexture1, bit03) << i;
        EXPECT_EQ(ThrakulGooSources[i].mTexture2, bit01) << i;
    }
    EXPECT_EQ(ThrakulGooSources[7].mModel, 8);
    EXPECT_EQ(ThrakulGooSources[18].mVertB, 4);
    // A used table (the wraps toggle the swap bytes) and an earlier registration's words.
    ThrakulGooSources[3].mSwap = 1;
    ThrakulGooSources[4].mTexture1 = 0x1234;
    Thrakul_LoadBitTextures();
    EXPECT_EQ(ThrakulGooSources[3].mSwap, 0);
    EXPECT_EQ(ThrakulGooSources[4].mTexture1, bit03);
}

}  // namespace

namespace {
// The "Misc" group bound with frames 0-19, frame i naming texture entry 100 + i.
class ThrakulMiscTest : public ThrakulEffectsTest {
protected:
    static constexpr int32_t GROUP = 14, FRAMES = 20;
    void SetUp() override {
        ThrakulEffectsTest::SetUp();
        mGroup.assign(4 + 8 * FRAMES, 0);
        mGroup[0] = FRAMES;
        for (int32_t i = 0; i < FRAMES; ++i)
            mGroup[4 + 8 * i + 4] = uint8_t(100 + i);
        mSaved = BitTextureGroups[GROUP];
        BitTextureGroups[GROUP] = mGroup.data() + 4;
    }
    void TearDown() override {
        Bit_DeleteAll();
        BitTextureGroups[GROUP] = mSaved;
        ThrakulEffectsTest::TearDown();
    }
    static STextureEntry* Frame(int32_t i) { return &TextureEntries[100 + i]; }
    std::vector<uint8_t> mGroup;
    const uint8_t* mSaved = nullptr;
};

TEST_F(ThrakulMiscTest, TheGooBitsShowTheirFramesOfTheMiscGroup) {
    auto* pSplat = new CThrakulSplat(CVector(), CSVector(0, 0, -4096));
    EXPECT_EQ(pSplat->mpTexture, Frame(10));
    for (int32_t i = 0; i < 12; ++i) {
        auto* pDrip = new CThrakulDrip(CVector(), CSVector(0, -4096, 0));
        EXPECT_TRUE(pDrip->mpTexture == Frame(7) || pDrip->mpTexture == Frame(8) || pDrip->mpTexture == Frame(9));
    }
    auto* pDrop = new CThrakulDroplet(CVector(), 1 << 30, CSVector(0, -4096, 0));
    for (int32_t k = 0; k < 8; ++k)
        EXPECT_EQ(pDrop->mpFrames[k], Frame(18 - k)) << k;
    EXPECT_EQ(Bit_FrameTexture(pDrop->mpCurrentFrame), Frame(18));
    for (int32_t k = 1; k <= 9; ++k) {
        pDrop->Update();
        EXPECT_EQ(Bit_FrameTexture(pDrop->mpCurrentFrame), Frame(18 - (k & 7))) << k;
    }
}
}  // namespace
