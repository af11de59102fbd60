// The police helicopter: the module's slots and unload, creation, the path ids of its script points,
// the height modes, the burst across the hero, strafing a chain, the launch hooks and the trigger
// commands' operations.
#include "chopper_fixture.h"

#include "core/modules/module.h"
#include "core/util/utils.h"
#include "tests/fixtures/part_list.h"

namespace {

TEST_F(ChopperTest, TheModuleFillsItsSlots) {
    Module_Load("chopper", 1);
    ASSERT_NE(LoadedModules, nullptr);
    EXPECT_EQ(LoadedModules->mpUnload, Chopper_DeleteAll);
    EXPECT_EQ(LoadedModules->mpUser[0], Chopper_Create);
    EXPECT_EQ(LoadedModules->mpUser[1], Chopper_CreateSearchlight);
    EXPECT_EQ(LoadedModules->mpUser[2], Chopper_CreateSniperTarget);
    Module_Unload("chopper");
}

TEST_F(ChopperTest, AHelicopterIsBuiltFromItsNode) {
    CChopper* p = MakeChopper(CVector(100, -2000, 300));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(BaddyList, p);
    EXPECT_EQ(p->mType, BADDYCHOPPER);
    EXPECT_EQ(p->mPos, CVector(100 * U, -2000 * U, 300 * U));
    EXPECT_EQ(p->mFlightPos, p->mPos);
    EXPECT_EQ(p->mTargetPos, p->mPos);
    EXPECT_EQ(p->mAngles.y, 2048);
    EXPECT_EQ(p->mBaseAngle, 2048);
    EXPECT_EQ(p->mTargetYaw, 2048);
    EXPECT_EQ(p->mMayFire, 1);
    EXPECT_EQ(p->mLaunchHook, 2);
    EXPECT_EQ(p->mScriptNode, 50);
    EXPECT_EQ(p->mRadius, 0);
    EXPECT_EQ(p->mState, CHOPPER_START);
    EXPECT_NE(p->mFlags & CBody::BODYFLAG_POSED, 0);
    EXPECT_EQ(p->mVelDecay.x, 3);
    Step(p);
    EXPECT_EQ(p->mSpeed, 45);
    EXPECT_EQ(p->mState, CHOPPER_WAY_POINTS);
    // The body at the root, the rotors and the gun's yaw under it, the gun's pitch naming its own part.
    using E = std::pair<int32_t, int32_t>;
    EXPECT_EQ(Fix_PartListEntries(p->mpHierarchy), (std::vector<E>{{0, -1}, {2, 0}, {1, 0}, {3, 0}, {4, 4}}));
}

// The unload deletes the missiles too: one left behind would run code the unload has taken away.
TEST_F(ChopperTest, TheUnloadDeletesEveryObjectOfTheModule) {
    PutScriptPoint(60, {}, CVector(0, -1000, 0), 0);
    CChopper* p = MakeChopper(CVector(0, -2000, 0));
    ASSERT_NE(p, nullptr);
    p->FireMissleAtWayPoint(60);
    PutObject(61, SEARCHLIGHT, {}, CVector());
    new CSearchlight(61);
    new CSniperTarget(61);
    Chopper_DeleteAll();
    for (CItem* q = BaddyList; q; q = q->Next())
        EXPECT_NE(q->mType, CHOPPERTARGET);
    EXPECT_EQ(BaddyList, nullptr);
    EXPECT_EQ(ControlBaddyList, nullptr);
}

TEST_F(ChopperTest, EachPathIdActsOnArrivalOrDeparture) {
    struct SRow {
        int32_t id;
        uint32_t flags;  // the face bits after leaving the point
        int32_t speed;
        int32_t state;  // after arriving
    };
    const SRow rows[] = {
        {1, CChopper::FLAG_FACE_POINT, 30, CHOPPER_WAY_POINTS}, {2, 0, 30, CHOPPER_WAY_POINTS},
        {3, CChopper::FLAG_FACE_HERO, 30, CHOPPER_WAY_POINTS},
        {4, CChopper::FLAG_FACE_POINT, 65, CHOPPER_WAY_POINTS},
        {5, CChopper::FLAG_FACE_POINT, 45, CHOPPER_WAY_POINTS},
        {6, CChopper::FLAG_FACE_POINT, 20, CHOPPER_WAY_POINTS},
        {7, CChopper::FLAG_FACE_POINT, 30, CHOPPER_WAIT},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.id);
        PutScriptPoint(10, {11}, CVector(0, -1000, 0), row.id);
        PutScriptPoint(11, {}, CVector(5000, -1000, 0));
        CChopper* p = MakeChopper(CVector(0, -1000, 0));
        p->mBaddyFlags |= CChopper::FLAG_FACE_POINT;
        if (row.id == 1 || row.id == 3) p->mBaddyFlags &= ~CChopper::FLAG_FACE_POINT;
        p->mScriptNode = 10;
        p->mState = CHOPPER_WAY_POINTS;
        p->mSubState = 0;
        p->mSpeed = 30;
        Step(p);  // leaves at once: the helicopter is already there
        EXPECT_EQ(p->mBaddyFlags & (CChopper::FLAG_FACE_POINT | CChopper::FLAG_FACE_HERO), row.flags);
        EXPECT_EQ(p->mSpeed, row.speed);
        EXPECT_EQ(p->mState, row.state);
        if (row.state == CHOPPER_WAY_POINTS) {
            EXPECT_EQ(p->mScriptNode, 11);
        }
        EXPECT_EQ(p->mHeightMode, 5);
        delete p;
    }
}

