// Start and stop of the platform: the backend choice, the timer, the registry file. SDL is reached
// only through the sdl backend's own functions.
#include <climits>
#include <csignal>
#include <string>

#include "platform/display.h"
#include "platform/files.h"
#include "platform/plat_display_internal.h"
#include "platform/plat_input_internal.h"
#include "platform/plat_internal.h"
#include "platform/output.h"
#include "platform/registry.h"
#include "platform/replay.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "platform/window.h"

SPlatFaults PlatFaults;

namespace {
// Main-thread only.
struct SPlatState {
    bool mStarted = false;
    bool mBlankSeen = false;   // a present has been made on the current timer
    uint64_t mBlankCount = 0;  // the timer's callback count at that present
    bool mSdlTried = false;  // SDL was started (or tried): shut-down releases it
    std::unique_ptr<CPlatWindowBase> mpWindow;
    std::unique_ptr<IPlatTimer> mpTimer;
    CPlatRegistry mRegistry;
    struct sigaction mPreviousXfsz = {};
};
SPlatState& State() {
    static SPlatState state;
    return state;
}

constexpr const char* REGISTRY_FILE = "Vantor.reg";

// With the fixed tick the clock moves only when the game waits, one period a wait.
std::unique_ptr<IPlatTimer> MakeTimer() {
    if (Plat_FixedTick()) return std::make_unique<CManualTimer>();
    return Plat_MakeThreadTimer();
}
}  // namespace

bool Plat_Startup(EPlatBackend backend) {
    SPlatState& s = State();
    if (s.mStarted) return true;

    std::unique_ptr<CPlatWindowBase> window;
    const bool wantNull = backend == EPlatBackend::Null || (backend == EPlatBackend::Auto && Plat_EnvWantsNull());
    if (!wantNull) {
        s.mSdlTried = true;
        window = Plat_MakeSdlWindow(backend == EPlatBackend::Auto);
        if (!window && backend == EPlatBackend::Sdl) {
            Plat_OutputF(EOutput::Error, "vantor: no display to open a window on\n");
            return false;
        }
    }
    if (!window) window = Plat_MakeNullWindow();
    s.mpWindow = std::move(window);

    if (!s.mpTimer) s.mpTimer = MakeTimer();  // a timer installed by a test stays

    char reg[NAME_MAX + 1];
    if (Plat_FindNameNoCase("", REGISTRY_FILE, reg, sizeof reg, EPlatFind::RegularFile))
        s.mRegistry.Load(reg);
    else
        s.mRegistry.Clear();

    // A write past the file-size limit then fails with EFBIG, as a full disk does, instead of killing
    // the game half-way through a screenshot or a save.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &s.mPreviousXfsz);
    Plat_CatchStopSignals(true);

    s.mStarted = true;
    std::string error;
    const char* pReplay = Plat_EnvReplayPath();
    const char* pRecord = Plat_EnvRecordPath();
    if ((pReplay && !Plat_StartReplay(pReplay, error)) || (pRecord && !Plat_StartRecording(pRecord, error))) {
        Plat_OutputF(EOutput::Error, "vantor: %s\n", error.c_str());
        PlatReplay_Drop();  // without its report: no frame was played
        Plat_Shutdown();
        return false;
    }
    return true;
}

void Plat_Shutdown() {
    SPlatState& s = State();
    // The timer thread stops first: its callback may still look at what follows.
    s.mpTimer.reset();
    s.mBlankSeen = false;
    Plat_StopReplayAndRecording();
    s.mpWindow.reset();  // destroys a remaining native window
    s.mRegistry.Clear();
    if (s.mSdlTried) PlatSdl_Quit();
    s.mSdlTried = false;
    if (s.mStarted) sigaction(SIGXFSZ, &s.mPreviousXfsz, nullptr);
    Plat_CatchStopSignals(false);
    s.mStarted = false;
}

const char* Plat_BackendName() {
    SPlatState& s = State();
    return s.mStarted && s.mpWindow ? s.mpWindow->Name() : "none";
}

// Before start-up (or after shut-down) the pieces are made on demand, headless, so that a stray call
// never finds nothing.
IPlatWindow& Plat_Window() {
    SPlatState& s = State();
    if (!s.mpWindow) s.mpWindow = Plat_MakeNullWindow();
    return *s.mpWindow;
}

IPlatTimer& Plat_Timer() {
    SPlatState& s = State();
    if (!s.mpTimer) {
        s.mpTimer = MakeTimer();
        s.mBlankSeen = false;
    }
    return *s.mpTimer;
}

void Plat_WaitForVerticalBlank() {
    SPlatState& s = State();
    IPlatTimer& timer = Plat_Timer();
    const uint64_t seen = timer.CallbackCount();
    if (s.mBlankSeen && seen == s.mBlankCount) timer.WaitForCallbackAfter(seen);
    s.mBlankSeen = true;
    s.mBlankCount = timer.CallbackCount();
}

CPlatRegistry& Plat_Registry() { return State().mRegistry; }

std::unique_ptr<IPlatTimer> Plat_SetTimer(std::unique_ptr<IPlatTimer> pTimer) {
    State().mBlankSeen = false;  // a new clock counts its callbacks afresh
    std::unique_ptr<IPlatTimer> previous = std::move(State().mpTimer);
    State().mpTimer = std::move(pTimer);
    return previous;
}

void Plat_CollectWindowEvents() {
    SPlatState& s = State();
    if (s.mStarted && s.mpWindow) s.mpWindow->Collect();
    PlatReplay_Feed();
}

void Plat_PresentFrame(SPlatSurfaceCore& c) {
    SPlatState& s = State();
    if (!s.mStarted || !s.mpWindow) return;
    const SPlatLock frame{c.mMemory.data(), c.mPitch, c.mWidth, c.mHeight, c.mFormat};
    if (c.mpHeld && s.mpWindow->PresentHeld(c.mpHeld->GlTexture(), frame)) return;
    PlatDisp_Fetch(c);
    s.mpWindow->Present(frame);
}
