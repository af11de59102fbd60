// The gallery menu: the character viewer, the movies, the storyboards, the comics and the covers.
#include "core/input/pad.h"
#include "core/system/sys.h"
#include "frontend/front.h"
#include "frontend/menu.h"
#include "frontend/pcmenu.h"
#include "frontend/shell/shell_internal.h"
#include "render/text.h"

namespace {
// One entry of the menu with its explanation. It holds no code of its own, since the code follows
// from its position.
struct SGalleryEntry {
    const char* mpText;
    const char* mpLine1;
    const char* mpLine2;
};
// The order is tied to the SHELL_ codes: Shell_Gallery adds an index to SHELL_CHARACTERVIEWER to
// get the code, so these codes must run on from it in the same order. Moving an entry means moving
// its code as well.
constexpr SGalleryEntry GALLERY[] = {
    {"Character viewer", "view character models from the game", nullptr},
    {"movie viewer", "view movies from the game", nullptr},
    {"comic collection", "view comics collected from the game", nullptr},
    {"game covers", "view the game covers", nullptr},
    {"storyboards", "view the original storyboards for", "creating the game movies"},
};
// Must match the length of GALLERY, as it bounds both the default and the selection.
constexpr int32_t GALLERY_ENTRIES = 5;
// The index of the storyboards in GALLERY, which has to follow if that entry moves.
constexpr int32_t STORYBOARDS = 4;
}  // namespace

// Returns the code of the accepted entry, or SHELL_BACK after going back, quitting or a return to
// the title.
int32_t Shell_Gallery(int32_t defaultCode) {
    Shell_Assert("Shell_Gallery");
    Shell_NoteScreen("Shell_Gallery");
    Front_UseNormalFont();
    CMenu* pMenu = new CMenu(256, 0, 0, 256, 256, 16);
    for (const SGalleryEntry& e : GALLERY)
        pMenu->AddEntry(e.mpText);
    pMenu->CentreVertically();
    pMenu->CreateZoomBox(0);
    // Turns the code back into an index: SHELL_CHARACTERVIEWER + 3 selects 3, the covers. A code
    // outside the five entries gives entry 0.
    int32_t select = defaultCode - SHELL_CHARACTERVIEWER;
    if (select < 0 || select >= GALLERY_ENTRIES) {
        Sys_Assert("Bad default");
        select = 0;
    }
    pMenu->SetSelected(select);
    // Read once on entry, so the colour of the entry and the test on accept agree for as long as
    // the screen is up.
    const bool storyboardsOpen = GameState.GameCompleted != 0;
    if (!storyboardsOpen) {
        // The closed storyboards stay selectable and only look different. The first colour
        // component is set by hand after SetRedText, to 100 when selected and 64 when not, for
        // both the colour and its shade.
        pMenu->SetRedText(STORYBOARDS);
        SMenuEntry& e = pMenu->mEntries[STORYBOARDS];
        e.mSelColour[0] = e.mSelShade[0] = 100;
        e.mNormColour[0] = e.mNormShade[0] = 64;
    }
    int32_t titleX = 0, result = SHELL_BACK;
    for (;;) {
        const uint32_t start = Shell_BeginFrame();
        Shell_DrawBackground();
        Shell_DrawScreenTitle(titleX, "gallery");
        pMenu->Draw();
        if (pMenu->IsReady() && pMenu->mSelected < GALLERY_ENTRIES) {
            const SGalleryEntry& e = GALLERY[pMenu->mSelected];
            Front_UseMenuFont();
            Front_UseMenuFontColours();
            Text_SetAlign(0);
            Text_Print(256, 187, e.mpLine1);
            if (e.mpLine2) Text_Print(256, 200, e.mpLine2);
            Front_UseNormalFont();
            Front_UseNormalFontColours();
        }
        PcMenu_DrawCursor();
        Shell_EndFrame();
        titleX = Front_EaseTo(titleX, 128);
        Pad_Poll();
        // Tested right after the poll, before the menu can act on the input, so the result is
        // still SHELL_BACK.
        if (ReturnToTitle) break;
        CheckForPadUnplugged();
        Front_UseNormalFont();
        pMenu->Update();
        if (Shell_MenuBack()) {
            Shell_PlaySound(SHELL_SOUND_BACK);
            break;
        }
        if (Shell_MenuAccepted(*pMenu) && pMenu->mSelected < GALLERY_ENTRIES) {
            // A refused entry only plays a sound, and the loop goes on with the menu open.
            if (pMenu->mSelected == STORYBOARDS && !storyboardsOpen) {
                Shell_PlaySound(SHELL_SOUND_REFUSED);
            } else {
                Shell_ClearPress(SHELL_PAD_START);
                Shell_ClearPress(SHELL_PAD_JUMP);
                Shell_PlaySound(SHELL_SOUND_ACCEPT);
                // The reverse of the sum that chose the default, so passing this result back in
                // later selects the same entry again.
                result = SHELL_CHARACTERVIEWER + pMenu->mSelected;
                break;
            }
        }
        Shell_FrameTail(start);
        if (Shell_QuitSeen()) break;
    }
    CMenu_Delete(pMenu);
    Shell_LeaveScreen();
    return result;
}
