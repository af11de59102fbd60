// The reference 3D device: golden frames of its fans, the fill rule and pixel centres, depth, blending,
// and hostile vertices that must never reach outside the buffers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <tuple>

#include "platform/device3d.h"
#include "platform/display.h"
#include "tests/fixtures/bmp_image.h"
#include "tests/fixtures/display_rig.h"
#include "tests/platform/device3d_golden_rows.h"
#include "tests/platform/plat_ref_threads.h"

namespace {
using namespace DeviceGolden;

// Every picture at several thread counts: each must give the bytes of one thread.
const uint32_t THREAD_COUNTS[] = {1, 2, 3, 7, 16};

class GoldenFrame : public ::testing::TestWithParam<std::tuple<SGoldenRow, uint32_t>> {};

TEST_P(GoldenFrame, MatchesItsGoldenPicture) {
    const SGoldenRow& row = std::get<0>(GetParam());
    CRefThreads use(std::get<1>(GetParam()));
    CDisplayRig rig(40, 30, row.mBits, row.mDepth);
    ASSERT_TRUE(rig.Ok());
    IPlatDevice3D& d = rig.Device();
    GameStates(d, row.mDepth);
    ASSERT_EQ(d.Clear(PLATCLEAR_TARGET | (row.mDepth ? PLATCLEAR_ZBUFFER : 0), 0xFF000000, 1.0f, 0), PLAT_OK);
    ASSERT_EQ(d.BeginScene(), PLAT_OK);
    row.mDraw(rig, d);
    ASSERT_EQ(d.EndScene(), PLAT_OK);
    const SFixImage image = Grab(rig.Back());
    std::string diff = Fix_CheckGolden(row.mName, image);
    EXPECT_TRUE(diff.empty()) << diff;
    for (const SGoldenPoint& p : row.mPoints)
        EXPECT_EQ(image.mPixels.at(size_t(p.mY) * image.mWidth + size_t(p.mX)), p.mRgb) << p.mX << ", " << p.mY;
}

INSTANTIATE_TEST_SUITE_P(Reference, GoldenFrame,
                         ::testing::Combine(::testing::ValuesIn(GOLDEN_ROWS), ::testing::ValuesIn(THREAD_COUNTS)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).mName) + "_threads" +
                                    std::to_string(std::get<1>(info.param));
                         });

// Draws into a 16x16 32-bit target and returns how often each pixel was written (additive 1/255 steps).
std::vector<uint32_t> Coverage(const std::vector<std::vector<SPlatTLVertex>>& fans) {
    CDisplayRig rig(16, 16, 32, false);
    IPlatDevice3D& d = rig.Device();
    GameStates(d, false);
    d.SetTextureStageState(0, TS::ColourOp, PLATTOP_SELECTARG2);
    Blend(d, PLATBLEND_ONE, PLATBLEND_ONE);
    d.Clear(PLATCLEAR_TARGET, 0, 1.0f, 0);
    d.BeginScene();
    for (const auto& f : fans)
        d.DrawPrimitive(EPlatPrimitive::TriangleFan, f.data(), static_cast<uint32_t>(f.size()), 0);
    d.EndScene();
    SFixImage img = Grab(rig.Back());
    std::vector<uint32_t> hits;
    for (uint32_t p : img.mPixels)
        hits.push_back(p & 0xFF);
    return hits;
}

std::vector<SPlatTLVertex> Rect(float x0, float y0, float x1, float y1) {
    const uint32_t c = 0xFF010101;
    return {V(x0, y0, 0, 1, c), V(x1, y0, 0, 1, c), V(x1, y1, 0, 1, c), V(x0, y1, 0, 1, c)};
}

