// The save slots as the load and save screens show them, and the merge of the training records of the
// save file with the running game's.
#include <cstring>

#include "core/save/levels.h"
#include "core/save/saveslots.h"
#include "core/system/sys.h"
#include "frontend/menu.h"
#include "frontend/shell/shell_internal.h"
#include "frontend/training/training.h"
#include "render/hud_draw.h"
#include "render/text.h"

namespace {
// The valid slots' names, which the slot menu's entries point at.
char SlotNames[SAVE_SLOTS][sizeof(SSaveGame::PlayerName)];

// Writes red, green and blue in that order into bytes 0 to 2 of p, so p must have room for three
// bytes.
void SetRgb(uint8_t* p, uint8_t r, uint8_t g, uint8_t b) { p[0] = r, p[1] = g, p[2] = b; }

// Compares the whole record byte by byte. Two records with equal scores but different initials are
// therefore different records, and both can stand in one table.
bool SameRecord(const STrainingRecord& a, const STrainingRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
}  // namespace

// Adds exactly one entry per slot in slot order, so an entry's index is also its slot number. That
// is why a menu that already has entries is refused.
void Shell_AddSaveSlots(CMenu* pMenu) {
    if (pMenu->mNumEntries != 0) {
        Sys_Assert("Tried to add slots to non-empty menu");
        return;
    }
    for (int32_t slot = 0; slot < SAVE_SLOTS; ++slot) {
        const ESlotState state = Save_GetSlotState(slot);
        SSaveGame s{};
        // A slot reported valid whose read then fails falls through to the code below and is
        // listed as "read error".
        if (state == SLOT_VALID && Save_ReadSlot(slot, &s)) {
            // s lives for one pass of the loop, so the name is copied to storage that outlasts it.
            // A later call rewrites the names that an earlier menu's entries point at.
            std::memcpy(SlotNames[slot], s.PlayerName, sizeof SlotNames[slot]);
            pMenu->AddEntry(SlotNames[slot]);
            continue;
        }
        // Taken before AddEntry raises the count, so it is the index of the new entry, whose
        // colours are then dimmed.
        const int32_t index = pMenu->mNumEntries;
        pMenu->AddEntry(state == SLOT_EMPTY ? "---- empty ----" : "read error");
        SMenuEntry& e = pMenu->mEntries[index];
        SetRgb(e.mSelColour, 80, 16, 36);
        SetRgb(e.mNormColour, 40, 8, 18);
        SetRgb(e.mSelShade, 80, 16, 36);
        SetRgb(e.mNormShade, 40, 8, 18);
    }
}

void Shell_DrawSaveSlotInfo(int32_t x, int32_t y, const SSaveGame& state) {
    uint8_t bytes[SAVEGAME_SIZE];
    Front_WriteSaveGame(state, bytes);
    // The checksum is recomputed over the record's serialised bytes. A record with checksum 0 or a
    // mismatch draws nothing.
    if (state.Check == 0 || state.Check != Front_CalcCheck(std::span<const uint8_t, SAVEGAME_SIZE>(bytes))) return;
    char level[sizeof state.LevelName];
    std::memcpy(level, state.LevelName, sizeof level);
    // The stored name may fill its array, so the copy is terminated before the lookup reads it as
    // a string.
    level[sizeof level - 1] = 0;
    const SLevelInfo* pLevel = Front_GetLevel(level);
    if (!pLevel) return;
    static const char* const DIFFICULTIES[] = {"kid mode", "easy", "normal", "hard"};
    Text_SetAlign(1);
    HudBackEnd.mpPrint(x, y, pLevel->Title);
    HudBackEnd.mpPrint(x, y + 15, "difficulty:");
    HudBackEnd.mpPrint(x + 150, y + 15,
                       state.Difficulty >= 0 && state.Difficulty <= 3 ? DIFFICULTIES[state.Difficulty] : "");
}

void Shell_MergeRecords(STrainingRecord* pDestination, const STrainingRecord* pSource, int32_t higherIsBetter) {
    for (int32_t k = 0; k < TRAINING_PLACES; ++k) {
        const STrainingRecord& record = pSource[k];
        if (record.Initials[0] == 0) continue;
        bool present = false;
        // Skipping records already present lets the same tables be merged again without doubling
        // entries.
        for (int32_t i = 0; i < TRAINING_PLACES; ++i)
            present |= SameRecord(pDestination[i], record);
        if (present) continue;
        const int16_t score = Record_GetScore(record);
        int32_t at = -1;
        // Finds the first empty place or the first strictly worse score. An equal score is passed
        // over, so the older record stays ahead of the new one.
        for (int32_t i = 0; i < TRAINING_PLACES && at < 0; ++i) {
            if (pDestination[i].Initials[0] == 0) {
                at = i;
                break;
            }
            const int16_t old = Record_GetScore(pDestination[i]);
            if (higherIsBetter ? old < score : old > score) at = i;
        }
        if (at < 0) continue;
        // Shifts from the bottom up so no record is overwritten before it is moved. With higher
        // better, 60 merged into 90, 70, 50, 30, 10 gives at = 2 and leaves 90, 70, 60, 50, 30;
        // the 10 drops out.
        for (int32_t i = TRAINING_PLACES - 1; i > at; --i)
            pDestination[i] = pDestination[i - 1];
        pDestination[at] = record;
    }
}

void Shell_MergeImageRecords(bool saving) {
    STrainingRecords image;
    Save_GetImageRecords(&image);
    for (int32_t m = 0; m < TRAINING_MISSIONS; ++m)
        Shell_MergeRecords(image.Records[m], TrainingRecords.Records[m], TrainingMissions[m].HigherIsBetter);
    // The file keeps the initials last typed; a file without any (never saved with them) gives the
    // running game's back rather than none.
    if (saving || image.TrainingInitials[0] == 0)
        std::memcpy(image.TrainingInitials, TrainingRecords.TrainingInitials, sizeof image.TrainingInitials);
    // The merge worked on a local copy. Storing it in both places leaves the image and the running
    // game with the same records.
    Save_SetImageRecords(image);
    TrainingRecords = image;
}
