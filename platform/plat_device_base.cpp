// The 3D devices' shared states and checks.
#include <algorithm>
#include <cstring>

#include "platform/plat_device_internal.h"

namespace {
// States are stored as 32-bit words, so a float state keeps its bit pattern: 1.0f becomes
// 0x3F800000.
uint32_t FloatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}
}  // namespace

// The depth buffer is read through the member, because the parameter has already been moved from.
// This relies on mpTarget being declared before mpDepth, and on a target that is not null.
CPlatDeviceBase::CPlatDeviceBase(EPlatDevice3DKind kind, std::shared_ptr<SPlatSurfaceCore> pTarget)
    : mKind(kind), mpTarget(std::move(pTarget)), mpDepth(mpTarget->mpDepth) {
    using S = EPlatRenderState;
    Rs(S::TexturePerspective) = 1;
    // Depth testing starts on only if the target has a depth buffer at this moment.
    Rs(S::ZEnable) = mpDepth ? 1 : 0;
    Rs(S::FillMode) = PLATFILL_SOLID;
    Rs(S::ShadeMode) = PLATSHADE_GOURAUD;
    Rs(S::ZWriteEnable) = 1;
    Rs(S::LastPixel) = 1;
    // One and zero make a drawn pixel replace what is under it, even if blending is on.
    Rs(S::SrcBlend) = PLATBLEND_ONE;
    Rs(S::DestBlend) = PLATBLEND_ZERO;
    Rs(S::CullMode) = PLATCULL_CCW;
    Rs(S::ZFunc) = PLATCMP_LESSEQUAL;
    Rs(S::AlphaFunc) = PLATCMP_ALWAYS;
    Rs(S::FogDensity) = FloatBits(1.0f);
    Rs(S::FogEnd) = FloatBits(1.0f);
    Rs(S::StencilMask) = Rs(S::StencilWriteMask) = 0xFFFFFFFFu;
    Rs(S::Clipping) = 1;
    Rs(S::Lighting) = 1;
    Rs(S::ColourVertex) = 1;
    using T = EPlatTextureStageState;
    // By default colour is texture times current colour, while alpha comes from the texture alone.
    Ts(T::ColourOp) = PLATTOP_MODULATE;
    Ts(T::ColourArg1) = PLATTA_TEXTURE;
    Ts(T::ColourArg2) = PLATTA_CURRENT;
    Ts(T::AlphaOp) = PLATTOP_SELECTARG1;
    Ts(T::AlphaArg1) = PLATTA_TEXTURE;
    Ts(T::AlphaArg2) = PLATTA_CURRENT;
    Ts(T::AddressU) = Ts(T::AddressV) = PLATTADDRESS_WRAP;
    Ts(T::MagFilter) = PLATTFG_POINT;
    Ts(T::MinFilter) = PLATTFN_POINT;
    Ts(T::MipFilter) = PLATTFP_NONE;
    mViewport.mWidth = mpTarget->mWidth;
    mViewport.mHeight = mpTarget->mHeight;
}

// The output is reset first, so an injected failure leaves default caps rather than stale ones.
// Results that are not negative are passed back as they are.
PlatResult CPlatDeviceBase::GetCaps(SPlatDeviceCaps& out) {
    out = SPlatDeviceCaps{};
    PlatResult r = PlatDisp_Injected("GetCaps");
    if (r < 0) return r;
    const SPlatDriverProfile& p = Plat_DriverProfile();
    out.mKind = mKind;
    // The lower of the profile's limit and the device's own, which the OpenGL device sets from the
    // driver. CreateTexture applies the same minimum.
    out.mMaxTextureWidth = std::min(p.mMaxTextureWidth, mMaxTexture);
    out.mMaxTextureHeight = std::min(p.mMaxTextureHeight, mMaxTexture);
    out.mMaxTextureAspect = p.mMaxTextureAspect;
    out.mSquareTexturesOnly = p.mSquareTexturesOnly;
    return r;
}

PlatResult CPlatDeviceBase::EnumTextureFormats(std::vector<SPlatPixelFormat>& out) {
    out.clear();
    PlatResult r = PlatDisp_Injected("EnumTextureFormats");
    if (r >= 0) out = Plat_DriverProfile().mTextureFormats;
    return r;
}

