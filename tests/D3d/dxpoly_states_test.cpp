// The polygon layer's render states: the defaults after a device creation, the blend-mode table, the
// depth, filter and texture setters and their caches.
#include <gtest/gtest.h>

#include "tests/D3d/dxpoly_fakes.h"
#include "tests/fixtures/trace_capture.h"

using Lines = std::vector<std::string>;

TEST_F(CDXPolyTest, DefaultStatesInOrder) {
    DXPOLY_SetDefaultStates(2);
    Lines expected = {
        "SetRenderState TEXTUREPERSPECTIVE 1",
        "SetRenderState ZENABLE 1",
        "SetRenderState FILLMODE 3",
        "SetRenderState SHADEMODE 2",
        "SetRenderState ZWRITEENABLE 1",
        "SetRenderState LASTPIXEL 1",
        "SetRenderState SRCBLEND 2",
        "SetRenderState DESTBLEND 1",
        "SetRenderState CULLMODE 3",
        "SetRenderState ZFUNC 4",
        "SetRenderState ALPHAFUNC 8",
        "SetRenderState FOGCOLOR 16777215",
        "SetRenderState FOGSTART 1036831949",  // the bits of 0.1f
        "SetRenderState FOGEND 1065185444",    // 0.99f
        "SetRenderState FOGDENSITY 1065353216",
        "SetRenderState STENCILFAIL 1",
        "SetRenderState STENCILZFAIL 1",
        "SetRenderState STENCILPASS 1",
        "SetRenderState STENCILFUNC 8",
        "SetRenderState STENCILMASK 4294967295",
        "SetRenderState STENCILWRITEMASK 4294967295",
        "SetRenderState CLIPPING 1",
        "SetRenderState COLORVERTEX 1",
        "SetRenderState LOCALVIEWER 1",
        "SetRenderState DIFFUSEMATERIALSOURCE 1",
        "SetRenderState SPECULARMATERIALSOURCE 2",
        "SetRenderState AMBIENTMATERIALSOURCE 2",
    };
    for (const char* zero : {"ANTIALIAS",
                             "LINEPATTERN",
                             "ALPHATESTENABLE",
                             "ALPHAREF",
                             "DITHERENABLE",
                             "ALPHABLENDENABLE",
                             "FOGENABLE",
                             "SPECULARENABLE",
                             "STIPPLEDALPHA",
                             "FOGTABLEMODE",
                             "EDGEANTIALIAS",
                             "COLORKEYENABLE",
                             "ZBIAS",
                             "RANGEFOGENABLE",
                             "STENCILENABLE",
                             "STENCILREF",
                             "TEXTUREFACTOR",
                             "WRAP0",
                             "WRAP1",
                             "WRAP2",
                             "WRAP3",
                             "WRAP4",
                             "WRAP5",
                             "WRAP6",
                             "WRAP7",
                             "LIGHTING",
                             "EXTENTS",
                             "AMBIENT",
                             "FOGVERTEXMODE",
                             "NORMALIZENORMALS",
                             "COLORKEYBLENDENABLE",
                             "EMISSIVEMATERIALSOURCE",
                             "VERTEXBLEND",
                             "CLIPPLANEENABLE"})
        expected.push_back(std::string("SetRenderState ") + zero + " 0");
    for (const char* stage : {"COLOROP 4", "COLORARG1 2", "COLORARG2 0", "ALPHAOP 4", "ALPHAARG1 2", "ALPHAARG2 0",
                              "ADDRESSU 3", "ADDRESSV 3", "MAGFILTER 2", "MINFILTER 2", "MIPFILTER 1"})
        expected.push_back(std::string("SetTextureStageState 0 ") + stage);
    EXPECT_EQ(Log(), expected);
    EXPECT_TRUE(ZBufferOn);
    EXPECT_EQ(SoftCullMode, CULL_CCW);
    EXPECT_EQ(DXPolyCache.mpTexture, nullptr);
    EXPECT_TRUE(DXPolyCache.mDepthWrites);
    EXPECT_TRUE(DXPolyCache.mDepthTest);
    EXPECT_EQ(DXPolyCache.mDepthFunc, PLATCMP_LESSEQUAL);
    EXPECT_EQ(DXPolyCache.mBlendMode, 0u);
    EXPECT_EQ(DXPolyCache.mFilter, 1u);

    // Software mode: the rasteriser's frame is forgotten first, the device culls nothing, no depth.
    UseMode(true, 0);
    DXPOLY_SetDefaultStates(0);
    Lines soft = Log();
    ASSERT_GE(soft.size(), 10u);
    EXPECT_EQ(soft[0], "Soft ResetFrame");
    EXPECT_EQ(soft[2], "SetRenderState ZENABLE 0");
    EXPECT_EQ(soft[9], "SetRenderState CULLMODE 1");
    EXPECT_FALSE(ZBufferOn);
    EXPECT_FALSE(DXPolyCache.mDepthWrites);
}

