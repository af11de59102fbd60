// Our stand-in for the Direct3D 7 device: scenes, render and texture-stage states, textures and
// triangle fans of pre-transformed vertices. (The display and its surfaces are in display.h.)
#pragma once

#include <cstdint>

// One pre-transformed vertex, 28 bytes, the layout the game hands to the device unchanged.
struct SPlatTLVertex {
    float x, y;        // screen pixels, y downward
    float z;           // depth, 0.0 near to 1.0 far
    float rhw;         // reciprocal homogeneous w
    uint32_t mColour;  // alpha 24-31, red 16-23, green 8-15, blue 0-7
    float u, v;
};
static_assert(sizeof(SPlatTLVertex) == 28);

#include <memory>
#include <vector>

#include "platform/display.h"

// Render states the game sets. Values are u32; the fog start, end and density states carry the bits of
// a float, as the classic device takes them.
enum class EPlatRenderState : uint32_t {
    Antialias,
    TexturePerspective,
    ZEnable,
    FillMode,
    ShadeMode,
    LinePattern,
    ZWriteEnable,
    AlphaTestEnable,
    LastPixel,
    SrcBlend,
    DestBlend,
    CullMode,
    ZFunc,
    AlphaRef,
    AlphaFunc,
    DitherEnable,
    AlphaBlendEnable,
    FogEnable,
    SpecularEnable,
    StippledAlpha,
    FogColour,
    FogTableMode,
    FogStart,
    FogEnd,
    FogDensity,
    EdgeAntialias,
    ColourKeyEnable,
    ZBias,
    RangeFogEnable,
    StencilEnable,
    StencilFail,
    StencilZFail,
    StencilPass,
    StencilFunc,
    StencilRef,
    StencilMask,
    StencilWriteMask,
    TextureFactor,
    Wrap0,
    Wrap1,
    Wrap2,
    Wrap3,
    Wrap4,
    Wrap5,
    Wrap6,
    Wrap7,
    Clipping,
    Lighting,
    Extents,
    Ambient,
    FogVertexMode,
    ColourVertex,
    LocalViewer,
    NormalizeNormals,
    ColourKeyBlendEnable,
    DiffuseMaterialSource,
    SpecularMaterialSource,
    AmbientMaterialSource,
    EmissiveMaterialSource,
    VertexBlend,
    ClipPlaneEnable,
    Count
};
const char* Plat_RenderStateName(EPlatRenderState state);  // "ZENABLE", "SRCBLEND", ...

// Texture-stage states of stage 0.
enum class EPlatTextureStageState : uint32_t {
    ColourOp,
    ColourArg1,
    ColourArg2,
    AlphaOp,
    AlphaArg1,
    AlphaArg2,
    AddressU,
    AddressV,
    MagFilter,
    MinFilter,
    MipFilter,
    Count
};
const char* Plat_TextureStageStateName(EPlatTextureStageState state);  // "COLOROP", "ADDRESSU", ...

