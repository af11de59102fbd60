// The input stand-in: the device queues on the null backend (motion folded so buttons keep their place,
// overflow), and the sdl backend's mapping run on SDL's dummy video driver with pushed events and a
// virtual game controller.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/plat_input_internal.h"
#include "platform/plat_internal.h"
#include "platform/startup.h"
#include "platform/window.h"

namespace {
// Creates a device and takes it through the steps that come before reading: cooperative level,
// buffer size, then Acquire. A failed step is only recorded and the function goes on, except that
// a device which was not created returns null at once, so that nothing is called through it. The
// caller owns the result.
std::unique_ptr<IPlatInputDevice> Acquired(IPlatInput& input, EPlatInputDevice kind) {
    std::unique_ptr<IPlatInputDevice> device;
    EXPECT_EQ(input.CreateDevice(kind, 0, device), PLAT_OK);
    if (!device) return nullptr;
    EXPECT_EQ(device->SetCooperativeLevel(0, PLATINPUT_EXCLUSIVE | PLATINPUT_FOREGROUND), PLAT_OK);
    EXPECT_EQ(device->SetBufferSize(PLAT_INPUT_BUFFER), PLAT_OK);
    EXPECT_EQ(device->Acquire(), PLAT_OK);
    return device;
}

// Takes what the device has buffered, at most PLAT_INPUT_BUFFER events. The count goes in as the
// room in the array and comes back as the number of events filled in, which sets the length of the
// vector. Reading uses the events up, so a second call returns only what came since. Pass pResult
// where the status matters, as for an overflow or a lost device.
std::vector<SPlatInputEvent> Read(IPlatInputDevice& device, PlatResult* pResult = nullptr) {
    SPlatInputEvent events[PLAT_INPUT_BUFFER];
    uint32_t count = PLAT_INPUT_BUFFER;
    PlatResult r = device.GetBufferedData(events, count);
    if (pResult) *pResult = r;
    return std::vector<SPlatInputEvent>(events, events + count);
}

// A value of 1 is a press and 0 a release. These two helpers build both the events queued and the
// ones expected back.
SPlatInputEvent Button(uint8_t index, bool down) { return {EPlatInputObject::Button, index, down ? 1 : 0}; }
SPlatInputEvent KeyEvent(uint8_t code, bool down) { return {EPlatInputObject::Key, code, down ? 1 : 0}; }
}  // namespace

// Runs each test on the null backend, where Plat_QueueInput, Plat_AttachJoystick and
// Plat_SetInputFocus play the hardware. They take no input object, so what they set is shared by
// the whole process and is reset before and after each test.
class PlatInputNullTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Plat_Startup(EPlatBackend::Null));
        Plat_ResetInputScript();
        ASSERT_EQ(Plat_CreateInput(mpInput), PLAT_OK);
    }
    void TearDown() override {
        // The input object goes before Plat_Shutdown ends the platform it was made on.
        mpInput.reset();
        Plat_ResetInputScript();
        Plat_Shutdown();
    }
    std::unique_ptr<IPlatInput> mpInput;
};

TEST_F(PlatInputNullTest, MotionFoldsSoThatButtonsStayInTheBuffer) {
    Plat_AttachJoystick({});
    auto pad = Acquired(*mpInput, EPlatInputDevice::Joystick);
    ASSERT_TRUE(pad);
    Plat_QueueInput(EPlatInputDevice::Joystick, Button(1, true));
    // Eighty motions and three button events go in, far more than the buffer holds, and five come
    // out. A joystick axis reports a position, so a later value replaces the one waiting: X ends
    // at 39 * 10 = 390. The motion from i = 21 on was queued after button 1's release, yet it
    // lands in the entries ahead of it, while the buttons keep their order among themselves.
    for (int32_t i = 0; i < 40; ++i) {
        Plat_QueueInput(EPlatInputDevice::Joystick, {EPlatInputObject::AxisX, 0, i * 10});
        Plat_QueueInput(EPlatInputDevice::Joystick, {EPlatInputObject::AxisY, 0, -i * 10});
        if (i == 20) Plat_QueueInput(EPlatInputDevice::Joystick, Button(1, false));
    }
    Plat_QueueInput(EPlatInputDevice::Joystick, Button(2, true));
    ASSERT_EQ(pad->Poll(), PLAT_OK);
    PlatResult r = PLATERR_GENERIC;
    EXPECT_EQ(Read(*pad, &r), (std::vector<SPlatInputEvent>{Button(1, true),
                                                            {EPlatInputObject::AxisX, 0, 390},
                                                            {EPlatInputObject::AxisY, 0, -390},
                                                            Button(1, false),
                                                            Button(2, true)}));
    EXPECT_EQ(r, PLAT_OK);
    // The mouse reports movement, which adds up.
    auto mouse = Acquired(*mpInput, EPlatInputDevice::Mouse);
    // Thirty steps of 2 become one event of 60. Keeping only the latest value, as for the
    // joystick, would lose 58 of it.
    for (int i = 0; i < 30; ++i)
        Plat_QueueInput(EPlatInputDevice::Mouse, {EPlatInputObject::AxisX, 0, 2});
    EXPECT_EQ(Read(*mouse), (std::vector<SPlatInputEvent>{{EPlatInputObject::AxisX, 0, 60}}));
}

