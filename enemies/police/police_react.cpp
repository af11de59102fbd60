// How an officer reacts to the hero: the stagger, the knock-back slide that bowls colleagues over, the
// reel-in and throw of the yank web, the trap web, the web line, the grab and the drop, and death.
#include "core/memory/mem.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "enemies/police/police_internal.h"
#include "hero/hero.h"
#include "hero/web.h"
#include "world/action.h"
#include "world/base/message.h"

namespace {
constexpr uint16_t BANK = 0x8000;  // ids of the level's sound bank
constexpr int32_t U = 4096;        // one whole unit, 20.12
constexpr int32_t WIDTH = 55;      // the body's path width
constexpr int32_t MESSAGE_CALL_FOR_HELP = 7;
constexpr int32_t THROW_POINTS = 8;
constexpr int32_t SMOTHER_SEGMENTS = 80;

constexpr uint32_t BADDYFLAG_ON_LINE = 0x08;
constexpr uint32_t BADDYFLAG_FALL_BACK = 0x10;
constexpr uint32_t BADDYFLAG_DEAD = 0x1000;
constexpr uint32_t BADDYFLAG_DEAD2 = 0x40000;
constexpr uint32_t BADDYFLAG_NO_PULSE = 0x4000;
constexpr uint32_t NODEFLAG_SECOND_THROW = 0x04;
constexpr uint32_t NODEFLAG_APEX = 0x20;
constexpr uint32_t NODEFLAG_WRAPPED = 0x80;
constexpr uint32_t NODEFLAG_PATH_CLEAR = 0x0100;
constexpr uint32_t NODEFLAG_STOPPED_SIDE = 0x0400;

int32_t Abs(int32_t v) { return v < 0 ? -v : v; }
// The hit kinds after which the body goes down rather than stands.
bool FallingKind(int32_t kind, bool withBowl) {
    return kind == 1 || kind == 2 || kind == 6 || kind == 23 || (withBowl && kind == 25);
}
}  // namespace

void CCop::Halt() {
    StopAllActions();
    mVel.Clear();
}

// Y grows downwards, so subtracting raises the point. A foot offset of 100 starts the path test 80
// units above mPos, which is 80 << 12 = 327680.
CVector CCop::PathStart() const { return CVector(mPos.x, mPos.y - ((int32_t(mFootOffset) - 20) << 12), mPos.z); }

// A motion cut short by meeting somebody can still have frames left in mCounter, and then lands
// without a sound.
void CCop::Land() {
    if (mCounter == 0) PlaySound((mNodeFlags & NODEFLAG_STOPPED_SIDE) ? 0x802f : 0x802e);
}

// Returns true when it has changed the state, and the caller must then stop working on the old
// one. A family with mFalls acts at the end of a motion alone and goes to state 22. The others
// ignore both arguments: they are tested on each call, put back on mFramePos and sent to
// COP_DYING. A caller therefore has to store mFramePos before it moves the body, as Slide, Pulled
// and Thrown do.
bool CCop::EdgeRule(bool ended, int32_t drop) {
    if (Family().mFalls) {
        if (!ended || CheckGroundBelow(200, drop * U) == 0) return false;
        SetState(22);
        return true;
    }
    if (CheckGroundBelow(200, 380 * U) == 0) return false;
    mVel.Clear();
    mPos = mFramePos;
    FollowGround(1, 100, 600);
    SetState(COP_DYING);
    return true;
}

CCop* CCop::Bowled() {
    CItem* p = FindTarget(0, 1);
    auto* pCop = dynamic_cast<CCop*>(p);
    return pCop && (pCop->mType == Family().mTypes[0] || pCop->mType == Family().mTypes[1]) ? pCop : nullptr;
}

void CCop::CallIdleColleague() {
    CBaddy* pNear = FindNearestBaddy(Family().mTypes[0], 0);
    if (!pNear) pNear = FindNearestBaddy(Family().mTypes[1], 0);
    if (auto* pColleague = dynamic_cast<CCop*>(pNear); pColleague && pColleague->mAlertTimer == 0)
        new CMessage(this, pColleague, MESSAGE_CALL_FOR_HELP, nullptr);
}

int32_t CCop::StaggerAnim() const {
    const uint8_t* pSide = React().mStagger;
    return (mNodeFlags & NODEFLAG_SIDE_A) ? pSide[0] : (mNodeFlags & NODEFLAG_SIDE_B) ? pSide[1] : pSide[2];
}

