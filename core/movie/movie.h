// Full-screen movies: the table of the game's movies and the blocking player that shows one to its end
// or until skipped. Main-thread only.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/system/pctimer.h"  // MoviePlaying

constexpr int32_t MOVIE_COUNT = 27;
constexpr int32_t MOVIE_SKIP_LOCKOUT = 60;       // frames shown before a key may skip
constexpr uint32_t MOVIE_SKIP_KEYS = 0x7000000;  // Return, Escape, Space
constexpr int32_t MOVIE_PAUSE_BUTTON = 14;

struct SMovieEntry {
    const char* mpName;
    uint16_t mWidth;
    uint16_t mHeight;
    uint32_t mFrames;
    uint32_t mBytesPerFrame;
    uint32_t mOne0;
    uint32_t mOne1;
};
extern const SMovieEntry MovieTable[MOVIE_COUNT];

extern int32_t MovieLoopCount;  // frames shown by the playing movie
extern int32_t MovieTrack;
extern uint8_t MovieSoundReady;

int32_t Movie_GetCount();
void Movie_InitSound();
void Movie_SelectTrack(int32_t n);
// True when the movie played (to its end or skipped); false when it cannot be opened.
bool Movie_Play(int32_t movie, int32_t skippable, int32_t fullScreen, float volumeScale);
void Movie_Stop();
