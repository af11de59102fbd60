// Cost of one frame of the level loop with nothing in it (update and draw, without the tick wait).
#include <benchmark/benchmark.h>

#include <memory>

#include "core/flow/main.h"
#include "core/memory/mem.h"
#include "core/system/sys.h"
#include "platform/startup.h"
#include "platform/timer.h"

static void BM_EmptyLevelFrame(benchmark::State& state) {
    Plat_Startup(EPlatBackend::Null);
    Plat_SetTimer(std::make_unique<CManualTimer>());
    constexpr size_t HEAP_SIZE = 1 << 20;
    std::unique_ptr<uint8_t[]> heap(new uint8_t[HEAP_SIZE]);
    HeapTable[0] = {heap.get(), heap.get() + 64};
    HeapTable[1] = {heap.get() + 64, heap.get() + HEAP_SIZE};
    Mem_Init();
    Sys_InitDisplay();
    for (auto _ : state) {
        Sys_BeginDrawBuffer();
        Main_SetPolyBufferLimit();
        Main_Update();
        Main_Draw();
        benchmark::ClobberMemory();
    }
    Sys_FreeDrawBuffers();
    Plat_Shutdown();
}
BENCHMARK(BM_EmptyLevelFrame);
