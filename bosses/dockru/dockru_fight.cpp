// The tentacled scientist's fight: his entrance, the attacks by phase with their arm windows, the stun
// the four switches earn, his reactions to blows, his taunt and his death.
#include <bit>

#include "bosses/dockru/dockru.h"
#include "bosses/dockru/dockru_internal.h"
#include "core/sound/speech.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "hero/hero.h"
#include "hero/web.h"
#include "world/base/object_types.h"
#include "world/camera.h"
#include "world/objects/switch.h"
#include "world/trig.h"
#include "world/world_services.h"

namespace {
// Runs the fight as a state machine: RunState calls one method for mState, and mSubState steps
// through that method. Idle waits, then picks an attack by health phase; attacks play animations,
// open arm windows at set frames and return to Idle. When no switch is left, Idle leads to Hurt,
// back through Idle to Stunned, then to Recover, which restores the switch count. The registers in
// mRegs are scratch shared between states, so each attack fills the ones it needs on entry. Where
// a state returns to Idle and calls ChooseIdle, SetState comes first, because ChooseIdle may
// itself move on to the taunt.
constexpr uint32_t SLAM_POINTS = 0x7u << 16;
constexpr uint32_t RECOVER_POINTS = 0x1Fu << 14;
constexpr int32_t ONE = 0x10000;  // animation speed 1.0

void Unknown() { Sys_Assert("Unknown substate"); }
}  // namespace

// Health of 401 and up is phase 1, 201 to 400 is phase 2, and 200 or less is phase 3.
void CDocKru::SetPhaseByHealth() { mPhase = mHealth > 400 ? 1 : mHealth > 200 ? 2 : 3; }

void CDocKru::SetAllArms(uint32_t mask) {
    for (int32_t arm = 0; arm < BOSS_ARMS; ++arm)
        SetArmCollision(arm, std::popcount(mask), mask);
}

// Both webs the boss may carry: a missing one is no trouble.
void CDocKru::BreakTrapWebs() {
    for (SMemHandle& h : mTrapWeb) {
        if (auto* pWeb = static_cast<CTrapWebEffect*>(Mem_GetHandlePtr(h))) pWeb->Break();
        h = {nullptr, 0};
    }
}

void CDocKru::ArmBlow(int32_t damage, bool combo) {
    CPlayer* pHero = Hero_Get();
    if (!pHero) return;
    HITINFO hit;
    hit.mFlags = 12;
    hit.mKind = 20;
    hit.mDamage = int16_t(damage);
    CVector d = (pHero->mPos - mPos) >> 12;
    d.y = 0;
    // Straight above or below the hero there is no horizontal direction to normalise, so
    // hit.mDirection keeps its initial value.
    if (d.x || d.z) Vec_Normalise(d, hit.mDirection);
    pHero->Hit(&hit);
    // Register 3 tells StateStrikes that a blow landed, so it finishes the chain at the end of a
    // strike; the slam sets it too but doesn't read it.
    if (combo) SetRegister(3, 1);
    const SDocKruLine& line = DocKruHitLines[Rand_Int(4) / 2];
    PlaySpeechChance(line.mLine, line.mVariant, 60);
}

void CDocKru::AttackUpkeep() {
    if (mLookDelay < 25) ++mLookDelay;
    if (mLookDelay > 25) --mLookDelay;
    mTauntTimer += mFrames;
}

void CDocKru::ChooseIdle() {
    if (mAiFlags & DOCKRU_SWITCH_HIT) return;
    if (mSwitchesLeft == 0) {
        Anim(32);
        return;
    }
    SetPhaseByHealth();
    const CPlayer* pHero = Hero_Get();
    // Besides the timer, a missing or dead hero also brings on the taunt. AttackUpkeep adds the
    // frames spent attacking to the timer.
    if (mTauntTimer <= 600 && pHero && pHero->mHealth > 0) {
        Anim(mPhase == 1 ? 5 : 0);
        return;
    }
    Anim(mPhase == 1 ? 35 : 1);
    mTauntTimer = 0;
    SetState(DOCKRU_TAUNT);
}

void CDocKru::RunState() {
    switch (mState) {
        case DOCKRU_INIT: StateInit(); return;
        case DOCKRU_INTRO: StateIntro(); return;
        case DOCKRU_IDLE: StateIdle(); return;
        case DOCKRU_SLAM: StateSlam(); return;
        case DOCKRU_JABS:
        case DOCKRU_LASHES: StateStrikes(); return;
        case DOCKRU_STUNNED: StateStunned(); return;
        case DOCKRU_RECOVER: StateRecover(); return;
        case DOCKRU_HURT: StateHurt(); return;
        case DOCKRU_FLINCH: StateFlinch(); return;
        case DOCKRU_TAUNT: StateTaunt(); return;
        case DOCKRU_DYING: StateDying(); return;
        default: Sys_Assert("Unknown state"); return;
    }
}

