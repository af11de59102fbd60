// The key and joystick binding screens: a capture takes the next key or button and unbinds the action
// that had it, Return and Escape are never taken, Escape cancels, the joystick's directions are never
// selected, the defaults rebuild the menus without wrap, and the file holds the new codes.
#include <cstring>

#include "D3d/dxinput.h"
#include "tests/frontend/shell/options_rig.h"

namespace {
constexpr uint8_t KEY_KICK = 0x4D, KEY_JUMP = 0x50;  // the default keys of kick and jump
constexpr uint8_t KEY_CAPTURE_SPACE = 57;
constexpr int32_t JUMP = 4, KICK = 5, SWING = 10, DEFAULTS = 11;
constexpr const char* SCREEN = "PcMenu_ControllerConfig";

std::string KeyName(uint32_t code) {
    char name[DXINPUT_NAME_SIZE] = {};
    DXINPUT_GetKeyName(code, name);
    return name;
}

bool NormalColourIs(const CMenu* pMenu, int32_t index, uint8_t r, uint8_t g, uint8_t b) {
    const uint8_t* c = pMenu->mEntries[index].mNormColour;
    return c[0] == r && c[1] == g && c[2] == b;
}

uint32_t KeyOf(uint32_t mask) {
    uint32_t code = 0;
    PCINPUT_GetKeyBinding(mask, &code);
    return code;
}
uint32_t ButtonOf(uint32_t mask) {
    uint32_t code = 0;
    PCINPUT_GetJoyBinding(mask, &code);
    return code;
}

class BindingTest : public COptionsTest {
protected:
    // Down to "jump" (the keys are read a poll after they go down: jump is reached in frame 8) and Return
    // at poll 20, which starts the capture in frame 21.
    static void ToJumpAndCapture() {
        Taps = {{SCREEN, 1, KEY_DOWN}, {SCREEN, 3, KEY_DOWN}, {SCREEN, 5, KEY_DOWN}, {SCREEN, 7, KEY_DOWN},
                {SCREEN, 20, KEY_RETURN}};
    }
};
}  // namespace

TEST_F(BindingTest, AKeyTakenFromAnotherActionLeavesItNone) {
    ToJumpAndCapture();
    Taps.push_back({SCREEN, 23, KEY_KICK});
    Taps.push_back({SCREEN, 30, KEY_ESCAPE});
    static bool checked[3];
    checked[0] = checked[1] = checked[2] = false;
    AtPoll[2] = [] {
        EXPECT_EQ(BindingActionMenu->mWrap, 1);
        EXPECT_EQ(BindingActionMenu->mNumEntries, 12);
        EXPECT_STREQ(BindingActionMenu->mEntries[DEFAULTS].mpText, "restore default settings");
        EXPECT_STREQ(BindingText[JUMP], KeyName(KEY_JUMP).c_str());
        checked[0] = true;
    };
    AtPoll[23] = [] {
        EXPECT_EQ(BindingCapture, 1);
        EXPECT_STREQ(BindingText[JUMP], "???");
        EXPECT_TRUE(NormalColourIs(BindingValueMenu, JUMP, 69, 60, 107));
        EXPECT_EQ(BindingActionMenu->mPulse, 1);
        EXPECT_EQ(CapturedKey, int32_t(BINDING_NONE));
        checked[1] = true;
    };
    AtPoll[27] = [] {
        EXPECT_EQ(BindingCapture, 0);
        EXPECT_STREQ(BindingText[JUMP], KeyName(KEY_KICK).c_str());
        EXPECT_STREQ(BindingText[KICK], "none");
        EXPECT_TRUE(NormalColourIs(BindingValueMenu, KICK, 90, 20, 6));
        EXPECT_EQ(ActionTable[JUMP].Key, KEY_KICK);
        EXPECT_EQ(ActionTable[KICK].Key, BINDING_NONE);
        EXPECT_EQ(BindingActionMenu->mPulse, 0);
        EXPECT_EQ(CapturedKey, -1);
        checked[2] = true;
    };
    PcMenu_ControllerConfig(1);
    EXPECT_TRUE(checked[0] && checked[1] && checked[2]);
    EXPECT_EQ(KeyOf(ACTION_JUMP), KEY_KICK);
    EXPECT_EQ(KeyOf(ACTION_KICK), BINDING_NONE);
    EXPECT_EQ(Sounds, (std::vector<int32_t>{SHELL_SOUND_ACCEPT, SHELL_SOUND_BACK}));
    ReadBackConfig();
    EXPECT_EQ(KeyOf(ACTION_JUMP), KEY_KICK) << "the file holds the new codes";
    EXPECT_EQ(KeyOf(ACTION_KICK), BINDING_NONE);
    EXPECT_EQ(KeyOf(ACTION_PUNCH), 0x4Bu);
}