TEST(ReferenceDevice, PixelCentresAndTopLeftRule) {
    struct SRow {
        float mX0, mY0, mX1, mY1;
        std::vector<int> mCovered;  // pixel indices y * 16 + x
    } rows[] = {
        {0, 0, 1, 1, {0}},                    // the centre (0.5, 0.5) lies inside
        {0.5f, 0.5f, 1.5f, 1.5f, {0}},        // centre on the top and left edges: drawn
        {0.6f, 0.6f, 1.4f, 1.4f, {}},         // no centre inside
        {1.5f, 0.5f, 2.5f, 1.5f, {1}},        // centre on the left edge only
        {2.0f, 2.0f, 4.0f, 3.0f, {34, 35}},   // two pixels of one row
        {15.5f, 15.5f, 17.0f, 17.0f, {255}},  // running off the target
    };
    for (const SRow& r : rows) {
        std::vector<uint32_t> hits = Coverage({Rect(r.mX0, r.mY0, r.mX1, r.mY1)});
        std::vector<int> covered;
        for (int i = 0; i < 256; ++i) {
            EXPECT_LE(hits[i], 1u);
            if (hits[i]) covered.push_back(i);
        }
        EXPECT_EQ(covered, r.mCovered) << r.mX0 << "," << r.mY0 << " " << r.mX1 << "," << r.mY1;
    }
}

// Each depth and alpha function keeps a pixel whose value is below, equal to or above the one it is
// compared with exactly as the function says.
TEST(ReferenceDevice, DepthAndAlphaTestsFollowTheirFunction) {
    struct SRow {
        uint32_t mFunc;
        bool mKeeps[3];  // the new value below, equal to, above the old one (or the reference)
    } rows[] = {
        {PLATCMP_NEVER, {false, false, false}},      {PLATCMP_LESS, {true, false, false}},
        {PLATCMP_EQUAL, {false, true, false}},       {PLATCMP_LESSEQUAL, {true, true, false}},
        {PLATCMP_GREATER, {false, false, true}},     {PLATCMP_NOTEQUAL, {true, false, true}},
        {PLATCMP_GREATEREQUAL, {false, true, true}}, {PLATCMP_ALWAYS, {true, true, true}},
    };
    const float Z[3] = {0.25f, 0.5f, 0.75f};
    const uint32_t ALPHA[3] = {0x7F, 0x80, 0x81};
    for (const SRow& r : rows)
        for (int k = 0; k < 3; ++k)
            for (bool depth : {true, false}) {
                CDisplayRig rig(4, 4, 32, true);
                ASSERT_TRUE(rig.Ok());
                IPlatDevice3D& d = rig.Device();
                d.SetRenderState(RS::CullMode, PLATCULL_NONE);
                d.SetRenderState(RS::ZEnable, depth);
                d.SetRenderState(RS::ZFunc, r.mFunc);
                d.SetRenderState(RS::AlphaTestEnable, !depth);
                d.SetRenderState(RS::AlphaRef, 0x80);
                d.SetRenderState(RS::AlphaFunc, r.mFunc);
                d.SetTextureStageState(0, TS::AlphaArg1, PLATTA_DIFFUSE);
                d.Clear(PLATCLEAR_TARGET | PLATCLEAR_ZBUFFER, 0xFF000000, 0.5f, 0);
                d.BeginScene();
                const float z = depth ? Z[k] : 0.5f;
                const uint32_t c = (depth ? 0xFFu : ALPHA[k]) << 24 | 0xFF0000u;
                Fan(d, {V(0, 0, z, 1, c), V(4, 0, z, 1, c), V(4, 4, z, 1, c), V(0, 4, z, 1, c)});
                d.EndScene();
                EXPECT_EQ(Grab(rig.Back()).mPixels[5], r.mKeeps[k] ? 0xFF0000u : 0u)
                    << (depth ? "depth " : "alpha ") << r.mFunc << " " << k;
            }
}

TEST(ReferenceDevice, SharedEdgesDrawEveryPixelOnce) {
    // A fan of slivers around a centre and a grid of quads: no pixel is drawn twice, none is missed.
    std::vector<std::vector<SPlatTLVertex>> fans;
    std::vector<SPlatTLVertex> star{V(8.3f, 7.7f, 0, 1, 0xFF010101)};
    for (int i = 0; i <= 24; ++i) {
        float a = static_cast<float>(i) * (6.2831853f / 24.0f);
        float x = 8.3f + 20 * std::cos(a), y = 7.7f + 20 * std::sin(a);
        star.push_back(V(x, y, 0, 1, 0xFF010101));
    }
    star.back() = star[1];
    fans.push_back(star);
    for (uint32_t h : Coverage(fans))
        EXPECT_EQ(h, 1u);
    fans.clear();
    for (int gy = 0; gy < 4; ++gy)
        for (int gx = 0; gx < 4; ++gx)
            fans.push_back(Rect(gx * 4.0f + 0.3f, gy * 4.1f - 0.2f, gx * 4.0f + 4.3f, gy * 4.1f + 3.9f));
    std::vector<uint32_t> hits = Coverage(fans);
    for (int i = 0; i < 256; ++i)
        EXPECT_LE(hits[i], 1u) << i;
}

