// The game's display objects on the null backend's reference device, for the texture benchmarks.
#pragma once

#include <functional>
#include <vector>

#include "D3d/dxinit.h"
#include "D3d/pctex.h"
#include "platform/display.h"

// The rigs of the benchmarks share the game's globals (heap, archive, display): one lives at a time.
// The one in use leaves its drop here; a new rig or display drops it first.
inline std::function<void()>& BenchRig_DropCurrent() {
    static std::function<void()> drop;
    return drop;
}
inline void BenchRig_DropInUse() {
    const std::function<void()> drop = std::move(BenchRig_DropCurrent());
    BenchRig_DropCurrent() = nullptr;
    if (drop) drop();
}

// A 640 x 480 x 16 display with a hardware device offering the texture formats given (all the default
// profile's when empty), and the texture slots started on it. False when any step fails.
inline bool BenchPCTex_MakeDevice(const std::vector<SPlatPixelFormat>& formats = {}) {
    BenchRig_DropInUse();
    SPlatDriverProfile p = Plat_DefaultDriverProfile();
    if (!formats.empty()) p.mTextureFormats = formats;
    Plat_SetDriverProfile(p);
    if (Plat_CreateDisplay(SPlatGuid{}, DXDirectDraw) < 0 ||
        DXDirectDraw->SetCooperativeLevel(0, PLATCOOP_FULLSCREEN | PLATCOOP_EXCLUSIVE) < 0 ||
        DXDirectDraw->SetDisplayMode(640, 480, 16, 0) < 0 || DXDirectDraw->CreateFlippingPrimary(DXPrimary) < 0 ||
        DXPrimary->GetBackBuffer(DXBackBuffer) < 0 ||
        DXDirectDraw->CreateDevice3D(EPlatDevice3DKind::Hal, DXBackBuffer, DXDevice) < 0 ||
        DXDevice->GetCaps(DXDeviceCaps) < 0)
        return false;
    SoftRenderMode = 0;
    PCTEX_ReleaseAll();
    PCTEX_Init();
    return true;
}

inline void BenchPCTex_DropDevice() {
    PCTEX_ReleaseAll();
    DXDevice.reset();
    DXBackBuffer = nullptr;
    DXPrimary.reset();
    DXDirectDraw.reset();
}
