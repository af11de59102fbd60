// Our stand-in for DirectDraw 7: display devices and modes, the flipping primary with its back buffer,
// depth buffers, lockable surfaces, and the 3D devices a display offers. Result codes are shared with
// the 3D device (device3d.h).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/window.h"

class IPlatDevice3D;  // platform/device3d.h

// 0 success, negative failure, positive success with information. The numbers are the ones the
// classic display and 3D interfaces answer, so an exit code or a report shows the familiar value.
using PlatResult = int32_t;

constexpr PlatResult PlatDisplayCode(uint32_t code) { return static_cast<PlatResult>(0x88760000u + code); }

constexpr PlatResult PLAT_OK = 0;
constexpr PlatResult PLATERR_UNSUPPORTED = static_cast<PlatResult>(0x80004001u);
constexpr PlatResult PLATERR_GENERIC = static_cast<PlatResult>(0x80004005u);
constexpr PlatResult PLATERR_OUTOFMEMORY = static_cast<PlatResult>(0x8007000Eu);
constexpr PlatResult PLATERR_INVALIDPARAMS = static_cast<PlatResult>(0x80070057u);
constexpr PlatResult PLATERR_NOTINITIALIZED = static_cast<PlatResult>(0x800401F0u);
constexpr PlatResult PLATERR_ALREADYINITIALIZED = PlatDisplayCode(5);
constexpr PlatResult PLATERR_CANNOTATTACHSURFACE = PlatDisplayCode(10);
constexpr PlatResult PLATERR_CANNOTDETACHSURFACE = PlatDisplayCode(20);
constexpr PlatResult PLATERR_CURRENTLYNOTAVAIL = PlatDisplayCode(40);
constexpr PlatResult PLATERR_INVALIDCAPS = PlatDisplayCode(100);
constexpr PlatResult PLATERR_INVALIDMODE = PlatDisplayCode(120);
constexpr PlatResult PLATERR_INVALIDOBJECT = PlatDisplayCode(130);
constexpr PlatResult PLATERR_INVALIDPIXELFORMAT = PlatDisplayCode(145);
constexpr PlatResult PLATERR_INVALIDRECT = PlatDisplayCode(150);
constexpr PlatResult PLATERR_LOCKEDSURFACES = PlatDisplayCode(160);
constexpr PlatResult PLATERR_NO3D = PlatDisplayCode(170);
constexpr PlatResult PLATERR_NOCOOPERATIVELEVELSET = PlatDisplayCode(212);
constexpr PlatResult PLATERR_NOEXCLUSIVEMODE = PlatDisplayCode(225);
constexpr PlatResult PLATERR_NOFLIPHW = PlatDisplayCode(230);
constexpr PlatResult PLATERR_NOTFOUND = PlatDisplayCode(255);
constexpr PlatResult PLATERR_NOZBUFFERHW = PlatDisplayCode(340);
constexpr PlatResult PLATERR_OUTOFVIDEOMEMORY = PlatDisplayCode(380);
constexpr PlatResult PLATERR_SURFACEALREADYATTACHED = PlatDisplayCode(410);
constexpr PlatResult PLATERR_SURFACEBUSY = PlatDisplayCode(430);
constexpr PlatResult PLATERR_CANTLOCKSURFACE = PlatDisplayCode(435);
constexpr PlatResult PLATERR_SURFACELOST = PlatDisplayCode(450);
constexpr PlatResult PLATERR_SURFACENOTATTACHED = PlatDisplayCode(460);
constexpr PlatResult PLATERR_TOOBIGHEIGHT = PlatDisplayCode(470);
constexpr PlatResult PLATERR_TOOBIGSIZE = PlatDisplayCode(480);
constexpr PlatResult PLATERR_TOOBIGWIDTH = PlatDisplayCode(490);
constexpr PlatResult PLATERR_UNSUPPORTEDFORMAT = PlatDisplayCode(510);
constexpr PlatResult PLATERR_WASSTILLDRAWING = PlatDisplayCode(540);
constexpr PlatResult PLATERR_INVALIDDIRECTDRAWGUID = PlatDisplayCode(561);
constexpr PlatResult PLATERR_NODIRECTDRAWHW = PlatDisplayCode(563);
constexpr PlatResult PLATERR_PRIMARYSURFACEALREADYEXISTS = PlatDisplayCode(564);
constexpr PlatResult PLATERR_NOHWND = PlatDisplayCode(569);
constexpr PlatResult PLATERR_EXCLUSIVEMODEALREADYSET =
    PlatDisplayCode(581);  // failure-valued; callers take it as success
