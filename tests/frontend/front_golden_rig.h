// The front end's goldens' rig: the text fixture's screen widened to 640 x 480 and drawn through the back
// end onto the reference device into a primitive buffer of the test's, and a part of the drawn frame read back.
#pragma once

#include <vector>

#include "D3d/dxinit.h"
#include "platform/device3d.h"
#include "tests/fixtures/bmp_golden.h"
#include "tests/render/text_fixture.h"

class CFrontGoldenTest : public CTextTest {
protected:
    void SetUp() override {
        CTextTest::SetUp();
        mSavedWidth = DisplayWidth;
        mSavedHeight = DisplayHeight;
        mpSavedCursor = PrimCursor;
        mpSavedEnd = PolyBufferEnd;
    }
    void TearDown() override {
        PrimCursor = mpSavedCursor;
        PolyBufferEnd = mpSavedEnd;
        DisplayWidth = mSavedWidth;
        DisplayHeight = mSavedHeight;
        CTextTest::TearDown();
    }

    // Frames from here on are 640 x 480, drawn by the back end cleared to the colour, their primitives in
    // a buffer of primBytes.
    void UseReferenceScreen(uint32_t clearColour, size_t primBytes = 1 << 16) {
        PCScreenWidth = 640;
        PCScreenHeight = 480;
        DisplayWidth = 640;
        DisplayHeight = 480;
        PCRenderSubmit = DXPOLY_SubmitPoly;
        DXPOLY_SetDefaultStates(0);
        DXPOLY_SetClearColour(clearColour);
        mPrims.assign(primBytes, 0);
        PrimCursor = mPrims.data();
        PolyBufferEnd = mPrims.data() + mPrims.size();
    }

    // Every step-th pixel of every step-th row of the surface's width x height pixels from (x, y).
    static SGoldenImage ReadBack(IPlatSurface& surface, int32_t x, int32_t y, int32_t width, int32_t height,
                                 int32_t step = 1) {
        SPlatLock lock;
        EXPECT_EQ(surface.Lock(lock, true, true), PLAT_OK);
        if (!lock.mpPixels) return {};
        const auto* pPixels = reinterpret_cast<const uint16_t*>(lock.mpPixels);
        const int32_t pitch = int32_t(lock.mPitch / 2);
        const int32_t w = width / step, h = height / step;
        std::vector<uint16_t> sampled(size_t(w * h));
        for (int32_t row = 0; row < h; ++row)
            for (int32_t col = 0; col < w; ++col)
                sampled[size_t(row * w + col)] = pPixels[(y + row * step) * pitch + x + col * step];
        surface.Unlock();
        return Golden_From565(sampled.data(), w, h, w);
    }

private:
    std::vector<uint8_t> mPrims;
    uint32_t mSavedWidth = 0, mSavedHeight = 0;
    uint8_t* mpSavedCursor = nullptr;
    uint8_t* mpSavedEnd = nullptr;
};
