// The red xenoform's fight: the goo-pool cycle at the arena's centre, which is the boss's weakness and
// the fight's clock, and the fifteen states chosen by the hero's bearing about the centre.
#include <cstdlib>

#include "bosses/thrakul/thrakul_internal.h"
#include "core/math/matrix.h"
#include "core/memory/mem.h"
#include "core/sound/speech.h"
#include "core/system/play_flags.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "hero/hero.h"
#include "hero/web.h"
#include "render/spool.h"
#include "world/action.h"
#include "world/camera.h"
#include "world/trig.h"
#include "world/world_services.h"

namespace {
// Each pair is a speech line and its variant. The suffix _N marks the normal table and _C the one
// used while ElsewhenContest is set; Say picks between them.
constexpr SThrakulLine HIT_N[] = {{72, 5}, {72, 5}}, HIT_C[] = {{17, 5}, {17, 5}};
constexpr SThrakulLine POOL_N[] = {{71, 4}, {71, 5}, {71, 6}, {74, 0}, {74, 1},  {74, 2},  {74, 3},  {74, 4},
                                   {74, 5}, {74, 6}, {74, 7}, {74, 8}, {74, 10}, {74, 13}, {74, 14}, {74, 15}};
// The normal table's (74, n) pairs after the contest's own three: all thirteen of them.
constexpr SThrakulLine POOL_C[] = {{16, 4}, {16, 5}, {16, 5}, {74, 0}, {74, 1},  {74, 2},  {74, 3},  {74, 4},
                                   {74, 5}, {74, 6}, {74, 7}, {74, 8}, {74, 10}, {74, 13}, {74, 14}, {74, 15}};
constexpr SThrakulLine HELD_N[] = {{71, 13}, {71, 14}, {71, 15}}, HELD_C[] = {{16, 13}, {16, 14}, {16, 15}};
constexpr SThrakulLine FREE_N[] = {{72, 10}, {72, 12}}, FREE_C[] = {{17, 7}, {17, 9}};
constexpr SThrakulLine SWIPE_N[] = {{71, 2}, {71, 3}}, SWIPE_C[] = {{16, 2}, {16, 3}};
constexpr SThrakulLine GOO_N[] = {{71, 11}, {74, 11}, {74, 12}}, GOO_C[] = {{16, 11}, {74, 11}, {74, 12}};
constexpr SThrakulLine RUN_N[] = {{71, 0}, {71, 1}, {71, 8}, {71, 9},  {71, 12},
                                  {72, 1}, {72, 2}, {72, 3}, {72, 13}, {72, 14}};
constexpr SThrakulLine RUN_C[] = {{16, 1}, {16, 0}, {16, 8}, {16, 9},  {16, 12},
                                  {17, 1}, {17, 2}, {17, 3}, {17, 10}, {17, 11}};
constexpr SThrakulLine LEAP_N[] = {{72, 4}, {72, 4}}, LEAP_C[] = {{17, 4}, {17, 4}};

template <size_t N>
constexpr SThrakulSpeech T(const SThrakulLine (&pairs)[N]) {
    // The count comes from the array's own length, so pairs can be added or removed without
    // touching a number elsewhere.
    return SThrakulSpeech{pairs, int32_t(N)};
}

// Folds an angle into -2048..2047, the shorter way round: 3000 becomes -1096, and exactly half a
// turn becomes -2048.
int32_t Wrap(int32_t angle) { return ((angle + 2048) & 0xFFF) - 2048; }

// The yaw from the world origin, which is the arena's centre, to p. The fight compares places on
// the ring by this angle.
int32_t Bearing(const CVector& p) {
    CSVector angles;
    Math_AnglesToPoint(angles, CVector(), p);
    return angles.y;
}

// Height is dropped before normalising, so the result is level and 4096 long, or zero when the two
// places share a column.
CVector HorizontalUnit(const CVector& v) {
    CVector d = v >> 12;
    d.y = 0;
    if (d.x == 0 && d.z == 0) return CVector();
    CVector u;
    Vec_Normalise(d, u);
    return u;
}
}  // namespace

// The first index is a SPEECH_ constant, so the rows must keep the order of those constants. The
// second is 0 for the normal lines and 1 for the contest's.
const SThrakulSpeech ThrakulSpeech[SPEECH_TABLES][2] = {
    {T(HIT_N), T(HIT_C)},     {T(POOL_N), T(POOL_C)}, {T(HELD_N), T(HELD_C)}, {T(FREE_N), T(FREE_C)},
    {T(SWIPE_N), T(SWIPE_C)}, {T(GOO_N), T(GOO_C)},   {T(RUN_N), T(RUN_C)},   {T(LEAP_N), T(LEAP_C)},
};

// ---- Helpers of the states ----

void CThrakul::Anim(int32_t anim) { RunAnim(anim, 0, -1); }

// Changes the state and nothing else: animation, velocity and reaction flags stay as they are. The
// new state does its own set-up in substate 0 when RunState next calls it.
void CThrakul::SetState(int32_t state, int32_t sub) {
    // However the leap is left, the boss lands touchable again.
    if (mState == THRAKUL_LEAP && state != THRAKUL_LEAP) EndLeap();
    mState = state;
    mSubState = sub;
}

void CThrakul::EndLeap() {
    // Undoes what StateLeap did at take-off, when it made the boss untargetable with radius 0.
    mItemFlags |= ITEMFLAG_TARGETABLE;
    mRadius = 160;
}

