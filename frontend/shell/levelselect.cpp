// The level select of the special menu: the levels reached so far, or every level once unlocked.
#include <cstring>

#include "core/system/sys.h"
#include "core/util/utils.h"
#include "frontend/cheat.h"
#include "frontend/front.h"
#include "frontend/pcmenu.h"
#include "frontend/menu.h"
#include "frontend/shell/shell_internal.h"

// Returns 1 when a level was chosen, with its name put in GameState, and 0 after going back or
// quitting.
int32_t Shell_LevelSelect() {
    Shell_Assert("Shell_LevelSelect");
    Shell_NoteScreen("Shell_LevelSelect");
    Front_UseNormalFont();
    CMenu* pMenu = new CMenu(0, 0, 1, 256, 256, 13);
    pMenu->SetMargin(10);
    // The level that comes next is offered even though its count may still be 0. No flag is asked
    // for, hence the null.
    const int32_t next = Shell_FindNextLevel(nullptr);
    for (int32_t i = 0; i < NUMLEVELS; ++i) {
        const char* pTitle = LevelTable[i].Title;
        if (!pTitle || !pTitle[0]) {
            Sys_Assert("Bad level name");
            continue;
        }
        // Levels left out make menu indices differ from table indices. If only levels 0 and 5 have
        // been played, next is 1 and the menu entries 0, 1, 2 stand for levels 0, 1, 5.
        if (LevelSelectUnlocked || GameState.LevelCounts[i] > 0 || i == next) pMenu->AddEntry(pTitle);
    }
    pMenu->mRepeatDivisor = 1;
    // Nine entries show at a time, and a longer list gets the other kind of zoom box below.
    pMenu->mNumVisible = 9;
    pMenu->mWrap = 0;
    pMenu->AlignHorizontally();
    pMenu->CentreVertically();
    pMenu->CreateZoomBox(pMenu->mNumEntries > 9 ? 2 : 1);

    int32_t titleX = 0, result = 0;
    for (;;) {
        const uint32_t start = Shell_BeginFrame();
        Shell_DrawBackground();
        Shell_DrawScreenTitle(titleX, "level select");
        pMenu->Draw();
        PcMenu_DrawCursor();
        Shell_EndFrame();
        titleX = Front_EaseTo(titleX, 128);
        if (pMenu->mSelected > MAXMENUENTRIES) Pad_Flush(nullptr);
        Pad_Poll();
        CheckForPadUnplugged();
        pMenu->Update();
        if (Shell_MenuBack()) {
            Shell_ClearPress(SHELL_PAD_KICK);
            Shell_PlaySound(SHELL_SOUND_BACK);
            break;
        }
        if (Shell_MenuAccepted(*pMenu)) {
            Shell_ClearPress(SHELL_PAD_START);
            Shell_ClearPress(SHELL_PAD_JUMP);
            // The title is what links a menu entry to its level, since the index does not. It is
            // used up before the menu is deleted.
            const char* pChosen = pMenu->mEntries[pMenu->mSelected].mpText;
            // Emptied first, so that the name of an earlier level cannot remain if no title
            // matches.
            GameState.LevelName[0] = 0;
            for (int32_t i = 0; LevelTable[i].Title && LevelTable[i].Title[0]; ++i) {
                // The comparison ignores case and the first match wins, so two levels with the
                // same title would both lead to the earlier one.
                if (Utils_StringEqualNoCase(LevelTable[i].Title, pChosen)) {
                    Utils_CopyString(LevelTable[i].Name, GameState.LevelName, int32_t(sizeof GameState.LevelName));
                    break;
                }
            }
            // The chosen level starts afresh, with no restart point and with web fluid, cartridges
            // and armour at zero.
            GameState.RestartName[0] = 0;
            GameState.WebFluid = 0;
            GameState.WebCartridges = 0;
            GameState.ArmourPoints = 0;
            GameState.ArmourOn = 0;
            Shell_PlaySound(SHELL_SOUND_ACCEPT);
            // Set only here, so the caller can tell a choice from leaving, which does not touch
            // GameState.
            result = 1;
            break;
        }
        Shell_FrameTail(start);
        if (Shell_QuitSeen()) break;
    }
    CMenu_Delete(pMenu);
    Shell_LeaveScreen();
    return result;
}