TEST_F(CDXPolyTest, BlendModeTable) {
    struct SRow {
        uint32_t mode;
        Lines states;
    } rows[] = {
        {1,
         {"SetRenderState SRCBLEND 5", "SetRenderState DESTBLEND 6", "SetRenderState ALPHABLENDENABLE 1",
          "SetRenderState ZWRITEENABLE 0"}},
        {2,
         {"SetRenderState SRCBLEND 5", "SetRenderState DESTBLEND 2", "SetRenderState ALPHABLENDENABLE 1",
          "SetRenderState ZWRITEENABLE 0"}},
        {3,
         {"SetRenderState SRCBLEND 1", "SetRenderState DESTBLEND 4", "SetRenderState ALPHABLENDENABLE 1",
          "SetRenderState ZWRITEENABLE 0"}},
        {4,
         {"SetRenderState SRCBLEND 5", "SetRenderState DESTBLEND 2", "SetRenderState ALPHABLENDENABLE 1",
          "SetRenderState ZWRITEENABLE 0"}},
        {5,
         {"SetRenderState SRCBLEND 5", "SetRenderState DESTBLEND 6", "SetRenderState ALPHABLENDENABLE 1",
          "SetRenderState ZWRITEENABLE 0"}},
        // Not a mode: reported and applied as mode 0, even though mode 0 is current.
        {6, {"SetRenderState SRCBLEND 2", "SetRenderState DESTBLEND 1", "SetRenderState ALPHABLENDENABLE 0"}},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.mode);
        UseMode(false, 2);
        CTraceCapture capture;
        DXPOLY_SetBlendMode(row.mode);
        EXPECT_EQ(Log(), row.states);
        EXPECT_EQ(DXPolyCache.mBlendMode, row.mode > 5 ? 0u : row.mode);
        EXPECT_EQ(capture.Saw("ERROR: Invalid blend mode passed to DXPOLY_SetBlendMode(): 6\r\n"), row.mode == 6);
        EXPECT_EQ(capture.Saw("Depth Buffer Writes Disabled.\r\n"), row.mode != 6);
        FakeLog().clear();
        DXPOLY_SetDepthWrites(true);  // the same mode again changes nothing, not even the writes
        DXPOLY_SetBlendMode(row.mode > 5 ? 0 : row.mode);
        EXPECT_EQ(Log(), row.mode == 6 ? Lines{} : Lines{"SetRenderState ZWRITEENABLE 1"});
    }
    // Back to opaque turns the writes on again; without a depth buffer they are never touched.
    DXPOLY_SetBlendMode(2);
    FakeLog().clear();
    DXPOLY_SetBlendMode(0);
    EXPECT_EQ(Log(), (Lines{"SetRenderState SRCBLEND 2", "SetRenderState DESTBLEND 1",
                            "SetRenderState ALPHABLENDENABLE 0", "SetRenderState ZWRITEENABLE 1"}));
    UseMode(false, 0);
    DXPOLY_SetBlendMode(1);
    DXPOLY_SetDepthWrites(true);
    EXPECT_EQ(Log().size(), 3u);
}

