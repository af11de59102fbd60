// Loading a large model file: Spool_PSX (read from the archive, checked, textures resolved and made,
// every model converted by the region build), beside reading the same bytes from the archive alone.
#include <benchmark/benchmark.h>

#include "bench/bench_spool_rig.h"
#include "core/file/file.h"
#include "render/spool.h"
#include "tests/fixtures/psx_writer.h"

namespace {

// The reported face count is the product of these two, so it follows any change made here.
constexpr uint32_t MODELS = 200, FACES_PER_MODEL = 200;  // 40000 faces

// 200 models of a 15 x 15 vertex grid, 200 textured quads each, one 64 x 64 8-bit texture.
ByteVec MakeFile() {
    SPsxModel m;
    for (int16_t z = 0; z < 15; ++z)
        for (int16_t x = 0; x < 15; ++x) {
            m.vertices.push_back({int16_t(x * 64), int16_t((x * z) % 7), int16_t(z * 64), 0});
            m.normals.push_back({0, -4096, 0, 0});
        }
    for (uint32_t i = 0; i < FACES_PER_MODEL; ++i) {
        const uint8_t x = uint8_t(i % 14), z = uint8_t(i / 14);
        SPsxFace f;
        f.flags = 0x3;
        // Corners run row by row, not round the edge, in the same order as the uv pairs below:
        // face 15 has x = 1 and z = 1 and takes vertices 16, 17, 31 and 32.
        f.v = {uint8_t(z * 15 + x), uint8_t(z * 15 + x + 1), uint8_t(z * 15 + x + 15), uint8_t(z * 15 + x + 16)};
        f.colour = 0x808080;
        f.uv = {0, 0, 63, 0, 0, 63, 63, 63};
        m.faces.push_back(f);
    }
    SPsxFile file;
    const ByteVec model = Psx_WriteModel(m);
    // The same written model is stored each time, but under its own checksum, 0x5000 to 0x50C7.
    for (uint32_t i = 0; i < MODELS; ++i) {
        file.models.push_back(model);
        file.modelChecksums.push_back(0x5000 + i);
    }
    file.textures = {0xBE0C};
    file.palettes256.push_back({9, std::vector<uint16_t>(256, 0x7FFF)});
    // The 9 matches the palette added above, and the texels are one byte each, all index 3.
    file.records.push_back({0, 256, 9, 0, 64, 64, ByteVec(64 * 64, 3)});
    return Psx_WriteFile(file);
}

struct SSpoolRig {
    // Member order matters: the size and the rig are initialised from mFile, and mOk from the rig.
    ByteVec mFile = MakeFile();
    uint32_t mFileBytes = uint32_t(mFile.size());
    CBenchSpoolRig mRig{"big", mFile, 64u << 20};
    bool mOk = mRig.ok();
};

SSpoolRig& Rig() { return BenchRig_Use<SSpoolRig>(); }

void BM_SpoolLoadAndConvert(benchmark::State& state) {
    SSpoolRig& rig = Rig();
    if (!rig.mOk) return state.SkipWithError("the rig did not start");
    for (auto _ : state) {
        const int32_t region = Spool_PSX("big", 0);
        // SkipWithError does not leave the loop by itself, hence the return.
        if (region < 0) return state.SkipWithError("the file did not load");
        benchmark::DoNotOptimize(PSXRegions[region].mPartCount);
        // Freeing is inside the timed loop, so it counts in the result, and each load starts
        // without the previous region.
        ClearRegion(region, 1);
    }
    state.counters["faces"] = double(MODELS * FACES_PER_MODEL);
    state.SetBytesProcessed(int64_t(state.iterations()) * rig.mFileBytes);
}
BENCHMARK(BM_SpoolLoadAndConvert)->Unit(benchmark::kMillisecond);

// Subtracting this time from the load benchmark's leaves roughly the cost of checking, textures
// and conversion.
void BM_ArchiveReadSameBytes(benchmark::State& state) {
    SSpoolRig& rig = Rig();
    if (!rig.mOk) return state.SkipWithError("the rig did not start");
    for (auto _ : state) {
        uint32_t size = 0;
        uint8_t* p = File_LoadWhole("big.psx", &size);
        if (!p) return state.SkipWithError("the file did not read");
        // Touching the last byte needs a file that is not empty.
        benchmark::DoNotOptimize(p[size - 1]);
        File_FreeWhole(p);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * rig.mFileBytes);
}
BENCHMARK(BM_ArchiveReadSameBytes)->Unit(benchmark::kMillisecond);

}  // namespace
