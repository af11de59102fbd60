// The illusionist's attacks and lines: the stomp a jump escapes, the swipe's window, the grab that holds
// and throws the hero and gives him back his update and looks, the eye beams' rates, walls and ends,
// the silence of the first 1200 frames, the answer to line 12 and the matching halves of a grab exchange.
#include <gtest/gtest.h>

#include "effects/fx.h"
#include "tests/bosses/phantaze/phantaze_fixture.h"
#include "world/action.h"

namespace {
// Puts the illusionist straight into one attack or speech situation and steps him frame by frame.
// Attack places the hero, builds the boss and enters the state; the tests then read the sub-state,
// the logged hits on the hero, the positional sounds and the lines in Spoken. Some tests replace a
// WorldServices callback or set mpOnLine to decide what a line test finds. The two static members
// carry results out of those callbacks, which capture nothing. Loops call Reset after each case,
// so that every round starts with a new boss and empty logs.
class PhantazeAttackTest : public PhantazeWorldTest {
protected:
    // The hero is placed first because HeroZone is read from where he stands. The two 5000 timers
    // hold back taunts and free lines while an attack is stepped; tests about speech overwrite
    // mSpeechGapTimer afterwards. Returns null when no boss was made, which callers check.
    CPhantaze* Attack(int32_t heroY, int32_t state, const std::vector<int16_t>& ids = {1, 9, 10, 11, 12}) {
        PutHeroAt(heroY);
        CPhantaze* p = MakeWith(ids);
        if (!p) return nullptr;
        p->mZone = p->HeroZone();
        p->mTimeToAttack = 0;
        p->mTauntTimer = 5000;
        p->mSpeechGapTimer = 5000;
        p->SetState(state);
        return p;
    }
    static inline int32_t LineTests = 0;
    static inline CVector LineStart;
};

TEST_F(PhantazeAttackTest, AJumpOrAFallEscapesTheStomp) {
    for (uint32_t heroState : {0u, HERO_AIRBORNE, HERO_FALLING}) {
        SCOPED_TRACE(heroState);
        mpHero->mState = heroState;
        CPhantaze* p = Attack(0, PHANTAZE_STOMP);
        ASSERT_NE(p, nullptr);
        // After 41 steps the foot is still in the air; the 42nd lands it, and only the hero's
        // state at that step matters.
        Step(p, 41);
        EXPECT_EQ(p->mSubState, 1);
        Step(p);
        EXPECT_EQ(p->mSubState, 2);
        const bool hurt = heroState == 0;
        // A stomp that connects brings three things together: the hit for 25, a rest of 150 and a
        // spoken line. The landing sound comes either way.
        EXPECT_EQ(Count("CPlayer::Hit(6,9,25)"), hurt ? 1u : 0u);
        EXPECT_EQ(p->mRestTimer, hurt ? 150 : 0);
        ASSERT_EQ(mWorld.mPositional.size(), 1u);
        EXPECT_EQ(mWorld.mPositional[0].first, 0x8136);
        EXPECT_EQ(Spoken.size(), hurt ? 1u : 0u);
        if (hurt) {
            EXPECT_EQ(Spoken[0].mTrack, 57);
            EXPECT_EQ(Spoken[0].mPriority, 120);
        }
        Step(p, 40);
        EXPECT_EQ(p->mState, PHANTAZE_IDLE);
        Reset();
    }
}

TEST_F(PhantazeAttackTest, TheStompMissesAHeroAboveTheGround) {
    for (int32_t heroY : {-800, -1500, -2100}) {
        SCOPED_TRACE(heroY);
        CPhantaze* p = Attack(heroY, PHANTAZE_STOMP);
        ASSERT_NE(p, nullptr);
        // The heights are chosen to lie outside zone 0, the ground; inside it the hero would be
        // hurt and the test would prove nothing.
        ASSERT_NE(p->mZone, 0);
        Step(p, 42);
        EXPECT_EQ(p->mSubState, 2);
        ASSERT_EQ(mWorld.mPositional.size(), 1u) << "the foot lands all the same";
        EXPECT_EQ(mWorld.mPositional[0].first, 0x8136);
        EXPECT_EQ(Count("CPlayer::Hit"), 0u);
        EXPECT_EQ(p->mRestTimer, 0);
        EXPECT_TRUE(Spoken.empty());
        Reset();
    }
}

TEST_F(PhantazeAttackTest, TheSlamReachesBelow265Units) {
    const struct {
        int32_t distance;
        bool hurt;
    } cases[] = {{0, true}, {264, true}, {265, false}, {266, false}};
    // The limit is exclusive: 264 units is still a hit and 265 is already a miss.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        CPhantaze* p = Attack(-800, PHANTAZE_SLAM);
        ASSERT_NE(p, nullptr);
        // The first step has to come before the landing point is worked out, since the point
        // depends on mScratch. Moving the hero only then makes the distance exact whichever value
        // was picked.
        Step(p);
        ASSERT_EQ(p->mSubState, 1);
        // The hand lands on the ground hook of the scratch part; the hero stands the distance away along x.
        const CVector point = p->mPos + CVector(p->mScratch, 2600, -3000) * U;
        mpHero->mPos = point + CVector(c.distance * U, 0, 0);
        // The landing is recognised by its sound. The bound of 60 ends the loop if it never comes,
        // and the size check below then fails.
        for (int32_t i = 0; i < 60 && mWorld.mPositional.empty(); ++i)
            Step(p);
        ASSERT_EQ(mWorld.mPositional.size(), 1u);
        ASSERT_EQ(mWorld.mPositional[0].second, point);
        EXPECT_EQ(Count("CPlayer::Hit(6,9,20)"), c.hurt ? 1u : 0u);
        // A hit and a miss go on to different sub-states, 3 and 2.
        EXPECT_EQ(p->mSubState, c.hurt ? 3 : 2);
        EXPECT_EQ(p->mRestTimer, c.hurt ? 150 : 0);
        Reset();
    }
}

