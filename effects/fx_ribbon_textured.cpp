// Textured ribbons: a camera-facing strip of five vertex rows, black at its edges and brightest at its
// centre, in a texture whose offsets the owner scrolls.
#include "core/memory/mem.h"
#include "core/probe/utils_probe.h"
#include "core/system/sys.h"
#include "effects/bit_internal.h"
#include "effects/fx_internal.h"
#include "render/pcrender.h"
#include "render/spool.h"

namespace {
constexpr int32_t ROWS = 5;
constexpr int32_t NEAR_DEPTH = 100;
constexpr uint32_t VERTEX_ALPHA = 0x8F000000u;

// The four quads across a segment: outer and inner row, and whether the outer row is black.
struct STexFace {
    int32_t mOuter, mInner;
    bool mBlackEdge;
};
constexpr STexFace SEGMENT_FACES[4] = {{0, 1, true}, {1, 2, false}, {3, 2, false}, {4, 3, true}};

uint32_t Rgb(int32_t r, int32_t g, int32_t b) {
    return uint32_t(r & 0xFF) | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF) << 16;
}
}  // namespace

CTexturedRibbon::CTexturedRibbon(int32_t points) {
    if (points < 1 || points > MAX_POINTS) {
        // The draw's scratch has room for no more; a ribbon it cannot draw is not made.
        Sys_Assert("CTexturedRibbon::mNumPoints too big to display");
        return;
    }
    mPoints = static_cast<SRibbonPoint*>(Mem_NewAligned(sizeof(SRibbonPoint) * size_t(points), 0, 1, 0, 1));
    mColours = static_cast<uint32_t*>(Mem_NewAligned(sizeof(uint32_t) * size_t(1 + 2 * points), 0, 1, 0, 1));
    if (!mPoints || !mColours) {
        // All or nothing: a ribbon short of either array holds neither and draws nothing.
        if (mPoints) Mem_Delete(mPoints);
        if (mColours) Mem_Delete(mColours);
        mPoints = nullptr;
        mColours = nullptr;
        return;
    }
    for (int32_t i = 0; i < points; ++i)
        mPoints[i] = SRibbonPoint{};
    for (int32_t i = 0; i < 1 + 2 * points; ++i)
        mColours[i] = 0;
    mNumPoints = points;
}

CTexturedRibbon::~CTexturedRibbon() {
    if (mPoints) Mem_Delete(mPoints);
    if (mColours) Mem_Delete(mColours);
}

void CTexturedRibbon::SetTexture(const STextureEntry* pTexture) {
    if (!pTexture) Sys_Assert("no texture for ribbon");
    mTexture = pTexture;
}

void CTexturedRibbon::SetPointRGB(int32_t i, int32_t r, int32_t g, int32_t b) {
    if (i < 0 || i >= mNumPoints) return;
    mColours[1 + i] = Rgb(r, g, b);
}

void CTexturedRibbon::SetPointRGB2(int32_t i, int32_t r, int32_t g, int32_t b) {
    if (i < 0 || i >= mNumPoints) return;
    mColours[mNumPoints + 1 + i] = Rgb(r, g, b);
}

void CTexturedRibbon::Draw() {
    if (mHidden || mNumPoints < 2) return;
    const int32_t n = mNumPoints;
    if (n * ROWS > FX_SCRATCH_VERTICES) {
        Sys_Assert("CTexturedRibbon::mNumPoints too big to display");
        return;
    }
    if (!mTexture) {
        Sys_Assert("CTexturedRibbon has no texture set");
        return;
    }
    Fx_LoadViewMatrix();
    CVector side;
    Vec_CameraFacingSide(mPoints[0].mPos, mPoints[n - 1].mPos, side);
    Fx_LoadCameraRotation();
    const float sx = Fx_ScaleX(), sy = Fx_ScaleY();
    for (int32_t i = 0; i < n; ++i) {
        const int32_t w = mPoints[i].mWidth, o = mPoints[i].mOuterWidth;
        const int32_t k[ROWS] = {-(w + o), -w, 0, w, w + o};
        for (int32_t r = 0; r < ROWS; ++r) {
            const SFxProjected p = Fx_Project(mPoints[i].mPos + side * k[r]);
            FxVertexScratch[i * ROWS + r] = {float(p.mX) * sx, float(p.mY) * sy, p.mZ < NEAR_DEPTH ? -1.0f : p.mRhw,
                                             0, 0, 0};
        }
    }
    const uint8_t u0 = uint8_t(mTexture->mX0 + (mUOffset & 63));
    const uint8_t v0 = uint8_t(mTexture->mY0 + (mVOffset & 63));
    const float vNear = float(v0) / 1028.0f, vFar = float(uint8_t(v0 + mVStep)) / 1028.0f;
    const auto rowU = [&](int32_t r) { return float(uint8_t(u0 + 16 * r)) / 128.0f; };
    const auto colour = [&](int32_t word) {
        const uint32_t c = mColours[word];
        return VERTEX_ALPHA | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
    };
    BitSetTexture(mTexture->mHandle, 2);
    for (int32_t i = 0; i + 1 < n; ++i) {
        for (const STexFace& f : SEGMENT_FACES) {
            SPCPerspVertex v[4];
            const int32_t ends[2] = {i, i + 1};
            for (int32_t e = 0; e < 2; ++e) {
                const int32_t p = ends[e];
                const int32_t first = 1 + p, second = n + 1 + p;
                SPCPerspVertex& outer = v[2 * e];
                SPCPerspVertex& inner = v[2 * e + 1];
                outer = FxVertexScratch[p * ROWS + f.mOuter];
                inner = FxVertexScratch[p * ROWS + f.mInner];
                outer.u = rowU(f.mOuter);
                inner.u = rowU(f.mInner);
                outer.v = inner.v = e == 0 ? vNear : vFar;
                outer.mColour = colour(f.mBlackEdge ? 0 : first);
                inner.mColour = colour(f.mBlackEdge ? first : second);
            }
            BitDrawTexQuad(v[0], v[1], v[2], v[3]);
            BitDrawTexQuad(v[0], v[2], v[1], v[3]);
        }
    }
}
