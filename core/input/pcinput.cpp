// The PC input layer between the devices and the pads: device set-up, the action bits of a pad poll with
// the screenshot key, single key and button queries, the joystick directions, the mouse cursor and the
// force switch.
#include "core/input/pcinput.h"

#include <algorithm>

#include "D3d/dxinit.h"
#include "D3d/dxinput.h"
#include "D3d/dxpoly.h"
#include "core/system/sys.h"
#include "platform/startup.h"
#include "platform/timer.h"

uint32_t DebugFlags = 0;
int32_t JoyAxisX = 0, JoyAxisY = 0;
int32_t JoyPov = -1;
uint8_t JoyAxesDisabled = 0;
uint8_t MousePresent = 0;
int32_t MouseX = 0, MouseY = 0;
int32_t MouseBounds[4] = {0, 639, 0, 479};
int32_t MouseHotSpot[2] = {0, 0};
float MouseSensitivity = 1.0f;
uint32_t NextScreenshotTime = 0;

namespace {
enum : uint32_t { DIR_UP = 0x1, DIR_DOWN = 0x2, DIR_LEFT = 0x4, DIR_RIGHT = 0x8 };
// After a screenshot this key reads as up until pressed again. Not F9 itself: a held F9 goes on taking one
// shot every interval.
constexpr uint32_t KEY_CLEARED_BY_SHOT = 0x1F;

uint32_t NowMs() { return static_cast<uint32_t>(Plat_Timer().NowMs()); }

bool Centred(int32_t v) { return v > -JOY_DEAD_ZONE && v < JOY_DEAD_ZONE; }

uint32_t Directions() {
    uint32_t bits = 0;
    if (!JoyAxesDisabled) {
        if (JoyAxisX < -JOY_DEAD_ZONE) bits |= DIR_LEFT;
        if (JoyAxisX > JOY_DEAD_ZONE) bits |= DIR_RIGHT;
        if (JoyAxisY < -JOY_DEAD_ZONE) bits |= DIR_UP;
        if (JoyAxisY > JOY_DEAD_ZONE) bits |= DIR_DOWN;
    }
    if (const int32_t p = JoyPov; p != -1) {
        if (p > 18000) bits |= DIR_LEFT;
        if (p > 0 && p < 18000) bits |= DIR_RIGHT;
        if (p < 9000 || p > 27000) bits |= DIR_UP;
        if (p > 9000 && p < 27000) bits |= DIR_DOWN;
    }
    return bits;
}

// The keyboard's part of a poll; false when the read gave up.
bool ReadKeyboard(uint32_t* pHeld) {
    if (DXINPUT_ReadKeyboard() < 0) return false;
    const uint32_t now = NowMs();
    if (now >= NextScreenshotTime && DXINPUT_KeyDownInRead(KEY_F9)) {
        DXPOLY_SaveScreenshot();
        DXINPUT_SetKeyState(KEY_CLEARED_BY_SHOT, 0);
        NextScreenshotTime = NowMs() + SCREENSHOT_INTERVAL_MS;
    }
    if (!pHeld) return true;
    for (const SKeyBinding* p = KeyBindings.data(); p->mMask != BINDING_END; ++p)
        if (p->mCode != BINDING_NONE && DXINPUT_KeyDownInRead(p->mCode)) *pHeld |= p->mMask;
    return true;
}

int32_t StateOf(uint8_t state, bool latched) {
    if (latched) return state == DXINPUT_PRESSED ? 1 : 0;
    return state & DXINPUT_HELD;
}
}  // namespace

bool PCINPUT_InitDevices() {
    DXINPUT_Init(DXDirectInput, DXWindow);
    const bool exclusive = (DebugFlags & DEBUG_SHARED_INPUT) == 0;
    if (!DXINPUT_CreateKeyboard(exclusive, true)) {
        Sys_Assert("A keyboard device could not be set up.\n");
        return false;
    }
    if (!(DebugFlags & DEBUG_NO_MOUSE)) {
        if (!DXINPUT_CreateMouse(exclusive)) {
            Sys_Assert("A mouse device could not be set up.\n");
            return false;
        }
        MousePresent = 1;
    }
    if (!DXINPUT_CreateJoystick()) Sys_Assert("A game controller device could not be set up.\n");
    return true;
}