// Positive and negative tell which way round the ring the hero is nearer. With the hero at 100 and
// the boss at 4000, -3900 wraps to 196. With no hero the answer is 0.
int32_t CThrakul::BearingDifference() const {
    const CPlayer* pHero = Hero_Get();
    return pHero ? Wrap(Bearing(pHero->mPos) - Bearing(mPos)) : 0;
}

// The comparison is strict, so a radius of 0, the idle pool, holds nobody even at the exact
// centre.
bool CThrakul::InPool() const { return Vec_DistanceXZ(CVector(), mPos) < mPoolRadius; }

// The walking states call this again each update, so the target stays one step ahead of the boss
// and the straight steering bends into a walk round the ring.
void CThrakul::RingPoint(int32_t d) {
    const int32_t yaw = (Bearing(mPos) + (d >= 0 ? THRAKUL_RING_STEP : -THRAKUL_RING_STEP)) & 0xFFF;
    Vec_FromAngles(mTarget, THRAKUL_RING, CSVector(0, yaw, 0));
    SnapToFloor(mTarget);
}

void CThrakul::Strike(const CVector& direction) {
    CPlayer* pHero = Hero_Get();
    if (!pHero) return;
    // The same kind and damage as the goo ball's hit. The direction is passed on as given, so
    // callers supply a horizontal unit vector.
    HITINFO hit;
    hit.mFlags = HIT_KIND | HIT_DAMAGE | HIT_DIRECTION;
    hit.mKind = 11;
    hit.mDamage = 30;
    hit.mDirection = direction;
    pHero->Hit(&hit);
}

void CThrakul::StrikeTowardHero() {
    const CPlayer* pHero = Hero_Get();
    if (pHero) Strike(HorizontalUnit(pHero->mPos - mPos));
}

// Reads and clears in one go, so one report of an attack lands one strike. The attacking states
// ask for 0x10, the value they also hand to CAttackNode.
bool CThrakul::TakeDone(uint32_t bit) {
    if (!(mDoneBits & bit)) return false;
    mDoneBits &= ~bit;
    return true;
}

void CThrakul::AttackSound() {
    // One of six neighbouring sounds, 476 to 481.
    const int32_t id = 476 + Rand_Int(6);
    if (WorldServices.mpPlayPositional) WorldServices.mpPlayPositional(uint16_t(id | 0x8000), mPos, 0);
}

void CThrakul::Say(int32_t table, bool always) {
    if (table < 0 || table >= SPEECH_TABLES) return;
    // Draws of 0 to 60 speak, so an optional line is heard 61 times in 100.
    if (!always && Rand_Int(100) > 60) return;
    const SThrakulSpeech& t = ThrakulSpeech[table][ElsewhenContest ? 1 : 0];
    const SThrakulLine& line = t.mpPairs[Rand_Int(t.mCount)];
    if (WorldServices.mpSpeech) WorldServices.mpSpeech(line.mLine, line.mVariant, 0);
}

void CThrakul::Throw(int32_t part) {
    const CPlayer* pHero = Hero_Get();
    if (!pHero) return;
    // Starts as the boss's own position, which remains the launch point if there is no hook
    // service to replace it with the part's.
    CVector from = mPos;
    const SHookRecord hook{CSVector(), uint16_t(part)};
    if (WorldServices.mpHookPosition) WorldServices.mpHookPosition(&from, this, &hook);
    // Aimed at where the hero stands now; the ball does not steer after this.
    new CThrakulGooBall(from, pHero->mPos);
    AttackSound();
}

// Moves by no more than the frames left. With 3 left and 2 frames an update it moves 2, then 1,
// and reports the end on the second call. With none left it reports the end without moving.
bool CThrakul::SlideStep() {
    if (mSlideFrames >= mFrames) {
        mPos += mSlideVelocity * mFrames;
        mSlideFrames -= mFrames;
        return mSlideFrames == 0;
    }
    mPos += mSlideVelocity * mSlideFrames;
    mSlideFrames = 0;
    return true;
}

// ---- The pool cycle ----

