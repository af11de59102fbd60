// What the display start-up's files share: the result check of display calls and the steps of the
// start-up that a mode change repeats. Main thread only.
#pragma once

#include <cstdint>

#include "D3d/dxinit.h"

// A non-zero result is reported with the calling line (__LINE__); a failure then takes the fatal exit. True when the
// caller must give up (the fatal exit was taken and came back, which only the test seam does).
bool DXInit_Failed(PlatResult result, int32_t line);
// Ends the program with the code at once, without the release sequence.
void DXInit_ExitNow(PlatResult code);
// A colour fill with wait; a lost surface is restored and filled again.
PlatResult DXInit_Fill(IPlatSurface* pSurface, uint32_t argb);
// Sets the display size and every copy of it.
void DXInit_SetDisplaySize(uint32_t width, uint32_t height);
// Detaches the depth buffer from the back buffer and releases it (nothing when there is none).
bool DXInit_DropZBuffer();
// The flipping primary of the current mode, its back buffer, both filled with the colour.
bool DXInit_CreateChain(uint32_t argb);

enum class EDXDevice {
    Made,
    RetryAt16,  // the display must be made again at 16 bits
    Failed,     // the fatal exit was taken
};

bool DXINIT_CreateDisplay();
EDXDevice DXINIT_CreateDevice(uint32_t flags);
// False when a failed colour fill took the fatal exit.
bool DXINIT_ReleaseDisplay(bool all);
