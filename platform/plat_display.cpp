// The display in memory: the driver profile in force, the failure injection, the call log, surfaces
// with real memory and the display object. Both backends use it; the sdl one also shows each flip.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "platform/plat_display_internal.h"
#include "platform/plat_internal.h"

namespace {
// Main-thread only.
struct SProfileState {
    SPlatDriverProfile mProfile = Plat_MachineDriverProfile();
    std::map<std::string, uint32_t> mCalls;
    std::vector<std::string> mLog;
    std::vector<std::weak_ptr<CPlatDisplayCore>> mDisplays;
    uint32_t mNextId = 0;
};
SProfileState& ProfileState() {
    static SProfileState s;
    return s;
}

constexpr uint32_t MAX_SURFACE_SIDE = 16384;

uint32_t ChannelShift(uint32_t mask) { return mask ? static_cast<uint32_t>(__builtin_ctz(mask)) : 0; }
uint32_t ChannelBits(uint32_t mask) { return static_cast<uint32_t>(__builtin_popcount(mask)); }

uint32_t PackChannel(uint32_t value8, uint32_t mask) {
    uint32_t bits = ChannelBits(mask);
    if (bits == 0) return 0;
    uint32_t v = bits >= 8 ? value8 << (bits - 8) : value8 >> (8 - bits);
    return (v << ChannelShift(mask)) & mask;
}

const char* KindName(EPlatSurfaceKind kind) {
    switch (kind) {
        case EPlatSurfaceKind::Primary: return "primary";
        case EPlatSurfaceKind::BackBuffer: return "back";
        case EPlatSurfaceKind::DepthBuffer: return "depth";
        case EPlatSurfaceKind::Texture: return "texture";
        case EPlatSurfaceKind::Offscreen: return "offscreen";
    }
    return "?";
}

const char* DeviceKindName(EPlatDevice3DKind kind) {
    switch (kind) {
        case EPlatDevice3DKind::TnLHal: return "TNLHAL";
        case EPlatDevice3DKind::Hal: return "HAL";
        case EPlatDevice3DKind::Rgb: return "RGB";
    }
    return "?";
}

std::string Sid(const SPlatSurfaceCore& c) { return "#" + std::to_string(c.mId); }

// A handle on a surface core. The primary's handle owns the chain: its release releases the back buffer.
class CPlatSurface final : public IPlatSurface {
public:
    explicit CPlatSurface(std::shared_ptr<SPlatSurfaceCore> pCore) : mpCore(std::move(pCore)) {}
    ~CPlatSurface() override {
        PlatDisp_Logged(PLAT_OK, "Release", Sid(*mpCore));
        mpCore->mReleased = true;
        if (mpCore->mpBack) {
            mpCore->mpBack->mReleased = true;
            mpCore->mpBack->mpDepth.reset();
        }
        if (mpCore->mKind == EPlatSurfaceKind::BackBuffer) mpCore->mpDepth.reset();
    }

    EPlatSurfaceKind Kind() const override { return mpCore->mKind; }
    uint32_t Width() const override { return mpCore->mWidth; }
    uint32_t Height() const override { return mpCore->mHeight; }
    const SPlatPixelFormat& Format() const override { return mpCore->mFormat; }
    uint32_t Id() const override { return mpCore->mId; }

    PlatResult Lock(SPlatLock& out, bool readOnly, bool wait) override {
        out = SPlatLock{};
        std::string args = Sid(*mpCore) + (readOnly ? " read" : " write") + (wait ? " wait" : " nowait");
        PlatResult r = PlatDisp_Injected("Lock");
        if (r < 0) return PlatDisp_Logged(r, "Lock", args);
        SPlatSurfaceCore& c = *mpCore;
        if (c.mLost) return PlatDisp_Logged(PLATERR_SURFACELOST, "Lock", args);
        if (c.mLocked) return PlatDisp_Logged(PLATERR_SURFACEBUSY, "Lock", args);
        if (c.mBusyLocks > 0) {
            // Waiting takes the time the busy surface needs; without wait the caller hears about it.
            if (!wait) {
                --c.mBusyLocks;
                return PlatDisp_Logged(PLATERR_WASSTILLDRAWING, "Lock", args);
            }
            c.mBusyLocks = 0;
        }
        PlatDisp_Fetch(c);
        c.mLocked = true;
        if (!readOnly) ++c.mVersion;
        out.mpPixels = c.mMemory.data();
        out.mPitch = c.mPitch;
        out.mWidth = c.mWidth;
        out.mHeight = c.mHeight;
        out.mFormat = c.mFormat;
        return PlatDisp_Logged(r, "Lock", args);
    }

