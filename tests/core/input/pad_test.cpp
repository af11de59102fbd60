// The pad records: the per-button step poll by poll, the poll over the keyboard and joystick, and the
// rumble's start and expiry on the tick.
#include "frontend/front.h"
#include "frontend/pcmenu.h"
#include "tests/core/input/input_rig.h"

namespace {
struct SButtonRow {
    const char* pPolls;  // '1' down, '0' up, 'c' the reader clears the latch (no poll)
    uint8_t held, pressed, doublePress;
    int32_t heldPolls, releasedPolls, pollsSincePress;
};

// Ten up polls first, so that the first press is not taken as the second of a pair.
const SButtonRow BUTTON_ROWS[] = {
    {"0000000000"
     "1",
     1, 1, 0, 1, 0, 0},
    {"0000000000"
     "111",
     1, 1, 0, 3, 0, 2},  // held: latched once, double press cleared
    {"0000000000"
     "1000000001",
     1, 1, 1, 1, 0, 0},  // press edges 9 polls apart
    {"0000000000"
     "10000000001",
     1, 1, 0, 1, 0, 0},  // 10 apart
    {"0000000000"
     "10000000001"
     "00",
     0, 1, 0, 0, 2, 2},  // released: the latch stays
    {"0000000000"
     "1000000001"
     "0",
     0, 1, 0, 0, 1, 1},  // the poll after the edge found it held: cleared
    {"0000000000"
     "1000000001"
     "00",
     0, 1, 0, 0, 2, 2},
    {"0000000000"
     "1c11",
     1, 0, 0, 3, 0, 2},  // consumed while held: no new latch
    {"0000000000"
     "1c0001",
     1, 1, 1, 1, 0, 0},       // released and pressed again: latched
    {"1", 1, 1, 1, 1, 0, 0},  // a cleared record counts its first press as a double
};
}  // namespace

TEST(PadButtonTest, PollSequencesAgainstTheLatchAndCounts) {
    for (const SButtonRow& row : BUTTON_ROWS) {
        SCOPED_TRACE(row.pPolls);
        SPadButton b = {};
        for (const char* p = row.pPolls; *p; ++p) {
            if (*p == 'c')
                b.mPressed = 0;
            else
                Pad_UpdateButton(b, *p == '1');
        }
        EXPECT_EQ(b.mHeld, row.held);
        EXPECT_EQ(b.mPressed, row.pressed);
        EXPECT_EQ(b.mDoublePress, row.doublePress);
        EXPECT_EQ(b.mHeldPolls, row.heldPolls);
        EXPECT_EQ(b.mReleasedPolls, row.releasedPolls);
        EXPECT_EQ(b.mPollsSincePress, row.pollsSincePress);
    }
}

class PadTest : public CInputTest {};

TEST_F(PadTest, InitCopiesTheOptionsAndPollsOnce) {
    StartDevices();
    for (int i = 0; i < 8; ++i)
        ButtonOptions[i] = int16_t(i == 0 ? -2 : 0x100 * i);
    Key(0x50, true);  // jump, down at the start
    CTraceCapture capture;
    Pad_Init();
    EXPECT_EQ(Pads[0].mButtonConfig[0], -2);  // sign-extended
    EXPECT_EQ(Pads[0].mButtonConfigExtra[3], 0x700);
    EXPECT_EQ(Pads[0].mButtonPriority[0], 3);
    EXPECT_EQ(Pads[0].mButtonPriority[3], 0);
    EXPECT_EQ(Pads[0].mButtons[3].mHeld, 1);  // the first poll ran
    EXPECT_EQ(Pads[0].mPadType, PADTYPE_DIGITAL);
    EXPECT_FALSE(capture.Saw("Control system already initialised"));
    Pad_Init();
    EXPECT_TRUE(capture.Saw("Control system already initialised"));
    for (int16_t& o : ButtonOptions)
        o = 0;
}