constexpr PlatResult PLATOK_EXCLUSIVEMODEALREADYSET = PLATERR_EXCLUSIVEMODEALREADYSET;
constexpr PlatResult PLATERR_NOTFLIPPABLE = PlatDisplayCode(582);
constexpr PlatResult PLATERR_NOTLOCKED = PlatDisplayCode(584);
constexpr PlatResult PLATERR_WRONGMODE = PlatDisplayCode(587);
constexpr PlatResult PLATERR_UNSUPPORTEDMODE = PlatDisplayCode(590);
constexpr PlatResult PLATERR_INVALIDSURFACETYPE = PlatDisplayCode(592);
// 3D device codes share the display's range.
constexpr PlatResult PLATERR_INVALID_DEVICE = PlatDisplayCode(705);
constexpr PlatResult PLATERR_INITFAILED = PlatDisplayCode(706);
constexpr PlatResult PLATERR_SCENE_IN_SCENE = PlatDisplayCode(760);
constexpr PlatResult PLATERR_SCENE_NOT_IN_SCENE = PlatDisplayCode(761);
constexpr PlatResult PLATERR_SCENE_BEGIN_FAILED = PlatDisplayCode(762);
constexpr PlatResult PLATERR_SCENE_END_FAILED = PlatDisplayCode(763);

constexpr bool Plat_Failed(PlatResult r) { return r < 0; }

// A 16-byte identifier; all zero names the primary display driver.
struct SPlatGuid {
    std::array<uint8_t, 16> mBytes{};
    bool IsNull() const {
        for (uint8_t b : mBytes)
            if (b) return false;
        return true;
    }
    bool operator==(const SPlatGuid&) const = default;
};

// Pixel-format flags.
constexpr uint32_t PLATPF_ALPHAPIXELS = 0x01;
constexpr uint32_t PLATPF_RGB = 0x40;
constexpr uint32_t PLATPF_ZBUFFER = 0x400;
constexpr uint32_t PLATPF_STENCILBUFFER = 0x4000;

// A colour format has PLATPF_RGB and its channel masks; a depth format has PLATPF_ZBUFFER (plus
// PLATPF_STENCILBUFFER when it carries stencil), mBitCount the whole pixel, and the depth and stencil masks.
struct SPlatPixelFormat {
    uint32_t mFlags = 0;
    uint32_t mBitCount = 0;
    uint32_t mRedMask = 0;
    uint32_t mGreenMask = 0;
    uint32_t mBlueMask = 0;
    uint32_t mAlphaMask = 0;
    uint32_t mDepthMask = 0;
    uint32_t mStencilMask = 0;
    bool operator==(const SPlatPixelFormat&) const = default;
};

SPlatPixelFormat Plat_FormatRGB565();
SPlatPixelFormat Plat_FormatXRGB8888();  // 32 bits, no alpha: the 32-bit display format
SPlatPixelFormat Plat_FormatARGB1555();
SPlatPixelFormat Plat_FormatARGB4444();
SPlatPixelFormat Plat_FormatARGB8888();
SPlatPixelFormat Plat_FormatRGB555();    // 16 bits, 5-5-5 without alpha
SPlatPixelFormat Plat_FormatPalette8();  // an 8-bit palettised display mode
// depthBits 16, 24 or 32; stencilBits 0 or 8 (a 24-bit depth with 8 stencil bits is a 32-bit pixel).
SPlatPixelFormat Plat_FormatDepth(uint32_t depthBits, uint32_t stencilBits);

struct SPlatLock {
    uint8_t* mpPixels = nullptr;
    int32_t mPitch = 0;  // bytes from one row to the next
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    SPlatPixelFormat mFormat;
};

enum class EPlatSurfaceKind { Primary, BackBuffer, DepthBuffer, Texture, Offscreen };

// A surface with real memory. Main-thread only. The primary owns its back buffer, which lives as long as
// the primary; every other surface belongs to whoever made it. Releasing a surface that the device or an
// attachment still uses is safe: they keep its memory until they let go.
class IPlatSurface {
public:
    virtual ~IPlatSurface() = default;

    virtual EPlatSurfaceKind Kind() const = 0;
    virtual uint32_t Width() const = 0;
    virtual uint32_t Height() const = 0;
    virtual const SPlatPixelFormat& Format() const = 0;
    // A number unique over the run, for logs (never an address, so logs are the same every run).
    virtual uint32_t Id() const = 0;

