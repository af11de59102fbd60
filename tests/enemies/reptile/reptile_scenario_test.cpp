// The reptile man over several frames: alerts, posts, the one thrower, the seize and its squeezes,
// wall climbs that end over a ledge or in a drop, the leap to a climb point, yanks, the throw along a
// path, slides, the trap web, falls, the fade of death and drowning.
#include "tests/enemies/reptile/reptile_fixture.h"

#include <cstdlib>

#include "core/memory/mem.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "hero/web.h"
#include "world/action.h"

namespace {

// Drives single state methods directly, without the rest of Update, so each test sets the state,
// substate, anim and ticks a step depends on. The helpers supply what a full frame would otherwise
// bring: anim ends and script nodes.
class GekmanScenarioTest : public GekmanTest {
protected:
    void SetUp() override {
        GekmanTest::SetUp();
        Stub_StartRecording();
    }
    // A script point at the node: its links, its position (whole units) and its script.
    void PutScriptNode(int32_t node, const std::vector<uint16_t>& links, const CVector& pos,
                       const std::string& script = "C_END") {
        mWorld.mNodes[node] = Asm_ScriptNode(1000, links, pos, CScriptAsm(script));
    }
    // Reports an anim end to the next state call. ChainAnims turns the man's flag into the global
    // GekmanAnimDone, which is shared by the reptile men, so this belongs right before the state
    // call that should see it.
    static bool Ended(CGekman* p) {
        p->mAnimDone = 1;
        p->ChainAnims();
        return GekmanAnimDone >= 0;
    }
    static CLeapNode* LeapOf(CGekman* p) {
        // Finished nodes can still be linked in the action list, so they are skipped; otherwise an
        // earlier leap could be taken for the current one.
        for (CActionNode* n = p->mpActions; n; n = n->mpNext)
            if (auto* pLeap = dynamic_cast<CLeapNode*>(n); pLeap && !(n->mFlags & CActionNode::FLAG_FINISHED))
                return pLeap;
        return nullptr;
    }
    // Clears an end left in GekmanAnimDone by an earlier Ended, which the next state call would
    // otherwise act on again.
    static void NoEnd(CGekman* p) {
        p->mAnimDone = 0;
        p->ChainAnims();
    }
};

TEST_F(GekmanScenarioTest, AlertsSpreadAtMostEvery32Frames) {
    CGekman* pFellow = Make(400);
    CGekman* p = Make();
    p->mState = 8;  // no sight checks: only the alert step runs
    p->mAlertTick = int32_t(GameTicks.load());
    // The fellow's last alert is 1000 ticks old, well past the 300 that would spare it, while this
    // one's is fresh. Over 64 frames, one alert in 32 makes two messages; they add up because the
    // fellow never handles them here.
    pFellow->mAlertTick = int32_t(GameTicks.load()) - 1000;
    int32_t alerts = 0;
    for (uint32_t f = 0; f < 64; ++f) {
        mWorld.mLevelFrameCount = f;
        p->PeriodicChecks();
        alerts = Messages(pFellow, 7);
    }
    EXPECT_EQ(alerts, 2);
    // A fellow alerted in the last 300 ticks is left alone; so is everyone once this one's alert is old.
    pFellow->DeleteMessages(true, 0);
    pFellow->mAlertTick = int32_t(GameTicks.load()) - 100;
    for (uint32_t f = 0; f < 64; ++f) {
        mWorld.mLevelFrameCount = f;
        p->PeriodicChecks();
    }
    EXPECT_EQ(Messages(pFellow, 7), 0);
    pFellow->mAlertTick = int32_t(GameTicks.load()) - 1000;
    // An alert of exactly 300 ticks already counts as old, so this checks the edge of the limit.
    p->mAlertTick = int32_t(GameTicks.load()) - 300;
    for (uint32_t f = 0; f < 64; ++f) {
        mWorld.mLevelFrameCount = f;
        p->PeriodicChecks();
    }
    EXPECT_EQ(Messages(pFellow, 7), 0);
}

TEST_F(GekmanScenarioTest, APostHolderHeadsForItsPost) {
    mpHero->mPos = CVector(0, -100 * U, 0);
    CGekman* pAttacker = Make(0, 300);
    GekmanAttacker = pAttacker;
    // With the attacker's role already held by a fellow, the man under test has to take the second
    // role and a post.
    pAttacker->mCloseRole = 1;
    CGekman* p = Make(700, 700);
    p->mState = 3;
    p->mSubState = 1;
    // Rules out a random choice to climb, which could replace the walk to the post.
    p->mClimbChance = 0;
    // A leftover post, which the approach must replace by one chosen from where the man now
    // stands.
    p->mFlankPost = 5;
    p->StateApproach();
    ASSERT_EQ(p->mCloseRole, 2);
    EXPECT_EQ(p->mFlankPost, 7) << "from the x > 0, z > 0 quarter";
    EXPECT_EQ(p->mSubState, 2);
    ASSERT_GT(p->mRouteCount, 0);
    // The last route point is the goal itself; earlier ones may lead round obstacles. Post 7 lies
    // at (-300, 300) from the hero, who stands at the origin, so this man crosses over from the
    // positive x side.
    const CVector& goal = p->mRoute[p->mRouteCount - 1];
    EXPECT_EQ(goal.x, -300 * U);
    EXPECT_EQ(goal.z, 300 * U);
}

TEST_F(GekmanScenarioTest, OnlyOneThrowsAtATime) {
    mpHero->mPos = CVector(0, -100 * U, 2000 * U);
    CGekman* pA = Make();
    CGekman* pB = Make(100);
    for (CGekman* p : {pA, pB}) {
        p->mState = 1;
        // A fresh alert is needed for a throw; the last part of this test uses an old one to
        // prevent it.
        p->mAlertTick = int32_t(GameTicks.load());
    }
    EXPECT_TRUE(pA->LookForPlayer());
    EXPECT_EQ(pA->mState, 7);
    EXPECT_EQ(GekmanThrower, pA);
    // The role is already taken by the first man, so the second stays idle although the hero is
    // just as visible to him.
    EXPECT_FALSE(pB->LookForPlayer());
    EXPECT_EQ(pB->mState, 1);
    // A translucent hero is noticed by no one.
    GekmanThrower = nullptr;
    pA->mState = 1;
    mpHero->mTranslucent = 1;
    EXPECT_FALSE(pA->LookForPlayer());
    EXPECT_EQ(GekmanThrower, nullptr);
    // Undone here so that translucency cannot be the reason for what the last part checks.
    mpHero->mTranslucent = 0;
    // The thrower gives its role up once it leaves the throw state.
    GekmanThrower = pA;
    pA->mState = 1;
    pA->mAlertTick = int32_t(GameTicks.load()) - 1000;  // not alerted: it will not throw again at once
    pA->Update();
    EXPECT_NE(GekmanThrower, pA);
}

TEST_F(GekmanScenarioTest, AThrowAimsAGlobFromTheMouth) {
    mpHero->mPos = CVector(0, -100 * U, 1000 * U);
    CGekman* p = Make();
    GekmanThrower = p;
    p->mState = 7;
    p->mAnim = 5;
    p->StateThrow();
    EXPECT_EQ(p->mSubState, 1);
    // Sets by hand the done bit that the first substate waits for, as no action list is run here.
    p->mDoneBits |= 0x02;
    p->StateThrow();
    EXPECT_EQ(p->mSubState, 2);
    EXPECT_EQ(p->mWaitCounter, 10);
    // The number of globs in this volley is random, from one to three.
    const int32_t globs = p->mCounter;
    EXPECT_GE(globs, 1);
    EXPECT_LE(globs, 3);
    // Ten ticks use up the whole wait of 10 in a single call.
    p->mFrames = 10;
    p->StateThrow();
    EXPECT_EQ(p->mSubState, 3);
    EXPECT_EQ(p->mAnim, 10);
    mWorld.mPartPos[10] = CVector(0, -150 * U, 20 * U);
    // The glob leaves at frame 26 of anim 10. One frame earlier nothing may appear, and at 26 both
    // the glob and its sound must start at part 10.
    p->mFrame = 25;
    p->StateThrow();
    EXPECT_EQ(BulletList, nullptr);
    p->mFrame = 26;
    p->StateThrow();
    ASSERT_NE(BulletList, nullptr);
    EXPECT_EQ(static_cast<CGekmanGlob*>(BulletList)->mSpeed, 96);
    EXPECT_EQ(BulletList->mPos, CVector(0, -150 * U, 20 * U));
    EXPECT_EQ(mWorld.mPositional.back().first, 0x8000 | 133);
    EXPECT_EQ(mWorld.mPositional.back().second, CVector(0, -150 * U, 20 * U));
    EXPECT_EQ(p->mSubState, 4);
}

TEST_F(GekmanScenarioTest, ThreeSqueezesAndTheHeroBreaksFree) {
    CGekman* p = Make();
    mpHero->mState = PS_SEIZED;
    p->mState = 4;
    p->mSubState = 9;
    p->RunAnim(31, 0, -1);
    p->mCounter = 0;
    for (int32_t loop = 1; loop <= 3; ++loop) {
        SCOPED_TRACE(loop);
        // The previous loop ended its anim; without clearing that, the next call would count
        // another loop before reaching the squeeze.
        NoEnd(p);
        // The squeeze falls at frame 15: 14 is too early, and 16 must not hurt a second time in
        // the same loop. The anim's end then advances the counter, and the third end frees the
        // hero.
        p->mFrame = 14;
        p->StateSeize();
        EXPECT_EQ(Count("CPlayer::Hit(6,17,8)"), size_t(loop - 1));
        p->mFrame = 15;
        p->StateSeize();
        p->mFrame = 16;
        p->StateSeize();
        EXPECT_EQ(Count("CPlayer::Hit(6,17,8)"), size_t(loop)) << "one squeeze a loop";
        ASSERT_TRUE(Ended(p));
        p->StateSeize();
        EXPECT_EQ(p->mCounter, loop);
        EXPECT_EQ(mpHero->mBreakFree, loop == 3 ? 1 : 0);
        EXPECT_EQ(p->mSubState, loop == 3 ? 10 : 9);
    }
    EXPECT_EQ(p->mAnim, 32);
    ASSERT_TRUE(Ended(p));
    p->StateSeize();
    EXPECT_EQ(p->mState, 25);
}

TEST_F(GekmanScenarioTest, ALungeThatMissesAndOneThatSeizes) {
    mpHero->mPos = CVector(0, -100 * U, 136 * U);
    CGekman* p = Make();
    p->mState = 4;
    p->mSubState = 8;
    // A zero heading faces along positive z, so the hero at z = -500 is behind the lunge.
    p->mAngles = CSVector();
    p->RunAnim(30, 0, -1);
    mpHero->mState = PS_STAND;
    // The hero is out of reach of the lunge point (well behind it): a miss.
    mpHero->mPos = CVector(0, -100 * U, -500 * U);
    ASSERT_TRUE(Ended(p));
    p->StateSeize();
    EXPECT_EQ(p->mAnim, 32);
    // The substate stays 8 while the miss anim 32 plays. The anim that ended tells the two steps
    // apart: 30 decides between seizing and missing, 32 leaves the seize.
    EXPECT_EQ(p->mSubState, 8);
    ASSERT_TRUE(Ended(p));
    p->StateSeize();
    EXPECT_EQ(p->mState, 25);
}

TEST_F(GekmanScenarioTest, AClimbEndsOverALedge) {
    constexpr int32_t A = 3, B = 4;
    // Heights grow toward negative y, so the second node is 300 units above the first. It has no
    // links, which makes it the top of the climb.
    PutScriptNode(A, {B}, CVector(0, -300, 0));
    PutScriptNode(B, {}, CVector(0, -600, 0));
    CGekman* p = Make();
    p->mScriptNode = A;
    p->mState = 2;
    p->mRequests = 0x20;  // the script's climb command
    p->StateFollowScript();
    EXPECT_EQ(p->mSubState, 16);
    EXPECT_EQ(p->mClimbing, 1);
    EXPECT_EQ(p->mAnim, 35);
    EXPECT_NE(p->mSuperFlags & CSuper::SUPERFLAG_OWN_MATRIX, 0);
    EXPECT_EQ(p->mItemFlags & CItem::ITEMFLAG_SHADOW, 0);
    p->mFrames = 1;
    p->StateFollowScript();
    EXPECT_EQ(p->mRadius, 0);
    EXPECT_NE(p->mFrameFlags & 1, 0);
    EXPECT_EQ(p->mVel, CVector(0, -96 * U, 0)) << "straight up at full walk scale";
    // At the node: the next one has no links, so it climbs over.
    p->mPos = CVector(0, -300 * U, 0);
    // Reaching the first node moves the script on to the second, and as that one is the end, the
    // man climbs over at once instead of climbing up to it.
    p->StateFollowScript();
    EXPECT_EQ(p->mScriptNode, B);
    EXPECT_EQ(p->mState, 22);
    EXPECT_EQ(p->mAnim, 36);
    EXPECT_EQ(p->mVel, CVector());
    // Over the top: onto the floor at the body root.
    mWorld.mFloorY = -600 * U;
    // The body root has been carried by the anim, so x and z are taken from part 0. The height is
    // not: the floor at -600 and a body 100 units above it give -700, not the root's -650.
    mWorld.mPartPos[0] = CVector(10 * U, -650 * U, 20 * U);
    p->mAnimDone = 1;
    p->StateClimbOver();
    EXPECT_EQ(p->mClimbing, 0);
    EXPECT_EQ(p->mPos, CVector(10 * U, -700 * U, 20 * U));
    EXPECT_EQ(p->mGroundY, -600 * U);
    EXPECT_EQ(p->mAnim, 5);
    EXPECT_EQ(p->mFootprintFrames, 240);
    EXPECT_EQ(p->mScriptNode, NO_SCRIPT_NODE);
    EXPECT_EQ(p->mRadius, 128);
    EXPECT_EQ(p->mState, 3) << "the hero is in sight";
    EXPECT_EQ(p->mSuperFlags & CSuper::SUPERFLAG_OWN_MATRIX, 0);
}

TEST_F(GekmanScenarioTest, AClimbOverWithNoFloorKeepsItsHeightAndFalls) {
    CGekman* p = Make();
    p->mState = 22;
    p->mClimbing = 1;
    mWorld.mFloor = false;
    // Without a floor there is nothing to stand on, so the root's height of -650 is kept and the
    // fall starts from there.
    mWorld.mPartPos[0] = CVector(0, -650 * U, 0);
    p->mAnimDone = 1;
    p->StateClimbOver();
    EXPECT_TRUE(mCapture->Saw("No ground found?"));
    EXPECT_EQ(p->mState, 18);
    EXPECT_EQ(p->mPos.y, -650 * U) << "not moved to height 0";
}

TEST_F(GekmanScenarioTest, AClimbEndsInADrop) {
    constexpr int32_t A = 3, B = 4;
    PutScriptNode(A, {B}, CVector(0, -300, 0));
    // The drop command changes how the last node is treated. It has no links either, but the man
    // must climb all the way to it and let go there, where a plain last node would have him climb
    // over.
    PutScriptNode(B, {}, CVector(0, -400, 0), "0x4709 C_END");
    CGekman* p = Make();
    p->mScriptNode = A;
    p->mState = 2;
    p->mSubState = 16;
    p->mClimbing = 1;
    p->mFrames = 1;
    p->mPos = CVector(0, -300 * U, 0);
    p->StateFollowScript();
    EXPECT_EQ(p->mScriptNode, B);
    EXPECT_EQ(p->mScriptEnd, 1);
    EXPECT_EQ(p->mState, 2) << "it climbs on to the drop node";
    p->mPos = CVector(0, -400 * U, 0);
    p->StateFollowScript();
    EXPECT_EQ(p->mState, 19);
    EXPECT_EQ(p->mAnim, 37);
    // The drop request is used up on the way into the drop state, so it cannot start a second one.
    EXPECT_EQ(p->mRequests & 0x40u, 0u);
    // The drop: when anim 37 ends it lets go and falls upright to the floor.
    ASSERT_TRUE(Ended(p));
    p->StateDrop();
    EXPECT_EQ(p->mSubState, 1);
    // 0x10000 is 16 units per tick squared. The matrix entry of 4096 is one in fixed point,
    // meaning the body has been turned upright from the wall.
    EXPECT_EQ(p->mAccel.y, 0x10000);
    EXPECT_EQ(p->mMatrix.m[1][1], 4096);
    p->mPos.y = -150 * U;
    // 0x40000 is 64 units a tick, enough to pass from -150 beyond the standing height of -100. The
    // landing must put the body at exactly -100.
    p->mVel.y = 0x40000;  // the probe reaches the floor this frame
    p->StateDrop();
    EXPECT_EQ(p->mSubState, 2);
    EXPECT_EQ(p->mPos.y, -100 * U);
    EXPECT_EQ(p->mAnim, 39);
    EXPECT_EQ(p->mRadius, 128);
    ASSERT_TRUE(Ended(p));
    p->StateDrop();
    EXPECT_EQ(p->mClimbing, 0);
    EXPECT_EQ(p->mState, 3);
}

TEST_F(GekmanScenarioTest, ADropThatFindsNoFloorKills) {
    CGekman* p = Make();
    p->mState = 19;
    p->mSubState = 1;
    p->mCounter = 120;
    p->mFrames = 6;
    mWorld.mFloor = false;
    // A count of 120 at 6 ticks a call lasts 20 calls: after nineteen there are 6 left, and the
    // twentieth kills.
    for (int32_t i = 0; i < 19; ++i)
        p->StateDrop();
    EXPECT_EQ(p->mState, 19);
    p->StateDrop();
    EXPECT_EQ(p->mState, 21);
    EXPECT_EQ(p->mHealth, 0);
    EXPECT_TRUE(mCapture->Saw("Didn't hit ground during controlled drop"));
}

TEST_F(GekmanScenarioTest, TheLeapPathHas48PointsEndingOverTheFloor) {
    CGekman* p = Make();
    const CVector point(480 * U, -100 * U, 960 * U);
    ASSERT_TRUE(p->BuildLeapPath(point));
    ASSERT_NE(p->mpLeapPath, nullptr);
    for (int32_t i = 0; i < 48; ++i) {
        // The way is cut into 48 equal steps, here 10 and 20 units, so the last point is right at
        // the target in x and z. The height follows about half a sine wave: 43 * 24 = 1032 is near
        // a quarter turn, so the arch peaks midway, and 43 * 47 = 2021 comes just short of the
        // half turn.
        const CVector want(10 * U * (i + 1), -100 * U - Math_Sin((43 * i) & 0xfff) * 256, 20 * U * (i + 1));
        EXPECT_EQ(p->mpLeapPath[i], want) << i;
    }
    EXPECT_EQ(p->mLeapStep, 0);
    // No floor under the point: no leap, and no stale path.
    mWorld.mFloor = false;
    // The earlier path must go even though the new one fails, since other men read it to tell
    // which climb point is taken.
    EXPECT_FALSE(p->BuildLeapPath(point));
    EXPECT_EQ(p->mpLeapPath, nullptr);
}

TEST_F(GekmanScenarioTest, TheLeapRunsAlongThePath) {
    constexpr int32_t CLIMB = 5;
    PutScriptNode(CLIMB, {}, CVector(480, -100, 960), "0x470a C_END");
    mpHero->mPos = CVector(600 * U, -100 * U, 2000 * U);
    CGekman* p = Make();
    ASSERT_TRUE(p->TryLeapToClimbPoint(true));
    EXPECT_EQ(p->mState, 23);
    EXPECT_EQ(p->mScriptNode, CLIMB);
    p->mFrames = 5;
    p->StateLeap();
    EXPECT_EQ(p->mAnim, 11);
    // Frame 12 of the take-off anim is where the body leaves the ground and its radius goes to 0.
    p->mFrame = 12;
    p->StateLeap();
    EXPECT_EQ(p->mSubState, 1);
    EXPECT_EQ(p->mRadius, 0);
    int32_t frames = 0;
    while (p->mSubState == 1 && frames < 20) {
        // Pushed beyond frame 32 on purpose, to show that the anim is pulled back there until the
        // path ends.
        p->mFrame = 40;
        p->StateLeap();
        ++frames;
        EXPECT_NE(p->mFrameFlags & 2, 0);
        if (p->mSubState == 1) {
            EXPECT_EQ(p->mPos, p->mpLeapPath[p->mLeapStep]);
            EXPECT_EQ(p->mFrame, 32) << "the anim is held while the leap goes on";
        }
    }
    // The step goes 5, 10, up to 45 in nine calls; the tenth would make 50 and is limited to 47,
    // the last index.
    EXPECT_EQ(frames, 10) << "48 points at 5 a frame";
    EXPECT_EQ(p->mLeapStep, 47);
    EXPECT_EQ(p->mRadius, 128);
    ASSERT_TRUE(Ended(p));
    p->StateLeap();
    EXPECT_EQ(p->mpLeapPath, nullptr);
    EXPECT_EQ(p->mState, 25);
}

TEST_F(GekmanScenarioTest, ClimbPointsNearerTheHero) {
    constexpr int32_t NEAR = 5, FAR = 6, PLAIN = 8;
    mpHero->mPos = CVector(0, -100 * U, 3000 * U);
    PutScriptNode(NEAR, {}, CVector(0, -100, 2000), "0x470a C_END");
    PutScriptNode(FAR, {}, CVector(0, -100, 1000), "0x470a C_END");
    // This node is nearest to the hero but its script lacks the climb command, so it must not be
    // chosen.
    PutScriptNode(PLAIN, {}, CVector(0, -100, 2500), "C_END");
    CGekman* pOther = Make(3000, 0);  // standing far away, not leaping: no path to look at
    ASSERT_EQ(pOther->mpLeapPath, nullptr);
    CGekman* p = Make();
    EXPECT_EQ(p->FindClimbPoint(), NEAR);
    // A point a fellow stands at or leaps to is taken.
    pOther->mPos = CVector(0, -100 * U, 2100 * U);
    EXPECT_EQ(p->FindClimbPoint(), FAR);
    pOther->mPos = CVector(3000 * U, 0, 0);
    // This time the fellow is far away, and the end of its leap path alone claims the nearer
    // point.
    ASSERT_TRUE(pOther->BuildLeapPath(CVector(0, -100 * U, 2000 * U)));
    EXPECT_EQ(p->FindClimbPoint(), FAR);
    // Too near the hero to bother.
    mpHero->mPos = CVector(0, -100 * U, 200 * U);
    // 0 means that no point was found: at 200 units from the hero a leap is not worth it.
    EXPECT_EQ(p->FindClimbPoint(), 0);
}

TEST_F(GekmanScenarioTest, AnApproachWithNoWayPointFacesTheHero) {
    CGekman* p = Make();
    p->mState = 3;
    p->mSubState = 2;
    p->mRouteCount = 0;
    p->StateApproach();
    // An empty route is logged and sends the man to turn toward the hero, so the approach never
    // reads a way point that is not there.
    EXPECT_TRUE(mCapture->Saw("What, no waypoint in cache?"));
    EXPECT_EQ(p->mSubState, 20);
    p->StateApproach();
    EXPECT_EQ(p->mSubState, 21);
    EXPECT_NE(dynamic_cast<CFaceNode*>(p->mpActions), nullptr);
}

TEST_F(GekmanScenarioTest, AYankWithNoWallFlies79Frames) {
    CGekman* p = Make();
    p->mState = 1;
    ASSERT_EQ(p->Yank(nullptr, CVector(10 * U, 0, 0), nullptr), 1);
    // 666 marks a yank with no wall in its way; the flight then ends by itself and not by counting
    // frames.
    EXPECT_EQ(p->mCounter, 666);
    p->mFrames = 1;
    const CVector start = p->mPos;
    // The first call just starts the flight and moves nothing, so it is left out of the 79 counted
    // below.
    p->StateYanked();
    EXPECT_EQ(p->mSubState, 9);
    int32_t frames = 0, peak = 0;
    while (p->mState == 10 && frames < 200) {
        p->StateYanked();
        ++frames;
        if (p->mRiseSpeed > peak) peak = p->mRiseSpeed;
    }
    EXPECT_EQ(frames, 79);
    EXPECT_EQ(peak, 40);
    EXPECT_EQ(p->mState, 11);
    EXPECT_EQ(p->mSubState, 2);
    EXPECT_EQ(p->mAnim, 14);
    EXPECT_EQ(p->mPos.x, start.x + 79 * 10 * U);
    EXPECT_EQ(p->mPos.y, start.y) << "the rise is undone";
    EXPECT_EQ(p->mAngles.x, 0);
}

TEST_F(GekmanScenarioTest, AYankTowardAWallStopsTwoShort) {
    CGekman* p = Make();
    p->mState = 1;
    mWorld.mSightBlocks = 1;
    mWorld.mSightHit = p->mPos + CVector(100 * U, 0, 0);
    ASSERT_EQ(p->Yank(nullptr, CVector(10 * U, 0, 0), nullptr), 1);
    // The wall is 100 units off at 10 a frame, so 10 frames would reach it; two are taken off,
    // leaving 8.
    EXPECT_EQ(p->mCounter, 8);
    p->mFrames = 1;
    const CVector start = p->mPos;
    int32_t frames = 0;
    while (p->mState == 10 && frames < 50) {
        p->StateYanked();
        ++frames;
    }
    EXPECT_EQ(frames, 1 + 8);
    EXPECT_EQ(p->mPos.x, start.x + 80 * U) << "two frames short of the wall at 100";
    EXPECT_EQ(p->mState, 11);
}

TEST_F(GekmanScenarioTest, AThrowAlongEightPointsVisitsSeven) {
    CGekman* p = Make();
    p->mState = 1;
    // The path comes from Mem_New, and the test does not free it after handing it to Yank. With a
    // path given, the velocity may be zero, as the points alone move the body.
    auto* pPath = static_cast<CVector*>(Mem_New(8 * sizeof(CVector)));
    for (int32_t i = 0; i < 8; ++i)
        pPath[i] = CVector((i + 1) * 20 * U, -100 * U, 0);
    ASSERT_EQ(p->Yank(nullptr, CVector(), pPath), 1);
    for (int32_t i = 0; i < 7; ++i) {
        p->StateDragged();
        EXPECT_EQ(p->mPos, pPath[i]) << i;
        EXPECT_EQ(p->mSubState, 1);
    }
    // The eighth call ends the throw without a move, so the body stays at the seventh point.
    p->StateDragged();
    EXPECT_EQ(p->mPos, pPath[6]) << "the eighth point is not visited";
    EXPECT_EQ(p->mSubState, 2);
    p->StateDragged();
    EXPECT_EQ(p->mAnim, 16);
    ASSERT_TRUE(Ended(p));
    p->StateDragged();
    EXPECT_EQ(p->mState, 0);
}

TEST_F(GekmanScenarioTest, AThrowOverAPitFalls) {
    CGekman* p = Make();
    auto* pPath = static_cast<CVector*>(Mem_New(8 * sizeof(CVector)));
    for (int32_t i = 0; i < 8; ++i)
        pPath[i] = CVector((i + 1) * 20 * U, -100 * U, 0);
    p->Yank(nullptr, CVector(), pPath);
    // The floor is removed after the throw begins, so the very first step along the path finds the
    // pit and turns into a fall.
    mWorld.mFloor = false;
    p->StateDragged();
    EXPECT_EQ(p->mState, 18);
    EXPECT_NE(p->mNodeFlags & 0x02u, 0u) << "the fall keeps the current anim";
}

TEST_F(GekmanScenarioTest, TheSlideAnimGoesByTheLargerMagnitude) {
    struct SRow {
        int32_t vx, vz, counter;
        uint32_t nodeFlags;
        int32_t anim;
    };
    // The sign must not matter: in the first row -30 outweighs 1 and picks anim 21, which a plain
    // signed comparison would miss. Slow slides pick anim 12 unless a node flag asks for 34 or 33,
    // and a count of 666 is replaced by 20.
    const SRow rows[] = {
        {-30 * U, U, 10, 0, 21},  {30 * U, -U, 10, 0, 21},   {U, -30 * U, 10, 0, 21}, {2 * U, U, 10, 0, 12},
        {2 * U, U, 10, 0x0400, 34}, {2 * U, U, 10, 0x0800, 33}, {0, 0, 666, 0, 12},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.vx) + "," + std::to_string(row.vz));
        CGekman* p = Make();
        p->mState = 13;
        p->mVel = CVector(row.vx, 0, row.vz);
        p->mCounter = row.counter;
        p->mNodeFlags = row.nodeFlags;
        p->StateSlide();
        EXPECT_EQ(p->mAnim, row.anim);
        EXPECT_EQ(p->mCounter, row.counter == 666 ? 20 : row.counter);
        EXPECT_EQ(p->mSubState, 1);
        // Removed before the next row, so that each row has a single reptile man in the world.
        delete p;
    }
}

