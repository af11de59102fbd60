// Palette textures of a level: 300 pictures of 256 x 256 eight-bit pixels converted through their clut
// and uploaded into slots on the reference device, then all released.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "D3d/dxinit.h"
#include "D3d/pctex.h"
#include "bench/bench_pctex_rig.h"
#include "platform/display.h"

namespace {
constexpr int32_t LEVEL_TEXTURES = 300;
constexpr int32_t SIZE = 256;

void BM_PCTexPaletteLevel(benchmark::State& state) {
    if (!BenchPCTex_MakeDevice()) {
        state.SkipWithError("no device");
        BenchPCTex_DropDevice();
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
    BenchPCTex_DropDevice();
}
}  // namespace

BENCHMARK(BM_PCTexPaletteLevel)->Unit(benchmark::kMillisecond);
