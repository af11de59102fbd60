// Spatial helpers: distances, rotations about Y, directions from angles and angles to a point, the view
// cone and perpendiculars. All integer, 32-bit wrapping arithmetic.
#include <cstddef>
#include <utility>

#include "core/math/gte.h"
#include "core/util/utils.h"

namespace {

// Computes distances, rotations and directions on 20.12 vectors, where 4096 is one unit, with
// angles of 4096 steps to a turn. Since products must fit 32 bits, each helper drops fraction bits
// before multiplying, and the differences between them lie in how many it drops and when.
// Math_AnglesToPoint uses the same angle convention as Vec_FromAngles, so the angles it finds
// point back along the line it measured.
int32_t Abs(int32_t v) { return v < 0 ? -v : v; }

int32_t Dot(const CVector& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

// Largest + middle / 2 + smallest / 4, in whole units.
int32_t ApproxLength(int32_t a, int32_t b, int32_t c) {
    // Three swaps sort the values in descending order. Differences of 3, 4 and 0 units become
    // 16384, 12288, 0 and give 22528 >> 12 = 5.
    if (a < b) std::swap(a, b);
    if (b < c) std::swap(b, c);
    if (a < b) std::swap(a, b);
    return (a + (b >> 1) + (c >> 2)) >> 12;
}

}  // namespace

int32_t Vec_Distance(const CVector& a, const CVector& b) {
    // Whole units are taken before squaring, because squares of 20.12 values would soon overflow
    // 32 bits.
    const CVector d = (a - b) >> 12;
    return Math_Sqrt(d.z * d.z + d.y * d.y + d.x * d.x);
}

int32_t Vec_DistanceXZ(const CVector& a, const CVector& b) {
    const CVector d = (a - b) >> 12;
    return Math_Sqrt(d.z * d.z + d.x * d.x);
}

int32_t Vec_ApproxDistance(const CVector& a, const CVector& b) {
    const CVector d = a - b;
    return ApproxLength(Abs(d.x), Abs(d.y), Abs(d.z));
}

int32_t Vec_ApproxDistanceXZ(const CVector& a, const CVector& b) {
    const CVector d = a - b;
    return ApproxLength(Abs(d.x), 0, Abs(d.z));
}

void Vec_RotateY(CVector& out, const CVector& in, int32_t angle) {
    const int32_t s = Math_Sin(angle);
    const int32_t c = Math_Cos(angle);
    // Read whole before writing, so that out may be in.
    const int32_t x = in.x >> 3;
    const int32_t z = in.z >> 3;
    // The 3 bits dropped above and the 9 here make up the 12 fraction bits of the sine. For x =
    // 8192, z = 0 and angle 1024, out.z is -(1024 * 4096) >> 9 = -8192.
    out.x = (x * c + z * s) >> 9;
    out.y = in.y;
    out.z = (z * c - x * s) >> 9;
}

void Vec_RotateYWide(CVector& out, const CVector& in, int32_t angle) {
    const int32_t s = Math_Sin(angle);
    const int32_t c = Math_Cos(angle);
    const int32_t x = in.x >> 12;
    const int32_t z = in.z >> 12;
    // Whole units times a 20.12 sine are already 20.12, so no shift follows.
    out.x = x * c + z * s;
    out.y = in.y;
    out.z = z * c - x * s;
}

void Vec_FromAngles(CVector& out, int32_t length, const CSVector& angles) {
    const int32_t sx = Math_Sin(angles.x);
    const int32_t cx = Math_Cos(angles.x);
    const int32_t sy = Math_Sin(angles.y);
    const int32_t cy = Math_Cos(angles.y);
    const int32_t horizontal = (cx * length) >> 12;
    // Yaw 0 faces negative z: length 10 with both angles 0 gives z = -40960, ten units.
    out.x = -(horizontal * sy);
    out.y = sx * length;
    out.z = -(horizontal * cy);
}

int32_t Math_AnglesToPoint(CSVector& angles, const CVector& from, const CVector& to) {
    const CVector d = (to - from) >> 12;

    int32_t yaw;
    // Handled apart to avoid dividing by zero. Coinciding points also land here and end with yaw
    // 1024, pitch 3072 and distance 0.
    if (d.z == 0)
        yaw = d.x > 0 ? -1024 : 1024;
    else if (d.z > 0)
        yaw = 2048 - Math_ArcTan(Fixed_Div(-Fixed_Shl(d.x, 12), d.z));
    else
        yaw = Math_ArcTan(Fixed_Div(Fixed_Shl(d.x, 12), d.z));

    const int32_t h = Math_Sqrt(d.z * d.z + d.x * d.x);

    // The pitch divides unsigned: the whole-unit distance is never negative.
    auto udiv = [](int32_t a, int32_t b) {
        return static_cast<int32_t>(static_cast<uint32_t>(a) / static_cast<uint32_t>(b));
    };
    int32_t pitch;
    // Straight up or down has no ground distance to divide by.
    if (h == 0)
        pitch = d.y > 0 ? 1024 : -1024;
    else if (d.y > 0)
        pitch = Math_ArcTan(udiv(Fixed_Shl(d.y, 12), h));
    else
        pitch = -Math_ArcTan(udiv(Fixed_Shl(-d.y, 12), h));

    angles = CSVector(pitch & ANGLE_MASK, yaw & ANGLE_MASK, 0);
    return h;
}

int32_t Math_AngleDeltaRate(const CSVector& current, CSVector& velocity, CSVector& acceleration, const CSVector& target,
                            int32_t rate) {
    const int32_t dp = Math_AngleDelta(current.x, target.x);
    const int32_t dy = Math_AngleDelta(current.y, target.y);
    if (dp == 0 && dy == 0) {
        velocity.x = 0;
        velocity.y = 0;
    } else {
        // Only acceleration is written here; velocity keeps its value. The shift rounds down, so
        // at rate 128 a difference of 64 gives 32, 1 gives 0 and -1 gives -1.
        acceleration.x = Fixed_Wrap16((dp * rate) >> 8);
        acceleration.y = Fixed_Wrap16((dy * rate) >> 8);
    }
    return dy;
}

void Vec_PerpendicularPair(const CVector& direction, CVector& out1, CVector& out2) {
    const CVector dir = direction;
    const int32_t ax = Abs(dir.x), ay = Abs(dir.y), az = Abs(dir.z);
    // Dropping the smallest component keeps the result from vanishing for a non-zero direction:
    // (4096, 0, 0) gives (0, 0, -4096).
    if (ax <= ay && ax <= az)
        out1 = CVector(0, -dir.z, dir.y);
    else if (ay < ax && ay <= az)
        out1 = CVector(dir.z, 0, -dir.x);
    else
        out1 = CVector(-dir.y, dir.x, 0);
    Gte_LoadCrossA(&dir);
    Gte_LoadCrossB(&out1);
    Gte_CrossProduct12();
    Gte_StoreMac(out2);
}

void Vec_BasisFromDirection(const CVector& direction, CVector& side, CVector& third) {
    const CVector dir = direction;
    const CVector up(0, 4096, 0);
    Gte_LoadCrossA(&dir);
    Gte_LoadCrossB(&up);
    Gte_CrossProduct12();
    CVector s;
    Gte_StoreMac(s);
    // The extra 8 bits keep precision in the division below. A side of length 4096 becomes
    // 1048576, its whole-unit length is 256, and dividing gives 4096 again.
    s <<= 8;
    const int32_t len = Math_Sqrt(Dot(s >> 12));
    if (len == 0) {
        // A vertical direction has no horizontal side.
        Vec_PerpendicularPair(dir, side, third);
        return;
    }
    side = s / len;
    Gte_LoadCrossA(&side);
    Gte_LoadCrossB(&dir);
    Gte_CrossProduct12();
    Gte_StoreMac(third);
}
