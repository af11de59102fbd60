// The save image's contents: its eight game-state slots, each told good, empty or damaged by its check
// word, and the block of training records behind them. The front end's screens read and write them here.
#pragma once

#include <cstdint>

#include "core/save/card.h"
#include "core/save/savegame.h"

constexpr int32_t SAVE_SLOTS = 8;
constexpr uint32_t SAVE_SLOTS_OFFSET = 512;     // slot n at 512 + 188 n of the image
constexpr uint32_t SAVE_RECORDS_OFFSET = 2016;  // the last initials, then the records
constexpr int32_t TRAINING_MISSIONS = 23;
constexpr int32_t TRAINING_PLACES = 5;
constexpr int32_t SAVE_COSTUMES = 10;         // costumes 0..9
constexpr int32_t SAVE_MAX_WEB_FLUID = 4096;  // one full cartridge
constexpr int32_t SAVE_MAX_CARTRIDGES = 10;   // the most the hero carries
constexpr int32_t SAVE_MAX_ARMOUR = 600;      // the armour of kid mode, the most there is

// One place of a mission's table: three initials (the first 0 for an empty place) and a signed 16-bit
// score, low byte first. Bytes only, so the block below has the layout of the image.
struct STrainingRecord {
    char Initials[3];
    uint8_t Score[2];
};
static_assert(sizeof(STrainingRecord) == 5);

struct STrainingRecords {
    char TrainingInitials[3];  // the initials last typed into a record table
    STrainingRecord Records[TRAINING_MISSIONS][TRAINING_PLACES];
};
static_assert(sizeof(STrainingRecords) == 578);
static_assert(SAVE_RECORDS_OFFSET + sizeof(STrainingRecords) + 2 == CARD_IMAGE_SIZE);

int16_t Record_GetScore(const STrainingRecord& record);
// Stores the score, saturated to the 16 bits the record holds.
void Record_SetScore(STrainingRecord* pRecord, int32_t score);

enum ESlotState : int32_t { SLOT_EMPTY = 0, SLOT_VALID = 1, SLOT_UNREADABLE = 2 };

// Of CardImage. A slot outside 0..7 reads as unreadable.
ESlotState Save_GetSlotState(int32_t slot);
// The slot's record with its strings ended within their fields and every value the game relies on
// brought within its range: a check word says only that the bytes are as written, not what wrote them.
// False, with *pOut untouched, for a slot that is not valid.
bool Save_ReadSlot(int32_t slot, SSaveGame* pOut);
// The slot's 188 bytes, raw: what the save screen keeps aside while it tries a write.
void Save_GetSlotBytes(int32_t slot, uint8_t (&out)[SAVEGAME_SIZE]);
void Save_SetSlotBytes(int32_t slot, const uint8_t (&bytes)[SAVEGAME_SIZE]);
// The record's bytes into the slot, as they stand (the caller sets its Check first).
void Save_WriteSlot(int32_t slot, const SSaveGame& state);
// Brings the record's values within the ranges the game relies on (the strings are ended too).
void Save_ClampGameState(SSaveGame* pState);

void Save_GetImageRecords(STrainingRecords* pOut);
void Save_SetImageRecords(const STrainingRecords& records);