TEST_F(PadTest, DefaultKeysDriveTheirButtonsAndTheSecondRecords) {
    StartDevices();
    // Each action's default key, and the pad buttons it drives.
    const struct {
        uint8_t key;
        std::vector<int> buttons;
    } rows[] = {
        {0x48, {0, 17}}, {0x4B, {1, 18}}, {0x4D, {2, 19}}, {0x50, {3, 16}}, {0x47, {4}},  {0x51, {6}},
        {0x49, {7}},     {0xCB, {8}},     {0xCD, {9}},     {0xC8, {10}},    {0xD0, {11}}, {0x1C, {14}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(int(row.key));
        Key(row.key, true);
        Pad_Poll();
        for (int b = 0; b < PAD_BUTTONS; ++b) {
            const bool driven = std::find(row.buttons.begin(), row.buttons.end(), b) != row.buttons.end();
            EXPECT_EQ(Pads[0].mButtons[b].mHeld, driven ? 1 : 0) << b;
        }
        Key(row.key, false);
        Pad_Poll();
    }
    // Buttons nothing drives never latch.
    for (int b : {5, 12, 13, 15})
        EXPECT_EQ(Pads[0].mButtons[b].mPressed, 0) << b;
}

TEST_F(PadTest, PressAndReleaseInsideOneReadReachTheLatch) {
    StartDevices();
    Pad_Poll();
    Key(0x50, true);
    Key(0x50, false);
    Pad_Poll();
    EXPECT_EQ(DXINPUT_GetKeyState(0x50), DXINPUT_RELEASED);  // the state byte keeps the later event
    EXPECT_EQ(Pads[0].mButtons[3].mPressed, 1);
    EXPECT_EQ(Pads[0].mButtons[3].mHeld, 1);  // for this one poll
    Pad_Poll();
    EXPECT_EQ(Pads[0].mButtons[3].mHeld, 0);
    EXPECT_EQ(Pads[0].mButtons[3].mReleasedPolls, 1);
}

TEST_F(PadTest, FlushNeedsAReleaseBeforeTheNextLatch) {
    StartDevices();
    Key(0x1C, true);
    for (int i = 0; i < 3; ++i)
        Pad_Poll();
    EXPECT_EQ(Pads[0].mButtons[14].mPressed, 1);
    EXPECT_EQ(Pads[0].mButtons[14].mHeldPolls, 3);
    Pad_Flush(nullptr);
    Pad_Poll();
    EXPECT_EQ(Pads[0].mButtons[14].mPressed, 0);
    Key(0x1C, false);
    Pad_Poll();
    Key(0x1C, true);
    Pad_Poll();
    EXPECT_EQ(Pads[0].mButtons[14].mPressed, 1);
    Pad_ResetAll();
    EXPECT_EQ(Pads[0].mButtons[14].mPressed, 0);
    EXPECT_EQ(Pads[0].mButtons[14].mHeldPolls, 0);
}

TEST_F(PadTest, IdlePollsCountUntilInput) {
    StartDevices();
    for (int i = 0; i < 5; ++i)
        Pad_Poll();
    EXPECT_EQ(PadIdlePolls.load(), 5);
    Key(0xC8, true);
    Pad_Poll();
    EXPECT_EQ(PadIdlePolls.load(), 0);
}

// The menu's mouse is read through the hook the front end installed, once a poll after the actions; a
// moved mouse counts as input. Nothing installed, nothing is read and the poll goes on.
TEST_F(PadTest, EveryPollReadsTheMouseThroughTheInstalledHook) {
    EXPECT_EQ(PadMenuHooks.mpReadMouse, &PcMenu_ReadMouse);  // as the start-up installs it
    EXPECT_EQ(PadMenuHooks.mpKeyPressed, &PcMenu_KeyPressed);
    const SPadMenuHooks saved = PadMenuHooks;
    StartDevices();
    static int32_t Reads;
    static bool Moved;
    Reads = 0;
    Moved = false;
    PadMenuHooks.mpReadMouse = [] {
        ++Reads;
        return Moved;
    };
    for (int i = 0; i < 3; ++i)
        Pad_Poll();
    EXPECT_EQ(Reads, 3);
    EXPECT_EQ(PadIdlePolls.load(), 3);
    Moved = true;
    Pad_Poll();
    EXPECT_EQ(Reads, 4);
    EXPECT_EQ(PadIdlePolls.load(), 0);
    PadMenuHooks = {};
    Key(0xC8, true);
    Pad_Poll();
    EXPECT_EQ(Reads, 4);
    EXPECT_EQ(PadIdlePolls.load(), 0);  // the key still counts
    Key(0xC8, false);
    Pad_Poll();
    EXPECT_EQ(PadIdlePolls.load(), 1);
    PadMenuHooks = saved;
}

TEST_F(PadTest, RumbleStartsAtOnceAndStopsAfterItsExpiry) {
    AttachPad();
    StartDevices();
    TickCount = 1000;
    Pad_Rumble(0, 60, 1, 0);
    EXPECT_EQ(RumbleExpiry[0], 1070u);
    EXPECT_EQ(PadVibration.mStrength, 7);  // 1 * 5 + 2
    EXPECT_EQ(PadVibration.mFrequency, 59);
    EXPECT_EQ(ForceLog(), (std::vector<std::string>{"create sine 2000 5000000", "download", "start 1"}));
    TickCount = 1070;
    Pad_Poll();
    EXPECT_EQ(ForceLog().size(), 3u);  // not yet: the expiry is strict
    TickCount = 1071;
    Pad_Poll();
    EXPECT_EQ(ForceLog().back(), "stop");
    EXPECT_EQ(RumbleExpiry[0], 0u);

    // A second rumble changes the effect it has, and a stop request ends it at the next poll.
    ForceLog().clear();
    Pad_Rumble(0, 600, 2, 0);
    EXPECT_EQ(ForceLog(), (std::vector<std::string>{"set sine 2000 5000000", "download", "start 1"}));
    Pad_StopRumble(0, 1);
    EXPECT_EQ(RumbleExpiry[0], 1u);
    TickCount = 1072;
    Pad_Poll();
    EXPECT_EQ(ForceLog().back(), "stop");
    EXPECT_EQ(RumbleExpiry[0], 0u);
}

TEST_F(PadTest, RumbleWithoutAJoystickOnlySetsTheExpiry) {
    StartDevices();
    TickCount = 50;
    Pad_Rumble(0, 10, 3, 0);
    Pad_Rumble(1, 10, 3, 0);  // pad 1 has no ready port
    EXPECT_EQ(RumbleExpiry[0], 70u);
    EXPECT_EQ(RumbleExpiry[1], 70u);
    TickCount = 71;
    Pad_Poll();
    EXPECT_EQ(RumbleExpiry[0], 0u);
    EXPECT_EQ(RumbleExpiry[1], 0u);
    Pad_StopAllRumble();
    EXPECT_EQ(RumbleExpiry[0], 1u);
    EXPECT_TRUE(ForceLog().empty());
    EXPECT_EQ(Pad_GetActuator(0, 0), 0);
}

TEST_F(PadTest, ForceSwitchedOffPlaysNothing) {
    AttachPad();
    DebugFlags = DEBUG_NO_FORCE;
    StartDevices();
    Pad_Rumble(0, 10, 3, 0);
    EXPECT_TRUE(ForceLog().empty());
}

TEST(PadPortTest, PortsMapToTheirRecordBySixesAndEndAfterTheFourth) {
    struct SRow {
        int32_t port;
        const SPCPadPort* pRecord;
    };
    const SRow rows[] = {
        {0, &PCPadPorts[0]}, {5, &PCPadPorts[0]}, {6, &PCPadPorts[1]}, {8, &PCPadPorts[1]},
        {23, &PCPadPorts[3]}, {24, nullptr},      {-1, nullptr},
    };
    for (const SRow& row : rows)
        EXPECT_EQ(PCPAD_GetPortInfo(row.port), row.pRecord) << row.port;
}
