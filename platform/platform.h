// The platform layer: our stand-ins for the window system, the periodic timer, the read-only registry
// and the processor test. Two backends: `sdl` (a real window) and `null` (headless, deterministic).
// This library knows nothing of the game and includes no game header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/output.h"

// ---- Window messages -------------------------------------------------------------------------------
// Message and key numbers are the values the game's window procedure switches on.
enum : uint32_t {
    PLATMSG_DESTROY = 0x0002,
    PLATMSG_SIZE = 0x0005,
    PLATMSG_ACTIVATE = 0x0006,
    PLATMSG_CLOSE = 0x0010,
    PLATMSG_QUIT = 0x0012,
    PLATMSG_KEYDOWN = 0x0100,
    PLATMSG_KEYUP = 0x0101,
    PLATMSG_CHAR = 0x0102,
    PLATMSG_DEADCHAR = 0x0103,
    PLATMSG_SYSKEYDOWN = 0x0104,
    PLATMSG_SYSKEYUP = 0x0105,
    PLATMSG_SYSCHAR = 0x0106,
    PLATMSG_SYSDEADCHAR = 0x0107,
    PLATMSG_SYSCOMMAND = 0x0112,
    PLATMSG_HOTKEY = 0x0312,
};

// Virtual key numbers carried by key messages (the subset the game looks at; others pass through).
enum : uint32_t {
    PLATKEY_TAB = 9,
    PLATKEY_RETURN = 13,
    PLATKEY_SHIFT = 16,
    PLATKEY_CONTROL = 17,
    PLATKEY_ALT = 18,
    PLATKEY_ESCAPE = 27,
    PLATKEY_SPACE = 32,
    PLATKEY_LWIN = 91,
    PLATKEY_RWIN = 92,
    PLATKEY_APPS = 93,
    PLATKEY_F1 = 112,
    PLATKEY_F10 = 121,
    PLATKEY_F12 = 123,
};

using PlatWindowId = uint32_t;  // 0 is no window

struct SPlatMsg {
    PlatWindowId mWindow;
    uint32_t mMessage;
    uintptr_t mWParam;
    intptr_t mLParam;
};

