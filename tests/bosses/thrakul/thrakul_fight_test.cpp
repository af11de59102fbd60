// The red xenoform's fight: the pool cycle's timing and damage, the decision state's table of bearing,
// posture and pool stage, the goo throws, the leap, the struggle in the trap web, the yank along its
// path and the pulse at death.
#include <gtest/gtest.h>

#include <set>

#include "core/memory/mem.h"
#include "hero/web.h"
#include "tests/bosses/thrakul/thrakul_fixture.h"
#include "world/base/message.h"

namespace {

class ThrakulFightTest : public ThrakulTest {
protected:
    // A point at the bearing (12-bit yaw about the origin) and distance (whole units).
    static CVector At(int32_t yaw, int32_t distance) {
        CVector v;
        Vec_FromAngles(v, distance, CSVector(0, yaw & 0xFFF, 0));
        return v;
    }
    CThrakul* MakeAt(int32_t yaw, int32_t distance) {
        CThrakul* p = Make();
        p->mPos = At(yaw, distance);
        return p;
    }
};

// Frames of the active stage with the boss standing inside the pool, by difficulty.
TEST_F(ThrakulFightTest, ThePoolEndsAfterTheBossStoodInItLongEnoughByDifficulty) {
    struct SRow {
        int32_t difficulty, frames;
    };
    for (const SRow& row : {SRow{0, 301}, SRow{1, 301}, SRow{2, 241}, SRow{3, 121}}) {
        SCOPED_TRACE(row.difficulty);
        Difficulty = row.difficulty;
        CThrakul* p = Make();
        p->mPos = CVector();
        p->mState = THRAKUL_WAIT;
        p->mPoolStage = POOL_ACTIVE;
        p->mPoolRadius = 600;
        p->mPoolTimer = 0;
        int32_t n = 0;
        while (p->mPoolStage == POOL_ACTIVE && n < 1000) {
            p->UpdatePool();
            ++n;
        }
        // The count exceeds the limit on frame limit + 1, which sets the timer; the next frame ends it.
        EXPECT_EQ(n, row.frames + 1);
        EXPECT_EQ(3000 - p->mHealth, 2 * n);
        delete p;
    }
    // Leaving the pool for one frame restarts the count.
    Difficulty = 3;
    CThrakul* p = Make();
    p->mState = THRAKUL_WAIT;
    p->mPoolStage = POOL_ACTIVE;
    p->mPoolRadius = 600;
    p->mPoolTimer = 0;
    p->mPos = CVector();
    for (int32_t i = 0; i < 100; ++i)
        p->UpdatePool();
    p->mPos = At(0, 700);
    p->UpdatePool();
    EXPECT_EQ(p->mFramesInPool, 0);
    p->mPos = CVector();
    for (int32_t i = 0; i < 100; ++i)
        p->UpdatePool();
    EXPECT_EQ(p->mPoolStage, POOL_ACTIVE);
}

TEST_F(ThrakulFightTest, ThePoolGrowsRestsAndShrinksOnItsClock) {
    CThrakul* p = Make(CVector(0, 0, 868));
    p->mState = THRAKUL_WAIT;
    p->UpdatePool();
    EXPECT_EQ(p->mPoolStage, POOL_GROWING);
    int32_t n = 0;
    while (p->mPoolStage == POOL_GROWING) {
        p->UpdatePool();
        ++n;
    }
    EXPECT_EQ(n, 31);
    EXPECT_EQ(p->mPoolRadius, 600);
    p->mPoolTimer = 301;
    p->UpdatePool();
    EXPECT_EQ(p->mPoolStage, POOL_SHRINKING);
    n = 0;
    while (p->mPoolStage == POOL_SHRINKING) {
        p->UpdatePool();
        ++n;
    }
    EXPECT_EQ(n, 31);
    EXPECT_EQ(p->mPoolRadius, 0);
    n = 0;
    while (p->mPoolStage == POOL_IDLE) {
        p->UpdatePool();
        ++n;
    }
    EXPECT_EQ(n, 241);
}

// Only while he touches a face flagged 0x4000000 inside the radius; at health 1 the hit has no kind.
TEST_F(ThrakulFightTest, ThePoolHurtsTheHeroOnlyOnItsFaces) {
    struct SRow {
        uint16_t contact;
        int32_t distance, health;
        const char* pHit;  // null: no hit
        int32_t state = THRAKUL_WAIT;
    };
    const SRow rows[] = {{HERO_ON_POOL_FACE, 100, 100, "CPlayer::Hit(6,16,1)"},
                         {HERO_ON_POOL_FACE, 100, 1, "CPlayer::Hit(4,0,1)"},
                         {0, 100, 100, nullptr},
                         {0x1, 100, 100, nullptr},
                         {HERO_ON_POOL_FACE, 650, 100, nullptr},
                         {HERO_ON_POOL_FACE, 100, 100, nullptr, THRAKUL_DEAD}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(testing::Message() << row.contact << " " << row.distance);
        CThrakul* p = MakeAt(0, 868);
        p->mState = row.state;
        p->mPoolStage = POOL_ACTIVE;
        p->mPoolRadius = 600;
        p->mPoolTimer = 0;
        mpHero->mContact = row.contact;
        mpHero->mHealth = int16_t(row.health);
        mpHero->mPos = At(0, row.distance);
        Stub_StartRecording();
        p->UpdatePool();
        if (row.pHit) {
            EXPECT_EQ(Stub_Log(), std::vector<std::string>{row.pHit});
        } else {
            EXPECT_EQ(Count("CPlayer::Hit"), 0u);
        }
        delete p;
    }
}

// The decision state by the hero's bearing about the centre against the boss's, his posture and the pool.
TEST_F(ThrakulFightTest, TheDecisionFollowsBearingPostureAndPool) {
    struct SRow {
        int32_t d;       // hero bearing minus boss bearing, kept off the band edges: bearings round
        int32_t heroAt;  // distance of the hero to the centre
        int32_t stage;   // pool stage
        uint8_t onWall;
        uint32_t heroState;
        uint32_t react;
        int32_t next;
        int32_t sub;
    };
    const SRow rows[] = {
        {0, 1200, POOL_IDLE, 0, 0, 0, THRAKUL_CLAWS, 0},
        {20, 868, POOL_IDLE, 0, 0, 0, THRAKUL_SWIPE, 0},  // within 180 units
        {200, 868, POOL_IDLE, 0, HERO_KNOCKED_OFF_WALL, 0, THRAKUL_WAIT, 0},
        {200, 650, POOL_GROWING, 0, 0, 0, THRAKUL_WAIT, 0},
        {200, 650, POOL_IDLE, 0, 0, 0, THRAKUL_CLAWS, 0},
        {-370, 868, POOL_IDLE, 0, 0, 0, THRAKUL_CLAWS, 0},
        {390, 868, POOL_IDLE, 0, 0, 0, THRAKUL_CIRCLE, 1},
        {-990, 868, POOL_IDLE, 0, 0, 0, THRAKUL_CIRCLE, 1},
        {600, 868, POOL_IDLE, 0, 0, THRAKULREACT_PREFER_GOO, THRAKUL_THROW_GOO, 0},
        {1200, 868, POOL_IDLE, 0, 0, THRAKULREACT_PREFER_GOO, THRAKUL_THROW_GOO, 0},
        {1545, 868, POOL_IDLE, 0, 0, 0, THRAKUL_LEAP, 0},
        {-2000, 868, POOL_IDLE, 0, 0, 0, THRAKUL_LEAP, 0},
        {0, 868, POOL_IDLE, 1, 0, 0, THRAKUL_THROW_GOO, 0},
        {1600, 868, POOL_IDLE, 1, 0, 0, THRAKUL_THROW_GOO, 0},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(testing::Message() << "d " << row.d << " stage " << row.stage);
        CThrakul* p = MakeAt(1024, 868);
        p->mState = THRAKUL_CIRCLE;
        p->mPoolStage = row.stage;
        p->mReact = row.react;
        mpHero->mPos = At(1024 + row.d, row.heroAt);
        mpHero->mOnWall = row.onWall;
        mpHero->mState = row.heroState;
        p->StateCircle();
        EXPECT_EQ(p->mState, row.next);
        EXPECT_EQ(p->mSubState, row.sub);
        if (row.next == THRAKUL_CIRCLE) {
            EXPECT_TRUE(p->mReact & THRAKULREACT_WALK);
            EXPECT_NEAR(Vec_DistanceXZ(CVector(), p->mTarget), 868, 2);
        }
        if (row.next == THRAKUL_LEAP) {
            EXPECT_TRUE(p->mReact & THRAKULREACT_TURN_TARGET);
            EXPECT_NEAR(Vec_DistanceXZ(p->mPos, p->mTarget), 2 * 868, 4);  // the far side of the ring
        }
        delete p;
    }
    // In the active pool the boss goes to its pool state first.
    CThrakul* p = MakeAt(0, 100);
    p->mState = THRAKUL_CIRCLE;
    p->mPoolStage = POOL_ACTIVE;
    p->mPoolRadius = 600;
    p->StateCircle();
    EXPECT_EQ(p->mState, THRAKUL_IN_POOL);
}

// Three balls, then with chance 3/4 each time two more: 1 + 2k balls, k >= 1.
TEST_F(ThrakulFightTest, AThrowSequenceMakesAnOddNumberOfBallsOfAtLeastThree) {
    for (int32_t seed : {1, 2, 3, 77}) {
        SCOPED_TRACE(seed);
        Rand_Seed(seed);
        CThrakul* p = MakeAt(0, 868);
        mpHero->mPos = At(1500, 868);  // far round the ring: no early stop
        p->SetState(THRAKUL_THROW_GOO);
        for (int32_t i = 0; i < 400 && p->mState == THRAKUL_THROW_GOO; ++i) {
            p->StateThrowGoo();
            p->mFrame = 30;    // every window of the throw animations reached
            p->mAnimDone = 1;  // and each animation ends at once
        }
        EXPECT_EQ(p->mState, THRAKUL_CIRCLE);
        const int32_t balls = CountItems<CThrakulGooBall>(BulletList);
        EXPECT_GE(balls, 3);
        EXPECT_EQ(balls % 2, 1);
        delete p;
        while (BulletList)
            delete BulletList;
    }
}

// The leap ignores hits and always lands exactly on its target, touchable again.
TEST_F(ThrakulFightTest, TheLeapLandsExactlyAndRestoresTheBossOnEveryExit) {
    CThrakul* p = MakeAt(0, 868);
    p->mState = THRAKUL_CIRCLE;
    mpHero->mPos = At(2048, 868);
    p->StateCircle();
    ASSERT_EQ(p->mState, THRAKUL_LEAP);
    const CVector target = p->mTarget;
    p->StateLeap();
    EXPECT_EQ(p->mRadius, 0);
    EXPECT_FALSE(p->mItemFlags & CItem::ITEMFLAG_TARGETABLE);
    HITINFO hit;
    hit.mFlags = HIT_DAMAGE;
    hit.mDamage = 100;
    EXPECT_EQ(p->Hit(&hit), 0);
    for (int32_t frame = 0; frame <= 40; ++frame) {
        p->mFrame = int16_t(frame);
        p->StateLeap();
    }
    EXPECT_EQ(p->mPos, target);
    p->mAnimDone = 1;
    p->StateLeap();
    EXPECT_EQ(p->mState, THRAKUL_CIRCLE);
    EXPECT_EQ(p->mRadius, 160);
    EXPECT_TRUE(p->mItemFlags & CItem::ITEMFLAG_TARGETABLE);

    // Caught by the trap web in mid-leap: still touchable afterwards, and the pool does not hurt it
    // in the air.
    p->SetState(THRAKUL_LEAP);
    p->StateLeap();
    p->mPos = CVector();
    p->mPoolStage = POOL_ACTIVE;
    p->mPoolRadius = 600;
    p->mPoolTimer = 0;
    p->mHealth = 2;
    p->UpdatePool();
    EXPECT_EQ(p->mHealth, 2);
    EXPECT_EQ(p->mState, THRAKUL_LEAP);
    new CMessage(nullptr, p, 5, nullptr);
    p->ReadMessages();
    EXPECT_EQ(p->mState, THRAKUL_TRAPPED);
    EXPECT_EQ(p->mRadius, 160);
    EXPECT_TRUE(p->mItemFlags & CItem::ITEMFLAG_TARGETABLE);
}

// The boss struggles as long as the hero keeps adding web.
TEST_F(ThrakulFightTest, TheStruggleFollowsTheWebsSegments) {
    CThrakul* p = MakeAt(0, 868);
    auto* pWeb = new CTrapWebEffect(p, 0);
    ASSERT_NE(pWeb, nullptr);
    p->mTrapWeb[0] = Mem_MakeHandle(pWeb);
    p->SetState(THRAKUL_TRAPPED, 2);
    p->mCounter = 2;
    p->mRegs[3] = 0;
    pWeb->mNumSegs = 3;
    p->StateTrapped();  // counter 1
    EXPECT_EQ(p->mSubState, 2);
    p->StateTrapped();  // segments changed: register 3 takes them, counter 2 again
    EXPECT_EQ(p->mSubState, 2);
    EXPECT_EQ(p->mRegs[3], 3);
    EXPECT_EQ(p->mCounter, 2);
    pWeb->mNumSegs = 5;
    p->StateTrapped();
    p->StateTrapped();
    EXPECT_EQ(p->mRegs[3], 5);
    p->StateTrapped();
    p->StateTrapped();  // unchanged: it breaks free
    EXPECT_EQ(p->mSubState, 3);
    p->StateTrapped();
    EXPECT_EQ(p->mAnim, 11);
    EXPECT_TRUE(pWeb->mBroken);
    p->mAnimDone = 1;
    p->StateTrapped();
    EXPECT_EQ(p->mState, THRAKUL_CIRCLE);
}

// The register counts frames and the path takes a point every two, at one frame an update too.
TEST_F(ThrakulFightTest, TheYankFollowsItsPathAtOneFrameAnUpdate) {
    CThrakul* p = MakeAt(0, 868);
    p->mState = THRAKUL_PULLED;
    auto* pPath = static_cast<CVector*>(Mem_New(8 * sizeof(CVector)));
    for (int32_t i = 0; i < 8; ++i)
        pPath[i] = At(1024, 868) + CVector(i * 10 * U, 0, 0);
    SMemHandle path = Mem_MakeHandle(pPath);
    ASSERT_EQ(p->Yank(nullptr, CVector(), pPath), 1);
    std::vector<int32_t> seen;
    for (int32_t i = 0; i < 20 && p->mState == THRAKUL_YANKED; ++i) {
        p->StateYanked();
        seen.push_back((p->mPos.x - At(1024, 868).x) / (10 * U));
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7}));
    EXPECT_EQ(p->mState, THRAKUL_CIRCLE);
    EXPECT_EQ(Mem_GetHandlePtr(path), nullptr);
}

