// Display start-up and shutdown on scripted machines: the device choices, the depth buffer, the
// fallbacks, the fatal exit and the release.
#include <algorithm>
#include "D3d/dxerror.h"

#include "D3d/dxsound.h"
#include "render/model.h"
#include "tests/D3d/dxinit_fixture.h"

namespace {
using CDXInitStartTest = CDXInitTest;

TEST_F(CDXInitStartTest, APlainMachineRunsInHardwareAt640x480x16WithADepthBuffer) {
    std::fill(std::begin(VertexColourTable), std::end(VertexColourTable), uint8_t(0));
    Init();
    EXPECT_TRUE(sExits.empty());
    EXPECT_EQ(HasHardware3D, 1);
    EXPECT_EQ(SoftRenderMode, 0);
    EXPECT_EQ(DisplayWidth, 640u);
    EXPECT_EQ(DisplayHeight, 480u);
    EXPECT_EQ(DisplayDepth, 16u);
    ASSERT_TRUE(DXDirectDraw && DXPrimary && DXBackBuffer && DXZBuffer && DXDevice);
    EXPECT_EQ(DXDirect3D, DXDirectDraw.get());
    EXPECT_EQ(DXDeviceCaps.mKind, EPlatDevice3DKind::Hal);
    EXPECT_EQ(DXZBuffer->Format(), Plat_FormatDepth(16, 0));
    EXPECT_EQ(DXBackBuffer->Width(), 640u);
    EXPECT_EQ(DXBackBuffer->Format(), Plat_FormatRGB565());
    // The sound device is there, and the sound layer started on it: the primary plays looped at full volume.
    ASSERT_NE(DXDirectSound, nullptr);
    EXPECT_NE(DXDirectInput, nullptr);
    ASSERT_NE(PrimaryBuffer, nullptr);
    uint32_t status = 0;
    int32_t volume = -1;
    EXPECT_EQ(PrimaryBuffer->GetStatus(status), PLAT_OK);
    EXPECT_EQ(status, PLATSB_STATUS_PLAYING | PLATSB_STATUS_LOOPING);
    EXPECT_EQ(PrimaryBuffer->GetVolume(volume), PLAT_OK);
    EXPECT_EQ(volume, 0);
    EXPECT_TRUE(ZBufferOn);
    for (int32_t i = 0; i < 256; ++i)  // the colour table is built for gamma 1.0
        ASSERT_EQ(VertexColourTable[i], i);
    EXPECT_TRUE(mCapture.Saw("Got DD Device: Primary Display Driver\n"));
    EXPECT_TRUE(mCapture.Saw("Video Mode 640x480x16bpp\r\n"));
    EXPECT_TRUE(mCapture.Saw("D3D Device: Reference hardware device\n"));
    EXPECT_TRUE(mCapture.Saw("ZBuffer: 16\n"));
    EXPECT_TRUE(mCapture.Errors().empty());
    EXPECT_EQ(NumberedLog(), (std::vector<std::string>{
                                 "EnumDisplayDevices",
                                 "CreateDisplay 00000000000000000000000000000000",
                                 "GetAvailableTextureMemory",
                                 "GetDeviceIdentifier",
                                 "EnumDisplayModes",
                                 "SetCooperativeLevel 1 00000011",
                                 "SetDisplayMode 640x480x16 0",
                                 "CreateFlippingPrimary #1 #2",
                                 "GetBackBuffer #1 #2",
                                 "ColourFill #1 FF000000 wait",
                                 "ColourFill #2 FF000000 wait",
                                 "EnumDevices3D",
                                 "EnumDepthFormats HAL",
                                 "CreateDepthBuffer 640x480 Z16 #3",
                                 "AttachDepthBuffer #2 #3",
                                 "CreateDevice3D HAL #2 depth #3",
                                 "GetCaps",
                                 "SetViewport 0 0 640 480 0 1",
                             }));
    // The polygon layer's defaults follow the device.
    const std::vector<std::string> log = Plat_CallLog();
    const auto viewport = std::find(log.begin(), log.end(), "SetViewport 0 0 640 480 0 1");
    ASSERT_NE(viewport, log.end());
    ASSERT_NE(viewport + 1, log.end());
    EXPECT_EQ(*(viewport + 1), "SetRenderState TEXTUREPERSPECTIVE 1");
}

TEST_F(CDXInitStartTest, TheDisplayDeviceIsTheConfiguredOneBelowTheLastElseTheLast) {
    struct SRow {
        int devices;
        int32_t configured;
        const char* pChosen;
    };
    const SRow rows[] = {
        {1, -1, "Dev0"}, {1, 0, "Dev0"}, {3, -1, "Dev2"}, {3, 0, "Dev0"},
        {3, 1, "Dev1"},  {3, 2, "Dev2"}, {3, 7, "Dev2"},  {9, -1, "Dev7"},  // the ninth is never listed
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(testing::Message() << row.devices << " devices, index " << row.configured);
        SPlatDriverProfile p = Profile();
        p.mDisplayDevices.clear();
        for (int i = 0; i < row.devices; ++i) {
            SPlatGuid guid;
            guid.mBytes[0] = uint8_t(i);  // device 0 is the primary display driver
            p.mDisplayDevices.push_back({guid, "Dev" + std::to_string(i), "display"});
        }
        Install(p);
        mCapture.Clear();
        DisplayDeviceIndex = row.configured;
        DisplayDepth = 0;
        Init();
        EXPECT_TRUE(mCapture.Saw(std::string("DD Device: ") + row.pChosen + "\n"));
        EXPECT_EQ(mCapture.Saw("Using device"), row.configured >= 0 && row.configured < row.devices - 1);
        EXPECT_FALSE(mCapture.Saw("Got DD Device: Dev8"));
        DXINIT_Shutdown();
    }
}

// The classic sizes keep their lists; the display's other sizes from 640x480 up join the options' list, so
// that a wide display can be chosen. Below 16 bits nothing is listed.
TEST_F(CDXInitStartTest, ModesOfSixteenBitsOrMoreAreListedTheClassicSizesWithTheirLists) {
    SPlatDriverProfile p = Profile();
    p.mModes = {
        {640, 480, 0, Plat_FormatPalette8()},   {320, 240, 0, Plat_FormatRGB565()},
        {512, 384, 0, Plat_FormatRGB565()},     {640, 480, 0, Plat_FormatRGB565()},
        {640, 480, 0, Plat_FormatXRGB8888()},   {800, 600, 0, Plat_FormatRGB565()},
        {1152, 864, 0, Plat_FormatXRGB8888()},  {1024, 768, 0, Plat_FormatXRGB8888()},
        {1280, 1024, 0, Plat_FormatXRGB8888()}, {1600, 1200, 0, Plat_FormatRGB565()},
        {512, 384, 0, Plat_FormatPalette8()},
    };
    Install(p);
    Init();
    struct SEntry {
        uint32_t w, h, bits;
        uint8_t listBits;
    };
    const SEntry expected[] = {
        {512, 384, 16, 0x03}, {640, 480, 16, 0x07},  {640, 480, 32, 0x07},
        {800, 600, 16, 0x05}, {1152, 864, 32, 0x05}, {1024, 768, 32, 0x05}, {1280, 1024, 32, 0x05},
        {1600, 1200, 16, 0x05},
    };
    ASSERT_EQ(DisplayModeCount, int32_t(std::size(expected)));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(DisplayModeList[i].mMode.mWidth, expected[i].w);
        EXPECT_EQ(DisplayModeList[i].mMode.mHeight, expected[i].h);
        EXPECT_EQ(DisplayModeList[i].mMode.mFormat.mBitCount, expected[i].bits);
        EXPECT_EQ(DisplayModeList[i].mListBits, expected[i].listBits);
    }
    EXPECT_TRUE(mCapture.Saw("Got Video Mode: 1280x1024x32bpp\n"));
    EXPECT_FALSE(mCapture.Saw("Got Video Mode: 640x480x8bpp"));
    EXPECT_FALSE(mCapture.Saw("Got Video Mode: 320x240"));
}

