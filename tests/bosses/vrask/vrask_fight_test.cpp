// The black xenoform's fight states: the walks along script-point chains, the choice of attack with
// seeded draws, the leap and its landing point, the chase point, the hero's webs and the death.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "tests/bosses/vrask/vrask_fixture.h"
#include "world/base/message.h"

namespace {
class VraskFightTest : public VraskWorldTest {
protected:
    // Node 1 the failure marker, node 2 the success marker, then the nodes given.
    void LoadLevel(const std::vector<TrgNode>& nodes) {
        std::vector<TrgNode> all = {Trg_Object(999, {}, {}, {0, 0, 0}), Trg_Object(999, {}, {}, {1000, 0, 0})};
        all.insert(all.end(), nodes.begin(), nodes.end());
        Load({-1, 255}, all);
    }
    CVrask* Fighter(const char* pLevel = "l5a2_t") {
        CVrask* p = Make(pLevel);
        if (!p) return nullptr;
        Step(p, 2);  // the list ends
        p->mReact = 0;
        p->mFlags &= ~CBody::BODYFLAG_HIDDEN;
        return p;
    }
    // Runs the path until the state changes or the limit passes; the fade-in is taken as ended.
    void Walk(CVrask* p, int32_t limit) {
        for (int32_t i = 0; i < limit; ++i) {
            const int32_t state = p->mState;
            p->mReact &= ~VRASKF_FADE_IN;
            Step(p);
            if (p->mState != state) return;
        }
    }
};

// A walkabout starts at the point farthest from the hero and follows its links to the end, then waits.
TEST_F(VraskFightTest, WalksAboutAlongItsChain) {
    // 3 near the hero; 4 far, linked 4 -> 5 -> 6.
    LoadLevel({Trg_IdScriptPoint(ID_WALKABOUT_TO, {}, {0, 0, 9000}),
               Trg_IdScriptPoint(ID_WALKABOUT_TO, {5}, {0, 0, -3000}), Trg_IdScriptPoint(0, {6}, {0, 0, -2000}),
               Trg_IdScriptPoint(0, {}, {1000, 0, -2000})});
    mpHero->mPos = CVector(0, 0, 20000 * U);
    CVrask* p = Fighter();
    ASSERT_NE(p, nullptr);
    p->SetState(VRASK_WALKABOUT);
    Step(p);
    EXPECT_EQ(p->mSubState, 1);
    EXPECT_EQ(p->mPos.z, -3000 * U);
    EXPECT_EQ(p->mPos.y, -100 * U);
    EXPECT_EQ(p->mAimPoint.z, -2000 * U);
    EXPECT_EQ(p->mAnim, 12);
    EXPECT_EQ(Sounds().back(), 240 | 0x8000);
    ASSERT_EQ(mWorld.mSpeech.size(), 1u);
    EXPECT_EQ(mWorld.mSpeech[0].first, 50);
    EXPECT_GE(mWorld.mSpeech[0].second, 5);
    EXPECT_LE(mWorld.mSpeech[0].second, 8);
    Step(p);
    EXPECT_EQ(p->mSubState, 1);  // the fade-in has not ended
    p->mReact &= ~VRASKF_FADE_IN;
    Step(p);
    EXPECT_EQ(p->mSubState, 2);
    EXPECT_NE(p->mReact & VRASKF_WALK, 0u);
    Walk(p, 2000);
    EXPECT_EQ(p->mState, VRASK_WAIT);
    EXPECT_EQ(p->mPos.x, 1000 * U);
    EXPECT_EQ(p->mPos.z, -2000 * U);
    EXPECT_EQ(p->mReact & VRASKF_WALK, 0u);
    ASSERT_EQ(mWorld.mSpeech.size(), 2u);
    EXPECT_EQ(mWorld.mSpeech[1].first, 51);
    EXPECT_GE(mWorld.mSpeech[1].second, 4);
    EXPECT_LE(mWorld.mSpeech[1].second, 6);
}

// Meeting the hero on the way: in view and in sight within 2048 units, the boss turns to its attacks.
TEST_F(VraskFightTest, SeeingTheHeroEndsTheWalk) {
    LoadLevel({Trg_IdScriptPoint(ID_WALKABOUT_TO, {4}, {0, 0, 0}), Trg_IdScriptPoint(0, {}, {0, 0, 6000})});
    mpHero->mPos = CVector(0, 0, 20000 * U);
    CVrask* p = Fighter();
    ASSERT_NE(p, nullptr);
    p->SetState(VRASK_WALKABOUT);
    Step(p);
    mpHero->mPos = CVector(0, -100 * U, 3000 * U);
    Walk(p, 2000);
    EXPECT_EQ(p->mState, VRASK_CHOOSE_ATTACK);
    EXPECT_EQ(p->mVel.z, 0);
    EXPECT_EQ(p->mEngageTick, GameTicks.load());
    EXPECT_LT(p->mPos.z, (3000 - 1000) * U);
}

// On "l5a2" the start is drawn among the attack points only; elsewhere the one nearest the hero; with none
// the boss waits instead of standing on node 0.
TEST_F(VraskFightTest, ChoosesTheStartOfItsApproach) {
    LoadLevel({Trg_IdScriptPoint(ID_ATTACK_TO, {}, {0, 0, 3000}), Trg_Point({}, {5, 5, 5}),
               Trg_IdScriptPoint(ID_ATTACK_TO, {}, {0, 0, -3000}), Trg_IdScriptPoint(ID_WALKABOUT_TO, {}, {7, 7, 7})});
    mpHero->mPos = CVector(0, 0, 20000 * U);
    std::set<int32_t> starts;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        Rand_Seed(seed);
        CVrask* p = Fighter();
        ASSERT_NE(p, nullptr);
        p->SetState(VRASK_LOOKING_TO_ATTACK);
        Step(p);
        EXPECT_EQ(p->mSubState, 1);
        starts.insert(p->mPos.z / U);
        delete p;
    }
    EXPECT_EQ(starts, (std::set<int32_t>{-3000, 3000}));
    CVrask* p = Fighter("l6a4_t");
    ASSERT_NE(p, nullptr);
    p->SetState(VRASK_LOOKING_TO_ATTACK);
    Step(p);
    EXPECT_EQ(p->mPos.z, 3000 * U);  // nearest the hero
    delete p;
    Reset();

