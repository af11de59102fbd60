// The rope: a strand of points under gravity and damping that keeps its segment length from the point
// before, its first point pinned to what pulls it.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "core/math/matrix.h"
#include "core/memory/mem.h"
#include "hero/web.h"

CRope::CRope(const CVector* pPoints, int32_t n, int32_t segmentLength, int32_t gravity, int32_t damping,
             int32_t stiffness)
    : mSegLength(segmentLength), mSegLengthSq(segmentLength * segmentLength), mGravity(gravity), mDamping(damping),
      mStiffness(stiffness) {
    if (n < 1 || !pPoints) return;
    mPoints = static_cast<SRopePoint*>(Mem_NewAligned(sizeof(SRopePoint) * size_t(n), 1, 0, 0, 0));
    if (!mPoints) return;  // a rope of no points: its updates do nothing
    mCount = n;
    for (int32_t i = 0; i < n; ++i) {
        mPoints[i].mPos = mPoints[i].mPrev = pPoints[i];
        mPoints[i].mVel = CVector();
        mPoints[i].mPinned = i == 0;
    }
}

CRope::~CRope() {
    if (mPoints) Mem_Delete(mPoints);
}

void CRope::SetFloor(int32_t y) {
    mFloorY = y;
    mFloorOn = 1;
}

void CRope::Update(const CVector& point0) {
    if (mCount < 1) return;
    SRopePoint& first = mPoints[0];
    first.mPrev = first.mPos;
    first.mPos = point0;
    first.mVel = point0 - first.mPrev;
    for (int32_t i = 1; i < mCount; ++i) {
        SRopePoint& p = mPoints[i];
        p.mPrev = p.mPos;
        p.mVel = CVector(p.mVel.x * mDamping >> 12, p.mVel.y * mDamping >> 12, p.mVel.z * mDamping >> 12);
        p.mVel.y += mGravity;
        p.mPos += p.mVel;
        if (mFloorOn && p.mPos.y > mFloorY) {
            p.mPos.y = mFloorY;
            p.mVel.y = 0;
        }
    }
    for (int32_t j = 1; j < mCount; ++j) {
        SRopePoint& a = mPoints[j - 1];
        SRopePoint& b = mPoints[j];
        const CVector d = b.mPos - a.mPos;
        const int64_t dx = d.x >> 12, dy = d.y >> 12, dz = d.z >> 12;
        const int64_t sq = dx * dx + dy * dy + dz * dz;
        if (sq <= int64_t(mSegLengthSq) + 2) continue;
        const int64_t len = Math_Sqrt(int32_t(std::min<int64_t>(sq, INT32_MAX)));
        if (len <= 0) continue;
        const CVector target(a.mPos.x + int32_t(int64_t(d.x) * mSegLength / len),
                             a.mPos.y + int32_t(int64_t(d.y) * mSegLength / len),
                             a.mPos.z + int32_t(int64_t(d.z) * mSegLength / len));
        CVector c = target - b.mPos;
        // The floor holds against the pull too, so no point is drawn through it.
        if (mFloorOn && b.mPos.y + c.y > mFloorY) c.y = mFloorY - b.mPos.y;
        b.mPos += c;
        b.mVel += c;
        if (!a.mPinned)
            a.mVel -= CVector(c.x * mStiffness >> 12, c.y * mStiffness >> 12, c.z * mStiffness >> 12);
    }
}
