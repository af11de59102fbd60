// The golden picture of the flat-drawn bits: an opaque checker sprite and an additive tinted one, a
// three-segment strip, a shaded line and a flat polyline, through the frame set-up and the back end onto
// the reference device.
#include "D3d/dxinit.h"
#include "tests/effects/bit_fixture.h"
#include "tests/fixtures/bmp_golden.h"
#include "tests/render/dcrender_fixture.h"
#include "world/camera.h"

namespace {
constexpr int32_t CHECKER = 9;
constexpr int32_t U = 4096;

class BitFlatGoldenTest : public CDCRenderTest {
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
    std::optional<CBitRig> mRig;
    uint32_t mOldWidth = 0, mOldHeight = 0;
};

TEST_F(BitFlatGoldenTest, SpritesAStripAndLinesOnTheReferenceDevice) {
    std::vector<uint16_t> texels(16 * 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            texels[size_t(y * 16 + x)] = ((x / 4 + y / 4) & 1) ? 0xFFE0 : 0x801F;
    ASSERT_EQ(PCTEX_Upload(CHECKER, 16, 16, 0x0900, texels.data(), 0, "checker", 0), 1);
    DXPOLY_SetDefaultStates(0);
    DXPOLY_SetBaseBucket(7);
    DXPOLY_SetClearColour(0xFF202040);
    STextureEntry& entry = TextureEntries[MAXTEXTUREENTRIES - 1];
    entry = STextureEntry{};
    entry.mHandle = CHECKER;
    entry.mX1 = 16;
    entry.mY2 = 16;

    CFlatBit* pOpaque = new CFlatBit;
    pOpaque->SetTexture(&entry);
    pOpaque->mPos = CVector(-80 * U, -40 * U, 600 * U);
    pOpaque->mSize = 1500;
    pOpaque->mBlendCode = 0;
    CFlatBit* pGlow = new CFlatBit;
    pGlow->SetTexture(&entry);
    pGlow->mPos = CVector(40 * U, -20 * U, 500 * U);
    pGlow->mSize = 1200;
    pGlow->mAngle = 512;
    pGlow->SetRGB(200, 60, 60);

    const CVector strip[4] = {CVector(-150, 60, 600), CVector(-60, 90, 600), CVector(30, 60, 600),
                              CVector(120, 90, 600)};
    for (int32_t i = 2; i >= 0; --i) {
        auto* p = new CLinked2EndedBit;
        p->SetTexture(&entry);
        p->mEnd0 = strip[i] * U;
        p->mEnd1 = strip[i + 1] * U;
        p->mSize = 300;
        p->SetRGB(60, 200, 60);
        if (i == 0) p->mDrawFlags = CLinked2EndedBit::END_CHAIN_START;
    }
    auto* pLine = new CGLine;
    pLine->mEnd0 = CVector(-150 * U, -100 * U, 400 * U);
    pLine->mEnd1 = CVector(150 * U, -80 * U, 400 * U);
    pLine->SetStartRGB(255, 255, 0);
    pLine->SetEndRGB(0, 255, 255);
    pLine->mStartColour &= ~0x02000000u;
    auto* pPoly = new CPolyLine(3);
    pPoly->mStart = CVector(-150 * U, 130 * U, 500 * U);
    for (int32_t i = 0; i < 3; ++i) {
        pPoly->mpPoints[i].mPos = CVector((-50 + 100 * i) * U, (110 + 20 * (i & 1)) * U, 500 * U);
        pPoly->mpPoints[i].mColour = 0x40FFFFFFu;
    }

    ViewPoint.mPosition = CVector(0, 0, 0);
    SetupFrame();
    PCRender_BeginFrame(1, -1);
    Bit_Display();
    PCRender_EndFrame(0);

    SPlatLock lock;
    ASSERT_GE(DXBackBuffer->Lock(lock, true, true), 0);
    const SGoldenImage image = Golden_From565(reinterpret_cast<const uint16_t*>(lock.mpPixels), int32_t(lock.mWidth),
                                              int32_t(lock.mHeight), int32_t(lock.mPitch / 2));
    DXBackBuffer->Unlock();
    // Every fourth pixel of every fourth row: a 160 x 120 golden, fine enough to keep the lines.
    SGoldenImage small;
    small.mWidth = image.mWidth / 4;
    small.mHeight = image.mHeight / 4;
    for (int32_t y = 0; y < small.mHeight; ++y)
        for (int32_t x = 0; x < small.mWidth; ++x)
            for (int32_t c = 0; c < 3; ++c)
                small.mBgr.push_back(image.mBgr[size_t((4 * y * image.mWidth + 4 * x) * 3 + c)]);
    EXPECT_EQ(Golden_Compare("bit_flat_ref.bmp", small), "");
}
}  // namespace