using PlatWndProc = intptr_t (*)(PlatWindowId window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// One window class and at most one window, with a message queue. Backend events (the SDL window's
// close button, key presses, the run limit) arrive as messages in the queue.
class IPlatWindow {
public:
    virtual ~IPlatWindow() = default;

    // One class, registered once; class names compare case-insensitively.
    virtual bool RegisterClass(const char* pClassName, PlatWndProc proc) = 0;
    // Returns 0 when the class is unknown, a window already exists or the native window cannot be made.
    // Ids are never reused.
    virtual PlatWindowId CreateWindow(const char* pClassName, const char* pTitle, int x, int y, int width,
                                      int height) = 0;
    // Sends PLATMSG_DESTROY to the procedure first; afterwards the id is invalid and its queued messages
    // are gone.
    virtual bool DestroyWindow(PlatWindowId window) = 0;
    virtual bool IsWindow(PlatWindowId window) const = 0;
    virtual void ScreenSize(int& width, int& height) const = 0;
    virtual void ShowWindow(PlatWindowId window) = 0;
    virtual void SetFocus(PlatWindowId window) = 0;
    virtual void ShowCursor(bool show) = 0;

    // Like the classic pump: Peek looks (and with remove takes) the next message for the window, after
    // collecting backend events. Get takes the next message: 1 for a message, 0 for the quit message,
    // -1 when the window is not valid or the queue is empty (it never blocks). A window filter of 0
    // matches every message; the quit message matches every filter. Any thread may post.
    virtual bool PeekMessage(PlatWindowId window, SPlatMsg& out, bool remove) = 0;
    virtual int GetMessage(PlatWindowId window, SPlatMsg& out) = 0;
    // Window 0 posts to the current window. Fails for an invalid window or a full queue.
    virtual bool PostMessage(PlatWindowId window, uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
    virtual void PostQuitMessage(int exitCode) = 0;             // queues PLATMSG_QUIT with the code in wParam
    virtual void TranslateMessage(const SPlatMsg& msg) = 0;     // makes no character messages
    virtual intptr_t DispatchMessage(const SPlatMsg& msg) = 0;  // calls the class procedure
    // The default handling: PLATMSG_CLOSE destroys the window; everything else returns 0.
    virtual intptr_t DefWindowProc(PlatWindowId window, uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;

    // A modal error box over the window when there is one, else standard error.
    virtual void MessageBox(PlatWindowId window, const char* pText, const char* pCaption) = 0;
};

// ---- Periodic timer ---------------------------------------------------------------------------------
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
    uint64_t NowMs() override { return mNowMs; }
    void SleepMs(uint32_t ms) override { Advance(ms); }

    void Advance(uint64_t ms);
    // Fault and capability knobs for tests.
    bool mCapsFail = false;
    uint32_t mMinPeriod = 1, mMaxPeriod = 1000000;
    bool mSetEventFails = false;
    uint64_t mCallbacks = 0;  // callbacks run so far

private:
    uint64_t mNowMs = 0;
    uint32_t mId = 0;  // 0 when no event
    uint32_t mPeriod = 0;
    uint64_t mNextFireMs = 0;
    PlatTimerProc mProc = nullptr;
    void* mpUser = nullptr;
    uint32_t mNextId = 1;
};

// ---- Registry (read only) -----------------------------------------------------------------------------
// Linux has no registry: values exist only when a small text file provides them. The file "Vantor.reg"
// in the current folder holds "[key path]" lines followed by "name=value" lines.
class CPlatRegistry {
public:
    void Load(const char* pPath);  // a missing file leaves the registry empty
    void Clear();
    void Set(const char* pKey, const char* pName, const char* pValue);  // tests
    bool HasKey(const char* pKey) const;
    // Copies the value (NUL-terminated, truncated to cap - 1, the rest of pOut zeroed) and returns true
    // when it exists; a null pOut or a cap of 0 only asks whether it exists.
    bool QueryString(const char* pKey, const char* pName, char* pOut, size_t cap) const;

private:
    struct SValue {
        std::string mName;
        std::string mValue;
    };
    struct SKey {
        std::string mPath;  // without the optional leading backslash
        std::vector<SValue> mValues;
    };
    const SKey* FindKey(const char* pKey) const;
    SKey* AddKey(std::string_view path);
    void SetValue(SKey& key, std::string_view name, std::string_view value);

    std::vector<SKey> mKeys;  // key paths and value names compare case-insensitively
};

// ---- Platform selection -----------------------------------------------------------------------------
enum class EPlatBackend { Auto, Sdl, Null };

// Test knobs for failure paths of the window and the processor test.
struct SPlatFaults {
    bool mRegisterClassFails = false;
    bool mCreateWindowFails = false;
    int mCpuHasMMX = -1;  // -1: ask the processor; 0 or 1: the answer to give
};
extern SPlatFaults PlatFaults;

// Auto picks null when VANTOR_PLATFORM=null is set or no display can be opened; Sdl fails (false)
// without a display. Also loads "Vantor.reg" from the current folder. A second start does nothing.
bool Plat_Startup(EPlatBackend backend = EPlatBackend::Auto);
// Releases everything, the timer too (also one installed by Plat_SetTimer). Harmless without a start.
void Plat_Shutdown();
const char* Plat_BackendName();  // "sdl", "null", or "none" when not started

// Main-thread only. Before start-up they hand out headless stand-ins made on demand.

IPlatWindow& Plat_Window();
IPlatTimer& Plat_Timer();
CPlatRegistry& Plat_Registry();
// Replaces the timer (tests install a CManualTimer); returns the previous one.
std::unique_ptr<IPlatTimer> Plat_SetTimer(std::unique_ptr<IPlatTimer> pTimer);

bool Plat_CpuHasMMX();

// Run limits read from the environment: VANTOR_FRAMES=N posts a close to the window at the Nth frame
// end; VANTOR_TRACE=1 sends traces to standard error.
void Plat_FrameDone();
uint64_t Plat_FramesDone();
void Plat_SetFrameLimit(uint64_t frames);  // 0: none (tests)
bool Plat_TraceEnabled();
