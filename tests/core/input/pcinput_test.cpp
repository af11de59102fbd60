// The PC input layer: default and loaded bindings, keys, stick and hat against the action bits, the
// joystick directions of the menus, the mouse cursor and the screenshot key.
#include "D3d/dxpoly.h"
#include "core/config/cfg.h"
#include "tests/core/input/input_rig.h"
#include "tests/fixtures/cfg_writer.h"

class PCInputTest : public CInputTest {};

TEST_F(PCInputTest, DefaultBindings) {
    StartDevices();
    const struct {
        uint32_t mask, key, button;
    } rows[] = {
        {ACTION_UP, 0xC8, BINDING_NONE},
        {ACTION_DOWN, 0xD0, BINDING_NONE},
        {ACTION_LEFT, 0xCB, BINDING_NONE},
        {ACTION_RIGHT, 0xCD, BINDING_NONE},
        {ACTION_JUMP, 0x50, 3},
        {ACTION_KICK, 0x4D, 4},
        {ACTION_PUNCH, 0x4B, 0},
        {ACTION_WEB, 0x48, 1},
        {ACTION_AIM, 0x47, 6},
        {ACTION_ZIPLINE, 0x51, 9},
        {ACTION_SWING, 0x49, 7},
        {ACTION_START, 0x1C, 11},
        {0x800, BINDING_NONE, BINDING_NONE},  // not in the tables
    };
    for (const auto& row : rows) {
        uint32_t key = 0, button = 0;
        PCINPUT_GetKeyBinding(row.mask, &key);
        PCINPUT_GetJoyBinding(row.mask, &button);
        EXPECT_EQ(key, row.key) << row.mask;
        EXPECT_EQ(button, row.button) << row.mask;
    }
    // Return and joystick button 11 both start.
    AttachPad();
    PCPAD_Shutdown();
    StartDevices();
    Key(0x1C, true);
    EXPECT_EQ(Actions(), ACTION_START);
    Key(0x1C, false);
    JoyButton(11, true);
    EXPECT_EQ(Actions(), ACTION_START);
}

TEST_F(PCInputTest, BindingsChangedAndRestored) {
    StartDevices();
    PCINPUT_SetKeyBinding(ACTION_KICK, 0x50);  // the jump key kicks too
    PCINPUT_SetKeyBinding(ACTION_WEB, BINDING_NONE);
    PCINPUT_SetKeyBinding(0x800, 0x39);  // not in the table: nothing changes
    Key(0x50, true);
    Key(0x48, true);
    EXPECT_EQ(Actions(), ACTION_JUMP | ACTION_KICK);
    PCINPUT_DefaultKeyBindings();
    EXPECT_EQ(Actions(), ACTION_JUMP | ACTION_WEB);
}

TEST_F(PCInputTest, BindingsComeFromTheConfigurationFileAndGoBackToIt) {
    CTempDir dir;
    SFixConfig fields;
    fields.keys[4] = 0x39;   // jump on Space
    fields.buttons[6] = 2;   // punch on button 2
    fields.buttons[7] = 31;  // web on the last button
    fields.buttons[8] = 77;  // aim: out of range, back to the default 6
    fields.keys[9] = 0x100;  // zip line: out of range, back to the default 0x51
    ASSERT_TRUE(Fix_WriteFile("Vantor.cfg", Fix_ConfigBytes(fields)));
    CTraceCapture capture;
    Cfg_Read();
    EXPECT_TRUE(capture.Saw("CFG: Vantor.cfg: joystick button 77 of action 0x100 is out of range"));
    EXPECT_TRUE(capture.Saw("CFG: Vantor.cfg: key code 0x100 of action 0x200 is out of range"));
    AttachPad(32);
    StartDevices();
    Key(0x39, true);
    Key(0x51, true);
    JoyButton(2, true);
    JoyButton(31, true);
    JoyButton(6, true);
    EXPECT_EQ(Actions(), ACTION_JUMP | ACTION_ZIPLINE | ACTION_PUNCH | ACTION_WEB | ACTION_AIM);

    PCINPUT_SetKeyBinding(ACTION_SWING, 0x2C);
    Cfg_Write();
    SFixConfig expected = fields;
    expected.buttons[8] = 6;
    expected.keys[9] = 0x51;
    expected.keys[10] = 0x2C;
    EXPECT_EQ(Fix_ReadFile("Vantor.cfg"), Fix_ConfigBytes(expected));
}

TEST_F(PCInputTest, KeysStickAndHatAgainstTheActionBits) {
    AttachPad();
    StartDevices();
    const struct {
        uint8_t key;  // 0: none
        int32_t x, y, hat;
        uint32_t actions;
    } rows[] = {
        {0, 0, 0, -1, 0},
        {0, -600, 0, -1, ACTION_LEFT},
        {0, 600, 0, -1, ACTION_RIGHT},
        {0, 0, -251, -1, ACTION_UP},
        {0, 0, 251, -1, ACTION_DOWN},
        {0, -250, 250, -1, 0},  // exactly on the edge: no direction
        {0, 1000, -1000, -1, ACTION_RIGHT | ACTION_UP},
        {0, 0, 0, 0, ACTION_UP},
        {0, 0, 0, 4500, ACTION_UP | ACTION_RIGHT},
        {0, 0, 0, 9000, ACTION_RIGHT},
        {0, 0, 0, 13500, ACTION_RIGHT | ACTION_DOWN},
        {0, 0, 0, 18000, ACTION_DOWN},
        {0, 0, 0, 22500, ACTION_DOWN | ACTION_LEFT},
        {0, 0, 0, 27000, ACTION_LEFT},
        {0, 0, 0, 31500, ACTION_LEFT | ACTION_UP},
        {0xC8, 0, 0, -1, ACTION_UP},
        {0xC8, 0, 600, -1, ACTION_UP | ACTION_DOWN},  // the keyboard and the stick add up
        {0x50, 0, 0, 27000, ACTION_JUMP | ACTION_LEFT},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.key) + " " + std::to_string(row.x) + "," + std::to_string(row.y) + " " +
                     std::to_string(row.hat));
        if (row.key) Key(row.key, true);
        Stick(row.x, row.y);
        Hat(row.hat);
        EXPECT_EQ(Actions(), row.actions);
        if (row.key) Key(row.key, false);
    }
}

