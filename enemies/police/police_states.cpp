// The states an officer runs while it is free to act: the start on the floor, idling, walking its
// script, noticing the hero, the chase to the attack or a flanking post, the baton strike, shooting and
// lowering the gun, the search, looking around and the banter.
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "effects/bit.h"
#include "enemies/police/police_internal.h"
#include "hero/hero.h"
#include "world/action.h"
#include "world/world_services.h"

namespace {
constexpr uint16_t BANK = 0x8000;  // ids of the level's sound bank
constexpr int32_t U = 4096;        // one whole unit, 20.12
constexpr uint32_t LEAP_DONE = 0x01;
constexpr uint32_t FACE_DONE = 0x02;
constexpr int32_t MAX_CHASE_STEPS = 5;
constexpr int32_t SHOOT_LIMIT = 120;  // frames
}  // namespace

// The floor is looked for on each of the first 11 frames after birth and then on frames divisible
// by 16: born at frame 100, the officer tries from 100 to 110, then at 112 and 128. Until a floor
// is found it stays in substate 0.
void CCop::StartUp() {
    if (mSubState == 0) {
        const uint32_t frame = Cop_UpdateFrameCount();
        if (int32_t(frame) - mBirthFrame >= 11 && (frame & 15) != 0) return;
        int32_t floor = 0;
        if (!WorldServices.mpFloorHeight(mPos, 300, 300, &floor, nullptr)) return;
        mPos.y = floor - (int32_t(mFootOffset) << 12);
        mStandY = mPos.y;
        mGroundY = floor;
        FollowGround(1, 100, 600);
        CycleAnim(mMotionAnims[4], 1);
        mSubState = 1;
        return;
    }
    if (mRouteCount == 0 && !RunNextScript())
        SetState(1);
    else
        SetState(2);
}

// Runs in a ring: idle start, idle loop, break, standing, and back to 0. An officer already in the
// idle loop skips the start animation, and substate 1 lets it through without waiting for an end
// that a loop would not reach.
void CCop::Idle() {
    switch (mSubState) {
        case 0:
            StopAllActions();
            mItemFlags |= ITEMFLAG_TARGETABLE;
            if (mAnim != Engaged().mIdleLoopAnim) RunAnim(Engaged().mIdleStartAnim, 0, -1);
            mSubState = 1;
            break;
        case 1:
            if (mAnimDone || mAnim == Engaged().mIdleLoopAnim) {
                CycleAnim(Engaged().mIdleLoopAnim, 1);
                mCounter = 20 + Rand_Int(30);
                mSubState = 2;
            }
            break;
        case 2:
            if (CountDown(&mCounter) == 0) {
                RunAnim(Engaged().mIdleBreakAnim, 0, -1);
                mSubState = 3;
            }
            break;
        case 3:
            if (mAnimDone) {
                CycleAnim(mMotionAnims[4], 1);
                mCounter = 20 + Rand_Int(30);
                mSubState = 4;
            }
            break;
        case 4:
            if (CountDown(&mCounter) == 0) mSubState = 0;
            break;
        default: Sys_Assert("Unknown substate!"); break;
    }
}

