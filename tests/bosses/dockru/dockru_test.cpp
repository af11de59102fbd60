// The tentacled scientist's class: his node and first state, the contest's half size, the crawl shock,
// the ceiling camera, the switch cycle with fewer switches than slots, and his hit rules by state and side.
#include <gtest/gtest.h>

#include <set>

#include "frontend/hud/panel.h"
#include "tests/bosses/dockru/dockru_fixture.h"

namespace {
// Drives the boss's class directly. MakeDoc builds his node and record and goes through
// Kru_Create, then a test sets the state, timers or world flags and calls either Update through
// Frame or a single method such as Hit, StateInit or UpdateSwitches. Results are read back from
// his fields, from the switches, and from the text log that Count and Saw search. Switches have to
// exist before StateInit runs, because that is where he collects them into his slots. A test that
// loops over several cases deletes its boss, or all items, at the end of each round so that
// nothing carries over.
class DocKruClassTest : public DocKruTest {
protected:
    // A blow from the side delta (12-bit) off his facing.
    static HITINFO BlowFrom(CDocKru* p, int32_t delta) {
        HITINFO hit;
        // 0x4 makes the damage count and 0x8 makes the direction count; the flinch table clears
        // 0x8 to get a blow without a side.
        hit.mFlags = 0x4 | 0x8;
        hit.mDamage = 10;
        hit.mDirection = CVector(1500, 0, -3700);
        CSVector a;
        // The direction is in whole units and mPos in 12-bit fixed point, so it is shifted before
        // it is added.
        Math_AnglesToPoint(a, p->mPos, p->mPos + (hit.mDirection << 12));
        // Turns him so that the blow's yaw less his own is delta, modulo 4096. With a.y = 100 and
        // delta = 257 he faces -157 & 0xFFF = 3939, and 100 - 3939 wraps back to 257.
        p->mAngles.y = int16_t((a.y - delta) & 0xFFF);
        return hit;
    }
};

TEST_F(DocKruClassTest, TheNodeGivesHisPlaceAndHeStartsUnhittableOnTheBossBar) {
    CDocKru* p = MakeDoc({0xFFFF, 255}, CVector(120, -340, 560));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(BaddyList, p);
    EXPECT_EQ(p->mPos, CVector(120 << 12, -340 << 12, 560 << 12));
    EXPECT_EQ(p->mType, 308);
    EXPECT_EQ(p->mHealth, 600);
    EXPECT_EQ(p->mRadius, 0);
    EXPECT_EQ(p->mItemFlags & 0x10, 0) << "not hittable";
    EXPECT_EQ(p->mFlags & 0x480, 0x480);
    EXPECT_EQ(p->mNode, NODE);
    EXPECT_EQ(p->mScriptNode, NODE);
    EXPECT_EQ(p->mState, DOCKRU_INIT);
    EXPECT_EQ(p->mSwitchesLeft, 4);
    EXPECT_EQ(p->mSwitchPhase, 1);
    EXPECT_EQ(p->mLookDelay, 25);
    EXPECT_EQ(p->mHeight, 100);
    // One bit per part, 32 to a word: 18 to 31 fill the top 14 bits of the first word and 32 to 45
    // the low 14 bits of the second.
    EXPECT_EQ(p->mHiddenParts[0], 0xFFFC0000u) << "parts 18 to 31";
    EXPECT_EQ(p->mHiddenParts[1], 0x00003FFFu) << "parts 32 to 45";
    // His commands begin after three 32-bit coordinates and three 16-bit angles: 12 + 6 = 18 bytes
    // past the start of the data.
    EXPECT_EQ(p->mpCommand, mWorld.mNodes[NODE].Data().data() + DATA_AT + 18);
    EXPECT_EQ(BossSlot, p);
    EXPECT_EQ(BossType, 308);
    EXPECT_FALSE(mCapture->Saw("Error"));
    // Deleting him must clear both globals that point at him, the camera target as well as the
    // boss slot.
    BossCamTarget = p;
    delete p;
    EXPECT_EQ(BossCamTarget, nullptr);
    EXPECT_EQ(BossSlot, nullptr);

    mCapture->Clear();
    // A second link is reported, yet he is still created.
    CDocKru* q = MakeDoc({0xFFFF, 255}, CVector(), {LINK, LINK + 1});
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(mCapture->Saw("Error")) << "the node has exactly one link";
}

TEST_F(DocKruClassTest, InTheContestHeHoversFiftyUnitsUpAtHalfSize) {
    for (uint8_t contest : {0, 1}) {
        SCOPED_TRACE(int32_t(contest));
        ElsewhenContest = contest;
        MakeSwitches(4);
        // He starts far above the floor, so the height checked below can only come from Init
        // placing him relative to mFloorY. Up is negative y: 50 units up is -50 << 12 = -204800.
        CDocKru* p = MakeDoc({0xFFFF, 255}, CVector(0, -3000, 0));
        ASSERT_NE(p, nullptr);
        mWorld.mFloorY = 0;
        Frame(p);  // Init
        EXPECT_EQ(p->mState, DOCKRU_INTRO);
        EXPECT_EQ(p->mPos.y, -(contest ? 50 : 100) << 12);
        EXPECT_EQ(p->mScale, contest ? CSVector(2048, 2048, 2048) : CSVector(4096, 4096, 4096));
        EXPECT_EQ((p->mFlags & 0x200) != 0, contest != 0);
        // Removes this round's switches too, or the next Init would find eight in the list.
        Fix_DeleteAllItems();
    }
}

TEST_F(DocKruClassTest, CrawlingSixtyFramesOnAWallGivesTheHeroOneShock) {
    CDocKru* p = MakeDoc();
    ASSERT_NE(p, nullptr);
    mpHero->mOnWall = 1;
    for (int32_t frame = 1; frame <= 59; ++frame)
        Frame(p);
    EXPECT_EQ(Count("CPlayer::Hit(6,26,0)"), 0u) << "59 frames";
    Frame(p);
    EXPECT_EQ(Count("CPlayer::Hit(6,26,0)"), 1u) << "the frame the count passes 59";
    EXPECT_EQ(p->mShockTimer, 0);
    // Builds up half a count, which a single frame off the wall must wipe. If the 30 were kept,
    // the shock on the ceiling would come after 30 more frames and the check at 59 would fail.
    for (int32_t frame = 1; frame <= 30; ++frame)
        Frame(p);
    mpHero->mOnWall = 0;
    Frame(p);
    EXPECT_EQ(p->mShockTimer, 0) << "off the wall the count starts again";
    mpHero->mOnCeiling = 1;
    for (int32_t frame = 1; frame <= 59; ++frame)
        Frame(p);
    EXPECT_EQ(Count("CPlayer::Hit(6,26,0)"), 1u);
    Frame(p);
    EXPECT_EQ(Count("CPlayer::Hit(6,26,0)"), 2u) << "on the ceiling too";
}

TEST_F(DocKruClassTest, TheCeilingCameraFollowsTheHeroOntoAndOffTheCeiling) {
    auto* pCam = new CCamera(mpHero);
    CDocKru* p = MakeDoc();
    ASSERT_NE(p, nullptr);
    mpHero->mOnCeiling = 1;
    p->UpdateCeilingCamera();
    EXPECT_EQ(p->mCeilingCamera, 1);
    mpHero->mOnCeiling = 0;
    p->UpdateCeilingCamera();
    EXPECT_EQ(p->mCeilingCamera, 0);
    mpHero->mOnCeiling = 1;
    // The hero is on the ceiling here, so only the cut scene can keep the flag at the 0 left by
    // the call before.
    mpHero->mInCutScene = 1;
    p->UpdateCeilingCamera();
    EXPECT_EQ(p->mCeilingCamera, 0) << "left alone in a cut scene";
    mpHero->mInCutScene = 0;
    delete pCam;
}

TEST_F(DocKruClassTest, BlowsAreTakenOnlyWhileStunnedHurtOrFlinching) {
    const int32_t states[] = {DOCKRU_INIT,    DOCKRU_INTRO,   DOCKRU_IDLE, DOCKRU_SLAM,  DOCKRU_JABS,  DOCKRU_LASHES,
                              DOCKRU_STUNNED, DOCKRU_RECOVER, DOCKRU_HURT, DOCKRU_FLINCH, DOCKRU_DYING, DOCKRU_TAUNT};
    for (int32_t state : states) {
        SCOPED_TRACE(state);
        CDocKru* p = MakeDoc();
        ASSERT_NE(p, nullptr);
        p->mState = state;
        // He is created with radius 0, at which Hit refuses every blow, so each state needs a
        // radius before its own rule can show.
        p->mRadius = 100;
        HITINFO hit;
        hit.mFlags = 0x4;
        hit.mDamage = 20;
        const bool taken = state == DOCKRU_STUNNED || state == DOCKRU_HURT || state == DOCKRU_FLINCH;
        EXPECT_EQ(p->Hit(&hit), taken ? 1 : 0);
        EXPECT_EQ(p->mHealth, taken ? 580 : 600);
        EXPECT_EQ(p->mWoundedTimer, taken ? 30 : 0);
        EXPECT_EQ(p->mState, taken ? DOCKRU_FLINCH : state);
        delete p;
    }
    CDocKru* p = MakeDoc();
    p->mState = DOCKRU_STUNNED;
    HITINFO hit;
    hit.mFlags = 0x4;
    hit.mDamage = 20;
    EXPECT_EQ(p->Hit(&hit), 0) << "radius 0: not hittable";
    // With the radius restored and the state still one that takes blows, negative health is the
    // only ground left for refusal.
    p->mRadius = 100;
    p->mHealth = -1;
    EXPECT_EQ(p->Hit(&hit), 0) << "negative health";
}

TEST_F(DocKruClassTest, OnlyABlowThatCarriesDamageTakesHealth) {
    CDocKru* p = MakeDoc();
    ASSERT_NE(p, nullptr);
    p->mState = DOCKRU_STUNNED;
    p->mRadius = 100;
    HITINFO hit;
    hit.mFlags = 0x2;  // a kind and no damage
    // As much as his full health: if the damage counted without 0x4, he would be dying instead of
    // flinching.
    hit.mDamage = 600;
    EXPECT_EQ(p->Hit(&hit), 1);
    EXPECT_EQ(p->mHealth, 600);
    EXPECT_EQ(p->mState, DOCKRU_FLINCH);
    EXPECT_EQ(p->mWoundedTimer, 30);
}

TEST_F(DocKruClassTest, AKillingBlowStartsDyingWithTheDeathLineEvenInFlinch) {
    CDocKru* p = MakeDoc();
    ASSERT_NE(p, nullptr);
    p->mState = DOCKRU_FLINCH;
    // The sub-state and the sound bits start nonzero so that the zeros checked below prove a
    // reset.
    p->mSubState = 1;
    p->mRadius = 100;
    // Equal to the damage, so health lands exactly on 0, which already counts as death.
    p->mHealth = 15;
    p->mSoundsPlayed = 5;
    HITINFO hit;
    hit.mFlags = 0x4;
    hit.mDamage = 15;
    EXPECT_EQ(p->Hit(&hit), 1);
    EXPECT_EQ(p->mState, DOCKRU_DYING);
    EXPECT_EQ(p->mSubState, 0);
    EXPECT_EQ(p->mAnim, 31);
    EXPECT_EQ(p->mSoundsPlayed, 0u);
    ASSERT_EQ(mWorld.mSpeech.size(), 1u);
    EXPECT_EQ(mWorld.mSpeech[0], std::make_pair(38, 13));
}

TEST_F(DocKruClassTest, TheSideOfABlowPicksTheFlinch) {
    struct SRow {
        int32_t delta;  // the blow's yaw less his
        bool direction;
        uint32_t side;
        int32_t anim;
    };
    // Both sides of each limit are listed. Up to 256 either way is the front, 257 to 1535 is a
    // side chosen by the sign, and 1536 or more is the back. In degrees, with 4096 to the turn,
    // the limits are 22.5 and 135.
    const SRow rows[] = {
        {0, true, 0, 27},         {256, true, 0, 27},      {-256, true, 0, 27},    {257, true, 0x20, 29},
        {-257, true, 0x10, 28},   {1535, true, 0x20, 29},  {-1535, true, 0x10, 28}, {1536, true, 0x40, 30},
        {-1536, true, 0x40, 30},  {2048, true, 0x40, 30},  {1000, false, 0, 27},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.delta);
        CDocKru* p = MakeDoc();
        ASSERT_NE(p, nullptr);
        p->mState = DOCKRU_STUNNED;
        p->mRadius = 100;
        // All three side bits start set, so Hit has to clear the old side before it stores the new
        // one.
        p->mAiFlags = 0x70 | DOCKRU_FACE;
        HITINFO hit = BlowFrom(p, row.delta);
        // At delta 1000 the blow would count as side 0x20; without the direction flag it falls
        // back to the front flinch.
        if (!row.direction) hit.mFlags &= uint8_t(~0x8);
        EXPECT_EQ(p->Hit(&hit), 1);
        EXPECT_EQ(p->mAiFlags & 0x70, row.side);
        EXPECT_EQ(p->mState, DOCKRU_FLINCH);
        // Hit only records the side in mAiFlags; the animation is chosen from those bits once the
        // flinch state runs.
        p->StateFlinch();
        EXPECT_EQ(p->mAnim, row.anim);
        delete p;
    }
}

