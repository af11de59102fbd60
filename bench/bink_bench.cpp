// The movie path's cost: one second (25 frames) of 640x480 video decoded by the FFmpeg stream decoder
// and copied into a 640x480 surface. The "fraction" counter is the share of one second of real time
// that one second of movie takes (the open is not timed).
#include <benchmark/benchmark.h>

#include "platform/bink.h"
#include "platform/display.h"
#include "platform/startup.h"
#include "tests/fixtures/bink_writer.h"
#include "tests/fixtures/fixtures.h"

static void BM_MovieSecond640x480(benchmark::State& state) {
    Plat_Startup(EPlatBackend::Null);
    Plat_SetBinkDecoder(EPlatBinkDecoder::FFmpeg);
    SNutFix fix;
    fix.mWidth = 640;
    fix.mHeight = 480;
    fix.mFps = 25;
    fix.mFrames = 25;
    const ByteVec bytes = BinkFix_Nut(fix);
    CTempDir dir;
    Fix_WriteFile("second.nut", bytes);
    std::unique_ptr<IPlatDisplay> display;
    std::unique_ptr<IPlatSurface> surface;
    if (bytes.empty() || Plat_CreateDisplay(SPlatGuid{}, display) != PLAT_OK ||
        display->CreateSurface(EPlatSurfaceKind::Offscreen, 640, 480, Plat_FormatXRGB8888(), surface) != PLAT_OK) {
        state.SkipWithError("no test movie");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto stream = Plat_BinkOpenFile("second.nut");
        state.ResumeTiming();
        for (uint32_t i = 0; stream && i < stream->FrameCount(); ++i) {
            stream->DoFrame();
            stream->CopyToSurface(*surface);
            stream->NextFrame();
        }
    }
    state.counters["fraction"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MovieSecond640x480)->Unit(benchmark::kMillisecond);
