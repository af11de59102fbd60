// The periodic timer: a real one on a thread of its own, and the manual clock the tests advance.
#pragma once

#include <atomic>
#include <cstdint>

using PlatTimerProc = void (*)(uint32_t timerId, void* pUser);

class IPlatTimer {
public:
    virtual ~IPlatTimer() = default;

    virtual bool GetDevCaps(uint32_t& minPeriodMs, uint32_t& maxPeriodMs) = 0;
    // Starts a periodic callback (one at a time, period 1 to 1000000 ms; the first call comes one period
    // after the start); returns its id, 0 on failure. The real backend calls it on a thread
    // of its own; the manual clock calls it on the thread that advances the clock.
    virtual uint32_t SetEvent(uint32_t periodMs, uint32_t resolutionMs, PlatTimerProc proc, void* pUser) = 0;
    // Stops it; when this returns, the callback is not running and will not run again (called from
    // inside the callback, it stops the calls after this one).
    virtual void KillEvent(uint32_t timerId) = 0;
    virtual void BeginPeriod(uint32_t resolutionMs) = 0;
    virtual void EndPeriod(uint32_t resolutionMs) = 0;

    // Callbacks run so far. A waiter reads it before it tests what the callback changes, then waits
    // with it, so a callback that runs in between is never missed.
    virtual uint64_t CallbackCount() = 0;
    // Blocks until the count differs from seen, or for about one period when no timer runs, without
    // spinning. The manual clock advances itself by one period instead.
    virtual void WaitForCallbackAfter(uint64_t seen) = 0;
    void WaitForCallback() { WaitForCallbackAfter(CallbackCount()); }
    // Monotonic milliseconds since the timer object was made.
    virtual uint64_t NowMs() = 0;
    virtual void SleepMs(uint32_t ms) = 0;
};

// A clock that tests advance by hand: callbacks run synchronously inside Advance, one for every period
// boundary crossed. WaitForCallback advances one period (16 ms when no event runs).
class CManualTimer final : public IPlatTimer {
public:
    bool GetDevCaps(uint32_t& minPeriodMs, uint32_t& maxPeriodMs) override;
    uint32_t SetEvent(uint32_t periodMs, uint32_t resolutionMs, PlatTimerProc proc, void* pUser) override;
    void KillEvent(uint32_t timerId) override;
    void BeginPeriod(uint32_t) override {}
    void EndPeriod(uint32_t) override {}
    uint64_t CallbackCount() override { return mCallbacks; }
    void WaitForCallbackAfter(uint64_t seen) override;
    uint64_t NowMs() override { return mNowMs.load(); }
    void SleepMs(uint32_t ms) override { Advance(ms); }

    void Advance(uint64_t ms);
    // Fault and capability knobs for tests.
    bool mCapsFail = false;
    uint32_t mMinPeriod = 1, mMaxPeriod = 1000000;
    bool mSetEventFails = false;
    uint64_t mCallbacks = 0;  // callbacks run so far

private:
    // Advanced on the thread that drives the clock; on the fixed tick the music stream's thread reads it
    // as its clock too.
    std::atomic<uint64_t> mNowMs{0};
    uint32_t mId = 0;  // 0 when no event
    uint32_t mPeriod = 0;
    uint64_t mNextFireMs = 0;
    PlatTimerProc mProc = nullptr;
    void* mpUser = nullptr;
    uint32_t mNextId = 1;
};