TEST_F(CDXInitStartTest, TheListStopsAtSixtyFourModes) {
    SPlatDriverProfile p = Profile();
    p.mModes.clear();
    for (uint32_t i = 0; i < 70; ++i) p.mModes.push_back({640 + 8 * i, 480, 0, Plat_FormatRGB565()});
    Install(p);
    Init();
    ASSERT_EQ(DisplayModeCount, MAX_DISPLAY_MODES);
    EXPECT_EQ(DisplayModeList[63].mMode.mWidth, 640u + 8 * 63);
}

TEST_F(CDXInitStartTest, ThreeDDeviceChoice) {
    using K = EPlatDevice3DKind;
    struct SRow {
        std::vector<K> devices;
        K chosen;
        bool hardware;
    };
    const SRow rows[] = {
        {{K::Rgb, K::Hal}, K::Hal, true},
        {{K::Rgb, K::TnLHal, K::Hal}, K::Hal, true},  // the HAL device before the T&L HAL one
        {{K::TnLHal, K::Rgb}, K::TnLHal, true},
        {{K::Rgb}, K::Rgb, false},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(int(row.chosen));
        SPlatDriverProfile p = Profile();
        p.mDevices3D.clear();
        for (K kind : row.devices)
            p.mDevices3D.push_back({kind, "name", "device " + std::to_string(int(kind))});
        Install(p);
        SoftRenderMode = 0;
        DisplayDepth = 0;
        Init();
        EXPECT_TRUE(sExits.empty());
        ASSERT_TRUE(DXDevice);
        EXPECT_EQ(DXDeviceCaps.mKind, row.chosen);
        EXPECT_EQ(HasHardware3D, row.hardware);
        EXPECT_EQ(SoftRenderMode, !row.hardware);
        EXPECT_EQ(DXZBuffer != nullptr, row.hardware);  // software mode has no depth buffer
        EXPECT_EQ(ZBufferOn, row.hardware);
        DXINIT_Shutdown();
    }
}

