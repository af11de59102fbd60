// The rasteriser's span loops against each other: the portable loop, the four-pixel SSE2 one and the
// eight-pixel AVX2 one draw the same triangles and strips into the same target and must leave the same
// bytes, over every state combination the vector loops take, spans of every length from every
// alignment, and the bytes around the target untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "bench/bench_scene.h"
#include "platform/plat_raster.h"

namespace {
enum class EFormat { Rgb565, Xrgb8888, Argb8888 };
enum class EDepth { None, Bits16, Bits24 };

struct SSpanCase {
    EFormat mFormat;
    EDepth mDepth;
    bool mBilinear;
    uint32_t mAddress;       // PLATTADDRESS_*
    uint32_t mTextureWidth;  // and height: 1 and powers of two wrap or clamp, the rest clamp
    uint32_t mTextureHeight;
    bool mPerspective;
};

std::string CaseName(const SSpanCase& c) {
    const char* const formats[] = {"565", "x888", "a888"};
    const char* const depths[] = {"nodepth", "z16", "z24"};
    std::string name = std::string(formats[static_cast<int>(c.mFormat)]) + "_" + depths[static_cast<int>(c.mDepth)] +
                       (c.mBilinear ? "_bilinear" : "_point") +
                       (c.mAddress == PLATTADDRESS_CLAMP ? "_clamp" : "_wrap") + "_" +
                       std::to_string(c.mTextureWidth) + "x" + std::to_string(c.mTextureHeight) +
                       (c.mPerspective ? "_persp" : "_affine");
    return name;
}

std::vector<SSpanCase> Cases() {
    std::vector<SSpanCase> out;
    const struct {
        uint32_t mAddress, mWidth, mHeight;
    } textures[] = {{PLATTADDRESS_WRAP, 16, 8}, {PLATTADDRESS_WRAP, 1, 1}, {PLATTADDRESS_CLAMP, 12, 5}};
    for (EFormat f : {EFormat::Rgb565, EFormat::Xrgb8888, EFormat::Argb8888})
        for (EDepth z : {EDepth::None, EDepth::Bits16, EDepth::Bits24})
            for (bool bilinear : {false, true})
                for (const auto& t : textures)
                    for (bool perspective : {true, false})
                        out.push_back({f, z, bilinear, t.mAddress, t.mWidth, t.mHeight, perspective});
    return out;
}

constexpr uint32_t WIDTH = 37, HEIGHT = 23;  // odd, so rows start at every alignment
constexpr uint32_t SLACK = 24;               // guard bytes before and after each buffer
constexpr uint8_t GUARD = 0xA5;

struct SBuffers {
    std::vector<uint8_t> mColour, mDepth;
};

// One triangle's states beside the case's: turned through per triangle so that every combination
// of blend, shading, alpha source, depth function and depth write meets every case.
SPlatRasterState TriangleState(const SSpanCase& c, uint32_t i) {
    static const uint32_t BLENDS[][2] = {{PLATBLEND_ONE, PLATBLEND_ZERO},
                                         {PLATBLEND_SRCALPHA, PLATBLEND_INVSRCALPHA},
                                         {PLATBLEND_SRCALPHA, PLATBLEND_ONE}};
    static const uint32_t ZFUNCS[] = {PLATCMP_LESSEQUAL, PLATCMP_LESS,     PLATCMP_GREATER, PLATCMP_EQUAL,
                                      PLATCMP_NOTEQUAL,  PLATCMP_GREATEREQUAL, PLATCMP_ALWAYS};
    SPlatRasterState st;
    st.mZEnable = c.mDepth != EDepth::None;
    st.mZWrite = i % 5 != 0;
    st.mZFunc = ZFUNCS[i % 7];
    st.mBlend = i % 3 != 0;
    st.mSrcBlend = BLENDS[i % 3][0];
    st.mDestBlend = BLENDS[i % 3][1];
    st.mCull = PLATCULL_NONE;
    st.mShade = i / 3 % 2 ? PLATSHADE_FLAT : PLATSHADE_GOURAUD;
    st.mPerspective = c.mPerspective;
    st.mColourOp = PLATTOP_MODULATE;
    st.mColourArg1 = PLATTA_TEXTURE;
    st.mColourArg2 = PLATTA_DIFFUSE;
    st.mAlphaOp = i / 2 % 2 ? PLATTOP_SELECTARG2 : PLATTOP_MODULATE;  // the diffuse alpha alone, or the product
    st.mAlphaArg1 = PLATTA_TEXTURE;
    st.mAlphaArg2 = PLATTA_DIFFUSE;
    st.mAddressU = st.mAddressV = c.mAddress;
    st.mBilinear = c.mBilinear;
    // Now and then a viewport short of the target on every side.
    const bool inset = i % 4 == 3;
    st.mX0 = inset ? 3 : 0;
    st.mY0 = inset ? 2 : 0;
    st.mX1 = static_cast<int32_t>(WIDTH) - (inset ? 5 : 0);
    st.mY1 = static_cast<int32_t>(HEIGHT) - (inset ? 1 : 0);
    return st;
}

SPlatTLVertex Vertex(uint32_t& s, float x, float y) {
    return {x, y, Bench_Range(s, -0.1f, 1.1f), Bench_Range(s, 0.05f, 2.0f), Bench_Next(s), Bench_Range(s, -1.5f, 2.5f),
            Bench_Range(s, -1.5f, 2.5f)};
}

SBuffers Draw(const SSpanCase& c, EPlatRasterSpans spans) {
    PlatRaster_SetSpans(spans);
    const uint32_t bpp = c.mFormat == EFormat::Rgb565 ? 2 : 4;
    const uint32_t zbytes = c.mDepth == EDepth::None ? 0 : c.mDepth == EDepth::Bits16 ? 2 : 4;
    SBuffers b;
    b.mColour.assign(2 * SLACK + WIDTH * HEIGHT * bpp, GUARD);
    b.mDepth.assign(2 * SLACK + WIDTH * HEIGHT * zbytes, GUARD);
    SPlatRasterTarget tg;
    // The slack keeps the rows off the vector width's boundaries; the odd width moves each row's start.
    tg.mpColour = b.mColour.data() + SLACK;
    tg.mPitch = static_cast<int32_t>(WIDTH * bpp);
    tg.mWidth = WIDTH;
    tg.mHeight = HEIGHT;
    tg.mBytesPerPixel = bpp;
    if (bpp == 2) {
        tg.mRedMask = 0xF800, tg.mGreenMask = 0x07E0, tg.mBlueMask = 0x001F;
    } else {
        tg.mRedMask = 0x00FF0000, tg.mGreenMask = 0x0000FF00, tg.mBlueMask = 0x000000FF;
        tg.mAlphaMask = c.mFormat == EFormat::Argb8888 ? 0xFF000000u : 0;
    }
    if (zbytes) {
        tg.mpDepth = b.mDepth.data() + SLACK;
        tg.mDepthPitch = static_cast<int32_t>(WIDTH * zbytes);
        tg.mDepthBytes = zbytes;
        tg.mDepthMax = c.mDepth == EDepth::Bits16 ? 0xFFFFu : 0xFFFFFFu;
    }
    uint32_t s = 0x9E3779B9u ^ static_cast<uint32_t>(CaseName(c).size() * 2654435761u);
    std::vector<uint32_t> texels(c.mTextureWidth * c.mTextureHeight);
    for (uint32_t& t : texels)
        t = Bench_Next(s);
    const SPlatRasterTexture texture{texels.data(), c.mTextureWidth, c.mTextureHeight};

    SPlatRasterState clear;
    clear.mX1 = static_cast<int32_t>(WIDTH);
    clear.mY1 = static_cast<int32_t>(HEIGHT);
    PlatRaster_Clear(clear, tg, true, 0x80405060, zbytes != 0, 0.6f);
    uint32_t i = 0;
    // Triangles over and beyond the target, now and then with a hostile value.
    const float specials[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -1.0f,
                              0.0f, 1.0e12f};
    for (; i < 84; ++i) {
        SPlatTLVertex v[3];
        for (SPlatTLVertex& p : v) {
            p = Vertex(s, Bench_Range(s, -6.0f, WIDTH + 6.0f), Bench_Range(s, -6.0f, HEIGHT + 6.0f));
            if (Bench_Next(s) % 29 == 0) {
                const float f = specials[Bench_Next(s) % 5];
                switch (Bench_Next(s) % 4) {
                    case 0: p.z = f; break;
                    case 1: p.rhw = f; break;
                    case 2: p.u = f; break;
                    default: p.v = f; break;
                }
            }
        }
        PlatRaster_Triangle(TriangleState(c, i), tg, &texture, v[0], v[1], v[2]);
    }
    // Strips one row high of every length from 1 to 20 pixels, starting at every offset from 0 to 8.
    for (uint32_t length = 1; length <= 20; ++length)
        for (uint32_t start = 0; start <= 8; ++start, ++i) {
            const float x0 = static_cast<float>(start + length % 9), x1 = x0 + static_cast<float>(length);
            const float y0 = static_cast<float>((length * 9 + start) % HEIGHT), y1 = y0 + 1.0f;
            const SPlatTLVertex a = Vertex(s, x0, y0), b2 = Vertex(s, x1, y0), c2 = Vertex(s, x1, y1),
                                d = Vertex(s, x0, y1);
            const SPlatRasterState st = TriangleState(c, i);
            PlatRaster_Triangle(st, tg, &texture, a, b2, c2);
            PlatRaster_Triangle(st, tg, &texture, a, c2, d);
        }
    PlatRaster_SetVectorSpans(true);
    return b;
}

bool GuardsIntact(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 2 * SLACK) return false;
    for (size_t k = 0; k < SLACK; ++k)
        if (bytes[k] != GUARD || bytes[bytes.size() - 1 - k] != GUARD) return false;
    return true;
}

