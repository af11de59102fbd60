// The geometry-engine registers, their loads and stores, and the indexed register write.
#include "core/math/gte.h"

#include <bit>
#include <cstddef>
#include <cstring>

#include "core/system/sys.h"

// Main thread only: the timer thread must never touch the registers or the projection record.
SGteRegs GteRegs = {};
SGteProjection GteProjection = {276, 512, 240, 1.0f};

namespace {

void CopyRotation(int16_t (&dst)[3][3], const int16_t (&src)[3][3]) { std::memcpy(dst, src, sizeof(dst)); }

CVector FromShort(const CSVector& v) { return CVector(v.x, v.y, v.z); }

// Packed pair: sign-extended low half to x, arithmetic high half to y.
void SetPackedXY(CVector& v, int32_t value) {
    v.x = Fixed_Wrap16(value);
    v.y = value >> 16;
}

}  // namespace

void Gte_SetRotMatrix(const SMatrix* pMatrix) { CopyRotation(GteRegs.RotMat, pMatrix->m); }

void Gte_SetMatrix2(const SMatrix* pMatrix) { CopyRotation(GteRegs.Matrix2, pMatrix->m); }

void Gte_SetMatrix3(const SMatrix* pMatrix) { CopyRotation(GteRegs.Matrix3, pMatrix->m); }

void Gte_SetRotMatrixRow0(const CSVector* pRow) {
    GteRegs.RotMat[0][0] = pRow->x;
    GteRegs.RotMat[0][1] = pRow->y;
    GteRegs.RotMat[0][2] = pRow->z;
}

void Gte_SetMatrix2Row0(const CSVector* pRow) {
    GteRegs.Matrix2[0][0] = pRow->x;
    GteRegs.Matrix2[0][1] = pRow->y;
    GteRegs.Matrix2[0][2] = pRow->z;
}

void Gte_SetTransMatrix(const SMatrix* pMatrix) { GteRegs.TransVec = pMatrix->t; }

void Gte_SetTransVector(const CVector* pVector) { GteRegs.TransVec = *pVector; }

void Gte_ClearTransVector() { GteRegs.TransVec.Clear(); }

void Gte_LoadV0(const CVector* pVector) { GteRegs.V0 = *pVector; }

void Gte_LoadV0Short(const CSVector* pVector) { GteRegs.V0 = FromShort(*pVector); }

void Gte_LoadV1Short(const CSVector* pVector) { GteRegs.V1 = FromShort(*pVector); }

void Gte_LoadV2Short(const CSVector* pVector) { GteRegs.V2 = FromShort(*pVector); }

void Gte_LoadIR(const CVector* pVector) { GteRegs.IR = *pVector; }

void Gte_LoadCrossA(const CVector* pVector) { GteRegs.CrossA = *pVector; }

void Gte_LoadCrossB(const CVector* pVector) { GteRegs.CrossB = *pVector; }

void Gte_SetIR0(int32_t value) { GteRegs.IR0 = value; }

void Gte_SetLzc(int32_t value) { GteRegs.Lzc = value; }

void Gte_SetViewExtent(int32_t x, int32_t y, int32_t z) { GteRegs.ViewExtent = CVector(x, y, z); }

void Gte_SetProjection(int32_t h) { GteProjection.H = h; }

void MTC2(int32_t value, int32_t index) {
    switch (index) {
        case 0: SetPackedXY(GteRegs.V0, value); break;
        case 1: GteRegs.V0.z = Fixed_Wrap16(value); break;
        case 2: SetPackedXY(GteRegs.V1, value); break;
        case 3: GteRegs.V1.z = Fixed_Wrap16(value); break;
        case 4: SetPackedXY(GteRegs.V2, value); break;
        case 5: GteRegs.V2.z = Fixed_Wrap16(value); break;
        case 6: Sys_Assert("MTC2 tried to write to IR0."); break;
        case 7: GteRegs.IR.x = value; break;
        case 8: GteRegs.IR.y = value; break;
        case 9: GteRegs.IR.z = value; break;
        case 10: Sys_Assert("MTC2 tried to write to MAC0."); break;
        case 11: GteRegs.MAC.x = value; break;
        case 12: GteRegs.MAC.y = value; break;
        case 13: GteRegs.MAC.z = value; break;
        case 14:
        case 15:
        case 16:
        case 17: Sys_Assert("MTC2 tried to write to RotMat."); break;
        case 18: GteRegs.RotMat[2][2] = Fixed_Wrap16(value); break;
        case 19: GteRegs.TransVec.x = value; break;
        case 20: GteRegs.TransVec.y = value; break;
        case 21: GteRegs.TransVec.z = value; break;
        default:
            Sys_Assert("Invalid GTE register specified to MTC2.");
            Sys_Assert("Unhandled case.");
            break;
    }
}

void Gte_StoreMac(CVector& out) { out = GteRegs.MAC; }

void Gte_StoreMacShort(CSVector& out) { out = CSVector(GteRegs.MAC.x, GteRegs.MAC.y, GteRegs.MAC.z); }

void Gte_StoreMac1(int32_t& out) { out = GteRegs.MAC.x; }

void Gte_StoreMac3(int32_t& out) { out = GteRegs.MAC.z; }

void Gte_StoreScreenXY(int32_t& out) { out = Fixed_Shl(GteRegs.MAC.y, 16) | (GteRegs.MAC.x & 0xffff); }

void Gte_StoreIR(CVector& out) { out = GteRegs.IR; }

void Gte_StoreIRShort(CSVector& out) { out = CSVector(GteRegs.IR.x, GteRegs.IR.y, GteRegs.IR.z); }

void Gte_CountLeadingBits(int32_t& out) {
    const int32_t lzc = GteRegs.Lzc;
    Sys_Assert(lzc != 0, "lzc not zero");
    const uint32_t bits = static_cast<uint32_t>(lzc);
    out = lzc < 0 ? std::countl_one(bits) : std::countl_zero(bits);
}

void gte_stsxy3(int32_t* pXY0, int32_t* pXY1, int32_t* pXY2) {
    const int32_t xy = Fixed_Shl(GteRegs.IR.y, 16) | (GteRegs.IR.x & 0xffff);
    *pXY0 = xy;
    *pXY1 = xy;
    *pXY2 = xy;
}

void gte_rtpt() {}

void M3dAsm_ProcessPolys() {}
