// Quads: four-cornered polygons in world space, their textures and placing, and the draw of their list.
#include <cmath>

#include "D3d/dxinit.h"
#include "core/math/floatmatrix.h"
#include "core/math/gte.h"
#include "core/math/matrix.h"
#include "core/system/sys.h"
#include "core/util/utils.h"
#include "effects/bit.h"
#include "effects/bit_internal.h"
#include "render/dcrender.h"
#include "render/pcrender.h"
#include "render/spool.h"
#include "world/camera.h"

namespace {
constexpr int32_t QUAD_NEAR_DEPTH = 100;  // view depth in whole units
constexpr float QUAD_DEPTH_SCALE = 1.03f;
constexpr int32_t UNTEXTURED_HANDLE = 1;

// The texture of a frame of an animation; false, and no texture, for an animation that is not loaded or
// a frame beyond its count.
bool CheckedFrameTexture(const uint8_t* pFrames, int32_t frame, STextureEntry** ppTexture) {
    *ppTexture = nullptr;
    if (!pFrames) {
        Sys_Assert("Texture animation not loaded for CQuadBit::SetTexture");
        return false;
    }
    if (frame < 0 || uint32_t(frame) >= Bit_AnimFrameCount(pFrames)) {
        Sys_Assert("Bad frame sent to CQuadBit::SetTexture");
        return false;
    }
    *ppTexture = Bit_FrameTexture(pFrames + BIT_FRAME_SIZE * uint32_t(frame));
    return true;
}

void PlaceFromAxes(CQuadBit& quad, const CVector& centre, const CVector& a, const CVector& b) {
    quad.SetCorners(centre - a - b, centre + a - b, centre - a + b, centre + a + b);
}

// The colour word 0x00BBGGRR as the back end's 0xAARRGGBB.
uint32_t ToArgb(uint32_t colour, uint32_t alpha) {
    return alpha << 24 | (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
}
}  // namespace

BitSetTextureFn BitSetTexture = PCRender_SetTexture;
BitTexQuadFn BitDrawTexQuad = PCRender_DrawTexQuad;

CQuadBit::CQuadBit() { AddToList(&QuadBitList); }

CQuadBit::~CQuadBit() { RemoveFromList(&QuadBitList); }

void CQuadBit::SetTexture(int32_t group, int32_t frame) {
    if (group < 0 || group >= BIT_TEXTURE_GROUPS) {
        Sys_Assert("Bad lookup value sent to CQuadBit::SetTexture");
        mpTexture = nullptr;
        return;
    }
    if (CheckedFrameTexture(BitTextureGroups[group], frame, &mpTexture) && group == BIT_GROUP_SHADOW && frame == 0)
        mpTexture = Spool_FindTextureByName("Shadow2");
}

void CQuadBit::SetTexture(const char* pAnimName, int32_t frame) {
    CheckedFrameTexture(Spool_FindPSXAnim(pAnimName), frame, &mpTexture);
}

void CQuadBit::SetTextureByChecksum(uint32_t checksum) { mpTexture = Spool_FindTexture(checksum); }

void CQuadBit::SetTextureByName(const char* pName) { mpTexture = Spool_FindTextureByName(pName); }

void CQuadBit::SetCorners(const CVector& c0, const CVector& c1, const CVector& c2, const CVector& c3) {
    mPos = c0;
    mCorner[0] = c1;
    mCorner[1] = c2;
    mCorner[2] = c3;
}

void CQuadBit::SetRGB(int32_t r, int32_t g, int32_t b) {
    mColour = uint32_t(r & 0xFF) | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF) << 16;
}

void CQuadBit::SetGrey(int32_t level) { SetRGB(level, level, level); }

void CQuadBit::SetFromNormal(const CVector& centre, const CSVector& normal, int32_t halfA, int32_t halfB) {
    CVector p, q;
    Vec_PerpendicularPair(CVector(normal.x, normal.y, normal.z), p, q);
    PlaceFromAxes(*this, centre, p * halfA, q * halfB);
}

