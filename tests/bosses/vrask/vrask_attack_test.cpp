// The black xenoform's attacks: the swipe chosen by the hero's bearing, the lunge's catch and the
// grab's throw by the walls around, the arm lash's hold and slams, the yank web's pull and throw, and
// the hero's own state function given back at every way out of a hold.
#include <gtest/gtest.h>

#include "bosses/bosses.h"
#include "tests/bosses/vrask/vrask_attack_fixture.h"
#include "world/action.h"

namespace {

// Swipes to the sides within 512 of the facing, the lunge straight ahead, and beyond that it turns.
TEST_F(VraskAttackTest, TheHerosBearingChoosesTheSwipeOrTheLunge) {
    struct SRow {
        int32_t bearing;
        int32_t anim, sub;
        uint32_t mask;
    };
    for (const SRow& row : {SRow{300, 17, 1, 0x7000}, SRow{-300, 18, 1, 0xE00}, SRow{0, 34, 3, 0},
                            SRow{100, 34, 3, 0}, SRow{-100, 34, 3, 0}, SRow{1000, -1, 0, 0}}) {
        SCOPED_TRACE(row.bearing);
        CVrask* p = Fighter();
        ASSERT_NE(p, nullptr);
        const int32_t anim = p->mAnim;
        mpHero->mPos = Along(row.bearing, 1000);
        p->SetState(VRASK_GRAB);
        Step(p);
        EXPECT_EQ(p->mSubState, row.sub);
        if (row.anim < 0) {
            EXPECT_EQ(p->mAnim, anim);
            EXPECT_NE(p->mReact & VRASKF_FACE_HERO, 0u);  // still turning toward him
        } else {
            EXPECT_EQ(p->mAnim, row.anim);
            EXPECT_EQ(p->mReact & VRASKF_FACE_HERO, 0u);
            ASSERT_FALSE(mWorld.mPositional.empty());
            const uint16_t swipe = mWorld.mPositional.back().first;
            EXPECT_TRUE(swipe >= (249 | 0x8000) && swipe <= (251 | 0x8000)) << swipe;
        }
        auto* pNode = dynamic_cast<CAttackNode*>(p->mpActions);
        if (row.mask) {
            ASSERT_NE(pNode, nullptr);
            EXPECT_EQ(pNode->mPartMask, row.mask);
            EXPECT_EQ(pNode->mFirstFrame, 3);
        } else {
            EXPECT_EQ(pNode, nullptr);
        }
        Reset();
    }
}

// A swipe that connects hits for 30 of kind 11 once; one that never touches him deals nothing, and
// either way the state ends with the swipe.
TEST_F(VraskAttackTest, ASwipeHitsOnlyWhenItsNodeConnects) {
    for (bool connects : {true, false}) {
        SCOPED_TRACE(connects);
        CVrask* p = Fighter();
        ASSERT_NE(p, nullptr);
        mpHero->mPos = Along(300, 400);
        p->SetState(VRASK_GRAB);
        Step(p);
        ASSERT_EQ(p->mSubState, 1);
        p->DeleteActionNodes(true);
        if (connects) p->mDoneBits |= 0x10;
        Step(p);
        EXPECT_EQ(Hits("14,11,30"), connects ? 1u : 0u);
        EXPECT_EQ(p->mSubState, connects ? 2 : 1);
        EXPECT_EQ(p->mDoneBits & 0x10, 0u);
        for (int32_t i = 0; i < 200 && p->mState == VRASK_GRAB; ++i)
            Step(p);
        EXPECT_EQ(p->mState, VRASK_CHOOSE_ATTACK);
        EXPECT_EQ(Hits("14,11,30"), connects ? 1u : 0u);
        Reset();
        Stub_StartRecording();
    }
}

// A hero knocked down, protected or without health is only roared at.
TEST_F(VraskAttackTest, AFallenHeroIsRoaredAt) {
    CVrask* p = Fighter();
    ASSERT_NE(p, nullptr);
    mpHero->mPos = Along(0, 200);
    mpHero->mState = VRASK_HERO_KNOCKED_DOWN;
    p->SetState(VRASK_GRAB);
    Step(p);
    EXPECT_EQ(p->mAnim, 10);
    EXPECT_EQ(p->mSubState, 8);
    EXPECT_TRUE(Played(242 | 0x8000));
    for (int32_t i = 0; i < 200 && p->mState == VRASK_GRAB; ++i)
        Step(p);
    EXPECT_EQ(p->mState, VRASK_CHOOSE_ATTACK);
}

// The lunge catches a hero within 128 units of the point between its hands from frame 2; farther away
// it misses with animation 37.
TEST_F(VraskAttackTest, TheLungeCatchesWithin128Units) {
    for (int32_t gap : {50, 127, 129, 300}) {
        SCOPED_TRACE(gap);
        CVrask* p = Fighter();
        ASSERT_NE(p, nullptr);
        mpHero->mPos = Along(0, 400);
        Hooks[14] = Hooks[11] = Along(0, 400 - gap);
        p->SetState(VRASK_GRAB);
        Both(p);
        ASSERT_EQ(p->mAnim, 34);
        while (p->mSubState == 3 && p->mFrame < 2)
            Both(p);
        if (gap <= 128) {
            EXPECT_EQ(p->mSubState, 4);
            EXPECT_TRUE(HeroHeld());
            EXPECT_EQ(mpHero->mpLentState, &Vrask_HoldHeroGrab);
            EXPECT_NE(p->mReact & VRASKF_UNHITTABLE, 0u);
            EXPECT_EQ(p->mHiddenParts[0] & 0x4800u, 0x4800u);
            EXPECT_NE(Bits(p), nullptr);
            EXPECT_EQ(mpHero->mAnim, 183);
            EXPECT_EQ(p->mRegs[0], 0);
            // Held: the hero sits at the hold point, and the boss cannot be hit.
            EXPECT_EQ(mpHero->mPos, p->mHoldPoint);
            HITINFO hit;
            hit.mFlags = 4;
            hit.mDamage = 10;
            EXPECT_EQ(p->Hit(&hit), 0);
        } else {
            EXPECT_EQ(p->mSubState, 2);
            EXPECT_EQ(p->mAnim, 37);
            EXPECT_TRUE(HeroOwn());
            EXPECT_EQ(Bits(p), nullptr);
        }
        Reset();
        mpHero->mpUpdateState = &CPlayer::UpdateStates;
        mpHero->mpLentState = nullptr;
        mpHero->mState = 1;
    }
}

// The throw by the walls: nothing ahead goes forward at 300; a wall ahead only, backward at 300; walls
// both ways, toward the farther, at 150 when that is nearer than 1024.
TEST_F(VraskAttackTest, TheWallsAroundChooseTheThrow) {
    struct SRow {
        int32_t ahead, behind;  // 0: no wall
        bool forward;
        int32_t speed;
    };
    for (const SRow& row : {SRow{0, 0, true, 300}, SRow{900, 0, false, 300}, SRow{900, 600, true, 150},
                            SRow{600, 900, false, 150}, SRow{1500, 1200, true, 300}, SRow{700, 700, false, 150}}) {
        SCOPED_TRACE(testing::Message() << row.ahead << " " << row.behind);
        CVrask* p = Caught();
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->mSubState, 4);
        Walls.clear();
        if (row.ahead) Walls[0] = row.ahead;
        if (row.behind) Walls[2048] = row.behind;
        for (int32_t i = 0; i < 200 && p->mSubState < 6; ++i)
            Both(p);
        ASSERT_EQ(p->mSubState, row.forward ? 6 : 7);
        EXPECT_EQ(p->mAnim, row.forward ? 36 : 39);
        EXPECT_EQ(p->mWallNear, row.speed == 150 ? 1 : 0);
        const int32_t release = row.forward ? 26 : 21;
        while (p->mSubState != 8 && p->mFrame < 40) {
            EXPECT_TRUE(HeroHeld());
            Both(p);
        }
        ASSERT_EQ(p->mSubState, 8);
        EXPECT_EQ(p->mFrame, release);
        EXPECT_TRUE(HeroOwn());
        EXPECT_EQ(p->mReact & VRASKF_UNHITTABLE, 0u);
        EXPECT_EQ(Bits(p), nullptr);
        EXPECT_EQ(p->mHiddenParts[0] & 0x4800u, 0u);
        EXPECT_EQ(Hits("4,0,20"), 1u);
        EXPECT_EQ(mpHero->mState, VRASK_HERO_KNOCKED_DOWN);
        EXPECT_EQ(mpHero->mAnim, 176);
        CVector v;
        Vec_FromAngles(v, row.speed, CSVector());
        if (!row.forward) v = CVector(-v.x, v.y, -v.z);
        EXPECT_EQ(mpHero->mVel, CVector(v.x, -0x10000, v.z));
        EXPECT_EQ((p->mReact & VRASKF_TURN_ABOUT) != 0, !row.forward);
        for (int32_t i = 0; i < 200 && p->mState == VRASK_GRAB; ++i)
            Step(p);
        EXPECT_EQ(p->mState, VRASK_CHOOSE_ATTACK);
        EXPECT_EQ(p->mAnim, row.forward ? 36 : 9);
        EXPECT_EQ(p->mAngles.y, row.forward ? 0 : 2048);
        Reset();
        Stub_StartRecording();
    }
}

