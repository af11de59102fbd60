// What the sdl side needs of Xlib itself, reached through the copy SDL has loaded (nothing is linked
// against it): X errors caught while the OpenGL window is made, since Xlib's default handler ends the
// process, and a lost display connection turned into a flag, since Xlib's default exits from inside the
// failing call and the exit then hangs in SDL's teardown of the dead window.
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <atomic>

#include "platform/plat_internal.h"

namespace {
using XErrorHandlerFn = int (*)(Display*, XErrorEvent*);
using XIOErrorHandlerFn = int (*)(Display*);
using XIOErrorExitHandlerFn = void (*)(Display*, void*);

struct SXlib {
    XErrorHandlerFn (*pSetErrorHandler)(XErrorHandlerFn) = nullptr;
    XIOErrorHandlerFn (*pSetIOErrorHandler)(XIOErrorHandlerFn) = nullptr;
    void (*pSetIOErrorExitHandler)(Display*, XIOErrorExitHandlerFn, void*) = nullptr;  // libX11 1.7 on
    int (*pSync)(Display*, Bool) = nullptr;
};

// Null unless SDL drives an X display (and so has the library loaded).
const SXlib* Xlib() {
    static SXlib x;
    static bool read = false;
    if (!read) {
        const char* pDriver = SDL_GetCurrentVideoDriver();
        if (!pDriver || SDL_strcmp(pDriver, "x11") != 0) return nullptr;
        read = true;
        if (void* pLib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD)) {
            x.pSetErrorHandler = reinterpret_cast<decltype(x.pSetErrorHandler)>(dlsym(pLib, "XSetErrorHandler"));
            x.pSetIOErrorHandler =
                reinterpret_cast<decltype(x.pSetIOErrorHandler)>(dlsym(pLib, "XSetIOErrorHandler"));
            x.pSetIOErrorExitHandler =
                reinterpret_cast<decltype(x.pSetIOErrorExitHandler)>(dlsym(pLib, "XSetIOErrorExitHandler"));
            x.pSync = reinterpret_cast<decltype(x.pSync)>(dlsym(pLib, "XSync"));
        }
    }
    return x.pSetErrorHandler && x.pSync ? &x : nullptr;
}

Display* DisplayOf(SDL_Window* pWindow) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!pWindow || !SDL_GetWindowWMInfo(pWindow, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    return info.info.x11.display;
}

// Xlib calls the handlers on the thread that made the failing request.
std::atomic<bool> ErrorSeen{false};
std::atomic<bool> ConnectionLost{false};
XErrorHandlerFn PreviousErrorHandler = nullptr;
bool Trapping = false;

int OnError(Display*, XErrorEvent*) {
    ErrorSeen = true;
    return 0;
}

// Both return: Xlib then fails every later call on the connection at once, and the game quits in order.
int OnConnectionError(Display*) {
    ConnectionLost = true;
    return 0;
}
void OnConnectionExit(Display*, void*) { ConnectionLost = true; }
}  // namespace

void PlatX11_BeginTrap() {
    const SXlib* x = Xlib();
    if (!x || Trapping) return;
    ErrorSeen = false;
    PreviousErrorHandler = x->pSetErrorHandler(&OnError);
    Trapping = true;
}

bool PlatX11_EndTrap(SDL_Window* pWindow) {
    const SXlib* x = Xlib();
    if (!x || !Trapping) return false;
    // The errors of the requests made so far arrive before the handler goes back.
    if (Display* d = DisplayOf(pWindow)) x->pSync(d, False);
    x->pSetErrorHandler(PreviousErrorHandler);
    Trapping = false;
    return ErrorSeen.exchange(false);
}

void PlatX11_WatchConnection(SDL_Window* pWindow) {
    const SXlib* x = Xlib();
    Display* d = DisplayOf(pWindow);
    // Without the exit handler (an Xlib before 1.7) Xlib's own handling stays.
    if (!x || !d || !x->pSetIOErrorHandler || !x->pSetIOErrorExitHandler) return;
    x->pSetIOErrorHandler(&OnConnectionError);
    x->pSetIOErrorExitHandler(d, &OnConnectionExit, nullptr);
}

bool PlatX11_ConnectionLost() { return ConnectionLost; }
void PlatX11_SetConnectionLost(bool lost) { ConnectionLost = lost; }
