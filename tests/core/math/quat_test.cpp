// Quaternion products, axis rotations, conversions to and from matrices and the spherical blend.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "core/math/quat.h"

namespace {

// Checks the fixed-point quaternion functions against literal results and against the angle
// matrices. Components are integers with 4096 for 1.0, and 4096 angle steps make a full turn. The
// axis quaternions read a sine table, which is built once ahead of the first test because the
// angle-based inputs depend on it. Short tables of rows pin exact integers, rounding included,
// while the sweeps over many angles compare whole matrices and allow a few units of error. The
// blend may negate its first input in place, so that argument is a variable the test can let
// change.
class QuatTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Math_BuildSinCosTable(); }
};

// The checks are non-fatal, so one call reports each wrong component. A failure points at these
// lines rather than at the caller, hence the text naming the case.
void ExpectQuat(const SQuat& q, int32_t x, int32_t y, int32_t z, int32_t w, const std::string& what) {
    EXPECT_EQ(q.x, x) << what;
    EXPECT_EQ(q.y, y) << what;
    EXPECT_EQ(q.z, z) << what;
    EXPECT_EQ(q.w, w) << what;
}

SMatrix Diagonal(int a, int b, int c) {
    SMatrix m{};
    m.m[0][0] = static_cast<int16_t>(a);
    m.m[1][1] = static_cast<int16_t>(b);
    m.m[2][2] = static_cast<int16_t>(c);
    return m;
}

// Covers the nine rotation elements and leaves the translation out. With transposeB set, a[i][j]
// is held against b[j][i]. Elements are promoted to int before the subtraction, so even 32767 -
// (-32768) = 65535 is exact.
int MaxDifference(const SMatrix& a, const SMatrix& b, bool transposeB) {
    int worst = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            worst = std::max(worst, std::abs(a.m[i][j] - (transposeB ? b.m[j][i] : b.m[i][j])));
    return worst;
}

// Multiplying by 4096 and shifting right by 12 gives the operand back, 4096 * 4000 >> 12 = 4000,
// so products with the identity can be expected to be exact.
constexpr SQuat IDENTITY = {0, 0, 0, 4096};

}  // namespace

TEST_F(QuatTest, MulTable) {
    SQuat qx, qy;
    Math_QuatFromAngleX(qx, 1024);
    Math_QuatFromAngleY(qy, 1024);
    const SQuat q = {100, -200, 300, 4000};
    struct Row {
        const char* what;
        SQuat a, b, out;
    };
    const Row rows[] = {
        {"identity, q", IDENTITY, q, q},
        {"q, identity", q, IDENTITY, q},
        {"identity, identity", IDENTITY, IDENTITY, IDENTITY},
        {"x then y = qy·qx", qx, qy, {2047, 2047, -2052, 2043}},  // -s² >> 12 rounds toward -inf
        {"y then x = qx·qy", qy, qx, {2047, 2047, 2051, 2043}},
    };
    for (const Row& r : rows) {
        SQuat out;
        EXPECT_EQ(&Math_QuatMul(out, r.a, r.b), &out);
        ExpectQuat(out, r.out.x, r.out.y, r.out.z, r.out.w, r.what);
    }
    // Each result component depends on the old components of a, so none of them may be overwritten
    // before the last has been computed. The expected values are those of the "x then y" row.
    SQuat a = qx;
    Math_QuatMul(a, a, qy);  // out may be an input
    ExpectQuat(a, 2047, 2047, -2052, 2043, "in place");
}

TEST_F(QuatTest, AxisQuaternionsUseTheHalfAngle) {
    SQuat q;
    // Entry 512 is an eighth of a turn, where the exact sine and cosine are both 2896.3. The
    // literals 2899 and 2893 are the table's own entries, so a change in how the table is built
    // changes them.
    ExpectQuat(Math_QuatFromAngleY(q, 1024), 0, 2899, 0, 2893, "Y 1024: table entry 512");
    ExpectQuat(Math_QuatFromAngleX(q, 1024), 2899, 0, 0, 2893, "X 1024");
    ExpectQuat(Math_QuatFromAngleZ(q, 1024), 0, 0, 2899, 2893, "Z 1024");
    ExpectQuat(Math_QuatFromAngleZ(q, 0), 0, 0, 0, 4096, "Z 0");
    ExpectQuat(Math_QuatFromAngleX(q, 3), 6, 0, 0, 4095, "3 >> 1 = 1: entry 1");
    ExpectQuat(Math_QuatFromAngleY(q, -2), 0, 29, 0, 4095, "-2 >> 1 masked: entry 4095");
}

