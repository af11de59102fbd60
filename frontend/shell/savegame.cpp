// The save screen: the save file read, a slot chosen (an old game's overwrite confirmed), the player's
// name typed and the file written, with retries. Run from the options, or from the game between levels,
// when it brings the front end up and down itself.
#include <cstring>

#include "core/input/pad.h"
#include "core/save/card.h"
#include "core/save/saveslots.h"
#include "core/system/sys.h"
#include "core/util/utils.h"
#include "frontend/front.h"
#include "frontend/menu.h"
#include "frontend/pcmenu.h"
#include "frontend/shell/shell_internal.h"
#include "render/hud_draw.h"
#include "render/text.h"
#include "render/wibble.h"

namespace {
// A state machine steps once a frame, after that frame has been drawn, so a message is on the
// screen before the slow file work behind it starts. A chosen slot is first written into the save
// image in memory and then to the file, and its old bytes are kept until the file write has
// succeeded. If the write fails, or the player leaves first, those bytes go back. The outer
// function owns the menus, runs the loop and reports whether a save was made.
constexpr int32_t READ_DELAY_FRAMES = 11;
constexpr int32_t SAVE_TRIES = 4;  // retries after the first write
// The count runs 3, 2, 1, 0 and the write comes on the fifth frame, which gives the saving message
// time to be seen.
constexpr int32_t SAVE_FIRST_PAUSE = 4;

// Waiting leads to reading, then to choosing or full. Choosing leads to saving, through confirm
// when the slot is in use. Saving ends in saved or failed, and failed goes back to choosing unless
// the player leaves.
enum ESaveState {
    SAVE_WAITING,
    SAVE_READING,
    SAVE_CHOOSING,
    SAVE_CONFIRM,
    SAVE_SAVING,
    SAVE_FAILED,
    SAVE_SAVED,
    SAVE_FULL,
};

void Print(int32_t x, int32_t y, const char* pText) { HudBackEnd.mpPrint(x, y, pText); }

// Called at the head of each Draw, so every state starts from the same alignment and colours
// whatever was printed last.
void ScreenColours() {
    Text_SetAlign(0);
    Text_SetColour(107, 93, 167);
    Text_SetShadowColour(62, 54, 96);
}

// While mPending is set, mSlot and mKept describe a slot whose image and file differ; each path
// out has to settle that first. The menus are plain pointers: pSlots is made on demand in Step,
// and Shell_SaveGame frees what is left of both.
struct SSaveScreen {
    ESaveState mState = SAVE_WAITING;
    CMenu* pSlots = nullptr;
    CMenu* pYesNo = nullptr;
    int32_t mFrames = 0;
    int32_t mSlot = -1;              // the slot written into the image
    uint8_t mKept[SAVEGAME_SIZE]{};  // its bytes before, put back when the write does not happen
    bool mPending = false;           // the image holds the new slot, the file not yet
    bool mReadError = false;         // the file on disk could not be read: it is kept before it is replaced
    // Frames left before the next write, and how many more writes may follow a failed one.
    int32_t mCountdown = 0, mRetries = 0;
    // Makes the next Step ignore its keys, so that a press made during the write does not dismiss
    // the result unread.
    bool mSkipKeys = false;

