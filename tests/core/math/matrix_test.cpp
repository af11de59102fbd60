// The sine and cosine table, angle functions, square root, MulDiv and the fixed-point matrix operations.
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/math/fixed.h"
#include "core/math/matrix.h"
#include "core/system/sys.h"
#include "tests/fixtures/trace_capture.h"

namespace {

// Angle lookups and rotation matrices read the global table, so it is built once, before the first
// test of the suite.
class MatrixTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Math_BuildSinCosTable(); }
};

SMatrix Identity() {
    SMatrix m{};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = 4096;
    return m;
}

// Takes elements row by row: element 5 goes to m[1][2]. A short list leaves the rest zero, and
// more than nine would run past m. Each value has to fit 16 bits, since the cast cuts it.
SMatrix FromRows(std::initializer_list<int> elements) {
    SMatrix m{};
    int i = 0;
    for (int e : elements) {
        m.m[i / 3][i % 3] = static_cast<int16_t>(e);
        ++i;
    }
    return m;
}

// Checks as many elements as the list holds and ignores the translation, so tests that care about
// t compare it themselves.
void ExpectRotation(const SMatrix& m, std::initializer_list<int> elements, const std::string& what) {
    int i = 0;
    for (int e : elements) {
        EXPECT_EQ(m.m[i / 3][i % 3], e) << what << " element " << i;
        ++i;
    }
}

SShortMatrix ToShort(const SMatrix& m, int tx, int ty, int tz) {
    SShortMatrix s;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            s.m[i][j] = m.m[i][j];
    s.t = CSVector(tx, ty, tz);
    return s;
}

}  // namespace

TEST_F(MatrixTest, SinCosTableEntries) {
    struct Row {
        int index, sin, cos;
    };
    // A full turn is 4096 steps, and the entries drift from the exact curve: 1024 holds (4095, -8)
    // and not (4096, 0), and 2048 holds (-17, -4095). The rotation tests below depend on these
    // exact values.
    const Row rows[] = {
        {0, 0, 4096},       {1, 6, 4095},      {512, 2899, 2893}, {1024, 4095, -8},
        {2048, -17, -4095}, {3072, -4095, 26}, {4095, 29, 4095},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(SinCosTable[r.index].sin, r.sin) << r.index;
        EXPECT_EQ(SinCosTable[r.index].cos, r.cos) << r.index;
    }
    // Lookups mask the angle to 12 bits.
    EXPECT_EQ(Math_Sin(4096 + 1024), 4095);
    // Masking a negative angle works in two's complement: -4096 & 4095 is 0, so the cosine is
    // 4096.
    EXPECT_EQ(Math_Cos(-4096), 4096);
}

TEST_F(MatrixTest, AngleDeltaWraps) {
    struct Row {
        int a, b, d;
    };
    // The result is b - a, folded by a full turn when it leaves the range -2048 to 2048: 2049
    // becomes -2047. A half turn keeps its sign, so 2048 and -2048 both occur.
    const Row rows[] = {
        {0, 4095, -1},    {4095, 0, 1},      {0, 2048, 2048},       {0, 2049, -2047},
        {0, -2049, 2047}, {0, -2048, -2048}, {100, 100 + 65536, 0},  // the difference is taken in 16 bits
    };
    for (const Row& r : rows)
        EXPECT_EQ(Math_AngleDelta(r.a, r.b), r.d) << r.a << " to " << r.b;
    EXPECT_EQ(Math_WrapAngle(-1), 4095);
}

