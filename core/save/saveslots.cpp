// The save image's slots and training records, read and written field by field.
#include "core/save/saveslots.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace {
// Works in place on the one shared CardImage, whose Data begins behind the header area, so image
// offsets are reduced by 512 here. Reading a slot first compares its check word, then decodes the
// bytes and clamps the values. Writing computes no check word: unless the caller has set Check
// from Front_CalcCheck, the slot reads back as empty or unreadable.
uint8_t* SlotAt(int32_t slot) { return CardImage.Data + SAVEGAME_SIZE * uint32_t(slot); }
uint8_t* RecordsAt() { return CardImage.Data + (SAVE_RECORDS_OFFSET - SAVE_SLOTS_OFFSET); }
bool InRange(int32_t slot) { return slot >= 0 && slot < SAVE_SLOTS; }
}  // namespace

static_assert(SAVE_SLOTS_OFFSET == CARD_HEADER_AREA);
static_assert(SAVE_SLOTS_OFFSET + SAVE_SLOTS * SAVEGAME_SIZE == SAVE_RECORDS_OFFSET);

// The cast to 16 bits brings the sign back: the bytes 0xFE, 0xFF make 65534, which becomes -2.
int16_t Record_GetScore(const STrainingRecord& record) { return int16_t(record.Score[0] | record.Score[1] << 8); }

void Record_SetScore(STrainingRecord* pRecord, int32_t score) {
    // Clamping before the split keeps a large score from wrapping: 40000 is stored as 32767, not
    // as a negative number.
    const int32_t s = std::clamp<int32_t>(score, INT16_MIN, INT16_MAX);
    pRecord->Score[0] = uint8_t(s);
    pRecord->Score[1] = uint8_t(uint32_t(s) >> 8);
}

ESlotState Save_GetSlotState(int32_t slot) {
    if (!InRange(slot)) return SLOT_UNREADABLE;
    const std::span<const uint8_t, SAVEGAME_SIZE> bytes(SlotAt(slot), SAVEGAME_SIZE);
    const uint32_t check = uint32_t(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t(bytes[3]) << 24);
    // Front_CalcCheck never gives 0, so a written slot with a correct word cannot be taken for an
    // empty one.
    if (check == 0) return SLOT_EMPTY;
    return check == Front_CalcCheck(bytes) ? SLOT_VALID : SLOT_UNREADABLE;
}

void Save_ClampGameState(SSaveGame* pState) {
    pState->LevelName[sizeof pState->LevelName - 1] = 0;
    pState->RestartName[sizeof pState->RestartName - 1] = 0;
    pState->PlayerName[sizeof pState->PlayerName - 1] = 0;
    // A costume the table does not have is the standard suit, which every game has unlocked.
    if (pState->CurrentCostume >= SAVE_COSTUMES) pState->CurrentCostume = 0;
    // The byte is signed, so a stored 200 arrives as -56 and becomes 0, not 3.
    pState->Difficulty = int8_t(std::clamp<int32_t>(pState->Difficulty, 0, 3));
    pState->WebFluid = std::clamp(pState->WebFluid, 0, SAVE_MAX_WEB_FLUID);
    pState->WebCartridges = std::clamp(pState->WebCartridges, 0, SAVE_MAX_CARTRIDGES);
    pState->ArmourPoints = std::clamp(pState->ArmourPoints, 0, SAVE_MAX_ARMOUR);
    pState->ArmourOn = pState->ArmourOn ? 1 : 0;
}

bool Save_ReadSlot(int32_t slot, SSaveGame* pOut) {
    if (Save_GetSlotState(slot) != SLOT_VALID) return false;
    SSaveGame s{};
    if (!Front_ReadSaveGame(std::span<const uint8_t>(SlotAt(slot), SAVEGAME_SIZE), &s)) return false;
    // Only the copy is clamped, and its Check stays as read; a changed record needs a new check
    // word before it is written back.
    Save_ClampGameState(&s);
    *pOut = s;
    return true;
}

void Save_GetSlotBytes(int32_t slot, uint8_t (&out)[SAVEGAME_SIZE]) {
    if (InRange(slot)) std::memcpy(out, SlotAt(slot), SAVEGAME_SIZE);
}

void Save_SetSlotBytes(int32_t slot, const uint8_t (&bytes)[SAVEGAME_SIZE]) {
    if (InRange(slot)) std::memcpy(SlotAt(slot), bytes, SAVEGAME_SIZE);
}

void Save_WriteSlot(int32_t slot, const SSaveGame& state) {
    if (!InRange(slot)) return;
    Front_WriteSaveGame(state, std::span<uint8_t, SAVEGAME_SIZE>(SlotAt(slot), SAVEGAME_SIZE));
}

void Save_GetImageRecords(STrainingRecords* pOut) { std::memcpy(pOut, RecordsAt(), sizeof *pOut); }

// A plain copy is enough because the structure holds only bytes and has no padding.
void Save_SetImageRecords(const STrainingRecords& records) { std::memcpy(RecordsAt(), &records, sizeof records); }
