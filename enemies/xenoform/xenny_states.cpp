// The Xenoform's behaviour: sighting, emerging, the script, wandering and deciding, the attack sectors
// and points, closing in, the limb strikes, spit, flinch, knock-back, the trap web, the wrestle and throw
// after a web grab, and its two deaths.
#include <algorithm>

#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "enemies/xenoform/xenoform.h"
#include "enemies/xenoform/xenoform_internal.h"
#include "hero/hero.h"
#include "hero/player.h"
#include "hero/web.h"
#include "render/dcrender.h"
#include "world/action.h"
#include "world/base/object_types.h"
#include "world/world_services.h"

namespace {
// One world unit in 20.12 positions. Distances and radii here are whole units, so a height is
// multiplied by this before it is added to a position.
constexpr int32_t U = 4096;
// Bits that a started node reports with: a state hands one to the node it creates, then waits for
// it in mDoneBits.
constexpr uint32_t DONE_LEAP = 1, DONE_TURN = 2, DONE_STRUCK = 0x10;
// Slots 0 to 4 go to mMotionAnims and slot 5 to mSpecialAnims, so installing this set makes anim 0
// the idle and clears mSpecialAnims.
constexpr uint8_t ANIMS_A[8] = {1, 2, 0, 0, 0, 0, 0, 0};
// Three directions a third of a turn apart, with 4096 steps to the turn.
constexpr int32_t SECTOR_YAWS[3] = {0, 1365, 2730};
constexpr uint32_t HERO_PUNCHING = 0x8000000;
constexpr uint32_t HERO_KNOCKED_DOWN = 0x800000;

int32_t Abs(int32_t v) { return v < 0 ? -v : v; }

bool Clear(const CVector& a, const CVector& b, CVector* pHit = nullptr) {
    // When there is no line-of-sight service, the way counts as clear.
    return !WorldServices.mpLineOfSight || WorldServices.mpLineOfSight(a, b, pHit, 0) != 0;
}

void InstallAnims(CXenny* p, const uint8_t (&set)[8]) {
    for (int32_t i = 0; i < 5; ++i)
        p->mMotionAnims[i] = set[i];
    p->mSpecialAnims = set[5];
}

int32_t YawTo(const CVector& from, const CVector& to) {
    CSVector a;
    Math_AnglesToPoint(a, from, to);
    return a.y & 0xFFF;
}

void Leap(CXenny* p, const CVector& target, int32_t speed, int32_t rate, int32_t step) {
    SLeapParams leap;
    leap.mTarget = target;
    leap.mSpeed = speed;
    leap.mFaceRate = rate;
    leap.mFaceTolerance = step;
    new CLeapNode(p, leap, DONE_LEAP);
}

// Does nothing while a pool exists, so a state may call it on every update. The new pool starts at
// size 0 at the feet, since y grows downward, and swells through its own Update.
void GrowingPool(CXenny* p) {
    if (p->mpSlimePool) return;
    p->mpSlimePool = new CXennySlimePool(p->mPos + CVector(0, int32_t(p->mFootOffset) * U, 0), p->mAngles, 0);
    if (p->mpSlimePool) p->mpSlimePool->mProtected = 1;
}

// A step of the planned route is used up.
void UseScriptStep(CXenny* p) {
    // Moves the later steps down one place, so a route of A, B, C becomes B, C. An empty route is
    // left alone.
    if (p->mRouteCount <= 0) return;
    for (int32_t i = 1; i < p->mRouteCount; ++i)
        p->mRoute[i - 1] = p->mRoute[i];
    --p->mRouteCount;
}

bool HeroLevel(const CPlayer* pHero, const CXenny* p) { return Abs(pHero->mPos.y - p->mPos.y) < 100 * U; }

// The hero's stand-in state functions while a Xenoform holds and throws him.
void HeldFrame(CPlayer* pHero) {
    pHero->mFlags &= ~0x800;
    DCRender_SetItemMatrix(pHero);
    int32_t floor = 0;
    // The height found is not used; finding a floor at all is what turns the shadow on.
    if (WorldServices.mpFloorHeight && WorldServices.mpFloorHeight(pHero->mPos, 0, 8192, &floor, nullptr))
        pHero->mShadowVisible = 1;
    pHero->UpdateShadow();
}
}  // namespace

void Xenny_PlayerHeldUpdate(CPlayer* pHero) { HeldFrame(pHero); }

void Xenny_PlayerThrownUpdate(CPlayer* pHero) {
    HeldFrame(pHero);
    if (pHero->mAnimDone) pHero->SetMove(186, 0, -1);
}

namespace {
// The set-A change: true while the handler must wait for anim 6 in the substate given.
bool SetAChange(CXenny* p, int32_t waitIn) {
    // Installing the set zeroes mSpecialAnims, so when the handler comes back from the waiting
    // sub-state to 0, this returns false and the state moves on. Otherwise anim 6 would start over
    // on each pass.
    if (p->mSpecialAnims == 0) return false;
    p->RunAnim(6, 0, -1);
    InstallAnims(p, ANIMS_A);
    p->mSubState = waitIn;
    return true;
}
}  // namespace

