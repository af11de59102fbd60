// Environment line checks: the line-check record, the check stamp, the collision switches and the
// checks that the utilities' probes call.
#pragma once

#include <climits>
#include <cstdint>

#include "core/math/matrix.h"
#include "core/math/vector.h"

class CItem;
struct SModelFace;

// One line check. Callers fill mStart and mEnd, call Coll_InitLine, may set mReportZones, run a check and
// read the results; a record is valid from Coll_InitLine to its last read, and checks do not nest on it.
struct SLineCheck {
    CVector mStart;  // 20.12
    CVector mEnd;
    CVector mMin;  // per-axis minimum and maximum of start and end
    CVector mMax;
    int32_t mBest;       // whole units from the start to the nearest hit; INT_MAX: none
    int32_t mLength;     // whole units, truncated
    SMatrix mLineSpace;  // turns the segment's direction onto +Z
    CItem* mpHitItem;
    CVector mHitPoint;
    CSVector mHitNormal;  // world-space 4.12
    const SModelFace* mpHitFace;
    int32_t mHitModel;     // -1: none
    uint8_t mReportZones;  // trigger-zone faces met by this check fire their zone
    uint8_t mVerticalUp;
    uint16_t mStamp;
    int32_t mSecondBest;
};

// Every check takes the next value; each item keeps the stamp of the last check that tested it.
extern uint16_t CheckStamp;

// Switches set by callers around single checks.
extern int32_t CollCheckingObjects;
extern int32_t CollIncludeBit21Faces;
extern int32_t CollCameraFacesOnly;
extern int32_t CollBit17FacesOnly;
extern int32_t CollIgnoreRadius;

// Fills every field but mStart and mEnd; takes a new stamp.
void Coll_InitLine(SLineCheck* pCheck);
// Tests the environment and, when withObjects is non-zero, EnvironmentalObjectList; 1 on a hit.
int32_t Coll_CheckLine(SLineCheck* pCheck, int32_t withObjects);
// Tests every item of a linked item list.
void Coll_CheckItemList(CItem* pList, SLineCheck* pCheck);
// Nearest item of the list, other than pIgnore, whose sphere (radius x radiusScale / 4096) touches the
// segment from a to b, with the point on the segment; null when none.
CItem* Coll_FindItemOnLine(const CVector& a, const CVector& b, CVector* pHitPoint, CItem* pList, const CItem* pIgnore,
                           int32_t radiusScale);
// The y (20.12) of the first surface at most 5000 units below the point, or the point's y + 5000 units.
int32_t Coll_GetGroundHeight(const CVector& point);
