// Manipulable objects from MANIPOB nodes: breaking at the first impact with debris, dust and one pulse,
// heavy objects, the blast of explosive ones, arcs, knocked enemies, refused node data, and the bomb.
#include <gtest/gtest.h>

#include <cstdlib>

#include "effects/bit.h"
#include "effects/fx.h"
#include "enemies/enemies.h"
#include "tests/world/props_fixture.h"
#include "world/camera.h"

namespace {
// Whether the level's camera was shaken: a shake sets its amplitudes.
bool Shaken() {
    const auto* pCam = static_cast<const CCamera*>(CameraList);
    return pCam && (pCam->mShakeAmplitude.x | pCam->mShakeAmplitude.y | pCam->mShakeAmplitude.z) != 0;
}
}  // namespace

namespace {
class ManipObTest : public CPropsTest {
protected:
    // Node 0: the object (linked to the command point 1), node 1: the command point.
    CManipOb* MakeFromNode(const ByteVec& data, int16_t type = CManipOb::TYPE) {
        STrgFile f;
        f.mNodes.push_back(Trg_Object(type, {1}, {OBJFLAG_ACTIVE}, {0, -1000, 0}, data));
        f.mNodes.push_back(Trg_CommandPoint({}, 0x99, STrgList()));
        if (!Load(f)) return nullptr;
        return static_cast<CManipOb*>(Trig_CreateObject(0));
    }
    static std::vector<CItem*> Debris() {
        std::vector<CItem*> out;
        for (CItem* p = BaddyList; p; p = p->Next())
            if (p->mType == CManipOb::TYPE) out.push_back(p);
        return out;
    }
};
}  // namespace

TEST_F(ManipObTest, AThrownCrateBreaksOnTheFloorIntoSixPiecesAndPulsesOnce) {
    CManipOb* p = MakeFromNode(Props_ManipData({0xA1, 0xA2}, 0));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(EnvironmentalObjectList, p);
    EXPECT_EQ(p->mPos, CVector(0, -1000 * UNIT, 0));
    EXPECT_EQ(p->mCarryOffset, 40);
    EXPECT_EQ(p->mDebrisCount, 2);
    EXPECT_TRUE(p->mFlags & CBody::BODYFLAG_ENVIRONMENT);
    p->Grab();
    EXPECT_EQ(PulsesOf(1), 1);
    p->Throw(CVector(6 * UNIT, 0, 8 * UNIT));
    mFakes.mLineHits = 1;
    mFakes.mHitPoint = CVector(0, -900 * UNIT, 0);
    mFakes.mHitNormal = CSVector(0, -4096, 0);
    Frame(&EnvironmentalObjectList);
    EXPECT_TRUE(p->IsDead());
    ASSERT_EQ(mFakes.mPositional.size(), 1u);
    EXPECT_EQ(mFakes.mPositional[0].first, 27);  // the light break
    const std::vector<CItem*> pieces = Debris();
    ASSERT_EQ(pieces.size(), 6u);
    for (CItem* d : pieces) {
        // The vertical speed reversed; the horizontal half the object's, in a ring.
        EXPECT_EQ(d->mVel.y, -p->mVel.y);
        const int32_t h = (std::abs(d->mVel.x) + std::abs(d->mVel.z)) >> 12;
        EXPECT_GE(h, 4);
        EXPECT_LE(h, 8);
    }
    int32_t puffs = 0;
    for (CBit* b = FlatBitList; b; b = b->mpNext)
        puffs += dynamic_cast<CDustPuff*>(b) != nullptr;
    EXPECT_EQ(puffs, 24) << "a dust cloud of 24 puffs";
    // Broken again by a hit: no second pulse.
    HITINFO hit;
    p->Hit(&hit);
    EXPECT_EQ(PulsesOf(1), 1);
}

TEST_F(ManipObTest, HeavyObjectsShrugOffHitsWithBit2AndDroppedOnesLoseTheirWeight) {
    struct SRow {
        uint16_t nodeFlags;
        uint8_t hitFlags;
        bool broken;
    };
    const SRow rows[] = {{1, 14, false}, {0, 14, true}, {1, 4, true}};
    for (const SRow& row : rows) {
        CManipOb* p = MakeFromNode(Props_ManipData({}, row.nodeFlags));
        ASSERT_NE(p, nullptr);
        HITINFO hit;
        hit.mFlags = row.hitFlags;
        EXPECT_EQ(p->Hit(&hit), 1);
        EXPECT_EQ(p->IsDead(), row.broken) << row.nodeFlags << " " << int(row.hitFlags);
        delete p;
        Trig_ClearCommandPoints();
        Trig_FreeTriggerFile();
    }
    // A dropped heavy object is light: the light sound and no camera shake at its impact.
    new CCamera(nullptr);
    mFakes.mPositional.clear();
    CManipOb* p = MakeFromNode(Props_ManipData({}, 1));
    p->Drop(CVector(0, UNIT, 0));
    mFakes.mLineHits = 1;
    mFakes.mHitNormal = CSVector(0, -4096, 0);
    Frame(&EnvironmentalObjectList);
    ASSERT_EQ(mFakes.mPositional.size(), 1u);
    EXPECT_EQ(mFakes.mPositional[0].first, 27);
    EXPECT_FALSE(Shaken());
    // A heavy one thrown shakes the camera at its first impact and sounds heavy; a level break sound wins.
    CManipOb* q = MakeFromNode(Props_ManipData({}, 1, 5));
    q->Throw(CVector(0, UNIT, 0));
    mFakes.mLineHits = 1;
    Frame(&EnvironmentalObjectList);
    EXPECT_TRUE(Shaken());
    EXPECT_EQ(mFakes.mPositional.back().first, 0x8005);
    EXPECT_EQ(q->mImpacts, 1);
}