TEST_F(PhantazeAttackTest, TheSwipeIsTestedFromFrame40ToTheFirstFrameAbove48) {
    CPhantaze* p = Attack(-1500, PHANTAZE_SWIPE);
    ASSERT_NE(p, nullptr);
    // Static, so a count from an earlier run in the same process has to be cleared.
    LineTests = 0;
    WorldServices.mpFindItemOnLine = [](const CVector&, const CVector&, CVector*, CItem*, const CItem*, int32_t) {
        ++LineTests;
        // Finding nothing lets the swipe run through its whole window instead of ending at a hit.
        return static_cast<CItem*>(nullptr);
    };
    Step(p, 41);  // frames 0 to 40, the first sample at 40
    // A test needs a line between two samples, and frame 40 supplies only the first. Frames 41 to
    // 49 then give nine tests, the last on the frame that closes the window.
    EXPECT_EQ(LineTests, 0);
    Step(p);  // frame 41
    EXPECT_EQ(LineTests, 1);
    Step(p, 7);  // frames 42 to 48
    EXPECT_EQ(LineTests, 8);
    EXPECT_EQ(p->mSubState, 1);
    Step(p);  // frame 49, the first above 48
    EXPECT_EQ(LineTests, 9);
    EXPECT_EQ(p->mSubState, 2);
    Step(p, 3);
    EXPECT_EQ(LineTests, 9);
    EXPECT_EQ(Count("CPlayer::Hit"), 0u);
    ASSERT_EQ(mWorld.mPositional.size(), 1u);
    EXPECT_TRUE(mWorld.mPositional[0].first == 0x8137 || mWorld.mPositional[0].first == 0x8138);
}

