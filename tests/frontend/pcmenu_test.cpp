// The menu keys and the menu pointer on the null input devices, polled as the menus poll: once a frame.
#include "frontend/pcmenu.h"
#include "tests/core/input/input_rig.h"
#include "tests/fixtures/game_heap.h"

namespace {
class PcMenuTest : public CInputTest {
protected:
    void SetUp() override {
        CInputTest::SetUp();
        ResetMenuState();
    }
    void TearDown() override {
        PcMenu_FreeCursor();
        ResetMenuState();
        CInputTest::TearDown();
    }
    static void ResetMenuState() {
        for (uint8_t& l : MenuKeyLatch)
            l = 0;
        MenuMouseX = MenuMouseY = MenuMouseDX = MenuMouseDY = 0;
    }
    static void Poll() { Pad_Poll(); }
    static bool Pressed(uint32_t mask, bool edge = true, bool consume = true) {
        return PcMenu_KeyPressed(mask, edge, consume);
    }
};
}  // namespace

TEST_F(PcMenuTest, ConsumedPressIsSeenOncePerPoll) {
    StartDevices();
    Key(28, true);
    Poll();
    EXPECT_TRUE(Pressed(MENUKEYS_ACCEPT));
    EXPECT_FALSE(Pressed(MENUKEYS_ACCEPT));
    EXPECT_TRUE(Pressed(MENUKEY_RETURN_ANY)) << "the unlatched Return still sees it";
    Key(28, false);
    Key(28, true);
    Poll();
    EXPECT_TRUE(Pressed(MENUKEYS_ACCEPT)) << "a new press after the next poll";
    // Held without a new press: seen held, not pressed.
    Poll();
    EXPECT_FALSE(Pressed(MENUKEY_RETURN, true, false));
    EXPECT_TRUE(Pressed(MENUKEY_RETURN, false));
}

TEST_F(PcMenuTest, ConsumingWithoutAPressStillLatches) {
    StartDevices();
    Poll();
    EXPECT_FALSE(Pressed(MENUKEY_RETURN, false, true));
    DXINPUT_SetKeyState(28, DXINPUT_HELD);  // down from here on within the same poll
    EXPECT_FALSE(Pressed(MENUKEY_RETURN, false, false)) << "latched by the consuming test before";
    EXPECT_TRUE(Pressed(MENUKEY_RETURN_ANY, false, false));
    DXINPUT_SetKeyState(28, 0);
    Key(28, true);
    Poll();
    EXPECT_TRUE(Pressed(MENUKEY_RETURN, false, false)) << "the poll cleared the latch";
}

TEST_F(PcMenuTest, JoystickButtonsFallBackAndStartNeedsABinding) {
    AttachPad(12);
    PCINPUT_SetJoyBinding(0x10, BINDING_NONE);
    PCINPUT_SetJoyBinding(0x20, BINDING_NONE);
    PCINPUT_SetJoyBinding(0x1000, BINDING_NONE);
    StartDevices();
    struct SRow {
        uint8_t mButton;
        uint32_t mMask;
        bool mSeen;
    };
    const SRow rows[] = {
        {0, MENUKEY_JOY_JUMP, true}, {1, MENUKEY_JOY_KICK, true}, {3, MENUKEY_JOY_JUMP, false},
        {11, MENUKEY_JOY_START, false}, {0, MENUKEY_JOY_START, false}, {1, MENUKEY_JOY_JUMP, false},
    };
    for (const SRow& row : rows) {
        JoyButton(row.mButton, true);
        Poll();
        EXPECT_EQ(Pressed(row.mMask, false), row.mSeen) << int(row.mButton) << " " << row.mMask;
        JoyButton(row.mButton, false);
        Poll();
    }
    PCINPUT_DefaultJoyBindings();
    JoyButton(3, true);
    Poll();
    EXPECT_TRUE(Pressed(MENUKEY_JOY_JUMP));
    JoyButton(11, true);
    Poll();
    EXPECT_TRUE(Pressed(MENUKEY_JOY_START, false));
}

