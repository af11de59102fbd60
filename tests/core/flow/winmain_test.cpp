// The window shell and a whole run of the game on the null platform: start-up order, the logo step,
// the shell, the level loop, the dispatch and the shutdown.
#include "D3d/dxinit.h"
#include "D3d/dxinput.h"
#include "D3d/dxsound.h"
#include "D3d/pctex.h"
#include "core/input/pad.h"
#include "core/input/pcinput.h"
#include "core/movie/movie.h"
#include "core/sound/dcsfx.h"
#include "core/sound/speech.h"
#include "render/dcrender.h"
#include "render/palette.h"
#include "render/pcrender.h"
#include "render/text.h"
#include "render/wibble.h"
#include "effects/bit.h"
#include "tests/core/flow/spine_fixture.h"
#include "tests/fixtures/fixtures.h"
#include "tests/fixtures/pkr_writer.h"
#include "tests/fixtures/trace_capture.h"

namespace {
// What the first pad poll (Pad_Init's) found started: the gamma ramp, the pad ports and the input devices.
// Then how many level frames found the previous frame's draw frame closed (each opens one, as its drawing
// would).
struct SFirstPoll {
    bool mSeen = false, mGamma = false, mPorts = false, mMouse = false, mPadsStarted = false;
    size_t mAt = 0;  // its place in the log
};
SFirstPoll FirstPoll;
bool InLevel = false;
int LevelPolls = 0;
int FramesFoundClosed = 0;
// Whether the renderer's defaults were set when the front end started.
bool RenderDefaultsAtFront = false;
int32_t BitsAtFront = 0, BitsAtPanel = 0;
bool RenderDefaultsSet() {
    return ViewScaleX == 6553 && WibbleSineTable[15][16] == ((Math_Sin(1024) * 15) >> 4) && FogEnd == 8048;
}
void RunHook(const char* pName) {
    CSpineTest::NoteCleanup(pName);
    std::string name = pName;
    if (name == "Front_CreateYesNoMenu") RenderDefaultsAtFront = RenderDefaultsSet();
    // The bit lists start between the front end and the panel: their start sets the bit count to 0.
    if (name == "Front_CreateYesNoMenu") BitsAtFront = NumBits;
    if (name == "Panel_Init") BitsAtPanel = NumBits;
    // The pad poll reads the menu pointer.
    if (name == "PcMenu_ReadMouse" && !FirstPoll.mSeen)
        FirstPoll = {true,
                     GammaRamp[255] != 0,
                     PCPadPorts[0].mpReady != nullptr,
                     MousePresent != 0,
                     PadInitialised != 0,
                     Stub_Log().size() - 1};
    // The level runs 120 frames from its start, whatever the front end's screens took before it.
    if (name == "Front_StartLevel") {
        InLevel = true;
        CSpineTest::PressingReturn = false;
        Plat_SetFrameLimit(120);
    }
    if (name == "Trig_ClearCommandPoints") InLevel = false;  // the level's cleanup
    if (name == "PcMenu_ReadMouse" && InLevel) {
        ++LevelPolls;
        if (!PCRender_InFrame()) ++FramesFoundClosed;
        PCRender_BeginFrame(1, -1);
    }
    // The shell picks 800x600, so the game main's mode change rebuilds the display, which starts by
    // releasing the textures.
    if (name == "Shell_Main") {
        ConfigWidth = 800;
        ConfigHeight = 600;
    }
}
}  // namespace

class WinMainTest : public CSpineTest {
protected:
    CTempDir mDir;
    void SetUp() override {
        CSpineTest::SetUp();
        // The game's data: an archive whose members the run does not need (each open of a game file fails).
        ASSERT_TRUE(CPkrWriter().Dir("data\\").Stored("readme.txt", ByteVec{'x'}).Write("data.pkr"));
    }
    void TearDown() override {
        Stub_SetHook(nullptr);
        Plat_SetDriverProfile(Plat_DefaultDriverProfile());
        HasHardware3D = 1;
        Stub_SetHook(nullptr);
        CSpineTest::TearDown();
    }
};

TEST_F(WinMainTest, WindowProcedureTable) {
    IPlatWindow& win = Plat_Window();
    ASSERT_TRUE(win.RegisterClass("Vantor PC", Win_WndProc));
    MainWindow = win.CreateWindow("Vantor PC", "Vantor PC", 0, 0, 640, 480);
    ASSERT_NE(MainWindow, 0u);
    struct SRow {
        uint32_t message;
        uintptr_t key;
    };
    // Swallowed: nothing reaches the queue or closes the window.
    const SRow swallowed[] = {
        {PLATMSG_KEYDOWN, PLATKEY_TAB},
        {PLATMSG_KEYDOWN, PLATKEY_ALT},
        {PLATMSG_KEYDOWN, PLATKEY_LWIN},
        {PLATMSG_KEYDOWN, PLATKEY_F10},
        {PLATMSG_KEYDOWN, 'A'},
        {PLATMSG_KEYDOWN, PLATKEY_ESCAPE},
        {PLATMSG_SYSKEYDOWN, 115},
        {PLATMSG_SYSCOMMAND, 0},
        {PLATMSG_HOTKEY, 0},
        {PLATMSG_KEYUP, PLATKEY_F12},
        {PLATMSG_CHAR, 'a'},
        {PLATMSG_SIZE, 0},
    };
    for (const SRow& row : swallowed) {
        EXPECT_EQ(Win_WndProc(MainWindow, row.message, row.key, 0), 0) << row.message << " " << row.key;
        EXPECT_EQ(Win_PumpMessages(), 117);
        EXPECT_TRUE(win.IsWindow(MainWindow));
    }
    EXPECT_EQ(Win_WndProc(MainWindow, PLATMSG_KEYDOWN, PLATKEY_F12, 0), 0);
    EXPECT_EQ(Win_PumpMessages(), -1);
    EXPECT_FALSE(win.IsWindow(MainWindow));
}