TEST_F(ChopperTest, AnId7PointWaitsForTheContinueCommand) {
    PutScriptPoint(10, {11}, CVector(0, -1000, 0), 7);
    PutScriptPoint(11, {}, CVector(5000, -1000, 0));
    CChopper* p = MakeChopper(CVector(0, -1000, 0));
    p->mScriptNode = 10;
    p->mState = CHOPPER_WAY_POINTS;
    p->mSpeed = 30;
    Step(p, 20);
    EXPECT_EQ(p->mState, CHOPPER_WAIT);
    EXPECT_EQ(p->mScriptNode, 10);
    Chopper_Continue(p);
    Step(p);
    EXPECT_EQ(p->mBaddyFlags & CChopper::FLAG_CONTINUE, 0u);
    EXPECT_EQ(p->mState, CHOPPER_WAY_POINTS);
    EXPECT_EQ(p->mScriptNode, 11);
    EXPECT_EQ(p->mSubState, 0);
}

TEST_F(ChopperTest, APathWithoutLinksEndsInCirclingTheHero) {
    PutScriptPoint(10, {}, CVector(0, -1000, 0));
    CChopper* p = MakeChopper(CVector(0, -1000, 0));
    p->mScriptNode = 10;
    p->mState = CHOPPER_WAY_POINTS;
    p->mSpeed = 30;
    Step(p);
    EXPECT_EQ(p->mState, CHOPPER_CIRCLE);
    Step(p);
    EXPECT_EQ(p->mSubState, 1);
    EXPECT_EQ(p->mHeightMode, 4) << "a leg starts rising";
    // mMinHeight 0: the circling height never lies below world height 0.
    EXPECT_LE(p->mCircleAltitude, 0);
    EXPECT_GE(p->mCircleRadius, 775);
    EXPECT_LT(p->mCircleRadius, 825);
}

TEST_F(ChopperTest, TheHeightModesMoveTheBody) {
    struct SRow {
        int32_t mode, amplitude, phase, offset;  // offset: the item's y - base before
        int32_t wantMode, wantAmplitude, wantPhase, wantOffset;
    };
    const int32_t A16 = 0x10000;
    const int32_t TOP = -16 * Math_Sin(1024);  // the bob's top, 16 units up
    const SRow rows[] = {
        {0, A16, 100, 5 * U, 0, A16, 100, 5 * U},
        {1, A16, 973, 0, 1, A16, 1024, TOP},                  // hover: y = base - A sin(phase)
        {1, 0, 0, 0, 1, 182, 51, 0},                              // the bob grows by at most 182
        {2, A16, 1024, 0, 2, A16, 1024, TOP / 2},                  // eases half the way to the bob
        {2, A16, 973, -16 * Math_Sin(973) + 0x2000, 1, A16, 1024, TOP},   // within 3 units: hover at once
        {3, 0, 0, 0, 3, 364, 0, -364},                            // climbs, snapping within 3 units
        {3, 0x20000, 0, 0, 3, 0x20000, 0, -0x10000},
        {4, A16, 0, 0, 3, A16 + 364, 1024, -(A16 + 364) / 2},     // starts the climb at phase 1024
        {5, A16, 0, 0, 5, A16, 0, A16 / 2},                       // settles half the way down
        {5, A16, 0, A16 - 0x1000, 2, A16, 3072, A16},             // there: back to the bob at 3072
        {6, A16, 0, 7, 6, A16, 0, 7},                             // unknown: nothing
    };
    CChopper* p = MakeChopper(CVector(0, -1000, 0));
    for (const SRow& row : rows) {
        SCOPED_TRACE(testing::Message() << "mode " << row.mode << " offset " << row.offset);
        p->mHeightMode = row.mode;
        p->mBobAmplitude = row.amplitude;
        p->mBobPhase = row.phase;
        p->mPos.y = p->mFlightPos.y + row.offset;
        p->UpdateHeight();
        EXPECT_EQ(p->mHeightMode, row.wantMode);
        EXPECT_EQ(p->mBobAmplitude, row.wantAmplitude);
        EXPECT_EQ(p->mBobPhase, row.wantPhase);
        EXPECT_EQ(p->mPos.y - p->mFlightPos.y, row.wantOffset);
    }
    EXPECT_TRUE(mCapture->Saw("Unknown height mode!"));
}

