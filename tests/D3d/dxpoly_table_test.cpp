// The ordering table: buckets of depths and layers, forced buckets, the order of the walks, the states
// sent per polygon, the scene bracket and its failures, in hardware and software mode.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "platform/startup.h"
#include "render/softrend.h"
#include "tests/D3d/dxpoly_fakes.h"
#include "tests/fixtures/fixtures.h"
#include "tests/fixtures/trace_capture.h"

using Lines = std::vector<std::string>;

TEST_F(CDXPolyTest, BucketOfADepthAndLayer) {
    struct SRow {
        int32_t base;
        float depth;
        int32_t zOffset;
        int32_t bucket;
    } rows[] = {
        {7, 0.0f, 0, 7},  // the base bucket
        {7, 0.5f, 0, 2051},
        {7, 0.9999f, 0, 4095},  // trunc(4089 x 0.9999) = 4088
        {7, 0.0f, -3, 4},
        {7, 0.0f, -7, 0},
        {7, 0.0f, -100000, 0},  // clamped
        {7, 0.9f, 100000, 4096},
        {7, 0.5f, std::numeric_limits<int32_t>::max(), 4096},
        {7, 0.5f, std::numeric_limits<int32_t>::min(), 0},
        {7, std::nanf(""), 0, 0},
        {0, 0.5f, 0, 2048},
        {0, 0.0f, 0, 0},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(testing::Message() << row.base << " " << row.depth << " " << row.zOffset);
        DXPOLY_SetBaseBucket(row.base);
        EXPECT_EQ(DXPOLY_BucketOf(row.depth, row.zOffset), row.bucket);
    }
}

TEST_F(CDXPolyTest, BlendedPolygonsGoToTheirBucketNewestFirst) {
    DXPOLY_BeginScene();
    SDXPoly* a = Poly(1, 1);
    SDXPoly* b = Poly(2, 1);
    SDXPoly* c = Poly(3, 2);
    DXPOLY_SubmitPoly(a, -1, 0, 0.5f);
    DXPOLY_SubmitPoly(b, -1, 0, 0.5f);
    DXPOLY_SubmitPoly(c, -1, -3, 0.0f);
    EXPECT_EQ(OrderingTable[2051], b);
    EXPECT_EQ(b->mpNext, a);
    EXPECT_EQ(a->mpNext, nullptr);
    EXPECT_EQ(OrderingTable[4], c);
    EXPECT_TRUE(Draws().empty());  // nothing drawn before the frame's end
}

TEST_F(CDXPolyTest, ForcedBucketsAndTheirLimit) {
    CTraceCapture capture;
    DXPOLY_BeginScene();
    SDXPoly* nearest = Poly(1);  // opaque, but forced: queued, not drawn at once
    SDXPoly* farthest = Poly(2, 1);
    SDXPoly* beyond = Poly(3, 1);
    DXPOLY_SubmitPoly(nearest, 0, 50, 0.9f);
    DXPOLY_SubmitPoly(farthest, 4096, 0, 0.0f);
    EXPECT_TRUE(capture.Traces().empty());
    // Each refusal is seen on its own, so a later one cannot stand in for an earlier one let through.
    for (int32_t bucket : {4097, 1 << 30}) {
        SCOPED_TRACE(bucket);
        capture.Clear();
        DXPOLY_SubmitPoly(beyond, bucket, 0, 0.0f);
        EXPECT_EQ(capture.Traces(), Lines{"Invalid forced slot number!"});
    }
    EXPECT_EQ(OrderingTable[0], nearest);
    EXPECT_EQ(OrderingTable[4096], farthest);
    EXPECT_EQ(farthest->mpNext, nullptr);  // the refused polygon went nowhere
    EXPECT_TRUE(Draws().empty());
}

