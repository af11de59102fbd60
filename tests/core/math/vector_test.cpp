// CVector and CSVector operators, the normalisers and the approach helpers.
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/math/matrix.h"
#include "core/math/vector.h"
#include "core/system/sys.h"
#include "tests/fixtures/trace_capture.h"

namespace {

// Pins the integer behaviour of the 32-bit and 16-bit vectors: truncation, wrapping, shift counts
// and the values chosen for zero input. Most cases are rows of inputs and literal results run
// through one loop, and the two small helpers compare a vector component by component. Positions
// and unit vectors use 4096 for 1.0. The approach helpers report a bad step through the trace log,
// so their test reads that log as well as the returned value.
void ExpectVec(const CVector& v, int32_t x, int32_t y, int32_t z, const char* pWhat) {
    EXPECT_EQ(v.x, x) << pWhat;
    EXPECT_EQ(v.y, y) << pWhat;
    EXPECT_EQ(v.z, z) << pWhat;
}

// The components are 16 bits wide and are promoted for the comparison, so expected values must be
// written as already wrapped: 32768 could never match, -32768 can.
void ExpectSVec(const CSVector& v, int32_t x, int32_t y, int32_t z, const char* pWhat) {
    EXPECT_EQ(v.x, x) << pWhat;
    EXPECT_EQ(v.y, y) << pWhat;
    EXPECT_EQ(v.z, z) << pWhat;
}

}  // namespace

TEST(VectorTest, NormaliseTable) {
    struct Row {
        CVector in;
        CVector out;
    };
    // 3 * 4096 / 5 = 2457.6 shows the pattern: scale by 4096, divide by the length, drop the
    // fraction. In the last row 524287 * 4096 = 2147479552 is just below 2^31, and 524288 would
    // reach it. Zero input yields the unit y vector, so callers get a direction even then.
    const Row rows[] = {
        {{0, 0, 0}, {0, 4096, 0}},                                          // zero gives up
        {{4096, 0, 0}, {4096, 0, 0}},     {{3, 4, 0}, {2457, 3276, 0}},     // 2457.6 and 3276.8 truncated
        {{-3, -4, 0}, {-2457, -3276, 0}},                                   // toward zero
        {{0, 0, -7}, {0, 0, -4096}},      {{1, 1, 1}, {2364, 2364, 2364}},  // 4096 / sqrt(3) = 2364.8
        {{524287, 0, 0}, {4096, 0, 0}},                                     // the largest component that fits c << 12
    };
    for (const Row& r : rows) {
        CVector out(99, 99, 99);
        Vec_Normalise(r.in, out);
        ExpectVec(out, r.out.x, r.out.y, r.out.z, "Vec_Normalise");

        CSVector shortOut(99, 99, 99);
        Vec_NormaliseShort(r.in, shortOut);
        ExpectSVec(shortOut, r.out.x, r.out.y, r.out.z, "Vec_NormaliseShort");
    }
}

TEST(VectorTest, NormaliseInPlace) {
    CVector v(3, 4, 0);
    // Source and target are one object, so the length has to come from the original 3 and 4 before
    // either is replaced.
    Vec_Normalise(v, v);
    ExpectVec(v, 2457, 3276, 0, "in place");
}

TEST(VectorTest, CVectorArithmeticWraps) {
    ExpectVec(CVector(1, 2, 3) + CVector(10, 20, 30), 11, 22, 33, "+");
    ExpectVec(CVector(1, 2, 3) - CVector(10, 20, 30), -9, -18, -27, "-");
    ExpectVec(CVector(INT_MAX, 0, 0) + CVector(1, 0, 0), INT_MIN, 0, 0, "+ wraps");
    // 0x40000000 * 4 is 2^32, which leaves 0 in 32 bits. Plain signed overflow is undefined in
    // C++, so the operators must not rely on it.
    ExpectVec(CVector(0x40000000, 3, -3) * 4, 0, 12, -12, "* wraps");
    ExpectVec(3 * CVector(1, -2, 5), 3, -6, 15, "int * vector");
    ExpectVec(CVector(-7, 7, 6) / 2, -3, 3, 3, "/ truncates toward zero");
    // The true quotient 2^31 does not fit in 32 bits, and the plain division is undefined and
    // traps on some processors. It needs its own handling, as the zero divisor does.
    ExpectVec(CVector(INT_MIN, 5, -5) / -1, INT_MIN, -5, 5, "INT_MIN / -1 wraps");
    ExpectVec(CVector(5, -5, 0) / 0, 0, 0, 0, "zero divisor gives 0");

    CVector v(10, 20, 30);
    // Step by step: (11, 21, 31), (9, 19, 29), (18, 38, 58), then 38 / -3 = -12.67 and 58 / -3 =
    // -19.33 lose their fractions.
    v += CVector(1, 1, 1);
    v -= CVector(2, 2, 2);
    v *= 2;
    v /= -3;
    ExpectVec(v, -6, -12, -19, "compound");
    EXPECT_TRUE(CVector(1, 2, 3) != CVector(1, 2, 4));
    EXPECT_FALSE(CVector(1, 2, 3) != CVector(1, 2, 3));
    ExpectVec(CVector(1, 2, 3).Clear(), 0, 0, 0, "Clear");
    ExpectVec(CVector(), 0, 0, 0, "default");
}