TEST_F(MatrixTest, AngleFunctionsTable) {
    struct Row {
        const char* what;
        int32_t got, expected;
    };
    // ratan2 takes y first. Its scale of 651.0006 differs from the 2048/pi of Math_ArcCos, and
    // pi/2 * 651.0006 would give 1022, yet a zero x must give exactly 1024. Conversions truncate,
    // so -1533.9 becomes -1533. Math_Sqrt rounds down, 24 to 4; of the negative inputs tested,
    // those down to -32767 give 0 and those from -32768 on give 32768. Math_MulDiv gives -1 for a
    // zero divisor and truncates -3.5 to -3.
    const Row rows[] = {
        {"ratan2(0, 5)", ratan2(0, 5), 0},
        {"ratan2(7, 0)", ratan2(7, 0), 1024},
        {"ratan2(-7, 0)", ratan2(-7, 0), -1024},
        {"ratan2(5, 5)", ratan2(5, 5), 511},        // pi/4 x 651.0006 = 511.3
        {"ratan2(0, -5)", ratan2(0, -5), 2045},     // pi x 651.0006 = 2045.2
        {"ratan2(-5, -5)", ratan2(-5, -5), -1533},  // -3pi/4 x 651.0006 = -1533.9
        {"Math_ArcTan(4096)", Math_ArcTan(4096), 511},
        {"Math_ArcTan(-4096)", Math_ArcTan(-4096), -511},
        {"Math_ArcTan(0)", Math_ArcTan(0), 0},
        {"Math_ArcCos(0)", Math_ArcCos(0), 1024},
        {"Math_ArcCos(4096)", Math_ArcCos(4096), 0},
        {"Math_ArcCos(-4096)", Math_ArcCos(-4096), 2048},
        {"Math_ArcCos(2048)", Math_ArcCos(2048), 682},      // pi/3 in 2048/pi units = 682.7
        {"Math_ArcCos(5000)", Math_ArcCos(5000), INT_MIN},  // outside the domain: NaN converts as on x86
        {"Math_Sqrt(-40000)", Math_Sqrt(-40000), 32768},
        {"Math_Sqrt(-32768)", Math_Sqrt(-32768), 32768},
        {"Math_Sqrt(-32767)", Math_Sqrt(-32767), 0},
        {"Math_Sqrt(-5)", Math_Sqrt(-5), 0},
        {"Math_Sqrt(0)", Math_Sqrt(0), 0},
        {"Math_Sqrt(24)", Math_Sqrt(24), 4},
        {"Math_Sqrt(25)", Math_Sqrt(25), 5},
        {"Math_Sqrt(INT_MAX)", Math_Sqrt(INT_MAX), 46340},
        {"Math_MulDiv(5, 7, 0)", Math_MulDiv(5, 7, 0), -1},
        {"Math_MulDiv(-7, 1, 2)", Math_MulDiv(-7, 1, 2), -3},
        {"Math_MulDiv(100000, 100000, 1000)", Math_MulDiv(100000, 100000, 1000), 10000000},  // no 32-bit product
        {"Math_MulDiv(INT_MIN, -1, 1)", Math_MulDiv(INT_MIN, -1, 1), INT_MIN},               // out of range, x86 value
    };
    CTraceCapture capture;
    for (const Row& r : rows)
        EXPECT_EQ(r.got, r.expected) << r.what;
}

TEST_F(MatrixTest, ReportsTheirLimits) {
    CTraceCapture capture;
    EXPECT_EQ(ratan2(0, 0), 0);
    EXPECT_TRUE(capture.Saw("x and y are both zero (ratan2)"));

    // Cleared between calls so that each check sees only the trace of the call before it.
    capture.Clear();
    // INT_MAX * 4 is 8589934588, too large for the 32-bit result, so the value is INT_MIN, the
    // same as for an overflow downwards.
    EXPECT_EQ(Math_MulDiv(INT_MAX, 4, 1), INT_MIN);
    EXPECT_TRUE(capture.Saw("hope<=INT_MAX"));
    capture.Clear();
    EXPECT_EQ(Math_MulDiv(INT_MIN, 4, 1), INT_MIN);
    EXPECT_TRUE(capture.Saw("hope>=INT_MIN"));
    capture.Clear();
    // The upper bound is inclusive: a quotient of exactly INT_MAX passes without a trace.
    EXPECT_EQ(Math_MulDiv(INT_MAX, 1, 1), INT_MAX);
    EXPECT_TRUE(capture.Traces().empty());
}

