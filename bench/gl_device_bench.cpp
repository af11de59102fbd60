// The bound the OpenGL device is measured against on the benchmark frame: its pixels drawn by Mesa in
// two calls (bench_gl_two_call.h). The device itself: BM_GlDeviceScenes and BM_GlDeviceFrame; the
// bound for the captured scenes: BM_GlTwoCallScenes.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_gl_two_call.h"
#include "bench/bench_scene.h"
#include "platform/plat_device_gl_internal.h"

namespace {
void BM_GlTwoCallFrame(benchmark::State& state) {
    const bool large = state.range(0) == 1920;
    const GLsizei w = large ? 1920 : 640, h = large ? 1080 : 480;
    if (!PlatGl_Acquire()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    CPlatGlScope gl;
    const SBenchScene scene = Bench_MakeScene();
    std::vector<bench_gl::STwoCallPoly> polys;
    for (const SBenchPoly& p : scene.mPolys)
        polys.push_back({p.mVertices, p.mCount, p.mTexture, p.mBlend != EBenchBlend::Opaque});
    std::vector<const uint32_t*> layers;
    for (const auto& t : scene.mTextures)
        layers.push_back(t.data());
    bench_gl::CTwoCall bound;
    if (!bound.Make(w, h, static_cast<float>(w) / BENCH_WIDTH, static_cast<float>(h) / BENCH_HEIGHT, polys, layers,
                    BENCH_TEXTURE_SIZE, BENCH_TEXTURE_SIZE, GL_CLAMP_TO_EDGE)) {
        state.SkipWithError("the program or the framebuffer could not be made");
        return;
    }
    bound.Frame();  // Mesa compiles its code for the states on their first draw
    for (auto _ : state)
        bound.Frame();
    const char* pThreads = std::getenv("LP_NUM_THREADS");
    state.SetLabel(std::string("bench_frame") + (large ? " 1920x1080" : " 640x480") + " LP_NUM_THREADS=" +
                   (pThreads ? pThreads : "default"));
    state.counters["draw_calls"] = bound.Calls();
}
BENCHMARK(BM_GlTwoCallFrame)->Arg(640)->Arg(1920)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace
