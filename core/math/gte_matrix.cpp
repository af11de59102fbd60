// Matrix helpers that work on the geometry-engine registers and on plain matrices.
#include <cstddef>
#include <cstring>

#include "core/math/gte.h"
#include "core/math/matrix.h"
#include "core/system/sys.h"

namespace {

SMatrix FromRegister(const int16_t (&m)[3][3]) {
    SMatrix r = {};
    std::memcpy(r.m, m, sizeof(r.m));
    return r;
}

}  // namespace

SMatrix& Math_MulRotMatrix(const SMatrix& m, SMatrix& out) {
    return Math_MulMatrix(FromRegister(GteRegs.RotMat), m, out);
}

SMatrix& Math_MulMatrix3(const SMatrix& m, SMatrix& out) {
    return Math_MulMatrix(FromRegister(GteRegs.Matrix3), m, out);
}

void Math_SetIdentityMatrix(SMatrix& m) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m.m[i][j] = i == j ? 4096 : 0;
}

void DCTransposeMatrix(const SMatrix& src, SMatrix& dst) {
    Sys_Assert(&src != &dst, "DCTransposeMatrix doesn't work on a single matrix.");
    Math_TransposeMatrix(src, dst);  // which also transposes one matrix given twice
}

int32_t Math_TransformThroughMatrixPair(const CSVector& v, const SShortMatrix& m1, const SMatrix& m2) {
    const int64_t in[3] = {v.x, v.y, v.z};
    const int32_t t1[3] = {m1.t.x, m1.t.y, m1.t.z};
    int64_t p[3];
    for (int i = 0; i < 3; ++i) {
        const int64_t sum = m1.m[i][0] * in[0] + m1.m[i][1] * in[1] + m1.m[i][2] * in[2];
        p[i] = Fixed_Wrap16(static_cast<int32_t>(sum >> 12) + t1[i]);
    }
    const int32_t t2[3] = {m2.t.x, m2.t.y, m2.t.z};
    int32_t mac[3];
    for (int i = 0; i < 3; ++i) {
        const int64_t sum = m2.m[i][0] * p[0] + m2.m[i][1] * p[1] + m2.m[i][2] * p[2];
        mac[i] = static_cast<int32_t>(sum >> 12) + t2[i];
    }
    GteRegs.MAC = CVector(mac[0], mac[1], mac[2]);
    return GteRegs.MAC.z;
}
