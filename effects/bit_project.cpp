// The bit projection shared by the list draws, their room in the frame's primitive buffer and the back-end
// calls of the pixel and line draws.
#include <cmath>

#include "core/math/floatmatrix.h"
#include "core/math/gte.h"
#include "core/system/sys.h"
#include "effects/bit_internal.h"
#include "render/pcrender.h"
#include "world/camera.h"

BitRectFn BitDrawRect = PCRender_DrawRect;
BitLineFn BitDrawLine = PCRender_DrawLine;

float Bit_FloatRhw(const CVector& point, float* pX, float* pY) {
    float out[4];
    Math_TransformByCurrentFloatMatrix(out, float(point.x) / 4096.0f, float(point.y) / 4096.0f,
                                       float(point.z) / 4096.0f, 1.0f);
    const float rhw = std::fabs(out[3]) > 1e-8f ? 1.0f / out[3] : -1.0e12f;
    if (pX) *pX = out[0] * rhw;
    if (pY) *pY = out[1] * rhw;
    return rhw;
}

SBitProjection Bit_Project(const CVector& point) {
    const CVector relative = (point >> 12) - CameraPosition;
    Gte_LoadV0(&relative);
    Gte_RotTransPerspV0();
    CVector mac;
    Gte_StoreMac(mac);
    return {mac.x, mac.y, mac.z, Bit_FloatRhw(point)};
}

// Without a buffer (no frame being built) there is no budget to keep.
bool Bit_TakePrimRoom(size_t bytes) {
    if (!PrimCursor || !PolyBufferEnd) return true;
    if (PrimCursor > PolyBufferEnd || size_t(PolyBufferEnd - PrimCursor) < bytes) return false;
    PrimCursor += bytes;
    return true;
}

void Bit_GiveBackPrimRoom(size_t bytes) {
    if (PrimCursor && PolyBufferEnd) PrimCursor -= bytes;
}
