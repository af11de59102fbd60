// The software rasteriser: front-to-back span buffering of the frame's polygons into the locked 5-6-5
// back buffer, for machines without 3D hardware.
#pragma once

#include <cstdint>

#include "D3d/dxpoly.h"

// State word bits of a polygon in software mode (built by the draw back end).
enum : uint32_t {
    SOFTSTATE_GOURAUD = 0x01,  // colours interpolated
    SOFTSTATE_TEXTURED = 0x02,
    SOFTSTATE_PERSPECTIVE = 0x04,  // u and v arrive multiplied by rhw
    SOFTSTATE_BLENDED = 0x08,
    SOFTSTATE_BLENDMASK = 0x30,    // 0 alpha, 1 additive, 2 subtractive, 3 additive
    SOFTSTATE_TRANSPARENT = 0x40,  // the texture has transparent texels
};

void SoftRend_BeginFrame(uint16_t* pPixels, int32_t width, int32_t height, int32_t pitch, uint16_t clear565);
void SoftRend_DrawTexturedPoly(const SDXVertex* pVertices, uint32_t count, int32_t unused, uint32_t state,
                               int32_t texture);
void SoftRend_DrawUntexturedPoly(const SDXVertex* pVertices, uint32_t count, int32_t unused, uint32_t state);
bool SoftRend_ScreenCovered();
void SoftRend_EndFrame();
void SoftRend_ResetFrame();
void SoftRend_Release();
bool SoftRend_HasMMX();

// ---- The rasteriser's own records and steps, shared by its files (softrend*.cpp) and its tests. ----

constexpr int32_t SOFT_CLIP_VERTICES = 12;  // 8 vertices, at most one more per screen edge
constexpr int32_t SOFT_SPAN_POOL = 384000;
constexpr int32_t SOFT_COVER_POOL = 384000;
// Span records are handed to a line from blocks of its own, so that a line's lists lie together in memory.
constexpr int32_t SOFT_SPAN_BLOCK = 32;
constexpr int32_t SOFT_COVER_FIRST = 16;        // intervals a line's coverage array holds before it first grows
constexpr int32_t SOFT_MAX_LINE_PIXELS = 2048;  // the scratch line's length; wider frames are cut
constexpr int32_t SoftPerspectiveStep = 24;
constexpr float SOFT_X_TOLERANCE = 0.05f;  // pixels

// A working vertex; the colour channels are the colour word's bytes / 255.
struct SSoftVertex {
    float x, y, z, rhw;
    uint32_t mColour;
    float u, v;
    float red, blue, green, alpha;
};

struct SSoftClipBuffer {
    uint32_t mCount;
    SSoftVertex mVertices[SOFT_CLIP_VERTICES];
};

struct SSoftEdge {
    SSoftVertex mCurrent;
    const SSoftVertex* mpEnd;
    int32_t mEndIndex;  // in SoftClipBuffer
    int32_t mEndLine;   // the end vertex's y, truncated
    float mStepX, mStepZ, mStepRhw, mStepU, mStepV;
    float mStepRed, mStepBlue, mStepGreen, mStepAlpha;
};

// A covered interval of a scanline; a line's intervals lie in one array ordered by increasing x.
struct SSoftCover {
    float mX0, mX1;
};

struct SSoftSpan;
// A fill routine writes the span's pixels from pDest (the span's first pixel) on.
using SoftFillRoutine = void (*)(const SSoftSpan* pSpan, uint16_t* pDest);

// The span's fill routine, an index of SOFT_FILL_ROUTINES.
enum class ESoftFill : uint8_t { Flat, Smooth, Tex, TexKeyed, Blend, BlendTex, BlendTexKeyed };

// One visible piece of a polygon on one line, set up once and written at the frame's end. A record is
// one cache line: a frame makes a great many of them and reads them all back at its end.
struct alignas(64) SSoftSpan {
    int16_t mColour[4];      // blue, green, red, 0 in 2.14; a flat untextured opaque span: 5-6-5 twice
    int16_t mColourStep[4];  // per pixel, added with 16-bit wrap
    uint32_t mRowMask;       // (H - 1) << S
    uint32_t mColumnMask;    // W - 1
    int32_t mV;              // texel rows in 24.8, shifted left by S
    int32_t mU;              // texel columns in 24.8
    int32_t mVStep, mUStep;
    uint16_t mDestFactor;  // F, 2.14
    uint16_t mX;
    uint16_t mCount;
    uint8_t mOverlay;  // on the line's overlay list, not its opaque one
    ESoftFill mFill;
    const uint16_t* mpTexels;  // 1-5-5-5, rows 2^S texels apart
    SSoftSpan* mpNext;
};
static_assert(sizeof(SSoftSpan) == 64, "a span record is one cache line");

