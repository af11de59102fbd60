// Cost of one frame of the level loop with nothing in it (update and draw, without the tick wait).
#include <benchmark/benchmark.h>

#include <initializer_list>
#include <memory>

#include "bench/bench_pctex_rig.h"
#include "core/flow/main.h"
#include "core/memory/mem.h"
#include "core/system/sys.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "render/pcrender.h"
#include "render/spool.h"
#include "tests/fixtures/game_heap.h"
#include "world/base/item.h"

// The lists the frame walks: all empty, or the frame is not the empty level's.
static bool LevelEmpty() {
    for (CItem* pList : {MechList, CameraList, BaddyList, ControlBaddyList, BackgroundList, EnvironmentalObjectList,
                         PowerUpList, BulletList, MiscList, VantorAdditionalBodyPartsList, MiscellaneousRenderingList})
        if (pList) return false;
    return EnviroList == nullptr;
}

static void BM_EmptyLevelFrame(benchmark::State& state) {
    BenchRig_DropInUse();  // a rig kept from the benchmarks before would put its level in the frame
    if (!LevelEmpty()) {
        state.SkipWithError("the level is not empty: items were left in its lists");
        return;
    }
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
