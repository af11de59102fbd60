// The sdl backend's input: SDL scancodes as the PC keyboard's key codes, the mouse, the first SDL joystick
// or game controller as the joystick with its rumble as the force-feedback effect. The window pump hands
// every event here; nothing else reads SDL's queue.
#include <SDL.h>

#include <algorithm>

#include "platform/plat_input_internal.h"
#include "platform/plat_internal.h"

uint8_t PlatSdl_ScancodeToKey(int32_t scancode) {
    // The letters in SDL's (alphabetical) order.
    static constexpr uint8_t LETTERS[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                            0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                            0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return LETTERS[scancode - SDL_SCANCODE_A];
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0)
        return static_cast<uint8_t>(0x02 + (scancode - SDL_SCANCODE_1));
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10)
        return static_cast<uint8_t>(0x3B + (scancode - SDL_SCANCODE_F1));
    switch (scancode) {
        case SDL_SCANCODE_ESCAPE: return 0x01;
        case SDL_SCANCODE_MINUS: return 0x0C;
        case SDL_SCANCODE_EQUALS: return 0x0D;
        case SDL_SCANCODE_BACKSPACE: return 0x0E;
        case SDL_SCANCODE_TAB: return 0x0F;
        case SDL_SCANCODE_LEFTBRACKET: return 0x1A;
        case SDL_SCANCODE_RIGHTBRACKET: return 0x1B;
        case SDL_SCANCODE_RETURN: return 0x1C;
        case SDL_SCANCODE_LCTRL: return 0x1D;
        case SDL_SCANCODE_SEMICOLON: return 0x27;
        case SDL_SCANCODE_APOSTROPHE: return 0x28;
        case SDL_SCANCODE_GRAVE: return 0x29;
        case SDL_SCANCODE_LSHIFT: return 0x2A;
        case SDL_SCANCODE_BACKSLASH: return 0x2B;
        case SDL_SCANCODE_COMMA: return 0x33;
        case SDL_SCANCODE_PERIOD: return 0x34;
        case SDL_SCANCODE_SLASH: return 0x35;
        case SDL_SCANCODE_RSHIFT: return 0x36;
        case SDL_SCANCODE_KP_MULTIPLY: return 0x37;
        case SDL_SCANCODE_LALT: return 0x38;
        case SDL_SCANCODE_SPACE: return 0x39;
        case SDL_SCANCODE_CAPSLOCK: return 0x3A;
        case SDL_SCANCODE_NUMLOCKCLEAR: return 0x45;
        case SDL_SCANCODE_SCROLLLOCK: return 0x46;
        case SDL_SCANCODE_KP_7: return 0x47;
        case SDL_SCANCODE_KP_8: return 0x48;
        case SDL_SCANCODE_KP_9: return 0x49;
        case SDL_SCANCODE_KP_MINUS: return 0x4A;
        case SDL_SCANCODE_KP_4: return 0x4B;
        case SDL_SCANCODE_KP_5: return 0x4C;
        case SDL_SCANCODE_KP_6: return 0x4D;
        case SDL_SCANCODE_KP_PLUS: return 0x4E;
        case SDL_SCANCODE_KP_1: return 0x4F;
        case SDL_SCANCODE_KP_2: return 0x50;
        case SDL_SCANCODE_KP_3: return 0x51;
        case SDL_SCANCODE_KP_0: return 0x52;
        case SDL_SCANCODE_KP_PERIOD: return 0x53;
        case SDL_SCANCODE_NONUSBACKSLASH: return 0x56;
        case SDL_SCANCODE_F11: return 0x57;
        case SDL_SCANCODE_F12: return 0x58;
        case SDL_SCANCODE_F13: return 0x64;
        case SDL_SCANCODE_F14: return 0x65;
        case SDL_SCANCODE_F15: return 0x66;
        case SDL_SCANCODE_INTERNATIONAL2: return 0x70;  // kana
        case SDL_SCANCODE_INTERNATIONAL1: return 0x73;  // ro
        case SDL_SCANCODE_INTERNATIONAL4: return 0x79;  // convert
        case SDL_SCANCODE_INTERNATIONAL5: return 0x7B;  // no convert
        case SDL_SCANCODE_INTERNATIONAL3: return 0x7D;  // yen
        case SDL_SCANCODE_KP_EQUALS: return 0x8D;
        case SDL_SCANCODE_AUDIOPREV: return 0x90;
        case SDL_SCANCODE_AUDIONEXT: return 0x99;
        case SDL_SCANCODE_KP_ENTER: return 0x9C;
        case SDL_SCANCODE_RCTRL: return 0x9D;
        case SDL_SCANCODE_AUDIOMUTE: return 0xA0;
        case SDL_SCANCODE_CALCULATOR: return 0xA1;
        case SDL_SCANCODE_AUDIOPLAY: return 0xA2;
        case SDL_SCANCODE_AUDIOSTOP: return 0xA4;
        case SDL_SCANCODE_VOLUMEDOWN: return 0xAE;
        case SDL_SCANCODE_VOLUMEUP: return 0xB0;
        case SDL_SCANCODE_AC_HOME: return 0xB2;
        case SDL_SCANCODE_KP_COMMA: return 0xB3;
        case SDL_SCANCODE_KP_DIVIDE: return 0xB5;
        case SDL_SCANCODE_PRINTSCREEN: return 0xB7;
        case SDL_SCANCODE_RALT: return 0xB8;
        case SDL_SCANCODE_PAUSE: return 0xC5;
        case SDL_SCANCODE_HOME: return 0xC7;
        case SDL_SCANCODE_UP: return 0xC8;
        case SDL_SCANCODE_PAGEUP: return 0xC9;
        case SDL_SCANCODE_LEFT: return 0xCB;
        case SDL_SCANCODE_RIGHT: return 0xCD;
        case SDL_SCANCODE_END: return 0xCF;
        case SDL_SCANCODE_DOWN: return 0xD0;
        case SDL_SCANCODE_PAGEDOWN: return 0xD1;
        case SDL_SCANCODE_INSERT: return 0xD2;
        case SDL_SCANCODE_DELETE: return 0xD3;
        case SDL_SCANCODE_LGUI: return 0xDB;
        case SDL_SCANCODE_RGUI: return 0xDC;
        case SDL_SCANCODE_APPLICATION: return 0xDD;
        case SDL_SCANCODE_POWER: return 0xDE;
        case SDL_SCANCODE_SLEEP: return 0xDF;
        case SDL_SCANCODE_AC_SEARCH: return 0xE5;
        case SDL_SCANCODE_AC_BOOKMARKS: return 0xE6;
        case SDL_SCANCODE_AC_REFRESH: return 0xE7;
        case SDL_SCANCODE_AC_STOP: return 0xE8;
        case SDL_SCANCODE_AC_FORWARD: return 0xE9;
        case SDL_SCANCODE_AC_BACK: return 0xEA;
        case SDL_SCANCODE_COMPUTER: return 0xEB;
        case SDL_SCANCODE_MAIL: return 0xEC;
        case SDL_SCANCODE_MEDIASELECT: return 0xED;
        default: return 0;
    }
}