enum : uint8_t { SOFTLINE_BLENDED = 0x01 };

struct SSoftLine {
    uint8_t mFlags;
    uint16_t mCovered;  // pixels of opaque spans
    int32_t mCoverCount, mCoverCapacity;
    SSoftCover* mpCover;  // mCoverCount intervals
    SSoftSpan* mpOpaque;
    SSoftSpan* mpOverlay;  // blended spans and spans of keyed textures, last in first out
    // The rest of the line's current block. Every record of a line's blocks is on one of its lists,
    // in the order it was linked, so the frame's end walks the blocks instead of the lists.
    SSoftSpan *mpSpanFree, *mpSpanEnd;
};

// What the rasteriser reads of a texture: its 1-5-5-5 texels, size in texels and transparency flag.
struct SSoftTexture {
    const uint16_t* mpTexels;
    int32_t mWidth, mHeight;
    bool mTransparent;
};
// The texture source: by default the PC texture slots; tests give their own texels.
using SoftTextureLookup = bool (*)(int32_t texture, SSoftTexture* pOut);
void SoftRend_SetTextureLookup(SoftTextureLookup pLookup);  // null: the PC texture slots

// What the span set-up needs of one visible piece.
struct SSoftSpanContext {
    uint32_t mFlags;
    int32_t mTexture;
    const uint16_t* mpTexels;
    int32_t mTexWidth, mTexHeight;  // powers of two
    int32_t mTexShift;              // S: 2^S >= width, the row stride
    float mFlatRed, mFlatBlue, mFlatGreen, mFlatAlpha;
    uint32_t mFlat565;  // the 5-6-5 value twice (flat, untextured, unblended)
    int32_t mPerspectiveStep;
    SSoftLine* mpLine;
    const SSoftVertex* mpLeft;  // the two edges' vertices on this line
    const SSoftVertex* mpRight;
    SSoftVertex mLeftEnd, mRightEnd;  // the piece's ends, clipped (and perspective-divided)
    int32_t mCount;
};

// Frame state (main thread only).
extern SSoftClipBuffer SoftClipBuffer;
extern SSoftLine* SoftLineTable;
extern int32_t SoftUncoveredPixels;
// The scratch line has room for a last pass of eight pixels past its end: the fill routines read and
// write back pixels beyond a span there rather than copying the span's last few pixels aside.
constexpr int32_t SOFT_SCRATCH_SPARE = 8;
extern uint16_t SoftLineScratch[SOFT_MAX_LINE_PIXELS + SOFT_SCRATCH_SPARE];
extern int32_t SoftFrameWidth, SoftFrameHeight;  // the clip rectangle: 0..width x 0..height
// One bit a pixel, SoftWrittenWords words a line: the pixels the line's opaque spans write. Spans that
// meet within the tolerance can share a pixel or leave one between them, so the covered counts come
// from these bits rather than from the spans' lengths, and the background fills what no span writes.
constexpr int32_t SOFT_WRITTEN_WORDS = SOFT_MAX_LINE_PIXELS / 64;  // a line's room
extern uint64_t* SoftWrittenBits;
extern int32_t SoftWrittenWords;