TEST_F(CDXPolyTest, HardwareWalkIsFarToNearWithoutDepthTestFromTheBaseBucket) {
    DXPOLY_BeginScene();
    DXPOLY_SubmitPoly(Poly(1, 1), -1, 0, 0.0f);   // base bucket 7
    DXPOLY_SubmitPoly(Poly(2, 1), -1, -5, 0.0f);  // bucket 2, an overlay layer
    DXPOLY_SubmitPoly(Poly(3, 1), -1, 0, 0.5f);   // bucket 2051
    DXPOLY_SubmitPoly(Poly(4, 1), 4096, 0, 0.0f);
    DXPOLY_SubmitPoly(Poly(5, 1), -1, 0, 0.5f);  // 2051 again, drawn before 3
    FakeLog().clear();
    DXPOLY_EndFrame(false);
    Lines log = Log();
    Lines filtered;
    for (const std::string& line : log)
        if (line.starts_with("DrawPrimitive") || line.starts_with("SetRenderState ZENABLE") || line == "EndScene")
            filtered.push_back(line);
    EXPECT_EQ(filtered,
              (Lines{"DrawPrimitive 4 3 0", "DrawPrimitive 5 3 0", "DrawPrimitive 3 3 0", "SetRenderState ZENABLE 0",
                     "DrawPrimitive 1 3 0", "DrawPrimitive 2 3 0", "SetRenderState ZENABLE 1", "EndScene"}));
    EXPECT_FALSE(SceneOpen);
    FakeLog().clear();
    DXPOLY_EndFrame(true);  // no scene open: nothing at all
    EXPECT_TRUE(Log().empty());
}

TEST_F(CDXPolyTest, DepthTestStaysOnWithBaseZeroOrWithoutDepthBuffer) {
    for (bool depthBuffer : {true, false}) {
        SCOPED_TRACE(depthBuffer);
        UseMode(false, depthBuffer ? 2 : 0);
        DXPOLY_SetBaseBucket(depthBuffer ? 0 : 7);
        DXPOLY_BeginScene();
        DXPOLY_SubmitPoly(Poly(1, 1), -1, 0, 0.0f);
        DXPOLY_SubmitPoly(Poly(2, 0), -1, 0, 0.5f);  // opaque: to the table only without a depth buffer
        DXPOLY_EndFrame(false);
        for (const std::string& line : Log())
            EXPECT_FALSE(line.starts_with("SetRenderState ZENABLE")) << line;
        EXPECT_EQ(Draws().size(), 2u);
    }
}

TEST_F(CDXPolyTest, OpaquePolygonsAreDrawnAtOnceKeepingTheFilter) {
    DXPOLY_BeginScene();
    FakeLog().clear();
    DXPOLY_SubmitPoly(Poly(1, 0, DXPOLYFLAG_POINT | DXPOLYFLAG_WRAPU), -1, 0, 0.5f);
    EXPECT_EQ(Log(),
              (Lines{"SetTextureStageState 0 ADDRESSU 1", "SetTextureStageState 0 ALPHAOP 3", "DrawPrimitive 1 3 0"}));
    FakeLog().clear();
    // The same polygon from the table gets its own filter.
    DXPOLY_SubmitPoly(Poly(2, 0, DXPOLYFLAG_POINT | DXPOLYFLAG_WRAPU), 20, 0, 0.5f);
    DXPOLY_EndFrame(false);
    EXPECT_EQ(Log(),
              (Lines{"SetTextureStageState 0 MAGFILTER 1", "SetTextureStageState 0 MINFILTER 1", "DrawPrimitive 2 3 0",
                     "SetRenderState ZENABLE 0", "SetRenderState ZENABLE 1", "EndScene"}));
}

TEST_F(CDXPolyTest, StatesAreSentOnlyWhenTheyChange) {
    CFakeSurface texture(EPlatSurfaceKind::Texture, 8, 8, Plat_FormatARGB1555(), 9);
    DXPOLY_BeginScene();
    for (float id : {1.0f, 2.0f, 3.0f}) {
        SDXPoly* p = Poly(id, 1, DXPOLYFLAG_TEXALPHA);
        p->mpTexture = &texture;
        DXPOLY_SubmitPoly(p, -1, 0, 0.5f);
    }
    SDXPoly* wrapped = Poly(4, 1, DXPOLYFLAG_TEXALPHA | DXPOLYFLAG_WRAPV);
    wrapped->mpTexture = &texture;
    DXPOLY_SubmitPoly(wrapped, -1, 0, 0.1f);
    DXPOLY_SubmitPoly(Poly(5, 5, DXPOLYFLAG_WRAPV), -1, 0, 0.0f);  // no texture, vertex alpha; mode 5 = 1
    DXPOLY_SubmitPoly(Poly(6, 3, DXPOLYFLAG_POINT), -1, -7, 0.0f);
    FakeLog().clear();
    DXPOLY_EndFrame(false);
    EXPECT_EQ(Log(), (Lines{
                         "SetTexture 0 9",
                         "SetRenderState SRCBLEND 5",
                         "SetRenderState DESTBLEND 6",
                         "SetRenderState ALPHABLENDENABLE 1",
                         "SetRenderState ZWRITEENABLE 0",
                         "DrawPrimitive 3 3 0",
                         "DrawPrimitive 2 3 0",
                         "DrawPrimitive 1 3 0",
                         "SetTextureStageState 0 ADDRESSV 1",
                         "DrawPrimitive 4 3 0",
                         "SetRenderState ZENABLE 0",
                         "SetTexture 0 0",
                         "SetRenderState SRCBLEND 5",
                         "SetRenderState DESTBLEND 6",
                         "SetRenderState ALPHABLENDENABLE 1",
                         "SetTextureStageState 0 ALPHAOP 3",
                         "DrawPrimitive 5 3 0",
                         "SetRenderState SRCBLEND 1",
                         "SetRenderState DESTBLEND 4",
                         "SetRenderState ALPHABLENDENABLE 1",
                         "SetTextureStageState 0 ADDRESSV 3",
                         "SetTextureStageState 0 MAGFILTER 1",
                         "SetTextureStageState 0 MINFILTER 1",
                         "DrawPrimitive 6 3 0",
                         "SetRenderState ZENABLE 1",
                         "EndScene",
                     }));
}