// Held in the claws the hero turns with the lift to -1024 in all, and the forward throw turns him back.
TEST_F(VraskAttackTest, TheHeldHeroTurnsWithTheLiftAndTheThrow) {
    CVrask* p = Caught();
    ASSERT_NE(p, nullptr);
    Walls.clear();
    while (p->mSubState == 4)
        Both(p);
    ASSERT_EQ(p->mAnim, 35);
    EXPECT_EQ(mWorld.mSpeech.size(), 1u);
    EXPECT_EQ(mWorld.mSpeech[0].first, 42);
    EXPECT_TRUE(mWorld.mSpeech[0].second == 8 || mWorld.mSpeech[0].second >= 11) << mWorld.mSpeech[0].second;
    int32_t lift = 0;
    while (p->mSubState == 5) {
        Both(p);
        if (p->mAnim == 35) lift = p->mHoldTwist;
        if (p->mAnim == 35 && p->mFrame == 20) {
            EXPECT_EQ(p->mHoldTwist, -32 * 21);  // frames 0 to 20
        }
        if (p->mAnim == 35 && p->mFrame == 51) {
            EXPECT_TRUE(Played(243 | 0x8000));
        }
    }
    EXPECT_EQ(lift, -1024);
    ASSERT_EQ(p->mSubState, 6);
    while (p->mSubState == 6)
        Both(p);
    EXPECT_EQ(p->mHoldTwist, 0);
}

