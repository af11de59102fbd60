// The side of a line that faces the camera, and items seen from each other: view cones, offsets in
// an item's axes and its scale.
#include "core/math/gte.h"
#include "core/math/matrix.h"
#include "core/probe/utils_probe.h"
#include "core/util/utils.h"
#include "world/camera.h"
#include "world/base/item.h"

namespace {
// Wraps as the 32-bit products do.
int32_t Dot(const CVector& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
int32_t Abs(int32_t v) { return v < 0 ? -v : v; }
}  // namespace

void Vec_CameraFacingSide(const CVector& a, const CVector& b, CVector& out) {
    CVector d = (b - a) >> 12;
    // Long spans of either sign are shortened, so that a long negative span keeps its cross product
    // and the square of its length within 32 bits as a positive one does.
    if (d.x > 500 || d.y > 500 || d.z > 500 || d.x < -500 || d.y < -500 || d.z < -500) d >>= 4;
    const CVector c = CameraPosition - (a >> 12);
    Gte_LoadCrossA(&d);
    Gte_LoadCrossB(&c);
    Gte_CrossProduct0();
    CVector n;
    Gte_StoreMac(n);
    const int32_t len = Math_Sqrt(Dot(n >> 8));
    if (len < 5)
        out.Clear();
    else
        out = (n / len) << 4;
}

int32_t Utils_InViewCone(const CItem* pViewer, const CItem* pTarget, int32_t yawLimit, int32_t pitchLimit,
                         int32_t range) {
    CSVector angles;
    const int32_t d = Math_AnglesToPoint(angles, pViewer->mPos, pTarget->mPos);
    if (d > range) return 0;
    if (Abs(Math_AngleDelta(pViewer->mAngles.y, angles.y)) > yawLimit) return 0;
    if (Abs(Math_AngleDelta(pViewer->mAngles.x, angles.x)) > pitchLimit) return 0;
    // 0 means "not seen": a target at the viewer's own position is at distance 1.
    return d == 0 ? 1 : d;
}

void Vec_ToObjectSpace(const CItem* pItem, const CVector& offset, CVector& out) {
    SMatrix r = {};
    SMatrix rt = {};
    Math_RotMatrixFromAngles(pItem->mAngles, r);
    Math_TransposeMatrix(r, rt);
    Gte_SetRotMatrix(&rt);
    const CSVector v0(offset.x >> 12, offset.y >> 12, offset.z >> 12);
    Gte_LoadV0Short(&v0);
    Gte_MulMatrixVector(1, 0, 0, 3, 0);
    CSVector mac;
    Gte_StoreMacShort(mac);
    out = CVector(Fixed_Shl(mac.x, 12), Fixed_Shl(mac.y, 12), Fixed_Shl(mac.z, 12));
}