void CXenny::LookForPlayer() {
    CPlayer* pHero = Hero_Get();
    if (!pHero) return;
    const uint32_t d = DistanceToPlayer(2);
    // The nearer the hero, the more often it looks: every 5 frames inside 500, every 10 inside
    // 1500, else every 20. At a distance of 800 that is 10. The timer adds mFrames, so the pace
    // holds when an update spans several frames.
    const int32_t interval = d < 500 ? 5 : d < 1500 ? 10 : 20;
    mLookTimer += mFrames;
    if (mLookTimer < interval) return;
    mLookTimer = 0;
    if (!Clear(mPos, pHero->mPos)) return;
    // Within 110 the sight cone does not matter, so he is noticed from behind too, though the
    // clear line tested above is still required.
    if (!TargetInReach(mSightCone, mSightHeight, mSightRange, 100, pHero) && !PlayerInRange(110)) return;
    if (mAlert < ALERT) mAlert = ALERT;
    // State 2 is the one state broken off here; in the others a raised alert is the whole effect.
    if (mState == 2) {
        PlayLevelSound(340);
        mState = 9;
        mSubState = 0;
    }
}

void CXenny::Emerge() {
    CPlayer* pHero = Hero_Get();
    switch (mSubState) {
        case 0:
            mFrameFlags |= FF_HIDDEN;
            new CXennyEmerge(this);
            CycleAnim(0, 1);
            PlayLevelSound(359);
            mSubState = 1;
            break;
        case 1:
            if (mXennyFlags & XF_EMERGING) break;
            mXennyFlags &= ~XF_EMERGES;
            // With no hero the near branch is taken. It starts the idle anim of the set just
            // installed, which lets sub-state 2 pass without waiting, whereas anim 4 has to finish
            // first.
            if (pHero && DistanceToPlayer(2) > uint32_t(mSightRange)) {
                RunAnim(4, 0, -1);
            } else {
                InstallAnims(this, ANIMS_A);
                RunAnim(mMotionAnims[4], 0, -1);
            }
            mSubState = 2;
            break;
        case 2:
            mFrameFlags |= FF_TAKE_HITS;
            mItemFlags |= ITEMFLAG_TARGETABLE;
            if (!mAnimDone && mAnim != mMotionAnims[4]) break;
            if (!mpSlimePool) {
                // Made at full size, so it does not swell up the way the one from GrowingPool
                // does.
                mpSlimePool = new CXennySlimePool(mPos + CVector(0, HEIGHT * U, 0), mAngles, 256);
                if (mpSlimePool) mpSlimePool->mProtected = 1;
            }
            // The short circuit matters: a new script is asked for when none is running, and state
            // 4 follows if there is none to be had.
            mState = (mScriptRunning || RunNextScript()) ? 2 : 4;
            mSubState = 0;
            break;
        default: break;
    }
}

void CXenny::RunScript() {
    ChooseIdleAnim();
    switch (mSubState) {
        case 0: {
            StopAllActions();
            mTargetPriority = 0;
            mBaddyFlags |= 0x10000000;
            const SScriptNodeView node = Baddy_ReadNode(mScriptNode);
            if (mNodeFlags & 0x20) {
                // Cleared before the attempt, so coming back to sub-state 0 with the same flags
                // leads to the leap and not to another stretch.
                mNodeFlags &= ~0x20u;
                mTarget = node.mPos;
                mMoveDir = Xenny_Direction(0, YawTo(mPos, mTarget));
                if (SetUpStretch()) {
                    mState = 24;
                    mSubState = 0;
                    break;
                }
                // No stretch to be had: the point is reached by a leap instead.
                Sys_Assert("Unable to set up stretch to script point!");
            }
            Leap(this, node.mPos, 200, 40, 500);
            PlayLevelSound(357 + Rand_Int(2));
            mSubState = 1;
            break;
        }
        case 1:
            if (!(mDoneBits & DONE_LEAP)) break;
            // A new script is asked for once the route is empty. If there is none, the present
            // facing becomes the heading that Wander starts from.
            if (mRouteCount == 0 && !RunNextScript()) {
                mHeading = mAngles.y & 0xFFF;
                mState = 4;
                mSubState = 0;
                break;
            }
            UseScriptStep(this);
            // Bit 0x02 asks for a rest of 60 counts here before the next leap.
            if (mNodeFlags & 0x02) {
                mCountdown = 60;
                mSubState = 2;
            } else {
                mSubState = 0;
            }
            break;
        case 2:
            if (CountDown(&mCountdown) == 0) mSubState = 0;
            break;
        default: break;
    }
}