int32_t CCop::FallAnim() const {
    return (mBaddyFlags & BADDYFLAG_FALL_BACK) ? React().mFallBackward : React().mFallForward;
}

// ---- The operations that start a reaction ----

int32_t CCop::Yank(CItem*, const CVector& velocity, void* pThrowPoints) {
    mBaddyFlags &= ~BADDYFLAG_ON_LINE;
    if (pThrowPoints) {
        if (mpThrowPoints) Mem_Delete(mpThrowPoints);
        mpThrowPoints = pThrowPoints;
        SetState(16);
        return 1;
    }
    const int32_t r = StartPull(velocity, 0, 80);
    if (r == 0) return 0;
    // Read after StartPull, which may have set the health to 0. At 50 or less the fall direction
    // is settled here: backwards if the pull runs its full length, forwards if a wall cuts it
    // short.
    if (mHealth <= 50) {
        if (r == 1)
            mBaddyFlags |= BADDYFLAG_FALL_BACK;
        else
            mBaddyFlags &= ~BADDYFLAG_FALL_BACK;
    }
    SetState(14);
    mNodeFlags |= Family().mPulledBit;
    return 1;
}

int32_t CCop::GoToPoint(const CVector& point) {
    if (StateBits() & 0x02) return 0;
    if (!PlanRouteToward(point, 0)) return 0;
    SetState(COP_HELD);
    mBaddyFlags |= BADDYFLAG_GRABBED;
    return 1;
}

// The goal lies one frame beyond the pull: 2 units a frame for 80 frames gives 81 * 2 = 162 units.
// TestPullPath takes the goal by reference and may bring it nearer, so the face node is made
// afterwards. A result of 3 leaves the running actions and the velocity as they were, and is
// passed on as 0.
int32_t CCop::StartPull(const CVector& velocity, int32_t face, int32_t frames) {
    CVector goal(mPos.x + velocity.x * (frames + 1), mPos.y, mPos.z + velocity.z * (frames + 1));
    const int32_t r = TestPullPath(goal, velocity, frames);
    if (r == 3) return 0;
    StopAllActions();
    mVel = CVector(velocity.x, 0, velocity.z);
    if (!(face && r == 1)) new CFaceNode(this, nullptr, goal, 0, 80, 200);
    return r;
}

// Answers 1 for a pull of full length, 2 for one that ends at a wall and 3 for none, and leaves
// the number of frames in mCounter. The path is tested at the height from PathStart, while the
// goal keeps the height of the body. The two flags tell Pulled and Land what the path test found.
int32_t CCop::TestPullPath(CVector& goal, const CVector& velocity, int32_t frames) {
    const CVector start = PathStart();
    mNodeFlags &= ~(NODEFLAG_PATH_CLEAR | NODEFLAG_STOPPED_SIDE);
    CVector hit;
    const int32_t path = CheckPath(start, CVector(goal.x, start.y, goal.z), &hit, WIDTH);
    int32_t result = 1;
    if (path == 4) {
        mCounter = 0;
        return 3;
    }
    if (path == 2) {
        // Frames to the wall along the axis it is furthest on; no motion along that axis never gets there.
        const int32_t dx = Abs(hit.x - mPos.x), dz = Abs(hit.z - mPos.z);
        const int32_t v = Abs(dx >= dz ? velocity.x : velocity.z);
        if (v == 0) {
            mCounter = 0;
            return 3;
        }
        // Distance and speed are both in 20.12, so the quotient is whole frames. A wall 100 units
        // off in x and 30 in z, met at 2 units a frame in x, gives 409600 / 8192 = 50; the goal is
        // then moved back to 50 steps.
        mCounter = (dx >= dz ? dx : dz) / v;
        result = 2;
        if (frames < mCounter) {
            mCounter = frames;
            result = 1;
        }
        goal = CVector(mPos.x + velocity.x * mCounter, mPos.y, mPos.z + velocity.z * mCounter);
        mNodeFlags |= NODEFLAG_STOPPED_SIDE;
    } else {
        mNodeFlags |= NODEFLAG_PATH_CLEAR;
        mCounter = frames - 1;
    }
    if (mHealth > 0) {
        if (PlanRouteToward(mPos, 0) && PlanRouteToward(goal, 0))
            mBaddyFlags &= ~BADDYFLAG_NO_ROUTE;
        else
            mHealth = 0;  // it dies where the pull ends
    }
    return result;
}

