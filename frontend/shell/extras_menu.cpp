// The extras menu, titled "special" on screen (costumes, credits, cheats and the level select), and the
// cheat entry.
#include <cstring>

#include "core/system/sys.h"
#include "frontend/cheat.h"
#include "frontend/front.h"
#include "frontend/pcmenu.h"
#include "frontend/menu.h"
#include "frontend/shell/shell_internal.h"
#include "hero/player.h"
#include "render/text.h"

namespace {
// One entry of the menu: its text, the code Shell_Special returns for it, and one or two lines of
// explanation. mpLine2 is null where one line is enough.
struct SExtrasEntry {
    const char* mpText;
    int32_t mCode;
    const char* mpLine1;
    const char* mpLine2;
};
// The position here is also the menu index. The level select must stay last, because it is hidden
// by lowering the count, which leaves the other indices alone.
constexpr SExtrasEntry ENTRIES[] = {
    {"costumes", SHELL_COSTUMES, "change in-game vantor outfit", "and gain special abilities"},
    {"view credits", SHELL_CREDITS, "view credits of those who", "worked on this game"},
    {"cheats", SHELL_CHEATS, "enter cheat codes", nullptr},
    {"level select", SHELL_LEVELSELECT, "select which level to play", nullptr},
};

// True once the level select is unlocked or at least one level has a count above 0.
bool LevelSelectOffered() {
    if (LevelSelectUnlocked) return true;
    for (uint8_t count : GameState.LevelCounts)
        if (count > 0) return true;
    return false;
}
}  // namespace

// Returns the code of the accepted entry, or 0 after going back or quitting. defaultCode names the
// entry selected at the start.
int32_t Shell_Special(int32_t defaultCode) {
    Shell_Assert("Shell_Special");
    Shell_NoteScreen("Shell_Special");
    Front_UseNormalFont();
    CMenu* pMenu = new CMenu(256, 0, 0, 256, 256, 16);
    const int32_t count = LevelSelectOffered() ? 4 : 3;
    for (int32_t i = 0; i < count; ++i)
        pMenu->AddEntry(ENTRIES[i].mpText);
    pMenu->CentreVertically();
    pMenu->CreateZoomBox(0);
    int32_t select = -1;
    // Searches all four entries, even when only three are shown, so a hidden level select is told
    // apart from an unknown code. Both cases fall back to entry 0: with three entries shown, the
    // level select gives 3, which is not below 3.
    for (int32_t i = 0; i < 4; ++i)
        if (ENTRIES[i].mCode == defaultCode) select = i;
    if (select < 0) {
        Sys_Assert("Bad default sent to Shell_Special");
        select = 0;
    } else if (select >= count) {
        Sys_Assert("Bad default sent to Shell_Special");
        select = 0;
    }
    pMenu->SetSelected(select);

    int32_t titleX = 0, result = 0;
    for (;;) {
        const uint32_t start = Shell_BeginFrame();
        Shell_DrawBackground();
        Shell_DrawScreenTitle(titleX, "special");
        pMenu->Draw();
        // The selection is checked against the count before it is used as an index into ENTRIES,
        // here and again on accept.
        if (pMenu->IsReady() && pMenu->mSelected < count) {
            const SExtrasEntry& e = ENTRIES[pMenu->mSelected];
            Front_UseMenuFont();
            Front_UseMenuFontColours();
            Text_SetAlign(0);
            Text_Print(256, 180, e.mpLine1);
            if (e.mpLine2) Text_Print(256, 193, e.mpLine2);
            Front_UseNormalFont();
            Front_UseNormalFontColours();
        }
        PcMenu_DrawCursor();
        Shell_EndFrame();
        // The title slides in, moving closer to 128 with each frame.
        titleX = Front_EaseTo(titleX, 128);
        if (pMenu->mSelected > MAXMENUENTRIES) Pad_Flush(nullptr);
        Pad_Poll();
        CheckForPadUnplugged();
        pMenu->Update();
        // Back is tested before accept, so it wins when both come in the same frame, and the
        // result stays 0.
        if (Shell_MenuBack()) {
            Shell_ClearPress(SHELL_PAD_KICK);
            Shell_PlaySound(SHELL_SOUND_BACK);
            break;
        }
        if (Shell_MenuAccepted(*pMenu) && pMenu->mSelected < count) {
            Shell_ClearPress(SHELL_PAD_START);
            Shell_ClearPress(SHELL_PAD_JUMP);
            Shell_PlaySound(SHELL_SOUND_ACCEPT);
            result = ENTRIES[pMenu->mSelected].mCode;
            break;
        }
        Shell_FrameTail(start);
        if (Shell_QuitSeen()) break;
    }
    CMenu_Delete(pMenu);
    Shell_LeaveScreen();
    return result;
}

// Asks for one cheat after another until the input is given up or a quit is seen. The outcome of
// each entry decides the message handed to the next Shell_InputName call.
void Shell_EnterCheat() {
    Shell_NoteScreen("Shell_EnterCheat");
    char buffer[12] = {};
    const char* pMessage = nullptr;
    int32_t slideIn = 1;
    while (Shell_InputName(buffer, slideIn, 1, pMessage) && !Shell_QuitSeen()) {
        const int32_t cheat = Cheat_Lookup(buffer);
        // The range test guards the index into CheatTable. A name that is not found also clears
        // the message of an earlier success.
        if (cheat < 0 || cheat >= NUMCHEATS) {
            Shell_PlaySound(SHELL_SOUND_REFUSED);
            pMessage = nullptr;
        } else {
            Shell_PlaySound(SHELL_SOUND_CHEAT);
            pMessage = CheatTable[cheat].Description;
        }
        // The next entry starts from an empty name, and with slideIn at 0 only the first one
        // slides in.
        std::memset(buffer, 0, sizeof buffer);
        slideIn = 0;
    }
    Shell_PlaySound(SHELL_SOUND_BACK);
    // Costume 5 gives mode 1, costume 9 gives mode 2 and the rest give 0. The costume is read
    // after the last cheat, so the colours match whatever is worn by then.
    const int32_t mode = GameState.CurrentCostume == 5 ? 1 : GameState.CurrentCostume == 9 ? 2 : 0;
    Costume_SetEnvColours(4096, mode);
}
