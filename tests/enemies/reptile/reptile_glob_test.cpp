// The slime glob, its droplets and its splashes: the flight against a wall, touching the hero, the
// model from the object region, the sprays, the landing droplets and the fading splashes.
#include "tests/enemies/reptile/reptile_fixture.h"

#include "core/util/rand.h"
#include "core/util/utils.h"

namespace {

// Adds two object regions to the shared world, one whose model list contains the glob's checksum
// and one without it, and selects the first through ObjFileRegion. Globs look their model up in
// that global while they are constructed, so a test changes it before calling new.
class GekmanGlobTest : public GekmanTest {
protected:
    static constexpr int32_t OBJ_REGION = 9, BARE_REGION = 10;
    void SetUp() override {
        GekmanTest::SetUp();
        mSavedObjRegion = ObjFileRegion;
        // An object region that holds the glob's model as its second, and one without it.
        const uint32_t sums[2][2] = {{0x11111111u, GEKMAN_GLOB_MODEL}, {0x11111111u, 0x22222222u}};
        for (int32_t k = 0; k < 2; ++k) {
            std::memcpy(mImages[k], sums[k], sizeof(sums[k]));
            SPSXRegion& r = PSXRegions[k ? BARE_REGION : OBJ_REGION];
            r = SPSXRegion{};
            std::strcpy(r.mName, k ? "bare" : "objects");
            r.mUsable = 1;
            r.mpImage = reinterpret_cast<uint8_t*>(mImages[k]);
            r.mImageSize = sizeof(mImages[k]);
            // The image consists of just the two checksums, so their table starts at 0. The glob's
            // checksum is the second entry, which is why the model index expected later is 1.
            r.mChecksums = 0;
            r.mModelCount = 2;
        }
        ObjFileRegion = OBJ_REGION;
        Stub_StartRecording();
    }
    void TearDown() override {
        ObjFileRegion = mSavedObjRegion;
        PSXRegions[OBJ_REGION] = SPSXRegion{};
        PSXRegions[BARE_REGION] = SPSXRegion{};
        GekmanTest::TearDown();
    }
    // The glob's heading along yaw 0, level: its unit direction.
    static CVector Direction(const CSVector& angles) {
        CVector v;
        // Taking the vector at length 96 and dividing it back keeps the integer truncation, so a
        // multiple of this result can be compared exactly with the glob's velocity.
        Vec_FromAngles(v, 96, angles);
        return v / 96;
    }
    static int32_t CountBits(CBit* pList) {
        int32_t n = 0;
        for (CBit* p = pList; p; p = p->mpNext)
            ++n;
        return n;
    }
    // Updates the glob alone, one game tick later. Droplets and trails are not run, so their lists
    // can be counted without any of them expiring.
    static void Tick(CItem* p) {
        GameTicks = GameTicks.load() + 1;
        p->Update();
    }

