// Placeholders for core services that are not built yet: each records its call and gives a neutral
// result, so the spine runs end to end. Every one is deleted by the work that builds its service.
#include <atomic>

#include "core/ambient.h"
#include "core/dcsfx.h"
#include "core/movie.h"
#include "core/pad.h"
#include "core/pcinput.h"
#include "core/pctimer.h"
#include "core/speech.h"
#include "core/stublog.h"

// Pads (console pad layer and PC port records).
void Pad_Init() { Stub_Record("Pad_Init"); }
void Pad_Poll() { Stub_Record("Pad_Poll"); }
void Pad_ResetAll() { Stub_Record("Pad_ResetAll"); }
void Pad_StopRumble(int32_t, int32_t) { Stub_Record("Pad_StopRumble"); }
void PCPAD_Init() { Stub_Record("PCPAD_Init"); }
void PCPAD_Shutdown() { Stub_Record("PCPAD_Shutdown"); }

// Input bindings: kept so that the configuration file round-trips until the input layer exists.
static uint32_t KeyBindings[11] = {0x4000, 0x4000, 0x4000, 0x4000, 0x4000, 0x4000,
                                   0x4000, 0x4000, 0x4000, 0x4000, 0x4000};
static uint32_t JoyBindings[11] = {0x4000, 0x4000, 0x4000, 0x4000, 0x4000, 0x4000,
                                   0x4000, 0x4000, 0x4000, 0x4000, 0x4000};
static int MaskIndex(uint32_t mask) {
    for (int i = 0; i < 11; ++i)
        if (mask == (1u << i)) return i;
    return -1;
}
void PCINPUT_SetKeyBinding(uint32_t mask, uint32_t code) {
    if (int i = MaskIndex(mask); i >= 0) KeyBindings[i] = code;
}
void PCINPUT_SetJoyBinding(uint32_t mask, uint32_t button) {
    if (int i = MaskIndex(mask); i >= 0) JoyBindings[i] = button;
}
void PCINPUT_GetKeyBinding(uint32_t mask, uint32_t* pCode) {
    int i = MaskIndex(mask);
    *pCode = i >= 0 ? KeyBindings[i] : BINDING_NONE;
}
void PCINPUT_GetJoyBinding(uint32_t mask, uint32_t* pCode) {
    int i = MaskIndex(mask);
    *pCode = i >= 0 ? JoyBindings[i] : BINDING_NONE;
}
void PCINPUT_SetMouseBounds(int32_t, int32_t, int32_t, int32_t) { Stub_Record("PCINPUT_SetMouseBounds"); }
void PCINPUT_SetMousePos(int32_t, int32_t) { Stub_Record("PCINPUT_SetMousePos"); }

// Sound banks.
int16_t SfxLevel = 12287;
int16_t MovieLevel = 167;
int16_t VoiceLevel = 201;
uint8_t MonoSound = 0;
void DCSFX_Init() { Stub_Record("DCSFX_Init"); }
void DCSFX_LoadGlobalBank(const char*) { Stub_Record("DCSFX_LoadGlobalBank"); }
void DCSFX_FreeLevelBank() { Stub_Record("DCSFX_FreeLevelBank"); }
void DCSFX_ClearReverb() { Stub_Record("DCSFX_ClearReverb"); }
void DCSFX_ClearPause() { Stub_Record("DCSFX_ClearPause"); }
void DCSFX_StopAll() { Stub_Record("DCSFX_StopAll"); }
void SFX_Off() { Stub_Record("SFX_Off"); }

// Speech runs on the timer thread too. The per-tick call is not logged, so that the call order stays
// deterministic; it keeps only the service's duty of stepping WaitCountdown (high half first). Both
// threads step it, hence the compare-and-swap.
void Speech_Init() { Stub_Record("Speech_Init"); }
void Speech_Update() {
    uint32_t v = WaitCountdown.load();
    while (v != 0) {
        uint32_t next = (v >> 16) != 0 ? v - 0x10000 : v - 1;
        if (WaitCountdown.compare_exchange_weak(v, next)) break;
    }
}
void Speech_Stop() { Stub_Record("Speech_Stop"); }
void Speech_Close() { Stub_Record("Speech_Close"); }
void Speech_Open() { Stub_Record("Speech_Open"); }

// Movies: none is found, so the logo step passes at once.
std::atomic<uint8_t> MoviePlaying{0};
void Movie_InitSound() { Stub_Record("Movie_InitSound"); }
void Movie_Play(int32_t, int32_t, int32_t, float) { Stub_Record("Movie_Play"); }
void Movie_Stop() { Stub_Record("Movie_Stop"); }

void Ambient_Update() { Stub_Record("Ambient_Update"); }