TEST_F(GekmanScenarioTest, TheTrapWebHoldsWhileItGrows) {
    CGekman* p = Make();
    p->mState = 1;
    new CMessage(p, p, 5, nullptr);
    p->HandleMessages();
    ASSERT_EQ(p->mState, 14);
    auto* pWeb = new CTrapWebEffect(p, 0);
    ASSERT_NE(pWeb, nullptr);
    ASSERT_NE(pWeb->mpStrand, nullptr);
    p->StateTrapped();
    EXPECT_EQ(p->mAnim, 18);
    ASSERT_TRUE(Ended(p));
    p->StateTrapped();
    EXPECT_EQ(p->mSubState, 2);
    EXPECT_EQ(p->mCounter, 5);
    // The hero keeps adding web: each growth holds it 5 updates more.
    int32_t updates = 0;
    for (int32_t growth = 1; growth <= 3; ++growth) {
        // The strand gains points as the hero adds web. mTries keeps the last number seen, so a
        // difference shows growth and starts the count of 5 again.
        pWeb->mpStrand->mNumPoints = 2 * growth;
        for (int32_t i = 0; i < 5; ++i, ++updates)
            p->StateTrapped();
        EXPECT_EQ(p->mSubState, 2) << growth;
        EXPECT_EQ(p->mTries, 2 * growth);
    }
    EXPECT_EQ(updates, 15);
    // No more growth: free 5 updates after the last, and the web breaks.
    for (int32_t i = 0; i < 5; ++i)
        p->StateTrapped();
    EXPECT_EQ(p->mSubState, 3);
    pWeb->mpStrand->mNumPoints = 0;
    p->StateTrapped();
    EXPECT_EQ(p->mState, 25);
    EXPECT_EQ(pWeb->mBroken, 1);
}

