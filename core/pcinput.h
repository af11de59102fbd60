// Input bindings of the PC keyboard, joystick and mouse.
#pragma once

#include <cstdint>

constexpr uint32_t BINDING_NONE = 0x4000;  // no key bound

void PCINPUT_SetKeyBinding(uint32_t mask, uint32_t code);
void PCINPUT_SetJoyBinding(uint32_t mask, uint32_t button);
void PCINPUT_GetKeyBinding(uint32_t mask, uint32_t* pCode);
void PCINPUT_GetJoyBinding(uint32_t mask, uint32_t* pCode);
void PCINPUT_SetMouseBounds(int32_t left, int32_t top, int32_t right, int32_t bottom);
void PCINPUT_SetMousePos(int32_t x, int32_t y);
