// A fixture for the PC draw back end: the submissions it makes are captured instead of ordered, the
// texture slots are real slots on the null device, and the back end starts every test as at load.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "D3d/pctex.h"
#include "core/config/cfg.h"
#include "core/system/sys.h"
#include "core/util/stublog.h"
#include "render/pcrender.h"
#include "render/softrend.h"
#include "tests/fixtures/pctex_rig.h"
#include "tests/fixtures/trace_capture.h"

struct SSubmission {
    SDXPoly mPoly;
    int32_t mForced;
    int32_t mZOffset;
    float mDepth;
};

class CPCRenderTest : public ::testing::Test {
protected:
    static std::vector<SSubmission>& Submitted() {
        static std::vector<SSubmission> s;
        return s;
    }
    static void Capture(SDXPoly* pPoly, int32_t forced, int32_t zOffset, float depth) {
        Submitted().push_back({*pPoly, forced, zOffset, depth});
    }

    void SetUp() override {
        mSavedHandedOn = ClearColourHandedOn;
        mSavedPickup = ClearColourPickup;
        mSavedClearColour = PCClearColour;
        mSavedSceneClear = SceneClearColour;
        SoftRenderMode = 0;
        BrightnessLevel = 4;  // gamma 1.0
        PCRenderSubmit = Capture;
        PCRender_EndFrame(0);
        mpTextures = std::make_unique<CPCTexRig>();
        MaxTextureWidth = MaxTextureHeight = 256;
        PCScreenWidth = 640;
        PCScreenHeight = 480;
        PCClipLeft = PCClipTop = 0;
        PCClipRight = 640;
        PCClipBottom = 480;
        PCRender_SetViewDepth(10.0f, 8048.0f, 276.0f);
        PCRender_SetFog(8048.0f, 8048.0f, 0);
        PCFogSetting = true;
        PCDepthLayer = 0;
        PCSoftState = 0;
        PCRender_Init();
        mpCapture = std::make_unique<CTraceCapture>();
        Submitted().clear();
    }
    void TearDown() override {
        PCRender_EndFrame(0);
        PCRenderSubmit = DXPOLY_SubmitPoly;
        SoftRenderMode = 0;
        Stub_StopRecording();
        mpTextures.reset();
        // The clear colour the system layer handed on, and what the frames made of it.
        ClearColourHandedOn = mSavedHandedOn;
        ClearColourPickup = mSavedPickup;
        PCClearColour = mSavedClearColour;
        SceneClearColour = mSavedSceneClear;
    }

    // A device texture of the given size and flags in a slot, whichever renderer the test draws with.
    static void MakeTexture(int32_t handle, int32_t width, int32_t height, uint32_t flags = 0) {
        const uint8_t soft = SoftRenderMode;
        SoftRenderMode = 0;
        PCTEX_Release(handle, 1);
        EXPECT_EQ(CPCTexRig::Upload(handle, width, height, flags), 1);
        SoftRenderMode = soft;
    }

    std::unique_ptr<CPCTexRig> mpTextures;
    std::unique_ptr<CTraceCapture> mpCapture;
    int32_t mSavedHandedOn = -1;
    uint8_t mSavedPickup = 0;
    uint32_t mSavedClearColour = 0, mSavedSceneClear = 0;
};
