// The voice and music stream player: one audio-only stream at a time, decoded frame by frame on the
// stream thread, stopped, paused, resumed and levelled from the main thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "core/file/pkrfile.h"
#include "platform/bink.h"

constexpr int32_t MUSIC_TRACKS = 1264;  // 79 lines x 16 variants
constexpr int32_t MUSIC_MIN_VOLUME = -179;
constexpr uint32_t MUSIC_STEP_MS = 30;

// The stream and its file are shared with the stream thread behind MusicLock, which a step of the
// thread holds while it decodes. The flags are atomic; MusicRunning and MusicStopRequest are cleared by
// the thread as its last act.
extern std::mutex MusicLock;
extern std::unique_ptr<IPlatBink> MusicStream;  // null when none
extern PkrFileHandle MusicFile;                 // the view the stream reads; 0 when none
extern std::atomic<uint8_t> MusicRunning;       // a thread owns the stream (kept while paused)
extern std::atomic<uint8_t> MusicPaused;        // the thread has ended, the stream stays open
extern std::atomic<uint8_t> MusicStopRequest;
extern uint8_t MusicSoundReady;  // main thread

// How a stream's thread is started: a real thread; none, the body then running on the caller when it
// waits for the end (tests step it with Music_ThreadStep); or a start that fails.
enum class EMusicThreadMode { Thread, Inline, FailToStart };
extern EMusicThreadMode MusicThreadMode;  // main thread

void Music_InitSound();
bool Music_Play(int32_t track);
void Music_Stop();
void Music_Pause(int32_t pause);
bool Music_IsFinished();
void Music_SetVolume(int32_t volume);
void Music_Pump();
// The file of each track in Voice\, null for a track without a recording. Game content, filled by
// SoundNames_Load at start-up, before any stream runs; read by the timer thread too.
extern const char* StreamTrackNames[MUSIC_TRACKS];
// "blank.bik" for a track that has no recording, and for any number outside 0 .. MUSIC_TRACKS - 1.
const char* Music_GetTrackName(int32_t track);
// The stream volume of a level -179 .. 0 (lower counts as -179): 0 .. 49152.
uint32_t Music_VolumeToStream(int32_t volume);

// The stream thread's body: one step (a due frame decoded and the stream moved on) returns false once
// the thread is to leave; the end closes the stream unless it is paused and clears the flags.
bool Music_ThreadStep();
void Music_ThreadEnd();