TEST_F(PlatInputNullTest, AFullBufferDropsTheNewestAndSaysSo) {
    auto keyboard = Acquired(*mpInput, EPlatInputDevice::Keyboard);
    // Keys 1 to 16 fill the buffer, and 17 to 20 find no room.
    for (uint8_t k = 1; k <= 20; ++k)
        Plat_QueueInput(EPlatInputDevice::Keyboard, KeyEvent(k, true));
    PlatResult r = PLAT_OK;
    std::vector<SPlatInputEvent> events = Read(*keyboard, &r);
    ASSERT_EQ(events.size(), 16u);
    EXPECT_EQ(events.back(), KeyEvent(16, true));
    EXPECT_EQ(r, PLATOK_BUFFEROVERFLOW);
    // The overflow is reported once, with the events that were kept. The next read is empty and
    // plain PLAT_OK.
    EXPECT_TRUE(Read(*keyboard, &r).empty());
    EXPECT_EQ(r, PLAT_OK);
}

TEST_F(PlatInputNullTest, LostOnceThenNotAcquiredUntilAcquired) {
    auto keyboard = Acquired(*mpInput, EPlatInputDevice::Keyboard);
    // This press is waiting when the focus goes, and the read below shows that it is dropped and
    // not delivered late.
    Plat_QueueInput(EPlatInputDevice::Keyboard, KeyEvent(5, true));
    Plat_SetInputFocus(false);
    PlatResult r = PLAT_OK;
    EXPECT_TRUE(Read(*keyboard, &r).empty());
    EXPECT_EQ(r, PLATERR_INPUTLOST);
    // Only the first read after the loss says PLATERR_INPUTLOST. From then on the device counts as
    // not acquired until Acquire succeeds, which it cannot do while the focus is away.
    Read(*keyboard, &r);
    EXPECT_EQ(r, PLATERR_NOTACQUIRED);
    EXPECT_EQ(keyboard->Acquire(), PLATERR_OTHERAPPHASPRIO);
    Plat_SetInputFocus(true);
    EXPECT_EQ(keyboard->Acquire(), PLAT_OK);
    Read(*keyboard, &r);
    EXPECT_EQ(r, PLAT_OK);
    // One event more than PLAT_INPUT_BUFFER is refused, not cut down to the limit.
    EXPECT_EQ(keyboard->SetBufferSize(PLAT_INPUT_BUFFER + 1), PLATERR_INVALIDPARAMS);
}

TEST_F(PlatInputNullTest, AxesComeInTheRangeSet) {
    Plat_AttachJoystick({});
    auto pad = Acquired(*mpInput, EPlatInputDevice::Joystick);
    ASSERT_EQ(pad->SetAxisRange(0, 100), PLAT_OK);
    // Queued values run from -1000 to 1000 and are scaled to the range set. With 0 to 100, -1000
    // gives 0 and 500 gives (500 + 1000) / 2000 * 100 = 75.
    Plat_QueueInput(EPlatInputDevice::Joystick, {EPlatInputObject::AxisX, 0, -1000});
    Plat_QueueInput(EPlatInputDevice::Joystick, {EPlatInputObject::AxisY, 0, 500});
    EXPECT_EQ(Read(*pad),
              (std::vector<SPlatInputEvent>{{EPlatInputObject::AxisX, 0, 0}, {EPlatInputObject::AxisY, 0, 75}}));
}