// Spreads direction times speed over the frames. A direction of 4096 in x, speed 100 and 20 frames
// make a total of 409600 and a step of 20480, or 5 units a frame. The early returns leave the
// state chosen by Hit, so no room means a stagger or a death on the spot.
void CCop::StartSlide(int32_t speed, int32_t frames, const CVector& direction) {
    if (frames == 0) {
        // Nothing to spread the slide over: the stagger stands.
        Sys_Assert("Illegal to specify 0 frames for HITINFO slide frames.");
        return;
    }
    const CVector total(int32_t(int64_t(direction.x) * speed), 0, int32_t(int64_t(direction.z) * speed));
    CVector step(total.x / frames, 0, total.z / frames);
    const CVector start = PathStart();
    const CVector end(mPos.x + step.x * frames, start.y, mPos.z + step.z * frames);
    CVector hit;
    const int32_t path = CheckPath(start, end, &hit, WIDTH);
    if (path == 4) return;
    if (path == 2) {
        const int32_t dx = Abs(hit.x - mPos.x), dz = Abs(hit.z - mPos.z);
        const int32_t v = Abs(dx >= dz ? step.x : step.z);
        const int32_t toWall = v ? (dx >= dz ? dx : dz) / v : 0;
        // With a step of 5 units, a wall 60 units off is 12 frames away, and a slide of 20 frames
        // is cut to 11 so that the body stops a step before it. Under 4 frames there is no slide,
        // which also covers a step of zero.
        if (toWall < 4) return;
        if (toWall - 1 < frames) frames = toWall - 1;
    }
    const CVector goal(mPos.x + step.x * frames, mPos.y, mPos.z + step.z * frames);
    if (mHealth > 0) {
        if (PlanRouteToward(mPos, 0) && PlanRouteToward(goal, 0))
            mBaddyFlags &= ~BADDYFLAG_NO_ROUTE;
        else
            mHealth = 0;
    }
    StopAllActions();
    mCounter = frames;
    if (mHealth <= 0 && frames > 7 && Family().mSideSpin) {
        // A full turn over the slide, the way the blow came from; none from the front.
        if (mNodeFlags & (NODEFLAG_SIDE_A | NODEFLAG_SIDE_B)) {
            mNodeFlags |= Family().mSpinBit;
            mSpinPitch = 0;
            mSpinYaw = ((mNodeFlags & NODEFLAG_SIDE_A) ? 4096 : -4096) / frames;
        }
    } else if (mHealth <= 0 && frames > 7) {
        CSVector angles;
        Math_AnglesToPoint(angles, mPos, goal);
        const int32_t diff = Math_AngleDelta(angles.y, mAngles.y);
        const CPlayer* pHero = Hero_Get();
        // 455 of 4096 is about 40 degrees off the line of flight. Beyond that the body spins
        // through the rest of the circle in the opposite sense: a difference of 1024 over 16
        // frames becomes -3072 / 16 = -192 a frame.
        if (Abs(diff) > 455) {
            mNodeFlags |= Family().mSpinBit;
            mSpinPitch = 0;
            mSpinYaw = (diff > 0 ? diff - 4096 : diff + 4096) / frames;
        } else if (pHero && (pHero->mAnim == 106 || pHero->mAnim == 113 || pHero->mAnim == 284)) {
            mNodeFlags |= Family().mSpinBit;
            // Twice the frames at half the step cover the same ground in double the time, for one
            // full turn of pitch: 16 frames become 32, at 128 a frame. The sign of the pitch goes
            // with the point the body faces, ahead or behind, so the two have to change together.
            frames *= 2;
            mCounter = frames;
            step = CVector(step.x / 2, 0, step.z / 2);
            mSpinYaw = 0;
            mSpinPitch = 4096 / frames;
            const bool ahead = Rand_Int(2) != 0;
            if (ahead) mSpinPitch = -mSpinPitch;
            const int32_t k = (ahead ? 2 : -2) * frames;
            new CFaceNode(this, nullptr, CVector(mPos.x + step.x * k, mPos.y, mPos.z + step.z * k), 0, 80, 200);
        }
    }
    mState = 17;
    mSubState = 0;
    mVel = step;
}

// Looks 75 units along the yaw for a backward fall and half a turn round for a forward one. A yaw
// of 3000 plus 2048 is wrapped by the mask to 952. If that way is blocked, the officer is turned
// by about half a circle for the fall.
void CCop::TurnFromWall() {
    CSVector angles;
    angles.y = int16_t((mAngles.y + ((mBaddyFlags & BADDYFLAG_FALL_BACK) ? 0 : 2048)) & 0xfff);
    CVector dir;
    Vec_FromAngles(dir, 75 * U, angles);
    const CVector to(mPos.x + dir.x, mPos.y, mPos.z + dir.z);
    if (CheckPath(mPos, to, nullptr, WIDTH) == 2) new CTurnNode(this, 2047, 4, 0);
}