    int8_t mSavedObjRegion = -1;
    uint32_t mImages[2][2] = {};
};

TEST_F(GekmanGlobTest, AGlobBurstsAtAWall300UnitsAway) {
    const CSVector angles(0, 0, 0);
    const CVector from(0, -50 * U, 0);
    const CVector wall = from + Direction(angles) * 300;
    // The wall is 300 units off and the speed is 96, so the flight lasts 300 / 96 = 3 ticks. Three
    // steps cover just 288 units; the last tick must therefore put the glob on the hit point
    // itself instead of adding its velocity again.
    mWorld.mLineHits = 1;  // the flight probe; the floor probes find nothing
    mWorld.mHitPoint = wall;
    auto* p = new CGekmanGlob(from, angles, 96);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(BulletList, p);
    EXPECT_EQ(p->mFlightTime, 300 / 96);
    EXPECT_EQ(p->mVel, Direction(angles) * 96);
    EXPECT_EQ(CountBits(GLineList), 5) << "the launch spray";
    ASSERT_NE(p->mpTrail, nullptr);
    // Kept separately because the burst clears the glob's own pointer, while the trail lives on
    // and must be seen to be released and unprotected.
    CFadingBitTrail* pTrail = p->mpTrail;
    EXPECT_EQ(pTrail->mProtected, 1);
    for (int32_t t = 1; t < 3; ++t) {
        Tick(p);
        EXPECT_FALSE(p->IsDead()) << t;
        EXPECT_EQ(p->mPos, from + p->mVel * t);
    }
    Tick(p);
    EXPECT_TRUE(p->IsDead());
    EXPECT_EQ(p->mPos, wall);
    EXPECT_EQ(CountBits(GLineList), 15) << "ten more droplets at the burst";
    EXPECT_EQ(p->mpTrail, nullptr);
    EXPECT_EQ(pTrail->mReleased, 1);
    EXPECT_EQ(pTrail->mProtected, 0);
}

TEST_F(GekmanGlobTest, WithoutAWallTheFlightIs1920Units) {
    auto* p = new CGekmanGlob(CVector(), CSVector(), 96);
    EXPECT_EQ(p->mFlightTime, 1920 / 96);
    // 1920 / 96 gives 20 ticks: nineteen leave the glob alive and the twentieth ends it.
    for (int32_t t = 1; t < 20; ++t)
        Tick(p);
    EXPECT_FALSE(p->IsDead());
    Tick(p);
    EXPECT_TRUE(p->IsDead());
}

TEST_F(GekmanGlobTest, TouchingTheHeroHurtsOnceAndBursts) {
    auto* p = new CGekmanGlob(CVector(), CSVector(), 96);
    mWorld.mpOnLine = mpHero;
    Tick(p);
    EXPECT_TRUE(p->IsDead());
    EXPECT_EQ(Count("CPlayer::Hit(4,0,8)"), 1u);
    EXPECT_EQ(p->mPos, p->mVel) << "it bursts where it touched, not at a wall";
}

TEST_F(GekmanGlobTest, TheModelComesFromTheObjectRegion) {
    auto* p = new CGekmanGlob(CVector(), CSVector(), 96);
    EXPECT_EQ(p->mRegion, OBJ_REGION);
    EXPECT_EQ(p->mModel, 1);
    EXPECT_EQ(p->mFlags & CBody::BODYFLAG_HIDDEN, 0);
    // Without the model the glob flies on undrawn, and still hurts.
    ObjFileRegion = BARE_REGION;
    auto* pBare = new CGekmanGlob(CVector(), CSVector(), 96);
    EXPECT_NE(pBare->mFlags & CBody::BODYFLAG_HIDDEN, 0);
    ObjFileRegion = -1;
    auto* pNone = new CGekmanGlob(CVector(), CSVector(), 96);
    EXPECT_NE(pNone->mFlags & CBody::BODYFLAG_HIDDEN, 0);
    // The hero is put on the line after the three globs exist, and just the last one is ticked, so
    // a single hit proves that an undrawn glob still hurts.
    mWorld.mpOnLine = mpHero;
    Tick(pNone);
    EXPECT_EQ(Count("CPlayer::Hit(4,0,8)"), 1u);
}

TEST_F(GekmanGlobTest, TheLaunchSprayFansAcrossTheHeading) {
    Rand_Seed(11);
    std::vector<int32_t> spread;
    // Draws the same five sideways values, -10 to 10, that the constructor will draw after the
    // reseed. The match depends on the launch spray being the constructor's first use of the
    // generator, with one draw per droplet.
    for (int32_t i = 0; i < 5; ++i)
        spread.push_back(Rand_Int(21) - 10);
    Rand_Seed(11);
    const CSVector angles(0, 1024, 0);
    auto* p = new CGekmanGlob(CVector(), angles, 96);
    const CVector d = p->mDirection;
    std::vector<CVector> got;
    for (CBit* b = GLineList; b; b = b->mpNext)
        got.push_back(b->mVel);
    ASSERT_EQ(got.size(), 5u);
    for (int32_t i = 0; i < 5; ++i) {
        // (d.z, -d.x) is the heading turned a quarter in the ground plane. A spread of 4 thus
        // gives 10 parts forward and 4 sideways, with no change to the vertical part.
        const CVector want(d.x * 10 + d.z * spread[i], d.y * 10, d.z * 10 - d.x * spread[i]);
        EXPECT_EQ(got[4 - i], want) << i;  // newest first
    }
}

TEST_F(GekmanGlobTest, DropletsWithoutAFloorDieAfter40Updates) {
    // The probe fills the shared GekmanFloorLine that the droplet reads, so it has to run first.
    // Here it finds nothing, which leaves the droplet without a floor.
    CGekmanGlob::ProbeFloor(CVector());
    auto* p = new CGekmanDroplet(CVector(), CVector(0, -10 * U, 0), &GekmanFloorLine, false);
    EXPECT_EQ(p->mHasFloor, 0);
    EXPECT_EQ(p->mStartColour & 0x02ffffffu, 0x0200ff00u);
    for (int32_t i = 0; i < 40; ++i) {
        p->Update();
        ASSERT_EQ(p->mDead, 0) << i;
    }
    p->Update();
    EXPECT_EQ(p->mDead, 1);
    EXPECT_EQ(CountBits(QuadBitList), 0);
    mCapture->Clear();
    new CGekmanDroplet(CVector(), CVector(), nullptr, false);
    EXPECT_TRUE(mCapture->Saw("NULL pLineInfo"));
}

TEST_F(GekmanGlobTest, ADropletLandsAndSplashes) {
    mWorld.mLineHits = 1;
    mWorld.mHitPoint = CVector(0, 20 * U, 0);
    mWorld.mHitNormal = CSVector(0, -4096, 0);
    CGekmanGlob::ProbeFloor(CVector());
    // It starts at rest, so the fall comes from gravity alone: 0x39c8 is 14792, or about 3.6 units
    // more speed at each update.
    auto* p = new CGekmanDroplet(CVector(), CVector(0, 0, 0), &GekmanFloorLine, true);
    EXPECT_EQ(p->mHasFloor, 1);
    EXPECT_EQ(p->mFloorY, 20 * U);
    int32_t updates = 0;
    while (!p->mDead && updates < 50) {
        const CVector before = p->mEnd0;
        const int32_t vy = p->mVel.y;
        p->Update();
        ++updates;
        if (!p->mDead) {
            EXPECT_EQ(p->mEnd1, before);
            EXPECT_EQ(p->mVel.y, vy + 0x39c8);
        }
    }
    ASSERT_EQ(p->mDead, 1);
    auto* pSplash = static_cast<CGekmanSplash*>(QuadBitList);
    ASSERT_NE(pSplash, nullptr);
    EXPECT_EQ(pSplash->mType, 37);
    EXPECT_EQ(pSplash->mCentre, CVector(0, 20 * U, 0));
    EXPECT_GE(pSplash->mTargetSize, 10);
    EXPECT_LE(pSplash->mTargetSize, 19);
    // Growth closes half the remaining gap, rounded down. A target of 15 starts at 7 because the
    // constructor already runs one update.
    EXPECT_EQ(pSplash->mSize, pSplash->mTargetSize >> 1) << "one update at once";
    EXPECT_EQ(pSplash->mColour, 64u << 8);
}

TEST_F(GekmanGlobTest, ASplashGrowsThenFadesAway) {
    auto* p = new CGekmanSplash(CVector(0, 0, 0), CSVector(0, -4096, 0));
    int32_t size = p->mTargetSize >> 1;
    for (int32_t age = 2; age <= 10; ++age) {
        p->Update();
        // For a target of 15 the sizes go 7, 11, 13, 14 and then stay at 14, since half of a gap
        // of 1 shifts to 0.
        size += (p->mTargetSize - size) >> 1;
        EXPECT_EQ(p->mSize, size);
        EXPECT_EQ(p->mColour, 64u << 8) << age;
    }
    // From the eleventh update the green drops by 10 from 64. After 4 another step would go below
    // zero, so the splash dies instead: 1 + 9 + 6 + 1 = 17 updates.
    const uint32_t greens[] = {54, 44, 34, 24, 14, 4};
    for (uint32_t g : greens) {
        p->Update();
        EXPECT_EQ(p->mColour, g << 8);
        EXPECT_EQ(p->mDead, 0);
    }
    p->Update();
    EXPECT_EQ(p->mDead, 1) << "about 17 updates after it appeared";
    // The corners span the grown size about the centre.
    const CVector a = p->mAxisA * p->mSize, b = p->mAxisB * p->mSize;
    // mPos and corner 2 are opposite corners, so the centre lies midway between them.
    EXPECT_EQ(p->mPos, p->mCentre - a - b);
    EXPECT_EQ(p->mCorner[2], p->mCentre + a + b);
}

}  // namespace