TEST_F(ThrakulFightTest, TheDeathPulsesTheOriginNodeExactlyOnce) {
    CThrakul* p = MakeAt(0, 868);
    mWorld.mNodes[1] = ObjectNode({}, CVector(5, 0, 0));
    mWorld.mNodes[2] = ObjectNode({}, CVector(0, 0, 0));
    p->SetState(THRAKUL_DEAD);
    p->StateDead();
    EXPECT_EQ(p->mAnim, 36);
    mCapture->Clear();
    for (int32_t i = 0; i < 5; ++i) {
        p->mAnimDone = 1;
        p->StateDead();
    }
    // No trigger file is loaded here: the pulse reports its node, once.
    int32_t pulses = 0;
    for (const std::string& t : mCapture->Traces())
        pulses += t.find("Trig_SendPulseToNode") != std::string::npos;
    EXPECT_EQ(pulses, 1);
    EXPECT_FALSE(mCapture->Saw("Node not found"));
    EXPECT_EQ(p->mSubState, 2);
}

// Without an origin node the fight still ends: reported, and the boss's own links take the pulse.
TEST_F(ThrakulFightTest, WithoutAnOriginNodeTheDeathReportsItAndPulsesItsOwnLinks) {
    CThrakul* p = MakeAt(0, 868);
    mWorld.mNodes[1] = ObjectNode({}, CVector(5, 0, 0));
    mWorld.mNodes[2] = ObjectNode({}, CVector(0, 0, 7));
    p->SetState(THRAKUL_DEAD, 1);
    p->mAnimDone = 1;
    mCapture->Clear();
    p->StateDead();
    EXPECT_TRUE(mCapture->Saw("Node not found"));
    EXPECT_TRUE(mCapture->Saw("Trig_GetLinksPointer"));  // no trigger file here: the links are asked for
    EXPECT_EQ(p->mSubState, 2);
}

}  // namespace