TEST_F(ChopperTest, ABurstOfLengthLFiresLPlusOneTracers) {
    for (int32_t length = 8; length <= 11; ++length) {
        SCOPED_TRACE(length);
        CChopper* p = MakeChopper(CVector(0, -1000, 0));
        p->StartBurst();
        p->mBurstLength = length;
        p->mBurstStep = (mpHero->mPos - p->mBurstStart) / (length >> 1);
        int32_t fired = 0;
        for (int32_t i = 0; i < 4 * (length + 3); ++i) {
            ++mWorld.mLevelFrameCount;
            if (p->mShootMode != CHOPPER_GUN_OFF) p->UpdateGun();
            fired = Tracers();
        }
        EXPECT_EQ(fired, length + 1);
        EXPECT_EQ(p->mShootMode, CHOPPER_GUN_OFF);
        delete p;
        Bit_DeleteAll();
    }
}

// Not on a wall: the sweep runs 200 units along the base angle turned by 800, through the floor below
// the hero, starting half a sweep before him.
TEST_F(ChopperTest, ABurstSweepsAcrossTheFloorBelowTheHero) {
    mWorld.mFloorY = 40 * U;
    mpHero->mPos = CVector(1000 * U, 0, 2000 * U);
    CChopper* p = MakeChopper(CVector(0, -1000, 0));
    p->mBaseAngle = 0;
    p->mTargetYaw = 100;
    p->StartBurst();
    CVector sweep;
    Vec_FromAngles(sweep, 200, CSVector(0, 800, 0));
    EXPECT_EQ(p->mBurstStart, CVector(1000 * U, 40 * U, 2000 * U) - sweep);
    EXPECT_GE(p->mBurstLength, 8);
    EXPECT_LE(p->mBurstLength, 11);
    EXPECT_EQ(p->mBurstStep, sweep / (p->mBurstLength >> 1));
    EXPECT_EQ(p->mShootMode, CHOPPER_GUN_BURST);
    EXPECT_EQ(p->mShots, 0);
}

TEST_F(ChopperTest, StrafingNNodesFires4NMinus1ShotsThenCircles) {
    for (int32_t n = 2; n <= 4; ++n) {
        SCOPED_TRACE(n);
        for (int32_t i = 0; i < n; ++i) {
            std::vector<uint16_t> links;
            if (i + 1 < n) links.push_back(uint16_t(21 + i));
            PutScriptPoint(20 + i, links, CVector(400 * i, 0, 3000), 0);
        }
        PutScriptPoint(30, {}, CVector(0, -1000, 0));
        CChopper* p = MakeChopper(CVector(0, -1000, 0));
        p->mSpeed = 45;
        p->FireMachineGunAtWayPoint(30, 20);
        EXPECT_EQ(p->mState, CHOPPER_STRAFE);
        EXPECT_EQ(p->mRegs[0], 20);
        int32_t shots = 0;
        for (int32_t i = 0; i < 200 && p->mState == CHOPPER_STRAFE; ++i) {
            Step(p);
            shots = Tracers();
        }
        EXPECT_EQ(p->mState, CHOPPER_CIRCLE);
        EXPECT_EQ(p->mShootMode, CHOPPER_GUN_OFF);
        EXPECT_EQ(shots, 4 * (n - 1));
        delete p;
        Bit_DeleteAll();
    }
}