// Walks one leg at a time to the first route point, or to the script node's position if there is
// no route. A node without a position gives a goal where the officer stands. Following a route
// means hurrying, and the request is cleared as it is used, so it has to be made again for the
// next leg.
void CCop::Walk() {
    switch (mSubState) {
        case 0: {
            StopAllActions();
            mItemFlags |= ITEMFLAG_TARGETABLE;
            mBaddyFlags &= ~BADDYFLAG_PATH_CLEAR;
            mDangerLevel = 0;
            CVector goal = mPos;
            if (mRouteCount > 0) {
                goal = mRoute[0];
                mBaddyFlags &= ~BADDYFLAG_NO_ROUTE;
                mRequests = (mRequests | REQUEST_HURRY) & ~REQUEST_LOOK_ABOUT;
            } else {
                mBaddyFlags |= BADDYFLAG_NO_ROUTE;
                if (const SScriptNodeView node = Baddy_ReadNode(mScriptNode); node.mHasPos) goal = node.mPos;
                GiveUpCloseRole();
            }
            SLeapParams leap;
            leap.mTarget = goal;
            leap.mFaceRate = 70;
            if (mRequests & REQUEST_HURRY) {
                SetAnimMode(COP_MODE_CHASE, 0);
                leap.mSpeed = Engaged().mHurrySpeed;
                leap.mFaceTolerance = 193;
                mRequests &= ~REQUEST_HURRY;
            } else {
                SetAnimMode(COP_MODE_PATROL, 1);
                leap.mSpeed = Engaged().mPatrolSpeed;
                leap.mFaceTolerance = 500;
            }
            new CLeapNode(this, leap, LEAP_DONE);
            mSubState = 1;
            break;
        }
        case 1:
            ChooseIdleAnim();
            if (!(mDoneBits & LEAP_DONE)) break;
            // State 24 is the walk Search sends the officer on; if it is still alert on arrival it
            // goes to 23 instead of taking up its script.
            if (mState == 24 && mAlertTimer) {
                SetState(23);
                break;
            }
            mState = 2;
            if (mRouteCount > 0) {
                // The point just reached is taken off the front and the others move up, which
                // keeps the next goal at mRoute[0].
                for (int32_t i = 1; i < mRouteCount; ++i)
                    mRoute[i - 1] = mRoute[i];
                --mRouteCount;
            } else if (!RunNextScript()) {
                SetState(1);
                break;
            }
            if (mAlertTimer && Decide()) break;
            if (mRequests & REQUEST_LOOK_ABOUT) {
                RunAnim(IsSwat() ? 3 + Rand_Int(4) : 12, 0, -1);
                mSubState = 2;
            } else {
                mSubState = 0;
            }
            break;
        case 2:
            if (mAnimDone) {
                CycleAnim(Engaged().mIdleLoopAnim, 1);
                mCounter = 50;
                mSubState = 3;
            }
            break;
        case 3:
            if (CountDown(&mCounter) != 0) break;
            if (IsSwat()) {
                mSubState = 0;
            } else {
                RunAnim(7, 0, -1);
                mSubState = 4;
            }
            break;
        case 4:
            if (mAnimDone) mSubState = 0;
            break;
        default: Sys_Assert("Unknown substate!"); break;
    }
}

void CCop::Notice() {
    if (mSubState != 0) return;
    mDangerLevel = 0;
    StopAllActions();
    PlaySound(uint16_t(BANK | (14 + Rand_Int(3))));
    CPlayer* pHero = Hero_Get();
    if (pHero && HeroHeightGap(*pHero) < 100 && CanSeePlayer()) {
        const int32_t distance = int32_t(DistanceToPlayer(2));
        // With a visible hero at 1200 units and the shooter's place free, the officer shoots; at
        // 500 it chases. From 2000 units, while there is a shooter or while the hero carries
        // something, it chases too. A translucent hero sends it to state 1.
        if (pHero->mTranslucent || Shooter() || distance >= 2000 || pHero->GetCarried())
            SetState(pHero->mTranslucent ? 1 : 4);
        else if (distance <= 650 && HeroHeightGap(*pHero) <= 100)
            SetState(4);
        else
            StartShooting();
        return;
    }
    if (!Decide()) SetState(2);
}

// ---- The chase ----

void CCop::ChasePlayer() {
    // A step that moves the chase on runs the next one in the same frame.
    for (int32_t depth = 0; depth < MAX_CHASE_STEPS && mState == 4; ++depth)
        if (!ChaseStep()) break;
}