// The level's commands may delete a switch the boss found: he no longer reaches it, and the rest go on.
TEST_F(DocKruClassTest, ASwitchDeletedUnderHimIsNoLongerReached) {
    std::vector<CSwitch*> switches = MakeSwitches(4);
    CDocKru* p = MakeDoc();
    ASSERT_NE(p, nullptr);
    p->StateInit();
    ASSERT_EQ(p->SwitchAt(1), switches[1]);
    delete switches[1];
    EXPECT_EQ(p->SwitchAt(1), nullptr);
    EXPECT_EQ(p->SwitchAt(2), switches[2]);
    // 600 single frames are more than the 481 that make a press due in the tests below, so the
    // cycle does get as far as pressing switches.
    for (int32_t frame = 0; frame < 600; ++frame)
        p->UpdateSwitches();  // would press the freed switch if the slot still pointed at it
    delete p;
}

// Each switch the boss lights in turn; the hero puts it back up. The last of a cycle of four is never the
// first of the next.
TEST_F(DocKruClassTest, TheSwitchCycleUsesEachSlotOnceAndNeverReArmsTheLast) {
    for (uint32_t seed : {1u, 2u, 3u, 99u}) {
        SCOPED_TRACE(seed);
        Rand_Seed(seed);
        std::vector<CSwitch*> switches = MakeSwitches(4);
        CDocKru* p = MakeDoc();
        ASSERT_NE(p, nullptr);
        p->StateInit();
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(p->SwitchAt(i), switches[size_t(i)]) << "in list order";
        int32_t last = -1;
        for (int32_t cycle = 0; cycle < 6; ++cycle) {
            std::set<int32_t> used;
            for (int32_t turn = 0; turn < 4; ++turn) {
                const int32_t slot = p->mActiveSwitch;
                // Only the first turn is compared with the previous cycle's last slot; the -1
                // before the first cycle matches no slot.
                if (turn == 0) {
                    EXPECT_NE(slot, last) << "cycle " << cycle;
                }
                EXPECT_TRUE(used.insert(slot).second) << "slot " << slot << " twice in a cycle";
                // Phase 1 is the wait before a press. A zero timer and 481 frames in one call
                // bring the press about at once, and phase 2 then waits for the switch to come
                // back up.
                p->mSwitchTimer = 0;
                p->mSwitchPhase = 1;
                p->mFrames = 481;
                p->UpdateSwitches();
                EXPECT_EQ(p->mSwitchPhase, 2);
                EXPECT_EQ(switches[size_t(slot)]->mState, CSwitch::DOWN) << "lit";
                p->mFrames = 1;
                p->UpdateSwitches();
                EXPECT_EQ(p->mSwitchPhase, 2) << "waits for the hero";
                switches[size_t(slot)]->mState = CSwitch::UP;  // the hero operates it
                // Refilled every turn, so the count goes from 4 to 3 each time and never runs out
                // during the 24 turns.
                p->mSwitchesLeft = 4;
                p->UpdateSwitches();
                EXPECT_EQ(p->mSwitchPhase, 1);
                EXPECT_EQ(p->mSwitchesLeft, 3);
                EXPECT_NE(p->mAiFlags & DOCKRU_SWITCH_HIT, 0u);
                // Cleared so that the next turn has to set the hit flag afresh.
                p->mAiFlags = 0;
                last = slot;
            }
        }
        Fix_DeleteAllItems();
    }
}

