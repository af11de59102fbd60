// The system layer's start and stop: the work buffer under the game heap, and the leak report at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/memory/mem.h"
#include "core/system/sys.h"
#include "tests/fixtures/trace_capture.h"

TEST(SysInit, TheLeakReportAtShutdownNamesOnlyTheBlocksTheGameLeft) {
    CTraceCapture capture;
    ASSERT_TRUE(Sys_Init());
    ASSERT_NE(WorkBuffer, nullptr);
    HeapTable[0] = {WorkBuffer, WorkBuffer + 64};
    HeapTable[1] = {WorkBuffer + 64, WorkBuffer + SYS_WORKBUFFER_SIZE};
    Mem_Init();
    ASSERT_NE(Mem_NewAligned(100, 0, 1, 0, 1), nullptr);  // a game block: the heap is the game's own to clear
    void* pLeft = Sys_Malloc(24);
    ASSERT_NE(pLeft, nullptr);
    capture.Clear();
    Sys_Shutdown();
    char expected[64];
    std::snprintf(expected, sizeof expected, "MEMORY NOT FREE: %08X, 24\n",
                  static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pLeft)));
    std::vector<std::string> reports;
    for (const std::string& t : capture.Traces())
        if (t.starts_with("MEMORY NOT FREE")) reports.push_back(t);
    EXPECT_EQ(reports, std::vector<std::string>{expected});
    EXPECT_EQ(WorkBuffer, nullptr);
    // The heap went with its buffer: a late request is refused rather than served from freed memory.
    EXPECT_EQ(Mem_NewAligned(16, 0, 1, 0, 1), nullptr);
}
