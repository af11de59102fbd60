// Float matrices for the renderer: conversion from the fixed-point transforms, the view inversion
// and the transform through CurrentFloatMatrix.
#include "core/math/floatmatrix.h"

SFloatMatrix CurrentFloatMatrix = {};

const SFloatMatrix IdentityFloatMatrix = {{
    {1.0f, 0.0f, 0.0f, 0.0f},
    {0.0f, 1.0f, 0.0f, 0.0f},
    {0.0f, 0.0f, 1.0f, 0.0f},
    {0.0f, 0.0f, 0.0f, 1.0f},
}};

namespace {

// Row r of out = column r of the 4.12 rotation: row vectors then rotate as m does column vectors.
void Math_RotationToFloat(const int16_t m[3][3], SFloatMatrix& out) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            out.m[r][c] = static_cast<float>(m[c][r]) * 0.000244140625f;
        out.m[r][3] = 0.0f;
    }
}

}  // namespace

void Math_MatrixToFloat(const SMatrix& m, SFloatMatrix& out) {
    Math_RotationToFloat(m.m, out);
    out.m[3][0] = static_cast<float>(m.t.x);
    out.m[3][1] = static_cast<float>(m.t.y);
    out.m[3][2] = static_cast<float>(m.t.z);
    out.m[3][3] = 1.0f;
}

void Math_ShortMatrixToFloat(const SShortMatrix& m, SFloatMatrix& out) {
    Math_RotationToFloat(m.m, out);
    out.m[3][0] = static_cast<float>(m.t.x);
    out.m[3][1] = static_cast<float>(m.t.y);
    out.m[3][2] = static_cast<float>(m.t.z);
    out.m[3][3] = 1.0f;
}

void Math_InvertFloatMatrix(SFloatMatrix& m) {
    const float s = m.m[0][0] * m.m[0][0] + m.m[0][1] * m.m[0][1] + m.m[0][2] * m.m[0][2];
    if (s == 0.0f) {
        m = IdentityFloatMatrix;
        return;
    }

    const float translation[4] = {m.m[3][0], m.m[3][1], m.m[3][2], 0.0f};
    // For a rotation times a uniform scale the inverse is the transpose over the squared scale.
    const float a = 1.0f / s;
    SFloatMatrix inv;
    for (int i = 0; i < 3; ++i) {
        for (int c = 0; c < 3; ++c)
            inv.m[i][c] = a * m.m[c][i];
        inv.m[i][3] = 0.0f;
    }
    inv.m[3][0] = 0.0f;
    inv.m[3][1] = 0.0f;
    inv.m[3][2] = 0.0f;
    inv.m[3][3] = 1.0f;

    CurrentFloatMatrix = inv;
    float r[4];
    Math_TransformByCurrentFloatMatrix(r, translation);
    inv.m[3][0] = -r[0];
    inv.m[3][1] = -r[1];
    inv.m[3][2] = -r[2];
    inv.m[3][3] = 1.0f;
    m = inv;
}

void Math_CopyFloatMatrix(SFloatMatrix& dst, const SFloatMatrix& src) { dst = src; }

float* Math_TransformByCurrentFloatMatrix(float* pOut, float x, float y, float z, float w) {
    const SFloatMatrix& M = CurrentFloatMatrix;
    // Columns w, z, y, x; each sum in double, in the order w, x, y, z, rounded once.
    for (int c = 3; c >= 0; --c) {
        const double sum = static_cast<double>(M.m[3][c]) * w + static_cast<double>(M.m[0][c]) * x +
                           static_cast<double>(M.m[1][c]) * y + static_cast<double>(M.m[2][c]) * z;
        pOut[c] = static_cast<float>(sum);
    }
    return pOut;
}

float* Math_TransformByCurrentFloatMatrix(float* pOut, const float* pV) {
    return Math_TransformByCurrentFloatMatrix(pOut, pV[0], pV[1], pV[2], pV[3]);
}