TEST_F(PCInputTest, AClearedDirectionWaitsForTheStickToCentre) {
    AttachPad();
    StartDevices();
    Stick(-600, 0);
    Hat(9000);
    EXPECT_EQ(Actions(), ACTION_LEFT | ACTION_RIGHT);
    EXPECT_EQ(PCINPUT_GetJoyDirections(), 0x4u | 0x8u);
    PCINPUT_ClearJoyDirection();
    EXPECT_EQ(PCINPUT_GetJoyDirections(), 0u);
    EXPECT_EQ(Actions(), 0u);  // the stick still out, the hat unchanged
    Stick(-250, 0);
    EXPECT_EQ(Actions(), 0u);  // on the edge does not count as centred
    Stick(249, -249);
    EXPECT_EQ(Actions(), 0u);
    EXPECT_EQ(JoyAxesDisabled, 0);
    Stick(-251, 0);
    EXPECT_EQ(Actions(), ACTION_LEFT);
}

TEST_F(PCInputTest, TheKeyboardGivingUpLeavesTheJoystick) {
    AttachPad();
    StartDevices();
    Key(0xC8, true);
    JoyButton(3, true);
    Plat_InputScript().mAcquireAnswers[0] = {PLATERR_OTHERAPPHASPRIO};
    Plat_SetInputFocus(false);
    Plat_SetInputFocus(true);  // only the keyboard's acquisition is refused
    EXPECT_EQ(Actions(), 0u);  // the joystick was lost too: its read gives nothing this poll
    JoyButton(3, true);
    EXPECT_EQ(Actions(), ACTION_JUMP);
}

TEST_F(PCInputTest, MouseBoundsAndHotSpot) {
    StartDevices();
    EXPECT_TRUE(PCINPUT_IsMousePresent());
    PCINPUT_SetMouseBounds(0, 0, 639, 479);
    PCINPUT_SetMousePos(-5, 900);
    int32_t x = 0, y = 0;
    PCINPUT_GetMousePos(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 479);
    // The hot spot is in 640 x 480 units, scaled to the display.
    DisplayWidth = 800;
    DisplayHeight = 600;
    PCINPUT_SetMousePos(100, 100);
    PCINPUT_SetMouseOffset(16, -24);
    PCINPUT_GetMouseHotSpot(&x, &y);
    EXPECT_EQ(x, 120);  // 100 + 800 * 16 / 640
    EXPECT_EQ(y, 70);   // 100 - 600 * 24 / 480
    EXPECT_EQ(PCINPUT_MouseInRect(119, 69, 121, 71), 1);
    EXPECT_EQ(PCINPUT_MouseInRect(120, 69, 121, 71), 0);  // on the edge
    EXPECT_EQ(PCINPUT_MouseInRect(119, 69, 121, 70), 0);

    // Movement moves the cursor within the bounds.
    MouseMove(-30, 500);
    EXPECT_TRUE(PCINPUT_UpdateMouse());
    PCINPUT_GetMousePos(&x, &y);
    EXPECT_EQ(x, 70);
    EXPECT_EQ(y, 479);
    MouseMove(0, 10);  // against the bound: it does not move
    EXPECT_FALSE(PCINPUT_UpdateMouse());
    EXPECT_FALSE(PCINPUT_UpdateMouse());  // no event
}

TEST_F(PCInputTest, WithoutAMouseTheCursorStays) {
    DebugFlags = DEBUG_NO_MOUSE;
    StartDevices();
    EXPECT_FALSE(PCINPUT_IsMousePresent());
    PCINPUT_SetMousePos(10, 10);
    MouseMove(5, 5);
    EXPECT_FALSE(PCINPUT_UpdateMouse());
}

TEST_F(PCInputTest, F9TakesAtMostOneScreenshotEvery500Ms) {
    CTempDir dir;
    StartDevices();
    ScreenshotNumber = 0;
    mpClock->Advance(1000);
    Key(KEY_F9, true);
    Key(0x1F, true);
    Actions();
    EXPECT_EQ(ScreenshotNumber, 1);
    EXPECT_EQ(DXINPUT_GetKeyState(0x1F), 0);  // the key a shot clears
    EXPECT_EQ(NextScreenshotTime, 1500u);
    // Held: nothing before 500 ms have passed, then one at the first poll after.
    const struct {
        uint64_t advance;
        int32_t shots;
    } polls[] = {{100, 1}, {399, 1}, {1, 2}, {499, 2}, {10, 3}};
    for (const auto& poll : polls) {
        mpClock->Advance(poll.advance);
        Actions();
        EXPECT_EQ(ScreenshotNumber, poll.shots) << mpClock->NowMs();
    }
    Key(KEY_F9, false);
    mpClock->Advance(1000);
    Actions();
    EXPECT_EQ(ScreenshotNumber, 3);
    // A tap inside one read takes a shot too.
    Key(KEY_F9, true);
    Key(KEY_F9, false);
    EXPECT_TRUE(PCINPUT_PollKeyboard());
    EXPECT_EQ(ScreenshotNumber, 4);
}
