// Action nodes: each kind's cases, run as a baddy class runs its chain once a frame.
#include <gtest/gtest.h>

#include "tests/world/baddy_fixture.h"
#include "world/action.h"
#include "world/base/message.h"

namespace {

class ActionTest : public BaddyWorldTest {
protected:
    // One frame of a class: the chain, the motion step, then the finished nodes go.
    void Frame(CBaddy* p) {
        if (p->mpActions) p->mpActions->Do();
        p->ApplyMotion(false);
        p->DeleteActionNodes(false);
    }
    int32_t Count(CBaddy* p) {
        int32_t n = 0;
        for (CActionNode* a = p->mpActions; a; a = a->mpNext)
            ++n;
        return n;
    }
};

TEST_F(ActionTest, TurnAndFaceFinishEachOtherButNotThemselves) {
    CBaddy* p = MakeBaddy();
    auto* pFace = new CFaceNode(p, 1000, 0x1, 128, 16);
    EXPECT_EQ(pFace->mFlags, 0u);  // the new node is not finished by its own construction
    auto* pTurn = new CTurnNode(p, 400, 4, 0x2);
    EXPECT_TRUE(pFace->mFlags & CActionNode::FLAG_FINISHED);
    EXPECT_FALSE(pTurn->mFlags & CActionNode::FLAG_FINISHED);
    Frame(p);
    EXPECT_EQ(Count(p), 1);
    EXPECT_EQ(p->mAngles.y, 100);
    auto* pFace2 = new CFaceNode(p, 2000, 0x1, 128, 16);
    EXPECT_TRUE(pTurn->mFlags & CActionNode::FLAG_FINISHED);
    EXPECT_FALSE(pFace2->mFlags & CActionNode::FLAG_FINISHED);
    Frame(p);
    EXPECT_EQ(Count(p), 1);
}

TEST_F(ActionTest, TurnStepsForItsFramesThenGivesItsBits) {
    CBaddy* p = MakeBaddy();
    new CTurnNode(p, -300, 3, 0x4);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(p->mDoneBits & 0x4);
        p->mpActions->Do();
        EXPECT_TRUE(p->mMotionReport & CBaddy::MOTION_TURN_NEG);
        p->ApplyMotion(false);
        p->DeleteActionNodes(false);
    }
    EXPECT_EQ(p->mAngles.y, 4096 - 300);
    EXPECT_TRUE(p->mDoneBits & 0x4);
    EXPECT_EQ(p->mpActions, nullptr);
}

TEST_F(ActionTest, FaceWaitsOutItsDelayAndKeepsFacingOnceDone) {
    CBaddy* p = MakeBaddy();
    auto* pFace = new CFaceNode(p, 1000, 0x8, 128, 16);
    pFace->mDelay = 3;
    for (int32_t i = 0; i < 3; ++i) {
        Frame(p);
        EXPECT_EQ(p->mAngles.y, 0) << i;
    }
    Frame(p);
    EXPECT_EQ(p->mAngles.y, 500);
    int32_t calls = 1;
    while (!(p->mDoneBits & 0x8) && calls < 20) {
        Frame(p);
        ++calls;
    }
    // Done on the call that leaves 16 or less: 1000 - 984 = 16.
    EXPECT_EQ(p->mAngles.y, 984);
    EXPECT_EQ(Count(p), 1);  // still running
    Frame(p);
    EXPECT_EQ(p->mAngles.y, 992);
    // While facing is held the node turns at rate 0, which the turn takes as "snap".
    p->mBaddyFlags |= CBaddy::BADDYFLAG_NO_FACING;
    Frame(p);
    EXPECT_EQ(p->mAngles.y, 1000);
    // Cancelled: finished on its next call.
    pFace->mFlags |= CActionNode::FLAG_CANCEL;
    Frame(p);
    EXPECT_EQ(p->mpActions, nullptr);
}