int32_t PlatSdl_ControllerButton(int32_t button) {
    // Face buttons where the default bindings want them: A jump, B kick, X punch, Y web; the shoulders aim
    // and swing, the right trigger the zip line, Start the start action.
    switch (button) {
        case SDL_CONTROLLER_BUTTON_X: return 0;
        case SDL_CONTROLLER_BUTTON_Y: return 1;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return 2;
        case SDL_CONTROLLER_BUTTON_A: return 3;
        case SDL_CONTROLLER_BUTTON_B: return 4;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return 6;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return 7;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return 8;
        case SDL_CONTROLLER_BUTTON_BACK: return 10;
        case SDL_CONTROLLER_BUTTON_START: return 11;
        case SDL_CONTROLLER_BUTTON_GUIDE: return 12;
        case SDL_CONTROLLER_BUTTON_MISC1: return 13;
        case SDL_CONTROLLER_BUTTON_PADDLE1: return 14;
        case SDL_CONTROLLER_BUTTON_PADDLE2: return 15;
        case SDL_CONTROLLER_BUTTON_PADDLE3: return 16;
        case SDL_CONTROLLER_BUTTON_PADDLE4: return 17;
        case SDL_CONTROLLER_BUTTON_TOUCHPAD: return 18;
        default: return -1;  // the d-pad is the hat
    }
}

int32_t PlatSdl_HatAngle(uint32_t hat) {
    switch (hat) {
        case SDL_HAT_UP: return 0;
        case SDL_HAT_RIGHTUP: return 4500;
        case SDL_HAT_RIGHT: return 9000;
        case SDL_HAT_RIGHTDOWN: return 13500;
        case SDL_HAT_DOWN: return 18000;
        case SDL_HAT_LEFTDOWN: return 22500;
        case SDL_HAT_LEFT: return 27000;
        case SDL_HAT_LEFTUP: return 31500;
        default: return PLAT_HAT_CENTRED;
    }
}