TEST_F(PhantazeAttackTest, TheSwipesFirstSampleNeverHits) {
    CPhantaze* p = Attack(-1500, PHANTAZE_SWIPE);
    ASSERT_NE(p, nullptr);
    // The hero is on every line from the start, so the missing hit at frame 40 is due to the lack
    // of an earlier sample, not to his position.
    mWorld.mpOnLine = mpHero;
    Step(p, 41);  // frame 40
    EXPECT_EQ(Count("CPlayer::Hit"), 0u);
    Step(p);  // frame 41
    EXPECT_EQ(Count("CPlayer::Hit(6,9,20)"), 1u);
    EXPECT_EQ(p->mSubState, 2);
    EXPECT_EQ(p->mRestTimer, 150);
    // Once the swipe has moved on to sub-state 2 he is still on the line, but one swipe hurts only
    // once.
    Step(p, 10);
    EXPECT_EQ(Count("CPlayer::Hit"), 1u);
}

TEST_F(PhantazeAttackTest, AHeroOfNoSizeIsNeverTouched) {
    CPhantaze* p = Attack(-1500, PHANTAZE_IDLE);
    ASSERT_NE(p, nullptr);
    mWorld.mpOnLine = mpHero;
    mpHero->mRadius = 0;
    // Two calls on consecutive frames: the first has no earlier sample and could not hit anyway,
    // so it is the second that shows the radius at work.
    mWorld.mLevelFrameCount = 10;
    EXPECT_FALSE(p->SweepHook(5, SwipeHook, 75));
    mWorld.mLevelFrameCount = 11;
    EXPECT_FALSE(p->SweepHook(5, SwipeHook, 75));
}

TEST_F(PhantazeAttackTest, TheGrabHoldsThrowsAndGivesTheHeroBack) {
    CPhantaze* p = Attack(-2500, PHANTAZE_GRAB);
    ASSERT_NE(p, nullptr);
    mWorld.mpOnLine = mpHero;
    // A nonzero mask of his own, so that giving it back can be told from merely clearing it. Bit 3
    // is missing from the mask during the hold, which shows that his mask is replaced, not added
    // to.
    mpHero->mHiddenParts[0] = 0x9;
    const auto own = mpHero->mpUpdateState;
    // One guard serves both loops and keeps counting: a grab that sticks ends after 100 steps in
    // the first or 600 in total, and the assertion after the loop fails.
    int32_t guard = 0;
    while (p->mSubState < 6 && ++guard < 100)
        Step(p);
    ASSERT_TRUE(p->HeroHeld());
    EXPECT_EQ(mpHero->mHiddenParts[0], 0x3F001u);
    EXPECT_TRUE(mpHero->mpUpdateState == &CPlayer::RunLentState);
    ASSERT_FALSE(Spoken.empty());
    EXPECT_EQ(Spoken[0].mTrack, 65) << "the first half of an exchange";
    EXPECT_EQ(Spoken[0].mPriority, 200);
    while (p->mSubState < 11 && ++guard < 600)
        Step(p);
    ASSERT_EQ(p->mSubState, 11);
    EXPECT_FALSE(p->HeroHeld());
    EXPECT_EQ(mpHero->mHiddenParts[0], 0x9u);
    EXPECT_TRUE(mpHero->mpUpdateState == own);
    EXPECT_EQ(mpHero->mState, HERO_FALLING);
    // 4096 is 1.0, so -1, 1, -1 on the diagonal is a half turn about the vertical axis.
    EXPECT_EQ(mpHero->mMatrix.m[0][0], -4096);
    EXPECT_EQ(mpHero->mMatrix.m[1][1], 4096);
    EXPECT_EQ(mpHero->mMatrix.m[2][2], -4096);
    EXPECT_EQ(Count("CPlayer::Hit(6,9,25)"), 1u);
    EXPECT_EQ(p->mRestTimer, 150);
    // The boss waits in sub-state 11 for as long as the hero is falling. Nothing here lands him,
    // so the test clears his state by hand.
    Step(p, 5);
    EXPECT_EQ(p->mSubState, 11) << "the thrown hero has not landed";
    mpHero->mState = 0;
    Step(p);
    EXPECT_EQ(p->mSubState, 12);
    std::vector<uint16_t> sounds;
    for (const auto& s : mWorld.mPositional)
        sounds.push_back(s.first);
    EXPECT_EQ(sounds, (std::vector<uint16_t>{0x8141, 0x813b}));
}