    // The whole surface. wait = false may answer PLATERR_WASSTILLDRAWING while the surface is busy;
    // a locked surface answers PLATERR_SURFACEBUSY to a second lock.
    virtual PlatResult Lock(SPlatLock& out, bool readOnly, bool wait) = 0;
    virtual PlatResult Unlock() = 0;
    virtual PlatResult ColourFill(uint32_t argb, bool wait) = 0;  // the colour converted to the surface format
    // Copies a surface of the same size and format over this one (the upload path of textures).
    virtual PlatResult Blt(IPlatSurface* pSource, bool wait) = 0;
    // A lost surface answers PLATERR_SURFACELOST to locks, fills and flips until restored; its
    // contents are undefined afterwards.
    virtual bool IsLost() const = 0;
    virtual PlatResult Restore() = 0;

    // Primary only: the back buffer of its flipping chain (owned by the primary), and the flip that
    // swaps their contents and presents the new front.
    virtual PlatResult GetBackBuffer(IPlatSurface*& pOut) = 0;
    virtual PlatResult Flip(bool wait) = 0;
    // Back buffer only: attach or detach a depth buffer for the 3D device drawing into it.
    virtual PlatResult AttachDepthBuffer(IPlatSurface* pDepth) = 0;
    virtual PlatResult DetachDepthBuffer(IPlatSurface* pDepth) = 0;
};

struct SPlatDisplayDeviceInfo {
    SPlatGuid mGuid;  // null for the primary display driver
    std::string mDescription;
    std::string mDriverName;
};

struct SPlatDisplayMode {
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    uint32_t mRefreshRate = 0;  // 0: the default
    SPlatPixelFormat mFormat;
};

enum class EPlatDevice3DKind { TnLHal, Hal, Rgb };

struct SPlatDevice3DInfo {
    EPlatDevice3DKind mKind = EPlatDevice3DKind::Hal;
    std::string mName;         // "Direct3D HAL"-like short name
    std::string mDescription;  // longer text
};

// Cooperative-level flags.
constexpr uint32_t PLATCOOP_FULLSCREEN = 0x01;
constexpr uint32_t PLATCOOP_NORMAL = 0x08;
constexpr uint32_t PLATCOOP_EXCLUSIVE = 0x10;

// One display object on one display device (DirectDraw-like). Main-thread only. Release the 3D device
// before the display; surfaces and devices outliving the display stay safe but answer failures.
class IPlatDisplay {
public:
    virtual ~IPlatDisplay() = default;

    virtual PlatResult GetAvailableTextureMemory(uint32_t& total, uint32_t& free) = 0;
    virtual PlatResult GetDeviceIdentifier(std::string& description) = 0;
    // Every mode the device offers, in its own order, unusable ones (8 bits, odd sizes) included.
    virtual PlatResult EnumDisplayModes(std::vector<SPlatDisplayMode>& out) = 0;
    virtual PlatResult SetCooperativeLevel(PlatWindowId window, uint32_t flags) = 0;
    // Needs full-screen exclusive cooperation (else PLATERR_NOEXCLUSIVEMODE); an unlisted mode answers
    // PLATERR_INVALIDMODE.
    virtual PlatResult SetDisplayMode(uint32_t width, uint32_t height, uint32_t bitCount, uint32_t refreshRate) = 0;
    virtual bool CurrentMode(SPlatDisplayMode& out) const = 0;  // false before a mode was set

    // The flipping primary in the current mode with one back buffer.
    virtual PlatResult CreateFlippingPrimary(std::unique_ptr<IPlatSurface>& pOut) = 0;
    // A depth-buffer format from EnumDepthFormats.
    virtual PlatResult CreateDepthBuffer(uint32_t width, uint32_t height, const SPlatPixelFormat& format,
                                         std::unique_ptr<IPlatSurface>& pOut) = 0;
    // An off-screen or texture surface in system memory (kind Texture or Offscreen).
    virtual PlatResult CreateSurface(EPlatSurfaceKind kind, uint32_t width, uint32_t height,
                                     const SPlatPixelFormat& format, std::unique_ptr<IPlatSurface>& pOut) = 0;

    // The 3D side: devices in enumeration order, the depth formats each accepts, and the device itself,
    // drawing into a back buffer (with the depth buffer attached to it at creation time).
    virtual PlatResult EnumDevices3D(std::vector<SPlatDevice3DInfo>& out) = 0;
    virtual PlatResult EnumDepthFormats(EPlatDevice3DKind kind, std::vector<SPlatPixelFormat>& out) = 0;
    virtual PlatResult CreateDevice3D(EPlatDevice3DKind kind, IPlatSurface* pTarget,
                                      std::unique_ptr<IPlatDevice3D>& pOut) = 0;
};

// Factory, on the backend Plat_Startup chose (the null backend before start-up). The devices are those
// of the driver profile in force.
PlatResult Plat_EnumDisplayDevices(std::vector<SPlatDisplayDeviceInfo>& out);
PlatResult Plat_CreateDisplay(const SPlatGuid& device, std::unique_ptr<IPlatDisplay>& pOut);