    // Only the image is changed here; the file is written later from the SAVE_SAVING state.
    void WriteSlot(int32_t slot) {
        mSlot = slot;
        // Must come before Save_WriteSlot, which replaces these bytes.
        Save_GetSlotBytes(slot, mKept);
        // The name has just been edited, so the check is worked out again before the record is
        // stored.
        GameState.Check = Front_CalcCheck(GameState);
        Save_WriteSlot(slot, GameState);
        Shell_MergeImageRecords(true);
        mPending = true;
        mCountdown = SAVE_FIRST_PAUSE;
        mRetries = SAVE_TRIES;
        mState = SAVE_SAVING;
    }
    // A slot written into the image but not to the file is the old slot again, so that no later save
    // writes what this one did not.
    void RestoreSlot() {
        // Does nothing when no write is pending, so it can be called on any way out, even twice.
        if (mPending && mSlot >= 0) Save_SetSlotBytes(mSlot, mKept);
        mPending = false;
    }
    bool TryWrite() {
        // The unreadable file has to be kept before Card_Save replaces it. If that fails nothing
        // is written, and the attempt counts as a failed write.
        if (mReadError && !Card_KeepUnreadableFile()) return false;
        if (Card_Save() != 0) return false;
        mReadError = false;
        return true;
    }
    // Runs the name entry on GameState's name; true when a name was accepted and the slot written.
    bool NameAndWrite(int32_t slot) {
        // The name is edited in place in GameState. When the entry is refused, no slot is touched
        // and mState stays as it was.
        if (!Shell_InputName(GameState.PlayerName, 1, 0, nullptr)) return false;
        Shell_PlaySound(SHELL_SOUND_ACCEPT);
        WriteSlot(slot);
        return true;
    }

    void Draw() {
        ScreenColours();
        switch (mState) {
            case SAVE_CHOOSING:
                // The menu is made in Step, after this state's first Draw, so there is none to
                // draw in that frame.
                if (!pSlots) break;
                pSlots->Draw();
                if (!pSlots->IsReady()) break;
                // A used slot shows both records, the old one and the one that would replace it.
                // Any other slot shows just the new one.
                if (Save_GetSlotState(pSlots->mSelected) == SLOT_VALID) {
                    Text_SetColour(69, 60, 107);
                    Text_SetShadowColour(40, 35, 62);
                    Print(216, 70, "replace");
                    Text_SetColour(128, 128, 128);
                    Text_SetShadowColour(69, 60, 107);
                    Shell_DrawSaveSlotInfo(190, 85, Shell_SlotRecord(pSlots->mSelected));
                    Text_SetAlign(0);
                    Text_SetColour(69, 60, 107);
                    Text_SetShadowColour(40, 35, 62);
                    Print(216, 115, "with");
                    Text_SetColour(128, 128, 128);
                    Text_SetShadowColour(69, 60, 107);
                    Shell_DrawSaveSlotInfo(190, 130, GameState);
                } else {
                    Text_SetColour(69, 60, 107);
                    Text_SetShadowColour(40, 35, 62);
                    Print(190, 70, "save");
                    Text_SetColour(128, 128, 128);
                    Text_SetShadowColour(69, 60, 107);
                    Shell_DrawSaveSlotInfo(190, 85, GameState);
                }
                Text_SetAlign(0);
                break;
            case SAVE_CONFIRM:
                Print(256, 83, "Okay to overwrite");
                Print(256, 100, "previously saved game");
                Print(256, 117, "in this save slot ?");
                pYesNo->Draw();
                break;
            case SAVE_SAVING: Print(256, 98, "Now Saving data"); break;
            case SAVE_FAILED:
                Print(256, 110, "attempt to write to");
                Print(256, 127, "save file failed !");
                Print(256, 170, "press enter to continue.");
                break;
            case SAVE_SAVED:
                Print(256, 110, "save completed");
                Print(256, 140, "press enter to continue.");
                break;
            default: break;
        }
    }

