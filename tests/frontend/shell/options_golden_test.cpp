// The audio screen's sliders and the keyboard binding screen during a capture, on the reference device,
// compared pixel for pixel with their goldens and checked where the screens fix a pixel: the knob by the
// level, greyed on the rows not selected, and the "???" of the row being bound.
#include <vector>

#include "D3d/dxinit.h"
#include "D3d/dxinput.h"
#include "D3d/pctex.h"
#include "core/config/cfg.h"
#include "core/config/pcinput_bindings.h"
#include "core/input/pad.h"
#include "core/system/sys.h"
#include "core/system/winshell.h"
#include "frontend/front.h"
#include "frontend/menu.h"
#include "frontend/pcmenu.h"
#include "frontend/shell/shell_internal.h"
#include "platform/input.h"
#include "tests/fixtures/hud_anims.h"
#include "tests/frontend/front_golden_rig.h"

namespace {
constexpr uint16_t KNOB_COLOUR = 0x8000 | 31 << 10 | 31 << 5 | 31;  // white
constexpr uint16_t BAR_COLOUR = 0x8000 | 4 << 10 | 20 << 5 | 4;     // green
constexpr uint16_t CAP_COLOUR = 0x8000 | 20 << 10 | 4 << 5 | 4;     // red

class OptionsGoldenTest : public CFrontGoldenTest {
protected:
    void SetUp() override {
        CFrontGoldenTest::SetUp();
        Cfg_SetFolder(mFolder.path().c_str());
        mSaved = {SfxLevel, VoiceLevel, MovieLevel};
        // The frames clear to the reference screen's colour whatever screen ran before (the credits
        // leave black behind them).
        mSavedClear = ClearColour;
        mSavedHandedOn = ClearColourHandedOn;
        mSavedPickup = ClearColourPickup;
        ClearColour = 0;
        ClearColourHandedOn = -1;
        ClearColourPickup = 0;
        Plat_ResetInputScript();
        ASSERT_EQ(DXINIT_CreateInputObject(nullptr, DXDirectInput), PLAT_OK);
        PCPAD_Init();
    }
    void TearDown() override {
        DXINPUT_Release();
        DXINIT_ReleaseInputObject(DXDirectInput);
        DXDirectInput = nullptr;
        Plat_ResetInputScript();
        PCINPUT_DefaultKeyBindings();
        Cfg_SetFolder(nullptr);
        ClearColour = mSavedClear;
        ClearColourHandedOn = mSavedHandedOn;
        ClearColourPickup = mSavedPickup;
        SfxLevel = mSaved[0];
        VoiceLevel = mSaved[1];
        MovieLevel = mSaved[2];
        CFrontGoldenTest::TearDown();
    }
    // The screen's twentieth frame, with the key put down at poll keyPoll (0: none).
    SGoldenImage Shoot(void (*pScreen)(), uint8_t key, int32_t keyPoll) {
        Mount({{"vt_fnt00.fnt", FntFix_File(FntFix_BlockFont(39))},
               {"vt_fnt02.fnt", FntFix_File(FntFix_BlockFont(39))},
               {"font_big.fnt", FntFix_File(FntFix_BlockFont(39))}});
        UseReferenceScreen(0xFF102030, 1 << 18);
        // The screens' frames open on the next draw buffer's primitive space: give both buffers ours.
        mPrims.assign(SYS_PRIMBUFFER_SIZE, 0);
        const int32_t savedBuffer = CurrentDrawBuffer;
        uint8_t* pSavedPrims[2] = {DrawBuffer[0].mpPrimBuffer, DrawBuffer[1].mpPrimBuffer};
        CurrentDrawBuffer = 0;
        DrawBuffer[0].mpPrimBuffer = DrawBuffer[1].mpPrimBuffer = mPrims.data();
        PrimCursor = mPrims.data();
        {
            CHudAnims anims(3, 4, {CHudAnims::Anim("slider", 4, 0, 16, 16)});
            std::vector<uint16_t> cap(16 * 16, CAP_COLOUR), bar(16 * 16, BAR_COLOUR), knob(16 * 16, KNOB_COLOUR);
            EXPECT_EQ(PCTEX_Upload(100, 16, 16, 0x0900, cap.data(), 0, "slider", 0), 1);
            EXPECT_EQ(PCTEX_Upload(101, 16, 16, 0x0900, bar.data(), 0, "slider", 0), 1);
            EXPECT_EQ(PCTEX_Upload(102, 16, 16, 0x0900, cap.data(), 0, "slider", 0), 1);
            EXPECT_EQ(PCTEX_Upload(103, 16, 16, 0x0900, knob.data(), 0, "slider", 0), 1);
            for (const char* pFont : {"vt_fnt00.fnt", "vt_fnt02.fnt", "font_big.fnt"})
                Text_LoadFont(pFont, -1, -1, -1);
            ShellInitialised = 1;
            ReturnToTitle = 0;
            static int32_t polls, sKeyPoll;
            static uint8_t sKey;
            polls = 0;
            sKeyPoll = keyPoll;
            sKey = key;
            PcMenuReadObserver = [] {
                ++polls;
                if (sKeyPoll && polls == sKeyPoll)
                    Plat_QueueInput(EPlatInputDevice::Keyboard, {EPlatInputObject::Key, sKey, 1});
                if (sKeyPoll && polls == sKeyPoll + 1)
                    Plat_QueueInput(EPlatInputDevice::Keyboard, {EPlatInputObject::Key, sKey, 0});
                if (polls == 20) WinQuitSeen = true;
            };
            pScreen();
            PcMenuReadObserver = nullptr;
            WinQuitSeen = false;
            ShellInitialised = 0;
            ReturnToTitle = 1;
            MenuBackground = nullptr;
            for (int32_t h = 100; h < 104; ++h)
                PCTEX_Release(h, 1);
        }
        DrawBuffer[0].mpPrimBuffer = pSavedPrims[0];
        DrawBuffer[1].mpPrimBuffer = pSavedPrims[1];
        CurrentDrawBuffer = savedBuffer;
        return ReadBack(*DXPrimary, 0, 0, 640, 480, 2);
    }