TEST_F(GekmanScenarioTest, AGoneTrapWebIsNotBrokenAgain) {
    CGekman* p = Make();
    p->mState = 14;
    p->mSubState = 3;
    // No web was ever attached here, so breaking free has to cope with finding none.
    p->StateTrapped();
    EXPECT_EQ(p->mState, 25);
}

TEST_F(GekmanScenarioTest, EveryFallKills) {
    for (bool lands : {true, false}) {
        SCOPED_TRACE(lands);
        CGekman* p = Make();
        p->mState = 18;
        // At 6 ticks a call the limit of 120 set by the first call runs out after 20 more, as in
        // the drop without a floor.
        p->mFrames = 6;
        p->StateFall();
        EXPECT_EQ(p->mSubState, 2);
        EXPECT_EQ(p->mAccel.y, 0x24000);
        EXPECT_EQ(p->mAnim, 21);
        EXPECT_EQ(p->mCounter, 120);
        EXPECT_NE(dynamic_cast<CLandNode*>(p->mpActions), nullptr);
        if (lands) {
            // Stands in for the landing action's completion. A landing leads to state 20, where
            // the body fades; running out of time leads to 21, where it vanishes at once.
            p->mDoneBits |= 0x04;
            p->StateFall();
            EXPECT_EQ(p->mState, 20);
        } else {
            for (int32_t i = 0; i < 19; ++i)
                p->StateFall();
            EXPECT_EQ(p->mState, 18);
            p->StateFall();
            EXPECT_EQ(p->mState, 21);
        }
        EXPECT_EQ(p->mHealth, 0);
        delete p;
    }
}

