// The record box: a mission's five best results revealed row by row, with the entry of a new record's
// initials.
#include <cstring>

#include "D3d/dxinput.h"
#include "core/input/pad.h"
#include "core/input/pcinput.h"
#include "core/sound/dcsfx.h"
#include "core/system/pctimer.h"
#include "core/system/sys.h"
#include "frontend/pcmenu.h"
#include "frontend/shell/shell.h"
#include "frontend/training/training.h"
#include "frontend/training/training_internal.h"
#include "render/hud_draw.h"
#include "render/text.h"

// Draws a mission's five results and lets the player type initials straight into a row of the live
// record table. NameEntryOn picks the row, then EnterName handles the keys and Update does the
// drawing; neither touches a row until mDone is set. Update reads TrainingRecords afresh on each
// call, so a typed letter shows at the next draw with nothing to copy back. The small helpers
// ahead of the class code also serve the mission rules and the end screen.
CRecordBox* pRecordBox = nullptr;

void Training_PlaySound(uint16_t id, int32_t volume) {
    if (ShellSoundObserver) ShellSoundObserver(id, volume);
    DCSFX_Play(id, volume, 0);
}

void Training_ConsumePress(int32_t button) { Pads[0].mButtons[button].mPressed = 0; }

// Writes just the two digits and no terminator, so the caller's buffer must already hold the rest
// of the text. The value is held to 0..99: 7 gives "07" and 123 gives "99".
void Training_TwoDigits(int32_t value, char* pOut) {
    const int32_t v = value < 0 ? 0 : value > 99 ? 99 : value;
    pOut[0] = char('0' + v / 10);
    pOut[1] = char('0' + v % 10);
}

CRecordBox::CRecordBox(int32_t x, int32_t y, const STrainingMission* pMission)
    : CZoomBox(x, y, 278, 96, 10, 10, 48, 12, 0), mpMission(pMission) {}

// The range is checked before the cast to uint8_t, which would turn -1 into 255. The row keeps its
// present initials until letters are typed over them.
void CRecordBox::NameEntryOn(int32_t row) {
    if (row < 0 || row >= TRAINING_PLACES) {
        Sys_Assert("Bad row sent to NameEntryOn()");
        return;
    }
    mEntryRow = uint8_t(row);
    mLetterIndex = 0;
    mEnteringName = 1;
}

void CRecordBox::Update() {
    Text_SetDepthMode(0);
    const int32_t x = mLeft, y = mTop;
    if (mDone && mpMission) {
        Text_SetAlign(0);
        Text_SetColour(69, 60, 107);
        HudBackEnd.mpPrint(x + 39, y + 15, "Place");
        HudBackEnd.mpPrint(x + 139, y + 15, "Name");
        static const char* const UNITS[] = {"Time", "Kills", "Items", "Points"};
        if (mpMission->ScoreUnits < 4)
            HudBackEnd.mpPrint(x + 239, y + 15, UNITS[mpMission->ScoreUnits]);
        else
            Sys_Assert("Bad ScoreUnits");

        // Both counters drop once per update. When mRevealTimer reaches 0 a row appears and the
        // timer restarts at 3, so the new row is white for two updates, grey for one, and then the
        // next row follows.
        if (mBlinkFrames) --mBlinkFrames;
        if (mRevealTimer) --mRevealTimer;
        if (mRevealTimer == 0 && mRowsShown < TRAINING_PLACES) {
            ++mRowsShown;
            mRevealTimer = 3;
            mBlinkFrames = 2;
            Training_PlaySound(TRAINING_SOUND_MOVE, TRAINING_REVEAL_VOLUME);
        }
        // The index comes from the pointer's distance into TrainingMissions, so mpMission must
        // point into that table and not at a copy.
        const int32_t mission = int32_t(mpMission - TrainingMissions);
        for (int32_t i = 1; i <= mRowsShown; ++i) {
            const int32_t rowY = y + 33 + 14 * (i - 1);
            if (i == mRowsShown && mBlinkFrames)
                Text_SetColour(255, 255, 255);
            else
                Text_SetColour(96, 96, 96);
            const char place[2] = {char('0' + i), 0};
            HudBackEnd.mpPrint(x + 39, rowY, place);
            const STrainingRecord* pRow =
                mission >= 0 && mission < TRAINING_MISSIONS ? &TrainingRecords.Records[mission][i - 1] : nullptr;
            if (pRow && pRow->Initials[0]) {
                for (int32_t k = 0; k < 3; ++k) {
                    const char letter[2] = {pRow->Initials[k], 0};
                    HudBackEnd.mpPrint(x + 118 + 20 * k, rowY, letter);
                }
                Front_PrintScore(x + 239, rowY, Record_GetScore(*pRow), mpMission->ScoreUnits);
            } else {
                HudBackEnd.mpPrint(x + 139, rowY, "---");
                HudBackEnd.mpPrint(x + 239, rowY, "---");
            }
        }
        // Bit 0x10 flips every 16 ticks, which makes the underscore flash. It sits 3 below the
        // row's text: row 2, letter 1 puts it at x + 138, y + 64.
        if (mEnteringName && (TickCount.load() & 0x10))
            HudBackEnd.mpPrint(x + 118 + 20 * mLetterIndex, y + 36 + 14 * mEntryRow, "_");
    }
    CZoomBox::Update();
}

