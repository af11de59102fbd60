// The black xenoform's class: its set-up on each level, the boss bar, the fades, the trigger commands of
// its wait state, its messages and the switch overload of "l6a4".
#include <gtest/gtest.h>

#include "bosses/bosses.h"
#include "tests/bosses/vrask/vrask_fixture.h"
#include "world/base/message.h"
#include "world/objects/switch.h"

namespace {
// The tests build a boss with Load and then Make, write its fields to set up a situation, drive it
// through Update, Hit, ReadMessages or the trigger functions, and check the fields it ends with.
// Time moves only as a test moves it: mFrames gives the length of an update, and GameTicks the gap
// between two hits. Difficulty and the counters Bars and Clears are shared globals, so a test sets
// them just before the step it measures. Tests that build several bosses delete each one and,
// where they load again, free the trigger file first.
class VraskTest : public VraskWorldTest {};

TEST_F(VraskTest, EachLevelSetsTheBossUp) {
    // A radius of 0 also stands for a boss that cannot be hit: the loop derives the expected
    // region and the targetable flag from it. The two leap columns are for difficulty 1 and
    // difficulty 3.
    struct SRow {
        const char* level;
        uint16_t radius;
        int32_t state, sub;
        int16_t health;
        int32_t waitMin, waitMax;
        int32_t leapEasy, leapHard;
        int32_t bars;
        uint32_t react;
        int32_t switchesOn;
        bool hidden;
    };
    const SRow rows[] = {
        {"l5a1_t", 0, VRASK_SCRIPTED, 0, 0, 0, 0, 0, 0, 0, VRASKF_CHASE_LEVEL, 0, false},
        {"l5a2_t", 192, VRASK_SCRIPTED, 0, 600, 120, 360, 60, 20, 1, 0, 0, false},
        {"l5a3_t", 0, VRASK_SCRIPTED, 0, 0, 0, 0, 0, 0, 0, 0, 0, false},
        {"l5a6_t", 0, VRASK_SCRIPTED, 0, 0, 0, 0, 0, 0, 0, 0, 0, false},
        {"l6a1_t", 0, VRASK_SCRIPTED, 0, 0, 0, 0, 0, 0, 0, 0, 0, false},
        {"l6a2_t", 0, VRASK_SCRIPTED, 0, 0, 0, 0, 0, 0, 0, 0, 0, false},
        {"l6a3_t", 192, VRASK_WAIT, 1, 600, 240, 720, 60, 20, 0, 0, 0, true},
        {"l6a4_t", 192, VRASK_SCRIPTED, 0, 600, 240, 720, 70, 50, 1, 0, 1, false},
        {"d1a4_t", 0, VRASK_WAIT, 0, 0, 0, 0, 0, 0, 0, 0, 0, false},  // the demo id 0x9904
        {"l1a1_t", 192, VRASK_WAIT, 0, 0, 0, 0, 0, 0, 0, 0, 0, false},
    };
    Load({-1, 255});
    for (const SRow& row : rows) {
        for (int32_t difficulty : {1, 3}) {
            SCOPED_TRACE(testing::Message() << row.level << " difficulty " << difficulty);
            Difficulty = difficulty;
            // The counter is global, so without this reset a bar from an earlier row would count
            // towards this one.
            Bars = 0;
            CVrask* p = Make(row.level);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->mType, VRASK);
            EXPECT_EQ(p->mRadius, row.radius);
            EXPECT_EQ(p->mRegion, row.radius ? REGION : REGION2);  // "vrask", or "vrask2" where it cannot be hit
            EXPECT_EQ((p->mItemFlags & CItem::ITEMFLAG_TARGETABLE) != 0, row.radius != 0);
            EXPECT_EQ(p->mState, row.state);
            EXPECT_EQ(p->mSubState, row.sub);
            EXPECT_EQ(p->mHealth, row.health);
            EXPECT_EQ(p->mWaitMin, row.waitMin);
            EXPECT_EQ(p->mWaitMax, row.waitMax);
            EXPECT_EQ(p->mLeapChance, difficulty == 1 ? row.leapEasy : row.leapHard);
            EXPECT_EQ(Bars, row.bars);
            EXPECT_EQ(p->mReact, row.react);
            EXPECT_EQ(p->mSwitchesOn, row.switchesOn);
            EXPECT_EQ((p->mFlags & CBody::BODYFLAG_HIDDEN) != 0, row.hidden);
            EXPECT_EQ(p->mBrightness, 255);
            EXPECT_EQ(p->mColour, 0xFFFFFFu);
            EXPECT_EQ(p->mVisible, 1);
            EXPECT_EQ(p->mFlags & 0x480, 0x480);
            EXPECT_EQ(p->mppOwnerList, &BaddyList);
            // Reset right before the delete, so that the 1 expected below can come only from the
            // destructor and not from the set-up.
            Clears = 0;
            delete p;
            EXPECT_EQ(Clears, 1);  // every level clears the bar
        }
    }
}