// ---- The reaction states ----

void CCop::Stagger() {
    switch (mSubState) {
        case 0:
            mItemFlags &= ~ITEMFLAG_TARGETABLE;
            mDangerLevel = 0;
            GiveUpCloseRole();
            if (mLastHitKind == 1) {
                mRadius = 0;
                RunAnim(React().mKnockedDown, 0, -1);
                mSubState = 2;
            } else {
                if (CPlayer* pHero = Hero_Get()) new CFaceNode(this, pHero, pHero->mPos, 0, 80, 200);
                RunAnim(StaggerAnim(), 0, -1);
                mSubState = 3;
            }
            break;
        case 2:
            if (!mAnimDone) break;
            mRadius = int16_t(Variant().mStaggerRadius);
            RunAnim(React().mGetUp, 0, -1);
            mSubState = 1;
            break;
        case 1:
            if (!mAnimDone) break;
            mLastHitKind = 0;
            SetState(28);
            break;
        case 3:
            if (mAnimDone) SetState(28);
            break;
        default: Sys_Assert("Unknown substate!"); break;
    }
}

void CCop::Slide() {
    mFramePos = mPos;
    mAimPoint = mPos;
    switch (mSubState) {
        case 0: {
            GiveUpCloseRole();
            mFrameFlags |= FRAMEFLAG_FADE_SHADOW;
            mDangerLevel = 0;
            if (mHealth <= 0) mItemFlags &= ~ITEMFLAG_TARGETABLE;
            if (FallingKind(mLastHitKind, false)) mRadius = 0;
            // The larger speed is cut to whole units before it is multiplied: 5 units for 40
            // frames reaches 200 and flies, while 2.5 units for 80 frames counts as 160 and gets
            // the stagger animation.
            const int32_t reach = (Abs(mVel.x) > Abs(mVel.z) ? Abs(mVel.x) : Abs(mVel.z)) / U * mCounter;
            if (reach >= 200)
                CycleAnim(React().mSlideFly, 1);
            else
                RunAnim(StaggerAnim(), 0, -1);
            // Substate 10 ends in COP_DYING unless EdgeRule steps in. It takes bodies with no
            // health, and also pulled ones with 50 or less; the rest use 1 and can get up again.
            mSubState = mHealth <= 0 || ((mNodeFlags & Family().mPulledBit) && mHealth <= 50) ? 10 : 1;
            break;
        }
        case 1: {
            mFrameFlags |= FRAMEFLAG_FADE_SHADOW;
            ApplyMotion(true);
            CItem* pMet = FindTarget(0, 1);
            if (!pMet) pMet = FindTarget(1, 0);
            if (pMet) {
                mBaddyFlags &= ~BADDYFLAG_FALL_BACK;
                // The colleague gets this slide's velocity for half the frames left: 12 becomes 6.
                // More than 1 must remain, or the half would be 0.
                if (CCop* pCop = Bowled(); pCop && mCounter > 1) HitTarget(mPos, pCop, mVel, mCounter / 2);
            }
            if (mCounter > 0 && !pMet) break;
            mVel.Clear();
            if (EdgeRule()) break;
            FollowGround(1, 100, 600);
            Land();
            if (FallingKind(mLastHitKind, true)) {
                TurnFromWall();
                RunAnim(FallAnim(), 0, -1);
                mSubState = 2;
            } else if (mAnim == React().mSlideFly) {
                SetState(28);
            } else {
                mSubState = 5;
            }
            return;
        }
        case 2:
            FollowGround(1, 100, 600);
            if (!mAnimDone) break;
            mRadius = int16_t(Variant().mStaggerRadius);
            RunAnim(React().mGetUp, 0, -1);
            mSubState = 3;
            break;
        case 3:
            FollowGround(1, 100, 600);
            if (mFrame < 22) mFrameFlags |= FRAMEFLAG_KEEP_STATE;
            if (!mAnimDone) break;
            if (mHealth > 0) {
                mItemFlags |= ITEMFLAG_TARGETABLE;
                SetState(2);
            } else if (!EdgeRule()) {
                Land();
                FollowGround(1, 100, 600);
                SetState(COP_DYING);
            }
            return;
        case 5:
            if (FollowGround(1, 100, 600) == 2 && mAnimDone) SetState(28);
            break;
        case 10: {
            mFrameFlags |= FRAMEFLAG_FADE_SHADOW;
            ApplyMotion(true);
            if (mNodeFlags & Family().mSpinBit) {
                mAngles.x = int16_t((mAngles.x + mSpinPitch * mFrames) & 0xfff);
                mAngles.y = int16_t((mAngles.y + mSpinYaw * mFrames) & 0xfff);
            }
            bool stopped = false;
            if (mBowlCooldown == 0) {
                if (CCop* pCop = Bowled(); pCop && mCounter > 1) {
                    HitTarget(mPos, pCop, mVel, mCounter / 2);
                    // A spinning body flies on through the one it knocked over.
                    if (mNodeFlags & Family().mSpinBit)
                        mBowlCooldown = 10;
                    else
                        stopped = true;
                }
            }
            if (mCounter > 0 && !stopped) break;
            mVel.Clear();
            // The spin can stop part of the way through a turn, so the pitch is levelled before
            // the body lies down.
            mAngles.x = 0;
            if (EdgeRule()) return;
            Land();
            FollowGround(1, 100, 600);
            SetState(COP_DYING);
            return;
        }
        default: Sys_Assert("Unknown substate!"); return;
    }
    if (mState == 17) EdgeRule(false);
}

