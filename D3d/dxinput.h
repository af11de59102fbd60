// The three input devices of the game (keyboard, mouse, first game controller) read in buffered mode into
// one state byte per key and button, the controller's force-feedback effect, and the key names. Main
// thread only.
#pragma once

#include <cstdint>

#include "platform/window.h"

struct SDXInputObject;  // D3d/dxinit.h

constexpr uint32_t DXINPUT_KEYS = 256;
constexpr uint32_t DXINPUT_MOUSE_BUTTONS = 3;
constexpr uint32_t DXINPUT_JOY_BUTTONS = 32;
constexpr uint32_t DXINPUT_BUFFER = 16;     // events taken by one read
constexpr uint32_t DXINPUT_NAME_SIZE = 11;  // the longest key name and its terminator

// State bytes: 0xFF pressed in the latest read of the device, bits 0-6 set (0x7F) down since an earlier
// read, 0x80 released in the latest read, 0 up.
constexpr uint8_t DXINPUT_PRESSED = 0xFF;
constexpr uint8_t DXINPUT_HELD = 0x7F;
constexpr uint8_t DXINPUT_RELEASED = 0x80;
constexpr uint8_t DXINPUT_NEW = 0x80;  // the bit a read clears first

extern uint8_t DIKeyState[DXINPUT_KEYS];
extern uint8_t DIMouseButtonState[DXINPUT_MOUSE_BUTTONS];
extern uint8_t DIJoyButtonState[DXINPUT_JOY_BUTTONS];
extern int32_t DIJoyButtonCount;
extern uint8_t DIForceFeedback;
extern const char* const KeyNames[DXINPUT_KEYS];

void DXINPUT_Init(SDXInputObject* pInput, PlatWindowId window);
int32_t DXINPUT_Release();
int32_t DXINPUT_CreateKeyboard(bool exclusive, bool buffered);
int32_t DXINPUT_CreateMouse(bool exclusive);
// 0 when no controller is attached. A controller attached later is looked for at the next joystick read.
int32_t DXINPUT_CreateJoystick();

// The events applied, or -1 when there is no keyboard or the read gave up. A device found lost first
// releases every key and button it held, so nothing stays down across a focus loss.
int32_t DXINPUT_ReadKeyboard();
// 1 when at least one event came (movement summed into dx and dy, which are then written), else 0.
int32_t DXINPUT_ReadMouse(int32_t* pDx, int32_t* pDy);
// 1 after a read, 0 without a joystick or when the poll failed. Outputs without an event keep their values.
int32_t DXINPUT_ReadJoystick(int32_t* pX, int32_t* pY, int32_t* pHat);

uint8_t DXINPUT_GetKeyState(uint32_t code);
uint8_t DXINPUT_GetMouseButtonState(uint32_t button);
uint8_t DXINPUT_GetJoyButtonState(uint32_t button);
void DXINPUT_SetKeyState(uint32_t code, uint8_t value);
void DXINPUT_SetMouseButtonState(uint32_t button, uint8_t value);
// Down now, or pressed at some moment of the latest read: a press and release inside one read leave the
// state byte at 0x80, and the pads must still see the press. Codes and buttons out of range are up.
bool DXINPUT_KeyDownInRead(uint32_t code);
bool DXINPUT_JoyButtonDownInRead(uint32_t button);

// Copies the name with its terminator into a buffer of at least DXINPUT_NAME_SIZE bytes. Returns 0.
int32_t DXINPUT_GetKeyName(uint32_t code, char* pBuffer);
int32_t DXINPUT_GetJoyButtonCount();

// magnitude in 1/10000 of full force, period in seconds: an endless sine on x and y.
int32_t DXINPUT_CreateForceEffect(int32_t magnitude, float period);
int32_t DXINPUT_StartForceEffect();
int32_t DXINPUT_StopForceEffect();
