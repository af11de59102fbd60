// The speech service: the request rule, the per-tick update with its 30-tick gap and one held request,
// pause, stop and the voice volume, over the console-style stream interface.
#include "core/sound/speech.h"

#include <mutex>

#include "core/config/cfg.h"
#include "core/file/file.h"
#include "core/sound/redbook.h"
#include "core/system/pctimer.h"
#include "core/system/sys.h"

std::atomic<uint8_t> SpeechOpen{0};
std::atomic<uint8_t> SpeechPlaying{0};
std::atomic<uint8_t> SpeechIdle{1};
std::atomic<int32_t> SpeechLine{0};
std::atomic<int32_t> SpeechVariant{0};
std::atomic<int32_t> SpeechPriority{-1};
std::atomic<int32_t> SpeechGap{0};
std::atomic<uint8_t> SpeechPaused{0};
std::atomic<uint8_t> SpeechAllowed{1};
SSpeechRequest SpeechPending;
std::atomic<uint8_t> SpeechPendingDue{0};

namespace {
// The one lock around the speech state: the timer thread's update and the main thread's calls never
// interleave. Taken by every public call; the helpers below run with it held.
std::mutex SpeechLock;

bool HasPending() { return SpeechPending.mLine || SpeechPending.mVariant || SpeechPending.mPriority; }

void ResetLocked() {
    SpeechLine = 0;
    SpeechVariant = 0;
    SpeechPriority = -1;
    SpeechGap = 0;
    SpeechPending = {};
    SpeechPendingDue = 0;
    SpeechAllowed = 1;
    SpeechPlaying = 0;
    SpeechIdle = 1;
    SpeechPaused = 0;
}

void OpenLocked() {
    if (SpeechOpen.load()) return;
    ResetLocked();
    Redbook_Init();
    SpeechOpen = 1;
}

int32_t PlayLocked(int32_t line, int32_t variant, int32_t priority) {
    // Trigger data names the line and variant: out of range is refused, never indexed.
    if (line < 0 || line >= SPEECH_LINES || variant < 0 || variant >= SPEECH_VARIANTS) {
        Sys_Assert("Speech: no line %d variant %d\r\n", int(line), int(variant));
        return 0;
    }
    if (SpeechTable[line][variant] == -1) return 0;
    if (priority <= SpeechPriority.load()) return 0;
    if (FileBusy.load() != 0 || MoviePlaying.load()) return 0;
    if (SpeechGap.load() != 0) {
        if (!HasPending()) SpeechPending = {line, variant, priority};
        return 0;
    }
    OpenLocked();
    const bool started = Redbook_StartItem(0, 0, line * SPEECH_VARIANTS + variant);
    Redbook_SetVolume(0, Speech_VolumeFromLevel(VoiceLevel));
    // A stream that did not start still counts as the line playing, so the next update finds it
    // finished and the gap follows; but the caller is told it did not start.
    SpeechPriority = priority;
    SpeechPlaying = 1;
    SpeechIdle = 0;
    SpeechLine = line;
    SpeechVariant = variant;
    return started ? 1 : 0;
}

void PlayPendingLocked() {
    const SSpeechRequest request = SpeechPending;
    SpeechPending = {};
    SpeechPendingDue = 0;
    PlayLocked(request.mLine, request.mVariant, request.mPriority);
}

void StepWaitCountdown() {
    uint32_t v = WaitCountdown.load();
    while (v != 0) {
        const uint32_t next = (v >> 16) != 0 ? v - 0x10000 : v - 1;
        if (WaitCountdown.compare_exchange_weak(v, next)) break;
    }
}

void Update(bool onTimer) {
    StepWaitCountdown();
    std::lock_guard lock(SpeechLock);
    if (!onTimer && SpeechPendingDue.load()) {
        PlayPendingLocked();
        return;
    }
    if (SpeechPlaying.load()) {
        if (Redbook_GetStatus(0) == REDBOOK_FINISHED) {
            SpeechPlaying = 0;
            SpeechIdle = 1;
            SpeechGap = SPEECH_GAP_TICKS;
            SpeechPriority = -1;
        }
        return;
    }
    const bool paused = GamePaused.load() != 0;
    if (SpeechGap.load() != 0) {
        if (paused) return;
        if (--SpeechGap == 0 && HasPending()) {
            if (onTimer) {
                SpeechPendingDue = 1;  // the timer thread opens no file and starts no thread
            } else {
                PlayPendingLocked();
            }
        }
        return;
    }
    if (!paused && !SpeechPendingDue.load()) ResetLocked();
}
}  // namespace

int32_t Speech_VolumeFromLevel(int32_t level) {
    if (level == 0) return -999;
    return -int32_t(float(256 - level) * 0.7f);
}

void Speech_Init() {
    {
        std::lock_guard lock(SpeechLock);
        ResetLocked();
    }
    Speech_Open();
}

void Speech_Open() {
    std::lock_guard lock(SpeechLock);
    OpenLocked();
}

void Speech_Close() {
    std::lock_guard lock(SpeechLock);
    if (!SpeechOpen.load()) return;
    Redbook_Stop(0);
    Redbook_Serve();
    SpeechOpen = 0;
}

void Speech_ResetState() {
    std::lock_guard lock(SpeechLock);
    ResetLocked();
}

int32_t Speech_Play(int32_t line, int32_t variant, int32_t, int32_t priority) {
    return Speech_PlayItem(line, variant, priority);
}

int32_t Speech_PlayItem(int32_t line, int32_t variant, int32_t priority) {
    std::lock_guard lock(SpeechLock);
    return PlayLocked(line, variant, priority);
}

void Speech_Stop() {
    std::lock_guard lock(SpeechLock);
    Redbook_Stop(0);
    if (!SpeechPlaying.load()) {
        SpeechPending = {};
        SpeechPendingDue = 0;
    }
    SpeechPaused = 0;
    SpeechPlaying = 0;
    SpeechIdle = 1;
    SpeechPriority = -1;
    SpeechGap = SPEECH_GAP_TICKS;
}

void Speech_Pause(int32_t pause) {
    std::lock_guard lock(SpeechLock);
    if (!SpeechPlaying.load()) return;
    if (pause == 1 && !SpeechPaused.load()) {
        SpeechPaused = 1;
        Redbook_Pause(0, 1);
    } else if (pause == 0 && SpeechPaused.load()) {
        SpeechPaused = 0;
        Redbook_Pause(0, 0);
    }
}

int32_t Speech_GetStatus() { return Redbook_GetStatus(0); }

void Speech_SetVolume(int32_t level) { Redbook_SetVolume(0, Speech_VolumeFromLevel(level)); }

void Speech_SetAllowed(int32_t allowed) { SpeechAllowed = uint8_t(allowed); }

void Speech_Update() { Update(false); }
void Speech_TimerUpdate() { Update(true); }
