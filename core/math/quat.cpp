// Fixed-point quaternions: every component 4.12, products shifted as the camera blend expects.
#include "core/math/quat.h"

SQuat& Math_QuatMul(SQuat& out, const SQuat& a, const SQuat& b) {
    const SQuat r = {
        (b.w * a.x + b.y * a.z + b.x * a.w - b.z * a.y) >> 12,
        (b.z * a.x + b.w * a.y + b.y * a.w - b.x * a.z) >> 12,
        (b.x * a.y + b.w * a.z + b.z * a.w - b.y * a.x) >> 12,
        (b.w * a.w - b.y * a.y - b.x * a.x - b.z * a.z) >> 12,
    };
    out = r;
    return out;
}

namespace {

// The half angle's table entry.
SSinCos Math_HalfAngle(int32_t angle) { return SinCosTable[(angle >> 1) & ANGLE_MASK]; }

}  // namespace

SQuat& Math_QuatFromAngleX(SQuat& out, int32_t angle) {
    const SSinCos sc = Math_HalfAngle(angle);
    out = {sc.sin, 0, 0, sc.cos};
    return out;
}

SQuat& Math_QuatFromAngleY(SQuat& out, int32_t angle) {
    const SSinCos sc = Math_HalfAngle(angle);
    out = {0, sc.sin, 0, sc.cos};
    return out;
}

SQuat& Math_QuatFromAngleZ(SQuat& out, int32_t angle) {
    const SSinCos sc = Math_HalfAngle(angle);
    out = {0, 0, sc.sin, sc.cos};
    return out;
}

void Math_QuatToMatrix(const SQuat& q, SMatrix& out) {
    // Each product of two components >> 11: doubled and back in 4.12.
    const int32_t xx = (q.x * q.x) >> 11, yy = (q.y * q.y) >> 11, zz = (q.z * q.z) >> 11;
    const int32_t xy = (q.x * q.y) >> 11, xz = (q.x * q.z) >> 11, yz = (q.y * q.z) >> 11;
    const int32_t wx = (q.w * q.x) >> 11, wy = (q.w * q.y) >> 11, wz = (q.w * q.z) >> 11;

    out.m[0][0] = Fixed_Wrap16(4096 - zz - yy);
    out.m[0][1] = Fixed_Wrap16(wz + xy);
    out.m[0][2] = Fixed_Wrap16(xz - wy);
    out.m[1][0] = Fixed_Wrap16(xy - wz);
    out.m[1][1] = Fixed_Wrap16(4096 - xx - zz);
    out.m[1][2] = Fixed_Wrap16(wx + yz);
    out.m[2][0] = Fixed_Wrap16(xz + wy);
    out.m[2][1] = Fixed_Wrap16(yz - wx);
    out.m[2][2] = Fixed_Wrap16(4096 - xx - yy);
    out.t = CVector();
}

void Math_MatrixToQuat(const SMatrix& m, SQuat& out) {
    const int32_t trace = m.m[0][0] + m.m[1][1] + m.m[2][2];
    if (trace > 0) {
        // trace + 4096 lies in 4097..102397, so the root is at least 4096.
        const int32_t d = Math_Sqrt(Fixed_Shl(trace + 4096, 12));
        const int32_t k = 8388608 / d;
        out.w = d >> 1;
        out.x = ((m.m[1][2] - m.m[2][1]) * k) >> 12;
        out.y = ((m.m[2][0] - m.m[0][2]) * k) >> 12;
        out.z = ((m.m[0][1] - m.m[1][0]) * k) >> 12;
        return;
    }

    int i = m.m[0][0] < m.m[1][1] ? 1 : 0;
    if (m.m[2][2] > m.m[i][i]) i = 2;
    const int j = (i + 1) % 3;
    const int k = (j + 1) % 3;

    const int32_t h = Math_Sqrt(Fixed_Shl(m.m[i][i] - m.m[k][k] - m.m[j][j] + 4096, 12));
    if (h == 0) {
        // With i the largest diagonal element the operand is at least 4096, so this cannot happen
        // for 16-bit elements; should it ever, a defined orientation beats a division by zero.
        out = {0, 0, 0, 4096};
        return;
    }
    const int32_t factor = 8388608 / h;
    int32_t c[3];
    c[i] = h >> 1;
    c[j] = ((m.m[i][j] + m.m[j][i]) * factor) >> 12;
    c[k] = ((m.m[i][k] + m.m[k][i]) * factor) >> 12;
    out.x = c[0];
    out.y = c[1];
    out.z = c[2];
    out.w = ((m.m[j][k] - m.m[k][j]) * factor) >> 12;
}

void Math_QuatSlerp(SQuat& a, const SQuat& b, int32_t t, SQuat& out) {
    int32_t dot = (a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w) >> 12;
    if (dot < 0) {
        a = {-a.x, -a.y, -a.z, -a.w};
        dot = -dot;
    }

    int32_t wa;
    int32_t wb;
    if (4096 - dot > 128) {
        // dot is here 0..3967, so theta is at least about 160 units and its sine is never 0.
        const int32_t theta = Math_ArcCos(dot);
        const int32_t s = Math_Sin(theta);
        wa = Fixed_Shl(Math_Sin(((4096 - t) * theta) >> 12), 12) / s;
        wb = Fixed_Shl(Math_Sin((t * theta) >> 12), 12) / s;
    } else {
        wa = 4096 - t;
        wb = t;
    }

    const SQuat r = {
        (wa * a.x + wb * b.x) >> 12,
        (wa * a.y + wb * b.y) >> 12,
        (wa * a.z + wb * b.z) >> 12,
        (wa * a.w + wb * b.w) >> 12,
    };
    out = r;
}