    PlatResult Unlock() override {
        PlatResult r = PlatDisp_Injected("Unlock");
        if (r < 0) return PlatDisp_Logged(r, "Unlock", Sid(*mpCore));
        if (!mpCore->mLocked) return PlatDisp_Logged(PLATERR_NOTLOCKED, "Unlock", Sid(*mpCore));
        mpCore->mLocked = false;
        ++mpCore->mVersion;
        return PlatDisp_Logged(r, "Unlock", Sid(*mpCore));
    }

    PlatResult ColourFill(uint32_t argb, bool wait) override {
        std::string args = Sid(*mpCore) + " " + PlatDisp_Hex(argb) + (wait ? " wait" : " nowait");
        PlatResult r = PlatDisp_Injected("ColourFill");
        if (r < 0) return PlatDisp_Logged(r, "ColourFill", args);
        SPlatSurfaceCore& c = *mpCore;
        if (c.mLost) return PlatDisp_Logged(PLATERR_SURFACELOST, "ColourFill", args);
        if (c.mLocked) return PlatDisp_Logged(PLATERR_SURFACEBUSY, "ColourFill", args);
        c.mpHeld.reset();  // every pixel is written
        uint32_t v = c.mKind == EPlatSurfaceKind::DepthBuffer ? argb : PlatDisp_PackColour(c.mFormat, argb);
        for (uint32_t y = 0; y < c.mHeight; ++y) {
            uint8_t* row = c.mMemory.data() + static_cast<size_t>(y) * c.mPitch;
            for (uint32_t x = 0; x < c.mWidth; ++x)
                std::memcpy(row + x * c.mBytesPerPixel, &v, c.mBytesPerPixel);
        }
        ++c.mVersion;
        return PlatDisp_Logged(r, "ColourFill", args);
    }

    PlatResult Blt(IPlatSurface* pSource, bool wait) override {
        std::shared_ptr<SPlatSurfaceCore> src = PlatDisp_CoreOf(pSource);
        std::string args = Sid(*mpCore) + " " + (src ? Sid(*src) : "null") + (wait ? " wait" : " nowait");
        PlatResult r = PlatDisp_Injected("Blt");
        if (r < 0) return PlatDisp_Logged(r, "Blt", args);
        SPlatSurfaceCore& c = *mpCore;
        if (!src || src->mWidth != c.mWidth || src->mHeight != c.mHeight ||
            !PlatDisp_SameFormat(src->mFormat, c.mFormat))
            return PlatDisp_Logged(PLATERR_INVALIDPARAMS, "Blt", args);
        if (c.mLost || src->mLost) return PlatDisp_Logged(PLATERR_SURFACELOST, "Blt", args);
        if (c.mLocked || src->mLocked) return PlatDisp_Logged(PLATERR_SURFACEBUSY, "Blt", args);
        PlatDisp_Fetch(*src);
        c.mpHeld.reset();  // every pixel is written
        size_t rowBytes = static_cast<size_t>(c.mWidth) * c.mBytesPerPixel;
        for (uint32_t y = 0; y < c.mHeight; ++y)
            std::memcpy(c.mMemory.data() + static_cast<size_t>(y) * c.mPitch,
                        src->mMemory.data() + static_cast<size_t>(y) * src->mPitch, rowBytes);
        ++c.mVersion;
        return PlatDisp_Logged(r, "Blt", args);
    }

    bool IsLost() const override { return mpCore->mLost; }