TEST_F(MatrixTest, FloatToIntConversion) {
    struct Row {
        double in;
        int32_t out;
    };
    // Fractions are cut toward zero, so 2147483647.9 still fits as INT_MAX, while 2147483648.0
    // does not and gives INT_MIN, like NaN and infinity. A plain C++ cast is undefined for those
    // inputs.
    const Row rows[] = {
        {-2.7, -2},      {2.7, 2},       {2147483647.9, INT_MAX}, {-2147483648.9, INT_MIN}, {2147483648.0, INT_MIN},
        {-3e9, INT_MIN}, {NAN, INT_MIN}, {INFINITY, INT_MIN},
    };
    for (const Row& r : rows)
        EXPECT_EQ(Fixed_FloatToInt(r.in), r.out) << r.in;
    // INT_MIN / -1 overflows int and is undefined in plain C++; Fixed_Div gives INT_MIN. A zero
    // divisor gives 0 here, but -1 in Math_MulDiv.
    EXPECT_EQ(Fixed_Div(INT_MIN, -1), INT_MIN);
    EXPECT_EQ(Fixed_Div(-7, 2), -3);
    EXPECT_EQ(Fixed_Div(7, 0), 0);
}

TEST_F(MatrixTest, RotMatrixFromAnglesTable) {
    struct Row {
        CSVector angles;
        std::initializer_list<int> m;
    };
    // The elements carry the table's own values: for yaw 1024, cosine -8 and sine 4095 appear
    // where an ideal matrix has 0 and 4096.
    const Row rows[] = {
        {{0, 0, 0}, {4096, 0, 0, 0, 4096, 0, 0, 0, 4096}},
        // Yaw 1024: the table's drift shows on the diagonal.
        {{0, 1024, 0}, {-8, 0, 4095, 0, 4096, 0, -4095, 0, -8}},
        // Pitch 1024: m12 = -sin, the rest follow from Ry·Rx·Rz.
        {{1024, 0, 0}, {4096, 0, 0, 0, -8, -4095, 0, 4095, -8}},
        // Roll 1024.
        {{0, 0, 1024}, {-8, -4095, 0, 4095, -8, 0, 0, 0, 4096}},
        // General triples, exact: any change of order, shift or truncation shows.
        {{300, 700, -200}, {1371, 2116, 3227, -1109, 3496, -1821, -3696, -264, 1744}},
        {{-1500, 2500, 900}, {1335, 3447, 1763, -2693, -513, 3043, 2782, -2151, 2099}},
    };
    for (const Row& r : rows) {
        SMatrix m{};
        // Preset so that a write to the translation by the rotation builder shows.
        m.t = CVector(1, 2, 3);
        Math_RotMatrixFromAngles(r.angles, m);
        ExpectRotation(m, r.m,
                       "angles " + std::to_string(r.angles.x) + "," + std::to_string(r.angles.y) + "," +
                           std::to_string(r.angles.z));
        EXPECT_EQ(m.t, CVector(1, 2, 3));
        SMatrix same{};
        Math_AnglesToRotMatrix(r.angles, same);
        ExpectRotation(same, r.m, "Math_AnglesToRotMatrix");
    }
}

TEST_F(MatrixTest, RotMatrixIsRyRxRz) {
    // Compose the three single-axis matrices and compare with the one built from the triple.
    const CSVector triples[] = {{300, 700, -200}, {-1500, 2500, 900}, {4000, -3000, 123}};
    for (const CSVector& a : triples) {
        SMatrix rx{}, ry{}, rz{}, all{};
        Math_RotMatrixFromAngles(CSVector(a.x, 0, 0), rx);
        Math_RotMatrixFromAngles(CSVector(0, a.y, 0), ry);
        Math_RotMatrixFromAngles(CSVector(0, 0, a.z), rz);
        Math_RotMatrixFromAngles(a, all);
        SMatrix composed{};
        Math_MulMatrix(ry, rx, composed);
        // The new factor goes on the right, giving (Ry Rx) Rz, so a column vector is turned by Rz
        // first.
        Math_MulMatrixInPlace(composed, rz);
        // Two truncating multiplications stand against one direct build, so elements may differ by
        // a few units of 1/4096.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(composed.m[i][j], all.m[i][j], 3) << i << j;
    }
}

