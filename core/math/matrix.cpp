// Fixed-point matrix operations that do not use the geometry-engine registers.
#include <cmath>

#include "core/math/matrix.h"
#include "core/system/sys.h"

SMatrix& Math_MulMatrix(const SMatrix& a, const SMatrix& b, SMatrix& out) {
    int16_t r[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = Fixed_Wrap16((a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j]) >> 12);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out.m[i][j] = r[i][j];
    return out;
}

SMatrix& Math_MulMatrixInPlace(SMatrix& a, const SMatrix& b) { return Math_MulMatrix(a, b, a); }

SMatrix& Math_SetMatrixTrans(SMatrix& m, const CVector& v) {
    m.t = v;
    return m;
}

CVector& Math_ApplyMatrixLong(const SMatrix& m, const CVector& v, CVector& out) {
    Sys_Assert(&v != &out, "v0==v1");
    // Every input is read before the first store, so even the reported aliasing gives the product.
    const int64_t c[3] = {v.x, v.y, v.z};
    int32_t r[3];
    for (int i = 0; i < 3; ++i) {
        const int64_t sum = m.m[i][0] * c[0] + m.m[i][1] * c[1] + m.m[i][2] * c[2];
        r[i] = static_cast<int32_t>(static_cast<uint64_t>(sum >> 12));
    }
    out.x = r[0];
    out.y = r[1];
    out.z = r[2];
    return out;
}

void Math_TransposeMatrix(const SMatrix& src, SMatrix& dst) {
    int16_t r[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = src.m[j][i];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            dst.m[i][j] = r[i][j];
}

void Math_CopyRotation(const SMatrix& src, SMatrix& dst) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            dst.m[i][j] = src.m[i][j];
}

namespace {

// One rotation element: double value scaled to 4.12 and truncated.
int16_t Math_FloatElement(double value) { return Fixed_Wrap16(Fixed_FloatToInt(value * 4096.0)); }

}  // namespace

void Math_RotMatrixFromAngles(const CSVector& angles, SMatrix& out) {
    // Single-precision angles and sines as the game computes them; elements in double.
    const float rx = static_cast<float>(angles.x) * ANGLE_RADIANS_PER_UNIT;
    const float ry = static_cast<float>(angles.y) * ANGLE_RADIANS_PER_UNIT;
    const float rz = static_cast<float>(angles.z) * ANGLE_RADIANS_PER_UNIT;
    const float sx = static_cast<float>(std::sin(static_cast<double>(rx)));
    const float cx = static_cast<float>(std::cos(static_cast<double>(rx)));
    const float sy = static_cast<float>(std::sin(static_cast<double>(ry)));
    const float cy = static_cast<float>(std::cos(static_cast<double>(ry)));
    const float sz = static_cast<float>(std::sin(static_cast<double>(rz)));
    const float cz = static_cast<float>(std::cos(static_cast<double>(rz)));
    const double A = sz * sy;
    const double B = cz * cy;
    const double C = cz * sy;
    const double D = sz * cy;
    const double dsx = sx, dcx = cx, dsy = sy, dcy = cy, dsz = sz, dcz = cz;

    out.m[0][0] = Math_FloatElement(A * dsx + B);
    out.m[0][1] = Math_FloatElement(C * dsx - D);
    out.m[0][2] = Math_FloatElement(dsy * dcx);
    out.m[1][0] = Math_FloatElement(dsz * dcx);
    out.m[1][1] = Math_FloatElement(dcz * dcx);
    out.m[1][2] = Math_FloatElement(-dsx);
    out.m[2][0] = Math_FloatElement(D * dsx - C);
    out.m[2][1] = Math_FloatElement(B * dsx + A);
    out.m[2][2] = Math_FloatElement(dcy * dcx);
}

void Math_AnglesToRotMatrix(const CSVector& angles, SMatrix& out) { Math_RotMatrixFromAngles(angles, out); }

namespace {

int32_t Math_TransComponent(const CSVector& t, int k) { return k == 0 ? t.x : (k == 1 ? t.y : t.z); }

}  // namespace

void Math_CompShortMatrix(SShortMatrix& out, const SShortMatrix& a, const SShortMatrix& b) {
    SShortMatrix r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // Each product is shifted before it is added.
            r.m[i][j] = Fixed_Wrap16(((a.m[i][0] * b.m[0][j]) >> 12) + ((a.m[i][1] * b.m[1][j]) >> 12) +
                                     ((a.m[i][2] * b.m[2][j]) >> 12));
        }
    }
    int32_t t[3];
    for (int i = 0; i < 3; ++i)
        t[i] = ((a.m[i][0] * b.t.x + a.m[i][1] * b.t.y + a.m[i][2] * b.t.z) >> 12) + Math_TransComponent(a.t, i);
    r.t = CSVector(t[0], t[1], t[2]);
    out = r;
}

void Math_CompShortMatrixInverse(SShortMatrix& out, const SShortMatrix& a, const SShortMatrix& b) {
    SShortMatrix inv;
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            inv.m[i][k] = b.m[k][i];
    int32_t t[3];
    for (int i = 0; i < 3; ++i) {
        const int32_t sum = inv.m[i][0] * b.t.x + inv.m[i][1] * b.t.y + inv.m[i][2] * b.t.z;
        t[i] = (-sum) >> 12;  // negated before the shift
    }
    inv.t = CSVector(t[0], t[1], t[2]);
    Math_CompShortMatrix(out, a, inv);
}

bool Math_IsMatrixScaleUniform(const SMatrix& m) {
    float len[3];
    for (int i = 0; i < 3; ++i) {
        const float e0 = static_cast<float>(m.m[i][0]) * (1.0f / 4096.0f);
        const float e1 = static_cast<float>(m.m[i][1]) * (1.0f / 4096.0f);
        const float e2 = static_cast<float>(m.m[i][2]) * (1.0f / 4096.0f);
        const float sum = e0 * e0 + e1 * e1 + e2 * e2;
        len[i] = static_cast<float>(std::sqrt(static_cast<double>(sum)));
    }
    const int pairs[3][2] = {{1, 0}, {2, 1}, {0, 2}};
    for (const auto& p : pairs) {
        const float next = len[p[0]];
        const float previous = len[p[1]];
        if (0.5f * next > previous || 2.0f * next < previous) return false;
    }
    return true;
}
