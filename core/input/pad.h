// Console pad layer over the PC input devices.
#pragma once

#include <cstdint>

void Pad_Init();  // also polls the pads once
void Pad_Poll();
void Pad_ResetAll();
void Pad_StopRumble(int32_t pad, int32_t actuator);
void PCPAD_Init();
void PCPAD_Shutdown();