TEST_F(ActionTest, FaceAnItemThatGoesAndAPositionUnderfoot) {
    CBaddy* p = MakeBaddy();
    CBaddy* pTarget = MakeBaddy(CVector(1000 << 12, 0, 0));
    new CFaceNode(p, pTarget, CVector(), 0x10, 256, 16);
    Frame(p);
    EXPECT_EQ(p->mAngles.y, 3072);  // +x: yaw 0 looks along -z
    EXPECT_TRUE(p->mDoneBits & 0x10);
    delete pTarget;
    p->mDoneBits = 0;
    Frame(p);
    EXPECT_TRUE(p->mDoneBits & 0x10);
    EXPECT_EQ(p->mpActions, nullptr);
    new CFaceNode(p, nullptr, CVector(0, 50 << 12, 0), 0x20, 256, 16);
    Frame(p);
    EXPECT_TRUE(p->mDoneBits & 0x20);
}

TEST_F(ActionTest, AccelerateReachesItsTargetOnTheKthCallWithoutPassingIt) {
    CBaddy* p = MakeBaddy();
    p->mBaddyFlags |= CBaddy::BADDYFLAG_LOCAL_MOTION;
    p->mFrames = 1;
    const int32_t k = 5;
    new CAccelNode(p, 32, 32 * k, 0x100);  // 2 units per tick per call, to 10 units per tick
    EXPECT_TRUE(p->mBaddyFlags & CBaddy::BADDYFLAG_MOVING2);
    for (int32_t call = 1; call <= k; ++call) {
        EXPECT_FALSE(p->mDoneBits & 0x100) << call;
        Frame(p);
        EXPECT_LE(p->mLocalVel.z, 10 << 12);
    }
    EXPECT_TRUE(p->mDoneBits & 0x100);
    EXPECT_EQ(p->mLocalVel.z, 10 << 12);
    EXPECT_EQ(p->mAccel.z, 0);
    // Down to a stop: the step turns negative by itself, and the moving flag clears at 0.
    new CAccelNode(p, 64, 0, 0x200);
    for (int32_t call = 0; call < 10 && !(p->mDoneBits & 0x200); ++call)
        Frame(p);
    EXPECT_EQ(p->mLocalVel.z, 0);
    EXPECT_FALSE(p->mBaddyFlags & CBaddy::BADDYFLAG_MOVING2);
}

TEST_F(ActionTest, LeapWaitsForItsFaceNodeThenLandsOnTheTarget) {
    CBaddy* p = MakeBaddy();
    p->mAngles.y = 1024;
    SLeapParams leap;
    leap.mTarget = CVector(0, 0, -(100 << 12));  // ahead along -z: yaw 0
    leap.mSpeed = 16 * 20;                       // 20 units per tick
    leap.mFaceRate = 128;
    leap.mFaceTolerance = 16;
    new CLeapNode(p, leap, 0x400);
    EXPECT_EQ(Count(p), 2);
    // The face node turns from 1024 toward 0 first; the leap starts on the frame it is faced.
    int32_t frames = 0;
    while (p->mPos.z == 0 && frames < 30) {
        Frame(p);
        ++frames;
    }
    EXPECT_GT(frames, 4);
    EXPECT_LE(p->mAngles.y, 16);
    int32_t leaping = 1;
    while (!(p->mDoneBits & 0x400) && leaping < 30) {
        Frame(p);
        ++leaping;
    }
    EXPECT_EQ(p->mPos.z, -(100 << 12));
    EXPECT_EQ(p->mPos.x, 0);
    EXPECT_EQ(leaping, 3);  // 40 units a frame, clamped on the third
    EXPECT_FALSE(p->mBaddyFlags & CBaddy::BADDYFLAG_MOVING2);

    // Without a face rate the leap starts at once.
    CBaddy* q = MakeBaddy();
    SLeapParams flat;
    flat.mTarget = CVector(50 << 12, 0, 0);
    flat.mSpeed = 16 * 25;
    new CLeapNode(q, flat, 0x1);
    Frame(q);
    EXPECT_EQ(q->mPos.x, 50 << 12);
    EXPECT_TRUE(q->mDoneBits & 0x1);
}

