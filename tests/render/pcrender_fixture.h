// A fixture for the PC draw back end: the submissions it makes are captured instead of ordered, the
// texture-slot placeholders are given flags and sizes, and the back end starts every test as at load.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/config/cfg.h"
#include "core/system/sys.h"
#include "core/util/stublog.h"
#include "render/pcrender.h"
#include "render/pctex.h"
#include "render/softrend.h"
#include "tests/fixtures/trace_capture.h"

// Knobs of the texture-slot placeholders.
extern uint32_t PCTexStub_Flags[PCTEX_SLOTS];
extern int32_t PCTexStub_Width[PCTEX_SLOTS], PCTexStub_Height[PCTEX_SLOTS];
extern IPlatSurface* PCTexStub_Surface[PCTEX_SLOTS];
extern int32_t PCTexStub_TileCount[PCTEX_SLOTS], PCTexStub_FirstTile[PCTEX_SLOTS];
extern int32_t PCTexStub_Used;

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
        SoftRenderMode = 0;
        BrightnessLevel = 4;  // gamma 1.0
        PCRenderSubmit = Capture;
        PCRender_EndFrame(0);
        std::memset(PCTexStub_Flags, 0, sizeof PCTexStub_Flags);
        std::memset(PCTexStub_Width, 0, sizeof PCTexStub_Width);
        std::memset(PCTexStub_Height, 0, sizeof PCTexStub_Height);
        std::memset(PCTexStub_Surface, 0, sizeof PCTexStub_Surface);
        std::memset(PCTexStub_TileCount, 0, sizeof PCTexStub_TileCount);
        std::memset(PCTexStub_FirstTile, 0, sizeof PCTexStub_FirstTile);
        PCTexStub_Used = 0;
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
    }

    std::unique_ptr<CTraceCapture> mpCapture;
};
