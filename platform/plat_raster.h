// The reference device's rasteriser: triangles of pre-transformed vertices into a 16- or 32-bit target
// with an optional depth buffer and one texture, by the classic device's conventions (pixel centres at
// +0.5, top-left fill rule, 1/16-pixel vertex snapping, perspective-correct texture coordinates).
// Integer edge tests and a fixed order of float operations make every result the same on any machine.
#pragma once

#include <cstdint>

#include "platform/device3d.h"

// What the device's states come to for drawing.
struct SPlatRasterState {
    bool mZEnable = false;
    bool mZWrite = true;
    uint32_t mZFunc = PLATCMP_LESSEQUAL;
    bool mBlend = false;
    uint32_t mSrcBlend = PLATBLEND_ONE;
    uint32_t mDestBlend = PLATBLEND_ZERO;
    bool mAlphaTest = false;
    uint32_t mAlphaRef = 0;
    uint32_t mAlphaFunc = PLATCMP_ALWAYS;
    uint32_t mCull = PLATCULL_CCW;
    uint32_t mShade = PLATSHADE_GOURAUD;
    bool mPerspective = true;
    uint32_t mColourOp = PLATTOP_MODULATE;
    uint32_t mColourArg1 = PLATTA_TEXTURE;
    uint32_t mColourArg2 = PLATTA_CURRENT;
    uint32_t mAlphaOp = PLATTOP_SELECTARG1;
    uint32_t mAlphaArg1 = PLATTA_TEXTURE;
    uint32_t mAlphaArg2 = PLATTA_CURRENT;
    uint32_t mAddressU = PLATTADDRESS_WRAP;
    uint32_t mAddressV = PLATTADDRESS_WRAP;
    bool mBilinear = false;
    // The viewport, clipped to the target: pixels [mX0, mX1) x [mY0, mY1).
    int32_t mX0 = 0, mY0 = 0, mX1 = 0, mY1 = 0;
};

struct SPlatRasterTarget {
    uint8_t* mpColour = nullptr;
    int32_t mPitch = 0;
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    uint32_t mBytesPerPixel = 0;  // 2 or 4
    uint32_t mRedMask = 0, mGreenMask = 0, mBlueMask = 0, mAlphaMask = 0;
    uint8_t* mpDepth = nullptr;  // null: no depth buffer
    int32_t mDepthPitch = 0;
    uint32_t mDepthBytes = 0;  // 2 or 4
    uint32_t mDepthMax = 0;    // the largest depth value (all depth bits set)
};

// Texels as ARGB8888, rows of mWidth.
struct SPlatRasterTexture {
    const uint32_t* mpTexels = nullptr;
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
};

// pTexture null: the texture argument reads as opaque white. Non-finite or far-away vertices (beyond
// PLATRASTER_GUARD pixels) drop the triangle; nothing is ever written outside the target.
constexpr float PLATRASTER_GUARD = 4194304.0f;
void PlatRaster_Triangle(const SPlatRasterState& state, const SPlatRasterTarget& target,
                         const SPlatRasterTexture* pTexture, const SPlatTLVertex& a, const SPlatTLVertex& b,
                         const SPlatTLVertex& c);
// Fills the state's viewport: colour (ARGB) and/or depth (0.0 to 1.0).
void PlatRaster_Clear(const SPlatRasterState& state, const SPlatRasterTarget& target, bool colour, uint32_t argb,
                      bool depth, float z);
// Expands a texel of a 16- or 32-bit format to ARGB8888 (channels replicated into the low bits; no
// alpha mask reads as opaque).
uint32_t PlatRaster_Expand(uint32_t texel, const SPlatPixelFormat& format);
// The span loops: the portable one of one pixel at a time, four pixels at a time in SSE2 lanes, eight in
// AVX2 lanes. All give the same pixels. Spans of the common states take the widest loop that both the
// build and the processor have, unless a narrower limit is set.
enum class EPlatRasterSpans : uint32_t { Portable, Sse2, Avx2 };
// The widest loop spans may take; a limit beyond what the processor has gives what it has. Between
// frames only (the drawing threads read it).
void PlatRaster_SetSpans(EPlatRasterSpans widest);
// The widest loop the build and the processor offer, and the one spans take now.
EPlatRasterSpans PlatRaster_BestSpans();
EPlatRasterSpans PlatRaster_Spans();
// On: the widest loop there is; off: the portable one.
void PlatRaster_SetVectorSpans(bool on);
// The rows [first, last] whose pixel centres a triangle with vertices from y = top to y = bottom can
// cover, snapped as the rasteriser snaps them (none when first > last). Both must be finite.
void PlatRaster_Rows(float top, float bottom, int64_t& first, int64_t& last);