PlatResult CPlatDeviceBase::SetViewport(const SPlatViewport& vp) {
    PlatResult r = PlatDisp_Injected("SetViewport");
    if (r < 0) return r;
    // The origin is checked before it is subtracted, so the unsigned differences cannot wrap. On a
    // 640-wide target, x = 600 leaves 40, and a width of 50 is refused. The depth range is tested
    // as a negated condition so that a NaN is refused too; equal depths are accepted.
    if (vp.mWidth == 0 || vp.mHeight == 0 || vp.mX > mpTarget->mWidth || vp.mY > mpTarget->mHeight ||
        vp.mWidth > mpTarget->mWidth - vp.mX || vp.mHeight > mpTarget->mHeight - vp.mY ||
        !(vp.mMinZ >= 0.0f && vp.mMaxZ <= 1.0f && vp.mMinZ <= vp.mMaxZ))
        return PLATERR_INVALIDPARAMS;
    mViewport = vp;
    return r;
}

PlatResult CPlatDeviceBase::SetRenderState(EPlatRenderState state, uint32_t value) {
    PlatResult r = PlatDisp_Injected("SetRenderState");
    if (r < 0) return r;
    // The state indexes an array, so the range check must come before the store. The value itself
    // is not checked.
    if (static_cast<size_t>(state) >= STATES) return PLATERR_INVALIDPARAMS;
    mStates[static_cast<size_t>(state)] = value;
    return r;
}

PlatResult CPlatDeviceBase::SetTextureStageState(uint32_t stage, EPlatTextureStageState state, uint32_t value) {
    PlatResult r = PlatDisp_Injected("SetTextureStageState");
    if (r < 0) return r;
    // Only stage 0 exists here.
    if (stage != 0 || static_cast<size_t>(state) >= STAGE_STATES) return PLATERR_INVALIDPARAMS;
    mStage[static_cast<size_t>(state)] = value;
    return r;
}

// The checks run in a fixed order, which decides the answer when several fail: a bad format is
// reported before a bad size. The output handle is released first, so it is empty after a failure.
PlatResult CPlatDeviceBase::CreateTexture(uint32_t width, uint32_t height, const SPlatPixelFormat& format,
                                          std::unique_ptr<IPlatSurface>& pOut) {
    pOut.reset();
    PlatResult r = PlatDisp_Injected("CreateTexture");
    if (r < 0) return r;
    const SPlatDriverProfile& p = Plat_DriverProfile();
    if (std::none_of(p.mTextureFormats.begin(), p.mTextureFormats.end(),
                     [&](const SPlatPixelFormat& f) { return PlatDisp_SameFormat(f, format); }))
        return PLATERR_UNSUPPORTEDFORMAT;
    if (width == 0 || height == 0) return PLATERR_INVALIDPARAMS;
    if (width > std::min(p.mMaxTextureWidth, mMaxTexture)) return PLATERR_TOOBIGWIDTH;
    if (height > std::min(p.mMaxTextureHeight, mMaxTexture)) return PLATERR_TOOBIGHEIGHT;
    if (p.mSquareTexturesOnly && width != height) return PLATERR_INVALIDPARAMS;
    // An aspect limit of 0 means no limit. With a limit of 8, 1024 x 128 passes and 1024 x 64, at
    // 16, is refused. The zero-size check above keeps these divisions valid.
    if (p.mMaxTextureAspect != 0 && (width / height > p.mMaxTextureAspect || height / width > p.mMaxTextureAspect))
        return PLATERR_INVALIDPARAMS;
    auto core = PlatDisp_MakeCore(EPlatSurfaceKind::Texture, width, height, format);
    core->mpDisplay = mpTarget->mpDisplay;
    pOut = PlatDisp_MakeHandle(core);
    return r;
}

// The device keeps a shared reference to the surface's core, so the texels stay alive after the
// caller's handle goes. A null texture on stage 0 unbinds the current one.
PlatResult CPlatDeviceBase::SetTexture(uint32_t stage, IPlatSurface* pTexture) {
    PlatResult r = PlatDisp_Injected("SetTexture");
    if (r < 0) return r;
    std::shared_ptr<SPlatSurfaceCore> core = PlatDisp_CoreOf(pTexture);
    if (pTexture && (!core || core->mKind != EPlatSurfaceKind::Texture)) return PLATERR_INVALIDPARAMS;
    // Clearing another stage succeeds and does nothing; binding a texture there is an error.
    if (stage != 0) return pTexture ? PLATERR_INVALIDPARAMS : r;
    mpTexture = std::move(core);
    return r;
}
