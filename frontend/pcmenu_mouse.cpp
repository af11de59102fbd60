// The menus' mouse pointer in the 512 x 240 menu space, its cursor picture, hit tests and the frame pump.
#include "D3d/dxinit.h"
#include "core/input/pcinput.h"
#include "core/system/winshell.h"
#include "frontend/menu.h"
#include "frontend/pcmenu.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "render/image.h"
#include "render/text.h"

SlicedImageBMP* MenuCursorImage = nullptr;
int32_t MenuMouseX = 0, MenuMouseY = 0;
int32_t MenuMouseDX = 0, MenuMouseDY = 0;
void (*PcMenuReadObserver)() = nullptr;

namespace {
constexpr uint32_t CURSOR_IMAGE_FLAGS = 0x21;
constexpr int32_t CURSOR_HOTSPOT = 15;  // 640 x 480 units
constexpr uint32_t PUMP_SLEEP_MS = 10;

void StorePointer() {
    int32_t x = 0, y = 0;
    PCINPUT_GetMousePos(&x, &y);
    PcMenu_ToMenuSpace(x, y);
    MenuMouseX = x;
    MenuMouseY = y;
}
}  // namespace

void PcMenu_ToMenuSpace(int32_t& x, int32_t& y) {
    if (DisplayWidth == 0 || DisplayHeight == 0) return;
    x = int32_t(float(x) * 512.0f / float(DisplayWidth));
    y = int32_t(float(y) * 240.0f / float(DisplayHeight));
}

int32_t PcMenu_ToPixelX(int32_t x) { return int32_t(double(x) / 512.0 * double(DisplayWidth)); }
int32_t PcMenu_ToPixelY(int32_t y) { return int32_t(double(y) / 240.0 * double(DisplayHeight)); }

void PcMenu_InitCursor() {
    if (!MenuCursorImage) {
        MenuCursorImage = new SlicedImageBMP(MENU_CURSOR_FILE, 0, 0, 0, CURSOR_IMAGE_FLAGS);
        PCINPUT_SetMouseOffset(CURSOR_HOTSPOT, CURSOR_HOTSPOT);
        const int32_t w = int32_t(DisplayWidth) - MENU_CURSOR_MARGIN, h = int32_t(DisplayHeight) - MENU_CURSOR_MARGIN;
        PCINPUT_SetMouseBounds(0, 0, w, h);
        PCINPUT_SetMousePos(w / 2, h / 2);
    }
    StorePointer();
}

void PcMenu_FreeCursor() {
    delete MenuCursorImage;
    MenuCursorImage = nullptr;
}

bool PcMenu_ReadMouse() {
    if (PcMenuReadObserver) PcMenuReadObserver();
    for (uint8_t& latch : MenuKeyLatch)
        latch = 0;
    if (!PCINPUT_UpdateMouse()) {
        MenuMouseDX = MenuMouseDY = 0;
        return false;
    }
    const int32_t oldX = MenuMouseX, oldY = MenuMouseY;
    StorePointer();
    MenuMouseDX = MenuMouseX - oldX;
    MenuMouseDY = MenuMouseY - oldY;
    return true;
}

bool PcMenu_MouseMoved() { return MenuMouseDX != 0 || MenuMouseDY != 0; }

bool PcMenu_MouseInRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    return PCINPUT_MouseInRect(PcMenu_ToPixelX(x0), PcMenu_ToPixelY(y0), PcMenu_ToPixelX(x1), PcMenu_ToPixelY(y1)) != 0;
}

bool PcMenu_MouseOverText(const char* pText, int32_t x, int32_t y, int32_t justification) {
    const int32_t w = Text_GetWidth(pText), h = Text_GetHeight(pText);
    int32_t left = x;
    if (justification == 0) left = x - (w >> 1);
    if (justification == 2) left = x - w;
    return PcMenu_MouseInRect(left, y - h, left + w, y);
}

bool PcMenu_ClickedSelected(const CMenu& menu) {
    if (menu.mSelected >= menu.mNumEntries || !PcMenu_KeyPressed(MENUKEY_MOUSE_LEFT, true, false)) return false;
    const char* pText = menu.mEntries[menu.mSelected].mpText;
    int32_t x = 0, y = 0;
    menu.GetEntryPosition(pText, &x, &y);
    if (!PcMenu_MouseOverText(pText, x, y, menu.mJustify)) return false;
    PcMenu_KeyPressed(MENUKEY_MOUSE_LEFT, true, true);
    return true;
}

void PcMenu_DrawCursor() {
    if (MenuCursorImage && PCINPUT_IsMousePresent()) MenuCursorImage->Draw(MenuMouseX, MenuMouseY, 0, 0.0f);
}

void PcMenu_Pump() {
    Win_PumpMessages();
    Plat_Timer().SleepMs(PUMP_SLEEP_MS);
}
