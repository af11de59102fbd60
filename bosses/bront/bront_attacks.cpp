// The horned brute's attacks: its start, walk, roar, runs, gore, charges and stomps.
#include "bosses/bront/bront_internal.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "effects/bit.h"
#include "hero/hero.h"
#include "world/action.h"
#include "world/objects/manipob.h"
#include "world/world_services.h"

namespace {
// Runs the brute's attacks as small state machines, one step per frame, with mSubState as the
// position in each. A typical attack stops old actions, turns to the hero, waits for a done bit or
// a timeout, plays its animation and hands on to another state through SetState. mStepCount and
// mLastDistance are shared scratch values whose meaning changes with the substate, so each step
// must set them before the next one reads them. Runs choose between gore, stomp and charge by the
// hero's distance and posture.
bool HeroCrawling(const CPlayer* pHero) { return pHero && pHero->mCrawling; }
}  // namespace

void CBront::StateStart() {
    switch (mSubState) {
        case 0: {
            mLastAttackFrame = Bront_FrameCounter() - 155;
            int32_t floor = 0;
            // Without a floor below, the substate stays 0 and the search is made again on the next
            // frame.
            if (!WorldServices.mpFloorHeight || !WorldServices.mpFloorHeight(mPos, 300, 300, &floor, nullptr)) break;
            mGroundY = floor;
            // y grows downwards, so the origin goes above the floor by the foot offset, shifted to
            // 20.12: an offset of 100 lifts it by 409600.
            mPos.y = floor - (int32_t(mFootOffset) << 12);
            mStandY = floor;
            Anim(0);
            mSubState = 1;
            break;
        }
        // The fight opens with a charge that skips the wind-up.
        case 1: SetState(BRONT_CHARGE_NOW); break;
        default: Sys_Assert("Unknown substate!"); return;
    }
    FollowGround(0, 100, 600);
}