// Fades at one frame an update: the outline brightens for 49 updates, the body darkens for 64, the outline
// fades for 50; a dark boss comes back in 49, 64 and 65.
TEST_F(VraskTest, FadesOutAndInOverTheirFrameCounts) {
    Load({-1, 255});
    CVrask* p = Make("l1a1_t");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->mState, VRASK_WAIT);
    int32_t update = 0;
    // The argument is the total number of updates reached, not how many to add: run(49) after
    // run(1) makes 48 more. The checks can therefore be read as a timeline.
    const auto run = [&](int32_t last) {
        for (; update < last; ++update) {
            p->mFrames = 1;
            p->Update();
        }
    };
    // Nobody asks for this fade: the first update of a wait in sub-state 0 starts it. The boss
    // stops being a target at once, while it is still fully drawn.
    run(1);
    EXPECT_NE(p->mReact & VRASKF_FADE_OUT, 0u);
    EXPECT_EQ(p->mAnim, 13);
    EXPECT_EQ(Sounds(), std::vector<uint16_t>{241 | 0x8000});
    EXPECT_EQ(p->mRadius, 0);
    EXPECT_EQ(p->mItemFlags & CItem::ITEMFLAG_TARGETABLE, 0);
    // The outline gains 2 an update, so 49 updates give 98. Its first channel runs at half that
    // rate and stands at 49.
    run(49);
    EXPECT_EQ(p->mOutline, 98);
    EXPECT_EQ(p->mOutlineRGB[0], 49);
    EXPECT_EQ(p->mOutlineRGB[2], 98);
    EXPECT_EQ(p->mBrightness, 255);
    // Darkening takes 4 an update from update 50 on: 63 steps leave 255 - 252 = 3, repeated in
    // each byte of the colour. While the body is dark, flag 0x80 is off and 0x800 is on.
    run(112);
    EXPECT_EQ(p->mBrightness, 3);
    EXPECT_EQ(p->mColour, 0x030303u);
    EXPECT_EQ(p->mOutline, 98);
    EXPECT_EQ(p->mFlags & 0xC80, 0xC00);
    // The 64th step would give -1 and is held at 0. The outline loses its first 2 in this same
    // update, so the two phases share it and the whole fade ends at 162, not 163.
    run(113);
    EXPECT_EQ(p->mBrightness, 0);
    EXPECT_EQ(p->mOutline, 96);
    run(161);
    EXPECT_EQ(p->mOutline, 0);
    EXPECT_EQ(p->mVisible, 1);
    // The outline reached 0 one update earlier, but only this one hides the boss and clears the
    // request, so code that waits for the end must test the flag and not the outline.
    run(162);
    EXPECT_EQ(p->mVisible, 0);
    EXPECT_EQ(p->mReact & VRASKF_FADE_OUT, 0u);
    EXPECT_NE(p->mFlags & CBody::BODYFLAG_HIDDEN, 0);
    EXPECT_EQ(p->mOutline, 0);
    EXPECT_EQ(p->mFadeOutFrames, 0);

    p->mReact |= VRASKF_FADE_IN;
    // The count restarts so that the numbers below are measured from the start of the fade-in.
    update = 0;
    run(1);
    EXPECT_EQ(p->mFlags & CBody::BODYFLAG_HIDDEN, 0);
    EXPECT_EQ(p->mVisible, 1);
    run(49);
    EXPECT_EQ(p->mOutline, 98);
    EXPECT_EQ(p->mBrightness, 0);
    // The first brightening step also lifts the outline from 98 straight to 128 and gives the
    // radius back. The boss is still no target: that flag returns only when the fade ends at
    // update 178.
    run(50);
    EXPECT_EQ(p->mBrightness, 4);
    EXPECT_EQ(p->mColour, 0x040404u);
    EXPECT_EQ(p->mOutline, 128);
    EXPECT_EQ(p->mRadius, 192);
    run(112);
    EXPECT_EQ(p->mBrightness, 252);
    // The 64th step would give 256 and is held at 255. From here the outline falls by 2 an update,
    // so 128 needs 64 updates and is gone at 177, and one more ends the fade.
    run(113);
    EXPECT_EQ(p->mBrightness, 255);
    EXPECT_EQ(p->mFlags & 0xC80, 0x480);
    EXPECT_EQ(p->mOutlineRGB[0], 128);
    run(177);
    EXPECT_EQ(p->mOutline, 0);
    EXPECT_NE(p->mReact & VRASKF_FADE_IN, 0u);
    EXPECT_EQ(p->mItemFlags & CItem::ITEMFLAG_TARGETABLE, 0);
    run(178);
    EXPECT_EQ(p->mReact & VRASKF_FADE_IN, 0u);
    EXPECT_NE(p->mItemFlags & CItem::ITEMFLAG_TARGETABLE, 0);
    EXPECT_EQ(p->mFadeInFrames, 0);
}

