// The back end's perspective primitives: model triangles from the emitter slots, textured triangles and
// quads, the near clip, vertex fog and the finishing of a corner.
#include <algorithm>

#include "core/config/cfg.h"
#include "core/math/fixed.h"
#include "core/system/sys.h"
#include "render/pcrender.h"
#include "render/softrend.h"

namespace {
// Turns perspective corners into finished vertices and submits them. Corners arrive with a
// reciprocal depth, are converted to view depth with halved colours, then mostly pass through the
// near clip before PCRender_FinishVertex adds fog and depth. Model triangles and textured quads
// are clipped, while a single textured triangle goes straight to finishing. The near distance,
// depth span, fog range and current texture's fog switch are read from the back end's globals, so
// these must be set before drawing.
uint32_t LerpColour(uint32_t a, uint32_t b, float t) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        float ca = float((a >> shift) & 0xFF), cb = float((b >> shift) & 0xFF);
        int32_t c = Fixed_FloatToInt(ca + (cb - ca) * t);
        out |= uint32_t(std::clamp(c, 0, 255)) << shift;
    }
    return out;
}

void EmitClipped(const SPCClipCorner* pCorners, uint32_t count, float offset) {
    // Clipping returns 0 for a triangle wholly in front of the near distance. The array below sets
    // the upper limit of 4 corners.
    if (count < 3) return;
    SDXVertex out[4];
    for (uint32_t i = 0; i < count; ++i)
        out[i] = PCRender_FinishVertex(pCorners[i], offset);
    PCSoftState |= SOFTSTATE_PERSPECTIVE;
    PCRender_EmitPoly(out, count);
}

SPCClipCorner PreparedCorner(const SPCPerspVertex& v) {
    // The reciprocal depth must not be 0, as the view depth is recovered by dividing by it.
    return {v.x, v.y, 1.0f / v.rhw, v.u, v.v, PCRender_HalveColour(v.mColour)};
}

void ClipAndEmit(const SPCClipCorner& a, const SPCClipCorner& b, const SPCClipCorner& c) {
    const SPCClipCorner in[3] = {a, b, c};
    SPCClipCorner out[4];
    EmitClipped(out, PCRender_ClipTriangle(in, out), 0.0f);
}

// The second half of a textured quad, clipped and submitted on its own.
void PCRender_SubmitClippedQuad(const SPCClipCorner& a, const SPCClipCorner& b, const SPCClipCorner& c) {
    ClipAndEmit(a, b, c);
}
}  // namespace

uint32_t PCRender_HalveColour(uint32_t colour) {
    if (!(colour & 0x00FFFFFF)) return colour;
    // The mask removes the bit each channel shifts into its neighbour, and the largest sum, 0x7F +
    // 0x0F = 0x8E, cannot carry: 0xFF808080 becomes 0xFF4F4F4F.
    return (colour & 0xFF000000) | (((colour >> 1) & 0x7F7F7F) + 0x0F0F0F);
}

uint32_t PCRender_FogVertexColour(uint32_t colour, float z) {
    if (z < PCFogStart) return colour;
    float range = PCFogEnd - PCFogStart;
    // With start and end equal there is no ramp, and everything from the start outward takes the
    // full fog colour. With 1000 and 2000, a depth of 2500 gives 1.5, held to 1, which is step
    // 511.
    float f = range > 0.0f ? (z - PCFogStart) / range : 1.0f;
    if (!(f >= 0.0f)) f = 0.0f;  // NaN
    if (f > 1.0f) f = 1.0f;
    int32_t i = std::clamp(Fixed_FloatToInt(f * 511.0f), 0, PCRENDER_FADE_STEPS - 1);
    uint32_t out = colour & 0xFF000000;
    for (int ch = 0; ch < 3; ++ch)
        out |= uint32_t(FadeTables[ch][(colour >> (8 * ch)) & 0xFF][i]) << (8 * ch);
    return out;
}