TEST_F(WinMainTest, ClassRegistrationFailureGivesMinusOne) {
    PlatFaults.mRegisterClassFails = true;
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 0), -1);
}

TEST_F(WinMainTest, WindowCreationFailureGivesMinusOne) {
    PlatFaults.mCreateWindowFails = true;
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 0), -1);
    EXPECT_TRUE(Traced("Unable to create application window!\r\n"));
}

TEST_F(WinMainTest, RefusalWithoutThreeDNorMMX) {
    struct SRow {
        uint8_t hardware;
        int mmx;
        int exitCode;
        bool gameRan;
    };
    const SRow rows[] = {
        {0, 0, WIN_EXIT_REFUSED, false},
        {0, 1, 0, true},  // the software rasteriser
        {1, 0, 0, true},  // hardware
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.hardware * 10 + row.mmx);
        Plat_Shutdown();
        ASSERT_TRUE(Plat_Startup(EPlatBackend::Null));
        auto timer = std::make_unique<CManualTimer>();
        mpClock = timer.get();
        Plat_SetTimer(std::move(timer));
        ResetFrontEnd();
        QuitRequested = 0;
        PlatFaults.mCpuHasMMX = row.mmx;
        // The display start-up finds the hardware device, or only the RGB device.
        SPlatDriverProfile profile = Plat_DefaultDriverProfile();
        if (!row.hardware) profile.mDevices3D = {{EPlatDevice3DKind::Rgb, "RGB Emulation", "Software rasteriser"}};
        Plat_SetDriverProfile(profile);
        Plat_SetFrameLimit(3);
        PressReturnUntilLevel();
        Stub_StartRecording();
        EXPECT_EQ(WinMain(nullptr, nullptr, "", 0), row.exitCode);
        EXPECT_EQ(HasHardware3D, row.hardware);
        EXPECT_EQ(Count("Shell_Main") > 0, row.gameRan);
        // Both paths run the display shutdown, which stops the sound layer and releases its device.
        EXPECT_EQ(DXDirectSound, nullptr);
        EXPECT_EQ(PrimaryBuffer, nullptr);
    }
}