void CThrakul::UpdatePool() {
    // Looked up through the handle each time, so a pool item that no longer exists gives null. The
    // cycle and its damage then go on undrawn.
    auto* pPool = static_cast<CItem*>(Mem_GetHandlePtr(mhGooPool));
    auto scale = [&](int32_t s) {
        if (!pPool) return;
        pPool->mScale = CSVector(s, s, s);
        pPool->mFlags |= BODYFLAG_SCALED;
    };
    auto signal = [&] {
        if (mLinkedNode >= 0) Trig_SignalList(ControlBaddyList, uint16_t(mLinkedNode));
    };
    switch (mPoolStage) {
        case POOL_IDLE:
            mPoolTimer += mFrames;
            // mPoolTimer starts at 241, so the first idle stage ends on the first update; later
            // ones last until the count passes 240.
            if (mPoolTimer > 240) {
                mPoolStage = POOL_GROWING;
                mPoolTimer = 0;
                signal();
            }
            break;
        case POOL_GROWING:
            mPoolRadius += 20 * mFrames;
            mPoolTimer += mFrames;
            // Grows to full size over 30 frames: at frame 15 the scale is 2048, half of 4096.
            scale(mPoolTimer * 4096 / 30);
            if (mPoolTimer > 30) {
                mPoolStage = POOL_ACTIVE;
                mPoolTimer = 0;
                // Radius and scale are set outright at the end, because the frame steps may
                // overshoot the 30 frames or miss the exact size.
                mPoolRadius = THRAKUL_POOL;
                scale(4096);
            }
            break;
        case POOL_ACTIVE:
            // After the fight the pool goes on cycling but hurts no one.
            if (mPoolTimer > 300) {
                // This stage does not advance the timer itself. It is the boss's long stay in the
                // goo, further down, that sets the timer to 301 and brings the pool here.
                mPoolStage = POOL_SHRINKING;
                mPoolTimer = 0;
                signal();
            } else if (CPlayer* pHero = Hero_Get(); mState != THRAKUL_DEAD && pHero &&
                                                    (pHero->mContact & HERO_ON_POOL_FACE) &&
                                                    Vec_DistanceXZ(CVector(), pHero->mPos) < mPoolRadius) {
                HITINFO hit;
                hit.mFlags = HIT_DAMAGE;
                hit.mDamage = 1;
                // A hero with health left above 1 gets a hit that also carries a kind; at 1 the
                // hit is damage alone.
                if (pHero->mHealth > 1) {
                    hit.mFlags = HIT_KIND | HIT_DAMAGE;
                    hit.mKind = 16;
                }
                pHero->Hit(&hit);
            }
            break;
        case POOL_SHRINKING:
            // Cleared so that the boss's next spell in the pool sends its signal again.
            mPoolSignalSent = 0;
            mPoolRadius -= 20 * mFrames;
            mPoolTimer += mFrames;
            scale(4096 - mPoolTimer * 4096 / 30);
            if (mPoolTimer > 30) {
                mPoolStage = POOL_IDLE;
                mPoolTimer = 0;
                mPoolRadius = 0;
                // By now the scale computed above has gone below zero, at frame 31 to -136, so it
                // is set to 0 in the same update.
                scale(0);
            }
            break;
        default: Sys_Assert("Error: bad Thrakul pool stage %i", mPoolStage); break;
    }
    // The radius counts, not the stage: a growing or shrinking pool hurts the boss as well.
    if (mPoolRadius != 0 && mState != THRAKUL_DEAD && InPool()) {
        // In the air over the pool the goo does not reach the boss.
        if (mState != THRAKUL_LEAP) {
            // Two points a frame, so a full HEALTH of 3000 lasts 1500 frames in the goo.
            mHealth = int16_t(mHealth - 2 * mFrames);
            if (mHealth <= 0) {
                mHealth = 0;
                // Death cuts into whichever state is running, except the leap, which the test
                // above leaves alone.
                SetState(THRAKUL_DEAD);
            }
        }
        mFramesInPool += mFrames;
        // The allowed stay depends on difficulty, 300 frames down to 120. The value 301 passes the
        // active stage's test on the next update, and the pool begins to shrink.
        if (mFramesInPool > Utils_PickByDifficulty(300, 300, 240, 120) && mPoolStage == POOL_ACTIVE) mPoolTimer = 301;
    } else {
        // Leaving the pool starts the count afresh, so short visits do not add up.
        mFramesInPool = 0;
    }
}

// ---- The states ----

void CThrakul::RunState() {
    // One handler runs per call. A state chosen inside a handler waits for the next call.
    switch (mState) {
        case THRAKUL_INTRO: StateIntro(); return;
        case THRAKUL_CIRCLE: StateCircle(); return;
        case THRAKUL_CLAWS: StateClaws(); return;
        case THRAKUL_SWIPE: StateSwipe(); return;
        case THRAKUL_THROW_GOO: StateThrowGoo(); return;
        case THRAKUL_RUN_AROUND: StateRunAround(); return;
        case THRAKUL_LEAP: StateLeap(); return;
        case THRAKUL_TRAPPED: StateTrapped(); return;
        case THRAKUL_PULLED: StatePulled(); return;
        case THRAKUL_YANKED: StateYanked(); return;
        case THRAKUL_HIT: StateHitReaction(); return;
        case THRAKUL_DEAD: StateDead(); return;
        case THRAKUL_IN_POOL: StateInPool(); return;
        case THRAKUL_HELD: StateHeld(); return;
        case THRAKUL_WAIT: StateWait(); return;
        default: Sys_Assert("Unknown state"); return;
    }
}

void CThrakul::StateIntro() {
    if (mSubState == 0) {
        SnapToFloor(mPos);
        // The pool is a separate item at scale 0, so it does not show until UpdatePool grows it.
        // Without a model it is hidden, but the cycle still runs.
        if (auto* pPool = new CThrakulGooPool) {
            const int32_t model = ObjFileRegion >= 0 ? Spool_GetModel(THRAKUL_POOL_MODEL, ObjFileRegion) : -1;
            if (model >= 0) {
                pPool->mRegion = uint8_t(ObjFileRegion);
                pPool->mModel = uint16_t(model);
            } else {
                pPool->mFlags |= BODYFLAG_HIDDEN;
            }
            pPool->AddToList(&BaddyList);
            // In BaddyList but no target, and with no radius: the pool is there to be drawn, and
            // its effects come from UpdatePool's own distance tests.
            pPool->mItemFlags &= ~ITEMFLAG_TARGETABLE;
            pPool->mRadius = 0;
            pPool->mScale = CSVector(0, 0, 0);
            pPool->mFlags |= BODYFLAG_SCALED;
            mhGooPool = Mem_MakeHandle(pPool);
        }
        Anim(4);
        mSubState = 1;
        return;
    }
    // The signal may arrive in the middle of an animation, so it is kept in mReact until the
    // animation ends and the state can act on it.
    if (mSignals & 0x1) {
        mReact |= THRAKULREACT_INTRO_SIGNAL;
        mSignals &= ~0x1;
    }
    if (!AnimDone()) return;
    if (!(mReact & THRAKULREACT_INTRO_SIGNAL)) {
        // No signal yet: the waiting animation plays again.
        Anim(4);
        return;
    }
    if (CPlayer* pHero = Hero_Get()) pHero->LeaveTargetMode();
    if (CCamera* pCam = Cam_Get()) {
        // The boss camera and its target are set before circling starts, so the fight opens with
        // the view already on the boss.
        pCam->SetMode(CAMMODE_BOSSSEE);
        pCam->mBossSpinRate = 63;
        pCam->SetTripodInterpolation(4, 8, 4);
    }
    BossCamStationaryRadius = 128;
    BossCamTarget = this;
    SetState(THRAKUL_CIRCLE);
}