bool PCINPUT_CreateForce(int32_t magnitude, float period) {
    if (DebugFlags & DEBUG_NO_FORCE) return true;
    return DXINPUT_CreateForceEffect(magnitude, period) != 0;
}
bool PCINPUT_StartForce() {
    if (DebugFlags & DEBUG_NO_FORCE) return true;
    return DXINPUT_StartForceEffect() != 0;
}
bool PCINPUT_StopForce() {
    if (DebugFlags & DEBUG_NO_FORCE) return true;
    return DXINPUT_StopForceEffect() != 0;
}
int32_t PCINPUT_GetJoyButtonCount() { return DXINPUT_GetJoyButtonCount(); }

void PCINPUT_ReadActions(uint32_t* pHeld) {
    *pHeld = 0;
    ReadKeyboard(pHeld);
    if (!DXINPUT_ReadJoystick(&JoyAxisX, &JoyAxisY, &JoyPov)) return;
    if (JoyAxesDisabled && Centred(JoyAxisX) && Centred(JoyAxisY)) JoyAxesDisabled = 0;
    *pHeld |= Directions();
    for (const SKeyBinding* p = JoyBindings.data(); p->mMask != BINDING_END; ++p)
        if (p->mCode != BINDING_NONE && DXINPUT_JoyButtonDownInRead(p->mCode)) *pHeld |= p->mMask;
}

bool PCINPUT_PollKeyboard() { return ReadKeyboard(nullptr); }

int32_t PCINPUT_GetKey(uint32_t code, bool latched) { return StateOf(DXINPUT_GetKeyState(code), latched); }
int32_t PCINPUT_GetJoyButton(uint32_t button, bool latched) {
    return StateOf(DXINPUT_GetJoyButtonState(button), latched);
}
int32_t PCINPUT_GetMouseButton(uint32_t button, bool latched) {
    return StateOf(DXINPUT_GetMouseButtonState(button), latched);
}
int32_t PCINPUT_MouseClicked(uint32_t button) {
    return DXINPUT_GetMouseButtonState(button) == DXINPUT_RELEASED ? 1 : 0;
}
void PCINPUT_ClearMouseButton(uint32_t button) { DXINPUT_SetMouseButtonState(button, 0); }

void PCINPUT_SetMouseBounds(int32_t minX, int32_t minY, int32_t maxX, int32_t maxY) {
    MouseBounds[0] = minX;
    MouseBounds[1] = maxX;
    MouseBounds[2] = minY;
    MouseBounds[3] = maxY;
}
void PCINPUT_SetMouseOffset(int32_t x, int32_t y) {
    MouseHotSpot[0] = x;
    MouseHotSpot[1] = y;
}
// The lower bound wins over a bound pair set the wrong way round (std::clamp would be undefined).
void PCINPUT_SetMousePos(int32_t x, int32_t y) {
    MouseX = std::max(MouseBounds[0], std::min(x, MouseBounds[1]));
    MouseY = std::max(MouseBounds[2], std::min(y, MouseBounds[3]));
}
void PCINPUT_GetMousePos(int32_t* pX, int32_t* pY) {
    *pX = MouseX;
    *pY = MouseY;
}
void PCINPUT_GetMouseHotSpot(int32_t* pX, int32_t* pY) {
    *pX = MouseX + static_cast<int32_t>(int64_t{DisplayWidth} * MouseHotSpot[0] / 640);
    *pY = MouseY + static_cast<int32_t>(int64_t{DisplayHeight} * MouseHotSpot[1] / 480);
}
int32_t PCINPUT_MouseInRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    int32_t x = 0, y = 0;
    PCINPUT_GetMouseHotSpot(&x, &y);
    return left < x && x < right && top < y && y < bottom ? 1 : 0;
}

bool PCINPUT_UpdateMouse() {
    int32_t dx = 0, dy = 0;
    if (!MousePresent || !DXINPUT_ReadMouse(&dx, &dy)) return false;
    const int32_t oldX = MouseX, oldY = MouseY;
    PCINPUT_SetMousePos(MouseX + static_cast<int32_t>(static_cast<float>(dx) * MouseSensitivity),
                        MouseY + static_cast<int32_t>(static_cast<float>(dy) * MouseSensitivity));
    return MouseX != oldX || MouseY != oldY;
}
bool PCINPUT_IsMousePresent() { return MousePresent != 0; }

uint32_t PCINPUT_GetJoyDirections() { return Directions(); }
void PCINPUT_ClearJoyDirection() {
    JoyAxesDisabled = 1;
    JoyPov = -1;
}
