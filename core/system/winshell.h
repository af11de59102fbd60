// The window shell: the game window, its procedure and the message pump.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/window.h"

extern PlatWindowId MainWindow;
extern uint8_t CpuHasMMX;
// Set once the window has been closed (F12, the window manager, the run limit): the game then leaves
// its level and its front end in an orderly way.
extern std::atomic<bool> WinQuitSeen;

intptr_t Win_WndProc(PlatWindowId window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Dispatches the waiting messages; -1 once the window is gone, else 117. Main thread only: from any
// other thread it dispatches nothing.
int32_t Win_PumpMessages();
