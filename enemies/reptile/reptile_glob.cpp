// The reptile man's slime glob: a flying item with a fading trail that hurts what it touches and
// bursts into droplets, which fall and leave growing green splashes on the floor.
#include <climits>

#include "core/math/matrix.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "enemies/reptile/reptile_internal.h"
#include "render/spool.h"
#include "world/world_services.h"

// Flies a glob along a straight line, hurts an item in its way and bursts it into droplets that
// leave fading splashes on the floor. The constructor works out the flight time from a line check,
// and Update bursts the glob when that time is up or an item is struck. GekmanFloorLine and its
// found flag are shared by all globs and overwritten by each probe, so ProbeFloor must run just
// before droplets are made. Droplets copy the floor's height and normal and don't look at the line
// again.
SLineCheck GekmanFloorLine{};

namespace {
// Whether the last check of GekmanFloorLine met a floor.
bool GekmanFloorFound = false;

// An environment check of the line; true on a hit, with the hit point filled.
bool CheckLine(SLineCheck* pCheck, int32_t withObjects) {
    if (!WorldServices.mpCheckLine || !WorldServices.mpCheckLine(pCheck, withObjects)) return false;
    if (pCheck->mBest != INT_MAX) Coll_GetHitPoint(pCheck);
    return true;
}
}  // namespace

void CGekmanGlob::ProbeFloor(const CVector& from) {
    GekmanFloorLine.mStart = from;
    // Looks 5000 units straight down (0x1388000 is 5000 << 12), y growing downward.
    GekmanFloorLine.mEnd = CVector(from.x, from.y + 0x1388000, from.z);
    Coll_InitLine(&GekmanFloorLine);
    GekmanFloorFound = CheckLine(&GekmanFloorLine, 1);
}

CGekmanGlob::CGekmanGlob(const CVector& position, const CSVector& angles, int32_t speed) : mSpeed(speed) {
    AddToList(&BulletList);
    const int32_t model = ObjFileRegion >= 0 ? Spool_GetModel(GEKMAN_GLOB_MODEL, ObjFileRegion) : -1;
    if (model >= 0) {
        mRegion = uint8_t(ObjFileRegion);
        mModel = uint16_t(model);
    } else {
        // Without its model the glob still flies and hurts, undrawn.
        mFlags |= BODYFLAG_HIDDEN;
    }
    mLastTick = int32_t(Gekman_GameTicks());
    mppTargets = &MechList;
    mpTrail = new CFadingBitTrail(position, 10, 16, 32, 16);
    if (mpTrail) mpTrail->mProtected = 1;
    Vec_FromAngles(mVel, mSpeed, angles);
    mDirection = mSpeed ? mVel / mSpeed : CVector();
    mPos = position;
    // Needs mPos, mSpeed and mDirection, so it comes after all three are set.
    ProbeFlight();
    ProbeFloor(mPos);
    for (int32_t i = 0; i < 5; ++i) {
        CVector v = mDirection * 10;
        const int32_t f = Rand_Int(21) - 10;
        // Adds a sideways spread of -10 to 10 units, at right angles to the flight in the ground
        // plane, to a forward speed of 10.
        v.x += mDirection.z * f;
        v.z -= mDirection.x * f;
        new CGekmanDroplet(mPos, v, &GekmanFloorLine, GekmanFloorFound);
    }
}

CGekmanGlob::~CGekmanGlob() {
    // Still set only when the glob is deleted without bursting, since Burst hands the trail over
    // and nulls the pointer.
    delete mpTrail;
    mpTrail = nullptr;
    // The item's destructor unlinks it from BulletList.
}

void CGekmanGlob::ProbeFlight() {
    constexpr int32_t REACH = 1920;  // whole units
    mPathLine.mStart = mPos;
    mPathLine.mEnd = mPos + mDirection * REACH;
    Coll_InitLine(&mPathLine);
    // CollCheckingObjects is global, so its old value is put back after the check.
    const int32_t saved = CollCheckingObjects;
    CollCheckingObjects = 1;
    mPathHit = CheckLine(&mPathLine, 0);
    CollCheckingObjects = saved;
    const int32_t distance =
        !mPathHit ? REACH : mPathLine.mBest != INT_MAX ? mPathLine.mBest : Vec_Distance(mPos, mPathLine.mHitPoint);
    // Whole ticks, rounded down: 1920 units at speed 96 take 20 ticks, while a wall at 500 gives 5
    // ticks and 480 units of flight. Update makes up the difference by moving the glob to the hit
    // point.
    mFlightTime = mSpeed > 0 ? distance / mSpeed : 0;
}