void CXenny::Wander() {
    CPlayer* pHero = Hero_Get();
    switch (mSubState) {
        case 0: {
            StopAllActions();
            if (mSpitTimer > 600) {
                mState = 18;
                mSubState = 0;
                return;
            }
            const bool seen = pHero && Clear(mPos, pHero->mPos);
            // Xenny_ReserveSlot stands last because it makes a claim: the chain stops before it
            // unless each other condition holds, so no place is taken for an attack that will not
            // happen.
            if (pHero && !pHero->mTranslucent && (pHero->mCrawling || pHero->mOnWall) && DistanceToPlayer(2) < 1500 && seen &&
                Xenny_ReserveSlot(this, mPos)) {
                mState = 18;
                mSubState = 0;
                return;
            }
            // A Xenoform that stays put and cannot see the hero idles for 100 counts, then decides
            // afresh from sub-state 0.
            if ((mXennyFlags & XF_STAYS) && !seen) {
                CycleAnim(mMotionAnims[4], 1);
                mCountdown = 100;
                mSubState = 666;
                return;
            }
            // A dead hero drops the alert, which also takes away the target priority set below and
            // blocks the attack branches.
            if (pHero && pHero->mHealth <= 0) mAlert = 0;
            if (mAlert == 0) {
                mBaddyFlags &= ~0x20u;
                mTargetPriority = 0;
            } else {
                mBaddyFlags |= 0x20;
                mTargetPriority = 100;
            }
            if (SetAChange(this, 10)) return;
            // XF_NO_ATTACK_POINT is left by GetToTarget when neither a walk nor a stretch would
            // do. It skips this block for one pass and is cleared just after, so the Xenoform
            // moves somewhere else before trying again and does not bounce between the two states.
            if (!(mXennyFlags & XF_NO_ATTACK_POINT) && pHero && HeroLevel(pHero, this) && !pHero->mTranslucent &&
                mAlert) {
                const uint32_t d = DistanceToPlayer(2);
                if (d < 350) {
                    mState = 17;
                    mSubState = 0;
                    return;
                }
                if (d < 1500) {
                    mState = 9;
                    mSubState = 0;
                    return;
                }
            }
            mXennyFlags &= ~XF_NO_ATTACK_POINT;
            // When alert it heads for the hero, unless the last pass found nowhere to go and
            // turned the heading on purpose. Dropping XF_KEEP_HEADING below limits that exception
            // to one pass.
            if (pHero && !pHero->mTranslucent && mAlert && !(mXennyFlags & XF_KEEP_HEADING))
                mHeading = YawTo(mPos, pHero->mPos);
            mXennyFlags &= ~(XF_WALL_CUT | XF_KEEP_HEADING);
            CycleAnim(mMotionAnims[4], 1);
            mMoveDir = Xenny_Direction(0, mHeading);
            // Three times in four the search starts at 5, else at 1. From 1 it tries kinds 0, 1,
            // 2; from 5 it tries 1, 0, 2. Kind 2 comes last on both paths.
            mSubState = Rand_Int(4) != 0 ? 5 : 1;
            break;
        }
        case 1:
            if (ChooseMoveTarget(0)) {
                mState = 6;
                mSubState = 0;
            } else {
                mSubState = 2;
            }
            break;
        case 2:
        case 5:
            if (ChooseMoveTarget(1)) {
                mState = 5;
                mSubState = 0;
            } else {
                // Shared by two paths: 2 goes on to 3, while 5 goes on to 6, where kind 0 is still
                // to be tried.
                mSubState = mSubState + 1;
            }
            break;
        case 3:
            if (ChooseMoveTarget(2)) {
                mState = 7;
                mSubState = 0;
            } else {
                mCountdown = (mXennyFlags & XF_NO_TRAVEL) ? 30 : 15;
                mSubState = 4;
            }
            break;
        case 4:
            if (CountDown(&mCountdown) != 0) break;
            if (!(mXennyFlags & XF_WALL_CUT)) {
                // After a failed search the heading turns by 455, about 40 degrees, so nine
                // failures sweep the full circle. XF_KEEP_HEADING stops sub-state 0 from aiming at
                // the hero again and losing the turn.
                mHeading = (mHeading + 455) & 0xFFF;
                if (mAlert) mXennyFlags |= XF_KEEP_HEADING;
            }
            mSubState = 0;
            break;
        case 6:
            if (ChooseMoveTarget(0)) {
                mState = 6;
                mSubState = 0;
            } else {
                mSubState = 3;
            }
            break;
        case 10:
            if (mAnimDone) mSubState = 0;
            break;
        case 666:
            if (CountDown(&mCountdown) == 0) mSubState = 0;
            break;
        default: break;
    }
}

void CXenny::Walk() {
    CPlayer* pHero = Hero_Get();
    switch (mSubState) {
        case 0:
            StopAllActions();
            mGroundInterval = 20;
            Leap(this, mTarget, 150, 80, 500);
            mSubState = 1;
            break;
        case 1:
            ChooseIdleAnim();
            // Touching is measured as the sum of both radii. On contact the walk is broken off and
            // the present spot reserved: a visible hero is attacked, while a translucent one makes
            // it play the idle anim through and decide again.
            if (pHero && DistanceToPlayer(2) < uint32_t(mRadius + pHero->mRadius)) {
                StopAllActions();
                Xenny_ReserveSlot(this, mPos);
                if (!pHero->mTranslucent) {
                    mState = 17;
                    mSubState = 0;
                } else {
                    RunAnim(mMotionAnims[4], 0, -1);
                    mSubState = 2;
                }
                break;
            }
            if (mDoneBits & DONE_LEAP) {
                mState = 4;
                mSubState = 0;
            }
            break;
        case 2:
            if (mAnimDone) {
                mState = 4;
                mSubState = 0;
            }
            break;
        default: break;
    }
}

