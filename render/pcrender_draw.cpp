// The back end's screen primitives: the common polygon submission, rectangles, quads, triangles, lines,
// scaled sprites and whole textures, each turned into polygons for the ordering table.
#include <algorithm>
#include <cmath>

#include "core/config/cfg.h"
#include "core/math/fixed.h"
#include "core/system/sys.h"
#include "render/pcrender.h"
#include "D3d/pctex.h"
#include "render/softrend.h"
#include "render/spool.h"

namespace {
constexpr float MAX_DEPTH_VALUE = 0.9999f;
constexpr float LINE_DEPTH_BIAS = 7.0710726f;  // callers take it off the reciprocals they pass
constexpr float BACK_LAYER_STEP = 0.001f;
// The front layer steps like the back one and never leaves bucket 0: a layer of -1 or below is
// depth-sorted from the far plane, behind the scene instead of in front of it.
constexpr float FRONT_LAYER_STEP = 0.001f;
constexpr float FRONT_LAYER_FLOOR = -0.999f;

void EnsureFrame() {
    if (!FrameOpen) PCRender_BeginFrame(0, 0);
}

uint32_t GammaColour(uint32_t c) {
    uint32_t a = ForceHalfAlpha ? 0x80u : c >> 24;
    return a << 24 | uint32_t(GammaRamp[(c >> 16) & 0xFF]) << 16 | uint32_t(GammaRamp[(c >> 8) & 0xFF]) << 8 |
           GammaRamp[c & 0xFF];
}

float ClampDepth(float z) {
    if (!(z > 0.0f)) return 0.0f;  // NaN too
    return z > MAX_DEPTH_VALUE ? MAX_DEPTH_VALUE : z;
}

// Rectangles, quads and triangles at a depth layer: layers up to 6 are forced into that bucket.
void EmitScreenPoly(const SPCScreenVertex* pCorners, uint32_t count, float layer) {
    EnsureFrame();
    PCSoftState &= ~SOFTSTATE_PERSPECTIVE;
    if (layer <= 6.0f) PCForcedBucket = std::max(Fixed_FloatToInt(layer), PCRENDER_FORCED_NONE);
    float z = layer >= 0.0f ? PCViewNear + PCDepthUnit * layer : PCViewFar + PCDepthUnit * layer;
    if (!(z > 0.0f)) {
        Sys_Assert("invalid zOffset!");
        PCForcedBucket = PCRENDER_FORCED_NONE;
        return;
    }
    float depth = (z - PCViewNear) / PCDepthSpan;
    float rhw = PCViewH / z;
    SDXVertex out[4];
    for (uint32_t i = 0; i < count; ++i) {
        const SPCScreenVertex& c = pCorners[i];
        out[i] = {c.x, c.y, depth, rhw, c.mColour, c.u, c.v};
    }
    PCRender_EmitPoly(out, count);
}

// Draws each tile of a split texture at its place in the whole picture.
template <typename FDraw>
void DrawTiles(int32_t handle, int32_t width, int32_t height, FDraw draw) {
    int32_t tiles = PCTEX_GetTileCount(handle);
    int32_t tx = 0, ty = 0;
    for (int32_t i = 0; i < tiles; ++i) {
        int32_t tw = std::min(MaxTextureWidth, width - tx), th = std::min(MaxTextureHeight, height - ty);
        int32_t tile = PCTEX_GetTile(handle, i);
        if (tile >= 0) draw(tile, tx, ty);
        tx += tw;
        if (tx >= width) {
            tx = 0;
            ty += th;
        }
    }
}

bool IsSplit(int32_t width, int32_t height) { return width > MaxTextureWidth || height > MaxTextureHeight; }

void DrawSpriteTexture(int32_t handle, int32_t x, int32_t y, float scale, uint32_t colour, uint32_t flags,
                       float depth) {
    int32_t width = 0, height = 0;
    PCTEX_GetSourceSize(handle, &width, &height);
    int32_t w = Fixed_FloatToInt(float(width) * scale), h = Fixed_FloatToInt(float(height) * scale);
    if (w <= 0 || h <= 0) return;
    PCRender_SetTexture(handle, (flags & SPRITEFLAG_ADDITIVE) ? 2 : 0);

    int64_t x0 = std::max(x, PCClipLeft), y0 = std::max(y, PCClipTop);
    int64_t x1 = int64_t(x) + w, y1 = int64_t(y) + h;
    if (flags & SPRITEFLAG_CLIP) {
        x1 = std::min<int64_t>(x1, PCClipRight);
        y1 = std::min<int64_t>(y1, PCClipBottom);
    }
    // Nothing of the sprite is left inside the clip area; both extents negative would otherwise draw
    // it turned half a turn.
    if (x1 <= x0 || y1 <= y0) return;

    float uScale = PCTEX_GetUScale(handle), vScale = PCTEX_GetVScale(handle);
    float u = float(x0 - x) / float(w) * uScale, uSpan = float(x1 - x0) / float(w) * uScale;
    float v = float(y0 - y) / float(h) * vScale, vSpan = float(y1 - y0) / float(h) * vScale;

    float sx = float(PCScreenWidth) / 512.0f, sy = float(PCScreenHeight) / 240.0f;
    int32_t left = Fixed_FloatToInt(float(x0) * sx), top = Fixed_FloatToInt(float(y0) * sy);
    float sw, sh;
    if (flags & SPRITEFLAG_CLIP) {
        sw = float(Fixed_FloatToInt(float(x1) * sx) - left);
        sh = float(Fixed_FloatToInt(float(y1) * sy) - top);
    } else {  // sprite sizes are in 640 x 480 pixels
        sw = float(x1 - x0) * float(PCScreenWidth) / 640.0f;
        sh = float(y1 - y0) * float(PCScreenHeight) / 480.0f;
    }

    float layer;
    if (flags & SPRITEFLAG_FRONT) {
        layer = PCFrontCounter;
        PCFrontCounter = std::max(PCFrontCounter - FRONT_LAYER_STEP, FRONT_LAYER_FLOOR);
    } else if (flags & SPRITEFLAG_DEPTH) {
        layer = depth;
    } else {
        layer = PCBackCounter;
        PCBackCounter += BACK_LAYER_STEP;
    }
    PCRender_DrawRect(float(left), float(top), sw, sh, u, v, uSpan, vSpan, colour, layer, 0);
}
}  // namespace

