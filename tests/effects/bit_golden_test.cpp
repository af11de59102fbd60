// The golden picture of the quads: a textured opaque quad, a semi-transparent and an additive untextured
// one over it, through the frame set-up and the back end onto the reference device.
#include "D3d/dxinit.h"
#include "tests/effects/bit_fixture.h"
#include "tests/fixtures/bmp_golden.h"
#include "tests/render/dcrender_fixture.h"
#include "world/camera.h"

namespace {
constexpr int32_t CHECKER = 9;
constexpr int32_t U = 4096;

class BitGoldenTest : public CDCRenderTest {
protected:
    void SetUp() override {
        CDCRenderTest::SetUp();
        PCRenderSubmit = DXPOLY_SubmitPoly;
        mRig.emplace();
        BitDrawTexQuad = PCRender_DrawTexQuad;
        BitSetTexture = PCRender_SetTexture;
        mOldWidth = DisplayWidth;
        mOldHeight = DisplayHeight;
        DisplayWidth = 640;
        DisplayHeight = 480;
    }
    void TearDown() override {
        DisplayWidth = mOldWidth;
        DisplayHeight = mOldHeight;
        TextureEntries[MAXTEXTUREENTRIES - 1] = STextureEntry{};
        mRig.reset();
        CDCRenderTest::TearDown();
    }
    static CQuadBit* Quad(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t z) {
        CQuadBit* p = new CQuadBit;
        p->SetCorners(CVector(x0 * U, y0 * U, z * U), CVector(x1 * U, y0 * U, z * U), CVector(x0 * U, y1 * U, z * U),
                      CVector(x1 * U, y1 * U, z * U));
        return p;
    }

    // The quads drawn, every eighth pixel of every eighth row: an 80 x 60 picture.
    SGoldenImage DrawQuads() {
        std::vector<uint16_t> texels(16 * 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                texels[size_t(y * 16 + x)] = ((x / 4 + y / 4) & 1) ? 0xFFE0 : 0x801F;
        EXPECT_EQ(PCTEX_Upload(CHECKER, 16, 16, 0x0900, texels.data(), 0, "checker", 0), 1);
        DXPOLY_SetDefaultStates(0);
        DXPOLY_SetBaseBucket(7);
        DXPOLY_SetClearColour(0xFF202040);
        STextureEntry& entry = TextureEntries[MAXTEXTUREENTRIES - 1];
        entry = STextureEntry{};
        entry.mHandle = CHECKER;

        CQuadBit* pTextured = Quad(-150, -100, 50, 100, 600);
        pTextured->SetTexturePointer(&entry);
        CQuadBit* pTinted = Quad(-20, -60, 140, 60, 500);
        pTinted->SetRGB(200, 40, 40);
        pTinted->SetSemiTransparent();
        CQuadBit* pGlow = Quad(-100, 20, 120, 120, 400);
        pGlow->SetRGB(40, 160, 40);
        pGlow->SetAdditive();

        ViewPoint.mPosition = CVector(0, 0, 0);
        SetupFrame();
        PCRender_BeginFrame(1, -1);
        Bit_Display();
        PCRender_EndFrame(0);

        SPlatLock lock;
        if (DXBackBuffer->Lock(lock, true, true) < 0) return {};
        const SGoldenImage image =
            Golden_From565(reinterpret_cast<const uint16_t*>(lock.mpPixels), int32_t(lock.mWidth),
                           int32_t(lock.mHeight), int32_t(lock.mPitch / 2));
        DXBackBuffer->Unlock();
        SGoldenImage small;
        small.mWidth = image.mWidth / 8;
        small.mHeight = image.mHeight / 8;
        for (int32_t y = 0; y < small.mHeight; ++y)
            for (int32_t x = 0; x < small.mWidth; ++x)
                for (int32_t c = 0; c < 3; ++c)
                    small.mBgr.push_back(image.mBgr[size_t((8 * y * image.mWidth + 8 * x) * 3 + c)]);
        return small;
    }

    std::optional<CBitRig> mRig;
    uint32_t mOldWidth = 0, mOldHeight = 0;
};

TEST_F(BitGoldenTest, QuadsOnTheReferenceDevice) { EXPECT_EQ(Golden_Compare("bit_quads_ref.bmp", DrawQuads()), ""); }

// The same quads on the OpenGL device, within a few 8-bit steps but for a few pixels on edges.
TEST_F(BitGoldenTest, QuadsOnTheOpenGLDeviceAreTheReferencePictureWithinTheTolerance) {
    SPlatDriverProfile gl;
    ASSERT_TRUE(Plat_GlDriverProfile(gl)) << "no OpenGL context (EGL surfaceless, Mesa)";
    mRig.reset();
    mpTextures.reset();
    mpTextures = std::make_unique<CPCTexRig>(false, gl);
    mRig.emplace();
    BitDrawTexQuad = PCRender_DrawTexQuad;
    BitSetTexture = PCRender_SetTexture;
    const SGoldenImage image = DrawQuads();
    const size_t beyond = Golden_PixelsBeyond(image, Golden_Load("bit_quads_ref.bmp"), 10);
    EXPECT_LE(beyond, size_t(image.mWidth * image.mHeight) / 1000) << beyond << " pixels differ by more than 10";
}
}  // namespace