// Runs two states: 14 is the pull itself and 15 what follows it. A living body heading for a wall
// starts at substate 1, a clear way at 9, and a dead body heading for a wall at 10. The lift is
// taken off before the motion and the tests, so they work on the level path, and is put back at
// the end while the state is still 14.
void CCop::Pulled() {
    mFramePos = mPos;
    mAimPoint = mPos;
    if (mState == 14) {
        // Last frame's lift is taken off before the body moves.
        mPos.y += mLift * 512;
        mAngles.x = int16_t(mAngles.x - mLift * 8);
    }
    const CPlayer* pHero = Hero_Get();
    auto metHero = [&]() { return pHero && FindTarget(1, 0) == pHero; };
    auto reeledIn = [&]() {
        // A pull that ends on its own is no longer one that can be cut short.
        mState = 15;
        mNodeFlags &= ~Family().mPulledBit;
        mVel.Clear();
    };
    switch (mSubState) {
        case 0:
            mFrameFlags |= FRAMEFLAG_FADE_SHADOW;
            CallIdleColleague();
            mDangerLevel = 0;
            GiveUpCloseRole();
            mItemFlags &= ~ITEMFLAG_TARGETABLE;
            mNodeFlags &= ~NODEFLAG_APEX;
            mLift = 0;
            new CStateWaitNode(this, 19);
            RunAnim(React().mReelStart, 0, -1);
            mSubState = (mNodeFlags & NODEFLAG_PATH_CLEAR) ? 9 : mHealth <= 0 ? 10 : 1;
            break;
        case 1: {
            mFrameFlags |= FRAMEFLAG_FADE_SHADOW;
            if (mAnim == React().mReelStart && mAnimDone) CycleAnim(React().mReelFly, 1);
            ApplyMotion(true);
            bool met = false;
            if (CCop* pCop = Bowled()) {
                met = true;
                if (mCounter > 1) HitTarget(mPos, pCop, mVel, mCounter / 2);
            } else if (metHero()) {
                met = true;
                mPos = mFramePos;
            } else if (FindTarget(0, 1)) {
                met = true;
            }
            if (mCounter > 0 && !met) break;
            reeledIn();
            if (EdgeRule()) return;
            Land();
            RunAnim(React().mFallForward, 0, -1);
            mSubState = 2;
            break;
        }
        case 2:
            if (!mAnimDone) break;
            RunAnim(React().mGetUp, 0, -1);
            mSubState = 3;
            break;
        case 3:
            if (!mAnimDone) break;
            mItemFlags |= ITEMFLAG_TARGETABLE;
            SetState(2);
            return;
        case 9:
            if (mHealth <= 0) mBaddyFlags |= BADDYFLAG_FALL_BACK;
            mSubState = 10;
            [[fallthrough]];
        case 10: {
            mFrameFlags |= FRAMEFLAG_FADE_SHADOW;
            if (mAnim == React().mReelStart && mAnimDone) CycleAnim(React().mReelFly, 1);
            ApplyMotion(true);
            bool met = false;
            if (metHero()) {
                met = true;
                mPos = mFramePos;
                mBaddyFlags &= ~BADDYFLAG_FALL_BACK;
            } else if (CCop* pCop = Bowled()) {
                met = true;
                if (mCounter > 1) HitTarget(mPos, pCop, mVel, mCounter / 2);
            } else if (FindTarget(0, 1)) {
                met = true;
            }
            if (mCounter > 0 && !met) break;
            const bool clear = (mNodeFlags & NODEFLAG_PATH_CLEAR) != 0;
            reeledIn();
            if (EdgeRule()) return;
            if (met || !clear) {
                mCounter = 0;
                if (mHealth <= 0) {
                    Land();
                    SetState(COP_DYING);
                    return;
                }
                PlaySound(32795);
                mSubState = 2;
            } else {
                mSubState = 11;
            }
            RunAnim(React().mFallForward, 0, -1);
            break;
        }
        case 11:
            if (!mAnimDone) break;
            if (mHealth <= 0) {
                SetState(COP_DYING);
                return;
            }
            RunAnim(React().mGetUp, 0, -1);
            mSubState = 3;
            break;
        default: Sys_Assert("Unknown substate!"); return;
    }
    if ((mState == 14 || mState == 15) && EdgeRule(false)) return;
    if (mState != 14) return;
    // The lift climbs by the frames passed until it reaches 40 and then sinks to 0. At 40 the body
    // is 40 * 512 = 20480, or 5 units, above its path and pitched by 320 of 4096. Once the pull
    // has ended in state 15 this is skipped, so no lift is left in the position.
    if (!(mNodeFlags & NODEFLAG_APEX)) {
        mLift += mFrames;
        if (mLift >= 40) mNodeFlags |= NODEFLAG_APEX;
    } else {
        mLift = mLift > mFrames ? mLift - mFrames : 0;
    }
    mPos.y -= mLift * 512;
    mAngles.x = int16_t(mAngles.x + mLift * 8);
}

