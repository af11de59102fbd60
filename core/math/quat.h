// Fixed-point quaternions (4.12) for blending orientations: products, axis rotations, conversion to
// and from rotation matrices, spherical interpolation.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/math/matrix.h"

// Identity is (0, 0, 0, 4096); q and -q are the same orientation.
struct SQuat {
    int32_t x;
    int32_t y;
    int32_t z;
    int32_t w;
};

static_assert(sizeof(SQuat) == 16 && offsetof(SQuat, w) == 12);

// out = b·a (Hamilton product, b on the left): the rotation of a followed by that of b. out may be a or b.
SQuat& Math_QuatMul(SQuat& out, const SQuat& a, const SQuat& b);
SQuat& Math_QuatFromAngleX(SQuat& out, int32_t angle);
SQuat& Math_QuatFromAngleY(SQuat& out, int32_t angle);
SQuat& Math_QuatFromAngleZ(SQuat& out, int32_t angle);
// out's 3x3 from q; out's translation becomes 0.
void Math_QuatToMatrix(const SQuat& q, SMatrix& out);
// The quaternion of m's 3x3. m should be a rotation; any other matrix still gives a defined result.
void Math_MatrixToQuat(const SMatrix& m, SQuat& out);
// From a (t = 0) to b (t = 4096, 4.12). a is negated in place when it lies on the far side of b.
void Math_QuatSlerp(SQuat& a, const SQuat& b, int32_t t, SQuat& out);