namespace {
// The whole frame over many frames: the intro waits for its signal, then the boss fights a hero who
// walks round the ring, and a boss whose health the pool takes dies and stays in its last pose.
TEST_F(ThrakulFightTest, TheFrameRunsFromTheIntroThroughTheFightToDeath) {
    CThrakul* p = Make(CVector(0, 0, 868));
    std::set<int32_t> seen;
    for (int32_t frame = 0; frame < 6000; ++frame) {
        if (frame == 50) p->mSignals |= 1;
        mpHero->mPos = At(frame * 3, 900);
        p->Update();
        p->StepAnim();
        p->StepAnim();
        seen.insert(p->mState);
        Bit_UpdateAll();
        Bit_Reap();
        Item_UpdateList(&BulletList);
        if (frame < 50) {
            EXPECT_EQ(p->mState, THRAKUL_INTRO);
        }
    }
    EXPECT_EQ(BossCamTarget, p);
    for (int32_t state : {THRAKUL_CIRCLE, THRAKUL_CLAWS, THRAKUL_LEAP})
        EXPECT_TRUE(seen.count(state)) << state;
    // Its attacks sound: level-bank sounds 476 to 481.
    ASSERT_FALSE(mWorld.mPositional.empty());
    for (const auto& sound : mWorld.mPositional) {
        EXPECT_GE(sound.first, 476 | 0x8000);
        EXPECT_LE(sound.first, 481 | 0x8000);
    }

    p->SetState(THRAKUL_WAIT);
    p->mPos = CVector();
    p->mHealth = 10;
    p->mPoolStage = POOL_ACTIVE;
    p->mPoolRadius = 600;
    p->mPoolTimer = 0;
    for (int32_t frame = 0; frame < 300; ++frame) {
        p->Update();
        p->StepAnim();
        p->StepAnim();
    }
    EXPECT_EQ(p->mState, THRAKUL_DEAD);
    EXPECT_EQ(p->mHealth, 0);
    EXPECT_EQ(p->mSubState, 2);
}
}  // namespace