void CDocKru::StateInit() {
    mCurveStep = ARM_CURVE_STEP;
    int32_t found = 0;
    mSwitchCount = 0;
    for (CItem* p = ControlBaddyList; p; p = p->Next()) {
        if (p->mType != SWITCH) continue;
        if (found < DOCKRU_SWITCHES) {
            auto* pSwitch = static_cast<CSwitch*>(p);
            if (pSwitch->mState != CSwitch::UP) Sys_Assert("Error%i", found);
            mhSwitches[found] = Mem_MakeHandle(pSwitch);
        }
        // Counts past the fourth so the check below catches too many switches as well as too few;
        // only the first four are kept.
        ++found;
    }
    if (found != DOCKRU_SWITCHES) Sys_Assert("Error");
    mSwitchCount = found < DOCKRU_SWITCHES ? found : DOCKRU_SWITCHES;
    mSwitchPhase = 1;
    mActiveSwitch = mSwitchCount > 0 ? Rand_Int(mSwitchCount) : 0;
    SetState(DOCKRU_INTRO);
    int32_t floor = 0;
    if (WorldServices.mpFloorHeight && WorldServices.mpFloorHeight(mPos, 0, 8192, &floor, nullptr)) {
        mGroundY = floor;
        // Y grows downwards, so hovering 100 units up means subtracting 100 << 12 = 409600 from
        // the floor's height.
        mPos.y = floor - (int32_t(mHeight) << 12);
    }
    SetPhaseByHealth();
}

void CDocKru::StateIntro() {
    switch (mSubState) {
        case 0:
            mCommandsPending = 1;
            mCommandsRunning = 1;
            mSubState = 1;
            return;
        case 1:
            // The entrance's command list is run on each call until mCommandsPending is clear;
            // only then does the camera turn to him and the fight start.
            if (mCommandsPending) {
                RunCommandList(*this, mHeight, DOCKRU_COMMANDS);
                return;
            }
            if (CCamera* pCam = Cam_Get()) {
                pCam->SetMode(CAMMODE_BOSSSEE2);
                pCam->mBossSpinRate = 127;
                pCam->mBossRadius = 128;
                pCam->SetTripodInterpolation(4, 8, 4);
            }
            BossCamStationaryRadius = 128;
            BossCamTarget = this;
            SetState(DOCKRU_IDLE);
            return;
        default: Unknown(); return;
    }
}

void CDocKru::StateIdle() {
    SetPhaseByHealth();
    // Started below when the last switch is taken. Hurt begins once it passes 60; until then this
    // branch returns early, so no attack can start.
    if (mHurtTimer > 0) {
        mHurtTimer += mFrames;
        if (mHurtTimer > 60) {
            mHurtTimer = 0;
            mAnimSpeed = ONE;
            Anim(mPhase == 1 ? 42 : 21);
            mAiFlags &= ~DOCKRU_FACE;
            SetState(DOCKRU_HURT);
        } else if (AnimEnded()) {
            Anim(mPhase == 1 ? 5 : 0);
        }
        return;
    }
    if (mAiFlags & DOCKRU_SWITCH_HIT) {
        mAiFlags &= ~DOCKRU_SWITCH_HIT;
        if (mSwitchesLeft == 0) {
            mHurtTimer = mFrames;  // the 60-frame countdown to Hurt
            return;
        }
    }
    const bool ended = AnimEnded();
    if (ended) {
        mAnimSpeed = ONE;
        ChooseIdle();
        // ChooseIdle may have changed the state; going on would run Idle's steps on top of the
        // taunt.
        if (mState == DOCKRU_TAUNT) return;
    }
    switch (mSubState) {
        case 0: {
            // With no switch left he comes here from StateHurt, which has already started
            // mVulnerableTimer; StateStunned waits for it to run out.
            if (mSwitchesLeft == 0) {
                SetState(DOCKRU_STUNNED);
                return;
            }
            mAiFlags |= DOCKRU_FACE;
            int32_t wait = 60 + Rand_Int(60);
            if (Difficulty == 0) wait *= 2;
            SetRegister(0, wait);
            mSubState = 1;
            [[fallthrough]];
        }
        case 1: {
            // The wait ends only on a frame where the idle animation ends.
            if (!ended && mRegs[0] <= mFrames) SetRegister(0, mFrames + 1);
            // With 1 left, mFrames at 2 and the animation still playing, the line above raises the
            // register to 3 and this leaves 1, so the wait holds at 1 until the animation ends.
            SetRegister(0, mRegs[0] - mFrames);
            if (mRegs[0] > 0) return;
            switch (mPhase) {
                case 1: SetState(DOCKRU_SLAM); return;
                case 2: SetState(DOCKRU_JABS); return;
                case 3: SetState(DOCKRU_LASHES); return;
                default: Sys_Assert("Shouldn't get here"); return;
            }
        }
        default: Unknown(); return;
    }
}

