// Full-screen movies.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/system/pctimer.h"  // MoviePlaying

void Movie_InitSound();
void Movie_Play(int32_t movie, int32_t a, int32_t b, float volumeScale);
void Movie_Stop();
