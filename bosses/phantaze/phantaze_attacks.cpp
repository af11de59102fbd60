// The illusionist's hand and foot attacks: the stomp, the slam, the swipe and the grab, with the turn
// relative to the hero, the swept hand test, the hold of the hero in the hand and his throw.
#include "bosses/phantaze/phantaze_internal.h"
#include "core/math/matrix.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "hero/hero.h"
#include "render/dcrender.h"
#include "world/action.h"
#include "world/world_services.h"

namespace {
// Runs the stomp, slam, swipe and grab as step machines: a call executes the step in mSubState,
// step 0 starts the animation, and later steps wait for animation frames before they strike.
// mScratch changes meaning between attacks: in the slam and swipe it is the body part whose hook
// strikes, in the grab it tells whether the hero has reached the hand. The grab borrows the hero's
// update function and hidden parts, so each CatchHero needs a ReleaseHero to give them back.
constexpr int32_t REST_FRAMES = 150;
constexpr int32_t HOLD_PART = 5;
}  // namespace

// Angles have 4096 units to the turn, and the goal is the bearing of the hero less offset. With a
// yaw of 100, the hero at 600 and an offset of 270, a is 500, then 230, and the goal becomes 330.
void CPhantaze::TurnFromHero(int32_t offset, int32_t rate) {
    const CPlayer* pHero = Hero_Get();
    if (!pHero) return;
    CSVector toHero;
    Math_AnglesToPoint(toHero, mPos, pHero->mPos);
    int32_t a = Phantaze_WrapTurn(toHero.y - mAngles.y);
    a = Phantaze_WrapTurn(a - offset);
    new CFaceNode(this, (mAngles.y + a) & 0xFFF, 1, rate, 200);
}

// Tests the path the hook covered since the previous frame, so a fast hand cannot skip over the
// hero between frames. It needs a point stamped exactly one frame ago: the first call of a swing,
// or one after a gap, only records the point and returns false.
bool CPhantaze::SweepHook(int32_t part, const CSVector& offset, int32_t extraRadius) {
    const CVector now = Hook(offset, part);
    const int32_t frame = Phantaze_FrameCounter();
    if (mSweepStamp != frame - 1) {
        mSweepLast = now;
        mSweepStamp = frame;
        return false;
    }
    const CVector last = mSweepLast;
    mSweepLast = now;
    mSweepStamp = frame;
    CPlayer* pHero = Hero_Get();
    // A hero of no size cannot be touched, and the scale would divide by his radius.
    if (!pHero || pHero->mRadius == 0 || !WorldServices.mpFindItemOnLine) return false;
    const int32_t r = pHero->mRadius;
    CVector at;
    // With a radius of 100 and 75 extra the scale is 175 * 4096 / 100 = 7168, that is 1.75 times
    // his radius.
    return WorldServices.mpFindItemOnLine(last, now, &at, pHero, nullptr, ((r + extraRadius) << 12) / r) == pHero;
}

void CPhantaze::Stomp() {
    if (mSubState == 0) {
        StopAllActions();
        Anim(Rand_Int(2) ? 7 : 6);
        mSubState = 1;
        return;
    }
    if (mSubState == 1 && mFrame >= 41) {
        const CVector point = Hook(GroundImpactHook, mAnim == 7 ? 14 : 17);
        Phantaze_StompBurst(point);
        Sound(SND_GROUND_IMPACT, point);
        if (mZone == 0 && !HeroAirborne()) {
            mRestTimer = REST_FRAMES;
            StrikeHero(25);
            ShakeAndRumble();
            if (mSpeechCooldown == 0) ImpactLine();
        }
        mSubState = 2;
    }
    if (AnimDone()) SetState(PHANTAZE_IDLE);
}

void CPhantaze::Slam() {
    switch (mSubState) {
        case 0:
            StopAllActions();
            mFlagWord &= ~PHANTAZE_IMPACT_DONE;
            if (Rand_Int(2)) {
                Anim(0);
                TurnFromHero(-270, 40);
                mScratch = 14;
            } else {
                Anim(1);
                TurnFromHero(270, 40);
                mScratch = 17;
            }
            mSubState = 1;
            return;
        case 1:
            if (mFrame < 35) return;
            mSubState = 2;
            [[fallthrough]];
        case 2:
            // The flag, cleared in step 0, holds the impact to the first call at or past frame 40.
            // The hero escapes damage by being airborne or 265 or more from the struck point.
            if (!(mFlagWord & PHANTAZE_IMPACT_DONE) && mFrame >= 40) {
                ShakeAndRumble();
                mFlagWord |= PHANTAZE_IMPACT_DONE;
                const CVector point = Hook(GroundImpactHook, mScratch);
                Phantaze_StompBurst(point);
                Sound(SND_GROUND_IMPACT, point);
                const CPlayer* pHero = Hero_Get();
                if (pHero && !HeroAirborne() && Vec_ApproxDistance(pHero->mPos, point) < 265) {
                    mSubState = 3;
                    mRestTimer = REST_FRAMES;
                    StrikeHero(20);
                    if (mSpeechCooldown == 0) ImpactLine();
                }
            }
            if (AnimDone()) SetState(PHANTAZE_IDLE);
            return;
        case 3:
            if (AnimDone()) SetState(PHANTAZE_IDLE);
            return;
        default: Sys_Assert("Unknown substate."); return;
    }
}