void PCRender_EmitPoly(const SDXVertex* pCorners, uint32_t count) {
    EnsureFrame();
    int32_t forced = PCForcedBucket;
    PCForcedBucket = PCRENDER_FORCED_NONE;
    if (count < 3 || count > DXPOLY_MAX_VERTICES) return;
    if (DXPolyCount >= MAX_DXPOLYS) {  // the buffer is full: counted, not drawn
        ++DXPolyCount;
        return;
    }
    // Corners that are not numbers cannot be ordered or drawn.
    for (uint32_t i = 0; i < count; ++i)
        if (!std::isfinite(pCorners[i].x) || !std::isfinite(pCorners[i].y) || !std::isfinite(pCorners[i].rhw)) return;

    SDXPoly& poly = DXPolyBuffer[DXPolyCount++];
    poly.mpNext = nullptr;
    poly.mTextureHandle = PCCurrentTexture;
    poly.mVertexCount = count;
    int32_t zOffset = PCDepthLayer;
    bool flatRhw = false;
    if (!SoftRenderMode) {
        poly.mpTexture = PCCurrentTexture >= 0 ? PCCurrentSurface : nullptr;
        poly.SetHardwareState(PCBlendMode, PCStateFlags);
        if (PCBlendMode != 0) zOffset = 0;
    } else {
        poly.mpTexture = nullptr;
        uint32_t state = PCSoftState;
        if (PCCurrentTexture < 0) state &= ~SOFTSTATE_PERSPECTIVE;
        poly.mState = state;
        flatRhw = !(state & SOFTSTATE_PERSPECTIVE);
    }
    float depth = 0.0f;
    for (uint32_t i = 0; i < count; ++i) {
        SDXVertex v = pCorners[i];
        v.mColour = GammaColour(v.mColour);
        v.z = ClampDepth(v.z);
        if (flatRhw) v.rhw = 1.0f;
        depth = std::max(depth, v.z);
        poly.mVertices[i] = v;
    }
    PCRenderSubmit(&poly, forced, zOffset, depth);
}

void PCRender_DrawRect(float x, float y, float width, float height, float u, float v, float uSpan, float vSpan,
                       uint32_t colour, float layer, int32_t) {
    const SPCScreenVertex corners[4] = {
        {x, y, u, v, colour},
        {x + width, y, u + uSpan, v, colour},
        {x + width, y + height, u + uSpan, v + vSpan, colour},
        {x, y + height, u, v + vSpan, colour},
    };
    EmitScreenPoly(corners, 4, layer);
}

void PCRender_DrawQuad(const SPCScreenVertex& a, const SPCScreenVertex& b, const SPCScreenVertex& c,
                       const SPCScreenVertex& d, float layer) {
    const SPCScreenVertex corners[4] = {a, b, d, c};  // strip order to fan order
    EmitScreenPoly(corners, 4, layer);
}

