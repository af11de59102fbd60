// How a reptile man hunts: sight and alerts, the pack's answer to an alert, climb points and the leap
// path, and the states that settle, idle, follow the script path, climb walls and approach the hero.
#include "core/memory/mem.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "enemies/reptile/reptile_internal.h"
#include "hero/hero.h"
#include "world/action.h"
#include "world/base/message.h"
#include "world/trig.h"
#include "world/world_services.h"

namespace {
// Drives the reptile man from noticing the hero to closing in on him. PeriodicChecks runs
// LookForPlayer on staggered frames, and that moves him to approach or throw; AlertOthers sends
// messages to the pack, and RespondToAlert plans a route for one who answers. The state methods
// are stepped through mSubState and wait on bits in mDoneBits that their action nodes raise.
// Movement takes points from mRoute first and from mScriptNode after that. GekmanThrower and
// GekmanAttacker are shared by the pack and limit who may throw or seize.
constexpr uint16_t BANK = 0x8000;
constexpr int32_t MESSAGE_ALERT = 7;
constexpr uint16_t CLIMB_POINT_WORD = 0x470a;

int32_t Abs(int32_t v) { return v < 0 ? -v : v; }
int32_t Ticks() { return int32_t(Gekman_GameTicks()); }
int32_t Frame() { return int32_t(Gekman_UpdateFrameCount()); }

// Without a floor probe installed the answer is no floor, so callers wait, fall or give up the
// move.
bool Floor(const CVector& at, int32_t up, int32_t down, int32_t* pFloor) {
    return WorldServices.mpFloorHeight && WorldServices.mpFloorHeight(at, up, down, pFloor, nullptr);
}
bool Sight(const CVector& a, const CVector& b) {
    return WorldServices.mpLineOfSight && WorldServices.mpLineOfSight(a, b, nullptr, 0) != 0;
}
// Within 50 units of height.
bool Level(const CItem* pA, const CItem* pB) { return Abs(pA->mPos.y - pB->mPos.y) < 0x32000; }
}  // namespace

bool CGekman::AlertedRecently() const { return Ticks() - mAlertTick < GK_ALERT_TICKS; }

void CGekman::PeriodicChecks() {
    const int32_t frame = Frame();
    // Adding mId spreads the looks of the pack over different frames. With mask 15 and id 5 he
    // looks on frames 11, 27 and so on.
    if ((mState == GK_IDLE || mState == GK_FOLLOW) && (mLookMask & (frame + mId)) == 0) LookForPlayer();
    // GK_DECIDE is resolved here: when the look starts no attack, he goes back to following if a
    // route or script node is left, or else to idling.
    if (mState == GK_DECIDE) {
        mThreat = 0;
        if (!LookForPlayer()) {
            mState = (mRouteCount > 0 || mScriptNode > 0) ? GK_FOLLOW : GK_IDLE;
            mSubState = 0;
        }
    }
    if (AlertedRecently() && ((mId + frame) & 0x1f) == 0) {
        AlertOthers();
        CanSeePlayer();
    }
}

// LookForPlayer and StateApproach check that GekmanThrower is null before they call this, so one
// throw does not displace another.
void CGekman::StartThrow() {
    StopAllActions();
    GekmanThrower = this;
    Enter(GK_THROW);
}