SPCClipCorner PCRender_ClipEdge(const SPCClipCorner& a, const SPCClipCorner& b) {
    float denominator = b.z - a.z;
    if (denominator == 0.0f) {
        Sys_Assert("Zero denominator computing clip inverse!");
        return a;
    }
    float t = (PCViewNear - a.z) / denominator;
    // Screen positions are projections: x z and y z are what runs straight along the edge in view
    // space, so they are interpolated and divided by the new depth.
    float z = PCViewNear;
    Sys_Assert(z != 0.0f, "Zero denominator computing scale!");  // the corner is then dropped unfinished
    // With near 10, an edge from x 100 at depth 5 to x 40 at depth 20 has t = 1/3, so x z is 500 +
    // 300 / 3 = 600 and x is 60; interpolating x itself would give 80.
    float xz = a.x * a.z + (b.x * b.z - a.x * a.z) * t;
    float yz = a.y * a.z + (b.y * b.z - a.y * a.z) * t;
    return {xz / z, yz / z, z, a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t, LerpColour(a.mColour, b.mColour, t)};
}

uint32_t PCRender_ClipTriangle(const SPCClipCorner* pIn, SPCClipCorner* pOut) {
    uint32_t n = 0;
    for (int i = 0; i < 3; ++i) {
        const SPCClipCorner& a = pIn[i];
        const SPCClipCorner& b = pIn[(i + 1) % 3];
        // A corner exactly at the near distance counts as inside. One corner inside yields 3
        // corners and two yield 4, so pOut needs room for 4; walking the edges in order keeps the
        // winding.
        bool aIn = !(a.z < PCViewNear), bIn = !(b.z < PCViewNear);
        if (aIn) pOut[n++] = a;
        if (aIn != bIn) pOut[n++] = PCRender_ClipEdge(a, b);
    }
    return n;
}

SDXVertex PCRender_FinishVertex(const SPCClipCorner& c, float offset) {
    uint32_t colour = PCTextureFog ? PCRender_FogVertexColour(c.mColour, c.z) : c.mColour;
    float rhw = PCViewH / c.z;
    // The offset moves only the depth value, not fog or the reciprocal. Without it the near
    // distance maps to 0 and the far distance to 1.
    float depth = (c.z + offset - PCViewNear) / PCDepthSpan;
    float u = c.u, v = c.v;
    if (SoftRenderMode) {
        u *= rhw;
        v *= rhw;
    }
    return {c.x, c.y, depth, rhw, colour, u, v};
}

void PCRender_DrawClippedPoly(const SEmitterSlot* pSlots, int32_t, const uint16_t* pIndices, int32_t count) {
    if (!pSlots || !pIndices) return;
    // One layer is one 4096th of the depth span, so layer 2 adds 2/4096 to the final depth value.
    // Software mode ignores layers.
    float offset = (!SoftRenderMode && PCDepthLayer != 0) ? float(PCDepthLayer) * PCDepthUnit : 0.0f;
    for (int32_t i = 0; i + 2 < count; i += 3) {
        SPCClipCorner in[3];
        bool valid = true;
        for (int k = 0; k < 3; ++k) {
            uint16_t index = pIndices[i + k];
            // One index out of range drops its whole triangle, and the following triangles are
            // still drawn.
            if (index >= EMITTER_SLOTS) {
                valid = false;
                break;
            }
            const SEmitterSlot& s = pSlots[index];
            in[k] = {s.x, s.y, 1.0f / s.mDepth, s.u, s.v, PCRender_HalveColour(s.mColour)};
        }
        if (!valid) continue;
        SPCClipCorner out[4];
        EmitClipped(out, PCRender_ClipTriangle(in, out), offset);
    }
}

void PCRender_DrawTexTriangle(const SPCPerspVertex& a, const SPCPerspVertex& b, const SPCPerspVertex& c) {
    const SPCClipCorner corners[3] = {PreparedCorner(a), PreparedCorner(b), PreparedCorner(c)};
    // No near clip here: a corner closer than the near distance keeps its position and gets a
    // depth value below 0.
    EmitClipped(corners, 3, 0.0f);
}

void PCRender_DrawTexQuad(const SPCPerspVertex& a, const SPCPerspVertex& b, const SPCPerspVertex& c,
                          const SPCPerspVertex& d) {
    const SPCClipCorner p[4] = {PreparedCorner(a), PreparedCorner(b), PreparedCorner(c), PreparedCorner(d)};
    // The corners come in rows, a b above c d, not around the outline: the triangles a b d and a d
    // c share the diagonal from a to d. Each is clipped alone, because the clip takes three
    // corners.
    ClipAndEmit(p[0], p[1], p[3]);
    PCRender_SubmitClippedQuad(p[0], p[3], p[2]);
}
