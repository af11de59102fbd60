// The illusionist's frame: the last spot's exposure, the second phase on a trigger signal, the hero's
// height zones and the timers that choose the next attack or taunt, the idle, taunt and flourish states
// and the vanish that ends the fight.
#include <cstdlib>

#include "bosses/phantaze/phantaze_internal.h"
#include "core/math/matrix.h"
#include "core/sound/speech.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "hero/hero.h"
#include "render/dcrender.h"
#include "world/action.h"
#include "world/base/message.h"
#include "world/camera.h"
#include "world/trig.h"
#include "world/world_services.h"

namespace {
// Each frame Update counts the timers down, settles the last spot, starts the second phase if it
// was signalled and lets ChooseAction pick a state before the handler for mState runs. Timers and
// destroyed spots don't switch the state themselves: they raise bits in mFlagWord, which stay up
// until a later step consumes them. The handlers step through mSubState, so one animation spans
// many frames. mZone holds the hero's height zone, which sets both the targetable spots and the
// next attack.
constexpr int32_t MESSAGE_BEAM_ENDED = 17;
constexpr int32_t VANISH_SCALE = 310;

// The shift rounds down, so the draw runs from (0 - 1320) >> 2 = -330, giving 990, to (659 - 1320)
// >> 2 = -166, giving 1154.
int32_t DrawTauntTimer() { return ((Rand_Int(660) - 1320) >> 2) + 1320; }

// The test for a missing node comes first, because the cast to uint16_t would turn -1 into 65535.
void PulseLinksOf(int32_t node) {
    if (node < 0 || node == CItem::NO_NODE) return;
    if (Baddy_ReadNode(node).mLinkCount > 0) Trig_SendPulseToLinks(Trig_GetLinksPointer(uint16_t(node)));
}
}  // namespace

// Heights are fixed point with 12 fraction bits and grow more negative upward: a hero at -(1000 <<
// 12) is in zone 1, and one at exactly -(760 << 12) is too. With no hero the last zone stands,
// unless it is the PHANTAZE_ZONE_CHANGED marker, which becomes 0.
int32_t CPhantaze::HeroZone() const {
    const CPlayer* pHero = Hero_Get();
    if (!pHero) return mZone >= 0 && mZone <= 3 ? mZone : 0;
    const int32_t y = pHero->mPos.y;
    if (y > -(760 << 12)) return 0;
    if (y > -(1380 << 12)) return 1;
    if (y > -(2000 << 12)) return 2;
    return 3;
}

void CPhantaze::UpdateLastSpot() {
    CSoftSpot* pLast = mSoftSpots[10];
    if (!pLast) return;
    if (mSoftSpots[8] || mSoftSpots[9]) {
        pLast->mItemFlags &= ~ITEMFLAG_TARGETABLE;
        return;
    }
    // Set again each frame, because a zone change in ChooseAction clears the flag: this spot's
    // mount zone matches no zone of the hero.
    pLast->mItemFlags |= ITEMFLAG_TARGETABLE;
    // The spot is built with radius 0, so a nonzero radius means it was already exposed. The line
    // and the angry bowl thus come once, and a line that fails to start is not tried again.
    if (pLast->mRadius != 0) return;
    CPlayer* pHero = Hero_Get();
    if (mSpeechCooldown == 0 && pHero && pHero->CanBeHit() && Say(35, 11, 100, true)) mResponseTimer = 0;
    pLast->mRadius = 150;
    if (mpBowlGlow) mpBowlGlow->MakeAngry();
}

void CPhantaze::StartSecondPhase() {
    // The signal is consumed before the phase test, so a repeated one does not linger.
    mSignals &= ~1u;
    // A second signal would make another set of spots over the first and fill the bar again.
    if (mFlagWord & PHANTAZE_SECOND_PHASE) return;
    if (HeroHeld()) ReleaseHero();
    mFlagWord |= PHANTAZE_SECOND_PHASE;
    mHurtFrames = 60;
    for (int32_t index = 8; index <= 10; ++index) {
        if (mSoftSpots[index]) Sys_Assert("Repeated softspot");
        if ((mSoftSpots[index] = new CSoftSpot(this, 130, mPhase2Nodes[index - 8], index))) {
            mSpotHealthLeft += 130;
            // CSoftSpot::Hit scales the bar by this count: with three spots the pool is 390, so a
            // loss of 39 takes 10000 * 39 / 390 = 1000 off mHealth.
            ++mSpotsBuilt[1];
        }
    }
    mHealth = PHANTAZE_HEALTH;
    SetState(PHANTAZE_FLOURISH);
    AmbientPhase = 1;
}

