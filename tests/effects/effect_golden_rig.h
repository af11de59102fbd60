// The effect goldens' rig: the frame set-up and the back end onto the reference device, the bit lists
// fresh and drawn through the back end, a primitive buffer, a fixed random seed, a checker texture, and
// the drawn frame sampled into a small picture.
#pragma once

#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

#include "D3d/dxinit.h"
#include "core/util/rand.h"
#include "tests/effects/bit_fixture.h"
#include "tests/fixtures/bmp_golden.h"
#include "tests/render/dcrender_fixture.h"
#include "world/camera.h"

class CEffectGoldenTest : public CDCRenderTest {
protected:
    static constexpr int32_t U = 4096;
    static constexpr int32_t CHECKER = 9;

    void SetUp() override {
        CDCRenderTest::SetUp();
        PCRenderSubmit = DXPOLY_SubmitPoly;
        UseBitRig();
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
        SetDeviceStates(0xFF202040);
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
    // The back end's default states, first bucket and clear colour (again after a device change).
    static void SetDeviceStates(uint32_t clearColour) {
        DXPOLY_SetDefaultStates(0);
        DXPOLY_SetBaseBucket(7);
        DXPOLY_SetClearColour(clearColour);
    }
    // Fresh bit lists whose quads go to the back end (again after a device change).
    void UseBitRig() {
        mRig.reset();
        mRig.emplace();
        BitDrawTexQuad = PCRender_DrawTexQuad;
        BitSetTexture = PCRender_SetTexture;
    }
    // A 16 x 16 checker of blue and yellow squares uploaded as texture CHECKER, and an entry that names it.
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
    // The bits drawn in one frame seen from the origin, every step-th pixel of every step-th row.
    SGoldenImage Shoot(int32_t step = 8) {
        ViewPoint.mPosition = CVector(0, 0, 0);
        return Frame(Bit_Display, step);
    }
    // One frame from the view point with what pDraw puts in it, every step-th pixel of every step-th row.
    SGoldenImage Frame(void (*pDraw)(), int32_t step = 8) {
        SetupFrame();
        PCRender_BeginFrame(1, -1);
        pDraw();
        PCRender_EndFrame(0);
        SPlatLock lock;
        if (DXBackBuffer->Lock(lock, true, true) < 0) return {};
        const SGoldenImage image =
            Golden_From565(reinterpret_cast<const uint16_t*>(lock.mpPixels), int32_t(lock.mWidth),
                           int32_t(lock.mHeight), int32_t(lock.mPitch / 2));
        DXBackBuffer->Unlock();
        SGoldenImage small;
        small.mWidth = image.mWidth / step;
        small.mHeight = image.mHeight / step;
        for (int32_t y = 0; y < small.mHeight; ++y)
            for (int32_t x = 0; x < small.mWidth; ++x)
                for (int32_t c = 0; c < 3; ++c)
                    small.mBgr.push_back(image.mBgr[size_t((step * y * image.mWidth + step * x) * 3 + c)]);
        return small;
    }

    // Where nothing is drawn the frame keeps its clear colour (0xRRGGBB), as the 5-6-5 picture shows it:
    // checked at the four corners and at the given points.
    static void ExpectClearAt(const SGoldenImage& image, uint32_t clearRgb,
                              std::initializer_list<std::pair<int32_t, int32_t>> points = {}) {
        std::vector<std::pair<int32_t, int32_t>> all = {
            {0, 0}, {image.mWidth - 1, 0}, {0, image.mHeight - 1}, {image.mWidth - 1, image.mHeight - 1}};
        all.insert(all.end(), points.begin(), points.end());
        for (const auto& [x, y] : all)
            EXPECT_EQ(Golden_Pixel(image, x, y), Golden_As565(clearRgb)) << "at " << x << ", " << y;
    }
    // The pixel at (x, y) differs from the clear colour: something is drawn there.
    static void ExpectDrawnAt(const SGoldenImage& image, uint32_t clearRgb, int32_t x, int32_t y) {
        EXPECT_NE(Golden_Pixel(image, x, y), Golden_As565(clearRgb)) << "at " << x << ", " << y;
    }

    std::optional<CBitRig> mRig;

private:
    uint32_t mOldWidth = 0, mOldHeight = 0;
    uint8_t* mOldCursor = nullptr;
    uint8_t* mOldEnd = nullptr;
    std::vector<uint8_t> mPrims;
    SRandState mSavedRand{};
};