// Gives back its sectors, then claims the free one nearest its own side of the hero; 0 when none.
static int32_t TakeAttackSector(CXenny* p) {
    // Its own sector is given back first, so it counts as free and may be claimed again.
    // XennySectors is shared by the Xenoforms and holds one bit per sector, which limits them to
    // three attackers with a sector at a time.
    XennySectors &= ~p->mSectorBits;
    p->mSectorBits = 0;
    CPlayer* pHero = Hero_Get();
    if (!pHero || pHero->mTranslucent || pHero->mHealth <= 0 || (XennySectors & 7) == 7) return 0;
    const int32_t yaw = YawTo(p->mPos, pHero->mPos);
    int32_t best = -1, bestDiff = 4096;
    for (int32_t i = 0; i < 3; ++i) {
        if (XennySectors & (1u << i)) continue;
        const int32_t diff = Abs(Math_AngleDelta(yaw, SECTOR_YAWS[i]));
        if (diff < bestDiff) {
            best = i;
            bestDiff = diff;
        }
        // 682 is half the gap between sectors, so nothing later can be nearer and the search may
        // stop. A yaw of 1500 differs from sector 0 by 1500 and from sector 1 by 135, so sector 1
        // is taken. If that one is held, sector 2 wins with 1230.
        if (diff <= 682) break;
    }
    if (best < 0) return 0;
    XennySectors |= 1u << best;
    p->mSectorBits = 1u << best;
    p->mSectorAngle = SECTOR_YAWS[best];
    // The yaw runs from the Xenoform to the hero, so this direction points at him and
    // SetAttackTarget subtracts it to get a place on the attacker's side.
    p->mSectorDir = Xenny_Direction(0, SECTOR_YAWS[best]);
    return 1;
}

// Where to strike from: 0 a walk to 250 before the hero along the sector, 1 a stretch to it.
static int32_t SetAttackTarget(CXenny* p, int32_t method) {
    CPlayer* pHero = Hero_Get();
    if (!pHero) return 0;
    // The stretch aims for a point 350 less the body radius from the hero: with a radius of 100 it
    // ends 250 short of him.
    if (method == 1) {
        p->mTarget = pHero->mPos - p->mSectorDir * (350 - p->mRadius);
        return p->SetUpStretch();
    }
    if (method != 0) {
        Sys_Assert("Unknown attack method.");
        return 0;
    }
    p->mTarget = pHero->mPos - p->mSectorDir * 250;
    CVector start = p->mPos;
    // With y growing downward, taking raise away lifts both ends of the path: a foot offset of 120
    // gives 70 units. The lift stays in mTarget, so it is part of the place the Xenoform goes to.
    if (!(p->mXennyFlags & CXenny::XF_STAYS)) {
        const int32_t raise = (int32_t(p->mFootOffset) - 50) * U;
        start.y -= raise;
        p->mTarget.y -= raise;
    }
    if (!Xenny_ReserveSlot(p, p->mTarget)) return 0;
    CVector hit;
    const int32_t r = p->CheckPath(start, p->mTarget, &hit, 50);
    if (r == 0) return 1;
    // A path cut short with result 2 is still useful if it stops more than 150 from the hero,
    // level distance. That stopping point then replaces the target, once its own path and slot
    // have been checked.
    if (r != 2 || Vec_ApproxDistanceXZ(hit, pHero->mPos) <= 150) return 0;
    // The first check began at the lifted start, so the way to the new point is tested again from
    // the real position.
    if (!(p->mXennyFlags & CXenny::XF_STAYS) && p->CheckPath(p->mPos, hit, nullptr, 50) != 0) return 0;
    hit.y = p->mTarget.y;
    if (!Xenny_ReserveSlot(p, hit)) return 0;
    p->mTarget = hit;
    return 1;
}

void CXenny::GetToTarget() {
    switch (mSubState) {
        case 0:
            StopAllActions();
            if (SetAChange(this, 10)) break;
            if (!TakeAttackSector(this)) {
                mState = 4;
                mSubState = 0;
                break;
            }
            mSubState = 1;
            break;
        case 1:
            // mTarget still holds the previous goal here. Standing within 50 of it, another walk
            // would gain nothing, so the stretch is tried next.
            if (Vec_ApproxDistance(mPos, mTarget) < 50) {
                mSubState = 2;
                break;
            }
            // A walk is preferred and a stretch is the fallback; with neither, the Xenoform
            // returns to state 4 carrying XF_NO_ATTACK_POINT. The stretch also needs mHeading and
            // mMoveDir set toward the target before state 16 begins.
            if (SetAttackTarget(this, 0)) {
                mState = 21;
                mSubState = 0;
            } else {
                mSubState = 2;
            }
            break;
        case 2:
            if (SetAttackTarget(this, 1)) {
                mHeading = YawTo(mPos, mTarget);
                mMoveDir = Xenny_Direction(0, mHeading);
                mState = 16;
            } else {
                mState = 4;
                mXennyFlags |= XF_NO_ATTACK_POINT;
            }
            mSubState = 0;
            break;
        case 10:
            if (mAnimDone) mSubState = 0;
            break;
        default: break;
    }
}

void CXenny::Approach() {
    CPlayer* pHero = Hero_Get();
    switch (mSubState) {
        case 0:
            StopAllActions();
            // The leap gets a face rate of 0 because the node below does the turning, so the
            // Xenoform watches the hero while it moves along its path.
            Leap(this, mTarget, 150, 0, 16);
            if (pHero) new CFaceNode(this, pHero, pHero->mPos, 0, 80, 16);
            PlayLevelSound(357 + Rand_Int(2));
            mCounter = 0;
            mSubState = 1;
            break;
        case 1:
            ChooseIdleAnim();
            if (!pHero) break;
            // Tested on every fourth update, the first included, with the cheap conditions ahead
            // of the line of sight and the reservation last. If it passes, the strike starts
            // before the leap is over.
            if ((mCounter++ & 3) == 0 && !pHero->mTranslucent && HeroLevel(pHero, this) && DistanceToPlayer(2) < 350 &&
                Clear(mPos, pHero->mPos) && Xenny_ReserveSlot(this, mPos)) {
                StopAllActions();
                mState = 17;
                mSubState = 0;
                break;
            }
            if (mDoneBits & DONE_LEAP) {
                // A hero who is translucent or more than 100 units above or below cannot be struck
                // from here, so it goes back to deciding.
                mState = (pHero->mTranslucent || !HeroLevel(pHero, this)) ? 4 : 17;
                mSubState = 0;
            }
            break;
        default: break;
    }
}