void CDocKru::StateSlam() {
    AttackUpkeep();
    switch (mSubState) {
        case 0:
            SetRegister(1, 30);
            SetRegister(2, 52);
            Anim(10);
            mSubState = 1;
            return;
        case 1:
            if (mFrame >= 30) {
                mAiFlags &= ~DOCKRU_FACE;
                SetAllArms(SLAM_POINTS);
                mSubState = 2;
            }
            return;
        case 2:
            // Zero in register 2 marks the window as closed, so this runs once. Closing also
            // clears mArmHits, so no blow lands on that frame.
            if (mRegs[2] && mFrame >= mRegs[2]) {
                SetAllArms(0);
                SetRegister(2, 0);
                mAiFlags |= DOCKRU_TURN;
            }
            if (mArmHits[0] | mArmHits[1] | mArmHits[2] | mArmHits[3]) ArmBlow(10, true);
            if (AnimEnded()) {
                mAiFlags &= ~DOCKRU_TURN;
                mAiFlags |= DOCKRU_FACE;
                SetState(DOCKRU_IDLE);
                ChooseIdle();
            }
            return;
        default: Unknown(); return;
    }
}

// Both patterns share this code and differ only in their table. Register 0 holds the arm, 1 and 2
// the frames its window opens and closes, and 3 whether to finish. Each closed window loads the
// next from mNext, so the jabs pass from arm 0 to 3, 2, 1 and back to 0, and the lashes from 0 to
// 2, 3, 1 and back to 0.
void CDocKru::StateStrikes() {
    AttackUpkeep();
    const SDocKruStrikes& t = mState == DOCKRU_JABS ? DocKruJabs : DocKruLashes;
    const int32_t arm = mRegs[0] & (BOSS_ARMS - 1);
    switch (mSubState) {
        case 0:
            SetRegister(0, t.mFirst.mArm);
            SetRegister(1, t.mFirst.mOpen);
            SetRegister(2, t.mFirst.mClose);
            SetRegister(3, 0);
            Anim(t.mOpening);
            mSubState = 1;
            return;
        case 1:
            if (mFrame >= mRegs[1]) {
                SetArmCollision(arm, std::popcount(t.mPoints), t.mPoints);
                mSubState = 2;
            }
            return;
        case 2: {
            if (mArmHits[arm]) ArmBlow(8, true);
            if (AnimEnded()) {
                if ((mAiFlags & DOCKRU_SWITCH_HIT) || mTauntTimer > 180) SetRegister(3, 1);
                if (mAnim == uint16_t(t.mOpening)) {
                    Anim(t.mStrikes[0]);
                    // Makes the close test below true on this same call, so the opening's window
                    // (arm 0, closing at 99) gives way to the first window of the strike.
                    SetRegister(2, mFrame);
                } else {
                    // Index of the strike just ended, which picks its own finish: in the jabs, 12
                    // ends in 14 and 13 in 15. Without a finish the two strikes alternate.
                    const int32_t strike = mAnim == uint16_t(t.mStrikes[1]) ? 1 : 0;
                    SetArmCollision(arm, 0, 0);
                    const CPlayer* pHero = Hero_Get();
                    const bool close = pHero && Vec_DistanceXZ(mPos, pHero->mPos) < 451;
                    if (mRegs[3] || close) {
                        Anim(t.mFinish[strike]);
                        mSubState = 3;
                        return;
                    }
                    Anim(t.mStrikes[1 - strike]);
                    SetRegister(2, mFrame);
                }
            }
            if (mFrame >= mRegs[2]) {
                mSubState = 1;
                SetArmCollision(arm, 0, 0);
                const SDocKruWindow& next = t.mNext[arm];
                SetRegister(0, next.mArm);
                SetRegister(1, next.mOpen);
                SetRegister(2, next.mClose);
            }
            return;
        }
        case 3:
            if (AnimEnded()) {
                SetState(DOCKRU_IDLE);
                ChooseIdle();
            }
            return;
        default: Unknown(); return;
    }
}

void CDocKru::StateStunned() {
    if (AnimEnded()) Anim(mAnim == 23 || mAnim == 32 ? 23 : 32);
    switch (mSubState) {
        case 0:
            mItemFlags |= ITEMFLAG_TARGETABLE;
            mRadius = 100;
            mSubState = 1;
            return;
        case 1:
            // StateHurt set the timer to 300 frames. When it is spent, he stops being a target and
            // loses his webs before the recovery starts.
            if (mVulnerableTimer == 0) {
                mItemFlags &= uint16_t(~ITEMFLAG_TARGETABLE);
                mRadius = 0;
                BreakTrapWebs();
                Anim(24);
                SetState(DOCKRU_RECOVER);
            }
            return;
        default: Unknown(); return;
    }
}

