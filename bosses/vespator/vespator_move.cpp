// The tailed boss's choice of target (the civilian, his hiding prop or a decoy, the hero), its probes,
// detours, wandering, side hops and long leaps, and its states of movement: the start, the intro, the
// seek and the chase, the walk and the route through the rooms with its broken walls, the go-to-node,
// the taunts, the gloat, the stagger, the knock-back and the repositioning.
#include <cstdlib>

#include "bosses/vespator/vespator.h"
#include "bosses/vespator/vespator_internal.h"
#include "core/math/matrix.h"
#include "core/modules/module.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "effects/bit.h"
#include "enemies/enemies.h"
#include "hero/hero.h"
#include "world/action.h"
#include "world/base/object_types.h"
#include "world/coll.h"
#include "world/trig.h"
#include "world/world_services.h"

namespace {
// Positions are fixed-point with 4096 to the unit, while the distance functions used below give
// whole units. A plain number such as 550 is therefore compared with a distance, but must be
// multiplied by U before it meets a coordinate.
constexpr int32_t U = 4096;

// Without a line-of-sight service every point counts as seen, so the choices below still work.
bool Sight(const CVector& a, const CVector& b) {
    return !WorldServices.mpLineOfSight || WorldServices.mpLineOfSight(a, b, nullptr, 0) != 0;
}

// A square test: 190 units along either axis alone is enough, and height is ignored.
bool FarInXorZ(const CVector& a, const CVector& b) {
    return std::abs(b.x - a.x) >= 190 * U || std::abs(b.z - a.z) >= 190 * U;
}

// The module receives the address of a one-entry array that holds the civilian's pointer, and the
// array lives only for the length of the call. No civilian gives 0. ChooseTarget goes for him on
// 1, looks for a prop on 2 and turns to the hero on anything else.
int32_t GrimsbyStatus(CGrimsby* pCivilian) {
    if (!pCivilian) return 0;
    CGrimsby* record[1] = {pCivilian};
    return int32_t(Module_Call("orvil", 1, reinterpret_cast<intptr_t>(record), 0));
}
}  // namespace

// Adds or takes off a single turn, so the input must be no more than one turn out. With limit
// 2048, 3000 becomes -1096, while 2048 itself stays as it is.
int32_t Vespator_Wrap(int32_t angle, int32_t limit) {
    if (angle < -limit) angle += 4096;
    if (angle > limit) angle -= 4096;
    return angle;
}

// ---- Probes ----

int32_t CVespator::CheckPath(const CVector& from, const CVector& to, CVector* pHit, int32_t depth) {
    Civilian();
    // Both ends are set to one height, 20 units above the boss's feet since y grows downward, so
    // the probe runs level and the heights of the points passed in do not matter.
    const int32_t y = mPos.y + (int32_t(mFootOffset) - 20) * U;
    CVector a = from, b = to;
    a.y = y;
    b.y = y;
    CVector hit;
    const int32_t r = CBaddy::CheckPath(a, b, &hit, depth);
    // The point is copied whatever the result, but the callers in these states use it only when
    // the result is 2, where the path was stopped at that point. A result of 0 is a clear path.
    if (pHit) *pHit = hit;
    return r;
}

// A path that is stopped within 550 units of the point still counts, since that is the range at
// which the seek and the chase start the tail attack. A prop that blocks the way to itself is thus
// still reachable.
bool CVespator::Reachable(const CVector& point) {
    CVector hit;
    const int32_t r = CheckPath(mPos, point, &hit);
    return r == 0 || (r == 2 && Vec_ApproxDistanceXZ(hit, point) < 550);
}

// ---- Targets ----

void CVespator::ChooseTarget() {
    CPlayer* pHero = Hero_Get();
    // Without a hero the mode is still the hero's but the handle is empty, so Target() has to be
    // checked before use.
    auto toHero = [&] {
        mTargetMode = VESPATOR_TARGET_HERO;
        mhTarget = pHero ? Mem_MakeHandle(pHero) : SMemHandle{nullptr, 0};
    };
    // While the aggression count runs, the hero stays the target and the state is left alone. Past
    // this point the function may change the state too, so a caller that goes on afterwards must
    // look at mState or mTargetMode again, or set a state of its own.
    if (mHeroAggroFrames != 0) {
        toHero();
        return;
    }
    if (!Target()) toHero();
    CGrimsby* pCivilian = Civilian();
    const int32_t status = GrimsbyStatus(pCivilian);
    if (status == 1) {
        mTargetMode = VESPATOR_TARGET_CIVILIAN;
        mhTarget = Mem_MakeHandle(pCivilian);
        SetState(VESPATOR_SEEK);
        return;
    }
    if (status == 2) {
        if (ChooseHidingProp()) {
            SetState(VESPATOR_TAUNT);
            return;
        }
        // A chase of the hero that is already running is left to go on and is not entered afresh.
        if (mState == VESPATOR_CHASE && mTargetMode == VESPATOR_TARGET_HERO) return;
        toHero();
        SetState(VESPATOR_CHASE);
        return;
    }
    // Raises the hold on the hero to at least 180 without cutting a longer one, so the calls that
    // follow do not switch target straight away.
    if (mHeroAggroFrames < 180) mHeroAggroFrames = 180;
    toHero();
    if (mState != VESPATOR_CHASE) SetState(VESPATOR_CHASE);
}

