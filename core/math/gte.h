// The software geometry engine: one global register block with its loads, stores and commands in plain
// 32-bit integer arithmetic (products and sums wrap, right shifts are arithmetic, nothing saturates),
// the perspective record, the indexed register write and the matrix helpers that work on the registers.
#pragma once

#include <cstdint>

#include "core/math/matrix.h"
#include "core/math/vector.h"

// One register set for the whole program, main thread only: nothing saves or restores it, and the timer
// thread must never touch it. A caller may not assume that any register survives a call into other code
// (the line checks, for one, use RotMat, Matrix2, Matrix3, TransVec and the cross-product registers).
struct SGteRegs {
    int16_t RotMat[3][3];   // 4.12 rotation of the rotate commands
    CVector TransVec;       // translation of the rotate-translate commands
    int16_t Matrix2[3][3];  // culling planes 1-3; scratch rows of the line checks
    int16_t Matrix3[3][3];  // culling planes 4-6; line-space rotation of the line checks
    CVector CrossA;
    CVector CrossB;
    CVector MAC;  // result of every command
    CVector V0;
    CVector V1;  // loaded, never read by a command
    CVector V2;
    CVector IR;
    CVector ViewExtent;  // whole units, for the renderer's culling
    int32_t IR0;         // scalar of the scale commands
    int32_t Lzc;         // operand of the leading-bit count
};

extern SGteRegs GteRegs;

// The perspective projection: H is the projection distance; width and height centre projected points;
// the scale is applied by the culling pass to plane offsets.
struct SGteProjection {
    int32_t H;
    int32_t Width;
    int32_t Height;
    float Scale;
};

extern SGteProjection GteProjection;  // main thread only

// Screen position given to a point at depth 0: far off screen.
constexpr int32_t GTE_OFFSCREEN = 32768;

// ---- Loads --------------------------------------------------------------------------------------------
void Gte_SetRotMatrix(const SMatrix* pMatrix);  // the 3x3 part only
void Gte_SetMatrix2(const SMatrix* pMatrix);
void Gte_SetMatrix3(const SMatrix* pMatrix);
void Gte_SetRotMatrixRow0(const CSVector* pRow);
void Gte_SetMatrix2Row0(const CSVector* pRow);
void Gte_SetTransMatrix(const SMatrix* pMatrix);  // the translation only
void Gte_SetTransVector(const CVector* pVector);
void Gte_ClearTransVector();
void Gte_LoadV0(const CVector* pVector);
void Gte_LoadV0Short(const CSVector* pVector);
void Gte_LoadV1Short(const CSVector* pVector);
void Gte_LoadV2Short(const CSVector* pVector);
void Gte_LoadIR(const CVector* pVector);
void Gte_LoadCrossA(const CVector* pVector);
void Gte_LoadCrossB(const CVector* pVector);
void Gte_SetIR0(int32_t value);
void Gte_SetLzc(int32_t value);
void Gte_SetViewExtent(int32_t x, int32_t y, int32_t z);
void Gte_SetProjection(int32_t h);
// Indexed register write, index 0..21: 0-5 the packed short vectors V0-V2, 7-9 IR, 11-13 MAC,
// 18 RotMat (2, 2), 19-21 TransVec. IR0, MAC0, the other RotMat words and bad indexes are refused.
void MTC2(int32_t value, int32_t index);

// ---- Stores -------------------------------------------------------------------------------------------
void Gte_StoreMac(CVector& out);
void Gte_StoreMacShort(CSVector& out);  // low 16 bits of each component
void Gte_StoreMac1(int32_t& out);
void Gte_StoreMac3(int32_t& out);  // the depth after a projection
// (MAC.y << 16) | (MAC.x & 0xffff): a packed screen position.
void Gte_StoreScreenXY(int32_t& out);
void Gte_StoreIR(CVector& out);
void Gte_StoreIRShort(CSVector& out);
// Leading bits of Lzc equal to its sign bit: -1 gives 32, 1 gives 31. Lzc must not be 0 (gives 32).
void Gte_CountLeadingBits(int32_t& out);

// ---- Commands -----------------------------------------------------------------------------------------
void Gte_RotateV0();    // MAC = IR = (RotMat·V0) >> 12
void Gte_RotateIR();    // MAC = (RotMat·IR) >> 12
void Gte_Matrix2V0();   // MAC = (Matrix2·V0) >> 12
void Gte_Matrix3V0();   // MAC = (Matrix3·V0) >> 12
void Gte_RotTransV0();  // MAC = ((RotMat·V0) >> 12) + (TransVec >> 12)
// MAC.z = ((RotMat·V0) >> 12) + TransVec (unshifted) depth; MAC.x, MAC.y = H·x / z + width / 2 and
// H·y / z + height / 2, or GTE_OFFSCREEN at depth 0.
void Gte_RotTransPerspV0();
void Gte_CrossProduct0();       // MAC = CrossA x CrossB
void Gte_CrossProduct12();      // MAC = IR = (CrossA x CrossB) >> 12, per component
void Gte_SquareIR();            // MAC = (IR.x², IR.y², IR.z²)
void Gte_ScaleIR();             // MAC = IR0·IR
void Gte_ScaleIR12();           // MAC = (IR0·IR) >> 12
void Gte_AccumulateScaledIR();  // MAC += (IR0·IR) >> 12
// The general matrix-vector command in the one form used: RotMat (mx 0), V0 (v 0) or IR (v 3), no
// translation (cv 3), no limiting (lm 0); shifted by 12 when sf is 1. MAC = IR = the product. Other
// arguments are reported and computed the same way.
void Gte_MulMatrixVector(int32_t sf, int32_t mx, int32_t v, int32_t cv, int32_t lm);

// ---- Matrix helpers -----------------------------------------------------------------------------------
SMatrix& Math_MulRotMatrix(const SMatrix& m, SMatrix& out);  // out's 3x3 = RotMat x m
SMatrix& Math_MulMatrix3(const SMatrix& m, SMatrix& out);    // out's 3x3 = Matrix3 x m
void Math_SetIdentityMatrix(SMatrix& m);                     // translation untouched
// dst's 3x3 = transpose of src's. Callers pass two matrices; the same one is reported and still
// transposed correctly.
void DCTransposeMatrix(const SMatrix& src, SMatrix& dst);
// MAC = m2 applied to (m1 applied to v): 64-bit sums, the inner result kept in 16 bits. Returns MAC.z.
int32_t Math_TransformThroughMatrixPair(const CSVector& v, const SShortMatrix& m1, const SMatrix& m2);

// ---- Console commands with nothing to do here ------------------------------------------------------------
void gte_rtpt();
// Writes (IR.y << 16) | (IR.x & 0xffff) to all three.
void gte_stsxy3(int32_t* pXY0, int32_t* pXY1, int32_t* pXY2);
void M3dAsm_ProcessPolys();
