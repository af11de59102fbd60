// The menu keys: one query over keyboard, mouse buttons and joystick, with latches that let only the
// first consuming reader of a poll see a press.
#include "core/config/pcinput_bindings.h"
#include "core/input/pcinput.h"
#include "frontend/pcmenu.h"

uint8_t MenuKeyLatch[MENUKEY_LATCHES] = {};

namespace {
enum { LATCH_RETURN, LATCH_ESCAPE, LATCH_MOUSE_LEFT, LATCH_MOUSE_RIGHT, LATCH_JUMP, LATCH_KICK, LATCH_START };
constexpr uint32_t KEY_UP = 200, KEY_DOWN = 208, KEY_LEFT = 203, KEY_RIGHT = 205;
constexpr uint32_t KEY_RETURN = 28, KEY_ESCAPE = 1, KEY_SPACE = 57;
constexpr uint32_t KEY_EQUALS = 13, KEY_PAD_PLUS = 78, KEY_MINUS = 12, KEY_PAD_MINUS = 74;
constexpr uint32_t ACTION_BIT_JUMP = 0x10, ACTION_BIT_KICK = 0x20, ACTION_BIT_START = 0x1000;

// The joystick button bound to an action, the fallback when it has none (BINDING_NONE: nothing).
uint32_t JoyButtonOf(uint32_t action, uint32_t fallback) {
    uint32_t button = BINDING_NONE;
    PCINPUT_GetJoyBinding(action, &button);
    return button == BINDING_NONE ? fallback : button;
}

struct SQuery {
    uint32_t mMask;
    bool mEdge, mConsume;
    bool mResult = false;

    void Key(uint32_t bit, uint32_t code) {
        if (mMask & bit) mResult |= PCINPUT_GetKey(code, mEdge) != 0;
    }
    template <typename FRead>
    void Latched(uint32_t bit, int32_t latch, FRead read) {
        if (!(mMask & bit) || MenuKeyLatch[latch]) return;
        mResult |= read() != 0;
        if (mConsume) MenuKeyLatch[latch] = 1;
    }
    void Joy(uint32_t bit, uint32_t direction) {
        if (!(mMask & bit) || !(PCINPUT_GetJoyDirections() & direction)) return;
        mResult = true;
        if (mConsume) PCINPUT_ClearJoyDirection();
    }
    void JoyButton(uint32_t bit, int32_t latch, uint32_t button) {
        Latched(bit, latch, [&] { return button == BINDING_NONE ? 0 : PCINPUT_GetJoyButton(button, mEdge); });
    }
};
}  // namespace
static_assert(LATCH_MOUSE_LEFT == MENUKEY_LATCH_MOUSE_LEFT);

bool PcMenu_KeyPressed(uint32_t mask, bool pressedEdge, bool consume) {
    SQuery q{mask, pressedEdge, consume};
    q.Key(MENUKEY_UP, KEY_UP);
    q.Key(MENUKEY_DOWN, KEY_DOWN);
    q.Key(MENUKEY_LEFT, KEY_LEFT);
    q.Key(MENUKEY_RIGHT, KEY_RIGHT);
    q.Latched(MENUKEY_RETURN, LATCH_RETURN, [&] { return PCINPUT_GetKey(KEY_RETURN, pressedEdge); });
    q.Latched(MENUKEY_ESCAPE, LATCH_ESCAPE, [&] { return PCINPUT_GetKey(KEY_ESCAPE, pressedEdge); });
    q.Key(MENUKEY_PAUSE_ESCAPE, KEY_ESCAPE);
    q.Latched(MENUKEY_MOUSE_LEFT, LATCH_MOUSE_LEFT, [&] { return PCINPUT_GetMouseButton(0, pressedEdge); });
    q.Latched(MENUKEY_MOUSE_RIGHT, LATCH_MOUSE_RIGHT, [&] { return PCINPUT_GetMouseButton(1, pressedEdge); });
    q.Joy(MENUKEY_JOY_UP, 1);
    q.Joy(MENUKEY_JOY_DOWN, 2);
    q.Joy(MENUKEY_JOY_LEFT, 4);
    q.Joy(MENUKEY_JOY_RIGHT, 8);
    if (mask & MENUKEY_JOY_JUMP) q.JoyButton(MENUKEY_JOY_JUMP, LATCH_JUMP, JoyButtonOf(ACTION_BIT_JUMP, 0));
    if (mask & MENUKEY_JOY_KICK) q.JoyButton(MENUKEY_JOY_KICK, LATCH_KICK, JoyButtonOf(ACTION_BIT_KICK, 1));
    if (mask & MENUKEY_JOY_START)
        q.JoyButton(MENUKEY_JOY_START, LATCH_START, JoyButtonOf(ACTION_BIT_START, BINDING_NONE));
    q.Key(MENUKEY_PLUS, KEY_EQUALS);
    q.Key(MENUKEY_PLUS, KEY_PAD_PLUS);
    q.Key(MENUKEY_MINUS, KEY_MINUS);
    q.Key(MENUKEY_MINUS, KEY_PAD_MINUS);
    q.Key(MENUKEY_RETURN_ANY, KEY_RETURN);
    q.Key(MENUKEY_ESCAPE_ANY, KEY_ESCAPE);
    q.Key(MENUKEY_SPACE, KEY_SPACE);
    return q.mResult;
}
