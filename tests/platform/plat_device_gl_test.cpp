// The OpenGL 3D device on an EGL context without a surface (llvmpipe on a machine without a GPU): the
// reference device's golden frames within a small tolerance, blends, fog, alpha tests and depth against
// the reference device, the listing with and without a context, and a lost context.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/bench_scene.h"
#include "platform/device3d.h"
#include "platform/display.h"
#include "platform/plat_device_gl_internal.h"
#include "tests/fixtures/bmp_golden.h"
#include "tests/fixtures/bmp_image.h"
#include "tests/fixtures/display_rig.h"
#include "tests/fixtures/fixtures.h"
#include "tests/platform/device3d_golden_rows.h"

namespace {
using namespace DeviceGolden;

// Rasterisation rules at triangle edges differ between the two devices: a pixel whose centre lies on
// (or within a rounding of) an edge may be drawn by one and not the other. Inside, the two agree to a
// few steps of the 8-bit channels (bilinear weights round differently).
constexpr int32_t INNER_TOLERANCE = 10;  // per channel, 8-bit steps
constexpr double EDGE_SHARE = 0.001;     // share of pixels allowed beyond it

SPlatDriverProfile GlProfile() {
    SPlatDriverProfile p;
    EXPECT_TRUE(Plat_GlDriverProfile(p)) << "no OpenGL context (EGL surfaceless, Mesa)";
    return p;
}

struct SDifference {
    int32_t mWorst = 0;    // largest channel difference of all pixels
    uint32_t mBeyond = 0;  // pixels with a channel difference above INNER_TOLERANCE
    uint32_t mPixels = 0;
};

SDifference Compare(const SFixImage& a, const SFixImage& b) {
    SDifference d;
    EXPECT_EQ(a.mWidth, b.mWidth);
    EXPECT_EQ(a.mHeight, b.mHeight);
    if (a.mPixels.size() != b.mPixels.size()) return d;
    d.mPixels = static_cast<uint32_t>(a.mPixels.size());
    for (size_t i = 0; i < a.mPixels.size(); ++i) {
        int32_t worst = 0;
        for (int shift : {0, 8, 16})
            worst = std::max(worst, std::abs(static_cast<int32_t>(a.mPixels[i] >> shift & 0xFF) -
                                             static_cast<int32_t>(b.mPixels[i] >> shift & 0xFF)));
        d.mWorst = std::max(d.mWorst, worst);
        if (worst > INNER_TOLERANCE) ++d.mBeyond;
    }
    return d;
}

bool Close(const SDifference& d) { return d.mBeyond <= static_cast<uint32_t>(d.mPixels * EDGE_SHARE); }

std::string Text(const SDifference& d) {
    return std::to_string(d.mBeyond) + " of " + std::to_string(d.mPixels) + " pixels beyond " +
           std::to_string(INNER_TOLERANCE) + ", worst " + std::to_string(d.mWorst);
}

SFixImage DrawGolden(const SGoldenRow& row, const SPlatDriverProfile& profile) {
    CDisplayRig rig(40, 30, row.mBits, row.mDepth, profile);
    if (!rig.Ok()) return {};
    IPlatDevice3D& d = rig.Device();
    GameStates(d, row.mDepth);
    EXPECT_EQ(d.Clear(PLATCLEAR_TARGET | (row.mDepth ? PLATCLEAR_ZBUFFER : 0), 0xFF000000, 1.0f, 0), PLAT_OK);
    EXPECT_EQ(d.BeginScene(), PLAT_OK);
    row.mDraw(rig, d);
    EXPECT_EQ(d.EndScene(), PLAT_OK);
    return Grab(rig.Back());
}

class GlGoldenFrame : public ::testing::TestWithParam<SGoldenRow> {};

TEST_P(GlGoldenFrame, IsTheReferencePictureWithinTheTolerance) {
    const SGoldenRow& row = GetParam();
    SFixImage golden;
    std::string error;
    ASSERT_TRUE(Fix_ParseBmp(Fix_ReadFile(Golden_Dir() / (std::string(row.mName) + ".bmp")), golden, error)) << error;
    const SFixImage gl = DrawGolden(row, GlProfile());
    const SDifference d = Compare(gl, golden);
    EXPECT_TRUE(Close(d)) << Text(d);
}

INSTANTIATE_TEST_SUITE_P(Gl, GlGoldenFrame, ::testing::ValuesIn(GOLDEN_ROWS),
                         [](const auto& info) { return std::string(info.param.mName); });

// One case of states over a background, drawn on both devices: a full-screen background (no edges
// inside) and a quad over all of it.
struct SStateRow {
    const char* mName;
    uint32_t mBits;
    bool mDepth;
    std::function<void(IPlatDevice3D&)> mStates;
    uint32_t mColour;  // of the quad
    float mZ;
};

SFixImage DrawStates(const SStateRow& row, const SPlatDriverProfile& profile) {
    CDisplayRig rig(16, 16, row.mBits, row.mDepth, profile);
    if (!rig.Ok()) return {};
    IPlatDevice3D& d = rig.Device();
    GameStates(d, row.mDepth);
    d.SetTextureStageState(0, TS::ColourOp, PLATTOP_SELECTARG2);
    d.SetTextureStageState(0, TS::AlphaOp, PLATTOP_SELECTARG2);
    d.Clear(PLATCLEAR_TARGET | (row.mDepth ? PLATCLEAR_ZBUFFER : 0), 0xFF000000, 1.0f, 0);
    d.BeginScene();
    Fan(d, {V(-1, -1, 0.5f, 1, 0xFF2060A0), V(17, -1, 0.5f, 1, 0xFF2060A0), V(17, 17, 0.5f, 1, 0xFFE0A060),
            V(-1, 17, 0.5f, 1, 0xFFE0A060)});
    row.mStates(d);
    const uint32_t c = row.mColour;
    Fan(d, {V(-1, -1, row.mZ, 1, c), V(17, -1, row.mZ, 1, c), V(17, 17, row.mZ, 1, c), V(-1, 17, row.mZ, 1, c)});
    d.EndScene();
    return Grab(rig.Back());
}

void AlphaTest(IPlatDevice3D& d, uint32_t func, uint32_t ref) {
    d.SetRenderState(RS::AlphaTestEnable, 1);
    d.SetRenderState(RS::AlphaFunc, func);
    d.SetRenderState(RS::AlphaRef, ref);
}

void Depth(IPlatDevice3D& d, uint32_t func, bool write) {
    d.SetRenderState(RS::ZFunc, func);
    d.SetRenderState(RS::ZWriteEnable, write);
}

void Fog(IPlatDevice3D& d, uint32_t colour) {
    d.SetRenderState(RS::FogEnable, 1);
    d.SetRenderState(RS::FogColour, colour);
}

const SStateRow STATE_ROWS[] = {
    {"opaque_565", 16, false, [](IPlatDevice3D& d) { Blend(d, PLATBLEND_ONE, PLATBLEND_ZERO); }, 0x80FF4010, 0.5f},
    {"alpha_565", 16, false, [](IPlatDevice3D& d) { Blend(d, PLATBLEND_SRCALPHA, PLATBLEND_INVSRCALPHA); }, 0x80FF4010,
     0.5f},
    {"alpha_8888", 32, false, [](IPlatDevice3D& d) { Blend(d, PLATBLEND_SRCALPHA, PLATBLEND_INVSRCALPHA); }, 0x40FF4010,
     0.5f},
    {"additive_565", 16, false, [](IPlatDevice3D& d) { Blend(d, PLATBLEND_SRCALPHA, PLATBLEND_ONE); }, 0xC0806040,
     0.5f},
    {"additive_8888", 32, false, [](IPlatDevice3D& d) { Blend(d, PLATBLEND_SRCALPHA, PLATBLEND_ONE); }, 0x60806040,
     0.5f},
    {"subtractive_565", 16, false, [](IPlatDevice3D& d) { Blend(d, PLATBLEND_ZERO, PLATBLEND_INVSRCCOLOR); },
     0xFF408020, 0.5f},
    {"dest_colour_8888", 32, false, [](IPlatDevice3D& d) { Blend(d, PLATBLEND_DESTCOLOR, PLATBLEND_ZERO); }, 0xFF808080,
     0.5f},
    {"one_one_8888", 32, false, [](IPlatDevice3D& d) { Blend(d, PLATBLEND_ONE, PLATBLEND_ONE); }, 0xFF404040, 0.5f},
    {"fog_on_no_specular_565", 16, false, [](IPlatDevice3D& d) { Fog(d, 0x00FF00FF); }, 0xFF30C060, 0.5f},
    {"fog_on_blended_8888", 32, false,
     [](IPlatDevice3D& d) {
         Fog(d, 0x0000FF00);
         Blend(d, PLATBLEND_SRCALPHA, PLATBLEND_INVSRCALPHA);
     },
     0x80C03060, 0.5f},
    {"alpha_test_greater_passes_565", 16, false, [](IPlatDevice3D& d) { AlphaTest(d, PLATCMP_GREATER, 0x7F); },
     0x80FF4010, 0.5f},
    {"alpha_test_greater_fails_565", 16, false, [](IPlatDevice3D& d) { AlphaTest(d, PLATCMP_GREATER, 0x80); },
     0x80FF4010, 0.5f},
    {"alpha_test_equal_8888", 32, false, [](IPlatDevice3D& d) { AlphaTest(d, PLATCMP_EQUAL, 0x80); }, 0x80FF4010, 0.5f},
    {"alpha_test_less_fails_8888", 32, false, [](IPlatDevice3D& d) { AlphaTest(d, PLATCMP_LESS, 0x80); }, 0x80FF4010,
     0.5f},
    {"alpha_test_never_565", 16, false, [](IPlatDevice3D& d) { AlphaTest(d, PLATCMP_NEVER, 0); }, 0xFFFF4010, 0.5f},
    {"depth_less_nearer_565", 16, true, [](IPlatDevice3D& d) { Depth(d, PLATCMP_LESS, true); }, 0xFFFF4010, 0.25f},
    {"depth_less_farther_565", 16, true, [](IPlatDevice3D& d) { Depth(d, PLATCMP_LESS, true); }, 0xFFFF4010, 0.75f},
    {"depth_less_equal_same_565", 16, true, [](IPlatDevice3D& d) { Depth(d, PLATCMP_LESSEQUAL, true); }, 0xFFFF4010,
     0.5f},
    {"depth_less_same_565", 16, true, [](IPlatDevice3D& d) { Depth(d, PLATCMP_LESS, true); }, 0xFFFF4010, 0.5f},
    {"depth_greater_farther_8888", 32, true, [](IPlatDevice3D& d) { Depth(d, PLATCMP_GREATER, false); }, 0xFFFF4010,
     0.75f},
    {"depth_never_8888", 32, true, [](IPlatDevice3D& d) { Depth(d, PLATCMP_NEVER, false); }, 0xFFFF4010, 0.25f},
    {"depth_off_farther_8888", 32, true, [](IPlatDevice3D& d) { d.SetRenderState(RS::ZEnable, 0); }, 0xFFFF4010, 0.75f},
};

class GlStates : public ::testing::TestWithParam<SStateRow> {};

// No pixel of these pictures lies on an edge, so the two devices agree everywhere to the tolerance.
TEST_P(GlStates, DrawAsTheReferenceDevice) {
    const SStateRow& row = GetParam();
    const SFixImage ref = DrawStates(row, Plat_DefaultDriverProfile());
    const SFixImage gl = DrawStates(row, GlProfile());
    const SDifference d = Compare(gl, ref);
    EXPECT_EQ(d.mBeyond, 0u) << Text(d);
    EXPECT_LE(d.mWorst, 4) << Text(d);
}

INSTANTIATE_TEST_SUITE_P(Gl, GlStates, ::testing::ValuesIn(STATE_ROWS),
                         [](const auto& info) { return std::string(info.param.mName); });

// The benchmark frame's first polygons: thousands of small textured triangles over each other.
TEST(GlDevice, BenchmarkFrameIsTheReferencePictureWithinTheTolerance) {
    const SBenchScene scene = Bench_MakeScene();
    auto draw = [&](const SPlatDriverProfile& profile) {
        CDisplayRig rig(BENCH_WIDTH, BENCH_HEIGHT, 16, true, profile);
        if (!rig.Ok()) return SFixImage{};
        IPlatDevice3D& d = rig.Device();
        GameStates(d, true);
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
        return Grab(rig.Back());
    };
    const SDifference d = Compare(draw(GlProfile()), draw(Plat_DefaultDriverProfile()));
    EXPECT_TRUE(Close(d)) << Text(d);
}

// What the CPU writes into the back buffer between scenes stays under what the next scene draws.
TEST(GlDevice, TheBackBuffersMemoryIsTheStartOfTheNextScene) {
    CDisplayRig rig(8, 8, 16, false, GlProfile());
    ASSERT_TRUE(rig.Ok());
    IPlatDevice3D& d = rig.Device();
    GameStates(d, false);
    d.SetTextureStageState(0, TS::ColourOp, PLATTOP_SELECTARG2);
    ASSERT_EQ(rig.Back().ColourFill(0xFF0000FF, true), PLAT_OK);
    ASSERT_EQ(d.BeginScene(), PLAT_OK);
    Fan(d,
        {V(0, 0, 0, 1, 0xFFFF0000), V(4, 0, 0, 1, 0xFFFF0000), V(4, 8, 0, 1, 0xFFFF0000), V(0, 8, 0, 1, 0xFFFF0000)});
    ASSERT_EQ(d.EndScene(), PLAT_OK);
    SFixImage img = Grab(rig.Back());
    EXPECT_EQ(img.mPixels[0], 0xFF0000u);
    EXPECT_EQ(img.mPixels[7], 0x0000FFu);
    EXPECT_EQ(img.mPixels[7 * 8 + 3], 0xFF0000u);
    EXPECT_EQ(img.mPixels[7 * 8 + 4], 0x0000FFu);
}

// The back buffer filled by the CPU in the middle of a scene, after a fan was queued: at the end of the
// scene the fan lies over the fill and the fill shows elsewhere, on both devices.
TEST(GlDevice, AFillInTheMiddleOfASceneLiesUnderItsQueuedFans) {
    for (bool gl : {false, true}) {
        SCOPED_TRACE(gl ? "OpenGL" : "reference");
        CDisplayRig rig(8, 8, 16, false, gl ? GlProfile() : Plat_DefaultDriverProfile());
        ASSERT_TRUE(rig.Ok());
        IPlatDevice3D& d = rig.Device();
        GameStates(d, false);
        d.SetTextureStageState(0, TS::ColourOp, PLATTOP_SELECTARG2);
        ASSERT_EQ(rig.Back().ColourFill(0xFF000000, true), PLAT_OK);
        ASSERT_EQ(d.BeginScene(), PLAT_OK);
        Fan(d, {V(0, 0, 0, 1, 0xFFFF0000), V(4, 0, 0, 1, 0xFFFF0000), V(4, 8, 0, 1, 0xFFFF0000),
                V(0, 8, 0, 1, 0xFFFF0000)});
        ASSERT_EQ(rig.Back().ColourFill(0xFF00FF00, true), PLAT_OK);
        ASSERT_EQ(d.EndScene(), PLAT_OK);
        SFixImage img = Grab(rig.Back());
        EXPECT_EQ(img.mPixels[0], 0xFF0000u);
        EXPECT_EQ(img.mPixels[7], 0x00FF00u);
        EXPECT_EQ(img.mPixels[7 * 8 + 4], 0x00FF00u);
    }
}

// A texture written again between two scenes is drawn with its new texels.
TEST(GlDevice, ATextureChangedBetweenDrawsIsSentAgain) {
    CDisplayRig rig(8, 8, 32, false, GlProfile());
    ASSERT_TRUE(rig.Ok());
    IPlatDevice3D& d = rig.Device();
    GameStates(d, false);
    Point(d);
    d.SetTextureStageState(0, TS::ColourOp, PLATTOP_SELECTARG1);
    const uint32_t red = 0xFFFF0000, green = 0xFF00FF00;
    auto tex = rig.MakeTexture(1, 1, Plat_FormatARGB8888(), &red);
    ASSERT_EQ(d.SetTexture(0, tex.get()), PLAT_OK);
    ASSERT_EQ(d.BeginScene(), PLAT_OK);
    Fan(d, {V(0, 0, 0, 1, ~0u), V(4, 0, 0, 1, ~0u), V(4, 8, 0, 1, ~0u), V(0, 8, 0, 1, ~0u)});
    SPlatLock lock;
    ASSERT_EQ(tex->Lock(lock, false, true), PLAT_OK);
    std::memcpy(lock.mpPixels, &green, 4);
    tex->Unlock();
    Fan(d, {V(4, 0, 0, 1, ~0u), V(8, 0, 0, 1, ~0u), V(8, 8, 0, 1, ~0u), V(4, 8, 0, 1, ~0u)});
    ASSERT_EQ(d.EndScene(), PLAT_OK);
    d.SetTexture(0, nullptr);
    SFixImage img = Grab(rig.Back());
    EXPECT_EQ(img.mPixels[0], 0xFF0000u);
    EXPECT_EQ(img.mPixels[7], 0x00FF00u);
}

TEST(GlDevice, TheHalDevicesAreListedWhenAContextCanBeMade) {
    SPlatDriverProfile p;
    ASSERT_TRUE(Plat_GlDriverProfile(p));
    ASSERT_EQ(p.mDevices3D.size(), 3u);
    EXPECT_EQ(p.mDevices3D[0].mKind, EPlatDevice3DKind::Rgb);
    EXPECT_EQ(p.mDevices3D[1].mKind, EPlatDevice3DKind::Hal);
    EXPECT_EQ(p.mDevices3D[2].mKind, EPlatDevice3DKind::TnLHal);
    EXPECT_TRUE(p.mHalOnGl);
    for (EPlatDevice3DKind kind : {EPlatDevice3DKind::Hal, EPlatDevice3DKind::TnLHal}) {
        CDisplayRig rig(16, 16, 32, true, p, kind);
        ASSERT_TRUE(rig.Ok());
        SPlatDeviceCaps caps;
        EXPECT_EQ(rig.Device().GetCaps(caps), PLAT_OK);
        EXPECT_EQ(caps.mKind, kind);
        std::vector<SPlatPixelFormat> formats;
        EXPECT_EQ(rig.Device().EnumTextureFormats(formats), PLAT_OK);
        EXPECT_EQ(formats, Plat_DefaultDriverProfile().mTextureFormats);
    }
}

// No context can be made while one lives; the refusal and the profile end with it.
struct SNoContexts {
    SNoContexts() { PlatGl_RefuseContexts(true); }
    ~SNoContexts() {
        PlatGl_RefuseContexts(false);
        Plat_SetDriverProfile(Plat_DefaultDriverProfile());
    }
};

TEST(GlDevice, WithoutAContextOnlyTheRgbDeviceIsListed) {
    {
        SNoContexts none;
        SPlatDriverProfile p;
        EXPECT_FALSE(Plat_GlDriverProfile(p));
        ASSERT_EQ(p.mDevices3D.size(), 1u);
        EXPECT_EQ(p.mDevices3D[0].mKind, EPlatDevice3DKind::Rgb);
        // A profile that still names the HAL device cannot make it: the display answers that it has none.
        SPlatDriverProfile gl = Plat_DefaultDriverProfile();
        gl.mHalOnGl = true;
        Plat_SetDriverProfile(gl);
        std::unique_ptr<IPlatDisplay> display;
        ASSERT_EQ(Plat_CreateDisplay(SPlatGuid{}, display), PLAT_OK);
        ASSERT_EQ(display->SetCooperativeLevel(0, PLATCOOP_FULLSCREEN | PLATCOOP_EXCLUSIVE), PLAT_OK);
        ASSERT_EQ(display->SetDisplayMode(640, 480, 16, 0), PLAT_OK);
        std::unique_ptr<IPlatSurface> primary;
        IPlatSurface* pBack = nullptr;
        ASSERT_EQ(display->CreateFlippingPrimary(primary), PLAT_OK);
        ASSERT_EQ(primary->GetBackBuffer(pBack), PLAT_OK);
        std::unique_ptr<IPlatDevice3D> device;
        EXPECT_EQ(display->CreateDevice3D(EPlatDevice3DKind::Hal, pBack, device), PLATERR_INVALID_DEVICE);
        EXPECT_EQ(device, nullptr);
        EXPECT_EQ(display->CreateDevice3D(EPlatDevice3DKind::Rgb, pBack, device), PLAT_OK);
        EXPECT_NE(device, nullptr);
    }
    SPlatDriverProfile p;
    EXPECT_TRUE(Plat_GlDriverProfile(p));
}

// A machine without libEGL: the library is found missing before libepoxy would open it (which ends the
// process), and only the RGB device is listed; with the library back the HAL devices return.
struct SNoEglLibrary {
    SNoEglLibrary() {
        PlatGl_LoseContext();
        PlatGl_SetEglLibrary("libvantor-no-such-egl.so.1");
    }
    ~SNoEglLibrary() {
        PlatGl_SetEglLibrary(nullptr);
        Plat_SetDriverProfile(Plat_DefaultDriverProfile());
    }
};

TEST(GlDevice, WithoutTheEglLibraryOnlyTheRgbDeviceIsListed) {
    {
        SNoEglLibrary none;
        SPlatDriverProfile p;
        EXPECT_FALSE(Plat_GlDriverProfile(p));
        ASSERT_EQ(p.mDevices3D.size(), 1u);
        EXPECT_EQ(p.mDevices3D[0].mKind, EPlatDevice3DKind::Rgb);
        EXPECT_FALSE(p.mHalOnGl);
        CPlatGlScope scope;
        EXPECT_FALSE(scope.Ok());
        EXPECT_STREQ(PlatGl_Renderer(), "");
    }
    SPlatDriverProfile p;
    EXPECT_TRUE(Plat_GlDriverProfile(p));
}

// Lost surfaces stop the device as they stop the reference device; restored, it draws again.
TEST(GlDevice, LostSurfacesAnswerSurfaceLostUntilRestored) {
    CDisplayRig rig(8, 8, 16, true, GlProfile());
    ASSERT_TRUE(rig.Ok());
    IPlatDevice3D& d = rig.Device();
    Plat_LoseAllSurfaces();
    EXPECT_EQ(d.BeginScene(), PLATERR_SURFACELOST);
    EXPECT_EQ(d.Clear(PLATCLEAR_TARGET, 0, 1.0f, 0), PLATERR_SURFACELOST);
    ASSERT_EQ(rig.Primary().Restore(), PLAT_OK);
    ASSERT_EQ(rig.Depth()->Restore(), PLAT_OK);
    EXPECT_EQ(d.Clear(PLATCLEAR_TARGET | PLATCLEAR_ZBUFFER, 0xFF00FF00, 1.0f, 0), PLAT_OK);
    EXPECT_EQ(Grab(rig.Back()).mPixels[63], 0x00FF00u);
}

// A lost context is a lost surface to the game; the device made after it draws again.
TEST(GlDevice, ALostContextAnswersSurfaceLost) {
    const SPlatDriverProfile p = GlProfile();
    {
        CDisplayRig rig(8, 8, 16, false, p);
        ASSERT_TRUE(rig.Ok());
        IPlatDevice3D& d = rig.Device();
        ASSERT_EQ(d.BeginScene(), PLAT_OK);
        PlatGl_LoseContext();
        EXPECT_EQ(d.DrawPrimitive(EPlatPrimitive::TriangleFan, nullptr, 0, 0), PLATERR_SURFACELOST);
        EXPECT_EQ(d.Clear(PLATCLEAR_TARGET, 0, 1.0f, 0), PLATERR_SURFACELOST);
        EXPECT_EQ(d.EndScene(), PLAT_OK);
        EXPECT_EQ(d.BeginScene(), PLATERR_SURFACELOST);
    }
    CDisplayRig rig(8, 8, 16, false, p);
    ASSERT_TRUE(rig.Ok());
    IPlatDevice3D& d = rig.Device();
    EXPECT_EQ(d.Clear(PLATCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0), PLAT_OK);
    EXPECT_EQ(Grab(rig.Back()).mPixels[0], 0xFFFFFFu);
}
}  // namespace
namespace {
// A fan whose far corners lie off the screen with a perspective of eight to one: the whole triangle on
// the screen is drawn (the clipper once moved the corners off the screen's plane and lost most of it).
TEST(GlDevice, AFanReachingFarOffTheScreenIsDrawnWhole) {
    auto draw = [](const SPlatDriverProfile& p) {
        CDisplayRig rig(640, 480, 16, true, p);
        if (!rig.Ok()) return SFixImage{};
        IPlatDevice3D& d = rig.Device();
        GameStates(d, true);
        d.SetTextureStageState(0, TS::ColourOp, PLATTOP_SELECTARG2);
        d.SetRenderState(RS::CullMode, PLATCULL_CCW);
        d.Clear(PLATCLEAR_TARGET | PLATCLEAR_ZBUFFER, 0, 1.0f, 0);
        d.BeginScene();
        Fan(d, {V(817.799f, 159.158f, 0.272573f, 0.125401f, 0xFF9E9E9E),
                V(-201.8f, 161.278f, 0.26625f, 0.128365f, 0xFF9E9E9E),
                V(879.127f, -125.657f, 0.242479f, 0.140885f, 0xFF9E9E9E)});
        Fan(d, {V(817.799f, 159.158f, 0.272573f, 0.125401f, 0xFF5060A0), V(-12025.5f, 12863.9f, 0, 27.6f, 0xFF5060A0),
                V(-110261, 12936.2f, 0, 27.6f, 0xFF5060A0), V(-201.8f, 161.278f, 0.26625f, 0.128365f, 0xFF5060A0)});
        d.EndScene();
        return Grab(rig.Back());
    };
    const SDifference d = Compare(draw(GlProfile()), draw(Plat_DefaultDriverProfile()));
    EXPECT_TRUE(Close(d)) << Text(d);
}
}  // namespace