class SpanLoops : public ::testing::TestWithParam<SSpanCase> {};

TEST_P(SpanLoops, DrawTheSameBytes) {
    const SSpanCase& c = GetParam();
    const SBuffers portable = Draw(c, EPlatRasterSpans::Portable);
    // The triangles must have drawn: many different pixels, not the clear colour alone.
    std::set<uint32_t> words;
    for (size_t k = SLACK; k + 4 <= portable.mColour.size() - SLACK; k += 4) {
        uint32_t w;
        std::memcpy(&w, &portable.mColour[k], 4);
        words.insert(w);
    }
    EXPECT_GT(words.size(), 100u);
    EXPECT_TRUE(GuardsIntact(portable.mColour));
    if (c.mDepth != EDepth::None) {
        EXPECT_TRUE(GuardsIntact(portable.mDepth));
    }

    for (EPlatRasterSpans spans : {EPlatRasterSpans::Sse2, EPlatRasterSpans::Avx2}) {
        if (PlatRaster_BestSpans() < spans) continue;  // the processor lacks it; the next test says so
        const SBuffers vector = Draw(c, spans);
        EXPECT_TRUE(vector.mColour == portable.mColour) << static_cast<int>(spans);
        EXPECT_TRUE(vector.mDepth == portable.mDepth) << static_cast<int>(spans);
    }
}

