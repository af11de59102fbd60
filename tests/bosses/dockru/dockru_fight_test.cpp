// The tentacled scientist's fight: the entrance and the boss camera, the wait between attacks, the slam and
// the strike windows, the hurt, the stun, the recovery with its new cycle, and the death and its pulse.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "hero/web.h"
#include "tests/bosses/dockru/dockru_fixture.h"

namespace {
// Checks the fight one step at a time: a test writes the state, substate and registers, poses an
// animation frame and calls the state's method directly, then reads the arm masks, blows and next
// state. Idle is the hub: slam, taunt, hurt and recovery return to it, and it picks the next
// attack by health. Hurt with no switch left leads by way of Idle to the stun and then the
// recovery. The registers change meaning with the state, so a test sets them to suit the one it
// enters. The last test lets Update run the whole sequence.
class DocKruFightTest : public DocKruTest {
protected:
    CDocKru* Fighting(int32_t state, int32_t sub = 0) {
        CDocKru* p = MakeDoc();
        if (!p) return nullptr;
        p->mState = state;
        p->mSubState = sub;
        return p;
    }
};

TEST_F(DocKruFightTest, TheEntranceRunsItsListThenStartsTheBossCamera) {
    // The camera must exist before the entrance ends, which is when its mode, radius and spin rate
    // are changed.
    auto* pCam = new CCamera(mpHero);
    MakeSwitches(4);
    CDocKru* p = MakeDoc({0xFFFF, 4, 10, 1, 0, 3, 4, 11, 2, 0, 0xFFFF, 255});
    ASSERT_NE(p, nullptr);
    Frame(p);
    EXPECT_EQ(p->mState, DOCKRU_INTRO);
    Frame(p);
    EXPECT_EQ(p->mCommandsPending, 1);
    int32_t frames = 0;
    while (p->mState == DOCKRU_INTRO && frames < 20) {
        Frame(p);
        ++frames;
    }
    EXPECT_EQ(mWorld.mSpeech.size(), 2u);
    EXPECT_EQ(p->mState, DOCKRU_IDLE);
    EXPECT_EQ(pCam->mMode, CAMMODE_BOSSSEE2);
    EXPECT_EQ(pCam->mBossSpinRate, 127);
    EXPECT_EQ(pCam->mBossRadius, 128);
    EXPECT_EQ(BossCamStationaryRadius, 128);
    EXPECT_EQ(BossCamTarget, p);
    // Deleting the boss has to clear BossCamTarget, which would otherwise point at freed memory.
    delete p;
    EXPECT_EQ(BossCamTarget, nullptr);
    delete pCam;
}

TEST_F(DocKruFightTest, ThePauseBetweenAttacksDoublesInKidMode) {
    struct SRow {
        int32_t difficulty, low, high;
    };
    const SRow rows[] = {{0, 120, 238}, {1, 60, 119}, {2, 60, 119}, {3, 60, 119}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.difficulty);
        Difficulty = row.difficulty;
        CDocKru* p = Fighting(DOCKRU_IDLE);
        ASSERT_NE(p, nullptr);
        int32_t low = 1000, high = 0;
        // With 60 possible values, the chance that 2000 draws miss one end of the range is far
        // below one in a billion, so low and high can be compared with the exact bounds.
        for (int32_t i = 0; i < 2000; ++i) {
            p->mSubState = 0;
            Pose(p, 5, 3);
            p->mFrames = 1;
            p->StateIdle();
            ASSERT_EQ(p->mSubState, 1);
            // The register is read after the drawing call has counted one frame off, hence the +
            // 1. Kid mode doubles the draw, so 60 to 119 becomes 120 to 238.
            low = std::min<int32_t>(low, p->mRegs[0] + 1);
            high = std::max<int32_t>(high, p->mRegs[0] + 1);
        }
        EXPECT_EQ(low, row.low);
        EXPECT_EQ(high, row.high);
        delete p;
    }
}

