// The devices: events folded into state bytes across reads, the mouse and joystick reads, lost and
// re-acquired devices, the window's focus, the key names and the force-feedback effect.
#include "tests/core/input/input_rig.h"

class DXInputTest : public CInputTest {};

TEST_F(DXInputTest, EventsFoldIntoStateBytesAcrossReads) {
    StartDevices();
    // Each row: the events of one read ('d' down, 'u' up) and the byte that read leaves.
    const struct {
        const char* pEvents;
        uint8_t state;
    } reads[] = {
        {"d", 0xFF}, {"", 0x7F},   {"", 0x7F}, {"u", 0x80}, {"", 0x00}, {"du", 0x80},  // the later event wins
        {"", 0x00},  {"ud", 0xFF}, {"", 0x7F},
    };
    for (const auto& read : reads) {
        SCOPED_TRACE(read.pEvents);
        for (const char* p = read.pEvents; *p; ++p)
            Key(0x1E, *p == 'd');
        EXPECT_EQ(DXINPUT_ReadKeyboard(), int32_t(std::strlen(read.pEvents)));
        EXPECT_EQ(DXINPUT_GetKeyState(0x1E), read.state);
        EXPECT_EQ(PCINPUT_GetKey(0x1E, true), read.state == 0xFF ? 1 : 0);
        EXPECT_EQ(PCINPUT_GetKey(0x1E, false), read.state & 0x7F);
    }
}

TEST_F(DXInputTest, AReadTakesSixteenEventsAndLeavesTheRest) {
    StartDevices();
    for (uint8_t k = 0x10; k < 0x10 + 20; ++k)
        Key(k, true);
    EXPECT_EQ(DXINPUT_ReadKeyboard(), 16);
    EXPECT_EQ(DXINPUT_GetKeyState(0x10 + 15), 0xFF);
    EXPECT_EQ(DXINPUT_GetKeyState(0x10 + 16), 0x00);  // the device buffers 16: the rest were dropped
}

TEST_F(DXInputTest, MouseMovementIsSummedAndButtonsFold) {
    StartDevices();
    int32_t dx = 99, dy = 99;
    EXPECT_EQ(DXINPUT_ReadMouse(&dx, &dy), 0);  // no event: the outputs are not written
    EXPECT_EQ(dx, 99);
    MouseMove(3, -2);
    MouseButton(0, true);
    MouseMove(4, 1);
    EXPECT_EQ(DXINPUT_ReadMouse(&dx, &dy), 1);
    EXPECT_EQ(dx, 7);
    EXPECT_EQ(dy, -1);
    EXPECT_EQ(PCINPUT_GetMouseButton(0, true), 1);
    MouseButton(0, false);
    EXPECT_EQ(DXINPUT_ReadMouse(&dx, &dy), 1);  // only a button: no movement
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
    EXPECT_EQ(PCINPUT_MouseClicked(0), 1);
    PCINPUT_ClearMouseButton(0);
    EXPECT_EQ(PCINPUT_MouseClicked(0), 0);
}

TEST_F(DXInputTest, JoystickButtonsBeyondItsCountAreIgnoredAndAxesPersist) {
    AttachPad(8);
    StartDevices();
    EXPECT_EQ(DXINPUT_GetJoyButtonCount(), 8);
    int32_t x = 0, y = 0, hat = -1;
    Stick(-600, 300);
    Hat(9000);
    JoyButton(7, true);
    JoyButton(8, true);
    EXPECT_EQ(DXINPUT_ReadJoystick(&x, &y, &hat), 1);
    EXPECT_EQ(x, -600);
    EXPECT_EQ(y, 300);
    EXPECT_EQ(hat, 9000);
    EXPECT_EQ(DXINPUT_GetJoyButtonState(7), 0xFF);
    EXPECT_EQ(DXINPUT_GetJoyButtonState(8), 0x00);
    EXPECT_EQ(DXINPUT_GetJoyButtonState(40), 0x00);  // beyond the 32 state bytes
    EXPECT_EQ(DXINPUT_ReadJoystick(&x, &y, &hat), 1);
    EXPECT_EQ(x, -600);  // no axis event: the values stay
    EXPECT_EQ(DXINPUT_GetJoyButtonState(7), 0x7F);
}

TEST_F(DXInputTest, NoJoystickReadsNothing) {
    StartDevices();
    int32_t x = 5, y = 6, hat = 7;
    EXPECT_EQ(DXINPUT_ReadJoystick(&x, &y, &hat), 0);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(PCINPUT_GetJoyButton(0, false), 0);
    EXPECT_EQ(DXINPUT_CreateForceEffect(2000, 5.0f), 0);
    EXPECT_EQ(DXINPUT_StartForceEffect(), 0);
    EXPECT_EQ(DXINPUT_StopForceEffect(), 0);
}

TEST_F(DXInputTest, AnUnpluggedJoystickIsLostAndAControllerPluggedInIsTakenUp) {
    AttachPad();
    StartDevices();
    int32_t x = 0, y = 0, hat = -1;
    Stick(800, 0);
    JoyButton(3, true);
    ASSERT_EQ(DXINPUT_ReadJoystick(&x, &y, &hat), 1);
    EXPECT_EQ(DXINPUT_GetJoyButtonState(3), 0xFF);
    Plat_UnplugJoystick(0);
    // Lost while held: released and centred, and nothing to acquire.
    EXPECT_EQ(DXINPUT_ReadJoystick(&x, &y, &hat), 0);
    EXPECT_EQ(DXINPUT_GetJoyButtonState(3), 0x00);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(DXINPUT_ReadJoystick(&x, &y, &hat), 0);
    AttachPad(16);
    EXPECT_EQ(DXINPUT_ReadJoystick(&x, &y, &hat), 1);  // acquired again on the new controller
    EXPECT_EQ(DXINPUT_GetJoyButtonCount(), 16);
    JoyButton(12, true);
    EXPECT_EQ(DXINPUT_ReadJoystick(&x, &y, &hat), 1);
    EXPECT_EQ(DXINPUT_GetJoyButtonState(12), 0xFF);
}

