// The reference 3D device: keeps the render and texture-stage states and draws triangle fans into its
// back buffer on the CPU (plat_raster.cpp). A scene's clears and fans are queued and drawn at its end in
// bands of rows, one thread a band; each band sees every command that touches it in submission order, and
// a triangle's pixels do not depend on the rows it is clipped to, so any number of threads gives the same
// bits.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "platform/plat_device_internal.h"
#include "platform/plat_device_ref_internal.h"
#include "platform/plat_display_internal.h"
#include "platform/plat_raster.h"

namespace {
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

class CRefDevice final : public CPlatDeviceBase {
public:
    CRefDevice(EPlatDevice3DKind kind, std::shared_ptr<SPlatSurfaceCore> pTarget)
        : CPlatDeviceBase(kind, std::move(pTarget)) {}

    ~CRefDevice() override { Flush(); }
    CRefDevice(const CRefDevice&) = delete;
    CRefDevice& operator=(const CRefDevice&) = delete;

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

    PlatResult DrawPrimitive(EPlatPrimitive type, const SPlatTLVertex* pVertices, uint32_t count, uint32_t) override {
        PlatResult r = PlatDisp_Injected("DrawPrimitive");
        if (r < 0) return r;
        if (type != EPlatPrimitive::TriangleFan || (count > 0 && !pVertices)) return PLATERR_INVALIDPARAMS;
        if (!mInScene) return PLATERR_SCENE_NOT_IN_SCENE;
        if (mpTarget->mLost || (mpDepth && mpDepth->mLost)) return PLATERR_SURFACELOST;
        if (count < 3) return r;
        PrefetchForWrite(mQueue);
        PrefetchForWrite(mVertices);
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
        // Exactly the rows the rasteriser can cover, so that a band is given no fan that misses it; a bad
        // y leaves the whole viewport (and the rasteriser drops the triangles it is in).
        q.mRowFirst = q.mState.mY0;
        q.mRowLast = q.mState.mY1 - 1;
        if (std::isfinite(top) && std::isfinite(bottom)) {
            int64_t first = 0, last = 0;
            PlatRaster_Rows(top, bottom, first, last);
            q.mRowFirst = static_cast<int32_t>(std::max<int64_t>(q.mRowFirst, first));
            q.mRowLast = static_cast<int32_t>(std::min<int64_t>(q.mRowLast, last));
        }
        if (q.mRowFirst > q.mRowLast) return r;
        q.mFirst = static_cast<uint32_t>(mVertices.size());
        q.mCount = count;
        mVertices.insert(mVertices.end(), pVertices, pVertices + count);
        mQueue.push_back(q);
        return r;
    }

private:
    // The drawing threads read the last scene's commands, so the lines the next ones go to are shared with
    // their caches, and every write would wait for the others' copies to be given up. Asking for them
    // ahead of the writes overlaps those waits.
    template <class T>
    static void PrefetchForWrite(const std::vector<T>& list) {
        constexpr uintptr_t AHEAD = 2048, LINE = 64, LINES = 4;
        const uintptr_t end = reinterpret_cast<uintptr_t>(list.data() + list.size());
        const uintptr_t limit = reinterpret_cast<uintptr_t>(list.data() + list.capacity());
        for (uintptr_t a = end + AHEAD; a < end + AHEAD + LINES * LINE && a < limit; a += LINE)
            PrefetchLineForWrite(a);
    }

    static void PrefetchLineForWrite(uintptr_t address) {
#if defined(__x86_64__) || defined(__i386__)
        // The compiler's write prefetch is a read prefetch unless the target has PREFETCHW, which
        // processors without it run as a no-op.
        asm volatile("prefetchw %0" : : "m"(*reinterpret_cast<const char*>(address)));
#else
        __builtin_prefetch(reinterpret_cast<const void*>(address), 1);
#endif
    }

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
        PlatDisp_Fetch(c);  // another device's pixels, when one drew last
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

    // Every line of a queued command, which spans several.
    static void PrefetchCommand(const SQueued& q) {
        const char* p = reinterpret_cast<const char*>(&q);
        for (size_t offset = 0; offset < sizeof(SQueued); offset += 64)
            __builtin_prefetch(p + offset);
        __builtin_prefetch(p + sizeof(SQueued) - 1);
    }

    static void DrawBand(void* pContext, uint32_t band) {
        const SBandJob& job = *static_cast<const SBandJob*>(pContext);
        const int64_t rows = job.mBandRows;
        const int32_t y0 = static_cast<int32_t>(band * rows);
        const int32_t y1 = static_cast<int32_t>(std::min<int64_t>((band + 1) * rows, job.mTarget.mHeight));
        const CRefDevice& d = *job.mpDevice;
        const std::vector<uint32_t>& bin = d.mBins[band];
        // The queue and its vertices were written on the thread that queued them: ask for the lines of
        // the commands a few ahead so that their misses overlap this one's drawing.
        constexpr size_t AHEAD = 8;
        for (size_t k = 0; k < std::min(AHEAD, bin.size()); ++k)
            PrefetchCommand(d.mQueue[bin[k]]);
        for (size_t k = 0; k < bin.size(); ++k) {
            if (k + AHEAD < bin.size()) PrefetchCommand(d.mQueue[bin[k + AHEAD]]);
            if (k + AHEAD / 2 < bin.size()) {
                const SQueued& n = d.mQueue[bin[k + AHEAD / 2]];
                if (!n.mClear) {
                    const SPlatTLVertex* pv = d.mVertices.data() + n.mFirst;
                    __builtin_prefetch(pv);
                    __builtin_prefetch(pv + n.mCount - 1);
                }
            }
            const SQueued& q = d.mQueue[bin[k]];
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
        if (height != 0) {
            const uint32_t used = (height + job.mBandRows - 1) / job.mBandRows;
            Bin(used, job.mBandRows);
            PlatRef_RunBands(used, threads, &DrawBand, &job);
        }
        mQueue.clear();
        mVertices.clear();
        mKeep.clear();
    }

    // Each band's commands in submission order, so that a band walks only what touches its rows rather
    // than the whole queue (which made every added thread pay for every command again).
    void Bin(uint32_t bands, uint32_t bandRows) {
        if (mBins.size() < bands) mBins.resize(bands);
        for (uint32_t b = 0; b < bands; ++b) mBins[b].clear();
        for (uint32_t i = 0; i < mQueue.size(); ++i) {
            const SQueued& q = mQueue[i];
            if (q.mRowLast < 0 || q.mRowFirst > q.mRowLast) continue;
            const uint32_t first = static_cast<uint32_t>(std::max(q.mRowFirst, 0)) / bandRows;
            const uint32_t last = std::min(static_cast<uint32_t>(q.mRowLast) / bandRows, bands - 1);
            for (uint32_t b = first; b <= last; ++b) mBins[b].push_back(i);
        }
    }

    // The scene's commands so far; their memory is kept from frame to frame.
    std::vector<SQueued> mQueue;
    std::vector<SPlatTLVertex> mVertices;
    std::vector<std::shared_ptr<SPlatSurfaceCore>> mKeep;  // the textures queued fans read
    std::vector<std::vector<uint32_t>> mBins;
};
}  // namespace

std::unique_ptr<IPlatDevice3D> PlatRef_MakeDevice(EPlatDevice3DKind kind, std::shared_ptr<SPlatSurfaceCore> pTarget) {
    return std::make_unique<CRefDevice>(kind, std::move(pTarget));
}