    // One frame's logic; true when the screen leaves (*pSaved then says how).
    bool Step(bool accept, bool back, bool any, int32_t* pSaved) {
        // Taken and cleared at once, so the keys are ignored for exactly one frame.
        const bool skip = mSkipKeys;
        mSkipKeys = false;
        if (skip) accept = back = any = false;
        // A click is read only where any key would do, so a click on a menu line is left to the menu.
        const auto anyOrClick = [&] { return any || (!skip && Shell_LeftClick()); };
        // These three treat back in their own way: confirm returns to the slots, saved must still
        // report success, and failed first has its message to dismiss.
        const bool leavesOnBack = mState != SAVE_CONFIRM && mState != SAVE_SAVED && mState != SAVE_FAILED;
        if (back && leavesOnBack) {
            Shell_PlaySound(SHELL_SOUND_BACK);
            // Back during the countdown or between retries lands here with the new slot only in
            // the image, so the old one is restored.
            RestoreSlot();
            *pSaved = 0;
            return true;
        }
        switch (mState) {
            case SAVE_WAITING:
                // The read starts on a later frame, so the screen has been drawn several times
                // before it.
                if (++mFrames >= READ_DELAY_FRAMES) mState = SAVE_READING;
                break;
            case SAVE_READING: {
                // 0 means the slots were loaded. For any other result the free space is checked
                // first, as a file may have to be created.
                const int32_t read = Card_Load();
                if (read == 0) {
                    mState = SAVE_CHOOSING;
                    break;
                }
                // The image keeps what it held; a file that is there but unreadable is not lost to a save.
                mReadError = read == 2;
                Utils_WaitTicks(1);
                mState = Card_CheckFreeSpace() ? SAVE_CHOOSING : SAVE_FULL;
                break;
            }
            case SAVE_CHOOSING: {
                // Made only after the read, so that the slots it lists come from the loaded image.
                if (!pSlots) pSlots = Shell_NewSlotMenu();
                if (!pSlots) break;
                pSlots->Update();
                // Accept counts only with a real entry selected; a click on the selected line does
                // the same.
                if (!(accept && pSlots->mSelected < MAXMENUENTRIES) && !PcMenu_ClickedSelected(*pSlots)) break;
                Shell_PlaySound(SHELL_SOUND_ACCEPT);
                const int32_t slot = pSlots->mSelected;
                if (Save_GetSlotState(slot) == SLOT_VALID) {
                    // The first entry is "no", so pressing accept again without moving does not
                    // overwrite the old game.
                    pYesNo->SelectFirst();
                    pYesNo->CreateZoomBox(0);
                    mState = SAVE_CONFIRM;
                } else {
                    // The result is not needed: an accepted name has set SAVE_SAVING, a refused
                    // one leaves the player choosing.
                    NameAndWrite(slot);
                }
                break;
            }
            case SAVE_CONFIRM: {
                pYesNo->Update();
                if (back) {
                    Shell_PlaySound(SHELL_SOUND_BACK);
                    pYesNo->DeleteZoomBox();
                    mState = SAVE_CHOOSING;
                    break;
                }
                if (!accept && !PcMenu_ClickedSelected(*pYesNo)) break;
                pYesNo->DeleteZoomBox();
                // Only "yes" goes on; any other selection is taken as a refusal.
                if (!pYesNo->IsSelected("yes")) {
                    Shell_PlaySound(SHELL_SOUND_BACK);
                    mState = SAVE_CHOOSING;
                    break;
                }
                Shell_PlaySound(SHELL_SOUND_ACCEPT);
                const int32_t slot = pSlots->mSelected;
                SSaveGame old{};
                // Offers the old game's name as the starting text of the name entry. If the slot
                // cannot be read the current name stays.
                if (Save_ReadSlot(slot, &old))
                    std::memcpy(GameState.PlayerName, old.PlayerName, sizeof GameState.PlayerName);
                // Set before the name entry because WriteSlot moves on to SAVE_SAVING; set
                // afterwards, it would cancel the save.
                mState = SAVE_CHOOSING;
                if (!NameAndWrite(slot)) Shell_PlaySound(SHELL_SOUND_BACK);
                break;
            }
            case SAVE_SAVING:
                if (--mCountdown >= 0) break;
                if (TryWrite()) {
                    // The file now holds the slot, so a later RestoreSlot must not put the old
                    // bytes back.
                    mPending = false;
                    CMenu_Delete(pSlots);
                    pSlots = nullptr;
                    mState = SAVE_SAVED;
                    mSkipKeys = true;
                } else if (--mRetries >= 0) {
                    // Each wait is longer than the last: 60, 120, 180 and 240 frames. With the
                    // first write that makes five attempts before the save fails.
                    mCountdown = (SAVE_TRIES - mRetries) * 60;
                } else {
                    // Done before the message is shown, so the slot menu the player returns to has
                    // the old slot in the image again.
                    RestoreSlot();
                    mState = SAVE_FAILED;
                    mSkipKeys = true;
                }
                break;
            case SAVE_FAILED:
                if (!anyOrClick()) break;
                Shell_PlaySound(SHELL_SOUND_ACCEPT);
                mState = SAVE_CHOOSING;
                // Back leaves the screen unsaved from here; another key or a click returns to the
                // slot menu for a new try.
                if (back) {
                    Shell_PlaySound(SHELL_SOUND_BACK);
                    *pSaved = 0;
                    return true;
                }
                break;
            case SAVE_SAVED:
                // The only state that reports a save, and back counts here as any other key, since
                // the file is already written.
                if (!anyOrClick()) break;
                Shell_PlaySound(SHELL_SOUND_ACCEPT);
                *pSaved = 1;
                return true;
            case SAVE_FULL:
                if (!anyOrClick()) break;
                Shell_PlaySound(SHELL_SOUND_BACK);
                *pSaved = 0;
                return true;
        }
        return false;
    }
};
}  // namespace