// Returns true when the chase is still on and its substate has changed, which is ChasePlayer's
// sign to run another step. In outline, 1 picks a goal, 2 and 3 go there, 4 handles arrival, and
// 20 to 22 stand facing the hero until the next decision.
bool CCop::ChaseStep() {
    CPlayer* pHero = Hero_Get();
    if (!pHero) return false;
    const SEngagedRow& row = Engaged();
    const int32_t sub = mSubState;
    const bool translucent = pHero->mTranslucent != 0;
    const bool carried = pHero->GetCarried() != nullptr;
    auto strikeReach = [&](int32_t distance) { return distance < row.mStrikeRange && HeroHeightGap(*pHero) < 50; };
    switch (sub) {
        case 0:
            StopAllActions();
            mItemFlags |= ITEMFLAG_TARGETABLE;
            // Counts delay during the chase; StruggleInWeb uses the same field for web segments,
            // so it must be cleared first.
            mWrapSeen = 0;
            mSubState = 1;
            break;
        case 1: {
            mDangerLevel = Engaged().mEngagedDanger;
            if (SetAnimMode(COP_MODE_CHASE, 1)) {
                mSubState = 5;
                break;
            }
            ClaimFlankPost();
            CVector goal = pHero->mPos;
            // A flanker heads for its post, the attacker may stop short of the hero, and otherwise
            // the goal is the hero's own position.
            if (mCloseRole == COP_ROLE_FLANK)
                goal += FlankOffset(mFlankPost);
            else if (row.mAttackShort && Attacker() == this)
                goal = ShortOfHero(*pHero, row.mAttackShort);
            if (strikeReach(int32_t(DistanceToPlayer(2)))) {
                // Within reach the attacker goes on to state 5, or to 1 if the hero is
                // translucent, and the others wait their turn in substate 20.
                if (Attacker() == this)
                    SetState(translucent ? 1 : 5);
                else
                    mSubState = 20;
                break;
            }
            CVector block;
            int32_t path = CheckPath(mPos, goal, &block, 55);
            // Whatever blocks one side of the way close to the hero is near enough to fight from.
            if (path == 2 && row.mGoalToBlock && Vec_DistanceXZ(block, pHero->mPos) < row.mStrikeRange) {
                goal = block;
                path = 0;
            }
            if (path == 0 && RouteTo(goal)) {
                mSpin = CSVector();
                mLocalVel.Clear();
                mSubState = 2;
                break;
            }
            // With no way to the goal, the next of the 8 posts is set up for another attempt;
            // after 7 the mask returns to 0.
            mFlankPost = uint8_t((mFlankPost + 1) & 7);
            StopAllActions();
            const bool attacker = Attacker() == this;
            GiveUpCloseRole();
            const int32_t distance = int32_t(DistanceToPlayer(2));
            if (!translucent && attacker && !Shooter() && !carried && distance > 650 && distance < 1500)
                StartShooting();
            else
                SetState(1);
            break;
        }
        case 5:
            if (mAnimDone) mSubState = 1;
            break;
        case 2: {
            if (mRouteCount <= 0) Sys_Assert("What, no waypoint in cache?");
            SLeapParams leap;
            leap.mTarget = mRoute[0];
            leap.mSpeed = row.mHurrySpeed;
            leap.mFaceRate = 70;
            leap.mFaceTolerance = 193;
            new CLeapNode(this, leap, LEAP_DONE);
            mChaseSteps = 0;
            mSubState = 3;
            break;
        }
        case 3: {
            if (Attacker() == this && int32_t(DistanceToPlayer(0)) < row.mStrikeRange) {
                StopAllActions();
                SetState(5);
                break;
            }
            ChooseIdleAnim();
            if (mDoneBits & LEAP_DONE) {
                mSubState = 4;
                break;
            }
            mChaseSteps += mFrames;
            const int32_t distance = int32_t(DistanceToPlayer(2));
            if (mChaseSteps < 7 && distance >= row.mCloseRange) break;
            ClaimFlankPost();
            if (distance < 800 && mChaseSteps > 7) {
                // Adds the frames by which a decision came late: with 2 frames a call the count
                // goes 2, 4, 6, 8 and adds 1. After six such decisions near the hero the total
                // passes 5, and the officer shoots if there is no shooter yet and the hero is
                // neither translucent nor carrying something.
                mWrapSeen += mChaseSteps - 7;
                if (mWrapSeen > 5) {
                    mWrapSeen = 5;
                    if (!translucent && !Shooter() && !carried) {
                        StartShooting();
                        break;
                    }
                }
            }
            if (Attacker() == this) {
                if (strikeReach(distance)) {
                    SetState(translucent ? 1 : 5);
                    break;
                }
                // The hero being more than 50 units nearer than the waypoint means the route is
                // out of date, so substate 1 plans a new one. Beyond 650 units there is a chance
                // of shooting instead.
                if (distance + 50 < Vec_ApproxDistanceXZ(mPos, mRoute[0])) {
                    if (!translucent && !carried && !Shooter() && distance > 650 && Rand_Int(5) == 0) {
                        StartShooting();
                        break;
                    }
                    mSubState = 1;
                }
            }
            mChaseSteps = 0;
            break;
        }
        case 4:
            if (Attacker() == this && strikeReach(int32_t(DistanceToPlayer(2)))) {
                StopAllActions();
                RunAnim(mMotionAnims[4], 0, -1);
                SetState(5);
            } else {
                CycleAnim(mMotionAnims[4], 1);
                mSubState = 20;
            }
            break;
        case 20:
            mDangerLevel = Engaged().mEngagedDanger;
            StopAllActions();
            CycleAnim(mMotionAnims[4], 1);
            new CFaceNode(this, pHero, pHero->mPos, FACE_DONE, 100, 200);
            mSubState = 21;
            break;
        case 21:
            mFrameFlags |= FRAMEFLAG_MAY_STRIKE;
            if (mDoneBits & FACE_DONE) {
                mCounter = 30;
                mSubState = 22;
            }
            break;
        case 22: {
            mFrameFlags |= FRAMEFLAG_MAY_STRIKE;
            if (CountDown(&mCounter) != 0) break;
            const int32_t distance = int32_t(DistanceToPlayer(2));
            // The distance limits are those of Notice, but here a hero within 650 units and more
            // than 100 above or below is shot at, since strikeReach needs a height gap under 50.
            if (translucent || Shooter() || distance >= 2000 || carried)
                mSubState = 1;
            else if (distance > 650)
                StartShooting();
            else if (HeroHeightGap(*pHero) <= 100)
                mSubState = 1;
            else
                StartShooting();
            break;
        }
        default: Sys_Assert("Unknown substate!"); return false;
    }
    return mState == 4 && mSubState != sub;
}

