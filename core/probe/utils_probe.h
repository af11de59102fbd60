// The helpers that look into the world: the line probes over the environment line checks, the
// positional volume of a sound and the side of a line that faces the camera.
#pragma once

#include <cstdint>

#include "core/math/vector.h"
#include "render/m3dutils.h"  // Math_ApplyItemScale, the renderer's, which the probes use too

class CBody;
class CItem;
struct SLineCheck;
struct SMatrix;

// ---- Items seen from each other ---------------------------------------------------------------------------

// The view cone of the viewer item: the whole-unit distance (at least 1) to the target item when it is
// within range and within both angle limits of the viewer's rotation, else 0.
int32_t Utils_InViewCone(const CItem* pViewer, const CItem* pTarget, int32_t yawLimit, int32_t pitchLimit,
                         int32_t range);
// A world offset in the axes of the item (its rotation), at whole-unit precision.
void Vec_ToObjectSpace(const CItem* pItem, const CVector& offset, CVector& out);

// 4.12 normal (length about 4096) of the plane through a, b and the camera; (0, 0, 0) when degenerate.
void Vec_CameraFacingSide(const CVector& a, const CVector& b, CVector& out);

// ---- Line probes --------------------------------------------------------------------------------------

// Main thread only, like the geometry-engine registers the checks use: the timer thread must never run
// a probe. WorldProbeCheck is shared with one-off checks of game objects; it is valid only until the
// next check that uses it.
extern SLineCheck LineOfSightCheck;
extern SLineCheck WorldProbeCheck;

// 1 when nothing lies between a and b, else 0 with the hit point in *pHitPoint (when not null). The
// environmental objects are tested too unless skipObjects is non-zero.
int32_t Utils_LineOfSight(const CVector& a, const CVector& b, CVector* pHitPoint, int32_t skipObjects);

// Height returned by Utils_GetFloorHeight when nothing was found; a valid height too, so callers test
// the result, not the height.
constexpr int32_t UTILS_NO_FLOOR = -1;

// Looks for the first surface on the vertical line from up whole units above the point to down whole
// units below it (+Y points down). Found: true, *pHeight = the surface's y (20.12) and *ppItem (when not
// null) = the surface's item when it is an environment object, else null. Not found: false,
// *pHeight = UTILS_NO_FLOOR and *ppItem = null.
bool Utils_GetFloorHeight(const CVector& point, int32_t up, int32_t down, int32_t* pHeight, CItem** ppItem);

// The first item of the list (other than pIgnore) whose sphere the line a-b meets, else the
// environmental object it hits, else null.
CItem* Utils_LineCheckItems(const CVector& a, const CVector& b, CItem* pList, const CItem* pIgnore);

// ---- Sound --------------------------------------------------------------------------------------------

// Two 12-bit volumes (0..4095) packed as (first << 16) | second for a sound at position (20.12) heard
// from the camera: full within near, silent from far (whole units), and the side away from the sound
// lowered by up to half.
int32_t Utils_PositionalVolume(const CVector& position, int32_t nearDist, int32_t farDist);