TEST_F(CDXPolyTest, DepthCompareAndClearDepth) {
    CTraceCapture capture;
    DXPOLY_SetDepthCompare(0);
    DXPOLY_SetDepthCompare(0);
    EXPECT_EQ(Log(), (Lines{"SetRenderState ZENABLE 0"}));
    EXPECT_TRUE(capture.Saw("Depth Buffering Disabled.\r\n"));
    FakeLog().clear();
    DXPOLY_SetDepthCompare(PLATCMP_GREATER);
    EXPECT_EQ(Log(), (Lines{"SetRenderState ZENABLE 1", "SetRenderState ZFUNC 5"}));
    EXPECT_TRUE(capture.Saw("Depth Buffering Enabled.\r\n"));
    EXPECT_TRUE(capture.Saw("Depth Compare = D3DCMP_GREATER\r\n"));
    EXPECT_EQ(SceneClearDepth, 0.0f);
    FakeLog().clear();
    DXPOLY_SetDepthCompare(PLATCMP_GREATER);
    EXPECT_TRUE(Log().empty());
    DXPOLY_SetDepthCompare(PLATCMP_GREATEREQUAL);
    EXPECT_EQ(SceneClearDepth, 0.0f);
    DXPOLY_SetDepthCompare(PLATCMP_LESS);
    EXPECT_EQ(Log(), (Lines{"SetRenderState ZFUNC 7", "SetRenderState ZFUNC 2"}));
    EXPECT_EQ(SceneClearDepth, 1.0f);

    UseMode(false, 0);  // no depth buffer: nothing at all
    DXPOLY_SetDepthCompare(0);
    DXPOLY_SetDepthCompare(PLATCMP_GREATER);
    DXPOLY_SetDepthWrites(false);
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(SceneClearDepth, 1.0f);
}

TEST_F(CDXPolyTest, DepthWritesFilterAndTextureAreCached) {
    CTraceCapture capture;
    DXPOLY_SetDepthWrites(false);
    DXPOLY_SetDepthWrites(false);
    DXPOLY_SetFilter(0);
    DXPOLY_SetFilter(0);
    DXPOLY_SetFilter(1);
    CFakeSurface texture(EPlatSurfaceKind::Texture, 8, 8, Plat_FormatARGB4444(), 5);
    DXPOLY_SetTexture(&texture);
    DXPOLY_SetTexture(&texture);
    DXPOLY_SetTexture(nullptr);
    EXPECT_EQ(Log(), (Lines{"SetRenderState ZWRITEENABLE 0", "SetTextureStageState 0 MAGFILTER 1",
                            "SetTextureStageState 0 MINFILTER 1", "SetTextureStageState 0 MAGFILTER 2",
                            "SetTextureStageState 0 MINFILTER 2", "SetTexture 0 5", "SetTexture 0 0"}));
    EXPECT_TRUE(capture.Saw("Depth Buffer Writes Disabled.\r\n"));
    EXPECT_TRUE(capture.Saw("Filter PointSample.\r\n"));
    EXPECT_TRUE(capture.Saw("Filter Bilinear.\r\n"));
}

TEST_F(CDXPolyTest, FailedTextureChangeIsFatalAndNotCached) {
    CFakeSurface texture(EPlatSurfaceKind::Texture, 8, 8, Plat_FormatARGB4444(), 5);
    mDevice.mSetTextureResult = PLATERR_INVALIDPARAMS;
    DXPOLY_SetTexture(&texture);
    EXPECT_EQ(Stub_Log(), (Lines{"DXINIT_ReportD3DError D3d\\DXPoly 80070057", "DXINIT_FatalExit 80070057"}));
    EXPECT_EQ(DXPolyCache.mpTexture, nullptr);
}

TEST_F(CDXPolyTest, BaseBucketSetsTheDepthScale) {
    DXPOLY_SetBaseBucket(7);
    EXPECT_EQ(DepthScale, 0.998291015625f);
    DXPOLY_SetBaseBucket(0);
    EXPECT_EQ(DepthScale, 1.0f);
}

TEST_F(CDXPolyTest, ReleaseFreesTheSoftwareLineTableOnlyInSoftwareMode) {
    DXPOLY_Release();
    EXPECT_TRUE(Log().empty());
    UseMode(true, 0);
    DXPOLY_Release();
    EXPECT_EQ(Log(), (Lines{"Soft Release"}));
}
