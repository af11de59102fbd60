// Placeholders for speech, not built yet: each records its call and gives a neutral result, so the spine
// runs end to end. Deleted by the work that builds speech.
#include "core/sound/speech.h"
#include "core/system/pctimer.h"
#include "core/util/stublog.h"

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
uint8_t SpeechIdle = 1;
void Speech_Stop() { Stub_Record("Speech_Stop"); }
void Speech_Close() { Stub_Record("Speech_Close"); }
void Speech_Open() { Stub_Record("Speech_Open"); }
void Speech_Pause(int32_t) { Stub_Record("Speech_Pause"); }

// ---- Spoken lines the baddy scripts and the trigger commands request. ----
void Speech_SetAllowed(int32_t allowed) { Stub_RecordCall("Speech_SetAllowed", {allowed}); }
int32_t Speech_PlayItem(int32_t line, int32_t variant, int32_t priority) {
    Stub_RecordCall("Speech_PlayItem", {line, variant, priority});
    return 0;
}
int32_t Speech_Play(int32_t line, int32_t variant, int32_t, int32_t priority) {
    Stub_RecordCall("Speech_Play", {line, variant, priority});
    return 0;
}
