// Display-mode changes through their fallbacks, and the stepping of sizes and depths through the list
// of usable modes.
#include "D3d/pctex.h"
#include "tests/D3d/dxinit_fixture.h"

namespace {
using CDXInitModeTest = CDXInitTest;

TEST_F(CDXInitModeTest, ABrightnessOnlyChangeInHardwareTouchesNoDisplayObject) {
    Init();
    ClearLogs();
    IPlatDevice3D* pDevice = DXDevice.get();
    DXINIT_ChangeMode(640, 480, 16, 0, 7);
    EXPECT_TRUE(Plat_CallLog().empty());
    EXPECT_TRUE(Stub_Log().empty());
    EXPECT_EQ(BrightnessLevel, 7);
    EXPECT_TRUE(GammaRampIs(7));
    EXPECT_EQ(DXDevice.get(), pDevice);
    // The same settings again change nothing at all.
    ClearLogs();
    DXINIT_ChangeMode(640, 480, 16, 1, 7);
    EXPECT_TRUE(Plat_CallLog().empty());
    EXPECT_TRUE(Stub_Log().empty());
}

TEST_F(CDXInitModeTest, ASizeChangeRebuildsTheDisplayAndTheDevice) {
    Init();
    ClearLogs();
    DXINIT_ChangeMode(1024, 768, 32, 0, 5);
    EXPECT_TRUE(sExits.empty());
    EXPECT_EQ(DisplayWidth, 1024u);
    EXPECT_EQ(DisplayHeight, 768u);
    EXPECT_EQ(DisplayDepth, 32u);
    EXPECT_EQ(DXWindowWidth, 1024);
    EXPECT_EQ(DXRenderHeight, 768);
    EXPECT_EQ(BrightnessLevel, 5);
    ASSERT_TRUE(DXBackBuffer && DXZBuffer && DXDevice);
    EXPECT_EQ(DXBackBuffer->Width(), 1024u);
    EXPECT_EQ(DXBackBuffer->Format(), Plat_FormatXRGB8888());
    EXPECT_EQ(DXZBuffer->Width(), 1024u);
    EXPECT_EQ(Logged("SetDisplayMode").size(), 1u);
    EXPECT_EQ(Logged("CreateDevice3D").size(), 1u);
    EXPECT_TRUE(Stub_Log().empty());
    EXPECT_EQ(MaxTextureWidth, int32_t(DXDeviceCaps.mMaxTextureWidth));  // the textures' limits follow the device
    EXPECT_EQ(PCScreenWidth, 1024);
    EXPECT_EQ(PCScreenHeight, 768);
    EXPECT_TRUE(ZBufferOn);  // the polygon layer's defaults for a device with a depth buffer
    EXPECT_TRUE(GammaRampIs(5));
}

TEST_F(CDXInitModeTest, ThirtyTwoBitsWhoseDepthBufferCannotAttachRunsTheChangeAgainAtSixteen) {
    SPlatDriverProfile p = Profile();
    p.mAttachFailsAboveBits = 16;
    Install(p);
    Init();
    ClearLogs();
    DXINIT_ChangeMode(800, 600, 32, 0, 4);
    EXPECT_TRUE(sExits.empty());
    // The device is released once; the depth buffer that never attached is released at once and
    // never detached; the change runs again at 16 bits.
    EXPECT_EQ(NumberedLog(), (std::vector<std::string>{
                                 "ReleaseDevice3D",
                                 "ColourFill #1 FF000000 wait",
                                 "ColourFill #2 FF000000 wait",
                                 "DetachDepthBuffer #2 #3",
                                 "Release #3",
                                 "Release #1",
                                 "Release #2",
                                 "SetDisplayMode 800x600x32 0",
                                 "CreateFlippingPrimary #4 #5",
                                 "GetBackBuffer #4 #5",
                                 "ColourFill #4 00000000 wait",
                                 "ColourFill #5 00000000 wait",
                                 "EnumDevices3D",
                                 "EnumDepthFormats HAL",
                                 "CreateDepthBuffer 800x600 Z16 #6",
                                 "AttachDepthBuffer #5 #6 -> 8876000A",
                                 "Release #6",
                                 "ColourFill #4 FF000000 wait",
                                 "ColourFill #5 FF000000 wait",
                                 "Release #4",
                                 "Release #5",
                                 "SetDisplayMode 800x600x16 0",
                                 "CreateFlippingPrimary #7 #8",
                                 "GetBackBuffer #7 #8",
                                 "ColourFill #7 00000000 wait",
                                 "ColourFill #8 00000000 wait",
                                 "EnumDevices3D",
                                 "EnumDepthFormats HAL",
                                 "CreateDepthBuffer 800x600 Z16 #9",
                                 "AttachDepthBuffer #8 #9",
                                 "CreateDevice3D HAL #8 depth #9",
                                 "GetCaps",
                                 "SetViewport 0 0 800 600 0 1",
                             }));
    EXPECT_EQ(DisplayWidth, 800u);
    EXPECT_EQ(DisplayDepth, 16u);
    ASSERT_TRUE(DXBackBuffer && DXZBuffer && DXDevice);
    EXPECT_EQ(DXBackBuffer->Format().mBitCount, 16u);
    EXPECT_EQ(Logged("SetDisplayMode").size(), 2u);
    EXPECT_EQ(Logged("CreateDevice3D").size(), 1u);
    EXPECT_EQ(MaxTextureWidth, int32_t(DXDeviceCaps.mMaxTextureWidth));
    EXPECT_TRUE(ZBufferOn);
}

TEST_F(CDXInitModeTest, AThirtyTwoBitModeTheDisplayRefusesIsTriedAtTwentyFourAndRecordedSo) {
    SPlatDriverProfile p = Profile();
    p.mSetModeFailsAtBits = 32;
    SPlatPixelFormat bits24 = Plat_FormatXRGB8888();
    bits24.mBitCount = 24;
    p.mModes.push_back({800, 600, 0, bits24});
    Install(p);
    Init();
    ClearLogs();
    DXINIT_ChangeMode(800, 600, 32, 0, 4);
    EXPECT_EQ(Logged("SetDisplayMode"),
              (std::vector<std::string>{"SetDisplayMode 800x600x32 0 -> 8876024E", "SetDisplayMode 800x600x24 0"}));
    EXPECT_EQ(DisplayDepth, 24u);  // the depth the display runs at
    // This machine draws 3D into 16 and 32 bits only: the device cannot be made, which is fatal.
    EXPECT_EQ(sExits, std::vector<int>{DXINIT_ExitStatus(PLATERR_INVALIDPIXELFORMAT)});
}

TEST_F(CDXInitModeTest, ASoftwareOnlyMachineStaysAtSixteenBitsAndReloadsItsModelsAtEveryChange) {
    Install(SoftwareOnly());
    Init();
    ASSERT_EQ(SoftRenderMode, 1);
    EXPECT_EQ(DisplayDepth, 16u);
    EXPECT_EQ(DXZBuffer, nullptr);
    for (auto [w, h, d] : {std::tuple{800, 600, 32}, std::tuple{800, 600, 32}, std::tuple{640, 480, 16}}) {
        SCOPED_TRACE(w);
        ClearLogs();
        mCapture.Clear();
        DXINIT_ChangeMode(w, h, d, 0, 4);
        EXPECT_TRUE(sExits.empty());
        EXPECT_EQ(SoftRenderMode, 1);
        EXPECT_EQ(DisplayWidth, uint32_t(w));
        EXPECT_EQ(DisplayDepth, 16u);  // the software rasteriser writes 5-6-5
        ASSERT_TRUE(DXBackBuffer && DXDevice);
        EXPECT_EQ(DXBackBuffer->Format(), Plat_FormatRGB565());
        EXPECT_EQ(DXDeviceCaps.mKind, EPlatDevice3DKind::Rgb);
        EXPECT_EQ(DXZBuffer, nullptr);
        EXPECT_EQ(Logged("CreateDevice3D").size(), 1u);
        // The models were reloaded (none is loaded here) and "vtarmour" asked for once; the test data
        // has no such file.
        const std::vector<std::string> traces = mCapture.Traces();
        EXPECT_EQ(std::count(traces.begin(), traces.end(), "vtarmour.psx: the file cannot be opened"), 1);
        EXPECT_FALSE(ZBufferOn);
    }
}

TEST_F(CDXInitModeTest, LostSurfacesAreRestoredBeforeTheyAreFilled) {
    Install(SoftwareOnly());
    Init();
    ASSERT_TRUE(DXPrimary);
    Plat_LoseAllSurfaces();
    ASSERT_TRUE(DXPrimary->IsLost());
    ClearLogs();
    DXINIT_ChangeMode(640, 480, 16, 0, 4);  // software mode: the same size is rebuilt too
    EXPECT_TRUE(sExits.empty());
    EXPECT_FALSE(DXPrimary->IsLost());
    EXPECT_FALSE(DXBackBuffer->IsLost());
    EXPECT_FALSE(Logged("Restore").empty());
    EXPECT_TRUE(DXDevice);
}

TEST_F(CDXInitModeTest, ADeviceFailureDuringTheChangeReleasesTheDeviceOnceAndExits) {
    Init();
    SPlatDriverProfile p = Plat_DriverProfile();
    p.mFailures.push_back({"SetViewport", PLATERR_INVALIDPARAMS, 1, 1});
    Plat_SetDriverProfile(p);
    DXINIT_ChangeMode(800, 600, 16, 0, 4);
    EXPECT_EQ(sExits, std::vector<int>{0x57});
    EXPECT_FALSE(DXDevice || DXDirectDraw);
    // The old device by the change, the new one by the fatal exit's shutdown: each once.
    EXPECT_EQ(Logged("ReleaseDevice3D").size(), 2u);
    EXPECT_EQ(Logged("ReleaseDisplay").size(), 1u);
}

// The list of the plain machine: 640x480, 800x600, 1024x768 at 16 and 32 bits, plus 512x384 at 16 and
// 1280x1024 at 32.
class CDXInitStepTest : public CDXInitTest {
protected:
    void SetUp() override {
        CDXInitTest::SetUp();
        SPlatDriverProfile p = Profile();
        p.mModes.push_back({512, 384, 0, Plat_FormatRGB565()});
        p.mModes.push_back({1280, 1024, 0, Plat_FormatXRGB8888()});
        Install(p);
        Init();
    }
};

TEST_F(CDXInitStepTest, SizesStepWithinOneDepthAndOneListWithoutWrapping) {
    struct SRow {
        bool larger;
        uint32_t w, h, depth;
        int32_t selector;
        bool acceptCurrent;
        bool found;
        uint32_t outW, outH;
    };
    const SRow rows[] = {
        {true, 640, 480, 16, 0, false, true, 800, 600},
        {true, 640, 480, 16, 0, true, true, 640, 480},
        {true, 1024, 768, 16, 0, false, false, 1024, 768},  // the largest at 16 bits
        {true, 1024, 768, 32, 0, false, true, 1280, 1024},
        {false, 640, 480, 16, 0, false, false, 640, 480},  // 512x384 is only in the first list
        {false, 640, 480, 16, 1, false, true, 512, 384},
        {false, 512, 384, 16, 1, false, false, 512, 384},  // the smallest: no wrap-around
        {true, 640, 480, 16, 1, false, false, 640, 480},   // the first list ends at 640x480
        {false, 1280, 1024, 32, 0, false, true, 1024, 768},
        {false, 700, 500, 16, 0, true, true, 640, 480},  // a size not listed steps to its neighbour
        {true, 700, 500, 16, 0, true, true, 800, 600},
        {true, 640, 480, 24, 0, true, false, 640, 480},  // no mode at that depth
        {true, 640, 600, 16, 0, false, true, 800, 600},  // ordered by width, then height
    };
    for (const SRow& r : rows) {
        SCOPED_TRACE(testing::Message() << (r.larger ? "larger " : "smaller ") << r.w << "x" << r.h << "x" << r.depth
                                        << " list " << r.selector << " accept " << r.acceptCurrent);
        uint32_t w = r.w, h = r.h;
        bool found = r.larger ? DXINIT_NextLargerMode(&w, &h, r.depth, r.selector, r.acceptCurrent)
                              : DXINIT_NextSmallerMode(&w, &h, r.depth, r.selector, r.acceptCurrent);
        EXPECT_EQ(found, r.found);
        EXPECT_EQ(w, r.outW);
        EXPECT_EQ(h, r.outH);
    }
}

TEST_F(CDXInitStepTest, DepthsStepThroughTheListedOnesAndWrap) {
    EXPECT_EQ(DXINIT_NextDepth(0), 16u);
    EXPECT_EQ(DXINIT_NextDepth(16), 32u);
    EXPECT_EQ(DXINIT_NextDepth(32), 16u);
    EXPECT_EQ(DXINIT_NextDepth(24), 32u);
    EXPECT_EQ(DXINIT_PrevDepth(32), 16u);
    EXPECT_EQ(DXINIT_PrevDepth(16), 32u);
    EXPECT_EQ(DXINIT_PrevDepth(0), 32u);
    uint32_t w = 0, h = 0;
    DXINIT_GetScreenSize(&w, &h);
    EXPECT_EQ(w, 640u);
    EXPECT_EQ(h, 480u);
    DisplayModeCount = 0;
    EXPECT_EQ(DXINIT_NextDepth(16), 0u);
    EXPECT_EQ(DXINIT_PrevDepth(16), 0u);
}
}  // namespace

