// Fixed-point vector types: CVector (three 32-bit components, usually 20.12) and CSVector (three
// 16-bit components: 12-bit angle triples and 4.12 unit vectors), their damping record, the
// normalisers and the small 32-bit array helpers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/math/fixed.h"

// Per-axis shift counts for the decay operators: each component c becomes c - (c >> shift).
struct SDecayShifts {
    uint8_t x = 0;
    uint8_t y = 0;
    uint8_t z = 0;
};

// Three signed 32-bit components. Positions, offsets and velocities are 20.12 (4096 = one world
// unit); also used for whole-unit triples and 4.12 unit vectors. Every operation wraps.
class CVector {
public:
    int32_t x;
    int32_t y;
    int32_t z;

    constexpr CVector() : x(0), y(0), z(0) {}
    constexpr CVector(int32_t ax, int32_t ay, int32_t az) : x(ax), y(ay), z(az) {}

    CVector& Clear() {
        x = y = z = 0;
        return *this;
    }

    CVector& operator+=(const CVector& v) {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    CVector& operator-=(const CVector& v) {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    CVector& operator*=(int32_t n) {
        x *= n;
        y *= n;
        z *= n;
        return *this;
    }
    CVector& operator/=(int32_t n) {
        x = Fixed_Div(x, n);
        y = Fixed_Div(y, n);
        z = Fixed_Div(z, n);
        return *this;
    }
    CVector& operator>>=(int32_t n) {
        x = Fixed_Asr(x, n);
        y = Fixed_Asr(y, n);
        z = Fixed_Asr(z, n);
        return *this;
    }
    CVector& operator<<=(int32_t n) {
        x = Fixed_Shl(x, n);
        y = Fixed_Shl(y, n);
        z = Fixed_Shl(z, n);
        return *this;
    }

    CVector operator+(const CVector& v) const { return CVector(x + v.x, y + v.y, z + v.z); }
    CVector operator-(const CVector& v) const { return CVector(x - v.x, y - v.y, z - v.z); }
    CVector operator*(int32_t n) const { return CVector(x * n, y * n, z * n); }
    CVector operator/(int32_t n) const { return CVector(Fixed_Div(x, n), Fixed_Div(y, n), Fixed_Div(z, n)); }
    CVector operator>>(int32_t n) const { return CVector(Fixed_Asr(x, n), Fixed_Asr(y, n), Fixed_Asr(z, n)); }
    CVector operator<<(int32_t n) const { return CVector(Fixed_Shl(x, n), Fixed_Shl(y, n), Fixed_Shl(z, n)); }

    bool operator==(const CVector& v) const = default;  // != is the game's own test

    // Damping: c -= c >> shift per axis (shift count mod 32, arithmetic).
    CVector& Decay(const SDecayShifts& s) {
        x -= Fixed_Asr(x, s.x);
        y -= Fixed_Asr(y, s.y);
        z -= Fixed_Asr(z, s.z);
        return *this;
    }

    // Components within half a unit (-2048..2048) become 0.
    CVector& SnapSmall() {
        if (x >= -2048 && x <= 2048) x = 0;
        if (y >= -2048 && y <= 2048) y = 0;
        if (z >= -2048 && z <= 2048) z = 0;
        return *this;
    }

    // Whole units squared: components are shifted to whole units before squaring; 32-bit sum.
    int32_t LengthSquared() const {
        const int32_t wx = x >> 12, wy = y >> 12, wz = z >> 12;
        return wx * wx + wy * wy + wz * wz;
    }

    // Length in whole units, truncated (Math_Sqrt of LengthSquared).
    int32_t Length() const;
};

inline CVector operator*(int32_t n, const CVector& v) { return v * n; }

// Three signed 16-bit components and no pad. As angles: x pitch, y yaw, z roll (4096 per turn);
// as a direction: 4.12. Results of every operation are truncated to 16 bits.
class CSVector {
public:
    int16_t x;
    int16_t y;
    int16_t z;

    constexpr CSVector() : x(0), y(0), z(0) {}
    constexpr CSVector(int32_t ax, int32_t ay, int32_t az)
        : x(static_cast<int16_t>(ax)), y(static_cast<int16_t>(ay)), z(static_cast<int16_t>(az)) {}

    CSVector& WrapAngles() {
        x = static_cast<int16_t>(x & 0xfff);
        y = static_cast<int16_t>(y & 0xfff);
        z = static_cast<int16_t>(z & 0xfff);
        return *this;
    }

    // -1, 0 and 1 become 0.
    CSVector& SnapSmall() {
        if (x >= -1 && x <= 1) x = 0;
        if (y >= -1 && y <= 1) y = 0;
        if (z >= -1 && z <= 1) z = 0;
        return *this;
    }

    CSVector& operator+=(const CSVector& v) {
        x = Fixed_Wrap16(x + v.x);
        y = Fixed_Wrap16(y + v.y);
        z = Fixed_Wrap16(z + v.z);
        return *this;
    }
    CSVector& operator/=(int32_t n) {
        x = Fixed_Wrap16(Fixed_Div(x, n));
        y = Fixed_Wrap16(Fixed_Div(y, n));
        z = Fixed_Wrap16(Fixed_Div(z, n));
        return *this;
    }

    CSVector& Decay(const SDecayShifts& s) {
        x = Fixed_Wrap16(x - Fixed_Asr(x, s.x));
        y = Fixed_Wrap16(y - Fixed_Asr(y, s.y));
        z = Fixed_Wrap16(z - Fixed_Asr(z, s.z));
        return *this;
    }

    CSVector operator+(const CSVector& v) const { return CSVector(x + v.x, y + v.y, z + v.z); }
    CSVector operator-(const CSVector& v) const { return CSVector(x - v.x, y - v.y, z - v.z); }
    // Only the low 16 bits of n count.
    CSVector operator*(int32_t n) const {
        const int32_t k = Fixed_Wrap16(n);
        return CSVector(x * k, y * k, z * k);
    }
    CSVector operator/(int32_t n) const { return CSVector(Fixed_Div(x, n), Fixed_Div(y, n), Fixed_Div(z, n)); }
    // The count is the low 16 bits of n mod 32: counts of 16 to 31 leave only the sign.
    CSVector operator>>(int32_t n) const {
        const int32_t k = (n & 0xffff) & 31;
        return CSVector(x >> k, y >> k, z >> k);
    }

    bool operator==(const CSVector& v) const = default;
};

inline CSVector operator*(int32_t n, const CSVector& v) { return v * n; }

static_assert(sizeof(CVector) == 12 && offsetof(CVector, z) == 8);
static_assert(sizeof(CSVector) == 6 && offsetof(CSVector, z) == 4);
static_assert(sizeof(SDecayShifts) == 3);

// Unit vector of in, 4.12 (length 4096); (0, 0, 0) gives "up", (0, 4096, 0). Components must lie
// strictly within +-2^19 (shift large differences down first). in and out may be the same vector.
void Vec_Normalise(const CVector& in, CVector& out);
void Vec_NormaliseShort(const CVector& in, CSVector& out);

// Three- and four-component arrays of 32-bit values (floats or integers alike).
template <typename T>
concept Vec32Bit = sizeof(T) == 4;

template <Vec32Bit T>
inline T* Vec_Copy3(T* pDst, const T* pSrc) {
    pDst[0] = pSrc[0];
    pDst[1] = pSrc[1];
    pDst[2] = pSrc[2];
    return pDst;
}

template <Vec32Bit T>
inline T* Vec_Copy4(T* pDst, const T* pSrc) {
    pDst[0] = pSrc[0];
    pDst[1] = pSrc[1];
    pDst[2] = pSrc[2];
    pDst[3] = pSrc[3];
    return pDst;
}

template <Vec32Bit T>
inline T* Vec_Set3(T* pDst, T a, T b, T c) {
    pDst[0] = a;
    pDst[1] = b;
    pDst[2] = c;
    return pDst;
}

template <Vec32Bit T>
inline T* Vec_Set4(T* pDst, T a, T b, T c, T d) {
    pDst[0] = a;
    pDst[1] = b;
    pDst[2] = c;
    pDst[3] = d;
    return pDst;
}