void CPhantaze::Update() {
    CountDown(&mSpeechCooldown);
    CountDown(&mHurtFrames);
    UpdateLastSpot();
    ApplyMotion(false);
    if (mSignals & 1) StartSecondPhase();
    if (mpActions) mpActions->Do();
    DeleteActionNodes(false);
    ChooseAction();
    UpdateSpeech();
    CountDown(&mSpotLostTimer);
    // The timer is redrawn as soon as it runs out, while the due bit waits for a state that may
    // choose. It stands still in the second phase.
    if (!(mFlagWord & PHANTAZE_SECOND_PHASE) && CountDown(&mTauntTimer) == 0) {
        mFlagWord |= PHANTAZE_TAUNT_DUE;
        mTauntTimer = DrawTauntTimer();
    }
    // Raised by the hit that destroys the last second-phase spot. Coming after ChooseAction, it
    // overrides whatever state was picked this frame.
    if (mFlagWord & PHANTAZE_VANISH_NOW) {
        if (HeroHeld()) ReleaseHero();
        SetState(PHANTAZE_VANISH);
        mFlagWord &= ~PHANTAZE_VANISH_NOW;
    }
    for (CMessage* p = mpMessages; p; p = p->mpNext) {
        p->mFlags |= CMessage::MESSAGEFLAG_HANDLED;
        if (p->mType == MESSAGE_BEAM_ENDED) StopLoopVoice();
    }
    DeleteMessages(false, -1);

    switch (mState) {
        case PHANTAZE_START: StateStart(); break;
        case PHANTAZE_IDLE: StateIdle(); break;
        case PHANTAZE_SLAM: Slam(); break;
        case PHANTAZE_STOMP: Stomp(); break;
        case PHANTAZE_GRAB: Grab(); break;
        case PHANTAZE_SWIPE: Swipe(); break;
        case PHANTAZE_EYE_BEAMS: EyeBeams(); break;
        case PHANTAZE_TAUNT: StateTaunt(); break;
        case PHANTAZE_FLOURISH: StateFlourish(); break;
        case PHANTAZE_VANISH: Vanish(); break;
        default: Sys_Assert("Unknown state."); break;
    }
    // The handlers may move or scale him, as Vanish does, so the matrix and attachments follow
    // them in the same frame.
    DCRender_SetItemMatrix(this);
    PlaceAttachments();
}

void CPhantaze::ChooseAction() {
    const int32_t zone = HeroZone();
    if (zone != mZone) {
        // The first two choices work out to 109 and 73. A new zone restarts the wait even if it
        // had nearly run out.
        mTimeToAttack = Utils_PickByDifficulty(15 * 30000 >> 12, 15 * 20000 >> 12, 15, 15);
        for (int32_t i = 0; i < PHANTAZE_SPOTS; ++i)
            if (CSoftSpot* p = mSoftSpots[i]) {
                if (SoftSpotMounts[i].mZone == zone)
                    p->mItemFlags |= ITEMFLAG_TARGETABLE;
                else
                    p->mItemFlags &= ~ITEMFLAG_TARGETABLE;
            }
        mZone = zone;
    }
    const uint32_t caps = Caps();
    // The attack wait stands still until the rest is over. Once it reaches zero it is not counted
    // again until a zone change refills it.
    if (mRestTimer) {
        CountDown(&mRestTimer);
    } else if (mTimeToAttack && !(caps & PHANTAZECAP_ATTACK)) {
        if (CountDown(&mTimeToAttack) == 0) mFlagWord |= PHANTAZE_ATTACK_DUE;
    }
    if (!(caps & PHANTAZECAP_CHOOSE)) return;
    // A taunt goes before an attack, whose bit stays up for a later frame. A taunt still due from
    // the first phase is dropped in the second.
    if (mFlagWord & PHANTAZE_TAUNT_DUE) {
        mFlagWord &= ~PHANTAZE_TAUNT_DUE;
        if (!(mFlagWord & PHANTAZE_SECOND_PHASE)) SetState(PHANTAZE_TAUNT);
    } else if (mFlagWord & PHANTAZE_ATTACK_DUE) {
        mFlagWord &= ~PHANTAZE_ATTACK_DUE;
        static constexpr int32_t BY_ZONE[4] = {PHANTAZE_STOMP, PHANTAZE_SLAM, PHANTAZE_SWIPE, PHANTAZE_GRAB};
        int32_t state = BY_ZONE[mZone & 3];
        // High up, the beams replace the grab while spot 8 or 9 lives; once both are gone the grab
        // returns.
        if (mZone == 3 && (mSoftSpots[8] || mSoftSpots[9])) state = PHANTAZE_EYE_BEAMS;
        SetState(state);
        // Makes the next frame see a new zone, which refills mTimeToAttack even if the hero has
        // not moved.
        mZone = PHANTAZE_ZONE_CHANGED;
    }
}

