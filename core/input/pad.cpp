// The console pad records filled from the PC input layer once a poll, their vibration by tick expiry, and
// the PC port records the vibration goes through.
#include "core/input/pad.h"

#include <cstring>

#include "D3d/dxinput.h"
#include "core/input/pcinput.h"
#include "core/system/pctimer.h"
#include "core/system/sys.h"

// Turns the action bits of the PC input layer into button records for one pad and runs its
// vibration by tick count. Pad_Init copies the options and makes the first poll; from then on each
// Pad_Poll reads the actions, updates every button and stops vibration that has run out. Vibration
// requests pass through the port records to a single force effect, which both vibration pads
// share.
SPad Pads[NUMPADS];
int16_t ButtonOptions[8] = {};
std::atomic<int32_t> PadIdlePolls{0};
uint8_t PadInitialised = 0;
uint32_t RumbleExpiry[PAD_VIBRATION_PADS] = {};
// Port n belongs to port record n / 6; pads 2 and 3 do not exist.
const int32_t PadPortTable[4][2] = {{1, 2}, {7, 8}, {13, 14}, {19, 20}};
SPadVibration PadVibration = {};
SPCPadPort PCPadPorts[4] = {};
SPadMenuHooks PadMenuHooks = {};

namespace {
const int32_t PortReady = 1;

// The action bit driving each pad button; 0 for the buttons nothing drives.
constexpr uint32_t BUTTON_ACTIONS[PAD_BUTTONS] = {
    ACTION_WEB,  ACTION_PUNCH, ACTION_KICK,  ACTION_JUMP, ACTION_AIM, 0, ACTION_ZIPLINE, ACTION_SWING,
    ACTION_LEFT, ACTION_RIGHT, ACTION_UP,    ACTION_DOWN, 0,          0, ACTION_START,   0,
    ACTION_JUMP, ACTION_WEB,   ACTION_PUNCH, ACTION_KICK,
};

SPad& PadOf(SPad* pPad) { return pPad ? *pPad : Pads[0]; }

// Pad 1 passes this check though Pads has no record for it, so use it to guard RumbleExpiry and
// PadPortTable, not Pads.
bool VibrationPad(int32_t pad) { return pad >= 0 && pad < PAD_VIBRATION_PADS; }
}  // namespace

void Pad_Init() {
    if (PadInitialised) Sys_Assert("Control system already initialised");
    SPad& pad = Pads[0];
    for (int i = 0; i < 4; ++i) {
        pad.mButtonConfig[i] = ButtonOptions[i];
        pad.mButtonConfigExtra[i] = ButtonOptions[4 + i];
        pad.mButtonPriority[i] = static_cast<uint8_t>(3 - i);
    }
    std::memset(pad.mButtons, 0, sizeof pad.mButtons);
    pad.mStickX = pad.mStickY = 0;
    PadIdlePolls = 0;
    PadInitialised = 1;
    Pad_Poll();
}

void Pad_ResetAll() { Pad_Reset(nullptr); }

// Clearing mHeld makes a button that is still down count as a new press at the next poll.
// Pad_Flush keeps mHeld, so there it must be released first.
void Pad_Reset(SPad* pPad) {
    SPad& pad = PadOf(pPad);
    std::memset(pad.mButtons, 0, sizeof pad.mButtons);
    pad.mStickX = pad.mStickY = 0;
}

void Pad_Flush(SPad* pPad) {
    for (SPadButton& b : PadOf(pPad).mButtons) {
        b.mPressed = 0;
        b.mDoublePress = 0;
    }
}

void Pad_SetButtonConfig(SPad* pPad, int32_t a, int32_t b, int32_t c, int32_t d) {
    SPad& pad = PadOf(pPad);
    pad.mButtonConfig[0] = a;
    pad.mButtonConfig[1] = b;
    pad.mButtonConfig[2] = c;
    pad.mButtonConfig[3] = d;
}

void Pad_SetButtonOrder(SPad* pPad, uint8_t p0, uint8_t p1, uint8_t p2, uint8_t p3, int32_t e, int32_t f, int32_t g,
                        int32_t h) {
    SPad& pad = PadOf(pPad);
    const uint8_t priority[4] = {p0, p1, p2, p3};
    const int32_t extra[4] = {e, f, g, h};
    for (int i = 0; i < 4; ++i) {
        pad.mButtonPriority[i] = priority[i];
        pad.mButtonConfigExtra[i] = extra[i];
    }
}

// Only pad 0 has a record; the actuators are never written, so they read 0.
uint16_t Pad_GetActuator(int32_t pad, int32_t index) {
    if (pad < 0 || pad >= NUMPADS || index < 0 || index > 1) return 0;
    return Pads[pad].mActuator[index];
}

