// How a reptile man takes a blow, a slide, the yank web's pull and throw, and the hero's grab.
#include "core/memory/mem.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "enemies/reptile/reptile_internal.h"
#include "hero/hero.h"
#include "world/action.h"
#include "world/base/message.h"

namespace {
// Turns blows, web pulls and grabs into state changes. Hit takes the damage first and then picks
// death, no reaction, or the hurt state, which StartSlide may replace with a slide. Yank either
// takes over a set of throw points or asks StartPull for a straight pull. Slides and pulls share
// one pattern: probe the path, shorten the move before a wall, plan a route to its end, and set
// the health to 0 when no route exists. Positions are fixed point, 4096 to the unit, and y grows
// downward.
constexpr uint8_t HIT_KIND_GIVEN = 0x02, HIT_DAMAGE_GIVEN = 0x04, HIT_DIRECTION = 0x08, HIT_SLIDE = 0x10;
constexpr int32_t KIND_STUN = 1, KIND_SWELL = 3, KIND_HALF_SLIDE = 21;
constexpr int32_t MESSAGE_SWELL = 20;
constexpr uint16_t BANK = 0x8000;

int32_t Abs(int32_t v) { return v < 0 ? -v : v; }

// Frames to cover the larger axis distance d (x, z) at velocity v; -1 when it cannot be told (no
// motion along either axis). The distance and the velocity are taken by magnitude.
int32_t FramesTo(int32_t dx, int32_t dz, const CVector& v) {
    const bool xLarger = Abs(dx) >= Abs(dz);
    int32_t d = xLarger ? Abs(dx) : Abs(dz);
    int32_t s = xLarger ? Abs(v.x) : Abs(v.z);
    // Falls back to the other axis when there is no speed along the longer one, so the division
    // below cannot be by zero.
    if (s == 0) {
        d = xLarger ? Abs(dz) : Abs(dx);
        s = xLarger ? Abs(v.z) : Abs(v.x);
    }
    if (s == 0) return -1;
    return d / s;
}

// Health less the damage in 32 bits, kept in the 16-bit field's range.
int16_t LessHealth(int16_t health, int32_t damage) {
    const int32_t h = int32_t(health) - damage;
    // Health -32760 less 50 is -32810, which a plain cast would wrap to a large positive value;
    // the clamp gives -32768.
    return int16_t(h < -32768 ? -32768 : h > 32767 ? 32767 : h);
}
}  // namespace

int32_t CGekman::Hit(HITINFO* pHit) {
    const int16_t before = mHealth;
    if (pHit->mFlags & HIT_DAMAGE_GIVEN) mHealth = LessHealth(mHealth, pHit->mDamage);
    const int32_t kind = (pHit->mFlags & HIT_KIND_GIVEN) ? pHit->mKind : 0;
    mLastHitKind = kind;
    // Starts a fresh alert period, which also makes AlertOthers in the rest of the pack skip this
    // one.
    mAlertTick = int32_t(Gekman_GameTicks());
    mNodeFlags &= ~(GKN_FROM_LEFT | GKN_FROM_RIGHT);
    // A swell that leaves some health becomes a message to itself, with no hurt state and no alert
    // to the pack. One that kills goes on to the death branch.
    if (kind == KIND_SWELL && mHealth > 0) {
        new CMessage(this, this, MESSAGE_SWELL, nullptr);
        return 1;
    }
    AlertOthers();
    if (mHealth <= 0) {
        // Further blows to a body already in GK_DIE must not start the death again.
        if (mState != GK_DIE) {
            if (mState == GK_SEIZE) FreeHero();
            StopAllActions();
            Enter(GK_DIE);
            // Runs after Enter(GK_DIE) because a slide that starts replaces that state with
            // GK_SLIDE. If StartSlide returns early, GK_DIE stands.
            if (pHit->mFlags & HIT_SLIDE) StartSlide(pHit->mSlideSpeed, uint16_t(pHit->mSlideFrames), pHit->mDirection);
        }
        return 1;
    }
    // A state that ignores hits still took the damage: the hit counts when it changed the health.
    if (Bits() & GKS_NO_HITS) return mHealth != before ? 1 : 0;
    if (mState == GK_SEIZE) FreeHero();
    StopAllActions();
    PlaySound(uint16_t(BANK | (130 + Rand_Int(2))));
    Enter(GK_HURT);
    int32_t anim = 12;
    if (kind == KIND_STUN) {
        mRadius = 0;
        anim = 14;
    }
    // The halved speed is written back into the caller's HITINFO.
    if (kind == KIND_HALF_SLIDE) pHit->mSlideSpeed = int16_t(pHit->mSlideSpeed >> 1);
    if (pHit->mFlags & HIT_DIRECTION) {
        CSVector angles;
        Math_AnglesToPoint(angles, mPos, mPos + (pHit->mDirection << 12));
        // A full turn is 4096, so a blow within 256 (22.5 degrees) of the facing sets neither side
        // flag.
        const int32_t d = Math_AngleDelta(mAngles.y, angles.y);
        if (d < -256) mNodeFlags |= GKN_FROM_RIGHT;
        if (d > 256) mNodeFlags |= GKN_FROM_LEFT;
    }
    if (pHit->mFlags & (HIT_DIRECTION | HIT_SLIDE)) {
        StartSlide(pHit->mSlideSpeed, uint16_t(pHit->mSlideFrames), pHit->mDirection);
        if (kind != KIND_STUN) anim = 13;
    }
    RunAnim(anim, 0, -1);
    return 1;
}