void CQuadBit::SetFromNormalAndRoll(const CVector& centre, const CSVector& normal, int32_t halfA, int32_t halfB,
                                    int32_t roll) {
    CVector p, q;
    Vec_PerpendicularPair(CVector(normal.x, normal.y, normal.z), p, q);
    const int32_t s = Math_Sin(roll), c = Math_Cos(roll);
    const CVector a = (p * c + q * s) >> 12;
    const CVector b = (q * c - p * s) >> 12;
    PlaceFromAxes(*this, centre, a * halfA, b * halfB);
}

// The quad lies flat in the x-z plane before it is turned, so angles (0, 0, 0) lay it on a floor facing up:
// A is the turned x axis times the half-width, B the turned z axis times the half-height. The angles are
// taken a whole turn at a time (& 0xfff), so (0, 0xF000, 0) is no turn at all.
void CQuadBit::SetFromAngles(const CVector& centre, const CSVector& angles, int32_t halfWidth, int32_t halfHeight) {
    SetFromAnglesAndRoll(centre, angles, halfWidth, halfHeight, 0);
}

// The roll turns the two axes within the quad's plane, as SetFromNormalAndRoll does.
void CQuadBit::SetFromAnglesAndRoll(const CVector& centre, const CSVector& angles, int32_t halfWidth,
                                    int32_t halfHeight, int32_t roll) {
    SMatrix m{};
    Math_RotMatrixFromAngles(CSVector(int16_t(Math_WrapAngle(angles.x)), int16_t(Math_WrapAngle(angles.y)),
                                      int16_t(Math_WrapAngle(angles.z))),
                             m);
    const CVector p(m.m[0][0], m.m[1][0], m.m[2][0]);
    const CVector q(m.m[0][2], m.m[1][2], m.m[2][2]);
    const int32_t s = Math_Sin(roll), c = Math_Cos(roll);
    const CVector a = (p * c + q * s) >> 12;
    const CVector b = (q * c - p * s) >> 12;
    PlaceFromAxes(*this, centre, a * halfWidth, b * halfHeight);
}

void Bit_DrawQuadBits(CBit** ppList) {
    CurrentFloatMatrix = ViewProjFloatMatrix;
    const float sx = float(DisplayWidth) / float(GteProjection.Width);
    const float sy = float(DisplayHeight) / float(GteProjection.Height);
    static constexpr float U[4] = {0.01f, 0.99f, 0.01f, 0.99f};
    static constexpr float V[4] = {0.01f, 0.01f, 0.99f, 0.99f};
    for (CBit* pBit = *ppList; pBit; pBit = pBit->mpNext) {
        const CQuadBit* pQuad = static_cast<const CQuadBit*>(pBit);
        const CVector corners[4] = {pQuad->mPos, pQuad->mCorner[0], pQuad->mCorner[1], pQuad->mCorner[2]};
        const bool additive = (pQuad->mQuadFlags & CQuadBit::QUAD_TRANSLUCENT) &&
                              (pQuad->mQuadFlags & CQuadBit::QUAD_ADDITIVE);
        const uint32_t colour = ToArgb(pQuad->mColour, additive ? 0x80 : 0xFF);
        SPCPerspVertex v[4];
        for (int32_t i = 0; i < 4; ++i) {
            const CVector relative = (corners[i] >> 12) - CameraPosition;
            Gte_LoadV0(&relative);
            Gte_RotTransPerspV0();
            CVector mac;
            Gte_StoreMac(mac);
            float out[4];
            Math_TransformByCurrentFloatMatrix(out, float(corners[i].x) / 4096.0f, float(corners[i].y) / 4096.0f,
                                               float(corners[i].z) / 4096.0f, 1.0f);
            float rhw = std::fabs(out[3]) > 1e-8f ? 1.0f / out[3] : -1.0e12f;
            if (mac.z < QUAD_NEAR_DEPTH) rhw = -1.0f;
            v[i] = {float(mac.x) * sx, float(mac.y) * sy, rhw * QUAD_DEPTH_SCALE, U[i], V[i], colour};
        }
        int32_t trans = 0;
        if (pQuad->mQuadFlags & CQuadBit::QUAD_TRANSLUCENT) trans = additive ? 2 : 1;
        BitSetTexture(pQuad->mpTexture ? int32_t(pQuad->mpTexture->mHandle) : UNTEXTURED_HANDLE, trans);
        BitDrawTexQuad(v[0], v[1], v[2], v[3]);
        BitDrawTexQuad(v[0], v[2], v[1], v[3]);
    }
}