INSTANTIATE_TEST_SUITE_P(Reference, SpanLoops, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<SSpanCase>& info) { return CaseName(info.param); });

// Each loop asked for is the one spans take, and a limit is put back by the drawing above.
TEST(SpanLoopChoice, TakesTheLoopAskedForUpToTheBest) {
    const EPlatRasterSpans best = PlatRaster_BestSpans();
    EXPECT_EQ(PlatRaster_Spans(), best);
    PlatRaster_SetSpans(EPlatRasterSpans::Portable);
    EXPECT_EQ(PlatRaster_Spans(), EPlatRasterSpans::Portable);
    PlatRaster_SetSpans(EPlatRasterSpans::Sse2);
    EXPECT_EQ(PlatRaster_Spans(), std::min(best, EPlatRasterSpans::Sse2));
    PlatRaster_SetSpans(EPlatRasterSpans::Avx2);
    EXPECT_EQ(PlatRaster_Spans(), best);
    PlatRaster_SetVectorSpans(false);
    EXPECT_EQ(PlatRaster_Spans(), EPlatRasterSpans::Portable);
    PlatRaster_SetVectorSpans(true);
    EXPECT_EQ(PlatRaster_Spans(), best);
}

TEST(SpanLoopChoice, EightPixelLoopOnThisProcessor) {
    if (PlatRaster_BestSpans() != EPlatRasterSpans::Avx2) GTEST_SKIP() << "no AVX2 on this processor";
    PlatRaster_SetSpans(EPlatRasterSpans::Avx2);
    EXPECT_EQ(PlatRaster_Spans(), EPlatRasterSpans::Avx2);
}

}  // namespace