void Pad_Rumble(int32_t pad, uint16_t duration, uint8_t level, int32_t) {
    if (!VibrationPad(pad)) return;
    // With TickCount at 1000 and a duration of 30 the expiry is 1040, and the first poll at tick
    // 1041 or later stops the force.
    RumbleExpiry[pad] = TickCount.load() + duration + PAD_RUMBLE_EXTRA_TICKS;
    Pad_StartRumble(pad, (level * 5 + 2) & 0xFF, PAD_RUMBLE_FREQUENCY, 0);
}

int32_t Pad_StartRumble(int32_t pad, int32_t strength, int32_t frequency, int32_t extra) {
    if (!VibrationPad(pad)) return 0;
    for (int32_t port : PadPortTable[pad]) {
        const SPCPadPort* pInfo = PCPAD_GetPortInfo(port);
        // Ports 1 and 2 share record 0, so pad 0 starts on port 1 once PCPAD_Init has run. The
        // break keeps a second ready port from starting the force again.
        if (!pInfo || !pInfo->mpReady || *pInfo->mpReady == 0) continue;
        PadVibration = {1, 1, static_cast<uint8_t>(strength), static_cast<uint8_t>(frequency),
                        static_cast<uint8_t>(extra)};
        PCPAD_StartForce(port, &PadVibration);
        break;
    }
    return 0;
}

void Pad_StopRumble(int32_t pad, int32_t) {
    // Writing 0 would mean nothing is pending and leave the force running; 1 is a tick already
    // past, so Pad_UpdateRumble stops it.
    if (VibrationPad(pad)) RumbleExpiry[pad] = 1;
}

void Pad_StopAllRumble() {
    for (const auto& ports : {PadPortTable[0], PadPortTable[1]})
        for (int i = 0; i < 2; ++i)
            PCPAD_StopForce(ports[i]);
    for (uint32_t& expiry : RumbleExpiry)
        expiry = 1;
}

void Pad_UpdateRumble() {
    const uint32_t now = TickCount.load();
    for (int32_t pad = 0; pad < PAD_VIBRATION_PADS; ++pad) {
        if (RumbleExpiry[pad] == 0 || RumbleExpiry[pad] >= now) continue;
        PCPAD_StopForce(PadPortTable[pad][0]);
        PCPAD_StopForce(PadPortTable[pad][1]);
        RumbleExpiry[pad] = 0;
    }
}

void Pad_UpdateButton(SPadButton& b, bool down) {
    // Counted before the test, so a press 9 polls after the last one is a double press and one 10
    // polls after is not.
    ++b.mPollsSincePress;
    if (b.mHeld) {
        // Lasts for one poll only, unlike mPressed, which is not cleared here and waits for its
        // reader.
        b.mDoublePress = 0;
    } else if (down) {
        b.mPressed = 1;
        b.mDoublePress = b.mPollsSincePress < PAD_DOUBLE_PRESS_POLLS ? 1 : 0;
        b.mPollsSincePress = 0;
    }
    b.mHeld = down ? 1 : 0;
    if (down) {
        PadIdlePolls = 0;
        b.mReleasedPolls = 0;
        ++b.mHeldPolls;
    } else {
        b.mHeldPolls = 0;
        ++b.mReleasedPolls;
    }
}

int32_t Pad_Poll() {
    // Raised first, then zeroed by a held button or a mouse move, so 0 means there was input in
    // this poll.
    ++PadIdlePolls;
    uint32_t held = 0;
    PCINPUT_ReadActions(&held);
    if (PadMenuHooks.mpReadMouse && PadMenuHooks.mpReadMouse()) PadIdlePolls = 0;
    SPad& pad = Pads[0];
    pad.mPadType = PADTYPE_DIGITAL;
    // One action may drive two buttons, as ACTION_JUMP does 3 and 16. A mask of 0 never reads as
    // down, so those buttons just count released polls.
    for (int i = 0; i < PAD_BUTTONS; ++i)
        Pad_UpdateButton(pad.mButtons[i], (held & BUTTON_ACTIONS[i]) != 0);
    Pad_UpdateRumble();
    return 0;
}

void PCPAD_Init() {
    PCPadPorts[0] = {&PortReady};
    PCINPUT_InitDevices();
}

void PCPAD_Shutdown() { DXINPUT_Release(); }

SPCPadPort* PCPAD_GetPortInfo(int32_t port) {
    // Ports 7 and 8 give record 1, 19 and 20 give record 3. Division rounds toward zero, so -3
    // would also give record 0; hence the separate test for a negative port.
    const int32_t record = port / 6;
    return port >= 0 && record < 4 ? &PCPadPorts[record] : nullptr;
}

int32_t PCPAD_StartForce(int32_t, const SPadVibration*) {
    // The port and the requested strength are not used: each start has the same magnitude and
    // period, and nothing starts if the effect can't be created.
    if (PCINPUT_CreateForce(PAD_FORCE_MAGNITUDE, PAD_FORCE_PERIOD)) PCINPUT_StartForce();
    return 0;
}

int32_t PCPAD_StopForce(int32_t) {
    // The port is ignored here too, so a stop for either pad ends the one shared force.
    PCINPUT_StopForce();
    return 0;
}