TEST_F(ChopperTest, MissilesLeaveFromLaunchHooks2To9InTurn) {
    PutScriptPoint(60, {}, CVector(0, -1000, 0), 0);
    CChopper* p = MakeChopper(CVector(0, -2000, 0));
    std::vector<int32_t> hooks;
    for (int32_t i = 0; i < 10; ++i) {
        hooks.push_back(p->mLaunchHook);
        Chopper_FireMissleAtWayPoint(p, 60);
    }
    EXPECT_EQ(hooks, (std::vector<int32_t>{2, 3, 4, 5, 6, 7, 8, 9, 2, 3}));
    int32_t missiles = 0;
    for (CItem* q = BaddyList; q; q = q->Next())
        missiles += q->mType == CHOPPERTARGET;
    EXPECT_EQ(missiles, 10);
}

TEST_F(ChopperTest, TheTriggerOperationsSetTheirFields) {
    PutScriptPoint(40, {}, CVector(0, 123, 0));
    CChopper* p = MakeChopper(CVector(0, -2000, 0));
    Chopper_SetHeading(p, 1023);
    EXPECT_EQ(p->mBaseAngle, 1023);
    Chopper_FollowWayPoints(p, 40);
    EXPECT_NE(p->mBaddyFlags & CChopper::FLAG_FOLLOW, 0u);
    EXPECT_EQ(p->mScriptNode, 40);
    Chopper_SetVelocity(p, 65);
    EXPECT_EQ(p->mSpeed, 65);
    Chopper_SetMinHeight(p, -300 * U);
    EXPECT_EQ(p->mMinHeight, -300 * U);
    Chopper_SetFlag(p, 0, 0);
    EXPECT_EQ(p->mMayFire, 0);
    Chopper_SetFlag(p, 1, 1);
    EXPECT_EQ(p->mMayFire, 0);
    EXPECT_TRUE(mCapture->Saw("Bad param"));
    Chopper_FireMachineGunAtWayPoint(p, 40, 41);
    EXPECT_EQ(p->mTargetPos, CVector(0, 123 * U, 0));
    EXPECT_EQ(p->mRegs[0], 41);
    EXPECT_EQ(p->mState, CHOPPER_STRAFE);
    // On an object that is no helicopter the operations report and change nothing.
    auto* pOther = new CItem;
    pOther->mType = BADDYCHOPPER;
    Chopper_SetVelocity(pOther, 5);
    EXPECT_TRUE(mCapture->Saw("no chopper"));
    delete pOther;
}

TEST_F(ChopperTest, HitsTakeHealthAndChangeNothingElse) {
    CChopper* p = MakeChopper(CVector(0, -2000, 0));
    p->mHealth = 50;
    HITINFO hit;
    hit.mFlags = 0x04;
    hit.mDamage = 20;
    EXPECT_EQ(p->Hit(&hit), 0);
    EXPECT_EQ(p->mHealth, 30);
    hit.mFlags = 0;
    p->Hit(&hit);
    EXPECT_EQ(p->mHealth, 30);
}

// An aim point at x = 0 is a point like any other: the gun turns toward it.
TEST_F(ChopperTest, TheGunTurnsTowardAnAimPointAtXZero) {
    CChopper* p = MakeChopper(CVector(0, -1000, 0));
    p->mShootMode = CHOPPER_GUN_POINT;
    p->mGunTarget = p->mAimPoint = CVector(0, 0, 3000 * U);
    p->mHasAim = 1;
    Step(p);
    ASSERT_NE(p->mpParts, nullptr);
    CSVector angles;
    Math_AnglesToPoint(angles, p->mPos, CVector(0, 0, 3000 * U));
    EXPECT_EQ(p->mpParts[CHOPPER_GUN_PITCH].mRotation.x, angles.x);
    EXPECT_NE(p->mpParts[CHOPPER_GUN_PITCH].mRotation.x, 0);
}

TEST_F(ChopperTest, WithoutLeaveToFireTheHoverEndsAfter30Frames) {
    CChopper* p = MakeChopper(CVector(0, -1000, 0));
    p->mMayFire = 0;
    p->mState = CHOPPER_CIRCLE;
    p->mSubState = 2;
    p->mCounter = 0;
    Step(p, 30);
    EXPECT_EQ(p->mSubState, 2);
    Step(p);
    EXPECT_EQ(p->mSubState, 3);
    EXPECT_EQ(p->mShootMode, CHOPPER_GUN_OFF);
    Step(p);
    EXPECT_EQ(p->mSubState, 0);
}

}  // namespace
