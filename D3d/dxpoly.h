// The bottom of the PC draw path: the frame's polygon buffer, the ordering table of 4097 buckets, the
// scene bracket, the cached render states, the blend modes and the screenshot writer.
#pragma once

#include <cstdint>

#include "platform/device3d.h"

class IPlatSurface;

using SDXVertex = SPlatTLVertex;

constexpr uint32_t DXPOLY_MAX_VERTICES = 8;
constexpr int32_t MAX_DXPOLYS = 15360;
constexpr int32_t OT_BUCKETS = 4097;  // 0 nearest .. 4096 farthest
constexpr int32_t OT_LAST_BUCKET = OT_BUCKETS - 1;

// Hardware state flags (the high half of mState in hardware mode).
enum : uint32_t {
    DXPOLYFLAG_NOFOG = 0x01,  // carried for the draw back end, not read here
    DXPOLYFLAG_WRAPU = 0x02,
    DXPOLYFLAG_WRAPV = 0x04,
    DXPOLYFLAG_TEXALPHA = 0x08,  // polygon alpha = texture alpha x vertex alpha
    DXPOLYFLAG_POINT = 0x10,     // point sampling when drawn from the table
};

// One polygon of the frame.
struct SDXPoly {
    SDXPoly* mpNext;          // next polygon of the same bucket
    IPlatSurface* mpTexture;  // hardware mode: the texture's surface, null for none
    int32_t mTextureHandle;   // software mode: the texture handle, negative for none
    // Hardware mode: blend mode (low 16 bits) and state flags (high 16 bits); software mode: the
    // software rasteriser's state word (0x02 = textured).
    uint32_t mState;
    uint32_t mVertexCount;  // at most DXPOLY_MAX_VERTICES, in triangle-fan order
    SDXVertex mVertices[DXPOLY_MAX_VERTICES];

    uint32_t BlendMode() const { return mState & 0xFFFF; }
    uint32_t StateFlags() const { return mState >> 16; }
    void SetHardwareState(uint32_t blendMode, uint32_t flags) { mState = (blendMode & 0xFFFF) | flags << 16; }
};

// The frame's polygons (static storage); the draw back end fills the next record and submits it.
extern SDXPoly DXPolyBuffer[MAX_DXPOLYS];
extern int32_t DXPolyCount;  // records requested this frame; back to 0 at the frame's end

void DXPOLY_SetDefaultStates(uint32_t flags);  // bit 1: a depth buffer exists
void DXPOLY_Release();
void DXPOLY_BeginScene();
// forcedBucket: -1 for none, else 0..4096; zOffset: the depth layer, a signed bucket offset; depth:
// the largest corner depth, clamped to 0.0..0.9999 by the caller.
void DXPOLY_SubmitPoly(SDXPoly* pPoly, int32_t forcedBucket, int32_t zOffset, float depth);
void DXPOLY_EndFrame(bool present);
void DXPOLY_Flip();
void DXPOLY_SetBlendMode(uint32_t mode);  // 0 opaque, 1 alpha, 2 additive, 3 subtractive, 4 = 2, 5 = 1
void DXPOLY_SetFilter(uint32_t filter);   // 0 point, 1 bilinear
void DXPOLY_SetTexture(IPlatSurface* pTexture);
void DXPOLY_SetDepthCompare(uint32_t compare);  // 0 no depth test, else a compare function 1..8
void DXPOLY_SetDepthWrites(bool on);
void DXPOLY_SetClearColour(uint32_t argb);
void DXPOLY_SetBaseBucket(int32_t base);
void DXPOLY_SaveScreenshot();
