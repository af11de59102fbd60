// Shared fixed-point helpers: wrapping shifts and divisions, 16-bit wrap, and the one float-to-int
// conversion for values that may be out of range or NaN.
#pragma once

#include <cstdint>

// Arithmetic right shift with the count taken mod 32, as the x86 shift instructions do.
inline int32_t Fixed_Asr(int32_t value, int32_t count) { return value >> (count & 31); }

// Left shift with the count taken mod 32; bits shifted out are lost (two's-complement wrap).
inline int32_t Fixed_Shl(int32_t value, int32_t count) {
    return static_cast<int32_t>(static_cast<uint32_t>(value) << (count & 31));
}

// Signed division truncating toward zero. INT32_MIN / -1 gives the wrapped INT32_MIN instead of a
// trap; a zero divisor, always a caller error, gives 0 rather than a crash.
inline int32_t Fixed_Div(int32_t dividend, int32_t divisor) {
    if (divisor == 0) return 0;
    if (divisor == -1) return static_cast<int32_t>(0u - static_cast<uint32_t>(dividend));
    return dividend / divisor;
}

// Keeps the low 16 bits, sign-extended.
inline int16_t Fixed_Wrap16(int32_t value) {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value)));
}

// Truncates toward zero. NaN and values outside the signed 32-bit range give 0x80000000, the x86
// "integer indefinite" value that the truncating conversion instructions produce.
inline int32_t Fixed_FloatToInt(double value) {
    if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(value);
}