void CRecordBox::EnterName() {
    if (!mEnteringName || !mDone) return;
    // An index past 2 would write beyond the three initials.
    if (mLetterIndex > 2) {
        Sys_Assert("Bad mLetterIndex");
        mLetterIndex = 0;
    }
    const int32_t mission = int32_t(mpMission - TrainingMissions);
    if (mission < 0 || mission >= TRAINING_MISSIONS || mEntryRow >= TRAINING_PLACES) return;
    char* pInitials = TrainingRecords.Records[mission][mEntryRow].Initials;
    for (uint32_t key = 0; key < 256; ++key) {
        if (!PCINPUT_GetKey(key, true)) continue;
        char name[DXINPUT_NAME_SIZE] = {};
        DXINPUT_GetKeyName(key, name);
        // Key names longer than one letter are passed over. The scan does not stop at a hit, so
        // two letters pressed together are both taken, in key code order.
        if (name[0] >= 'A' && name[0] <= 'Z' && !name[1]) {
            pInitials[mLetterIndex] = name[0];
            // Typing wraps from the third letter to the first, so a fourth letter replaces the
            // first; the arrow keys below stop at either end.
            mLetterIndex = uint8_t((mLetterIndex + 1) % 3);
            Training_PlaySound(TRAINING_SOUND_MOVE, TRAINING_LETTER_VOLUME);
        }
    }
    if (PcMenu_KeyPressed(MENUKEYS_ACCEPT | MENUKEY_JOY_START, true, true)) {
        // The accepted initials become the ones the next record starts with. Clearing
        // mEnteringName is what lets Score_UpdateTrainingEnd go on to its menu.
        std::memcpy(TrainingRecords.TrainingInitials, pInitials, 3);
        mEnteringName = 0;
        Training_PlaySound(TRAINING_SOUND_ACCEPT, TRAINING_LETTER_VOLUME);
        return;
    }
    if (PcMenu_KeyPressed(MENUKEY_LEFT | MENUKEY_JOY_LEFT, true, true)) {
        Training_ConsumePress(TRAINING_PAD_LEFT);
        if (mLetterIndex > 0) {
            --mLetterIndex;
            Training_PlaySound(TRAINING_SOUND_MOVE, TRAINING_LETTER_VOLUME);
        }
    }
    if (PcMenu_KeyPressed(MENUKEY_RIGHT | MENUKEY_JOY_RIGHT, true, true)) {
        Training_ConsumePress(TRAINING_PAD_RIGHT);
        if (mLetterIndex < 2) {
            ++mLetterIndex;
            Training_PlaySound(TRAINING_SOUND_MOVE, TRAINING_LETTER_VOLUME);
        }
    }
}