namespace {
// One limb strike: its anim, the reach rate and frame count used while the limb bends, the mask
// given to the attack node, and the sub-state of Attack that bends that limb.
struct SStrike {
    int32_t mAnim, mReach, mFrames;
    uint32_t mMask;
    int32_t mSubState;
};
constexpr SStrike STRIKES[5] = {
    {15, 455, 9, 0x6100, 2}, {14, 455, 9, 0x0D00, 3}, {41, 204, 20, 0x6100, 2},
    {42, 204, 20, 0x0D00, 3}, {16, 204, 20, 0x0180, 5},
};
}  // namespace

void CXenny::Attack() {
    CPlayer* pHero = Hero_Get();
    switch (mSubState) {
        case 0:
            StopAllActions();
            if (mAlert < ALERT) mAlert = ALERT;
            mTargetPriority = 100;
            // While a limb is still bent or a recoil is on, the part rotations are kept and the
            // change of anim set is skipped. Otherwise the parts are straightened first, so the
            // new strike starts from the plain pose.
            if (!(mXennyFlags & (XF_BENT_A | XF_BENT_B | XF_BENT_C | XF_RECOIL))) {
                for (uint32_t j = 0; mpParts && j < mPartCount; ++j)
                    mpParts[j].mRotation = CSVector();
                if (SetAChange(this, 10)) break;
            }
            CycleAnim(mMotionAnims[4], 1);
            if (pHero) new CFaceNode(this, pHero, pHero->mPos, DONE_TURN, 80, 16);
            mSubState = 1;
            break;
        case 1: {
            // No strike is chosen until the turn is complete, and the line to the hero is tested
            // after it, because he may have moved behind something in the meantime.
            if (!(mDoneBits & DONE_TURN)) break;
            if (!pHero || !Clear(mPos, pHero->mPos)) {
                mState = 4;
                mSubState = 0;
                break;
            }
            const uint32_t d = DistanceToPlayer(2);
            // Up to 200 the choice is strike 0 or 1, from 201 to 349 any of the five, and from 350
            // on the first four. Anim 16 is therefore used just in the middle band.
            const int32_t strike = d <= 200 ? Rand_Int(2) : d < 350 ? Rand_Int(5) : Rand_Int(4);
            const SStrike& s = STRIKES[strike];
            RunAnim(s.mAnim, 0, -1);
            new CAttackNode(this, 10, s.mMask, s.mFrames, DONE_STRUCK);
            if (strike <= 3)
                PlayLevelSound(365);
            else
                PlayLevelSound(341 + Rand_Int(2));
            mReach = s.mReach;
            mCounter = 10;
            mCountdown = 0;
            mSubState = s.mSubState;
            break;
        }
        case 2:
        case 3:
        case 5: {
            // Bending waits until frame 10 of the anim, the value left in mCounter. From there
            // mCountdown counts upward in frames, despite its name.
            if (mFrame < mCounter) break;
            // The sub-state picks the limb, which in turn picks its flag and its two parts.
            // ReachForPlayer reads the same flag to find the matching hook, so it has to be set
            // before the call.
            const int32_t limb = mSubState == 2 ? 0 : mSubState == 3 ? 1 : 2;
            static constexpr uint32_t FLAGS[3] = {XF_BENT_A, XF_BENT_B, XF_BENT_C};
            static constexpr int32_t PAIRS[3][2] = {{11, 12}, {8, 9}, {6, 5}};
            mXennyFlags |= FLAGS[limb];
            mFlags |= BODYFLAG_POSED;
            mCountdown += mFrames;
            // These limits repeat the frame counts in STRIKES, 9 for anims 14 and 15 and 20 for
            // the rest, so a change in one place needs the other changed too.
            const int32_t limit = (mAnim == 15 || mAnim == 14) ? 9 : 20;
            if (!ReachForPlayer(PAIRS[limb][0], PAIRS[limb][1]) || mCountdown >= limit) mSubState = 4;
            break;
        }
        case 4:
            if (!mAnimDone) break;
            // An attacker that holds no sector goes to state 9 to get one while the hero lives;
            // otherwise it decides again in state 4.
            mState = (mSectorBits == 0 && pHero && pHero->mHealth > 0) ? 9 : 4;
            mSubState = 0;
            break;
        case 10:
            if (mAnimDone) mSubState = 0;
            break;
        default: break;
    }
}