// Values of the states above; the numbers are the classic device's.
constexpr uint32_t PLATFILL_POINT = 1;
constexpr uint32_t PLATFILL_WIREFRAME = 2;
constexpr uint32_t PLATFILL_SOLID = 3;
constexpr uint32_t PLATSHADE_FLAT = 1;
constexpr uint32_t PLATSHADE_GOURAUD = 2;
constexpr uint32_t PLATCULL_NONE = 1;
constexpr uint32_t PLATCULL_CW = 2;
constexpr uint32_t PLATCULL_CCW = 3;
constexpr uint32_t PLATCMP_NEVER = 1;
constexpr uint32_t PLATCMP_LESS = 2;
constexpr uint32_t PLATCMP_EQUAL = 3;
constexpr uint32_t PLATCMP_LESSEQUAL = 4;
constexpr uint32_t PLATCMP_GREATER = 5;
constexpr uint32_t PLATCMP_NOTEQUAL = 6;
constexpr uint32_t PLATCMP_GREATEREQUAL = 7;
constexpr uint32_t PLATCMP_ALWAYS = 8;
constexpr uint32_t PLATBLEND_ZERO = 1;
constexpr uint32_t PLATBLEND_ONE = 2;
constexpr uint32_t PLATBLEND_SRCCOLOR = 3;
constexpr uint32_t PLATBLEND_INVSRCCOLOR = 4;
constexpr uint32_t PLATBLEND_SRCALPHA = 5;
constexpr uint32_t PLATBLEND_INVSRCALPHA = 6;
constexpr uint32_t PLATBLEND_DESTALPHA = 7;
constexpr uint32_t PLATBLEND_INVDESTALPHA = 8;
constexpr uint32_t PLATBLEND_DESTCOLOR = 9;
constexpr uint32_t PLATBLEND_INVDESTCOLOR = 10;
constexpr uint32_t PLATSTENCILOP_KEEP = 1;
constexpr uint32_t PLATMCS_MATERIAL = 0;
constexpr uint32_t PLATMCS_COLOR1 = 1;
constexpr uint32_t PLATMCS_COLOR2 = 2;
constexpr uint32_t PLATTOP_DISABLE = 1;
constexpr uint32_t PLATTOP_SELECTARG1 = 2;
constexpr uint32_t PLATTOP_SELECTARG2 = 3;
constexpr uint32_t PLATTOP_MODULATE = 4;
constexpr uint32_t PLATTA_DIFFUSE = 0;
constexpr uint32_t PLATTA_CURRENT = 1;
constexpr uint32_t PLATTA_TEXTURE = 2;
constexpr uint32_t PLATTADDRESS_WRAP = 1;
constexpr uint32_t PLATTADDRESS_MIRROR = 2;
constexpr uint32_t PLATTADDRESS_CLAMP = 3;
constexpr uint32_t PLATTFG_POINT = 1;
constexpr uint32_t PLATTFG_LINEAR = 2;
constexpr uint32_t PLATTFN_POINT = 1;
constexpr uint32_t PLATTFN_LINEAR = 2;
constexpr uint32_t PLATTFP_NONE = 1;
constexpr uint32_t PLATTFP_POINT = 2;
constexpr uint32_t PLATTFP_LINEAR = 3;

// Clear flags.
constexpr uint32_t PLATCLEAR_TARGET = 0x1;
constexpr uint32_t PLATCLEAR_ZBUFFER = 0x2;
constexpr uint32_t PLATCLEAR_STENCIL = 0x4;

enum class EPlatPrimitive { TriangleFan };

struct SPlatViewport {
    uint32_t mX = 0;
    uint32_t mY = 0;
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    float mMinZ = 0.0f;
    float mMaxZ = 1.0f;
};

struct SPlatDeviceCaps {
    EPlatDevice3DKind mKind = EPlatDevice3DKind::Hal;
    uint32_t mMaxTextureWidth = 0;
    uint32_t mMaxTextureHeight = 0;
    uint32_t mMaxTextureAspect = 0;  // 0: any
    bool mSquareTexturesOnly = false;
};

// The 3D device drawing into one back buffer (and the depth buffer attached to it when it was made).
// Main-thread only. Render-state and texture-stage calls with an unknown state or stage answer
// PLATERR_INVALIDPARAMS and change nothing.
class IPlatDevice3D {
public:
    virtual ~IPlatDevice3D() = default;

    virtual PlatResult GetCaps(SPlatDeviceCaps& out) = 0;
    virtual PlatResult EnumTextureFormats(std::vector<SPlatPixelFormat>& out) = 0;
    virtual PlatResult SetViewport(const SPlatViewport& viewport) = 0;
    virtual PlatResult BeginScene() = 0;  // PLATERR_SCENE_IN_SCENE when one is open
    virtual PlatResult EndScene() = 0;    // PLATERR_SCENE_NOT_IN_SCENE when none is
    // Clears the viewport: flags PLATCLEAR_*, colour ARGB, depth 0.0 to 1.0.
    virtual PlatResult Clear(uint32_t flags, uint32_t argb, float depth, uint32_t stencil) = 0;
    virtual PlatResult SetRenderState(EPlatRenderState state, uint32_t value) = 0;
    virtual PlatResult SetTextureStageState(uint32_t stage, EPlatTextureStageState state, uint32_t value) = 0;
    // A texture surface in a format of EnumTextureFormats, within the caps' limits.
    virtual PlatResult CreateTexture(uint32_t width, uint32_t height, const SPlatPixelFormat& format,
                                     std::unique_ptr<IPlatSurface>& pOut) = 0;
    // pTexture null draws untextured; the device keeps the texture's memory while it is set.
    virtual PlatResult SetTexture(uint32_t stage, IPlatSurface* pTexture) = 0;
    virtual PlatResult DrawPrimitive(EPlatPrimitive type, const SPlatTLVertex* pVertices, uint32_t count,
                                     uint32_t flags) = 0;
};