TEST(ReferenceDevice, BackFacesFollowTheCullMode) {
    struct SRow {
        uint32_t mCull;
        bool mClockwiseDrawn, mCounterDrawn;
    } rows[] = {{PLATCULL_NONE, true, true}, {PLATCULL_CCW, true, false}, {PLATCULL_CW, false, true}};
    for (const SRow& r : rows) {
        CDisplayRig rig(8, 8, 16, false);
        IPlatDevice3D& d = rig.Device();
        d.SetRenderState(RS::CullMode, r.mCull);
        d.BeginScene();
        Fan(d, {V(0, 0, 0, 1, 0xFFFFFFFF), V(8, 0, 0, 1, 0xFFFFFFFF), V(0, 8, 0, 1, 0xFFFFFFFF)});  // clockwise
        Fan(d, {V(8, 8, 0, 1, 0xFFFF0000), V(8, 0, 0, 1, 0xFFFF0000), V(0, 8, 0, 1, 0xFFFF0000)});  // counter
        d.EndScene();
        SFixImage img = Grab(rig.Back());
        EXPECT_EQ(img.mPixels[0] != 0, r.mClockwiseDrawn) << r.mCull;
        EXPECT_EQ(img.mPixels[63] != 0, r.mCounterDrawn) << r.mCull;
    }
}

TEST(ReferenceDevice, HostileVerticesStayInsideTheBuffers) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float big = 3.0e38f;
    std::vector<std::vector<SPlatTLVertex>> fans = {
        {V(nan, 0, 0, 1, ~0u), V(10, 0, 0, 1, ~0u), V(0, 10, 0, 1, ~0u)},
        {V(-big, -big, 0, 1, ~0u), V(big, -big, 0, 1, ~0u), V(0, big, 0, 1, ~0u)},
        {V(-1e6f, -1e6f, 0, 1, ~0u), V(1e6f, -1e6f, 0, 1, ~0u), V(0, 1e6f, 0, 1, ~0u)},
        {V(-4e6f, 5, 0, 1, ~0u), V(4e6f, 5.01f, 0, 1, ~0u), V(4e6f, 5.02f, 0, 1, ~0u)},
        {V(0, 0, inf, 1, ~0u), V(20, 0, 0, 1, ~0u), V(0, 20, 0, 1, ~0u)},
        {V(0, 0, 0, 0, ~0u, 1e30f, -1e30f), V(20, 0, 0, 0, ~0u, 1, 1), V(0, 20, 0, 0, ~0u, 0, 0)},  // rhw 0
        {V(0, 0, 0, -1, ~0u, 5, 5), V(20, 0, -5, 1e-30f, ~0u, 1e20f, 1), V(0, 20, 7, 1e30f, ~0u, 0, -1e20f)},
        {V(3, 3, 0, 1, ~0u), V(3, 3, 0, 1, ~0u), V(3, 3, 0, 1, ~0u)},                          // a point
        {V(0, 0, 0, 1, ~0u), V(5, 5, 0, 1, ~0u), V(10, 10, 0, 1, ~0u), V(15, 15, 0, 1, ~0u)},  // a line
        {V(1, 1, 0, 1, ~0u)},
        {},
    };
    for (bool bilinear : {false, true})
        for (uint32_t bits : {16u, 32u}) {
            CDisplayRig rig(24, 20, bits, true);
            IPlatDevice3D& d = rig.Device();
            GameStates(d, true);
            if (!bilinear) Point(d);
            Wrap(d);
            std::vector<uint32_t> texels(8 * 2, 0xFF808080);
            auto tex = rig.MakeTexture(8, 2, Plat_FormatARGB1555(), texels.data());
            d.SetTexture(0, tex.get());
            Blend(d, PLATBLEND_SRCALPHA, PLATBLEND_INVSRCALPHA);
            // A viewport inside the target: the border must stay as cleared.
            d.Clear(PLATCLEAR_TARGET | PLATCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0);
            ASSERT_EQ(d.SetViewport({2, 3, 18, 14, 0, 1}), PLAT_OK);
            d.BeginScene();
            for (const auto& f : fans)
                d.DrawPrimitive(EPlatPrimitive::TriangleFan, f.data(), static_cast<uint32_t>(f.size()), 0);
            d.EndScene();
            SFixImage img = Grab(rig.Back());
            for (uint32_t y = 0; y < 20; ++y)
                for (uint32_t x = 0; x < 24; ++x) {
                    if (x >= 2 && x < 20 && y >= 3 && y < 17) continue;
                    EXPECT_EQ(img.mPixels[y * 24 + x], 0x0000FFu) << x << "," << y;
                }
        }
}

