// What is done to the horned brute: knocked down, dazed, electrified, hit, sent sliding, trapped, and
// its death.
#include "bosses/bront/bront_internal.h"
#include "core/sound/dcsfx.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "effects/bit.h"
#include "hero/hero.h"
#include "hero/web.h"
#include "world/action.h"
#include "world/camera.h"

// Plays out what is done to the brute as small state machines: mSubState picks the step, and most
// steps wait for an animation or a timer. Stuns and falls end in idle, or in death when health has
// run out, while a hit, a slide or a broken web asks ChooseAttack for an immediate answer and
// falls back to the recover state. ITEMFLAG_TARGETABLE is cleared during a knockdown, a shock and
// death, and the first two must restore it on the way out. mCounter and mStateTimer are shared
// between states, so a state has to set them before relying on them.
void CBront::StateKnockedDown() {
    switch (mSubState) {
        case 0:
            Rumble();
            Shake();
            StopAllActions();
            mItemFlags &= ~ITEMFLAG_TARGETABLE;
            Anim(17);
            mSubState = 1;
            return;
        case 1:
            if (!mAnimDone) return;
            if (mHealth <= 0) {
                SetState(BRONT_DEAD);
                return;
            }
            Anim(18);
            mSubState = 2;
            return;
        case 2:
            if (!mAnimDone) return;
            if (mAnim == 18) {
                // Half a turn: a yaw of 3000 becomes 952. Animation 21 then replaces 18, so the
                // next animation end in this substate leads on to idle.
                mAngles.y = int16_t((mAngles.y - 2048) & ANGLE_MASK);
                Anim(21);
                return;
            }
            mItemFlags |= ITEMFLAG_TARGETABLE;
            Anim(0);
            SetState(BRONT_IDLE);
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}

void CBront::StateDazed() {
    const CPlayer* pHero = Hero_Get();
    const bool ignoring = pHero && pHero->mIgnoreInputFrames != 0;
    switch (mSubState) {
        case 0:
            mFrameBits |= BRONTFRAME_DAZED_HEAD;
            // Cleared on entry, so the line spoken at the end answers only a hit taken during this
            // daze.
            mReactFlags &= ~BRONTREACT_HIT_DAZED;
            new CStateWaitNode(this, 12);
            mSubState = 1;
            [[fallthrough]];
        case 1:
            if (!TakeDone(1)) return;
            mStateTimer = ignoring ? 900 : Utils_PickByDifficulty(200, 150, 120, 90);
            mSubState = 2;
            return;
        case 2:
            CountDown(&mStateTimer);
            if (!ignoring && mStateTimer > 60) mStateTimer = 60;
            mFrameBits |= BRONTFRAME_DAZED_HEAD;
            // The timer is looked at only when an animation ends, so the daze runs on to the end
            // of the current pass of animation 22.
            if (!mAnimDone) return;
            if (mStateTimer > 0) {
                Anim(22);
                return;
            }
            Anim(25);
            // Starts at 3, the substate below that waits for animation 25 to finish.
            SetState(BRONT_DAZED_END, 3);
            Sound(72);
            if (mReactFlags & BRONTREACT_HIT_DAZED) PlayLine(9, 2, 1);
            return;
        case 3:
            if (mAnimDone) SetState(BRONT_IDLE);
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}

void CBront::StateElectrified() {
    mHurtFrames = 30;
    const int32_t drain = Utils_PickByDifficulty(250, 175, 125, 75);
    switch (mSubState) {
        case 0:
            mItemFlags &= ~ITEMFLAG_TARGETABLE;
            mFrameBits |= BRONTFRAME_DAZED_HEAD;
            Effects_Electrify(this);
            new CStateWaitNode(this, 17);
            if (mShockVoice == 0) mShockVoice = Sound(204);
            CycleAnim(30, 1);
            mStunFrames = Utils_PickByDifficulty(300, 300, 300, 300);
            // Health lost per frame with 12 fraction bits: a drain of 250 over 300 frames gives
            // 3413.
            mDrainRate = drain * 4096 / mStunFrames;
            mSavedHealth = mHealth;
            if (Rand_Int(4) == 0)
                PlayLine(12, 3, 0);
            else
                PlayLine(11, 1, 0);
            mSubState = 1;
            return;
        case 1:
            mFrameBits |= BRONTFRAME_DAZED_HEAD;
            if (mStunFrames > 0) {
                CountDown(&mStunFrames);
                // Worked out afresh from the saved health, so rounding does not pile up and the
                // full drain is reached at zero. From 1000 with a drain of 250, 150 frames left
                // give 124 + 1000 - 250 = 874, and none left give 750. A change made to mHealth by
                // other code during the stun is overwritten here.
                mHealth = int16_t(((mStunFrames * mDrainRate) >> 12) + mSavedHealth - drain);
                // Swaps the looping animation for a single run from the same frame, so that
                // mAnimDone can end the state without a jump.
                if (mStunFrames == 0) RunAnim(30, mFrame, -1);
                return;
            }
            if (!mAnimDone) return;
            DCSFX_Stop(mShockVoice);
            mShockVoice = 0;
            // Death is decided only here; health may already have dropped to zero or below while
            // the stun was still running.
            if (mHealth > 0) {
                mItemFlags |= ITEMFLAG_TARGETABLE;
                CycleAnim(0, 1);
                PlayLine(6, 3, 1);
                SetState(BRONT_IDLE);
            } else {
                SetState(BRONT_DEAD);
            }
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}

void CBront::ChooseAfterHit() {
    if (ChooseAttack(1)) {
        const uint32_t d = DistanceToPlayer(0);
        // Matches the chosen attack to the distance measured now. At exactly 500 ChooseAttack
        // picks a charge and this turns it into a run. mState is written directly, which leaves
        // the substate from SetState in place; other choices, such as a stomp or a walk, pass
        // unchanged.
        if (mState == BRONT_CHARGE_NOW && d <= 500)
            mState = BRONT_RUN;
        else if ((mState == BRONT_RUN || mState == BRONT_RUSH) && d > 500)
            mState = BRONT_CHARGE_NOW;
        return;
    }
    Anim(0);
    SetState(BRONT_RECOVER);
}

void CBront::StateHitReaction() {
    switch (mSubState) {
        case 0:
            mThreat = 0;
            FaceHero(0, 80, 200);
            Anim(15);
            mStateTimer = Utils_PickByDifficulty(40, 30, 21, 21);
            mSubState = 1;
            return;
        case 1:
            if (CountDown(&mStateTimer) == 0) ChooseAfterHit();
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}

void CBront::StateSlide() {
    switch (mSubState) {
        case 0:
            Anim(15);
            FaceHero();
            mStateTimer = Utils_PickByDifficulty(40, 30, 21, 21);
            mSubState = 1;
            [[fallthrough]];
        case 1:
            ApplyMotion(true);
            // The recovery time runs during the slide as well: with 30 frames set and a slide of
            // 25, only 5 remain afterwards. mCounter is not set in this state, so it must hold its
            // value before the slide starts.
            CountDown(&mStateTimer);
            if (mCounter <= 0) {
                mVel.Clear();
                mSubState = 2;
            }
            return;
        case 2:
            if (CountDown(&mStateTimer) == 0) ChooseAfterHit();
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}

void CBront::StateTrapped() {
    auto* pWeb = static_cast<CTrapWebEffect*>(Mem_GetHandlePtr(mTrapWeb[0]));
    switch (mSubState) {
        case 0:
            new CStateWaitNode(this, 14);
            Anim(26);
            mCounter = 5;
            mWebSegments = 0;
            mStruggleFrames = 0;
            mSubState = 1;
            return;
        case 1: {
            if (mAnimDone) CycleAnim(27, 1);
            mFrameBits |= BRONTFRAME_TRAPPED;
            if (mStruggleFrames > 0) --mStruggleFrames;
            // Lets four frames pass and goes on at the fifth, so the web is looked at every five
            // frames.
            if (mCounter-- > 1) return;
            if (!pWeb || pWeb->mNumSegs == mWebSegments) {
                mSubState = 2;
                return;
            }
            // Slightly less than one frame for each new segment: 10 segments give 40000 >> 12 = 9.
            // Once a look finds no new ones, or the web is gone, the remaining frames are counted
            // down in substate 2.
            mStruggleFrames += ((pWeb->mNumSegs - mWebSegments) * 4000) >> 12;
            mWebSegments = pWeb->mNumSegs;
            mCounter = 5;
            return;
        }
        case 2:
            mFrameBits |= BRONTFRAME_TRAPPED;
            if (CountDown(&mStruggleFrames) > 0) return;
            // Lets a running struggle loop finish from its current frame, or plays it once from
            // the start if it was not yet running.
            RunAnim(27, mAnim == 27 ? mFrame : 0, -1);
            mFootBits = 0;
            mSubState = 3;
            return;
        case 3:
            mFrameBits |= BRONTFRAME_TRAPPED;
            if (!mAnimDone) return;
            Anim(28);
            mSubState = 4;
            return;
        case 4:
            // The web holds until frame 10 of the break-free animation, so it bursts in time with
            // his movement.
            if (mFrame < 10) {
                mFrameBits |= BRONTFRAME_TRAPPED;
                return;
            }
            if (pWeb) pWeb->Break();
            mTrapWeb[0] = {nullptr, 0};
            SetState(BRONT_BREAK_FREE, 5);
            return;
        case 5:
            if (!mAnimDone) return;
            if (ChooseAttack(1)) {
                // Unlike ChooseAfterHit, this only turns a run into a charge; a charge chosen at
                // close range stays one.
                if ((mState == BRONT_RUN || mState == BRONT_RUSH) && DistanceToPlayer(0) > 500)
                    mState = BRONT_CHARGE_NOW;
                return;
            }
            Anim(0);
            SetState(BRONT_RECOVER);
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}

void CBront::StateDeath() {
    switch (mSubState) {
        case 0: {
            Sound(67);
            mThreat = 0;
            StopAllActions();
            mItemFlags &= ~ITEMFLAG_TARGETABLE;
            mCounter = 0;
            mBaddyFlags |= 0x1000;
            CancelSpeech();
            Anim(29);
            PlayLine(22, 1, 0);
            if (CPlayer* pHero = Hero_Get()) pHero->mIgnoreInputFrames = 32768;
            if (CCamera* pCam = Cam_Get()) {
                pCam->SetMode(CAMMODE_FOLLOW);
                pCam->SetTripodItem(this);
                pCam->SetFocusItem(this);
                pCam->SetOffsetX(0, 0);
                pCam->SetOffsetY(0, 0);
                pCam->SetOffsetZ(0, 0);
                pCam->SetDistXZ(424, 0);
                pCam->SetDistY(-104, 0);
            }
            mSubState = 1;
            return;
        }
        case 1:
            // Aims ahead of the follow yaw by 32 for each elapsed frame, so the camera keeps
            // swinging round him until the animation ends.
            if (CCamera* pCam = Cam_Get()) pCam->SetAngle(FollowYaw.mValue + 32 * mFrames, 16);
            if (mAnimDone) mSubState = 4;
            return;
        case 4:
            mCounter += mFrames;
            // Holds the final pose for more than 60 frames. Substate 3 then does nothing, so Die
            // is called once.
            if (mCounter > 60) {
                Die(0);
                mSubState = 3;
            }
            return;
        case 3: return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}
