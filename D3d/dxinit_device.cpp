// 3D device creation: the device choice (hardware, or the RGB device that switches the game to the
// software rasteriser), the depth buffer and the viewport.
#include <vector>

#include "D3d/dxerror.h"
#include "D3d/dxinit_internal.h"
#include "core/system/sys.h"
#include "platform/output.h"

namespace {
constexpr size_t MAX_ENUMERATED = 8;

const SPlatDevice3DInfo* FindFirst(const std::vector<SPlatDevice3DInfo>& devices, EPlatDevice3DKind kind) {
    for (const SPlatDevice3DInfo& device : devices)
        if (device.mKind == kind) return &device;
    return nullptr;
}

// The depth buffer for the chosen device: the last pure 16-bit depth format, else the last pure one.
// No pure format at all leaves the device without a depth buffer.
EDXDevice MakeDepthBuffer(EPlatDevice3DKind kind) {
    std::vector<SPlatPixelFormat> offered;
    if (DXInit_Failed(DXDirect3D->EnumDepthFormats(kind, offered), __LINE__)) return EDXDevice::Failed;
    std::vector<SPlatPixelFormat> formats;
    for (const SPlatPixelFormat& format : offered) {
        if (formats.size() == MAX_ENUMERATED) break;
        if (format.mFlags != PLATPF_ZBUFFER) continue;  // formats with stencil are skipped
        formats.push_back(format);
        Sys_Assert("Got ZBuffer: %i\n", int(format.mBitCount));
    }
    if (formats.empty()) {
        Sys_Assert("No ZBuffer format found: no depth buffer\r\n");
        return EDXDevice::Made;
    }
    const SPlatPixelFormat* pFormat = nullptr;
    for (const SPlatPixelFormat& format : formats)
        if (format.mBitCount == 16) pFormat = &format;
    if (!pFormat) {
        pFormat = &formats.back();
        Sys_Assert("No 16-bit ZBuffer found. Using %i-bit ZBuffer\r\n", int(pFormat->mBitCount));
    }
    Sys_Assert("ZBuffer: %i\n", int(pFormat->mBitCount));

    if (!DXInit_DropZBuffer()) return EDXDevice::Failed;
    std::unique_ptr<IPlatSurface> pDepth;
    if (DXInit_Failed(DXDirectDraw->CreateDepthBuffer(DisplayWidth, DisplayHeight, *pFormat, pDepth), __LINE__))
        return EDXDevice::Failed;
    PlatResult result = DXBackBuffer->AttachDepthBuffer(pDepth.get());
    // Never attached, so released here: nothing is left for the retry to detach.
    if (result == PLATERR_CANNOTATTACHSURFACE && DisplayDepth > 16) return EDXDevice::RetryAt16;
    if (DXInit_Failed(result, __LINE__)) return EDXDevice::Failed;
    DXZBuffer = std::move(pDepth);
    return EDXDevice::Made;
}
}  // namespace

EDXDevice DXINIT_CreateDevice(uint32_t flags) {
    if (!DXDirect3D) DXDirect3D = DXDirectDraw.get();

    std::vector<SPlatDevice3DInfo> found;
    if (DXInit_Failed(DXDirect3D->EnumDevices3D(found), __LINE__)) return EDXDevice::Failed;
    std::vector<SPlatDevice3DInfo> devices;
    for (const SPlatDevice3DInfo& device : found) {
        if (devices.size() == MAX_ENUMERATED) break;
        devices.push_back(device);
        Sys_Assert("Got D3D Device: %s\n", device.mDescription.c_str());
    }
    const SPlatDevice3DInfo* pTnLHal = FindFirst(devices, EPlatDevice3DKind::TnLHal);
    const SPlatDevice3DInfo* pHal = FindFirst(devices, EPlatDevice3DKind::Hal);
    const SPlatDevice3DInfo* pRgb = FindFirst(devices, EPlatDevice3DKind::Rgb);
    HasHardware3D = pHal || pTnLHal;

    const SPlatDevice3DInfo* pChosen = nullptr;
    if (SoftRenderMode) {
        pChosen = pRgb;
    } else if (pHal || pTnLHal) {
        pChosen = pHal ? pHal : pTnLHal;
    } else {
        if (!DXInit_DropZBuffer()) return EDXDevice::Failed;
        flags &= ~2u;
        SoftRenderMode = 1;
        pChosen = pRgb;
    }
    if (!pChosen) {
        Sys_Assert("no D3D device found!\r\n");
        Plat_Output(EOutput::Error, "vantor: no D3D device found!\n");
        DXINIT_FatalExit(PLATERR_NO3D);
        return EDXDevice::Failed;
    }
    Sys_Assert("D3D Device: %s\n", pChosen->mDescription.c_str());
    // The software rasteriser writes 5-6-5 pixels: its display is 16-bit.
    if (SoftRenderMode && DisplayDepth != 16) return EDXDevice::RetryAt16;

    if ((flags & 2) && !SoftRenderMode) {
        EDXDevice depth = MakeDepthBuffer(pChosen->mKind);
        if (depth != EDXDevice::Made) return depth;
    }

    if (DXInit_Failed(DXDirect3D->CreateDevice3D(pChosen->mKind, DXBackBuffer, DXDevice), __LINE__))
        return EDXDevice::Failed;
    if (DXInit_Failed(DXDevice->GetCaps(DXDeviceCaps), __LINE__)) return EDXDevice::Failed;
    SPlatViewport viewport;
    viewport.mWidth = DisplayWidth;
    viewport.mHeight = DisplayHeight;
    viewport.mMinZ = 0.0f;
    viewport.mMaxZ = 1.0f;
    if (DXInit_Failed(DXDevice->SetViewport(viewport), __LINE__)) return EDXDevice::Failed;
    return EDXDevice::Made;
}