// Speed is the whole distance in units, not a rate. With direction x 4096, speed 100 and 10
// frames, travel is 409600 and v is 40960, or 10 units a frame. The early returns leave the state
// alone.
void CGekman::StartSlide(int32_t speed, int32_t frames, const CVector& direction) {
    if (frames == 0) {
        Sys_Assert("Illegal to specify 0 frames for HITINFO slide frames.");
        return;
    }
    mBaddyFlags &= ~GKB_BACKWARDS;
    mCounter = frames;
    const CVector travel(direction.x * speed, 0, direction.z * speed);
    CVector v(travel.x / frames, 0, travel.z / frames);
    // The probe starts 40 units above the feet.
    const CVector start(mPos.x, mPos.y + ((int32_t(mFootOffset) - 40) << 12), mPos.z);
    CVector end = mPos + travel;
    CVector hit;
    const int32_t r = CheckPath(start, end, &hit, 55);
    if (r == 4) return;
    if (r == 2) {
        const int32_t n = FramesTo(hit.x - start.x, hit.z - start.z, v);
        // Also catches the -1 for no motion. A wall 80 units off at 10 units a frame gives 8, so
        // the slide lasts 6 frames and ends 60 units away.
        if (n < 4) return;
        mCounter = n - 2;
        end = CVector(mPos.x + v.x * (n - 2), end.y, mPos.z + v.z * (n - 2));
    }
    if (PlanRouteToward(mPos, 0) && PlanRouteToward(end, 0))
        mBaddyFlags &= ~GKB_OFF_ROUTE;
    else
        mHealth = 0;  // a slide off the walkable area kills
    StopAllActions();
    // Health can be 0 from the blow or from the failed route just above. Hit clears the side flags
    // before a killing blow, so the sideways spin comes from the failed route.
    if (mHealth <= 0 && mCounter >= 8) {
        if (mNodeFlags & (GKN_FROM_LEFT | GKN_FROM_RIGHT)) {
            mNodeFlags |= GKN_SPIN;
            mSpinPitch = 0;
            CSVector angles;
            Math_AnglesToPoint(angles, mPos, end);
            int32_t d = Math_AngleDelta(mAngles.y, angles.y);
            // Sends the turn the long way round to the same final angle: from the left, a delta of
            // 512 becomes -3584, or -224 a frame over 16 frames.
            d += (mNodeFlags & GKN_FROM_LEFT) ? -4096 : 4096;
            mSpinYaw = d / mCounter;
        } else if (CPlayer* pHero = Hero_Get();
                   pHero && (pHero->mAnim == 106 || pHero->mAnim == 113 || pHero->mAnim == 284)) {
            mNodeFlags |= GKN_SPIN;
            // Twice the frames at half the velocity covers the same ground, with about one full
            // pitch turn spread over it.
            mCounter *= 2;
            v = CVector(v.x / 2, 0, v.z / 2);
            mSpinYaw = 0;
            mSpinPitch = 4096 / mCounter;
            CVector face;
            if (Rand_Int(2) == 0) {
                mSpinPitch = -mSpinPitch;
                face = mPos - v * (2 * mCounter);
            } else {
                face = mPos + v * (2 * mCounter);
            }
            new CFaceNode(this, nullptr, face, 0, 80, 200);
        }
    }
    mVel = v;
    mVelDecay = SDecayShifts{31, 31, 31};
    Enter(GK_SLIDE);
}

