// Helpers of the software rasteriser's tests: a 5-6-5 frame with guard pixels around it, vertex
// builders and test textures handed to the rasteriser through its texture seam.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "render/softrend.h"

constexpr uint16_t GUARD_PIXEL = 0xA5A5;
constexpr uint16_t UNTOUCHED_PIXEL = 0x5A5A;

// A frame of width x height pixels whose rows are pitch pixels apart, with guard pixels before the
// first row, after the last and in the spare columns of each row.
class CGuardedFrame {
public:
    CGuardedFrame(int32_t width, int32_t height, int32_t guardColumns = 8, int32_t guardPixels = 64)
        : mWidth(width), mHeight(height), mPitch(width + guardColumns), mGuard(guardPixels) {
        mStore.assign(size_t(mGuard) * 2 + size_t(mPitch) * size_t(height), GUARD_PIXEL);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                At(x, y) = UNTOUCHED_PIXEL;
    }
    uint16_t* Pixels() { return mStore.data() + mGuard; }
    int32_t PitchBytes() const { return mPitch * 2; }
    int32_t PitchPixels() const { return mPitch; }
    uint16_t& At(int32_t x, int32_t y) { return Pixels()[size_t(y) * size_t(mPitch) + size_t(x)]; }
    void Begin(uint16_t clear565) { SoftRend_BeginFrame(Pixels(), mWidth, mHeight, PitchBytes(), clear565); }
    // True when no pixel outside the frame changed.
    bool GuardsIntact() const {
        for (size_t i = 0; i < mStore.size(); ++i) {
            const ptrdiff_t inFrame = ptrdiff_t(i) - mGuard;
            const bool inside = inFrame >= 0 && inFrame < ptrdiff_t(mPitch) * mHeight && inFrame % mPitch < mWidth;
            if (!inside && mStore[i] != GUARD_PIXEL) return false;
        }
        return true;
    }
    bool Untouched() {
        for (int32_t y = 0; y < mHeight; ++y)
            for (int32_t x = 0; x < mWidth; ++x)
                if (At(x, y) != UNTOUCHED_PIXEL) return false;
        return true;
    }
    std::vector<uint16_t> Row(int32_t y, int32_t from, int32_t count) {
        return std::vector<uint16_t>(&At(from, y), &At(from, y) + count);
    }

    int32_t mWidth, mHeight, mPitch, mGuard;
    std::vector<uint16_t> mStore;
};

inline SDXVertex Vtx(float x, float y, uint32_t colour = 0xFFFFFFFF, float u = 0.0f, float v = 0.0f, float rhw = 1.0f) {
    SDXVertex r{};
    r.x = x;
    r.y = y;
    r.z = 0.5f;
    r.rhw = rhw;
    r.mColour = colour;
    r.u = u;
    r.v = v;
    return r;
}

// A rectangle as a fan, corners clockwise from the top left.
inline std::vector<SDXVertex> Rect(float x0, float y0, float x1, float y1, uint32_t colour) {
    return {Vtx(x0, y0, colour), Vtx(x1, y0, colour), Vtx(x1, y1, colour), Vtx(x0, y1, colour)};
}

inline void DrawUntextured(const std::vector<SDXVertex>& poly, uint32_t state = 0) {
    SoftRend_DrawUntexturedPoly(poly.data(), uint32_t(poly.size()), 0, state);
}

inline uint16_t Rgb565(uint32_t r, uint32_t g, uint32_t b) { return uint16_t(r << 11 | g << 5 | b); }
inline uint16_t Texel1555(uint32_t r, uint32_t g, uint32_t b, bool present = true) {
    return uint16_t((present ? 0x8000 : 0) | r << 10 | g << 5 | b);
}

// Test textures by handle, given to the rasteriser while an object lives.
struct STestTexture {
    int32_t mHandle;
    const uint16_t* mpTexels;
    int32_t mWidth, mHeight;
    bool mTransparent;
};

class CTestTextures {
public:
    explicit CTestTextures(std::initializer_list<STestTexture> textures) {
        Table() = textures;
        SoftRend_SetTextureLookup(Lookup);
    }
    ~CTestTextures() {
        SoftRend_SetTextureLookup(nullptr);
        Table().clear();
    }
    CTestTextures(const CTestTextures&) = delete;
    CTestTextures& operator=(const CTestTextures&) = delete;

private:
    static std::vector<STestTexture>& Table() {
        static std::vector<STestTexture> table;
        return table;
    }
    static bool Lookup(int32_t handle, SSoftTexture* pOut) {
        for (const STestTexture& t : Table()) {
            if (t.mHandle != handle) continue;
            *pOut = {t.mpTexels, t.mWidth, t.mHeight, t.mTransparent};
            return true;
        }
        return false;
    }
};

// The spans of a line's list, in list order.
inline std::vector<const SSoftSpan*> Spans(const SSoftSpan* pFirst) {
    std::vector<const SSoftSpan*> out;
    for (const SSoftSpan* p = pFirst; p; p = p->mpNext)
        out.push_back(p);
    return out;
}