TEST_F(ManipObTest, AnExplosiveObjectHurtsLessTowardTheEdgeOfItsBlast) {
    // Full strength at the centre, falling to nothing at 1024 units.
    const struct {
        int32_t d;
        int32_t hits;
        int16_t damage;
    } rows[] = {{0, 1, 30}, {512, 1, 15}, {1023, 1, 0}, {1024, 0, 0}};
    for (const auto& row : rows) {
        mpHero->mHits.clear();
        CManipOb* p = MakeFromNode(Props_ManipData({}, 2));
        ASSERT_NE(p, nullptr);
        mpHero->mPos = p->mPos + CVector(row.d * UNIT, 0, 0);
        p->Break();
        ASSERT_EQ(int32_t(mpHero->mHits.size()), row.hits) << row.d;
        if (row.hits) {
            EXPECT_EQ(mpHero->mHits[0].mFlags, 12);
            EXPECT_EQ(mpHero->mHits[0].mDamage, row.damage) << row.d;
            if (row.d) {
                EXPECT_EQ(mpHero->mHits[0].mDirection, CVector(4096, 0, 0));
            }
        }
        delete p;
        Trig_ClearCommandPoints();
        Trig_FreeTriggerFile();
    }
    size_t parts = 0;
    for (CItem* p = BulletList; p; p = p->Next())
        parts += dynamic_cast<CBigExplosionPart*>(p) != nullptr;
    EXPECT_EQ(parts, 4u * 9u) << "a big explosion of nine parts at each break";
}

TEST_F(ManipObTest, AThrownObjectKnocksDownAListedEnemyOnItsWay) {
    CManipOb* p = MakeFromNode(Props_ManipData({}, 0));
    struct CTarget : CItem {
        int32_t Hit(HITINFO* pHit) override {
            mHit = *pHit;
            return 1;
        }
        HITINFO mHit;
    };
    auto* pThug = new CTarget;
    pThug->mType = 304;
    pThug->AddToList(&BaddyList);
    mFakes.mpOnLine = pThug;
    p->Throw(CVector(0, 0, 20 * UNIT));
    Frame(&EnvironmentalObjectList);
    EXPECT_TRUE(p->IsDead());
    EXPECT_EQ(pThug->mHit.mFlags, 30);
    EXPECT_EQ(pThug->mHit.mKind, 23);
    EXPECT_EQ(pThug->mHit.mDamage, 50);
    EXPECT_EQ(pThug->mHit.mSlideSpeed, 350);
    EXPECT_EQ(pThug->mHit.mSlideFrames, 8);
    EXPECT_EQ(pThug->mHit.mDirection.y, 0);
    EXPECT_EQ(mFakes.mLineChecks, 0);
}

TEST_F(ManipObTest, ThrowAlongPathNeedsTwoPointsAndFollowsItsArc) {
    CManipOb* p = MakeFromNode(Props_ManipData({}, 0));
    p->ThrowAlongPath(CVector(100 * UNIT, -1000 * UNIT, 0), 1);
    EXPECT_TRUE(mCapture->Saw("ThrowAlongPath needs at least two path points"));
    EXPECT_EQ(p->mpPath, nullptr);
    EXPECT_FALSE(p->mManipFlags & CManipOb::MANIPFLAG_MOVING);
    p->ThrowAlongPath(CVector(100 * UNIT, -1000 * UNIT, 0), 5);
    ASSERT_NE(p->mpPath, nullptr);
    EXPECT_EQ(p->mpPath[0], CVector(20 * UNIT, -1000 * UNIT, 0));
    // The top of the arc lies 256 units above the line (sine 1.0 << 8), at a smaller y.
    EXPECT_EQ(p->mpPath[2].y, -1000 * UNIT - (Math_Sin(1024) << 8));
    EXPECT_NEAR(p->mpPath[2].y, -1256 * UNIT, UNIT);
    EXPECT_LT(p->mpPath[1].y, -1000 * UNIT);
    EXPECT_EQ(p->mpPath[4], CVector(100 * UNIT, -1000 * UNIT - (Math_Sin(2048) << 8), 0));
    // Past the end it flies on along the last step.
    const CVector last = p->mpPath[4], step = p->mpPath[4] - p->mpPath[3];
    for (int i = 0; i < 10 && p->mpPath; ++i)
        Frame(&EnvironmentalObjectList);
    EXPECT_EQ(p->mVel, step);
    EXPECT_EQ((p->mPos.x - last.x) % step.x, 0);
}

