// The hero's panel on the reference device, as a level shows it: portrait, pieces, health bar with its
// lost part, web-fluid gauge and cartridge count, compared pixel for pixel with its golden.
#include <cstring>
#include <vector>

#include "D3d/pctex.h"
#include "core/save/savegame.h"
#include "frontend/front.h"
#include "frontend/hud/panel.h"
#include "hero/player.h"
#include "tests/fixtures/hud_anims.h"
#include "tests/frontend/front_golden_rig.h"

class PanelGoldenTest : public CFrontGoldenTest {};

TEST_F(PanelGoldenTest, HeroPanelAtTwoThirdsHealth) {
    Mount({{"vt_fnt00.fnt", FntFix_File(FntFix_BlockFont(39))}});
    Math_BuildSinCosTable();
    const SSaveGame saved = GameState;
    std::strcpy(GameState.LevelName, "l1a1_t");
    UseReferenceScreen(0xFF304050);
    {
        CHudAnims anims(4, 7,
                        {CHudAnims::Anim("Vt", 5, 0, 16, 16), CHudAnims::Anim("Compass", 1, 5, 32, 32),
                         CHudAnims::Anim("Webcart", 1, 6, 16, 16)});
        for (int32_t i = 0; i < 7; ++i) {
            std::vector<uint16_t> texels(16 * 16, uint16_t(0x8000 | (31 - i * 4) << 10 | (i * 4) << 5 | 12));
            ASSERT_EQ(PCTEX_Upload(100 + i, 16, 16, 0x0900, texels.data(), 0, "hud", 0), 1);
        }
        Text_LoadFont("vt_fnt00.fnt", -1, -1, -1);
        Panel_Init();
        GameTicks = 1000;
        CPlayer* pHero = new CPlayer;
        pHero->mIgnoreInputFrames = 0;
        pHero->mLastCartridgeTick = pHero->mLastHealTick = 0;
        pHero->mMaxHealth = 90;
        pHero->mHealth = 60;
        pHero->mWebFluid = 3000;
        pHero->mNumCartridges = 7;
        PCRender_BeginFrame(1, -1);
        Panel_Display();
        PCRender_EndFrame(0);
        Fix_DeleteAllItems();
        for (int32_t i = 0; i < 7; ++i)
            PCTEX_Release(100 + i, 1);
    }
    GameTicks = 0;
    GameState = saved;
    // Every second pixel of every second row keeps the golden small.
    const SGoldenImage shot = ReadBack(*DXBackBuffer, 0, 0, 240, 180, 2);
    const std::string diff = Golden_Compare("hud_panel.bmp", shot);
    EXPECT_TRUE(diff.empty()) << diff;
    // Away from the panel the clear colour shows.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{119, 0}, std::pair{0, 89}, std::pair{119, 89}})
        EXPECT_EQ(Golden_Pixel(shot, x, y), Golden_As565(0x304050)) << x << ", " << y;
    // 60 of 90 health: along the health bar's row two thirds are lit and the last third is black.
    int32_t lit = 0, empty = 0;
    for (int32_t x = 0; x < shot.mWidth; ++x) {
        const uint32_t p = Golden_Pixel(shot, x, 28);
        if (p == 0)
            ++empty;
        else if (p != Golden_As565(0x304050))
            ++lit;
    }
    EXPECT_GT(empty, 0);
    EXPECT_EQ(lit, 2 * empty);
    Font_UnloadAll();
}
