// Environment line checks: the line-check record, the check stamp, the collision switches and the
// checks that the utilities' probes call.
#pragma once

#include <climits>
#include <cstdint>

#include "core/math/matrix.h"
#include "core/math/vector.h"

class CBody;
class CItem;

// What the checks read of a model (offsets from its start): u16 vertex, normal and face counts at 2, 4
// and 6; the bounding radius (20.12) at 8; three u32 box words at 12, each the minimum in its high and
// the maximum in its low 16 bits (whole units); the vertices (8 bytes) at 28, then the normals, then
// the faces.
constexpr uint32_t COLL_MODEL_HEADER = 28;
// Of a face: u32 kind at 0 (0x10 triangle; bits 18-31 the length in words), four vertex index bytes at
// 4, and at 12 the collision word: the byte offset of its normal in the low 16 bits, the collision
// classes above. Bit 0x02 of the collision word's top byte marks a trigger-zone face.
constexpr uint32_t COLL_FACE_TRIANGLE = 0x10;
constexpr uint32_t COLL_FACE_WORD = 12;
constexpr uint32_t COLL_FACE_ZONE_BYTE = 15;
constexpr uint8_t COLL_FACE_ZONE = 0x02;
constexpr uint32_t COLL_NEVER_MASK = 0x30000, COLL_NEVER = 0x10000;  // bits 16-17 = 01: never collides
constexpr uint32_t COLL_BIT17 = 0x20000, COLL_CAMERA = 0x100000, COLL_BIT21 = 0x200000, COLL_OBJECTS = 0x400000;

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
    CBody* mpHitItem;    // an environment body or an item of a list
    CVector mHitPoint;
    CSVector mHitNormal;       // world-space 4.12
    const uint8_t* mpHitFace;  // the face record within its model's bytes
    int32_t mHitModel;         // -1: none
    uint8_t mReportZones;      // trigger-zone faces met by this check fire their zone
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
// Derived from the switches by every Coll_CheckLine.
extern uint32_t CollFaceExcludeMask;
extern uint32_t CollFaceRequireMask;
// Model index of the trigger-zone face met by the last model test, -1 for none.
extern int32_t TriggerZoneModelIndex;

// A line-space vertex: x, y, z and its clip code.
struct SCollVertex {
    int16_t x, y, z, code;
};
constexpr int32_t COLL_VERTEX_BUFFER = 128;  // larger models use the first start-up scratch area
extern SCollVertex CollVertexBuffer[COLL_VERTEX_BUFFER];

// Fills every field but mStart and mEnd; takes a new stamp.
void Coll_InitLine(SLineCheck* pCheck);
// Tests the environment and, when withObjects is non-zero, EnvironmentalObjectList; 1 on a hit.
int32_t Coll_CheckLine(SLineCheck* pCheck, int32_t withObjects);
// Tests every item of a linked item list.
void Coll_CheckItemList(CItem* pList, SLineCheck* pCheck);
// Tests every item of a null-terminated array (a zone cell).
void Coll_CheckItemArray(CBody* const* ppItems, SLineCheck* pCheck);
// Tests one item's faces, keeping a nearer hit; a trigger-zone face met by a reporting check fires.
void Coll_CheckModel(CBody* pItem, SLineCheck* pCheck);
// mHitPoint from mBest, in double precision.
void Coll_GetHitPoint(SLineCheck* pCheck);
// mHitNormal of the nearest hit; 1 when there is one.
int32_t Coll_GetHitNormal(SLineCheck* pCheck);
// The hit item as a list item; null without a hit or when it is a body of the environment.
CItem* Coll_GetHitListItem(const SLineCheck& check);
// Nearest item of the list, other than pIgnore, whose sphere (radius x radiusScale / 4096) touches the
// segment from a to b, with the point on the segment; null when none.
CItem* Coll_FindItemOnLine(const CVector& a, const CVector& b, CVector* pHitPoint, CItem* pList, const CItem* pIgnore,
                           int32_t radiusScale);
// The y (20.12) of the first surface at most 5000 units below the point, or the point's y + 5000 units.
int32_t Coll_GetGroundHeight(const CVector& point);
// Gives the object class tree the ground under a point; once at start-up.
void Coll_Install();