// Gives the point the stated number of units from the hero on the officer's side, with height left
// out of the direction. An offset of 3.5 units would be cut to 3 by a shift of 12; a shift of 8
// keeps it as 56 sixteenths.
CVector CCop::ShortOfHero(const CPlayer& hero, int32_t units) const {
    // A close hero keeps four more bits of the offset, so the direction stays true.
    const int32_t shift = Vec_DistanceXZ(mPos, hero.mPos) <= 100 ? 8 : 12;
    const CVector offset = CVector(hero.mPos.x - mPos.x, 0, hero.mPos.z - mPos.z) >> shift;
    // Standing on him there is no line to step back along.
    if (offset.x == 0 && offset.z == 0) return hero.mPos;
    CVector direction;
    Vec_Normalise(offset, direction);
    return hero.mPos - direction * units;
}

// ---- The baton ----

void CCop::Strike() {
    CPlayer* pHero = Hero_Get();
    const SEngagedRow& row = Engaged();
    switch (mSubState) {
        case 0:
            mDangerLevel = Engaged().mEngagedDanger;
            StopAllActions();
            SetAnimMode(COP_MODE_CLOSE, 1);
            mItemFlags |= ITEMFLAG_TARGETABLE;
            mSubState = 1;
            break;
        case 1:
            if (pHero && pHero->mHealth > 0) {
                new CFaceNode(this, pHero, pHero->mPos, FACE_DONE, 100, 0);
                mCounter = 120;
                mSubState = 2;
            } else {
                SetState(28);
            }
            break;
        case 2:
            if (CountDown(&mCounter) == 0) {
                StopAllActions();
                SetState(4);
                break;
            }
            if (mAnimDone) CycleAnim(mMotionAnims[1], 1);
            if (mDoneBits & FACE_DONE) {
                MarkActionNodes(false, 0x100, 0);
                mSpin = CSVector();
                StartBlow();
                mSubState = 3;
            }
            break;
        case 3:
            if (!mAnimDone) break;
            CycleAnim(mMotionAnims[4], 1);
            if (!StepBack()) mSubState = 4;
            break;
        case 4:
            if (pHero && int32_t(DistanceToPlayer(2)) < row.mStrikeRange && HeroHeightGap(*pHero) < 50)
                mSubState = 1;
            else
                SetState(28);
            break;
        case 6:
            // Half the remaining way on each of three calls: of 80 units it covers 40, 60 and then
            // 70, so it ends near the spot, not on it.
            mPos += (mStepSpot - mPos) / 2;
            if (--mCounter <= 0) mSubState = 4;
            break;
        default: Sys_Assert("Unknown substate!"); break;
    }
}

