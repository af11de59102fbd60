// The reference 3D device: keeps the render and texture-stage states and draws triangle fans into its
// back buffer on the CPU (plat_raster.cpp). A scene's clears and fans are queued and drawn at its end in
// bands of rows, one thread a band; each band sees every command in submission order and a triangle's
// pixels do not depend on the rows it is clipped to, so any number of threads gives the same bits.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "platform/plat_device_ref_internal.h"
#include "platform/plat_display_internal.h"
#include "platform/plat_raster.h"

namespace {
constexpr size_t STATES = static_cast<size_t>(EPlatRenderState::Count);
constexpr size_t STAGE_STATES = static_cast<size_t>(EPlatTextureStageState::Count);

uint32_t FloatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// One queued clear or fan. Rows [mRowFirst, mRowLast] hold every pixel it can touch.
struct SQueued {
    bool mClear = false;
    bool mTextured = false;
    SPlatRasterState mState;
    SPlatRasterTexture mTexture;
    uint32_t mFirst = 0, mCount = 0;  // the fan's vertices in the queue's vertex list
    int32_t mRowFirst = 0, mRowLast = 0;
    uint32_t mClearFlags = 0, mArgb = 0;
    float mDepth = 0;
};

// Bands per thread: more than one evens out rows of unequal cost.
constexpr uint32_t BANDS_PER_THREAD = 3;

class CRefDevice final : public IPlatDevice3D {
public:
    CRefDevice(EPlatDevice3DKind kind, std::shared_ptr<SPlatSurfaceCore> pTarget)
        : mKind(kind), mpTarget(std::move(pTarget)), mpDepth(mpTarget->mpDepth) {
        using S = EPlatRenderState;
        // The classic device's power-on states, as far as drawing reads them.
        Rs(S::TexturePerspective) = 1;
        Rs(S::ZEnable) = mpDepth ? 1 : 0;
        Rs(S::FillMode) = PLATFILL_SOLID;
        Rs(S::ShadeMode) = PLATSHADE_GOURAUD;
        Rs(S::ZWriteEnable) = 1;
        Rs(S::LastPixel) = 1;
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

    ~CRefDevice() override { Flush(); }
    CRefDevice(const CRefDevice&) = delete;
    CRefDevice& operator=(const CRefDevice&) = delete;

    PlatResult GetCaps(SPlatDeviceCaps& out) override {
        out = SPlatDeviceCaps{};
        PlatResult r = PlatDisp_Injected("GetCaps");
        if (r < 0) return r;
        const SPlatDriverProfile& p = Plat_DriverProfile();
        out.mKind = mKind;
        out.mMaxTextureWidth = p.mMaxTextureWidth;
        out.mMaxTextureHeight = p.mMaxTextureHeight;
        out.mMaxTextureAspect = p.mMaxTextureAspect;
        out.mSquareTexturesOnly = p.mSquareTexturesOnly;
        return r;
    }

    PlatResult EnumTextureFormats(std::vector<SPlatPixelFormat>& out) override {
        out.clear();
        PlatResult r = PlatDisp_Injected("EnumTextureFormats");
        if (r >= 0) out = Plat_DriverProfile().mTextureFormats;
        return r;
    }

    PlatResult SetViewport(const SPlatViewport& vp) override {
        PlatResult r = PlatDisp_Injected("SetViewport");
        if (r < 0) return r;
        if (vp.mWidth == 0 || vp.mHeight == 0 || vp.mX > mpTarget->mWidth || vp.mY > mpTarget->mHeight ||
            vp.mWidth > mpTarget->mWidth - vp.mX || vp.mHeight > mpTarget->mHeight - vp.mY ||
            !(vp.mMinZ >= 0.0f && vp.mMaxZ <= 1.0f && vp.mMinZ <= vp.mMaxZ))
            return PLATERR_INVALIDPARAMS;
        mViewport = vp;
        return r;
    }

    PlatResult BeginScene() override {
        PlatResult r = PlatDisp_Injected("BeginScene");
        if (r < 0) return r;
        if (mInScene) return PLATERR_SCENE_IN_SCENE;
        if (mpTarget->mLost) return PLATERR_SURFACELOST;
        Flush();
        mInScene = true;
        return r;
    }

    PlatResult EndScene() override {
        // Whatever the answer, what was drawn is in the target once the call returns.
        Flush();
        PlatResult r = PlatDisp_Injected("EndScene");
        if (r < 0) return r;
        if (!mInScene) return PLATERR_SCENE_NOT_IN_SCENE;
        mInScene = false;
        return r;
    }

    PlatResult Clear(uint32_t flags, uint32_t argb, float depth, uint32_t) override {
        PlatResult r = PlatDisp_Injected("Clear");
        if (r < 0) return r;
        if (flags & ~(PLATCLEAR_TARGET | PLATCLEAR_ZBUFFER | PLATCLEAR_STENCIL)) return PLATERR_INVALIDPARAMS;
        if ((flags & PLATCLEAR_ZBUFFER) && !mpDepth) return PLATERR_INVALIDPARAMS;
        if (mpTarget->mLost || (mpDepth && mpDepth->mLost)) return PLATERR_SURFACELOST;
        SQueued& q = mQueue.emplace_back();
        q.mClear = true;
        q.mState = State();
        q.mRowFirst = q.mState.mY0;
        q.mRowLast = q.mState.mY1 - 1;
        q.mClearFlags = flags;
        q.mArgb = argb;
        q.mDepth = depth;
        // Outside a scene nothing else comes to draw it.
        if (!mInScene) Flush();
        return r;
    }

    PlatResult SetRenderState(EPlatRenderState state, uint32_t value) override {
        PlatResult r = PlatDisp_Injected("SetRenderState");
        if (r < 0) return r;
        if (static_cast<size_t>(state) >= STATES) return PLATERR_INVALIDPARAMS;
        mStates[static_cast<size_t>(state)] = value;
        return r;
    }

    PlatResult SetTextureStageState(uint32_t stage, EPlatTextureStageState state, uint32_t value) override {
        PlatResult r = PlatDisp_Injected("SetTextureStageState");
        if (r < 0) return r;
        if (stage != 0 || static_cast<size_t>(state) >= STAGE_STATES) return PLATERR_INVALIDPARAMS;
        mStage[static_cast<size_t>(state)] = value;
        return r;
    }

    PlatResult CreateTexture(uint32_t width, uint32_t height, const SPlatPixelFormat& format,
                             std::unique_ptr<IPlatSurface>& pOut) override {
        pOut.reset();
        PlatResult r = PlatDisp_Injected("CreateTexture");
        if (r < 0) return r;
        const SPlatDriverProfile& p = Plat_DriverProfile();
        if (std::none_of(p.mTextureFormats.begin(), p.mTextureFormats.end(),
                         [&](const SPlatPixelFormat& f) { return PlatDisp_SameFormat(f, format); }))
            return PLATERR_UNSUPPORTEDFORMAT;
        if (width == 0 || height == 0) return PLATERR_INVALIDPARAMS;
        if (width > p.mMaxTextureWidth) return PLATERR_TOOBIGWIDTH;
        if (height > p.mMaxTextureHeight) return PLATERR_TOOBIGHEIGHT;
        if (p.mSquareTexturesOnly && width != height) return PLATERR_INVALIDPARAMS;
        if (p.mMaxTextureAspect != 0 && (width / height > p.mMaxTextureAspect || height / width > p.mMaxTextureAspect))
            return PLATERR_INVALIDPARAMS;
        auto core = PlatDisp_MakeCore(EPlatSurfaceKind::Texture, width, height, format);
        core->mpDisplay = mpTarget->mpDisplay;
        pOut = PlatDisp_MakeHandle(core);
        return r;
    }

    PlatResult SetTexture(uint32_t stage, IPlatSurface* pTexture) override {
        PlatResult r = PlatDisp_Injected("SetTexture");
        if (r < 0) return r;
        std::shared_ptr<SPlatSurfaceCore> core = PlatDisp_CoreOf(pTexture);
        if (pTexture && (!core || core->mKind != EPlatSurfaceKind::Texture)) return PLATERR_INVALIDPARAMS;
        if (stage != 0) return pTexture ? PLATERR_INVALIDPARAMS : r;
        mpTexture = std::move(core);
        return r;
    }

    PlatResult DrawPrimitive(EPlatPrimitive type, const SPlatTLVertex* pVertices, uint32_t count, uint32_t) override {
        PlatResult r = PlatDisp_Injected("DrawPrimitive");
        if (r < 0) return r;
        if (type != EPlatPrimitive::TriangleFan || (count > 0 && !pVertices)) return PLATERR_INVALIDPARAMS;
        if (!mInScene) return PLATERR_SCENE_NOT_IN_SCENE;
        if (mpTarget->mLost || (mpDepth && mpDepth->mLost)) return PLATERR_SURFACELOST;
        if (count < 3) return r;
        SQueued q;
        q.mState = State();
        if (mpTexture) {
            // Queued fans read the decoded texels: they are drawn before a new decode replaces them.
            if (!Decoded(*mpTexture)) {
                Flush();
                Decode(*mpTexture);
            }
            if (mKeep.empty() || mKeep.back() != mpTexture) mKeep.push_back(mpTexture);
            q.mTextured = true;
            q.mTexture = {mpTexture->mDecoded.data(), mpTexture->mWidth, mpTexture->mHeight};
        }
        float top = pVertices[0].y, bottom = top;
        for (uint32_t i = 1; i < count; ++i) {
            top = std::min(top, pVertices[i].y);
            bottom = std::max(bottom, pVertices[i].y);
        }
        // A margin of two rows covers vertex snapping; a bad y leaves the whole viewport (and the
        // rasteriser drops the triangle).
        q.mRowFirst = q.mState.mY0;
        q.mRowLast = q.mState.mY1 - 1;
        if (std::isfinite(top) && std::isfinite(bottom)) {
            q.mRowFirst = static_cast<int32_t>(
                std::max<int64_t>(q.mRowFirst, PlatRaster_FloatToInt(std::floor(static_cast<double>(top))) - 2));
            q.mRowLast = static_cast<int32_t>(
                std::min<int64_t>(q.mRowLast, PlatRaster_FloatToInt(std::floor(static_cast<double>(bottom))) + 2));
        }
        if (q.mRowFirst > q.mRowLast) return r;
        q.mFirst = static_cast<uint32_t>(mVertices.size());
        q.mCount = count;
        mVertices.insert(mVertices.end(), pVertices, pVertices + count);
        mQueue.push_back(q);
        return r;
    }

private:
    uint32_t& Rs(EPlatRenderState s) { return mStates[static_cast<size_t>(s)]; }
    uint32_t& Ts(EPlatTextureStageState s) { return mStage[static_cast<size_t>(s)]; }
    uint32_t Rs(EPlatRenderState s) const { return mStates[static_cast<size_t>(s)]; }
    uint32_t Ts(EPlatTextureStageState s) const { return mStage[static_cast<size_t>(s)]; }

    SPlatRasterState State() const {
        using S = EPlatRenderState;
        using T = EPlatTextureStageState;
        SPlatRasterState st;
        st.mZEnable = Rs(S::ZEnable) != 0;
        st.mZWrite = Rs(S::ZWriteEnable) != 0;
        st.mZFunc = Rs(S::ZFunc);
        st.mBlend = Rs(S::AlphaBlendEnable) != 0;
        st.mSrcBlend = Rs(S::SrcBlend);
        st.mDestBlend = Rs(S::DestBlend);
        st.mAlphaTest = Rs(S::AlphaTestEnable) != 0;
        st.mAlphaRef = Rs(S::AlphaRef);
        st.mAlphaFunc = Rs(S::AlphaFunc);
        st.mCull = Rs(S::CullMode);
        st.mShade = Rs(S::ShadeMode);
        st.mPerspective = Rs(S::TexturePerspective) != 0;
        st.mColourOp = Ts(T::ColourOp);
        st.mColourArg1 = Ts(T::ColourArg1);
        st.mColourArg2 = Ts(T::ColourArg2);
        st.mAlphaOp = Ts(T::AlphaOp);
        st.mAlphaArg1 = Ts(T::AlphaArg1);
        st.mAlphaArg2 = Ts(T::AlphaArg2);
        st.mAddressU = Ts(T::AddressU);
        st.mAddressV = Ts(T::AddressV);
        // The magnification filter decides for every pixel; the game always sets both alike.
        st.mBilinear = Ts(T::MagFilter) == PLATTFG_LINEAR;
        st.mX0 = static_cast<int32_t>(mViewport.mX);
        st.mY0 = static_cast<int32_t>(mViewport.mY);
        st.mX1 = static_cast<int32_t>(std::min(mViewport.mX + mViewport.mWidth, mpTarget->mWidth));
        st.mY1 = static_cast<int32_t>(std::min(mViewport.mY + mViewport.mHeight, mpTarget->mHeight));
        return st;
    }

    SPlatRasterTarget Target() const {
        SPlatRasterTarget tg;
        SPlatSurfaceCore& c = *mpTarget;
        tg.mpColour = c.mMemory.data();
        tg.mPitch = c.mPitch;
        tg.mWidth = c.mWidth;
        tg.mHeight = c.mHeight;
        tg.mBytesPerPixel = c.mBytesPerPixel;
        tg.mRedMask = c.mFormat.mRedMask;
        tg.mGreenMask = c.mFormat.mGreenMask;
        tg.mBlueMask = c.mFormat.mBlueMask;
        tg.mAlphaMask = c.mFormat.mAlphaMask;
        // A depth buffer of another size than the target is not used.
        if (mpDepth && mpDepth->mWidth == c.mWidth && mpDepth->mHeight == c.mHeight) {
            tg.mpDepth = mpDepth->mMemory.data();
            tg.mDepthPitch = mpDepth->mPitch;
            tg.mDepthBytes = mpDepth->mBytesPerPixel;
            uint32_t bits = std::min<uint32_t>(mpDepth->mFormat.mBitCount, tg.mDepthBytes * 8);
            if (mpDepth->mFormat.mDepthMask)
                bits = static_cast<uint32_t>(__builtin_popcount(mpDepth->mFormat.mDepthMask));
            tg.mDepthMax = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
        }
        return tg;
    }

    static bool Decoded(const SPlatSurfaceCore& t) {
        return t.mDecodedVersion == t.mVersion && t.mDecoded.size() == size_t{t.mWidth} * t.mHeight;
    }

    static void Decode(SPlatSurfaceCore& t) {
        if (Decoded(t)) return;
        t.mDecoded.resize(size_t{t.mWidth} * t.mHeight);
        for (uint32_t y = 0; y < t.mHeight; ++y) {
            const uint8_t* row = t.mMemory.data() + static_cast<size_t>(y) * t.mPitch;
            for (uint32_t x = 0; x < t.mWidth; ++x) {
                uint32_t texel = 0;
                std::memcpy(&texel, row + x * t.mBytesPerPixel, std::min<uint32_t>(t.mBytesPerPixel, 4));
                t.mDecoded[size_t{y} * t.mWidth + x] = PlatRaster_Expand(texel, t.mFormat);
            }
        }
        t.mDecodedVersion = t.mVersion;
    }

    struct SBandJob {
        const CRefDevice* mpDevice;
        SPlatRasterTarget mTarget;
        uint32_t mBandRows;
    };

    static void DrawBand(void* pContext, uint32_t band) {
        const SBandJob& job = *static_cast<const SBandJob*>(pContext);
        const int64_t rows = job.mBandRows;
        const int32_t y0 = static_cast<int32_t>(band * rows);
        const int32_t y1 = static_cast<int32_t>(std::min<int64_t>((band + 1) * rows, job.mTarget.mHeight));
        const CRefDevice& d = *job.mpDevice;
        for (const SQueued& q : d.mQueue) {
            if (q.mRowLast < y0 || q.mRowFirst >= y1) continue;
            SPlatRasterState st = q.mState;
            st.mY0 = std::max(st.mY0, y0);
            st.mY1 = std::min(st.mY1, y1);
            if (q.mClear) {
                PlatRaster_Clear(st, job.mTarget, q.mClearFlags & PLATCLEAR_TARGET, q.mArgb,
                                 q.mClearFlags & PLATCLEAR_ZBUFFER, q.mDepth);
                continue;
            }
            // Triangle i of a fan is (v[i], v[i + 1], v[0]): its first vertex gives the flat colour.
            const SPlatTLVertex* v = d.mVertices.data() + q.mFirst;
            const SPlatRasterTexture* pTex = q.mTextured ? &q.mTexture : nullptr;
            for (uint32_t i = 1; i + 1 < q.mCount; ++i)
                PlatRaster_Triangle(st, job.mTarget, pTex, v[i], v[i + 1], v[0]);
        }
    }

    // Draws the queue into the target as it is now and empties it (keeping its memory).
    void Flush() {
        if (mQueue.empty()) return;
        SBandJob job{this, Target(), 0};
        const uint32_t height = job.mTarget.mHeight;
        const uint32_t threads = std::max<uint32_t>(1, std::min(PlatRef_Threads(), height));
        const uint32_t bands = threads == 1 ? 1 : std::min(height, threads * BANDS_PER_THREAD);
        job.mBandRows = (height + bands - 1) / bands;
        if (height != 0) PlatRef_RunBands((height + job.mBandRows - 1) / job.mBandRows, threads, &DrawBand, &job);
        mQueue.clear();
        mVertices.clear();
        mKeep.clear();
    }

    EPlatDevice3DKind mKind;
    std::shared_ptr<SPlatSurfaceCore> mpTarget;
    std::shared_ptr<SPlatSurfaceCore> mpDepth;
    std::shared_ptr<SPlatSurfaceCore> mpTexture;
    std::array<uint32_t, STATES> mStates{};
    std::array<uint32_t, STAGE_STATES> mStage{};
    SPlatViewport mViewport;
    bool mInScene = false;
    // The scene's commands so far; their memory is kept from frame to frame.
    std::vector<SQueued> mQueue;
    std::vector<SPlatTLVertex> mVertices;
    std::vector<std::shared_ptr<SPlatSurfaceCore>> mKeep;  // the textures queued fans read
};
}  // namespace

std::unique_ptr<IPlatDevice3D> PlatRef_MakeDevice(EPlatDevice3DKind kind, std::shared_ptr<SPlatSurfaceCore> pTarget) {
    return std::make_unique<CRefDevice>(kind, std::move(pTarget));
}
