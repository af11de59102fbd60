// Float matrices: conversion from the fixed-point transforms, inversion and the shared transform.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "core/math/floatmatrix.h"

namespace {

// The sine and cosine table is global and feeds Math_RotMatrixFromAngles, so it is built once,
// before the first test of the suite.
class FloatMatrixTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Math_BuildSinCosTable(); }
};

using Rows = float[4][4];

// Compares exactly, without a tolerance, so expected values must be representable in float: small
// integers and fractions such as 0.25 or 1/4096. Negative zero equals zero here, so an inversion
// may yield either.
void ExpectRows(const SFloatMatrix& m, const Rows& rows, const std::string& what) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(m.m[r][c], rows[r][c]) << what << " [" << r << "][" << c << "]";
}

SFloatMatrix FromRows(const Rows& rows) {
    SFloatMatrix m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.m[r][c] = rows[r][c];
    return m;
}

}  // namespace

TEST_F(FloatMatrixTest, MatrixToFloat) {
    SMatrix m{};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = 4096;
    // The translation is a plain integer, not 4.12: 4096 in m.m becomes 1.0, but 4096 here stays
    // 4096.0.
    m.t = CVector(4096, 0, -8192);
    SFloatMatrix out;
    Math_MatrixToFloat(m, out);
    const Rows identity = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {4096, 0, -8192, 1}};
    ExpectRows(out, identity, "identity");

    // Row i is column i of the rotation: row vectors then turn the way m turns column vectors.
    SMatrix r{};
    // 2048 / 4096 = 0.5 moves from [0][1] to [1][0], and -1024 / 4096 = -0.25 moves from [1][0] to
    // [0][1]. The two differ, so a missing transpose shows.
    r.m[0][1] = 2048;
    r.m[1][0] = -1024;
    r.m[2][2] = 1;
    r.t = CVector(-3, 5, 7);
    Math_MatrixToFloat(r, out);
    const Rows transposed = {{0, -0.25f, 0, 0}, {0.5f, 0, 0, 0}, {0, 0, 1.0f / 4096, 0}, {-3, 5, 7, 1}};
    ExpectRows(out, transposed, "transposed");

    SShortMatrix s{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            s.m[i][j] = r.m[i][j];
    s.t = CSVector(-3, 5, 7);
    SFloatMatrix fromShort;
    Math_ShortMatrixToFloat(s, fromShort);
    ExpectRows(fromShort, transposed, "short");
}

TEST_F(FloatMatrixTest, InvertTable) {
    struct Row {
        const char* what;
        Rows in;
        Rows out;
    };
    // The inverse translation is the old one sent through the inverse 3x3 and negated. For the
    // quarter turn, (10, 0, 0) times the inverse rows is (0, 0, 10), hence -10 in z. For scale 2,
    // a mere transpose would leave 2 on the diagonal instead of 0.5.
    const Row rows[] = {
        {"row 0 zero gives the identity",
         {{0, 0, 0, 5}, {1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}},
         {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
        {"quarter turn with a translation",
         {{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {10, 0, 0, 1}},
         {{0, 0, 1, 0}, {0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, -10, 1}}},
        {"uniform scale 2",
         {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {4, 6, 8, 1}},
         {{0.5f, 0, 0, 0}, {0, 0.5f, 0, 0}, {0, 0, 0.5f, 0}, {-2, -3, -4, 1}}},
    };
    for (const Row& r : rows) {
        SFloatMatrix m = FromRows(r.in);
        Math_InvertFloatMatrix(m);
        ExpectRows(m, r.out, r.what);
    }

    // CurrentFloatMatrix keeps the 3x3 inverse with no translation.
    SFloatMatrix m = FromRows(rows[1].in);
    // Inverts the quarter turn again, because the loop left the scale row's result in the global.
    // A caller that keeps its transform in CurrentFloatMatrix has to reload it after an inversion.
    Math_InvertFloatMatrix(m);
    const Rows scratch = {{0, 0, 1, 0}, {0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 0, 1}};
    ExpectRows(CurrentFloatMatrix, scratch, "scratch");
}

TEST_F(FloatMatrixTest, TransformComposedWithItsInverse) {
    const CSVector triples[] = {{0, 0, 0}, {300, 700, -200}, {-1500, 2500, 900}, {1024, 2048, 3072}};
    for (const CSVector& angles : triples) {
        SMatrix placement{};
        Math_RotMatrixFromAngles(angles, placement);
        placement.t = CVector(40960, -8192, 123456);
        SFloatMatrix forward;
        Math_MatrixToFloat(placement, forward);
        SFloatMatrix inverse;
        // Inversion works in place and overwrites CurrentFloatMatrix, so both matrices are
        // finished before either is loaded for a transform.
        Math_CopyFloatMatrix(inverse, forward);
        Math_InvertFloatMatrix(inverse);

        const float point[4] = {1000.0f, -2000.0f, 500.0f, 1.0f};
        float moved[4];
        CurrentFloatMatrix = forward;
        Math_TransformByCurrentFloatMatrix(moved, point);
        CurrentFloatMatrix = inverse;
        float back[4];
        Math_TransformByCurrentFloatMatrix(back, moved);
        // The 4.12 rotation is orthonormal only to about 1/4096 of the distance travelled.
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(back[c], point[c], 1.0f) << angles.x << "," << angles.y << " component " << c;
        EXPECT_EQ(back[3], 1.0f);

        // The origin of the placement maps back to the origin.
        const float origin[4] = {static_cast<float>(placement.t.x), static_cast<float>(placement.t.y),
                                 static_cast<float>(placement.t.z), 1.0f};
        // CurrentFloatMatrix still holds the inverse, whose translation row cancels the turned
        // point whatever the rotation's own error. Only float rounding remains, hence a tolerance
        // of 0.05 instead of 1.
        Math_TransformByCurrentFloatMatrix(back, origin);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(back[c], 0.0f, 0.05f) << c;
    }
}

TEST_F(FloatMatrixTest, TransformSumsInDouble) {
    // 2^24 + 1 + 1 is 2^24 in single-precision steps but 2^24 + 2 when summed in double.
    const Rows rows = {{1, 0, 0, 0}, {1, 2, 0, 0}, {0, 0, 3, 0}, {16777216.0f, 0, 0, 1}};
    CurrentFloatMatrix = FromRows(rows);
    float out[4];
    EXPECT_EQ(Math_TransformByCurrentFloatMatrix(out, 1.0f, 1.0f, 1.0f, 1.0f), out);
    // Column 0 gives 1 + 1 + 0 + 16777216 = 16777218, which float can hold because its values are
    // 2 apart from 2^24 on.
    EXPECT_EQ(out[0], 16777218.0f);
    EXPECT_EQ(out[1], 2.0f);
    EXPECT_EQ(out[2], 3.0f);
    EXPECT_EQ(out[3], 1.0f);

    float v[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    Math_TransformByCurrentFloatMatrix(v, v);  // in place reads v before writing
    EXPECT_EQ(v[0], 16777218.0f);
    EXPECT_EQ(v[1], 2.0f);
    EXPECT_EQ(v[3], 1.0f);
}

TEST_F(FloatMatrixTest, CopyAndIdentity) {
    SFloatMatrix a;
    // One comparison checks both the copy and the shared constant, which must still be the
    // identity after whatever ran before.
    Math_CopyFloatMatrix(a, IdentityFloatMatrix);
    const Rows identity = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    ExpectRows(a, identity, "copy");
}