TEST_F(PhantazeAttackTest, AHeroWithoutHealthIsNotCaught) {
    CPhantaze* p = Attack(-2500, PHANTAZE_GRAB);
    ASSERT_NE(p, nullptr);
    mWorld.mpOnLine = mpHero;
    // The line still finds him, so health is all that prevents the catch.
    mpHero->mHealth = 0;
    Step(p, 30);
    EXPECT_FALSE(p->HeroHeld());
    EXPECT_EQ(p->mSubState, 2);
}

TEST_F(PhantazeAttackTest, TheGrabExchangesHalvesMatch) {
    // Indexed by exchange, as is the answer delay. For k = 1 the first half is track 65 item 3,
    // the second is track 58 item 9, and no answer from the hero is timed.
    const SLine second[3] = {{57, 6, 200}, {58, 9, 200}, {58, 10, 200}};
    const int32_t answer[3] = {150, 0, 110};
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        Rand_Seed(seed);
        CPhantaze* p = Attack(-2500, PHANTAZE_GRAB);
        ASSERT_NE(p, nullptr);
        // Seeds 1 to 6 give each of the three exchanges twice as the one last used.
        p->mLastGrabLine = int32_t(seed % 3);
        p->GrabLine();
        const int32_t k = p->mLastGrabLine;
        EXPECT_NE(k, int32_t(seed % 3)) << "never the last exchange again";
        // The same method speaks both halves: the first call picks the exchange and leaves the
        // second half pending, and this call says it and clears the flag.
        p->GrabLine();
        ASSERT_EQ(Spoken.size(), 2u);
        EXPECT_EQ(Spoken[0], (SLine{65, 2 + k, 200}));
        EXPECT_EQ(Spoken[1], second[k]);
        EXPECT_EQ(p->mResponseTimer, answer[k]);
        EXPECT_EQ(p->mGrabLinePending, 0);
        Reset();
    }
}

TEST_F(PhantazeAttackTest, NoFreeLineInTheFirst1200Frames) {
    CPhantaze* p = Attack(0, PHANTAZE_IDLE);
    ASSERT_NE(p, nullptr);
    p->mSpeechGapTimer = 1200;
    // 1199 single frames leave 1 on the gap timer, the last moment at which he must be silent.
    for (int32_t i = 0; i < 1199; ++i)
        Step(p, 1, 1);
    EXPECT_TRUE(Spoken.empty());
    for (int32_t i = 0; i < 200 && Spoken.empty(); ++i)
        Step(p, 1, 1);
    ASSERT_EQ(Spoken.size(), 1u);
    EXPECT_EQ(Spoken[0].mPriority, 100);
    EXPECT_EQ(p->mSpeechCooldown, 480);
}