TEST(PlatSdlInputMapping, ScancodesButtonsAndHats) {
    // Keys that share a base code differ by 0x80: keypad 2 is 0x50 and the down arrow 0xD0, Return
    // is 0x1C and keypad Enter 0x9C. Mixing up such a pair would make the arrows act as keypad
    // keys. A scancode with no key gives 0.
    const struct {
        int32_t scancode;
        uint8_t key;
    } keys[] = {
        {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_1, 0x02},        {SDL_SCANCODE_0, 0x0B},
        {SDL_SCANCODE_Q, 0x10},      {SDL_SCANCODE_A, 0x1E},        {SDL_SCANCODE_S, 0x1F},
        {SDL_SCANCODE_Z, 0x2C},      {SDL_SCANCODE_M, 0x32},        {SDL_SCANCODE_RETURN, 0x1C},
        {SDL_SCANCODE_F9, 0x43},     {SDL_SCANCODE_F12, 0x58},      {SDL_SCANCODE_KP_2, 0x50},
        {SDL_SCANCODE_KP_8, 0x48},   {SDL_SCANCODE_KP_ENTER, 0x9C}, {SDL_SCANCODE_UP, 0xC8},
        {SDL_SCANCODE_LEFT, 0xCB},   {SDL_SCANCODE_RIGHT, 0xCD},    {SDL_SCANCODE_DOWN, 0xD0},
        {SDL_SCANCODE_RCTRL, 0x9D},  {SDL_SCANCODE_UNKNOWN, 0},
    };
    for (const auto& k : keys)
        EXPECT_EQ(PlatSdl_ScancodeToKey(k.scancode), k.key) << k.scancode;
    // The face buttons sit where the default bindings want them.
    EXPECT_EQ(PlatSdl_ControllerButton(SDL_CONTROLLER_BUTTON_A), 3);       // jump
    EXPECT_EQ(PlatSdl_ControllerButton(SDL_CONTROLLER_BUTTON_B), 4);       // kick
    EXPECT_EQ(PlatSdl_ControllerButton(SDL_CONTROLLER_BUTTON_X), 0);       // punch
    EXPECT_EQ(PlatSdl_ControllerButton(SDL_CONTROLLER_BUTTON_Y), 1);       // web
    EXPECT_EQ(PlatSdl_ControllerButton(SDL_CONTROLLER_BUTTON_START), 11);  // start
    // The d-pad is no button here, hence -1. It reaches the game as the hat, as the pad test below
    // shows.
    EXPECT_EQ(PlatSdl_ControllerButton(SDL_CONTROLLER_BUTTON_DPAD_UP), -1);
    EXPECT_EQ(PlatSdl_HatAngle(SDL_HAT_CENTERED), PLAT_HAT_CENTRED);
    // Angles are in hundredths of a degree, clockwise from up: right and up is 45 degrees or 4500,
    // left is 270 degrees or 27000.
    EXPECT_EQ(PlatSdl_HatAngle(SDL_HAT_RIGHTUP), 4500);
    EXPECT_EQ(PlatSdl_HatAngle(SDL_HAT_LEFT), 27000);
}

namespace {
// Collects the motor strengths in the order SDL sends them. It is a global because RecordRumble is
// a plain C callback; the test clears it just before the effect starts, so that earlier calls do
// not count.
std::vector<std::pair<uint16_t, uint16_t>> Rumbles;
int SDLCALL RecordRumble(void*, Uint16 low, Uint16 high) {
    Rumbles.emplace_back(low, high);
    // Zero tells SDL that the rumble worked.
    return 0;
}

void PushKey(SDL_Scancode scancode, bool down, uint8_t repeat = 0) {
    SDL_Event e = {};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    // A failed ASSERT here leaves only this helper; the test that called it goes on.
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}
}  // namespace

