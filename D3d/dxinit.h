// Display and 3D device start-up, display modes and the settings they use; every display object of the
// game is created and destroyed here. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "core/config/cfg.h"  // SoftRenderMode, BrightnessLevel, DisplayDeviceIndex
#include "platform/device3d.h"
#include "platform/display.h"
#include "platform/input.h"

extern uint8_t HasHardware3D;                  // the 3D enumeration found a HAL or T&L HAL device
extern int32_t DXWindowWidth, DXWindowHeight;  // the window size and the render size: the program entry
extern int32_t DXRenderWidth, DXRenderHeight;  // sets them, and they follow the display size
extern PlatWindowId DXWindow;                  // the window the display and the input devices belong to

// The display settings. Width and height start at the render size the program entry set; depth 0 until
// the display is first made, which then runs at 16 bits.
extern uint32_t DisplayWidth, DisplayHeight, DisplayDepth;

// The display objects, each null when absent. The back buffer belongs to the primary; DXDirect3D is the
// 3D side of the display (the same object as DXDirectDraw here, kept apart as a state of its own).
extern std::unique_ptr<IPlatDisplay> DXDirectDraw;
extern std::unique_ptr<IPlatSurface> DXPrimary;
extern IPlatSurface* DXBackBuffer;
extern std::unique_ptr<IPlatSurface> DXZBuffer;  // non-null only while attached to the back buffer
extern IPlatDisplay* DXDirect3D;
extern std::unique_ptr<IPlatDevice3D> DXDevice;
extern SPlatDeviceCaps DXDeviceCaps;

// The sound and input objects, made through the platform's sound and input layers.
struct SDXSoundObject;
struct SDXInputObject {
    std::unique_ptr<IPlatInput> mpInput;
};
extern SDXSoundObject* DXDirectSound;  // null: the game runs silent
extern SDXInputObject* DXDirectInput;

// The usable display modes, at 16 bits or more: the five classic sizes with their list bits, and every
// other size of the display from 640x480 up in the display options' list.
constexpr int32_t MAX_DISPLAY_MODES = 64;
enum : uint8_t {
    MODELIST_LISTED = 0x01,
    MODELIST_FIRST = 0x02,
    MODELIST_SECOND = 0x04,
};
struct SDXDisplayMode {
    SPlatDisplayMode mMode;
    uint8_t mListBits;
};
extern SDXDisplayMode DisplayModeList[MAX_DISPLAY_MODES];
extern int32_t DisplayModeCount;

// flags bit 1: a depth buffer is wanted.
void DXINIT_Init(uint32_t window, void* pInstance, uint32_t flags);
void DXINIT_Shutdown();
// softRender is not read: software rendering is used exactly when no hardware device exists.
void DXINIT_ChangeMode(int32_t width, int32_t height, int32_t depth, int32_t softRender, int32_t brightness);
void DXINIT_GetScreenSize(uint32_t* pWidth, uint32_t* pHeight);
// Step a size through the list at one depth: selector non-zero uses the MODELIST_FIRST entries, zero the
// MODELIST_SECOND ones. False leaves the size as it was.
bool DXINIT_NextLargerMode(uint32_t* pWidth, uint32_t* pHeight, uint32_t depth, int32_t selector, bool acceptCurrent);
bool DXINIT_NextSmallerMode(uint32_t* pWidth, uint32_t* pHeight, uint32_t depth, int32_t selector, bool acceptCurrent);
// True when the mode is listed. Otherwise writes the listed mode nearest to it (at its depth when that
// depth is listed at any size) and returns false; an empty list leaves it as it is.
bool DXINIT_NearestListedMode(uint32_t* pWidth, uint32_t* pHeight, uint32_t* pDepth);
// The next larger or smaller listed depth, wrapping around; 0 when the list is empty.
uint32_t DXINIT_NextDepth(uint32_t depth);
uint32_t DXINIT_PrevDepth(uint32_t depth);

// The fatal path of every display, 3D, sound and input call: DXINIT_Shutdown, then the end of the
// program with the failure code. The code is told in full on standard error; the exit status is its low
// byte, or 1 when that byte is 0 (a status of 0 would read as success).
void DXINIT_FatalExit(PlatResult code);
int DXINIT_ExitStatus(PlatResult code);
// Test seam: replaces the final exit (null restores std::exit). Returns the one it replaces. Once the
// seam returns, the caller gives up what it was doing; only the first exit of a run is taken.
using DXExitFunction = void (*)(int status);
DXExitFunction DXINIT_SetExitFunction(DXExitFunction pExit);

// The sound object on the platform's sound device.
PlatResult DXINIT_CreateSoundObject(SDXSoundObject*& pOut);
PlatResult DXINIT_SoundSetExclusive(SDXSoundObject* pSound, PlatWindowId window);
PlatResult DXINIT_SoundGetCaps(SDXSoundObject* pSound);
void DXINIT_ReleaseSoundObject(SDXSoundObject* pSound);
// The input object on the platform's input layer; released (and null) at shutdown.
PlatResult DXINIT_CreateInputObject(void* pInstance, SDXInputObject*& pOut);
void DXINIT_ReleaseInputObject(SDXInputObject* pInput);

// The offsets file of the model file being loaded (offsets\<region name>.off): per-model depth offsets
// that model conversion copies into each converted model. One table at a time, null when none.
struct SModelOffset {
    uint32_t mModel;   // the model's position in its file
    int16_t mOffset2;  // the entry's third number
    int16_t mOffset1;  // the entry's second number
};
static_assert(sizeof(SModelOffset) == 8);
extern SModelOffset* ModelOffsets;  // system allocator
extern int32_t ModelOffsetCount;
// Reads the offsets file of SpoolLoadingRegion; no file, or a bad one, leaves no table.
void DXINIT_LoadOffsets();
void DXINIT_FreeOffsets();
