// What the DirectSound layer's files share: the device, if any, and the fatal path of a failed call.
#pragma once

#include <cstdint>

#include "D3d/dxsound.h"

// The device of the display start-up's sound object; null when the game runs silent.
IPlatSound* DXSound_Device();
// Reports a non-zero result with this module's name and the line; a failure code then takes the fatal
// exit, and true tells the caller to give up.
bool DXSound_Failed(PlatResult result, int32_t line);
// Loads one WAV sample into a slot (empty slot on any failure of the file).
void DXSound_LoadSlot(int32_t slot, const char* pSampleName);