TEST_F(DocKruFightTest, TheWaitEndsOnlyOnAFrameWhereTheIdleAnimationEnds) {
    const struct {
        int32_t health;
        int32_t attack;
    } rows[] = {{600, DOCKRU_SLAM}, {401, DOCKRU_SLAM}, {400, DOCKRU_JABS}, {201, DOCKRU_JABS}, {200, DOCKRU_LASHES}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.health);
        CDocKru* p = Fighting(DOCKRU_IDLE, 1);
        ASSERT_NE(p, nullptr);
        p->mHealth = int16_t(row.health);
        // One frame is left and the update takes two, yet the register stays at 1 until the idle
        // animation has ended.
        p->SetRegister(0, 1);
        Pose(p, row.health > 400 ? 5 : 0, 20);
        Frame(p, 2);
        EXPECT_EQ(p->mState, DOCKRU_IDLE) << "the idle loop still runs";
        EXPECT_EQ(p->mRegs[0], 1);
        Pose(p, row.health > 400 ? 5 : 0, 59, true);
        Frame(p, 2);
        EXPECT_EQ(p->mState, row.attack);
        delete p;
    }
}

TEST_F(DocKruFightTest, TheSlamOpensAllFourArmsFromFrame30To52) {
    CDocKru* p = Fighting(DOCKRU_SLAM);
    ASSERT_NE(p, nullptr);
    p->mAiFlags = DOCKRU_FACE;
    p->mLookDelay = 20;
    p->StateSlam();
    EXPECT_EQ(p->mAnim, 10);
    EXPECT_EQ(p->mLookDelay, 21) << "one step back toward 25";
    Pose(p, 10, 29);
    p->StateSlam();
    EXPECT_EQ(p->mSubState, 1);
    Pose(p, 10, 30);
    p->StateSlam();
    EXPECT_EQ(p->mAiFlags & DOCKRU_FACE, 0u);
    // 0x7 << 16 covers points 16 to 18, the end of the arm; bit 31 marks a window whose first test
    // has not run.
    for (int32_t arm = 0; arm < 4; ++arm)
        EXPECT_EQ(p->mArmCollMask[arm], (0x7u << 16) | 0x80000000u) << arm;
    p->mArmHits[2] = 1u << 17;
    Pose(p, 10, 40);
    p->StateSlam();
    EXPECT_EQ(Hits(10), 1u);
    EXPECT_EQ(p->mRegs[3], 1);
    p->mArmHits[2] = 0;
    Pose(p, 10, 52);
    p->StateSlam();
    for (int32_t arm = 0; arm < 4; ++arm)
        EXPECT_EQ(p->mArmCollMask[arm], 0u);
    EXPECT_NE(p->mAiFlags & DOCKRU_TURN, 0u);
    Pose(p, 10, 59, true);
    p->StateSlam();
    EXPECT_EQ(p->mState, DOCKRU_IDLE);
    // Facing, dropped when the window opened, is back, and the turn flag that was set at its close
    // is gone.
    EXPECT_EQ(p->mAiFlags & (DOCKRU_FACE | DOCKRU_TURN), DOCKRU_FACE);
    EXPECT_EQ(p->mAnim, 5) << "the idle of phase 1";
}

// After each strike's window the next arm and its frames come from the pattern's table.
TEST_F(DocKruFightTest, EachStrikeWindowLeadsToTheNextArmOfItsPattern) {
    struct SRow {
        int32_t state, arm, nextArm, open, close;
        uint32_t points;
    };
    // Followed from row to row, the jabs go 0, 3, 2, 1 and the lashes 0, 2, 3, 1, then start over.
    // Open and close are the next arm's frames. Jabs strike with the tip alone, lashes with points
    // 13 to 18.
    const SRow rows[] = {
        {DOCKRU_JABS, 0, 3, 3, 14, 1u << 18},     {DOCKRU_JABS, 1, 0, 17, 28, 1u << 18},
        {DOCKRU_JABS, 2, 1, 3, 14, 1u << 18},     {DOCKRU_JABS, 3, 2, 17, 28, 1u << 18},
        {DOCKRU_LASHES, 0, 2, 10, 16, 0x3Fu << 13}, {DOCKRU_LASHES, 1, 0, 26, 31, 0x3Fu << 13},
        {DOCKRU_LASHES, 2, 3, 26, 31, 0x3Fu << 13}, {DOCKRU_LASHES, 3, 1, 10, 16, 0x3Fu << 13},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(testing::Message() << row.state << " arm " << row.arm);
        CDocKru* p = Fighting(row.state, 1);
        ASSERT_NE(p, nullptr);
        // Register 0 holds the arm, 1 the opening frame and 2 the closing frame. 4 and 9 are not
        // among the rows' frames, so the values read afterwards must have been loaded from the
        // pattern.
        p->SetRegister(0, row.arm);
        p->SetRegister(1, 4);
        p->SetRegister(2, 9);
        Pose(p, 12, 4);
        p->StateStrikes();
        EXPECT_EQ(p->mSubState, 2);
        EXPECT_EQ(p->mArmCollMask[row.arm], row.points | 0x80000000u) << "only the window's arm";
        for (int32_t other = 0; other < 4; ++other)
            if (other != row.arm) {
                EXPECT_EQ(p->mArmCollMask[other], 0u);
            }
        Pose(p, 12, 9);
        p->StateStrikes();
        EXPECT_EQ(p->mSubState, 1);
        EXPECT_EQ(p->mArmCollMask[row.arm], 0u) << "closed";
        EXPECT_EQ(p->mRegs[0], row.nextArm);
        EXPECT_EQ(p->mRegs[1], row.open);
        EXPECT_EQ(p->mRegs[2], row.close);
        delete p;
    }
}

