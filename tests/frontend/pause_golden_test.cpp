// The pause screen on the reference device: the emblem faded in over a cleared frame, "Paused" and the
// three lines of the pause menu, compared pixel for pixel with its golden.
#include <vector>

#include "D3d/dxinit.h"
#include "core/input/pad.h"
#include "core/math/matrix.h"
#include "frontend/front.h"
#include "frontend/menu.h"
#include "platform/device3d.h"
#include "tests/fixtures/bmp_golden.h"
#include "tests/render/text_fixture.h"

class PauseGoldenTest : public CTextTest {};

TEST_F(PauseGoldenTest, EmblemAndMenuOverTheFrame) {
    Mount({{"vt_fnt02.fnt", FntFix_File(FntFix_BlockFont(39))}});
    Math_BuildSinCosTable();
    PCScreenWidth = 640;
    PCScreenHeight = 480;
    DisplayWidth = 640;
    DisplayHeight = 480;
    PCRenderSubmit = DXPOLY_SubmitPoly;
    DXPOLY_SetDefaultStates(0);
    DXPOLY_SetClearColour(0xFF204060);
    std::vector<uint8_t> prims(1 << 16);
    uint8_t* const pSavedCursor = PrimCursor;
    uint8_t* const pSavedEnd = PolyBufferEnd;
    PrimCursor = prims.data();
    PolyBufferEnd = prims.data() + prims.size();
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

    SPlatLock lock;
    ASSERT_EQ(DXBackBuffer->Lock(lock, true, true), PLAT_OK);
    const auto* pPixels = reinterpret_cast<const uint16_t*>(lock.mpPixels);
    const int32_t pitch = int32_t(lock.mPitch / 2);
    // "Paused" and the menu round the screen's middle, with the emblem's inner edges either side.
    const SGoldenImage shot = Golden_From565(pPixels + 80 * pitch + 240, 160, 200, pitch);
    DXBackBuffer->Unlock();
    const std::string diff = Golden_Compare("pause_screen.bmp", shot);
    EXPECT_TRUE(diff.empty()) << diff;

    CMenu_Delete(pPauseMenu);
    pPauseMenu = nullptr;
    PauseState = PAUSE_RUNNING;
    GamePaused = 0;
    EmblemOn = 0;
    EmblemFade = 0;
    CMenu_Delete(pYesNoMenu);
    pYesNoMenu = nullptr;
    PrimCursor = pSavedCursor;
    PolyBufferEnd = pSavedEnd;
    Font_UnloadAll();
}
