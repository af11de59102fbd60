// The tick function and the waits that count ticks.
#include "core/pctimer.h"
#include "core/speech.h"
#include "frontend/front.h"
#include "platform/platform.h"

void Utils_Tick() {
    InTick = 1;
    TickCount.fetch_add(1);
    if (!GamePaused.load() && !TrainingEndActive.load()) GameTicks.fetch_add(1);
    if (TickCallbackOn.load()) Speech_Update();
    InTick = 0;
}

uint32_t Utils_WaitTicks(uint32_t n) {
    uint32_t start = TickCount.load();
    while (TickCount.load() - start < n) {
        PCTimer_Service();
        if (TickCount.load() - start >= n) break;
        Plat_Timer().WaitForCallback();
    }
    return start + n;
}

void Utils_WaitCountdown() {
    while (WaitCountdown.load() != 0) {
        PCTimer_Service();
        if (WaitCountdown.load() == 0) break;
        Plat_Timer().WaitForCallback();
    }
}
