// The hero's panel on the reference device, as a level shows it: portrait, pieces, health bar with its
// lost part, web-fluid gauge and cartridge count, compared pixel for pixel with its golden.
#include <cstring>
#include <vector>

#include "D3d/dxinit.h"
#include "D3d/pctex.h"
#include "core/save/savegame.h"
#include "frontend/front.h"
#include "hero/player.h"
#include "platform/device3d.h"
#include "tests/fixtures/bmp_golden.h"
#include "tests/fixtures/hud_anims.h"
#include "tests/render/text_fixture.h"

class PanelGoldenTest : public CTextTest {};

TEST_F(PanelGoldenTest, HeroPanelAtTwoThirdsHealth) {
    Mount({{"vt_fnt00.fnt", FntFix_File(FntFix_BlockFont(39))}});
    Math_BuildSinCosTable();
    const SSaveGame saved = GameState;
    std::strcpy(GameState.LevelName, "l1a1_t");
    PCScreenWidth = 640;
    PCScreenHeight = 480;
    PCRenderSubmit = DXPOLY_SubmitPoly;
    DXPOLY_SetDefaultStates(0);
    DXPOLY_SetClearColour(0xFF304050);
    std::vector<uint8_t> prims(1 << 16);
    uint8_t* const pSavedCursor = PrimCursor;
    uint8_t* const pSavedEnd = PolyBufferEnd;
    PrimCursor = prims.data();
    PolyBufferEnd = prims.data() + prims.size();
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
    PrimCursor = pSavedCursor;
    PolyBufferEnd = pSavedEnd;

    SPlatLock lock;
    ASSERT_EQ(DXBackBuffer->Lock(lock, true, true), PLAT_OK);
    const SGoldenImage full = Golden_From565(reinterpret_cast<const uint16_t*>(lock.mpPixels), 240, 180,
                                             int32_t(lock.mPitch / 2));
    DXBackBuffer->Unlock();
    // Every second pixel of every second row keeps the golden small.
    SGoldenImage shot;
    shot.mWidth = full.mWidth / 2;
    shot.mHeight = full.mHeight / 2;
    for (int32_t y = 0; y < full.mHeight; y += 2)
        for (int32_t x = 0; x < full.mWidth; x += 2)
            for (int32_t c = 0; c < 3; ++c)
                shot.mBgr.push_back(full.mBgr[size_t((y * full.mWidth + x) * 3 + c)]);
    const std::string diff = Golden_Compare("hud_panel.bmp", shot);
    EXPECT_TRUE(diff.empty()) << diff;
    Font_UnloadAll();
}