// The arm lash: 30 frames held at full stretch, the arm drawn back, then two or three slams that cost
// him 1 a frame, and the release; a hero without health is struck for 666 there.
TEST_F(VraskAttackTest, TheArmLashHoldsThirtyFramesThenSlams) {
    for (int32_t health : {100, 0}) {
        SCOPED_TRACE(health);
        CVrask* p = Fighter();
        ASSERT_NE(p, nullptr);
        mpHero->mPos = Along(0, 1500);
        mpHero->mHealth = int16_t(health == 0 ? 100 : health);
        Hooks[12] = Hooks[14] = Along(0, 100, -200);
        p->SetState(VRASK_ARM_LASH);
        Both(p);
        EXPECT_EQ(p->mAnim, 26);
        EXPECT_NE(p->mFlags & CBody::BODYFLAG_POSED, 0);
        ASSERT_EQ(mWorld.mSpeech.size(), 1u);
        EXPECT_EQ(mWorld.mSpeech[0].first, 42);
        EXPECT_TRUE(mWorld.mSpeech[0].second >= 1 && mWorld.mSpeech[0].second <= 4);
        while (p->mSubState == 0)
            Both(p);
        EXPECT_EQ(p->mFrame, 5);
        EXPECT_TRUE(Played(244 | 0x8000));
        int32_t stretching = 0;
        while (p->mSubState == 1 && stretching < 100) {
            Both(p);
            ++stretching;
        }
        EXPECT_EQ(stretching, 32);
        ASSERT_EQ(p->mSubState, 3);
        EXPECT_TRUE(HeroHeld());
        EXPECT_EQ(mpHero->mpLentState, &Vrask_HoldHeroArm);
        EXPECT_EQ(p->mRegs[1], 30);
        EXPECT_EQ(mpHero->mAnim, 183);
        // Where the hand holds him: 64 units below it.
        EXPECT_EQ(mpHero->mPos, p->mArmHoldPoint);
        EXPECT_EQ(p->mArmHoldPoint.y, p->mHandPoint.y + (64 << 12));
        int32_t held = 0;
        while (p->mStretch == 32 && held < 100) {
            Both(p);
            ++held;
        }
        EXPECT_EQ(held, 30);
        if (health == 0) mpHero->mHealth = 0;
        while (p->mSubState == 3)
            Both(p);
        ASSERT_EQ(p->mSubState, 4);
        EXPECT_EQ(p->mAnim, 27);
        EXPECT_EQ(mpHero->mAnim, 188);
        EXPECT_EQ(p->mFlags & CBody::BODYFLAG_POSED, 0);
        const int32_t slams = 1 + p->mRegs[1];
        EXPECT_TRUE(slams == 2 || slams == 3) << slams;
        int32_t frames = 0, starts = 1;
        while (p->mSubState == 4 && frames < 200) {
            const int32_t frame = p->mFrame;
            Both(p);
            ++frames;
            if (p->mSubState == 4 && p->mFrame < frame) ++starts;
            EXPECT_EQ(Hits("6,16,1"), size_t(frames));
        }
        EXPECT_EQ(starts, slams);
        EXPECT_EQ(p->mSubState, 5);
        EXPECT_EQ(p->mAnim, 28);
        EXPECT_TRUE(HeroOwn());
        EXPECT_EQ(p->mReact & VRASKF_UNHITTABLE, 0u);
        EXPECT_EQ(mWorld.mSpeech.back(), std::make_pair(42, 14));
        if (health == 0) {
            EXPECT_EQ(Hits("6,11,666"), 1u);
            EXPECT_EQ(mpHero->mState, 1u);
        } else {
            EXPECT_EQ(Hits("6,11,666"), 0u);
            EXPECT_EQ(mpHero->mState, VRASK_HERO_KNOCKED_DOWN);
            EXPECT_EQ(mpHero->mAnim, 172);
        }
        while (p->mState == VRASK_ARM_LASH)
            Both(p);
        EXPECT_EQ(p->mState, VRASK_WAIT);
        Reset();
        Stub_StartRecording();
    }
}

