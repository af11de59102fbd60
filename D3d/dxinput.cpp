// The keyboard, mouse and joystick devices over the platform's input layer: their set-up, the buffered
// reads folded into state bytes, and the joystick's one force-feedback effect.
#include "D3d/dxinput.h"

#include <cstring>
#include <memory>

#include "D3d/dxerror.h"
#include "D3d/dxinit.h"
#include "core/system/sys.h"
#include "platform/input.h"

uint8_t DIKeyState[DXINPUT_KEYS];
uint8_t DIMouseButtonState[DXINPUT_MOUSE_BUTTONS];
uint8_t DIJoyButtonState[DXINPUT_JOY_BUTTONS];
int32_t DIJoyButtonCount = 0;
uint8_t DIForceFeedback = 0;

namespace {
constexpr int32_t AXIS_RANGE = 1000;

// Main thread only.
struct SDXInputState {
    SDXInputObject* mpObject = nullptr;
    PlatWindowId mWindow = 0;
    std::unique_ptr<IPlatInputDevice> mpKeyboard, mpMouse, mpJoystick;
    std::unique_ptr<IPlatForceEffect> mpEffect;
    uint32_t mJoystickGeneration = 0;  // of the latest look for a controller
    // Set by a press of the latest read, so that a press released within the read still counts.
    bool mKeyPressedInRead[DXINPUT_KEYS] = {};
    bool mJoyPressedInRead[DXINPUT_JOY_BUTTONS] = {};
};
SDXInputState& State() {
    static SDXInputState s;
    return s;
}

IPlatInput* Input() {
    SDXInputObject* p = State().mpObject;
    return p ? p->mpInput.get() : nullptr;
}

// A non-zero result is reported; a failure ends the program. True when the caller must give up.
bool Failed(PlatResult result, int32_t line) {
    if (result == PLAT_OK) return false;
    DXINIT_ReportDIError(result, DXERROR_FILE_DXINPUT, line);
    if (!Plat_Failed(result)) return false;
    DXINIT_FatalExit(result);
    return true;
}

// The acquisition at creation: refused (no focus yet) leaves the device unacquired for a read to retry.
bool AcquireAtCreation(IPlatInputDevice& device, int32_t line) {
    PlatResult r = device.Acquire();
    if (r == PLATERR_OTHERAPPHASPRIO || r == PLATERR_UNPLUGGED) return true;
    return !Failed(r, line);
}

bool Lost(PlatResult r) { return r == PLATERR_INPUTLOST || r == PLATERR_NOTACQUIRED; }

template <size_t N>
void ClearNewBits(uint8_t (&states)[N]) {
    for (uint8_t& s : states)
        s &= static_cast<uint8_t>(~DXINPUT_NEW);
}

// A lost device's keys and buttons are released: they went up while the game could not see them.
template <size_t N>
void ReleaseAll(uint8_t (&states)[N]) {
    std::memset(states, 0, N);
}

// Takes the device's events; a lost device is acquired again first. False when the read gives up.
bool TakeEvents(IPlatInputDevice& device, const char* pRefusal, SPlatInputEvent (&events)[DXINPUT_BUFFER],
                uint32_t& count, bool& lost) {
    count = DXINPUT_BUFFER;
    PlatResult r = device.GetBufferedData(events, count);
    lost = r == PLATERR_INPUTLOST;
    // Not acquired is retried too: a device refused while the window was away comes back with the focus.
    if (Lost(r)) {
        PlatResult a = device.Acquire();
        if (a == PLATERR_OTHERAPPHASPRIO) {
            if (lost) Sys_Assert("%s", pRefusal);
            return false;
        }
        if (Failed(a, __LINE__)) return false;
        count = DXINPUT_BUFFER;
        r = device.GetBufferedData(events, count);
        if (Lost(r)) return false;
    }
    if (Plat_Failed(r)) count = 0;
    return true;
}

// No device and nothing held: the state bytes, the counts and the presses of the latest read cleared.
void ResetState() {
    SDXInputState& s = State();
    s.mpKeyboard.reset();
    s.mpMouse.reset();
    s.mpJoystick.reset();
    s.mpEffect.reset();
    std::memset(DIKeyState, 0, sizeof DIKeyState);
    std::memset(DIMouseButtonState, 0, sizeof DIMouseButtonState);
    std::memset(DIJoyButtonState, 0, sizeof DIJoyButtonState);
    std::memset(s.mKeyPressedInRead, 0, sizeof s.mKeyPressedInRead);
    std::memset(s.mJoyPressedInRead, 0, sizeof s.mJoyPressedInRead);
    DIJoyButtonCount = 0;
    DIForceFeedback = 0;
}
}  // namespace

