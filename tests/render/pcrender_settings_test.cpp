// The back end's frame bracket and settings: gamma, texture and blend selection, render settings, fog,
// the clear colour, shutdown and the console stubs.
#include "tests/render/pcrender_fixture.h"

class PCRenderSettingsTest : public CPCRenderTest {};

TEST_F(PCRenderSettingsTest, GammaOneDoublesAndSaturatesAtHalf) {
    ASSERT_FLOAT_EQ(GammaLevels[4], 1.0f);
    PCRender_BuildGamma(4);
    EXPECT_EQ(GammaRamp[0], 0);
    EXPECT_EQ(GammaRamp[100], 200);
    EXPECT_EQ(GammaRamp[127], 254);
    EXPECT_EQ(GammaRamp[128], 255);
    EXPECT_EQ(GammaRamp[255], 255);
    // Brighter levels lift the low colours; a level outside the table takes its nearest end.
    PCRender_BuildGamma(9);
    EXPECT_GT(GammaRamp[50], 100);
    PCRender_BuildGamma(42);
    uint8_t top[256];
    std::memcpy(top, GammaRamp, sizeof top);
    PCRender_BuildGamma(9);
    EXPECT_EQ(std::memcmp(top, GammaRamp, sizeof top), 0);
}

TEST_F(PCRenderSettingsTest, FramesOpenOnceAndCloseWithTheirState) {
    EXPECT_FALSE(PCRender_InFrame());
    PCRender_SetTexture(8, 1);
    EXPECT_TRUE(PCRender_InFrame());  // a selection opens the frame
    EXPECT_EQ(PCCurrentTexture, 8);
    PCRender_BeginFrame(3, -1);  // already open: the selection stays
    EXPECT_EQ(PCCurrentTexture, 8);
    PCForcedBucket = 4;
    PCRender_EndFrame(1);
    EXPECT_FALSE(PCRender_InFrame());
    EXPECT_EQ(PCCurrentTexture, -1);
    EXPECT_EQ(PCForcedBucket, -1);
    PCRender_EndFrame(1);  // nothing open: nothing happens
    EXPECT_FALSE(PCRender_InFrame());
}

TEST_F(PCRenderSettingsTest, TextureSelection) {
    MakeTexture(8, 16, 16, PCTEXFLAG_TRANSLUCENT);
    PCRender_SetTexture(8, 0);
    EXPECT_EQ(PCBlendMode, 5u);
    // The same selection again changes nothing, even when the slot's flags have changed since.
    MakeTexture(8, 16, 16, 0);
    PCRender_SetTexture(8, 0);
    EXPECT_EQ(PCBlendMode, 5u);
    // Handles 0, 1 and 2 mean no texture.
    for (int32_t handle : {0, 1, 2, -1, 1024}) {
        PCRender_SetTexture(8, 2);
        PCRender_SetTexture(handle, 0);
        EXPECT_EQ(PCCurrentTexture, -1) << handle;
        EXPECT_EQ(PCBlendMode, 0u) << handle;
    }
}

