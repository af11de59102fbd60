// A fixture for the screen effects: the draw back end's submissions captured (or sent to the reference
// device for a golden), a primitive buffer of the frame's size, and the effects' globals as at load.
#pragma once

#include <vector>

#include "D3d/dxinit.h"
#include "core/math/matrix.h"
#include "core/system/pctimer.h"
#include "core/system/sys.h"
#include "effects/screen.h"
#include "render/dcrender.h"
#include "tests/fixtures/bmp_golden.h"
#include "tests/render/pcrender_fixture.h"

class CScreenTest : public CPCRenderTest {
protected:
    void SetUp() override {
        CPCRenderTest::SetUp();
        Math_BuildSinCosTable();
        mSavedCursor = PrimCursor;
        mSavedEnd = PolyBufferEnd;
        mSavedView = ViewPoint;
        mSavedTicks = GameTicks.load();
        mSavedPaused = GamePaused.load();
        mPrims.assign(SYS_PRIMBUFFER_SIZE, 0);
        PrimCursor = mPrims.data();
        PolyBufferEnd = mPrims.data() + SYS_PRIMBUFFER_LIMIT;
        ScreenFade = {};
        ScreenWipe = {};
        TargetMarker = {};
        WaterEffectFlag = 0;
    }
    void TearDown() override {
        ScreenFade = {};
        ScreenWipe = {};
        TargetMarker = {};
        WaterEffectFlag = 0;
        PrimCursor = mSavedCursor;
        PolyBufferEnd = mSavedEnd;
        ViewPoint = mSavedView;
        GameTicks = mSavedTicks;
        GamePaused = mSavedPaused;
        CPCRenderTest::TearDown();
    }

    // A colour word as the back end hands it on, through the gamma ramp.
    static uint32_t Shown(uint32_t argb) {
        return (argb & 0xFF000000u) | uint32_t(GammaRamp[(argb >> 16) & 0xFF]) << 16 |
               uint32_t(GammaRamp[(argb >> 8) & 0xFF]) << 8 | GammaRamp[argb & 0xFF];
    }

    // Leaves exactly this many bytes of room in the primitive buffer.
    void LeaveRoom(size_t bytes) { PrimCursor = PolyBufferEnd - bytes; }

    // The frame's polygons drawn by draw on the reference device over a clear colour, as a picture.
    static SGoldenImage DrawOnReference(void (*draw)()) {
        const int32_t base = BaseBucket;
        const uint32_t clear = SceneClearColour;
        PCRenderSubmit = DXPOLY_SubmitPoly;
        DXPOLY_SetDefaultStates(0);
        DXPOLY_SetBaseBucket(7);
        DXPOLY_SetClearColour(0xFF3060A0);
        PCRender_BeginFrame(1, -1);
        draw();
        PCRender_EndFrame(0);
        PCRenderSubmit = Capture;
        DXPOLY_SetBaseBucket(base);
        DXPOLY_SetClearColour(clear);
        SPlatLock lock;
        SGoldenImage image;
        if (DXBackBuffer->Lock(lock, true, true) < 0) return image;
        image = Golden_From565(reinterpret_cast<const uint16_t*>(lock.mpPixels), int32_t(lock.mWidth),
                               int32_t(lock.mHeight), int32_t(lock.mPitch / 2));
        DXBackBuffer->Unlock();
        return image;
    }
    // Every step-th pixel of every step-th row of the part of the picture at (x, y) of that size.
    static SGoldenImage Sample(const SGoldenImage& image, int32_t x, int32_t y, int32_t width, int32_t height,
                               int32_t step) {
        SGoldenImage out;
        out.mWidth = width / step;
        out.mHeight = height / step;
        for (int32_t row = 0; row < out.mHeight; ++row)
            for (int32_t col = 0; col < out.mWidth; ++col)
                for (int32_t c = 0; c < 3; ++c)
                    out.mBgr.push_back(image.mBgr[size_t(((y + row * step) * image.mWidth + x + col * step) * 3 + c)]);
        return out;
    }

    std::vector<uint8_t> mPrims;
    uint8_t* mSavedCursor = nullptr;
    uint8_t* mSavedEnd = nullptr;
    SViewPoint mSavedView;
    uint32_t mSavedTicks = 0;
    int32_t mSavedPaused = 0;
};