    LoadLevel({Trg_Point({}, {5, 5, 5})});
    for (const char* level : {"l5a2_t", "l6a4_t"}) {
        SCOPED_TRACE(level);
        p = Fighter(level);
        ASSERT_NE(p, nullptr);
        const CVector at = p->mPos;
        p->SetState(VRASK_LOOKING_TO_ATTACK);
        Step(p);
        EXPECT_EQ(p->mState, VRASK_WAIT);
        EXPECT_EQ(p->mPos.x, at.x);
        EXPECT_TRUE(mCapture->Saw("No suitable ID_ATTACK_TO IDSCRIPTPOINT found"));
        delete p;
    }
}

// The choice by distance, sight, the hero's hold on walls and the seeded draws.
TEST_F(VraskFightTest, ChoosesAnAttack) {
    struct SRow {
        const char* what;
        int32_t distance;  // whole units along z
        bool sight;
        bool crawling;
        int32_t bossY;  // whole units
        bool leapPoint;
        int32_t leapChance;
        int32_t draw;  // 0: none; 60: the arm-lash draw; 100: the leap draw
        int32_t state;
    };
    const SRow rows[] = {
        {"close", 200, true, false, -100, false, 0, 0, VRASK_GRAB},
        {"chase", 800, true, false, -100, false, 0, 0, VRASK_CHASE},
        {"above its floor", 800, true, false, -400, false, 0, 0, VRASK_WEB_PULL},
        {"above, out of sight", 800, false, false, -400, false, 0, 0, VRASK_CHASE},
        {"on a wall near", 800, true, true, -100, false, 0, 0, VRASK_WEB_PULL},
        {"mid range", 1500, true, false, -100, false, 0, 60, 0},
        {"mid range leap", 1500, true, false, -100, true, 100, 0, VRASK_LEAP},
        {"hidden, no leap", 1500, false, false, -100, false, 0, 0, VRASK_ROAR},
        {"hidden, leap", 1500, false, false, -100, true, 0, 0, VRASK_LEAP},
        {"far leap", 3000, true, false, -100, true, 100, 0, VRASK_LEAP},
        {"far, chance 0", 3000, true, false, -100, true, 0, 0, VRASK_WEB_PULL},
        {"far on a wall", 3000, true, true, -100, true, 100, 0, VRASK_WEB_PULL},
    };
    LoadLevel({Trg_IdScriptPoint(ID_LEAP_TO, {}, {0, -500, 900})});
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        CVrask* p = Fighter();
        ASSERT_NE(p, nullptr);
        p->mPos = CVector(0, row.bossY * U, 0);
        mpHero->mPos = CVector(0, -100 * U, row.distance * U);
        mpHero->mOnWall = row.crawling ? 1 : 0;
        mWorld.mSightClear = row.sight;
        p->mLeapChance = row.leapChance;
        if (!row.leapPoint) {
            p->mPos.x = 50000 * U;
            mpHero->mPos.x = 50000 * U;
        }
        p->SetState(VRASK_CHOOSE_ATTACK);
        p->mEngageTick = GameTicks;
        Rand_Seed(77);
        int32_t expected = row.state;
        if (row.draw == 60) {
            Rand_Seed(77);
            expected = Rand_Int(100) < 60 ? VRASK_ARM_LASH : VRASK_WEB_PULL;
            Rand_Seed(77);
        }
        p->ChooseAttack();
        EXPECT_EQ(p->mState, expected);
        if (expected == VRASK_LEAP) {
            EXPECT_EQ(p->mLeapCount, 48u);
            EXPECT_EQ(p->mRegs[2], VRASK_CHOOSE_ATTACK);
            EXPECT_EQ(p->mRegs[3], 0);
            EXPECT_EQ(p->mLeapPoint.z, 900 * U);
        }
        if (expected == VRASK_GRAB) {
            EXPECT_NE(p->mReact & VRASKF_FACE_HERO, 0u);
        }
        delete p;
        mpHero->mOnWall = 0;
        mWorld.mSightClear = true;
    }
    // A fallen hero is grabbed; behind a dome, or long after the engagement, the boss goes to wait.
    CVrask* p = Fighter();
    ASSERT_NE(p, nullptr);
    p->mEngageTick = GameTicks;
    mpHero->mState = VRASK_HERO_KNOCKED_DOWN;
    p->SetState(VRASK_CHOOSE_ATTACK);
    p->ChooseAttack();
    EXPECT_EQ(p->mState, VRASK_GRAB);
    mpHero->mState = 0;
    mpHero->mHitImmuneTicks = 30;  // rising from the knock-down
    p->SetState(VRASK_CHOOSE_ATTACK);
    p->ChooseAttack();
    EXPECT_EQ(p->mState, VRASK_GRAB);
    mpHero->mHitImmuneTicks = 0;
    mpHero->mHealth = 0;
    p->SetState(VRASK_CHOOSE_ATTACK);
    p->ChooseAttack();
    EXPECT_EQ(p->mState, VRASK_GRAB);
    mpHero->mHealth = 100;
    mpHero->mState = VRASK_HERO_DOME;
    p->SetState(VRASK_CHOOSE_ATTACK);
    p->ChooseAttack();
    EXPECT_EQ(p->mState, VRASK_WAIT);
    mpHero->mState = 0;
    p->SetState(VRASK_CHOOSE_ATTACK);
    GameTicks += 1201;
    p->ChooseAttack();
    EXPECT_EQ(p->mState, VRASK_WAIT);
}