namespace {
TEST_F(CDXInitStepTest, AnUnlistedModeGivesTheNearestListedOne) {
    struct SRow {
        uint32_t w, h, depth;
        bool listed;
        uint32_t outW, outH, outDepth;
    };
    const SRow rows[] = {
        {800, 600, 16, true, 800, 600, 16},
        {1920, 1080, 16, false, 1024, 768, 16},   // the largest at that depth
        {1920, 1080, 32, false, 1280, 1024, 32},
        {1920, 1080, 24, false, 1280, 1024, 32},  // no mode at 24 bits: the nearest of any depth
        {700, 540, 16, false, 640, 480, 16},
        {720, 540, 16, false, 640, 480, 16},  // as near as 800x600: the smaller
        {1280, 1024, 16, false, 1024, 768, 16},  // the depth is kept where it is listed
    };
    for (const SRow& r : rows) {
        SCOPED_TRACE(testing::Message() << r.w << "x" << r.h << "x" << r.depth);
        uint32_t w = r.w, h = r.h, d = r.depth;
        EXPECT_EQ(DXINIT_NearestListedMode(&w, &h, &d), r.listed);
        EXPECT_EQ(w, r.outW);
        EXPECT_EQ(h, r.outH);
        EXPECT_EQ(d, r.outDepth);
    }
    DisplayModeCount = 0;
    uint32_t w = 1920, h = 1080, d = 16;
    EXPECT_TRUE(DXINIT_NearestListedMode(&w, &h, &d));  // nothing to choose from: left as it is
    EXPECT_EQ(w, 1920u);
}
}  // namespace