void DXINPUT_Init(SDXInputObject* pInput, PlatWindowId window) {
    SDXInputState& s = State();
    s.mpObject = pInput;
    s.mWindow = window;
    // Devices left from an earlier object are let go.
    ResetState();
}

int32_t DXINPUT_Release() {
    SDXInputState& s = State();
    for (std::unique_ptr<IPlatInputDevice>* p : {&s.mpKeyboard, &s.mpMouse, &s.mpJoystick}) {
        if (*p) (*p)->Unacquire();
        p->reset();
    }
    ResetState();
    s.mpObject = nullptr;
    return 0;
}

int32_t DXINPUT_CreateKeyboard(bool exclusive, bool buffered) {
    SDXInputState& s = State();
    IPlatInput* pInput = Input();
    if (!pInput) return 0;
    std::unique_ptr<IPlatInputDevice> device;
    if (Failed(pInput->CreateDevice(EPlatInputDevice::Keyboard, 0, device), __LINE__)) return 0;
    const uint32_t flags = exclusive ? PLATINPUT_EXCLUSIVE | PLATINPUT_FOREGROUND | PLATINPUT_NOWINKEY
                                     : PLATINPUT_NONEXCLUSIVE | PLATINPUT_FOREGROUND;
    if (Failed(device->SetCooperativeLevel(s.mWindow, flags), __LINE__)) return 0;
    if (buffered && Failed(device->SetBufferSize(DXINPUT_BUFFER), __LINE__)) return 0;
    if (!AcquireAtCreation(*device, __LINE__)) return 0;
    s.mpKeyboard = std::move(device);
    return 1;
}

int32_t DXINPUT_CreateMouse(bool exclusive) {
    SDXInputState& s = State();
    IPlatInput* pInput = Input();
    if (!pInput) return 0;
    std::unique_ptr<IPlatInputDevice> device;
    if (Failed(pInput->CreateDevice(EPlatInputDevice::Mouse, 0, device), __LINE__)) return 0;
    const uint32_t flags = (exclusive ? PLATINPUT_EXCLUSIVE : PLATINPUT_NONEXCLUSIVE) | PLATINPUT_FOREGROUND;
    if (Failed(device->SetCooperativeLevel(s.mWindow, flags), __LINE__)) return 0;
    if (Failed(device->SetBufferSize(DXINPUT_BUFFER), __LINE__)) return 0;
    if (!AcquireAtCreation(*device, __LINE__)) return 0;
    s.mpMouse = std::move(device);
    return 1;
}

int32_t DXINPUT_CreateJoystick() {
    SDXInputState& s = State();
    IPlatInput* pInput = Input();
    if (!pInput) return 0;
    s.mJoystickGeneration = pInput->JoystickGeneration();
    std::vector<SPlatJoystickInfo> found;
    if (Failed(pInput->EnumJoysticks(found), __LINE__)) return 0;
    std::unique_ptr<IPlatInputDevice> device;
    for (uint32_t i = 0; i < found.size() && !device; ++i)
        if (pInput->CreateDevice(EPlatInputDevice::Joystick, i, device) != PLAT_OK) device.reset();
    if (!device) return 0;
    SPlatInputCaps caps;
    if (Failed(device->GetCaps(caps), __LINE__)) return 0;
    DIJoyButtonCount = static_cast<int32_t>(caps.mButtons);
    DIForceFeedback = caps.mForceFeedback;
    if (Failed(device->SetCooperativeLevel(s.mWindow, PLATINPUT_EXCLUSIVE | PLATINPUT_FOREGROUND), __LINE__)) return 0;
    if (Failed(device->SetBufferSize(DXINPUT_BUFFER), __LINE__)) return 0;
    if (Failed(device->SetAxisRange(-AXIS_RANGE, AXIS_RANGE), __LINE__)) return 0;
    if (!AcquireAtCreation(*device, __LINE__)) return 0;
    s.mpJoystick = std::move(device);
    return 1;
}

