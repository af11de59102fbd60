// The PC draw back end: the frame bracket, texture and blend selection, depth range, fog and gamma, and
// the draw calls that turn every primitive into polygons for the ordering table.
#pragma once

#include <cstdint>

#include "D3d/dxpoly.h"
#include "core/math/vector.h"

class IPlatSurface;
struct STextureEntry;

constexpr int32_t PCRENDER_NO_TEXTURE = -1;
constexpr int32_t PCRENDER_FORCED_NONE = -1;
constexpr int32_t PCRENDER_GAMMA_LEVELS = 10;
constexpr int32_t PCRENDER_FADE_STEPS = 512;
constexpr int32_t EMITTER_SLOTS = 4096;  // ScratchBuffer seen as 32-byte emitter slots

// Texture flags of a PC texture slot that the back end reads.
enum : uint32_t {
    PCTEXFLAG_TRANSLUCENT = 0x0001,
    PCTEXFLAG_CLAMPU = 0x0002,
    PCTEXFLAG_CLAMPV = 0x0004,
    PCTEXFLAG_POINT = 0x0008,
    PCTEXFLAG_NOFOG = 0x0020,
    PCTEXFLAG_HALFALPHA = 0x1000,
};

// Flags of PCRender_DrawScaledSprite.
enum : uint32_t {
    SPRITEFLAG_CLIP = 0x01,  // limited to the clip rectangle's right and bottom; sized in console pixels
    SPRITEFLAG_FRONT = 0x02,
    SPRITEFLAG_ADDITIVE = 0x04,
    SPRITEFLAG_DEPTH = 0x08,  // drawn at the depth given
};

// A corner of a screen primitive: PC pixels, texture coordinates, 0xAARRGGBB.
struct SPCScreenVertex {
    float x, y, u, v;
    uint32_t mColour;
};

// A corner of a perspective primitive: PC pixels, reciprocal view depth, texture coordinates, colour.
struct SPCPerspVertex {
    float x, y, rhw, u, v;
    uint32_t mColour;
};

// A corner on its way to the near clip: PC pixels, view depth, texture coordinates, colour.
struct SPCClipCorner {
    float x, y, z, u, v;
    uint32_t mColour;
};

// One emitter slot of ScratchBuffer, written by the face emitters.
struct SEmitterSlot {
    uint32_t mUnused;
    float x, y;
    float mDepth;  // 1 / view depth (times the model's depth factor)
    float u, v;
    uint32_t mColour;  // 0xAARRGGBB
    uint32_t mSpecular;
};
static_assert(sizeof(SEmitterSlot) == 32);

// Screen size and the clip rectangle of clipped sprites (PC pixels; set by the display layer).
extern int32_t PCScreenWidth, PCScreenHeight;
extern int32_t PCClipLeft, PCClipTop, PCClipRight, PCClipBottom;

// Depth range of the current view (view units).
extern float PCViewNear, PCViewFar, PCViewH, PCDepthSpan, PCDepthUnit;  // PCDepthUnit = span / 4096

// Fog: distances in view units, colour 0x00RRGGBB.
extern float PCFogStart, PCFogEnd;
extern uint32_t PCFogColour;
extern bool PCFogDirty;
extern bool PCFogSetting;  // the render setting
extern bool PCTextureFog;  // the current texture is fogged

extern const float GammaLevels[PCRENDER_GAMMA_LEVELS];
extern uint8_t GammaRamp[256];
// Per channel (0 blue, 1 green, 2 red, 3 alpha), level and fog step: the colour faded towards the fog.
extern uint8_t FadeTables[4][256][PCRENDER_FADE_STEPS];
extern uint32_t PCClearColour;  // the frame clear colour handed to DXPoly, gamma-corrected ARGB

// Current selection: texture handle, semi-transparency index, blend mode, hardware state flags or the
// software rasteriser's state word, and the texture's surface.
extern int32_t PCCurrentTexture;
extern int32_t PCCurrentTransIndex;
extern bool ForceHalfAlpha;
extern uint32_t PCBlendMode;
extern uint32_t PCStateFlags;
extern uint32_t PCSoftState;
extern IPlatSurface* PCCurrentSurface;

// Depth layer of the face emitters, forced ordering-table bucket and the 2-D depth counters.
extern int32_t PCDepthLayer;
extern int32_t PCForcedBucket;
extern float PCBackCounter, PCFrontCounter;
extern bool FrameOpen;

// Where prepared polygons go; DXPOLY_SubmitPoly unless a test looks at the submissions.
using PCSubmitFn = void (*)(SDXPoly* pPoly, int32_t forcedBucket, int32_t zOffset, float depth);
extern PCSubmitFn PCRenderSubmit;