int32_t CXenny::ReachForPlayer(int32_t partA, int32_t partB) {
    CPlayer* pHero = Hero_Get();
    if (!pHero) return 0;
    mFrameFlags |= FF_STRIKE_POSE;
    SPoseRecord* pA = PoseOf(partA);
    SPoseRecord* pB = PoseOf(partB);
    // Both parts are straightened and the hierarchy rebuilt before the hook is measured. Otherwise
    // the bend from the last call would be part of the new measurement and build up from update to
    // update.
    if (pA) pA->mRotation = CSVector();
    if (pB) pB->mRotation = CSVector();
    if (mpHierarchy) UpdateHierarchy(mpHierarchy);
    const CVector aim = pHero->mPos - CVector(0, 34 * U, 0);
    // If several limbs are flagged the first match wins, so A comes before B, and C is what
    // remains.
    const int32_t hookPart = (mXennyFlags & XF_BENT_A) ? 14 : (mXennyFlags & XF_BENT_B) ? 11 : 8;
    CVector hook = mPos;
    Xenny_PartPoint(&hook, this, hookPart);
    // Beyond 526, more than 400 units above or below, or with the hook's line blocked, it gives
    // up. The parts are then left straight and Attack goes on to wait for the end of the anim.
    if (DistanceToPlayer(2) >= 526 || Abs(pHero->mPos.y - mPos.y) > 400 * U || !Clear(hook, aim)) return 0;
    const CVector offset = ((aim - hook) >> 12) * ((mCountdown * mReach) >> 12);
    SMatrix m;
    Math_RotMatrixFromAngles(mAngles, m);
    SMatrix t;
    // The transpose of a rotation is its inverse, so this takes the offset from world space into
    // the body's own space, where part rotations apply.
    Math_TransposeMatrix(m, t);
    CVector local;
    Math_ApplyMatrixLong(t, offset, local);
    CSVector angles;
    Math_AnglesToPoint(angles, CVector(), local);
    // The bend is shared between the two parts, half each: an angle of 300 becomes 150 on both,
    // and the limb curves instead of folding at one joint.
    const CSVector half(int16_t(angles.x / 2), int16_t(angles.y / 2), int16_t(angles.z / 2));
    if (pA) pA->mRotation = half;
    if (pB) pB->mRotation = half;
    if (mpHierarchy) UpdateHierarchy(mpHierarchy);
    return 1;
}

void CXenny::Spit() {
    CPlayer* pHero = Hero_Get();
    switch (mSubState) {
        case 0:
            StopAllActions();
            CycleAnim(mMotionAnims[4], 1);
            if (pHero) new CFaceNode(this, pHero, pHero->mPos, DONE_TURN, 80, 16);
            mSubState = 1;
            break;
        case 1:
            // If the hero is gone there is nothing to turn to, so the wait is skipped. CXennySpit
            // copes with that by dying in its constructor.
            if (!(mDoneBits & DONE_TURN) && pHero) break;
            RunAnim(43, 0, -1);
            mSubState = 2;
            break;
        case 2: {
            // The spit leaves on frame 14, or when the anim ends, so a skipped frame cannot lose
            // it.
            if (mFrame <= 13 && !mAnimDone) break;
            CVector a = mPos, b = mPos;
            Xenny_PartPoint(&a, this, 14);
            Xenny_PartPoint(&b, this, 11);
            // The mouth is midway between two part points. Each is halved before the addition, so
            // large 20.12 coordinates do not overflow.
            mMouth = CVector((a.x >> 1) + (b.x >> 1), (a.y >> 1) + (b.y >> 1), (a.z >> 1) + (b.z >> 1));
            new CXennySpit(mMouth);
            PlayLevelSound(348);
            mSubState = 3;
            break;
        }
        case 3:
            if (!mAnimDone) break;
            mState = 4;
            mSubState = 0;
            // Leaves the timer at 301 to 450. Wander wants more than 600, so it has to gain
            // between 151 and 300 before the next timed spit.
            mSpitTimer = 450 - Rand_Int(150);
            break;
        default: break;
    }
}

void CXenny::Flinch() {
    CPlayer* pHero = Hero_Get();
    switch (mSubState) {
        case 0:
            mTargetPriority = 0;
            // The turn reports no done bit, because nothing here waits for it; the count of 10
            // alone ends the flinch.
            if (pHero) new CFaceNode(this, pHero, pHero->mPos, 0, 80, 16);
            RunAnim((mXennyFlags & XF_HIT_LEFT) ? 17 : (mXennyFlags & XF_HIT_RIGHT) ? 18 : 19, 0, -1);
            mCountdown = 10;
            mSubState = 1;
            break;
        case 1:
            if (CountDown(&mCountdown) != 0) break;
            RunAnim(mMotionAnims[4], 0, -1);
            mState = 4;
            mSubState = 0;
            break;
        default: break;
    }
}

void CXenny::KnockBack() {
    CPlayer* pHero = Hero_Get();
    switch (mSubState) {
        case 0:
            PlayLevelSound(355 + Rand_Int(2));
            ReleaseSlimePool();
            if (!(mXennyFlags & XF_FLIGHT)) {
                if (pHero) new CFaceNode(this, pHero, pHero->mPos, DONE_TURN, 80, 16);
                if (mSpecialAnims == 0) {
                    RunAnim(6, 0, -1);
                    InstallAnims(this, ANIMS_A);
                } else {
                    RunAnim((mXennyFlags & XF_HIT_LEFT) ? 17 : (mXennyFlags & XF_HIT_RIGHT) ? 18 : 19, 0, -1);
                }
            } else {
                if (mSpecialAnims == 0) InstallAnims(this, ANIMS_A);
                // In flight it faces along its own path, toward the point 40 steps of velocity
                // ahead, and not toward the hero.
                new CFaceNode(this, nullptr, mPos + mVel * 40, DONE_TURN, 80, 200);
            }
            mCountdown = 10;
            mSubState = 1;
            break;
        case 1:
            // The count of 10 runs during the slide as well, so sub-state 2 waits only for what is
            // left of it.
            CountDown(&mCountdown);
            if (mXennyFlags & XF_FLIGHT) {
                mFrameFlags |= FF_ALT_PARTS;
                if (mAnimDone && mAnim != 30) CycleAnim(30, 1);
            }
            ApplyMotion(true);
            // mCounter decides how long the slide lasts. It is not set in this state, so it must
            // be loaded before the state is entered.
            if (mCounter <= 0) {
                mVel = CVector();
                mSubState = 2;
            }
            break;
        case 2:
            if (CountDown(&mCountdown) != 0) break;
            mState = 8;
            mSubState = 0;
            break;
        default: break;
    }
}

