// What the display, its surfaces and the 3D devices share inside the platform: the surface memory,
// the display state, the call counters of the failure injection and the call log.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/device3d.h"
#include "platform/display.h"

class CPlatDisplayCore;
struct SPlatSurfaceCore;

// A device's own copy of a surface's newest pixels (a GPU framebuffer) while the surface's memory is
// behind it: brought into the memory only when someone reads or writes that, so that a frame drawn by
// the GPU need not travel back to the CPU unless the game or the platform looks at it.
class IPlatHeldPixels {
public:
    virtual ~IPlatHeldPixels() = default;
    // The pixels into the surface's memory (nothing when they can no longer be read).
    virtual void Fetch(SPlatSurfaceCore& core) = 0;
    // A texture of the shared GL context holding them with rows top down; 0 when there is none.
    virtual uint32_t GlTexture() const { return 0; }
};

// The memory and state of one surface. Handles (IPlatSurface), devices and attachments share it, so a
// released handle never leaves anyone with freed memory. Main-thread only.
struct SPlatSurfaceCore {
    EPlatSurfaceKind mKind = EPlatSurfaceKind::Offscreen;
    uint32_t mId = 0;
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    uint32_t mBytesPerPixel = 0;
    int32_t mPitch = 0;
    SPlatPixelFormat mFormat;
    std::vector<uint8_t> mMemory;
    bool mLocked = false;
    bool mLost = false;
    bool mReleased = false;                     // its handle is gone (a primary takes its back buffer with it)
    uint32_t mBusyLocks = 0;                    // no-wait locks still to answer "still drawing"
    uint32_t mVersion = 0;                      // bumped by every change through the surface's own calls
    std::shared_ptr<SPlatSurfaceCore> mpBack;   // primary: its back buffer
    std::shared_ptr<SPlatSurfaceCore> mpDepth;  // back buffer: the attached depth buffer
    std::shared_ptr<CPlatDisplayCore> mpDisplay;
    std::shared_ptr<IPlatHeldPixels> mpHeld;    // non-null: the memory is behind these pixels
    // Textures: the texels as ARGB8888, rebuilt when mVersion moves on.
    std::vector<uint32_t> mDecoded;
    uint32_t mDecodedVersion = UINT32_MAX;
};

// The display object's state, shared with its surfaces.
class CPlatDisplayCore {
public:
    uint32_t mCooperation = 0;
    bool mHasMode = false;
    SPlatDisplayMode mMode;
    uint32_t mFlips = 0;
    std::vector<std::weak_ptr<SPlatSurfaceCore>> mSurfaces;  // primary chains and depth buffers, for losing
};

uint32_t PlatDisp_NextSurfaceId();
// Brings held pixels into the surface's memory before it is read or partly written.
void PlatDisp_Fetch(SPlatSurfaceCore& core);
std::shared_ptr<SPlatSurfaceCore> PlatDisp_MakeCore(EPlatSurfaceKind kind, uint32_t width, uint32_t height,
                                                    const SPlatPixelFormat& format);
std::unique_ptr<IPlatSurface> PlatDisp_MakeHandle(std::shared_ptr<SPlatSurfaceCore> pCore);
// The core behind a handle made here; null for anything else.
std::shared_ptr<SPlatSurfaceCore> PlatDisp_CoreOf(IPlatSurface* pSurface);

// Failure injection: the scripted result of this call of the named method, PLAT_OK when none.
PlatResult PlatDisp_Injected(const char* pCall);
bool PlatDisp_Recording();
void PlatDisp_Log(std::string line);
std::string PlatDisp_Hex(uint32_t value);  // "88760240"
std::string PlatDisp_Float(float value);   // shortest text that reads back to the same float
std::string PlatDisp_FormatText(const SPlatPixelFormat& format);
// Logs "pCall args" with " -> code" for a non-zero result, when recording; returns the result.
PlatResult PlatDisp_Logged(PlatResult result, const char* pCall, const std::string& args);

uint32_t PlatDisp_PackColour(const SPlatPixelFormat& format, uint32_t argb);
bool PlatDisp_SameFormat(const SPlatPixelFormat& a, const SPlatPixelFormat& b);

// The reference device; the recording device wraps one.
std::unique_ptr<IPlatDevice3D> PlatRef_MakeDevice(EPlatDevice3DKind kind, std::shared_ptr<SPlatSurfaceCore> pTarget);
std::unique_ptr<IPlatDevice3D> PlatRec_MakeDevice(std::unique_ptr<IPlatDevice3D> pInner);
// The OpenGL device on the process's shared context; null when no context (or no usable driver) is there.
std::unique_ptr<IPlatDevice3D> PlatGl_MakeDevice(EPlatDevice3DKind kind, std::shared_ptr<SPlatSurfaceCore> pTarget);

// Shows a flipped primary's frame in the window (the sdl backend; nothing on the null one), from the
// pixels a device holds when the window can show them from there.
void Plat_PresentFrame(SPlatSurfaceCore& primary);