uint32_t SoftRend_ClipPoly(const SSoftVertex* pVertices, uint32_t count, bool textured, bool coloured);
void SoftRend_RasterisePoly(uint32_t flags, int32_t texture);
void SoftRend_InsertSpan(SSoftSpanContext* pContext, float xl, float xr);
// node: the index of the interval the piece lies before or after, -1 on a line with no coverage.
void SoftRend_EmitVisible(SSoftSpanContext* pContext, float xl, float xr, int32_t node, bool before);
void SoftRend_StartEdge(SSoftEdge* pEdge, const SSoftVertex* pStart, int32_t endIndex, uint32_t flags);
void SoftRend_StepEdge(SSoftEdge* pEdge, uint32_t flags);
void SoftRend_ClipEndToX(SSoftVertex* pEnd, const SSoftVertex* pOther, float x, uint32_t flags);
bool SoftRend_CompareX(float a, float b);         // a ≈ b: closer than the tolerance
SSoftSpan* SoftRend_AllocSpan(SSoftLine* pLine);  // null when the pool is spent
// A new interval at index 'at' of the line's array; false when the pool is spent.
bool SoftRend_InsertCover(SSoftLine* pLine, int32_t at, float x0, float x1);
void SoftRend_LinkSpan(SSoftSpanContext* pContext, SSoftSpan* pSpan);
// Marks pixels x .. x + count - 1 of the line written (within the frame's width); returns how many
// of them no span had written before.
int32_t SoftRend_MarkWritten(const SSoftLine* pLine, int32_t x, int32_t count);
// The doubled 5-6-5 value of a flat colour: trunc(red x 31) << 11 | trunc(green x 63) << 5 | trunc(blue x 31).
uint32_t SoftRend_Flat565(float red, float green, float blue);

void SoftRend_SetupSpan(SSoftSpan* pSpan, const SSoftSpanContext* pContext);
void SoftRend_SetupOpaqueSpan(SSoftSpan* pSpan, const SSoftSpanContext* pContext);
void SoftRend_SetupBlendSpan(SSoftSpan* pSpan, const SSoftSpanContext* pContext);
void SoftRend_SetupTexture(SSoftSpan* pSpan, const SSoftSpanContext* pContext);
void SoftRend_SubdivideSpan(SSoftSpanContext* pContext, int32_t x, int32_t count);
// The whole set-up of a smooth-coloured perspective span shorter than SoftPerspectiveStep, from the
// edge vertices and the piece's ends xl and xr (already within them), with SSE2.
void SoftRend_SetupShortPerspectiveSpan(SSoftSpan* pSpan, const SSoftSpanContext* pContext, float xl, float xr);

void SoftRend_FillFlat(const SSoftSpan* pSpan, uint16_t* pDest);
void SoftRend_FillSmooth(const SSoftSpan* pSpan, uint16_t* pDest);
void SoftRend_FillTex(const SSoftSpan* pSpan, uint16_t* pDest);
void SoftRend_FillTexKeyed(const SSoftSpan* pSpan, uint16_t* pDest);
void SoftRend_FillBlend(const SSoftSpan* pSpan, uint16_t* pDest);
void SoftRend_FillBlendTex(const SSoftSpan* pSpan, uint16_t* pDest);
void SoftRend_FillBlendTexKeyed(const SSoftSpan* pSpan, uint16_t* pDest);
// The same routines one pixel at a time in portable C++; with SSE2 the ones above work eight pixels
// at a time (softrend_fill_sse2.cpp) and must write exactly what these write.
void SoftRend_FillSmoothPortable(const SSoftSpan* pSpan, uint16_t* pDest);
void SoftRend_FillTexPortable(const SSoftSpan* pSpan, uint16_t* pDest);
void SoftRend_FillTexKeyedPortable(const SSoftSpan* pSpan, uint16_t* pDest);
void SoftRend_FillBlendPortable(const SSoftSpan* pSpan, uint16_t* pDest);
void SoftRend_FillBlendTexPortable(const SSoftSpan* pSpan, uint16_t* pDest);
void SoftRend_FillBlendTexKeyedPortable(const SSoftSpan* pSpan, uint16_t* pDest);

// By ESoftFill.
inline constexpr SoftFillRoutine SOFT_FILL_ROUTINES[] = {
    SoftRend_FillFlat,  SoftRend_FillSmooth,   SoftRend_FillTex,          SoftRend_FillTexKeyed,
    SoftRend_FillBlend, SoftRend_FillBlendTex, SoftRend_FillBlendTexKeyed};
inline SoftFillRoutine SoftRend_FillRoutine(const SSoftSpan& span) { return SOFT_FILL_ROUTINES[size_t(span.mFill)]; }

// How SoftRend_FillFlat splits a span: single pixels up to an 8-byte boundary, groups of four, the rest.
struct SSoftFlatPlan {
    int32_t mLead, mGroups, mTail;
};
SSoftFlatPlan SoftRend_FlatPlan(const uint16_t* pDest, int32_t count);
