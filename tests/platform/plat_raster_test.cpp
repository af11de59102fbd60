// The reference rasteriser's four-pixel spans against its portable loop: the same triangles drawn both
// ways must leave the same colour and depth bytes, for every state the four-pixel form covers and some
// it leaves to the portable loop; and the rows a triangle's extent can reach.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <set>
#include <vector>

#include "bench/bench_scene.h"
#include "platform/device3d.h"
#include "platform/display.h"
#include "platform/plat_raster.h"
#include "tests/fixtures/display_rig.h"

namespace {
using RS = EPlatRenderState;
using TS = EPlatTextureStageState;

// Draws the same seeded triangles through the device interface twice, with vector spans off and
// then on, and compares the colour and depth bytes of the two frames. A table row fixes the
// target, depth, texture and test states; Draw builds a display rig from it, turns blending and
// depth writes per triangle and copies the surfaces out. The span choice belongs to the rasteriser
// and not to the rig, so Draw sets it before drawing and turns vector spans on again at its end.
// The last test checks the rasteriser's row range by itself.
struct SRasterRow {
    const char* mName;
    uint32_t mBits;       // target
    uint32_t mDepthBits;  // 0: no depth buffer
    uint32_t mFilter;     // PLATTFG_*
    uint32_t mAddress;    // PLATTADDRESS_*
    uint32_t mTextureSize;
    bool mPerspective;
    bool mGouraud;
    bool mAlphaTest;
    uint32_t mZFunc;
    // Last and defaulted, so that only the two diffuse alpha rows have to name it.
    uint32_t mAlphaOp = PLATTOP_MODULATE;  // or PLATTOP_SELECTARG2: the diffuse alpha alone
};

// Sizes 8 and 16 are powers of two, where a wrapped coordinate can be had with a bit mask; 12 is
// not, so its row needs a true remainder.
const SRasterRow ROWS[] = {
    {"565_bilinear_clamp", 16, 16, PLATTFG_LINEAR, PLATTADDRESS_CLAMP, 16, true, true, false, PLATCMP_LESSEQUAL},
    {"565_point_wrap", 16, 16, PLATTFG_POINT, PLATTADDRESS_WRAP, 8, true, true, false, PLATCMP_LESS},
    {"565_affine_flat", 16, 16, PLATTFG_LINEAR, PLATTADDRESS_WRAP, 16, false, false, false, PLATCMP_GREATEREQUAL},
    {"565_no_depth", 16, 0, PLATTFG_LINEAR, PLATTADDRESS_CLAMP, 16, true, true, false, PLATCMP_LESSEQUAL},
    {"8888_bilinear_wrap", 32, 24, PLATTFG_LINEAR, PLATTADDRESS_WRAP, 16, true, true, false, PLATCMP_NOTEQUAL},
    {"8888_point_clamp", 32, 16, PLATTFG_POINT, PLATTADDRESS_CLAMP, 8, true, true, false, PLATCMP_GREATER},
    {"8888_depth32", 32, 32, PLATTFG_LINEAR, PLATTADDRESS_CLAMP, 16, true, true, false, PLATCMP_LESSEQUAL},
    {"565_mirror", 16, 16, PLATTFG_LINEAR, PLATTADDRESS_MIRROR, 16, true, true, false, PLATCMP_LESSEQUAL},
    {"565_wrap_odd_size", 16, 16, PLATTFG_LINEAR, PLATTADDRESS_WRAP, 12, true, true, false, PLATCMP_LESSEQUAL},
    {"565_alpha_test", 16, 16, PLATTFG_LINEAR, PLATTADDRESS_CLAMP, 16, true, true, true, PLATCMP_LESSEQUAL},
    {"565_diffuse_alpha", 16, 16, PLATTFG_LINEAR, PLATTADDRESS_CLAMP, 16, true, true, false, PLATCMP_LESSEQUAL,
     PLATTOP_SELECTARG2},
    {"8888_diffuse_alpha", 32, 24, PLATTFG_LINEAR, PLATTADDRESS_WRAP, 16, true, true, false, PLATCMP_LESSEQUAL,
     PLATTOP_SELECTARG2},
};

uint32_t Next(uint32_t& s) { return Bench_Next(s); }
float Range(uint32_t& s, float lo, float hi) { return Bench_Range(s, lo, hi); }

// Triangles over and beyond a small target, with colours, depths and texture coordinates that run
// past their ranges, and now and then a hostile value.
std::vector<SPlatTLVertex> Triangles(uint32_t seed, uint32_t count) {
    std::vector<SPlatTLVertex> out;
    uint32_t s = seed;
    // These replace only z, rhw, u or v, never x or y: the triangle's outline stays finite while
    // the values interpolated across it go bad.
    const float specials[] = {std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity(),
                              -1.0f,
                              0.0f,
                              1.0f,
                              2.5f,
                              1.0e12f};
    for (uint32_t i = 0; i < count * 3; ++i) {
        // The ranges reach 8 pixels past each side of the 64x48 target. A braced list is evaluated
        // left to right, so the random draws are taken in a fixed order and one seed gives both
        // runs the same vertices.
        SPlatTLVertex v{
            Range(s, -8.0f, 72.0f), Range(s, -8.0f, 56.0f), Range(s, -0.1f, 1.1f), Range(s, 0.05f, 2.0f), Next(s),
            Range(s, -1.5f, 2.5f),  Range(s, -1.5f, 2.5f)};
        // About one vertex in 23 is hit, some 21 of the 480 that 160 triangles take.
        if (Next(s) % 23 == 0) {
            const float f = specials[Next(s) % 7];
            switch (Next(s) % 4) {
                case 0: v.z = f; break;
                case 1: v.rhw = f; break;
                case 2: v.u = f; break;
                default: v.v = f; break;
            }
        }
        out.push_back(v);
    }
    return out;
}

std::vector<uint32_t> TextureTexels(uint32_t size, uint32_t seed) {
    // Alpha is random along with the colours, so blending and the alpha test meet many different
    // values within one triangle.
    std::vector<uint32_t> t(size * size);
    uint32_t s = seed;
    for (uint32_t& texel : t)
        texel = Next(s);
    return t;
}

struct SFrame {
    std::vector<uint8_t> mColour, mDepth;
};

std::vector<uint8_t> Bytes(IPlatSurface& surface) {
    SPlatLock lock;
    EXPECT_EQ(surface.Lock(lock, true, true), PLAT_OK);
    const uint32_t bytes = lock.mFormat.mBitCount / 8;
    std::vector<uint8_t> out;
    // Copied row by row because the pitch may be larger than the visible row; padding bytes would
    // otherwise enter the comparison.
    for (uint32_t y = 0; y < lock.mHeight; ++y)
        out.insert(out.end(), lock.mpPixels + y * lock.mPitch, lock.mpPixels + y * lock.mPitch + lock.mWidth * bytes);
    surface.Unlock();
    return out;
}

// Draws the row's triangles with every blend pair the four-pixel form knows and one it does not.
SFrame Draw(const SRasterRow& row, bool vector) {
    PlatRaster_SetVectorSpans(vector);
    SPlatDriverProfile profile = Plat_DefaultDriverProfile();
    // Each list of depth formats is cut down to the row's own, leaving the rig no other to choose.
    // A row without depth still gets a 16-bit entry here, but the rig below is then told to make
    // no depth buffer.
    for (auto& formats : profile.mDepthFormats)
        formats = {row.mDepthBits == 24 ? Plat_FormatDepth(24, 8)
                                        : Plat_FormatDepth(row.mDepthBits ? row.mDepthBits : 16, 0)};
    CDisplayRig rig(64, 48, row.mBits, row.mDepthBits != 0, profile);
    SFrame frame;
    EXPECT_TRUE(rig.Ok());
    // An ASSERT cannot be used in a function that returns a value. The empty frame returned
    // instead makes the caller's check for empty colour stop the test.
    if (!rig.Ok()) return frame;
    IPlatDevice3D& d = rig.Device();
    const std::vector<uint32_t> texels = TextureTexels(row.mTextureSize, 77);
    auto texture = rig.MakeTexture(row.mTextureSize, row.mTextureSize, Plat_FormatARGB8888(), texels.data());
    d.SetTexture(0, texture.get());
    d.SetRenderState(RS::CullMode, PLATCULL_NONE);
    d.SetRenderState(RS::ZEnable, row.mDepthBits != 0);
    d.SetRenderState(RS::ZFunc, row.mZFunc);
    d.SetRenderState(RS::TexturePerspective, row.mPerspective);
    d.SetRenderState(RS::ShadeMode, row.mGouraud ? PLATSHADE_GOURAUD : PLATSHADE_FLAT);
    d.SetRenderState(RS::AlphaTestEnable, row.mAlphaTest);
    // Set for each row but of effect only where the alpha test is enabled: an alpha of 0x60 fails
    // and 0x61 passes.
    d.SetRenderState(RS::AlphaFunc, PLATCMP_GREATER);
    d.SetRenderState(RS::AlphaRef, 0x60);
    d.SetTextureStageState(0, TS::ColourOp, PLATTOP_MODULATE);
    d.SetTextureStageState(0, TS::ColourArg1, PLATTA_TEXTURE);
    d.SetTextureStageState(0, TS::ColourArg2, PLATTA_DIFFUSE);
    d.SetTextureStageState(0, TS::AlphaOp, row.mAlphaOp);
    d.SetTextureStageState(0, TS::AlphaArg1, PLATTA_TEXTURE);
    d.SetTextureStageState(0, TS::AlphaArg2, PLATTA_DIFFUSE);
    d.SetTextureStageState(0, TS::AddressU, row.mAddress);
    d.SetTextureStageState(0, TS::AddressV, row.mAddress);
    // Both filters follow the row, so the sampling is the same whether a triangle enlarges or
    // shrinks the texture.
    d.SetTextureStageState(0, TS::MagFilter, row.mFilter);
    d.SetTextureStageState(0, TS::MinFilter, row.mFilter == PLATTFG_LINEAR ? PLATTFN_LINEAR : PLATTFN_POINT);
    d.Clear(PLATCLEAR_TARGET | (row.mDepthBits ? PLATCLEAR_ZBUFFER : 0), 0xFF405060, 0.7f, 0);
    static const uint32_t BLENDS[][2] = {{PLATBLEND_ONE, PLATBLEND_ZERO},
                                         {PLATBLEND_SRCALPHA, PLATBLEND_INVSRCALPHA},
                                         {PLATBLEND_SRCALPHA, PLATBLEND_ONE},
                                         {PLATBLEND_DESTCOLOR, PLATBLEND_ZERO}};
    // Rows with equal bits and texture size share their triangles: 16 bits and size 16 give seed
    // 2112 for the clamped and the mirrored row alike.
    const std::vector<SPlatTLVertex> tris = Triangles(row.mBits * 131 + row.mTextureSize, 160);
    d.BeginScene();
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        // Blend pairs turn with period 4 and depth writes with period 5, so each pairing of the
        // two comes round once in 20 triangles, 8 times in the 160. Triangle 5, for one, blends by
        // source alpha with depth writes off.
        const uint32_t* b = BLENDS[(i / 3) % 4];
        d.SetRenderState(RS::AlphaBlendEnable, b[0] != PLATBLEND_ONE);
        d.SetRenderState(RS::SrcBlend, b[0]);
        d.SetRenderState(RS::DestBlend, b[1]);
        d.SetRenderState(RS::ZWriteEnable, (i / 3) % 5 != 0);
        EXPECT_EQ(d.DrawPrimitive(EPlatPrimitive::TriangleFan, &tris[i], 3, 0), PLAT_OK);
    }
    d.EndScene();
    frame.mColour = Bytes(rig.Back());
    // Without a depth buffer this stays empty in both frames, and the depth comparison then holds
    // trivially.
    if (rig.Depth()) frame.mDepth = Bytes(*rig.Depth());
    PlatRaster_SetVectorSpans(true);
    return frame;
}