// Returns whether the state changed, not whether the hero is visible; a plain sighting can return
// false.
bool CGekman::LookForPlayer() {
    CPlayer* pHero = Hero_Get();
    if (mHealth <= 0 || mClimbing || !pHero || pHero->mHealth <= 0 || pHero->mTranslucent) return false;
    const int32_t state = mState;
    const int32_t d = int32_t(DistanceToPlayer(3));
    // Sets how often the next looks come: every 32 frames beyond 2000 units, every 16 beyond 1000,
    // otherwise every 4.
    mLookMask = d > 2000 ? 31 : d > 1000 ? 15 : 3;
    if (!Sight(mPos, pHero->mPos)) {
        // Clearing the flag makes the walk to the last seen place a single attempt for each loss
        // of sight.
        if (mBaddyFlags & GKB_SEEN) {
            mBaddyFlags &= ~GKB_SEEN;
            if (Vec_ApproxDistance(mPos, mLastSeen) < 1500 && CheckPath(mPos, mLastSeen, nullptr, 55) == 0 &&
                PlanRouteToward(mPos, 0))
                PlanRouteToward(mLastSeen, 0);
        }
        return false;
    }
    int32_t probe = -1;
    // The path check runs at most once a call; -1 marks it as not yet done, and both approach
    // tests share the answer.
    auto clear = [&] {
        if (probe < 0) probe = CheckPath(mPos, pHero->mPos, nullptr, 55);
        return probe == 0;
    };
    bool changed = false;
    // While alerted he approaches without the TargetInReach test that the second case needs.
    if (AlertedRecently() && Level(this, pHero) && d < 1500 && clear()) {
        Enter(GK_APPROACH);
        changed = true;
    }
    bool reach = false;
    if (!changed) {
        reach = TargetInReach(2047, 5000, 1500, 100, pHero) != 0;
        if (reach && Level(this, pHero) && clear()) {
            Enter(GK_APPROACH);
            changed = true;
        }
    }
    if (!changed) {
        if (!GekmanThrower && DistanceToPlayer(2) > 500 && (!GekmanAttacker || GekmanAttacker == this) &&
            AlertedRecently()) {
            StartThrow();
            changed = true;
        } else if (reach) {
            // He has the hero in reach but could neither approach nor throw. Renewing the alert
            // lets a later look use the two branches that need one.
            mAlertTick = Ticks();
        }
    }
    changed = changed || mState != state;
    if (changed) SignalNodeLinks();
    return changed;
}

void CGekman::AlertOthers() {
    for (CItem* p = BaddyList; p; p = p->Next()) {
        if (p == this || p->mType != GEKMAN) continue;
        auto* pOther = static_cast<CGekman*>(p);
        // Skips those still on alert, which keeps the pack from sending each other the same
        // message over and over.
        if (Ticks() - pOther->mAlertTick < GK_ALERT_TICKS) continue;
        if (Vec_ApproxDistanceXZ(mPos, p->mPos) >= 2048) continue;
        if (Abs(p->mPos.y - mPos.y) >= (256 << 12)) continue;
        if (!Sight(p->mPos, mPos)) continue;
        new CMessage(this, pOther, MESSAGE_ALERT, nullptr);
    }
}

void CGekman::RespondToAlert(const CVector& point) {
    if (Vec_ApproxDistance(point, mPos) > 1500 || !PlanRouteToward(mPos, 1500)) return;
    // Aims 100 units short of the point on each axis, on his own side of it. With him at x 500 and
    // the point at 200, q.x is 300.
    CVector q(point.x + (point.x <= mPos.x ? (100 << 12) : -(100 << 12)), mPos.y,
              point.z + (point.z <= mPos.z ? (100 << 12) : -(100 << 12)));
    CPlayer* pHero = Hero_Get();
    bool go = pHero && !pHero->mTranslucent && CheckPath(mPos, pHero->mPos, nullptr, 55) == 0 &&
              PlanRouteToward(pHero->mPos, 1500);
    if (!go) {
        CVector hit = q;
        const int32_t r = CheckPath(mPos, q, &hit, 55);
        if (r == 0) {
            go = PlanRouteToward(q, 1500) != 0;
        } else if (r == 2) {
            q = hit;
            if (Vec_ApproxDistance(q, mPos) < 100) return;
            // Stops at about nine tenths of the way to the wall: 1000 units become 3700000, or 903
            // units. Shifting down before multiplying keeps the product within 32 bits.
            const CVector part = ((q - mPos) >> 12) * 3700 + mPos;
            go = PlanRouteToward(part, 0) != 0;
        }
    }
    if (!go) return;
    StopAllActions();
    Enter(GK_FOLLOW);
    // Backdating by 240 leaves only 60 of the 300 alert ticks.
    mAlertTick = Ticks() - 240;
    mBaddyFlags &= ~GKB_OFF_ROUTE;
    mRequests |= GKM_HURRY;
}

