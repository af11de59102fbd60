// The grey freeze: the pixel arithmetic of a strip, and the whole call on a manual clock, whose
// frame-buffer reads and writes do nothing on this platform.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "core/system/pctimer.h"
#include "core/system/sys.h"
#include "effects/screen.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "tests/fixtures/trace_capture.h"

TEST(ScreenGreyTest, EachPixelBecomesItsChannelSumInBlueAndHalfThatInRedAndGreenWithItsTopBitKept) {
    struct SRow {
        uint16_t mIn, mOut;
    };
    const SRow rows[] = {
        {0x0000, 0x0000},
        {0x8000, 0x8000},
        {0x7FFF, 30 << 10 | 15 << 5 | 15},           // sum 93
        {0xFFFF, 0x8000 | 30 << 10 | 15 << 5 | 15},  // the top bit stays
        {0x001F, 10 << 10 | 5 << 5 | 5},             // red 31: 31 x 1365 / 4096 = 10, 31 x 682 / 4096 = 5
        {0x03E0, 10 << 10 | 5 << 5 | 5},             // green 31
        {0x0421, 0 << 10 | 0 << 5 | 0},              // sum 3: 3 x 1365 / 4096 = 0
        {0x0C63, 2 << 10 | 1 << 5 | 1},              // sum 9
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.mIn);
        uint32_t words[2] = {uint32_t(row.mIn) << 16 | row.mIn, uint32_t(row.mIn) << 16};
        Screen_GreyStrip(words, 2);
        EXPECT_EQ(words[0], uint32_t(row.mOut) << 16 | row.mOut);
        EXPECT_EQ(words[1], uint32_t(row.mOut) << 16);
    }
}

TEST(ScreenGreyTest, GreyingOutWaitsATickSwitchesBuffersAndLeavesTheHoldCountdown) {
    ASSERT_TRUE(Plat_Startup(EPlatBackend::Null));
    Plat_SetTimer(std::make_unique<CManualTimer>());
    PCTimer_Init();
    const uint32_t ticks = TickCount.load(), countdown = WaitCountdown.load();
    const int32_t buffer = CurrentDrawBuffer;
    const uint64_t ended = DrawBuffersEnded;
    CTraceCapture capture;
    Screen_GreyOutFrame();
    EXPECT_GE(TickCount.load(), ticks + 1);
    EXPECT_EQ(WaitCountdown.load(), 0x1E005Au);
    // Three switches of the draw buffer, two of them ended; the background clear is back on.
    EXPECT_EQ(CurrentDrawBuffer, buffer == 0 ? 1 : 0);
    EXPECT_EQ(DrawBuffersEnded, ended + 2);
    EXPECT_EQ(DrawBuffer[0].mClearEnable, 1);
    EXPECT_EQ(DrawBuffer[1].mClearEnable, 1);
    // Every row went through the frame-buffer calls, which the PC back end does not have.
    const std::vector<std::string> traces = capture.Traces();
    EXPECT_EQ(std::count(traces.begin(), traces.end(), "stubbed out: StoreImage"), 240);
    EXPECT_EQ(std::count(traces.begin(), traces.end(), "stubbed out: LoadImage"), 240);
    PCTimer_Kill();
    WaitCountdown = countdown;
    TickCount = ticks;
    CurrentDrawBuffer = buffer;
    PrimCursor = nullptr;
    Plat_Shutdown();
}
