// The menus' input: a mask of menu keys tested at once (latched sources are seen once per pad poll),
// the mouse pointer in the 512 x 240 menu space with its cursor picture, and the menu frame's pump.
#pragma once

#include <cstdint>

class SlicedImageBMP;
class CMenu;

enum : uint32_t {
    MENUKEY_UP = 0x1,
    MENUKEY_DOWN = 0x2,
    MENUKEY_LEFT = 0x4,
    MENUKEY_RIGHT = 0x8,
    MENUKEY_RETURN = 0x10,  // latched
    MENUKEY_ESCAPE = 0x20,  // latched
    MENUKEY_PAUSE_ESCAPE = 0x40,
    MENUKEY_MOUSE_LEFT = 0x100,   // latched
    MENUKEY_MOUSE_RIGHT = 0x200,  // latched
    MENUKEY_JOY_UP = 0x1000,
    MENUKEY_JOY_DOWN = 0x2000,
    MENUKEY_JOY_LEFT = 0x4000,
    MENUKEY_JOY_RIGHT = 0x8000,
    MENUKEY_JOY_JUMP = 0x10000,   // latched; button 0 when jump has no button
    MENUKEY_JOY_KICK = 0x20000,   // latched; button 1 when kick has no button
    MENUKEY_JOY_START = 0x40000,  // latched; nothing when start has no button
    MENUKEY_PLUS = 0x100000,
    MENUKEY_MINUS = 0x200000,
    MENUKEY_RETURN_ANY = 0x1000000,
    MENUKEY_ESCAPE_ANY = 0x2000000,
    MENUKEY_SPACE = 0x4000000,

    MENUKEYS_ACCEPT = 0x10010,
    MENUKEYS_ACCEPT_CLICK = 0x10110,
    MENUKEYS_BACK = 0x20220,
};

constexpr int32_t MENUKEY_LATCHES = 7;  // Return, Escape, both mouse buttons, the three joystick buttons
constexpr int32_t MENUKEY_LATCH_MOUSE_LEFT = 2;
constexpr const char* MENU_CURSOR_FILE = "qrl\\cursor.bmp";
constexpr int32_t MENU_CURSOR_MARGIN = 32;  // pixels kept free right and below for the picture

// Main thread only.
extern SlicedImageBMP* MenuCursorImage;
extern int32_t MenuMouseX, MenuMouseY;    // the picture's top-left corner
extern int32_t MenuMouseDX, MenuMouseDY;  // movement seen by the last read; 0 after a read without
extern uint8_t MenuKeyLatch[MENUKEY_LATCHES];
// Called at the start of every PcMenu_ReadMouse while set (tests watch the pad polls with it).
extern void (*PcMenuReadObserver)();

void PcMenu_InitCursor();
void PcMenu_FreeCursor();
// True when a source of the mask is down, or with pressedEdge was pressed since the previous device read.
// With consume the latched sources tested are latched until the next pad poll, down or not.
bool PcMenu_KeyPressed(uint32_t mask, bool pressedEdge, bool consume);
void PcMenu_DrawCursor();
bool PcMenu_ReadMouse();
bool PcMenu_MouseMoved();
bool PcMenu_MouseInRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
bool PcMenu_MouseOverText(const char* pText, int32_t x, int32_t y, int32_t justification);
// True, the click consumed, when the left button was pressed over the text of the menu's selected entry.
bool PcMenu_ClickedSelected(const CMenu& menu);
void PcMenu_ToMenuSpace(int32_t& x, int32_t& y);
int32_t PcMenu_ToPixelX(int32_t x);
int32_t PcMenu_ToPixelY(int32_t y);
// 1 when the mouse worked the scroll bar, 2 when hovering changed the selection, else 0.
int32_t PcMenu_HandleScrollBar(CMenu& menu);
void PcMenu_Pump();