class VectorSpans : public ::testing::TestWithParam<SRasterRow> {};

TEST_P(VectorSpans, DrawWhatThePortableLoopDraws) {
    const SFrame portable = Draw(GetParam(), false);
    const SFrame vector = Draw(GetParam(), true);
    ASSERT_FALSE(portable.mColour.empty());
    // The triangles must have drawn: many different words, not the clear colour alone.
    std::set<uint32_t> words;
    // Four bytes are two pixels at 16 bits and one at 32, so a 64x48 frame has 1536 or 3072 words.
    // The clear colour alone would give a single distinct one.
    for (size_t i = 0; i + 4 <= portable.mColour.size(); i += 4) {
        uint32_t w;
        std::memcpy(&w, &portable.mColour[i], 4);
        words.insert(w);
    }
    EXPECT_GT(words.size(), 200u);
    EXPECT_TRUE(portable.mColour == vector.mColour);
    EXPECT_TRUE(portable.mDepth == vector.mDepth);
}

INSTANTIATE_TEST_SUITE_P(Reference, VectorSpans, ::testing::ValuesIn(ROWS),
                         [](const ::testing::TestParamInfo<SRasterRow>& info) { return info.param.mName; });

}  // namespace

// The rows whose pixel centres (y + 0.5) lie between a fan's top and bottom once both snap to the
// nearest 1/16 pixel, ends included.
TEST(RasterRows, AreThoseWhoseCentresLieWithinTheSnappedExtent) {
    struct SRow {
        float mTop, mBottom;
        int64_t mFirst, mLast;
    };
    // The result is not clipped to the target, hence row -1. For 5.0 to 5.4 the bottom snaps to
    // 5.375: the first centre at or below the top is 5.5, row 5, and the last one above the bottom
    // is 4.5, row 4, so first > last means no rows. 479.99 snaps to 480, whose last centre is
    // 479.5.
    const SRow ROWS_OF[] = {
        {10.5f, 20.5f, 10, 20},     // centres on both ends
        {10.53f, 20.46f, 10, 19},   // 10.53 snaps to 10.5, 20.46 to 20.4375
        {10.54f, 20.47f, 11, 20},   // 10.54 snaps to 10.5625, 20.47 to 20.5
        {-0.6f, -0.4f, -1, -1},     // above the target: row -1's centre
        {5.0f, 5.4f, 5, 4},         // no centre between them
        {0.0f, 479.99f, 0, 479},
    };
    for (const SRow& r : ROWS_OF) {
        int64_t first = 0, last = 0;
        PlatRaster_Rows(r.mTop, r.mBottom, first, last);
        EXPECT_EQ(first, r.mFirst) << r.mTop;
        EXPECT_EQ(last, r.mLast) << r.mBottom;
    }
}

