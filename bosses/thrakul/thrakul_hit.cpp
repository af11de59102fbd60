// The red xenoform's hit rules: the windows that refuse a blow, damage by difficulty, the side a blow
// came from, the electrified slide of the shock kinds clipped short of walls, the hero's grab and the
// pull web's yank.
#include <climits>

#include "bosses/thrakul/thrakul_internal.h"
#include "core/memory/mem.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "world/coll.h"
#include "world/world_services.h"

namespace {
struct SRefusal {
    int32_t mAnim, mFirst, mLast;  // frames first..last refuse, inclusive
};
constexpr SRefusal REFUSALS[] = {{20, 0, INT_MAX},  {12, 10, INT_MAX}, {13, 0, 2}, {13, 8, 18},
                                 {13, 28, INT_MAX}, {34, 12, 22},      {35, 5, 12}};

int32_t Wrap(int32_t angle) { return ((angle + 2048) & 0xFFF) - 2048; }

int32_t YawToward(const CVector& from, const CVector& to) {
    CSVector angles;
    Math_AnglesToPoint(angles, from, to);
    return angles.y;
}
}  // namespace

int32_t CThrakul::Hit(HITINFO* pHit) {
    if (mHealth <= 0 || !pHit) return 0;
    for (const SRefusal& r : REFUSALS)
        if (mAnim == r.mAnim && mFrame >= r.mFirst && mFrame <= r.mLast) return 0;
    mHurtFrames = 30;
    mVel = CVector();
    mReact &= ~0x7Fu;
    // Only a record that carries damage takes any.
    if (pHit->mFlags & HIT_DAMAGE)
        mHealth = int16_t(mHealth - ((Utils_PickByDifficulty(4096, 1024, 256, 256) * pHit->mDamage) >> 12));
    if (mHealth <= 0) {
        SetState(THRAKUL_DEAD);
        return 1;
    }
    if (pHit->mFlags & HIT_DIRECTION) {
        if (mState == THRAKUL_HELD && pHit->mKind == 2) {
            mReact |= THRAKULREACT_HELD_HIT;
        } else {
            const int32_t side = Wrap(YawToward(mPos, mPos + pHit->mDirection * 4096) - mAngles.y);
            if (side < -256) mReact |= THRAKULREACT_FROM_LEFT;
            if (side > 256) mReact |= THRAKULREACT_FROM_RIGHT;
        }
        if ((pHit->mFlags & HIT_KIND) && (pHit->mKind == 2 || pHit->mKind == 6)) {
            mElectrifiedFrames = 60;
            pHit->mFlags |= HIT_SLIDE;
            pHit->mSlideSpeed = 600;
            pHit->mSlideFrames = 16;
            CVector d = pHit->mDirection;
            if (d.x || d.y || d.z) Vec_Normalise(d, pHit->mDirection);
        }
        // A slide of no frames has no step to take.
        if ((pHit->mFlags & HIT_SLIDE) && pHit->mSlideFrames > 0) {
            mSlideVelocity = pHit->mDirection * pHit->mSlideSpeed / pHit->mSlideFrames;
            mSlideFrames = pHit->mSlideFrames;
            if (pHit->mSlideSpeed > 128 && !(mReact & THRAKULREACT_HELD_HIT)) {
                mReact |= THRAKULREACT_KNOCKED;
                mAngles.y = int16_t((YawToward(mPos, mPos + pHit->mDirection * 512) - 2048) & 0xFFF);
            }
            ClipSlide();
        }
    }
    SetState(THRAKUL_HIT);
    return 1;
}

void CThrakul::ClipSlide() {
    SLineCheck line{};
    line.mStart = mPos;
    line.mEnd = mPos + mSlideVelocity * mSlideFrames;
    Coll_InitLine(&line);
    if (!WorldServices.mpCheckLine || !WorldServices.mpCheckLine(&line, 0)) return;
    // A line of no length has nothing to clip.
    if (line.mLength <= 0) return;
    const int32_t d = line.mBest != INT_MAX ? line.mBest : Vec_Distance(line.mStart, line.mHitPoint);
    if (d - 256 <= 0) {
        mSlideFrames = 0;
        mSlideVelocity = CVector();
        return;
    }
    mSlideFrames = int32_t(int64_t(d - 256) * mSlideFrames / line.mLength);
}

int32_t CThrakul::GoToPoint(const CVector&) {
    if (mHealth <= 0 || mState == THRAKUL_DEAD) return 0;
    SetState(THRAKUL_HELD);
    mBaddyFlags |= BADDYFLAG_THRAKUL_HELD;
    return 1;
}

int32_t CThrakul::Yank(CItem*, const CVector& direction, void* pPath) {
    auto* pPoints = static_cast<CVector*>(pPath);
    if (mState != THRAKUL_PULLED) {
        if (pPoints) Mem_Delete(pPoints);
        return 0;
    }
    if (pPoints) {
        mBaddyFlags &= ~0x8u;
        if (mpYankPath) Mem_Delete(mpYankPath);
        mpYankPath = pPoints;
        mYankFrames = 0;
        mSlideFrames = 666;
        mSlideVelocity = CVector();
        const CVector last(pPoints[7].x, mPos.y, pPoints[7].z);
        mAngles.y = int16_t(YawToward(mPos, last));
    } else {
        CVector d = direction;
        d.y = 0;
        d >>= 12;
        // A pull straight up or down, or too short to have a bearing, has no way to slide: normalising
        // nothing would send the boss 1000 units down.
        if (d.x == 0 && d.z == 0) return 0;
        mBaddyFlags &= ~0x8u;
        if (mpYankPath) Mem_Delete(mpYankPath);
        mpYankPath = nullptr;
        Vec_Normalise(d, d);
        mSlideVelocity = d * 1000 / 24;
        mSlideFrames = 24;
        CVector landing = mPos + d * 1000;
        const int32_t fromCentre = Vec_DistanceXZ(CVector(), landing);
        if (fromCentre < mPoolRadius && fromCentre > 256) {
            const int32_t yaw = YawToward(CVector(), landing);
            CVector bent;
            Vec_FromAngles(bent, 128 + Rand_Int(96), CSVector(0, yaw, 0));
            bent.y = landing.y;
            landing = bent;
            mSlideVelocity = (landing - mPos) / 24;
        }
        mAngles.y = int16_t(YawToward(mPos, landing));
        ClipSlide();
    }
    SetState(THRAKUL_YANKED);
    return 1;
}
