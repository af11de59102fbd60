// The geometry-engine commands: rotations, the projection, cross products and scaling. Every product
// and sum is 32-bit and wraps; every right shift is arithmetic.
#include <cstddef>

#include "core/math/gte.h"
#include "core/system/sys.h"

namespace {

// (m·v) per row, 32-bit products and sums.
CVector MulMatrixVector(const int16_t (&m)[3][3], const CVector& v) {
    return CVector(m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                   m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z);
}

CVector Cross(const CVector& a, const CVector& b) {
    return CVector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

}  // namespace

void Gte_RotateV0() {
    GteRegs.MAC = MulMatrixVector(GteRegs.RotMat, GteRegs.V0) >> 12;
    GteRegs.IR = GteRegs.MAC;
}

void Gte_RotateIR() { GteRegs.MAC = MulMatrixVector(GteRegs.RotMat, GteRegs.IR) >> 12; }

void Gte_Matrix2V0() { GteRegs.MAC = MulMatrixVector(GteRegs.Matrix2, GteRegs.V0) >> 12; }

void Gte_Matrix3V0() { GteRegs.MAC = MulMatrixVector(GteRegs.Matrix3, GteRegs.V0) >> 12; }

void Gte_RotTransV0() { GteRegs.MAC = (MulMatrixVector(GteRegs.RotMat, GteRegs.V0) >> 12) + (GteRegs.TransVec >> 12); }

void Gte_RotTransPerspV0() {
    // TransVec is added unshifted: callers load it in the units of the rotated vector.
    const CVector p = (MulMatrixVector(GteRegs.RotMat, GteRegs.V0) >> 12) + GteRegs.TransVec;
    GteRegs.MAC.z = p.z;
    if (p.z == 0) {
        GteRegs.MAC.x = GTE_OFFSCREEN;
        GteRegs.MAC.y = GTE_OFFSCREEN;
        return;
    }
    const int32_t h = GteProjection.H;
    GteRegs.MAC.x = Fixed_Div(h * p.x, p.z) + GteProjection.Width / 2;
    GteRegs.MAC.y = Fixed_Div(h * p.y, p.z) + GteProjection.Height / 2;
}

void Gte_CrossProduct0() { GteRegs.MAC = Cross(GteRegs.CrossA, GteRegs.CrossB); }

void Gte_CrossProduct12() {
    GteRegs.MAC = Cross(GteRegs.CrossA, GteRegs.CrossB) >> 12;
    GteRegs.IR = GteRegs.MAC;
}

void Gte_SquareIR() {
    const CVector& ir = GteRegs.IR;
    GteRegs.MAC = CVector(ir.x * ir.x, ir.y * ir.y, ir.z * ir.z);
}

void Gte_ScaleIR() { GteRegs.MAC = GteRegs.IR * GteRegs.IR0; }

void Gte_ScaleIR12() { GteRegs.MAC = (GteRegs.IR * GteRegs.IR0) >> 12; }

void Gte_AccumulateScaledIR() { GteRegs.MAC += (GteRegs.IR * GteRegs.IR0) >> 12; }

void Gte_MulMatrixVector(int32_t sf, int32_t mx, int32_t v, int32_t cv, int32_t lm) {
    Sys_Assert(sf == 0 || sf == 1, "sf!=0 && sf!=1");
    Sys_Assert(mx == 0, "MX!=0");
    Sys_Assert(v == 0 || v == 3, "bad v");
    Sys_Assert(cv == 3, "cv!=3");
    Sys_Assert(lm == 0, "lm!=0");

    const CVector product = MulMatrixVector(GteRegs.RotMat, v == 0 ? GteRegs.V0 : GteRegs.IR);
    GteRegs.MAC = sf == 1 ? product >> 12 : product;
    GteRegs.IR = GteRegs.MAC;
}