TEST(VectorTest, CVectorShiftCountsAreMod32) {
    struct Row {
        int32_t count;
        CVector right;
        CVector left;
    };
    // C++ leaves shifts by 32 or more, or by a negative count, undefined, so the count is reduced
    // first. 0x40000001 << 1 is 0x80000002, which reads as INT_MIN + 2, and << 31 keeps just the
    // lowest bit, as INT_MIN.
    const CVector in(-8, 8, 0x40000001);
    const Row rows[] = {
        {0, {-8, 8, 0x40000001}, {-8, 8, 0x40000001}},
        {1, {-4, 4, 0x20000000}, {-16, 16, INT_MIN + 2}},
        {31, {-1, 0, 0}, {0, 0, INT_MIN}},
        {32, {-8, 8, 0x40000001}, {-8, 8, 0x40000001}},  // 32 mod 32 = 0
        {33, {-4, 4, 0x20000000}, {-16, 16, INT_MIN + 2}},
        {-1, {-1, 0, 0}, {0, 0, INT_MIN}},  // -1 mod 32 = 31
    };
    for (const Row& r : rows) {
        const std::string what = "count " + std::to_string(r.count);
        ExpectVec(in >> r.count, r.right.x, r.right.y, r.right.z, what.c_str());
        ExpectVec(in << r.count, r.left.x, r.left.y, r.left.z, what.c_str());
        CVector a = in;
        a >>= r.count;
        EXPECT_EQ(a, r.right) << what;
        CVector b = in;
        b <<= r.count;
        EXPECT_EQ(b, r.left) << what;
    }
}

TEST(VectorTest, DecayAndSnap) {
    SDecayShifts s;
    EXPECT_EQ(s.x + s.y + s.z, 0);
    s.x = 1;
    s.y = 2;
    s.z = 33;  // taken mod 32
    CVector v(100, -100, -7);
    // Each component loses its own value shifted right: 100 - 50 = 50, and -100 - (-25) = -75.
    v.Decay(s);
    ExpectVec(v, 50, -75, -3, "CVector::Decay");  // -7 - (-7 >> 1) = -7 + 4

    CSVector sv(100, -100, -32768);
    // A shift of 0 subtracts the whole value, so a component whose shift was left at the default
    // drops to 0 in a single step.
    s.z = 0;
    sv.Decay(s);
    ExpectSVec(sv, 50, -75, 0, "CSVector::Decay");

    // The limit is inclusive and applies to each component by itself: 2048, half a unit, becomes 0
    // and 2049 stays. The 16-bit vector snaps at 1 instead.
    CVector snap(2048, -2048, 2049);
    snap.SnapSmall();
    ExpectVec(snap, 0, 0, 2049, "SnapSmall");
    CVector snap2(-2049, 0, 1);
    snap2.SnapSmall();
    ExpectVec(snap2, -2049, 0, 0, "SnapSmall");

    CSVector small(-1, 1, 2);
    small.SnapSmall();
    ExpectSVec(small, 0, 0, 2, "CSVector::SnapSmall");
    CSVector small2(0, -2, 3);
    small2.SnapSmall();
    ExpectSVec(small2, 0, -2, 3, "CSVector::SnapSmall");
}

TEST(VectorTest, LengthInWholeUnits) {
    struct Row {
        CVector v;
        int32_t squared;
        int32_t length;
    };
    // Components are shifted down to whole units before squaring, so fractions are lost first and
    // (4095, 4095, 4095) has length 0. Sums past 2^31 wrap: 50000 * 50000 - 2^32 = -1794967296.
    // Both rows with a negative sum expect 32768, so from there on the length no longer tells
    // distances apart.
    const Row rows[] = {
        {{4096 * 3, 4096 * 4, 0}, 25, 5},
        {{4095, 4095, 4095}, 0, 0},                  // every component below one unit
        {{-4096 * 3, 0, -4096 * 4}, 25, 5},          // shifts are arithmetic: -3 and -4
        {{-1, -1, -1}, 3, 1},                        // -1 >> 12 is -1
        {{50000 * 4096, 0, 0}, -1794967296, 32768},  // 2.5e9 wraps negative
        {{40000 * 4096, 40000 * 4096, 0}, -1094967296, 32768},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.v.LengthSquared(), r.squared);
        EXPECT_EQ(r.v.Length(), r.length);
    }
}

