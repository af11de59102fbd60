// The golden picture of the quads: a textured opaque quad, a semi-transparent and an additive untextured
// one over it, through the frame set-up and the back end onto the reference device; quads laid by angles
// seen under the start-up culling.
#include "tests/effects/effect_golden_rig.h"

namespace {
class BitGoldenTest : public CEffectGoldenTest {
protected:
    static CQuadBit* Quad(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t z) {
        CQuadBit* p = new CQuadBit;
        p->SetCorners(CVector(x0 * U, y0 * U, z * U), CVector(x1 * U, y0 * U, z * U), CVector(x0 * U, y1 * U, z * U),
                      CVector(x1 * U, y1 * U, z * U));
        return p;
    }

    // The quads drawn, every eighth pixel of every eighth row: an 80 x 60 picture.
    SGoldenImage DrawQuads() {
        STextureEntry& entry = Checker();
        CQuadBit* pTextured = Quad(-150, -100, 50, 100, 600);
        pTextured->SetTexturePointer(&entry);
        CQuadBit* pTinted = Quad(-20, -60, 140, 60, 500);
        pTinted->SetRGB(200, 40, 40);
        pTinted->SetSemiTransparent();
        CQuadBit* pGlow = Quad(-100, 20, 120, 120, 400);
        pGlow->SetRGB(40, 160, 40);
        pGlow->SetAdditive();
        return Shoot();
    }
};

TEST_F(BitGoldenTest, QuadsOnTheReferenceDevice) {
    const SGoldenImage image = DrawQuads();
    EXPECT_EQ(Golden_Compare("bit_quads_ref.bmp", image), "");
    // Left and right of every quad the clear colour shows.
    ExpectClearAt(image, 0x202040, {{10, 30}, {70, 30}});
    // The checker's top-left square (u and v below 0.25: world (-130, -80)) is blue and the next one
    // along (u 0.375: x -75) yellow; the grey vertex colour scales them, so a channel of 0 stays 0.
    const uint32_t blue = Golden_Pixel(image, 31, 21), yellow = Golden_Pixel(image, 35, 21);
    EXPECT_EQ(blue & 0xFFFF00u, 0u);
    EXPECT_GT(blue & 0xFFu, 0u);
    EXPECT_EQ(yellow & 0xFFu, 0u);
    EXPECT_GT(yellow >> 16 & 0xFFu, 0u);
    EXPECT_GT(yellow >> 8 & 0xFFu, 0u);
    // Over the background alone (right of the checker): the semi-transparent quad is mostly red, and the
    // additive one below it adds green to the background in every channel's place.
    const uint32_t tint = Golden_Pixel(image, 48, 26), glow = Golden_Pixel(image, 48, 46);
    const uint32_t back = Golden_As565(0x202040);
    EXPECT_GT(tint >> 16 & 0xFF, tint >> 8 & 0xFF);
    EXPECT_GT(tint >> 16 & 0xFF, tint & 0xFF);
    for (int32_t shift = 0; shift < 24; shift += 8)
        EXPECT_GE(glow >> shift & 0xFF, back >> shift & 0xFF) << shift;
    EXPECT_GT(glow >> 8 & 0xFF, glow >> 16 & 0xFF);
    EXPECT_GT(glow >> 8 & 0xFF, glow & 0xFF);
}

// Quads laid by angles, standing before the view (pitched a quarter turn) and rolled an eighth of a turn,
// are seen under the culling the back end starts with, each flat in one colour of its own.
TEST_F(BitGoldenTest, QuadsLaidByAnglesShowUnderTheStartUpCulling) {
    CQuadBit* pStanding = new CQuadBit;
    pStanding->SetFromAngles(CVector(-60 * U, 0, 500 * U), CSVector(1024, 0, 0), 40, 40);
    pStanding->SetRGB(100, 50, 25);
    CQuadBit* pRolled = new CQuadBit;
    pRolled->SetFromAnglesAndRoll(CVector(60 * U, 0, 500 * U), CSVector(1024, 0, 0), 40, 40, 512);
    pRolled->SetRGB(25, 100, 50);
    const SGoldenImage image = Shoot();
    const auto channel = [](uint32_t p, int32_t shift) { return p >> shift & 0xFF; };
    // The standing square, 60 units left of straight ahead: one colour over its middle, red over green
    // over blue as set.
    const uint32_t standing = Golden_Pixel(image, 35, 30);
    for (int32_t y = 28; y <= 32; ++y)
        for (int32_t x = 34; x <= 36; ++x)
            EXPECT_EQ(Golden_Pixel(image, x, y), standing) << x << ", " << y;
    EXPECT_GT(channel(standing, 16), channel(standing, 8));
    EXPECT_GT(channel(standing, 8), channel(standing, 0));
    // The rolled one, right of straight ahead, stands on a corner: narrower near its top than across its
    // middle, green over blue over red as set.
    const uint32_t rolled = Golden_Pixel(image, 46, 30);
    EXPECT_GT(channel(rolled, 8), channel(rolled, 0));
    EXPECT_GT(channel(rolled, 0), channel(rolled, 16));
    const auto width = [&](int32_t y) {
        int32_t n = 0;
        for (int32_t x = 40; x < 55; ++x)
            n += Golden_Pixel(image, x, y) == rolled;
        return n;
    };
    EXPECT_LT(width(25), width(30));
    EXPECT_GT(width(25), 0);
    // Between them and far above and below, the clear colour.
    ExpectClearAt(image, 0x202040, {{40, 30}, {40, 5}, {40, 55}});
}

// The same quads on the OpenGL device, within a few 8-bit steps but for a few pixels on edges.
TEST_F(BitGoldenTest, QuadsOnTheOpenGLDeviceAreTheReferencePictureWithinTheTolerance) {
    SPlatDriverProfile gl;
    ASSERT_TRUE(Plat_GlDriverProfile(gl)) << "no OpenGL context (EGL surfaceless, Mesa)";
    mRig.reset();
    mpTextures.reset();
    mpTextures = std::make_unique<CPCTexRig>(false, gl);
    UseBitRig();
    SetDeviceStates(0xFF202040);
    const SGoldenImage image = DrawQuads();
    const size_t beyond = Golden_PixelsBeyond(image, Golden_Load("bit_quads_ref.bmp"), 10);
    EXPECT_LE(beyond, size_t(image.mWidth * image.mHeight) / 1000) << beyond << " pixels differ by more than 10";
}
}  // namespace