// Returns the index of the free climb point closest to the hero, or 0 for none, which is why the
// scan starts at node 1.
int32_t CGekman::FindClimbPoint() {
    CPlayer* pHero = Hero_Get();
    if (!pHero) return 0;
    const int32_t a = Vec_ApproxDistance(mPos, pHero->mPos);
    if (a < 257) return 0;
    // A point must be more than 256 units closer to the hero than he is. At 1000 units the bar is
    // 744, and each point accepted lowers it to its own distance.
    int32_t bar = a - 256, answer = 0;
    for (int32_t i = 1; i < int32_t(NumTrigNodes); ++i) {
        const SScriptNodeView node = Baddy_ReadNode(i);
        if (node.mKind != NODE_SCRIPTPOINT || !node.mHasPos || node.mScript.size() < 2) continue;
        if ((node.mScript[0] | node.mScript[1] << 8) != CLIMB_POINT_WORD) continue;
        const int32_t own = Vec_ApproxDistance(mPos, node.mPos);
        if (own < 256 || own > 3072) continue;
        const int32_t b = Vec_ApproxDistance(node.mPos, pHero->mPos);
        if (b >= bar) continue;
        bool taken = false;
        // He is in this list himself, so a point within 256 units of him in plan is ruled out even
        // when it is high above.
        for (CItem* p = BaddyList; p && !taken; p = p->Next()) {
            if (p->mType != GEKMAN) continue;
            const auto* pOther = static_cast<const CGekman*>(p);
            if (Vec_ApproxDistanceXZ(p->mPos, node.mPos) < 256) taken = true;
            // A reptile man that is not leaping has no path to look at.
            if (pOther->mpLeapPath && Vec_ApproxDistanceXZ(pOther->mpLeapPath[GK_LEAP_POINTS - 1], node.mPos) < 256)
                taken = true;
        }
        if (taken) continue;
        bar = b;
        answer = i;
    }
    return answer;
}

// The old path is dropped even when no new one can be built, so mpLeapPath is either null or a
// full set of points.
bool CGekman::BuildLeapPath(const CVector& point) {
    int32_t g = 0;
    const bool floor = Floor(point, 0, 512, &g);
    if (mpLeapPath) Mem_Delete(mpLeapPath);
    mpLeapPath = nullptr;
    // Without a floor under the point or room for the path there is no leap.
    if (!floor) return false;
    mpLeapPath = static_cast<CVector*>(Mem_NewAligned(sizeof(CVector) * GK_LEAP_POINTS, 0, 1, 0, 1));
    if (!mpLeapPath) return false;
    const int32_t sx = (point.x - mPos.x) / GK_LEAP_POINTS;
    // The path ends with the feet on the floor found under the point, not at the point's own
    // height.
    const int32_t sy = (g - (int32_t(mFootOffset) << 12) - mPos.y) / GK_LEAP_POINTS;
    const int32_t sz = (point.z - mPos.z) / GK_LEAP_POINTS;
    // The last point is 48 whole steps along, so it reaches the target apart from the division
    // remainder. The sine angle runs from 0 to 2021, just under half a turn, so the arc is highest
    // near i = 24 and almost flat again at the end. It is subtracted because y grows downward.
    for (int32_t i = 0; i < GK_LEAP_POINTS; ++i)
        mpLeapPath[i] = CVector(mPos.x + (i + 1) * sx, mPos.y + (i + 1) * sy - Math_Sin((43 * i) & 0xfff) * 256,
                                mPos.z + (i + 1) * sz);
    mLeapStep = 0;
    return true;
}

bool CGekman::TryLeapToClimbPoint(bool sound) {
    const int32_t node = FindClimbPoint();
    if (node == 0) return false;
    if (!BuildLeapPath(Baddy_ReadNode(node).mPos)) return false;
    // The route and script node are replaced only now, when the leap is certain; a failed try
    // leaves both as they were.
    mRouteCount = 0;
    if (sound) PlaySound(uint16_t(BANK | (134 + Rand_Int(2))));
    mScriptNode = node;
    Enter(GK_LEAP);
    return true;
}