TEST_F(PhantazeAttackTest, TheHeroAnswersLine12After110Frames) {
    for (bool canBeHit : {true, false}) {
        SCOPED_TRACE(canBeHit);
        CPhantaze* p = Attack(0, PHANTAZE_IDLE);
        ASSERT_NE(p, nullptr);
        p->mSpeechGapTimer = 1;
        p->mLinesPlayed = 0xFFF;  // lines 0-11: the draw walks on to 12
        Step(p, 1, 1);
        ASSERT_EQ(Spoken.size(), 1u);
        EXPECT_EQ(Spoken[0], (SLine{57, 0, 100}));
        // Bit 12 joins the twelve already set: 0xFFF becomes 0x1FFF.
        EXPECT_EQ(p->mLinesPlayed, 0x1FFFu);
        EXPECT_EQ(p->mResponseTimer, 110);
        // The next gap is drawn anew: 900 plus 0 to 149 frames.
        EXPECT_GE(p->mSpeechGapTimer, 900);
        EXPECT_LE(p->mSpeechGapTimer, 1049);
        Step(p, 109, 1);
        EXPECT_EQ(Spoken.size(), 1u);
        // The hero dies with one frame left on the timer, so his state has to be checked when the
        // answer falls due, not when it was scheduled.
        if (!canBeHit) mpHero->mState |= PS_DEAD;
        Step(p, 1, 1);
        if (canBeHit) {
            ASSERT_EQ(Spoken.size(), 2u);
            EXPECT_EQ(Spoken[1].mTrack, 35);
            EXPECT_TRUE(Spoken[1].mItem == 8 || Spoken[1].mItem == 10);
            EXPECT_EQ(mpHero->mSpeechLine, 35u);
        } else {
            EXPECT_EQ(Spoken.size(), 1u);
        }
        mpHero->mState = 0;
        Reset();
    }
}

TEST_F(PhantazeAttackTest, ARefusedLineIsNotRetried) {
    CPhantaze* p = Attack(0, PHANTAZE_IDLE);
    ASSERT_NE(p, nullptr);
    p->mSpeechGapTimer = 1;
    p->mLinesPlayed = 0xFFF;
    Answers = {0};
    Step(p, 1, 1);
    EXPECT_EQ(p->mLinesPlayed, 0xFFFu);
    EXPECT_EQ(p->mResponseTimer, 0);
    EXPECT_EQ(p->mSpeechCooldown, 0);
}

TEST_F(PhantazeAttackTest, AGrabAnswerAfterTheGrabIsDropped) {
    CPhantaze* p = Attack(0, PHANTAZE_IDLE);
    ASSERT_NE(p, nullptr);
    // Kind 1 is the answer to a grab line. He is idle and holds nobody, so when the timer runs out
    // the answer is discarded, and the timer stays at 0.
    p->mResponseKind = 1;
    p->mResponseTimer = 1;
    Step(p, 1, 1);
    EXPECT_TRUE(Spoken.empty());
    EXPECT_EQ(p->mResponseTimer, 0);
}

TEST_F(PhantazeAttackTest, TheSweepIsFasterWithOneEyeLeft) {
    struct SRow {
        int32_t difficulty;
        bool both;
        int32_t rate;
    };
    const SRow rows[] = {{0, true, 2}, {0, false, 5}, {1, true, 3}, {1, false, 9}, {2, true, 5}, {3, false, 12}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(testing::Message() << row.difficulty << " " << row.both);
        Difficulty = row.difficulty;
        CPhantaze* p = Attack(-2500, PHANTAZE_EYE_BEAMS);
        ASSERT_NE(p, nullptr);
        p->StartSecondPhase();
        p->SetState(PHANTAZE_EYE_BEAMS);
        // Deleting one soft spot leaves a single eye, which makes the sweep faster: 2 becomes 5 on
        // difficulty 0, and 3 becomes 9 on difficulty 1.
        if (!row.both) delete p->mSoftSpots[9];
        p->mFrames = 1;
        p->EyeBeams();
        auto* turn = dynamic_cast<CFaceNode*>(p->mpActions);
        ASSERT_NE(turn, nullptr);
        EXPECT_EQ(turn->mRate, Utils_PickByDifficulty(50, 65, 75, 75));
        // Marks the opening turn as finished without stepping it, so the next call starts the
        // sweep itself.
        p->mDoneBits |= 1;
        p->EyeBeams();
        EXPECT_EQ(p->mSubState, 2);
        EXPECT_EQ(p->mBeamCheckTimer, 6);
        turn = nullptr;
        // The sweep's turn need not be at the head of the action list, so the first face node is
        // searched for.
        for (CActionNode* a = p->mpActions; a; a = a->mpNext)
            if (auto* f = dynamic_cast<CFaceNode*>(a)) {
                turn = f;
                break;
            }
        ASSERT_NE(turn, nullptr);
        EXPECT_EQ(turn->mRate, row.rate);
        Reset();
    }
}

