// Our stand-in for DirectInput 8: the system keyboard, the system mouse and the first game controller, each
// read in buffered mode, and one periodic force-feedback effect on the controller. Backends: `sdl` (SDL's
// keyboard, mouse, joysticks and game controllers, fed by the window pump) and `null` (scripted by tests).
// Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/display.h"  // PlatResult, PlatWindowId

// The classic input interface's numbers, so a report names the familiar code.
constexpr PlatResult PLATOK_BUFFEROVERFLOW = 1;  // success: some events were dropped
constexpr PlatResult PLATERR_OTHERAPPHASPRIO = static_cast<PlatResult>(0x80070005u);
constexpr PlatResult PLATERR_NOTACQUIRED = static_cast<PlatResult>(0x8007000Cu);
constexpr PlatResult PLATERR_INPUTLOST = static_cast<PlatResult>(0x8007001Eu);
constexpr PlatResult PLATERR_DEVICENOTREG = static_cast<PlatResult>(0x80040154u);
constexpr PlatResult PLATERR_UNPLUGGED = static_cast<PlatResult>(0x80040209u);

constexpr uint32_t PLAT_INPUT_BUFFER = 16;  // the most events a device buffers between reads
constexpr uint32_t PLAT_KEY_CODES = 256;
constexpr uint32_t PLAT_MOUSE_BUTTONS = 4;
constexpr uint32_t PLAT_JOY_BUTTONS = 32;
constexpr uint32_t PLAT_JOY_HATS = 4;
constexpr int32_t PLAT_HAT_CENTRED = -1;

enum class EPlatInputDevice : uint8_t { Keyboard, Mouse, Joystick };
constexpr int PLAT_INPUT_DEVICES = 3;

enum class EPlatInputObject : uint8_t { Key, Button, AxisX, AxisY, AxisZ, Hat };

// One buffered event. Keys (index = key code, the PC keyboard's set-1 numbering with 0x80 added for the
// extended keys) and buttons: value 1 down, 0 up. Mouse axes: relative movement in pixels (z: the wheel).
// Joystick axes: absolute, within the range set (-1000..1000 unless changed). Hats: hundredths of a degree
// clockwise from up, PLAT_HAT_CENTRED when centred.
struct SPlatInputEvent {
    EPlatInputObject mObject = EPlatInputObject::Key;
    uint8_t mIndex = 0;
    int32_t mValue = 0;
    bool operator==(const SPlatInputEvent&) const = default;
};

// Cooperative-level flags.
constexpr uint32_t PLATINPUT_EXCLUSIVE = 0x01;
constexpr uint32_t PLATINPUT_NONEXCLUSIVE = 0x02;
constexpr uint32_t PLATINPUT_FOREGROUND = 0x04;
constexpr uint32_t PLATINPUT_BACKGROUND = 0x08;
constexpr uint32_t PLATINPUT_NOWINKEY = 0x10;

struct SPlatInputCaps {
    uint32_t mButtons = 0;
    uint32_t mAxes = 0;
    uint32_t mHats = 0;
    bool mForceFeedback = false;
};

enum class EPlatForceType : uint8_t { Sine };
constexpr uint32_t PLAT_FORCE_INFINITE = 0xFFFFFFFFu;
constexpr int32_t PLAT_FORCE_FULL = 10000;

// A periodic effect on the x and y axes. Magnitude and gain 0..10000; period and duration in microseconds.
struct SPlatPeriodicForce {
    int32_t mMagnitude = 0;
    int32_t mOffset = 0;
    uint32_t mPhase = 0;
    uint32_t mPeriodUs = 0;
    uint32_t mDurationUs = PLAT_FORCE_INFINITE;
    uint32_t mGain = PLAT_FORCE_FULL;
};

// Belongs to whoever made it; releasing it stops it.
class IPlatForceEffect {
public:
    virtual ~IPlatForceEffect() = default;
    virtual EPlatForceType Type() const = 0;
    // Changes the parameters; they take effect at the next download.
    virtual PlatResult SetParameters(const SPlatPeriodicForce& force) = 0;
    virtual PlatResult Download() = 0;
    virtual PlatResult Start(uint32_t iterations) = 0;
    virtual PlatResult Stop() = 0;
};