    PlatResult Restore() override {
        PlatResult r = PlatDisp_Injected("Restore");
        if (r < 0) return PlatDisp_Logged(r, "Restore", Sid(*mpCore));
        // A mode change since the loss leaves the surface unfit for the display.
        const CPlatDisplayCore* d = mpCore->mpDisplay.get();
        if (mpCore->mLost && d && (mpCore->mKind == EPlatSurfaceKind::Primary) &&
            (!d->mHasMode || d->mMode.mWidth != mpCore->mWidth || d->mMode.mHeight != mpCore->mHeight ||
             !PlatDisp_SameFormat(d->mMode.mFormat, mpCore->mFormat)))
            return PlatDisp_Logged(PLATERR_WRONGMODE, "Restore", Sid(*mpCore));
        for (SPlatSurfaceCore* c : {mpCore.get(), mpCore->mpBack.get()}) {
            if (!c || !c->mLost) continue;
            c->mLost = false;
            c->mpHeld.reset();
            std::fill(c->mMemory.begin(), c->mMemory.end(), uint8_t{0});
            ++c->mVersion;
        }
        return PlatDisp_Logged(r, "Restore", Sid(*mpCore));
    }

    PlatResult GetBackBuffer(IPlatSurface*& pOut) override {
        pOut = nullptr;
        PlatResult r = PlatDisp_Injected("GetBackBuffer");
        if (r < 0) return PlatDisp_Logged(r, "GetBackBuffer", Sid(*mpCore));
        if (!mpCore->mpBack) return PlatDisp_Logged(PLATERR_NOTFOUND, "GetBackBuffer", Sid(*mpCore));
        if (!mpBackHandle) mpBackHandle = std::make_unique<CPlatSurface>(mpCore->mpBack);
        pOut = mpBackHandle.get();
        return PlatDisp_Logged(r, "GetBackBuffer", Sid(*mpCore) + " " + Sid(*mpCore->mpBack));
    }

    PlatResult Flip(bool wait) override {
        std::string args = Sid(*mpCore) + (wait ? " wait" : " nowait");
        PlatResult r = PlatDisp_Injected("Flip");
        if (r < 0) return PlatDisp_Logged(r, "Flip", args);
        SPlatSurfaceCore& c = *mpCore;
        if (!c.mpBack) return PlatDisp_Logged(PLATERR_NOTFLIPPABLE, "Flip", args);
        SPlatSurfaceCore& back = *c.mpBack;
        if (c.mLost || back.mLost) return PlatDisp_Logged(PLATERR_SURFACELOST, "Flip", args);
        if (c.mLocked || back.mLocked) return PlatDisp_Logged(PLATERR_SURFACEBUSY, "Flip", args);
        std::swap(c.mMemory, back.mMemory);
        std::swap(c.mpHeld, back.mpHeld);
        ++c.mVersion;
        ++back.mVersion;
        const SPlatDriverProfile& profile = ProfileState().mProfile;
        back.mBusyLocks = profile.mBusyBackBufferLocks;
        Plat_PresentFrame(c);
        if (CPlatDisplayCore* d = c.mpDisplay.get()) {
            ++d->mFlips;
            if (profile.mLoseSurfacesAtFlip != 0 && d->mFlips == profile.mLoseSurfacesAtFlip) Plat_LoseAllSurfaces();
        }
        return PlatDisp_Logged(r, "Flip", args);
    }

    PlatResult AttachDepthBuffer(IPlatSurface* pDepth) override {
        std::shared_ptr<SPlatSurfaceCore> depth = PlatDisp_CoreOf(pDepth);
        std::string args = Sid(*mpCore) + " " + (depth ? Sid(*depth) : "null");
        PlatResult r = PlatDisp_Injected("AttachDepthBuffer");
        if (r < 0) return PlatDisp_Logged(r, "AttachDepthBuffer", args);
        SPlatSurfaceCore& c = *mpCore;
        if (!depth || depth->mKind != EPlatSurfaceKind::DepthBuffer || c.mKind != EPlatSurfaceKind::BackBuffer ||
            depth->mWidth != c.mWidth || depth->mHeight != c.mHeight)
            return PlatDisp_Logged(PLATERR_CANNOTATTACHSURFACE, "AttachDepthBuffer", args);
        if (c.mpDepth) return PlatDisp_Logged(PLATERR_SURFACEALREADYATTACHED, "AttachDepthBuffer", args);
        uint32_t limit = ProfileState().mProfile.mAttachFailsAboveBits;
        const CPlatDisplayCore* d = c.mpDisplay.get();
        if (limit != 0 && d && d->mHasMode && d->mMode.mFormat.mBitCount > limit)
            return PlatDisp_Logged(PLATERR_CANNOTATTACHSURFACE, "AttachDepthBuffer", args);
        c.mpDepth = depth;
        return PlatDisp_Logged(r, "AttachDepthBuffer", args);
    }

