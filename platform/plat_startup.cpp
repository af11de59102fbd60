// Start and stop of the platform: the backend choice, the timer, the registry file.
#include <SDL.h>

#include <filesystem>
#include <string>

#include "platform/plat_internal.h"

SPlatFaults PlatFaults;

namespace {
// Main-thread only.
struct SPlatState {
    bool mStarted = false;
    std::unique_ptr<CPlatWindowBase> mpWindow;
    std::unique_ptr<IPlatTimer> mpTimer;
    CPlatRegistry mRegistry;
};
SPlatState& State() {
    static SPlatState state;
    return state;
}

constexpr const char* REGISTRY_FILE = "Vantor.reg";

// The file in the current folder whatever the case of its name on disk; an exact match wins.
std::string FindNoCase(const char* pName) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(pName, ec)) return pName;
    std::string found;
    for (std::filesystem::directory_iterator it(".", ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (Plat_EqualNoCase(name, pName) && it->is_regular_file(ec)) {
            found = name;
            break;
        }
    }
    return found;
}
}  // namespace

bool Plat_Startup(EPlatBackend backend) {
    SPlatState& s = State();
    if (s.mStarted) return true;

    std::unique_ptr<CPlatWindowBase> window;
    const bool wantNull = backend == EPlatBackend::Null || (backend == EPlatBackend::Auto && Plat_EnvWantsNull());
    if (!wantNull) {
        window = Plat_MakeSdlWindow(backend == EPlatBackend::Auto);
        if (!window && backend == EPlatBackend::Sdl) return false;  // asked for a display, none there
    }
    if (!window) window = Plat_MakeNullWindow();
    s.mpWindow = std::move(window);

    if (!s.mpTimer) s.mpTimer = Plat_MakeThreadTimer();  // a timer installed by a test stays

    std::string reg = FindNoCase(REGISTRY_FILE);
    if (reg.empty())
        s.mRegistry.Clear();
    else
        s.mRegistry.Load(reg.c_str());

    s.mStarted = true;
    return true;
}

void Plat_Shutdown() {
    SPlatState& s = State();
    // The timer thread stops first: its callback may still look at what follows.
    s.mpTimer.reset();
    s.mpWindow.reset();  // destroys a remaining native window
    s.mRegistry.Clear();
    SDL_Quit();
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
    if (!s.mpTimer) s.mpTimer = Plat_MakeThreadTimer();
    return *s.mpTimer;
}

CPlatRegistry& Plat_Registry() { return State().mRegistry; }

std::unique_ptr<IPlatTimer> Plat_SetTimer(std::unique_ptr<IPlatTimer> pTimer) {
    std::unique_ptr<IPlatTimer> previous = std::move(State().mpTimer);
    State().mpTimer = std::move(pTimer);
    return previous;
}