// One device. Events reach it only while it is acquired; a foreground device loses its acquisition when
// the window loses the focus (and the joystick when it is unplugged): the next read answers
// PLATERR_INPUTLOST once, then PLATERR_NOTACQUIRED until it is acquired again.
class IPlatInputDevice {
public:
    virtual ~IPlatInputDevice() = default;
    virtual EPlatInputDevice Kind() const = 0;
    virtual PlatResult SetCooperativeLevel(PlatWindowId window, uint32_t flags) = 0;
    // At most PLAT_INPUT_BUFFER events (else PLATERR_INVALIDPARAMS); 0, the start, buffers nothing.
    virtual PlatResult SetBufferSize(uint32_t events) = 0;
    // The joystick's x and y range (other devices answer PLATERR_UNSUPPORTED).
    virtual PlatResult SetAxisRange(int32_t min, int32_t max) = 0;
    virtual PlatResult GetCaps(SPlatInputCaps& out) = 0;
    // A foreground device cannot be acquired without the focus: PLATERR_OTHERAPPHASPRIO. A joystick whose
    // controller is gone takes the first attached one; with none it answers PLATERR_UNPLUGGED.
    virtual PlatResult Acquire() = 0;
    virtual PlatResult Unacquire() = 0;
    // Joystick: PLATERR_INPUTLOST or PLATERR_NOTACQUIRED as a read would answer.
    virtual PlatResult Poll() = 0;
    // Takes up to count events, oldest first, and sets count to the number taken. PLATOK_BUFFEROVERFLOW
    // when events were dropped since the last read.
    virtual PlatResult GetBufferedData(SPlatInputEvent* pOut, uint32_t& count) = 0;
    // Joystick with force feedback only.
    virtual PlatResult CreateForceEffect(EPlatForceType type, const SPlatPeriodicForce& force,
                                         std::unique_ptr<IPlatForceEffect>& pOut) = 0;
};

struct SPlatJoystickInfo {
    std::string mName;
};

class IPlatInput {
public:
    virtual ~IPlatInput() = default;
    // The attached game controllers, first first.
    virtual PlatResult EnumJoysticks(std::vector<SPlatJoystickInfo>& out) = 0;
    // joystick: the index into EnumJoysticks' list (ignored for the keyboard and mouse).
    virtual PlatResult CreateDevice(EPlatInputDevice kind, uint32_t joystick,
                                    std::unique_ptr<IPlatInputDevice>& pOut) = 0;
    // Changes whenever a controller is attached, so a caller without one knows when to look again.
    virtual uint32_t JoystickGeneration() const = 0;
};

// On the backend Plat_Startup chose (the null backend before start-up).
PlatResult Plat_CreateInput(std::unique_ptr<IPlatInput>& pOut);

// Window focus as the input devices see it; the sdl backend sets it from the window's focus events.
void Plat_SetInputFocus(bool focused);
bool Plat_InputFocus();

// ---- The null backend's script (tests): what is attached, what the calls answer, what the effect did.

struct SPlatScriptJoystick {
    std::string mName = "Scripted pad";
    uint32_t mButtons = 12;
    uint32_t mHats = 1;
    bool mForceFeedback = true;
    uint32_t mId = 0;  // given by Plat_AttachJoystick
};

struct SPlatInputScript {
    bool mNoKeyboard = false;  // creating the device answers PLATERR_DEVICENOTREG
    bool mNoMouse = false;
    std::vector<SPlatScriptJoystick> mJoysticks;  // attached, first first: see Plat_AttachJoystick
    uint32_t mGeneration = 0;
    // Answers of the next calls, in order; when empty the call works as described above.
    std::deque<PlatResult> mAcquireAnswers[PLAT_INPUT_DEVICES];
    std::deque<PlatResult> mPollAnswers;
    // One line per effect call: "create sine 2000 5000000", "set sine 3000 1000000", "download",
    // "start 1", "stop", "release".
    std::vector<std::string> mForceLog;
};
SPlatInputScript& Plat_InputScript();
// Back to the start: nothing attached but a keyboard and a mouse, no answers, empty log, focused, no events.
void Plat_ResetInputScript();
// Queues an event as the device's driver would (dropped unless the device is acquired).
void Plat_QueueInput(EPlatInputDevice device, const SPlatInputEvent& event);
// A scripted controller is plugged in (last in the list) or the one at the index is unplugged (a device
// on it loses its acquisition).
void Plat_AttachJoystick(const SPlatScriptJoystick& joystick);
void Plat_UnplugJoystick(uint32_t index);