TEST_F(WinMainTest, WholeRunInOrder) {
    std::fill(std::begin(GammaRamp), std::end(GammaRamp), uint8_t(0));
    FirstPoll = {};
    InLevel = false;
    LevelPolls = 0;
    FramesFoundClosed = 0;
    ViewScaleX = 0;
    FogEnd = 0;
    std::fill(&WibbleSineTable[0][0], &WibbleSineTable[0][0] + WIBBLE_ROWS * WIBBLE_STEPS, int16_t(0));
    Stub_SetHook(RunHook);
    NumBits = -77;
    BitsAtFront = BitsAtPanel = 0;
    Plat_SetFrameLimit(1000);  // a guard: the level's start sets its own
    PressReturnUntilLevel();
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 0), 0);

    // Start-up, in the order each service finds what it needs already running; the display start-up
    // built the gamma ramp before the game main began.
    // The pads' hardware start found the input object, and Pad_Init polled once before the services after
    // the camera's (empty) start-up hook started.
    EXPECT_TRUE(FirstPoll.mSeen);
    EXPECT_TRUE(FirstPoll.mGamma);
    EXPECT_TRUE(FirstPoll.mPorts);
    EXPECT_TRUE(FirstPoll.mMouse);
    EXPECT_TRUE(FirstPoll.mPadsStarted);
    const auto& log = Stub_Log();
    EXPECT_LT(FirstPoll.mAt, size_t(std::find(log.begin(), log.end(), "Front_CreateYesNoMenu") - log.begin()));
    EXPECT_EQ(Calls({"Front_CreateYesNoMenu", "Panel_Init"}),
              (std::vector<std::string>{"Front_CreateYesNoMenu", "Panel_Init"}));
    EXPECT_EQ(BitsAtFront, -77);
    EXPECT_EQ(BitsAtPanel, 0);
    // The movie sound was bound to the sound device and speech opened; each cleanup reopened it.
    EXPECT_EQ(MovieSoundReady, 1);
    EXPECT_EQ(SpeechOpen.load(), 1);  // the final cleanup reopened it
    // The renderer's defaults were set before the front end started.
    EXPECT_TRUE(RenderDefaultsAtFront);
    // The sound layer started, and asked for the global bank (the test's data holds none).
    EXPECT_EQ(SfxInitialised, 1);
    EXPECT_TRUE(Traced("could not find sound bank vantor.kat..."));
    // The icons were asked for at start (the test's data holds none) and none is left at the end.
    EXPECT_TRUE(Traced("Error loading icon tex: qrl\\butlarrow.bmp\r\n"));
    for (int32_t handle : IconTextures)
        EXPECT_EQ(handle, -1);
    // The packer and the palette allocator ran: both palette pages have their lines.
    EXPECT_EQ(Palette256PageY, Palette16PageY + 256);
    EXPECT_NE(PaletteFreeList, nullptr);
    // The resident files but the software-only one, the front end's four at each of its two visits and the
    // main menu's posed hero were asked for; the test's data holds none.
    const auto& traces = Traces();
    EXPECT_EQ(std::count_if(traces.begin(), traces.end(),
                            [](const std::string& t) { return t.ends_with(".psx: the file cannot be opened"); }),
              9 + 2 * 4 + 1);
    // The four logos were asked for in order and skipped (the test's data holds no movie), each marked seen.
    std::vector<std::string> logos;
    for (const std::string& t : traces)
        if (t.starts_with("\t\tUnable to open movie file ")) logos.push_back(t);
    EXPECT_EQ(logos,
              (std::vector<std::string>{
                  "\t\tUnable to open movie file CRBNLOGO.bik\r\n", "\t\tUnable to open movie file BRONWICKE.bik\r\n",
                  "\t\tUnable to open movie file PALLIDOR.bik\r\n", "\t\tUnable to open movie file QUORLANE.bik\r\n"}));
    EXPECT_EQ(MoviePlaying.load(), 0);
    // Shell, one level of 120 frames, the dispatch, the shell again, the final cleanup, the shutdown.
    EXPECT_EQ(
        Calls({"Init_LevelCleanup(0)", "Init_LevelCleanup(3)", "Shell_Main", "Front_StartLevel"}),
        (std::vector<std::string>{"Init_LevelCleanup(0)", "Shell_Main", "Front_StartLevel", "Init_LevelCleanup(0)",
                                  "Shell_Main", "Init_LevelCleanup(3)"}));
    EXPECT_EQ(MenuCursorImage, nullptr);
    // The start-up fonts were asked for (the test's data holds none) and no font is left at the end.
    EXPECT_TRUE(Traced("File not found"));
    for (const CFont* pFont : FontSlots)
        EXPECT_EQ(pFont, nullptr);
    // The final cleanup turned the sound off; the shutdown released the input devices and the sound device.
    EXPECT_TRUE(Traced("Stubbed: SFX_Off( void )\n"));
    EXPECT_EQ(DXINPUT_ReadKeyboard(), -1);
    EXPECT_EQ(DXDirectSound, nullptr);
    EXPECT_EQ(PrimaryBuffer, nullptr);
    EXPECT_EQ(LevelPolls, 120);
    // Every level frame closed its draw frame: each found the one before closed, and none is left open.
    EXPECT_EQ(FramesFoundClosed, 120 - 1);
    EXPECT_FALSE(PCRender_InFrame());
    EXPECT_EQ(LoadedModules, nullptr);
    EXPECT_FALSE(Traced("Not all code modules cleared!"));
    EXPECT_FALSE(Plat_Window().IsWindow(MainWindow));
}

// Without a usable data.pkr the game says which file in which folder, in the box (on standard error on
// this platform) too, makes nothing in the folder, runs no front end and fails.
TEST_F(WinMainTest, WithoutItsDataTheGameNamesTheFileAndFolderMakesNothingAndFails) {
    const std::string folder = std::filesystem::current_path().string();
    struct SRow {
        bool mMissing;  // no file at all, or an empty one
        const char* pReason;
    };
    const SRow rows[] = {
        {true, "No such file or directory"},
        {false, "Error reading PKR_HEADER from data.pkr"},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.pReason);
        Plat_Shutdown();  // a fresh window class for each run
        ASSERT_TRUE(Plat_Startup(EPlatBackend::Null));
        auto timer = std::make_unique<CManualTimer>();
        mpClock = timer.get();
        Plat_SetTimer(std::move(timer));
        std::filesystem::remove_all("data.pkr");
        if (!row.mMissing) {
            ASSERT_TRUE(Fix_WriteFile("data.pkr", ByteVec{}));
        }
        Stub_StartRecording();
        Plat_SetFrameLimit(50);  // a guard
        CTraceCapture capture;
        EXPECT_EQ(WinMain(nullptr, nullptr, "", 0), 1);
        const std::string told = "cannot open the game archive " + folder + "/data.pkr: " + row.pReason;
        EXPECT_EQ(capture.Errors(), (std::vector<std::string>{"vantor: " + told + "\n",
                                                              "VantorPC Fatal Error: C" + told.substr(1) + ".\n"}));
        EXPECT_EQ(Count("Shell_Main"), 0u);
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator("."))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, (std::vector<std::string>(row.mMissing ? 0 : 1, "data.pkr")));
    }
}
