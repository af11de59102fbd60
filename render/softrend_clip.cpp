// The software rasteriser's polygon clipping against the frame's rectangle (Sutherland-Hodgman, one
// screen edge at a time), into SoftClipBuffer.
#include <cstring>

#include "render/softrend.h"

namespace {

enum : uint32_t { OUT_LEFT = 1, OUT_RIGHT = 2, OUT_TOP = 4, OUT_BOTTOM = 8 };

SSoftClipBuffer ClipSpare;  // the stages alternate between this and SoftClipBuffer

uint32_t Outcode(const SSoftVertex& v) {
    uint32_t code = 0;
    if (v.x < 0.0f) code |= OUT_LEFT;
    if (v.x > float(SoftFrameWidth)) code |= OUT_RIGHT;
    if (v.y < 0.0f) code |= OUT_TOP;
    if (v.y > float(SoftFrameHeight)) code |= OUT_BOTTOM;
    return code;
}

struct SClipEdge {
    bool mOnY;        // the clipped coordinate is y
    bool mKeepBelow;  // inside means coordinate <= boundary
    float mBoundary;
};

bool Inside(const SClipEdge& e, const SSoftVertex& v) {
    const float c = e.mOnY ? v.y : v.x;
    return e.mKeepBelow ? c <= e.mBoundary : c >= e.mBoundary;
}

// The point where a -> b crosses the boundary; z and the colour word stay a's.
SSoftVertex Intersect(const SClipEdge& e, const SSoftVertex& a, const SSoftVertex& b, bool textured, bool coloured) {
    SSoftVertex r = a;
    const float ca = e.mOnY ? a.y : a.x, cb = e.mOnY ? b.y : b.x;
    const float t = (e.mBoundary - ca) / (cb - ca);
    if (e.mOnY) {
        r.y = e.mBoundary;
        r.x = a.x + t * (b.x - a.x);
    } else {
        r.x = e.mBoundary;
        r.y = a.y + t * (b.y - a.y);
    }
    if (textured) {
        r.rhw = a.rhw + t * (b.rhw - a.rhw);
        r.u = a.u + t * (b.u - a.u);
        r.v = a.v + t * (b.v - a.v);
    }
    if (coloured) {
        r.red = a.red + t * (b.red - a.red);
        r.blue = a.blue + t * (b.blue - a.blue);
        r.green = a.green + t * (b.green - a.green);
        r.alpha = a.alpha + t * (b.alpha - a.alpha);
    }
    return r;
}

// One stage; false when the result would not fit (only a concave polygon grows by more than one
// vertex an edge) or keeps fewer than 3 vertices.
bool ClipStage(const SClipEdge& e, const SSoftClipBuffer& in, SSoftClipBuffer* pOut, bool textured, bool coloured) {
    uint32_t n = 0;
    for (uint32_t i = 0; i < in.mCount; ++i) {
        const SSoftVertex& a = in.mVertices[i];
        const SSoftVertex& b = in.mVertices[i + 1 == in.mCount ? 0 : i + 1];
        const bool aIn = Inside(e, a), bIn = Inside(e, b);
        if (aIn) {
            if (n == uint32_t(SOFT_CLIP_VERTICES)) return false;
            pOut->mVertices[n++] = a;
        }
        if (aIn != bIn) {
            if (n == uint32_t(SOFT_CLIP_VERTICES)) return false;
            pOut->mVertices[n++] = Intersect(e, a, b, textured, coloured);
        }
    }
    pOut->mCount = n;
    return n >= 3;
}

}  // namespace

uint32_t SoftRend_ClipPoly(const SSoftVertex* pVertices, uint32_t count, bool textured, bool coloured) {
    SoftClipBuffer.mCount = 0;
    if (count == 0 || count > uint32_t(SOFT_CLIP_VERTICES)) return 0;
    uint32_t all = ~0u, any = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t code = Outcode(pVertices[i]);
        all &= code;
        any |= code;
    }
    if (all != 0) return 0;
    if (any == 0) {
        std::memcpy(SoftClipBuffer.mVertices, pVertices, sizeof(SSoftVertex) * count);
        SoftClipBuffer.mCount = count;
        return count;
    }
    const SClipEdge edges[4] = {{false, false, 0.0f},
                                {false, true, float(SoftFrameWidth)},
                                {true, false, 0.0f},
                                {true, true, float(SoftFrameHeight)}};
    const uint32_t bits[4] = {OUT_LEFT, OUT_RIGHT, OUT_TOP, OUT_BOTTOM};
    // Count the stages first so that the last one lands in SoftClipBuffer.
    int stages = 0;
    for (uint32_t bit : bits)
        if (any & bit) ++stages;
    SSoftClipBuffer* pTarget = (stages & 1) ? &SoftClipBuffer : &ClipSpare;
    SSoftClipBuffer* pOther = (stages & 1) ? &ClipSpare : &SoftClipBuffer;
    std::memcpy(pOther->mVertices, pVertices, sizeof(SSoftVertex) * count);
    pOther->mCount = count;
    for (int i = 0; i < 4; ++i) {
        if (!(any & bits[i])) continue;
        if (!ClipStage(edges[i], *pOther, pTarget, textured, coloured)) {
            SoftClipBuffer.mCount = 0;
            return 0;
        }
        SSoftClipBuffer* pSwap = pTarget;
        pTarget = pOther;
        pOther = pSwap;
    }
    return SoftClipBuffer.mCount;
}