// The trigger commands 220 and 221 reach the first boss of BaddyList; without one they do nothing.
TEST_F(VraskTest, TheWaitStateFollowsTheTriggerCommands) {
    Load({-1, 255});
    Vrask_EnterWaitState(nullptr);
    Vrask_ExitWaitState(nullptr, 2, 0);
    CVrask* p = Make("l6a3_t");
    ASSERT_NE(p, nullptr);
    // On "l6a3" the wait renews itself: it never leaves by itself.
    for (int32_t i = 0; i < 4000; ++i) {
        p->mFrames = 1;
        p->Update();
        ASSERT_EQ(p->mState, VRASK_WAIT) << i;
    }
    struct SRow {
        int32_t mode, node, state, exitNode;
    };
    // Mode 2 goes looking for an attack, mode 4 walks off and is the only one here to keep the
    // node, and mode 3 is used up without leaving the wait.
    const SRow rows[] = {{2, 9, VRASK_LOOKING_TO_ATTACK, 0}, {4, 9, VRASK_WALKABOUT, 9}, {3, 9, VRASK_WAIT, 0}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.mode);
        p->SetState(VRASK_WAIT, 1);
        p->mReact &= ~VRASKF_FADE_OUT;
        // This call only records the mode and node. The change of state happens in Wait, which
        // also sets the mode back to 0 so that one command acts once.
        Vrask_ExitWaitState(p, row.mode, row.node);
        EXPECT_EQ(p->mExitNode, row.exitNode);
        EXPECT_EQ(p->mExitMode, row.mode);
        p->Wait();
        EXPECT_EQ(p->mState, row.state);
        EXPECT_EQ(p->mExitMode, 0);
    }
    // Outside the wait the exit is ignored; the enter starts the vanish unless the boss already waits.
    p->SetState(VRASK_CHASE, 1);
    Vrask_ExitWaitState(p, 2, 5);
    EXPECT_EQ(p->mExitMode, 0);
    Vrask_EnterWaitState(p);
    EXPECT_EQ(p->mState, VRASK_WAIT);
    EXPECT_EQ(p->mSubState, 0);
    // The first enter left sub-state 0, so 1 serves as a marker: if a second enter restarted the
    // wait, it would be 0 again.
    p->mSubState = 1;
    Vrask_EnterWaitState(p);
    EXPECT_EQ(p->mSubState, 1);
}

class VraskHitTest : public VraskTest {
protected:
    // Level "l5a2" gives a boss with radius 192 and 600 health, but in the scripted state, so it
    // is moved to the choice of attack. The result is null when Make fails, so callers assert on
    // it before use.
    CVrask* Fighter() {
        Load({-1, 255});
        CVrask* p = Make("l5a2_t");
        if (p) p->SetState(VRASK_CHOOSE_ATTACK);
        return p;
    }
    // Flag 0x4 makes the damage count. Tests that give a direction add 0x8, and a slide with its
    // own speed and frames adds 0x10 as well.
    static HITINFO Blow(int16_t damage, uint8_t flags = 0x4, int32_t kind = 1) {
        HITINFO h;
        h.mFlags = flags;
        h.mKind = kind;
        h.mDamage = damage;
        return h;
    }
};

