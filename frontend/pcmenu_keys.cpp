// The menu keys as the movie player asks for them: Return, Escape and Space from the keyboard's state.
#include "D3d/dxinput.h"
#include "frontend/front.h"

namespace {
struct SMenuKey {
    uint32_t mMask;
    uint32_t mCode;  // keyboard scan code
};
constexpr SMenuKey MENU_KEYS[] = {{PCMENU_KEY_RETURN, 0x1C}, {PCMENU_KEY_ESCAPE, 0x01}, {PCMENU_KEY_SPACE, 0x39}};
}  // namespace

bool PcMenu_KeyPressed(uint32_t mask, int32_t pressed, int32_t) {
    for (const SMenuKey& key : MENU_KEYS) {
        if (!(mask & key.mMask)) continue;
        const uint8_t state = DXINPUT_GetKeyState(key.mCode);
        if (pressed ? state == DXINPUT_PRESSED : state != 0 && state != DXINPUT_RELEASED) return true;
    }
    return false;
}
