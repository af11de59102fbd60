// The 60 Hz tick: the periodic timer that drives it and the clocks it advances.
#pragma once

#include <atomic>
#include <cstdint>

// Written by the timer thread (and rebased by the main thread at level start); read everywhere.
extern std::atomic<uint32_t> TickCount;
extern std::atomic<uint32_t> IdleTicks;
extern std::atomic<uint32_t> GameTicks;
extern std::atomic<uint8_t> InTick;
extern std::atomic<int32_t> TickCallbackOn;
// Stepped by the speech service each tick: the high 16 bits count down first, then the low 16 bits.
extern std::atomic<uint32_t> WaitCountdown;

void PCTimer_Init();
int PCTimer_Kill();
void PCTimer_Callback(uint32_t timerId, void* pUser);
// Sets TickCount to a new value without the timer replaying or holding back the difference.
void PCTimer_RebaseTicks(uint32_t ticks);
// Sets TickCount as a plain write does: a raised count holds the tick until real time catches up, a
// lowered one is made up at the next callback. Taken under the timer's lock, so no tick is lost.
void PCTimer_SetTicks(uint32_t ticks);

// Without a running timer (its start failed) the waits call this to drive the tick from the platform
// clock instead, so no wait hangs.
void PCTimer_Service();
bool PCTimer_IsRunning();

void Utils_Tick();
// Waits (without spinning a core) until TickCount has advanced by n from its value at the call;
// returns that target.
uint32_t Utils_WaitTicks(uint32_t n);
// Waits until WaitCountdown is 0.
void Utils_WaitCountdown();