TEST_F(ActionTest, LandWaitsForTheFallLimit) {
    CBaddy* p = MakeBaddy();
    new CLandNode(p, 0x1);
    Frame(p);
    EXPECT_EQ(p->mpActions, nullptr);  // not falling: done at once, without its bits
    EXPECT_FALSE(p->mDoneBits & 0x1);
    p->mBaddyFlags |= CBaddy::BADDYFLAG_FALLING;
    p->mFallLimit = 100 << 12;
    p->mVelDecay = {0, 31, 0};
    p->mVel.y = 30 << 12;
    new CLandNode(p, 0x1);
    CActionNode* pLand = p->mpActions;
    for (int32_t n = 0; n < 10 && !(pLand->mFlags & CActionNode::FLAG_FINISHED); ++n) {
        pLand->Do();
        if (!(pLand->mFlags & CActionNode::FLAG_FINISHED)) p->ApplyMotion(false);
    }
    EXPECT_EQ(p->mPos.y, 100 << 12);
    EXPECT_TRUE(p->mDoneBits & 0x1);
}

TEST_F(ActionTest, AttackTestsInItsFrameWindowAndStopsOnAHit) {
    CBaddy* p = MakeBaddy();
    p->mAnim = 2;
    p->mFrame = 0;
    auto* pAttack = new CAttackNode(p, 3, 0x1, 2, 0x1000);
    Frame(p);
    EXPECT_EQ(mWorld.mSegmentTests, 0);  // before the window
    p->mFrame = 3;
    Frame(p);
    EXPECT_EQ(mWorld.mSegmentTests, 0);  // the first call in the window takes the positions
    EXPECT_EQ(pAttack->mHavePrevious, 1);
    mWorld.mSegmentHits = 1;
    p->mFrame = 4;
    Frame(p);
    EXPECT_EQ(mWorld.mSegmentTests, 1);
    EXPECT_TRUE(p->mDoneBits & 0x1000);
    EXPECT_EQ(p->mpActions, nullptr);
    // Another animation ends it.
    new CAttackNode(p, 3, 0x1, 2, 0);
    p->mAnim = 5;
    Frame(p);
    EXPECT_EQ(p->mpActions, nullptr);
}

TEST_F(ActionTest, AttackMakesNoMeleeTestPastItsLastFrame) {
    CBaddy* p = MakeBaddy();
    p->mAnim = 2;
    auto* pAttack = new CAttackNode(p, 3, 0x1, 2, 0x1000);  // frames 3 and 4
    mWorld.mSegmentHits = 1;
    p->mFrame = 5;
    Frame(p);
    Frame(p);
    EXPECT_EQ(mWorld.mSegmentTests, 0);
    EXPECT_EQ(pAttack->mHavePrevious, 0) << "no test took the part positions";
    EXPECT_FALSE(p->mDoneBits & 0x1000);
    EXPECT_EQ(p->mpActions, pAttack);
}

TEST_F(ActionTest, StateWaitPostsItsMessageAndOutlivesStopAllActions) {
    CBaddy* p = MakeBaddy();
    p->mState = 4;
    new CStateWaitNode(p, 20);
    new CFaceNode(p, 100, 0, 128, 16);
    p->StopAllActions();
    Frame(p);
    EXPECT_EQ(Count(p), 1);
    EXPECT_EQ(p->mpMessages, nullptr);
    p->mState = 5;
    Frame(p);
    EXPECT_EQ(p->mpActions, nullptr);
    ASSERT_NE(p->mpMessages, nullptr);
    EXPECT_EQ(p->mpMessages->mType, 20);
}

}  // namespace