// Frame and settings.
void PCRender_Init();
void PCRender_Shutdown();
void PCRender_BuildGamma(int32_t level);
void PCRender_BeginFrame(int32_t flags, int32_t clear);
void PCRender_EndFrame(int32_t present);
bool PCRender_InFrame();
void PCRender_SetViewDepth(float nearZ, float farZ, float h);
void PCRender_SetFog(float start, float end, uint32_t colour);
void PCRender_SetRenderSetting(int32_t kind, int32_t value);

// Texture selection.
void PCRender_SetTexture(int32_t handle, int32_t transIndex);
void PCRender_ApplyTexture(int32_t unused, int32_t handle, int32_t transIndex);

// Draw calls.
void PCRender_DrawRect(float x, float y, float width, float height, float u, float v, float uSpan, float vSpan,
                       uint32_t colour, float layer, int32_t unused);
void PCRender_DrawQuad(const SPCScreenVertex& a, const SPCScreenVertex& b, const SPCScreenVertex& c,
                       const SPCScreenVertex& d, float layer);
void PCRender_DrawTriangle(const SPCScreenVertex& a, const SPCScreenVertex& b, const SPCScreenVertex& c, float layer);
void PCRender_DrawScaledSprite(int32_t handle, int32_t x, int32_t y, float scale, uint32_t colour, uint32_t flags,
                               float depth);
void PCRender_DrawTexturePoly(const STextureEntry* pEntry, int32_t x, int32_t y, int32_t width, int32_t height,
                              float layer, int32_t grey);
void PCRender_DrawTexTriangle(const SPCPerspVertex& a, const SPCPerspVertex& b, const SPCPerspVertex& c);
void PCRender_DrawTexQuad(const SPCPerspVertex& a, const SPCPerspVertex& b, const SPCPerspVertex& c,
                          const SPCPerspVertex& d);
void PCRender_DrawLine(float x0, float y0, float r0, uint32_t colour0, float x1, float y1, float r1, uint32_t colour1,
                       float width);
void PCRender_DrawClippedPoly(const SEmitterSlot* pSlots, int32_t unused, const uint16_t* pIndices, int32_t count);

// The common submission of prepared corners (x, y, z = view depth or depth value, rhw, colour, u, v).
void PCRender_EmitPoly(const SDXVertex* pCorners, uint32_t count);
uint32_t PCRender_FogVertexColour(uint32_t colour, float z);
// ((c >> 1) & 0x7f7f7f) + 0x0f0f0f with alpha kept; a colour without RGB bits stays as it is.
uint32_t PCRender_HalveColour(uint32_t colour);
// Cuts off what is nearer than the near distance: 0, 3 or 4 corners in fan order.
uint32_t PCRender_ClipTriangle(const SPCClipCorner* pIn, SPCClipCorner* pOut);
// The corner where the edge from a to b meets the near distance.
SPCClipCorner PCRender_ClipEdge(const SPCClipCorner& a, const SPCClipCorner& b);
// Fog, depth value (with a view-depth offset), reciprocal, and in software mode u, v times it.
SDXVertex PCRender_FinishVertex(const SPCClipCorner& corner, float offset);

// Console-library calls without a PC meaning.
int32_t PCRender_StubVideoInit();
int32_t PCRender_StubVideoSetup();
int32_t PCRender_StubSetCallback();
int32_t PCRender_StubVideoShutdown();
int32_t PCRender_StubReturnZero();
// The console's frame-buffer read and write of a rectangle of 15-bit pixels, two to a word: the PC
// back end keeps no such frame buffer, so both only trace that they did nothing.
struct SConsoleRect {
    int16_t x, y, w, h;
};
void StoreImage(const SConsoleRect* pRect, uint32_t* pWords);
void LoadImage(const SConsoleRect* pRect, const uint32_t* pWords);
// The console's clear of its frame image: nothing to do, as the PC back end clears every frame itself.
void ClearImage();

// What the display start-up and its mode changes call.
// The display's size, kept here for the draw calls (the clip rectangle keeps its values from load).
void PCRender_SetScreenSize(uint32_t width, uint32_t height);

// The debug model viewer. Its state: the items looked at (a region's, or a superitem made for a region
// without items), the camera and its angles.
class CBody;
class CSuper;
struct SViewerState {
    CBody* mpItems = nullptr;
    const CBody* mpItem = nullptr;
    CSuper* mpOwned = nullptr;  // made by PCRender_ViewerGetItem, deleted when the viewer ends
    int32_t mIndex = 0;
    int32_t mRegion = -1;
    CVector mCamera;  // whole units
    CSVector mAngles;
};
void PCRender_ModelViewer();  // runs until the window closes or Escape is pressed
CSuper* PCRender_ViewerGetItem(int32_t region);
bool PCRender_ViewerBegin(SViewerState& state);
void PCRender_ViewerStep(SViewerState& state);  // one frame of the keys
void PCRender_ViewerDraw(const SViewerState& state);