namespace {
// In the pool: the pool line and one signal, anim 19 twice, then the escape to a clear point 768 units out,
// searched from the hero's far side in 16 steps of 256.
TEST_F(ThrakulFightTest, InThePoolTheBossSignalsOnceAndEscapesToAClearPoint) {
    struct SRow {
        int32_t blocked;  // lines of sight refused first
        int32_t step;     // the escape bearing's step taken
    };
    for (const SRow& row : {SRow{0, 0}, SRow{3, 3}, SRow{40, 15}}) {
        SCOPED_TRACE(row.blocked);
        CThrakul* p = MakeAt(0, 100);
        CBaddy* pObject = MakeBaddy();
        pObject->RemoveFromList(&BaddyList);
        pObject->AddToList(&ControlBaddyList);
        pObject->mNode = LINKED;
        mpHero->mPos = At(1024, 900);
        mWorld.mSpeech.clear();
        p->SetState(THRAKUL_IN_POOL);
        p->StateInPool();
        EXPECT_EQ(p->mAnim, 18);
        EXPECT_EQ(pObject->mSignals & 1, 1);
        EXPECT_EQ(p->mPoolSignalSent, 1);
        ASSERT_EQ(mWorld.mSpeech.size(), 1u);
        EXPECT_TRUE(mWorld.mSpeech[0].first == 71 || mWorld.mSpeech[0].first == 74);
        std::vector<int32_t> anims;
        for (int32_t i = 0; i < 3; ++i) {
            p->mAnimDone = 1;
            p->StateInPool();
            anims.push_back(p->mAnim);
        }
        EXPECT_EQ(anims, (std::vector<int32_t>{19, 19, 15}));
        mWorld.mSightBlocks = row.blocked;
        mWorld.mSightClear = row.blocked < 16;
        p->mAnimDone = 1;
        p->StateInPool();
        EXPECT_EQ(p->mAnim, 16);
        EXPECT_EQ(p->mSubState, 3);
        EXPECT_TRUE(p->mReact & THRAKULREACT_WALK);
        const CVector expected = At(1024 + 2048 + 256 * row.step, 768);
        EXPECT_LE(Vec_DistanceXZ(p->mTarget, expected), 8);  // bearings round; a step is 295 units
        mWorld.mSightClear = true;
        delete pObject;
        delete p;
    }
}

TEST_F(ThrakulFightTest, ThePullHoldsSixtyFramesOrUntilReleased) {
    CThrakul* p = MakeAt(0, 868);
    p->SetState(THRAKUL_PULLED);
    auto* pWeb = new CTrapWebEffect(p, 1);
    p->mTrapWeb[1] = Mem_MakeHandle(pWeb);
    int32_t n = 0;
    while (p->mSubState != 2 && n < 100) {
        p->StatePulled();
        ++n;
    }
    EXPECT_EQ(n, 61);
    EXPECT_EQ(p->mAnim, 11);
    EXPECT_TRUE(pWeb->mBroken);
    EXPECT_EQ(p->mTrapWeb[1].mpPtr, nullptr);
    EXPECT_EQ(p->mElectrifiedFrames, 16);

    p->SetState(THRAKUL_PULLED);
    p->StatePulled();
    p->mReact |= THRAKULREACT_RELEASE;
    p->StatePulled();
    EXPECT_EQ(p->mState, THRAKUL_CIRCLE);
    EXPECT_FALSE(p->mReact & THRAKULREACT_RELEASE);
}
}  // namespace