TEST_F(PhantazeAttackTest, TheBeamsEndWhenTheHeroLeavesTheTopZone) {
    CPhantaze* p = Attack(-2500, PHANTAZE_IDLE);
    ASSERT_NE(p, nullptr);
    p->StartSecondPhase();
    p->SetState(PHANTAZE_EYE_BEAMS, 2);
    // Keeps the periodic side check from falling due, so that zone 2 alone ends the beams.
    p->mBeamCheckTimer = 100;
    p->mZone = 2;
    p->mFrames = 1;
    p->EyeBeams();
    EXPECT_EQ(p->mState, PHANTAZE_IDLE);
}

TEST_F(PhantazeAttackTest, TheBeamsEndWhenTheHeroIsFarToOneSide) {
    CPhantaze* p = Attack(-2500, PHANTAZE_IDLE);
    ASSERT_NE(p, nullptr);
    p->StartSecondPhase();
    // The reverse of the test before: the zone is the right one and the check is due on this very
    // frame, so only the angle can end the beams.
    p->mZone = 3;
    p->SetState(PHANTAZE_EYE_BEAMS, 2);
    p->mBeamCheckTimer = 1;
    p->mFrames = 1;
    p->mAngles.y = 1024;  // the hero is straight ahead at yaw 0... now a quarter turn away
    p->EyeBeams();
    EXPECT_EQ(p->mState, PHANTAZE_IDLE);
}

TEST_F(PhantazeAttackTest, TheBeamSeesWallsFromTheEyeOnAndHurtsTheHeroItCrosses) {
    CPhantaze* p = Attack(-2500, PHANTAZE_IDLE);
    ASSERT_NE(p, nullptr);
    // Fakes a wall 100 units along z from wherever the check starts, and keeps that start so the
    // test can see that it is the eye itself.
    WorldServices.mpCheckLine = [](SLineCheck* pCheck, int32_t) {
        LineStart = pCheck->mStart;
        pCheck->mHitPoint = pCheck->mStart + CVector(0, 0, 100 << 12);
        pCheck->mHitNormal = CSVector(0, 0, -4096);
        return 1;
    };
    auto* beam = new CPhantazeBeam(0);
    ASSERT_NE(beam, nullptr);
    const CVector eye(0, -(3000 << 12), 0);
    EXPECT_FALSE(beam->Fire(eye, CSVector(0, 0, 0)));
    EXPECT_EQ(LineStart, eye) << "a wall 100 units from the eye stops the beam";
    EXPECT_EQ(beam->mpOuter->mPoints[2].mPos, eye + CVector(0, 0, 100 << 12));
    int32_t sparks = 0;
    for (CBit* b = GLineList; b; b = b->mpNext)
        sparks += dynamic_cast<CBeamSpark*>(b) != nullptr;
    EXPECT_EQ(sparks, 1);
    // The wall is still reported, but the hero is now found on the line: Fire returns true and
    // hurts him once.
    mWorld.mpOnLine = mpHero;
    EXPECT_TRUE(beam->Fire(eye, CSVector(0, 0, 0)));
    EXPECT_EQ(Count("CPlayer::Hit(14,27,20)"), 1u);
    // It lives while it fires every frame.
    beam->Update();
    EXPECT_EQ(beam->mDead, 0);
    // No Fire has come since the last Update, so the beam marks itself dead.
    beam->Update();
    EXPECT_EQ(beam->mDead, 1);
}
}  // namespace
