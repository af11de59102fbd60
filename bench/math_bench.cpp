// Hot paths of the fixed-point and float maths: matrix products, square root, angles, quaternion
// blends and the float-matrix conversion.
#include <benchmark/benchmark.h>

#include "core/math/floatmatrix.h"
#include "core/math/quat.h"

namespace {

// Times single maths calls on inputs prepared before the loop. Several benchmarks change an
// argument each pass or feed the result back in, so the work cannot be reduced to one repeated
// answer. The matrix inputs come from AngleMatrix, and EnsureTable builds the sine table at most
// once per process, through the initialiser of a local static.
void EnsureTable() {
    static const bool built = (Math_BuildSinCosTable(), true);
    (void)built;
}

SMatrix AngleMatrix(int x, int y, int z) {
    SMatrix m{};
    Math_RotMatrixFromAngles(CSVector(x, y, z), m);
    m.t = CVector(40960, -8192, 123456);
    return m;
}

}  // namespace

static void BM_VecNormalise(benchmark::State& state) {
    CVector v(3000, -4000, 1234);
    CVector out;
    for (auto _ : state) {
        Vec_Normalise(v, out);
        benchmark::DoNotOptimize(out);
        v.x += 1;
    }
}
BENCHMARK(BM_VecNormalise);

static void BM_MatMulMatrix(benchmark::State& state) {
    EnsureTable();
    const SMatrix a = AngleMatrix(300, 700, -200);
    SMatrix b = AngleMatrix(-1500, 2500, 900);
    for (auto _ : state) {
        // The result overwrites the second operand, so each product has to wait for the one before
        // it, and the routine must cope with its output being an input.
        Math_MulMatrix(a, b, b);
        benchmark::DoNotOptimize(b);
    }
}
BENCHMARK(BM_MatMulMatrix);

static void BM_MatRotMatrixFromAngles(benchmark::State& state) {
    SMatrix m{};
    int16_t yaw = 0;
    for (auto _ : state) {
        // The 16-bit yaw wraps from 32767 to -32768, so a long run sweeps every value it can hold.
        Math_RotMatrixFromAngles(CSVector(300, yaw++, -200), m);
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_MatRotMatrixFromAngles);

static void BM_MatCompShortMatrix(benchmark::State& state) {
    const SMatrix r = AngleMatrix(100, 200, 300);
    SShortMatrix a{};
    // The two matrix types differ, so only the 3 x 3 rotation is copied across; the short
    // translation is set separately.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            a.m[i][j] = r.m[i][j];
    a.t = CSVector(10, 20, 30);
    SShortMatrix out = a;
    for (auto _ : state) {
        Math_CompShortMatrix(out, a, out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_MatCompShortMatrix);

static void BM_MatSqrt(benchmark::State& state) {
    int32_t n = 123456789;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Math_Sqrt(n));
        n += 7919;
    }
}
BENCHMARK(BM_MatSqrt);

static void BM_MatRatan2(benchmark::State& state) {
    int32_t y = -5000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ratan2(y, 3000));
        // With x fixed at 3000, y climbs from -5000 and turns positive on the 385th step, so both
        // signs are covered.
        y += 13;
    }
}
BENCHMARK(BM_MatRatan2);

static void BM_QuatSlerp(benchmark::State& state) {
    EnsureTable();
    SQuat a, b, out;
    Math_MatrixToQuat(AngleMatrix(300, 700, -200), a);
    Math_MatrixToQuat(AngleMatrix(-1500, 2500, 900), b);
    int32_t t = 0;
    for (auto _ : state) {
        Math_QuatSlerp(a, b, t, out);
        benchmark::DoNotOptimize(out);
        // The mask keeps the blend weight within 0..4095: 4074 + 97 = 4171 becomes 75. As 97 is
        // odd, all 4096 weights come up before one repeats.
        t = (t + 97) & 4095;
    }
}
BENCHMARK(BM_QuatSlerp);

// The camera blend: two matrices to quaternions, slerp, back to a matrix.
static void BM_QuatBlendMatrices(benchmark::State& state) {
    EnsureTable();
    const SMatrix from = AngleMatrix(300, 700, -200);
    const SMatrix to = AngleMatrix(-1500, 2500, 900);
    SMatrix out{};
    for (auto _ : state) {
        // Declared inside the loop because both conversions to quaternions belong to the measured
        // blend.
        SQuat a, b, q;
        Math_MatrixToQuat(from, a);
        Math_MatrixToQuat(to, b);
        // A fixed weight of 1024 out of 4096, a quarter.
        Math_QuatSlerp(a, b, 1024, q);
        Math_QuatToMatrix(q, out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_QuatBlendMatrices);

static void BM_FloatMatrixToFloat(benchmark::State& state) {
    const SMatrix m = AngleMatrix(300, 700, -200);
    SFloatMatrix out;
    for (auto _ : state) {
        Math_MatrixToFloat(m, out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_FloatMatrixToFloat);

static void BM_FloatInvertMatrix(benchmark::State& state) {
    SFloatMatrix m;
    Math_MatrixToFloat(AngleMatrix(300, 700, -200), m);
    for (auto _ : state) {
        // The inversion works in place, so each pass starts from a new copy, whose cost is
        // included. Without it the loop would swing between the matrix and its inverse and gather
        // rounding error.
        SFloatMatrix inv = m;
        Math_InvertFloatMatrix(inv);
        benchmark::DoNotOptimize(inv);
    }
}
BENCHMARK(BM_FloatInvertMatrix);

static void BM_FloatTransform(benchmark::State& state) {
    // The transform reads its matrix from this global, which must be filled first and keeps its
    // value after the benchmark.
    Math_MatrixToFloat(AngleMatrix(300, 700, -200), CurrentFloatMatrix);
    float v[4] = {100.0f, 200.0f, 300.0f, 1.0f};
    float out[4];
    for (auto _ : state) {
        Math_TransformByCurrentFloatMatrix(out, v);
        benchmark::DoNotOptimize(out);
        v[0] += 1.0f;
    }
}
BENCHMARK(BM_FloatTransform);
