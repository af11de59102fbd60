// The two small screens inside the level flow: the game-over question after the hero's death, and the
// cut scenes with the comic cover that opens some chapters.
#include "core/input/pad.h"
#include "core/movie/movie.h"
#include "core/sound/dcsfx.h"
#include "core/system/pctimer.h"
#include "core/system/sys.h"
#include "core/system/winshell.h"
#include "frontend/front.h"
#include "frontend/front_internal.h"
#include "render/hud_draw.h"
#include "frontend/menu.h"
#include "frontend/pcmenu.h"
#include "hero/hero.h"
#include "render/image.h"
#include "render/text.h"
#include "world/base/item.h"

namespace {
constexpr uint32_t GAME_OVER_HOLD_TICKS = 80;
constexpr uint32_t COVER_TICKS = 300;  // five seconds

struct SSceneMovie {
    int32_t mScene;
    const char* mpCover;  // null: the movie alone
    int32_t mMovie;
};
constexpr SSceneMovie SceneMovies[] = {
    {11, "L1COV.bmp", 4}, {12, nullptr, 5},  {21, "L2COV.bmp", 6}, {22, nullptr, 7},  {23, nullptr, 8},
    {31, nullptr, 9},     {41, "L4COV.bmp", 10}, {42, nullptr, 11}, {51, "L5COV.bmp", 12}, {52, nullptr, 13},
    {53, nullptr, 14},    {54, nullptr, 15}, {61, nullptr, 16},    {71, "L7COV.bmp", 17}, {72, nullptr, 18},
    {73, nullptr, 19},    {81, "L8COV.bmp", 20}, {82, nullptr, 21}, {83, nullptr, 22},    {84, nullptr, 23},
    {85, nullptr, 24},
};

void DrawGameOver(void* pContext) {
    auto* pMenu = static_cast<CMenu*>(pContext);
    pMenu->Draw();
    Text_SetAlign(0);
    Text_SetScale(256);
    Text_SetColour(127, 25, 33);
    HudBackEnd.mpPrint(256, 64, "game over");
    PcMenu_DrawCursor();
}
}  // namespace

int32_t Front_GameOver() {
    if (FrontCallObserver) FrontCallObserver("Front_GameOver");
    Pad_Poll();
    Pad_Flush(nullptr);
    Text_SetScale(256);
    // The greyed last frame stays behind the question.
    DrawBuffer[0].mClearEnable = DrawBuffer[1].mClearEnable = 0;
    CMenu* pMenu = new CMenu(256, 112, 0, 256, 256, 16);
    int32_t retry = 0;
    if (pMenu) {
        pMenu->AddEntry("retry");
        pMenu->AddEntry("quit");
        pMenu->mWrap = 0;
        pMenu->mPulse = 1;
        bool accepted = false;
        while (!accepted && Front_ModalFrame(DrawGameOver, pMenu)) {
            bool accept, back, any, pause;
            Front_ReadMenuKeys(&accept, &back, &any, &pause);
            pMenu->Update();
            accepted = accept || PcMenu_ClickedSelected(*pMenu);
        }
        Front_PlaySound(SND_GAME_OVER);
        // A closed window leaves the level for the front end, which then quits.
        retry = accepted && pMenu->IsSelected("retry") ? 1 : 0;
        Utils_WaitTicks(1);
        CMenu_Delete(pMenu);
    }
    DrawBuffer[0].mClearEnable = DrawBuffer[1].mClearEnable = 1;
    WaitCountdown = GAME_OVER_HOLD_TICKS;
    Utils_WaitCountdown();
    return retry;
}

int32_t Front_ShowCover(const char* pFileName) {
    Front_ConsumePress(PADBTN_START);
    Front_ConsumePress(PADBTN_JUMP);
    Image_DisplayBmp(pFileName);
    const uint32_t start = TickCount.load();
    for (;;) {
        Pad_Poll();
        if (PcMenu_KeyPressed(MENUKEY_ESCAPE | MENUKEY_MOUSE_RIGHT | MENUKEY_JOY_KICK | MENUKEY_JOY_START, true, true)) {
            Front_ConsumePress(PADBTN_START);
            return 1;
        }
        if (PcMenu_KeyPressed(MENUKEY_RETURN | MENUKEY_MOUSE_LEFT | MENUKEY_JOY_JUMP, true, true)) {
            Front_ConsumePress(PADBTN_JUMP);
            return 0;
        }
        if (TickCount.load() - start >= COVER_TICKS) return 0;
        if (Win_PumpMessages() == -1 || WinQuitSeen.load()) return 0;
        Utils_WaitTicks(1);
    }
}

void Front_PlaySceneMovie(int32_t scene) {
    if (FrontCallObserver) FrontCallObserver("Front_PlaySceneMovie");
    DCSFX_StopAll();
    if (CPlayer* pHero = Hero_Get()) Player_FreeReleasableBuffer(pHero);
    for (const SSceneMovie& s : SceneMovies) {
        if (s.mScene != scene) continue;
        if (s.mpCover) Front_ShowCover(s.mpCover);
        Movie_Play(s.mMovie, 1, 1, 1.0f);
        return;
    }
}
