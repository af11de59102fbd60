// The difficulty screen: for a new game, and after a level chosen in the unlocked level select.
#include "core/math/matrix.h"
#include "core/sound/speech.h"
#include "core/util/rand.h"
#include "frontend/front.h"
#include "frontend/pcmenu.h"
#include "frontend/menu.h"
#include "frontend/shell/shell_internal.h"
#include "render/spool.h"
#include "render/text.h"

namespace {
// A table rather than the bare random number, because the variants have a gap: 8 is followed by
// 12.
constexpr int32_t KID_VARIANTS[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 12};
constexpr int32_t SLIDE_TOP = 124;

// Adds a share of the sine to a base colour, brightens the sum by 350/256 and caps it at 255. With
// base 98, amount 59, shift 13 and a sine of 4096, the share is 29 and the result 127 * 350 / 256
// = 173.
int32_t Pulse(int32_t base, int32_t amount, int32_t s, int32_t shift) {
    const int32_t v = (((amount * s) >> shift) + base) * 350 / 256;
    return v > 255 ? 255 : v;
}

void DrawWarning(int32_t phase) {
    const int32_t s = Math_Sin(phase);
    Text_SetAlign(1);
    Text_SetColour(Pulse(98, 59, s, 13), Pulse(94, 68, s, 13), Pulse(117, 21, s, 13));
    Text_SetShadowColour(Pulse(54, 29, s, 13), Pulse(47, 25, s, 13), Pulse(84, 45, s, 13));
    Text_Print(230, 28, "Warning!");
    Text_Print(230, 40, "Proceeding will erase");
    Text_Print(230, 52, "unsaved game progress!");
    Text_SetAlign(0);
}

bool AnyLevelDone() {
    for (uint8_t count : GameState.LevelCounts)
        if (count > 0) return true;
    return false;
}

// Shrinks the icon from 256 to 128 at the sine's peak and brings it back to 256 at phase 2048,
// where both users of this stop the phase.
int32_t Scale(int32_t popPhase) { return 256 - Math_Sin(popPhase) * 128 / 4096; }
}  // namespace

// Returns 1 when a difficulty was chosen and 0 on back or quit. The icon's slide and pop share the
// loop with the menu, and choosing kid mode plays a leaving animation before the screen closes.
int32_t Shell_NewGame(int32_t newGame) {
    Shell_Assert("Shell_NewGame");
    Shell_NoteScreen("Shell_NewGame");
    Front_UseNormalFont();
    CMenu* pMenu = new CMenu(256, 0, 0, 256, 256, 16);
    for (const char* pText : {"kid mode", "easy", "normal", "hard"})
        pMenu->AddEntry(pText);
    pMenu->CentreVertically();
    pMenu->mY = 93;
    pMenu->SetSelected(2);
    pMenu->mEntries[1].mGap = 13;
    pMenu->CreateZoomBox(0);
    const uint8_t* pKiddy = Spool_FindPSXAnim("kiddy");

    int32_t titleX = 0, slide = 0, popPhase = 0, scale = 256, leaving = 0, warningPhase = 0;
    int32_t result = 0;
    bool done = false;
    while (!done) {
        const uint32_t start = Shell_BeginFrame();
        Shell_DrawKidIcon(pKiddy, 321, slide, pMenu->mSelected == 0 && !leaving, scale);
        Shell_DrawBackground();
        Shell_DrawScreenTitle(titleX, newGame ? "new game" : "difficulty");
        pMenu->Draw();
        if (pMenu->IsReady()) {
            Front_UseMenuFont();
            Front_UseMenuFontColours();
            Text_SetAlign(0);
            Text_Print(256, 190, "please select difficulty level");
            // Shown only for a new game with some level already done, and not before the icon has
            // risen all the way.
            if (newGame && slide == SLIDE_TOP && AnyLevelDone()) DrawWarning(warningPhase);
            warningPhase += 200;
            Front_UseNormalFont();
            Front_UseNormalFontColours();
        }
        PcMenu_DrawCursor();
        Shell_EndFrame();
        titleX = Front_EaseTo(titleX, 128);
        // Input is no longer read in this phase. The icon pops for five frames, then drops by 15 a
        // frame from 124, and the tenth step takes it to -26, below the limit that ends the
        // screen.
        if (leaving) {
            popPhase += 400;
            if (popPhase <= 2048) {
                scale = Scale(popPhase);
            } else {
                popPhase = 2048;
                scale = 256;
                slide -= 15;
            }
            if (slide < -15) {
                result = 1;
                break;
            }
        } else {
            slide += 15;
            // The slide gains 15 a frame, so the ninth step would reach 135 and is held at 124.
            // From then on this branch runs on each frame, which is what drives the pop.
            if (slide > SLIDE_TOP) {
                slide = SLIDE_TOP;
                if (popPhase <= 2048) popPhase += 400;
                // Once finished, the phase is raised and put back to 2048 on each frame, so the
                // scale rests at 256.
                if (popPhase > 2048) {
                    popPhase = 2048;
                    scale = 256;
                } else {
                    scale = Scale(popPhase);
                }
            }
            const int32_t before = pMenu->mSelected;
            Pad_Poll();
            CheckForPadUnplugged();
            pMenu->Update();
            // Speaks only when the selection moves onto kid mode from another row and nothing else
            // is playing, so resting on the row does not repeat it.
            if (pMenu->mSelected == 0 && before != 0 && !SpeechPlaying.load())
                Speech_PlayItem(34, KID_VARIANTS[Rand_Int(10)], 0);
            if (Shell_MenuAccepted(*pMenu)) {
                Shell_ClearPress(SHELL_PAD_START);
                Shell_ClearPress(SHELL_PAD_JUMP);
                // The row number is itself the difficulty, from 0 for kid mode to 3 for hard, so
                // the order of the menu entries must not change.
                const int32_t chosen = pMenu->mSelected;
                Difficulty = chosen;
                KidModeControls = chosen == 0 ? 1 : 0;
                GameState.Difficulty = uint8_t(Difficulty);
                Shell_PlaySound(SHELL_SOUND_ACCEPT);
                // Kid mode puts off the result until the icon has left, with the phase and slide
                // reset so that the animation starts from the top. The other rows finish at once.
                if (chosen == 0) {
                    leaving = 1;
                    popPhase = 0;
                    slide = SLIDE_TOP;
                } else {
                    result = 1;
                    done = true;
                }
            } else if (Shell_MenuBack()) {
                Shell_ClearPress(SHELL_PAD_KICK);
                Shell_PlaySound(SHELL_SOUND_BACK);
                result = 0;
                done = true;
            }
        }
        if (done) break;
        Text_UpdateMessages();
        Shell_FrameTail(start);
        if (Shell_QuitSeen()) break;
    }
    CMenu_Delete(pMenu);
    Shell_ClearItemLists();
    Shell_LeaveScreen();
    Speech_Stop();
    // Set only for a confirmed choice, so backing out leaves the flag as it was.
    if (result) GameState.Started = 1;
    return result;
}