TEST(ReferenceDevice, SceneBracketAndBadArguments) {
    CDisplayRig rig(8, 8, 16, false);
    IPlatDevice3D& d = rig.Device();
    SPlatTLVertex v[3] = {V(0, 0, 0, 1, ~0u), V(8, 0, 0, 1, ~0u), V(0, 8, 0, 1, ~0u)};
    EXPECT_EQ(d.DrawPrimitive(EPlatPrimitive::TriangleFan, v, 3, 0), PLATERR_SCENE_NOT_IN_SCENE);
    EXPECT_EQ(d.EndScene(), PLATERR_SCENE_NOT_IN_SCENE);
    EXPECT_EQ(d.BeginScene(), PLAT_OK);
    EXPECT_EQ(d.BeginScene(), PLATERR_SCENE_IN_SCENE);
    EXPECT_EQ(d.DrawPrimitive(EPlatPrimitive::TriangleFan, nullptr, 3, 0), PLATERR_INVALIDPARAMS);
    EXPECT_EQ(d.SetRenderState(EPlatRenderState::Count, 1), PLATERR_INVALIDPARAMS);
    EXPECT_EQ(d.SetTextureStageState(1, TS::ColourOp, PLATTOP_MODULATE), PLATERR_INVALIDPARAMS);
    EXPECT_EQ(d.SetViewport({4, 4, 8, 8, 0, 1}), PLATERR_INVALIDPARAMS);
    EXPECT_EQ(d.Clear(PLATCLEAR_ZBUFFER, 0, 1.0f, 0), PLATERR_INVALIDPARAMS);  // no depth buffer
    EXPECT_EQ(d.SetTexture(0, &rig.Back()), PLATERR_INVALIDPARAMS);
    EXPECT_EQ(d.EndScene(), PLAT_OK);
}

TEST(ReferenceDevice, TexturesObeyTheCaps) {
    SPlatDriverProfile p = Plat_DefaultDriverProfile();
    p.mMaxTextureWidth = 256;
    p.mMaxTextureHeight = 128;
    p.mMaxTextureAspect = 2;
    p.mTextureFormats = {Plat_FormatARGB4444()};
    CDisplayRig rig(8, 8, 16, false, p);
    SPlatDeviceCaps caps;
    ASSERT_EQ(rig.Device().GetCaps(caps), PLAT_OK);
    EXPECT_EQ(caps.mMaxTextureWidth, 256u);
    EXPECT_EQ(caps.mMaxTextureHeight, 128u);
    EXPECT_EQ(caps.mMaxTextureAspect, 2u);
    EXPECT_FALSE(caps.mSquareTexturesOnly);
    struct SRow {
        uint32_t mW, mH;
        SPlatPixelFormat mFormat;
        PlatResult mResult;
    } rows[] = {
        {128, 128, Plat_FormatARGB4444(), PLAT_OK},
        {256, 128, Plat_FormatARGB4444(), PLAT_OK},
        {512, 128, Plat_FormatARGB4444(), PLATERR_TOOBIGWIDTH},
        {128, 256, Plat_FormatARGB4444(), PLATERR_TOOBIGHEIGHT},
        {256, 64, Plat_FormatARGB4444(), PLATERR_INVALIDPARAMS},  // aspect 4
        {0, 64, Plat_FormatARGB4444(), PLATERR_INVALIDPARAMS},
        {64, 64, Plat_FormatARGB1555(), PLATERR_UNSUPPORTEDFORMAT},
    };
    for (const SRow& r : rows) {
        std::unique_ptr<IPlatSurface> t;
        EXPECT_EQ(rig.Device().CreateTexture(r.mW, r.mH, r.mFormat, t), r.mResult) << r.mW << "x" << r.mH;
        EXPECT_EQ(t != nullptr, r.mResult == PLAT_OK);
    }
}

