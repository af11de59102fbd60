// The main menu: eight entries in two columns, the turning icon of the selected entry and the posing
// hero, and the level that "continue" plays.
#include <cstring>

#include "core/sound/speech.h"
#include "core/system/sys.h"
#include "core/util/utils.h"
#include "frontend/front.h"
#include "frontend/pcmenu.h"
#include "frontend/menu.h"
#include "frontend/shell/shell_internal.h"
#include "render/dcrender.h"
#include "effects/bit.h"
#include "render/spool.h"
#include "render/text.h"

// The order carries meaning. Entries 0 to 3 are the left column from top to bottom and 4 to 7 the
// right one, so a step sideways is 4. Entry 0 must be "continue", because the code closes that
// index until a game has started. An icon index of -1 means no icon.
const SMainMenuOption MainMenuOptions[MAINMENU_OPTIONS] = {
    {105, 46, "continue", SHELL_CONTINUE, "items", 5, 0, 0, 0, 0},
    {86, 98, "new game", SHELL_NEWGAME, "items", 5, 0, 0, 20, 512},
    {86, 153, "options", SHELL_OPTIONS, "icons", 1, 0, 0, 0, 700},
    {120, 202, "quit", SHELL_QUIT, "", -1, 0, 0, 0, 0},
    {400, 46, "training", SHELL_TRAINING, "items", 5, 0, 0, -30, 512},
    {430, 98, "High Scores", SHELL_HIGHSCORES, "icons", 1, 0, 0, 0, 700},
    {430, 153, "special", SHELL_SPECIAL, "icons", 2, 0, 0, -4, 490},
    {400, 202, "gallery", SHELL_GALLERY, "icons", 0, 0, 256, -16, 700},
};

namespace {
constexpr uint16_t END = 0xFFFF;
constexpr uint16_t NEWGAME_1[] = {0, 0, 33, 34, 34, 34, 34, 34, 36, END};
constexpr uint16_t NEWGAME_2[] = {0, 0, 33, 34, 34, 34, 34, 34, 35, 34, 34, 36, END};
constexpr uint16_t NEWGAME_3[] = {293, 293, 293, 294, 294, 293, END};
constexpr uint16_t CONTINUE_1[] = {1, 21, 21, 21, 21, 21, 21, 21, 21, 11, 293, 294, END};
constexpr uint16_t CONTINUE_2[] = {1, 21, 21, 21, 21, 21, 21, 21, 21, 11, 293, END};
constexpr uint16_t CONTINUE_3[] = {1, 21, 21, 21, 21, 21, 21, 21, 21, 11, 294, END};
constexpr uint16_t TRAINING_1[] = {100, 107, 145, 210, 211, 213, END};
constexpr uint16_t TRAINING_2[] = {214, 215, 216, 213, END};
constexpr uint16_t TRAINING_3[] = {250, 251, 252, 253, END};
// Marks kept in the hero's mType to tell which set of sequences he has been given.
constexpr uint16_t SET_CONTINUE = 1000, SET_NEWGAME = 1001, SET_TRAINING = 1002;

// Gives the hero the sequences that go with the selected entry. The other entries leave him with
// the set he has.
void FollowSelection(CShellCharacter* pHero, uint32_t code) {
    uint16_t set = 0;
    const uint16_t *p1 = nullptr, *p2 = nullptr, *p3 = nullptr;
    if (code == SHELL_NEWGAME) set = SET_NEWGAME, p1 = NEWGAME_1, p2 = NEWGAME_2, p3 = NEWGAME_3;
    if (code == SHELL_CONTINUE) set = SET_CONTINUE, p1 = CONTINUE_1, p2 = CONTINUE_2, p3 = CONTINUE_3;
    if (code == SHELL_TRAINING) set = SET_TRAINING, p1 = TRAINING_1, p2 = TRAINING_2, p3 = TRAINING_3;
    // This is called every frame, so a set already in place must be left alone, or its sequence
    // would be picked anew each time and never play on.
    if (!set || !pHero || pHero->mType == set) return;
    pHero->mpIdleSeq[0] = p1;
    pHero->mpIdleSeq[1] = p2;
    pHero->mpIdleSeq[2] = p3;
    pHero->mType = set;
    pHero->PickSequence(1);
}
}  // namespace