void CPhantaze::SwipeImpact() {
    if (!(mFlagWord & PHANTAZE_IMPACT_DONE) && mFrame >= 47) {
        ShakeAndRumble();
        mFlagWord |= PHANTAZE_IMPACT_DONE;
        const CVector point = Hook(SwipeHook, mScratch);
        Phantaze_StompBurst(point);
        Sound(Rand_Int(2) ? SND_SWIPE_IMPACT : SND_SWIPE_IMPACT + 1, point);
    }
    if (AnimDone()) SetState(PHANTAZE_IDLE);
}

void CPhantaze::Swipe() {
    switch (mSubState) {
        case 0:
            StopAllActions();
            mFlagWord &= ~PHANTAZE_IMPACT_DONE;
            if (Rand_Int(2)) {
                Anim(5);
                mScratch = 8;
                TurnFromHero(-185, 50);
            } else {
                Anim(4);
                mScratch = 5;
                TurnFromHero(185, 50);
            }
            mSubState = 1;
            return;
        case 1:
            if (mFrame < 40) return;
            // The hand can strike from frame 40 to the first call past frame 48, and the opening
            // call only stamps the hook. SwipeImpact runs in both steps, so the ground burst of
            // frame 47 comes whether or not the hero was hit.
            if (SweepHook(mScratch, SwipeHook, 75)) {
                mRestTimer = REST_FRAMES;
                StrikeHero(20);
                if (mSpeechCooldown == 0) ImpactLine();
                mSubState = 2;
            } else if (mFrame > 48) {
                mSubState = 2;
            }
            SwipeImpact();
            return;
        case 2: SwipeImpact(); return;
        default: Sys_Assert("Unknown substate."); return;
    }
}

void CPhantaze::CatchHero() {
    CPlayer* pHero = Hero_Get();
    mScratch = 0;
    if (!pHero) return;
    pHero->SetMove(HELD_HERO_MOVE, 0, -1);
    pHero->Reset(pHero->mForward);
    mpSavedHeroUpdate = pHero->mpUpdateState;
    mpSavedHeroLent = pHero->mpLentState;
    // Both pointers have to be saved before this, or ReleaseHero would hand the hero back to the
    // held update.
    pHero->mpLentState = Phantaze_HeldHeroUpdate;
    pHero->mpUpdateState = &CPlayer::RunLentState;
    mSavedHeroHiddenParts = pHero->mHiddenParts[0];
    pHero->mHiddenParts[0] = HELD_HERO_HIDDEN;
    mHeroHeld = 1;
}

bool CPhantaze::HoldHero() {
    CPlayer* pHero = Hero_Get();
    const CVector p = Hook(HoldHook, HOLD_PART);
    if (!pHero) return false;
    // Finds the hand's axes by moving the hook 1024 along each in turn and subtracting p. A
    // difference of 262144 becomes 4096 after the shift, which is one in the matrix. Each axis
    // fills a column, so the hero turns with the hand.
    const CVector axes[3] = {
        (Hook(CSVector(HoldHook.x + 1024, HoldHook.y, HoldHook.z), HOLD_PART) - p) >> 6,
        (Hook(CSVector(HoldHook.x, HoldHook.y + 1024, HoldHook.z), HOLD_PART) - p) >> 6,
        (Hook(CSVector(HoldHook.x, HoldHook.y, HoldHook.z + 1024), HOLD_PART) - p) >> 6,
    };
    for (int32_t c = 0; c < 3; ++c) {
        pHero->mMatrix.m[0][c] = int16_t(axes[c].x);
        pHero->mMatrix.m[1][c] = int16_t(axes[c].y);
        pHero->mMatrix.m[2][c] = int16_t(axes[c].z);
    }
    if (mScratch) {
        pHero->mPos = p;
        return true;
    }
    // Until he has arrived, each call halves the gap and he glides into the hand: 400 becomes 200,
    // 100, 50, then 25, which is under 30 and returns true. Grab keeps that in mScratch, and from
    // then on he is pinned to the hook.
    pHero->mPos = pHero->mPos + (p - pHero->mPos) / 2;
    return Vec_ApproxDistance(pHero->mPos, p) < 30;
}

