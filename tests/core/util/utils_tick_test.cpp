// The 60 Hz tick on the manual clock: the arithmetic of whole ticks, the rebase at level start, the
// hold after start-up, pausing, and the waits.
#include "tests/core/flow/spine_fixture.h"

class TickTest : public CSpineTest {};

namespace {
// The whole ticks after n callbacks of 16 ms, accumulated in double as the timer does (0.96 is not
// exact in binary, so 100 callbacks give 95 ticks, not 96).
uint32_t TicksAfter(int n) {
    double a = 0;
    for (int i = 0; i < n; ++i)
        a += 16 * 60 / 1000.0;
    return uint32_t(a);
}
}  // namespace

TEST_F(TickTest, SixteenMillisecondPeriodGivesSixtyTicksASecond) {
    PCTimer_Init();
    mpClock->Advance(16 * 1000);
    EXPECT_EQ(mpClock->mCallbacks, 1000u);
    EXPECT_EQ(TickCount.load(), 960u);
    EXPECT_EQ(TicksAfter(1000), 960u);
    EXPECT_EQ(GameTicks.load(), 960u);
}

TEST_F(TickTest, CoarseResolutionBecomesThePeriod) {
    mpClock->mMinPeriod = 20;
    PCTimer_Init();
    EXPECT_TRUE(Traced("Timer low resolution error!"));
    mpClock->Advance(20 * 50);  // 50 callbacks of 1.2 ticks
    EXPECT_EQ(TickCount.load(), 60u);
}

TEST_F(TickTest, RebaseToZeroRunsNoBurst) {
    PCTimer_Init();
    mpClock->Advance(16 * 500);  // 480 ticks since start-up
    uint32_t gameTicks = GameTicks.load();
    PCTimer_RebaseTicks(0);
    mpClock->Advance(16 * 25);  // 24 ticks of real time
    EXPECT_EQ(TickCount.load(), 24u);
    EXPECT_EQ(GameTicks.load(), gameTicks + 24);
}

TEST_F(TickTest, RaisingTheCountHoldsTheTickUntilRealTimeCatchesUp) {
    PCTimer_Init();
    mpClock->Advance(16 * 100);
    uint32_t held = TicksAfter(100) + 300;
    TickCount = held;
    mpClock->Advance(16 * 100);  // real time: still below the raised count
    EXPECT_EQ(TickCount.load(), held);
    mpClock->Advance(16 * 250);  // real time has caught up
    EXPECT_EQ(TickCount.load(), TicksAfter(450));
}

TEST_F(TickTest, PauseStopsGameTicksOnly) {
    PCTimer_Init();
    GamePaused = 1;
    mpClock->Advance(16 * 100);
    EXPECT_EQ(TickCount.load(), TicksAfter(100));
    EXPECT_EQ(GameTicks.load(), 0u);
    GamePaused = 0;
    TrainingEndActive = 1;
    mpClock->Advance(16 * 100);
    EXPECT_EQ(GameTicks.load(), 0u);
}

TEST_F(TickTest, WaitTicksReturnsAtOnceForZeroAndAtTheNextTickForOne) {
    PCTimer_Init();
    uint64_t before = mpClock->NowMs();
    EXPECT_EQ(Utils_WaitTicks(0), 0u);
    EXPECT_EQ(mpClock->NowMs(), before);
    uint32_t target = Utils_WaitTicks(1);
    EXPECT_EQ(target, 1u);
    EXPECT_EQ(TickCount.load(), 1u);
    EXPECT_LE(mpClock->NowMs() - before, 32u);
}

TEST_F(TickTest, WaitsEndWithoutATimer) {
    mpClock->mCapsFail = true;
    PCTimer_Init();
    EXPECT_TRUE(Traced("\t\tD3DTimer init error!"));
    EXPECT_FALSE(PCTimer_IsRunning());
    EXPECT_EQ(Utils_WaitTicks(3), 3u);
    WaitCountdown = 4;  // stepped by the speech service on every tick
    Utils_WaitCountdown();
    EXPECT_EQ(WaitCountdown.load(), 0u);
}

TEST_F(TickTest, WaitsEndWhenTheTimerCannotStart) {
    mpClock->mSetEventFails = true;
    PCTimer_Init();
    EXPECT_FALSE(PCTimer_IsRunning());
    EXPECT_EQ(Utils_WaitTicks(2), 2u);
}

TEST_F(TickTest, CountdownStepsHighHalfFirst) {
    PCTimer_Init();
    WaitCountdown = 0x00020003;
    mpClock->Advance(16 * 3);  // ticks 1 and 2 (the third callback reaches 2.88)
    EXPECT_EQ(WaitCountdown.load(), 0x00000003u);
    Utils_WaitCountdown();
    EXPECT_EQ(WaitCountdown.load(), 0u);
    EXPECT_EQ(TickCount.load(), 5u);
}

TEST_F(TickTest, KillStopsTheTick) {
    PCTimer_Init();
    mpClock->Advance(160);
    uint32_t ticks = TickCount.load();
    ASSERT_EQ(ticks, TicksAfter(10));  // the tick ran before the kill
    ASSERT_GT(ticks, 0u);
    PCTimer_Kill();
    mpClock->Advance(1600);
    EXPECT_EQ(TickCount.load(), ticks);
}

TEST_F(TickTest, IdleTicksStopWhileAMoviePlays) {
    PCTimer_Init();
    IdleTicks = 0;
    MoviePlaying = 1;
    mpClock->Advance(16 * 100);
    EXPECT_EQ(IdleTicks.load(), 0u);
    EXPECT_EQ(TickCount.load(), TicksAfter(100));
    EXPECT_EQ(GameTicks.load(), TicksAfter(100));
    MoviePlaying = 0;
    mpClock->Advance(16 * 100);
    EXPECT_EQ(IdleTicks.load(), TicksAfter(200) - TicksAfter(100));
    EXPECT_EQ(TickCount.load(), TicksAfter(200));
    EXPECT_EQ(GameTicks.load(), TicksAfter(200));
}