TEST_F(GekmanScenarioTest, TheDeadFadeFor40Frames) {
    CGekman* p = Make();
    p->mState = 20;
    p->mHealth = 0;
    p->StateDie();
    EXPECT_EQ(p->mSubState, 1);
    EXPECT_EQ(p->mAnim, 14);
    EXPECT_NE(p->mBaddyFlags & 0x1000u, 0u);
    ASSERT_TRUE(Ended(p));  // 14 chains to 16, which gives way to 15
    p->StateDie();
    EXPECT_EQ(p->mAnim, 15);
    EXPECT_EQ(p->mSubState, 2);
    EXPECT_EQ(p->mRadius, 0);
    int32_t frames = 0;
    // The limit of 100 keeps a fade that never ends from hanging the test.
    while (p->mSubState == 2 && frames < 100) {
        p->StateDie();
        ++frames;
    }
    EXPECT_EQ(frames, 41) << "40 frames of fade, then it is gone";
    EXPECT_TRUE(p->IsDead());
    // An instant death vanishes without fading.
    CGekman* pNow = Make();
    pNow->mState = 21;
    pNow->StateDie();
    EXPECT_TRUE(pNow->IsDead());
    EXPECT_EQ(pNow->mSubState, 3);
}

TEST_F(GekmanScenarioTest, DrowningSinksAwayIn90Frames) {
    CGekman* p = Make();
    p->mState = 24;
    p->mFrames = 3;
    p->StateDrown();
    EXPECT_EQ(p->mAnim, 21);
    EXPECT_EQ(p->mCounter, 90);
    EXPECT_GE(p->mSpinPitch, -64);
    EXPECT_LT(p->mSpinPitch, 64);
    // The body drifts along z by 96 units a tick: 30 calls of 3 ticks make 8640 units. The 31st
    // call just deletes it and adds no further move.
    const int32_t z = p->mPos.z;
    int32_t frames = 0;
    while (!p->IsDead() && frames < 100) {
        p->StateDrown();
        ++frames;
    }
    EXPECT_EQ(frames, 31) << "30 frames of 3 ticks, then it is gone";
    EXPECT_EQ(p->mPos.z, z - 30 * 3 * 96 * U);
}

