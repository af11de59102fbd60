// Fixed-point matrices (4.12 rotations with a translation), 12-bit angles, the shared sine and
// cosine table, the angle-producing functions, the integer square root and the approach helpers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/math/vector.h"

// 3x3 rotation, row-major 4.12, then a 32-bit translation: v' = ((m·v) >> 12) + t.
struct SMatrix {
    int16_t m[3][3];
    int16_t pad;
    CVector t;
};

// The same rotation with a 16-bit translation: animation part transforms.
struct SShortMatrix {
    int16_t m[3][3];
    CSVector t;
};

static_assert(sizeof(SMatrix) == 32 && offsetof(SMatrix, t) == 20);
static_assert(sizeof(SShortMatrix) == 24 && offsetof(SShortMatrix, t) == 18);

// Angles: 4096 units per turn; radians convert at 651.0006 units per radian (not 4096 / 2pi), so the
// table spans about 360.5 degrees. Only Math_ArcCos uses 2048 / pi.
constexpr float ANGLE_RADIANS_PER_UNIT = 0.0015360969f;
constexpr float ANGLE_UNITS_PER_RADIAN = 651.0006f;
constexpr int32_t ANGLE_MASK = 0xfff;

struct SSinCos {
    int16_t sin;
    int16_t cos;
};

constexpr int32_t SINCOS_ENTRIES = 4096;

// Indexed by angle & 0xfff; built once at start-up by Math_BuildSinCosTable before anything reads it.
extern std::array<SSinCos, SINCOS_ENTRIES> SinCosTable;

void Math_BuildSinCosTable();

inline int32_t Math_Sin(int32_t angle) { return SinCosTable[angle & ANGLE_MASK].sin; }

inline int32_t Math_Cos(int32_t angle) { return SinCosTable[angle & ANGLE_MASK].cos; }

inline int32_t Math_WrapAngle(int32_t angle) { return angle & ANGLE_MASK; }

// b - a in 16 bits, wrapped once into -2048..2048.
inline int32_t Math_AngleDelta(int32_t a, int32_t b) {
    int32_t d = Fixed_Wrap16(b - a);
    if (d < -2048) d += 4096;
    if (d > 2048) d -= 4096;
    return d;
}

// out's 3x3 = a x b (32-bit products and sums, >> 12); the translation is untouched. out may be a or b.
SMatrix& Math_MulMatrix(const SMatrix& a, const SMatrix& b, SMatrix& out);
SMatrix& Math_MulMatrixInPlace(SMatrix& a, const SMatrix& b);
SMatrix& Math_SetMatrixTrans(SMatrix& m, const CVector& v);
// out = (m x v) >> 12 with 64-bit products; v and out must be distinct ("v0==v1").
CVector& Math_ApplyMatrixLong(const SMatrix& m, const CVector& v, CVector& out);
void Math_TransposeMatrix(const SMatrix& src, SMatrix& dst);
void Math_CopyRotation(const SMatrix& src, SMatrix& dst);
// out's 3x3 = Ry·Rx·Rz of the angle triple (x pitch, y yaw, z roll); translation untouched.
void Math_RotMatrixFromAngles(const CSVector& angles, SMatrix& out);
void Math_AnglesToRotMatrix(const CSVector& angles, SMatrix& out);
// out = a composed with b (b applied first); out may be a or b.
void Math_CompShortMatrix(SShortMatrix& out, const SShortMatrix& a, const SShortMatrix& b);
// out = a composed with the inverse of b.
void Math_CompShortMatrixInverse(SShortMatrix& out, const SShortMatrix& a, const SShortMatrix& b);
// True when the row lengths are within a factor of two of each other.
bool Math_IsMatrixScaleUniform(const SMatrix& m);

// Integer square root; n <= -32768 gives 32768 and -32767..-1 give 0.
int32_t Math_Sqrt(int32_t n);
// Angle of the direction (x, y) in angle units.
int32_t ratan2(int32_t y, int32_t x);
// Angle whose tangent is v / 4096.
int32_t Math_ArcTan(int32_t v);
// Angle (2048 / pi units per radian) whose cosine is v / 4096; v in -4096..4096.
int32_t Math_ArcCos(int32_t v);
// a·b/c in double precision, truncated; c = 0 gives -1.
int32_t Math_MulDiv(int32_t a, int32_t b, int32_t c);

// Moves current toward target by delta (> 0), landing on target when within delta.
int32_t Math_StepTowards(int32_t current, int32_t target, int32_t delta);
// Moves current toward target by (distance >> shift) (shift > 0), landing on target within snap.
int32_t Math_StepTowardsShift(int32_t current, int32_t target, int32_t shift, int32_t snap);
