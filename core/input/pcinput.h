// The PC input layer: device set-up, the held action bits of each pad poll (keys and joystick buttons
// through the binding tables, kept with the configuration, and the stick and hat as directions), the
// screenshot key, single key and button queries, the menus' mouse cursor and the force switch. Main thread
// only.
#pragma once

#include <cstdint>

#include "core/config/pcinput_bindings.h"

// Start-up switches: bit 0 devices shared (not exclusive), bit 4 no mouse, bit 5 no force feedback.
enum : uint32_t {
    DEBUG_SHARED_INPUT = 0x01,
    DEBUG_NO_MOUSE = 0x10,
    DEBUG_NO_FORCE = 0x20,
};
extern uint32_t DebugFlags;

constexpr uint32_t KEY_F9 = 0x43;
constexpr uint32_t SCREENSHOT_INTERVAL_MS = 500;
constexpr int32_t JOY_DEAD_ZONE = 250;  // of the axes' -1000..1000

extern int32_t JoyAxisX, JoyAxisY;  // latest absolute axis values, 0 centred
extern int32_t JoyPov;              // hundredths of a degree clockwise from up, -1 centred
extern uint8_t JoyAxesDisabled;     // the stick gives no direction until it has come back to the centre
extern uint8_t MousePresent;
extern int32_t MouseX, MouseY;  // screen pixels
// Inclusive: min x, max x, min y, max y.
extern int32_t MouseBounds[4];
extern int32_t MouseHotSpot[2];  // in 640 x 480 units
extern float MouseSensitivity;
extern uint32_t NextScreenshotTime;  // milliseconds of the platform clock

bool PCINPUT_InitDevices();
bool PCINPUT_CreateForce(int32_t magnitude, float period);
bool PCINPUT_StartForce();
bool PCINPUT_StopForce();
int32_t PCINPUT_GetJoyButtonCount();

void PCINPUT_ReadActions(uint32_t* pHeld);
bool PCINPUT_PollKeyboard();

// latched: 1 when pressed in the latest read; else the byte's bits 0-6 (non-zero while down).
int32_t PCINPUT_GetKey(uint32_t code, bool latched);
int32_t PCINPUT_GetJoyButton(uint32_t button, bool latched);
int32_t PCINPUT_GetMouseButton(uint32_t button, bool latched);
int32_t PCINPUT_MouseClicked(uint32_t button);  // released in the latest read
void PCINPUT_ClearMouseButton(uint32_t button);

void PCINPUT_SetMouseBounds(int32_t minX, int32_t minY, int32_t maxX, int32_t maxY);
void PCINPUT_SetMouseOffset(int32_t x, int32_t y);
void PCINPUT_SetMousePos(int32_t x, int32_t y);  // clamped to the bounds
void PCINPUT_GetMousePos(int32_t* pX, int32_t* pY);
void PCINPUT_GetMouseHotSpot(int32_t* pX, int32_t* pY);
int32_t PCINPUT_MouseInRect(int32_t left, int32_t top, int32_t right, int32_t bottom);  // strictly inside
bool PCINPUT_UpdateMouse();
bool PCINPUT_IsMousePresent();

// Direction bits 1 up, 2 down, 4 left, 8 right from the stored stick and hat.
uint32_t PCINPUT_GetJoyDirections();
void PCINPUT_ClearJoyDirection();
