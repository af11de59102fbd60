// The cheaper line tests: the nearest item of a list whose sphere touches a segment, and the ground
// height below a point.
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "core/math/gte.h"
#include "core/probe/utils_probe.h"
#include "world/coll.h"
#include "world/base/item.h"
#include "world/base/object_hooks.h"

namespace {
// Picks a list item by projecting its centre onto the segment and comparing squared distances with
// its scaled radius, without reading model faces. The ground query instead runs a full line check
// straight down through the shared WorldProbeCheck record, overwriting its earlier contents, and
// is reached by the object classes through a hook.
int64_t LengthSquared64(const CVector& v) { return int64_t(v.x) * v.x + int64_t(v.y) * v.y + int64_t(v.z) * v.z; }
}  // namespace

CItem* Coll_FindItemOnLine(const CVector& a, const CVector& b, CVector* pHitPoint, CItem* pList, const CItem* pIgnore,
                           int32_t radiusScale) {
    const CVector d = (b - a) >> 12;
    const int32_t len = Math_Sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (len == 0) return nullptr;
    const CVector dir = (d << 12) / len;
    const CSVector row(dir.x, dir.y, dir.z);
    Gte_LoadCrossA(&dir);
    Gte_SetMatrix2Row0(&row);
    const CVector lo(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
    const CVector hi(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));

    CItem* pBest = nullptr;
    int32_t best = INT_MAX;
    for (CItem* p = pList; p; p = p->Next()) {
        if (p->IsDead() || p == pIgnore) continue;
        // A whole-unit radius times a 4.12 scale gives 20.12: 100 at 4096 is 409600. The box test
        // that follows applies even when CollIgnoreRadius is set.
        const int32_t r = int32_t(p->mRadius) * radiusScale;
        if (p->mPos.x + r < lo.x || p->mPos.x - r > hi.x || p->mPos.y + r < lo.y || p->mPos.y - r > hi.y ||
            p->mPos.z + r < lo.z || p->mPos.z - r > hi.z)
            continue;
        const CVector rel = (p->mPos - a) >> 12;
        const int64_t rr = int64_t(r >> 12) * (r >> 12);
        if (!CollIgnoreRadius) {
            // The distance from the infinite line; 64-bit squares, the offsets reach 16 bits.
            const CVector cross((dir.y * rel.z - dir.z * rel.y) >> 12, (dir.z * rel.x - dir.x * rel.z) >> 12,
                                (dir.x * rel.y - dir.y * rel.x) >> 12);
            if (LengthSquared64(cross) >= rr) continue;
        }
        const int32_t v = (dir.x * rel.x + dir.y * rel.y + dir.z * rel.z) >> 12;
        if (v >= best) continue;
        // A centre beside the segment is already accepted; one beyond an end needs that end inside
        // its sphere. With len 500, v 520 and radius 30, a centre on the line is 20 from b and is
        // taken.
        bool take = v >= 0 && v <= len;
        if (v < 0) take = CollIgnoreRadius || LengthSquared64(rel) < rr;
        if (v > len) take = CollIgnoreRadius || LengthSquared64((p->mPos - b) >> 12) < rr;
        if (take) {
            best = v;
            pBest = p;
        }
    }
    if (!pBest) return nullptr;
    // best may lie outside 0..len for such an end hit, and the point then lies beyond that end.
    if (pHitPoint) *pHitPoint = a + CVector((best * dir.x) >> 12, (best * dir.y) >> 12, (best * dir.z) >> 12) * 4096;
    return pBest;
}

int32_t Coll_GetGroundHeight(const CVector& point) {
    WorldProbeCheck.mStart = point;
    // y grows downwards, so adding goes below the point.
    WorldProbeCheck.mEnd = CVector(point.x, point.y + (5000 << 12), point.z);
    Coll_InitLine(&WorldProbeCheck);
    if (Coll_CheckLine(&WorldProbeCheck, 1)) return WorldProbeCheck.mHitPoint.y;
    return WorldProbeCheck.mEnd.y;
}

void Coll_Install() { ObjectHooks.mpGroundHeight = Coll_GetGroundHeight; }
