// Display and 3D device start-up, display modes and the settings they use.
#pragma once

#include <cstdint>

#include "core/config/cfg.h"  // SoftRenderMode, BrightnessLevel, DisplayDeviceIndex

extern uint8_t HasHardware3D;                  // a hardware 3D device was found
extern int32_t DXWindowWidth, DXWindowHeight;  // the display layer's window size
extern int32_t DXRenderWidth, DXRenderHeight;  // and render size

void DXINIT_Init(uint32_t window, void* pInstance, uint32_t flags);
void DXINIT_Shutdown();
void DXINIT_ChangeMode(int32_t width, int32_t height, int32_t depth, int32_t softRender, int32_t brightness);