TEST_F(DocKruFightTest, JabsOpenWithArmZeroAndEndAtOnceWhenTheHeroIsClose) {
    for (int32_t distance : {450, 451}) {
        SCOPED_TRACE(distance);
        CDocKru* p = Fighting(DOCKRU_JABS);
        ASSERT_NE(p, nullptr);
        p->mPos = CVector();
        mpHero->mPos = CVector(0, 0, distance << 12);
        p->StateStrikes();
        EXPECT_EQ(p->mAnim, 11);
        EXPECT_EQ(p->mRegs[0], 0);
        EXPECT_EQ(p->mRegs[1], 5);
        // Frame 99 is past the 59 at which the animation is posed as ended, so the window closes
        // with the animation and not on a frame.
        EXPECT_EQ(p->mRegs[2], 99);
        Pose(p, 11, 5);
        p->StateStrikes();
        Pose(p, 11, 59, true);
        p->StateStrikes();
        EXPECT_EQ(p->mAnim, 12) << "the first strike";
        // Arm 3's window is taken as open, again with no closing frame in reach, so the end of
        // animation 12 has to close it and choose: the finish 14 within 450 units, the next strike
        // 13 beyond.
        p->mSubState = 2;
        Pose(p, 12, 59, true);
        p->SetRegister(2, 99);
        p->StateStrikes();
        EXPECT_EQ(p->mAnim, distance < 451 ? 14 : 13);
        // Far off, the other strike starts and its frame loads the next window at once.
        EXPECT_EQ(p->mSubState, distance < 451 ? 3 : 1);
        if (distance >= 451) {
            EXPECT_EQ(p->mRegs[0], 2) << "arm 0's window led to arm 3's, and that to arm 2's";
        }
        delete p;
    }
}

TEST_F(DocKruFightTest, AnArmHitInAStrikeSendsABlowAndEndsTheCombo) {
    CDocKru* p = Fighting(DOCKRU_LASHES, 2);
    ASSERT_NE(p, nullptr);
    // The hero is far beyond the 450 units that end the jabs, so nearness cannot account for the
    // finish below.
    mpHero->mPos = CVector(0, 0, 2000 << 12);
    p->SetRegister(0, 2);
    p->SetRegister(2, 40);
    Pose(p, 17, 20);
    p->mArmHits[1] = 1u << 14;
    p->StateStrikes();
    EXPECT_EQ(Hits(8), 0u) << "only the window's arm strikes";
    p->mArmHits[2] = 1u << 14;
    p->StateStrikes();
    EXPECT_EQ(Hits(8), 1u);
    // Register 3 keeps the hit until the strike's animation ends and the finish is chosen.
    EXPECT_EQ(p->mRegs[3], 1);
    Pose(p, 18, 59, true);
    p->StateStrikes();
    EXPECT_EQ(p->mAnim, 20) << "the finish after the second strike";
    EXPECT_EQ(p->mSubState, 3);
}