// The landing point nearest the hero among those 256..4096 units from the boss that bring it 256 nearer.
TEST_F(VraskFightTest, FindsALeapPoint) {
    LoadLevel({Trg_IdScriptPoint(ID_LEAP_TO, {}, {0, 0, 200}),     // 3: too near the boss
               Trg_IdScriptPoint(ID_LEAP_TO, {}, {0, 0, 5000}),    // 4: too far from it
               Trg_IdScriptPoint(ID_LEAP_TO, {}, {0, 0, 1500}),    // 5
               Trg_IdScriptPoint(ID_LEAP_TO, {}, {0, 0, 2500}),    // 6: nearest the hero
               Trg_IdScriptPoint(ID_ATTACK_TO, {}, {0, 0, 2900})});  // not a leap point
    CVrask* p = Fighter();
    ASSERT_NE(p, nullptr);
    p->mPos = CVector(0, -100 * U, 0);
    mpHero->mPos = CVector(0, -100 * U, 3000 * U);
    EXPECT_EQ(p->FindLeapPoint(), 6);
    EXPECT_EQ(p->mLeapPoint.z, 2500 * U);
    EXPECT_EQ(p->mLeapPoint.y, -100 * U);
    mpHero->mPos = CVector(0, -100 * U, 250 * U);  // within 256: no leap
    EXPECT_EQ(p->FindLeapPoint(), 0);
    mpHero->mPos = CVector(0, -100 * U, -1400 * U);  // behind it: no point brings it nearer him
    EXPECT_EQ(p->FindLeapPoint(), 0);
}