TEST(ReferenceDevice, ATextureReleasedWhileSetStaysUsable) {
    CDisplayRig rig(8, 8, 32, false);
    IPlatDevice3D& d = rig.Device();
    std::vector<uint32_t> red(4, 0xFFFF0000);
    auto tex = rig.MakeTexture(2, 2, Plat_FormatARGB8888(), red.data());
    d.SetTexture(0, tex.get());
    tex.reset();
    d.SetRenderState(RS::CullMode, PLATCULL_NONE);
    d.BeginScene();
    Fan(d, {V(0, 0, 0, 1, ~0u), V(8, 0, 0, 1, ~0u), V(8, 8, 0, 1, ~0u), V(0, 8, 0, 1, ~0u)});
    d.EndScene();
    EXPECT_EQ(Grab(rig.Back()).mPixels[9], 0xFF0000u);
}
}  // namespace

#include "bench/bench_scene.h"

namespace {
// The first polygons of the benchmark frame: the picture's hash is the same on every machine, at any
// number of threads.
class BenchmarkFrame : public ::testing::TestWithParam<uint32_t> {};

// The benchmark frame's first polygons: alphaFromDiffuse draws them as the game draws polygons without
// texture alpha (the colour modulated, the alpha the diffuse one).
uint64_t BenchmarkHash(bool alphaFromDiffuse) {
    const SBenchScene scene = Bench_MakeScene();
    CDisplayRig rig(BENCH_WIDTH, BENCH_HEIGHT, 16, true);
    EXPECT_TRUE(rig.Ok());
    if (!rig.Ok()) return 0;
    IPlatDevice3D& d = rig.Device();
    GameStates(d, true);
    if (alphaFromDiffuse) d.SetTextureStageState(0, TS::AlphaOp, PLATTOP_SELECTARG2);
    std::vector<std::unique_ptr<IPlatSurface>> textures;
    for (const auto& texels : scene.mTextures)
        textures.push_back(
            rig.MakeTexture(BENCH_TEXTURE_SIZE, BENCH_TEXTURE_SIZE, Plat_FormatARGB4444(), texels.data()));
    d.Clear(PLATCLEAR_TARGET | PLATCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    d.BeginScene();
    for (size_t i = 0; i < 3000; ++i) {
        const SBenchPoly& p = scene.mPolys[i];
        d.SetTexture(0, textures[p.mTexture].get());
        if (p.mBlend == EBenchBlend::Opaque)
            Blend(d, PLATBLEND_ONE, PLATBLEND_ZERO);
        else
            Blend(d, PLATBLEND_SRCALPHA, p.mBlend == EBenchBlend::Alpha ? PLATBLEND_INVSRCALPHA : PLATBLEND_ONE);
        d.SetRenderState(RS::ZWriteEnable, p.mBlend == EBenchBlend::Opaque);
        d.DrawPrimitive(EPlatPrimitive::TriangleFan, p.mVertices, p.mCount, 0);
    }
    d.EndScene();
    SPlatLock lock;
    EXPECT_EQ(rig.Back().Lock(lock, true, true), PLAT_OK);
    if (!lock.mpPixels) return 0;
    uint64_t hash = 1469598103934665603ull;
    for (uint32_t y = 0; y < lock.mHeight; ++y)
        for (uint32_t x = 0; x < lock.mWidth * 2; ++x)
            hash = (hash ^ lock.mpPixels[y * lock.mPitch + x]) * 1099511628211ull;
    rig.Back().Unlock();
    return hash;
}

TEST_P(BenchmarkFrame, IsTheSameEverywhere) {
    CRefThreads use(GetParam());
    EXPECT_EQ(BenchmarkHash(false), 10277886204674835822ull);
}

TEST_P(BenchmarkFrame, IsTheSameEverywhereWithTheDiffuseAlpha) {
    CRefThreads use(GetParam());
    EXPECT_EQ(BenchmarkHash(true), 18080495811165725764ull);
}

INSTANTIATE_TEST_SUITE_P(Reference, BenchmarkFrame, ::testing::ValuesIn(THREAD_COUNTS),
                         [](const auto& info) { return "threads" + std::to_string(info.param); });
}  // namespace