    PlatResult DetachDepthBuffer(IPlatSurface* pDepth) override {
        std::shared_ptr<SPlatSurfaceCore> depth = PlatDisp_CoreOf(pDepth);
        std::string args = Sid(*mpCore) + " " + (depth ? Sid(*depth) : "null");
        PlatResult r = PlatDisp_Injected("DetachDepthBuffer");
        if (r < 0) return PlatDisp_Logged(r, "DetachDepthBuffer", args);
        if (!depth || mpCore->mpDepth != depth)
            return PlatDisp_Logged(PLATERR_SURFACENOTATTACHED, "DetachDepthBuffer", args);
        mpCore->mpDepth.reset();
        return PlatDisp_Logged(r, "DetachDepthBuffer", args);
    }

    const std::shared_ptr<SPlatSurfaceCore>& Core() const { return mpCore; }

private:
    std::shared_ptr<SPlatSurfaceCore> mpCore;
    std::unique_ptr<CPlatSurface> mpBackHandle;
};

bool ValidSize(uint32_t w, uint32_t h) { return w > 0 && h > 0 && w <= MAX_SURFACE_SIDE && h <= MAX_SURFACE_SIDE; }

class CPlatDisplay final : public IPlatDisplay {
public:
    CPlatDisplay() : mpCore(std::make_shared<CPlatDisplayCore>()) { ProfileState().mDisplays.push_back(mpCore); }
    ~CPlatDisplay() override { PlatDisp_Logged(PLAT_OK, "ReleaseDisplay", ""); }

    PlatResult GetAvailableTextureMemory(uint32_t& total, uint32_t& free) override {
        total = free = 0;
        PlatResult r = PlatDisp_Injected("GetAvailableTextureMemory");
        if (r >= 0) total = free = ProfileState().mProfile.mTextureMemory;
        return PlatDisp_Logged(r, "GetAvailableTextureMemory", "");
    }

    PlatResult GetDeviceIdentifier(std::string& description) override {
        description.clear();
        PlatResult r = PlatDisp_Injected("GetDeviceIdentifier");
        if (r >= 0) description = ProfileState().mProfile.mIdentifier;
        return PlatDisp_Logged(r, "GetDeviceIdentifier", "");
    }

    PlatResult EnumDisplayModes(std::vector<SPlatDisplayMode>& out) override {
        out.clear();
        PlatResult r = PlatDisp_Injected("EnumDisplayModes");
        if (r >= 0) out = ProfileState().mProfile.mModes;
        return PlatDisp_Logged(r, "EnumDisplayModes", "");
    }

    PlatResult SetCooperativeLevel(PlatWindowId window, uint32_t flags) override {
        std::string args = std::to_string(window) + " " + PlatDisp_Hex(flags);
        PlatResult r = PlatDisp_Injected("SetCooperativeLevel");
        if (r < 0) return PlatDisp_Logged(r, "SetCooperativeLevel", args);
        const uint32_t exclusive = PLATCOOP_FULLSCREEN | PLATCOOP_EXCLUSIVE;
        if (flags != PLATCOOP_NORMAL && flags != exclusive)
            return PlatDisp_Logged(PLATERR_INVALIDPARAMS, "SetCooperativeLevel", args);
        mpCore->mCooperation = flags;
        return PlatDisp_Logged(r, "SetCooperativeLevel", args);
    }