int32_t CVespator::ChooseHidingProp() {
    CGrimsby* pCivilian = Civilian();
    if (!pCivilian) return 0;
    auto* pHiding = static_cast<CItem*>(Mem_GetHandlePtr(pCivilian->mhHidingPlace));
    if (!pHiding) return 0;
    mTargetMode = VESPATOR_TARGET_PROP;
    // The real prop is awkward when it is within 190 units on both axes, out of sight or out of
    // reach. A decoy is then looked for whatever the flag or the dice say.
    const bool awkward = !FarInXorZ(mPos, pHiding->mPos) || !Sight(mPos, pHiding->mPos) || !Reachable(pHiding->mPos);
    // With VSPFLAG_DECOY clear there is an even chance of a decoy. Once one has been picked the
    // flag stays set here, so the next choice is the real prop unless that is awkward.
    const bool decoy = (!(mReactFlags & VSPFLAG_DECOY) && Rand_Int(2) == 0) || awkward;
    if (decoy) {
        CItem* found[4] = {};
        int32_t count = 0;
        // Takes the first four props in the list that are far enough, seen and reachable, leaving
        // out the real one. If there are none, the code below settles for the real prop, even an
        // awkward one.
        for (CItem* p = EnvironmentalObjectList; p && count < 4; p = p->Next()) {
            if (p->mType != MANIPOB || p == pHiding) continue;
            if (!FarInXorZ(mPos, p->mPos) || !Sight(mPos, p->mPos) || !Reachable(p->mPos)) continue;
            found[count++] = p;
        }
        if (count > 0) {
            CItem* pDecoy = found[Rand_Int(count)];
            mhTarget = Mem_MakeHandle(pDecoy);
            // The taunt faces the midpoint between the decoy and the real hiding prop: with x at
            // 1000 and 3000 it looks towards 2000.
            mFacePoint = pDecoy->mPos + ((pHiding->mPos - pDecoy->mPos) >> 1);
            mReactFlags = (mReactFlags & ~VSPFLAG_HIDING_PROP) | VSPFLAG_DECOY;
            return 1;
        }
    }
    mFacePoint = pHiding->mPos;
    mhTarget = Mem_MakeHandle(pHiding);
    mReactFlags |= VSPFLAG_HIDING_PROP;
    return 1;
}

// Moves the boss first and then tests the line he covered, undoing the move on a hit. Returns 0
// when the way was clear, 1 when blocked, and 2 when a prop was hit and the tail attack has
// already been set, so the caller must not set another state after a 2.
int32_t CVespator::CheckAhead(int32_t motion) {
    const CVector from = mPos;
    ApplyMotion(motion != 0);
    CVector d = (mPos - from) >> 10;
    CVector ahead;
    // The line reaches half a radius beyond the new position, so a wall is met before his centre
    // gets to it. A step that shifts down to zero has no direction to normalise, and the line then
    // ends at the new position.
    if (d.x != 0 || d.y != 0 || d.z != 0) {
        CVector u;
        Vec_Normalise(d, u);
        ahead = u * (mRadius / 2);
    }
    SLineCheck line{};
    const int32_t y = (int32_t(mFootOffset) - 10) * U;
    line.mStart = from;
    line.mStart.y += y;
    line.mEnd = mPos + ahead;
    line.mEnd.y = mPos.y + y;
    Coll_InitLine(&line);
    // The collision flag is global, so its old value is put back right after the check to keep
    // other callers' checks unchanged.
    const int32_t saved = CollIncludeBit21Faces;
    if (mBaddyFlags & BADDYFLAG_BIT21_FACES) CollIncludeBit21Faces = 1;
    const int32_t hit = WorldServices.mpCheckLine ? WorldServices.mpCheckLine(&line, 1) : 0;
    CollIncludeBit21Faces = saved;
    if (!hit) return 0;
    mPos = from;
    if (line.mpHitItem && line.mpHitItem->mType == MANIPOB) {
        StopAllActions();
        mhTarget = Mem_MakeHandle(line.mpHitItem);
        mTargetMode = VESPATOR_TARGET_PROP;
        SetState(VESPATOR_TAIL_ATTACK);
        return 2;
    }
    // Blocked on the way to the hero, he drops the hold, so the next ChooseTarget may consider the
    // civilian again.
    if (mTargetMode == VESPATOR_TARGET_HERO) mHeroAggroFrames = 0;
    return 1;
}

