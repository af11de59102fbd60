// The software rasteriser drawing the benchmark frame (bench_scene.h) at 640 x 480 into a 5-6-5 buffer:
// one iteration is one whole frame, from the frame set-up to the last line written.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench/bench_scene.h"
#include "render/softrend.h"

namespace {

struct SSoftBenchRig {
    std::vector<std::vector<uint16_t>> mTexels;  // 1-5-5-5, as the software upload stores them
    std::vector<bool> mHoles;                    // some texel has bit 15 clear
    std::vector<SDXVertex> mVertices;            // u and v multiplied by rhw, as in software mode
    std::vector<uint32_t> mOrder;                // the ordering table's walk: near to far, newest first
    std::vector<uint32_t> mState;
    std::vector<uint16_t> mFrame;
    bool mAllKeyed = false;

    explicit SSoftBenchRig(const SBenchScene& scene, bool allKeyed) : mAllKeyed(allKeyed) {
        for (const auto& argb : scene.mTextures) {
            std::vector<uint16_t> t(argb.size());
            bool holes = false;
            for (size_t i = 0; i < argb.size(); ++i) {
                const uint32_t c = argb[i];
                t[i] = uint16_t((c >> 31) << 15 | (c >> 19 & 0x1F) << 10 | (c >> 11 & 0x1F) << 5 | (c >> 3 & 0x1F));
                holes = holes || !(t[i] & 0x8000);
            }
            mTexels.push_back(std::move(t));
            mHoles.push_back(holes);
        }
        // Buckets as the polygon layer files them with its start-up base bucket of 7.
        std::vector<std::vector<uint32_t>> buckets(OT_BUCKETS);
        for (uint32_t i = 0; i < scene.mPolys.size(); ++i) {
            const SBenchPoly& p = scene.mPolys[i];
            float depth = 0.0f;
            for (uint32_t k = 0; k < p.mCount; ++k)
                depth = std::max(depth, p.mVertices[k].z);
            const int32_t b = 7 + int32_t(4096.0 * double(4089.0f / 4096.0f) * double(std::min(depth, 0.9999f)));
            buckets[size_t(std::clamp(b, 0, OT_LAST_BUCKET))].push_back(i);
            uint32_t state = SOFTSTATE_PERSPECTIVE;
            if (p.mBlend == EBenchBlend::Alpha) state |= SOFTSTATE_BLENDED;
            if (p.mBlend == EBenchBlend::Additive) state |= SOFTSTATE_BLENDED | 0x10;
            mState.push_back(state);
            for (uint32_t k = 0; k < 4; ++k) {
                SDXVertex v = p.mVertices[k];
                v.u *= v.rhw;
                v.v *= v.rhw;
                mVertices.push_back(v);
            }
        }
        for (const auto& bucket : buckets)
            mOrder.insert(mOrder.end(), bucket.rbegin(), bucket.rend());
        mFrame.assign(size_t(BENCH_WIDTH) * BENCH_HEIGHT, 0);
    }

    void Draw(const SBenchScene& scene) {
        SoftRend_BeginFrame(mFrame.data(), BENCH_WIDTH, BENCH_HEIGHT, BENCH_WIDTH * 2, 0);
        for (uint32_t i : mOrder) {
            SoftRend_DrawTexturedPoly(&mVertices[size_t(i) * 4], scene.mPolys[i].mCount, 0, mState[i],
                                      int32_t(scene.mPolys[i].mTexture));
            if (SoftRend_ScreenCovered()) break;
        }
        SoftRend_EndFrame();
    }

    double WrittenPixels() const {
        double n = 0;
        for (int32_t y = 0; y < int32_t(BENCH_HEIGHT); ++y) {
            for (const SSoftSpan* p = SoftLineTable[y].mpOpaque; p; p = p->mpNext)
                n += p->mCount;
            for (const SSoftSpan* p = SoftLineTable[y].mpOverlay; p; p = p->mpNext)
                n += p->mCount;
        }
        return n;
    }
};

SSoftBenchRig* Rig = nullptr;

bool Lookup(int32_t texture, SSoftTexture* pOut) {
    if (!Rig || texture < 0 || size_t(texture) >= Rig->mTexels.size()) return false;
    *pOut = {Rig->mTexels[size_t(texture)].data(), int32_t(BENCH_TEXTURE_SIZE), int32_t(BENCH_TEXTURE_SIZE),
             Rig->mAllKeyed || Rig->mHoles[size_t(texture)]};
    return true;
}

// Arg 0: textures keyed when some texel is transparent; arg 1: every texture keyed, as an upload of
// texels with an alpha channel is marked.
void BM_SoftRendFrame(benchmark::State& state) {
    const SBenchScene scene = Bench_MakeScene();
    SSoftBenchRig rig(scene, state.range(0) != 0);
    Rig = &rig;
    SoftRend_SetTextureLookup(Lookup);
    for (auto _ : state) {
        rig.Draw(scene);
        benchmark::ClobberMemory();
    }
    state.counters["pixels_per_s"] =
        benchmark::Counter(scene.mPixels * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["written_per_s"] =
        benchmark::Counter(rig.WrittenPixels() * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["polys_per_s"] = benchmark::Counter(
        static_cast<double>(BENCH_POLYGONS) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["pixels_per_frame"] = scene.mPixels;
    state.counters["written_per_frame"] = rig.WrittenPixels();
    SoftRend_SetTextureLookup(nullptr);
    SoftRend_Release();
    Rig = nullptr;
}
BENCHMARK(BM_SoftRendFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
