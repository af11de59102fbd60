// The main menu and the difficulty screen on the reference device, compared pixel for pixel with their
// goldens: the menu background, the entries, the selected entry's title on its bar, the difficulty list.
#include <vector>

#include "D3d/pctex.h"
#include "core/system/winshell.h"
#include "frontend/front.h"
#include "frontend/pcmenu.h"
#include "frontend/menu.h"
#include "frontend/shell/shell_internal.h"
#include "tests/fixtures/hud_anims.h"
#include "tests/frontend/front_golden_rig.h"

class ShellGoldenTest : public CFrontGoldenTest {
protected:
    // The twentieth frame of a screen, when its title and box have settled: the window then counts as
    // closed, so the screen leaves after that frame.
    SGoldenImage Shoot(int32_t (*pScreen)()) {
        Mount({{"vt_fnt00.fnt", FntFix_File(FntFix_BlockFont(39))},
               {"vt_fnt02.fnt", FntFix_File(FntFix_BlockFont(39))},
               {"font_big.fnt", FntFix_File(FntFix_BlockFont(39))}});
        UseReferenceScreen(0xFF102030, 1 << 18);
        {
            // The background and the title bar: one plain texture each.
            CHudAnims anims(3, 2, {CHudAnims::Anim("menubg", 1, 0, 64, 32), CHudAnims::Anim("menubox", 1, 1, 16, 16)});
            anims.Name(1, TITLE_BAR_TEXTURE);
            std::vector<uint16_t> bg(64 * 32), bar(16 * 16, uint16_t(0x8000 | 20 << 10 | 8 << 5 | 8));
            for (int32_t i = 0; i < 64 * 32; ++i)
                bg[i] = uint16_t(0x8000 | ((i / 64) & 31) << 5 | 12);
            EXPECT_EQ(PCTEX_Upload(100, 64, 32, 0x0900, bg.data(), 0, "menubg", 0), 1);
            EXPECT_EQ(PCTEX_Upload(101, 16, 16, 0x0900, bar.data(), 0, "menubox", 0), 1);
            for (const char* pFont : {"vt_fnt00.fnt", "vt_fnt02.fnt", "font_big.fnt"})
                Text_LoadFont(pFont, -1, -1, -1);
            ShellInitialised = 1;
            static int32_t polls;
            polls = 0;
            PcMenuReadObserver = [] {
                if (++polls == 20) WinQuitSeen = true;
            };
            pScreen();
            PcMenuReadObserver = nullptr;
            WinQuitSeen = false;
            ShellInitialised = 0;
            MenuBackground = nullptr;
            PCTEX_Release(100, 1);
            PCTEX_Release(101, 1);
        }
        // The screen presented its frame: the picture is on the primary surface now. Every fourth pixel
        // of the 640 x 480 screen: 160 x 120.
        return ReadBack(*DXPrimary, 0, 0, 640, 480, 4);
    }
    // Where only the background shows it is the background texture stretched over the screen: no red,
    // the texels' blue of 12 (99 widened) throughout, and green growing with the texel row down the screen.
    static void ExpectBackground(const SGoldenImage& shot) {
        uint32_t lastGreen = 0;
        for (int32_t y : {10, 30, 90, 110}) {
            const uint32_t p = Golden_Pixel(shot, 150, y);
            EXPECT_EQ(p >> 16, 0u) << y;
            EXPECT_EQ(p & 0xFF, 99u) << y;
            EXPECT_GT(p >> 8 & 0xFF, lastGreen) << y;
            lastGreen = p >> 8 & 0xFF;
        }
    }
};

TEST_F(ShellGoldenTest, MainMenu) {
    const SGoldenImage shot = Shoot([] { return Shell_MainMenu(SHELL_NEWGAME); });
    const std::string diff = Golden_Compare("shell_mainmenu.bmp", shot);
    EXPECT_TRUE(diff.empty()) << diff;
    ExpectBackground(shot);
}

TEST_F(ShellGoldenTest, DifficultyScreen) {
    const SGoldenImage shot = Shoot([] { return Shell_NewGame(1); });
    const std::string diff = Golden_Compare("shell_difficulty.bmp", shot);
    EXPECT_TRUE(diff.empty()) << diff;
    ExpectBackground(shot);
}