// Tries one point per call. Method 0 takes points 360 units from the target, moving on through
// mBaddyByte; method 1 takes points 525 units from the boss at 200 * mCounter, so a count of 5
// gives angle 1000 and 21 wraps to 104. With method 1 the caller must advance mCounter, or the
// same point is tried again.
int32_t CVespator::FindDetour(const CVector& target, int32_t method) {
    CVector c;
    if (method == 0) {
        OffsetByDirection(target, 360 * U, mBaddyByte, c);
        ++mBaddyByte;
    } else {
        const int32_t a = (200 * mCounter) & 4095;
        c = mPos + CVector((Math_Cos(a) * 525), 0, (Math_Sin(a) * 525));
    }
    CVector hit;
    const int32_t r = CheckPath(mPos, c, &hit);
    if (r == 2)
        c = hit;
    else if (r != 0)
        return 0;
    // The first leg may have been cut short at the hit point, so the second is probed from where
    // he would really stop. It has to be clear or end within 549 units of the target.
    const int32_t back = CheckPath(c, target, &hit);
    if (back != 0 && (back != 2 || Vec_ApproxDistance(hit, target) > 549)) return 0;
    c.y = mStandY;
    // Waypoints are read at mRoute[mRouteCount] and the count runs down to 0, so a single waypoint
    // goes in slot 1 and slot 0 is not used.
    mRoute[1] = c;
    mRouteCount = 1;
    SetState(VESPATOR_WALK);
    return 1;
}

// Tries one point 525 units away, at an angle that moves on by 200 per call. A point that would
// overlap the civilian is refused, and so is a blocked path that leaves 100 units or less to walk.
// On refusal the state stays as it is and the caller tries again on a later update.
void CVespator::Wander() {
    const int32_t a = mCounter++;
    const int32_t angle = (200 * (a + 1)) & 4095;
    CVector c = mPos + CVector(Math_Cos(angle) * 525, 0, Math_Sin(angle) * 525);
    if (CGrimsby* pCivilian = Civilian())
        if (Vec_ApproxDistanceXZ(c, pCivilian->mPos) < int32_t(pCivilian->mRadius) + mRadius) return;
    CVector hit;
    switch (CheckPath(mPos, c, &hit, 55)) {
        case 0: break;
        case 2:
            if (Vec_Distance(hit, mPos) <= 100) return;
            c = hit;
            break;
        default: return;
    }
    c.y = mStandY;
    // The walk is entered only with the waypoint it walks to.
    mRoute[1] = c;
    mRouteCount = 1;
    SetState(VESPATOR_WALK);
}

// ---- Leaps ----

int32_t CVespator::ChooseLeap() {
    const int32_t d = Vec_ApproxDistanceXZ(mPos, mLeapTarget);
    CSVector angles;
    Math_AnglesToPoint(angles, mPos, mLeapTarget);
    // The bearing of the target relative to the facing, from -2047 to 2048.
    const int32_t r = Vespator_Wrap(((angles.y - mAngles.y) & 4095), 2048);
    int32_t row = 0;
    // Picks the leap whose own angle is nearest to the bearing: -900 is 124 from the first row's
    // -1024 and takes that hop, while 300 is nearest to 0 and takes the long forward leap. On a
    // tie the earlier row stays.
    for (int32_t i = 1; i < 3; ++i)
        if (std::abs(r - VespatorLeaps[i].mAngle) < std::abs(r - VespatorLeaps[row].mAngle)) row = i;
    mLeapKind = row;
    const SVespatorLeap& leap = VespatorLeaps[row];
    // Too near for this leap: 0 tells StateWalk to walk the leg instead.
    if (d <= leap.mShortest) return 0;
    if (d > leap.mLongest) {
        CVector dir = (mLeapTarget - mPos) >> 12;
        dir.y = 0;
        CVector u;
        Vec_Normalise(dir, u);
        mLeapTarget = mPos + u * leap.mLongest;
        mLeapTarget.y = mStandY;
        mReactFlags |= VSPFLAG_LEAP_SHORTENED;
    } else {
        mReactFlags &= ~VSPFLAG_LEAP_SHORTENED;
    }
    StopAllActions();
    // Turns by just what the leap's own angle leaves over, at about 100 per frame and at least one
    // frame: a bearing of 300 with the forward leap turns 300 in 3 frames. The node's done bit 2
    // is what RunLeap waits for in substate 666.
    const int32_t turn = r - leap.mAngle;
    const int32_t frames = std::abs(turn) / 100 > 1 ? std::abs(turn) / 100 : 1;
    new CTurnNode(this, turn, frames, 2);
    mSubState = 666;
    return 1;
}

