// The polygon layer's render states: the defaults sent after every device creation, the caches of the
// values last sent, and the blend, depth, filter, texture and clear setters.
#include <bit>

#include "D3d/dxerror.h"
#include "D3d/dxinit.h"
#include "D3d/dxpoly.h"
#include "core/config/cfg.h"
#include "core/system/sys.h"
#include "render/softrend.h"

bool SceneOpen = false;
bool ZBufferOn = false;
int32_t BaseBucket = 0;
float DepthScale = 1.0f;
uint32_t SceneClearColour = 0xFF000000;
float SceneClearDepth = 1.0f;
uint32_t SoftCullMode = CULL_CCW;
SDXPolyCache DXPolyCache = {
    nullptr, PLATTADDRESS_CLAMP, PLATTADDRESS_CLAMP, PLATTOP_MODULATE, false, false, PLATCMP_LESSEQUAL, 0, 1};
SDXSoftRasteriser DXPolySoftRasteriser = {
    SoftRend_BeginFrame,    SoftRend_DrawTexturedPoly, SoftRend_DrawUntexturedPoly,
    SoftRend_ScreenCovered, SoftRend_EndFrame,         SoftRend_ResetFrame,
    SoftRend_Release};

namespace {
constexpr float FOG_START = 0.1f;
constexpr float FOG_END = 0.99f;
constexpr uint32_t FOG_COLOUR = 0x00FFFFFF;

void RenderState(EPlatRenderState state, uint32_t value) {
    if (DXDevice) DXDevice->SetRenderState(state, value);
}
void RenderStateFloat(EPlatRenderState state, float value) { RenderState(state, std::bit_cast<uint32_t>(value)); }
void StageState(EPlatTextureStageState state, uint32_t value) {
    if (DXDevice) DXDevice->SetTextureStageState(0, state, value);
}

const char* OnOff(bool on) { return on ? "Enabled" : "Disabled"; }

void ApplyDepthWrites(bool on) {
    RenderState(EPlatRenderState::ZWriteEnable, on);
    DXPolyCache.mDepthWrites = on;
    Sys_Assert("Depth Buffer Writes %s.\r\n", OnOff(on));
}
}  // namespace

SDXPolyFailure DXPolyFailure = {DXINIT_ReportD3DError, DXINIT_FatalExit};

bool DXPOLY_CheckResult(PlatResult result, int32_t line) {
    if (result == PLAT_OK) return true;
    DXPolyFailure.mpReport(result, "D3d\\DXPoly", line);
    if (!Plat_Failed(result)) return true;
    DXPolyFailure.mpFatalExit(result);
    return false;
}

PlatResult DXPOLY_LockSurface(IPlatSurface* pSurface, SPlatLock& out, bool readOnly) {
    PlatResult result = pSurface->Lock(out, readOnly, false);
    // The surface is busy with an earlier frame: wait for it instead of giving up the game.
    if (result == PLATERR_WASSTILLDRAWING) result = pSurface->Lock(out, readOnly, true);
    return result;
}