// On a wall the facing is held in mMatrix. This rebuilds an upright yaw from its third column:
// with m[2][2] at 4096 and m[0][2] at 0, ratan2 gives -1024 and the yaw comes out 0. Without the
// flag the angles are already current and stay untouched.
void CGekman::ComeOffWall() {
    if (!(mSuperFlags & SUPERFLAG_OWN_MATRIX)) return;
    mSuperFlags &= uint8_t(~SUPERFLAG_OWN_MATRIX);
    mAngles.x = 0;
    mAngles.z = 0;
    mAngles.y = int16_t((-1024 - ratan2(-mMatrix.m[2][2], -mMatrix.m[0][2])) & 0xfff);
}

// Stands on the floor under the body; a probe that finds nothing where the floor must be leaves the
// height as it is and the body falls.
bool CGekman::StandOnFloorAt(int32_t up, int32_t down, bool mustSucceed) {
    int32_t floor = 0;
    if (!Floor(mPos, up, down, &floor)) {
        if (mustSucceed) Sys_Assert("No ground found?");
        mVel.Clear();
        Enter(GK_FALL);
        return false;
    }
    // The body's origin sits mFootOffset units above the floor: floor 800 and offset 60 give a
    // height of 740.
    mPos.y = floor - (int32_t(mFootOffset) << 12);
    mStandY = mPos.y;
    mGroundY = floor;
    return true;
}

void CGekman::StateSettle() {
    switch (mSubState) {
        case 0: {
            // A climber starts on a wall, so the floor probe is skipped. GKM_CLIMB stays set for
            // StateFollowScript, which starts the climb from it.
            if (mRequests & GKM_CLIMB) {
                if (!RunNextScript()) Sys_Assert("No linked climb node");
                Enter(GK_FOLLOW);
                return;
            }
            const int32_t frame = Frame();
            // Probes on each update for the first 10 frames and then only on every 16th frame.
            // Born on frame 100, he probes up to 110 and next on 112.
            if (frame - mBirthFrame > 10 && (frame & 15) != 0) return;
            int32_t floor = 0;
            if (!Floor(mPos, 300, 300, &floor)) return;
            mPos.y = floor - (int32_t(mFootOffset) << 12);
            mStandY = mPos.y;
            mGroundY = floor;
            FollowGround(1, 100, 600);
            RunAnimFresh(0);
            mSubState = 1;
            return;
        }
        // RunNextScript is called only when no route is waiting, so a route does not use up a
        // script step.
        case 1: Enter(mRouteCount > 0 || RunNextScript() ? GK_FOLLOW : GK_IDLE); return;
        default: Sys_Assert("Unknown sub-state!"); return;
    }
}