void CPhantaze::ReleaseHero(bool throwHim) {
    // Cleared at once below, so a second call changes nothing and the saved fields are put back a
    // single time.
    if (!mHeroHeld) return;
    mHeroHeld = 0;
    CPlayer* pHero = Hero_Get();
    if (!pHero) return;
    pHero->mHiddenParts[0] = mSavedHeroHiddenParts;
    pHero->mMatrix.m[0][0] = -4096;
    pHero->mMatrix.m[0][1] = pHero->mMatrix.m[0][2] = 0;
    pHero->mMatrix.m[1][1] = 4096;
    pHero->mMatrix.m[1][0] = pHero->mMatrix.m[1][2] = 0;
    pHero->mMatrix.m[2][2] = -4096;
    pHero->mMatrix.m[2][0] = pHero->mMatrix.m[2][1] = 0;
    pHero->mpUpdateState = mpSavedHeroUpdate ? mpSavedHeroUpdate : &CPlayer::UpdateStates;
    pHero->mpLentState = mpSavedHeroLent;
    mpSavedHeroUpdate = nullptr;
    mpSavedHeroLent = nullptr;
    pHero->mState = HERO_FALLING;
    if (!throwHim) return;
    mRestTimer = REST_FRAMES;
    StrikeHero(25);
}

void CPhantaze::Grab() {
    CPlayer* pHero = Hero_Get();
    switch (mSubState) {
        case 0:
            StopAllActions();
            Anim(11);
            TurnFromHero(200, 60);
            mSubState = 1;
            return;
        case 1:
            if (mFrame < 22) return;
            if (!pHero || pHero->mHealth <= 0) {
                mSubState = 2;
                return;
            }
            if (SweepHook(HOLD_PART, GrabHook, 90)) {
                mSubState = 5;
                if (mSpeechCooldown == 0) GrabLine();
                return;
            }
            if (!AnimDone() && mFrame <= 72) return;
            mSubState = 2;
            [[fallthrough]];
        case 2:
            if (AnimDone()) {
                Anim(21);
                mSubState = 3;
            }
            return;
        case 3:
            if (AnimDone()) SetState(PHANTAZE_IDLE);
            return;
        case 5:
            CatchHero();
            mSubState = 6;
            [[fallthrough]];
        case 6:
        case 7:
        case 8: {
            static constexpr int32_t NEXT_ANIM[3] = {22, 12, 13};
            if (AnimDone()) {
                // Substates 6, 7 and 8 index the table as 0, 1 and 2: the ends of three animations
                // start 22, 12 and 13 in turn, and the last one leads to substate 9. Table and
                // case labels must change together.
                Anim(NEXT_ANIM[mSubState - 6]);
                ++mSubState;
            }
            mScratch = HoldHero();
            return;
        }
        case 9:
            if (mFrame < 25) return;
            mSubState = 10;
            if (pHero) Sound(SND_GRAB_SHAKE, pHero->mPos);
            [[fallthrough]];
        case 10:
            mScratch = HoldHero();
            if (mFrame < 41) return;
            mSubState = 11;
            ReleaseHero();
            [[fallthrough]];
        case 11:
            // ReleaseHero set HERO_FALLING, so the hero leaving that state is taken as his
            // landing. Without a hero the step passes straight on.
            if (pHero && pHero->mState == HERO_FALLING) return;
            mSubState = 12;
            if (pHero) Sound(SND_HERO_LANDS, pHero->mPos);
            [[fallthrough]];
        case 12:
            if (AnimDone()) SetState(PHANTAZE_IDLE);
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}

// Stands in for the hero's own update while he is held. It does not move him, as HoldHero sets his
// position and matrix; it restarts the held move when that ends, poses him and keeps his shadow on
// the floor below, hidden where no floor is found.
void Phantaze_HeldHeroUpdate(CPlayer* pHero) {
    if (!pHero) return;
    pHero->mFlags &= ~CBody::BODYFLAG_SEMITRANS;
    if (pHero->mAnimDone) pHero->SetMove(HELD_HERO_MOVE, 0, -1);
    pHero->PoseHierarchy();
    int32_t floor = 0;
    if (WorldServices.mpFloorHeight && WorldServices.mpFloorHeight(pHero->mPos, 0, 8192, &floor, nullptr)) {
        pHero->mGroundPoint = CVector(pHero->mPos.x, floor, pHero->mPos.z);
        pHero->mShadowVisible = 1;
    } else {
        pHero->mShadowVisible = 0;
    }
    pHero->UpdateShadow();
}