int32_t DXINPUT_ReadKeyboard() {
    SDXInputState& s = State();
    if (!s.mpKeyboard) return -1;
    SPlatInputEvent events[DXINPUT_BUFFER];
    uint32_t count = 0;
    bool lost = false;
    const bool read = TakeEvents(*s.mpKeyboard, "Other application has priority when attempting to acquire keyboard\n",
                                 events, count, lost);
    if (lost) ReleaseAll(DIKeyState);
    std::memset(s.mKeyPressedInRead, 0, sizeof s.mKeyPressedInRead);
    if (!read) return -1;
    ClearNewBits(DIKeyState);
    int32_t applied = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const SPlatInputEvent& e = events[i];
        if (e.mObject != EPlatInputObject::Key) continue;
        DIKeyState[e.mIndex] = e.mValue ? DXINPUT_PRESSED : DXINPUT_RELEASED;
        if (e.mValue) s.mKeyPressedInRead[e.mIndex] = true;
        ++applied;
    }
    return applied;
}

int32_t DXINPUT_ReadMouse(int32_t* pDx, int32_t* pDy) {
    SDXInputState& s = State();
    if (!s.mpMouse) return 0;
    SPlatInputEvent events[DXINPUT_BUFFER];
    uint32_t count = 0;
    bool lost = false;
    const bool read = TakeEvents(*s.mpMouse, "Other application has priority when attempting to acquire mouse\n",
                                 events, count, lost);
    if (lost) ReleaseAll(DIMouseButtonState);
    if (!read) return 0;
    ClearNewBits(DIMouseButtonState);
    int32_t dx = 0, dy = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const SPlatInputEvent& e = events[i];
        if (e.mObject == EPlatInputObject::AxisX) dx += e.mValue;
        if (e.mObject == EPlatInputObject::AxisY) dy += e.mValue;
        if (e.mObject == EPlatInputObject::Button && e.mIndex < DXINPUT_MOUSE_BUTTONS)
            DIMouseButtonState[e.mIndex] = e.mValue ? DXINPUT_PRESSED : DXINPUT_RELEASED;
    }
    if (count == 0) return 0;
    *pDx = dx;
    *pDy = dy;
    return 1;
}

int32_t DXINPUT_ReadJoystick(int32_t* pX, int32_t* pY, int32_t* pHat) {
    SDXInputState& s = State();
    std::memset(s.mJoyPressedInRead, 0, sizeof s.mJoyPressedInRead);
    IPlatInput* pInput = Input();
    // A controller plugged in after the start is taken up at the first read after it came.
    if (!s.mpJoystick && pInput && pInput->JoystickGeneration() != s.mJoystickGeneration) DXINPUT_CreateJoystick();
    if (!s.mpJoystick) return 0;
    IPlatInputDevice& device = *s.mpJoystick;
    PlatResult r = device.Poll();
    if (Lost(r)) {
        if (r == PLATERR_INPUTLOST) {
            // Unplugged or the focus gone: nothing stays pressed and the stick is centred.
            ReleaseAll(DIJoyButtonState);
            *pX = *pY = 0;
            *pHat = -1;
        }
        PlatResult a = device.Acquire();
        if (a == PLATERR_UNPLUGGED) return 0;
        if (a == PLATERR_OTHERAPPHASPRIO) {
            Sys_Assert("Other application has priority when attempting to acquire controller\n");
            return 0;
        }
        if (Failed(a, __LINE__)) return 0;
        SPlatInputCaps caps;
        if (device.GetCaps(caps) == PLAT_OK) {  // the controller may be another one now
            DIJoyButtonCount = static_cast<int32_t>(caps.mButtons);
            DIForceFeedback = caps.mForceFeedback;
        }
        r = device.Poll();
    }
    if (Plat_Failed(r)) return 0;
    SPlatInputEvent events[DXINPUT_BUFFER];
    uint32_t count = DXINPUT_BUFFER;
    if (Plat_Failed(device.GetBufferedData(events, count))) count = 0;
    ClearNewBits(DIJoyButtonState);
    for (uint32_t i = 0; i < count; ++i) {
        const SPlatInputEvent& e = events[i];
        switch (e.mObject) {
            case EPlatInputObject::AxisX: *pX = e.mValue; break;
            case EPlatInputObject::AxisY: *pY = e.mValue; break;
            case EPlatInputObject::Hat:
                if (e.mIndex == 0) *pHat = e.mValue;
                break;
            case EPlatInputObject::Button:
                if (int32_t{e.mIndex} < DIJoyButtonCount && e.mIndex < DXINPUT_JOY_BUTTONS) {
                    DIJoyButtonState[e.mIndex] = e.mValue ? DXINPUT_PRESSED : DXINPUT_RELEASED;
                    if (e.mValue) s.mJoyPressedInRead[e.mIndex] = true;
                }
                break;
            default: break;
        }
    }
    return 1;
}