TEST_F(CDXPolyTest, BeginSceneClearsTheTableAndTheTarget) {
    CTraceCapture capture;
    DXPOLY_SetClearColour(0xFF102030);
    DXPOLY_BeginScene();
    DXPOLY_SubmitPoly(Poly(1, 1), -1, 0, 0.5f);
    DXPOLY_SetDepthCompare(PLATCMP_GREATER);
    FakeLog().clear();
    DXPOLY_BeginScene();  // nested: traced, goes on with an empty table
    EXPECT_TRUE(capture.Saw("nested BeginScene() calls!"));
    EXPECT_EQ(OrderingTable[2051], nullptr);
    EXPECT_EQ(Log(), (Lines{"BeginScene", "Clear 3 ff102030 0 0"}));
    DXPOLY_EndFrame(true);
    EXPECT_EQ(Log().back(), "Flip 1 wait");

    UseMode(false, 0);
    DXPOLY_SubmitPoly(Poly(1, 1), -1, 0, 0.5f);
    EXPECT_TRUE(capture.Saw("drawing outside scene\r\n"));
    DXPOLY_BeginScene();
    EXPECT_EQ(Log(), (Lines{"BeginScene", "Clear 1 ff102030 0 0"}));
}

TEST_F(CDXPolyTest, DeviceFailuresAreReportedAndFailureCodesAreFatal) {
    mDevice.mBeginSceneResult = PLATERR_SCENE_BEGIN_FAILED;
    DXPOLY_BeginScene();
    EXPECT_EQ(Stub_Log(), (Lines{"DXINIT_ReportD3DError D3d\\DXPoly 887602fa", "DXINIT_FatalExit 887602fa"}));
    EXPECT_EQ(Log(), (Lines{"BeginScene"}));  // nothing more once the exit is asked for
    Stub_StartRecording();
    mDevice.mBeginSceneResult = 1;  // a success code with information: reported, the frame goes on
    DXPOLY_EndFrame(false);
    DXPOLY_BeginScene();
    EXPECT_EQ(Stub_Log(), (Lines{"DXINIT_ReportD3DError D3d\\DXPoly 00000001"}));
    EXPECT_EQ(Log().back(), "Clear 3 ff000000 1 0");
    Stub_StartRecording();
    mPrimary.mFlipResult = PLATERR_SURFACELOST;
    DXPOLY_EndFrame(true);
    EXPECT_EQ(Stub_Log(), (Lines{"DXINIT_ReportD3DError D3d\\DXPoly 887601c2", "DXINIT_FatalExit 887601c2"}));
}

TEST_F(CDXPolyTest, SoftwareWalkIsNearToFarAndStopsWhenTheScreenIsCovered) {
    UseMode(true, 0);
    DXPOLY_SetClearColour(0xFF8040C0);
    DXPOLY_BeginScene();
    EXPECT_EQ(Log(), (Lines{"Lock 2", "Soft BeginFrame 640 480 1288 8218 pixels"}));
    SDXPoly* textured = Poly(1);
    textured->mState = SOFTSTATE_TEXTURED | SOFTSTATE_GOURAUD;
    textured->mTextureHandle = 12;
    DXPOLY_SubmitPoly(textured, -1, 0, 0.5f);
    DXPOLY_SubmitPoly(Poly(2), -1, -7, 0.0f);   // bucket 0, drawn first
    DXPOLY_SubmitPoly(Poly(3), -1, 0, 0.9f);    // beyond the cover: never drawn
    DXPOLY_SubmitPoly(Poly(4), 4096, 0, 0.0f);  // likewise
    SFakeSoft::mCoverAfter = 2;
    FakeLog().clear();
    DXPOLY_EndFrame(true);
    EXPECT_EQ(Log(), (Lines{"Soft Untextured 2 3 0 00", "Soft Textured 1 3 0 03 12", "Soft EndFrame", "Unlock 2",
                            "Flip 1 wait"}));
}