// The hub of the fight. Substate 0 picks the next action from the hero's bearing difference;
// substate 1 walks round the ring while that difference stays in the middle band.
void CThrakul::StateCircle() {
    const CPlayer* pHero = Hero_Get();
    if (!pHero) return;
    const int32_t d = BearingDifference();
    const int32_t ad = std::abs(d);
    if (mSubState == 1) {
        if (AnimDone()) Anim(2);
        if (ad >= THRAKUL_CLOSE && ad <= THRAKUL_FAR) {
            RingPoint(d);
            mReact |= THRAKULREACT_WALK;
        } else {
            mReact &= ~THRAKULREACT_WALK;
            // Out of the band, the boss drops back to the choice, which is made on the next
            // update.
            mSubState = 0;
        }
        return;
    }
    auto toGoo = [&] {
        mVel = CVector();
        // The preference for goo is spent by this throw. Were it kept, the boss would go on
        // throwing and not walk or run again.
        mReact &= ~(THRAKULREACT_WALK | THRAKULREACT_PREFER_GOO);
        SetState(THRAKUL_THROW_GOO);
    };
    // The order matters: the pool comes before everything, and a hero on a wall or ceiling comes
    // before the bearing bands, which cannot tell how high he is.
    if (mPoolStage == POOL_ACTIVE && InPool()) {
        SetState(THRAKUL_IN_POOL);
    } else if (pHero->mOnWall || pHero->mOnCeiling) {
        mVel = CVector();
        mReact &= ~THRAKULREACT_WALK;
        SetState(THRAKUL_THROW_GOO);
    } else if (ad < THRAKUL_CLOSE) {
        // The hero is close in bearing but falling from a wall or standing in a pool that is not
        // idle, so the boss waits and does not follow him in.
        if (pHero->mState == HERO_KNOCKED_OFF_WALL ||
            (Vec_DistanceXZ(CVector(), pHero->mPos) < THRAKUL_HERO_IN_POOL && mPoolStage != POOL_IDLE))
            SetState(THRAKUL_WAIT);
        else
            SetState(Vec_DistanceXZ(mPos, pHero->mPos) < THRAKUL_SWIPE_REACH ? THRAKUL_SWIPE : THRAKUL_CLAWS);
    } else if (ad < THRAKUL_FAR) {
        if (mReact & THRAKULREACT_PREFER_GOO) {
            toGoo();
        } else {
            RingPoint(d);
            mReact |= THRAKULREACT_WALK;
            // Animation 1 leads into the walk loop, 2. A boss already in the loop keeps going
            // without the lead-in.
            if (mAnim != 2) Anim(1);
            mSubState = 1;
        }
    } else if (ad < THRAKUL_WIDE) {
        // An even choice between goo and a run, unless a run that timed out has asked for goo.
        if (Rand_Int(2) == 1 || (mReact & THRAKULREACT_PREFER_GOO))
            toGoo();
        else
            SetState(THRAKUL_RUN_AROUND);
    } else {
        mVel = CVector();
        // Half a turn on from the boss's bearing: the leap crosses the centre to the opposite side
        // of the ring, where a hero this far round is.
        Vec_FromAngles(mTarget, THRAKUL_RING, CSVector(0, (Bearing(mPos) - 2048) & 0xFFF, 0));
        SnapToFloor(mTarget);
        mReact = (mReact & ~THRAKULREACT_WALK) | THRAKULREACT_TURN_TARGET;
        SetState(THRAKUL_LEAP);
    }
}