TEST_F(GekmanScenarioTest, AStunningHurtIsIntangibleUntilItsAnimEnds) {
    CGekman* p = Make();
    p->mState = 1;
    HITINFO hit;
    hit.mFlags = 0x06;
    hit.mKind = 1;
    hit.mDamage = 5;
    p->Hit(&hit);
    ASSERT_EQ(p->mState, 8);
    p->mFrames = 1;
    // Whole frames are run here because the radius has to stay 0 across updates, not merely after
    // one state call, and return to 128 when anim 14 ends.
    Frame(p);
    EXPECT_EQ(p->mSubState, 2);
    EXPECT_EQ(p->mRadius, 0);
    Frame(p);
    EXPECT_EQ(p->mRadius, 0);
    Frame(p, true);  // anim 14 ends
    EXPECT_EQ(p->mRadius, 128);
    EXPECT_EQ(p->mSubState, 1);
}

TEST_F(GekmanScenarioTest, ASettledReptileManIdles) {
    CGekman* p = Make();
    p->mPos.y = -150 * U;
    p->StateSettle();
    // The first call sets the body 100 units above the floor at 0, from 50 units higher, and the
    // second one goes idle.
    EXPECT_EQ(p->mPos.y, -100 * U);
    EXPECT_EQ(p->mGroundY, 0);
    EXPECT_EQ(p->mAnim, 0);
    EXPECT_EQ(p->mSubState, 1);
    p->StateSettle();
    EXPECT_EQ(p->mState, 1);
}