void CCop::StartBlow() {
    RunAnim(30, 0, -1);
    new CAttackNode(this, 6, 0x8e, 6, 0);
    PlaySound(32788);
}

// Moves along the line from the hero, scaling the present offset by how far the officer is inside
// mStepBackReach. With a reach of 100, a scale of 64 and a distance of 60, k is 40 * 64 = 2560,
// and an offset of 60 units gives a step of 60 * 2560 / 4096 = 37.5. The product is formed in 64
// bits, as the offset already carries 12 fraction bits. On 0 nothing has changed, and Strike goes
// on without the step.
int32_t CCop::StepBack() {
    const CPlayer* pHero = Hero_Get();
    if (!pHero) return 0;
    const SEngagedRow& row = Engaged();
    const int32_t distance = int32_t(DistanceToPlayer(2));
    if (distance >= row.mStepBackRange) return 0;
    const int64_t k = int64_t(row.mStepBackReach - distance) * row.mStepBackScale;
    const CVector off(mPos.x - pHero->mPos.x, 0, mPos.z - pHero->mPos.z);
    const CVector spot = mPos + CVector(int32_t((off.x * k) >> 12), 0, int32_t((off.z * k) >> 12));
    if (CheckPath(mPos, spot, nullptr, 55) != 0 || !RouteTo(spot)) return 0;
    mStepSpot = spot;
    mCounter = 3;
    mSubState = 6;
    return 1;
}

// ---- The gun ----

void CCop::Shoot() {
    CPlayer* pHero = Hero_Get();
    if (!pHero) return;
    if (mState == 10) {
        if (mSubState == 0) {
            RunAnim(Engaged().mLowerGunAnim, 0, -1);
            mSubState = 1;
        } else if (mSubState == 1) {
            if (mAnimDone) SetState(28);
        } else {
            Sys_Assert("Unknown substate!");
        }
        return;
    }
    const bool carried = pHero->GetCarried() != nullptr;
    switch (mSubState) {
        case 0:
            mAlertTimer = AlertFrames();
            mDangerLevel = Engaged().mEngagedDanger;
            StopAllActions();
            if (SetAnimMode(COP_MODE_CHASE, 1)) {
                mSubState = 6;
                break;
            }
            mNodeFlags &= ~Engaged().mShotBits;
            new CStateWaitNode(this, 12);
            new CStateWaitNode(this, 17);
            new CFaceNode(this, pHero, pHero->mPos, FACE_DONE, 130, 4);
            CycleAnim(Engaged().mAimAnim, 1);
            mCounter = SHOOT_LIMIT;
            mSubState = 1;
            break;
        case 6:
            if (mAnimDone) mSubState = 0;
            break;
        case 1:
            if (CountDown(&mCounter) == 0) {
                StopAllActions();
                SetState(4);
                break;
            }
            if (pHero->mHealth <= 0 || carried) {
                SetState(10);
                break;
            }
            // The result is ignored while aiming; damage to the hero is dealt in substate 4.
            FireGun();
            if (mDoneBits & FACE_DONE) {
                // Taken once, when the turn is complete; a hero who jumps later does not change it
                // here.
                mAimHeight = pHero->mPos.y;
                mCounter = 15;
                mBursts = 1 + Rand_Int(3);
                mSubState = 2;
            }
            break;
        case 2: {
            if (pHero->mHealth <= 0 || carried) {
                SetState(10);
                break;
            }
            FireGun();
            const int32_t before = mCounter;
            CountDown(&mCounter);
            // Tests for passing 7, not for equality, so a countdown that goes from 8 to 6 still
            // gives the sound, and gives it once.
            if (before > 7 && mCounter <= 7) PlaySound(32797, Engaged().mReadySoundArg);
            if (mCounter <= 1) {
                RunAnim(Engaged().mRaiseGunAnim, 0, -1);
                mSubState = 3;
            }
            break;
        }
        case 3:
            if (mAnimDone) {
                RunAnim(Engaged().mFiringAnim, 0, -1);
                mSubState = 4;
            }
            break;
        case 4: {
            if (carried) {
                SetState(10);
                break;
            }
            const int32_t distance = int32_t(DistanceToPlayer(2));
            const bool near = distance <= 650 && HeroHeightGap(*pHero) <= 100;
            if (mAnimDone) {
                --mBursts;
                // Bursts go on until the count runs out or sight of the hero is lost. SWAT
                // officers also stop here when he is near, while the others look for that below,
                // on one frame in four.
                if (mBursts <= 0 || !CanSeePlayer() || (IsSwat() && distance < 650 && HeroHeightGap(*pHero) <= 100)) {
                    mSubState = 5;
                    break;
                }
                mNodeFlags &= ~Engaged().mShotBits;
                RunAnim(Engaged().mFiringAnim, 0, -1);
            }
            if (FireGun()) {
                HITINFO hit;
                hit.mFlags = 0x04;
                hit.mDamage = int16_t(mShotDamage);
                pHero->Hit(&hit);
                if (pHero->mHealth <= 0) KilledPlayer();
            }
            if (!IsSwat() && (Cop_UpdateFrameCount() & 3) == 0 && near) mSubState = 5;
            break;
        }
        case 5:
            delete mpShotLine;
            // Cleared after the delete, so a later pass cannot delete the line twice.
            mpShotLine = nullptr;
            PlaySound(uint16_t(BANK | (30 + Rand_Int(2))));
            SetState(10);
            break;
        default: Sys_Assert("Unknown substate!"); break;
    }
}