TEST_F(CDXInitStartTest, AMachineWithoutAnyThreeDDeviceEndsWithTheFullCodeTold) {
    SPlatDriverProfile p = Profile();
    p.mDevices3D.clear();
    Install(p);
    Init();
    ASSERT_EQ(sExits, std::vector<int>{DXINIT_ExitStatus(PLATERR_NO3D)});
    EXPECT_TRUE(mCapture.Saw("no D3D device found!"));
    ASSERT_EQ(mCapture.Errors().size(), 2u);
    EXPECT_EQ(mCapture.Errors()[0], "vantor: no D3D device found!\n");
    EXPECT_EQ(mCapture.Errors()[1], "vantor: fatal display error DDERR_NO3D (887600aa)\n");
    // The shutdown ran: nothing is left.
    EXPECT_FALSE(DXDirectDraw || DXPrimary || DXBackBuffer || DXDevice || DXDirectSound || PrimaryBuffer);
}

TEST_F(CDXInitStartTest, TheExitStatusIsTheLowByteButNeverZero) {
    struct SRow {
        uint32_t code;
        int status;
    };
    const SRow rows[] = {
        {0x887601C2, 0xC2},                   // a lost surface
        {0x80004005, 0x05}, {0x88760800, 1},  // the low byte 0 would read as success
        {0x88760000, 1},    {0x8007000E, 0x0E},
    };
    for (const SRow& row : rows)
        EXPECT_EQ(DXINIT_ExitStatus(PlatResult(row.code)), row.status) << std::hex << row.code;
}

