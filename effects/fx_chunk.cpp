// Debris chunks: a textured triangle with an apex raised along its normal, drawn as four triangles.
#include <cmath>

#include "D3d/pctex.h"
#include "core/math/floatmatrix.h"
#include "core/math/gte.h"
#include "core/math/matrix.h"
#include "core/util/rand.h"
#include "effects/bit_internal.h"
#include "effects/fx_internal.h"
#include "render/pcrender.h"

CChunkBit::CChunkBit(const int16_t* pCorner0, const int16_t* pCorner1, const int16_t* pCorner2) {
    const int16_t* corners[3] = {pCorner0, pCorner1, pCorner2};
    for (int32_t c = 0; c < 3; ++c)
        for (int32_t k = 0; k < 3; ++k)
            mVertex[c][k] = corners[c][k];
    const CVector c0(mVertex[0][0], mVertex[0][1], mVertex[0][2]);
    const CVector a = CVector(mVertex[2][0], mVertex[2][1], mVertex[2][2]) - c0;
    const CVector b = CVector(mVertex[1][0], mVertex[1][1], mVertex[1][2]) - c0;
    const CVector cross(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    CVector n;
    Vec_Normalise(cross >> 12, n);
    const int32_t height = Rand_Int(96) + 128;
    mApex[0] = int16_t((n.x * height) >> 12);
    mApex[1] = int16_t((n.y * height) >> 12);
    mApex[2] = int16_t((n.z * height) >> 12);
    AddToList(&ChunkBitList);
}

CChunkBit::~CChunkBit() { RemoveFromList(&ChunkBitList); }

void CChunkBit::SetRGB(int32_t r, int32_t g, int32_t b) {
    const auto pack = [](int32_t cr, int32_t cg, int32_t cb) {
        return uint32_t(cr & 0xFF) | uint32_t(cg & 0xFF) << 8 | uint32_t(cb & 0xFF) << 16;
    };
    mVertexColour[0] = pack(r, g, b);
    for (int32_t i = 1; i < 4; ++i) {
        const int32_t f = Rand_Int(4096);
        mVertexColour[i] = pack((r * f) >> 12, (g * f) >> 12, (b * f) >> 12);
    }
}

void CChunkBit::SetTexture(int32_t handle, int32_t, int32_t u0, int32_t v0, int32_t u1, int32_t v1, int32_t u2,
                           int32_t v2) {
    mTextureHandle = handle & 0xFFFF;
    float su = 0, sv = 0;
    PCTEX_GetSize(mTextureHandle, &su, &sv);
    const int32_t uv[6] = {u0, v0, u1, v1, u2, v2};
    for (int32_t i = 0; i < 6; ++i)
        mUV[i] = float(uv[i] & 0xFF) * (i % 2 ? sv : su);
}

void CChunkBit::ComputeWorldVertices() {
    SMatrix m;
    Math_AnglesToRotMatrix(mAngles, m);
    Gte_SetRotMatrix(&m);
    Gte_SetTransVector(&mPos);
    const int16_t* local[4] = {mVertex[0], mVertex[1], mVertex[2], mApex};
    for (int32_t i = 0; i < 4; ++i) {
        const CVector v(local[i][0], local[i][1], local[i][2]);
        Gte_LoadV0(&v);
        Gte_RotTransV0();
        Gte_StoreMac(mWorldVertex[i]);
    }
}

void Bit_DrawChunkBits(CBit** ppList) {
    // Loaded here rather than taken from whichever list drew before: on a frame with no earlier list
    // the current matrix is some other draw's.
    Fx_LoadViewMatrix();
    static constexpr int32_t TRIANGLES[4][3] = {{0, 1, 2}, {0, 3, 1}, {1, 3, 2}, {2, 3, 0}};
    for (CBit* pBit = *ppList; pBit; pBit = pBit->mpNext) {
        const CChunkBit* p = static_cast<const CChunkBit*>(pBit);
        SPCPerspVertex v[4];
        bool visible = true;
        for (int32_t i = 0; i < 4; ++i) {
            float out[4];
            const CVector& w = p->mWorldVertex[i];
            Math_TransformByCurrentFloatMatrix(out, float(w.x), float(w.y), float(w.z), 1.0f);
            const float rhw = std::fabs(out[3]) > 1e-8f ? 1.0f / out[3] : -1.0e12f;
            visible = visible && rhw > 0;
            v[i] = {out[0] * rhw, out[1] * rhw, rhw, 0, 0, Fx_ToArgb(p->mVertexColour[i], 0xFF)};
        }
        if (!visible) continue;
        BitSetTexture(p->mTextureHandle, 0);
        for (const auto& t : TRIANGLES) {
            SPCPerspVertex a = v[t[0]], b = v[t[1]], c = v[t[2]];
            a.u = p->mUV[0], a.v = p->mUV[1];
            b.u = p->mUV[2], b.v = p->mUV[3];
            c.u = p->mUV[4], c.v = p->mUV[5];
            FxDrawTexTriangle(a, b, c);
        }
    }
}
