// Display creation: the display device choice, the list of usable modes, the full-screen mode and the
// flipping primary with its back buffer.
#include <vector>

#include "D3d/dxinit_internal.h"
#include "core/system/sys.h"

SDXDisplayMode DisplayModeList[MAX_DISPLAY_MODES];
int32_t DisplayModeCount = 0;

namespace {
constexpr size_t MAX_ENUMERATED_DEVICES = 8;

struct SSupportedModeSize {
    uint32_t mWidth, mHeight;
    uint8_t mListBits;
};
constexpr SSupportedModeSize SupportedModeSizes[] = {
    {512, 384, MODELIST_FIRST},    {640, 480, MODELIST_FIRST | MODELIST_SECOND},
    {800, 600, MODELIST_SECOND},   {1024, 768, MODELIST_SECOND},
    {1280, 1024, MODELIST_SECOND},
};

void ListModes(const std::vector<SPlatDisplayMode>& modes) {
    for (const SPlatDisplayMode& mode : modes) {
        if (DisplayModeCount >= MAX_DISPLAY_MODES) return;
        if (mode.mFormat.mBitCount < 16) continue;
        // Today's displays are wider than the classic sizes: their own sizes go into the options' list.
        uint8_t bits = mode.mWidth >= 640 && mode.mHeight >= 480 ? MODELIST_SECOND : 0;
        for (const SSupportedModeSize& size : SupportedModeSizes)
            if (mode.mWidth == size.mWidth && mode.mHeight == size.mHeight) bits = size.mListBits;
        if (bits == 0) continue;
        DisplayModeList[DisplayModeCount++] = {mode, uint8_t(MODELIST_LISTED | bits)};
        Sys_Assert("Got Video Mode: %ix%ix%ibpp\n", int(mode.mWidth), int(mode.mHeight), int(mode.mFormat.mBitCount));
    }
}

// Full-screen exclusive cooperation; the display reporting that it already has it is success.
PlatResult CooperateExclusive() {
    PlatResult result = DXDirectDraw->SetCooperativeLevel(DXWindow, PLATCOOP_FULLSCREEN | PLATCOOP_EXCLUSIVE);
    return result == PLATERR_EXCLUSIVEMODEALREADYSET ? PLAT_OK : result;
}
}  // namespace

bool DXInit_CreateChain(uint32_t argb) {
    if (DXInit_Failed(DXDirectDraw->CreateFlippingPrimary(DXPrimary), __LINE__)) return false;
    if (DXInit_Failed(DXPrimary->GetBackBuffer(DXBackBuffer), __LINE__)) return false;
    if (DXInit_Failed(DXInit_Fill(DXPrimary.get(), argb), __LINE__)) return false;
    return !DXInit_Failed(DXInit_Fill(DXBackBuffer, argb), __LINE__);
}

bool DXINIT_CreateDisplay() {
    DisplayModeCount = 0;

    std::vector<SPlatDisplayDeviceInfo> found;
    if (DXInit_Failed(Plat_EnumDisplayDevices(found), __LINE__)) return false;
    std::vector<SPlatDisplayDeviceInfo> devices;
    for (const SPlatDisplayDeviceInfo& device : found) {
        if (devices.size() == MAX_ENUMERATED_DEVICES) break;
        devices.push_back(device);
        Sys_Assert("Got DD Device: %s\n", device.mDescription.c_str());
    }
    // The last device listed is the 3D board or secondary display when there is one. No device at all
    // leaves the primary display driver.
    SPlatDisplayDeviceInfo chosen;
    if (!devices.empty()) {
        uint32_t last = uint32_t(devices.size() - 1);
        uint32_t index = last;
        // Unsigned on purpose: -1 (no device configured) never passes.
        if (uint32_t(DisplayDeviceIndex) < last) {
            Sys_Assert("Using device %u instead of %i.\r\n", unsigned(DisplayDeviceIndex), int(last));
            index = uint32_t(DisplayDeviceIndex);
        }
        chosen = devices[index];
    }
    Sys_Assert("DD Device: %s\n", chosen.mDescription.c_str());

    if (DXInit_Failed(Plat_CreateDisplay(chosen.mGuid, DXDirectDraw), __LINE__)) return false;
    uint32_t totalMemory = 0, freeMemory = 0;
    if (DXInit_Failed(DXDirectDraw->GetAvailableTextureMemory(totalMemory, freeMemory), __LINE__)) return false;
    Sys_Assert("\t\tTexture Memory: %u of %u\r\n", freeMemory, totalMemory);
    std::string identifier;
    if (DXInit_Failed(DXDirectDraw->GetDeviceIdentifier(identifier), __LINE__)) return false;
    Sys_Assert("\t\tVideo Card: %s\r\n", identifier.c_str());

    std::vector<SPlatDisplayMode> modes;
    if (DXInit_Failed(DXDirectDraw->EnumDisplayModes(modes), __LINE__)) return false;
    ListModes(modes);

    if (DisplayWidth == 0 && DisplayHeight == 0) DXInit_SetDisplaySize(640, 480);
    if (DisplayDepth == 0) DisplayDepth = 16;

    if (DXInit_Failed(CooperateExclusive(), __LINE__)) return false;
    Sys_Assert("Video Mode %ix%ix%ibpp\r\n", int(DisplayWidth), int(DisplayHeight), int(DisplayDepth));
    PlatResult result = DXDirectDraw->SetDisplayMode(DisplayWidth, DisplayHeight, DisplayDepth, 0);
    if (result == PLATERR_NOEXCLUSIVEMODE) {
        if (DXInit_Failed(DXDirectDraw->SetCooperativeLevel(DXWindow, PLATCOOP_NORMAL), __LINE__)) return false;
        if (DXInit_Failed(CooperateExclusive(), __LINE__)) return false;
        result = DXDirectDraw->SetDisplayMode(DisplayWidth, DisplayHeight, DisplayDepth, 0);
    }
    if (DXInit_Failed(result, __LINE__)) return false;

    return DXInit_CreateChain(0xFF000000);
}
