// The two binding tables of the PC input layer: which keyboard key and which joystick button drive
// each of the game's actions. Kept with the configuration, which stores them, under the input layer
// that reads them at every pad poll. Main thread only.
#pragma once

#include <array>
#include <cstdint>

constexpr uint32_t BINDING_NONE = 0x4000;  // the action has no key or button
constexpr uint32_t BINDING_END = 0x8000;   // the mask of the entry that ends a table

// Action masks; the eleven from up to swing (1 << 0 to 1 << 10) are the ones the player can bind.
enum : uint32_t {
    ACTION_UP = 0x1,
    ACTION_DOWN = 0x2,
    ACTION_LEFT = 0x4,
    ACTION_RIGHT = 0x8,
    ACTION_JUMP = 0x10,
    ACTION_KICK = 0x20,
    ACTION_PUNCH = 0x40,
    ACTION_WEB = 0x80,
    ACTION_AIM = 0x100,
    ACTION_ZIPLINE = 0x200,
    ACTION_SWING = 0x400,
    ACTION_START = 0x1000,
};

struct SKeyBinding {
    uint32_t mMask;
    uint32_t mCode;
};

constexpr int NUM_BINDINGS = 12;                                  // the actions, without the end entry
using SBindingTable = std::array<SKeyBinding, NUM_BINDINGS + 1>;  // ends with BINDING_END
extern SBindingTable KeyBindings;                                 // DirectInput key codes
extern SBindingTable JoyBindings;                                 // joystick buttons 0 to 31
extern const SBindingTable DefaultKeyBindings;
extern const SBindingTable DefaultJoyBindings;

// BINDING_NONE for a mask that is not in the table.
void PCINPUT_GetKeyBinding(uint32_t mask, uint32_t* pCode);
void PCINPUT_GetJoyBinding(uint32_t mask, uint32_t* pCode);
// A mask that is not in the table changes nothing.
void PCINPUT_SetKeyBinding(uint32_t mask, uint32_t code);
void PCINPUT_SetJoyBinding(uint32_t mask, uint32_t button);
void PCINPUT_DefaultKeyBindings();
void PCINPUT_DefaultJoyBindings();
