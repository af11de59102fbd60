// The binding tables and their defaults: arrow keys and the numeric keypad, and a joystick whose
// stick and hat give the four directions.
#include "core/config/pcinput_bindings.h"

// Holds, for each action, the key and the joystick button that drive it. The live tables start as
// copies of the constant defaults, the setters change single entries, and the two default calls
// copy a whole table back. Every get and set goes through Find, so a table must keep its
// BINDING_END entry last.
const SBindingTable DefaultKeyBindings = {{
    {ACTION_UP, 0xC8},
    {ACTION_DOWN, 0xD0},
    {ACTION_LEFT, 0xCB},
    {ACTION_RIGHT, 0xCD},
    {ACTION_JUMP, 0x50},
    {ACTION_KICK, 0x4D},
    {ACTION_PUNCH, 0x4B},
    {ACTION_WEB, 0x48},
    {ACTION_AIM, 0x47},
    {ACTION_ZIPLINE, 0x51},
    {ACTION_SWING, 0x49},
    {ACTION_START, 0x1C},
    {BINDING_END, BINDING_NONE},
}};
// The directions have entries without a button, so Find still matches them and
// PCINPUT_SetJoyBinding can give them one.
const SBindingTable DefaultJoyBindings = {{
    {ACTION_UP, BINDING_NONE},
    {ACTION_DOWN, BINDING_NONE},
    {ACTION_LEFT, BINDING_NONE},
    {ACTION_RIGHT, BINDING_NONE},
    {ACTION_JUMP, 3},
    {ACTION_KICK, 4},
    {ACTION_PUNCH, 0},
    {ACTION_WEB, 1},
    {ACTION_AIM, 6},
    {ACTION_ZIPLINE, 9},
    {ACTION_SWING, 7},
    {ACTION_START, 11},
    {BINDING_END, BINDING_NONE},
}};

SBindingTable KeyBindings = DefaultKeyBindings;
SBindingTable JoyBindings = DefaultJoyBindings;

namespace {
// Stops at BINDING_END and does not check the array's size. A mask must equal an entry's whole
// mask: 0x30, jump and kick together, gives null.
SKeyBinding* Find(SBindingTable& table, uint32_t mask) {
    for (SKeyBinding* p = table.data(); p->mMask != BINDING_END; ++p)
        if (p->mMask == mask) return p;
    return nullptr;
}
}  // namespace

void PCINPUT_GetKeyBinding(uint32_t mask, uint32_t* pCode) {
    const SKeyBinding* p = Find(KeyBindings, mask);
    *pCode = p ? p->mCode : BINDING_NONE;
}
void PCINPUT_GetJoyBinding(uint32_t mask, uint32_t* pCode) {
    const SKeyBinding* p = Find(JoyBindings, mask);
    *pCode = p ? p->mCode : BINDING_NONE;
}
void PCINPUT_SetKeyBinding(uint32_t mask, uint32_t code) {
    if (SKeyBinding* p = Find(KeyBindings, mask)) p->mCode = code;
}
void PCINPUT_SetJoyBinding(uint32_t mask, uint32_t button) {
    if (SKeyBinding* p = Find(JoyBindings, mask)) p->mCode = button;
}
void PCINPUT_DefaultKeyBindings() { KeyBindings = DefaultKeyBindings; }
void PCINPUT_DefaultJoyBindings() { JoyBindings = DefaultJoyBindings; }