// Finds the level played least, the earliest one on a tie. Counts of 1, 1, 0, 0 give level 2, and
// equal counts give level 0. pAllDone may be null; otherwise it tells whether every count is above
// 0.
int32_t Shell_FindNextLevel(bool* pAllDone) {
    int32_t best = 0;
    bool allDone = true;
    for (int32_t i = 0; i < NUMLEVELS; ++i) {
        if (GameState.LevelCounts[i] < GameState.LevelCounts[best]) best = i;
        if (GameState.LevelCounts[i] == 0) allDone = false;
    }
    if (pAllDone) *pAllDone = allDone;
    return best;
}

// Returns the entry reached from n. Up and down run through both columns as one ring, so down from
// 3 leads to 4. Until a game has started the ring leaves out entry 0: up from 1 gives 7 and down
// from 7 gives 1.
int32_t Shell_MainMenuStep(int32_t n, int32_t dir, bool started) {
    switch (dir) {
        case 0:  // up
            if (n == 0) return 7;
            return n - 1 == 0 && !started ? 7 : n - 1;
        case 1:  // down
            if (n == 7) return started ? 0 : 1;
            return n + 1;
        case 2:  // right
            // Right only crosses from the left column and keeps the row: 1 goes to 5. In the right
            // column it changes nothing.
            return n < 4 ? n + 4 : n;
        default:  // left
            if (n < 4) return n;
            // Left from 4 would land on "continue", so before a game has started it goes to 1
            // instead.
            return n - 4 == 0 && !started ? 1 : n - 4;
    }
}

// Shows the given model, or hides the icon and returns false. It can be called again and again on
// one icon, so each branch sets or clears the same flags.
bool CShellIcon::SetupModel(const char* pRegion, int32_t model) {
    // A negative model skips the search, so an entry meant to have no icon is hidden without the
    // assert below.
    const int32_t region = model < 0 ? -1 : Spool_FindPSX(pRegion);
    // No model, a model file that is not loaded or a model it does not hold: no icon.
    if (region < 0 || uint32_t(model) >= PSXRegions[region].mModelCount) {
        if (region >= 0) Sys_Assert("Bad icon model");
        mFlags |= BODYFLAG_HIDDEN;
        return false;
    }
    SetModel(pRegion);
    mModel = uint16_t(model);
    mFlags &= ~BODYFLAG_HIDDEN;
    if (PSXRegions[region].mHasAnims) {
        mFlags |= 0x482;
        mpLighting = &ShellNeutralLighting;
        RunAnim(0, 0, -1);
    } else {
        // The previous entry may have had an animated model, so its flags and lighting have to be
        // undone here.
        mFlags &= ~0x482;
        mpLighting = BodyDefaultLighting;
    }
    return true;
}

// Places the icon for one menu entry. The turn, mAngles.y, is left alone, so the icon keeps
// turning smoothly when the selection changes. With a bad index or no model the place and the tilt
// stay as they were.
void CShellIcon::Setup(int32_t index) {
    if (index < 0 || index >= MAINMENU_OPTIONS) {
        Sys_Assert("Bad option");
        return;
    }
    const SMainMenuOption& option = MainMenuOptions[index];
    if (!SetupModel(option.IconRegion, option.IconIndex)) return;
    // The table holds whole units and the position 4096 to the unit: 20 becomes 81920.
    mPos.y = option.IconY * 4096;
    mPos.z = option.IconZ * 4096;
    mAngles.x = int16_t(option.IconPitch);
    mAngles.z = int16_t(option.IconRoll);
}

// Turns the icon by 50 each frame. The cast lets the angle wrap round within 16 bits. Only a body
// with BODYFLAG_SUPER has an animation to step and a matrix to set.
void CShellIcon::Update() {
    mAngles.y = int16_t(mAngles.y + 50);
    if (mFlags & BODYFLAG_SUPER) {
        StepAnim();
        DCRender_SetItemMatrix(this);
    }
}

