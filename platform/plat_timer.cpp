// The real periodic timer: one thread per running event, scheduled on absolute deadlines so that the
// period does not drift with the callback's own running time.
#include <chrono>
#include <condition_variable>
#include <thread>

#include "platform/plat_internal.h"
#include "platform/timer.h"

namespace {
using Clock = std::chrono::steady_clock;

// SetEvent and KillEvent are called from one thread (the main thread); the callback runs on the timer's
// own thread. Everything the two share is behind mLock.
class CThreadTimer final : public IPlatTimer {
public:
    CThreadTimer() : mStart(Clock::now()) {}
    ~CThreadTimer() override {
        KillEvent(CurrentId());
        if (mThread.joinable()) mThread.join();
    }

    bool GetDevCaps(uint32_t& minPeriodMs, uint32_t& maxPeriodMs) override {
        minPeriodMs = PLAT_TIMER_MIN_PERIOD;
        maxPeriodMs = PLAT_TIMER_MAX_PERIOD;
        return true;
    }

    uint32_t SetEvent(uint32_t periodMs, uint32_t, PlatTimerProc proc, void* pUser) override {
        if (!proc || periodMs < PLAT_TIMER_MIN_PERIOD || periodMs > PLAT_TIMER_MAX_PERIOD) return 0;
        if (mThread.joinable() && mThread.get_id() == std::this_thread::get_id()) return 0;
        if (CurrentId() != 0) return 0;          // one event at a time
        if (mThread.joinable()) mThread.join();  // a run that its own callback stopped
        std::lock_guard lock(mLock);
        if (++mLastId == 0) ++mLastId;
        mId = mLastId;
        mPeriod = periodMs;
        uint32_t id = mId;
        mThread = std::thread([this, id, periodMs, proc, pUser] { Run(id, periodMs, proc, pUser); });
        return id;
    }

    void KillEvent(uint32_t timerId) override {
        {
            std::lock_guard lock(mLock);
            if (timerId == 0 || timerId != mId) return;
            mId = 0;
        }
        mWake.notify_all();
        mCallbackDone.notify_all();
        // From inside the callback the thread cannot join itself; it ends when the callback returns.
        if (mThread.joinable() && mThread.get_id() != std::this_thread::get_id()) mThread.join();
    }

    void BeginPeriod(uint32_t) override {}
    void EndPeriod(uint32_t) override {}

    uint64_t CallbackCount() override {
        std::lock_guard lock(mLock);
        return mCallbacks;
    }

    void WaitForCallbackAfter(uint64_t seen) override {
        std::unique_lock lock(mLock);
        if (mId == 0) {
            const auto period = std::chrono::milliseconds(mPeriod);
            lock.unlock();
            std::this_thread::sleep_for(period);
            return;
        }
        // Bounded, so that a callback that never returns cannot hang the waiter for good.
        auto limit = std::chrono::milliseconds(2 * static_cast<uint64_t>(mPeriod) + 100);
        mCallbackDone.wait_for(lock, limit, [&] { return mCallbacks != seen || mId == 0; });
    }

    uint64_t NowMs() override {
        return static_cast<uint64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - mStart).count());
    }

    void SleepMs(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

private:
    uint32_t CurrentId() {
        std::lock_guard lock(mLock);
        return mId;
    }

    void Run(uint32_t id, uint32_t periodMs, PlatTimerProc proc, void* pUser) {
        const auto step = std::chrono::milliseconds(periodMs);
        auto next = Clock::now() + step;
        std::unique_lock lock(mLock);
        for (;;) {
            if (mWake.wait_until(lock, next, [&] { return mId != id; })) break;
            lock.unlock();
            proc(id, pUser);
            lock.lock();
            ++mCallbacks;
            mCallbackDone.notify_all();
            next += step;
            // After a long stall (a suspended machine, a debugger) start afresh instead of a burst.
            auto now = Clock::now();
            if (now - next > std::chrono::seconds(1)) next = now + step;
        }
    }

    const Clock::time_point mStart;
    std::mutex mLock;
    std::condition_variable mWake;          // stops the timer thread early
    std::condition_variable mCallbackDone;  // wakes WaitForCallback
    std::thread mThread;
    uint32_t mId = 0;  // 0 when no event runs
    uint32_t mLastId = 0;
    uint32_t mPeriod = PLAT_DEFAULT_PERIOD;
    uint64_t mCallbacks = 0;
};
}  // namespace

std::unique_ptr<IPlatTimer> Plat_MakeThreadTimer() { return std::make_unique<CThreadTimer>(); }