namespace {
// Up to three swipes while nothing connects, chasing to 150 units short of the hero; a blow that lands
// ends the combo after its swipe.
TEST_F(ThrakulFightTest, TheClawsComboSwipesUpToThreeTimes) {
    for (const bool connect : {false, true}) {
        SCOPED_TRACE(connect);
        CThrakul* p = MakeAt(0, 868);
        mpHero->mPos = At(0, 1300);
        p->SetState(THRAKUL_CLAWS);
        p->StateClaws();
        EXPECT_EQ(p->mAnim, 12);
        ASSERT_NE(p->mpActions, nullptr);
        p->StateClaws();
        EXPECT_TRUE(p->mReact & THRAKULREACT_WALK);
        EXPECT_NEAR(Vec_DistanceXZ(p->mTarget, mpHero->mPos), 150, 2);
        EXPECT_EQ(p->mHiddenParts[0], 0x22000u);
        Stub_StartRecording();
        if (connect) p->mDoneBits |= 0x10;
        std::vector<int32_t> anims;
        for (int32_t i = 0; i < 4 && p->mSubState == 1; ++i) {
            p->mFrame = 30;
            p->mAnimDone = 1;
            p->StateClaws();
            anims.push_back(p->mAnim);
        }
        EXPECT_EQ(anims, connect ? std::vector<int32_t>{14} : (std::vector<int32_t>{13, 13, 14}));
        EXPECT_EQ(Count("CPlayer::Hit(14,11,30)"), connect ? 1u : 0u);
        EXPECT_EQ(p->mSubState, 2);
        EXPECT_EQ(p->mHiddenParts[0], 0x44000u);
        p->mAnimDone = 1;
        p->StateClaws();
        EXPECT_EQ(p->mState, THRAKUL_CIRCLE);
        delete p;
    }
}
}  // namespace