void DXPOLY_SetDefaultStates(uint32_t flags) {
    using R = EPlatRenderState;
    using T = EPlatTextureStageState;
    if (SoftRenderMode) DXPolySoftRasteriser.mpResetFrame();
    ZBufferOn = (flags & 2) != 0;
    SoftCullMode = CULL_CCW;
    DXPolyCache = {nullptr,   PLATTADDRESS_CLAMP, PLATTADDRESS_CLAMP, PLATTOP_MODULATE,
                   ZBufferOn, ZBufferOn,          PLATCMP_LESSEQUAL,  0,
                   1};

    RenderState(R::TexturePerspective, 1);
    RenderState(R::ZEnable, ZBufferOn);
    RenderState(R::FillMode, PLATFILL_SOLID);
    RenderState(R::ShadeMode, PLATSHADE_GOURAUD);
    RenderState(R::ZWriteEnable, 1);
    RenderState(R::LastPixel, 1);
    RenderState(R::SrcBlend, PLATBLEND_ONE);
    RenderState(R::DestBlend, PLATBLEND_ZERO);
    RenderState(R::CullMode, SoftRenderMode ? PLATCULL_NONE : PLATCULL_CCW);
    RenderState(R::ZFunc, PLATCMP_LESSEQUAL);
    RenderState(R::AlphaFunc, PLATCMP_ALWAYS);
    RenderState(R::FogColour, FOG_COLOUR);
    RenderStateFloat(R::FogStart, FOG_START);
    RenderStateFloat(R::FogEnd, FOG_END);
    RenderStateFloat(R::FogDensity, 1.0f);
    RenderState(R::StencilFail, PLATSTENCILOP_KEEP);
    RenderState(R::StencilZFail, PLATSTENCILOP_KEEP);
    RenderState(R::StencilPass, PLATSTENCILOP_KEEP);
    RenderState(R::StencilFunc, PLATCMP_ALWAYS);
    RenderState(R::StencilMask, 0xFFFFFFFF);
    RenderState(R::StencilWriteMask, 0xFFFFFFFF);
    RenderState(R::Clipping, 1);
    RenderState(R::ColourVertex, 1);
    RenderState(R::LocalViewer, 1);
    RenderState(R::DiffuseMaterialSource, PLATMCS_COLOR1);
    RenderState(R::SpecularMaterialSource, PLATMCS_COLOR2);
    RenderState(R::AmbientMaterialSource, PLATMCS_COLOR2);

    static constexpr R ZERO_STATES[] = {
        R::Antialias,
        R::LinePattern,
        R::AlphaTestEnable,
        R::AlphaRef,
        R::DitherEnable,
        R::AlphaBlendEnable,
        R::FogEnable,
        R::SpecularEnable,
        R::StippledAlpha,
        R::FogTableMode,
        R::EdgeAntialias,
        R::ColourKeyEnable,
        R::ZBias,
        R::RangeFogEnable,
        R::StencilEnable,
        R::StencilRef,
        R::TextureFactor,
        R::Wrap0,
        R::Wrap1,
        R::Wrap2,
        R::Wrap3,
        R::Wrap4,
        R::Wrap5,
        R::Wrap6,
        R::Wrap7,
        R::Lighting,
        R::Extents,
        R::Ambient,
        R::FogVertexMode,
        R::NormalizeNormals,
        R::ColourKeyBlendEnable,
        R::EmissiveMaterialSource,
        R::VertexBlend,
        R::ClipPlaneEnable,
    };
    for (R state : ZERO_STATES)
        RenderState(state, 0);

    StageState(T::ColourOp, PLATTOP_MODULATE);
    StageState(T::ColourArg1, PLATTA_TEXTURE);
    StageState(T::ColourArg2, PLATTA_DIFFUSE);
    StageState(T::AlphaOp, PLATTOP_MODULATE);
    StageState(T::AlphaArg1, PLATTA_TEXTURE);
    StageState(T::AlphaArg2, PLATTA_DIFFUSE);
    StageState(T::AddressU, PLATTADDRESS_CLAMP);
    StageState(T::AddressV, PLATTADDRESS_CLAMP);
    StageState(T::MagFilter, PLATTFG_LINEAR);
    StageState(T::MinFilter, PLATTFN_LINEAR);
    StageState(T::MipFilter, PLATTFP_NONE);
}

void DXPOLY_Release() {
    if (SoftRenderMode) DXPolySoftRasteriser.mpRelease();
}

