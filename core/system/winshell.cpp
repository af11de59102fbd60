// The window shell: the one game window, its procedure and the message pump that the front end, the
// display-mode switch and the stream starts call.
#include "core/system/winshell.h"

#include <thread>

#include "platform/startup.h"
#include "platform/window.h"

PlatWindowId MainWindow = 0;
uint8_t CpuHasMMX = 0;
std::atomic<bool> WinQuitSeen{false};

namespace {
// The window belongs to the main thread (the one that runs static initialisation); a stream start on
// the timer thread must not pump.
const std::thread::id MainThread = std::this_thread::get_id();
}  // namespace

intptr_t Win_WndProc(PlatWindowId window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    IPlatWindow& win = Plat_Window();
    switch (message) {
        case PLATMSG_DESTROY: win.PostQuitMessage(0); return 0;
        case PLATMSG_SIZE:
        case PLATMSG_ACTIVATE: return 0;
        case PLATMSG_CLOSE: win.DestroyWindow(window); return win.DefWindowProc(window, message, wParam, lParam);
        case PLATMSG_KEYDOWN:
            switch (wParam) {
                case PLATKEY_TAB:
                case PLATKEY_SHIFT:
                case PLATKEY_CONTROL:
                case PLATKEY_ALT:
                case PLATKEY_LWIN:
                case PLATKEY_RWIN:
                case PLATKEY_APPS:
                case PLATKEY_F10: return 0;
                case PLATKEY_F12: win.PostMessage(window, PLATMSG_CLOSE, 0, 0); return 0;
                default: return win.DefWindowProc(window, message, wParam, lParam);
            }
        // Keys reach the game only through the input devices; their messages are swallowed.
        case PLATMSG_KEYUP:
        case PLATMSG_CHAR:
        case PLATMSG_DEADCHAR:
        case PLATMSG_SYSKEYDOWN:
        case PLATMSG_SYSKEYUP:
        case PLATMSG_SYSCHAR:
        case PLATMSG_SYSDEADCHAR:
        case PLATMSG_SYSCOMMAND:
        case PLATMSG_HOTKEY: return 0;
        default: return win.DefWindowProc(window, message, wParam, lParam);
    }
}

int32_t Win_PumpMessages() {
    if (std::this_thread::get_id() != MainThread) return WinQuitSeen ? -1 : 117;
    IPlatWindow& win = Plat_Window();
    SPlatMsg msg;
    while (!WinQuitSeen && win.PeekMessage(MainWindow, msg, false)) {
        int result = win.GetMessage(MainWindow, msg);
        if (result == 0 || result == -1) {
            WinQuitSeen = true;
            break;
        }
        if (msg.mMessage == PLATMSG_SYSKEYDOWN || msg.mMessage == PLATMSG_SYSKEYUP) continue;
        win.TranslateMessage(msg);
        win.DispatchMessage(msg);
    }
    // Once the window is gone every later pump reports it, so no caller can miss the close.
    return WinQuitSeen ? -1 : 117;
}