void CXenny::Trapped() {
    // Checked on every update after the first: a burning web with more than 40 points sends the
    // Xenoform to state 23, whatever anim it is in. The webs are held by handle, and the second is
    // tried when the first gives no pointer.
    if (mSubState != 0) {
        auto* pWeb = static_cast<CTrapWebEffect*>(Mem_GetHandlePtr(mTrapWeb[0]));
        if (!pWeb) pWeb = static_cast<CTrapWebEffect*>(Mem_GetHandlePtr(mTrapWeb[1]));
        if (pWeb && pWeb->mFire && pWeb->NumPoints() > 40) {
            mState = 23;
            mSubState = 0;
            return;
        }
    }
    switch (mSubState) {
        case 0:
            StopAllActions();
            if (mAlert < ALERT) mAlert = ALERT;
            new CStateWaitNode(this, 14);
            if (mSpecialAnims == 1) {
                RunAnim(6, 0, -1);
                InstallAnims(this, ANIMS_A);
                mSubState = 6;
            } else {
                mSubState = 1;
            }
            break;
        case 6:
            if (mAnimDone) mSubState = 1;
            break;
        case 1:
            RunAnim(23, 0, -1);
            mSubState = 2;
            break;
        case 2:
            if (!mAnimDone) break;
            RunAnim(24, 0, -1);
            mSubState = 3;
            break;
        case 3:
            if (!mAnimDone) break;
            RunAnim(25, 0, -1);
            mSubState = 4;
            break;
        case 4: {
            if (mFrame <= 27 && !mAnimDone) break;
            // The state changes at frame 28 while anim 25 is still playing, and sub-state 5 lets
            // the rest of it run out before state 4.
            mState = 13;
            mSubState = 5;
            CPlayer* pHero = Hero_Get();
            // XennySaidLines is shared, so the line is spoken once among them all. The bit is set
            // after the speech call succeeds; a refused line can be tried again later.
            if (!(XennySaidLines & 0x01) && pHero && pHero->CanBeHit() && WorldServices.mpSpeech &&
                WorldServices.mpSpeech(47, 4, 0))
                XennySaidLines |= 0x01;
            break;
        }
        case 5:
            if (!mAnimDone) break;
            mState = 4;
            mSubState = 0;
            break;
        default: break;
    }
}

void CXenny::StrikePlayer(int32_t damage) {
    CPlayer* pHero = Hero_Get();
    if (!pHero) return;
    const CVector toward = mPos - pHero->mPos;
    CVector unit;
    // Shifting down to whole units keeps the squares small enough for the normalise. The test
    // leaves out a zero vector, which has no direction.
    if (toward.x || toward.y || toward.z) Vec_Normalise(toward >> 12, unit);
    pHero->SpawnHitEffect(pHero->mPos + unit * 50, 0);
    HITINFO hit;
    hit.mFlags = 0x06;
    hit.mKind = 14;
    hit.mDamage = int16_t(damage);
    pHero->Hit(&hit);
}

void CXenny::ThrowPlayer(CPlayer* pHero) {
    // The hero's own update function goes back first, so the hit and the move below act on a hero
    // who is running himself again. Clearing the saved pointer keeps a later throw from restoring
    // a stale one.
    if (mpSavedPlayerHook) pHero->mpUpdateState = mpSavedPlayerHook;
    mpSavedPlayerHook = nullptr;
    HITINFO hit;
    hit.mDamage = 10;
    pHero->Hit(&hit);
    // The state and move are set after Hit, so the throw has the last word over whatever reaction
    // the hit chose.
    pHero->mState = HERO_KNOCKED_DOWN;
    pHero->SetMove(176, 0, -1);
    CVector v;
    Vec_FromAngles(v, 256, mAngles);  // whole units: 20.12 out
    v.y = -16 * U;
    // If the way ahead is blocked, the whole velocity is cut to a quarter; the upward 16 units
    // become 4.
    if (!Clear(pHero->mPos, pHero->mPos + v)) v >>= 2;
    pHero->mVel = v;
    mState = 4;
    mSubState = 0;
}