TEST_F(BindingTest, ReturnIsNeverTakenAndEscapeCancelsToTheOldBinding) {
    ToJumpAndCapture();
    Taps.push_back({SCREEN, 23, KEY_RETURN});
    Taps.push_back({SCREEN, 27, KEY_ESCAPE});
    Taps.push_back({SCREEN, 32, KEY_ESCAPE});
    static bool checked[2];
    checked[0] = checked[1] = false;
    AtPoll[26] = [] {
        EXPECT_EQ(BindingCapture, 1) << "Return is ignored";
        EXPECT_STREQ(BindingText[JUMP], "???");
        checked[0] = true;
    };
    AtPoll[30] = [] {
        EXPECT_EQ(BindingCapture, 0);
        EXPECT_STREQ(BindingText[JUMP], KeyName(KEY_JUMP).c_str());
        EXPECT_EQ(CapturedKey, -1);
        checked[1] = true;
    };
    PcMenu_ControllerConfig(1);
    EXPECT_TRUE(checked[0] && checked[1]);
    EXPECT_EQ(KeyOf(ACTION_JUMP), KEY_JUMP);
    EXPECT_EQ(Sounds, (std::vector<int32_t>{SHELL_SOUND_ACCEPT, SHELL_SOUND_BACK, SHELL_SOUND_BACK}))
        << "the cancel and the leaving";
}

TEST_F(BindingTest, AKeyOfAnActionTheScreenDoesNotListIsNotTaken) {
    // The configuration may bind the start action to any key: taking that key for jump too would leave
    // two actions on it, and this screen could not show or undo that.
    PCINPUT_SetKeyBinding(ACTION_START, KEY_CAPTURE_SPACE);
    ToJumpAndCapture();
    Taps.push_back({SCREEN, 23, KEY_CAPTURE_SPACE});
    Taps.push_back({SCREEN, 27, KEY_KICK});
    Taps.push_back({SCREEN, 32, KEY_ESCAPE});
    static bool stillCapturing;
    stillCapturing = false;
    AtPoll[26] = [] { stillCapturing = BindingCapture == 1; };
    PcMenu_ControllerConfig(1);
    EXPECT_TRUE(stillCapturing);
    EXPECT_EQ(KeyOf(ACTION_JUMP), KEY_KICK);
    EXPECT_EQ(KeyOf(ACTION_START), KEY_CAPTURE_SPACE);
}

