// Cost of one frame of the level loop with nothing in it (update and draw, without the tick wait).
#include <benchmark/benchmark.h>

#include <memory>

#include "core/flow/main.h"
#include "core/memory/mem.h"
#include "core/system/sys.h"
#include "platform/startup.h"
#include "render/pcrender.h"
#include "platform/timer.h"
#include "tests/fixtures/game_heap.h"

static void BM_EmptyLevelFrame(benchmark::State& state) {
    Plat_Startup(EPlatBackend::Null);
    Plat_SetTimer(std::make_unique<CManualTimer>());
    constexpr size_t HEAP_SIZE = 1 << 20;
    CFixHeap heap(HEAP_SIZE);
    Sys_InitDisplay();
    for (auto _ : state) {
        Sys_BeginDrawBuffer();
        Main_SetPolyBufferLimit();
        Main_Update();
        Main_Draw();
        Sys_EndDrawBuffer();
        PCRender_EndFrame(1);  // as the level loop ends its frame: no scene is left open for what follows
        benchmark::ClobberMemory();
    }
    Sys_FreeDrawBuffers();
    Plat_Shutdown();
}
BENCHMARK(BM_EmptyLevelFrame);