TEST_F(PCRenderSettingsTest, BlendModesAndStateFlags) {
    struct SRow {
        uint32_t mTexFlags;
        int32_t mIndex;
        uint32_t mMode;
        bool mHalfAlpha;
        uint32_t mHardFlags;
        uint32_t mSoftState;
    };
    const SRow rows[] = {
        {0, 0, 0, false, 0x06, 0x02},
        {PCTEXFLAG_TRANSLUCENT, 0, 5, false, 0x0E, 0x42},
        {PCTEXFLAG_TRANSLUCENT | PCTEXFLAG_HALFALPHA, 0, 1, true, 0x0E, 0x4A},
        {PCTEXFLAG_HALFALPHA, 1, 1, true, 0x06, 0x0A},
        {PCTEXFLAG_HALFALPHA, 2, 2, false, 0x06, 0x1A},
        {0, 3, 3, false, 0x06, 0x2A},
        {0, 4, 4, false, 0x06, 0x3A},
        {PCTEXFLAG_CLAMPU | PCTEXFLAG_POINT, 0, 0, false, 0x14, 0x02},
        {PCTEXFLAG_CLAMPV | PCTEXFLAG_NOFOG, 0, 0, false, 0x03, 0x02},
    };
    int32_t handle = 8;
    for (const SRow& row : rows) {
        SCOPED_TRACE(handle);
        MakeTexture(handle, 16, 16, row.mTexFlags);
        IPlatSurface* const pSurface = PCTEX_GetSurface(handle);
        ASSERT_NE(pSurface, nullptr);
        for (uint8_t soft : {0, 1}) {
            PCRender_EndFrame(0);
            SoftRenderMode = soft;
            PCSoftState = 0x05;  // bits the selection keeps
            Submitted().clear();
            PCRender_SetTexture(handle, row.mIndex);
            EXPECT_EQ(PCBlendMode, row.mMode);
            EXPECT_EQ(ForceHalfAlpha, row.mHalfAlpha);
            PCRender_DrawTriangle({0, 0, 0, 0, 0xFF102030}, {8, 0, 0, 0, 0xFF102030}, {0, 8, 0, 0, 0xFF102030}, 1.0f);
            ASSERT_EQ(Submitted().size(), 1u);
            const SDXPoly& poly = Submitted()[0].mPoly;
            EXPECT_EQ(poly.mVertices[0].mColour, row.mHalfAlpha ? 0x80204060u : 0xFF204060u);
            EXPECT_EQ(poly.mTextureHandle, handle);
            if (!soft) {
                EXPECT_EQ(poly.BlendMode(), row.mMode);
                EXPECT_EQ(poly.StateFlags(), row.mHardFlags);
                EXPECT_EQ(poly.mpTexture, pSurface);
                EXPECT_EQ(Submitted()[0].mZOffset, 0);
            } else {
                EXPECT_EQ(poly.mState, row.mSoftState | 0x01);  // the screen primitive drops 0x04
                EXPECT_EQ(poly.mpTexture, nullptr);
                EXPECT_EQ(poly.mVertices[0].rhw, 1.0f);
            }
        }
        ++handle;
    }
}

TEST_F(PCRenderSettingsTest, RenderSettingsInHardwareOnly) {
    // A device with a depth buffer whose test is on, writes off and filter bilinear; the rows run in
    // order, each seen by the trace of the state it changed.
    const bool savedZBuffer = ZBufferOn;
    const SDXPolyCache savedCache = DXPolyCache;
    ZBufferOn = true;
    DXPolyCache.mDepthTest = true;
    DXPolyCache.mDepthWrites = false;
    DXPolyCache.mFilter = 1;
    struct SRow {
        int32_t mKind, mValue;
        const char* mTrace;  // what the change traces, or the fault
    };
    const SRow rows[] = {
        {0, 0, "Depth Buffering Disabled."},
        {0, 1, "Depth Compare = D3DCMP_LESS"},
        {0, 7, "Depth Compare = D3DCMP_ALWAYS"},
        {1, 8, "Depth Buffer Writes Enabled."},
        {1, 9, "Depth Buffer Writes Disabled."},
        {3, 10, "Filter PointSample."},
        {3, 13, "Filter Bilinear."},
        {0, 8, "Invalid render setting."},
        {1, 7, "Invalid render setting."},
        {3, 14, "Invalid render setting."},
        {4, 13, "Invalid render setting."},
        {5, 0, "Invalid render parameter."},
        {-1, 0, "Invalid render parameter."},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.mTrace);
        mpCapture->Clear();
        PCRender_SetRenderSetting(row.mKind, row.mValue);
        EXPECT_TRUE(mpCapture->Saw(row.mTrace));
    }
    EXPECT_FALSE(DXPolyCache.mDepthWrites);
    EXPECT_EQ(DXPolyCache.mFilter, 1u);
    mpCapture->Clear();
    PCRender_SetRenderSetting(2, 123);
    EXPECT_TRUE(mpCapture->Traces().empty());
    PCRender_SetRenderSetting(4, 15);
    EXPECT_FALSE(PCFogSetting);
    PCRender_SetRenderSetting(4, 14);
    EXPECT_TRUE(PCFogSetting);
    SoftRenderMode = 1;
    PCRender_SetRenderSetting(0, 0);
    PCRender_SetRenderSetting(4, 15);
    EXPECT_TRUE(mpCapture->Traces().empty());
    EXPECT_TRUE(DXPolyCache.mDepthTest);
    EXPECT_TRUE(PCFogSetting);
    ZBufferOn = savedZBuffer;
    DXPolyCache = savedCache;
}