TEST_F(CDXInitStartTest, AFailedCallIsReportedWithItsLineAndEndsTheProgramAfterTheShutdown) {
    SPlatDriverProfile p = Profile();
    p.mFailures.push_back({"CreateDevice3D", PLATERR_OUTOFVIDEOMEMORY, 1, 1});
    Install(p);
    Init();
    ASSERT_EQ(sExits, std::vector<int>{0x7C});  // 0x887601 7C
    bool reported = false;
    for (const std::string& t : mCapture.Traces())
        reported |=
            t.starts_with("D3D Error: [D3d\\DXinit], line ") && t.ends_with(": DDERR_OUTOFVIDEOMEMORY (8876017c)\r\n");
    EXPECT_TRUE(reported);
    EXPECT_EQ(mCapture.Errors(),
              std::vector<std::string>{"vantor: fatal display error DDERR_OUTOFVIDEOMEMORY (8876017c)\n"});
    EXPECT_FALSE(DXDirectDraw || DXPrimary || DXBackBuffer || DXZBuffer || DXDevice || DXDirectSound || PrimaryBuffer);
    EXPECT_FALSE(ZBufferOn);  // the start-up went no further: no device defaults were sent
}

TEST_F(CDXInitStartTest, AFailureBeforeTheSurfacesExistFillsNothing) {
    SPlatDriverProfile p = Profile();
    p.mFailures.push_back({"CreateFlippingPrimary", PLATERR_OUTOFVIDEOMEMORY, 1, 1});
    Install(p);
    Init();
    EXPECT_EQ(sExits.size(), 1u);
    EXPECT_TRUE(Logged("ColourFill").empty());
    EXPECT_EQ(DXPrimary, nullptr);
}

TEST_F(CDXInitStartTest, AFailedFillOfTheReleaseEndsTheProgramWithoutTheReleaseSequence) {
    Init();
    ASSERT_TRUE(sExits.empty());
    SPlatDriverProfile p = Plat_DriverProfile();
    p.mFailures.push_back({"ColourFill", PLATERR_GENERIC, 1, 1});
    // A new profile only counts calls from now: the next fill is the release's.
    Plat_SetDriverProfile(p);
    Stub_StartRecording();
    DXINIT_ChangeMode(800, 600, 16, 0, 4);
    EXPECT_EQ(sExits, std::vector<int>{5});
    // The sound layer was not shut down: its device and primary are still there.
    EXPECT_NE(DXDirectSound, nullptr);
    EXPECT_NE(PrimaryBuffer, nullptr);
    EXPECT_EQ(Stubbed("PCTEX_ModeChanged"), 0u);
}

TEST_F(CDXInitStartTest, TheExclusiveModeIsAskedForAgainWhenTheModeSetRefuses) {
    SPlatDriverProfile p = Profile();
    p.mNoExclusiveModeAnswers = 1;
    Install(p);
    Init();
    EXPECT_TRUE(sExits.empty());
    EXPECT_EQ(Logged("SetDisplayMode").size(), 2u);
    EXPECT_EQ(Logged("SetCooperativeLevel").size(), 3u);
    EXPECT_TRUE(DXDevice);
}

TEST_F(CDXInitStartTest, AStartUpAboveSixteenBitsWhoseDepthBufferCannotAttachRunsAtSixteen) {
    SPlatDriverProfile p = Profile();
    p.mAttachFailsAboveBits = 16;
    Install(p);
    DisplayDepth = 32;
    Init();
    EXPECT_TRUE(sExits.empty());
    EXPECT_EQ(DisplayDepth, 16u);  // the depth recorded is the one the display runs at
    ASSERT_TRUE(DXBackBuffer && DXZBuffer && DXDevice);
    EXPECT_EQ(DXBackBuffer->Format().mBitCount, 16u);
    EXPECT_EQ(Logged("CreateDevice3D").size(), 1u);
    EXPECT_EQ(Logged("SetDisplayMode"),
              (std::vector<std::string>{"SetDisplayMode 640x480x32 0", "SetDisplayMode 640x480x16 0"}));
    EXPECT_EQ(Logged("ReleaseDisplay").size(), 1u);  // the 32-bit display
    EXPECT_TRUE(Logged("DetachDepthBuffer").empty());
    EXPECT_TRUE(Logged("ReleaseDevice3D").empty());
}