TEST_F(DocKruFightTest, HurtTakesFiftyButNeverKills) {
    // Health stops at 1: 51 and 50 both end there, as does 10. The death is left to a blow on him
    // while he is stunned.
    const int32_t rows[][2] = {{600, 550}, {101, 51}, {51, 1}, {50, 1}, {10, 1}, {1, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row[0]);
        CDocKru* p = Fighting(DOCKRU_HURT);
        ASSERT_NE(p, nullptr);
        p->mHealth = int16_t(row[0]);
        Pose(p, 42, 10);
        p->StateHurt();
        EXPECT_EQ(p->mHealth, row[0]) << "not before frame 11";
        Pose(p, 42, 11);
        p->StateHurt();
        EXPECT_EQ(p->mHealth, row[1]);
        Pose(p, 42, 39);
        p->StateHurt();
        // By frame 39 he can be struck: the timer, the radius and the 0x10 flag are set, and the
        // last two are taken away again when the stun ends.
        EXPECT_EQ(p->mVulnerableTimer, 300);
        EXPECT_EQ(p->mRadius, 100);
        EXPECT_NE(p->mItemFlags & 0x10, 0);
        delete p;
    }
}

// The fourth switch during an attack: the attack ends, Hurt follows 60 frames after he is back in Idle,
// then the stun, and when its window closes the recovery and a fresh set of four switches.
TEST_F(DocKruFightTest, TheFourthSwitchLeadsToHurtStunAndRecovery) {
    CDocKru* p = Fighting(DOCKRU_IDLE, 1);
    ASSERT_NE(p, nullptr);
    p->mSwitchesLeft = 0;
    p->mAiFlags |= DOCKRU_SWITCH_HIT;
    Pose(p, 5, 10);
    p->mFrames = 1;
    p->StateIdle();
    EXPECT_EQ(p->mHurtTimer, 1);
    // The first call set the timer to 1, so after frame 60 it reads 60 and he still waits; the
    // next call goes past 60 and starts Hurt.
    for (int32_t frame = 2; frame <= 60; ++frame)
        p->StateIdle();
    EXPECT_EQ(p->mState, DOCKRU_IDLE);
    p->StateIdle();
    EXPECT_EQ(p->mState, DOCKRU_HURT);
    EXPECT_EQ(p->mAnim, 42);
    Pose(p, 42, 59, true);
    p->StateHurt();
    EXPECT_EQ(p->mState, DOCKRU_IDLE);
    EXPECT_EQ(p->mAnim, 32) << "no switch left: the stunned animation";
    p->mSubState = 0;
    p->StateIdle();
    EXPECT_EQ(p->mState, DOCKRU_STUNNED);

    p->mVulnerableTimer = 2;
    p->StateStunned();
    EXPECT_EQ(p->mRadius, 100);
    p->StateStunned();
    EXPECT_EQ(p->mState, DOCKRU_STUNNED);
    Pose(p, 32, 59, true);
    p->StateStunned();
    EXPECT_EQ(p->mAnim, 23) << "32 once, then 23 loops";
    // With the timer at 0 he leaves the stun in mid-animation: the change to Recover does not wait
    // for 23 to finish.
    p->mVulnerableTimer = 0;
    p->StateStunned();
    EXPECT_EQ(p->mState, DOCKRU_RECOVER);
    EXPECT_EQ(p->mRadius, 0);
    EXPECT_EQ(p->mItemFlags & 0x10, 0);
    EXPECT_EQ(p->mAnim, 24);

    p->StateRecover();
    // Recovery opens all four arms at frame 16 on points 14 to 18; the windows must be closed by
    // the time animation 41 starts.
    Pose(p, 24, 16);
    p->StateRecover();
    for (int32_t arm = 0; arm < 4; ++arm)
        EXPECT_EQ(p->mArmCollMask[arm], (0x1Fu << 14) | 0x80000000u);
    Pose(p, 24, 59, true);
    p->StateRecover();
    EXPECT_EQ(p->mAnim, 25);
    Pose(p, 25, 59, true);
    p->StateRecover();
    EXPECT_EQ(p->mAnim, 41);
    EXPECT_EQ(p->mArmCollMask[0], 0u);
    Pose(p, 41, 59, true);
    p->StateRecover();
    EXPECT_EQ(p->mState, DOCKRU_IDLE);
    EXPECT_EQ(p->mSwitchesLeft, 4);
}