TEST_F(GekmanScenarioTest, GrabbedThenFlungAway) {
    mpHero->mPos = CVector(0, -100 * U, -200 * U);
    // A heading the man does not have by himself, so that taking it over from the hero can be
    // seen.
    mpHero->mAngles.y = 1000;
    CGekman* p = Make();
    p->mState = 1;
    ASSERT_EQ(p->GoToPoint(CVector(100 * U, 0, 0)), 1);
    p->StateGrabbed();
    EXPECT_EQ(p->mAnim, 22);
    EXPECT_EQ(p->mSubState, 1);
    int32_t frames = 0;
    // In x the distance halves from 100 to 50, 25 and 12.5, the first value within 16, so the body
    // is never placed exactly on the point.
    while (p->mSubState == 1 && frames < 20) {
        NoEnd(p);
        p->StateGrabbed();
        ++frames;
    }
    EXPECT_EQ(p->mSubState, 2);
    EXPECT_LE(std::abs(p->mPos.x - 100 * U), 16 * U) << "halfway each frame, within 16 units";
    EXPECT_EQ(p->mAngles.y, 1000) << "it takes the hero's heading";
    // The hero does not hold it: the grab ends and the body is flung away from him.
    p->StateGrabbed();
    EXPECT_EQ(p->mBaddyFlags & 0x40u, 0u);
    p->mFrames = 1;
    Frame(p);
    EXPECT_EQ(p->mState, 9);
    // A quarter of the offset from the hero, level with the ground. It is worked out before the
    // frame that applies it, from the position the push starts at.
    const CVector away((p->mPos.x - mpHero->mPos.x) >> 2, 0, (p->mPos.z - mpHero->mPos.z) >> 2);
    Frame(p);
    EXPECT_EQ(p->mVel, away);
    EXPECT_EQ(p->mAnim, 12);
    const CVector before = p->mPos;
    Frame(p);
    // The velocity loses half of itself before the body moves, and is gone after this one step.
    EXPECT_EQ(p->mPos, before + (away - (away >> 1))) << "the push acts for one step, decayed by its shifts";
    EXPECT_EQ(p->mVel, CVector());
    Frame(p, true);
    EXPECT_EQ(p->mState, 25);
}