namespace {
constexpr int32_t CONTROLLER_BUTTONS = 19;
constexpr int32_t LEFT_TRIGGER_BUTTON = 5, RIGHT_TRIGGER_BUTTON = 9;
constexpr int32_t TRIGGER_DOWN = 16384;  // of SDL's 0..32767
constexpr uint32_t RUMBLE_MS = 0xFFFF;   // SDL's longest; the pad layer always stops it sooner

int32_t AxisValue(int32_t sdl) { return std::clamp(sdl * 1000 / 32767, -1000, 1000); }

class CSdlJoysticks;
CSdlJoysticks* Current = nullptr;  // the source the window pump feeds; main thread only

class CSdlJoysticks final : public IPlatJoystickSource {
public:
    CSdlJoysticks() { Current = this; }
    ~CSdlJoysticks() override {
        Close();
        if (Current == this) Current = nullptr;
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }

    uint32_t Count() override { return static_cast<uint32_t>(std::max(0, SDL_NumJoysticks())); }
    std::string Name(uint32_t index) override {
        const char* pName = SDL_JoystickNameForIndex(static_cast<int>(index));
        return pName ? pName : "";
    }
    bool Open(uint32_t index, SPlatInputCaps& caps) override {
        Close();
        const int i = static_cast<int>(index);
        if (SDL_IsGameController(i)) {
            mpPad = SDL_GameControllerOpen(i);
            mpJoy = mpPad ? SDL_GameControllerGetJoystick(mpPad) : nullptr;
        } else {
            mpJoy = SDL_JoystickOpen(i);
        }
        if (!mpJoy) {
            Close();
            return false;
        }
        mId = SDL_JoystickInstanceID(mpJoy);
        if (mpPad) {
            caps = {CONTROLLER_BUTTONS, 2, 1, false};
        } else {
            caps.mButtons = static_cast<uint32_t>(std::clamp(SDL_JoystickNumButtons(mpJoy), 0, 32));
            caps.mAxes = static_cast<uint32_t>(std::max(0, SDL_JoystickNumAxes(mpJoy)));
            caps.mHats = static_cast<uint32_t>(std::clamp(SDL_JoystickNumHats(mpJoy), 0, 4));
        }
        caps.mForceFeedback = SDL_JoystickHasRumble(mpJoy) == SDL_TRUE;
        return true;
    }
    bool IsAttached() override { return mpJoy && SDL_JoystickGetAttached(mpJoy); }
    void Close() override {
        // After SDL's own shut-down the handles are gone already.
        if (SDL_WasInit(SDL_INIT_JOYSTICK)) {
            if (mpPad)
                SDL_GameControllerClose(mpPad);
            else if (mpJoy)
                SDL_JoystickClose(mpJoy);
        }
        mpPad = nullptr;
        mpJoy = nullptr;
        mId = -1;
        mDpad = 0;
        mTriggers[0] = mTriggers[1] = false;
    }
    uint32_t Generation() override { return mGeneration; }

    void EffectStarted(const SPlatPeriodicForce& f, uint32_t) override {
        if (!IsAttached()) return;
        const int64_t level =
            std::clamp(int64_t{f.mMagnitude} * f.mGain / PLAT_FORCE_FULL, int64_t{0}, int64_t{PLAT_FORCE_FULL});
        const auto motor = static_cast<Uint16>(level * 0xFFFF / PLAT_FORCE_FULL);
        SDL_JoystickRumble(mpJoy, motor, motor, RUMBLE_MS);
    }
    void EffectStopped() override {
        if (IsAttached()) SDL_JoystickRumble(mpJoy, 0, 0, 0);
    }

