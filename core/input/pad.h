// Console pad layer over the PC input devices.
#pragma once

#include <cstdint>

void Pad_Init();  // also polls the pads once
void Pad_Poll();
void Pad_ResetAll();
void Pad_StopRumble(int32_t pad, int32_t actuator);
void PCPAD_Init();
void PCPAD_Shutdown();

constexpr int32_t NUMPADS = 1;
constexpr int32_t PAD_BUTTONS = 20;

struct SPadButton {
    uint8_t mHeld;
    uint8_t mPressed;  // press latch: cleared by the reader that acts on it
    uint8_t mDoublePress;
    int32_t mHeldPolls;
    int32_t mReleasedPolls;
    int32_t mPollsSincePress;
};

struct SPad {
    SPadButton mButtons[PAD_BUTTONS];
    int32_t mButtonConfig[4];  // console button masks from the options; the text printer reads them
    int32_t mButtonConfigExtra[4];
    uint8_t mButtonPriority[4];
    int8_t mStickX, mStickY;
    int32_t mPadType;  // 0x41 digital, 0x73 analogue
    uint16_t mActuator[2];
};

extern SPad Pads[NUMPADS];
