// The OpenGL device's batching and its picture kept on the GPU: fans of different textures and blends
// drawn in a few calls with the submission's picture wherever their order shows, and the back buffer's
// and the primary's memory up to date whenever someone locks them, across flips and partial clears.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_scene.h"
#include "platform/device3d.h"
#include "platform/display.h"
#include "platform/plat_device_gl_internal.h"
#include "tests/fixtures/bmp_image.h"
#include "tests/fixtures/display_rig.h"
#include "tests/platform/device3d_golden_rows.h"

namespace {
using namespace DeviceGolden;

SPlatDriverProfile GlProfile() {
    SPlatDriverProfile p;
    EXPECT_TRUE(Plat_GlDriverProfile(p)) << "no OpenGL context (EGL surfaceless, Mesa)";
    return p;
}

enum class EKind { Opaque, Alpha, Additive };

// One fan over the whole 8 x 8 target.
struct SFanRow {
    EKind mKind;
    uint32_t mColour;
    float mZ;
};

void States(IPlatDevice3D& d, EKind kind) {
    if (kind == EKind::Opaque)
        Blend(d, PLATBLEND_ONE, PLATBLEND_ZERO);
    else
        Blend(d, PLATBLEND_SRCALPHA, kind == EKind::Alpha ? PLATBLEND_INVSRCALPHA : PLATBLEND_ONE);
    d.SetRenderState(RS::ZWriteEnable, kind == EKind::Opaque);
}

void Whole(IPlatDevice3D& d, uint32_t colour, float z) {
    Fan(d, {V(0, 0, z, 1, colour), V(8, 0, z, 1, colour), V(8, 8, z, 1, colour), V(0, 8, z, 1, colour)});
}

// The game's states, the fans' colour and alpha their diffuse ones alone.
void DiffuseStates(IPlatDevice3D& d) {
    GameStates(d, true);
    d.SetTextureStageState(0, TS::ColourOp, PLATTOP_SELECTARG2);
    d.SetTextureStageState(0, TS::AlphaOp, PLATTOP_SELECTARG2);
}

// The 8 x 8 picture is rgb at both corners and the middle: exactly, or each channel within tolerance.
void ExpectEvenly(IPlatSurface& back, uint32_t rgb, int tolerance = 0) {
    const SFixImage img = Grab(back);
    ASSERT_EQ(img.mPixels.size(), 64u);
    for (uint32_t p : {0u, 27u, 63u}) {
        if (tolerance == 0) {
            EXPECT_EQ(img.mPixels[p], rgb) << "pixel " << p;
            continue;
        }
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(static_cast<int>(img.mPixels[p] >> shift & 0xFF), static_cast<int>(rgb >> shift & 0xFF),
                        tolerance)
                << "pixel " << p << " channel at bit " << shift;
    }
}

struct SOrderRow {
    const char* mName;
    std::vector<SFanRow> mFans;
    uint32_t mExpected;  // 0xRRGGBB of every pixel
};

// Depth test less-or-equal over black at depth 1; the opaque fans write depth, the blended ones do not.
const SOrderRow ORDER_ROWS[] = {
    // The opaque fan behind passes the depth the blended one did not write, and covers it.
    {"blended_then_opaque_behind", {{EKind::Alpha, 0x80FF0000, 0.3f}, {EKind::Opaque, 0xFF00FF00, 0.7f}}, 0x00FF00},
    {"blended_then_opaque_in_front", {{EKind::Alpha, 0x80FF0000, 0.7f}, {EKind::Opaque, 0xFF00FF00, 0.3f}}, 0x00FF00},
    // Half the red over the green.
    {"opaque_then_blended_in_front", {{EKind::Opaque, 0xFF00FF00, 0.5f}, {EKind::Alpha, 0x80FF0000, 0.3f}}, 0x807F00},
    {"opaque_then_blended_behind", {{EKind::Opaque, 0xFF00FF00, 0.3f}, {EKind::Alpha, 0x80FF0000, 0.7f}}, 0x00FF00},
    // The red adds to the blue; the green behind the blue is hidden.
    {"additive_between_opaque",
     {{EKind::Opaque, 0xFF0000FF, 0.5f}, {EKind::Additive, 0xFFFF0000, 0.4f}, {EKind::Opaque, 0xFF00FF00, 0.6f}},
     0xFF00FF},
    // An opaque fan at the depth of an earlier one is drawn over it (less-or-equal passes).
    {"equal_depths_later_wins", {{EKind::Opaque, 0xFF0000FF, 0.5f}, {EKind::Opaque, 0xFF00FF00, 0.5f}}, 0x00FF00},
    // A blended fan between an opaque one and the opaque fan that covers it leaves no trace.
    {"blended_covered_by_a_later_opaque",
     {{EKind::Opaque, 0xFF0000FF, 0.5f}, {EKind::Alpha, 0x80FF0000, 0.4f}, {EKind::Opaque, 0xFF00FF00, 0.4f}},
     0x00FF00},
};

class GlOrder : public ::testing::TestWithParam<SOrderRow> {};

TEST_P(GlOrder, IsTheSubmissionsPicture) {
    const SOrderRow& row = GetParam();
    for (bool gl : {false, true}) {
        SCOPED_TRACE(gl ? "OpenGL" : "reference");
        CDisplayRig rig(8, 8, 32, true, gl ? GlProfile() : Plat_DefaultDriverProfile());
        ASSERT_TRUE(rig.Ok());
        IPlatDevice3D& d = rig.Device();
        DiffuseStates(d);
        ASSERT_EQ(d.Clear(PLATCLEAR_TARGET | PLATCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), PLAT_OK);
        ASSERT_EQ(d.BeginScene(), PLAT_OK);
        for (const SFanRow& f : row.mFans) {
            States(d, f.mKind);
            Whole(d, f.mColour, f.mZ);
        }
        ASSERT_EQ(d.EndScene(), PLAT_OK);
        ExpectEvenly(rig.Back(), row.mExpected, 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Gl, GlOrder, ::testing::ValuesIn(ORDER_ROWS),
                         [](const auto& info) { return std::string(info.param.mName); });

// A run whose opaque fan covers an earlier blended one, drawn again after a clear in the same scene
// and in the next scene: the blended fans between them leave the blend stage on their factors, and
// each run's picture is still the submission's.
TEST(GlBatch, OrderedRunsAfterBlendedFansAreTheSubmissionsPicture) {
    CDisplayRig rig(8, 8, 32, true, GlProfile());
    ASSERT_TRUE(rig.Ok());
    IPlatDevice3D& d = rig.Device();
    DiffuseStates(d);
    const auto run = [&] {
        ASSERT_EQ(d.Clear(PLATCLEAR_TARGET | PLATCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), PLAT_OK);
        States(d, EKind::Alpha);
        Whole(d, 0x80FF0000, 0.3f);
        States(d, EKind::Opaque);
        Whole(d, 0xFF00FF00, 0.7f);
    };
    for (int scene = 0; scene < 2; ++scene) {
        SCOPED_TRACE(scene);
        ASSERT_EQ(d.BeginScene(), PLAT_OK);
        run();
        run();
        ASSERT_EQ(d.EndScene(), PLAT_OK);
        ExpectEvenly(rig.Back(), 0x00FF00u);
    }
}

// Places in a scene past 16 bits: a blended fan at place 65,601 under a later opaque one at 65,602 that
// covers it, the places between taken by fans off the target. The order target must hold both places
// whole, or the later fan's would wrap below the earlier one's and the blended fan would show.
TEST(GlBatch, FansPastSixteenBitsOfPlacesKeepTheSubmissionsPicture) {
    CDisplayRig rig(8, 8, 32, true, GlProfile());
    ASSERT_TRUE(rig.Ok());
    IPlatDevice3D& d = rig.Device();
    DiffuseStates(d);
    ASSERT_EQ(d.Clear(PLATCLEAR_TARGET | PLATCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), PLAT_OK);
    ASSERT_EQ(d.BeginScene(), PLAT_OK);
    States(d, EKind::Opaque);
    const SPlatTLVertex off[3] = {V(20, 20, 0.5f, 1, 0xFFFFFFFF), V(30, 20, 0.5f, 1, 0xFFFFFFFF),
                                  V(30, 30, 0.5f, 1, 0xFFFFFFFF)};
    for (uint32_t i = 0; i < 65600; ++i)
        ASSERT_EQ(d.DrawPrimitive(EPlatPrimitive::TriangleFan, off, 3, 0), PLAT_OK);
    States(d, EKind::Alpha);
    Whole(d, 0x80FF0000, 0.3f);
    States(d, EKind::Opaque);
    Whole(d, 0xFF00FF00, 0.7f);
    ASSERT_EQ(d.EndScene(), PLAT_OK);
    ExpectEvenly(rig.Back(), 0x00FF00u);
}

// Runs far longer than the pieces the GL device sends them in: 5,000 opaque fans at one depth, the last
// green, under 5,000 blended ones, the last half blue over the red of the others. Only the submission's
// order gives that picture, on both devices.
TEST(GlBatch, LongRunsKeepTheirOrderAcrossTheirPieces) {
    for (bool gl : {false, true}) {
        SCOPED_TRACE(gl ? "OpenGL" : "reference");
        CDisplayRig rig(8, 8, 32, true, gl ? GlProfile() : Plat_DefaultDriverProfile());
        ASSERT_TRUE(rig.Ok());
        IPlatDevice3D& d = rig.Device();
        DiffuseStates(d);
        ASSERT_EQ(d.Clear(PLATCLEAR_TARGET | PLATCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), PLAT_OK);
        ASSERT_EQ(d.BeginScene(), PLAT_OK);
        constexpr int FANS = 5000;
        States(d, EKind::Opaque);
        for (int i = 0; i < FANS; ++i)
            Whole(d, i + 1 == FANS ? 0xFF00FF00 : 0xFFFF0000, 0.5f);
        States(d, EKind::Alpha);
        for (int i = 0; i < FANS; ++i)
            Whole(d, i + 1 == FANS ? 0x800000FF : 0x80FF0000, 0.3f);
        ASSERT_EQ(d.EndScene(), PLAT_OK);
        ExpectEvenly(rig.Back(), 0x7F0080u, 2);
    }
}

// The benchmark frame's fans (four textures, opaque, alpha and additive blends, in random order): a
// draw for the fans that write depth and one for the others.
TEST(GlBatch, InterleavedTexturesAndBlendsAreDrawnInAFewCalls) {
    const SBenchScene scene = Bench_MakeScene();
    CDisplayRig rig(BENCH_WIDTH, BENCH_HEIGHT, 16, true, GlProfile());
    ASSERT_TRUE(rig.Ok());
    IPlatDevice3D& d = rig.Device();
    GameStates(d, true);
    std::vector<std::unique_ptr<IPlatSurface>> textures;
    for (const auto& texels : scene.mTextures)
        textures.push_back(rig.MakeTexture(BENCH_TEXTURE_SIZE, BENCH_TEXTURE_SIZE, Plat_FormatARGB4444(), texels.data()));
    const uint32_t before = PlatGl_DrawCalls();
    d.Clear(PLATCLEAR_TARGET | PLATCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(d.BeginScene(), PLAT_OK);
    for (const SBenchPoly& p : scene.mPolys) {
        d.SetTexture(0, textures[p.mTexture].get());
        States(d, p.mBlend == EBenchBlend::Opaque  ? EKind::Opaque
                  : p.mBlend == EBenchBlend::Alpha ? EKind::Alpha
                                                   : EKind::Additive);
        d.DrawPrimitive(EPlatPrimitive::TriangleFan, p.mVertices, p.mCount, 0);
    }
    ASSERT_EQ(d.EndScene(), PLAT_OK);
    EXPECT_LE(PlatGl_DrawCalls() - before, 4u);
}

// Two frames through the flip chain: each lock sees the picture of the surface it locks, the drawn
// one travelling to the primary at the flip and the back buffer getting the primary's old memory.
TEST(GlBatch, LocksSeeTheDrawnPicturesAcrossFlips) {
    CDisplayRig rig(8, 8, 16, false, GlProfile());
    ASSERT_TRUE(rig.Ok());
    IPlatDevice3D& d = rig.Device();
    GameStates(d, false);
    d.SetTextureStageState(0, TS::ColourOp, PLATTOP_SELECTARG2);
    const auto left = [&](uint32_t c) { Fan(d, {V(0, 0, 0, 1, c), V(4, 0, 0, 1, c), V(4, 8, 0, 1, c), V(0, 8, 0, 1, c)}); };
    const auto right = [&](uint32_t c) { Fan(d, {V(4, 0, 0, 1, c), V(8, 0, 0, 1, c), V(8, 8, 0, 1, c), V(4, 8, 0, 1, c)}); };
    // Frame 1: green, red on the left.
    ASSERT_EQ(d.Clear(PLATCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), PLAT_OK);
    ASSERT_EQ(d.BeginScene(), PLAT_OK);
    left(0xFFFF0000);
    ASSERT_EQ(d.EndScene(), PLAT_OK);
    SFixImage img = Grab(rig.Back());
    EXPECT_EQ(img.mPixels[0], 0xFF0000u);
    EXPECT_EQ(img.mPixels[7], 0x00FF00u);
    ASSERT_EQ(rig.Primary().Flip(true), PLAT_OK);
    img = Grab(rig.Primary());
    EXPECT_EQ(img.mPixels[8], 0xFF0000u);
    EXPECT_EQ(img.mPixels[15], 0x00FF00u);
    // Frame 2 without a clear: over the primary's old memory (black), blue on the right.
    ASSERT_EQ(d.BeginScene(), PLAT_OK);
    right(0xFF0000FF);
    ASSERT_EQ(d.EndScene(), PLAT_OK);
    ASSERT_EQ(rig.Primary().Flip(true), PLAT_OK);
    img = Grab(rig.Primary());
    EXPECT_EQ(img.mPixels[0], 0x000000u);
    EXPECT_EQ(img.mPixels[7], 0x0000FFu);
    // Frame 3 without a clear starts from frame 1, which came back with the flip.
    ASSERT_EQ(d.BeginScene(), PLAT_OK);
    right(0xFFFFFFFF);
    ASSERT_EQ(d.EndScene(), PLAT_OK);
    img = Grab(rig.Back());
    EXPECT_EQ(img.mPixels[0], 0xFF0000u);
    EXPECT_EQ(img.mPixels[7], 0xFFFFFFu);
    img = Grab(rig.Primary());
    EXPECT_EQ(img.mPixels[7], 0x0000FFu);
}

// What the back buffer held (written by the CPU, or drawn by the last scene) stays where a scene
// neither clears nor draws.
TEST(GlBatch, ASceneWithoutAFullClearKeepsWhatTheBackBufferHeld) {
    CDisplayRig rig(8, 8, 32, true, GlProfile());
    ASSERT_TRUE(rig.Ok());
    IPlatDevice3D& d = rig.Device();
    GameStates(d, true);
    d.SetTextureStageState(0, TS::ColourOp, PLATTOP_SELECTARG2);
    SPlatLock lock;
    ASSERT_EQ(rig.Back().Lock(lock, false, true), PLAT_OK);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            reinterpret_cast<uint32_t*>(lock.mpPixels + y * lock.mPitch)[x] = (x * 30) << 16 | (y * 30) << 8 | 0x40;
    ASSERT_EQ(rig.Back().Unlock(), PLAT_OK);
    // Scene 1: the clear covers the right half only (its viewport), a fan the top left corner.
    ASSERT_EQ(d.SetViewport({4, 0, 4, 8, 0.0f, 1.0f}), PLAT_OK);
    ASSERT_EQ(d.Clear(PLATCLEAR_TARGET | PLATCLEAR_ZBUFFER, 0xFF101010, 1.0f, 0), PLAT_OK);
    ASSERT_EQ(d.SetViewport({0, 0, 8, 8, 0.0f, 1.0f}), PLAT_OK);
    ASSERT_EQ(d.BeginScene(), PLAT_OK);
    // The depth buffer is still all zeros outside the cleared half: depth 0 passes less-or-equal.
    Fan(d, {V(0, 0, 0, 1, 0xFFFFFFFF), V(2, 0, 0, 1, 0xFFFFFFFF), V(2, 2, 0, 1, 0xFFFFFFFF), V(0, 2, 0, 1, 0xFFFFFFFF)});
    ASSERT_EQ(d.EndScene(), PLAT_OK);
    SFixImage img = Grab(rig.Back());
    EXPECT_EQ(img.mPixels[0], 0xFFFFFFu);
    EXPECT_EQ(img.mPixels[3 * 8 + 2], uint32_t{60 << 16 | 90 << 8 | 0x40});
    EXPECT_EQ(img.mPixels[7 * 8 + 3], uint32_t{90 << 16 | 210 << 8 | 0x40});
    EXPECT_EQ(img.mPixels[4], 0x101010u);
    // Scene 2 draws one fan at the bottom right: the rest is scene 1's picture.
    ASSERT_EQ(d.BeginScene(), PLAT_OK);
    Fan(d, {V(6, 6, 0, 1, 0xFF0000FF), V(8, 6, 0, 1, 0xFF0000FF), V(8, 8, 0, 1, 0xFF0000FF), V(6, 8, 0, 1, 0xFF0000FF)});
    ASSERT_EQ(d.EndScene(), PLAT_OK);
    img = Grab(rig.Back());
    EXPECT_EQ(img.mPixels[0], 0xFFFFFFu);
    EXPECT_EQ(img.mPixels[3 * 8 + 2], uint32_t{60 << 16 | 90 << 8 | 0x40});
    EXPECT_EQ(img.mPixels[4], 0x101010u);
    EXPECT_EQ(img.mPixels[63], 0x0000FFu);
}

// A blit from the back buffer copies the picture the last scene drew.
TEST(GlBatch, ABlitFromTheBackBufferCopiesTheDrawnPicture) {
    CDisplayRig rig(8, 8, 16, false, GlProfile());
    ASSERT_TRUE(rig.Ok());
    IPlatDevice3D& d = rig.Device();
    GameStates(d, false);
    d.SetTextureStageState(0, TS::ColourOp, PLATTOP_SELECTARG2);
    ASSERT_EQ(d.Clear(PLATCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), PLAT_OK);
    ASSERT_EQ(d.BeginScene(), PLAT_OK);
    Fan(d, {V(0, 0, 0, 1, 0xFFFF0000), V(4, 0, 0, 1, 0xFFFF0000), V(4, 8, 0, 1, 0xFFFF0000), V(0, 8, 0, 1, 0xFFFF0000)});
    ASSERT_EQ(d.EndScene(), PLAT_OK);
    std::unique_ptr<IPlatSurface> copy;
    ASSERT_EQ(rig.Display().CreateSurface(EPlatSurfaceKind::Offscreen, 8, 8, rig.Back().Format(), copy), PLAT_OK);
    ASSERT_EQ(copy->Blt(&rig.Back(), true), PLAT_OK);
    const SFixImage img = Grab(*copy);
    EXPECT_EQ(img.mPixels[0], 0xFF0000u);
    EXPECT_EQ(img.mPixels[7], 0x0000FFu);
}
}  // namespace

namespace {
// Two devices of different sizes on the shared context, drawing in turn: each draws its own picture
// at its own scale.
TEST(GlBatch, DevicesSharingTheContextDrawAtTheirOwnSizes) {
    CDisplayRig small(8, 8, 16, false, GlProfile());
    ASSERT_TRUE(small.Ok());
    CDisplayRig large(32, 32, 16, false, GlProfile());
    ASSERT_TRUE(large.Ok());
    for (CDisplayRig* pRig : {&large, &small}) {
        IPlatDevice3D& d = pRig->Device();
        GameStates(d, false);
        d.SetTextureStageState(0, TS::ColourOp, PLATTOP_SELECTARG2);
        ASSERT_EQ(d.Clear(PLATCLEAR_TARGET, 0xFF000000, 1.0f, 0), PLAT_OK);
        ASSERT_EQ(d.BeginScene(), PLAT_OK);
        Fan(d, {V(0, 0, 0, 1, 0xFFFF0000), V(4, 0, 0, 1, 0xFFFF0000), V(4, 4, 0, 1, 0xFFFF0000),
                V(0, 4, 0, 1, 0xFFFF0000)});
        ASSERT_EQ(d.EndScene(), PLAT_OK);
    }
    for (CDisplayRig* pRig : {&small, &large}) {
        const SFixImage img = Grab(pRig->Back());
        const uint32_t w = img.mWidth;
        EXPECT_EQ(img.mPixels[3 * w + 3], 0xFF0000u) << w;
        EXPECT_EQ(img.mPixels[3 * w + 4], 0x000000u) << w;
        EXPECT_EQ(img.mPixels[4 * w + 3], 0x000000u) << w;
    }
}
}  // namespace