// ---- Driver profiles: the machine the display pretends to be (tests script every fallback with them).

enum class EPlatDeviceImpl {
    Reference,  // draws on the CPU into the back buffer
    Recording,  // draws as Reference and also logs every display and device call (Plat_CallLog)
};

// Makes the named call answer mResult: the calls numbered mFirst .. mFirst + mTimes - 1 (from 1,
// counted since the profile was installed) fail; the sound profile's failures work the same way. Names
// are the method names ("SetDisplayMode", "CreateDevice3D", "Lock", "Flip", "BeginScene", ...) plus
// "CreateDisplay" and "EnumDisplayDevices".
struct SPlatInjectedFailure {
    std::string mCall;
    PlatResult mResult = PLATERR_GENERIC;
    uint32_t mFirst = 1;
    uint32_t mTimes = 1;
};

struct SPlatDriverProfile {
    std::vector<SPlatDisplayDeviceInfo> mDisplayDevices;
    std::string mIdentifier;  // GetDeviceIdentifier's description
    uint32_t mTextureMemory = 0;
    std::vector<SPlatDisplayMode> mModes;
    std::vector<SPlatDevice3DInfo> mDevices3D;                   // none, RGB only, HAL, T&L HAL, in enumeration order
    std::array<std::vector<SPlatPixelFormat>, 3> mDepthFormats;  // indexed by EPlatDevice3DKind
    uint32_t mMaxTextureWidth = 2048;
    uint32_t mMaxTextureHeight = 2048;
    uint32_t mMaxTextureAspect = 0;  // 0: any
    bool mSquareTexturesOnly = false;
    std::vector<SPlatPixelFormat> mTextureFormats;

    // Attaching a depth buffer answers PLATERR_CANNOTATTACHSURFACE while the display mode has more
    // bits than this (0: never).
    uint32_t mAttachFailsAboveBits = 0;
    // SetDisplayMode answers PLATERR_NOEXCLUSIVEMODE this many times first.
    uint32_t mNoExclusiveModeAnswers = 0;
    // SetDisplayMode of a listed mode with this bit count answers PLATERR_UNSUPPORTEDMODE (0: none).
    uint32_t mSetModeFailsAtBits = 0;
    // Every surface becomes lost at this flip (counted from 1; 0: never).
    uint32_t mLoseSurfacesAtFlip = 0;
    // A lock without wait of the back buffer answers PLATERR_WASSTILLDRAWING this many times after the
    // chain is made and after every flip.
    uint32_t mBusyBackBufferLocks = 0;
    std::vector<SPlatInjectedFailure> mFailures;
    EPlatDeviceImpl mDevice = EPlatDeviceImpl::Reference;
    // The HAL and T&L HAL devices draw through OpenGL (the RGB device is always the reference device).
    bool mHalOnGl = false;
};

// A plain machine: one display device, a HAL device, 640x480, 800x600, 1024x768 at 16 and 32 bits,
// 16-bit depth buffers, the 1555, 4444, 565 and 8888 texture formats.
SPlatDriverProfile Plat_DefaultDriverProfile();
// The common sizes of today's displays (1280x720 to 3840x2160, the desktop sizes of most machines): what
// the null backend offers, so that wide modes can be chosen headless.
std::vector<SPlatModeSize> Plat_WideModeSizes();
// Adds each size at 16 and 32 bits after the profile's own modes, skipping the modes it already lists.
void Plat_AddModeSizes(SPlatDriverProfile& profile, const std::vector<SPlatModeSize>& sizes);
// The default profile with the OpenGL device as its T&L HAL and HAL devices (16- and 24-bit depth);
// false, with the default profile's RGB device alone, when no OpenGL context can be made.
bool Plat_GlDriverProfile(SPlatDriverProfile& out);
// The profile of this machine, installed until a test installs another: the default profile on the
// null backend or with VANTOR_DEVICE=reference, else Plat_GlDriverProfile's; either way with the sizes
// of the backend's display (IPlatWindow::DisplayModeSizes) added.
SPlatDriverProfile Plat_MachineDriverProfile();
// Installs a profile for the next Plat_CreateDisplay (and resets the call counters and the log).
void Plat_SetDriverProfile(const SPlatDriverProfile& profile);
const SPlatDriverProfile& Plat_DriverProfile();
// Makes every surface of every display lost now.
void Plat_LoseAllSurfaces();

// The log of the recording device: one line per call, e.g. "SetRenderState ZENABLE 1".
const std::vector<std::string>& Plat_CallLog();
void Plat_ClearCallLog();