    CTempDir mFolder{false};
    std::vector<int16_t> mSaved;
    std::vector<uint8_t> mPrims;
    int32_t mSavedClear = 0, mSavedHandedOn = -1;
    uint8_t mSavedPickup = 0;
};
}  // namespace

TEST_F(OptionsGoldenTest, AudioSliders) {
    SfxLevel = 11087;  // slider value 173: the knob from menu x 270 + 9 + 173 x 180 / 256 = 400
    VoiceLevel = 201;  // from 420
    MovieLevel = 0;    // from 279
    const SGoldenImage shot = Shoot(Shell_AudioOptions, 0, 0);
    // The picture is the screen halved: a menu point (x, y) is at (x x 5 / 8, y).
    const auto at = [&](int32_t x, int32_t y) { return Golden_Pixel(shot, x * 5 / 8, y); };
    const std::string diff = Golden_Compare("options_sliders.bmp", Golden_Crop(shot, 165, 76, 140, 58));
    EXPECT_TRUE(diff.empty()) << diff;
    const uint32_t musicKnob = at(407, 86), voiceKnob = at(427, 106), movieKnob = at(286, 126);
    EXPECT_EQ(musicKnob & 0xFF, musicKnob >> 16) << "the knob's white";
    EXPECT_GT(musicKnob & 0xFF, voiceKnob & 0xFF) << "the rows not selected are greyed";
    EXPECT_EQ(voiceKnob, movieKnob);
    EXPECT_NE(at(396, 86), musicKnob) << "the music knob starts at 400";
    EXPECT_NE(at(416, 106), voiceKnob) << "the voice knob starts at 420";
    const uint32_t bar = at(350, 86);
    EXPECT_GT(bar >> 8 & 0xFF, bar >> 16 & 0xFF) << "the bar's green from 285 to 465";
    EXPECT_NE(at(280, 86), bar) << "the left cap before the bar";
}

TEST_F(OptionsGoldenTest, BindingScreenWaitingForAKey) {
    // Return at the sixteenth poll, once the menus have opened, starts the capture of "up": its value
    // reads "???".
    const SGoldenImage shot = Shoot([] { PcMenu_ControllerConfig(1); }, 28, 16);
    EXPECT_STREQ(BindingText[0], "???") << "still capturing when the window closed";
    const std::string diff = Golden_Compare("options_binding_capture.bmp", Golden_Crop(shot, 190, 45, 130, 40));
    EXPECT_TRUE(diff.empty()) << diff;
}