TEST(VectorTest, CSVectorOperators) {
    CSVector a(32767, 1, 4097);
    a += CSVector(1, -2, 4095);
    ExpectSVec(a, -32768, -1, 8192, "+= wraps to 16 bits");
    // Keeps the low 12 bits, one full turn: -1 becomes 4095 and 8192, two turns, becomes 0.
    ExpectSVec(a.WrapAngles(), 0, 4095, 0, "WrapAngles");

    ExpectSVec(CSVector(1, 2, 3) + CSVector(32767, 0, -3), -32768, 2, 0, "+");
    ExpectSVec(CSVector(1, 2, 3) - CSVector(2, -32767, 3), -1, -32767, 0, "-");
    ExpectSVec(CSVector(3, -4, 100) * 65538, 6, -8, 200, "* uses the low 16 bits of n");
    ExpectSVec(2 * CSVector(20000, 1, 0), -25536, 2, 0, "* keeps 16 bits");
    ExpectSVec(CSVector(-7, 7, -32768) / 2, -3, 3, -16384, "/ truncates toward zero");
    ExpectSVec(CSVector(-32768, 5, 0) / -1, -32768, -5, 0, "-32768 / -1 wraps");

    CSVector d(-7, 9, 100);
    d /= 2;
    ExpectSVec(d, -3, 4, 50, "/=");
    // Counts from 16 to 31 are valid because the shift works on the value promoted to int, leaving
    // 0 or -1. 0x10001 loses its upper half and shifts by 1.
    ExpectSVec(CSVector(-8, 8, 0x7fff) >> 1, -4, 4, 0x3fff, ">> 1");
    ExpectSVec(CSVector(-8, 8, 0x7fff) >> 0x10001, -4, 4, 0x3fff, "only the low 16 bits of n");
    ExpectSVec(CSVector(-8, 8, 0x7fff) >> 16, -1, 0, 0, "16 leaves the sign");
    ExpectSVec(CSVector(-8, 8, 0x7fff) >> 31, -1, 0, 0, "31 leaves the sign");
    ExpectSVec(CSVector(-8, 8, 0x7fff) >> 33, -4, 4, 0x3fff, "mod 32");
    ExpectSVec(CSVector(), 0, 0, 0, "default");
}

TEST(VectorTest, StepTowardsTable) {
    struct Row {
        int32_t current, target, delta, result;
    };
    const Row rows[] = {
        {10, 13, 5, 13}, {10, 30, 5, 15}, {10, 10, 5, 10}, {30, 10, 5, 25}, {14, 10, 5, 10}, {-10, -30, 4, -14},
    };
    for (const Row& r : rows)
        EXPECT_EQ(Math_StepTowards(r.current, r.target, r.delta), r.result) << r.current << " " << r.target;
}

TEST(VectorTest, StepTowardsShiftTable) {
    struct Row {
        int32_t current, target, shift, snap, result;
    };
    // The step is the remaining distance shifted right. From 98 to 100 it would be 2 >> 2 = 0 and
    // the value would never arrive, so a distance within snap jumps to the target. A shift of 33
    // counts as 1, giving 50.
    const Row rows[] = {
        {0, 100, 2, 3, 25}, {98, 100, 2, 3, 100}, {100, 0, 2, 3, 75}, {-100, 0, 1, 0, -50}, {0, 100, 33, 3, 50},
    };
    for (const Row& r : rows)
        EXPECT_EQ(Math_StepTowardsShift(r.current, r.target, r.shift, r.snap), r.result) << r.current;
}

TEST(VectorTest, StepTowardsReportsBadDeltaAndGoesOn) {
    CTraceCapture capture;
    EXPECT_EQ(Math_StepTowards(10, 20, 0), 10);
    EXPECT_TRUE(capture.Saw("delta must be greater than zero"));
    // Without clearing, the second check would be met by the first call's message. A shift of 0 is
    // reported too, yet covers the whole distance at once.
    capture.Clear();
    EXPECT_EQ(Math_StepTowardsShift(0, 100, 0, 3), 100);
    EXPECT_TRUE(capture.Saw("delta must be greater than zero"));
}

TEST(VectorTest, ArrayHelpers) {
    float f[4] = {};
    Vec_Set4(f, 1.0f, 2.0f, 3.0f, 4.0f);
    float g[4] = {9.0f, 9.0f, 9.0f, 9.0f};
    EXPECT_EQ(Vec_Copy3(g, f), g);
    EXPECT_EQ(g[2], 3.0f);
    EXPECT_EQ(g[3], 9.0f);
    Vec_Copy4(g, f);
    EXPECT_EQ(g[3], 4.0f);
    int32_t n[3];
    EXPECT_EQ(Vec_Set3(n, 7, -8, 9), n);
    EXPECT_EQ(n[1], -8);
}
