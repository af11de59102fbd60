// The file-system menu and the load screen: the save file read, its slots listed, and a chosen good slot
// made the running game.
#include <cstring>

#include "core/input/pad.h"
#include "core/save/card.h"
#include "core/save/saveslots.h"
#include "core/system/sys.h"
#include "frontend/front.h"
#include "frontend/menu.h"
#include "frontend/pcmenu.h"
#include "frontend/shell/shell_internal.h"
#include "hero/player.h"
#include "render/hud_draw.h"
#include "render/text.h"

namespace {
// Counted in passes of the load loop: the 11th pass switches to LOAD_READING, so Card_Load runs on
// the 12th, after the screen has been drawn several times.
constexpr int32_t READ_DELAY_FRAMES = 11;

// LOAD_READING lasts a single pass and leads to LOAD_CHOOSING, LOAD_NO_FILE or LOAD_READ_ERROR.
// LOAD_CHOOSING moves on to LOAD_LOADED only when a slot reads well, while the two failure states
// can only leave the screen.
enum ELoadState { LOAD_WAITING, LOAD_READING, LOAD_NO_FILE, LOAD_READ_ERROR, LOAD_CHOOSING, LOAD_LOADED };

void Print(int32_t x, int32_t y, const char* pText) { HudBackEnd.mpPrint(x, y, pText); }

// Alignment and colours stay set between prints, and LOAD_CHOOSING changes them for the slot
// information, so the load loop calls this again on each pass.
void ScreenColours() {
    Text_SetAlign(0);
    Text_SetColour(107, 93, 167);
    Text_SetShadowColour(62, 54, 96);
}
}  // namespace

// The slot's record as its bytes stand, for the information lines (which check it themselves).
SSaveGame Shell_SlotRecord(int32_t slot) {
    // Zeroed first, so any byte that Save_GetSlotBytes does not fill reads as zero.
    uint8_t bytes[SAVEGAME_SIZE] = {};
    Save_GetSlotBytes(slot, bytes);
    SSaveGame s{};
    Front_ReadSaveGame(bytes, &s);
    return s;
}

// The caller owns the menu and must release it with CMenu_Delete. Shell_LoadGame builds it only
// after Card_Load has returned 0.
CMenu* Shell_NewSlotMenu() {
    CMenu* pMenu = new CMenu(90, 70, 0, 256, 256, 15);
    if (!pMenu) return nullptr;
    Shell_AddSaveSlots(pMenu);
    pMenu->CreateZoomBox(0);
    return pMenu;
}

// Reads the left mouse button as if it were a key, which lets the message states of the load
// screen be dismissed with the mouse.
bool Shell_LeftClick() { return PcMenu_KeyPressed(MENUKEY_MOUSE_LEFT, true, true); }

// Only asks which way to go: it returns SHELL_LOAD, SHELL_SAVE or SHELL_BACK and leaves the
// loading or saving to its caller. Each pass draws first and reads input afterwards, so a press
// acts on the menu as it was just shown.
int32_t Shell_MemoryCard(int32_t defaultCode) {
    Shell_Assert("Shell_MemoryCard");
    Shell_NoteScreen("Shell_MemoryCard");
    Front_UseNormalFont();
    CMenu* pMenu = new CMenu(256, 0, 0, 256, 256, 16);
    pMenu->AddEntry("load game data");
    pMenu->AddEntry("Save game data");
    pMenu->CentreVertically();
    // SHELL_LOAD needs no call here, since the load row comes first and the menu's own starting
    // selection is kept. Any other code than these two trips the assert.
    if (defaultCode == SHELL_SAVE)
        pMenu->SetSelected(1);
    else if (defaultCode != SHELL_LOAD)
        Sys_Assert("Bad default sent to Shell_MemoryCard()");
    pMenu->CreateZoomBox(0);

    // Starting from SHELL_BACK means that the back key and a quit need only break out of the loop.
    int32_t titleX = 0, result = SHELL_BACK;
    for (;;) {
        const uint32_t start = Shell_BeginFrame();
        Shell_DrawBackground();
        Shell_DrawScreenTitle(titleX, "FILE SYSTEM");
        pMenu->Draw();
        if (pMenu->IsReady()) {
            Front_UseMenuFontColours();
            Print(256, 168, "please select to load");
            Print(256, 184, "or save game data");
            Front_UseNormalFont();
        }
        PcMenu_DrawCursor();
        Shell_EndFrame();
        titleX = Front_EaseTo(titleX, 128);
        Pad_Poll();
        CheckForPadUnplugged();
        pMenu->Update();
        if (Shell_MenuAccepted(*pMenu)) {
            Shell_PlaySound(SHELL_SOUND_ACCEPT);
            // The row is recognised by its text, so this string must stay the same as the one
            // given to AddEntry. Otherwise each choice would come out as SHELL_SAVE.
            result = pMenu->IsSelected("load game data") ? SHELL_LOAD : SHELL_SAVE;
            break;
        }
        if (Shell_MenuBack()) {
            Shell_PlaySound(SHELL_SOUND_BACK);
            break;
        }
        Shell_FrameTail(start);
        if (Shell_QuitSeen()) break;
    }
    CMenu_Delete(pMenu);
    Shell_LeaveScreen();
    return result;
}