TEST_F(GekmanScenarioTest, AnIdleReptileManLeapsToAClimbPointAfter120Frames) {
    constexpr int32_t CLIMB = 5;
    PutScriptNode(CLIMB, {}, CVector(0, -100, 1500), "0x470a C_END");
    mpHero->mPos = CVector(0, -100 * U, 3000 * U);
    CGekman* p = Make();
    p->mState = 1;
    p->mSubState = 1;
    p->mFrames = 6;
    // Twenty calls of 6 ticks add up to exactly 120, which is not yet enough; the 21st call goes
    // past it and leaps.
    for (int32_t i = 0; i < 20; ++i) {
        p->StateIdle();
        ASSERT_EQ(p->mState, 1) << i;
    }
    p->StateIdle();
    EXPECT_EQ(p->mState, 23);
    EXPECT_EQ(p->mScriptNode, CLIMB);
    ASSERT_FALSE(mWorld.mPositional.empty());
    EXPECT_GE(mWorld.mPositional.back().first, 0x8000 | 134);
    EXPECT_LE(mWorld.mPositional.back().first, 0x8000 | 135);
}

TEST_F(GekmanScenarioTest, TheScriptsClimbCommandStartsAClimb) {
    constexpr int32_t A = 3, B = 4;
    PutScriptNode(A, {B}, CVector(0, -100, 0), "0x4708 C_END");
    PutScriptNode(B, {}, CVector(0, -400, 0));
    CGekman* p = Make();
    p->mScriptNode = A;
    // The climb request is set beforehand, and the man already stands at the first node. Settling
    // therefore passes idle by, starts following the script and heads for the node above.
    p->mRequests = 0x20;
    p->StateSettle();
    EXPECT_EQ(p->mState, 2);
    EXPECT_EQ(p->mScriptNode, B);
}

TEST_F(GekmanScenarioTest, TheWebMessagesBreakTheirWebs) {
    CGekman* p = Make();
    p->mState = 1;
    auto* pTrap = new CTrapWebEffect(p, 0);
    new CMessage(nullptr, p, 14, nullptr);
    p->HandleMessages();
    EXPECT_EQ(pTrap->mBroken, 1);
    // Node flag 0x40 keeps the trap web.
    auto* pKept = new CTrapWebEffect(p, 0);
    // The flag protects the new web from the same message that broke the one before.
    p->mNodeFlags |= 0x40;
    new CMessage(nullptr, p, 14, nullptr);
    p->HandleMessages();
    EXPECT_EQ(pKept->mBroken, 0);
    // Message 15 breaks the second web, but while yanked it waits for the yank to end.
    auto* pWrap = new CTrapWebEffect(p, 1);
    p->mState = 10;
    new CMessage(nullptr, p, 15, nullptr);
    // Breaking the web in the middle of a yank is put off: a node that waits for the state to
    // change is queued, and the web stays whole.
    p->HandleMessages();
    EXPECT_EQ(pWrap->mBroken, 0);
    EXPECT_NE(dynamic_cast<CStateWaitNode*>(p->mpActions), nullptr);
    p->mState = 11;
    new CMessage(nullptr, p, 15, nullptr);
    p->HandleMessages();
    EXPECT_EQ(pWrap->mBroken, 1);
}

