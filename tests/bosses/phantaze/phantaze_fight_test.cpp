// The illusionist's fight: the hero's height zones, the attack timer re-armed after each attack by
// difficulty, the taunts that wait, the second phase on a trigger signal (once), the last spot's
// exposure, and the vanish that pulses the end node.
#include <gtest/gtest.h>

#include "tests/bosses/phantaze/phantaze_fixture.h"
#include "world/camera.h"

namespace {
// Adds a quiet starting point to the fixture: Idle makes a boss with nothing due, and each test
// then sets the one timer, flag or signal it is about before calling Step or ChooseAction.
class PhantazeFightTest : public PhantazeWorldTest {
protected:
    // The boss idle with nothing due, the hero at the height given.
    CPhantaze* Idle(int32_t heroY, const std::vector<int16_t>& ids = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}) {
        // The hero is placed before the boss is made, so the boss sees the wanted height from the
        // start.
        PutHeroAt(heroY);
        CPhantaze* p = MakeWith(ids);
        if (!p) return nullptr;
        p->SetState(PHANTAZE_IDLE, 1);
        // Both timers are far beyond the longest run here, 400 updates of two ticks, so no taunt
        // or speech falls due unasked.
        p->mTauntTimer = 5000;
        p->mSpeechGapTimer = 5000;
        return p;
    }
};

TEST_F(PhantazeFightTest, TheZonesFollowTheHerosHeight) {
    struct SRow {
        int32_t y;  // 20.12
        int32_t zone;
    };
    // Up is negative, and each limit belongs to the higher zone: exactly -760 units is zone 1,
    // while 1/4096 of a unit lower is still zone 0.
    const SRow rows[] = {
        {0, 0},           {-(760 << 12) + 1, 0}, {-(760 << 12), 1}, {-(1380 << 12) + 1, 1}, {-(1380 << 12), 2},
        {-(2000 << 12) + 1, 2}, {-(2000 << 12), 3},  {-(5000 << 12), 3},
    };
    CPhantaze* p = MakeWith({1});
    ASSERT_NE(p, nullptr);
    for (const SRow& row : rows) {
        mpHero->mPos.y = row.y;
        EXPECT_EQ(p->HeroZone(), row.zone) << row.y;
    }
}

TEST_F(PhantazeFightTest, AnAttackByZoneAndTheTimerReArmedTheFrameAfter) {
    struct SRow {
        int32_t difficulty, heroY, state, timer;
    };
    // One row for each zone, from the lowest to the highest. Difficulties 2 and 3 share the short
    // timer of 15; 1 and 0 wait longer.
    const SRow rows[] = {
        {2, 0, PHANTAZE_STOMP, 15},      {3, -800, PHANTAZE_SLAM, 15},   {1, -1500, PHANTAZE_SWIPE, 73},
        {0, -2500, PHANTAZE_GRAB, 109},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.heroY);
        Difficulty = row.difficulty;
        CPhantaze* p = Idle(row.heroY);
        ASSERT_NE(p, nullptr);
        // Set to the true zone beforehand, so PHANTAZE_ZONE_CHANGED below can only come from the
        // attack's start.
        p->mZone = p->HeroZone();
        p->mTimeToAttack = 1;
        Step(p);
        EXPECT_EQ(p->mState, row.state);
        EXPECT_EQ(p->mZone, PHANTAZE_ZONE_CHANGED);
        // The first step starts the attack and the second re-arms the timer, so the new value
        // cannot be checked any earlier.
        Step(p);
        EXPECT_EQ(p->mTimeToAttack, row.timer);
        // The attack holds the timer.
        Step(p, 5);
        EXPECT_EQ(p->mTimeToAttack, row.timer);
        // The next row loads its own trigger file and boss, so this row's must go first.
        Reset();
    }
}