// An arm whose line to the hero is blocked draws back from its least stretch and the boss chooses again.
TEST_F(VraskAttackTest, ABlockedArmDrawsBack) {
    CVrask* p = Fighter();
    ASSERT_NE(p, nullptr);
    mpHero->mPos = Along(0, 1500);
    p->SetState(VRASK_ARM_LASH);
    while (p->mSubState == 0)
        Both(p);
    mWorld.mSightClear = false;
    Both(p);
    EXPECT_EQ(p->mSubState, 2);
    EXPECT_EQ(p->mStretch, 1);
    for (int32_t i = 0; i < 100 && p->mState == VRASK_ARM_LASH; ++i)
        Both(p);
    EXPECT_EQ(p->mState, VRASK_CHOOSE_ATTACK);
    EXPECT_EQ(p->mStretch, 0);
    EXPECT_TRUE(HeroOwn());
}

// The yank web: fired at the end of the aim, the pull from frame 4 at 16 a frame growing by 4 to 96,
// the throw at the hand once he is within 511 units and frame 5 of the throw is reached.
TEST_F(VraskAttackTest, TheYankWebDrawsTheHeroInAndThrowsHim) {
    CVrask* p = Fighter();
    ASSERT_NE(p, nullptr);
    mpHero->mPos = Along(0, 3000);
    Hooks[14] = Along(0, 100, -150);
    p->SetState(VRASK_WEB_PULL);
    Both(p);
    EXPECT_EQ(p->mAnim, 23);
    while (p->mSubState == 0)
        Both(p);
    ASSERT_EQ(p->mSubState, 1);
    EXPECT_EQ(p->mAnim, 24);
    EXPECT_NE(p->mpYankWeb, nullptr);
    EXPECT_TRUE(Played(21));
    EXPECT_TRUE(Played(24));
    EXPECT_TRUE(HeroHeld());
    EXPECT_EQ(mpHero->mpLentState, &Vrask_HoldHeroPull);
    EXPECT_EQ(mpHero->mAnim, 183);
    const CVector before = mpHero->mPos;
    while (p->mSubState == 1)
        Both(p);
    EXPECT_EQ(p->mFrame, 4);
    EXPECT_EQ(p->mpYankWeb, nullptr);
    EXPECT_EQ(p->mPullSpeed, 16);
    // The hold moved him 16 toward the hand once the pull began.
    CSVector toward;
    Math_AnglesToPoint(toward, before, p->mHandPoint);
    CVector step;
    Vec_FromAngles(step, 16, toward);
    EXPECT_EQ(mpHero->mPos, before + step);
    int32_t speed = 16;
    while (p->mSubState == 2) {
        Both(p);
        speed = std::min(speed + 4, 96);
        EXPECT_EQ(p->mPullSpeed, speed);
    }
    EXPECT_EQ(speed, 96);
    ASSERT_EQ(p->mSubState, 3);
    EXPECT_LE(Vec_Distance(mpHero->mPos, p->mHandPoint), 511);
    EXPECT_EQ(p->mAnim, 25);
    while (p->mSubState == 3) {
        EXPECT_TRUE(HeroHeld());
        Both(p);
    }
    EXPECT_EQ(p->mFrame, 5);
    EXPECT_EQ(p->mSubState, 4);
    EXPECT_TRUE(HeroOwn());
    EXPECT_EQ(p->mReact & VRASKF_UNHITTABLE, 0u);
    EXPECT_EQ(Hits("4,0,20"), 1u);
    EXPECT_TRUE(Played(17));
    EXPECT_EQ(CountBits<CVraskSpark>(QuadBitList), 16);
    EXPECT_EQ(mpHero->mState, VRASK_HERO_KNOCKED_DOWN);
    EXPECT_EQ(mpHero->mAnim, 176);
    CVector v;
    Vec_FromAngles(v, 128, CSVector(0, 4096 - 768, 0));  // the first line, clear
    EXPECT_EQ(mpHero->mVel, CVector(v.x, -0x80000, v.z));
    while (p->mState == VRASK_WEB_PULL)
        Both(p);
    EXPECT_EQ(p->mState, VRASK_WAIT);
}