void CDocKru::StateRecover() {
    switch (mSubState) {
        case 0: {
            const SDocKruLine& line = DocKruRecoveryLines[Rand_Int(28) / 2];
            if (Rand_Int(100) < 61 && WorldServices.mpSpeech) WorldServices.mpSpeech(line.mLine, line.mVariant, 0);
            mSubState = 1;
            return;
        }
        case 1:
            if (mFrame > 15) {
                SetAllArms(RECOVER_POINTS);
                mSubState = 2;
            }
            return;
        case 2:
            if (mArmHits[0] | mArmHits[1] | mArmHits[2] | mArmHits[3]) ArmBlow(8, false);
            if (!AnimEnded()) return;
            if (mAnim == 24) {
                Anim(25);
                return;
            }
            SetPhaseByHealth();
            Anim(mPhase == 1 ? 41 : 26);
            mAiFlags |= DOCKRU_FACE;
            SetAllArms(0);
            mSubState = 3;
            return;
        case 3:
            if (AnimEnded()) {
                // Must be refilled before Idle runs again: a zero here would send him straight
                // back to Stunned.
                mSwitchesLeft = DOCKRU_SWITCHES;
                SetState(DOCKRU_IDLE);
                ChooseIdle();
            }
            return;
        default: Unknown(); return;
    }
}

void CDocKru::StateHurt() {
    switch (mSubState) {
        case 0:
            if (mFrame > 10) {
                mHealth = int16_t(mHealth > 50 ? mHealth - 50 : 1);  // being hurt never kills
                mSubState = 1;
            }
            break;
        case 1:
            if (mFrame > 38) {
                mItemFlags |= ITEMFLAG_TARGETABLE;
                mRadius = 100;
                // While mSwitchesLeft is 0, the return to Idle leads on to StateStunned, which
                // lasts for what is left of this timer.
                mVulnerableTimer = DOCKRU_VULNERABLE;
                mSubState = 2;
            }
            break;
        case 2: break;
        default: Unknown(); return;
    }
    if (AnimEnded()) {
        SetState(DOCKRU_IDLE);
        ChooseIdle();
    }
}

void CDocKru::StateFlinch() {
    switch (mSubState) {
        case 0:
            BreakTrapWebs();
            Anim(mAiFlags & DOCKRU_FROM_LEFT    ? 28
                 : mAiFlags & DOCKRU_FROM_RIGHT ? 29
                 : mAiFlags & DOCKRU_FROM_BEHIND ? 30
                                                 : 27);
            mSubState = 1;
            return;
        case 1:
            if (AnimEnded()) {
                ChooseIdle();
                // Comes after ChooseIdle so that Stunned stands whatever that call picked.
                // Sub-state 1 skips the set-up and resumes waiting on mVulnerableTimer.
                SetState(DOCKRU_STUNNED, 1);
            }
            return;
        default: Unknown(); return;
    }
}

void CDocKru::StateTaunt() {
    if (!AnimEnded()) return;
    mAnimSpeed = ONE;
    // ChooseIdle reset the taunt timer on the way in, so calling it again picks an idle animation
    // unless the hero is missing or dead, when he taunts again.
    SetState(DOCKRU_IDLE);
    ChooseIdle();
}

void CDocKru::StateDying() {
    switch (mSubState) {
        case 0:
            mAiFlags &= ~DOCKRU_FACE;
            if (AnimEnded()) {
                SetRegister(0, 60);
                mSubState = 1;
            }
            return;
        case 1: {
            if (IsDead()) return;
            const int32_t left = mRegs[0] - mFrames;
            if (left >= 0) {
                SetRegister(0, left);
                return;
            }
            // The register isn't updated once the count would go below zero, so each further call
            // comes back here until the speech has ended.
            if (SpeechPlaying) return;
            Die(0);
            // The node to pulse is found by its position: the first object node, counting from 1,
            // that lies exactly at the origin.
            for (int32_t node = 1; node < int32_t(NumTrigNodes); ++node) {
                const SScriptNodeView view = Baddy_ReadNode(node);
                if (view.mKind == NODE_OBJECT && view.mHasPos && view.mPos == CVector()) {
                    Trig_SendPulseToNode(uint16_t(node));
                    return;
                }
            }
            // The boss's own node links have been pulsed by the death: the level still ends through them.
            Sys_Assert("Node not found");
            return;
        }
        default: Unknown(); return;
    }
}