#include <epoxy/egl.h>
#include <epoxy/gl.h>

namespace {
// Another OpenGL user on the thread (SDL's renderer in the window) keeps its context: the device makes
// its own current only while it works and gives the other back, so that neither draws into the other.
TEST(GlDevice, AnotherContextCurrentBeforeIsCurrentAfter) {
    CDisplayRig rig(8, 8, 16, false, GlProfile());
    ASSERT_TRUE(rig.Ok());
    EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    ASSERT_NE(display, EGL_NO_DISPLAY);
    ASSERT_TRUE(eglBindAPI(EGL_OPENGL_API));
    EGLContext other = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, nullptr);
    ASSERT_NE(other, EGL_NO_CONTEXT);
    ASSERT_TRUE(eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, other));
    IPlatDevice3D& d = rig.Device();
    GameStates(d, false);
    d.SetTextureStageState(0, TS::ColourOp, PLATTOP_SELECTARG2);
    EXPECT_EQ(d.Clear(PLATCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), PLAT_OK);
    EXPECT_EQ(eglGetCurrentContext(), other);
    ASSERT_EQ(d.BeginScene(), PLAT_OK);
    Fan(d,
        {V(0, 0, 0, 1, 0xFFFF0000), V(8, 0, 0, 1, 0xFFFF0000), V(8, 8, 0, 1, 0xFFFF0000), V(0, 8, 0, 1, 0xFFFF0000)});
    EXPECT_EQ(eglGetCurrentContext(), other);
    ASSERT_EQ(d.EndScene(), PLAT_OK);
    EXPECT_EQ(eglGetCurrentContext(), other);
    EXPECT_EQ(Grab(rig.Back()).mPixels[9], 0xFF0000u);
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, other);
}
}  // namespace