    PlatResult SetDisplayMode(uint32_t width, uint32_t height, uint32_t bitCount, uint32_t refreshRate) override {
        std::string args = std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(bitCount) + " " +
                           std::to_string(refreshRate);
        PlatResult r = PlatDisp_Injected("SetDisplayMode");
        if (r < 0) return PlatDisp_Logged(r, "SetDisplayMode", args);
        SProfileState& ps = ProfileState();
        if (mpCore->mCooperation != (PLATCOOP_FULLSCREEN | PLATCOOP_EXCLUSIVE) ||
            ps.mProfile.mNoExclusiveModeAnswers > mNoExclusiveAnswered) {
            if (mpCore->mCooperation == (PLATCOOP_FULLSCREEN | PLATCOOP_EXCLUSIVE)) ++mNoExclusiveAnswered;
            return PlatDisp_Logged(PLATERR_NOEXCLUSIVEMODE, "SetDisplayMode", args);
        }
        auto it = std::find_if(ps.mProfile.mModes.begin(), ps.mProfile.mModes.end(), [&](const SPlatDisplayMode& m) {
            return m.mWidth == width && m.mHeight == height && m.mFormat.mBitCount == bitCount &&
                   (refreshRate == 0 || m.mRefreshRate == 0 || m.mRefreshRate == refreshRate);
        });
        if (it == ps.mProfile.mModes.end()) return PlatDisp_Logged(PLATERR_INVALIDMODE, "SetDisplayMode", args);
        if (ps.mProfile.mSetModeFailsAtBits != 0 && bitCount == ps.mProfile.mSetModeFailsAtBits)
            return PlatDisp_Logged(PLATERR_UNSUPPORTEDMODE, "SetDisplayMode", args);
        // Surfaces of the old mode are lost, as after any mode change.
        for (auto& w : mpCore->mSurfaces)
            if (auto s = w.lock()) s->mLost = true;
        mpCore->mHasMode = true;
        mpCore->mMode = *it;
        return PlatDisp_Logged(r, "SetDisplayMode", args);
    }

    bool CurrentMode(SPlatDisplayMode& out) const override {
        if (mpCore->mHasMode) out = mpCore->mMode;
        return mpCore->mHasMode;
    }

    PlatResult CreateFlippingPrimary(std::unique_ptr<IPlatSurface>& pOut) override {
        pOut.reset();
        PlatResult r = PlatDisp_Injected("CreateFlippingPrimary");
        if (r < 0) return PlatDisp_Logged(r, "CreateFlippingPrimary", "");
        if (mpCore->mCooperation != (PLATCOOP_FULLSCREEN | PLATCOOP_EXCLUSIVE) || !mpCore->mHasMode)
            return PlatDisp_Logged(PLATERR_NOEXCLUSIVEMODE, "CreateFlippingPrimary", "");
        for (auto& w : mpCore->mSurfaces)
            if (auto s = w.lock(); s && s->mKind == EPlatSurfaceKind::Primary && !s->mReleased)
                return PlatDisp_Logged(PLATERR_PRIMARYSURFACEALREADYEXISTS, "CreateFlippingPrimary", "");
        const SPlatDisplayMode& m = mpCore->mMode;
        auto primary = PlatDisp_MakeCore(EPlatSurfaceKind::Primary, m.mWidth, m.mHeight, m.mFormat);
        auto back = PlatDisp_MakeCore(EPlatSurfaceKind::BackBuffer, m.mWidth, m.mHeight, m.mFormat);
        back->mBusyLocks = ProfileState().mProfile.mBusyBackBufferLocks;
        primary->mpBack = back;
        primary->mpDisplay = back->mpDisplay = mpCore;
        mpCore->mSurfaces.push_back(primary);
        mpCore->mSurfaces.push_back(back);
        pOut = PlatDisp_MakeHandle(primary);
        return PlatDisp_Logged(r, "CreateFlippingPrimary", Sid(*primary) + " " + Sid(*back));
    }