uint8_t DXINPUT_GetKeyState(uint32_t code) { return DIKeyState[code & 0xFF]; }
uint8_t DXINPUT_GetMouseButtonState(uint32_t button) {
    return (button & 0xFF) < DXINPUT_MOUSE_BUTTONS ? DIMouseButtonState[button & 0xFF] : 0;
}
uint8_t DXINPUT_GetJoyButtonState(uint32_t button) {
    return (button & 0xFF) < DXINPUT_JOY_BUTTONS ? DIJoyButtonState[button & 0xFF] : 0;
}
void DXINPUT_SetKeyState(uint32_t code, uint8_t value) { DIKeyState[code & 0xFF] = value; }
void DXINPUT_SetMouseButtonState(uint32_t button, uint8_t value) {
    if ((button & 0xFF) < DXINPUT_MOUSE_BUTTONS) DIMouseButtonState[button & 0xFF] = value;
}

bool DXINPUT_KeyDownInRead(uint32_t code) {
    if (code >= DXINPUT_KEYS) return false;
    return (DIKeyState[code] & DXINPUT_HELD) != 0 || State().mKeyPressedInRead[code];
}
bool DXINPUT_JoyButtonDownInRead(uint32_t button) {
    if (button >= DXINPUT_JOY_BUTTONS) return false;
    return (DIJoyButtonState[button] & DXINPUT_HELD) != 0 || State().mJoyPressedInRead[button];
}

int32_t DXINPUT_GetKeyName(uint32_t code, char* pBuffer) {
    std::strcpy(pBuffer, KeyNames[code & 0xFF]);
    return 0;
}

int32_t DXINPUT_GetJoyButtonCount() { return DIJoyButtonCount; }

int32_t DXINPUT_CreateForceEffect(int32_t magnitude, float period) {
    SDXInputState& s = State();
    if (!s.mpJoystick || !DIForceFeedback) return 0;
    SPlatPeriodicForce force;
    force.mMagnitude = magnitude;
    force.mPeriodUs = static_cast<uint32_t>(period * 1000000.0f);
    if (s.mpEffect && s.mpEffect->Type() != EPlatForceType::Sine) s.mpEffect.reset();
    if (s.mpEffect) {
        if (Failed(s.mpEffect->SetParameters(force), __LINE__)) return 0;
        if (Failed(s.mpEffect->Download(), __LINE__)) return 0;
        return 1;
    }
    if (Failed(s.mpJoystick->CreateForceEffect(EPlatForceType::Sine, force, s.mpEffect), __LINE__)) return 0;
    if (Plat_Failed(s.mpEffect->Download())) Sys_Assert("Could not download force-feedback effect into controller!\n");
    return 1;
}

// A controller unplugged under a playing effect is no reason to end the game: those answers are not fatal.
int32_t DXINPUT_StartForceEffect() {
    SDXInputState& s = State();
    if (!s.mpJoystick || !DIForceFeedback || !s.mpEffect) return 0;
    PlatResult r = s.mpEffect->Start(1);
    if (Lost(r)) return 0;
    return Failed(r, __LINE__) ? 0 : 1;
}

int32_t DXINPUT_StopForceEffect() {
    SDXInputState& s = State();
    if (!s.mpJoystick || !DIForceFeedback || !s.mpEffect) return 0;
    PlatResult r = s.mpEffect->Stop();
    if (Lost(r)) return 0;
    return Failed(r, __LINE__) ? 0 : 1;
}