// The throw goes along the first clear line of the seven, else along the one whose obstacle is farthest
// (the earlier on a tie).
TEST_F(VraskAttackTest, ThePullThrowTakesTheFirstClearLineOrTheFarthest) {
    struct SRow {
        std::map<int32_t, int32_t> walls;
        int32_t offset;
    };
    const std::vector<SRow> rows = {
        {{}, -768},
        {{{-768, 100}, {-512, 100}}, -256},
        {{{-768, 100}, {-512, 200}, {-256, 300}, {0, 3000}, {256, 300}, {512, 200}, {768, 100}}, 0},
        {{{-768, 100}, {-512, 3000}, {-256, 300}, {0, 2000}, {256, 300}, {512, 200}, {768, 100}}, -512},
        {{{-768, 100}, {-512, 200}, {-256, 3000}, {0, 300}, {256, 3000}, {512, 200}, {768, 100}}, -256},
        {{{-768, 100}, {-512, 100}, {-256, 100}, {0, 100}, {256, 100}, {512, 100}, {768, 4000}}, 768}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.offset);
        CVrask* p = Fighter();
        ASSERT_NE(p, nullptr);
        p->mAngles.y = 1024;
        Walls.clear();
        for (const auto& [offset, distance] : row.walls)
            Walls[(1024 + offset) & 4095] = distance;
        mpHero->mPos = Along(0, 300);
        p->mHandPoint = Along(0, 100);
        p->mSubState = 3;
        p->WebThrow(mpHero);
        CVector v;
        Vec_FromAngles(v, 128, CSVector(0, int16_t((1024 + row.offset) & 4095), 0));
        EXPECT_EQ(mpHero->mVel, CVector(v.x, -0x80000, v.z));
        EXPECT_EQ(mpHero->mPos, p->mHandPoint);
        Reset();
    }
}