TEST_F(DocKruClassTest, TheSwitchLinesComeFromTheSwitchAndLastSwitchTables) {
    std::vector<CSwitch*> switches = MakeSwitches(4);
    CDocKru* p = MakeDoc();
    ASSERT_NE(p, nullptr);
    p->StateInit();
    std::set<std::pair<int32_t, int32_t>> last, other;
    for (int32_t i = 0; i < 400; ++i) {
        for (bool final : {true, false}) {
            mWorld.mSpeech.clear();
            // The count before the hero's switch picks the table: 1 means this was the last one.
            p->mSwitchesLeft = final ? 1 : 3;
            // Phase 2 with the active switch already up counts as operated on the next call, which
            // skips the wait and the press.
            p->mSwitchPhase = 2;
            switches[size_t(p->mActiveSwitch)]->mState = CSwitch::UP;
            p->mFrames = 1;
            p->UpdateSwitches();
            for (const auto& line : mWorld.mSpeech)
                (final ? last : other).insert(line);
        }
    }
    const std::set<std::pair<int32_t, int32_t>> wantLast = {{68, 6}, {68, 7}, {38, 2}, {38, 7}, {38, 14}};
    const std::set<std::pair<int32_t, int32_t>> wantOther = {{68, 3}, {68, 4}, {68, 5}, {38, 2},
                                                             {38, 4}, {38, 5}, {38, 6}, {38, 15}};
    // Equality works both ways: a table line never drawn fails as surely as a line from outside
    // the table. Line {38, 2} belongs to both sets.
    EXPECT_EQ(last, wantLast);
    EXPECT_EQ(other, wantOther);
}