TEST_F(PcMenuTest, HeldStickIsReportedOncePerDeviceRead) {
    AttachPad();
    StartDevices();
    Stick(0, -1000);
    Poll();
    EXPECT_TRUE(Pressed(MENUKEY_JOY_UP, false));
    EXPECT_FALSE(Pressed(MENUKEY_JOY_UP, false));
    EXPECT_FALSE(Pressed(MENUKEY_JOY_DOWN | MENUKEY_JOY_LEFT | MENUKEY_JOY_RIGHT, false));
}

TEST_F(PcMenuTest, PointerConvertsBetweenPixelsAndMenuSpace) {
    struct SRow {
        uint32_t mWidth, mHeight;
        int32_t mX, mY, mMenuX, mMenuY;
    };
    const SRow rows[] = {
        {640, 480, 320, 240, 256, 120}, {1024, 768, 1023, 767, 511, 239}, {800, 600, 0, 0, 0, 0},
        {800, 600, 799, 599, 511, 239},
    };
    for (const SRow& row : rows) {
        DisplayWidth = row.mWidth;
        DisplayHeight = row.mHeight;
        int32_t x = row.mX, y = row.mY;
        PcMenu_ToMenuSpace(x, y);
        EXPECT_EQ(x, row.mMenuX) << row.mWidth;
        EXPECT_EQ(y, row.mMenuY) << row.mWidth;
    }
    DisplayWidth = 1024;
    DisplayHeight = 768;
    EXPECT_EQ(PcMenu_ToPixelX(256), 512);
    EXPECT_EQ(PcMenu_ToPixelY(239), 764);
}

TEST_F(PcMenuTest, CursorIsBoundedCentredAndFollowsTheMouse) {
    StartDevices();
    CFixHeap heap(1 << 20);
    CTraceCapture capture;  // the test's folder holds no cursor picture
    PcMenu_InitCursor();
    EXPECT_NE(MenuCursorImage, nullptr);
    int32_t x = 0, y = 0;
    PCINPUT_GetMousePos(&x, &y);
    EXPECT_EQ(x, 304);
    EXPECT_EQ(y, 224);
    EXPECT_EQ(MenuMouseX, 243);
    EXPECT_EQ(MenuMouseY, 112);
    PCINPUT_SetMousePos(5000, 5000);
    PCINPUT_GetMousePos(&x, &y);
    EXPECT_EQ(x, 608);
    EXPECT_EQ(y, 448);
    PCINPUT_SetMousePos(304, 224);

    MouseMove(-64, 48);
    Poll();
    EXPECT_TRUE(PcMenu_MouseMoved());
    EXPECT_EQ(MenuMouseX, 192);  // 240 x 0.8
    EXPECT_EQ(MenuMouseY, 136);
    EXPECT_EQ(MenuMouseDX, 192 - 243);
    EXPECT_EQ(MenuMouseDY, 136 - 112);
    Poll();
    EXPECT_FALSE(PcMenu_MouseMoved());
    EXPECT_EQ(MenuMouseDX, 0);

    // The hot spot (15, 15 in 640 x 480 units) must lie strictly inside.
    EXPECT_TRUE(PcMenu_MouseInRect(190, 140, 220, 150));
    EXPECT_FALSE(PcMenu_MouseInRect(204, 140, 220, 150));
    // A click is seen once by consuming readers.
    MouseButton(0, true);
    Poll();
    EXPECT_TRUE(Pressed(MENUKEYS_ACCEPT_CLICK));
    EXPECT_FALSE(Pressed(MENUKEY_MOUSE_LEFT));
    PcMenu_FreeCursor();
    EXPECT_EQ(MenuCursorImage, nullptr);
}

TEST_F(PcMenuTest, WithoutAMouseNothingMovesOrClicks) {
    DebugFlags = DEBUG_NO_MOUSE;
    StartDevices();
    PcMenu_InitCursor();
    MouseMove(50, 50);
    MouseButton(0, true);
    Poll();
    EXPECT_FALSE(PcMenu_MouseMoved());
    EXPECT_FALSE(Pressed(MENUKEY_MOUSE_LEFT | MENUKEY_MOUSE_RIGHT, false));
    EXPECT_FALSE(PCINPUT_IsMousePresent());  // so PcMenu_DrawCursor draws nothing
}
