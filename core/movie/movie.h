// Full-screen movies.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/system/pctimer.h"  // MoviePlaying

void Movie_InitSound();
void Movie_Play(int32_t movie, int32_t a, int32_t b, float volumeScale);
void Movie_Stop();

// What the baddy scripts use: the track a later movie plays, and the player's frame counter.
void Movie_SelectTrack(int32_t track);
extern int32_t MovieFrameCounter;