    void Handle(const SDL_Event& e) {
        switch (e.type) {
            case SDL_JOYDEVICEADDED: ++mGeneration; break;
            case SDL_JOYDEVICEREMOVED:
                if (e.jdevice.which == mId) PlatInput_JoystickGone();
                break;
            case SDL_JOYAXISMOTION:
                if (Mine(e.jaxis.which, false) && e.jaxis.axis < 2) Axis(e.jaxis.axis, e.jaxis.value);
                break;
            case SDL_JOYHATMOTION:
                if (Mine(e.jhat.which, false) && e.jhat.hat < PLAT_JOY_HATS)
                    Push(EPlatInputObject::Hat, e.jhat.hat, PlatSdl_HatAngle(e.jhat.value));
                break;
            case SDL_JOYBUTTONDOWN:
            case SDL_JOYBUTTONUP:
                if (Mine(e.jbutton.which, false) && e.jbutton.button < PLAT_JOY_BUTTONS)
                    Push(EPlatInputObject::Button, e.jbutton.button, e.type == SDL_JOYBUTTONDOWN);
                break;
            case SDL_CONTROLLERAXISMOTION:
                if (!Mine(e.caxis.which, true)) break;
                if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                    Axis(e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ? 0 : 1, e.caxis.value);
                else if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT)
                    Trigger(0, LEFT_TRIGGER_BUTTON, e.caxis.value);
                else if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT)
                    Trigger(1, RIGHT_TRIGGER_BUTTON, e.caxis.value);
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP: {
                if (!Mine(e.cbutton.which, true)) break;
                const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
                if (uint32_t bit = DpadBit(e.cbutton.button)) {
                    mDpad = down ? mDpad | bit : mDpad & ~bit;
                    Push(EPlatInputObject::Hat, 0, PlatSdl_HatAngle(mDpad));
                } else if (int32_t b = PlatSdl_ControllerButton(e.cbutton.button); b >= 0) {
                    Push(EPlatInputObject::Button, static_cast<uint8_t>(b), down);
                }
                break;
            }
            default: break;
        }
    }

private:
    // A controller's events come twice, as a controller and as its joystick: only one form is taken.
    bool Mine(SDL_JoystickID which, bool controllerEvent) const {
        return mpJoy && which == mId && controllerEvent == (mpPad != nullptr);
    }
    static void Push(EPlatInputObject object, uint8_t index, int32_t value) {
        PlatInput_Push(EPlatInputDevice::Joystick, {object, index, value});
    }
    static void Axis(int axis, int32_t value) {
        Push(axis == 0 ? EPlatInputObject::AxisX : EPlatInputObject::AxisY, 0, AxisValue(value));
    }
    void Trigger(int which, int32_t button, int32_t value) {
        const bool down = value >= TRIGGER_DOWN;
        if (down == mTriggers[which]) return;
        mTriggers[which] = down;
        Push(EPlatInputObject::Button, static_cast<uint8_t>(button), down);
    }
    static uint32_t DpadBit(int32_t button) {
        switch (button) {
            case SDL_CONTROLLER_BUTTON_DPAD_UP: return SDL_HAT_UP;
            case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return SDL_HAT_RIGHT;
            case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return SDL_HAT_DOWN;
            case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return SDL_HAT_LEFT;
            default: return 0;
        }
    }

    SDL_Joystick* mpJoy = nullptr;
    SDL_GameController* mpPad = nullptr;  // set when the joystick is opened as a game controller
    SDL_JoystickID mId = -1;
    uint32_t mGeneration = 0;
    uint32_t mDpad = 0;  // SDL hat bits of the d-pad buttons held
    bool mTriggers[2] = {false, false};
};

int32_t MouseButton(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        case SDL_BUTTON_X1: return 3;
        default: return -1;
    }
}
}  // namespace

std::shared_ptr<IPlatJoystickSource> Plat_MakeSdlJoysticks() {
    // The devices follow the window's focus themselves (events of an unacquired device are dropped);
    // SDL's own filter would also hold events back from a window that never got the keyboard focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return nullptr;
    return std::make_shared<CSdlJoysticks>();
}

void PlatSdlInput_HandleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) Plat_SetInputFocus(true);
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Plat_SetInputFocus(false);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (e.key.repeat) break;  // the devices report changes only
            if (uint8_t key = PlatSdl_ScancodeToKey(e.key.keysym.scancode))
                PlatInput_Push(EPlatInputDevice::Keyboard, {EPlatInputObject::Key, key, e.type == SDL_KEYDOWN});
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.xrel) PlatInput_Push(EPlatInputDevice::Mouse, {EPlatInputObject::AxisX, 0, e.motion.xrel});
            if (e.motion.yrel) PlatInput_Push(EPlatInputDevice::Mouse, {EPlatInputObject::AxisY, 0, e.motion.yrel});
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (int32_t b = MouseButton(e.button.button); b >= 0)
                PlatInput_Push(EPlatInputDevice::Mouse,
                               {EPlatInputObject::Button, static_cast<uint8_t>(b), e.type == SDL_MOUSEBUTTONDOWN});
            break;
        case SDL_MOUSEWHEEL:
            if (e.wheel.y) PlatInput_Push(EPlatInputDevice::Mouse, {EPlatInputObject::AxisZ, 0, e.wheel.y * 120});
            break;
        default:
            if (Current) Current->Handle(e);
            break;
    }
}