// Returns the code of the accepted entry, or 0 on a quit. Each frame draws the present selection
// first, then works out the next one from mouse and keys, and only then updates the hero and the
// icon for it.
int32_t Shell_MainMenu(int32_t defaultCode) {
    Shell_Assert("Shell_MainMenu");
    Shell_NoteScreen("Shell_MainMenu");
    // Entry 2, "options", is selected when the default code is not in the table.
    int32_t selected = 2;
    for (int32_t i = 0; i < MAINMENU_OPTIONS; ++i) {
        if (int32_t(MainMenuOptions[i].Code) == defaultCode) {
            selected = i;
            break;
        }
    }
    bool allDone = false;
    const int32_t next = Shell_FindNextLevel(&allDone);
    // The level that "continue" plays is put in GameState on entry, whichever entry is accepted
    // later.
    Utils_CopyString(LevelTable[next].Name, GameState.LevelName, int32_t(sizeof GameState.LevelName));
    Text_SetAlign(0);
    Shell_ResetView();

    CShellIcon* pIcon = new CShellIcon;
    if (pIcon) pIcon->Setup(selected);
    CShellCharacter* pHero = new CShellCharacter("vantor", 50, 4096, -32, 0, NEWGAME_1, NEWGAME_2, NEWGAME_3, nullptr, nullptr,
                                                   0, nullptr);
    if (pHero) {
        pHero->mPos.z = 408 * 4096;
        pHero->mAngles.y = 3584;
    }
    Speech_PlayItem(78, 10, 0);

    int32_t holdCount = 0, result = 0;
    for (;;) {
        const bool started = GameState.Started != 0;
        const uint32_t code = MainMenuOptions[selected].Code;
        const uint32_t start = Shell_BeginFrame();
        // The hero and the icon share the place, and at most one is drawn. On "continue" with no
        // game started neither is, a state that only a default code can bring about and that lasts
        // one frame.
        if (code == SHELL_NEWGAME || code == SHELL_TRAINING || (code == SHELL_CONTINUE && started))
            Shell_DrawModel(pHero);
        else if (code != SHELL_CONTINUE)
            Shell_DrawModel(pIcon);
        Bit_Display();
        Front_UseNormalFont();
        Front_UseNormalFontColours();
        Text_SetColour(107, 93, 167);
        Text_SetShadowColour(62, 54, 96);
        if (code == SHELL_CONTINUE) {
            // All levels played equally often means a new round starts from level 0. If all are
            // done but unevenly, next is normally the least played one and its title is shown
            // instead.
            if (allDone && next == 0)
                Text_Print(256, 162, "play again!");
            else
                Text_Print(256, 178, LevelTable[next].Title);
        }
        Shell_DrawBackground();
        Front_UseMenuFont();
        Text_DisableShadows();
        for (int32_t i = 0; i < MAINMENU_OPTIONS; ++i) {
            // The selected entry is left out here and drawn afterwards by Shell_DrawTitle.
            if (i == selected) continue;
            // "continue" is darker until there is a game to go on with.
            if (i == 0 && !started) {
                Text_SetColour(26, 23, 41);
                Text_SetShadowColour(15, 13, 24);
            } else {
                Text_SetColour(69, 60, 107);
                Text_SetShadowColour(40, 35, 62);
            }
            Text_SetAlign(0);
            Text_Print(MainMenuOptions[i].X, MainMenuOptions[i].Y, MainMenuOptions[i].Text);
        }
        Front_UseNormalFont();
        Front_UseNormalFontColours();
        Text_EnableShadows();
        const SMainMenuOption& option = MainMenuOptions[selected];
        Shell_DrawTitle(option.X, option.Y, option.Text, 0, selected < 4 ? 0 : 512, 80, -20, 29);
        PcMenu_DrawCursor();
        Shell_EndFrame();
        Pad_Poll();
        CheckForPadUnplugged();
        if (Speech_GetStatus() == 4) {
            Speech_Stop();
            SpeechGap = 0;
            Speech_PlayItem(78, 10, 0);
        }
        // The joystick's accept button counts as Return does.
        const bool accept = PcMenu_KeyPressed(MENUKEY_RETURN | MENUKEY_JOY_JUMP, true, true) ||
                            (PcMenu_KeyPressed(MENUKEY_MOUSE_LEFT, true, true) &&
                             PcMenu_MouseOverText(option.Text, option.X, option.Y, 0));
        if (accept) {
            if (code == SHELL_CONTINUE && !started) {
                Shell_PlaySound(SHELL_SOUND_REFUSED);
            } else {
                Shell_PlaySound(SHELL_SOUND_ACCEPT);
                result = int32_t(code);
                break;
            }
        }
        // n is only a proposal. It passes through the mouse, up and down, then right and left, and
        // becomes the selection once the test for "continue" is done.
        int32_t n = selected;
        // The mouse has a say only when it moved, or a pointer resting on an entry would undo
        // every key press.
        if (PcMenu_MouseMoved()) {
            for (int32_t i = 0; i < MAINMENU_OPTIONS; ++i)
                if (PcMenu_MouseOverText(MainMenuOptions[i].Text, MainMenuOptions[i].X, MainMenuOptions[i].Y, 0)) n = i;
        }
        const bool up = PcMenu_KeyPressed(MENUKEY_UP | MENUKEY_JOY_UP, false, false);
        const bool down = !up && PcMenu_KeyPressed(MENUKEY_DOWN | MENUKEY_JOY_DOWN, false, false);
        if (up || down) {
            // The first frame of a press steps at once. Held longer than the delay, it steps on
            // every second frame: were the delay 10, at counts 12, 14 and so on. Releasing both
            // directions resets the count.
            if (holdCount == 0 || (holdCount > MENU_REPEAT_DELAY && holdCount % 2 == 0))
                n = Shell_MainMenuStep(n, up ? 0 : 1, started);
            ++holdCount;
        } else {
            holdCount = 0;
        }
        if (PcMenu_KeyPressed(MENUKEY_RIGHT | MENUKEY_JOY_RIGHT, true, false)) {
            Shell_ClearPress(SHELL_PAD_RIGHT);
            n = Shell_MainMenuStep(n, 2, started);
        }
        if (PcMenu_KeyPressed(MENUKEY_LEFT | MENUKEY_JOY_LEFT, true, false)) {
            Shell_ClearPress(SHELL_PAD_LEFT);
            n = Shell_MainMenuStep(n, 3, started);
        }
        // A closed "continue" cannot become the selection. Pointing at it leaves the selection
        // where it was, without a sound. If it was selected from the start, the selection moves on
        // to 1.
        if (n == 0 && !started) {
            if (selected == 0) {
                n = 1;
                Shell_PlaySound(SHELL_SOUND_MOVE, SHELL_MOVE_VOLUME);
            } else {
                n = selected;
            }
        } else if (n != selected) {
            Shell_PlaySound(SHELL_SOUND_MOVE, SHELL_MOVE_VOLUME);
        }
        selected = n;
        // Follows the selection just made, so that the update below already runs the new sequence.
        FollowSelection(pHero, MainMenuOptions[selected].Code);
        if (pHero) pHero->Update();
        if (pIcon) {
            // Set up every frame, which brings in the model of a new selection. The turn carries
            // on, since Setup does not reset it.
            pIcon->Setup(selected);
            pIcon->Update();
        }
        Bit_UpdateAll();
        Bit_Reap();
        Shell_FrameTail(start);
        if (Shell_QuitSeen()) break;
    }
    // Both bodies are deleted before the item lists are cleared. All ways out of the loop come
    // through here, so the speech is stopped on a quit as well.
    delete pHero;
    delete pIcon;
    Shell_ClearItemLists();
    Shell_LeaveScreen();
    Speech_Stop();
    return result;
}