TEST_F(VraskHitTest, RefusesHitsItCannotTake) {
    struct SRow {
        const char* what;
        uint16_t radius;
        int16_t health;
        int32_t state;
        uint16_t anim;
        int16_t frame;
        uint32_t react;
        uint16_t bodyFlags;
        int32_t result;
    };
    // The first row is the control, and the others each change what should refuse the hit. The
    // dying row keeps 50 health so that the state alone must refuse it. The frame rows come in
    // pairs around each limit: animation 17 refuses from frame 3, animation 18 up to frame 14, and
    // animation 34 from frame 9.
    const SRow rows[] = {
        {"taken", 192, 600, VRASK_CHOOSE_ATTACK, 0, 0, 0, 0, 1},
        {"radius 0", 0, 600, VRASK_CHOOSE_ATTACK, 0, 0, 0, 0, 0},
        {"no health left", 192, 0, VRASK_CHOOSE_ATTACK, 0, 0, 0, 0, 0},
        {"below 0", 192, -5, VRASK_CHOOSE_ATTACK, 0, 0, 0, 0, 0},
        {"dying", 192, 50, VRASK_DYING, 40, 0, 0, 0, 0},
        {"not drawn", 192, 600, VRASK_CHOOSE_ATTACK, 0, 0, 0, CBody::BODYFLAG_HIDDEN, 0},
        {"holds the hero", 192, 600, VRASK_GRAB, 0, 0, VRASKF_UNHITTABLE, 0, 0},
        {"swipe frame 2", 192, 600, VRASK_ARM_LASH, 17, 2, 0, 0, 1},
        {"swipe frame 3", 192, 600, VRASK_ARM_LASH, 17, 3, 0, 0, 0},
        {"swipe frame 14", 192, 600, VRASK_ARM_LASH, 18, 14, 0, 0, 0},
        {"swipe frame 15", 192, 600, VRASK_ARM_LASH, 18, 15, 0, 0, 1},
        {"lunge frame 8", 192, 600, VRASK_GRAB, 34, 8, 0, 0, 1},
        {"lunge frame 9", 192, 600, VRASK_GRAB, 34, 9, 0, 0, 0},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        CVrask* p = Fighter();
        ASSERT_NE(p, nullptr);
        p->mRadius = row.radius;
        p->mHealth = row.health;
        // The state is written directly instead of through SetState, so the row's own animation,
        // frame and flags stay as given.
        p->mState = row.state;
        p->mAnim = row.anim;
        p->mFrame = row.frame;
        p->mReact = row.react;
        p->mFlags |= row.bodyFlags;
        HITINFO hit = Blow(10);
        EXPECT_EQ(p->Hit(&hit), row.result);
        EXPECT_EQ(p->mHurtFrames, row.result ? 30 : 0);
        EXPECT_EQ(p->mHealth, row.result ? row.health - 10 : row.health);
        // A hit that is taken may move the boss to another state, so only a refused one must leave
        // it alone.
        if (!row.result) {
            EXPECT_EQ(p->mState, row.state);
        }
        delete p;
        Trig_FreeTriggerFile();
    }
    // On the chase level a hit only makes the boss vanish.
    Load({-1, 255});
    CVrask* p = Make("l5a1_t");
    ASSERT_NE(p, nullptr);
    // The radius on this level is 0, which would refuse the hit by itself. With 192, the fade-out
    // checked below shows that the hit got as far as the chase level's own rule.
    p->mRadius = 192;
    HITINFO hit = Blow(10);
    EXPECT_EQ(p->Hit(&hit), 0);
    EXPECT_NE(p->mReact & VRASKF_FADE_OUT, 0u);
}

TEST_F(VraskHitTest, TakesDamageOnlyWhenTheHitGivesIt) {
    CVrask* p = Fighter();
    ASSERT_NE(p, nullptr);
    // Without flag 0x4 the 50 points are ignored, yet the hit is still accepted, with its reaction
    // and sound.
    HITINFO hit = Blow(50, 0x0);
    EXPECT_EQ(p->Hit(&hit), 1);
    EXPECT_EQ(p->mHealth, 600);
    EXPECT_EQ(p->mDamageTaken, 0u);
    EXPECT_EQ(p->mState, VRASK_HIT);
    EXPECT_EQ(Sounds(), std::vector<uint16_t>{252 | 0x8000});
}