// Returns 1 once a slot has been loaded and its message acknowledged, and 0 after a cancel, a
// dismissed error or a quit. The loop runs while result is -1, with one switch drawing the current
// state and a second one advancing it.
int32_t Shell_LoadGame() {
    Shell_Assert("Shell_LoadGame");
    Shell_NoteScreen("Shell_LoadGame");
    Front_UseNormalFont();
    CMenu* pSlots = nullptr;
    ELoadState state = LOAD_WAITING;
    int32_t frames = 0, titleX = 0, result = -1;
    while (result < 0) {
        const uint32_t start = Shell_BeginFrame();
        Shell_DrawBackground();
        Shell_DrawScreenTitle(titleX, "load game");
        ScreenColours();
        switch (state) {
            case LOAD_NO_FILE:
                Print(256, 96, "save game file contains");
                Print(256, 113, "no vantor game save.");
                Print(256, 130, "press esc key");
                Print(256, 147, "to cancel.");
                break;
            case LOAD_READ_ERROR:
                Print(256, 90, "error reading save game file");
                Print(256, 124, "press esc key");
                Print(256, 141, "to cancel.");
                break;
            case LOAD_CHOOSING:
                pSlots->Draw();
                if (pSlots->IsReady()) {
                    Text_SetColour(69, 60, 107);
                    Text_SetShadowColour(40, 35, 62);
                    // The record is fetched and decoded anew on each frame, so the information
                    // follows the selection without anything being cached.
                    Shell_DrawSaveSlotInfo(190, 70, Shell_SlotRecord(pSlots->mSelected));
                    Text_SetAlign(0);
                }
                break;
            case LOAD_LOADED:
                Front_UseBigFont();
                Print(256, 101, "load successful");
                Front_UseNormalFont();
                // Set again after the two font calls, so the second line does not depend on the
                // colours they leave behind.
                ScreenColours();
                Print(256, 143, "press enter to continue.");
                break;
            default: break;
        }
        PcMenu_DrawCursor();
        Shell_EndFrame();
        titleX = Front_EaseTo(titleX, 128);
        Pad_Poll();
        CheckForPadUnplugged();

        bool accept, back, any, pause;
        Front_ReadMenuKeys(&accept, &back, &any, &pause);
        // An index at or beyond MAXMENUENTRIES names no slot, so the accept key is dropped before
        // the state switch can use it.
        if (pSlots && pSlots->mSelected >= MAXMENUENTRIES) accept = false;
        // Back is ignored in LOAD_LOADED because GameState has already been replaced by then and
        // there is nothing left to cancel.
        if (back && state != LOAD_LOADED) {
            Shell_PlaySound(SHELL_SOUND_BACK);
            result = 0;
            break;
        }
        switch (state) {
            case LOAD_WAITING:
                if (++frames >= READ_DELAY_FRAMES) state = LOAD_READING;
                break;
            case LOAD_READING: {
                const int32_t read = Card_Load();
                if (read == 0) {
                    pSlots = Shell_NewSlotMenu();
                    state = pSlots ? LOAD_CHOOSING : LOAD_READ_ERROR;
                } else {
                    // Card_Load's 1 is shown as a file without a save; any other non-zero value is
                    // shown as a read error.
                    state = read == 1 ? LOAD_NO_FILE : LOAD_READ_ERROR;
                }
                break;
            }
            case LOAD_NO_FILE:
            case LOAD_READ_ERROR:
                if (any || Shell_LeftClick()) {
                    Shell_PlaySound(SHELL_SOUND_BACK);
                    result = 0;
                }
                break;
            case LOAD_CHOOSING: {
                pSlots->Update();
                if (!accept && !PcMenu_ClickedSelected(*pSlots)) break;
                // Read into a local record, so a slot that fails its check plays the refusal sound
                // and leaves GameState as it was, with the menu still open.
                SSaveGame loaded{};
                if (!Save_ReadSlot(pSlots->mSelected, &loaded)) {
                    Shell_PlaySound(SHELL_SOUND_REFUSED);
                    break;
                }
                Shell_PlaySound(SHELL_SOUND_ACCEPT);
                // Must come before the calls below, at least the costume one, which takes its
                // number from the newly loaded state.
                GameState = loaded;
                Shell_MergeImageRecords(false);
                Front_SyncOptions();
                // The stored costume number counts from zero and the call takes one more: a saved
                // 0 is passed as 1.
                Costume_Select(0, GameState.CurrentCostume + 1);
                // The next state treats any key as the signal to finish, so pad input is flushed
                // before entering it.
                Pad_Flush(nullptr);
                state = LOAD_LOADED;
                break;
            }
            case LOAD_LOADED:
                if (any || Shell_LeftClick()) {
                    Shell_PlaySound(SHELL_SOUND_ACCEPT);
                    result = 1;
                }
                break;
        }
        if (result >= 0) break;
        Shell_FrameTail(start);
        if (Shell_QuitSeen()) result = 0;
    }
    CMenu_Delete(pSlots);
    Shell_LeaveScreen();
    return result;
}
