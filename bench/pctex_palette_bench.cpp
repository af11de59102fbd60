// Palette textures of a level: 300 pictures of 256 x 256 eight-bit pixels converted through their clut
// and uploaded into slots on the reference device, then all released.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "D3d/dxinit.h"
#include "D3d/pctex.h"
#include "platform/display.h"

namespace {
constexpr int32_t LEVEL_TEXTURES = 300;
constexpr int32_t SIZE = 256;

bool MakeDevice() {
    Plat_SetDriverProfile(Plat_DefaultDriverProfile());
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

void BM_PCTexPaletteLevel(benchmark::State& state) {
    if (!MakeDevice()) {
        state.SkipWithError("no device");
        DropDevice();
        return;
    }
    std::vector<uint8_t> pixels(size_t(SIZE) * SIZE);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i * 2654435761u >> 24);
    std::vector<uint16_t> colours(256);
    for (size_t i = 1; i < colours.size(); ++i)
        colours[i] = uint16_t(i * 129) | ((i & 1) ? 0x8000 : 0);
    for (auto _ : state) {
        uint16_t* pClut = CreateClut(256);
        std::copy(colours.begin(), colours.end(), pClut);
        for (int32_t i = 0; i < LEVEL_TEXTURES; ++i)
            benchmark::DoNotOptimize(PCTEX_CreateTexture8(SIZE, SIZE, pixels.data(), pClut, 1, "level", 0, 0));
        PCTEX_ReleaseAll();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * LEVEL_TEXTURES);
    DropDevice();
}
}  // namespace

BENCHMARK(BM_PCTexPaletteLevel)->Unit(benchmark::kMillisecond);
