// A heap given up at shutdown stays given up: its table no longer names the buffer the caller is about to
// free, so a later start-up without a new table builds nothing there.
#include <gtest/gtest.h>

#include <memory>

#include "core/memory/mem.h"
#include "tests/fixtures/trace_capture.h"

TEST(MemShutdown, TheTableIsClearedSoNoLaterStartUpBuildsOnTheOldBuffer) {
    CTraceCapture capture;
    constexpr size_t SPAN = 100000;
    auto storage = std::make_unique<uint8_t[]>(64 + SPAN + 64);
    uint8_t* pStart = storage.get() + ((32 - reinterpret_cast<uintptr_t>(storage.get()) % 32) % 32);
    HeapTable[0] = {pStart, pStart + 64};
    HeapTable[1] = {pStart + 64, pStart + 64 + SPAN};
    Mem_Init();
    ASSERT_NE(Mem_New(100), nullptr);

    Mem_Shutdown();
    for (const SHeapRange& r : HeapTable) {
        EXPECT_EQ(r.mpBot, nullptr);
        EXPECT_EQ(r.mpTop, nullptr);
    }
    EXPECT_EQ(MemHeap[1].mpFreeList, nullptr);
    EXPECT_EQ(MemHeap[1].mUsed, 0u);
    EXPECT_EQ(Mem_New(16), nullptr);
    Mem_Init();  // nothing handed in since: no heap
    EXPECT_EQ(Mem_New(16), nullptr);
    EXPECT_EQ(Mem_NewAligned(16, 0, 0, 0, 0), nullptr);

    HeapTable[0] = HeapTable[1] = {nullptr, nullptr};
    Mem_Init();
}