    PlatResult CreateDepthBuffer(uint32_t width, uint32_t height, const SPlatPixelFormat& format,
                                 std::unique_ptr<IPlatSurface>& pOut) override {
        pOut.reset();
        std::string args = std::to_string(width) + "x" + std::to_string(height) + " " + PlatDisp_FormatText(format);
        PlatResult r = PlatDisp_Injected("CreateDepthBuffer");
        if (r < 0) return PlatDisp_Logged(r, "CreateDepthBuffer", args);
        if (!(format.mFlags & PLATPF_ZBUFFER) ||
            (format.mBitCount != 16 && format.mBitCount != 24 && format.mBitCount != 32))
            return PlatDisp_Logged(PLATERR_INVALIDPIXELFORMAT, "CreateDepthBuffer", args);
        if (!ValidSize(width, height)) return PlatDisp_Logged(PLATERR_INVALIDPARAMS, "CreateDepthBuffer", args);
        auto core = PlatDisp_MakeCore(EPlatSurfaceKind::DepthBuffer, width, height, format);
        core->mpDisplay = mpCore;
        mpCore->mSurfaces.push_back(core);
        pOut = PlatDisp_MakeHandle(core);
        return PlatDisp_Logged(r, "CreateDepthBuffer", args + " " + Sid(*core));
    }

    PlatResult CreateSurface(EPlatSurfaceKind kind, uint32_t width, uint32_t height, const SPlatPixelFormat& format,
                             std::unique_ptr<IPlatSurface>& pOut) override {
        pOut.reset();
        std::string args = std::string(KindName(kind)) + " " + std::to_string(width) + "x" + std::to_string(height) +
                           " " + PlatDisp_FormatText(format);
        PlatResult r = PlatDisp_Injected("CreateSurface");
        if (r < 0) return PlatDisp_Logged(r, "CreateSurface", args);
        if (kind != EPlatSurfaceKind::Texture && kind != EPlatSurfaceKind::Offscreen)
            return PlatDisp_Logged(PLATERR_INVALIDCAPS, "CreateSurface", args);
        if (!(format.mFlags & PLATPF_RGB) || (format.mBitCount != 16 && format.mBitCount != 32))
            return PlatDisp_Logged(PLATERR_INVALIDPIXELFORMAT, "CreateSurface", args);
        if (!ValidSize(width, height)) return PlatDisp_Logged(PLATERR_INVALIDPARAMS, "CreateSurface", args);
        auto core = PlatDisp_MakeCore(kind, width, height, format);
        core->mpDisplay = mpCore;
        pOut = PlatDisp_MakeHandle(core);
        return PlatDisp_Logged(r, "CreateSurface", args + " " + Sid(*core));
    }

    PlatResult EnumDevices3D(std::vector<SPlatDevice3DInfo>& out) override {
        out.clear();
        PlatResult r = PlatDisp_Injected("EnumDevices3D");
        if (r >= 0) out = ProfileState().mProfile.mDevices3D;
        return PlatDisp_Logged(r, "EnumDevices3D", "");
    }

    PlatResult EnumDepthFormats(EPlatDevice3DKind kind, std::vector<SPlatPixelFormat>& out) override {
        out.clear();
        PlatResult r = PlatDisp_Injected("EnumDepthFormats");
        if (r < 0) return PlatDisp_Logged(r, "EnumDepthFormats", DeviceKindName(kind));
        if (!Offers(kind)) return PlatDisp_Logged(PLATERR_INVALID_DEVICE, "EnumDepthFormats", DeviceKindName(kind));
        out = ProfileState().mProfile.mDepthFormats[static_cast<size_t>(kind)];
        return PlatDisp_Logged(r, "EnumDepthFormats", DeviceKindName(kind));
    }

