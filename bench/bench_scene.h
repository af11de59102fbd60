// One deterministic frame for the rasteriser benchmarks: 15360 textured triangle-fan polygons at
// 640 x 480, about a third of them blended, from a fixed seed. The reference device and the software
// rasteriser draw the same frame.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/device3d.h"

constexpr uint32_t BENCH_POLYGONS = 15360;
constexpr uint32_t BENCH_WIDTH = 640;
constexpr uint32_t BENCH_HEIGHT = 480;
constexpr uint32_t BENCH_TEXTURES = 4;
constexpr uint32_t BENCH_TEXTURE_SIZE = 64;

enum class EBenchBlend : uint32_t { Opaque, Alpha, Additive };

struct SBenchPoly {
    SPlatTLVertex mVertices[4];
    uint32_t mCount = 4;
    uint32_t mTexture = 0;  // 0 .. BENCH_TEXTURES - 1
    EBenchBlend mBlend = EBenchBlend::Opaque;
};

struct SBenchScene {
    std::vector<SBenchPoly> mPolys;
    std::vector<std::vector<uint32_t>> mTextures;  // ARGB8888, BENCH_TEXTURE_SIZE squared
    double mPixels = 0;                            // the polygons' total area, all inside the screen
};

// xorshift32: the same numbers on every machine.
inline uint32_t Bench_Next(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

inline float Bench_Range(uint32_t& state, float lo, float hi) {
    return lo + (hi - lo) * static_cast<float>(Bench_Next(state) >> 8) * (1.0f / 16777216.0f);
}

inline SBenchScene Bench_MakeScene(uint32_t seed = 0x2545F491u) {
    SBenchScene scene;
    uint32_t s = seed ? seed : 1;
    for (uint32_t t = 0; t < BENCH_TEXTURES; ++t) {
        std::vector<uint32_t> texels(BENCH_TEXTURE_SIZE * BENCH_TEXTURE_SIZE);
        for (uint32_t y = 0; y < BENCH_TEXTURE_SIZE; ++y)
            for (uint32_t x = 0; x < BENCH_TEXTURE_SIZE; ++x) {
                const uint32_t check = ((x >> (2 + t % 2)) ^ (y >> 3)) & 1;
                const uint32_t alpha = t >= 2 ? (x * 4) & 0xFF : 0xFF;
                texels[y * BENCH_TEXTURE_SIZE + x] =
                    alpha << 24 | ((check ? 0x00E0C040u : 0x00304080u) ^ (t * 0x00203010u));
            }
        scene.mTextures.push_back(std::move(texels));
    }
    scene.mPolys.resize(BENCH_POLYGONS);
    for (SBenchPoly& p : scene.mPolys) {
        // A quad of 4 to 16 pixels a side, turned, wholly on the screen; depth and 1/w per corner.
        const float size = Bench_Range(s, 4.0f, 16.0f);
        const float cx = Bench_Range(s, 12.0f, BENCH_WIDTH - 12.0f), cy = Bench_Range(s, 12.0f, BENCH_HEIGHT - 12.0f);
        const float dx = Bench_Range(s, -0.7f, 0.7f) * size, dy = Bench_Range(s, 0.3f, 0.7f) * size;
        const float z = Bench_Range(s, 0.05f, 0.95f);
        const float rhw = 1.0f / (1.0f + 9.0f * z);
        const float corners[4][2] = {{cx - dy, cy - dx}, {cx + dx, cy - dy}, {cx + dy, cy + dx}, {cx - dx, cy + dy}};
        const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        const uint32_t colour = 0xFF000000u | (Bench_Next(s) & 0x00FFFFFFu) | 0x00404040u;
        for (int i = 0; i < 4; ++i) {
            const float w = 1.0f + 0.05f * static_cast<float>(i);  // a slight slant in depth
            p.mVertices[i] = SPlatTLVertex{corners[i][0], corners[i][1], z, rhw / w, colour, uv[i][0], uv[i][1]};
        }
        p.mTexture = Bench_Next(s) % BENCH_TEXTURES;
        const uint32_t kind = Bench_Next(s) % 6;
        p.mBlend = kind < 4 ? EBenchBlend::Opaque : kind == 4 ? EBenchBlend::Alpha : EBenchBlend::Additive;
        if (p.mBlend == EBenchBlend::Alpha)
            p.mVertices[0].mColour = (p.mVertices[0].mColour & 0x00FFFFFFu) | 0x80000000u;
        double area = 0;
        for (int i = 0; i < 4; ++i) {
            const SPlatTLVertex &a = p.mVertices[i], &b = p.mVertices[(i + 1) % 4];
            area += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
        }
        scene.mPixels += area < 0 ? -area / 2 : area / 2;
    }
    return scene;
}