// The leap follows its arc and lands where it was aimed, targetable again.
TEST_F(VraskFightTest, LeapsAlongItsArc) {
    LoadLevel({});
    CVrask* p = Fighter();
    ASSERT_NE(p, nullptr);
    p->mPos = CVector(0, -100 * U, 0);
    p->mLeapPoint = CVector(0, -100 * U, 960 * U);
    p->MakeLeapPath(p->mLeapPoint, 48);
    p->mRegs[2] = VRASK_CHOOSE_ATTACK;
    p->mRegs[3] = 0;
    p->SetState(VRASK_LEAP);
    mpHero->mPos = CVector(0, 0, -20000 * U);
    for (int32_t i = 0; i < 20 && p->mSubState == 0; ++i)
        Step(p);
    EXPECT_EQ(p->mSubState, 1);
    EXPECT_EQ(p->mAnim, 7);
    EXPECT_EQ(p->mRadius, 0);
    for (int32_t i = 0; i < 100 && p->mSubState == 1; ++i)
        Step(p);
    EXPECT_EQ(p->mSubState, 2);
    EXPECT_EQ(p->mPos.z, 960 * U);
    EXPECT_EQ(p->mpLeapPath, nullptr);
    EXPECT_EQ(p->mRadius, 192);
    for (int32_t i = 0; i < 100 && p->mState == VRASK_LEAP; ++i)
        Step(p);
    EXPECT_EQ(p->mState, VRASK_CHOOSE_ATTACK);
}

// The chase takes the hero's own position when it passes, else the nearest passing point around him.
TEST_F(VraskFightTest, FindsAChasePoint) {
    LoadLevel({});
    CVrask* p = Fighter();
    ASSERT_NE(p, nullptr);
    p->mPos = CVector(0, -100 * U, 0);
    mpHero->mPos = CVector(0, -100 * U, 800 * U);
    EXPECT_EQ(p->FindChasePoint(), 0);
    EXPECT_EQ(p->mAimPoint.z, 800 * U);
    mWorld.mFloor = false;
    EXPECT_EQ(p->FindChasePoint(), -1);
    mWorld.mFloor = true;
    mWorld.mSightBlocks = 1;  // the hero's own point is hidden
    const int32_t d = p->FindChasePoint();
    EXPECT_GT(d, 800 - 512 - 1);
    EXPECT_LT(d, 800 + 512 + 1);
    EXPECT_NE(p->mAimPoint.z, 800 * U);
}

// Webbed: the struggle, then the break-free of animation 33 started once, so that it ends.
TEST_F(VraskFightTest, BreaksFreeOfTheTrapWeb) {
    LoadLevel({});
    CVrask* p = Fighter();
    ASSERT_NE(p, nullptr);
    mpHero->mPos = CVector(0, 0, -20000 * U);
    p->SetState(VRASK_WEBBED);
    Step(p);
    EXPECT_EQ(p->mAnim, 31);
    EXPECT_NE(p->mpActions, nullptr);
    for (int32_t i = 0; i < 200 && p->mSubState < 3; ++i)
        Step(p);
    EXPECT_EQ(p->mSubState, 3);
    EXPECT_EQ(p->mAnim, 32);
    Step(p);
    EXPECT_EQ(p->mAnim, 33);
    // Webbed again while breaking free: the struggle restarts its wait, then the break-free starts again.
    Step(p, 5);
    EXPECT_GT(p->mFrame, 0);
    new CMessage(nullptr, p, 5, nullptr);
    Step(p);
    EXPECT_EQ(p->mSubState, 3);  // no web to wait on: the struggle ends in the same update
    EXPECT_EQ(p->mAnim, 32);
    Step(p);
    EXPECT_EQ(p->mAnim, 33);
    EXPECT_LE(p->mFrame, 1);
    for (int32_t i = 0; i < 200 && p->mState == VRASK_WEBBED; ++i)
        Step(p);
    EXPECT_EQ(p->mState, VRASK_CHOOSE_ATTACK);
    EXPECT_EQ(p->mEngageTick, GameTicks.load());
}

// Pulled: the boss gives way only to the pull itself, and waits a bounded time for it.
TEST_F(VraskFightTest, APullThatNeverComesIsGivenUp) {
    LoadLevel({});
    CVrask* p = Fighter();
    ASSERT_NE(p, nullptr);
    p->SetState(VRASK_PULLED);
    Step(p, 10);
    EXPECT_EQ(p->mState, VRASK_PULLED);
    EXPECT_EQ(p->Yank(nullptr, CVector(), nullptr), 0);
    Step(p);
    EXPECT_EQ(p->mState, VRASK_CHOOSE_ATTACK);
    EXPECT_EQ(p->mReact & VRASKF_YANKED, 0u);
    p->SetState(VRASK_PULLED);
    Step(p, 299);
    EXPECT_EQ(p->mState, VRASK_PULLED);
    Step(p);
    EXPECT_EQ(p->mState, VRASK_CHOOSE_ATTACK);
}

