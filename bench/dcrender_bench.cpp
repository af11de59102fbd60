// One frame of a level-sized environment (60 items of 196 lit, textured quads: 11760 faces) through the
// model renderer's culling, lighting and emission into polygons, beside the reference device's own
// draw of the same polygons. The renderer's share should stay below the device's.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_level_rig.h"

namespace {

using bench_level::Frame;
using bench_level::GRID;
using bench_level::ITEMS_X;
using bench_level::ITEMS_Z;
using bench_level::SLevelRig;

SLevelRig& Rig() { return BenchRig_Use<SLevelRig>(); }

void BM_RendererEnvironmentFrame(benchmark::State& state) {
    SLevelRig& rig = Rig();
    if (!rig.mOk) return state.SkipWithError("the level did not load");
    for (auto _ : state) {
        rig.RenderFrame();
        benchmark::DoNotOptimize(Frame.data());
    }
    state.counters["faces"] = double(ITEMS_X * ITEMS_Z * (GRID - 1) * (GRID - 1));
    state.counters["polygons"] = double(Frame.size());
}
BENCHMARK(BM_RendererEnvironmentFrame)->Unit(benchmark::kMillisecond);

// The same frame's polygons drawn by the reference device: a scene beginning with its clear, one fan each.
void BM_DeviceDrawsTheSameFrame(benchmark::State& state) {
    SLevelRig& rig = Rig();
    if (!rig.mOk) return state.SkipWithError("the level did not load");
    rig.RenderFrame();
    const std::vector<SDXPoly> polys = Frame;
    IPlatDevice3D& d = *DXDevice;
    for (auto _ : state) {
        d.BeginScene();
        d.Clear(PLATCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        IPlatSurface* pTexture = nullptr;
        for (const SDXPoly& p : polys) {
            if (p.mpTexture != pTexture) d.SetTexture(0, pTexture = p.mpTexture);
            d.DrawPrimitive(EPlatPrimitive::TriangleFan, p.mVertices, p.mVertexCount, 0);
        }
        d.EndScene();
        benchmark::ClobberMemory();
    }
    state.counters["polygons"] = double(polys.size());
}
BENCHMARK(BM_DeviceDrawsTheSameFrame)->Unit(benchmark::kMillisecond);

}  // namespace
