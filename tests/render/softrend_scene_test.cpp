// The software rasteriser on the benchmark frame: a hash of the whole 640 x 480 frame buffer, pinned, so
// that work on the rasteriser's speed is seen to leave every pixel as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "bench/bench_scene.h"
#include "tests/render/softrend_testkit.h"

namespace {

struct SSceneRow {
    uint32_t mPolygons;  // the first n of the frame's polygons
    bool mAllKeyed;
    uint64_t mHash;
};

struct SSceneTextures {
    std::vector<std::vector<uint16_t>> mTexels;
    std::vector<bool> mHoles;
    bool mAllKeyed = false;
};
SSceneTextures* Textures = nullptr;

bool Lookup(int32_t texture, SSoftTexture* pOut) {
    if (!Textures || texture < 0 || size_t(texture) >= Textures->mTexels.size()) return false;
    *pOut = {Textures->mTexels[size_t(texture)].data(), int32_t(BENCH_TEXTURE_SIZE), int32_t(BENCH_TEXTURE_SIZE),
             Textures->mAllKeyed || Textures->mHoles[size_t(texture)]};
    return true;
}

// FNV-1a over the pixels, row by row.
uint64_t HashFrame(CGuardedFrame& frame) {
    uint64_t h = 0xCBF29CE484222325ull;
    for (int32_t y = 0; y < frame.mHeight; ++y)
        for (int32_t x = 0; x < frame.mWidth; ++x) {
            const uint16_t p = frame.At(x, y);
            h = (h ^ (p & 0xFF)) * 0x100000001B3ull;
            h = (h ^ (p >> 8)) * 0x100000001B3ull;
        }
    return h;
}

// The polygons in the ordering table's order, near to far, as the benchmark draws them.
uint64_t DrawScene(const SBenchScene& scene, uint32_t polygons, bool allKeyed) {
    SSceneTextures textures;
    textures.mAllKeyed = allKeyed;
    for (const auto& argb : scene.mTextures) {
        std::vector<uint16_t> t(argb.size());
        bool holes = false;
        for (size_t i = 0; i < argb.size(); ++i) {
            const uint32_t c = argb[i];
            t[i] = uint16_t((c >> 31) << 15 | (c >> 19 & 0x1F) << 10 | (c >> 11 & 0x1F) << 5 | (c >> 3 & 0x1F));
            holes = holes || !(t[i] & 0x8000);
        }
        textures.mTexels.push_back(std::move(t));
        textures.mHoles.push_back(holes);
    }
    std::vector<uint32_t> order(polygons);
    std::vector<float> depth(polygons);
    for (uint32_t i = 0; i < polygons; ++i) {
        order[i] = i;
        for (const SPlatTLVertex& v : scene.mPolys[i].mVertices)
            depth[i] = std::max(depth[i], v.z);
    }
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return depth[a] < depth[b]; });

    Textures = &textures;
    SoftRend_SetTextureLookup(Lookup);
    CGuardedFrame frame{int32_t(BENCH_WIDTH), int32_t(BENCH_HEIGHT)};
    frame.Begin(0x1234);
    for (uint32_t i : order) {
        const SBenchPoly& p = scene.mPolys[i];
        uint32_t state = SOFTSTATE_PERSPECTIVE;
        if (p.mBlend == EBenchBlend::Alpha) state |= SOFTSTATE_BLENDED;
        if (p.mBlend == EBenchBlend::Additive) state |= SOFTSTATE_BLENDED | 0x10;
        SDXVertex v[4];
        for (uint32_t k = 0; k < 4; ++k) {
            v[k] = p.mVertices[k];
            v[k].u *= v[k].rhw;
            v[k].v *= v[k].rhw;
        }
        SoftRend_DrawTexturedPoly(v, p.mCount, 0, state, int32_t(p.mTexture));
        if (SoftRend_ScreenCovered()) break;
    }
    SoftRend_EndFrame();
    SoftRend_SetTextureLookup(nullptr);
    Textures = nullptr;
    EXPECT_TRUE(frame.GuardsIntact());
    return HashFrame(frame);
}

TEST(SoftRendScene, BenchmarkFrameHashesAsPinned) {
    static const SSceneRow ROWS[] = {
        {1500, false, 15493388654487915575ull},
        {BENCH_POLYGONS, false, 593398778283237223ull},
        {BENCH_POLYGONS, true, 8382085246811127491ull},
    };
    const SBenchScene scene = Bench_MakeScene();
    for (const SSceneRow& row : ROWS)
        EXPECT_EQ(DrawScene(scene, row.mPolygons, row.mAllKeyed), row.mHash)
            << std::hex << row.mPolygons << " " << row.mAllKeyed;
    SoftRend_Release();
}

}  // namespace
