// What the platform's own files share: the window base that holds the class and the message queue,
// the backend and timer factories, and the environment switches. The game includes only the
// interface headers (window.h, timer.h, registry.h, startup.h, ...).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/timer.h"
#include "platform/window.h"

constexpr size_t PLAT_MAX_QUEUED = 10000;  // posts beyond this fail, as on the classic system
constexpr uint32_t PLAT_TIMER_MIN_PERIOD = 1;
constexpr uint32_t PLAT_TIMER_MAX_PERIOD = 1000000;
constexpr uint32_t PLAT_DEFAULT_PERIOD = 16;

// The class, the window id and the queue, written once for both backends. A backend supplies the
// native window, its events, the cursor, the message box and the screen size. The queue is behind a
// lock so that any thread may post; everything else is main-thread only.
class CPlatWindowBase : public IPlatWindow {
public:
    bool RegisterClass(const char* pClassName, PlatWndProc proc) override;
    PlatWindowId CreateWindow(const char* pClassName, const char* pTitle, int x, int y, int width, int height) override;
    bool DestroyWindow(PlatWindowId window) override;
    bool IsWindow(PlatWindowId window) const override;
    void ShowWindow(PlatWindowId window) override;
    void SetFocus(PlatWindowId window) override;
    void ShowCursor(bool show) override;