// Both webs a boss can carry are broken and forgotten; a boss with none, or one, is no trouble.
TEST_F(DocKruFightTest, TheStunAndTheFlinchBreakTheWebsThereAre) {
    for (int32_t webs : {0, 1, 2}) {
        SCOPED_TRACE(webs);
        CDocKru* p = Fighting(DOCKRU_FLINCH);
        ASSERT_NE(p, nullptr);
        std::vector<CTrapWebEffect*> made;
        for (int32_t kind = 0; kind < webs; ++kind)
            made.push_back(new CTrapWebEffect(p, kind));
        p->StateFlinch();
        EXPECT_EQ(Mem_GetHandlePtr(p->mTrapWeb[0]), nullptr);
        EXPECT_EQ(Mem_GetHandlePtr(p->mTrapWeb[1]), nullptr);
        EXPECT_EQ(p->mAnim, 27);
        Pose(p, 27, 59, true);
        p->StateFlinch();
        EXPECT_EQ(p->mState, DOCKRU_STUNNED);
        // He comes back at substate 1, so the stun goes on instead of being set up anew.
        EXPECT_EQ(p->mSubState, 1);
        Bit_DeleteAll();
        delete p;
    }
}

TEST_F(DocKruFightTest, ATauntComesAfterSixHundredFramesOfAttacks) {
    CDocKru* p = Fighting(DOCKRU_SLAM, 2);
    ASSERT_NE(p, nullptr);
    p->mTauntTimer = 599;  // the attack's frame makes 600
    Pose(p, 10, 59, true);
    p->StateSlam();
    EXPECT_EQ(p->mState, DOCKRU_IDLE);
    // The taunt needs more than 600: from 599 the count reached just 600 and he went to Idle, from
    // 600 it goes beyond.
    p->mTauntTimer = 600;
    p->mState = DOCKRU_SLAM;
    p->mSubState = 2;
    Pose(p, 10, 59, true);
    p->StateSlam();
    EXPECT_EQ(p->mState, DOCKRU_TAUNT);
    EXPECT_EQ(p->mAnim, 35);
    EXPECT_EQ(p->mTauntTimer, 0);
    Pose(p, 35, 59, true);
    p->StateTaunt();
    EXPECT_EQ(p->mState, DOCKRU_IDLE);
}

TEST_F(DocKruFightTest, TheDeathPulseWaitsForTheDeathLineToEnd) {
    mWorld.mNodes[4] = PointNode(CVector());                         // at the origin, not an object
    mWorld.mNodes[5] = ObjectNode(CVector(0, 0, 0), {}, {});          // the origin object node
    mWorld.mNodes[6] = ObjectNode(CVector(0, 0, 0), {}, {});          // a later one
    NumTrigNodes = 10;
    CDocKru* p = Fighting(DOCKRU_DYING);
    ASSERT_NE(p, nullptr);
    Pose(p, 31, 59, true);
    p->mFrames = 1;
    p->StateDying();
    EXPECT_EQ(p->mRegs[0], 60);
    // The pause is counted down by mFrames, one a call, so 60 calls bring it from 60 to 0.
    for (int32_t frame = 1; frame <= 60; ++frame)
        p->StateDying();
    EXPECT_EQ(p->mRegs[0], 0);
    // The pause is over, but he stays alive while SpeechPlaying is set; the first call after it
    // clears sends both pulses and ends him.
    SpeechPlaying = 1;
    p->StateDying();
    p->StateDying();
    EXPECT_FALSE(p->IsDead()) << "his last line still plays";
    EXPECT_FALSE(mCapture->Saw("Trig_SendPulseToNode"));
    SpeechPlaying = 0;
    p->StateDying();
    EXPECT_TRUE(p->IsDead());
    EXPECT_EQ(p->mNodePulsed, 1) << "his own node's links";
    EXPECT_TRUE(mCapture->Saw("Trig_SendPulseToNode")) << "the origin node";
    EXPECT_FALSE(mCapture->Saw("Node not found"));
}

TEST_F(DocKruFightTest, WithoutAnOriginNodeTheDeathIsReportedAndEndsThroughHisOwnLinks) {
    // One unit off the origin is enough for the node not to match. He still has to die, or the
    // fight would not end.
    mWorld.mNodes[5] = ObjectNode(CVector(0, 1, 0), {}, {});
    NumTrigNodes = 10;
    CDocKru* p = Fighting(DOCKRU_DYING, 1);
    ASSERT_NE(p, nullptr);
    p->SetRegister(0, 0);
    p->mFrames = 1;
    p->StateDying();
    EXPECT_TRUE(p->IsDead());
    EXPECT_EQ(p->mNodePulsed, 1);
    EXPECT_TRUE(mCapture->Saw("Node not found"));
}

