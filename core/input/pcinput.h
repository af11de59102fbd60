// The PC input layer: the binding tables (kept with the configuration) and the menus' mouse cursor.
#pragma once

#include <cstdint>

#include "core/config/pcinput_bindings.h"

void PCINPUT_SetMouseBounds(int32_t left, int32_t top, int32_t right, int32_t bottom);
void PCINPUT_SetMousePos(int32_t x, int32_t y);
