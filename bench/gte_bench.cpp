// The geometry engine's hot paths: rotate-translate-perspective of a vertex batch (the renderer's and
// the effects' projection loop), the rotations, the cross products and the matrix-vector command.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/math/gte.h"

namespace {

// Pushes batches of 1024 vertices through the geometry engine one at a time. The engine holds its
// matrix, translation and projection as state shared between calls, so the benchmarks that rotate
// or project call LoadViewMatrix before their timed loop. Inside the loop a vertex is loaded, one
// command runs and its result is stored, and that order matters because the next load replaces the
// operand. Items processed are iterations times the batch, so the reported rate is per vertex.
constexpr int BATCH = 1024;

// The remainders spread the points without a random source, so every benchmark gets the same
// input: x within -1000..1000, y within -500..500, z within 300..999. Index 100 gives (699, -409,
// 900).
std::vector<CSVector> MakeVertices() {
    std::vector<CSVector> v(BATCH);
    for (int i = 0; i < BATCH; ++i)
        v[i] = CSVector((i * 37) % 2001 - 1000, (i * 91) % 1001 - 500, 300 + (i * 13) % 700);
    return v;
}

// Builds the sine table before turning angles into a matrix, then leaves rotation, a zero
// translation and the projection in the engine for the commands that follow.
void LoadViewMatrix() {
    Math_BuildSinCosTable();
    SMatrix m{};
    Math_RotMatrixFromAngles(CSVector(100, 700, 30), m);
    Gte_SetRotMatrix(&m);
    Gte_ClearTransVector();
    Gte_SetProjection(276);
}

void BM_RotTransPerspBatch(benchmark::State& state) {
    const std::vector<CSVector> vertices = MakeVertices();
    // Sized before the loop so that no allocation is timed.
    std::vector<int32_t> xy(BATCH), z(BATCH);
    LoadViewMatrix();
    for (auto _ : state) {
        for (int i = 0; i < BATCH; ++i) {
            Gte_LoadV0Short(&vertices[i]);
            Gte_RotTransPerspV0();
            // Screen x and y come out together in one 32-bit word, so a single array holds both.
            Gte_StoreScreenXY(xy[i]);
            Gte_StoreMac3(z[i]);
        }
        benchmark::DoNotOptimize(xy.data());
        benchmark::DoNotOptimize(z.data());
    }
    state.SetItemsProcessed(state.iterations() * BATCH);
}
BENCHMARK(BM_RotTransPerspBatch);

void BM_RotateBatch(benchmark::State& state) {
    const std::vector<CSVector> vertices = MakeVertices();
    std::vector<CSVector> out(BATCH);
    LoadViewMatrix();
    for (auto _ : state) {
        for (int i = 0; i < BATCH; ++i) {
            Gte_LoadV0Short(&vertices[i]);
            Gte_RotateV0();
            Gte_StoreMacShort(out[i]);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * BATCH);
}
BENCHMARK(BM_RotateBatch);

void BM_MulMatrixVectorBatch(benchmark::State& state) {
    const std::vector<CSVector> vertices = MakeVertices();
    std::vector<CVector> out(BATCH);
    LoadViewMatrix();
    for (auto _ : state) {
        for (int i = 0; i < BATCH; ++i) {
            Gte_LoadV0Short(&vertices[i]);
            Gte_MulMatrixVector(1, 0, 0, 3, 0);
            Gte_StoreMac(out[i]);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * BATCH);
}
BENCHMARK(BM_MulMatrixVectorBatch);

void BM_CrossProduct12Batch(benchmark::State& state) {
    const std::vector<CSVector> vertices = MakeVertices();
    std::vector<CVector> out(BATCH);
    for (auto _ : state) {
        for (int i = 0; i < BATCH; ++i) {
            // Vertex i is paired with vertex 1023 - i, so 0 meets 1023. The batch is even, so no
            // vertex is crossed with itself, which would give zero.
            const CVector a(vertices[i].x, vertices[i].y, vertices[i].z);
            const CVector b(vertices[BATCH - 1 - i].x, vertices[BATCH - 1 - i].y, vertices[BATCH - 1 - i].z);
            Gte_LoadCrossA(&a);
            Gte_LoadCrossB(&b);
            Gte_CrossProduct12();
            Gte_StoreMac(out[i]);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * BATCH);
}
BENCHMARK(BM_CrossProduct12Batch);

void BM_TransformThroughMatrixPair(benchmark::State& state) {
    const std::vector<CSVector> vertices = MakeVertices();
    LoadViewMatrix();
    SShortMatrix part{};
    // 4096 is one in this fixed-point format: the part matrix rotates nothing and only adds its
    // offset, while the world matrix brings a real rotation.
    part.m[0][0] = part.m[1][1] = part.m[2][2] = 4096;
    part.t = CSVector(10, -20, 30);
    SMatrix world{};
    Math_RotMatrixFromAngles(CSVector(0, 1024, 0), world);
    world.t = CVector(1000, 2000, 3000);
    for (auto _ : state) {
        // Summing uses every returned value, so no call in the batch can be dropped as unused.
        int32_t sum = 0;
        for (int i = 0; i < BATCH; ++i)
            sum += Math_TransformThroughMatrixPair(vertices[i], part, world);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * BATCH);
}
BENCHMARK(BM_TransformThroughMatrixPair);

}  // namespace