void CThrakul::StateClaws() {
    const CPlayer* pHero = Hero_Get();
    switch (mSubState) {
        case 0:
            Anim(12);
            mStepFlags = 0;
            new CAttackNode(this, 8, 0x58000, 8, 0x10);
            // Register 0 notes that the repeat swing's attack node exists, 1 that the chase is
            // over, by a strike or by the hero being at the pool, and 2 counts the repeat swings.
            mRegs[0] = mRegs[1] = mRegs[2] = 0;
            mSubState = 1;
            return;
        case 1: {
            mHiddenParts[0] = HIDE_ATTACK;
            if (!pHero) return;
            if (Vec_DistanceXZ(CVector(), pHero->mPos) < THRAKUL_HERO_IN_POOL && mPoolStage != POOL_IDLE) mRegs[1] = 1;
            if (Vec_DistanceXZ(mPos, pHero->mPos) > THRAKUL_CLAW_REACH && mRegs[1] == 0) {
                mReact |= THRAKULREACT_WALK;
                // The target lies on the line to the hero, short of him by the claws' reach, so
                // the boss stops at striking distance and not on top of him.
                mTarget = pHero->mPos - HorizontalUnit(pHero->mPos - mPos) * THRAKUL_CLAW_REACH;
                SnapToFloor(mTarget);
            } else {
                mReact &= ~THRAKULREACT_WALK;
                // Halved each update, so the boss glides to a stop.
                mVel = mVel / 2;
            }
            if (TakeDone(0x10)) {
                StrikeTowardHero();
                mRegs[1] = 1;
                mVel = CVector();
                mReact &= ~THRAKULREACT_WALK;
            }
            // A hero on a wall or ceiling is out of reach, so a value above the limit of 512 is
            // used and the attack ends with the current swing.
            const int32_t d = (pHero->mOnWall || pHero->mOnCeiling) ? 1536 : BearingDifference();
            auto finish = [&] {
                mVel = CVector();
                mReact &= ~THRAKULREACT_WALK;
                Anim(14);
                mHiddenParts[0] = HIDE_DEFAULT;
                mSubState = 2;
            };
            if (std::abs(d) > 512 && AnimDone()) {
                finish();
                return;
            }
            // Tested with >= because frames can be skipped; the step flags make each of the two
            // sounds play once per swing.
            if (mFrame >= 9 && !(mStepFlags & 1)) {
                mStepFlags |= 1;
                AttackSound();
            } else if (mFrame >= 25 && !(mStepFlags & 2)) {
                mStepFlags |= 2;
                AttackSound();
            }
            if (!AnimDone()) return;
            // Up to two repeats while nothing has landed, three swings in all. A strike or a hero
            // at the pool ends the series early.
            if (mRegs[1] == 0 && mRegs[2] < 2) {
                ++mRegs[2];
                Anim(13);
                mStepFlags = 0;
                mHiddenParts[0] = HIDE_ATTACK;
                if (mRegs[0] == 0) {
                    mRegs[0] = 1;
                    new CAttackNode(this, 11, 0x5d800, 22, 0x10);
                }
            } else {
                finish();
            }
            return;
        }
        case 2:
            if (AnimDone()) SetState(THRAKUL_CIRCLE);
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}

void CThrakul::StateSwipe() {
    if (mSubState == 0) {
        mVel = CVector();
        mReact = (mReact & ~THRAKULREACT_WALK) | THRAKULREACT_TURN_HERO;
        Anim(35);
        mStepFlags = 0;
        Say(SPEECH_SWIPE, false);
        mHiddenParts[0] = HIDE_ATTACK;
        mRegs[0] = 0;
        new CAttackNode(this, 5, 0x3b800, 6, 0x10);
        mSubState = 1;
        return;
    }
    mHiddenParts[0] = HIDE_ATTACK;
    // The strike is made in the update that finds the bit, and the rest of the handler waits for
    // the next one.
    if (TakeDone(0x10)) {
        StrikeTowardHero();
        mRegs[0] = 1;
        return;
    }
    if (mFrame >= 5 && !(mStepFlags & 1)) {
        mStepFlags |= 1;
        AttackSound();
    }
    if (AnimDone()) {
        mHiddenParts[0] = HIDE_DEFAULT;
        mReact &= ~THRAKULREACT_TURN_HERO;
        SetState(THRAKUL_CIRCLE);
    }
}

void CThrakul::StateWait() {
    const CPlayer* pHero = Hero_Get();
    if (mSubState == 0) {
        mVel = CVector();
        mReact = (mReact & ~THRAKULREACT_WALK) | THRAKULREACT_TURN_HERO;
        // A boss already in animation 4 plays it out rather than starting it over.
        if (!(mAnim == 4 && !AnimDone())) Anim(4);
        mSubState = 1;
        return;
    }
    if (!AnimDone()) return;
    mReact &= ~THRAKULREACT_TURN_HERO;
    // Animation 4 repeats for as long as the hero is still falling off the wall.
    if (pHero && pHero->mState == HERO_KNOCKED_OFF_WALL)
        Anim(4);
    else
        SetState(THRAKUL_CIRCLE);
}

// The first round throws three balls: at frame 10 of animation 37, then at frames 10 and 26 of
// animation 5. Each further round plays animation 5 again and throws two more.
void CThrakul::StateThrowGoo() {
    const CPlayer* pHero = Hero_Get();
    switch (mSubState) {
        case 0:
            mReact |= THRAKULREACT_TURN_HERO;
            // The first update starts the animation; later ones find it running and wait for frame
            // 10.
            if (mAnim != 37) {
                Anim(37);
                Say(SPEECH_GOO, false);
            } else if (mFrame >= 10) {
                Throw(17);
                mSubState = 1;
            }
            return;
        case 1:
            if (AnimDone()) {
                Anim(5);
                mSubState = 2;
            }
            return;
        case 2:
            if (mFrame >= 10) {
                Throw(13);
                mSubState = 3;
            }
            return;
        case 3:
            if (mFrame >= 26) {
                Throw(17);
                mSubState = 4;
            }
            return;
        case 4:
            if (!AnimDone()) return;
            if (pHero && (pHero->mState & HERO_KNOCKED_OFF_WALL)) {
                mReact &= ~THRAKULREACT_TURN_HERO;
                Anim(38);
                mSubState = 5;
            } else if (pHero && std::abs(BearingDifference()) < THRAKUL_CLOSE && !pHero->mCrawling) {
                Anim(38);
                mSubState = 5;
            } else if (Rand_Int(4) != 0) {
                Anim(5);
                mSubState = 2;
            } else {
                mReact &= ~THRAKULREACT_TURN_HERO;
                mSubState = 5;
            }
            return;
        case 5:
            if (AnimDone()) SetState(THRAKUL_CIRCLE);
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}

void CThrakul::StateRunAround() {
    const CPlayer* pHero = Hero_Get();
    if (mSubState == 0) {
        RingPoint(BearingDifference());
        mReact |= THRAKULREACT_WALK;
        Anim(6);
        mRegs[0] = 0;
        mSubState = 1;
        return;
    }
    if (mSubState == 2) {
        if (AnimDone()) SetState(THRAKUL_CIRCLE);
        return;
    }
    if (!pHero) return;
    // Counts frames, not updates, so the limit of 300 below does not depend on the update rate.
    mRegs[0] = int16_t(mRegs[0] + mFrames);
    int32_t d = BearingDifference();
    const CVector a = mVel >> 12, b = pHero->mVel >> 12;
    // A negative dot product means the two are running against each other. Within 768 units that
    // counts as having met, and d = 0 ends the run.
    if (a.x * b.x + a.z * b.z < 0 && Vec_DistanceXZ(mPos, pHero->mPos) < 768) d = 0;
    const int32_t ad = std::abs(d);
    if (ad < THRAKUL_CLOSE || ad > THRAKUL_WIDE || mRegs[0] > 300) {
        // Set when the run ended by time alone: the hero could not be caught, so StateCircle
        // throws goo the next time he is far enough round.
        if (!(ad < THRAKUL_CLOSE || ad > THRAKUL_WIDE)) mReact |= THRAKULREACT_PREFER_GOO;
        mVel = CVector();
        mReact &= ~THRAKULREACT_WALK;
        Anim(8);
        mSubState = 2;
        return;
    }
    RingPoint(d);
    mReact |= THRAKULREACT_WALK;
    if (AnimDone()) Anim(7);
    // Asked each update, so it waits until no speech is playing.
    if (SpeechIdle.load()) Say(SPEECH_RUN, false);
}

void CThrakul::StateLeap() {
    // Set again in each update of the state, so the count cannot run out before the leap is over.
    mElectrifiedFrames = 16;
    switch (mSubState) {
        case 0:
            mLeapStart = mPos;
            Anim(20);
            // In the air the boss is no target and has no radius. SetState restores both through
            // EndLeap, whichever way the state is left.
            mItemFlags &= ~ITEMFLAG_TARGETABLE;
            mRadius = 0;
            // Once the flag is set, later leaps skip the line.
            if (!(mReact & THRAKULREACT_LEAP_SPOKEN)) {
                mReact |= THRAKULREACT_LEAP_SPOKEN;
                Say(SPEECH_LEAP, true);
            }
            mSubState = 1;
            return;
        case 1:
            if (mFrame <= 8) return;
            if (mFrame <= 38) {
                const int32_t sine = Math_Sin(((mFrame - 8) * 1024 / 30) & 0xFFF);
                // The squared sine eases both ends of the flight over frames 8 to 38. At frame 23
                // the angle is 512 and the boss is about halfway; at 38 it is 1024 and he has
                // arrived.
                const int32_t s = (sine * sine) >> 12;
                mPos = mLeapStart + ((mTarget - mLeapStart) >> 12) * s;
                return;
            }
            // The flight dropped the fraction of the distance, so the landing is set exactly.
            mPos = mTarget;
            mReact &= ~THRAKULREACT_TURN_TARGET;
            mSubState = 2;
            return;
        case 2:
            if (AnimDone()) SetState(THRAKUL_CIRCLE);  // the exit restores flag and radius
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}

void CThrakul::StateHitReaction() {
    if (mSubState == 0) {
        BreakWeb(0);
        // Several flags may be set at once; the first match decides, with the held hit ahead of a
        // knock and a knock ahead of the side.
        Anim((mReact & THRAKULREACT_HELD_HIT)     ? 32
             : (mReact & THRAKULREACT_KNOCKED)    ? 28
             : (mReact & THRAKULREACT_FROM_LEFT)  ? 27
             : (mReact & THRAKULREACT_FROM_RIGHT) ? 26
                                                  : 25);
        mSubState = 1;
    }
    // Taken before SlideStep, which uses up the frames being compared. Set-up above does not
    // return, so the slide starts in the same update.
    const bool ranOut = mSlideFrames < mFrames;
    const bool over = SlideStep();
    // Animation 32 counts as finished when the slide runs out; the others must play to their end.
    // Either way the slide has to be over too.
    const bool done = AnimDone() || (ranOut && mAnim == 32);
    if (!done || !over) return;
    if (mPoolStage == POOL_ACTIVE && InPool()) {
        SetState(THRAKUL_IN_POOL);
    } else {
        Say(SPEECH_HIT, false);
        SetState(THRAKUL_CIRCLE);
    }
}

void CThrakul::StateInPool() {
    // Both counts are set anew each update, so hurt and electrified last for the whole state and a
    // little beyond.
    mHurtFrames = 30;
    mElectrifiedFrames = 16;
    switch (mSubState) {
        case 0:
            Anim(18);
            mRegs[0] = 0;
            Say(SPEECH_POOL, true);
            // Sent once per pool cycle: the flag holds until the pool shrinks, even if the boss
            // gets out and comes back.
            if (!mPoolSignalSent) {
                if (mLinkedNode >= 0) Trig_SignalList(ControlBaddyList, uint16_t(mLinkedNode));
                mPoolSignalSent = 1;
            }
            mSubState = 1;
            return;
        case 1:
            if (!AnimDone()) return;
            // The thrashing runs animation 18 once and 19 twice, then 15 before the boss breaks
            // out.
            if (mRegs[0] == 2) {
                Anim(15);
                mSubState = 2;
            } else {
                ++mRegs[0];
                Anim(19);
            }
            return;
        case 2: {
            if (!AnimDone() || mAnim != 15) return;
            Anim(16);
            const CPlayer* pHero = Hero_Get();
            // The search starts on the side away from the hero and turns 256 at a time, so 16
            // tries go once round the circle.
            int32_t yaw = (pHero ? Bearing(pHero->mPos) : Bearing(mPos)) + 2048;
            CVector point;
            for (int32_t i = 0; i < 16; ++i, yaw += 256) {
                Vec_FromAngles(point, THRAKUL_ESCAPE, CSVector(0, yaw & 0xFFF, 0));
                SnapToFloor(point);
                // The first point in plain sight is taken, or simply the first when there is no
                // sight test. If none can be seen, the last one tried stands.
                if (!WorldServices.mpLineOfSight || WorldServices.mpLineOfSight(mPos, point, nullptr, 0)) break;
            }
            mTarget = point;
            mReact |= THRAKULREACT_WALK;
            mSubState = 3;
            return;
        }
        case 3:
            if (AnimDone()) Anim(16);
            // Arrival is a distance, not an exact match, because a step may carry the boss past
            // the point.
            if (Vec_DistanceXZ(mPos, mTarget) < 32) {
                mVel = CVector();
                mReact &= ~THRAKULREACT_WALK;
                Anim(17);
                mSubState = 4;
            }
            return;
        case 4:
            if (!AnimDone()) return;
            if (mAnim == 17) {
                if (BearingDifference() < 1536)
                    SetState(THRAKUL_CIRCLE);
                else
                    Anim(22);
            } else if (mAnim == 22) {
                Anim(23);
            } else {
                Anim(24);
                mSubState = 5;
            }
            return;
        case 5:
            if (AnimDone()) SetState(THRAKUL_CIRCLE);
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}

void CThrakul::StateHeld() {
    CPlayer* pHero = Hero_Get();
    switch (mSubState) {
        case 0:
            mVel = CVector();
            mReact &= ~THRAKULREACT_MOTION;
            Anim(29);
            Say(SPEECH_HELD, false);
            mSubState = 1;
            return;
        case 1:
            if (AnimDone() && pHero && pHero->mState != HERO_HOLD_PAUSE) Anim(30);
            // While held, the boss takes the hero's own heading.
            if (pHero) mAngles.y = pHero->mAngles.y;
            mSubState = 2;
            return;
        case 2: {
            CVector at = mPos;
            int32_t heading = mAngles.y;
            // The hold lasts while the hero gives a position and the boss's flag is set. Losing
            // either one starts the break-free attack below.
            if (pHero && pHero->GetHeldBaddyPosition(&at, &heading) && (mBaddyFlags & BADDYFLAG_THRAKUL_HELD)) {
                mPos = at;
                mAngles.y = int16_t(heading & 0xFFF);
                if (pHero->mState & HERO_HOLD_SQUEEZE) {
                    // Started once per squeeze; calling it each update would hold the animation at
                    // its first frame.
                    if (mAnim != 31) Anim(31);
                } else if (AnimDone() && pHero->mState != HERO_HOLD_PAUSE) {
                    Anim(30);
                }
                return;
            }
            mBaddyFlags &= ~BADDYFLAG_THRAKUL_HELD;
            Anim(34);
            mStepFlags = 0;
            new CAttackNode(this, 13, 0x38000, 6, 0x10);
            Say(SPEECH_BREAK_FREE, false);
            mSubState = 3;
            return;
        }
        case 3:
            if (TakeDone(0x10)) StrikeTowardHero();
            if (mFrame >= 12 && !(mStepFlags & 1)) {
                mStepFlags |= 1;
                AttackSound();
            }
            if (mFrame < 12 && pHero) {
                const CVector away = HorizontalUnit(mPos - pHero->mPos);
                // Until frame 12 a boss nearer than 128 units backs off by 12 an update, which
                // makes room for the blow.
                if (Vec_DistanceXZ(mPos, pHero->mPos) < 128) mPos += away * 12;
            }
            // Swaps one hidden part for another during the blow: 0x44000 becomes 0x24000, and the
            // end of the animation turns it back.
            if (mFrame > 10 && (mHiddenParts[0] & 0x40000)) mHiddenParts[0] = (mHiddenParts[0] & ~0x40000u) | 0x20000u;
            if (AnimDone()) {
                if (mHiddenParts[0] & 0x20000) mHiddenParts[0] = (mHiddenParts[0] & ~0x20000u) | 0x40000u;
                Anim(0);
                SetState(THRAKUL_CIRCLE);
                // A half turn as the animation changes: a heading of 1000 becomes 3048.
                mAngles.y = int16_t((mAngles.y - 2048) & 0xFFF);
            }
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}

void CThrakul::StateTrapped() {
    mElectrifiedFrames = 16;
    switch (mSubState) {
        case 0:
            new CStateWaitNode(this, 14);
            Anim(9);
            mSubState = 1;
            return;
        case 1:
            if (!AnimDone()) return;
            Anim(10);
            mRegs[3] = 0;
            mCounter = 2;
            mSubState = 2;
            return;
        // Every second update the web's segment count is compared with the last one seen. With a
        // steady 5 segments the first look stores 5, the second finds no growth, and the boss
        // breaks loose. A web that is gone frees him at once.
        case 2: {
            if ((mAnim != 9 && mAnim != 10) || AnimDone()) Anim(10);
            if (--mCounter > 0) return;
            auto* pWeb = static_cast<CTrapWebEffect*>(Mem_GetHandlePtr(mTrapWeb[0]));
            if (!pWeb || pWeb->mNumSegs == mRegs[3]) {
                mSubState = 3;
                return;
            }
            mRegs[3] = int16_t(pWeb->mNumSegs);  // more web: the struggle goes on
            mCounter = 2;
            return;
        }
        case 3:
            // The first update starts the break-out and cuts the web; later ones wait for
            // animation 11 to end.
            if (mAnim != 11) {
                Anim(11);
                BreakWeb(0);
            } else if (AnimDone()) {
                SetState(THRAKUL_CIRCLE);
            }
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}

void CThrakul::StatePulled() {
    mElectrifiedFrames = 16;
    if (mSubState == 0) {
        Anim(9);
        mReact &= ~THRAKULREACT_MOTION;
        mVel = CVector();
        mRegs[0] = 0;
        mSubState = 1;
    }
    if (mSubState == 1) {
        if (AnimDone()) Anim(10);
        // The boss tears himself free once the pull has lasted more than 60 frames.
        if (mRegs[0] + mFrames > 60) {
            Anim(11);
            BreakWeb(1);
            mSubState = 2;
            return;
        }
        mRegs[0] = int16_t(mRegs[0] + mFrames);
        // Let go early: the web is cut and the boss goes back to circling without the tearing
        // animation.
        if (mReact & THRAKULREACT_RELEASE) {
            mReact &= ~THRAKULREACT_RELEASE;
            BreakWeb(1);
            SetState(THRAKUL_CIRCLE);
        }
        return;
    }
    if (AnimDone()) SetState(THRAKUL_CIRCLE);
}

void CThrakul::StateYanked() {
    mElectrifiedFrames = 16;
    if (mSubState == 0) {
        Anim(33);
        mRegs[0] = 0;
        mSubState = 1;
    }
    if (AnimDone()) Anim(33);
    // Kept for the hit test along the stretch just flown, and as the place to return to on
    // contact.
    const CVector previous = mPos;
    if (mpYankPath) {
        // The register counts frames, the path takes a point every two: one frame an update would
        // never move the index on if the halving were taken before the sum.
        mRegs[0] = int16_t(mRegs[0] + mFrames);
        const int32_t i = mRegs[0] / 2;
        // Points 0 to 6 are flown and the last, 7, is the landing, reached after 14 frames.
        if (i < 7) {
            mPos = mpYankPath[i];
        } else {
            // This is what ends a flight along the path: the state goes on while mSlideFrames is
            // not zero, so it must be non-zero when such a yank begins.
            mSlideFrames = 0;
            mPos = mpYankPath[7];
            SnapToFloor(mPos);
        }
    } else {
        SlideStep();
    }
    bool contact = false;
    CPlayer* pHero = Hero_Get();
    CVector at;
    if (pHero && WorldServices.mpFindItemOnLine &&
        WorldServices.mpFindItemOnLine(previous, mPos, &at, MechList, nullptr, 4096) == pHero) {
        Strike(HorizontalUnit(mPos - previous));
        mSlideFrames = 0;
        // Put back to where this update began, so the boss does not end up inside the hero.
        mPos = previous;
        contact = true;
    }
    if (mSlideFrames != 0) return;
    BreakWeb(1);
    // The boss owns the path by now and frees it. The pointer must be nulled as well, or the next
    // yank without a path would read freed memory.
    if (mpYankPath) Mem_Delete(mpYankPath);
    mpYankPath = nullptr;
    // Landing in the active pool outranks having struck the hero.
    if (mPoolStage == POOL_ACTIVE && InPool())
        SetState(THRAKUL_IN_POOL);
    else
        SetState(contact ? THRAKUL_WAIT : THRAKUL_CIRCLE);
}

void CThrakul::StateDead() {
    switch (mSubState) {
        case 0:
            mVel = CVector();
            // Steering must stop too; otherwise it could set the dead boss moving again.
            mReact &= ~THRAKULREACT_MOTION;
            Anim(36);
            mSubState = 1;
            return;
        case 1: {
            if (!AnimDone()) return;
            int32_t found = -1;
            // Looks for the object node placed exactly at the origin, the arena's centre, and ends
            // at the first index that has no node.
            for (int32_t i = 1; i < 0xFFFF; ++i) {
                const SScriptNodeView view = Baddy_ReadNode(i);
                if (view.mKind < 0) break;
                if (view.mKind == NODE_OBJECT && view.mHasPos && view.mPos == CVector()) {
                    found = i;
                    break;
                }
            }
            if (found >= 0) {
                Trig_SendPulseToNode(uint16_t(found));
            } else {
                // The level must still go on after the fight: the boss's own links take the pulse.
                Sys_Assert("Node not found: Thrakul's death pulses its own links");
                // Links are read only if the boss came from a node and that node has some.
                if (mNode != NO_NODE && Baddy_ReadNode(mNode).mLinkCount > 0)
                    Trig_SendPulseToLinks(Trig_GetLinksPointer(mNode));
            }
            // Moving on makes the pulse go out once. From here the state does nothing more and the
            // boss stays down.
            mSubState = 2;
            return;
        }
        default: return;
    }
}
