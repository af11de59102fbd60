// Display-mode changes and the stepping of sizes and depths through the list of usable modes.
#include <optional>

#include "D3d/dxinit_internal.h"
#include "D3d/dxpoly.h"
#include "D3d/pctex.h"
#include "core/system/winshell.h"
#include "render/pcrender.h"
#include "render/spool.h"

namespace {
constexpr const char* SOFTWARE_ARMOUR_FILE = "vtarmour";

// The mode itself; a 32-bit mode the display refuses is tried at 24 bits, and the depth recorded is
// the one that was set.
bool SetMode(uint32_t width, uint32_t height) {
    PlatResult result = DXDirectDraw->SetDisplayMode(width, height, DisplayDepth, 0);
    if (Plat_Failed(result) && DisplayDepth == 32) {
        result = DXDirectDraw->SetDisplayMode(width, height, 24, 0);
        if (result == PLAT_OK) DisplayDepth = 24;
    }
    return !DXInit_Failed(result, __LINE__);
}

bool Listed(const SDXDisplayMode& entry, uint32_t depth, uint8_t bit) {
    return entry.mMode.mFormat.mBitCount == depth && (entry.mListBits & bit);
}

bool Before(uint32_t w0, uint32_t h0, uint32_t w1, uint32_t h1) { return w0 < w1 || (w0 == w1 && h0 < h1); }

bool StepMode(uint32_t* pWidth, uint32_t* pHeight, uint32_t depth, int32_t selector, bool acceptCurrent, bool larger) {
    uint8_t bit = selector ? MODELIST_FIRST : MODELIST_SECOND;
    if (acceptCurrent) {
        for (int32_t i = 0; i < DisplayModeCount; ++i) {
            const SDXDisplayMode& e = DisplayModeList[i];
            if (Listed(e, depth, bit) && e.mMode.mWidth == *pWidth && e.mMode.mHeight == *pHeight) return true;
        }
    }
    const SPlatDisplayMode* pBest = nullptr;
    for (int32_t i = 0; i < DisplayModeCount; ++i) {
        const SDXDisplayMode& e = DisplayModeList[i];
        if (!Listed(e, depth, bit)) continue;
        uint32_t w = e.mMode.mWidth, h = e.mMode.mHeight;
        bool beyond = larger ? Before(*pWidth, *pHeight, w, h) : Before(w, h, *pWidth, *pHeight);
        if (!beyond) continue;
        bool better = !pBest || (larger ? Before(w, h, pBest->mWidth, pBest->mHeight)
                                        : Before(pBest->mWidth, pBest->mHeight, w, h));
        if (better) pBest = &e.mMode;
    }
    if (!pBest) return false;
    *pWidth = pBest->mWidth;
    *pHeight = pBest->mHeight;
    return true;
}

// The nearest listed depth beyond the given one, else the one at the far end of the list.
uint32_t StepDepth(uint32_t depth, bool up) {
    std::optional<uint32_t> beyond, end;
    for (int32_t i = 0; i < DisplayModeCount; ++i) {
        uint32_t d = DisplayModeList[i].mMode.mFormat.mBitCount;
        if (up ? d > depth : d < depth)
            if (!beyond || (up ? d < *beyond : d > *beyond)) beyond = d;
        if (!end || (up ? d < *end : d > *end)) end = d;
    }
    return beyond ? *beyond : end.value_or(0);
}
}  // namespace