// An aim at a hero inside his web dome misses with animation 30 and vanishes.
TEST_F(VraskAttackTest, AnAimAtADomedHeroMisses) {
    CVrask* p = Fighter();
    ASSERT_NE(p, nullptr);
    mpHero->mPos = Along(0, 3000);
    mpHero->mState = VRASK_HERO_DOME;
    p->SetState(VRASK_WEB_PULL);
    while (p->mSubState == 0)
        Both(p);
    EXPECT_EQ(p->mAnim, 30);
    EXPECT_EQ(p->mSubState, 4);
    EXPECT_EQ(p->mpYankWeb, nullptr);
    EXPECT_TRUE(HeroOwn());
}

// Whatever breaks into a hold lets the hero go first: the boss's deletion, the wait command (220) and
// the hero's trap and pull shots (messages 5 and 6). Each leaves him his own state function, dropped,
// and the boss hittable again with its hands shown.
TEST_F(VraskAttackTest, EveryBreakIntoAHoldGivesTheHeroBack) {
    enum EWay { DELETED, COMMAND_220, MESSAGE_5, MESSAGE_6 };
    for (EWay way : {DELETED, COMMAND_220, MESSAGE_5, MESSAGE_6}) {
        SCOPED_TRACE(int(way));
        CVrask* p = Caught();
        ASSERT_NE(p, nullptr);
        ASSERT_TRUE(HeroHeld());
        Both(p, 3);
        CVraskBits* pBits = Bits(p);
        ASSERT_NE(pBits, nullptr);
        switch (way) {
            case DELETED: delete p; break;
            case COMMAND_220: Vrask_EnterWaitState(p); break;
            case MESSAGE_5: new CMessage(nullptr, p, 5, nullptr); break;
            case MESSAGE_6: new CMessage(nullptr, p, 6, nullptr); break;
        }
        if (way != DELETED && way != COMMAND_220) Step(p);
        EXPECT_TRUE(HeroOwn());
        EXPECT_EQ(mpHero->mState, VRASK_HERO_KNOCKED_DOWN);
        EXPECT_EQ(mpHero->mAnim, 172);
        EXPECT_NE(pBits->mDead, 0);
        if (way != DELETED) {
            EXPECT_EQ(p->mReact & VRASKF_UNHITTABLE, 0u);
            EXPECT_EQ(p->mHiddenParts[0] & 0x4800u, 0u);
            EXPECT_EQ(p->mState, way == COMMAND_220 ? VRASK_WAIT : way == MESSAGE_5 ? VRASK_WEBBED : VRASK_PULLED);
            EXPECT_EQ(p->mpHeroState, nullptr);
        }
        Bit_DeleteAll();
        Reset();
        mpHero->mState = 1;
        mpHero->mpUpdateState = &CPlayer::UpdateStates;
        mpHero->mpLentState = nullptr;
    }
}

// The same for the stretched arm and the yank web: the arm is drawn in, the web goes.
TEST_F(VraskAttackTest, BreakingIntoTheArmOrTheWebLetsGoToo) {
    for (int32_t state : {VRASK_ARM_LASH, VRASK_WEB_PULL}) {
        SCOPED_TRACE(state);
        CVrask* p = Fighter();
        ASSERT_NE(p, nullptr);
        mpHero->mPos = Along(0, 1500);
        Hooks[12] = Hooks[14] = Along(0, 100, -200);
        p->SetState(state);
        for (int32_t i = 0; i < 200 && !HeroHeld(); ++i)
            Both(p);
        ASSERT_TRUE(HeroHeld());
        new CMessage(nullptr, p, 5, nullptr);
        Step(p);
        EXPECT_TRUE(HeroOwn());
        EXPECT_EQ(p->mReact & VRASKF_UNHITTABLE, 0u);
        EXPECT_EQ(p->mStretch, 0);
        EXPECT_EQ(p->mpYankWeb, nullptr);
        EXPECT_EQ(p->mState, VRASK_WEBBED);
        Reset();
        mpHero->mState = 1;
        mpHero->mpUpdateState = &CPlayer::UpdateStates;
        mpHero->mpLentState = nullptr;
    }
}