TEST_F(CDXPolyTest, SoftwareBackFaceTest) {
    UseMode(true, 0);
    struct SRow {
        const char* name;
        uint32_t cull;
        std::vector<std::array<float, 2>> corners;
        bool kept;
    } rows[] = {
        {"facing triangle", CULL_CCW, {{0, 0}, {10, 0}, {10, 10}}, true},
        {"reversed triangle", CULL_CCW, {{0, 0}, {10, 10}, {10, 0}}, false},
        {"reversed triangle, cw", CULL_CW, {{0, 0}, {10, 10}, {10, 0}}, true},
        {"facing triangle, cw", CULL_CW, {{0, 0}, {10, 0}, {10, 10}}, false},
        {"collinear", CULL_CCW, {{0, 0}, {5, 5}, {10, 10}}, true},
        {"collinear, cw", CULL_CW, {{0, 0}, {5, 5}, {10, 10}}, true},
        {"facing quad", CULL_CCW, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true},
        {"bow tie", CULL_CCW, {{0, 0}, {10, 0}, {0, 10}, {10, 10}}, false},
        {"anything without culling", CULL_NONE, {{0, 0}, {10, 10}, {10, 0}}, true},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.name);
        SoftCullMode = row.cull;
        DXPOLY_BeginScene();
        SDXPoly* p = Poly(0, 0, 0, static_cast<uint32_t>(row.corners.size()));
        for (size_t i = 0; i < row.corners.size(); i++) {
            p->mVertices[i].x = row.corners[i][0];
            p->mVertices[i].y = row.corners[i][1];
        }
        EXPECT_EQ(DXPOLY_FacesViewer(*p), row.kept);
        DXPOLY_SubmitPoly(p, 3, 0, 0.0f);
        EXPECT_EQ(OrderingTable[3] == p, row.kept);
        DXPOLY_EndFrame(false);
    }
    SoftCullMode = CULL_CCW;
}

TEST_F(CDXPolyTest, BusyBackBufferIsWaitedFor) {
    UseMode(true, 0);
    mBack.mBusyLocks = 3;
    DXPOLY_BeginScene();
    EXPECT_EQ(Log(), (Lines{"Lock 2", "Lock 2 wait", "Soft BeginFrame 640 480 1288 0000 pixels"}));
    EXPECT_TRUE(Stub_Log().empty());  // neither reported nor fatal
}

TEST_F(CDXPolyTest, FailedSoftwareLockDrawsNothing) {
    UseMode(true, 0);
    mBack.mLockResult = PLATERR_SURFACELOST;
    DXPOLY_BeginScene();
    DXPOLY_SubmitPoly(Poly(1), 5, 0, 0.0f);
    DXPOLY_EndFrame(false);
    EXPECT_EQ(Log(), (Lines{"Lock 2"}));
    EXPECT_EQ(Stub_Log(), (Lines{"DXINIT_ReportD3DError D3d\\DXPoly 887601c2", "DXINIT_FatalExit 887601c2"}));
}

TEST_F(CDXPolyTest, SoftwareFrameIsNeverWiderThanTheLock) {
    UseMode(true, 0);
    DisplayWidth = 800;
    DisplayHeight = 600;
    DXPOLY_BeginScene();
    EXPECT_EQ(Log().back(), "Soft BeginFrame 640 480 1288 0000 pixels");
    DXPOLY_EndFrame(false);
}

TEST_F(CDXPolyTest, FrameEndTakesTheScreenshotThePlatformAsksFor) {
    CTempDir dir;
    Plat_SetScreenshotFrames("1,2,3,4,5,6,7,8,9,10");
    bool due = Plat_ScreenshotDue();
    if (!due) {
        Plat_SetScreenshotFrames(nullptr);
        GTEST_SKIP() << "the platform does not ask for screenshots yet";
    }
    DXPOLY_BeginScene();
    DXPOLY_EndFrame(true);
    Plat_SetScreenshotFrames(nullptr);
    EXPECT_TRUE(std::filesystem::exists("scrn0001.bmp"));
}