void CBront::StateWalk() {
    ChooseIdleAnim();
    switch (mSubState) {
        case 0:
            StopAllActions();
            mThreat = 0;
            // The route is walked from its highest index down, and the upper bound keeps the read
            // inside mRoute. With a count of 2 he leaps to point 2, then to point 1, then idles;
            // point 0 is not a target.
            if (mRouteCount > 0 && mRouteCount < MAX_BADDY_ROUTE) {
                mBaddyFlags &= ~0x10000000u;
                SLeapParams leap;
                leap.mTarget = mRoute[mRouteCount];
                leap.mSpeed = 40;
                leap.mFaceRate = 40;
                leap.mFaceTolerance = 500;
                new CLeapNode(this, leap, 1);
                mSubState = 1;
            } else {
                SetState(BRONT_IDLE);
            }
            return;
        case 1:
            if (!TakeDone(1)) return;
            if (mRouteCount > 0)
                --mRouteCount;
            else if (!RunNextScript())
                SetState(BRONT_IDLE);
            // Goes back for the next point only if nothing above changed the state and script flag
            // 0x2 does not hold him here.
            if (mState == BRONT_WALK && !(mScriptFlags & 0x2)) mSubState = 0;
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}

void CBront::StateRoar() {
    switch (mSubState) {
        case 0:
            mStateTimer = 100;
            Anim(20);
            SoundPair(70);
            mSubState = 1;
            return;
        case 1:
            CountDown(&mStateTimer);
            // The roar ends only where an animation ends: if the 100 frames are not over by then,
            // the idle animation fills in and is tested again at its own end.
            if (!mAnimDone) return;
            if (mStateTimer > 0)
                Anim(0);
            else
                SetState(BRONT_IDLE);
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}

void CBront::StateRun() {
    // The rush starts braking within 5000 of the hero, the plain run only within 200.
    const int32_t brake = mState == BRONT_RUSH ? 5000 : 200;
    CPlayer* pHero = Hero_Get();
    switch (mSubState) {
        case 0:
            mThreat = 100;
            StopAllActions();
            FaceHero();
            mStepCount = 0;
            mSubState = 1;
            break;
        case 1:
            ApplyMotion(false);
            if (TakeDone(2)) {
                // Forward speed is negative here and in the charge; a target of 0 is the brake.
                Accelerate(240, -40, 0);
                Anim(1);
                mSubState = 2;
            }
            break;
        case 2:
            if (CheckCollision(0) & 0xd) {
                StopAllActions();
                SetState(BRONT_RECOVER);
                return;
            }
            if (mAnim == 1 && mAnimDone) Anim(2);
            // The run is given up when the hero is gone or the way to him is no longer clear.
            if (!pHero || !PathClear(pHero->mPos, 1)) {
                SetState(BRONT_RECOVER);
                return;
            }
            if (HeroDistance() < brake) {
                Accelerate(160, 0, 8);
                Anim(3);
                mSubState = 3;
            }
            break;
        case 3:
            if (mAnim == 3 && mAnimDone) Anim(0);
            if (CheckCollision(0)) {
                StopAllActions();
                SetState(BRONT_IDLE);
                return;
            }
            if (TakeDone(8)) {
                StopAllActions();
                // Standing still, he chooses by distance: above 500 a charge, from 200 to 500
                // idling, and closer than that a stomp on a crawling hero, a pause for one already
                // down, or else a gore.
                const int32_t d = HeroDistance();
                if (d >= 200) {
                    SetState(d <= 500 ? BRONT_IDLE : BRONT_CHARGE);
                } else if (HeroCrawling(pHero)) {
                    SetState(BRONT_STOMP);
                } else if (pHero && (pHero->mState & BRONT_HERO_KNOCKED_DOWN)) {
                    Anim(0);
                    mSubState = 4;
                } else {
                    SetState(BRONT_GORE);
                }
                return;
            }
            break;
        case 4:
            if (mAnimDone) SetState(BRONT_IDLE);
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
    // Only runs that did not return above are counted; after 60 frames a plain run becomes a
    // charge, while a rush has no such limit.
    mStepCount += mFrames;
    if (mState == BRONT_RUN && mStepCount >= 60) SetState(BRONT_CHARGE);
}

void CBront::StateGore() {
    switch (mSubState) {
        case 0:
            mThreat = 100;
            StopAllActions();
            FaceHero();
            // A limit of 90 frames or a little more on the turn, so he strikes even if the facing
            // never finishes.
            mStepCount = 90 + Rand_Int(30);
            mSubState = 1;
            return;
        case 1: {
            mStepCount -= mFrames;
            if (!TakeDone(2) && mStepCount > 0) return;
            mStepCount = 0;
            SoundPair(200);
            // The toggle outlives the state, so successive gores alternate between the two
            // animations and their attack nodes.
            if (mGoreToggle == 0) {
                Anim(10);
                new CAttackNode(this, 7, 0x7000, 6, 16);
                mGoreToggle = 1;
            } else {
                Anim(11);
                new CAttackNode(this, 7, 0xe00, 6, 16);
                mGoreToggle = 0;
            }
            mSubState = 2;
            return;
        }
        case 2:
            // The done bit is tested first, so the hero is struck only when the attack node
            // reports. A strike he accepts leads to a roar, a miss back to idling.
            if (TakeDone(0x10) && StrikeHero(14, 11, 15, true)) {
                mSubState = 3;
                return;
            }
            if (mAnimDone) SetState(BRONT_IDLE);
            return;
        case 3:
            if (mAnimDone) SetState(BRONT_ROAR);
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}

void CBront::StateCharge() {
    CPlayer* pHero = Hero_Get();
    switch (mSubState) {
        case 0:
            mThreat = 100;
            StopAllActions();
            FaceHero();
            mStepCount = 90 + Rand_Int(30);
            if (mState == BRONT_CHARGE_NOW) {
                mSubState = 2;
                return;
            }
            Anim(9);
            Sound(73);
            Sound(74);
            // Until the run begins, mLastDistance is the wind-up timer; substate 3 then overwrites
            // it with a real distance.
            mLastDistance = 60 + Rand_Int(30);
            mSubState = 1;
            return;
        case 1:
            CountDown(&mLastDistance);
            ApplyMotion(false);
            if (!mAnimDone) return;
            // Only where the difficulty gives 0 is the wind-up broken off for a blocked path; the
            // first two settings charge regardless.
            if (Utils_PickByDifficulty(1, 1, 0, 0) == 0 && (!pHero || !PathClear(pHero->mPos, 1))) {
                SetState(BRONT_RECOVER);
            } else if (mLastDistance > 0) {
                Anim(9);
                Sound(73);
            } else {
                mSubState = 2;
            }
            return;
        case 2:
            ApplyMotion(false);
            mStepCount -= mFrames;
            if (!TakeDone(2) && mStepCount > 0) return;
            // Also starts the count at zero for ChargeRun, which ends the run after 300 frames.
            mStepCount = 0;
            if (HeroCrawling(pHero)) {
                SetState(BRONT_STOMP);
                return;
            }
            Anim(4);
            Sound(66);
            // Both charge states meet here. Entering at substate 3 skips the turn that has just
            // been made.
            SetState(BRONT_CHARGE_NOW, 3);
            return;
        case 3:
            if (!mAnimDone) return;
            Anim(5);
            Accelerate(80, Utils_PickByDifficulty(-500, -500, -500, -600), 8);
            mReactFlags &= ~BRONTREACT_FULL_SPEED;
            // The starting value for the test in ChargeRun of whether he has passed the hero.
            mLastDistance = HeroDistance();
            mSubState = 5;
            return;
        case 5: ChargeRun(); return;
        case 7:
            if (CheckCollision(1) & 0xd) return;
            if (TakeDone(8)) {
                StopAllActions();
                mItemFlags |= ITEMFLAG_TARGETABLE;
                SetState(BRONT_IDLE);
            }
            return;
        case 10:
            if (CheckCollision(1) & 0xd) return;
            // Runs on for the few frames set by ChargeRun, 5 after a strike and 10 after a miss,
            // before braking.
            mStepCount -= mFrames;
            if (mStepCount <= 0) {
                Anim(8);
                Accelerate(80, 0, 8);
                mSubState = 11;
            }
            return;
        case 11:
            if (CheckCollision(1) & 0xd) return;
            if (!TakeDone(8)) return;
            // Only a charge that struck ends with turning round and a roar; a miss goes straight
            // to idling.
            if (mReactFlags & BRONTREACT_STRUCK) {
                StopAllActions();
                FaceHero(2, 30, 0);
                Anim(20);
                SoundPair(70);
                mItemFlags |= ITEMFLAG_TARGETABLE;
                mSubState = 12;
            } else {
                SetState(BRONT_IDLE);
            }
            return;
        case 12:
            if (mAnimDone) SetState(BRONT_IDLE);
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}

void CBront::ChargeRun() {
    if (CheckCollision(1) & 0xd) return;  // the collision has chosen the state
    if (mAnimDone && (mAnim == 5 || mAnim == 12)) Anim(5);
    const int32_t d = HeroDistance();
    // From this distance he no longer turns and runs straight on, so a late sidestep can work. The
    // distance shrinks from 600 to 300 with the difficulty setting.
    if (d < Utils_PickByDifficulty(600, 400, 340, 300)) {
        MarkActionNodes(false, 256, 0);
        mSpin.y = 0;
        mSpinAccel.y = 0;
    }
    CPlayer* pHero = Hero_Get();
    if (pHero && WorldServices.mpFindItemOnLine) {
        const bool dome = WebDomeCount != 0;
        // Searches the whole line covered by this move, not just its end, so a fast charge cannot
        // step over the hero. A web dome widens the reach, and meeting it knocks the brute down
        // instead of hurting the hero.
        CItem* pMet = WorldServices.mpFindItemOnLine(mMoveFrom, mPos, nullptr, MechList, this, dome ? 11000 : 6144);
        if (pMet == pHero) {
            if (dome) {
                SetState(BRONT_KNOCKED_DOWN);
                return;
            }
            StrikeHero(14, 12, 30, true);
            Anim(12);
            mReactFlags |= BRONTREACT_STRUCK;
            mSubState = 10;
            MarkActionNodes(false, 256, 0);
            mStepCount = 5;
            return;
        }
    }
    if (TakeDone(8)) mReactFlags |= BRONTREACT_FULL_SPEED;
    // At full speed a growing distance means he has run past: 250 on the last frame and 260 now
    // ends the charge. Before full speed the distance is ignored. A miss from under 300 may draw a
    // line.
    if (mAnimDone || ((mReactFlags & BRONTREACT_FULL_SPEED) && d > mLastDistance)) {
        mStepCount = 10;
        if (mLastDistance < 300) PlayLine(0, 3, 1);
        mReactFlags &= ~BRONTREACT_STRUCK;
        mSubState = 10;
        return;
    }
    mLastDistance = d;
    mStepCount += mFrames;
    if (mStepCount >= 300) {
        Anim(8);
        Accelerate(80, 0, 8);
        mSubState = 7;
    }
}

void CBront::BreakNearbyObjects() {
    const CPlayer* pHero = const_cast<const CPlayer*>(Hero_Get());
    CItem* pCarried = pHero ? const_cast<CPlayer*>(pHero)->GetCarried() : nullptr;
    int32_t broken = 0;
    CItemWalk walk(EnvironmentalObjectList);
    while (CItem* p = walk.Next()) {
        // One stomp breaks at most two objects, and the one the hero carries is spared.
        if (broken >= 2) return;
        if (p->mType != MANIPOB || p == pCarried || Vec_ApproxDistance(p->mPos, mPos) >= 700) continue;
        static_cast<CManipOb*>(p)->Break();
        ++broken;
    }
}

void CBront::StateStomp() {
    CPlayer* pHero = Hero_Get();
    switch (mSubState) {
        case 0:
            StopAllActions();
            // Either timer may have led here; left running, the other could force a second stomp.
            mHeightTimer = 0;
            mIdleTimer = 0;
            PlayLine(19, 1, 1);
            Anim(19);
            mSubState = 1;
            return;
        case 1:
            // The blow falls once the animation reaches frame 17; testing for at least 17 still
            // works when a frame is skipped.
            if (mFrame < 17) return;
            Sound(75);
            Shake();
            Rumble();
            Effects_BrontStomp(this);
            mSubState = 2;
            if (mState == BRONT_STOMP) {
                // No distance is tested: a hero crawling on a wall or ceiling is hit and knocked
                // off wherever he is. That leads to a roar, a stomp that misses to idling.
                if (pHero && pHero->mCrawling && (pHero->mOnWall || pHero->mOnCeiling)) {
                    StrikeHero(6, 13, 30, false);
                    pHero->KnockOffWall();
                } else {
                    mSubState = 3;
                }
            } else {
                BreakNearbyObjects();
            }
            return;
        case 2:
            if (mAnimDone) SetState(mState == BRONT_STOMP_IDLE ? BRONT_IDLE : BRONT_ROAR);
            return;
        case 3:
            if (mAnimDone) SetState(BRONT_IDLE);
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}