// ---- Search, looking around, banter ----

void CCop::Search() {
    switch (mSubState) {
        case 0:
            StopAllActions();
            CycleAnim(mMotionAnims[4], 1);
            mId = uint8_t(Rand_Int(64));
            mCounter = 0;
            mSubState = 1;
            break;
        case 1: {
            const CPlayer* pHero = Hero_Get();
            const CVector centre = mCounter < 64 && pHero ? pHero->mPos : mPos;
            CVector spot;
            OffsetByDirection(centre, 100 * U, mId, spot);
            ++mId;
            ++mCounter;
            if (CheckPath(mPos, spot, nullptr, 55) == 0 && RouteTo(spot)) {
                SetState(24);
                break;
            }
            if (mCounter >= 128) {
                mAlertTimer = 0;
                SetState(2);
            }
            break;
        }
        default: Sys_Assert("Unknown substate!"); break;
    }
}

// Makes as many turns as mCounter was given, going through 1, 5 and 6 for each, and then ends the
// alert.
void CCop::LookAround() {
    switch (mSubState) {
        case 0:
            mCounter = 2 + Rand_Int(3);
            mSubState = 1;
            break;
        case 1:
            StopAllActions();
            if (mCounter > 0) {
                --mCounter;
                mSubState = 5;
            } else {
                mAlertTimer = 0;
                SetState(28);
            }
            break;
        case 5: {
            const int32_t turn = 1000 + Rand_Int(1000);
            // A full circle is 4096 and the mask below wraps both ways: 500 - 1200 = -700 becomes
            // 3396.
            const int32_t yaw = Rand_Int(2) ? mAngles.y + turn : mAngles.y - turn;
            new CFaceNode(this, yaw & 0xfff, FACE_DONE, 80, 200);
            mSubState = 6;
            break;
        }
        case 6:
            ChooseIdleAnim();
            if (mDoneBits & FACE_DONE) mSubState = 1;
            break;
        default: Sys_Assert("Unknown substate!"); break;
    }
}

void CCop::Banter() {
    switch (mSubState) {
        case 0:
            RunAnim(2, 0, -1);
            PlaySound(32782);
            // The partner is held by handle and may be gone; the line is then spoken without a
            // turn. The animation alone ends the state, so a missing partner cannot hold it up.
            if (auto* pPartner = static_cast<CItem*>(Mem_GetHandlePtr(mhBanterPartner)))
                new CFaceNode(this, pPartner, pPartner->mPos, FACE_DONE, 70, 200);
            mSubState = 1;
            break;
        case 1:
            if (mAnimDone) SetState(28);
            break;
        default: Sys_Assert("Unknown substate!"); break;
    }
}
