// CVector length and the two normalisers.
#include "core/math/vector.h"

#include <cmath>

#include "core/math/matrix.h"

int32_t CVector::Length() const { return Math_Sqrt(LengthSquared()); }

namespace {

// The unit vector in 4.12 as 32-bit values, single precision as the game computes it. False for
// the zero vector.
bool Vec_UnitComponents(const CVector& in, int32_t out[3]) {
    const float fx = static_cast<float>(in.x);
    const float fy = static_cast<float>(in.y);
    const float fz = static_cast<float>(in.z);
    const float s =
        static_cast<float>(static_cast<double>(fx) * fx + static_cast<double>(fy) * fy + static_cast<double>(fz) * fz);
    if (s == 0.0f) return false;
    const float len = static_cast<float>(std::sqrt(static_cast<double>(s)));
    const int32_t c[3] = {in.x, in.y, in.z};
    for (int i = 0; i < 3; ++i) {
        const float scaled = static_cast<float>(Fixed_Shl(c[i], 12));
        out[i] = Fixed_FloatToInt(static_cast<double>(scaled) / static_cast<double>(len));
    }
    return true;
}

}  // namespace

void Vec_Normalise(const CVector& in, CVector& out) {
    int32_t u[3];
    if (!Vec_UnitComponents(in, u)) {
        out = CVector(0, 4096, 0);
        return;
    }
    out = CVector(u[0], u[1], u[2]);
}

void Vec_NormaliseShort(const CVector& in, CSVector& out) {
    int32_t u[3];
    if (!Vec_UnitComponents(in, u)) {
        out = CSVector(0, 4096, 0);
        return;
    }
    out = CSVector(u[0], u[1], u[2]);
}