TEST_F(PhantazeFightTest, TheTimerRunsInTheOtherStatesButNotDuringTheRest) {
    CPhantaze* p = Idle(0);
    ASSERT_NE(p, nullptr);
    p->mZone = 0;
    for (int32_t state : {PHANTAZE_TAUNT, PHANTAZE_FLOURISH}) {
        p->SetState(state, 1);
        p->mTimeToAttack = 10;
        // Called directly instead of through Step, so exactly one countdown is seen.
        p->ChooseAction();
        EXPECT_EQ(p->mTimeToAttack, 9) << state;
    }
    p->SetState(PHANTAZE_IDLE, 1);
    p->mRestTimer = 150;
    p->mTimeToAttack = 10;
    p->ChooseAction();
    EXPECT_EQ(p->mTimeToAttack, 10);
    EXPECT_EQ(p->mRestTimer, 149);
}

TEST_F(PhantazeFightTest, InTheTopZoneTheEyesBeamWhileOneLives) {
    CPhantaze* p = Idle(-2500);
    ASSERT_NE(p, nullptr);
    p->StartSecondPhase();
    // Starting the second phase leaves the idle state, so it is set again before the choice is
    // tested.
    p->SetState(PHANTAZE_IDLE, 1);
    p->mZone = 3;
    p->mFlagWord |= PHANTAZE_ATTACK_DUE;
    p->ChooseAction();
    // At this height the first phase grabs; with the eyes in slots 8 and 9 alive, the beams take
    // its place.
    EXPECT_EQ(p->mState, PHANTAZE_EYE_BEAMS);
}

TEST_F(PhantazeFightTest, ATauntWaitsForTheIdleAndIsDroppedInTheSecondPhase) {
    CPhantaze* p = Idle(0);
    ASSERT_NE(p, nullptr);
    p->mZone = 0;
    p->SetState(PHANTAZE_STOMP, 1);
    p->mFlagWord |= PHANTAZE_TAUNT_DUE;
    p->ChooseAction();
    EXPECT_EQ(p->mState, PHANTAZE_STOMP);
    EXPECT_NE(p->mFlagWord & PHANTAZE_TAUNT_DUE, 0u);
    p->SetState(PHANTAZE_IDLE, 1);
    p->ChooseAction();
    EXPECT_EQ(p->mState, PHANTAZE_TAUNT);
    EXPECT_EQ(p->mFlagWord & PHANTAZE_TAUNT_DUE, 0u);

    p->SetState(PHANTAZE_IDLE, 1);
    // With all three flags set, dropping the taunt uses up the call: the boss stays idle and the
    // attack remains due.
    p->mFlagWord |= PHANTAZE_TAUNT_DUE | PHANTAZE_SECOND_PHASE | PHANTAZE_ATTACK_DUE;
    p->ChooseAction();
    EXPECT_EQ(p->mState, PHANTAZE_IDLE);
    EXPECT_EQ(p->mFlagWord & PHANTAZE_TAUNT_DUE, 0u);
    EXPECT_NE(p->mFlagWord & PHANTAZE_ATTACK_DUE, 0u) << "the attack waits for the next frame";
}

TEST_F(PhantazeFightTest, TheTauntTimerFallsDueInTheFirstPhaseOnly) {
    CPhantaze* p = Idle(0);
    ASSERT_NE(p, nullptr);
    p->mTauntTimer = 1;
    Step(p);
    // The timer of 1 runs out in this step and is re-armed between 990 and 1154, far from the 5000
    // that Idle gave it.
    EXPECT_GE(p->mTauntTimer, 990);
    EXPECT_LE(p->mTauntTimer, 1154);
}

TEST_F(PhantazeFightTest, TheTauntPulsesTheBossNodeAtFrame58) {
    CPhantaze* p = Idle(0);
    ASSERT_NE(p, nullptr);
    p->mZone = 0;
    p->SetState(PHANTAZE_TAUNT);
    Step(p, 58);
    // Pulses matches the node number to the end of the trace, so node 1 is not confused with 10 or
    // 12. The pulse comes on the 59th step.
    EXPECT_EQ(Pulses(1), 0u);
    Step(p);
    EXPECT_EQ(Pulses(1), 1u) << "node 0 links first to node 1";
    EXPECT_EQ(p->mSubState, 2);
}