    PlatResult CreateDevice3D(EPlatDevice3DKind kind, IPlatSurface* pTarget,
                              std::unique_ptr<IPlatDevice3D>& pOut) override {
        pOut.reset();
        std::shared_ptr<SPlatSurfaceCore> target = PlatDisp_CoreOf(pTarget);
        std::string args = std::string(DeviceKindName(kind)) + " " + (target ? Sid(*target) : "null");
        if (target && target->mpDepth) args += " depth " + Sid(*target->mpDepth);
        PlatResult r = PlatDisp_Injected("CreateDevice3D");
        if (r < 0) return PlatDisp_Logged(r, "CreateDevice3D", args);
        if (!Offers(kind)) return PlatDisp_Logged(PLATERR_INVALID_DEVICE, "CreateDevice3D", args);
        if (!target || (target->mKind != EPlatSurfaceKind::BackBuffer && target->mKind != EPlatSurfaceKind::Offscreen))
            return PlatDisp_Logged(PLATERR_INVALIDPARAMS, "CreateDevice3D", args);
        if (target->mFormat.mBitCount != 16 && target->mFormat.mBitCount != 32)
            return PlatDisp_Logged(PLATERR_INVALIDPIXELFORMAT, "CreateDevice3D", args);
        if (ProfileState().mProfile.mHalOnGl && kind != EPlatDevice3DKind::Rgb) {
            pOut = PlatGl_MakeDevice(kind, target);
            if (!pOut) return PlatDisp_Logged(PLATERR_INVALID_DEVICE, "CreateDevice3D", args);
        } else {
            pOut = PlatRef_MakeDevice(kind, target);
        }
        if (ProfileState().mProfile.mDevice == EPlatDeviceImpl::Recording) pOut = PlatRec_MakeDevice(std::move(pOut));
        return PlatDisp_Logged(r, "CreateDevice3D", args);
    }

private:
    static bool Offers(EPlatDevice3DKind kind) {
        const auto& list = ProfileState().mProfile.mDevices3D;
        return std::any_of(list.begin(), list.end(), [&](const SPlatDevice3DInfo& d) { return d.mKind == kind; });
    }

    std::shared_ptr<CPlatDisplayCore> mpCore;
    uint32_t mNoExclusiveAnswered = 0;
};
}  // namespace

uint32_t PlatDisp_NextSurfaceId() { return ++ProfileState().mNextId; }

void PlatDisp_Fetch(SPlatSurfaceCore& core) {
    if (!core.mpHeld) return;
    const std::shared_ptr<IPlatHeldPixels> pHeld = std::move(core.mpHeld);
    pHeld->Fetch(core);
}

std::shared_ptr<SPlatSurfaceCore> PlatDisp_MakeCore(EPlatSurfaceKind kind, uint32_t width, uint32_t height,
                                                    const SPlatPixelFormat& format) {
    auto c = std::make_shared<SPlatSurfaceCore>();
    c->mKind = kind;
    c->mId = PlatDisp_NextSurfaceId();
    c->mWidth = width;
    c->mHeight = height;
    c->mFormat = format;
    c->mBytesPerPixel = format.mBitCount == 24 ? 4 : std::max<uint32_t>(1, format.mBitCount / 8);
    c->mPitch = static_cast<int32_t>(width * c->mBytesPerPixel);
    c->mMemory.assign(static_cast<size_t>(c->mPitch) * height, 0);
    return c;
}

std::unique_ptr<IPlatSurface> PlatDisp_MakeHandle(std::shared_ptr<SPlatSurfaceCore> pCore) {
    return std::make_unique<CPlatSurface>(std::move(pCore));
}

std::shared_ptr<SPlatSurfaceCore> PlatDisp_CoreOf(IPlatSurface* pSurface) {
    auto* s = dynamic_cast<CPlatSurface*>(pSurface);
    return s ? s->Core() : nullptr;
}

PlatResult PlatDisp_Injected(const char* pCall) {
    SProfileState& ps = ProfileState();
    return Plat_InjectedResult(ps.mProfile.mFailures, ps.mCalls, pCall);
}

bool PlatDisp_Recording() { return ProfileState().mProfile.mDevice == EPlatDeviceImpl::Recording; }

void PlatDisp_Log(std::string line) {
    if (PlatDisp_Recording()) ProfileState().mLog.push_back(std::move(line));
}

std::string PlatDisp_Hex(uint32_t value) {
    char buf[12];
    std::snprintf(buf, sizeof buf, "%08X", value);
    return buf;
}

std::string PlatDisp_Float(float value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(value));
    return buf;
}