int32_t CVespator::LeapToward(const CVector& target) {
    const int32_t d = Vec_ApproxDistanceXZ(mPos, target);
    // The landing is kept 550 units short of the target, so a target nearer than 1100 would leave
    // a leap of less than 550.
    if (d < 1100) return 0;
    CVector hit;
    const int32_t r = CheckPath(mPos, target, &hit);
    if (r != 0 && (r != 2 || Vec_ApproxDistanceXZ(hit, target) >= 550)) return 0;
    CVector dir = (target - mPos) >> 12;
    dir.y = 0;
    CVector u;
    Vec_Normalise(dir, u);
    const int32_t length = Vec_Distance(mPos, target) < 2000 ? Vec_Distance(mPos, target) : 2000;
    mLeapTarget = mPos + u * length;
    const int32_t e = Vec_ApproxDistanceXZ(mLeapTarget, target);
    // Pulls the landing back to 550 units from the target. For a target 1500 away the length is
    // 1500 and he lands at 950; for 2300 the length is capped at 2000, 300 remain, and he lands at
    // 1750; for 3000 the full 2000 stands.
    if (e < 550) mLeapTarget = mLeapTarget - u * (550 - e);
    mSubState = 666;
    mLeapStart = mPos;
    StopAllActions();
    new CFaceNode(this, nullptr, mLeapTarget + u * length, 2, 50, 56);
    mLeapKind = 2;
    return 1;
}

// Runs a leap set up by ChooseLeap or LeapToward: 666 waits for the turn, 667 flies and 668 waits
// for the animation to end. It returns 1 only at that end and leaves mSubState at 668, so the
// caller has to move it on.
int32_t CVespator::RunLeap() {
    const SVespatorLeap& leap = VespatorLeaps[mLeapKind < 0 || mLeapKind > 2 ? 2 : mLeapKind];
    switch (mSubState) {
        case 666:
            ChooseIdleAnim();
            if (TakeDone(2)) {
                StopAllActions();
                RunOnce(leap.mAnim);
                mLeapStart = mPos;
                Sound(191);
                mSubState = 667;
            }
            return 0;
        case 667: {
            const int32_t f = mFrame;
            if (f > leap.mFirst && f < leap.mLast) {
                // mStep is the part of the way covered per frame, in 4096ths: 8 frames of 512 make
                // exactly 4096, but 18 frames of 227 make 4086, so the landing below sets the
                // exact target. The shift comes before the products because 2000 units in fixed
                // point times 4086 would overflow 32 bits.
                mPos.x = mLeapStart.x + (f - leap.mFirst) * ((mLeapTarget.x - mLeapStart.x) >> 12) * leap.mStep;
                mPos.z = mLeapStart.z + (f - leap.mFirst) * ((mLeapTarget.z - mLeapStart.z) >> 12) * leap.mStep;
            } else if (f >= leap.mLast) {
                Sound(192);
                mPos = mLeapTarget;
                mSubState = 668;
            }
            return 0;
        }
        case 668: return mAnimDone ? 1 : 0;
        default: Sys_Assert("Unknown substate!"); return 0;
    }
}

// ---- States ----

void CVespator::StateStart() {
    switch (mSubState) {
        case 0: {
            mSpeechLockFrames = 800;
            int32_t floor = 0;
            // Tried again on each update until a floor is found; until then he is given no
            // standing height and does not go on to the intro. With y growing downward, mStandY
            // lies above the floor by the foot offset.
            if (WorldServices.mpFloorHeight && WorldServices.mpFloorHeight(mPos, 300, 300, &floor, nullptr)) {
                mGroundY = floor;
                mStandY = floor - int32_t(mFootOffset) * U;
                mPos.y = mStandY;
                CycleAnim(0, 1);
                mSubState = 1;
            }
            return;
        }
        case 1:
            // Called for the target it picks: the state it may set is replaced by the intro on the
            // next line.
            ChooseTarget();
            SetState(VESPATOR_INTRO);
            mGloatFrames = 500;
            return;
        default: Sys_Assert("Unknown sub-state!"); return;
    }
}

