// The display layer's objects, screen size, error report and fatal exit, as the polygon layer uses them.
#pragma once

#include <cstdint>

#include "platform/device3d.h"
#include "platform/display.h"

extern IPlatDevice3D* DXDevice;     // null when absent
extern IPlatSurface* DXPrimary;     // the flipping primary
extern IPlatSurface* DXBackBuffer;  // its back buffer, the device's render target
extern uint32_t DisplayWidth, DisplayHeight;

// Traces "D3D Error: [source], line N: text (code)".
void DXINIT_ReportD3DError(int32_t result, const char* pSource, int32_t line);
// Releases every DirectX object (DXINIT_Shutdown) and ends the program with an exit status made from the
// failure code (never 0).
void DXINIT_FatalExit(int32_t result);
