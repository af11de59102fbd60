// The game's single random generator and the shuffle built on it.
#pragma once

#include <cstdint>

struct SRandState {
    int32_t A;
    int32_t B;
    int32_t C;
};

// Main thread only: the timer thread must never draw numbers. Seeded by the front end from TickCount and
// by each demo level start with 0x12a6cc58, so a demo replays the same sequence.
extern SRandState RandState;

// Largest n for which Rand_Int stays in 0..n-1.
constexpr int32_t RAND_MAX_RANGE = 32768;

// RandState = (0x12b9b0a1, 0x0aa2fb3f, seed).
void Rand_Seed(int32_t seed);
// One generator step; a number in 0..n-1 for n in 1..32768 (larger n can give negative numbers).
int32_t Rand_Int(int32_t n);
// Shuffles count values in place with 8·count steps (plus one when needed so that the result does not
// begin with the value that ended it). A count of 0 or less, or above
// RAND_MAX_RANGE (reported), leaves the array untouched.
void Rand_Shuffle(int32_t* pArray, int32_t count);
