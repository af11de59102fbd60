// The manual clock of the tests: time moves only when Advance is called, and callbacks run inside it.
#include <algorithm>

#include "platform/plat_internal.h"
#include "platform/timer.h"

bool CManualTimer::GetDevCaps(uint32_t& minPeriodMs, uint32_t& maxPeriodMs) {
    if (mCapsFail) return false;
    minPeriodMs = mMinPeriod;
    maxPeriodMs = mMaxPeriod;
    return true;
}

uint32_t CManualTimer::SetEvent(uint32_t periodMs, uint32_t, PlatTimerProc proc, void* pUser) {
    if (mSetEventFails || !proc || periodMs < PLAT_TIMER_MIN_PERIOD || periodMs > PLAT_TIMER_MAX_PERIOD) return 0;
    if (mId != 0) return 0;  // one event at a time
    mId = mNextId++;
    if (mNextId == 0) mNextId = 1;
    mPeriod = periodMs;
    mNextFireMs = mNowMs + periodMs;
    mProc = proc;
    mpUser = pUser;
    return mId;
}

void CManualTimer::KillEvent(uint32_t timerId) {
    if (timerId == 0 || timerId != mId) return;
    mId = 0;
    mProc = nullptr;
    mpUser = nullptr;
}

void CManualTimer::Advance(uint64_t ms) {
    const uint64_t target = mNowMs + ms;
    // The callback may kill the event (or start another), so the event is looked at afresh each time.
    while (mId != 0 && mNextFireMs <= target) {
        mNowMs = mNextFireMs;
        mNextFireMs += mPeriod;
        ++mCallbacks;
        mProc(mId, mpUser);
    }
    mNowMs = std::max(mNowMs.load(), target);
}

void CManualTimer::WaitForCallbackAfter(uint64_t seen) {
    if (mCallbacks != seen) return;
    Advance(mId != 0 ? mPeriod : PLAT_DEFAULT_PERIOD);
}