namespace {
// Held by the hero the boss goes where he puts it; let go, it breaks free, striking, and turns about.
TEST_F(ThrakulFightTest, AHeldBossFollowsTheHeroThenBreaksFree) {
    CThrakul* p = MakeAt(0, 868);
    mpHero->mPos = At(0, 1000);
    mpHero->mAngles.y = 700;
    mpHero->mState = PS_WEBGRAB;
    mpHero->mhGrabbed = Mem_MakeHandle(p);
    ASSERT_EQ(p->GoToPoint(mpHero->mPos), 1);
    p->StateHeld();
    EXPECT_EQ(p->mAnim, 29);
    p->mAnimDone = 1;
    p->StateHeld();
    EXPECT_EQ(p->mAnim, 30);
    EXPECT_EQ(p->mAngles.y, 700);
    EXPECT_EQ(p->mSubState, 2);
    p->StateHeld();
    EXPECT_EQ(p->mPos, mpHero->mPos - mpHero->mForward * 58);
    EXPECT_EQ(p->mSubState, 2);

    p->mBaddyFlags &= ~BADDYFLAG_THRAKUL_HELD;  // the hero lets go
    p->StateHeld();
    EXPECT_EQ(p->mAnim, 34);
    EXPECT_EQ(p->mSubState, 3);
    p->mHiddenParts[0] = 0x44000;
    p->mFrame = 11;
    p->mDoneBits |= 0x10;
    Stub_StartRecording();
    p->StateHeld();
    EXPECT_EQ(Count("CPlayer::Hit(14,11,30)"), 1u);
    EXPECT_EQ(p->mHiddenParts[0], 0x24000u);
    const int32_t yaw = p->mAngles.y;
    p->mAnimDone = 1;
    p->StateHeld();
    EXPECT_EQ(p->mState, THRAKUL_CIRCLE);
    EXPECT_EQ(p->mHiddenParts[0], 0x44000u);
    EXPECT_EQ(p->mAngles.y, (yaw - 2048) & 0xFFF);
    mpHero->mState = 0;
}
}  // namespace
