// Full-screen movies.
#pragma once

#include <atomic>
#include <cstdint>

// Set while a full-screen movie plays; the tick counts IdleTicks only while it is clear.
extern std::atomic<uint8_t> MoviePlaying;

void Movie_InitSound();
void Movie_Play(int32_t movie, int32_t a, int32_t b, float volumeScale);
void Movie_Stop();