// The death: on "l6a4" the success marker is pulsed and the boss stays; elsewhere it dies, pulsing its node.
TEST_F(VraskFightTest, DiesByLevel) {
    for (const char* level : {"l6a4_t", "l5a2_t"}) {
        SCOPED_TRACE(level);
        LoadLevel({});
        CVrask* p = Fighter(level);
        ASSERT_NE(p, nullptr);
        mCapture->Clear();
        p->Anim(40);
        p->SetState(VRASK_DYING);
        for (int32_t i = 0; i < 200 && !p->IsDead() && p->mSubState < 3; ++i)
            Step(p);
        const bool finalLevel = std::string(level) == "l6a4_t";
        EXPECT_EQ(p->IsDead(), !finalLevel);
        EXPECT_EQ(Pulses(2), finalLevel ? 1u : 0u);
        EXPECT_EQ(Pulses(1), 0u);
        EXPECT_EQ(p->mAnim, 41);
        Reset();
    }
}
}  // namespace

namespace {
// Path nodes past 32767 are still nodes: the walk follows them to its end.
TEST_F(VraskFightTest, FollowsPathNodesPastSignedRange) {
    constexpr uint16_t FAR_NODE = 32800;
    std::vector<TrgNode> nodes = {Trg_IdScriptPoint(ID_WALKABOUT_TO, {FAR_NODE}, {0, 0, -3000})};
    while (nodes.size() + 3 < FAR_NODE)
        nodes.push_back(Trg_Point({}, {7, 7, 7}));
    nodes.push_back(Trg_IdScriptPoint(0, {FAR_NODE + 1}, {0, 0, -2500}));
    nodes.push_back(Trg_IdScriptPoint(0, {}, {600, 0, -2500}));
    LoadLevel(nodes);
    ASSERT_GT(NumTrigNodes, FAR_NODE + 1);
    mpHero->mPos = CVector(0, 0, 20000 * U);
    CVrask* p = Fighter();
    ASSERT_NE(p, nullptr);
    p->SetState(VRASK_WALKABOUT);
    Step(p);
    EXPECT_EQ(p->mAimPoint.z, -2500 * U);
    Walk(p, 2000);
    EXPECT_EQ(p->mState, VRASK_WAIT);
    EXPECT_EQ(p->mPos.x, 600 * U);
}

// Footsteps of the walk: one in frames 7..16 and one from 17 each cycle, each unlike the one before.
TEST_F(VraskFightTest, PlaysItsFootstepsOncePerHalfCycle) {
    LoadLevel({});
    CVrask* p = Fighter();
    ASSERT_NE(p, nullptr);
    mWorld.mPositional.clear();
    struct SRow {
        int16_t frame;
        size_t sounds;  // played so far
    };
    const SRow rows[] = {{3, 0}, {7, 1}, {12, 1}, {16, 1}, {17, 2}, {25, 2}, {0, 2}, {9, 3}, {18, 4}};
    p->mAnim = 5;
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.frame);
        p->mFrame = row.frame;
        p->PlayFootsteps();
        ASSERT_EQ(mWorld.mPositional.size(), row.sounds);
    }
    for (size_t i = 0; i < mWorld.mPositional.size(); ++i) {
        const uint16_t id = mWorld.mPositional[i].first & 0x7FFF;
        EXPECT_GE(id, 245);
        EXPECT_LE(id, 248);
        if (i > 0) {
            EXPECT_NE(mWorld.mPositional[i].first, mWorld.mPositional[i - 1].first);
        }
    }
    p->mAnim = 4;
    p->mFrame = 8;
    p->PlayFootsteps();
    EXPECT_EQ(mWorld.mPositional.size(), 4u);
}

// The head turns toward the looked-at node by at most 48 a frame, and back when the look ends.
TEST_F(VraskFightTest, TurnsItsHeadAtMost48AFrame) {
    LoadLevel({Trg_Point({}, {-1000, -100, 0})});
    CVrask* p = Fighter();
    ASSERT_NE(p, nullptr);
    p->mPos = CVector(0, -100 * U, 0);
    p->mAngles = CSVector();
    p->mLookNode = 3;
    p->TurnHead();
    EXPECT_EQ(std::abs(((p->mHeadYaw + 2048) & 4095) - 2048), 48);
    for (int32_t i = 0; i < 40; ++i)
        p->TurnHead();
    const int32_t yaw = ((p->mHeadYaw + 2048) & 4095) - 2048;
    EXPECT_EQ(std::abs(yaw), 1024);  // a quarter turn to the side
    p->mLookNode = 0;
    p->TurnHead();
    EXPECT_EQ(std::abs(((p->mHeadYaw + 2048) & 4095) - 2048), 1024 - 48);
}
}  // namespace
