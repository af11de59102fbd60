// The random generator: three 32-bit words stepped with wrapping arithmetic.
#include "core/util/rand.h"

#include <cstddef>
#include <utility>

#include "core/system/sys.h"

// Main thread only: the timer thread must never draw numbers.
SRandState RandState = {};

void Rand_Seed(int32_t seed) { RandState = {0x12b9b0a1, 0x0aa2fb3f, seed}; }

int32_t Rand_Int(int32_t n) {
    SRandState& s = RandState;
    const int32_t d = s.B + s.A * s.C;
    s.C = d;
    s.A = (s.A ^ d) + (d >> 4);
    s.B = s.B + (d >> 3) - 0x10101010;
    return (n * (d & 0xffff)) >> 16;
}

void Rand_Shuffle(int32_t* pArray, int32_t count) {
    // An empty array has no last value to remember; above 32768 Rand_Int can give negative indexes.
    if (count <= 0) return;
    if (count > RAND_MAX_RANGE) {
        Sys_Assert("Rand_Shuffle: %d values are more than the generator can index", count);
        return;
    }
    const int32_t last = pArray[count - 1];
    for (int32_t step = 0; step < 4 * count; ++step) {
        const int32_t i = Rand_Int(count);
        const int32_t j = Rand_Int(count);
        std::swap(pArray[i], pArray[j]);
    }
    if (count > 1 && pArray[0] == last) {
        const int32_t k = Rand_Int(count - 1) + 1;
        std::swap(pArray[0], pArray[k]);
    }
}
