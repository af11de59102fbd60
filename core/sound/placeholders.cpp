// Placeholders for the sound banks, speech and the ambient sequencer, not built yet: each records its call and gives a
// neutral result, so the spine runs end to end. Deleted by the work that builds the sound layers.
#include "core/sound/ambient.h"
#include "core/sound/dcsfx.h"
#include "core/sound/speech.h"
#include "core/system/pctimer.h"
#include "core/util/stublog.h"

// Sound banks.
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
uint32_t SpeechLine = 0;
uint32_t SpeechVariant = 0;
uint8_t SpeechPlaying = 0;
void Speech_Stop() { Stub_Record("Speech_Stop"); }
void Speech_Close() { Stub_Record("Speech_Close"); }
void Speech_Open() { Stub_Record("Speech_Open"); }

void Ambient_Update() { Stub_Record("Ambient_Update"); }

// The DirectSound layer.
#include "core/sound/dxsound.h"
void DXSOUND_Init() { Stub_Record("DXSOUND_Init"); }
void DXSOUND_Shutdown() { Stub_Record("DXSOUND_Shutdown"); }