// A hold function with no boss to find gives the hero his own state function at once.
TEST_F(VraskAttackTest, AHoldWithoutItsBossHandsTheHeroBack) {
    for (auto* pHold : {&Vrask_HoldHeroGrab, &Vrask_HoldHeroArm, &Vrask_HoldHeroPull}) {
        const CVector at = mpHero->mPos;
        mpHero->mpLentState = pHold;
        mpHero->mpUpdateState = &CPlayer::RunLentState;
        mpHero->RunLentState();
        EXPECT_TRUE(HeroOwn());
        EXPECT_EQ(mpHero->mPos, at);
    }
    size_t reports = 0;
    for (const std::string& t : mCapture->Traces())
        reports += t.find("Vrask not found") != std::string::npos;
    EXPECT_EQ(reports, 3u);
}

// The ranged starts speak from the crawling table while the hero crawls, never the same line twice in a
// row across the two tables; the grab's lift speaks from the contest table in the contest.
TEST_F(VraskAttackTest, TheAttacksSpeakFromTheirTables) {
    CVrask* p = Fighter();
    ASSERT_NE(p, nullptr);
    for (uint8_t crawling : {0, 1, 1, 1, 0, 0, 0, 1}) {
        mpHero->mOnWall = crawling;
        mWorld.mSpeech.clear();
        p->SpeakRanged();
        ASSERT_EQ(mWorld.mSpeech.size(), 1u);
        const auto [line, variant] = mWorld.mSpeech[0];
        EXPECT_EQ(line, 42);
        if (crawling)
            EXPECT_TRUE(variant == 5 || variant == 6) << variant;
        else
            EXPECT_TRUE(variant >= 1 && variant <= 4) << variant;
    }
    mpHero->mOnWall = 0;
    int32_t last = -1;
    for (int32_t i = 0; i < 12; ++i) {
        mWorld.mSpeech.clear();
        p->SpeakRanged();
        EXPECT_NE(mWorld.mSpeech[0].second, last);
        last = mWorld.mSpeech[0].second;
    }
    for (uint8_t contest : {0, 1}) {
        SCOPED_TRACE(int(contest));
        Reset();
        ElsewhenContest = contest;
        CVrask* q = Caught();
        ASSERT_NE(q, nullptr);
        mWorld.mSpeech.clear();
        while (q->mSubState == 4)
            Both(q);
        ASSERT_EQ(mWorld.mSpeech.size(), 1u);
        const int32_t v = mWorld.mSpeech[0].second;
        if (contest)
            EXPECT_TRUE(v == 9 || v == 10) << v;
        else
            EXPECT_TRUE(v == 8 || (v >= 11 && v <= 13)) << v;
        Reset();
        mpHero->mpUpdateState = &CPlayer::UpdateStates;
        mpHero->mpLentState = nullptr;
    }
}

// Each hold frame ends on the floor below the hero: his ground point and on-ground flag set over a
// floor, the flag cleared over none; his see-through flag is cleared at its start.
TEST_F(VraskAttackTest, AHoldFrameFindsTheFloorBelowTheHero) {
    CVrask* p = Caught();
    ASSERT_NE(p, nullptr);
    for (bool floor : {true, false}) {
        SCOPED_TRACE(floor);
        mWorld.mFloor = floor;
        mWorld.mFloorY = 40 << 12;
        mpHero->mFlags |= CBody::BODYFLAG_SEMITRANS;
        mpHero->mContact = floor ? 0 : 0x02;
        mpHero->mGroundPoint = CVector();
        mpHero->RunLentState();
        EXPECT_EQ(mpHero->mFlags & CBody::BODYFLAG_SEMITRANS, 0);
        EXPECT_EQ(mpHero->mPos, p->mHoldPoint);
        EXPECT_EQ((mpHero->mContact & 0x02) != 0, floor);
        if (floor) {
            EXPECT_EQ(mpHero->mGroundPoint, CVector(mpHero->mPos.x, 40 << 12, mpHero->mPos.z));
        }
    }
}

}  // namespace
