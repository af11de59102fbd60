// The 60 Hz tick on the platform's periodic timer: elapsed real time becomes whole ticks.
#include "core/system/pctimer.h"

#include <cstdlib>
#include <mutex>

#include "core/system/sys.h"
#include "platform/startup.h"
#include "platform/timer.h"

std::atomic<uint32_t> TickCount{0};
std::atomic<uint32_t> IdleTicks{0};
std::atomic<uint32_t> GameTicks{0};
std::atomic<uint8_t> InTick{0};
std::atomic<int32_t> TickCallbackOn{1};
std::atomic<uint32_t> WaitCountdown{0};

namespace {
struct STimerRecord {
    uint32_t mId;      // 0 when no timer runs
    uint32_t mPeriod;  // milliseconds
};

// The callback (timer thread) and the rebase (main thread) share the accumulator: one lock.
std::mutex TimerLock;
STimerRecord TimerRecord;
double TickAccumulator;  // real elapsed time in ticks since the timer started; never reset
double FixedTickStep;    // with the fixed tick, the ticks a callback adds (one); else 0
uint32_t TickBase;       // added to the accumulated count so that a rebase needs no burst
std::atomic<bool> TimerRunning{false};
bool ExitRegistered;

// Without a timer the waits drive the tick themselves from the platform clock.
uint64_t FallbackStartMs;
bool FallbackStarted;

void RunDueTicks(uint32_t target) {
    // Unsigned difference, so the count may wrap.
    while (int32_t(TickCount.load() - target) < 0)
        Utils_Tick();
}

void KillAtExit() { PCTimer_Kill(); }
}  // namespace

void PCTimer_Init() {
    PCTimer_Kill();  // a second start must not orphan the running timer
    {
        std::lock_guard lock(TimerLock);
        TimerRecord = {};
        TickAccumulator = 0;
        TickBase = TickCount.load();
        FallbackStarted = false;
        FixedTickStep = Plat_FixedTick() ? 1.0 : 0.0;
    }
    IPlatTimer& timer = Plat_Timer();
    uint32_t capsMin = 0, capsMax = 0;
    if (!timer.GetDevCaps(capsMin, capsMax)) {
        Sys_Assert("\t\tD3DTimer init error!");
        return;
    }
    uint32_t resolution = capsMin > 16 ? capsMin : 16;
    if (resolution > capsMax) resolution = capsMax;
    Sys_Assert("\t\tPCTimer - Min: %i, Max: %i, Ideal: %i, Used:%i\r\n", int(capsMin), int(capsMax), 16,
               int(resolution));
    uint32_t period = 16;
    if (resolution > 16) {
        Sys_Assert("Timer low resolution error!");
        period = resolution;
    }
    {
        std::lock_guard lock(TimerLock);
        TimerRecord.mPeriod = period;
    }
    uint32_t id = timer.SetEvent(period, resolution, PCTimer_Callback, &TimerRecord);
    {
        std::lock_guard lock(TimerLock);
        TimerRecord.mId = id;
    }
    TimerRunning = id != 0;
    if (id == 0) {
        Sys_Assert("\t\tPCTimer start error!");
        return;
    }
    timer.BeginPeriod(resolution);
    if (!ExitRegistered) {
        ExitRegistered = true;
        std::atexit(KillAtExit);
    }
}

int PCTimer_Kill() {
    uint32_t id;
    {
        std::lock_guard lock(TimerLock);
        id = TimerRecord.mId;
        TimerRecord.mId = 0;
    }
    if (id != 0) {
        TimerRunning = false;
        Plat_Timer().KillEvent(id);
    }
    return 0;
}

void PCTimer_Callback(uint32_t, void* pUser) {
    auto* pRecord = static_cast<STimerRecord*>(pUser);
    std::lock_guard lock(TimerLock);
    // The fixed tick's clock moves a period only when a wait asks for the next tick, so each callback is
    // exactly one tick.
    TickAccumulator += FixedTickStep != 0 ? FixedTickStep : pRecord->mPeriod * 60.0 / 1000.0;
    RunDueTicks(uint32_t(TickAccumulator) + TickBase);
}

void PCTimer_SetTicks(uint32_t ticks) {
    std::lock_guard lock(TimerLock);
    TickCount = ticks;
}

void PCTimer_RebaseTicks(uint32_t ticks) {
    std::lock_guard lock(TimerLock);
    if (FallbackStarted) {
        TickBase = ticks - uint32_t((Plat_Timer().NowMs() - FallbackStartMs) * 60 / 1000);
    } else {
        TickBase = ticks - uint32_t(TickAccumulator);
    }
    TickCount = ticks;
}

void PCTimer_Service() {
    if (TimerRunning) return;
    std::lock_guard lock(TimerLock);
    uint64_t now = Plat_Timer().NowMs();
    if (!FallbackStarted) {
        FallbackStarted = true;
        FallbackStartMs = now;
        TickBase = TickCount.load();
    }
    RunDueTicks(uint32_t((now - FallbackStartMs) * 60 / 1000) + TickBase);
}

bool PCTimer_IsRunning() { return TimerRunning; }