    bool PeekMessage(PlatWindowId window, SPlatMsg& out, bool remove) override;
    int GetMessage(PlatWindowId window, SPlatMsg& out) override;
    bool PostMessage(PlatWindowId window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    void PostQuitMessage(int exitCode) override;
    void TranslateMessage(const SPlatMsg& msg) override;
    intptr_t DispatchMessage(const SPlatMsg& msg) override;
    intptr_t DefWindowProc(PlatWindowId window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    void MessageBox(PlatWindowId window, const char* pText, const char* pCaption) override;

    virtual const char* Name() const = 0;
    // Shows a finished frame in the window, scaled to it with the aspect kept (nothing headless).
    virtual void Present(const SPlatLock&) {}
    // The same for a frame whose memory is behind the pixels a device holds, from the GL texture holding
    // them (0: none): false when the window needs the memory brought up to date and Present instead.
    // Headless nothing is shown, so nothing needs fetching.
    virtual bool PresentHeld(uint32_t /*glTexture*/, const SPlatLock&) { return true; }
    // Shutdown: drops the native window without calling the procedure, which may be gone by then.
    void ReleaseNative();
    // Takes the backend's waiting events (the input devices read them through here too).
    void Collect() {
        TakeStopSignal();
        CollectEvents();
    }

protected:
    virtual bool NativeCreate(const char* pTitle, int x, int y, int width, int height) = 0;
    virtual void NativeDestroy() = 0;
    virtual void CollectEvents() {}
    virtual void NativeShow() {}
    virtual void NativeFocus() {}
    virtual void NativeCursor(bool) {}
    // False when there is no native box; the text then goes to standard error.
    virtual bool NativeMessageBox(const char*, const char*) { return false; }

    PlatWindowId CurrentWindow() const;

private:
    bool TakeMatching(PlatWindowId window, SPlatMsg& out, bool remove);
    // A SIGTERM or SIGINT since the last look closes the window (kept until there is one to close).
    void TakeStopSignal();

    mutable std::mutex mLock;
    std::deque<SPlatMsg> mQueue;
    std::string mClassName;
    PlatWndProc mProc = nullptr;
    PlatWindowId mWindow = 0;
    PlatWindowId mLastId = 0;  // ids are never reused, so a destroyed id stays invalid
    bool mDestroying = false;
};

// The answer a profile's failures give the named call, counted in calls (the display and the sound
// profiles each keep their own). Nothing but the failures reads the counts, and a new profile restarts
// them: with no failures to inject, a call is not counted (the count costs more than most calls).
inline PlatResult Plat_InjectedResult(const std::vector<SPlatInjectedFailure>& failures,
                                      std::map<std::string, uint32_t>& calls, const char* pCall) {
    if (failures.empty()) return PLAT_OK;
    const uint32_t n = ++calls[pCall];
    for (const SPlatInjectedFailure& f : failures)
        if (f.mCall == pCall && n >= f.mFirst && n - f.mFirst < f.mTimes) return f.mResult;
    return PLAT_OK;
}

std::unique_ptr<CPlatWindowBase> Plat_MakeNullWindow();
// Null when the video system cannot start. With requireDisplay, SDL's headless drivers (offscreen,
// dummy) count as no display too, unless SDL_VIDEODRIVER asked for them.
std::unique_ptr<CPlatWindowBase> Plat_MakeSdlWindow(bool requireDisplay);
std::unique_ptr<IPlatTimer> Plat_MakeThreadTimer();
// Releases what remains of SDL once a start has tried the sdl backend (of a lost display, nothing of
// the video side: its calls would wait on the dead connection for ever).
void PlatSdl_Quit();

// How the sdl side makes its window: with OpenGL first; when that fails, or raises an X error (a GL
// driver that cannot be loaded does), the window is dropped and made again without OpenGL. gl tells
// which it is. Null when neither can be made.
struct SPlatWindowMaker {
    void* (*pCreate)(void* pUser, bool gl);
    void (*pDestroy)(void* pUser, void* pWindow);
    void (*pBeginTrap)(void* pUser);                // X errors from here on are caught, not fatal
    bool (*pEndTrap)(void* pUser, void* pWindow);  // true when one was caught since the begin
    void* pUser;
};
void* PlatSdl_MakeWindowFallingBack(const SPlatWindowMaker& maker, bool& gl);

// The sdl side's own Xlib handling (nothing where SDL drives no X display). Between begin and end, X
// errors are caught: end syncs the window's display and answers whether one came.
struct SDL_Window;
void PlatX11_BeginTrap();
bool PlatX11_EndTrap(SDL_Window* pWindow);
// A lost connection to the window's display sets a flag instead of ending the process inside Xlib.
void PlatX11_WatchConnection(SDL_Window* pWindow);
bool PlatX11_ConnectionLost();
void PlatX11_SetConnectionLost(bool lost);  // tests: as if the display had gone

// One SDL key event as the classic key message: KEYDOWN/KEYUP, or SYSKEYDOWN/SYSKEYUP with Alt held.
// False for keys without a virtual key number.
uint32_t PlatSdl_KeyToVk(int32_t sdlKeycode);
bool PlatSdl_KeyMessage(PlatWindowId window, bool down, int32_t sdlKeycode, uint16_t sdlMod, uint8_t repeat,
                        int32_t scancode, SPlatMsg& out);

// One SDL event for the input devices: keys, mouse, controllers, their arrival and the window focus.
union SDL_Event;
void PlatSdlInput_HandleEvent(const SDL_Event& event);
// The sdl backend's mappings: a key code for an SDL scancode (0: none), the joystick button of an SDL
// game-controller button (-1: none, the d-pad is the hat), the hat angle of SDL's hat bits.
uint8_t PlatSdl_ScancodeToKey(int32_t scancode);
int32_t PlatSdl_ControllerButton(int32_t button);
int32_t PlatSdl_HatAngle(uint32_t hat);

// SIGTERM and SIGINT set a flag (installed while the platform runs; the previous handling comes back
// after); the window takes it where it collects its events and closes, as the window's close button does.
void Plat_CatchStopSignals(bool install);
bool Plat_TakeStopRequest();  // true once a signal: the flag is cleared
void Plat_RequestStop();      // sets it again, when the close could not be posted yet

// Environment switches (read nowhere else).
bool Plat_EnvWantsNull();
const char* Plat_EnvSdlVideoDriver();  // SDL_VIDEODRIVER, null when unset
const char* Plat_EnvReplayPath();      // VANTOR_REPLAY, null when unset or empty
const char* Plat_EnvRecordPath();      // VANTOR_RECORD, null when unset or empty
bool Plat_EnvWantsReferenceDevice();   // VANTOR_DEVICE=reference
