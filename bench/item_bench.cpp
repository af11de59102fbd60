// The per-frame update of a list of 500 animated superitems, reported as a fraction of a 60 Hz frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/memory/mem.h"
#include "core/system/pctimer.h"
#include "core/system/sys.h"
#include "render/decomp.h"
#include "render/spool.h"
#include "tests/fixtures/game_heap.h"
#include "world/base/item.h"

namespace {
// Fills one region with a small animation table, puts a hero in MechList and the superitems in
// BaddyList, then times Item_UpdateList with GameTicks moved on by one before each pass. The
// region only views the table's bytes, so it is cleared before they are freed.
constexpr int REGION = 2;

void BM_ItemListUpdate(benchmark::State& state) {
    const int32_t count = int32_t(state.range(0));
    CFixHeap heap(SYS_WORKBUFFER_SIZE);

    // Two animations of 30 and 7 frames: count, then {offset, frame word} rows.
    std::vector<uint8_t> anims;
    // Each word is pushed low byte first. Five words make 20 bytes, the same value as the offset
    // in both rows.
    for (uint32_t v : {2u, 20u, 30u, 20u, 7u})
        for (int i = 0; i < 4; ++i)
            anims.push_back(uint8_t(v >> (8 * i)));
    PSXRegions[REGION] = SPSXRegion{};
    PSXRegions[REGION].mHasAnims = 1;
    PSXRegions[REGION].mAnims = std::span<uint8_t>(anims);
    PSXRegions[REGION].mAnimType = ANIMCHUNK_TRANSFORMS;

    auto* pHero = new CItem;
    pHero->AddToList(&MechList);
    for (int32_t i = 0; i < count; ++i) {
        auto* p = new CSuper;
        p->mRegion = REGION;
        // A grid 50 items wide with steps of 100 units: item 123 stands at x 2300, z 200.
        p->mPos = CVector((i % 50) * 100 * 4096, 0, (i / 50) * 100 * 4096);
        // Odd items run animation 1; even ones cycle, item 0 on animation 1 and item 2 on
        // animation 0.
        if (i % 2)
            p->RunAnim(1, 0, -1);
        else
            p->CycleAnim(1 - (i % 4) / 2, 1);
        p->AddToList(&BaddyList);
    }
    GameTicks = 0;
    for (auto _ : state) {
        GameTicks += 1;
        Item_UpdateList(&BaddyList);
        benchmark::ClobberMemory();
    }
    // Seconds per update over 1/60 s.
    state.counters["frame_fraction"] = benchmark::Counter(double(state.iterations()) / 60.0,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Ends only because deleting an item takes it off the list and moves the head on.
    while (BaddyList)
        delete BaddyList;
    delete pHero;
    PSXRegions[REGION] = SPSXRegion{};
}
BENCHMARK(BM_ItemListUpdate)->Arg(500);
}  // namespace
