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
// What the tick reads of the game's state; owned here because the tick is below the layers that set
// them (the movie player, the pause menu and the training results). Written on the main thread, read
// on the timer thread.
extern std::atomic<uint8_t> MoviePlaying;  // IdleTicks counts only while it is clear
extern std::atomic<int32_t> GamePaused;    // GameTicks counts only while both are clear
extern std::atomic<int32_t> TrainingEndActive;
// The per-tick service of the layer above (speech), run each tick while TickCallbackOn is set; none
// runs until the start-up installs it.
using TickServiceFn = void (*)();
extern std::atomic<TickServiceFn> TickService;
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