TEST_F(DocKruFightTest, AnUnknownStateOrSubstateIsReportedAndDoesNothing) {
    CDocKru* p = Fighting(0x40);
    ASSERT_NE(p, nullptr);
    p->RunState();
    EXPECT_TRUE(mCapture->Saw("Unknown state"));
    for (int32_t state : {DOCKRU_INTRO, DOCKRU_IDLE, DOCKRU_SLAM, DOCKRU_JABS, DOCKRU_STUNNED, DOCKRU_RECOVER,
                          DOCKRU_HURT, DOCKRU_FLINCH, DOCKRU_DYING}) {
        SCOPED_TRACE(state);
        // Clearing the capture here makes each state give its own report, as one from the state
        // before would otherwise satisfy the check.
        mCapture->Clear();
        p->mState = state;
        p->mSubState = 9;
        Pose(p, 3, 10);
        p->RunState();
        EXPECT_TRUE(mCapture->Saw("Unknown substate"));
        EXPECT_EQ(p->mState, state);
    }
}
}  // namespace

namespace {
// The whole fight on the fake world: the hero puts each lit switch back up and strikes the boss while
// he is stunned, until the boss dies and pulses the origin node. Every state is reached, each attack
// in its phase, and no state reports an unknown step.
TEST_F(DocKruFightTest, AWholeFightRunsFromTheEntranceToTheDeath) {
    std::vector<CSwitch*> switches = MakeSwitches(4);
    mWorld.mNodes[5] = ObjectNode(CVector(), {}, {});
    NumTrigNodes = 10;
    CDocKru* p = MakeDoc({0xFFFF, 4, 10, 1, 0, 30, 6, 3, 20, 0xFFFF, 255});
    ASSERT_NE(p, nullptr);
    std::vector<std::pair<int32_t, int32_t>> entered;  // state, health
    int32_t blowWait = 0;
    // The cap ends a fight that gets stuck, which the assertion after the loop then reports.
    for (int32_t update = 0; update < 100000 && !p->IsDead(); ++update) {
        // Two frames per update make counters and animations skip values, so a state that waited
        // for one exact number could hang. StepAnim goes first, so Update sees the new frame.
        p->mFrames = 2;
        p->StepAnim();
        p->Update();
        // An entry is added on a change of state, together with the health at that moment, which
        // the phase checks below rely on.
        if (entered.empty() || entered.back().first != p->mState) entered.push_back({p->mState, p->mHealth});
        for (CSwitch* s : switches)
            if (s->mState == CSwitch::DOWN) s->mState = CSwitch::UP;  // the hero operates the lit switch
        // The count carries on from one stun to the next; the 21st stunned update brings a blow of
        // 40 and starts it over.
        if (p->mState == DOCKRU_STUNNED && p->mSubState == 1 && ++blowWait > 20) {
            blowWait = 0;
            HITINFO hit;
            hit.mFlags = 0x4;
            hit.mDamage = 40;
            p->Hit(&hit);
        }
    }
    ASSERT_TRUE(p->IsDead());
    std::set<int32_t> states;
    for (const auto& [state, health] : entered) {
        states.insert(state);
        EXPECT_TRUE(state != DOCKRU_SLAM || health > 400) << health;
        EXPECT_TRUE(state != DOCKRU_JABS || (health > 200 && health <= 400)) << health;
        EXPECT_TRUE(state != DOCKRU_LASHES || health <= 200) << health;
    }
    for (int32_t state : {DOCKRU_INTRO, DOCKRU_IDLE, DOCKRU_SLAM, DOCKRU_JABS, DOCKRU_LASHES, DOCKRU_STUNNED,
                          DOCKRU_RECOVER, DOCKRU_HURT, DOCKRU_FLINCH, DOCKRU_DYING})
        EXPECT_EQ(states.count(state), 1u) << state;
    EXPECT_EQ(entered.back().first, DOCKRU_DYING);
    // He is dead but not deleted, so the camera target still stands.
    EXPECT_EQ(BossCamTarget, p);
    EXPECT_TRUE(mCapture->Saw("Trig_SendPulseToNode"));
    EXPECT_FALSE(mCapture->Saw("Unknown"));
    EXPECT_FALSE(mCapture->Saw("Node not found"));
}
}  // namespace
