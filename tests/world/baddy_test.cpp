// The baddy base on a flat synthetic world: turning, motion, ground, falling, death, state tables,
// messages and the melee test.
#include <gtest/gtest.h>

#include "tests/fixtures/trg_writer.h"
#include "tests/world/baddy_fixture.h"
#include "world/base/message.h"
#include "world/trig.h"

namespace {

TEST_F(BaddyWorldTest, TurnTowardEasesInAndWrapsTheShortWay) {
    CBaddy* p = MakeBaddy();
    struct SRow {
        int32_t from, to, rate;
        std::vector<int32_t> yaws;  // after each call
    };
    const SRow rows[] = {
        {0, 1000, 128, {500, 750, 875, 937, 968, 984, 992, 996, 998, 999, 1000}},
        {4000, 100, 256, {100}},
        {100, 4000, 128, {2}},
        {300, 300, 128, {300}},
    };
    for (const SRow& r : rows) {
        p->mAngles.y = int16_t(r.from);
        p->mSpin.y = 5;
        for (int32_t yaw : r.yaws) {
            p->TurnToward(r.to, r.rate);
            EXPECT_EQ(p->mAngles.y, yaw) << r.from << " -> " << r.to;
        }
    }
    p->mAngles.y = 4000;
    p->mSpin.y = 5;
    EXPECT_EQ(p->TurnToward(100, 128), 98);  // +196 the short way, half of it turned
    EXPECT_EQ(p->mSpin.y, 5);
    EXPECT_EQ(p->TurnToward(4098 & 0xfff, 0), 0);  // rate 0 snaps: nothing is left to ease
}

TEST_F(BaddyWorldTest, OwnFrameMotionAcceleratesAlongTheFacing) {
    CBaddy* p = MakeBaddy();
    p->mBaddyFlags |= CBaddy::BADDYFLAG_LOCAL_MOTION;
    p->mAccel.z = 4096;  // one unit per tick per frame, forward
    p->ApplyMotion(false);
    EXPECT_EQ(p->mLocalVel.z, 4096);
    // Yaw 0: local +z is world +z; two ticks of one unit.
    EXPECT_EQ(p->mPos, CVector(0, 0, 2 * 4096));
    p->mAngles.y = 1024;  // a quarter turn
    p->ApplyMotion(false);
    EXPECT_EQ(p->mLocalVel.z, 8192);
    EXPECT_NEAR(p->mPos.x, 2 * 8192, 256);  // the rotation works at 6 bits less
    EXPECT_EQ(p->mMotionReport, 0u);
    // Limited motion spends the step budget.
    p->mCounter = 1;
    const CVector before = p->mPos;
    p->ApplyMotion(true);
    EXPECT_EQ(p->mCounter, 0);
    EXPECT_NEAR(p->mPos.x - before.x, 12288, 256);
}

TEST_F(BaddyWorldTest, WorldMotionDampsAndSnapsSmallVelocities) {
    CBaddy* p = MakeBaddy();
    p->mVel = CVector(8192, 0, 3000);
    p->mSpin = CSVector(0, 40, 0);
    p->ApplyMotion(false);
    // 8192 - 4096 = 4096 moves two ticks; 3000 damped to 1500 snaps to 0.
    EXPECT_EQ(p->mPos, CVector(8192, 0, 0));
    EXPECT_EQ(p->mAngles.y, 80);
    EXPECT_EQ(p->mSpin.y, 20);
}

TEST_F(BaddyWorldTest, FollowGroundEasesDownOntoTheFloorAndFallsWithoutOne) {
    CBaddy* p = MakeBaddy(CVector(0, -(40 << 12), 0));
    p->mFootOffset = 10;  // feet 10 units below the origin: stands at y = -10 units
    int32_t r = p->FollowGround(1, 100, 100);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(p->mGroundY, 0);
    EXPECT_EQ(p->mGroundInterval, 30);
    EXPECT_EQ(p->mPos.y, -(40 << 12) + ((30 << 12) >> 2));
    int32_t calls = 1;
    while (r == 1 && calls < 20) {
        r = p->FollowGround(0, 100, 100);
        ++calls;
    }
    EXPECT_EQ(r, 2);
    EXPECT_EQ(p->mPos.y, -(10 << 12));
    EXPECT_LT(calls, 20);

    p->mBaddyFlags |= CBaddy::BADDYFLAG_NO_GROUND;
    EXPECT_EQ(p->FollowGround(1, 100, 100), 1);
    p->mBaddyFlags = 0;
    mWorld.mFloor = false;
    EXPECT_EQ(p->FollowGround(1, 100, 100), 0);

    // The falling check: a floor 200 units down starts a fall toward it; none at all stops falling.
    mWorld.mFloor = true;
    mWorld.mFloorY = 200 << 12;
    p->mPos.y = 0;
    EXPECT_EQ(p->CheckGroundBelow(10, 4096), (190 << 12));
    EXPECT_TRUE(p->mBaddyFlags & CBaddy::BADDYFLAG_FALLING);
    EXPECT_EQ(p->mFallLimit, 190 << 12);
    mWorld.mFloor = false;
    EXPECT_EQ(p->CheckGroundBelow(10, 4096), -1);
    EXPECT_FALSE(p->mBaddyFlags & CBaddy::BADDYFLAG_FALLING);
}

TEST_F(BaddyWorldTest, DieFadesOutOverFortyFramesThenReportsDone) {
    CBaddy* p = MakeBaddy();
    EXPECT_EQ(p->Die(1), 0);
    EXPECT_TRUE(p->mFlags & CBody::BODYFLAG_TINTED);
    EXPECT_EQ(p->mColour, 0x404040u);
    for (int32_t i = 0; i < 40; ++i) {
        ASSERT_EQ(p->Die(2), 0) << i;
        const uint32_t grey = uint32_t(((40 - (i + 1)) * 6553) >> 12);
        EXPECT_EQ(p->mColour, grey | grey << 8 | grey << 16);
    }
    EXPECT_EQ(p->mColour, 0u);
    EXPECT_EQ(p->Die(2), 1);
    EXPECT_FALSE(p->IsDead());
    EXPECT_EQ(p->Die(0), 0);
    EXPECT_TRUE(p->IsDead());
    EXPECT_TRUE(p->mFlags & CBody::BODYFLAG_HIDDEN);
    EXPECT_EQ(p->Die(7), 0);  // dead already: nothing, not even a report
    EXPECT_FALSE(mCapture->Saw("Unknown die state."));
    CBaddy* q = MakeBaddy();
    q->Die(7);
    EXPECT_TRUE(mCapture->Saw("Unknown die state."));
}

TEST_F(BaddyWorldTest, DieWithANodePulsesItsLinksOnce) {
    mWorld.mNodes[4] = Asm_ScriptNode(1000, {5, 6}, CVector(), CScriptAsm("C_END"));
    // The trigger file holds the same node 4, linked to two command points that count their pulses.
    STrgFile f;
    for (int i = 0; i < 4; ++i)
        f.mNodes.push_back(Trg_Point({}, {0, 0, 0}));
    f.mNodes.push_back(Trg_Point({5, 6}, {0, 0, 0}, 1000));
    f.mNodes.push_back(Trg_CommandPoint({}, 0x51, STrgList()));
    f.mNodes.push_back(Trg_CommandPoint({}, 0x52, STrgList()));
    ASSERT_TRUE(Trig_LoadTriggerImage("baddy.trg", Trg_WriteFile(f)));
    CBaddy* p = MakeBaddy();
    p->mNode = 4;
    p->Die(1);
    p->Die(0);
    int32_t points = 0;
    for (const SCommandPoint* c = CommandPointList; c; c = c->mpNext, ++points)
        EXPECT_EQ(c->mPulseCount, 1) << c->mNode;
    EXPECT_EQ(points, 2);
    EXPECT_EQ(p->mNodePulsed, 1);
    // The command points live on this test's heap: clear them before it goes.
    Trig_ClearCommandPoints();
    Trig_FreeTriggerFile();
}

TEST_F(BaddyWorldTest, StateTableCacheAnswersMissesAndIsKeptPerTable) {
    CBaddy* p = MakeBaddy();
    const uint16_t longTable[] = {1, 10, 2, 20, 3, 30, 4, 40};
    const uint16_t shortTable[] = {4, 44};
    p->mState = 3;
    EXPECT_EQ(p->LookupStateTable(longTable, 4), 30);
    EXPECT_EQ(p->mStateCache, 2);
    EXPECT_EQ(p->LookupStateTable(longTable, 4), 30);
    // Another table of fewer entries: the index cached for the first table is not used on it.
    EXPECT_EQ(p->LookupStateTable(shortTable, 1), 0);
    p->mState = 9;
    EXPECT_EQ(p->LookupStateTable(shortTable, 1), 0);
    EXPECT_EQ(p->mStateCache, -9);
    EXPECT_EQ(p->LookupStateTable(shortTable, 1), 0);
    p->mState = 4;
    EXPECT_EQ(p->LookupStateTable(shortTable, 1), 44);
    // A miss cached for one table does not hide the state in another.
    p->mState = 2;
    EXPECT_EQ(p->LookupStateTable(shortTable, 1), 0);
    EXPECT_EQ(p->LookupStateTable(longTable, 4), 20);
}

TEST_F(BaddyWorldTest, MeleeHitHurtsTheHeroAndReportsAKill) {
    struct CKiller : CBaddy {
        void KilledPlayer() override { ++mKills; }
        void CreateSplat(const CVector&, int32_t) override { ++mSplats; }
        int32_t mKills = 0, mSplats = 0;
    };
    struct CHero : CPlayer {
        int32_t Hit(HITINFO* pHit) override {
            mLast = *pHit;
            mHealth = int16_t(mHealth - pHit->mDamage);
            return 1;
        }
        HITINFO mLast;
    };
    delete mpHero;
    auto* pHero = new CHero();
    pHero->mHealth = 15;
    pHero->mPos = CVector(0, 0, 100 << 12);
    auto* p = new CKiller();
    p->AddToList(&BaddyList);
    p->mMeleeDamage = 10;
    CVector buffer[2];
    const uint32_t mask = (1u << 3) | (1u << 7);
    mWorld.mPartPos[3] = CVector(1, 2, 3);
    EXPECT_EQ(p->MeleeTest(mask, buffer, 0, 0), 0);  // the first call only takes the positions
    EXPECT_EQ(buffer[0], CVector(1, 2, 3));
    EXPECT_EQ(mWorld.mSegmentTests, 0);
    mWorld.mSegmentHits = 1;
    mWorld.mHitPart = 9;
    EXPECT_EQ(p->MeleeTest(mask, buffer, 1, 0), 1);
    EXPECT_EQ(pHero->mLast.mFlags, 15);
    EXPECT_EQ(pHero->mLast.mKind, 8);
    EXPECT_EQ(pHero->mLast.mPart, 9);
    EXPECT_EQ(pHero->mLast.mDamage, 10);
    EXPECT_EQ(pHero->mLast.mDirection, CVector(0, 0, 4096));
    EXPECT_EQ(p->mSplats, 1);
    EXPECT_EQ(p->mKills, 0);
    mWorld.mSegmentHits = 1;
    EXPECT_EQ(p->MeleeTest(mask, buffer, 1, 1), 1);  // kept: the hero is not hurt
    EXPECT_EQ(pHero->mHealth, 5);
    mWorld.mSegmentHits = 1;
    EXPECT_EQ(p->MeleeTest(mask, buffer, 1, 0), 1);
    EXPECT_EQ(p->mKills, 1);
    WebDomeCount = 1;
    mWorld.mSegmentHits = 1;
    EXPECT_EQ(p->MeleeTest(mask, buffer, 1, 0), 0);
    WebDomeCount = 0;
}

TEST_F(BaddyWorldTest, MessagesToItselfAndBroadcastAlarms) {
    CBaddy* p = MakeBaddy();
    p->mHealth = 10;
    EXPECT_EQ(p->SendHitMessage(), 1);
    ASSERT_NE(p->mpMessages, nullptr);
    EXPECT_EQ(p->mpMessages->mType, MESSAGE_HIT);
    p->mBaddyFlags |= CBaddy::BADDYFLAG_HIT_IMMUNE;
    EXPECT_EQ(p->SendHitMessage(), 0);
    EXPECT_EQ(p->SendWebMessage(), 1);
    p->mBaddyFlags |= CBaddy::BADDYFLAG_WEB_IMMUNE;
    EXPECT_EQ(p->SendWebMessage(), 0);

    CBaddy* pNear = MakeBaddy(CVector(100 << 12, 0, 0));
    CBaddy* pHigh = MakeBaddy(CVector(100 << 12, -(400 << 12), 0));
    CBaddy* pFar = MakeBaddy(CVector(3000 << 12, 0, 0));
    Baddy_BroadcastMessage(CVector(), 1000);
    ASSERT_NE(pNear->mpMessages, nullptr);
    EXPECT_EQ(pNear->mpMessages->mType, MESSAGE_ALARM);
    EXPECT_EQ(pHigh->mpMessages, nullptr);
    EXPECT_EQ(pFar->mpMessages, nullptr);
    EXPECT_EQ(Baddy_FindByType(0), pFar);  // newest first
}

TEST_F(BaddyWorldTest, NearestBaddyReachAndRange) {
    CBaddy* p = MakeBaddy();
    CBaddy* pA = MakeBaddy(CVector(500 << 12, 0, 0));
    MakeBaddy(CVector(10656 << 12, 0, 0));
    pA->mType = 5;
    EXPECT_EQ(p->FindNearestBaddy(0, 0), pA);
    EXPECT_EQ(p->FindNearestBaddy(6, 0), nullptr);
    mWorld.mSightClear = false;
    EXPECT_EQ(p->FindNearestBaddy(0, 1), nullptr);
    mWorld.mSightClear = true;

    mpHero->mPos = CVector(0, -(200 << 12), 300 << 12);
    EXPECT_EQ(p->PlayerInRange(1000), 0);  // exactly at the height margin
    mpHero->mPos.y = -(199 << 12);
    mWorld.mFrameCount += 10;
    EXPECT_EQ(p->PlayerInRange(1000), 1);
    EXPECT_EQ(p->PlayerInRange(300), 0);

    // Yaw 0 looks along -z: a target ahead at -z within a narrow cone, one behind only when near.
    CBaddy* pAhead = MakeBaddy(CVector(0, 0, -(800 << 12)));
    EXPECT_EQ(p->TargetInReach(256, 100, 1000, 50, pAhead), 1);
    pAhead->mPos = CVector(0, 0, 800 << 12);
    EXPECT_EQ(p->TargetInReach(256, 100, 1000, 50, pAhead), 0);
    EXPECT_EQ(p->TargetInReach(256, 100, 1000, 900, pAhead), 1);
    EXPECT_EQ(p->TargetInReach(256, 0, 1000, 900, pAhead), 0);
}

TEST_F(BaddyWorldTest, PathProbeFindsAMissingFloorAndABlockedLine) {
    CBaddy* p = MakeBaddy();
    const CVector to(1000 << 12, 0, 0);
    EXPECT_EQ(p->CheckPath(CVector(), to, nullptr, 55), 0);
    mWorld.mFloor = false;
    EXPECT_EQ(p->CheckPath(CVector(), to, nullptr, 55), 1);
    mWorld.mFloor = true;
    mWorld.mSightClear = false;
    EXPECT_EQ(p->CheckPath(CVector(), to, nullptr, 55), 4);
    EXPECT_EQ(p->CanSeePlayer(), 0);
    mWorld.mSightClear = true;
    EXPECT_EQ(p->CanSeePlayer(), 1);
    EXPECT_TRUE(p->mBaddyFlags & CBaddy::BADDYFLAG_PATH_CLEAR);
    EXPECT_EQ(p->mLastSeen, mpHero->mPos);
}

TEST_F(BaddyWorldTest, DirectionCodesOffsetThePoint) {
    CBaddy* p = MakeBaddy();
    struct SRow {
        int32_t code;
        CVector out;
    };
    const SRow rows[] = {{0, {0, 0, 10}},     {1, {10, 0, 10}},    {2, {10, 0, 0}},   {3, {10, 0, -10}},
                         {4, {0, 0, -10}},    {5, {-10, 0, -10}},  {6, {-10, 0, 0}},  {7, {-10, 0, 10}},
                         {0x09, {20, 0, 10}}, {0x11, {10, 0, 20}}, {0x22, {30, 0, 0}}};
    for (const SRow& r : rows) {
        CVector out;
        p->OffsetByDirection(CVector(), 10, r.code, out);
        EXPECT_EQ(out, r.out) << r.code;
    }
}

TEST_F(BaddyWorldTest, ConstructionCountsBaddiesAndSetsDefaults) {
    const int32_t before = NumBaddies;
    CBaddy* p = MakeBaddy();
    EXPECT_EQ(NumBaddies, before + 1);
    EXPECT_EQ(p->mId, before);
    EXPECT_EQ(p->mRadius, 128);
    EXPECT_EQ(p->mScriptValue, 32);
    EXPECT_EQ(p->mScriptNode, NO_SCRIPT_NODE);
    EXPECT_TRUE(p->mItemFlags & CItem::ITEMFLAG_BADDY);
    delete p;
    EXPECT_EQ(NumBaddies, before);
}

}  // namespace