TEST_F(QuatTest, ToMatrixTable) {
    SMatrix m{};
    // A non-zero translation goes in so that the check on m.t can tell clearing it from leaving it
    // alone.
    m.t = CVector(5, 6, 7);
    Math_QuatToMatrix(IDENTITY, m);
    EXPECT_EQ(MaxDifference(m, Diagonal(4096, 4096, 4096), false), 0);
    EXPECT_EQ(m.t, CVector());

    // Yaw 1024 as a quaternion gives the transpose of the angle matrix (products >> 11).
    SQuat q;
    Math_QuatFromAngleY(q, 1024);
    Math_QuatToMatrix(q, m);
    // With y = 2899 and w = 2893, 2899 * 2899 >> 11 = 4103 and 4096 - 4103 = -7 on the diagonal,
    // and 2899 * 2893 >> 11 = 4095 off it.
    const int16_t expected[3][3] = {{-7, 0, -4095}, {0, 4096, 0}, {4095, 0, -7}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(m.m[i][j], expected[i][j]) << i << j;
}

TEST_F(QuatTest, MatrixToQuatBranches) {
    struct Row {
        const char* what;
        SMatrix m;
        SQuat q;
    };
    // Identity: sqrt((12288 + 4096) * 4096) = 8192, and half of that is w = 4096. A half turn has
    // trace -4096, so the largest diagonal element picks the component instead: 4096 + 4096 + 4096
    // + 4096 = 16384 leads to the same 8192 and 4096.
    const Row rows[] = {
        {"identity: T = 12288, d = 8192", Diagonal(4096, 4096, 4096), IDENTITY},
        {"half turn about x", Diagonal(4096, -4096, -4096), {4096, 0, 0, 0}},
        {"half turn about y", Diagonal(-4096, 4096, -4096), {0, 4096, 0, 0}},
        {"half turn about z", Diagonal(-4096, -4096, 4096), {0, 0, 4096, 0}},
    };
    for (const Row& r : rows) {
        SQuat q;
        Math_MatrixToQuat(r.m, q);
        ExpectQuat(q, r.q.x, r.q.y, r.q.z, r.q.w, r.what);
    }
}

TEST_F(QuatTest, MatrixToQuatAndBackRoundTrips) {
    int branches[4] = {};
    for (int a = 0; a < 4096; a += 97)
        for (int b = 0; b < 4096; b += 89)
            for (int c = 0; c < 4096; c += 331) {
                SMatrix m{};
                Math_RotMatrixFromAngles(CSVector(a, b, c), m);
                const int trace = m.m[0][0] + m.m[1][1] + m.m[2][2];
                // Works out from the matrix which case applies: slot 3 for a positive trace,
                // otherwise the index of the largest diagonal element, the lower index winning a
                // tie. A coarser sweep could leave a slot at 0 and fail the check after the loops.
                int i = m.m[0][0] < m.m[1][1] ? 1 : 0;
                if (m.m[2][2] > m.m[i][i]) i = 2;
                ++branches[trace > 0 ? 3 : i];

                SQuat q;
                Math_MatrixToQuat(m, q);
                SMatrix back{};
                Math_QuatToMatrix(q, back);
                // Compared without transposing, because the two conversions undo each other. Only
                // quaternions built from axis angles come out transposed against the angle matrix.
                ASSERT_LE(MaxDifference(back, m, false), 16) << a << "," << b << "," << c;
            }
    for (int n : branches)
        EXPECT_GT(n, 0);  // every branch of the conversion was taken
}

TEST_F(QuatTest, AxisProductsMatchTheAngleMatrix) {
    // The quaternion matrix is the transpose of the angle matrix (row-vector form), and
    // QuatMul(out, a, b) applies a first: z, then x, then y gives Ry·Rx·Rz.
    for (int a = 0; a < 4096; a += 211)
        for (int b = 0; b < 4096; b += 199)
            for (int c = 0; c < 4096; c += 401) {
                SQuat qx, qy, qz, zx, q;
                Math_QuatFromAngleX(qx, a);
                Math_QuatFromAngleY(qy, b);
                Math_QuatFromAngleZ(qz, c);
                Math_QuatMul(zx, qz, qx);
                Math_QuatMul(q, zx, qy);
                SMatrix fromQuat{}, fromAngles{};
                Math_QuatToMatrix(q, fromQuat);
                Math_RotMatrixFromAngles(CSVector(a, b, c), fromAngles);
                ASSERT_LE(MaxDifference(fromQuat, fromAngles, true), 32) << a << "," << b << "," << c;
            }
}

TEST_F(QuatTest, DegenerateMatricesGiveDefinedResults) {
    struct Row {
        const char* what;
        SMatrix m;
        SQuat q;
    };
    SMatrix full{};
    for (auto& row : full.m)
        for (auto& e : row)
            e = -32768;
    // None of these has a positive trace, and the tied diagonals select x. Zero matrix: sqrt(4096
    // * 4096) / 2 = 2048. All -32768: 32768 + 4096 = 36864 and sqrt(36864 * 4096) / 2 = 6144.
    // Negative identity: sqrt(8192 * 4096) = 5792, halved to 2896.
    const Row rows[] = {
        {"zero matrix", Diagonal(0, 0, 0), {2048, 0, 0, 0}},
        {"all -32768", full, {6144, -10912, -10912, 0}},
        {"negative identity", Diagonal(-4096, -4096, -4096), {2896, 0, 0, 0}},
    };
    for (const Row& r : rows) {
        // Starts from non-zero values so that a component the conversion failed to write would
        // show up.
        SQuat q{1, 2, 3, 4};
        Math_MatrixToQuat(r.m, q);
        ExpectQuat(q, r.q.x, r.q.y, r.q.z, r.q.w, r.what);
    }

    // Arbitrary element patterns never divide by zero (the sanitizer build would stop on it).
    uint32_t seed = 12345;
    for (int n = 0; n < 20000; ++n) {
        SMatrix m{};
        for (auto& row : m.m)
            for (auto& e : row) {
                // A fixed seed and wrapping unsigned arithmetic give the same matrices on each
                // run. The upper 16 bits are used because the low bits of such a generator repeat
                // after short periods.
                seed = seed * 1103515245u + 12345u;
                e = static_cast<int16_t>(seed >> 16);
            }
        SQuat q;
        Math_MatrixToQuat(m, q);
    }
}

TEST_F(QuatTest, SlerpEnds) {
    SQuat b;
    Math_QuatFromAngleY(b, 1024);
    SQuat a = IDENTITY;
    SQuat out;
    Math_QuatSlerp(a, b, 0, out);
    ExpectQuat(out, 0, 0, 0, 4096, "t = 0");
    Math_QuatSlerp(a, b, 4096, out);
    ExpectQuat(out, b.x, b.y, b.z, b.w, "t = 4096");
    ExpectQuat(a, 0, 0, 0, 4096, "a kept when on the same side");

    // Halfway is the half-angle rotation, within the table's rounding.
    SQuat half;
    Math_QuatFromAngleY(half, 512);
    Math_QuatSlerp(a, b, 2048, out);
    EXPECT_NEAR(out.y, half.y, 8);
    EXPECT_NEAR(out.w, half.w, 8);
    EXPECT_EQ(out.x, 0);
    EXPECT_EQ(out.z, 0);
}

TEST_F(QuatTest, SlerpSphericalBranchExact) {
    SQuat b;
    Math_QuatFromAngleY(b, 1024);
    struct Row {
        int32_t t;
        int32_t y, w;
    };
    // Next to the ends the blend is not exact: t = 1 gives w = 4088 where t = 0 gives 4096, and t
    // = 4095 stays 6 below b in both components.
    const Row rows[] = {{1, 0, 4088}, {1000, 780, 4020}, {2048, 1568, 3781}, {4095, 2893, 2887}};
    for (const Row& r : rows) {
        SQuat a = IDENTITY;
        SQuat out;
        Math_QuatSlerp(a, b, r.t, out);
        ExpectQuat(out, 0, r.y, 0, r.w, ("t = " + std::to_string(r.t)).c_str());
    }
    // Neither input has length 4096, and their dot product is -12250000 >> 12, about -2991. The
    // negative sign turns a round first, which is why w ends near -4000 and not near 4000.
    SQuat a = {100, -200, 300, 4000};
    const SQuat c = {-2000, 1000, 500, -3000};
    SQuat out;
    Math_QuatSlerp(a, c, 1234, out);
    ExpectQuat(out, -729, 474, -57, -3916, "general");
}

TEST_F(QuatTest, SlerpLinearBranchAndNegation) {
    SQuat a;
    Math_QuatFromAngleX(a, 700);
    const SQuat original = a;
    for (int t : {0, 1000, 2048, 4096}) {
        SQuat same = original;
        SQuat out;
        Math_QuatSlerp(same, original, t, out);  // dot ~ 4096: linear
        ExpectQuat(out, original.x, original.y, original.z, original.w, "equal inputs, t " + std::to_string(t));

        // A fresh copy is needed for each t, since the call leaves its first argument negated.
        SQuat first = original;
        const SQuat opposite = {-original.x, -original.y, -original.z, -original.w};
        Math_QuatSlerp(first, opposite, t, out);
        ExpectQuat(first, opposite.x, opposite.y, opposite.z, opposite.w, "a negated in place");
        ExpectQuat(out, opposite.x, opposite.y, opposite.z, opposite.w, "b = -a, t " + std::to_string(t));
    }
}

TEST_F(QuatTest, SlerpNegatesAForTheShortWay) {
    SQuat a;
    Math_QuatFromAngleY(a, 200);
    a = {-a.x, -a.y, -a.z, -a.w};
    SQuat b;
    Math_QuatFromAngleY(b, 600);
    SQuat out;
    // Negating a flips the sign of the dot product, which was positive for angles 200 and 600. The
    // correction has to happen even at t = 0, where b adds nothing to the result.
    Math_QuatSlerp(a, b, 0, out);
    EXPECT_GT(a.w, 0);
    ExpectQuat(out, a.x, a.y, a.z, a.w, "t = 0 gives the negated a");
}
