// Golden pictures of the self-drawn effects through the frame set-up and the back end onto the reference
// device: a glow, a gouraud ribbon, a wavy beam and a smoke ring.
#include "D3d/dxinit.h"
#include "core/util/rand.h"
#include "tests/effects/bit_fixture.h"
#include "tests/fixtures/bmp_golden.h"
#include "tests/render/dcrender_fixture.h"
#include "world/camera.h"

namespace {
constexpr int32_t U = 4096;
constexpr int32_t CHECKER = 9;

class FxGoldenTest : public CDCRenderTest {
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
        mOldCursor = PrimCursor;
        mOldEnd = PolyBufferEnd;
        mPrims.assign(1 << 16, 0);
        PrimCursor = mPrims.data();
        PolyBufferEnd = mPrims.data() + mPrims.size();
        mSavedRand = RandState;
        Rand_Seed(1);
        DXPOLY_SetDefaultStates(0);
        DXPOLY_SetBaseBucket(7);
        DXPOLY_SetClearColour(0xFF101018);
    }
    void TearDown() override {
        RandState = mSavedRand;
        PrimCursor = mOldCursor;
        PolyBufferEnd = mOldEnd;
        DisplayWidth = mOldWidth;
        DisplayHeight = mOldHeight;
        TextureEntries[MAXTEXTUREENTRIES - 1] = STextureEntry{};
        mRig.reset();
        CDCRenderTest::TearDown();
    }
    // The frame drawn and sampled at every eighth pixel of every eighth row: an 80 x 60 picture.
    std::string Shoot(const char* pGolden) {
        ViewPoint.mPosition = CVector(0, 0, 0);
        SetupFrame();
        PCRender_BeginFrame(1, -1);
        Bit_Display();
        PCRender_EndFrame(0);
        SPlatLock lock;
        if (DXBackBuffer->Lock(lock, true, true) < 0) return "no back buffer";
        const SGoldenImage image = Golden_From565(reinterpret_cast<const uint16_t*>(lock.mpPixels),
                                                  int32_t(lock.mWidth), int32_t(lock.mHeight),
                                                  int32_t(lock.mPitch / 2));
        DXBackBuffer->Unlock();
        SGoldenImage small;
        small.mWidth = image.mWidth / 8;
        small.mHeight = image.mHeight / 8;
        for (int32_t y = 0; y < small.mHeight; ++y)
            for (int32_t x = 0; x < small.mWidth; ++x)
                for (int32_t c = 0; c < 3; ++c)
                    small.mBgr.push_back(image.mBgr[size_t((8 * y * image.mWidth + 8 * x) * 3 + c)]);
        return Golden_Compare(pGolden, small);
    }
    STextureEntry& Checker() {
        std::vector<uint16_t> texels(16 * 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                texels[size_t(y * 16 + x)] = ((x / 4 + y / 4) & 1) ? 0xFFE0 : 0x801F;
        EXPECT_EQ(PCTEX_Upload(CHECKER, 16, 16, 0x0900, texels.data(), 0, "checker", 0), 1);
        STextureEntry& entry = TextureEntries[MAXTEXTUREENTRIES - 1];
        entry = STextureEntry{};
        entry.mHandle = CHECKER;
        return entry;
    }
    std::optional<CBitRig> mRig;
    uint32_t mOldWidth = 0, mOldHeight = 0;
    uint8_t* mOldCursor = nullptr;
    uint8_t* mOldEnd = nullptr;
    std::vector<uint8_t> mPrims;
    SRandState mSavedRand{};
};

TEST_F(FxGoldenTest, AGlow) {
    auto* p = new CGlow(CVector(0, 0, 800 * U), 120, 80, 255, 240, 200, 200, 120, 40);
    p->SetFringeRGB(0, 40, 10, 0);
    EXPECT_EQ(Shoot("fx_glow.bmp"), "");
}

TEST_F(FxGoldenTest, AGouraudRibbon) {
    auto* p = new GouraudRibbon(5, 0);
    for (int32_t i = 0; i < 5; ++i) {
        p->mPoints[i].mPos = CVector((i * 100 - 200) * U, ((i % 2) * 60 - 30) * U, 600 * U);
        p->mPoints[i].SetColour(uint32_t(0x2040FF - 0x300020 * uint32_t(i)));
    }
    p->SetWidth(40);
    EXPECT_EQ(Shoot("fx_ribbon.bmp"), "");
}

TEST_F(FxGoldenTest, AWavyBeam) {
    const int32_t waves[6] = {30, 20, 440, 110, 800, 147};
    auto* p = new CWavyBeam(32, 128, 32, 0, 8, 0, 700, waves);
    p->SetEnds(CVector(-250 * U, 20 * U, 600 * U), CVector(250 * U, -20 * U, 600 * U));
    p->Update();
    EXPECT_EQ(Shoot("fx_beam.bmp"), "");
    delete p;
}

TEST_F(FxGoldenTest, ASmokeRing) {
    STextureEntry& checker = Checker();
    auto* p = new CSmokeRing(12, 0);
    p->mpTexture = &checker;
    p->SetUV(0, 0, 2);
    p->SetRGB(200, 200, 160);
    p->SetGeometry(CVector(0, 120 * U, 700 * U), 120, 60);
    EXPECT_EQ(Shoot("fx_smokering.bmp"), "");
}
}  // namespace