void PCRender_DrawTriangle(const SPCScreenVertex& a, const SPCScreenVertex& b, const SPCScreenVertex& c, float layer) {
    const SPCScreenVertex corners[3] = {a, b, c};
    EmitScreenPoly(corners, 3, layer);
}

void PCRender_DrawScaledSprite(int32_t handle, int32_t x, int32_t y, float scale, uint32_t colour, uint32_t flags,
                               float depth) {
    if (!(scale > 0.0f && scale < 256.0f)) {
        Sys_Assert("Improbable draw scale");
        return;
    }
    EnsureFrame();
    int32_t width = 0, height = 0;
    PCTEX_GetSourceSize(handle, &width, &height);
    if (!IsSplit(width, height)) {
        DrawSpriteTexture(handle, x, y, scale, colour, flags, depth);
        return;
    }
    Sys_Assert(x == 0, "Split texture drawn with x != 0");
    DrawTiles(handle, width, height, [&](int32_t tile, int32_t tx, int32_t ty) {
        DrawSpriteTexture(tile, x + tx, y + ty, scale, colour, flags, depth);
    });
}

void PCRender_DrawTexturePoly(const STextureEntry* pEntry, int32_t x, int32_t y, int32_t width, int32_t height,
                              float layer, int32_t grey) {
    if (!pEntry) {
        Sys_Assert("no texture for draw texture poly.");
        return;
    }
    EnsureFrame();
    uint32_t g = uint32_t(std::clamp(grey, 0, 255));
    uint32_t colour = 0xFF000000 | g << 16 | g << 8 | g;
    float sx = float(PCScreenWidth) / 512.0f, sy = float(PCScreenHeight) / 240.0f;
    int32_t handle = pEntry->mHandle;
    int32_t texW = 0, texH = 0;
    PCTEX_GetSourceSize(handle, &texW, &texH);
    if (!IsSplit(texW, texH)) {
        PCRender_SetTexture(handle, 0);
        PCRender_DrawRect(float(x) * sx, float(y) * sy, float(width) * sx, float(height) * sy, 0.0f, 0.0f, 1.0f, 1.0f,
                          colour, layer, 0);
        return;
    }
    Sys_Assert(x == 0, "Split texture drawn with x != 0.");
    // Each tile covers its share of the rectangle.
    float kx = float(width) / float(texW), ky = float(height) / float(texH);
    DrawTiles(handle, texW, texH, [&](int32_t tile, int32_t tx, int32_t ty) {
        int32_t tw = 0, th = 0;
        PCTEX_GetSourceSize(tile, &tw, &th);
        PCRender_SetTexture(tile, 0);
        PCRender_DrawRect((float(x) + float(tx) * kx) * sx, (float(y) + float(ty) * ky) * sy, float(tw) * kx * sx,
                          float(th) * ky * sy, 0.0f, 0.0f, 1.0f, 1.0f, colour, layer, 0);
    });
}

void PCRender_DrawLine(float x0, float y0, float r0, uint32_t colour0, float x1, float y1, float r1, uint32_t colour1,
                       float width) {
    EnsureFrame();
    float dx = x1 - x0, dy = y1 - y0;
    float length = std::sqrt(dx * dx + dy * dy);
    float half = width / 2.0f;
    float ax = 0.0f, ay = half;
    if (length != 0.0f) {
        ax = dx * half / length;
        ay = dy * half / length;
    }
    float bx = ay, by = -ax;
    float q0 = r0 + LINE_DEPTH_BIAS, q1 = r1 + LINE_DEPTH_BIAS;
    // The quad reaches half the width beyond each end and to either side: A, D, C, B in fan order.
    const SPCClipCorner corners[4] = {
        {x0 - ax + bx, y0 - ay + by, 1.0f / q0, 1.0f, 0.0f, PCRender_HalveColour(colour0)},
        {x1 + ax + bx, y1 + ay + by, 1.0f / q1, 1.0f, 1.0f, PCRender_HalveColour(colour1)},
        {x1 + ax - bx, y1 + ay - by, 1.0f / q1, 0.0f, 1.0f, PCRender_HalveColour(colour1)},
        {x0 - ax - bx, y0 - ay - by, 1.0f / q0, 0.0f, 0.0f, PCRender_HalveColour(colour0)},
    };
    PCSoftState |= SOFTSTATE_PERSPECTIVE;
    SDXVertex out[4];
    for (int i = 0; i < 4; ++i)
        out[i] = PCRender_FinishVertex(corners[i], 0.0f);
    PCRender_EmitPoly(out, 4);
}