// The real mapping, through the window pump that drains SDL's queue, on SDL's dummy video driver.
TEST(PlatSdlInput, PushedEventsReachTheDevicesThroughTheWindowPump) {
    const char* pSaved = std::getenv("SDL_VIDEODRIVER");
    // Copied because the setenv below may make the pointer from getenv invalid. After that, pSaved
    // is only compared with null.
    const std::string saved = pSaved ? pSaved : "";
    // SDL looks at this variable when its video starts, so it has to be set before Plat_Startup.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_TRUE(Plat_Startup(EPlatBackend::Sdl));
    ASSERT_STREQ(Plat_BackendName(), "sdl");
    Plat_ResetInputScript();
    IPlatWindow& window = Plat_Window();
    ASSERT_TRUE(
        window.RegisterClass("Vantor PC", [](PlatWindowId, uint32_t, uintptr_t, intptr_t) -> intptr_t { return 0; }));
    PlatWindowId id = window.CreateWindow("Vantor PC", "Vantor PC", 0, 0, 640, 480);
    ASSERT_NE(id, 0u);
    {
        // The inner block makes the input object and its devices end before Plat_Shutdown.
        std::unique_ptr<IPlatInput> input;
        ASSERT_EQ(Plat_CreateInput(input), PLAT_OK);
        auto keyboard = Acquired(*input, EPlatInputDevice::Keyboard);
        auto mouse = Acquired(*input, EPlatInputDevice::Mouse);

        // One drain serves both: the window gets its key message, the keyboard its key code.
        PushKey(SDL_SCANCODE_F12, true);
        SPlatMsg msg;
        // Peeking at the window's messages drains SDL's queue, so this also puts the F12 press
        // into the keyboard's buffer, where it waits for the read further down.
        ASSERT_TRUE(window.PeekMessage(id, msg, true));
        EXPECT_EQ(msg.mMessage, PLATMSG_KEYDOWN);
        EXPECT_EQ(msg.mWParam, PLATKEY_F12);
        PushKey(SDL_SCANCODE_KP_2, true);
        PushKey(SDL_SCANCODE_KP_2, true, 1);  // a repeat is no change
        PushKey(SDL_SCANCODE_KP_2, false);
        // F12 comes first, left from the drain that served the window. Keypad 2 gives one press
        // and one release, with nothing for the repeat.
        EXPECT_EQ(Read(*keyboard),
                  (std::vector<SPlatInputEvent>{KeyEvent(0x58, true), KeyEvent(0x50, true), KeyEvent(0x50, false)}));

        SDL_Event e = {};
        e.type = SDL_MOUSEMOTION;
        e.motion.xrel = 5;
        e.motion.yrel = -3;
        SDL_PushEvent(&e);
        // The same motion a second time: the two add up to 10 and -6 in one event for each axis.
        SDL_PushEvent(&e);
        e = {};
        e.type = SDL_MOUSEBUTTONDOWN;
        // SDL numbers the right mouse button 3, while the device reports it as index 1.
        e.button.button = SDL_BUTTON_RIGHT;
        e.button.state = SDL_PRESSED;
        SDL_PushEvent(&e);
        EXPECT_EQ(Read(*mouse),
                  (std::vector<SPlatInputEvent>{
                      {EPlatInputObject::AxisX, 0, 10}, {EPlatInputObject::AxisY, 0, -6}, Button(1, true)}));

        // The focus leaves: the devices are lost, and keys pressed meanwhile never arrive.
        e = {};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
        SDL_PushEvent(&e);
        PushKey(SDL_SCANCODE_A, true);
        PlatResult r = PLAT_OK;
        EXPECT_TRUE(Read(*keyboard, &r).empty());
        EXPECT_EQ(r, PLATERR_INPUTLOST);
        EXPECT_EQ(keyboard->Acquire(), PLATERR_OTHERAPPHASPRIO);
        // The event is still a window event from above; only its kind changes.
        e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
        SDL_PushEvent(&e);
        // Pushing only queues the event. It has to be collected before Acquire can see that the
        // focus is back.
        Plat_CollectWindowEvents();
        EXPECT_EQ(keyboard->Acquire(), PLAT_OK);

        // A virtual game controller plugged in after the start.
        const uint32_t generation = input->JoystickGeneration();
        SDL_VirtualJoystickDesc desc = {};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Vantor test pad";
        // The callback gives the virtual pad a rumble motor, which is what the force feedback
        // capability checked below rests on.
        desc.Rumble = RecordRumble;
        // Returns a device index, which is not the instance id that SDL_JoystickFromInstanceID
        // takes, so it is converted below.
        const int device = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(device, 0) << SDL_GetError();
        std::vector<SPlatJoystickInfo> found;
        ASSERT_EQ(input->EnumJoysticks(found), PLAT_OK);
        // Only a change of the number is checked, not by how much it grows.
        EXPECT_NE(input->JoystickGeneration(), generation);
        ASSERT_FALSE(found.empty());
        auto pad = Acquired(*input, EPlatInputDevice::Joystick);
        ASSERT_TRUE(pad);
        SPlatInputCaps caps;
        ASSERT_EQ(pad->GetCaps(caps), PLAT_OK);
        EXPECT_TRUE(caps.mForceFeedback);
        // SDL finds a joystick by its instance id only while it is open, so a non-null result also
        // shows that the device opened it. The pointer is borrowed and is not closed here.
        SDL_Joystick* pJoy = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
        ASSERT_NE(pJoy, nullptr);
        ASSERT_TRUE(SDL_IsGameController(device));  // SDL maps a virtual controller itself
        SDL_JoystickSetVirtualButton(pJoy, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
        SDL_JoystickSetVirtualAxis(pJoy, SDL_CONTROLLER_AXIS_LEFTX, 32767);
        SDL_JoystickSetVirtualAxis(pJoy, SDL_CONTROLLER_AXIS_LEFTY, -32768);
        SDL_JoystickSetVirtualButton(pJoy, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_PRESSED);
        SDL_JoystickSetVirtualAxis(pJoy, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
        // The virtual controls set above take effect at SDL's next joystick update, so the pad is
        // polled once after all of them and before the read.
        ASSERT_EQ(pad->Poll(), PLAT_OK);
        std::vector<SPlatInputEvent> events = Read(*pad);
        // A is the jump button 3, the right trigger the zip-line button 9, the d-pad the hat.
        for (const SPlatInputEvent& want :
             {Button(3, true), Button(9, true), SPlatInputEvent{EPlatInputObject::Hat, 0, 9000}})
            EXPECT_NE(std::find(events.begin(), events.end(), want), events.end()) << int(want.mIndex);
        // Both ends of the stick reach the full range although SDL's is lopsided: 32767 gives 1000
        // here and -32768 gives -1000 below. The events are searched for, not compared as a list,
        // so their order does not matter.
        EXPECT_NE(std::find(events.begin(), events.end(), SPlatInputEvent{EPlatInputObject::AxisX, 0, 1000}),
                  events.end());
        EXPECT_NE(std::find(events.begin(), events.end(), SPlatInputEvent{EPlatInputObject::AxisY, 0, -1000}),
                  events.end());

        // The effect plays through SDL's rumble at its magnitude: 2000 of 10000 on both motors.
        std::unique_ptr<IPlatForceEffect> effect;
        SPlatPeriodicForce force;
        force.mMagnitude = 2000;
        force.mPeriodUs = 5000000;
        ASSERT_EQ(pad->CreateForceEffect(EPlatForceType::Sine, force, effect), PLAT_OK);
        ASSERT_EQ(effect->Download(), PLAT_OK);
        Rumbles.clear();
        EXPECT_EQ(effect->Start(1), PLAT_OK);
        EXPECT_EQ(effect->Stop(), PLAT_OK);
        // SDL's motor strength goes up to 65535, and 2000 / 10000 of that is 13107. Stop sends
        // zero to both motors.
        EXPECT_EQ(Rumbles, (std::vector<std::pair<uint16_t, uint16_t>>{{13107, 13107}, {0, 0}}));

        // Unplugged: the device is lost.
        effect.reset();
        SDL_JoystickDetachVirtual(device);
        // The poll is what notices the missing pad. Acquire then says unplugged, not that another
        // program has priority, because the focus is still here.
        PlatResult poll = pad->Poll();
        EXPECT_EQ(poll, PLATERR_INPUTLOST);
        EXPECT_EQ(pad->Acquire(), PLATERR_UNPLUGGED);
    }
    Plat_ResetInputScript();
    Plat_Shutdown();
    // A variable that was set but empty differs from one that was not set, so the pointer decides
    // between restoring and removing it, not the saved text.
    if (pSaved)
        setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");
}