TEST_F(MatrixTest, MulMatrixWrapsAndAliases) {
    // 32767 x 8192 >> 12 = 65534, stored as 16 bits: -2.
    SMatrix a = FromRows({32767, 0, 0, 0, 4096, 0, 0, 0, 4096});
    SMatrix b = FromRows({8192, 0, 0, 0, 4096, 0, 0, 0, 4096});
    SMatrix out{};
    out.t = CVector(7, 8, 9);
    EXPECT_EQ(&Math_MulMatrix(a, b, out), &out);
    ExpectRotation(out, {-2, 0, 0, 0, 4096, 0, 0, 0, 4096}, "16-bit store");
    EXPECT_EQ(out.t, CVector(7, 8, 9));

    // The 32-bit sum wraps: 3 x 2^30 becomes -2^30.
    SMatrix big = FromRows({-32768, -32768, -32768, 0, 0, 0, 0, 0, 0});
    SMatrix col = FromRows({-32768, 0, 0, -32768, 0, 0, -32768, 0, 0});
    Math_MulMatrix(big, col, out);
    EXPECT_EQ(out.m[0][0], Fixed_Wrap16(-1073741824 >> 12));

    // Both inputs are read before the first store, so out may be either.
    SMatrix r{}, s{}, expected{};
    Math_RotMatrixFromAngles(CSVector(100, 200, 300), r);
    Math_RotMatrixFromAngles(CSVector(-400, 50, 1000), s);
    Math_MulMatrix(r, s, expected);
    // A store before the last read would change the operand for later elements, so each aliased
    // call is compared with a product made into separate storage.
    SMatrix left = r;
    Math_MulMatrix(left, s, left);
    SMatrix right = s;
    Math_MulMatrix(r, right, right);
    SMatrix inPlace = r;
    Math_MulMatrixInPlace(inPlace, s);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(left.m[i / 3][i % 3], expected.m[i / 3][i % 3]);
        EXPECT_EQ(right.m[i / 3][i % 3], expected.m[i / 3][i % 3]);
        EXPECT_EQ(inPlace.m[i / 3][i % 3], expected.m[i / 3][i % 3]);
    }
}

TEST_F(MatrixTest, ApplyMatrixLongUses64Bits) {
    struct Row {
        int16_t scale;
        CVector v;
        CVector out;
    };
    // At scale 8192, INT_MAX * 2 = 2^32 - 2 leaves -2 in the low 32 bits and INT_MIN * 2 = -2^32
    // leaves 0. At 2048, -3 becomes -1.5 and goes down to -2, while 3 becomes 1.5 and gives 1.
    const Row rows[] = {
        {4096, {INT_MAX, -5, 7}, {INT_MAX, -5, 7}},  // would wrap in 32 bits
        {8192, {INT_MAX, INT_MIN, 1}, {-2, 0, 2}},   // low 32 bits of the shifted sum
        {-4096, {-3, 3, 0}, {3, -3, 0}},
        {2048, {-3, 3, 1}, {-2, 1, 0}},  // arithmetic shift
    };
    for (const Row& r : rows) {
        SMatrix m = FromRows({r.scale, 0, 0, 0, r.scale, 0, 0, 0, r.scale});
        CVector out;
        EXPECT_EQ(&Math_ApplyMatrixLong(m, r.v, out), &out);
        EXPECT_EQ(out, r.out) << r.scale;
    }

    // A general rotation: each row of m dotted with v.
    SMatrix m = FromRows({1, 2, 3, 4, 5, 6, 7, 8, 9});
    CVector out;
    // v is (1, 2, -1) times 4096, so row 0 gives 1 + 4 - 3 = 2, row 1 gives 4 + 10 - 6 = 8 and row
    // 2 gives 7 + 16 - 9 = 14.
    Math_ApplyMatrixLong(m, CVector(4096, 8192, -4096), out);
    EXPECT_EQ(out, CVector(2, 8, 14));
}

