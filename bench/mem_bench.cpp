// Game heap churn: a few hundred live blocks, one freed and one allocated per step.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "core/memory/mem.h"
#include "core/system/sys.h"

namespace {
// Lays both heap table entries over one private buffer, fills it with the requested number of
// blocks, then swaps a random block for a new one each step, so the live count stays constant
// while sizes vary. Mem_Init follows each change to the table.
void BM_MemChurn(benchmark::State& state) {
    const size_t live = static_cast<size_t>(state.range(0));
    const size_t span = SYS_WORKBUFFER_SIZE - 64;
    auto storage = std::make_unique<uint8_t[]>(span + 64 + 32);
    uintptr_t raw = reinterpret_cast<uintptr_t>(storage.get());
    // Rounds up to a 32-byte boundary: a remainder of 5 skips 27 bytes, and 0 skips none thanks to
    // the outer modulo.
    uint8_t* start = storage.get() + ((32 - raw % 32) % 32);
    HeapTable[0] = {start, start + 64};
    HeapTable[1] = {start + 64, start + 64 + span};
    Mem_Init();

    std::mt19937 rng(42);
    // About one block in four is 1024..9215 bytes, the rest 16..415.
    auto size = [&rng] { return rng() % 4 == 0 ? 1024 + rng() % 8192 : 16 + rng() % 400; };
    std::vector<void*> blocks(live);
    for (void*& p : blocks)
        p = Mem_NewAligned(size(), 0, 0, 0, 0);
    for (auto _ : state) {
        size_t i = rng() % live;
        Mem_Delete(blocks[i]);
        blocks[i] = Mem_NewAligned(size(), 0, 0, 0, 0);
        benchmark::DoNotOptimize(blocks[i]);
    }
    for (void* p : blocks)
        Mem_Delete(p);
    // Clears the entries while the buffer still exists, so none is left pointing into freed
    // memory.
    HeapTable[0] = HeapTable[1] = {nullptr, nullptr};
    Mem_Init();
}
BENCHMARK(BM_MemChurn)->Arg(100)->Arg(300)->Arg(600);
}  // namespace
