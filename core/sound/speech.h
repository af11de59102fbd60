// Speech: spoken lines requested by line, variant and priority, played one at a time as voice streams
// with one held request and a 30-tick gap between lines.
#pragma once

#include <atomic>
#include <cstdint>

constexpr int32_t SPEECH_LINES = 79;
constexpr int32_t SPEECH_VARIANTS = 16;
constexpr int32_t SPEECH_GAP_TICKS = 30;
constexpr int32_t SPEECH_OVERRIDE_PRIORITY = 666;

struct SSpeechRequest {
    int32_t mLine = 0;
    int32_t mVariant = 0;
    int32_t mPriority = 0;  // all three zero: no request
};

// -1 marks a variant with no recording.
extern const int16_t SpeechTable[SPEECH_LINES][SPEECH_VARIANTS];

// The service's state, shared by the main thread and the timer thread's per-tick update; each call
// takes the one speech lock, so other parts only read these.
extern std::atomic<uint8_t> SpeechOpen;
extern std::atomic<uint8_t> SpeechPlaying;
extern std::atomic<uint8_t> SpeechIdle;
extern std::atomic<int32_t> SpeechLine;
extern std::atomic<int32_t> SpeechVariant;
extern std::atomic<int32_t> SpeechPriority;  // -1 when none
extern std::atomic<int32_t> SpeechGap;       // ticks left
extern std::atomic<uint8_t> SpeechPaused;
extern std::atomic<uint8_t> SpeechAllowed;
// The held request (under the speech lock), and whether it fell due on the timer thread, which opens no
// file: the main thread's next update starts it.
extern SSpeechRequest SpeechPending;
extern std::atomic<uint8_t> SpeechPendingDue;

void Speech_Init();
void Speech_Open();
void Speech_Close();
void Speech_ResetState();
int32_t Speech_Play(int32_t line, int32_t variant, int32_t ignored, int32_t priority);
int32_t Speech_PlayItem(int32_t line, int32_t variant, int32_t priority);  // 1 when the line started
void Speech_Stop();
void Speech_Pause(int32_t pause);  // 1 pauses the spoken line, 0 resumes it
int32_t Speech_GetStatus();        // 4 when the stream has finished or there is none, else 0
void Speech_SetVolume(int32_t level);
void Speech_SetAllowed(int32_t allowed);
// The per-tick update: Speech_Update on the main thread (once a frame), Speech_TimerUpdate on the timer
// thread (the tick service), which never starts a stream itself.
void Speech_Update();
void Speech_TimerUpdate();
// The stream volume of a voice level 0 .. 255.
int32_t Speech_VolumeFromLevel(int32_t level);
uint32_t Speech_VariantCount(int32_t line);  // 0 outside 0 .. SPEECH_LINES - 1
