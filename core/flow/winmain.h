// The program entry: configuration, the window, the timer and the display layer around the game main.
#pragma once

#include <cstdint>

#include "core/system/winshell.h"

constexpr int WIN_EXIT_REFUSED = 1;  // neither a 3D device nor MMX: the game cannot run

int WinMain(void* pInstance, void* pPrevInstance, const char* pCommandLine, int showCommand);
int32_t Win_ExceptionFilter(uint32_t code, uintptr_t address);