TEST_F(MatrixTest, ApplyMatrixLongReportsAliasing) {
    CTraceCapture capture;
    SMatrix m = FromRows({0, 4096, 0, 4096, 0, 0, 0, 0, 4096});  // swaps x and y
    CVector v(10, 20, 30);
    // The swap exposes an early store: with x already overwritten by 20, y would also become 20.
    Math_ApplyMatrixLong(m, v, v);
    EXPECT_TRUE(capture.Saw("v0==v1"));
    EXPECT_EQ(v, CVector(20, 10, 30));  // still the product: inputs are read first
}

TEST_F(MatrixTest, TransposeCopyAndTranslation) {
    SMatrix src = FromRows({1, 2, 3, 4, 5, 6, 7, 8, 9});
    src.t = CVector(5, 6, 7);
    SMatrix dst{};
    Math_TransposeMatrix(src, dst);
    ExpectRotation(dst, {1, 4, 7, 2, 5, 8, 3, 6, 9}, "transpose");
    // Only the 3x3 part is transposed; the (5, 6, 7) in src.t is not carried over.
    EXPECT_EQ(dst.t, CVector());
    Math_TransposeMatrix(src, src);
    ExpectRotation(src, {1, 4, 7, 2, 5, 8, 3, 6, 9}, "transpose in place");

    SMatrix copy{};
    Math_CopyRotation(dst, copy);
    ExpectRotation(copy, {1, 4, 7, 2, 5, 8, 3, 6, 9}, "copy");
    EXPECT_EQ(copy.t, CVector());
    EXPECT_EQ(&Math_SetMatrixTrans(copy, CVector(-1, 2, -3)), &copy);
    EXPECT_EQ(copy.t, CVector(-1, 2, -3));
}

TEST_F(MatrixTest, CompShortMatrixTable) {
    const SMatrix id = Identity();
    SShortMatrix out;
    Math_CompShortMatrix(out, ToShort(id, 10, 0, 0), ToShort(id, 0, 5, 0));
    EXPECT_EQ(out.t, CSVector(10, 5, 0));
    // Wraps the short matrix's rotation in an SMatrix with zeros in the other fields, because
    // ExpectRotation takes that type.
    ExpectRotation(SMatrix{{{out.m[0][0], out.m[0][1], out.m[0][2]},
                            {out.m[1][0], out.m[1][1], out.m[1][2]},
                            {out.m[2][0], out.m[2][1], out.m[2][2]}},
                           0,
                           {}},
                   {4096, 0, 0, 0, 4096, 0, 0, 0, 4096}, "identity");

    // b is applied first: a yaw of 1024 turns b's translation (0, 0, 100) onto x.
    SMatrix yaw{};
    Math_RotMatrixFromAngles(CSVector(0, 1024, 0), yaw);
    Math_CompShortMatrix(out, ToShort(yaw, 1, 2, 3), ToShort(id, 0, 0, 100));
    // Works out to (100, 2, 2): 409500 >> 12 is 99, and -800 >> 12 is -1 because the shift rounds
    // down.
    EXPECT_EQ(out.t, CSVector(1 + ((4095 * 100) >> 12), 2, 3 + ((-8 * 100) >> 12)));

    // Translation sums keep 16 bits.
    Math_CompShortMatrix(out, ToShort(id, 32767, 0, 0), ToShort(id, 1, 0, 0));
    EXPECT_EQ(out.t.x, -32768);

    // out may be one of the inputs.
    SShortMatrix a = ToShort(yaw, 1, 2, 3);
    SShortMatrix b = ToShort(yaw, 0, 0, 100);
    SShortMatrix expected;
    Math_CompShortMatrix(expected, a, b);
    // The rotation of a also turns b's translation, so storing into a.m too early would spoil t.
    Math_CompShortMatrix(a, a, b);
    EXPECT_EQ(a.t, expected.t);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(a.m[i / 3][i % 3], expected.m[i / 3][i % 3]);
}