TEST_F(DXInputTest, AControllerPluggedInAfterTheStartIsFound) {
    CTraceCapture capture;
    StartDevices();
    EXPECT_TRUE(capture.Saw("A game controller device could not be set up.\n"));
    int32_t x = 0, y = 0, hat = -1;
    EXPECT_EQ(DXINPUT_ReadJoystick(&x, &y, &hat), 0);
    AttachPad();
    EXPECT_EQ(DXINPUT_ReadJoystick(&x, &y, &hat), 1);
    JoyButton(1, true);
    EXPECT_EQ(DXINPUT_ReadJoystick(&x, &y, &hat), 1);
    EXPECT_EQ(DXINPUT_GetJoyButtonState(1), 0xFF);
}

TEST_F(DXInputTest, FocusLossReleasesHeldKeysAndTheReturnAcquiresAgain) {
    AttachPad();
    StartDevices();
    Key(0x50, true);
    JoyButton(3, true);
    int32_t x = 0, y = 0, hat = -1;
    ASSERT_EQ(DXINPUT_ReadKeyboard(), 1);
    ASSERT_EQ(DXINPUT_ReadJoystick(&x, &y, &hat), 1);
    CTraceCapture capture;
    Plat_SetInputFocus(false);
    Key(0x50, false);  // the release happens while the window is away: the game never sees it
    EXPECT_EQ(DXINPUT_ReadKeyboard(), -1);
    EXPECT_EQ(DXINPUT_GetKeyState(0x50), 0x00);
    EXPECT_TRUE(capture.Saw("Other application has priority when attempting to acquire keyboard\n"));
    EXPECT_EQ(DXINPUT_ReadJoystick(&x, &y, &hat), 0);
    EXPECT_EQ(DXINPUT_GetJoyButtonState(3), 0x00);
    EXPECT_TRUE(capture.Saw("Other application has priority when attempting to acquire controller\n"));
    int32_t dx = 0, dy = 0;
    EXPECT_EQ(DXINPUT_ReadMouse(&dx, &dy), 0);
    EXPECT_TRUE(capture.Saw("Other application has priority when attempting to acquire mouse\n"));
    uint32_t held = 1;
    PCINPUT_ReadActions(&held);
    EXPECT_EQ(held, 0u);
    EXPECT_EQ(DXINPUT_ReadKeyboard(), -1);  // still away: not acquired, no events

    Plat_SetInputFocus(true);
    EXPECT_EQ(DXINPUT_ReadKeyboard(), 0);  // acquired again
    Key(0x1C, true);
    EXPECT_EQ(DXINPUT_ReadKeyboard(), 1);
    EXPECT_EQ(DXINPUT_GetKeyState(0x1C), 0xFF);
    EXPECT_EQ(DXINPUT_ReadJoystick(&x, &y, &hat), 1);
}

TEST_F(DXInputTest, RefusedAtCreationTheDeviceIsAcquiredByALaterRead) {
    Plat_InputScript().mAcquireAnswers[0] = {PLATERR_OTHERAPPHASPRIO};
    StartDevices();
    Key(0x1C, true);  // dropped: not acquired yet
    EXPECT_EQ(DXINPUT_ReadKeyboard(), 0);
    Key(0x1C, true);
    EXPECT_EQ(DXINPUT_ReadKeyboard(), 1);
}

TEST_F(DXInputTest, KeyNamesAreTheTableLetterForLetter) {
    const struct {
        uint32_t code;
        const char* pName;
    } rows[] = {
        {0x00, "NULL"},   {0x1C, "RETURN"},     {0x27, "COLON"}, {0x92, "COLON"}, {0x43, "F9"},
        {0x53, "PadDel"}, {0x60, ".60"},        {0x67, ".64."},  {0x68, ".68"},   {0xB9, ".B0."},
        {0xC8, "UP"},     {0xEC, "MYCOMPUTER"}, {0xFF, ".FF."},  {0x1C8, "UP"},  // code taken as a byte
    };
    for (const auto& row : rows) {
        char name[DXINPUT_NAME_SIZE];
        EXPECT_EQ(DXINPUT_GetKeyName(row.code, name), 0);
        EXPECT_STREQ(name, row.pName) << row.code;
    }
    for (const char* pName : KeyNames)
        EXPECT_LT(std::strlen(pName), DXINPUT_NAME_SIZE);
}

TEST_F(DXInputTest, ASecondEffectChangesTheFirst) {
    AttachPad();
    StartDevices();
    EXPECT_EQ(DXINPUT_CreateForceEffect(2000, 5.0f), 1);
    EXPECT_EQ(DXINPUT_CreateForceEffect(3000, 1.5f), 1);
    EXPECT_EQ(DXINPUT_StartForceEffect(), 1);
    EXPECT_EQ(DXINPUT_StopForceEffect(), 1);
    DXINPUT_Release();
    EXPECT_EQ(ForceLog(), (std::vector<std::string>{"create sine 2000 5000000", "download", "set sine 3000 1500000",
                                                    "download", "start 1", "stop", "release"}));
}

TEST_F(DXInputTest, AControllerWithoutForceFeedbackMakesNoEffect) {
    AttachPad(12, false);
    StartDevices();
    EXPECT_EQ(DXINPUT_CreateForceEffect(2000, 5.0f), 0);
    EXPECT_TRUE(ForceLog().empty());
}