TEST_F(ManipObTest, NodeDataThatRunsPastTheNodeIsRefused) {
    ByteVec data = Props_ManipData({0xA1}, 0);
    data.resize(data.size() - 3);  // the break sound cut off
    EXPECT_EQ(MakeFromNode(data), nullptr);
    EXPECT_TRUE(mCapture->Saw("MANIPOB data of node 0 runs past the node"));
    EXPECT_EQ(EnvironmentalObjectList, nullptr);
    // A debris list without its 0 word runs to the node's end.
    ByteVec open = Props_AfterRotation({0, 0, 0});
    for (int i = 0; i < 4; ++i)
        Fix_PutU32(open, 0xAAAA);
    EXPECT_EQ(MakeFromNode(open, CL1a3Bomb::TYPE), nullptr);
}

TEST_F(ManipObTest, TheBombCountsDownFasterOnceLandedAndSignalsOnceAtZero) {
    CL1a3Bomb* p = static_cast<CL1a3Bomb*>(MakeFromNode(Props_ManipData({}, 0), CL1a3Bomb::TYPE));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->mType, CL1a3Bomb::TYPE);
    new CCamera(nullptr);
    p->mSignals |= 1;
    Frame(&EnvironmentalObjectList);
    EXPECT_EQ(p->mStarted, 1);
    EXPECT_EQ(CountdownTicks, 7260u);
    EXPECT_EQ(CountdownRunning, 1);
    EXPECT_EQ(CountdownRate, 4096);
    // Thrown onto a floor: it lands once, the countdown doubles its rate. The hero's axes are cleared, so
    // the throw is the plain drop.
    mpHero->mUp = CVector();
    mpHero->mForward = CVector();
    p->Break();
    mFakes.mFloor = true;
    mFakes.mFloorY = p->mPos.y + 50 * UNIT;
    Frame(&EnvironmentalObjectList);
    EXPECT_EQ(p->mLanded, 1);
    EXPECT_EQ(CountdownRate, 8192);
    EXPECT_EQ(p->mPos.y, mFakes.mFloorY - 72 * UNIT);
    EXPECT_TRUE(Shaken());
    ASSERT_FALSE(mFakes.mPositional.empty());
    EXPECT_EQ(mFakes.mPositional[0].first, 33180);
    // 7260 ticks at rate 8192 last 3630 ticks of the HUD's stepping.
    EXPECT_EQ((7260u * 4096u) / 8192u, 3630u);
    // At zero it signals its links once; a kill pulses them once and leaves it in the world.
    CountdownTicks = 0;
    Frame(&EnvironmentalObjectList);
    Frame(&EnvironmentalObjectList);
    EXPECT_EQ(p->mExpired, 1);
    p->Kill();
    p->Kill();
    EXPECT_EQ(PulsesOf(1), 1);
    EXPECT_FALSE(p->IsDead());
    EXPECT_EQ(CountdownRunning, 0);
}

TEST_F(ManipObTest, AGrabbedBombPulsesAgainWhenKilled) {
    CL1a3Bomb* p = static_cast<CL1a3Bomb*>(MakeFromNode(Props_ManipData({}, 0), CL1a3Bomb::TYPE));
    ASSERT_NE(p, nullptr);
    p->Grab();
    EXPECT_EQ(PulsesOf(1), 1);
    p->Kill();
    EXPECT_EQ(PulsesOf(1), 2);
    p->Kill();
    EXPECT_EQ(PulsesOf(1), 2) << "the kill pulses once";
    EXPECT_FALSE(p->IsDead());
}

TEST_F(ManipObTest, TheBombStartsWithLessTimeOnHardAndStopsRollingWhenSlow) {
    Difficulty = 3;
    CL1a3Bomb* p = static_cast<CL1a3Bomb*>(MakeFromNode(Props_ManipData({}, 0), CL1a3Bomb::TYPE));
    p->mSignals |= 1;
    Frame(&EnvironmentalObjectList);
    EXPECT_EQ(CountdownTicks, 4260u);
    // On the floor, slower than 2 units a frame on both axes: it stops.
    p->CManipOb::Throw(CVector(UNIT, 0, UNIT));
    p->mAccel = CVector();
    mFakes.mFloor = true;
    mFakes.mFloorY = p->mPos.y + 72 * UNIT;
    Frame(&EnvironmentalObjectList, 1);
    EXPECT_FALSE(p->mManipFlags & CManipOb::MANIPFLAG_MOVING);
    EXPECT_EQ(p->mVel.x, 0);
    // In the rolling area it keeps rolling along x.
    p->mPos = CVector(-3000 * UNIT, mFakes.mFloorY - 72 * UNIT, 2000 * UNIT);
    p->CManipOb::Throw(CVector(0, 0, 0));
    p->mAccel = CVector();
    Frame(&EnvironmentalObjectList, 1);
    EXPECT_TRUE(p->mManipFlags & CManipOb::MANIPFLAG_MOVING);
    EXPECT_EQ(p->mVel.x, -2 * UNIT);
}