TEST_F(CDXInitStartTest, AFailedAttachAtSixteenBitsIsFatal) {
    SPlatDriverProfile p = Profile();
    p.mFailures.push_back({"AttachDepthBuffer", PLATERR_CANNOTATTACHSURFACE, 1, 1});
    Install(p);
    Init();
    EXPECT_EQ(sExits, std::vector<int>{DXINIT_ExitStatus(PLATERR_CANNOTATTACHSURFACE)});
}

TEST_F(CDXInitStartTest, FatalExitForOtherModulesShutsDownAndTakesOnlyTheFirstExit) {
    Init();
    ASSERT_TRUE(DXDevice);
    DXINIT_FatalExit(PlatResult(0x88760000u + 2048));
    DXINIT_FatalExit(PLATERR_GENERIC);
    EXPECT_EQ(sExits, std::vector<int>{1});
    EXPECT_EQ(mCapture.Errors(),
              std::vector<std::string>{"vantor: fatal display error D3DERR_INVALIDVERTEXFORMAT (88760800)\n"});
    EXPECT_FALSE(DXDirectDraw || DXDevice || DXDirectInput);
}

TEST_F(CDXInitStartTest, ShutdownReleasesEverythingOnce) {
    Init();
    DXINIT_Shutdown();
    EXPECT_FALSE(DXDirectDraw || DXPrimary || DXBackBuffer || DXZBuffer || DXDirect3D || DXDevice || DXDirectInput);
    DXINIT_Shutdown();  // a second shutdown finds nothing to release
    EXPECT_TRUE(sExits.empty());
}
}  // namespace

namespace {
size_t SoundTraces(const CTraceCapture& capture) {
    size_t n = 0;
    for (const std::string& t : capture.Traces())
        n += t.starts_with("DS Error");
    return n;
}
}  // namespace

TEST_F(CDXInitStartTest, AMachineWithoutASoundDeviceRunsSilentWithOneTrace) {
    SPlatSoundProfile sound;
    sound.mNoDevice = true;
    Plat_SetSoundProfile(sound);
    Init();
    Plat_SetSoundProfile({});
    EXPECT_TRUE(sExits.empty());
    EXPECT_EQ(DXDirectSound, nullptr);
    EXPECT_EQ(PrimaryBuffer, nullptr);
    EXPECT_EQ(SoundTraces(mCapture), 1u);
    EXPECT_TRUE(mCapture.Saw("DS Error: [D3d\\DXinit], line "));
    EXPECT_TRUE(mCapture.Saw("DSERR_NODRIVER: No sound driver is available for use. (88780078)\r\n"));
    EXPECT_TRUE(mCapture.Errors().empty());
    EXPECT_NE(DXDevice, nullptr);  // the display goes on
}

TEST_F(CDXInitStartTest, ARefusedCooperativeLevelIsReportedAndTheGameRunsSilent) {
    SPlatSoundProfile sound;
    sound.mFailures.push_back({"SetCooperativeLevel", PLATERR_SND_ALLOCATED, 1, 1});
    Plat_SetSoundProfile(sound);
    Init();
    Plat_SetSoundProfile({});
    EXPECT_TRUE(sExits.empty());
    EXPECT_EQ(DXDirectSound, nullptr);
    EXPECT_EQ(PrimaryBuffer, nullptr);
    EXPECT_TRUE(mCapture.Saw("DSERR_ALLOCATED"));
    // The device was let go: a new one can be made.
    std::unique_ptr<IPlatSound> device;
    EXPECT_EQ(Plat_CreateSound(device), PLAT_OK);
}
