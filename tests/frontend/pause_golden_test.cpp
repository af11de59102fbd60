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
    const std::string diff = Golden_Compare("pause_screen.bmp", ReadBack(*DXBackBuffer, 240, 80, 160, 200));
    EXPECT_TRUE(diff.empty()) << diff;
    Font_UnloadAll();
}