// Returns 0 when the pull is refused, 1 when no wall cuts it short and 2 when it will stop at a
// wall.
int32_t CGekman::StartPull(const CVector& velocity, int32_t keepFacing, int32_t maxFrames) {
    const CVector target(mPos.x + velocity.x * (maxFrames + 1), mPos.y, mPos.z + velocity.z * (maxFrames + 1));
    CVector hit;
    const int32_t r = CheckPath(mPos, target, &hit, 55);
    int32_t result = 1;
    CVector end = target;
    if (r == 4) {
        mCounter = 0;
        result = 3;
    } else if (r == 2) {
        int32_t n = FramesTo(hit.x - mPos.x, hit.z - mPos.z, velocity);
        if (n < 0) n = 0;  // no motion on the ground: the pull goes nowhere
        if (n >= 2) n -= 2;
        if (n > maxFrames) {
            mCounter = maxFrames;
            result = 1;
        } else {
            mCounter = n;
            result = 2;
        }
        end = CVector(mPos.x + velocity.x * mCounter, mPos.y, mPos.z + velocity.z * mCounter);
    } else {
        mCounter = GK_NO_WALL;
        result = 1;
    }
    if (mHealth > 0) {
        if (PlanRouteToward(mPos, 0) && PlanRouteToward(end, 0))
            mBaddyFlags &= ~GKB_OFF_ROUTE;
        else
            mHealth = 0;
    }
    if (result == 3) return 0;
    StopAllActions();
    mVel = CVector(velocity.x, 0, velocity.z);
    mVelDecay = SDecayShifts{31, 31, 31};
    if (keepFacing == 0 || result == 2) new CFaceNode(this, nullptr, target, 0, 80, 200);
    return result;
}

// Takes ownership of pThrowPoints: the old set is deleted and the new one kept. A straight pull
// that is refused returns before the hero is freed or the 50 damage is taken.
int32_t CGekman::Yank(CItem*, const CVector& velocity, void* pThrowPoints) {
    mBaddyFlags &= ~GKB_STUCK;
    if (pThrowPoints) {
        if (mState == GK_SEIZE) FreeHero();
        Enter(GK_DRAGGED);
        if (mpThrowPoints) Mem_Delete(mpThrowPoints);
        mHealth = LessHealth(mHealth, 50);
        mpThrowPoints = pThrowPoints;
        return 1;
    }
    const int32_t state = mState;
    const int32_t r = StartPull(velocity, 0, 80);
    if (r == 0) return 0;
    if (state == GK_SEIZE) FreeHero();
    mHealth = LessHealth(mHealth, 50);
    if (mHealth <= 0) {
        if (r == 1)
            mBaddyFlags |= GKB_BACKWARDS;
        else
            mBaddyFlags &= ~GKB_BACKWARDS;
    }
    Enter(GK_YANKED);
    return 1;
}

int32_t CGekman::GoToPoint(const CVector& point) {
    // The state is tested first, so a state that refuses the grab does not have its route
    // replanned.
    if ((Bits() & GKS_NO_GRAB) || !PlanRouteToward(point, 0)) return 0;
    if (mState == GK_SEIZE) FreeHero();
    Enter(GK_GRABBED);
    mBaddyFlags |= GKB_GRABBED;
    return 1;
}
