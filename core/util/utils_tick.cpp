// The tick function and the waits that count ticks.
#include "core/system/pctimer.h"
#include "platform/startup.h"
#include "platform/timer.h"

std::atomic<uint8_t> MoviePlaying{0};
std::atomic<int32_t> GamePaused{0};
std::atomic<int32_t> TrainingEndActive{0};
std::atomic<TickServiceFn> TickService{nullptr};

void Utils_Tick() {
    InTick = 1;
    TickCount.fetch_add(1);
    if (!MoviePlaying.load()) IdleTicks.fetch_add(1);
    if (!GamePaused.load() && !TrainingEndActive.load()) GameTicks.fetch_add(1);
    if (TickCallbackOn.load()) {
        if (TickServiceFn pService = TickService.load()) pService();
    }
    InTick = 0;
}

uint32_t Utils_WaitTicks(uint32_t n) {
    IPlatTimer& timer = Plat_Timer();
    uint32_t start = TickCount.load();
    for (;;) {
        uint64_t seen = timer.CallbackCount();  // read before the test: no callback is missed
        PCTimer_Service();
        if (TickCount.load() - start >= n) break;
        timer.WaitForCallbackAfter(seen);
    }
    return start + n;
}

void Utils_WaitCountdown() {
    IPlatTimer& timer = Plat_Timer();
    for (;;) {
        uint64_t seen = timer.CallbackCount();
        PCTimer_Service();
        if (WaitCountdown.load() == 0) break;
        timer.WaitForCallbackAfter(seen);
    }
}