TEST_F(GekmanScenarioTest, ASlideEndsBackInTheHunt) {
    struct SRow {
        int32_t kind;
        int32_t anim;
        int32_t next;  // the substate after the slide, or the state 25
    };
    // What follows depends on the last hit's kind and on the slide's anim: a stand-up substate
    // after anims 12 and 14, but state 25 with the standing anim 5 after 21.
    const SRow rows[] = {{0, 12, 5}, {0, 21, 25}, {1, 14, 2}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.kind * 100 + row.anim);
        CGekman* p = Make();
        p->mState = 13;
        p->mSubState = 1;
        p->mLastHitKind = row.kind;
        p->RunAnim(row.anim, 0, -1);
        p->mVel = CVector(5 * U, 0, 0);
        // A count of 4 at 2 ticks a frame lasts two calls, and the velocity is cleared with the
        // second.
        p->mCounter = 4;
        p->mFrames = 2;
        p->StateSlide();
        EXPECT_EQ(p->mSubState, 1);
        p->StateSlide();
        EXPECT_EQ(p->mVel, CVector());
        EXPECT_EQ(p->mCounter, 0);
        if (row.next == 25) {
            EXPECT_EQ(p->mState, 25);
            EXPECT_EQ(p->mAnim, 5);
        } else {
            EXPECT_EQ(p->mSubState, row.next);
        }
        delete p;
    }
}

TEST_F(GekmanScenarioTest, ADeadSlideEndsInDeath) {
    CGekman* p = Make();
    p->mHealth = 0;
    p->mState = 13;
    p->mVel = CVector(5 * U, 0, 0);
    p->mCounter = 3;
    p->mFrames = 1;
    p->StateSlide();
    // With no health left the slide goes to its own substate 10, which ends in death where the
    // usual one would return to the hunt.
    EXPECT_EQ(p->mSubState, 10);
    for (int32_t i = 0; i < 2; ++i)
        p->StateSlide();
    EXPECT_EQ(p->mState, 13);
    p->StateSlide();
    EXPECT_EQ(p->mState, 20);
    // Off the edge it falls instead.
    CGekman* pEdge = Make();
    pEdge->mHealth = 0;
    pEdge->mState = 13;
    pEdge->mSubState = 10;
    // One tick remains, so this call would end in state 20 if there were ground; the missing floor
    // has to win.
    pEdge->mCounter = 1;
    pEdge->mFrames = 1;
    mWorld.mFloor = false;
    pEdge->StateSlide();
    EXPECT_EQ(pEdge->mState, 18);
}

TEST_F(GekmanScenarioTest, AScriptPathWalksAndPausesWhereTheScriptSays) {
    constexpr int32_t A = 3, B = 4;
    PutScriptNode(A, {B}, CVector(0, -100, 300));
    PutScriptNode(B, {}, CVector(0, -100, 600), "0x4703 C_END");
    // Far behind the man, so that the hero does not draw him off the script.
    mpHero->mPos = CVector(0, -100 * U, -5000 * U);
    CGekman* p = Make();
    p->mScriptNode = A;
    p->mState = 2;
    p->StateFollowScript();
    EXPECT_EQ(p->mSubState, 1);
    EXPECT_EQ(p->mAnim, 2) << "a walk to the node";
    CLeapNode* pLeap = LeapOf(p);
    ASSERT_NE(pLeap, nullptr);
    EXPECT_EQ(pLeap->mTarget.z, 300 * U);
    EXPECT_NE(p->mBaddyFlags & 0x10000000u, 0u);
    // The leap ends: on to the next node, whose script asks for a pause.
    p->mDoneBits |= 0x01;
    p->StateFollowScript();
    EXPECT_EQ(p->mScriptNode, B);
    EXPECT_EQ(p->mSubState, 2);
    EXPECT_EQ(p->mAnim, 5);
    EXPECT_EQ(p->mWaitCounter, 50);
    p->StateFollowScript();
    EXPECT_EQ(p->mSubState, 3);
    p->mFrames = 6;
    int32_t updates = 0;
    // 8 calls use 48 of the 50 ticks, so a ninth is needed to end the pause.
    while (p->mSubState == 3 && updates < 20) {
        p->StateFollowScript();
        ++updates;
    }
    EXPECT_EQ(updates, 9) << "50 frames at 6 a frame";
    EXPECT_EQ(p->mSubState, 0);
    // A hurried walk runs, and a way point is taken before the script.
    p->mRoute[0] = CVector(500 * U, -100 * U, 600 * U);
    // The way point lies at x = 500 while the script node is at x = 0, so the leap's target shows
    // which of them was taken.
    p->mRouteCount = 1;
    p->StateFollowScript();
    EXPECT_EQ(p->mAnim, 7) << "from the stand, the start of the run";
    pLeap = LeapOf(p);
    ASSERT_NE(pLeap, nullptr);
    EXPECT_EQ(pLeap->mTarget.x, 500 * U);
    EXPECT_EQ(p->mRequests & 0x03u, 0u);
    p->mDoneBits |= 0x01;
    p->StateFollowScript();
    // Arriving uses up the way point, and the script takes over again from substate 0.
    EXPECT_EQ(p->mRouteCount, 0);
    EXPECT_EQ(p->mSubState, 0);
}

}  // namespace