// A level with fewer switches than slots: the cycle runs over the switches there are, and with none the
// upkeep does nothing.
TEST_F(DocKruClassTest, WithFewerThanFourSwitchesTheCycleRunsOverThoseFound) {
    // Five is one more than the slots: the surplus is reported like a shortage, and only four are
    // used.
    for (int32_t n : {0, 1, 2, 3, 5}) {
        SCOPED_TRACE(n);
        std::vector<CSwitch*> switches = MakeSwitches(n);
        CDocKru* p = MakeDoc();
        ASSERT_NE(p, nullptr);
        p->StateInit();
        EXPECT_EQ(mCapture->Saw("Error"), n != 4);
        EXPECT_EQ(p->mSwitchCount, n < 4 ? n : 4);
        std::set<int32_t> armed;
        for (int32_t turn = 0; turn < 12; ++turn) {
            p->mSwitchesLeft = 4;
            p->mSwitchTimer = 0;
            p->mSwitchPhase = 1;
            p->mFrames = 481;
            p->UpdateSwitches();
            p->mFrames = 1;
            if (n == 0) {
                EXPECT_EQ(p->mSwitchPhase, 1) << "nothing to arm";
                // With no switches the vector is empty, so the slot must not be used as an index.
                continue;
            }
            const int32_t slot = p->mActiveSwitch;
            ASSERT_LT(slot, std::min(n, 4));
            armed.insert(slot);
            switches[size_t(slot)]->mState = CSwitch::UP;
            p->UpdateSwitches();
            EXPECT_EQ(p->mSwitchesLeft, 3);
        }
        // Twelve turns are whole cycles for one to four switches, three of them with four, so each
        // switch in a slot must have come up.
        EXPECT_EQ(int32_t(armed.size()), std::min(n, 4));
        Fix_DeleteAllItems();
    }
}

TEST_F(DocKruClassTest, ASwitchNotUpWhenCollectedIsReportedBySlot) {
    std::vector<CSwitch*> switches = MakeSwitches(4);
    // Set before StateInit, which checks the switches as it collects them; the reported number is
    // the slot, counted from 0.
    switches[2]->mState = CSwitch::DOWN;
    CDocKru* p = MakeDoc();
    ASSERT_NE(p, nullptr);
    p->StateInit();
    EXPECT_TRUE(mCapture->Saw("Error2"));
    EXPECT_FALSE(mCapture->Saw("Error1"));
}
}  // namespace
