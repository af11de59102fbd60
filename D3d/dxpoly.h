// The bottom of the PC draw path: the frame's polygon buffer, the ordering table of 4097 buckets, the
// scene bracket, the cached render states, the blend modes and the screenshot writer.
#pragma once

#include <cstdint>

#include "platform/device3d.h"
#include "platform/display.h"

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

// Writes a locked surface as a 24-bit bottom-up BMP file (replacing the file whole). Accepts 16-bit
// 1-5-5-5, 5-6-5 and 4-4-4-4 and 32-bit 8-8-8-8 pixels; false, with a trace, when nothing was written.
bool SaveSurfaceAsBMP(const char* pName, const uint8_t* pPixels, int32_t width, int32_t height, int32_t pitch,
                      const SPlatPixelFormat& format);

// ---- Module state (main thread only) ----------------------------------------------------------------

// Back-face cull modes of the software path.
enum : uint32_t { CULL_NONE = 1, CULL_CW = 2, CULL_CCW = 3 };

extern SDXPoly* OrderingTable[OT_BUCKETS];  // chain heads, newest polygon first
extern bool SceneOpen;
extern bool ZBufferOn;             // the device has a depth buffer (never in software mode)
extern int32_t BaseBucket;         // the bucket of depth 0
extern float DepthScale;           // (4096 - BaseBucket) / 4096
extern uint32_t SceneClearColour;  // ARGB
extern float SceneClearDepth;
extern uint32_t SoftCullMode;
extern int32_t ScreenshotNumber;  // the last number used; 0 before the first shot of the run

// The values last sent to the device.
struct SDXPolyCache {
    IPlatSurface* mpTexture;
    uint32_t mAddressU, mAddressV;  // PLATTADDRESS_*
    uint32_t mAlphaOp;              // PLATTOP_*
    bool mDepthWrites;
    bool mDepthTest;
    uint32_t mDepthFunc;  // PLATCMP_*
    uint32_t mBlendMode;
    uint32_t mFilter;  // 0 point, 1 bilinear
};
extern SDXPolyCache DXPolyCache;

// The bucket a polygon of this depth and depth layer goes to, 0..4096.
int32_t DXPOLY_BucketOf(float depth, int32_t zOffset);
// The software path's back-face test under SoftCullMode: false drops the polygon.
bool DXPOLY_FacesViewer(const SDXPoly& poly);
// The next screenshot's number: the first "scrnNNNN.bmp" after ScreenshotNumber that names nothing in
// the current folder; 0 when none is left.
int32_t DXPOLY_NextScreenshotNumber();

// A checked device result: non-zero is reported with this module's source name and the line; a failure
// code is fatal (DXINIT_FatalExit). True when the caller may go on.
bool DXPOLY_CheckResult(PlatResult result, int32_t line);
// Locks a whole surface; a surface still drawing is waited for rather than taken as a failure.
PlatResult DXPOLY_LockSurface(IPlatSurface* pSurface, SPlatLock& out, bool readOnly);

// Where a device result that is not success goes: the display layer's report and, for a failure code,
// its fatal exit (tests install recorders).
struct SDXPolyFailure {
    void (*mpReport)(int32_t result, const char* pSource, int32_t line);
    void (*mpFatalExit)(PlatResult result);
};
extern SDXPolyFailure DXPolyFailure;

// The software rasteriser's entry points as the software path calls them (tests install recorders).
struct SDXSoftRasteriser {
    void (*mpBeginFrame)(uint16_t* pPixels, int32_t width, int32_t height, int32_t pitch, uint16_t clear565);
    void (*mpDrawTextured)(const SDXVertex* pVertices, uint32_t count, int32_t unused, uint32_t state, int32_t texture);
    void (*mpDrawUntextured)(const SDXVertex* pVertices, uint32_t count, int32_t unused, uint32_t state);
    bool (*mpScreenCovered)();
    void (*mpEndFrame)();
    void (*mpResetFrame)();
    void (*mpRelease)();
};
extern SDXSoftRasteriser DXPolySoftRasteriser;