TEST_F(VraskHitTest, CounterAttacksWithinTheWindowOfItsDifficulty) {
    struct SRow {
        int32_t difficulty, window;
    };
    for (const SRow row : {SRow{0, 20}, SRow{1, 20}, SRow{2, 40}, SRow{3, 60}}) {
        // The two gaps sit on either side of the limit, which is exclusive: at difficulty 2 a
        // second hit after 39 ticks is answered with a grab, one after 40 with the plain reaction.
        for (int32_t gap : {row.window - 1, row.window}) {
            SCOPED_TRACE(testing::Message() << row.difficulty << " gap " << gap);
            Difficulty = row.difficulty;
            CVrask* p = Fighter();
            ASSERT_NE(p, nullptr);
            HITINFO hit = Blow(10);
            p->Hit(&hit);
            EXPECT_EQ(p->mState, VRASK_HIT);
            p->SetState(VRASK_CHOOSE_ATTACK);
            GameTicks += uint32_t(gap);
            EXPECT_EQ(p->Hit(&hit), 1);
            EXPECT_EQ(p->mState, gap < row.window ? VRASK_GRAB : VRASK_HIT);
            // A counter-attack records the tick too, so the next window is measured from the
            // latest hit and not from the first.
            EXPECT_EQ(p->mLastHitTick, GameTicks.load());
            delete p;
            Trig_FreeTriggerFile();
        }
    }
}

// Three 40-point hits: a reaction, a counter-attack, then the vanish, whose reaction waits from the start.
TEST_F(VraskHitTest, TheThirdHitMakesItVanish) {
    CVrask* p = Fighter();
    ASSERT_NE(p, nullptr);
    p->mRegs[0] = 77;  // a path node of the walk it was on
    HITINFO hit = Blow(40);
    p->Hit(&hit);
    EXPECT_EQ(p->mState, VRASK_HIT);
    EXPECT_EQ(p->mDamageTaken, 40u);
    // Five ticks lie inside even the shortest window of 20, so this hit is countered. The third
    // comes just as soon but brings the sum to 120, and the vanish then wins over the
    // counter-attack and sets the sum back to 0.
    GameTicks += 5;
    p->Hit(&hit);
    EXPECT_EQ(p->mState, VRASK_GRAB);
    EXPECT_EQ(p->mDamageTaken, 80u);
    GameTicks += 5;
    p->Hit(&hit);
    EXPECT_EQ(p->mState, VRASK_HIT);
    EXPECT_EQ(p->mSavedState, VRASK_WAIT);
    EXPECT_EQ(p->mDamageTaken, 0u);
    EXPECT_EQ(p->mHealth, 480);
    EXPECT_NE(p->mReact & VRASKF_FADE_OUT, 0u);
    // The limit of 200 steps turns a reaction that never ends into a failed check instead of a
    // hang.
    for (int32_t i = 0; i < 200 && p->mState == VRASK_HIT; ++i)
        Step(p);
    EXPECT_EQ(p->mState, VRASK_WAIT);
    p->mFrames = 1;
    p->Update();
    // The wait started over: its timer is a wait, not the node it held.
    EXPECT_EQ(p->mSubState, 1);
    // The wait is drawn from 120 up to 360, and the update may already have taken one frame off
    // it, hence 119. The old value 77 lies below the range, so a leftover node would fail here.
    EXPECT_GE(p->mRegs[0], 120 - 1);
    EXPECT_LT(p->mRegs[0], 360);
}

TEST_F(VraskHitTest, AKillingHitStartsTheDeathOnce) {
    CVrask* p = Fighter();
    ASSERT_NE(p, nullptr);
    p->mHealth = 30;
    HITINFO hit = Blow(40);
    EXPECT_EQ(p->Hit(&hit), 1);
    EXPECT_EQ(p->mState, VRASK_DYING);
    EXPECT_EQ(p->mAnim, 40);
    // Sub-state 2 and animation 41 stand for a death already under way. A second start would put
    // the animation back to 40.
    p->mSubState = 2;
    p->mAnim = 41;
    EXPECT_EQ(p->Hit(&hit), 0);
    EXPECT_EQ(p->mSubState, 2);
    EXPECT_EQ(p->mAnim, 41);
    // Health is not held at 0: 30 - 40 stays at -10, and the refused second hit takes nothing
    // more.
    EXPECT_EQ(p->mHealth, -10);
}