void DXINIT_ChangeMode(int32_t width, int32_t height, int32_t depth, int32_t softRender, int32_t brightness) {
    if (!DXDirectDraw) return;  // no display yet
    uint32_t w = uint32_t(width), h = uint32_t(height), d = uint32_t(depth);
    bool wasSoft = SoftRenderMode != 0;
    // The software rasteriser writes 5-6-5 pixels: its display stays at 16 bits.
    if (wasSoft) d = 16;
    bool sizeChanged = w != DisplayWidth || h != DisplayHeight || d != DisplayDepth;
    bool brightnessChanged = brightness != BrightnessLevel;

    if (!wasSoft && !sizeChanged) {
        if (brightnessChanged) {
            BrightnessLevel = brightness;
            PCRender_BuildGamma(brightness);
        }
        return;
    }

    PCTEX_ReleaseForModeChange();
    DXPOLY_Release();
    if (!DXINIT_ReleaseDisplay(false)) return;

    uint32_t previousWidth = DisplayWidth, previousHeight = DisplayHeight;
    int32_t previousBrightness = BrightnessLevel;
    DXInit_SetDisplaySize(w, h);
    BrightnessLevel = brightness;
    DisplayDepth = d;
    SoftRenderMode = 0;

    if (sizeChanged) {
        Win_PumpMessages();
        if (!DXInit_DropZBuffer()) return;
        DXBackBuffer = nullptr;
        DXPrimary.reset();
        if (!SetMode(w, h)) return;
        if (!DXInit_CreateChain(0)) return;
    } else if (wasSoft) {
        if (!DXInit_DropZBuffer()) return;
    }

    uint32_t flags = 2;
    EDXDevice device = DXINIT_CreateDevice(flags);
    if (device == EDXDevice::Failed) return;
    if (device == EDXDevice::RetryAt16) {
        DXInit_SetDisplaySize(previousWidth, previousHeight);
        BrightnessLevel = previousBrightness;
        SoftRenderMode = wasSoft;
        DXINIT_ChangeMode(width, height, 16, softRender, brightness);
        return;
    }

    if (SoftRenderMode || !DXZBuffer) flags &= ~2u;
    DXPOLY_SetDefaultStates(flags);
    PCTEX_ModeChanged();

    if (wasSoft) {
        Spool_RestoreAll();
        if (SoftRenderMode) {
            int32_t region = Spool_PSX(SOFTWARE_ARMOUR_FILE, 0);
            if (region >= 0) Spool_SetResident(region, true);
        } else {
            int32_t region = Spool_FindPSX(SOFTWARE_ARMOUR_FILE);
            if (region >= 0) {
                Spool_SetResident(region, false);
                Spool_UnloadPSX(SOFTWARE_ARMOUR_FILE);
            }
        }
    } else if (brightnessChanged) {
        PCRender_BuildGamma(brightness);
    }
}

bool DXINIT_NearestListedMode(uint32_t* pWidth, uint32_t* pHeight, uint32_t* pDepth) {
    const SPlatDisplayMode* pBest = nullptr;
    uint64_t bestDistance = 0;
    bool depthListed = false;
    for (int32_t i = 0; i < DisplayModeCount; ++i)
        depthListed |= DisplayModeList[i].mMode.mFormat.mBitCount == *pDepth;
    for (int32_t i = 0; i < DisplayModeCount; ++i) {
        const SPlatDisplayMode& m = DisplayModeList[i].mMode;
        if (depthListed && m.mFormat.mBitCount != *pDepth) continue;
        if (m.mWidth == *pWidth && m.mHeight == *pHeight && m.mFormat.mBitCount == *pDepth) return true;
        // Nearest by the size's difference in each direction; a tie keeps the smaller (earlier) mode.
        auto gap = [](uint32_t a, uint32_t b) { return uint64_t(a > b ? a - b : b - a); };
        uint64_t distance = gap(m.mWidth, *pWidth) + gap(m.mHeight, *pHeight);
        bool smaller = pBest && (m.mWidth < pBest->mWidth || (m.mWidth == pBest->mWidth && m.mHeight < pBest->mHeight));
        if (!pBest || distance < bestDistance || (distance == bestDistance && smaller)) {
            pBest = &m;
            bestDistance = distance;
        }
    }
    if (!pBest) return DisplayModeCount == 0;
    *pWidth = pBest->mWidth;
    *pHeight = pBest->mHeight;
    *pDepth = pBest->mFormat.mBitCount;
    return false;
}

void DXINIT_GetScreenSize(uint32_t* pWidth, uint32_t* pHeight) {
    *pWidth = DisplayWidth;
    *pHeight = DisplayHeight;
}

bool DXINIT_NextLargerMode(uint32_t* pWidth, uint32_t* pHeight, uint32_t depth, int32_t selector, bool acceptCurrent) {
    return StepMode(pWidth, pHeight, depth, selector, acceptCurrent, true);
}

bool DXINIT_NextSmallerMode(uint32_t* pWidth, uint32_t* pHeight, uint32_t depth, int32_t selector, bool acceptCurrent) {
    return StepMode(pWidth, pHeight, depth, selector, acceptCurrent, false);
}

uint32_t DXINIT_NextDepth(uint32_t depth) { return StepDepth(depth, true); }
uint32_t DXINIT_PrevDepth(uint32_t depth) { return StepDepth(depth, false); }