void CGekmanGlob::Update() {
    const int32_t now = int32_t(Gekman_GameTicks());
    const int32_t dt = now - mLastTick;
    mLastTick = now;
    const CVector previous = mPos;
    mPos += mVel * dt;
    if (mpTrail) mpTrail->AddPoint(mPos);
    // Checks the whole stretch covered since the last update, so a long tick gap can't carry the
    // glob through an item.
    CItem* pHit = WorldServices.mpLineCheckItems ? WorldServices.mpLineCheckItems(previous, mPos, *mppTargets, this)
                                                 : nullptr;
    if (pHit) {
        HITINFO hit;
        hit.mFlags = 0x04;
        hit.mDamage = 8;
        pHit->Hit(&hit);
    }
    mFlightTicks += dt;
    if (mFlightTicks < mFlightTime && !pHit) return;
    // Long gaps may also carry it past the wall; this sets it back on the surface before the burst
    // probes for the floor. A glob that struck an item bursts where it is.
    if (mFlightTicks >= mFlightTime && mPathHit && !pHit) mPos = mPathLine.mHitPoint;
    Burst();
}

void CGekmanGlob::Burst() {
    ProbeFloor(mPos);
    for (int32_t i = 0; i < 10; ++i) {
        const int32_t b = Rand_Int(4096);
        const int32_t c = Rand_Int(10);
        const int32_t up = Rand_Int(30);
        const CVector v(c * Math_Sin(b), -(up * 4096), c * Math_Cos(b));
        new CGekmanDroplet(mPos, v + (mVel >> 10), &GekmanFloorLine, GekmanFloorFound);
    }
    if (mpTrail) {
        mpTrail->mReleased = 1;
        mpTrail->mProtected = 0;
        // The released trail no longer belongs to the glob; nulling the pointer keeps the
        // destructor from deleting it.
        mpTrail = nullptr;
    }
    Kill();
}

// ---- Droplets ----

CGekmanDroplet::CGekmanDroplet(const CVector& position, const CVector& velocity, const SLineCheck* pFloor,
                               bool floorHit) {
    mEnd0 = mEnd1 = position;
    mPos = position;
    mVel = velocity;
    if (!pFloor) {
        Sys_Assert("NULL pLineInfo");
    } else if (floorHit) {
        mHasFloor = 1;
        mFloorY = pFloor->mHitPoint.y;
        mFloorNormal = pFloor->mHitNormal;
    }
    SetStartRGB(0, 255, 0);
    SetEndRGB(0, 0, 0);
    mStartColour |= 0x2000000u;
    mEndColour |= 0x2000000u;
}

void CGekmanDroplet::Update() {
    // The tail takes the head's old place, so the streak is as long as the last step and stretches
    // as the droplet speeds up.
    mEnd1 = mEnd0;
    mEnd0 += mVel;
    mVel.y += 0x39c8;
    // The height comes from the one probe under the burst and is used wherever the droplet drifts.
    // Without a floor it leaves no splash and dies at age 41.
    if (mHasFloor && mEnd0.y > mFloorY) {
        mEnd0.y = mFloorY;
        new CGekmanSplash(mEnd0, mFloorNormal);
        Die();
        return;
    }
    if (++mAge >= 41) Die();
}

// ---- Splashes ----

CGekmanSplash::CGekmanSplash(const CVector& position, const CSVector& normal) {
    SetTexture(14, 13);
    SetAdditive();
    SetRGB(0, 64, 0);
    mTargetSize = 10 + Rand_Int(10);
    mCentre = position;
    SetFromNormalAndRoll(mCentre, normal, 1, 1, Rand_Int(4096));
    // The axes are worked out once from a quad of size 1; Update then only scales them about the
    // centre.
    mAxisA = (mCorner[0] - mPos) >> 1;
    mAxisB = (mCorner[1] - mPos) >> 1;
    Update();
    mType = GEKMAN_SPLASH_KIND;
}

void CGekmanSplash::Update() {
    // Covers half the remaining growth each time, rounded down. For a target of 15, starting from
    // 0, the sizes run 7, 11, 13, 14 and stay at 14.
    mSize += (mTargetSize - mSize) >> 1;
    const CVector a = mAxisA * mSize, b = mAxisB * mSize;
    SetCorners(mCentre - a - b, mCentre + a - b, mCentre - a + b, mCentre + a + b);
    // The constructor's own call counts as the first update, so fading starts ten updates later.
    if (++mAge >= 11) {
        Bit_FadeColour(mColour, 10);
        if ((mColour & 0xffffff) == 0) Die();
    }
}