// A non-null pFromGame holding nonzero means the front end is not up yet, so it is started here
// and shut down at the end. pSaved may be null; otherwise it receives 1 after a completed save and
// 0 in the other cases.
void Shell_SaveGame(int32_t* pFromGame, int32_t* pSaved) {
    const bool fromGame = pFromGame && *pFromGame;
    int32_t savedClear = ClearColour;
    if (fromGame) {
        Shell_Init();
        FogColour = 0xFFFFFF;
        Wibble_SetFog(0, 6000, 2048);
        // Taken again after Shell_Init, so what is put back at the end is the colour in force once
        // the front end is up.
        savedClear = ClearColour;
        ClearColour = 0;
        Sys_SetClearColour();
    }
    Shell_Assert("Shell_SaveGame");
    Shell_NoteScreen("Shell_SaveGame");
    Front_UseNormalFont();
    GameState.Check = Front_CalcCheck(GameState);

    SSaveScreen screen;
    screen.pYesNo = new CMenu(256, 0, 0, 256, 256, 16);
    // "no" goes in first because SelectFirst is used to make it the default answer.
    screen.pYesNo->AddEntry("no");
    screen.pYesNo->AddEntry("yes");
    screen.pYesNo->mY = 148;

    int32_t saved = 0, titleX = 0;
    for (;;) {
        const uint32_t start = Shell_BeginFrame();
        Shell_DrawBackground();
        Shell_DrawScreenTitle(titleX, "save game");
        // Drawn before Step, so a state entered in one frame is shown in the next before its own
        // work runs.
        screen.Draw();
        PcMenu_DrawCursor();
        Shell_EndFrame();
        titleX = Front_EaseTo(titleX, 128);
        Pad_Poll();
        CheckForPadUnplugged();
        bool accept, back, any, pause;
        Front_ReadMenuKeys(&accept, &back, &any, &pause);
        if (screen.Step(accept, back, any, &saved)) break;
        Shell_FrameTail(start);
        if (Shell_QuitSeen()) {
            // A quit can come while a slot waits to be written, so the image is put back just as
            // for back.
            screen.RestoreSlot();
            saved = 0;
            break;
        }
    }
    CMenu_Delete(screen.pSlots);
    CMenu_Delete(screen.pYesNo);
    Utils_WaitTicks(1);
    Sys_EndDrawBuffer();
    Pad_Flush(nullptr);
    if (fromGame) {
        Shell_Shutdown();
        // Restored after the shutdown and then applied, so the game gets its own clear colour
        // again.
        ClearColour = savedClear;
        Sys_SetClearColour();
    }
    if (pSaved) *pSaved = saved;
}
