// The pause screen on the reference device: the emblem faded in over a cleared frame, "Paused" and the
// three lines of the pause menu, compared pixel for pixel with its golden.
#include "core/input/pad.h"
#include "core/math/matrix.h"
#include "frontend/front.h"
#include "frontend/menu.h"
#include "tests/frontend/front_golden_rig.h"

class PauseGoldenTest : public CFrontGoldenTest {
protected:
    void TearDown() override {
        CMenu_Delete(pPauseMenu);
        pPauseMenu = nullptr;
        PauseState = PAUSE_RUNNING;
        GamePaused = 0;
        EmblemOn = 0;
        EmblemFade = 0;
        CMenu_Delete(pYesNoMenu);
        pYesNoMenu = nullptr;
        CFrontGoldenTest::TearDown();
    }
};

TEST_F(PauseGoldenTest, EmblemAndMenuOverTheFrame) {
    Mount({{"vt_fnt02.fnt", FntFix_File(FntFix_BlockFont(39))}});
    Math_BuildSinCosTable();
    UseReferenceScreen(0xFF204060);
    Text_LoadFont("vt_fnt02.fnt", -1, -1, -1);
    Front_UseMenuFontColours();
    Front_CreateYesNoMenu();
    // A controller counted missing opens the pause by itself; a usable pad then shows the menu.
    BackupReadyPrev = 1;
    PadMissingFrames = 1;
    Pause_Update();
    ASSERT_EQ(PauseState, PAUSE_NO_PAD);
    Pads[0].mPadType = PADTYPE_DIGITAL;
    Pause_Update();
    ASSERT_EQ(PauseState, PAUSE_MENU);
    for (int32_t frame = 0; frame < 10; ++frame) {  // the emblem's fade and the zoom box run their course
        PCRender_BeginFrame(1, -1);
        Pause_DrawEmblem();
        Pause_DrawMenus();
        PCRender_EndFrame(frame == 9 ? 0 : 1);
    }
    EXPECT_EQ(EmblemFade, 768);

    // "Paused" and the menu round the screen's middle, with the emblem's inner edges either side.
    const SGoldenImage shot = ReadBack(*DXBackBuffer, 240, 80, 160, 200);
    const std::string diff = Golden_Compare("pause_screen.bmp", shot);
    EXPECT_TRUE(diff.empty()) << diff;
    // The emblem's halves span the whole screen and subtract: between the lines of text the frame is one
    // colour, no channel brighter than the clear colour's.
    const uint32_t ground = Golden_Pixel(shot, 0, 0), clear = Golden_As565(0x204060);
    for (const auto& [x, y] : {std::pair{159, 0}, std::pair{0, 199}, std::pair{159, 199}, std::pair{80, 100}})
        EXPECT_EQ(Golden_Pixel(shot, x, y), ground) << x << ", " << y;
    for (int32_t shift = 0; shift < 24; shift += 8)
        EXPECT_LE(ground >> shift & 0xFF, clear >> shift & 0xFF) << shift;
    EXPECT_NE(ground, clear);
    Font_UnloadAll();
}