void CXenny::Wrestle() {
    CPlayer* pHero = Hero_Get();
    if (!pHero) return;
    if (pHero->mAnim == 124 && mAnim != 29) RunAnim(29, 0, -1);
    const bool punching = pHero->mState == HERO_PUNCHING;
    // Changes anim just when the current one has ended. The first punched anim is 46, then 47
    // repeats for as long as he keeps punching; once he stops, anim 27 returns.
    auto punchedAnims = [&] {
        if (!mAnimDone) return;
        if (punching) {
            RunAnim((mAnim == 46 || mAnim == 47) ? 47 : 46, 0, -1);
            mXennyFlags |= XF_PUNCHED;
        } else {
            RunAnim(27, 0, -1);
            mXennyFlags &= ~XF_PUNCHED;
        }
    };
    switch (mSubState) {
        case 0:
            RunAnim(26, 0, -1);
            mCountdown = 180;
            PlayLevelSound(364);
            mSubState = 1;
            break;
        case 1:
            // The 180 counts begin with the pull, so a long pull leaves less time for the hold in
            // sub-state 2.
            CountDown(&mCountdown);
            punchedAnims();
            if (!(mDoneBits & DONE_LEAP)) {
                TurnToward(pHero->mAngles.y, 100);
                break;
            }
            // On arrival the leftover spin is cleared and the yaw copied from the hero, so the
            // hold starts exactly in line with him.
            mSpin = CSVector();
            UseScriptStep(this);
            mAngles.y = pHero->mAngles.y;
            StopAllActions();
            mSubState = 2;
            break;
        case 2: {
            if (CountDown(&mCountdown) != 0) {
                CVector hold;
                int32_t heading = 0;
                if (!pHero->GetHeldBaddyPosition(&hold, &heading)) mBaddyFlags &= ~0x40u;
                punchedAnims();
                break;
            }
            // What he does at the moment the count runs out decides the end: if he is punching, he
            // is seized and thrown; if not, he takes a plain strike.
            if (punching) {
                RunAnim(48, 0, -1);
                mSubState = 10;
            } else {
                RunAnim(49, 0, -1);
                new CAttackNode(this, 20, 2, 8, DONE_STRUCK);
                mSubState = 3;
            }
            break;
        }
        case 3:
            if (!(mDoneBits & DONE_STRUCK)) break;
            StrikePlayer(10);
            mSubState = 4;
            break;
        case 4:
            // During frames 12 to 48 the other parts are shown and the pool is let go; from frame
            // 49 a new one grows. Both calls are repeated each update, and GrowingPool ignores the
            // repeats.
            if (mFrame >= 12 && mFrame <= 48) {
                mFrameFlags |= FF_ALT_PARTS;
                ReleaseSlimePool();
            } else if (mFrame >= 49) {
                GrowingPool(this);
            }
            if (mAnimDone) {
                mState = 4;
                mSubState = 0;
            }
            break;
        case 10:
            // The hero's update function must be saved before it is replaced. In this method each
            // path on from here ends in ThrowPlayer, which gives it back; a new exit has to do the
            // same or he stays under the lent one.
            mpSavedPlayerHook = pHero->mpUpdateState;
            pHero->mpLentState = Xenny_PlayerHeldUpdate;
            pHero->mpUpdateState = &CPlayer::RunLentState;
            mSubState = 11;
            break;
        case 11:
            if (mFrame < 5) break;
            pHero->mpLentState = Xenny_PlayerThrownUpdate;
            pHero->mpUpdateState = &CPlayer::RunLentState;
            mSubState = 12;
            [[fallthrough]];
        case 12: {
            CVector a = mPos, b = mPos;
            Xenny_PartPoint(&a, this, 14);
            Xenny_PartPoint(&b, this, 11);
            mMouth = CVector((a.x >> 1) + (b.x >> 1), (a.y >> 1) + (b.y >> 1), (a.z >> 1) + (b.z >> 1));
            // With the line to the mouth blocked he is not pulled any further, and sub-state 13
            // throws him on the next update from where he is.
            if (!Clear(pHero->mPos, mMouth)) {
                mSubState = 13;
                break;
            }
            mHoldPoint = mMouth;
            // Moves him half the remaining way on each update, so a gap of 160 becomes 80, then
            // 40. Halving before adding avoids overflow here too.
            pHero->mPos = CVector((pHero->mPos.x >> 1) + (mMouth.x >> 1), (pHero->mPos.y >> 1) + (mMouth.y >> 1),
                                  (pHero->mPos.z >> 1) + (mMouth.z >> 1));
            if (mFrame >= 35) ThrowPlayer(pHero);
            break;
        }
        case 13: ThrowPlayer(pHero); break;
        default: break;
    }
}

void CXenny::SplatDeath() {
    // Settles on the ground first, so the puddle made below from mPos and the foot offset lies at
    // the right height.
    FollowGround(1, 100, 600);
    mTargetPriority = 0;
    StopAllActions();
    mItemFlags &= ~ITEMFLAG_TARGETABLE;
    ReleaseSlimePool();
    mBaddyFlags |= 0x1000;
    Xenny_SplattyDeath(this);
    PlayLevelSound(346 + Rand_Int(2));
    if (auto* pPuddle = new CXennyBase(this, mPos + CVector(0, int32_t(mFootOffset) * U, 0), 0, 4096)) pPuddle->mActive = 0;
    if (CPlayer* pHero = Hero_Get()) pHero->PlayFightQuip(XENOFORM);
    // Die comes last, after the splatter, puddle and quip have taken what they need from the body.
    Die(0);
}

void CXenny::BurnToDeath() {
    switch (mSubState) {
        case 0:
            StopAllActions();
            RunAnim(44, 0, -1);
            ReleaseSlimePool();
            new CXennyFireDeath(this);
            PlayLevelSound(343);
            mSubState = 1;
            break;
        case 1:
            if (mAnimDone && mAnim != 45) CycleAnim(45, 1);
            // The body loops anim 45 for as long as XF_FIRE_DEATH is set, so the fire decides when
            // it goes.
            if (mXennyFlags & XF_FIRE_DEATH) break;
            if (CPlayer* pHero = Hero_Get()) pHero->PlayFightQuip(XENOFORM);
            Die(0);
            // Sub-state 2 has no case, so further updates do nothing and neither the quip nor Die
            // is repeated.
            mSubState = 2;
            break;
        default: break;
    }
}
