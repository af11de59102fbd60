// Texture uploads of a level: 300 textures of 256 x 256 into slots on the reference device, then all
// released. Copies in the device's own format, and 4444 texels converted for a 1555-only device.
#include <benchmark/benchmark.h>

#include <vector>

#include "D3d/dxinit.h"
#include "D3d/pctex.h"
#include "platform/display.h"

namespace {
constexpr int32_t LEVEL_TEXTURES = 300;
constexpr int32_t SIZE = 256;

bool MakeDevice(const std::vector<SPlatPixelFormat>& formats) {
    SPlatDriverProfile p = Plat_DefaultDriverProfile();
    p.mTextureFormats = formats;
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

void DropDevice() {
    PCTEX_ReleaseAll();
    DXDevice.reset();
    DXBackBuffer = nullptr;
    DXPrimary.reset();
    DXDirectDraw.reset();
}

void UploadLevel(benchmark::State& state, const std::vector<SPlatPixelFormat>& formats, uint32_t formatWord) {
    if (!MakeDevice(formats)) {
        state.SkipWithError("no device");
        DropDevice();
        return;
    }
    std::vector<uint16_t> texels(size_t(SIZE) * SIZE);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = uint16_t(i * 2654435761u >> 16);
    for (auto _ : state) {
        for (int32_t i = 0; i < LEVEL_TEXTURES; ++i) {
            int32_t slot = PCTEX_FindFreeSlot();
            benchmark::DoNotOptimize(PCTEX_Upload(slot, SIZE, SIZE, formatWord, texels.data(), 0, "level", 0));
        }
        PCTEX_ReleaseAll();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * LEVEL_TEXTURES);
    DropDevice();
}

void BM_PCTexUploadLevelCopy(benchmark::State& state) { UploadLevel(state, {Plat_FormatARGB1555()}, 0x0900); }
void BM_PCTexUploadLevelConvert4444(benchmark::State& state) { UploadLevel(state, {Plat_FormatARGB1555()}, 0x0902); }
}  // namespace

BENCHMARK(BM_PCTexUploadLevelCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PCTexUploadLevelConvert4444)->Unit(benchmark::kMillisecond);