TEST_F(MatrixTest, CompShortMatrixShiftsEachProduct) {
    // (3 x 2048) >> 12 = 1 per product, three products = 3; a shared shift would give (3 x 6144) >> 12 = 4.
    SShortMatrix a{};
    // Math_MulMatrix by contrast shifts once per sum, so the two products are not interchangeable
    // to the last bit.
    a.m[0][0] = a.m[0][1] = a.m[0][2] = 3;
    SShortMatrix b{};
    b.m[0][0] = b.m[1][0] = b.m[2][0] = 2048;
    SShortMatrix out;
    Math_CompShortMatrix(out, a, b);
    EXPECT_EQ(out.m[0][0], 3);
}

TEST_F(MatrixTest, CompShortMatrixWithItsInverseIsIdentity) {
    const CSVector triples[] = {{0, 0, 0}, {300, 700, -200}, {-1500, 2500, 900}, {1024, 0, 0}};
    for (const CSVector& angles : triples) {
        SMatrix r{};
        Math_RotMatrixFromAngles(angles, r);
        const SShortMatrix b = ToShort(r, 1000, -2000, 300);
        SShortMatrix out;
        // The matrix inverted is the third argument, through the transpose of its rotation. As a
        // 4.12 rotation is only nearly orthonormal and products are truncated, the result is the
        // identity within a few units.
        Math_CompShortMatrixInverse(out, b, b);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(out.m[i][j], i == j ? 4096 : 0, 8) << i << j;
        EXPECT_NEAR(out.t.x, 0, 3);
        EXPECT_NEAR(out.t.y, 0, 3);
        EXPECT_NEAR(out.t.z, 0, 3);
    }

    // The inverse translation negates the sum before shifting: -(1) >> 12 is -1, not 0.
    SShortMatrix b = ToShort(Identity(), 0, 0, 0);
    b.m[0][0] = 1;
    b.t = CSVector(1, 0, 0);
    SShortMatrix out;
    Math_CompShortMatrixInverse(out, ToShort(Identity(), 0, 0, 0), b);
    EXPECT_EQ(out.t.x, -1);
}

TEST_F(MatrixTest, IsMatrixScaleUniformTable) {
    struct Row {
        std::initializer_list<int> m;
        bool uniform;
    };
    // Lengths are compared, not diagonal elements: in the last row sqrt(2896^2 + 2896^2) is about
    // 4096. A pair fails only when one length is more than twice the other: 8200 / 4096 is above
    // 2, and 2000 / 4096 is below a half.
    const Row rows[] = {
        {{4096, 0, 0, 0, 4096, 0, 0, 0, 4096}, true},
        {{4096, 0, 0, 0, 4096, 0, 0, 0, 1024}, false},  // a quarter
        {{4096, 0, 0, 0, 4096, 0, 0, 0, 2048}, true},   // exactly half passes
        {{4096, 0, 0, 0, 8192, 0, 0, 0, 4096}, true},   // exactly double passes
        {{4096, 0, 0, 0, 8200, 0, 0, 0, 4096}, false},
        {{2000, 0, 0, 0, 4096, 0, 0, 0, 4096}, false},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0}, true},  // all zero: no pair differs
        {{2896, 2896, 0, -2896, 2896, 0, 0, 0, 4096}, true},
    };
    for (const Row& r : rows) {
        SMatrix m = FromRows(r.m);
        EXPECT_EQ(Math_IsMatrixScaleUniform(m), r.uniform) << *r.m.begin() << " " << *(r.m.begin() + 4);
    }
}