void CCop::Thrown() {
    switch (mSubState) {
        case 0:
            Halt();
            RunAnim(React().mThrown, 0, -1);
            mThrowPoint = 0;
            mSubState = 1;
            break;
        case 1: {
            mFrameFlags |= FRAMEFLAG_FADE_SHADOW;
            mFramePos = mPos;
            bool blocked = true;
            if (!mpThrowPoints) {
                Sys_Assert("Pointer to mpThrowPoints is NULL.");
            } else if (mThrowPoint < THROW_POINTS - 1) {
                // The body is set on the next point outright, one point a call, without velocity.
                // It moves if the way there is clear and a route to it exists; otherwise blocked
                // keeps its starting value and the throw ends there.
                const CVector& next = static_cast<const CVector*>(mpThrowPoints)[mThrowPoint];
                if (CheckPath(mPos, next, nullptr, WIDTH) == 0 && PlanRouteToward(next, 0)) {
                    mPos = next;
                    ++mThrowPoint;
                    blocked = false;
                }
            }
            // A thrown body that falls goes from a lower drop than one that slid.
            if (EdgeRule(blocked, Family().mFalls ? 250 : 380)) return;
            if (!blocked) break;
            if (mThrowPoint < THROW_POINTS - 1) RunAnim(React().mFallForward, 0, -1);
            mSubState = 2;
            break;
        }
        case 2:
            if (!mAnimDone) break;
            // Landing costs 50 health: 60 leaves 10 and a getting up, 50 leaves 0 and a death.
            mHealth = int16_t(mHealth - 50);
            if (mHealth > 0) {
                RunAnim(React().mGetUp, 0, -1);
                mSubState = 3;
            } else {
                SetState(COP_DYING);
            }
            break;
        case 3:
            if (!mAnimDone) break;
            mItemFlags |= ITEMFLAG_TARGETABLE;
            SetState(COP_START);
            break;
        default: Sys_Assert("Unknown substate!"); break;
    }
}

