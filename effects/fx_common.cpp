// The self-drawn effects' projection, colour form, primitive room and back-end calls.
#include <cmath>

#include "D3d/dxinit.h"
#include "core/math/floatmatrix.h"
#include "core/math/gte.h"
#include "core/math/matrix.h"
#include "core/system/sys.h"
#include "effects/fx_internal.h"
#include "render/dcrender.h"
#include "render/pcrender.h"
#include "world/camera.h"

SPCPerspVertex FxVertexScratch[FX_SCRATCH_VERTICES];
FxTexTriangleFn FxDrawTexTriangle = PCRender_DrawTexTriangle;
FxScreenQuadFn FxDrawQuad = PCRender_DrawQuad;

void Fx_LoadViewMatrix() { CurrentFloatMatrix = ViewProjFloatMatrix; }

void Fx_LoadCameraRotation() {
    // With the console's pixel aspect, as the world's models are projected, so effects sit on them.
    SMatrix rotation{};
    DCRender_ProjectionRotation(CameraMatrix, rotation);
    Gte_SetRotMatrix(&rotation);
    Gte_ClearTransVector();
}

float Fx_Reciprocal(float x, float y, float z) {
    float out[4];
    Math_TransformByCurrentFloatMatrix(out, x, y, z, 1.0f);
    return std::fabs(out[3]) > 1e-8f ? 1.0f / out[3] : -1.0e12f;
}

SFxProjected Fx_Project(const CVector& position) {
    const CVector relative = (position >> 12) - CameraPosition;
    Gte_LoadV0(&relative);
    Gte_RotTransPerspV0();
    CVector mac;
    Gte_StoreMac(mac);
    return {mac.x, mac.y, mac.z,
            Fx_Reciprocal(float(position.x) / 4096.0f, float(position.y) / 4096.0f, float(position.z) / 4096.0f)};
}

uint32_t Fx_ToArgb(uint32_t colour, uint32_t alpha) {
    return alpha << 24 | (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
}

float Fx_ScaleX() { return float(DisplayWidth) / float(GteProjection.Width); }
float Fx_ScaleY() { return float(DisplayHeight) / float(GteProjection.Height); }

bool Fx_TakePrimitive(uint32_t bytes) {
    if (!PrimCursor || !PolyBufferEnd || PrimCursor > PolyBufferEnd) return false;
    if (size_t(PolyBufferEnd - PrimCursor) < bytes) return false;
    PrimCursor += bytes;
    return true;
}
