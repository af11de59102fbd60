// Console pad layer over the PC input devices: one pad record whose twenty buttons count presses, holds
// and releases poll by poll, vibration by tick expiry, and the PC port records under it. Main thread only,
// but for PadIdlePolls (read by the timer thread once a tick).
#pragma once

#include <atomic>
#include <cstdint>

constexpr int32_t NUMPADS = 1;
constexpr int32_t PAD_BUTTONS = 20;
constexpr int32_t PAD_VIBRATION_PADS = 2;  // vibration state exists for two pads
constexpr int32_t PAD_DOUBLE_PRESS_POLLS = 10;
constexpr int32_t PADTYPE_DIGITAL = 0x41;
constexpr int32_t PADTYPE_ANALOGUE = 0x73;
constexpr int32_t PAD_RUMBLE_FREQUENCY = 59;
constexpr int32_t PAD_RUMBLE_EXTRA_TICKS = 10;
constexpr int32_t PAD_FORCE_MAGNITUDE = 2000;  // of 10000
constexpr float PAD_FORCE_PERIOD = 5.0f;       // seconds

struct SPadButton {
    uint8_t mHeld;
    uint8_t mPressed;  // latch: set by a press edge, cleared by the reader that acts on it
    uint8_t mDoublePress;
    int32_t mHeldPolls;
    int32_t mReleasedPolls;
    int32_t mPollsSincePress;
};

struct SPad {
    SPadButton mButtons[PAD_BUTTONS];
    int32_t mButtonConfig[4];
    int32_t mButtonConfigExtra[4];
    uint8_t mButtonPriority[4];
    int8_t mStickX, mStickY;  // read only while mPadType is PADTYPE_ANALOGUE
    int32_t mPadType;
    uint16_t mActuator[2];
};

struct SPadVibration {
    uint8_t mOn, mMode, mStrength, mFrequency, mExtra;
};

struct SPCPadPort {
    const int32_t* mpReady;  // null or pointing at 0: the port is skipped
};

extern SPad Pads[NUMPADS];
extern std::atomic<int32_t> PadIdlePolls;  // polls since the latest input; the timer thread reads it
extern uint8_t PadInitialised;
extern uint32_t RumbleExpiry[PAD_VIBRATION_PADS];  // ticks; 0 none pending, 1 stop at the next poll
extern const int32_t PadPortTable[4][2];
extern SPadVibration PadVibration;
extern SPCPadPort PCPadPorts[4];
// The eight live button options (four button masks, four further assignments) that Pad_Init copies;
// the front end sets them.
extern int16_t ButtonOptions[8];

// The menus' input, which the front end installs (Front_Install): the mouse read every poll makes after
// the actions (true when the mouse moved, which counts as input), and the menu-key query the movie player
// skips by. Nothing installed: no mouse is read and no menu key reads as pressed.
struct SPadMenuHooks {
    bool (*mpReadMouse)();
    bool (*mpKeyPressed)(uint32_t mask, bool pressedEdge, bool consume);
};
extern SPadMenuHooks PadMenuHooks;

void Pad_Init();  // also polls the pads once
void Pad_ResetAll();
void Pad_Reset(SPad* pPad);  // null: pad 0
void Pad_Flush(SPad* pPad);  // null: pad 0
void Pad_SetButtonConfig(SPad* pPad, int32_t a, int32_t b, int32_t c, int32_t d);
void Pad_SetButtonOrder(SPad* pPad, uint8_t p0, uint8_t p1, uint8_t p2, uint8_t p3, int32_t e, int32_t f, int32_t g,
                        int32_t h);
uint16_t Pad_GetActuator(int32_t pad, int32_t index);
void Pad_Rumble(int32_t pad, uint16_t duration, uint8_t level, int32_t ignored);
int32_t Pad_StartRumble(int32_t pad, int32_t strength, int32_t frequency, int32_t extra);
void Pad_StopRumble(int32_t pad, int32_t actuator);
void Pad_StopAllRumble();
void Pad_UpdateRumble();
void Pad_UpdateButton(SPadButton& button, bool down);
int32_t Pad_Poll();

void PCPAD_Init();
void PCPAD_Shutdown();
SPCPadPort* PCPAD_GetPortInfo(int32_t port);
int32_t PCPAD_StartForce(int32_t port, const SPadVibration* pRequest);
int32_t PCPAD_StopForce(int32_t port);