// Fresh web buys time in the trap. Every fifth call of substate 2 compares the segment count with
// the last one seen, and 10 new segments add (10 * 8000) >> 12 = 19 to mTrapTime, which drops by
// one a call. Once a sample finds no change, substate 3 waits out the rest and breaks the web. The
// handle is resolved anew on each call, and a web that is gone ends the sampling in the same way.
void CCop::StruggleInWeb() {
    auto* pWeb = static_cast<CTrapWebEffect*>(Mem_GetHandlePtr(mTrapWeb[0]));
    switch (mSubState) {
        case 0:
            new CStateWaitNode(this, 14);
            CallIdleColleague();
            PlaySound(32782);
            mDangerLevel = 0;
            GiveUpCloseRole();
            RunAnim(React().mTrapStart, 0, -1);
            mSubState = 1;
            break;
        case 1:
            if (!mAnimDone) break;
            mWrapSeen = 0;
            mTrapTime = 0;
            mCounter = 5;
            CycleAnim(React().mTrapLoop, 1);
            PlaySound(uint16_t(BANK | (43 + Rand_Int(2))));
            mSubState = 2;
            break;
        case 2:
            if (mTrapTime > 0) --mTrapTime;
            if (--mCounter > 0) break;
            mCounter = 5;
            if (!pWeb || pWeb->mNumSegs == mWrapSeen) {
                mSubState = 3;
                break;
            }
            if (pWeb->mNumSegs > mWrapSeen) mTrapTime += ((pWeb->mNumSegs - mWrapSeen) * 8000) >> 12;
            mWrapSeen = pWeb->mNumSegs;
            if (mWrapSeen >= SMOTHER_SEGMENTS) {
                SetState(COP_DYING);
                PulseNodeLinksOnce();
                mHealth = 0;
                if (CPlayer* pHero = Hero_Get()) pHero->RenewFightHeat(360);
                mNodeFlags |= NODEFLAG_WEB_KILLED | NODEFLAG_WRAPPED;
            }
            break;
        case 3:
            if (mTrapTime > 0) --mTrapTime;
            if (mTrapTime > 0) break;
            if (pWeb) pWeb->Break();
            SetState(28);
            break;
        default: Sys_Assert("Unknown substate!"); break;
    }
}

void CCop::HeldByLine() {
    if (!(mBaddyFlags & BADDYFLAG_ON_LINE)) {
        SetState(28);
        return;
    }
    switch (mSubState) {
        case 0:
            Halt();
            CycleAnim(React().mOnLine, 1);
            mSubState = 1;
            break;
        case 1: break;
        default: Sys_Assert("Unknown substate."); break;
    }
}

void CCop::Held() {
    CPlayer* pHero = Hero_Get();
    if (!pHero) {
        mBaddyFlags &= ~BADDYFLAG_GRABBED;
        return;
    }
    // The held officer is the one the others stand back for.
    if (Attacker() != this) {
        if (CCop* pOld = Attacker()) pOld->GiveUpCloseRole();
        GiveUpCloseRole();
        Attacker() = this;
        mCloseRole = COP_ROLE_ATTACKER;
    }
    if (pHero->mAnim == 124 && mAnim != React().mGrabLifted) RunAnim(React().mGrabLifted, 0, -1);
    auto chooseAnims = [&](bool groan) {
        if (pHero->mState & PS_GRABPUNCH) {
            const int32_t second = React().mGrabSecond, alternate = React().mGrabAlternate;
            // The first punch plays the alternate animation; while either of the two is the
            // current one, the second is chosen.
            RunAnim(mAnim == second || mAnim == alternate ? second : alternate, 0, -1);
            mNodeFlags |= NODEFLAG_SECOND_THROW;
        } else {
            RunAnim(React().mGrabCarried, 0, -1);
            mNodeFlags &= ~NODEFLAG_SECOND_THROW;
            if (groan) PlaySound(uint16_t(BANK | (43 + Rand_Int(2))));
        }
    };
    switch (mSubState) {
        case 0:
            Halt();
            RunAnim(React().mGrabStart, 0, -1);
            mSubState = 1;
            break;
        case 1: {
            if (mAnimDone) chooseAnims(false);
            const CVector goal = mRouteCount > 0 ? mRoute[0] : mPos;
            // Half the remaining way a call: 320 units become 160, 80, 40 and 20, and the fourth
            // call is near enough. With no route the goal is the officer's own position and this
            // step ends at once.
            mPos.x += (goal.x - mPos.x) / 2;
            mPos.z += (goal.z - mPos.z) / 2;
            TurnToward(pHero->mAngles.y, 100);
            if (Abs(goal.x - mPos.x) <= 20 * U && Abs(goal.z - mPos.z) <= 20 * U) {
                mSpin.y = 0;
                if (mRouteCount > 0) {
                    for (int32_t i = 1; i < mRouteCount; ++i)
                        mRoute[i - 1] = mRoute[i];
                    --mRouteCount;
                }
                mAngles.y = pHero->mAngles.y;
                mSubState = 2;
            }
            break;
        }
        case 2: {
            CVector held;
            int32_t yaw = mAngles.y;
            if (pHero->GetHeldBaddyPosition(&held, &yaw)) {
                mPos = held;
                mAngles.y = int16_t(yaw);
            } else {
                mBaddyFlags &= ~BADDYFLAG_GRABBED;
            }
            if (mAnimDone) chooseAnims(true);
            break;
        }
        default: Sys_Assert("Unknown substate!"); break;
    }
}

