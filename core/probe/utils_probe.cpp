// The line probes over the environment line checks, and the positional volume of a sound.
#include <cstddef>

#include "core/math/fixed.h"
#include "core/probe/utils_probe.h"
#include "core/util/utils.h"
#include "world/camera.h"
#include "world/coll.h"
#include "world/base/item.h"

// Main thread only (they run line checks, which use the geometry-engine registers): the timer thread
// must never touch these records.
SLineCheck LineOfSightCheck = {};
SLineCheck WorldProbeCheck = {};

namespace {

constexpr int32_t FULL_VOLUME = 4095;

int32_t ClampVolume(int32_t v) { return v < 0 ? 0 : v > FULL_VOLUME ? FULL_VOLUME : v; }

int32_t PackVolumes(int32_t first, int32_t second) { return (ClampVolume(first) << 16) | ClampVolume(second); }

}  // namespace

int32_t Utils_LineOfSight(const CVector& a, const CVector& b, CVector* pHitPoint, int32_t skipObjects) {
    LineOfSightCheck.mStart = a;
    LineOfSightCheck.mEnd = b;
    Coll_InitLine(&LineOfSightCheck);
    if (!Coll_CheckLine(&LineOfSightCheck, skipObjects == 0)) return 1;
    if (pHitPoint) *pHitPoint = LineOfSightCheck.mHitPoint;
    return 0;
}

bool Utils_GetFloorHeight(const CVector& point, int32_t up, int32_t down, int32_t* pHeight, CItem** ppItem) {
    SLineCheck check = {};
    check.mStart = CVector(point.x, point.y - Fixed_Shl(up & 0xffffff, 12), point.z);
    check.mEnd = CVector(point.x, point.y + Fixed_Shl(down & 0xffffff, 12), point.z);
    Coll_InitLine(&check);
    check.mReportZones = 0;
    const bool found = Coll_CheckLine(&check, 1) != 0;
    // Only items of a list are handed out: a body of the environment has no item behind it.
    CItem* pItem = found ? Coll_GetHitListItem(check) : nullptr;
    if (pItem && !(pItem->mFlags & CBody::BODYFLAG_ENVIRONMENT)) pItem = nullptr;
    *pHeight = found ? check.mHitPoint.y : UTILS_NO_FLOOR;
    if (ppItem) *ppItem = pItem;
    return found;
}

CItem* Utils_LineCheckItems(const CVector& a, const CVector& b, CItem* pList, const CItem* pIgnore) {
    CVector hitPoint;
    if (CItem* pHit = Coll_FindItemOnLine(a, b, &hitPoint, pList, pIgnore, 4096)) return pHit;
    WorldProbeCheck.mStart = a;
    WorldProbeCheck.mEnd = b;
    Coll_InitLine(&WorldProbeCheck);
    CollCheckingObjects = 1;
    Coll_CheckItemList(EnvironmentalObjectList, &WorldProbeCheck);
    CollCheckingObjects = 0;
    return Coll_GetHitListItem(WorldProbeCheck);
}

int32_t Utils_PositionalVolume(const CVector& position, int32_t nearDist, int32_t farDist) {
    const int32_t d = Vec_ApproxDistance(position, CameraPosition << 12);
    if (d <= nearDist) return PackVolumes(FULL_VOLUME, FULL_VOLUME);
    if (d >= farDist) return 0;
    // Within near..far this is 0..4095, but a wrapped distance or a negative near could leave it.
    const int32_t v = ClampVolume(Fixed_Div((farDist - d) * FULL_VOLUME, farDist));

    const CVector r = (position >> 12) - CameraPosition;
    const auto& m = CameraMatrix.m;
    const int32_t rx = (m[0][0] * r.x + m[0][1] * r.y + m[0][2] * r.z) >> 12;
    const int32_t rz = (m[2][0] * r.x + m[2][1] * r.y + m[2][2] * r.z) >> 12;
    if (rx == 0 && rz == 0) return PackVolumes(v, v);

    const int32_t u = (1024 - ratan2(rz, rx)) & ANGLE_MASK;
    const int32_t k = ((v / 2) * Math_Sin(u)) >> 12;
    // The table's drift makes the sine slightly negative near half a turn, which would lift a side
    // above full volume; the packing clamps it.
    if (u < 2048) return PackVolumes(v, v - k);
    return PackVolumes(v + k, v);
}
