// Texture uploads of a level: 300 textures of 256 x 256 into slots on the reference device, then all
// released. Copies in the device's own format, and 4444 texels converted for a 1555-only device.
#include <benchmark/benchmark.h>

#include <vector>

#include "D3d/dxinit.h"
#include "D3d/pctex.h"
#include "bench/bench_pctex_rig.h"
#include "platform/display.h"

namespace {
constexpr int32_t LEVEL_TEXTURES = 300;
constexpr int32_t SIZE = 256;

void UploadLevel(benchmark::State& state, const std::vector<SPlatPixelFormat>& formats, uint32_t formatWord) {
    if (!BenchPCTex_MakeDevice(formats)) {
        state.SkipWithError("no device");
        BenchPCTex_DropDevice();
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
    BenchPCTex_DropDevice();
}

void BM_PCTexUploadLevelCopy(benchmark::State& state) { UploadLevel(state, {Plat_FormatARGB1555()}, 0x0900); }
void BM_PCTexUploadLevelConvert4444(benchmark::State& state) { UploadLevel(state, {Plat_FormatARGB1555()}, 0x0902); }
}  // namespace

BENCHMARK(BM_PCTexUploadLevelCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PCTexUploadLevelConvert4444)->Unit(benchmark::kMillisecond);
