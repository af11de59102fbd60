// Single-precision 4x4 matrices for the renderer (row vectors: p' = p·M), their conversion from the
// fixed-point transforms, the view inversion and the shared transform matrix.
#pragma once

#include "core/math/matrix.h"

// Rows 0 to 2 are the axes (fourth value 0), row 3 the translation (fourth value 1).
struct SFloatMatrix {
    float m[4][4];
};

static_assert(sizeof(SFloatMatrix) == 64);

// The matrix Math_TransformByCurrentFloatMatrix multiplies by; Math_InvertFloatMatrix uses it as scratch.
// Main thread only.
extern SFloatMatrix CurrentFloatMatrix;
// 1.0 on the diagonal: the inversion's fallback.
extern const SFloatMatrix IdentityFloatMatrix;

// out row i = column i of m's rotation / 4096; row 3 = m's translation, unscaled.
void Math_MatrixToFloat(const SMatrix& m, SFloatMatrix& out);
void Math_ShortMatrixToFloat(const SShortMatrix& m, SFloatMatrix& out);
// Inverts in place a matrix whose 3x3 part is a rotation times a uniform scale.
void Math_InvertFloatMatrix(SFloatMatrix& m);
void Math_CopyFloatMatrix(SFloatMatrix& dst, const SFloatMatrix& src);
// out = v·CurrentFloatMatrix for the four values (x, y, z, w); out may be v. Returns out.
float* Math_TransformByCurrentFloatMatrix(float* pOut, const float* pV);
float* Math_TransformByCurrentFloatMatrix(float* pOut, float x, float y, float z, float w);
