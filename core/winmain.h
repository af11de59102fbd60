// The program entry and the window shell.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/platform.h"

constexpr int WIN_EXIT_REFUSED = 1;  // neither a 3D device nor MMX: the game cannot run

extern PlatWindowId MainWindow;
extern uint8_t CpuHasMMX;
// Set once the window has been closed (F12, the window manager, the run limit): the game then leaves
// its level and its front end in an orderly way.
extern std::atomic<bool> WinQuitSeen;

int WinMain(void* pInstance, void* pPrevInstance, const char* pCommandLine, int showCommand);
intptr_t Win_WndProc(PlatWindowId window, uint32_t message, uintptr_t wParam, intptr_t lParam);
int32_t Win_PumpMessages();
int32_t Win_ExceptionFilter(uint32_t code, uintptr_t address);