void DXPOLY_SetBlendMode(uint32_t mode) {
    struct SBlend {
        uint32_t mSrc, mDest;
        bool mBlend;
    };
    static constexpr SBlend BLENDS[] = {
        {PLATBLEND_ONE, PLATBLEND_ZERO, false},    {PLATBLEND_SRCALPHA, PLATBLEND_INVSRCALPHA, true},
        {PLATBLEND_SRCALPHA, PLATBLEND_ONE, true}, {PLATBLEND_ZERO, PLATBLEND_INVSRCCOLOR, true},
        {PLATBLEND_SRCALPHA, PLATBLEND_ONE, true}, {PLATBLEND_SRCALPHA, PLATBLEND_INVSRCALPHA, true},
    };
    if (mode == DXPolyCache.mBlendMode) return;
    if (mode >= std::size(BLENDS)) {
        Sys_Assert("ERROR: Invalid blend mode passed to DXPOLY_SetBlendMode(): %lu\r\n",
                   static_cast<unsigned long>(mode));
        mode = 0;
    }
    const SBlend& blend = BLENDS[mode];
    RenderState(EPlatRenderState::SrcBlend, blend.mSrc);
    RenderState(EPlatRenderState::DestBlend, blend.mDest);
    RenderState(EPlatRenderState::AlphaBlendEnable, blend.mBlend);
    bool writes = !blend.mBlend;
    if (ZBufferOn && DXPolyCache.mDepthWrites != writes) ApplyDepthWrites(writes);
    DXPolyCache.mBlendMode = mode;
}

void DXPOLY_SetFilter(uint32_t filter) {
    static constexpr uint32_t MAG[] = {PLATTFG_POINT, PLATTFG_LINEAR};
    static constexpr uint32_t MIN[] = {PLATTFN_POINT, PLATTFN_LINEAR};
    filter = filter ? 1 : 0;
    if (filter == DXPolyCache.mFilter) return;
    StageState(EPlatTextureStageState::MagFilter, MAG[filter]);
    StageState(EPlatTextureStageState::MinFilter, MIN[filter]);
    DXPolyCache.mFilter = filter;
    Sys_Assert("Filter %s.\r\n", filter ? "Bilinear" : "PointSample");
}

void DXPOLY_SetTexture(IPlatSurface* pTexture) {
    if (pTexture == DXPolyCache.mpTexture) return;
    if (DXDevice && !DXPOLY_CheckResult(DXDevice->SetTexture(0, pTexture), __LINE__)) return;
    DXPolyCache.mpTexture = pTexture;
}

void DXPOLY_SetDepthCompare(uint32_t compare) {
    static constexpr const char* NAMES[] = {"D3DCMP_NEVER",        "D3DCMP_LESS",    "D3DCMP_EQUAL",
                                            "D3DCMP_LESSEQUAL",    "D3DCMP_GREATER", "D3DCMP_NOTEQUAL",
                                            "D3DCMP_GREATEREQUAL", "D3DCMP_ALWAYS"};
    if (!ZBufferOn) return;
    if (compare == 0) {
        if (DXPolyCache.mDepthTest) {
            RenderState(EPlatRenderState::ZEnable, 0);
            DXPolyCache.mDepthTest = false;
            Sys_Assert("Depth Buffering Disabled.\r\n");
        }
        return;
    }
    if (!DXPolyCache.mDepthTest) {
        RenderState(EPlatRenderState::ZEnable, 1);
        DXPolyCache.mDepthTest = true;
        Sys_Assert("Depth Buffering Enabled.\r\n");
    }
    if (compare == DXPolyCache.mDepthFunc) return;
    RenderState(EPlatRenderState::ZFunc, compare);
    DXPolyCache.mDepthFunc = compare;
    Sys_Assert("Depth Compare = %s\r\n", compare <= std::size(NAMES) ? NAMES[compare - 1] : "Unknown");
    // A greater-than test needs the scene cleared to the near plane.
    SceneClearDepth = (compare == PLATCMP_GREATER || compare == PLATCMP_GREATEREQUAL) ? 0.0f : 1.0f;
}

void DXPOLY_SetDepthWrites(bool on) {
    if (!ZBufferOn || on == DXPolyCache.mDepthWrites) return;
    ApplyDepthWrites(on);
}

void DXPOLY_SetClearColour(uint32_t argb) { SceneClearColour = argb; }

void DXPOLY_SetBaseBucket(int32_t base) {
    BaseBucket = base;
    DepthScale = static_cast<float>(4096 - base) / 4096.0f;
}