// A kind-2 hit slides the boss 600 units over 16 frames, stopping 256 units before a wall in the way.
TEST_F(VraskHitTest, KnockBackStopsBeforeAWall) {
    struct SRow {
        int32_t wall;  // whole units along +x; 0: none
        int32_t frames, end;
    };
    // A full slide moves 600 / 16 = 37.5 units a frame. A wall at 331 leaves 331 - 256 = 75 units,
    // which is 2 frames. At 256 or nearer no room is left, so the boss stays where it is but still
    // plays the reaction.
    for (const SRow row : {SRow{0, 16, 600}, SRow{331, 2, 75}, SRow{200, 0, 0}, SRow{256, 0, 0}}) {
        SCOPED_TRACE(row.wall);
        CVrask* p = Fighter();
        ASSERT_NE(p, nullptr);
        mWorld.mLineHits = row.wall ? 1 : 0;
        mWorld.mHitPoint = CVector(row.wall * U, p->mPos.y, 0);
        HITINFO hit = Blow(10, 0x2 | 0x4 | 0x8, 2);
        hit.mDirection = CVector(4096, 0, 0);
        EXPECT_EQ(p->Hit(&hit), 1);
        EXPECT_EQ(p->mKnockFrames, row.frames);
        EXPECT_NE(p->mReact & VRASKF_STRONG, 0u);
        // Twenty updates are more than the longest slide of 16, so a slide that failed to stop
        // would show up in the final position.
        for (int32_t i = 0; i < 20; ++i) {
            p->mFrames = 1;
            p->Update();
        }
        EXPECT_EQ(p->mAnim, 22);
        EXPECT_EQ(p->mPos.x, row.end * U);
        delete p;
        Trig_FreeTriggerFile();
    }
}

// A kind-2 hit without a direction has no way to slide; a slide of no frames has no step.
TEST_F(VraskHitTest, KnockBackNeedsADirectionAndFrames) {
    CVrask* p = Fighter();
    ASSERT_NE(p, nullptr);
    const CVector start = p->mPos;
    HITINFO hit = Blow(10, 0x2 | 0x4, 2);
    EXPECT_EQ(p->Hit(&hit), 1);
    EXPECT_EQ(p->mKnockFrames, 0);
    EXPECT_EQ(p->mKnockVelocity.y, 0);
    p->SetState(VRASK_CHOOSE_ATTACK);
    // A hundred ticks are beyond the widest counter window of 60, so the second hit gets a
    // reaction and not a grab.
    GameTicks += 100;
    HITINFO slide = Blow(10, 0x4 | 0x8 | 0x10);
    slide.mDirection = CVector(0, 0, 4096);
    slide.mSlideSpeed = 300;
    slide.mSlideFrames = 0;
    EXPECT_EQ(p->Hit(&slide), 1);
    EXPECT_EQ(p->mKnockFrames, 0);
    for (int32_t i = 0; i < 5; ++i) {
        p->mFrames = 1;
        p->Update();
    }
    EXPECT_EQ(p->mPos.y, start.y);
    EXPECT_EQ(p->mPos.z, start.z);
}