TEST_F(BindingTest, TheJoystickScreenNeverSelectsTheDirectionsAndTakesAButton) {
    AttachPad(12);
    StartDevices();
    ReleaseKeys();
    Screens.clear();
    Taps = {{SCREEN, 5, KEY_UP}, {SCREEN, 9, KEY_DOWN}, {SCREEN, 13, KEY_RETURN}, {SCREEN, 40, KEY_ESCAPE}};
    // Button 11 is the start action's: refused. Button 7 is swing's: taken, swing left with none.
    JoyTaps = {{18, 11}, {24, 7}};
    static std::vector<int32_t> selected;
    static bool checked[3];
    selected.clear();
    checked[0] = checked[1] = checked[2] = false;
    for (int32_t poll = 2; poll <= 14; ++poll)
        AtPoll[poll] = [] { selected.push_back(BindingActionMenu->mSelected); };
    AtPoll[2] = [] {
        selected.push_back(BindingActionMenu->mSelected);
        const char* names[] = {"up", "down", "left", "right"};
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_STREQ(BindingText[i], names[i]);
            EXPECT_EQ(BindingActionMenu->mEntries[i].mUnselectable, 1u);
            EXPECT_EQ(BindingValueMenu->mEntries[i].mUnselectable, 1u);
            EXPECT_TRUE(NormalColourIs(BindingActionMenu, i, 26, 23, 41));
            EXPECT_TRUE(NormalColourIs(BindingValueMenu, i, 26, 23, 41));
        }
        EXPECT_STREQ(BindingText[JUMP], "button 3");
        checked[0] = true;
    };
    AtPoll[22] = [] {
        EXPECT_EQ(BindingCapture, 1) << "the start action's button is not taken";
        checked[1] = true;
    };
    AtPoll[30] = [] {
        EXPECT_EQ(BindingCapture, 0);
        EXPECT_STREQ(BindingText[JUMP], "button 7");
        EXPECT_STREQ(BindingText[SWING], "none");
        EXPECT_TRUE(NormalColourIs(BindingValueMenu, SWING, 90, 20, 6));
        checked[2] = true;
    };
    PcMenu_ControllerConfig(0);
    EXPECT_TRUE(checked[0] && checked[1] && checked[2]);
    ASSERT_FALSE(selected.empty());
    EXPECT_EQ(selected.front(), JUMP);
    for (int32_t s : selected)
        EXPECT_GE(s, JUMP) << "never on a direction";
    EXPECT_NE(std::find(selected.begin(), selected.end(), DEFAULTS), selected.end()) << "up from jump wraps";
    EXPECT_EQ(ButtonOf(ACTION_JUMP), 7u);
    EXPECT_EQ(ButtonOf(ACTION_SWING), BINDING_NONE);
    EXPECT_EQ(ButtonOf(ACTION_START), 11u);
    EXPECT_EQ(KeyOf(ACTION_JUMP), KEY_JUMP) << "the keyboard's bindings are not touched";
}

TEST_F(BindingTest, RestoringTheDefaultsRebuildsTheMenusWithoutWrap) {
    ToJumpAndCapture();
    Taps.push_back({SCREEN, 23, KEY_KICK});
    for (int32_t poll = 27; poll <= 39; poll += 2)
        Taps.push_back({SCREEN, poll, KEY_DOWN});  // seven rows down: the defaults entry
    Taps.push_back({SCREEN, 43, KEY_RETURN});
    Taps.push_back({SCREEN, 47, KEY_UP});
    Taps.push_back({SCREEN, 70, KEY_ESCAPE});  // once the rebuilt menus have opened
    static bool checked[3];
    checked[0] = checked[1] = checked[2] = false;
    AtPoll[42] = [] {
        EXPECT_EQ(BindingActionMenu->mSelected, DEFAULTS);
        checked[0] = true;
    };
    AtPoll[46] = [] {
        EXPECT_EQ(BindingActionMenu->mSelected, 0);
        EXPECT_EQ(BindingActionMenu->mWrap, 0);
        EXPECT_EQ(BindingValueMenu->mWrap, 0);
        EXPECT_STREQ(BindingText[JUMP], KeyName(KEY_JUMP).c_str());
        EXPECT_STREQ(BindingText[KICK], KeyName(KEY_KICK).c_str());
        checked[1] = true;
    };
    AtPoll[50] = [] {
        EXPECT_EQ(BindingActionMenu->mSelected, 0) << "up at the top no longer wraps";
        checked[2] = true;
    };
    PcMenu_ControllerConfig(1);
    EXPECT_TRUE(checked[0] && checked[1] && checked[2]);
    EXPECT_EQ(KeyOf(ACTION_JUMP), KEY_JUMP);
    EXPECT_EQ(KeyOf(ACTION_KICK), KEY_KICK);
    EXPECT_EQ(CountSound(SHELL_SOUND_ACCEPT), 2);
}
