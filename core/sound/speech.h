// Speech: spoken lines queued by the game and played as voice streams.
#pragma once

#include <cstdint>

void Speech_Init();
void Speech_Update();  // per tick on the timer thread, once per frame on the main thread
void Speech_Stop();
void Speech_Close();
void Speech_Open();
void Speech_Pause(int32_t pause);  // 1 pauses the spoken line, 0 resumes it
void Speech_SetAllowed(int32_t allowed);

// The line playing or last played and whether it still plays (set by Speech_PlayItem).
extern uint32_t SpeechLine;
extern uint32_t SpeechVariant;
extern uint8_t SpeechPlaying;
extern uint8_t SpeechIdle;  // the opposite of SpeechPlaying, read to wait for silence

// Plays a line of an item when the request rule lets it; 1 when it started.
int32_t Speech_PlayItem(int32_t line, int32_t variant, int32_t priority);
int32_t Speech_Play(int32_t line, int32_t variant, int32_t ignored, int32_t priority);
