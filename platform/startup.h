// Starting and stopping the platform: the choice of backend, the pieces it hands out, the test knobs
// for its failure paths, and the run limits and switches read from the environment.
#pragma once

#include <cstdint>
#include <memory>

class IPlatWindow;    // platform/window.h
class IPlatTimer;     // platform/timer.h
class CPlatRegistry;  // platform/registry.h

enum class EPlatBackend { Auto, Sdl, Null };

// Test knobs for failure paths of the window and the processor test.
struct SPlatFaults {
    bool mRegisterClassFails = false;
    bool mCreateWindowFails = false;
    int mCpuHasMMX = -1;  // -1: ask the processor; 0 or 1: the answer to give
};
extern SPlatFaults PlatFaults;

// Auto picks null when VANTOR_PLATFORM=null is set or no display can be opened; Sdl fails (false)
// without a display. Also loads "Vantor.reg" from the current folder, and starts the input replay of
// VANTOR_REPLAY=path and the recorder of VANTOR_RECORD=path (platform/replay.h); a bad trace or a file
// that cannot be written fails the start (false), with the reason on the error channel. A second start
// does nothing.
// While started, SIGTERM and SIGINT close the window (the orderly quit); a second one ends the process.
// The null backend never calls SDL, neither here nor in Plat_Shutdown.
bool Plat_Startup(EPlatBackend backend = EPlatBackend::Auto);
// Releases everything, the timer too (also one installed by Plat_SetTimer). Harmless without a start.
void Plat_Shutdown();
const char* Plat_BackendName();  // "sdl", "null", or "none" when not started
// True when the window's display went away while the game ran (the game then ended as if closed, and
// exits with a failure); cleared by Plat_Shutdown.
bool Plat_DisplayLost();

// Main-thread only. Before start-up they hand out headless stand-ins made on demand.
IPlatWindow& Plat_Window();
IPlatTimer& Plat_Timer();
CPlatRegistry& Plat_Registry();
// Replaces the timer (tests install a CManualTimer); returns the previous one.
std::unique_ptr<IPlatTimer> Plat_SetTimer(std::unique_ptr<IPlatTimer> pTimer);

// Run limits read from the environment: VANTOR_FRAMES=N posts a close to the window at the Nth frame
// end; VANTOR_TRACE=1 sends traces to standard error.
// Plat_FrameDone counts a presented frame: the one count that the run limit, the screenshot list, the
// replay and the recorder share. The game calls it once for every picture it shows, whatever screen
// shows it.
void Plat_FrameDone();
uint64_t Plat_FramesDone();
void Plat_SetFrameLimit(uint64_t frames);  // 0: none (tests)
// Called at every frame end with that frame's number, after the recorder: what tests sample their
// per-frame tapes with. Null for none; main thread only.
using PlatFrameObserver = void (*)(uint64_t frame);
void Plat_SetFrameObserver(PlatFrameObserver pObserver);
bool Plat_TraceEnabled();

// The wait of a flip for the vertical blank: a present comes no sooner than the next refresh after the
// one before it. The refresh is the platform timer's period; a frame that has already waited for a
// callback since the last present is at a refresh and goes on at once. On the fixed tick (and on any
// manual clock) the wait moves the clock by one period.
void Plat_WaitForVerticalBlank();

// VANTOR_FIXED_TICK=1: the 60 Hz tick steps exactly once for each wait of one tick, with no timer
// thread: the platform clock is a manual one that moves 16 ms a step, only when the game waits, so two
// runs of the same data and input make the same frames. Read once; tests set it instead.
bool Plat_FixedTick();
void Plat_SetFixedTick(bool on);

// VANTOR_SHOTS=N,M,... lists the frames whose end takes a screenshot: true when the frame now ending
// (Plat_FramesDone() + 1) is listed. A malformed list asks for none.
bool Plat_ScreenshotDue();
// Tests: the list as the variable would give it (null: none); replaces the environment's.
void Plat_SetScreenshotFrames(const char* pList);