TEST_F(PhantazeFightTest, TheFirstUpdateTurnsOnTheBossCamera) {
    CPhantaze* p = Idle(0);
    ASSERT_NE(p, nullptr);
    // Idle skips the opening, so the state is put back to let the first update run it.
    p->SetState(PHANTAZE_START);
    Step(p);
    EXPECT_EQ(BossCamTarget, p);
    EXPECT_NE(p->mFlagWord & PHANTAZE_FIGHT_STARTED, 0u);
    EXPECT_EQ(p->mState, PHANTAZE_FLOURISH);
}

TEST_F(PhantazeFightTest, TheSignalStartsTheSecondPhaseOnce) {
    CPhantaze* p = Idle(0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(AmbientPhase, 0);
    // An odd value, so the 10000 expected below can only have been written by the phase change.
    p->mHealth = 1234;
    p->mSignals |= 1;
    Step(p);
    EXPECT_NE(p->mFlagWord & PHANTAZE_SECOND_PHASE, 0u);
    // Three new spots of 130 health add 390 to the first phase's 800.
    EXPECT_EQ(p->mSpotHealthLeft, 800 + 390);
    EXPECT_EQ(p->mHealth, 10000);
    EXPECT_EQ(AmbientPhase, 1);
    EXPECT_EQ(p->mState, PHANTAZE_FLOURISH);
    for (int32_t k = 8; k <= 10; ++k) {
        ASSERT_NE(p->mSoftSpots[k], nullptr);
        EXPECT_EQ(p->mSoftSpots[k]->mHealth, 130);
        EXPECT_EQ(p->mSoftSpots[k]->mNode, p->mPhase2Nodes[k - 8]);
    }
    CSoftSpot* first = p->mSoftSpots[8];
    HITINFO hit = Damage(30);
    first->Hit(&hit);
    // The same bit again: it must be cleared without making spots or refilling health, so the 30
    // damage still shows in the total.
    p->mSignals |= 1;
    Step(p);
    EXPECT_EQ(p->mSoftSpots[8], first) << "a second signal makes no second set";
    EXPECT_EQ(p->mSpotHealthLeft, 800 + 390 - 30);
    EXPECT_LT(p->mHealth, 10000);
    EXPECT_EQ(p->mSignals & 1, 0);
    EXPECT_EQ(Traced("Repeated softspot"), 0u);
}

TEST_F(PhantazeFightTest, TheSignalReleasesAHeldHeroFirst) {
    CPhantaze* p = Idle(-2500);
    ASSERT_NE(p, nullptr);
    p->CatchHero();
    p->mSignals |= 1;
    Step(p);
    EXPECT_FALSE(p->HeroHeld());
    // The hero is let go in the same step that starts the phase, by a single hit that leaves him
    // falling.
    EXPECT_EQ(Count("CPlayer::Hit(6,9,25)"), 1u);
    EXPECT_EQ(mpHero->mState, HERO_FALLING);
}

TEST_F(PhantazeFightTest, AMissingSecondPhaseLinkGivesASpotThatPulsesNothing) {
    // Slots 8, 9 and 10 take their nodes from ids 9, 10 and 11, so the last spot is left without
    // one.
    CPhantaze* p = Idle(-2500, {1, 9, 10});  // no id 11
    ASSERT_NE(p, nullptr);
    p->StartSecondPhase();
    ASSERT_NE(p->mSoftSpots[10], nullptr);
    EXPECT_EQ(p->mSoftSpots[10]->mNode, CItem::NO_NODE);
    // A spot's whole health, so one hit kills it.
    HITINFO kill = Damage(130);
    p->mSoftSpots[10]->Hit(&kill);
    EXPECT_EQ(Traced("Sending pulse"), 0u);
}

TEST_F(PhantazeFightTest, SpotTenIsExposedWhenBothEyesAreGone) {
    CPhantaze* p = Idle(-2500);
    ASSERT_NE(p, nullptr);
    // An empty slot 10 must not count as an exposure already made, or the real one below would
    // never come.
    Step(p);  // the first phase: slot 10 is empty every frame
    p->StartSecondPhase();
    CSoftSpot* last = p->mSoftSpots[10];
    EXPECT_EQ(last->mRadius, 0);
    EXPECT_EQ(last->mItemFlags & CItem::ITEMFLAG_TARGETABLE, 0);
    for (int32_t k : {8, 9}) {
        HITINFO kill = Damage(130);
        p->mSoftSpots[k]->Hit(&kill);
    }
    // Earlier lines are dropped and the cooldown cleared, so the first line recorded belongs to
    // the exposure.
    Spoken.clear();
    p->mSpeechCooldown = 0;
    Step(p);
    EXPECT_NE(last->mItemFlags & CItem::ITEMFLAG_TARGETABLE, 0);
    EXPECT_EQ(last->mRadius, 150);
    ASSERT_FALSE(Spoken.empty());
    EXPECT_EQ(Spoken[0], (SLine{35, 11, 100}));
    ASSERT_NE(p->mpBowlGlow, nullptr);
    EXPECT_EQ(p->mpBowlGlow->mAngry, 1);
}

TEST_F(PhantazeFightTest, TheVanishShrinksTheBossAndPulsesTheEndNode) {
    const std::vector<int16_t> ids = {1, 12};
    CPhantaze* p = Idle(0, ids);
    ASSERT_NE(p, nullptr);
    p->mPos.y = -(1000 << 12);
    mWorld.mFloorY = 0;
    p->mFlagWord |= PHANTAZE_VANISH_NOW;
    // One step enters the vanish; the next notes the starting height and removes the bowl.
    Step(p);
    EXPECT_EQ(p->mState, PHANTAZE_VANISH);
    Step(p);
    EXPECT_EQ(p->mVanishTopY, -(1000 << 12));
    EXPECT_EQ(p->mpBowlGlow, nullptr);
    Step(p, 400);
    EXPECT_EQ(p->mSubState, 4);
    EXPECT_EQ(p->mScale.x, 310);
    EXPECT_EQ(p->mScale.y, 310);
    // The height above the floor shrinks with the scale: 1000 units times 310 is 310000 in 20.12,
    // about 76 units up.
    EXPECT_EQ(p->mPos.y, ((-(1000 << 12)) >> 12) * 310);
    // Nodes 1 and 2 are the script points and 3 and 4 their markers, so id 12, the second link,
    // pulses node 4.
    EXPECT_EQ(Pulses(Marker(1, 2)), 1u);
}

TEST_F(PhantazeFightTest, WithoutAFloorTheBossShrinksWhereHeStands) {
    CPhantaze* p = Idle(0, {1, 12});
    ASSERT_NE(p, nullptr);
    p->mPos.y = -(1000 << 12);
    mWorld.mFloor = false;
    p->SetState(PHANTAZE_VANISH);
    Step(p, 400);
    EXPECT_EQ(p->mSubState, 4);
    // With no floor to sink to, only the scale changes and the height is kept.
    EXPECT_EQ(p->mPos.y, -(1000 << 12));
}

TEST_F(PhantazeFightTest, WithoutAnEndNodeNoPulseGoesToNodeZero) {
    CPhantaze* p = Idle(0, {1});
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->mEndNode, PHANTAZE_NO_NODE);
    p->SetState(PHANTAZE_VANISH);
    Step(p, 400);
    EXPECT_EQ(p->mSubState, 4);
    // A missing end node must not fall back to node 0, whose pulse would reach node 1; the trace
    // appears once over all 400 updates.
    EXPECT_EQ(Pulses(1), 0u) << "node 0's link";
    EXPECT_EQ(Traced("Phantaze has no end node to pulse"), 1u);
}
}  // namespace