void CVespator::StateIntro() {
    CPlayer* pHero = Hero_Get();
    // The intro belongs to the hero's cut-scene. When that is over, or there is no hero, he goes
    // to the seek from whichever substate he is in.
    if (!pHero || !pHero->mInCutScene) {
        SetState(VESPATOR_SEEK);
        return;
    }
    switch (mSubState) {
        case 0: {
            CGrimsby* pCivilian = Civilian();
            if (!pCivilian) {
                SetState(VESPATOR_SEEK);
                return;
            }
            mhTarget = Mem_MakeHandle(pCivilian);
            Face(pCivilian, pCivilian->mPos, 50, 170);
            mSubState = 1;
            return;
        }
        case 1:
            if (TakeDone(2)) {
                mCounter = 600;
                mSubState = 2;
            }
            return;
        case 2:
            // Counts down by mFrames and not by one per update, so it can step past 0; hence the
            // test for 0 or less.
            mCounter -= mFrames;
            if (mCounter <= 0) SetState(VESPATOR_SEEK);
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}

void CVespator::StateSeek() {
    CItem* pTarget = Target();
    if (mTargetMode == VESPATOR_TARGET_NONE || !pTarget) {
        ChooseTarget();
        return;
    }
    CPlayer* pHero = Hero_Get();
    // Checked ahead of the substates, so a crawling hero in sight draws the beam even in the
    // middle of a search for a detour.
    if (mTargetMode == VESPATOR_TARGET_HERO && pHero && pHero->mCrawling && Sight(mPos, pHero->mPos)) {
        SetState(VESPATOR_BEAM);
        return;
    }
    switch (mSubState) {
        case 0:
            StopAllActions();
            // Range comes first: a target within 550 units is struck at once, and only a farther
            // one has to be seen and reachable to be chased. Otherwise the search for a way round
            // begins.
            if (Vec_ApproxDistanceXZ(mPos, pTarget->mPos) < 550) {
                SetState(VESPATOR_TAIL_ATTACK);
            } else if (FarInXorZ(mPos, pTarget->mPos) && Sight(mPos, pTarget->mPos) && Reachable(pTarget->mPos)) {
                SetState(VESPATOR_CHASE);
            } else {
                CycleAnim(0, 1);
                mCounter = 0;
                mSubState = 1;
            }
            return;
        case 1:
            if (mTargetMode == VESPATOR_TARGET_HERO && CheckPath(mPos, pTarget->mPos, nullptr) == 0) {
                SetState(VESPATOR_CHASE);
                return;
            }
            // The search widens in stages, one try per update: 17 points round the target, then 23
            // round himself with counts 18 to 40, which at 200 each is a little more than a full
            // turn, and after that wandering. A point that works sets the walk and ends the
            // search.
            if (mCounter++ <= 16)
                FindDetour(pTarget->mPos, 0);
            else
                mSubState = 2;
            return;
        case 2:
            FindDetour(pTarget->mPos, 1);
            if (++mCounter > 40) mSubState = 3;
            return;
        case 3: Wander(); return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}

void CVespator::StateChase(CItem* pTarget) {
    // Substates from 666 up are a leap in progress, which is not broken off because the civilian
    // has hidden.
    if (mTargetMode == VESPATOR_TARGET_CIVILIAN && mSubState < 666) {
        CGrimsby* pCivilian = Civilian();
        if (pCivilian && (pCivilian->mNodeFlags & GRIMSBY_HIDDEN)) {
            ChooseTarget();
            if (mTargetMode != VESPATOR_TARGET_CIVILIAN) return;
        }
    } else if (mTargetMode == VESPATOR_TARGET_HERO) {
        CPlayer* pHero = Hero_Get();
        if (pHero && pHero->mCrawling && Sight(mPos, pHero->mPos)) {
            SetState(VESPATOR_BEAM);
            return;
        }
    }
    // Read again because ChooseTarget above may have changed the handle, which would leave the
    // argument pointing at the old target.
    pTarget = Target();
    if (!pTarget) {
        StopAllActions();
        SetState(VESPATOR_SEEK);
        return;
    }
    const CVector t = pTarget->mPos;
    // Returns false when the chase is over for this update. On a 2 CheckAhead has already set the
    // tail attack, so the seek is set only on a 1.
    auto ahead = [&]() {
        const int32_t r = CheckAhead(0);
        if (r == 2) return false;
        if (r == 1) {
            StopAllActions();
            SetState(VESPATOR_SEEK);
            return false;
        }
        return true;
    };
    switch (mSubState) {
        case 0:
            StopAllActions();
            Face(pTarget, t, 50, 170);
            mCounter = 0;
            mSubState = 1;
            return;
        case 1:
            ApplyMotion(false);
            if (Vec_ApproxDistanceXZ(mPos, t) < 550) {
                StopAllActions();
                SetState(VESPATOR_TAIL_ATTACK);
                return;
            }
            ChooseIdleAnim();
            if (TakeDone(2)) {
                mReactFlags &= ~VSPFLAG_MISSED;
                new CAccelNode(this, 15, -100, 0);
                CycleAnim(2, 1);
                mSubState = 2;
            }
            return;
        case 2: {
            const uint32_t frame = WorldServices.mpFrameCount ? *WorldServices.mpFrameCount : 0;
            // The leap probes the path, so it is tried only when the frame count is a multiple of
            // 4. With no frame counter the count reads 0 and it is tried on each update.
            if ((frame & 3) == 0 && LeapToward(t)) return;
            if (!ahead()) return;
            // In range he brakes first: the second acceleration node reports on done bit 8, and
            // substate 3 keeps moving and probing until it does.
            if (Vec_ApproxDistanceXZ(mPos, t) < 550) {
                new CAccelNode(this, 160, 0, 8);
                mSubState = 3;
            }
            if (pTarget == Hero_Get() && mHeroAggroFrames == 0) ChooseTarget();
            return;
        }
        case 3:
            if (!ahead()) return;
            if (TakeDone(8)) SetState(VESPATOR_TAIL_ATTACK);
            return;
        case 666:
        case 667:
        case 668:
            // After landing the chase starts over, facing the target and measuring the distance
            // anew.
            if (RunLeap()) mSubState = 0;
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}

// Serves both the plain walk and the route, which differ in what WalkArrived does. Substate 0
// starts a leg, 1 walks it, 2 handles an arrival by leap, 5 to 8 break through a wall, and 666 to
// 668 are a leap.
void CVespator::StateWalk() {
    switch (mSubState) {
        case 0: {
            mTargetLock = 0;
            // The range check guards the array index. With no waypoint left he heads for the
            // script node, or for where he stands if there is none.
            if (mRouteCount > 0 && mRouteCount < MAX_BADDY_ROUTE) {
                mBaddyFlags &= ~VSP_BADDYFLAG_NO_WAYPOINT;
                mLeapTarget = mRoute[mRouteCount];
                mLeapTarget.y = mStandY;
            } else {
                mRouteCount = 0;
                mBaddyFlags |= VSP_BADDYFLAG_NO_WAYPOINT;
                CVector p = mPos;
                if (mScriptNode >= 0) Trig_GetPosition(&p, uint16_t(mScriptNode));
                mLeapTarget = p;
            }
            // After two leaps without a finished walk the next leg is walked; mLeapCount goes back
            // to 0 when a walk arrives.
            if (mLeapCount < 2 && ChooseLeap()) {
                ++mLeapCount;
                return;
            }
            SLeapParams params;
            params.mTarget = mLeapTarget;
            params.mSpeed = 100;
            params.mFaceRate = 55;
            params.mFaceTolerance = 500;
            new CLeapNode(this, params, 1);
            mSubState = 1;
            return;
        }
        case 1:
            ChooseIdleAnim();
            // On a plain walk after the civilian he keeps looking for a better target, but not on
            // a route or while repositioning. ChooseTarget may end the walk, so mState is tested
            // before the done bit is taken.
            if (mTargetMode == VESPATOR_TARGET_CIVILIAN && !(mReactFlags & VSPFLAG_FACE_HERO) &&
                mState == VESPATOR_WALK) {
                ChooseTarget();
                if (mState != VESPATOR_WALK) return;
            }
            if (!TakeDone(1)) return;
            mLeapCount = 0;
            WalkArrived();
            return;
        case 2: WalkArrived(); return;
        case 5: {
            const SScriptNodeView node = Baddy_ReadNode(mScriptNode);
            if (node.mLinkCount == 0) {
                Sys_Printf("no link to next room from node %d\n", int(mScriptNode));
                Sys_Assert("No link through wall to next room!");
                return;
            }
            // The next node's number is in bytes 2 and 3 of the links, low byte first. He turns
            // towards that node before he strikes the wall.
            const uint16_t next = uint16_t(node.mpLinks[2] | node.mpLinks[3] << 8);
            CVector p = mPos;
            Trig_GetPosition(&p, next);
            Face(nullptr, p, 50, 56);
            mSubState = 6;
            return;
        }
        case 6:
            ChooseIdleAnim();
            if (!TakeDone(2)) return;
            RunScriptAtNode();
            RunOnce(25);
            if (!RunNextScript()) Sys_Assert("No link through wall into next room!");
            mSubState = 7;
            return;
        case 7:
            // The wall falls at frame 28 of the strike, and substate 8 lets the animation finish
            // before the next leg starts.
            if (mFrame >= 28) {
                // A wall whose checksum could not be read is left standing.
                if (mWallChecksum) Effects_RuinEnvItem(mWallChecksum);
                mSubState = 8;
            }
            return;
        case 8:
            if (mAnimDone) {
                mSubState = 0;
                mReactFlags = (mReactFlags & ~VSPFLAG_ROUTE_REQUEST) | VSPFLAG_ROUTE_ON;
            }
            return;
        case 666:
        case 667: RunLeap(); return;
        case 668:
            if (RunLeap()) mSubState = (mReactFlags & VSPFLAG_FACE_HERO) ? 0 : 2;
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}

// The checksum of a break-wall point: the word 0x2138 after its angles, then the 32-bit checksum aligned to
// 4, both read within the node's own record. 0 when the node is no break-wall point or lacks them.
static uint32_t BreakWallChecksum(int32_t nodeIndex) {
    if (!WorldServices.mpNodeData || nodeIndex < 0) return 0;
    const std::span<const uint8_t> data = WorldServices.mpNodeData(nodeIndex);
    const SScriptNodeView node = Baddy_ReadNode(nodeIndex);
    if (data.size() < 4 || node.mKind != NODE_IDSCRIPTPOINT || !node.mScript.data()) return 0;
    if (int16_t(data[2] | data[3] << 8) != 5) return 0;
    size_t at = size_t(node.mScript.data() - data.data());
    // The bounds test comes first in the condition, so the two bytes are not read when they lie
    // past the end of the record.
    if (at + 2 > data.size() || (data[at] | data[at + 1] << 8) != 0x2138) {
        Sys_Assert("No checksum in ID_BREAK_WALL type scriptpoint!");
        return 0;
    }
    // Skips the 2-byte word and rounds up to a multiple of 4 from the start of the record: a
    // script at 12 or at 14 puts the checksum at 16.
    at = (at + 2 + 3) & ~size_t(3);
    if (at + 4 > data.size()) {
        Sys_Assert("No checksum in ID_BREAK_WALL type scriptpoint!");
        return 0;
    }
    return uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 | uint32_t(data[at + 3]) << 24;
}

// A count of 0 on entry means he has reached the script node itself; otherwise he has reached a
// waypoint, which is counted off. On a route each waypoint just starts the next leg, and after the
// last one that leg leads to the node.
void CVespator::WalkArrived() {
    if (mRouteCount == 0) {
        if (mState == VESPATOR_ROUTE) {
            const SScriptNodeView node = Baddy_ReadNode(mScriptNode);
            if (node.mKind == NODE_IDSCRIPTPOINT) {
                const std::span<const uint8_t> data =
                    WorldServices.mpNodeData ? WorldServices.mpNodeData(mScriptNode) : std::span<const uint8_t>();
                // At a break-wall node he goes to the wall substates before the node's script is
                // run; substate 6 runs it once he has turned.
                if (data.size() >= 4 && int16_t(data[2] | data[3] << 8) == 5) {
                    mWallChecksum = BreakWallChecksum(mScriptNode);
                    mSubState = 5;
                    return;
                }
            }
        }
        RunScriptAtNode();
    } else {
        --mRouteCount;
        if (mState == VESPATOR_ROUTE) {
            mSubState = 0;
            return;
        }
    }
    if (mRouteCount == 0) {
        if (mState == VESPATOR_ROUTE) {
            if (RunNextScript()) {
                mSubState = 0;
                return;
            }
            // The route has ended; its request flag would send the boss round it again.
            mReactFlags &= ~(VSPFLAG_ROUTE_ON | VSPFLAG_DECOY | VSPFLAG_ROUTE_REQUEST);
            // ChooseTarget is wanted for its target here and in the plain walk below; the state it
            // may set is replaced straight afterwards.
            ChooseTarget();
            SetState(VESPATOR_TAUNT_HERE);
            return;
        }
        ChooseTarget();
        SetState(VESPATOR_SEEK);
    }
    mSubState = 0;
    // Comes last so that a walk begun by StateReposition ends in a taunt at the hero and not in
    // the seek set just above.
    if (mReactFlags & VSPFLAG_FACE_HERO) {
        mReactFlags &= ~VSPFLAG_FACE_HERO;
        if (CPlayer* pHero = Hero_Get()) mFacePoint = pHero->mPos;
        SetState(VESPATOR_TAUNT);
    }
}

void CVespator::StateGoToNode() {
    CVector p = mPos;
    if (mScriptNode >= 0) Trig_GetPosition(&p, uint16_t(mScriptNode));
    p.y = mStandY;
    switch (mSubState) {
        case 0: {
            StopAllActions();
            CVector hit;
            const int32_t r = CheckPath(mPos, p, &hit);
            // A path that is stopped within 200 units of the node is good enough to start the
            // route.
            if (r == 0 || (r == 2 && Vec_ApproxDistanceXZ(hit, p) <= 200)) {
                SetState(VESPATOR_ROUTE);
                return;
            }
            CycleAnim(0, 1);
            mCounter = 0;
            mSubState = 1;
            return;
        }
        case 1:
            if (mCounter++ <= 64) {
                // FindDetour sets the plain walk when it succeeds. Replacing that with the route
                // keeps its one waypoint, and from there he goes on to the node.
                if (FindDetour(p, 1)) SetState(VESPATOR_ROUTE);
                return;
            }
            // After 65 tries he stops searching. A waypoint at his own position makes a leg of no
            // length, after which the route heads for the node without a path check here.
            mRouteCount = 1;
            mRoute[1] = mPos;
            SetState(VESPATOR_ROUTE);
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}

void CVespator::StateTaunt() {
    switch (mSubState) {
        case 0:
            StopAllActions();
            // The taunt on the spot skips the turn, so it needs no mFacePoint.
            if (mState == VESPATOR_TAUNT_HERE) {
                mSubState = 2;
                return;
            }
            Face(nullptr, mFacePoint, 50, 56);
            mSubState = 1;
            return;
        case 1:
            ChooseIdleAnim();
            if (TakeDone(2)) mSubState = 2;
            return;
        case 2:
            RunOnce(15);
            // He speaks in three taunts out of four, and not while mSpeechLockFrames is running;
            // StateStart sets that to 800.
            if (Rand_Int(4) != 0 && mSpeechLockFrames == 0) Taunt(this, 13, 10, &mLastTaunt);
            mSubState = 3;
            return;
        case 3:
            if (mAnimDone) SetState(VESPATOR_SEEK);
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}

void CVespator::StateGloat() {
    switch (mSubState) {
        case 0:
            if (!(mReactFlags & VSPFLAG_CIVILIAN_KILLED)) Sound(167);
            mSubState = 1;
            [[fallthrough]];
        case 1:
            StopAllActions();
            mCounter = 0;
            RunOnce(14);
            mSubState = 2;
            return;
        case 2:
            if (mAnimDone) {
                CycleAnim(0, 1);
                RunAnim(mAnim, mFrame, -1);
                mSubState = 3;
            }
            return;
        case 3:
            if (!mAnimDone) return;
            // Looked at only when an animation has ended, so the gloat can last a little beyond
            // mGloatFrames but is not cut in mid-movement.
            if (mGloatFrames != 0) {
                RunOnce(0);
            } else {
                ChooseTarget();
                SetState(VESPATOR_SEEK);
            }
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}

void CVespator::StateStagger() {
    switch (mSubState) {
        case 0: {
            mTargetLock = 0;
            if (CPlayer* pHero = Hero_Get()) new CFaceNode(this, pHero, pHero->mPos, 2, 80, 200);
            // The stagger lasts 40, 30, 21 or 21 by difficulty.
            mCountdown = Utils_PickByDifficulty(40, 30, 21, 21);
            // The knock-back plays the same animation 10 and then hands over to this state, so it
            // is left running and not started again.
            if (mAnim != 10) RunOnce(10);
            mSubState = 4;
            return;
        }
        case 4:
            if (CountDown(&mCountdown) == 0) SetState(VESPATOR_SEEK);
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}

void CVespator::StateKnockBack() {
    switch (mSubState) {
        case 0:
            RunOnce(10);
            mSubState = 1;
            [[fallthrough]];
        case 1: {
            const CVector before = mPos;
            ApplyMotion(true);
            if (CGrimsby* pCivilian = Civilian())
                if (Vec_ApproxDistanceXZ(mPos, pCivilian->mPos) < int32_t(pCivilian->mRadius) + mRadius) {
                    mPos = before;
                    mCounter = 0;
                }
            if (mCounter == 0) {
                // The velocity is cleared so that the push does not carry on into the stagger.
                mVel = CVector();
                SetState(VESPATOR_STAGGER);
            }
            return;
        }
        default: Sys_Assert("Unknown sub-state!"); return;
    }
}

void CVespator::StateReposition() {
    if (mAnimDone) CycleAnim(0, 1);
    switch (mSubState) {
        case 0: {
            mCounter = 0;
            mSubState = 1;
            CVector d = (mRepositionTarget - mRepositionOrigin) >> 10;
            d.y = 0;
            CVector u;
            if (d.x != 0 || d.z != 0) Vec_Normalise(d, u);
            // One step is 100 units along the line from the origin to the target, and the side
            // vector is at right angles to it, his radius plus 40 long. If the two points
            // coincide, both are zero.
            mRepositionStep = CVector(u.x, 0, u.z) * 100;
            mRepositionSide = CVector(u.z, 0, -u.x) * (mRadius + 40);
            [[fallthrough]];
        }
        case 1: {
            // The side flips on each try, so each pair of counts tests the same distance on both
            // sides of the line.
            mRepositionSide = CVector() - mRepositionSide;
            const CVector c =
                mRepositionTarget - mRepositionStep * 4 + mRepositionStep * (mCounter / 2 - 4) + mRepositionSide;
            if (CheckPath(mPos, c, nullptr) != 0) {
                if (++mCounter > 23) {
                    mCounter = 0;
                    mSubState = 2;
                }
                return;
            }
            mRoute[1] = c;
            mRoute[1].y = mPos.y;
            mRouteCount = 1;
            SetState(VESPATOR_WALK);
            // Makes WalkArrived finish this walk with a taunt at the hero, and keeps StateWalk
            // from choosing a new target on the way.
            mReactFlags |= VSPFLAG_FACE_HERO;
            return;
        }
        case 2: Wander(); return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}