void CCop::Dropped() {
    switch (mSubState) {
        case 0: {
            Halt();
            mCounter = 0;
            if (const CPlayer* pHero = Hero_Get()) {
                // Pushes the officer straight away from the hero. At 80 units apart the route is
                // tested to a point 40 units farther, and the velocity is 20 units a frame with a
                // count of 1. If either route fails, mCounter stays 0 and it drops on the spot.
                const CVector offset = mPos - pHero->mPos;
                const CVector point(mPos.x + offset.x / 2, mPos.y, mPos.z + offset.z / 2);
                if (PlanRouteToward(mPos, 0) && PlanRouteToward(point, 0)) {
                    mVel = CVector(offset.x / 4, 0, offset.z / 4);
                    mCounter = 1;
                }
            }
            RunAnim(StaggerAnim(), 0, -1);
            mSubState = 1;
            break;
        }
        case 1:
            ApplyMotion(true);
            if (mCounter == 0) Halt();
            if (mAnimDone) {
                Halt();
                SetState(28);
            }
            break;
        default: Sys_Assert("Unknown substate!"); break;
    }
}

// Substate 0 does the setting up shared by the deaths. Then state 27 ends at once through Die(0),
// a wrapped body goes through 5, 6 and 7, and the rest fall. Wrapped bodies come back to 1, so
// both of these end through Die(1), Die(2) and Die(3).
void CCop::Dying() {
    switch (mSubState) {
        case 0:
            if (CPlayer* pHero = Hero_Get()) pHero->PlayFightQuip(uint16_t(mType));
            FollowGround(1, 100, 600);
            GiveUpCloseRole();
            mDangerLevel = 0;
            Halt();
            mItemFlags &= ~ITEMFLAG_TARGETABLE;
            mBaddyFlags |= BADDYFLAG_DEAD | BADDYFLAG_DEAD2;
            if (mState == 27) {
                Die(0);
                mSubState = 3;
            } else if (mNodeFlags & NODEFLAG_WRAPPED) {
                RunAnim(React().mWrapStart, 0, -1);
                mSubState = 5;
            } else {
                // A body that comes from Pulled or Thrown may already be in its fall, which must
                // not start a second time.
                if (mAnim != React().mFallForward && mAnim != React().mFallBackward) {
                    TurnFromWall();
                    RunAnim(FallAnim(), 0, -1);
                }
                mSubState = 1;
            }
            break;
        case 1:
            FollowGround(1, 100, 600);
            if (!mAnimDone) break;
            mRadius = 0;
            Die(1);
            mSubState = 2;
            break;
        case 2:
            FollowGround(1, 100, 600);
            if (Die(2)) {
                Die(3);
                mSubState = 3;
            }
            break;
        case 3: break;
        case 5:
            if (!mAnimDone) break;
            RunAnim(React().mWrapLying, 0, -1);
            mSubState = 6;
            break;
        case 6:
            if (!mAnimDone) break;
            mCounter = 0;
            mSubState = 7;
            break;
        case 7:
            mCounter += mFrames;
            if (mCounter < 10) break;
            if (!(mBaddyFlags & BADDYFLAG_NO_PULSE)) PulseNodeLinksOnce();
            CycleAnim(React().mWrapLoop, 1);
            mCounter = 120;
            mSoundTimer = 150 + Rand_Int(300);
            mSubState = COP_SUB_WEB_WRAPPED;
            break;
        case COP_SUB_WEB_WRAPPED:
            if (CountDown(&mSoundTimer) == 0) {
                mSoundTimer = 150 + Rand_Int(300);
                PlaySound(uint16_t(BANK | (43 + Rand_Int(2))));
            }
            if (CountDown(&mCounter) == 0) {
                // Turns the loop into a single run of the same animation, so that substate 1 has
                // an end to wait for.
                RunAnim(mAnim, 0, -1);
                mSubState = 1;
            }
            break;
        default: Sys_Assert("Unknown substate!"); break;
    }
}
