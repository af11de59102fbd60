// The side of a line that faces the camera: reads the camera's published view.
#include "core/math/gte.h"
#include "core/math/matrix.h"
#include "core/probe/utils_probe.h"
#include "world/camera.h"

namespace {
// Wraps as the 32-bit products do.
int32_t Dot(const CVector& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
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