std::string PlatDisp_FormatText(const SPlatPixelFormat& f) {
    if (f.mFlags & PLATPF_ZBUFFER)
        return "Z" + std::to_string(f.mBitCount) +
               (f.mStencilMask ? "S" + std::to_string(ChannelBits(f.mStencilMask)) : "");
    if (!(f.mFlags & PLATPF_RGB)) return "P" + std::to_string(f.mBitCount);
    return "ARGB " + std::to_string(ChannelBits(f.mAlphaMask)) + std::to_string(ChannelBits(f.mRedMask)) +
           std::to_string(ChannelBits(f.mGreenMask)) + std::to_string(ChannelBits(f.mBlueMask));
}

PlatResult PlatDisp_Logged(PlatResult result, const char* pCall, const std::string& args) {
    if (PlatDisp_Recording()) {
        std::string line = pCall;
        if (!args.empty()) line += " " + args;
        if (result != 0) line += " -> " + PlatDisp_Hex(static_cast<uint32_t>(result));
        ProfileState().mLog.push_back(std::move(line));
    }
    return result;
}

uint32_t PlatDisp_PackColour(const SPlatPixelFormat& f, uint32_t argb) {
    return PackChannel(argb >> 24, f.mAlphaMask) | PackChannel((argb >> 16) & 0xFF, f.mRedMask) |
           PackChannel((argb >> 8) & 0xFF, f.mGreenMask) | PackChannel(argb & 0xFF, f.mBlueMask);
}

bool PlatDisp_SameFormat(const SPlatPixelFormat& a, const SPlatPixelFormat& b) {
    return a.mBitCount == b.mBitCount && a.mRedMask == b.mRedMask && a.mGreenMask == b.mGreenMask &&
           a.mBlueMask == b.mBlueMask && a.mAlphaMask == b.mAlphaMask && a.mDepthMask == b.mDepthMask;
}

void Plat_SetDriverProfile(const SPlatDriverProfile& profile) {
    SProfileState& ps = ProfileState();
    ps.mProfile = profile;
    ps.mCalls.clear();
    ps.mLog.clear();
}

const SPlatDriverProfile& Plat_DriverProfile() { return ProfileState().mProfile; }

void Plat_LoseAllSurfaces() {
    SProfileState& ps = ProfileState();
    std::erase_if(ps.mDisplays, [](const std::weak_ptr<CPlatDisplayCore>& w) { return w.expired(); });
    for (auto& w : ps.mDisplays) {
        auto d = w.lock();
        std::erase_if(d->mSurfaces, [](const std::weak_ptr<SPlatSurfaceCore>& s) { return s.expired(); });
        for (auto& s : d->mSurfaces)
            if (auto c = s.lock()) c->mLost = true;
    }
    PlatDisp_Log("LoseAllSurfaces");
}

const std::vector<std::string>& Plat_CallLog() { return ProfileState().mLog; }
void Plat_ClearCallLog() { ProfileState().mLog.clear(); }

PlatResult Plat_EnumDisplayDevices(std::vector<SPlatDisplayDeviceInfo>& out) {
    out.clear();
    PlatResult r = PlatDisp_Injected("EnumDisplayDevices");
    if (r >= 0) out = ProfileState().mProfile.mDisplayDevices;
    return PlatDisp_Logged(r, "EnumDisplayDevices", "");
}

PlatResult Plat_CreateDisplay(const SPlatGuid& device, std::unique_ptr<IPlatDisplay>& pOut) {
    pOut.reset();
    std::string args;
    for (uint8_t b : device.mBytes)
        args += PlatDisp_Hex(b).substr(6);
    PlatResult r = PlatDisp_Injected("CreateDisplay");
    if (r < 0) return PlatDisp_Logged(r, "CreateDisplay", args);
    const auto& list = ProfileState().mProfile.mDisplayDevices;
    if (std::none_of(list.begin(), list.end(), [&](const SPlatDisplayDeviceInfo& d) { return d.mGuid == device; }))
        return PlatDisp_Logged(PLATERR_INVALIDDIRECTDRAWGUID, "CreateDisplay", args);
    pOut = std::make_unique<CPlatDisplay>();
    return PlatDisp_Logged(r, "CreateDisplay", args);
}