TEST_F(PCRenderSettingsTest, FogAndClearColourAreTakenAtTheNextFrame) {
    PCRender_SetFog(100.0f, 1000.0f, 0x80123456);
    EXPECT_FLOAT_EQ(PCFogStart, 890.0f);
    EXPECT_EQ(PCFogColour, 0x00123456u);
    EXPECT_TRUE(PCFogDirty);
    ClearColourHandedOn = 0x00336699;  // red in the low byte
    ClearColourPickup = 1;
    PCRender_BeginFrame(1, -1);
    EXPECT_FALSE(PCFogDirty);
    EXPECT_EQ(ClearColourPickup, 0);
    EXPECT_EQ(PCClearColour, 0xFF996633u);  // gamma 1.0, no doubling
    EXPECT_EQ(FadeTables[2][0][511], 0x12);
    EXPECT_EQ(FadeTables[0][200][0], 200);
    EXPECT_EQ(FadeTables[3][77][300], 77);
    PCRender_SetFog(10.0f, 20.0f, 0x00FFFFFF);
    EXPECT_FLOAT_EQ(PCFogStart, 10.0f);
    PCRender_SetViewDepth(20.0f, 4116.0f, 300.0f);
    EXPECT_FLOAT_EQ(PCDepthSpan, 4096.0f);
    EXPECT_FLOAT_EQ(PCDepthUnit, 1.0f);
}

TEST_F(PCRenderSettingsTest, NoClearColourHandedOnKeepsTheScenesOwn) {
    DXPOLY_SetClearColour(0xFF000000);
    ClearColourHandedOn = -1;  // the system layer has not handed one on yet
    PCFogDirty = true;
    PCRender_BeginFrame(1, -1);
    EXPECT_FALSE(PCFogDirty);
    EXPECT_EQ(SceneClearColour, 0xFF000000u);
    PCRender_EndFrame(0);
}

TEST_F(PCRenderSettingsTest, StartUpShutdownAndStubs) {
    DXPOLY_SetBaseBucket(0);
    PCRender_Init();
    EXPECT_EQ(BaseBucket, 7);
    EXPECT_EQ(DepthScale, 4089.0f / 4096.0f);
    EXPECT_EQ(GammaRamp[100], 200);
    MakeTexture(8, 16, 16);
    MakeTexture(40, 512, 256);  // a split texture: its tiles go with it
    EXPECT_EQ(PCTEX_CountUsed(), 4);
    PCRender_Shutdown();
    EXPECT_EQ(PCTEX_CountUsed(), 0);
    EXPECT_FALSE(mpCapture->Saw("some textures still allocated!"));
    EXPECT_EQ(PCRender_StubVideoInit(), 120);
    EXPECT_EQ(PCRender_StubVideoSetup(), 120);
    EXPECT_EQ(PCRender_StubSetCallback(), 120);
    EXPECT_EQ(PCRender_StubVideoShutdown(), 120);
    EXPECT_EQ(PCRender_StubReturnZero(), 0);
}