void CPhantaze::StateStart() {
    if (!(mFlagWord & PHANTAZE_FIGHT_STARTED)) {
        if (CCamera* pCam = Cam_Get()) {
            pCam->SetMode(CAMMODE_BOSSSEE2);
            pCam->mBossSpinRate = 511;
            pCam->SetTripodInterpolation(4, 8, 4);
        }
        BossCamTarget = this;
        mFlagWord |= PHANTAZE_FIGHT_STARTED;
    }
    SetState(PHANTAZE_FLOURISH);
}

// Idle has no end of its own: the animation is restarted until ChooseAction or another step of
// Update changes the state.
void CPhantaze::StateIdle() {
    switch (mSubState) {
        case 0:
            StopAllActions();
            if (CPlayer* pHero = Hero_Get()) new CFaceNode(this, pHero, pHero->mPos, 1, 60, 341);
            Anim(8);
            mSubState = 1;
            return;
        case 1:
            if (AnimDone()) Anim(8);
            return;
        default: Sys_Assert("Unknown substate."); return;
    }
}

void CPhantaze::StateTaunt() {
    switch (mSubState) {
        case 0:
            StopAllActions();
            Anim(10);
            mSubState = 1;
            return;
        case 1:
            // Tested with >= because a frame step may pass 58; moving to the next substate keeps
            // the pulse to one.
            if (mFrame >= 58) {
                PulseLinksOf(mNode);
                mSubState = 2;
            }
            return;
        case 2:
            if (AnimDone()) SetState(PHANTAZE_IDLE);
            return;
        default: Sys_Assert("Unknown substate."); return;
    }
}

void CPhantaze::StateFlourish() {
    switch (mSubState) {
        case 0:
            StopAllActions();
            Anim(10);
            mSubState = 1;
            return;
        case 1:
            if (AnimDone()) SetState(PHANTAZE_IDLE);
            return;
        default: Sys_Assert("Unknown substate."); return;
    }
}

void CPhantaze::Vanish() {
    switch (mSubState) {
        case 0: {
            StopAllActions();
            Anim(16);
            mVanishTopY = mPos.y;
            int32_t floor = 0;
            // Without a floor the boss shrinks where he stands rather than toward a height of -1.
            if (WorldServices.mpFloorHeight && WorldServices.mpFloorHeight(mPos, 0, 5000, &floor, nullptr))
                mGroundY = floor;
            else
                mGroundY = mVanishTopY;
            delete mpBowlGlow;
            mpBowlGlow = nullptr;
            mSubState = 1;
            return;
        }
        case 1:
            if (AnimDone()) {
                CycleAnim(17, 1);
                mFlags |= BODYFLAG_SCALED;
                mSubState = 2;
            }
            return;
        case 2: {
            const int32_t k = (mScale.z * 160) >> 12;
            // At full scale 4096, k is 160, so a frame takes off between 0 and 160 as the sine
            // swings. The absolute value keeps him from growing again.
            const int32_t w = (Math_Sin(Phantaze_FrameCounter() * 100) * k) >> 12;
            const int32_t scale = mScale.z - std::abs(w);
            mScale = CSVector(scale, scale, scale);
            // The height above the ground shrinks with the scale: from 800 units up, scale 2048
            // leaves 400. Shifting before the multiplication keeps the product within 32 bits.
            mPos.y = ((mVanishTopY - mGroundY) >> 12) * scale + mGroundY;
            if (scale <= VANISH_SCALE) {
                mScale = CSVector(VANISH_SCALE, VANISH_SCALE, VANISH_SCALE);
                // Goes on from the current frame, so the animation does not jump before its end is
                // awaited.
                RunAnim(17, mFrame, -1);
                mSubState = 3;
            }
            return;
        }
        case 3:
            if (AnimDone()) {
                if (mEndNode == PHANTAZE_NO_NODE)
                    Sys_Assert("Phantaze has no end node to pulse");
                else
                    PulseLinksOf(mEndNode);
                Speech_SetVolume(0);
                mSubState = 4;
            }
            return;
        case 4: return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}