void CGekman::StateIdle() {
    switch (mSubState) {
        case 0:
            mCounter = 0;
            StopAllActions();
            if (AlertedRecently()) new CFaceNode(this, Hero_Get(), CVector(), 0, 128, 200);
            mSubState = 1;
            return;
        case 1:
            if (GekmanAnimDone >= 0 && mAnim != 5) RunAnimFresh(5);
            mCounter += mFrames;
            // After more than 120 frames of idling he tries a leap. The counter restarts first, so
            // a failed try waits as long again.
            if (mCounter > 120) {
                mCounter = 0;
                TryLeapToClimbPoint(true);
            }
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}

// Substate 0 picks a target and starts moving, 1 waits for the leap to end, 2 and 3 hold a pause,
// and 16 climbs from node to node on a wall.
void CGekman::StateFollowScript() {
    switch (mSubState) {
        case 0: {
            StopAllActions();
            mBaddyFlags &= ~GKB_SEEN;
            mThreat = 0;
            CVector target;
            // Planned route points come before the script, and they are always taken at the
            // hurried pace without pauses.
            if (mRouteCount > 0) {
                target = mRoute[0];
                mBaddyFlags &= ~GKB_OFF_ROUTE;
                mRequests = (mRequests & ~GKM_PAUSE) | GKM_HURRY;
            } else if (mScriptNode > 0) {
                target = Baddy_ReadNode(mScriptNode).mPos;
                mBaddyFlags |= GKB_OFF_ROUTE;
                ReleaseFlankPost();
            } else {
                Enter(GK_IDLE);
                return;
            }
            SLeapParams leap;
            leap.mTarget = target;
            leap.mFaceRate = 70;
            // Tested before the climb request, so hurrying takes a climber off the wall.
            if (mRequests & GKM_HURRY) {
                if (mClimbing) {
                    ComeOffWall();
                    mClimbing = 0;
                }
                mRequests &= ~GKM_HURRY;
                if (mAnim == 5)
                    RunAnimFresh(7);
                else if (mAnim != 8)
                    RunAnimFresh(8);
                leap.mSpeed = 96;
                leap.mFaceTolerance = 193;
                new CLeapNode(this, leap, GKD_LEAP);
            } else if (mRequests & GKM_CLIMB) {
                // The matrix is filled from the angles once, on the way onto the wall; ComeOffWall
                // does the reverse.
                if (!(mSuperFlags & SUPERFLAG_OWN_MATRIX)) {
                    mSuperFlags |= SUPERFLAG_OWN_MATRIX;
                    Math_AnglesToRotMatrix(mAngles, mMatrix);
                }
                mRequests &= ~GKM_CLIMB;
                mClimbing = 1;
                RunAnimFresh(35);
                DisableShadow();
                mSubState = 16;
                return;
            } else {
                RunAnimFresh(2);
                leap.mSpeed = 56;
                leap.mFaceTolerance = 500;
                new CLeapNode(this, leap, GKD_LEAP);
            }
            mSubState = 1;
            return;
        }
        case 1: {
            if (!(mDoneBits & GKD_LEAP)) return;
            // Cleared here so that the next leap does not look finished as soon as it starts.
            mDoneBits &= ~GKD_LEAP;
            int32_t floor = 0;
            // Looks as far as 64 units below the feet; finding nothing there means he has gone
            // over an edge.
            if (!Floor(mPos, 0, mFootOffset + 64, &floor)) {
                Enter(GK_FALL);
                return;
            }
            mGroundY = floor;
            FollowGround(1, 100, 600);
            // Reaching a route point removes it from the front and leaves the script alone, so the
            // script walk later resumes at the same node.
            if (mRouteCount > 0) {
                for (int32_t i = 1; i < mRouteCount; ++i)
                    mRoute[i - 1] = mRoute[i];
                --mRouteCount;
            } else if (!RunNextScript()) {
                Enter(GK_IDLE);
                return;
            }
            // A true answer means a new state has been entered, and writing mSubState below would
            // start it at the wrong step.
            if (AlertedRecently() && LookForPlayer()) return;
            if (mRequests & GKM_PAUSE) {
                RunAnimFresh(5);
                mWaitCounter = 50;
                mSubState = 2;
            } else {
                mSubState = 0;
            }
            return;
        }
        case 2: mSubState = 3; return;
        case 3:
            // Counts in elapsed frames: a wait of 50 at 2 frames an update ends on the 25th update
            // here.
            if (mFrames >= mWaitCounter) {
                mWaitCounter = 0;
                mSubState = 0;
            } else {
                mWaitCounter -= mFrames;
            }
            return;
        case 16: {
            if (mAnim != 35) RunAnimFresh(35);
            mFrameFlags |= 1;
            mRadius = 0;
            const CVector target = Baddy_ReadNode(mScriptNode).mPos;
            const CVector d = target - mPos;
            // Compares squares to avoid a root. The arrival distance is 16 for each elapsed frame,
            // so a slow update does not make him overshoot the node: 2 frames give 32 squared,
            // 1024.
            if (d.LengthSquared() >= mFrames * mFrames * 256) {
                CVector unit;
                Vec_Normalise(d >> 12, unit);
                mVel = unit * (mWalkScale * 96 / 4096);
                mAccel.Clear();
                return;
            }
            // At a node with a successor, a drop request marks the end and he climbs on. If the
            // successor has no links it is the last one, and he goes over the top at once instead
            // of climbing to it.
            if (RunNextScript()) {
                if (mRequests & GKM_DROP) {
                    mScriptEnd = 1;
                } else if (Baddy_ReadNode(mScriptNode).mLinkCount == 0) {
                    mVel.Clear();
                    RunAnimFresh(36);
                    Enter(GK_CLIMB_OVER);
                }
                return;
            }
            // The script has run out after a drop request, so he lets go of the wall here.
            if (mScriptEnd) {
                mRequests &= ~GKM_DROP;
                RunAnimFresh(37);
                Enter(GK_DROP);
                return;
            }
            ComeOffWall();
            mClimbing = 0;
            mPos = CVector(target.x, target.y - (int32_t(mFootOffset) << 12), target.z);
            mVel.Clear();
            // On failure GK_FALL has already been entered, and going on would overwrite it with
            // GK_IDLE.
            if (!StandOnFloorAt(128, 512, true)) return;
            Enter(GK_IDLE);
            return;
        }
        default: Sys_Assert("Unknown substate!"); return;
    }
}

// Substate 1 picks a target and plans, 2 starts the leap, 3 watches it and 4 handles arrival.
// Substates 20 to 22 face the hero and wait before a throw or a new decision.
void CGekman::StateApproach() {
    CPlayer* pHero = Hero_Get();
    if (!pHero) {
        Enter(GK_DECIDE);
        return;
    }
    const int32_t anim = mAnim;
    ChooseIdleAnim();
    if (mAnim != anim) mAnimSoundFlags = 0;
    const bool translucent = pHero->mTranslucent != 0;
    // Taken before ClaimFlankPost can run, so the close-range seize in substate 3 uses the role
    // held at the start of the update, while the later tests read GekmanAttacker again.
    const bool attacker = GekmanAttacker == this;
    auto nextTo = [&](uint32_t age) { return int32_t(DistanceToPlayer(age)) < 256 && Level(this, pHero); };
    switch (mSubState) {
        case 0:
            StopAllActions();
            mTries = 0;
            if (mThrowTimer > 600) {
                Enter(GK_THROW);
                return;
            }
            mSubState = 1;
            [[fallthrough]];
        case 1: {
            mThreat = GK_THREAT;
            // Comes before the target is chosen because mCloseRole and mFlankPost decide it.
            ClaimFlankPost();
            CVector target = pHero->mPos;
            // Those with a post but not the attacker's role aim at one of eight spots around the
            // hero, 400 units away on the axes and about 424 on the diagonals. Post 1 is 300 units
            // along both x and z.
            if ((mCloseRole & GK_ROLE_POST) && !(mCloseRole & GK_ROLE_ATTACKER)) {
                static constexpr int8_t PX[8] = {0, 3, 4, 3, 0, -3, -4, -3};
                static constexpr int8_t PZ[8] = {4, 3, 0, -3, -4, -3, 0, 3};
                target.x += PX[mFlankPost & 7] * (100 << 12);
                target.z += PZ[mFlankPost & 7] * (100 << 12);
            }
            // Already beside the hero: the attacker seizes him, or idles if he is translucent, and
            // the others stand and face him.
            if (nextTo(2)) {
                if (GekmanAttacker == this)
                    Enter(translucent ? GK_IDLE : GK_SEIZE);
                else
                    mSubState = 20;
                return;
            }
            if (Rand_Int(100) < mClimbChance && TryLeapToClimbPoint(true)) return;
            int32_t floor = 0;
            const bool found = Floor(target, 0, 256, &floor);
            if (found && int32_t(DistanceToPlayer(2)) < 1500) {
                target.y = floor - (int32_t(mFootOffset) << 12);
                // If the first plan fails, a route to his own position is planned and the target
                // is tried once more.
                if (CheckPath(mPos, target, nullptr, 55) == 0 &&
                    (PlanRouteToward(target, 1500) || (PlanRouteToward(mPos, 1500) && PlanRouteToward(target, 1500)))) {
                    mSubState = 2;
                    mAccel.z = 0;
                    mCounter = 0;
                    PlaySound(uint16_t(BANK | (134 + Rand_Int(2))));
                    return;
                }
            }
            // No way through, so the next attempt uses the neighbouring post, with 7 wrapping to
            // 0.
            mFlankPost = uint8_t((mFlankPost + 1) & 7);
            StopAllActions();
            if (!translucent && GekmanAttacker == this && !GekmanThrower && DistanceToPlayer(0) > 650) {
                PlaySound(uint16_t(BANK | (134 + Rand_Int(2))));
                GekmanThrower = this;
                mState = GK_THROW;
            } else {
                mState = found && (mRouteCount > 0 || mScriptNode > 0) ? GK_FOLLOW : GK_IDLE;
            }
            mSubState = 0;
            ReleaseFlankPost();
            return;
        }
        case 2: {
            // The first route point is under 50 units away, so there is nothing worth leaping to.
            if (mRouteCount > 0 && Vec_ApproxDistanceXZ(mRoute[0], mPos) < 50) {
                mSubState = 20;
                return;
            }
            if (mRouteCount <= 0) {
                // No point to leap to: face the hero where it stands.
                Sys_Assert("What, no waypoint in cache?");
                mSubState = 20;
                return;
            }
            SLeapParams leap;
            leap.mTarget = mRoute[0];
            leap.mSpeed = 96;
            leap.mFaceRate = 70;
            leap.mFaceTolerance = 193;
            new CLeapNode(this, leap, GKD_LEAP);
            mRemembered = mPos;
            mSubState = 3;
            return;
        }
        case 3: {
            const int32_t d = int32_t(DistanceToPlayer(0));
            if (attacker && d < 120) {
                MarkActionNodes(true, 0, 0);
                mAccel.Clear();
                Enter(GK_SEIZE);
                return;
            }
            if (mDoneBits & GKD_LEAP) {
                mDoneBits &= ~GKD_LEAP;
                int32_t floor = 0;
                if (!Floor(mPos, 0, mFootOffset + 64, &floor)) {
                    Enter(GK_FALL);
                    return;
                }
                mSubState = 4;
                return;
            }
            ++mCounter;
            const bool tired = mCounter > 6;
            if (tired || d < 384) ClaimFlankPost();
            // The tries go up only when he is both close and tired. At the fifth he throws if he
            // is the attacker; holding the count at 4 lets the next such update qualify again.
            if (d < 800 && tired && ++mTries >= 5) {
                mTries = 4;
                if (!translucent && !GekmanThrower) {
                    if (GekmanAttacker == this) {
                        StartThrow();
                        return;
                    }
                    mCounter = 0;
                }
            }
            // The others reset the counter here on each update, so it builds up only for the
            // attacker.
            if (GekmanAttacker != this) {
                mCounter = 0;
                return;
            }
            if (nextTo(0)) {
                Enter(translucent ? GK_IDLE : GK_SEIZE);
                mCounter = 0;
                return;
            }
            // The hero is now nearer than the route point, so the plan is out of date: with the
            // point at 700 and the hero at 600, 700 exceeds 650. One time in five he may throw
            // instead; otherwise he plans again.
            if (mRouteCount > 0 && Vec_ApproxDistanceXZ(mRoute[0], mPos) > int32_t(DistanceToPlayer(2)) + 50) {
                if (Rand_Int(5) == 0 && !translucent && !GekmanThrower && d > 650) {
                    StartThrow();
                } else {
                    MarkActionNodes(true, 0, 0);
                    mAccel.Clear();
                    mSubState = 1;
                }
                mCounter = 0;
            }
            return;
        }
        case 4:
            if (GekmanAttacker == this && nextTo(0)) {
                StopAllActions();
                Enter(translucent ? GK_IDLE : GK_SEIZE);
            } else {
                mSubState = 20;
            }
            return;
        case 20:
            mThreat = GK_THREAT;
            StopAllActions();
            new CFaceNode(this, pHero, CVector(), GKD_FACE, 128, 200);
            mSubState = 21;
            return;
        case 21:
            if (!(mDoneBits & GKD_FACE)) return;
            mDoneBits &= ~GKD_FACE;
            mCounter = 30 + Rand_Int(30);
            mSubState = 22;
            return;
        case 22:
            // The hero has come close, so the wait is cut short and PeriodicChecks chooses what to
            // do from GK_DECIDE.
            if (int32_t(DistanceToPlayer(3)) < 256) {
                Enter(GK_DECIDE);
                return;
            }
            if (CountDown(&mCounter) > 0) return;
            // A throw needs the thrower's place free and no other attacker. It also needs the hero
            // beyond 650 units or more than 200 units off in height, where walking up to him is of
            // little use.
            if (!translucent && !GekmanThrower && (!GekmanAttacker || GekmanAttacker == this) &&
                (DistanceToPlayer(2) > 650 || Abs(pHero->mPos.y - mStandY - (4 << 12)) > (200 << 12)))
                StartThrow();
            else
                Enter(GK_DECIDE);
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}
