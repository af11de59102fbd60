// The manual clock, and the real timer thread checked only for what does not depend on timing.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/plat_internal.h"
#include "platform/startup.h"
#include "platform/timer.h"

namespace {
// Checks the manual clock to the millisecond, and the real timer thread by callback counts and
// flags. The tests pass a probe as the user pointer of SetEvent, and the callback writes into it
// what it saw. The manual timer runs its callbacks before Advance returns, so the probe can be
// read straight after a step. The thread timer calls from its own thread, so its probe holds
// atomics, and its tests wait for a count and take the total as final after the event is killed or
// the timer destroyed.
struct SManualProbe {
    CManualTimer* mpTimer = nullptr;  // set by each test
    std::vector<uint64_t> mTimes;     // NowMs seen by each callback
    uint32_t mKillAt = 0;             // kill the event from inside this callback (1-based), 0 never
    uint32_t mId = 0;
};

// The time is stored before the kill check, so the callback that kills the event is counted too:
// with mKillAt 2, mTimes ends with two entries. The id check needs mId filled from SetEvent before
// the clock first moves.
void ManualProc(uint32_t timerId, void* pUser) {
    auto* p = static_cast<SManualProbe*>(pUser);
    EXPECT_EQ(timerId, p->mId);
    p->mTimes.push_back(p->mpTimer->NowMs());
    if (p->mKillAt != 0 && p->mTimes.size() == p->mKillAt) p->mpTimer->KillEvent(timerId);
}

TEST(ManualTimer, AdvanceRunsOneCallbackPerBoundaryCrossed) {
    struct SRow {
        uint32_t mPeriod;
        std::vector<uint64_t> mSteps;
        std::vector<uint64_t> mCallbacksAfter;  // cumulative, after each step
    };
    // Boundaries stay on multiples of the period even when a step overshoots one. Period 20 with
    // steps 19, 2, 18, 1 puts the clock at 19, 21, 39, 40, so the counts are 0, 1, 1, 2; counting
    // again from 21 would miss the second call at 40.
    const SRow rows[] = {
        {16, {15, 1, 32}, {0, 1, 3}},       {16, {100}, {6}}, {16, {0, 16, 0}, {0, 1, 1}},
        {20, {19, 2, 18, 1}, {0, 1, 1, 2}}, {1, {5}, {5}},
    };
    for (const SRow& r : rows) {
        CManualTimer t;
        SManualProbe probe;
        probe.mpTimer = &t;
        probe.mId = t.SetEvent(r.mPeriod, r.mPeriod, ManualProc, &probe);
        ASSERT_NE(probe.mId, 0u);
        for (size_t i = 0; i < r.mSteps.size(); ++i) {
            t.Advance(r.mSteps[i]);
            EXPECT_EQ(t.mCallbacks, r.mCallbacksAfter[i]) << "period " << r.mPeriod << " step " << i;
        }
        // Inside a callback the clock shows the boundary being served, not the end of the step:
        // Advance(100) with period 16 reports 16, 32 and so on up to 96.
        for (size_t i = 0; i < probe.mTimes.size(); ++i)
            EXPECT_EQ(probe.mTimes[i], (i + 1) * r.mPeriod);
    }
}

TEST(ManualTimer, NowMsAdvancesByExactlyTheAmountGiven) {
    struct SRow {
        uint32_t mPeriod;  // 0: no event
        std::vector<uint64_t> mSteps;
    };
    // The row with 1 << 40 needs a 64-bit clock: cut to 32 bits, it would read 0 and then 3. The
    // period 7 row ends at 127 ms with 18 callbacks.
    const SRow rows[] = {
        {0, {0, 1, 15, 16, 1000}},
        {0, {uint64_t(1) << 40, 3}},
        {7, {0, 6, 1, 7, 13, 100}},
        {16, {16, 16, 0, 5, 11}},
    };
    for (const SRow& r : rows) {
        CManualTimer t;
        SManualProbe probe;
        probe.mpTimer = &t;
        if (r.mPeriod != 0) {
            probe.mId = t.SetEvent(r.mPeriod, r.mPeriod, ManualProc, &probe);
            ASSERT_NE(probe.mId, 0u);
        }
        uint64_t total = 0;
        for (size_t i = 0; i < r.mSteps.size(); ++i) {
            t.Advance(r.mSteps[i]);
            total += r.mSteps[i];
            EXPECT_EQ(t.NowMs(), total) << "period " << r.mPeriod << " step " << i;
            // The event is set at time 0, so the count is the total divided by the period, rounded
            // down. The zero test also keeps the division away from the rows without an event.
            EXPECT_EQ(t.CallbackCount(), r.mPeriod != 0 ? total / r.mPeriod : 0u) << "period " << r.mPeriod;
        }
    }
}

TEST(ManualTimer, FirstCallbackIsOnePeriodAfterSetEvent) {
    CManualTimer t;
    t.Advance(7);
    SManualProbe probe;
    probe.mpTimer = &t;
    probe.mId = t.SetEvent(16, 16, ManualProc, &probe);
    // The clock goes from 7 to 22 here and passes 16 without a call, because the period is counted
    // from SetEvent: the first call is due at 7 + 16 = 23.
    t.Advance(15);
    EXPECT_TRUE(probe.mTimes.empty());
    t.Advance(1);
    ASSERT_EQ(probe.mTimes.size(), 1u);
    EXPECT_EQ(probe.mTimes[0], 23u);
}

TEST(ManualTimer, KillEventStopsCallbacks) {
    CManualTimer t;
    SManualProbe probe;
    probe.mpTimer = &t;
    probe.mId = t.SetEvent(16, 16, ManualProc, &probe);
    t.Advance(32);
    t.KillEvent(probe.mId + 1);  // not ours: ignored
    t.Advance(16);
    EXPECT_EQ(probe.mTimes.size(), 3u);
    t.KillEvent(probe.mId);
    t.Advance(1000);
    EXPECT_EQ(probe.mTimes.size(), 3u);
    EXPECT_EQ(t.NowMs(), 1048u);
}

TEST(ManualTimer, KillFromInsideTheCallbackEndsTheBurst) {
    CManualTimer t;
    SManualProbe probe;
    probe.mpTimer = &t;
    probe.mKillAt = 2;
    probe.mId = t.SetEvent(10, 10, ManualProc, &probe);
    // The calls at 10 and 20 run and the second one kills the event, so the other eight boundaries
    // of this step stay silent. Advance must look at the event again after a callback, yet still
    // carry the clock on to 100.
    t.Advance(100);
    EXPECT_EQ(probe.mTimes.size(), 2u);
    EXPECT_EQ(t.NowMs(), 100u);
}

TEST(ManualTimer, WaitForCallbackAdvancesOnePeriod) {
    CManualTimer t;
    t.WaitForCallback();
    EXPECT_EQ(t.NowMs(), 16u);  // no event: the default period
    SManualProbe probe;
    probe.mpTimer = &t;
    probe.mId = t.SetEvent(20, 20, ManualProc, &probe);
    // The event was set at 16, so the waits end at 36, 56 and 76. The sleep of 5 then moves the
    // same clock without reaching the next boundary at 96.
    for (int i = 0; i < 3; ++i)
        t.WaitForCallback();
    EXPECT_EQ(probe.mTimes.size(), 3u);
    EXPECT_EQ(t.NowMs(), 76u);
    t.SleepMs(5);
    EXPECT_EQ(t.NowMs(), 81u);
}

TEST(ManualTimer, FailureKnobsAndBadArguments) {
    CManualTimer t;
    uint32_t lo = 0, hi = 0;
    ASSERT_TRUE(t.GetDevCaps(lo, hi));
    EXPECT_EQ(lo, 1u);
    EXPECT_EQ(hi, 1000000u);
    t.mCapsFail = true;
    EXPECT_FALSE(t.GetDevCaps(lo, hi));

    SManualProbe probe;
    probe.mpTimer = &t;
    t.mSetEventFails = true;
    EXPECT_EQ(t.SetEvent(16, 16, ManualProc, &probe), 0u);
    t.mSetEventFails = false;
    EXPECT_EQ(t.SetEvent(0, 16, ManualProc, &probe), 0u);
    EXPECT_EQ(t.SetEvent(16, 16, nullptr, &probe), 0u);
    // The refused calls above must not take up the single event slot, or this valid one would
    // fail.
    probe.mId = t.SetEvent(16, 16, ManualProc, &probe);
    EXPECT_NE(probe.mId, 0u);
    EXPECT_EQ(t.SetEvent(16, 16, ManualProc, &probe), 0u);  // one event at a time
}

// The timer thread writes the atomic members while the test thread reads them. mpTimer and mKillAt
// are plain, so they must be set before SetEvent starts the callbacks.
struct SThreadProbe {
    std::atomic<uint32_t> mCount{0};
    std::atomic<bool> mInside{false};
    IPlatTimer* mpTimer = nullptr;
    uint32_t mKillAt = 0;
    std::atomic<bool> mKilled{false};  // set once the callback's own KillEvent has returned
};

// mInside is true for the whole body, so finding it false once a kill has returned shows that no
// callback is still at work. mKilled follows KillEvent, which must therefore return on the timer's
// own thread instead of waiting for this callback to end.
void ThreadProc(uint32_t timerId, void* pUser) {
    auto* p = static_cast<SThreadProbe*>(pUser);
    p->mInside = true;
    uint32_t n = ++p->mCount;
    if (p->mKillAt != 0 && n == p->mKillAt) {
        p->mpTimer->KillEvent(timerId);
        p->mKilled = true;
    }
    p->mInside = false;
}

// Waits for n callbacks, with a bound on the number of waits rather than on time.
void WaitFor(IPlatTimer& t, SThreadProbe& p, uint32_t n) {
    // Running out of tries is silent, so callers check the count themselves afterwards.
    for (int i = 0; i < 100000 && p.mCount < n; ++i)
        t.WaitForCallback();
}

TEST(ThreadTimer, RunsCallbacksUntilKilled) {
    auto t = Plat_MakeThreadTimer();
    SThreadProbe probe;
    uint32_t id = t->SetEvent(1, 1, ThreadProc, &probe);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(t->SetEvent(1, 1, ThreadProc, &probe), 0u);  // one event at a time
    WaitFor(*t, probe, 3);
    t->KillEvent(id);
    // The count is final here because KillEvent returns after a callback in progress has ended.
    // That also lets the probe, a local variable, go away without a late write into it.
    uint32_t after = probe.mCount;
    EXPECT_GE(after, 3u);
    EXPECT_FALSE(probe.mInside);
    for (int i = 0; i < 3; ++i)
        t->WaitForCallback();  // no event: returns after about a period
    EXPECT_EQ(probe.mCount, after);

    // The timer can be started again after a kill.
    SThreadProbe second;
    uint32_t id2 = t->SetEvent(1, 1, ThreadProc, &second);
    ASSERT_NE(id2, 0u);
    EXPECT_NE(id2, id);
    WaitFor(*t, second, 2);
    t->KillEvent(id2);
    EXPECT_GE(second.mCount, 2u);
}

TEST(ThreadTimer, CallbackMayKillItsOwnEvent) {
    auto t = Plat_MakeThreadTimer();
    SThreadProbe probe;
    probe.mpTimer = t.get();
    probe.mKillAt = 3;
    ASSERT_NE(t->SetEvent(1, 1, ThreadProc, &probe), 0u);
    // Waits for mKilled rather than for a count of 3, since the count reaches 3 before the
    // callback has called KillEvent.
    for (int i = 0; i < 100000 && !probe.mKilled; ++i)
        t->WaitForCallback();
    ASSERT_TRUE(probe.mKilled);
    SThreadProbe next;  // a new event joins the finished thread first
    uint32_t id = t->SetEvent(1, 1, ThreadProc, &next);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(probe.mCount, 3u);
    t->KillEvent(id);
}

TEST(ThreadTimer, CapsAndBadArguments) {
    auto t = Plat_MakeThreadTimer();
    uint32_t lo = 0, hi = 0;
    ASSERT_TRUE(t->GetDevCaps(lo, hi));
    EXPECT_EQ(lo, 1u);
    EXPECT_EQ(hi, 1000000u);
    SThreadProbe probe;
    EXPECT_EQ(t->SetEvent(0, 1, ThreadProc, &probe), 0u);
    // One above the upper limit reported by GetDevCaps, as the 0 before it is one below the lower
    // limit.
    EXPECT_EQ(t->SetEvent(1000001, 1, ThreadProc, &probe), 0u);
    EXPECT_EQ(t->SetEvent(16, 1, nullptr, &probe), 0u);
    t->KillEvent(0);  // nothing running: harmless
    EXPECT_EQ(t->CallbackCount(), 0u);
}

TEST(ThreadTimer, CallbackCountGrowsAcrossAWaitAndCountsEveryCallback) {
    auto t = Plat_MakeThreadTimer();
    SThreadProbe probe;
    const uint64_t startMs = t->NowMs();
    uint32_t id = t->SetEvent(1, 1, ThreadProc, &probe);
    ASSERT_NE(id, 0u);
    for (int round = 0; round < 3; ++round) {
        // The count is read before waiting, so a callback that lands between this line and the
        // wait ends the loop through its condition and is not missed.
        const uint64_t seen = t->CallbackCount();
        for (int i = 0; i < 100000 && t->CallbackCount() == seen; ++i)
            t->WaitForCallbackAfter(seen);
        EXPECT_GT(t->CallbackCount(), seen) << "round " << round;
    }
    // The first callback comes one period after the start, so the clock has moved by then.
    EXPECT_GE(t->NowMs(), startMs + 1);
    t->KillEvent(id);
    // Once KillEvent has returned, every callback that ran has been counted, and no other.
    EXPECT_EQ(t->CallbackCount(), probe.mCount.load());
    // Three rounds, each with at least one new callback, give at least 3.
    EXPECT_GE(probe.mCount, 3u);
}

TEST(ThreadTimer, DestroyingARunningTimerStopsIt) {
    SThreadProbe probe;
    {
        // The timer lives in this inner scope and the probe outside it, so leaving the scope is
        // what stops the thread, and a late callback would still find the probe and show up in its
        // count.
        auto t = Plat_MakeThreadTimer();
        ASSERT_NE(t->SetEvent(1, 1, ThreadProc, &probe), 0u);
        WaitFor(*t, probe, 1);
    }
    const uint32_t after = probe.mCount;
    EXPECT_GE(after, 1u);
    EXPECT_FALSE(probe.mInside);
    // Let several periods of the destroyed timer pass, counted by a second one: no call comes late.
    auto other = Plat_MakeThreadTimer();
    SThreadProbe clock;
    uint32_t id = other->SetEvent(1, 1, ThreadProc, &clock);
    ASSERT_NE(id, 0u);
    WaitFor(*other, clock, 5);
    other->KillEvent(id);
    EXPECT_GE(clock.mCount, 5u);
    EXPECT_EQ(probe.mCount, after);
}

TEST(PlatTimer, SetTimerInstallsAndReturnsThePrevious) {
    Plat_Shutdown();
    auto manual = std::make_unique<CManualTimer>();
    // Ownership moves away on the next line, so the address is kept for the comparisons.
    CManualTimer* raw = manual.get();
    Plat_SetTimer(std::move(manual));
    ASSERT_TRUE(Plat_Startup(EPlatBackend::Null));
    EXPECT_EQ(&Plat_Timer(), raw);  // start-up keeps the installed timer
    // Passing null hands the manual timer back to the test. It then outlives the shutdown below
    // and is freed when the test ends.
    std::unique_ptr<IPlatTimer> back = Plat_SetTimer(nullptr);
    EXPECT_EQ(back.get(), raw);
    Plat_Shutdown();
}
}  // namespace
