// A menu screen on the reference device: three lines in their kind-1 box of "menubox" pieces and the
// mouse cursor over them, compared pixel for pixel with its golden.
#include <vector>

#include "D3d/pctex.h"
#include "core/input/pcinput.h"
#include "frontend/front.h"
#include "frontend/pcmenu.h"
#include "frontend/menu.h"
#include "tests/fixtures/bmp_writer.h"
#include "tests/fixtures/hud_anims.h"
#include "tests/frontend/front_golden_rig.h"

namespace {
// A 12 x 12 arrow: white with a black edge, the rest colour 0 (see-through).
SBmpFix CursorPicture() {
    SBmpFix bmp;
    bmp.mWidth = bmp.mHeight = 12;
    bmp.mBits = 8;
    bmp.mPalette.assign(256, 0);
    bmp.mPalette[1] = 0xFFFFFF;
    bmp.mPalette[2] = 0x000001;
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 12; ++x)
            bmp.mPixels.push_back(x > y ? 0u : (x == y || x == 0) ? 2u : 1u);
    return bmp;
}
}  // namespace

class MenuGoldenTest : public CFrontGoldenTest {};

TEST_F(MenuGoldenTest, MenuInItsBoxWithTheCursor) {
    Mount({{"vt_fnt02.fnt", FntFix_File(FntFix_BlockFont(39))}, {"qrl\\cursor.bmp", BmpFix_File(CursorPicture())}});
    UseReferenceScreen(0xFF204060);
    {
        CHudAnims anims(3, 9, {CHudAnims::Anim("menubox", 9, 0, 16, 16)});
        // Each piece its own shade, so the frame shows where every piece went.
        for (int32_t i = 0; i < 9; ++i) {
            std::vector<uint16_t> texels(16 * 16, uint16_t(0x8000 | (i * 3) << 10 | (31 - i * 3) << 5 | 16));
            ASSERT_EQ(PCTEX_Upload(100 + i, 16, 16, 0x0900, texels.data(), 0, "menubox", 0), 1);
        }
        Text_LoadFont("vt_fnt02.fnt", -1, -1, -1);
        Front_UseMenuFontColours();
        CMenu* pMenu = new CMenu(256, 100, 0, 256, 256, 16);
        for (const char* p : {"ABC", "DEFGH", "IJ"})
            pMenu->AddEntry(p);
        pMenu->AlignHorizontally();
        pMenu->CreateZoomBox(1);
        pMenu->mpZoomBox->mCurWidth = pMenu->mpZoomBox->mTargetWidth;
        pMenu->mpZoomBox->mCurHeight = pMenu->mpZoomBox->mTargetHeight;
        pMenu->SetSelected(1);
        MenuCursorImage = new SlicedImageBMP(MENU_CURSOR_FILE, 0, 0, 0, 0x21);
        MousePresent = 1;
        MenuMouseX = 262;
        MenuMouseY = 118;
        PCRender_BeginFrame(1, -1);
        pMenu->Draw();
        pMenu->Draw();  // the box reached full size in the first frame; this one shows the lines
        PcMenu_DrawCursor();
        PCRender_EndFrame(0);
        MousePresent = 0;
        PcMenu_FreeCursor();
        delete pMenu;
        for (int32_t i = 0; i < 9; ++i)
            PCTEX_Release(100 + i, 1);
    }
    // The box lies round (256, 116) of the menu space: (320, 232) on the screen.
    const SGoldenImage shot = ReadBack(*DXBackBuffer, 240, 170, 160, 120);
    const std::string diff = Golden_Compare("menu_box_cursor.bmp", shot);
    EXPECT_TRUE(diff.empty()) << diff;
    // Left and right of the box, which is centred on the middle column, the clear colour shows.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{159, 0}, std::pair{0, 119}, std::pair{159, 119},
                               std::pair{10, 60}, std::pair{150, 60}})
        EXPECT_EQ(Golden_Pixel(shot, x, y), Golden_As565(0x204060)) << x << ", " << y;
    Font_UnloadAll();
}