// Message 5 webs the boss, and again restarts the struggle's wait; 6 pulls it; none acts while it dies.
TEST_F(VraskTest, MessagesTurnTheState) {
    Load({-1, 255});
    CVrask* p = Make("l5a2_t");
    ASSERT_NE(p, nullptr);
    p->SetState(VRASK_CHASE, 1);
    p->mReact |= VRASKF_WALK;
    // The test keeps no pointer: the message puts itself on the list of its receiver, and
    // ReadMessages empties that list, even when the dying boss ignores what it reads.
    new CMessage(nullptr, p, 5, nullptr);
    p->ReadMessages();
    EXPECT_EQ(p->mState, VRASK_WEBBED);
    EXPECT_EQ(p->mSubState, 0);
    EXPECT_EQ(p->mReact & VRASKF_WALK, 0u);
    // Values a struggle could have reached. The repeated message goes to sub-state 2 and not to 0,
    // so the boss is not webbed from the beginning again.
    p->mSubState = 3;
    p->mCounter = 9;
    new CMessage(nullptr, p, 5, nullptr);
    p->ReadMessages();
    EXPECT_EQ(p->mSubState, 2);
    EXPECT_EQ(p->mCounter, 0);
    new CMessage(nullptr, p, 6, nullptr);
    p->ReadMessages();
    EXPECT_EQ(p->mState, VRASK_PULLED);
    p->SetState(VRASK_DYING, 1);
    new CMessage(nullptr, p, 5, nullptr);
    new CMessage(nullptr, p, 6, nullptr);
    p->ReadMessages();
    EXPECT_EQ(p->mState, VRASK_DYING);
    EXPECT_EQ(p->mpMessages, nullptr);
}
// Where the hit came from chooses the reaction: from the left, from the right, or neither.
TEST_F(VraskHitTest, TheSideOfTheHitChoosesTheReaction) {
    struct SRow {
        CVector direction;
        uint32_t side;
        uint16_t anim;
    };
    // The direction is the way the blow travels, with 4096 as full length, so one moving along +x
    // comes from the left. A diagonal, 2896 on both axes, still counts as a side, but 200 against
    // 4000 is too close to straight on.
    const SRow rows[] = {{CVector(4096, 0, 0), VRASKF_HIT_LEFT, 20},
                         {CVector(-4096, 0, 0), VRASKF_HIT_RIGHT, 19},
                         {CVector(2896, 0, 2896), VRASKF_HIT_LEFT, 20},
                         {CVector(-2896, 0, 2896), VRASKF_HIT_RIGHT, 19},
                         {CVector(0, 0, -4096), 0, 21},
                         {CVector(200, 0, -4000), 0, 21}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(testing::Message() << row.direction.x << "," << row.direction.z);
        CVrask* p = Fighter();
        ASSERT_NE(p, nullptr);
        // With no rotation the boss's own axes match the world's, so the table's directions can be
        // read as left and right.
        p->mAngles = CSVector();
        HITINFO hit = Blow(10, 0x4 | 0x8);
        hit.mDirection = row.direction;
        EXPECT_EQ(p->Hit(&hit), 1);
        EXPECT_EQ(p->mReact & (VRASKF_HIT_LEFT | VRASKF_HIT_RIGHT), row.side);
        // Hit only notes the side in the flags. The animation is chosen from them when the
        // reaction state next runs.
        Step(p);
        EXPECT_EQ(p->mAnim, row.anim);
        delete p;
        Trig_FreeTriggerFile();
    }
}
// The part list handed to the hierarchy: a header {0, 21}, then {part, parent, 8 zero bytes} in its order,
// the head at record 3 and the lashing arm's parts 12 and 14 at records 16 and 17.
TEST(VraskHierarchyTest, ListsItsTwentyOnePartsInOrder) {
    // Each parent stands earlier in the list than its children, and the root has parent -1. A
    // change to the order must keep this and the fixed positions checked at the end.
    const int16_t parts[21][2] = {{0, -1}, {8, 0},   {7, 8},   {16, 7}, {15, 16}, {20, 15}, {19, 20},
                                  {18, 19}, {17, 18}, {5, 0},  {4, 5},  {6, 4},   {2, 0},   {1, 2},
                                  {3, 1},   {13, 7},  {12, 13}, {14, 12}, {10, 7}, {9, 10},  {11, 9}};
    // Joins two bytes, low one first. The cast to a signed 16-bit value is what turns FF FF into
    // the root's -1.
    const auto word = [](size_t at) { return int16_t(VraskHierarchy[at] | VraskHierarchy[at + 1] << 8); };
    EXPECT_EQ(word(0), 0);
    EXPECT_EQ(word(2), 21);
    for (size_t i = 0; i < 21; ++i) {
        SCOPED_TRACE(i);
        // Four header bytes and 12 for each record: record 3 starts at byte 40, and the 21 records
        // end at byte 256.
        const size_t at = 4 + 12 * i;
        EXPECT_EQ(word(at), parts[i][0]);
        EXPECT_EQ(word(at + 2), parts[i][1]);
        for (size_t b = 4; b < 12; ++b)
            EXPECT_EQ(VraskHierarchy[at + b], 0);
    }
    EXPECT_EQ(word(4 + 12 * 3), 16);
    EXPECT_EQ(word(4 + 12 * 16), 12);
    EXPECT_EQ(word(4 + 12 * 17), 14);
}
}  // namespace
