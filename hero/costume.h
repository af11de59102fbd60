// The hero's costumes: the suit textures swapped on his one model (software renderer) or a model file
// per costume (hardware renderer), the HUD portrait of each and the two head shapes. Main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "hero/player.h"

constexpr int32_t SUIT_ROWS = COSTUMES + 1;  // row 0: the armour look; row n: costume n
constexpr int32_t SUIT_SLOTS = 16;
constexpr int32_t COSTUME_SHAPE_VERTICES = 38;
constexpr int32_t COSTUME_ENTRY_RECORDS = 16;

// The checksums of each row's suit textures (0 where a row has fewer), built in to match the hero's
// model files: row 1 the standard suit's, the others those our own costume files carry (0x5C000000, the
// row in bits 16-23, the slot).
constexpr int32_t USED_SUIT_SLOTS = 13;
constexpr std::array<uint32_t, USED_SUIT_SLOTS> STANDARD_SUIT = {
    0x08BD6474, 0x1527743E, 0x197BC27A, 0x1A501534, 0x21AFE1A6, 0x3BC194AE, 0x3ED5F30B,
    0x42985F7A, 0x4E1E5E1A, 0x7FFB7AAD, 0x933EF22C, 0xCEB60740, 0xE9587C6D};
using SuitChecksumTable = std::array<std::array<uint32_t, SUIT_SLOTS>, SUIT_ROWS>;
constexpr SuitChecksumTable BuildSuitChecksums() {
    SuitChecksumTable t{};
    for (size_t row = 0; row < t.size(); ++row)
        for (size_t k = 0; k < STANDARD_SUIT.size(); ++k)
            t[row][k] = row == 1 ? STANDARD_SUIT[k] : 0x5C000000u | uint32_t(row) << 16 | uint32_t(k);
    return t;
}
constexpr SuitChecksumTable SuitChecksums = BuildSuitChecksums();
// The texture word stored for each checksum as its texture loads; mSet tells a stored slot from an
// empty one, since word 0 names a real entry.
struct SSuitSlot {
    uint32_t mWord = 0;
    uint8_t mSet = 0;
};
extern SSuitSlot SuitSlots[SUIT_ROWS][SUIT_SLOTS];

// Hardware renderer: the suit entries as they were reported, one record a checksum.
struct SSuitEntryRecord {
    STextureEntry* mpEntry = nullptr;
    int32_t mWidth = 0, mHeight = 0;
    uint32_t mChecksum = 0;
};
extern SSuitEntryRecord SuitEntryRecords[COSTUME_ENTRY_RECORDS];
extern int32_t SuitEntryRecordCount;

extern int32_t CostumeShapeFactor;      // 4.12, 4096 = the saved shape
extern uint8_t CostumeSuitSwapped;      // the faces show the armour look
extern const uint8_t* CostumePortrait;  // the HUD's costume portrait, or null (the panel's own)

// The two head shapes: x, y, z by the hero model's vertex order, for mode 1 (costume 6) and 2 (costume 10).
extern const int16_t CostumeShapeSets[2][COSTUME_SHAPE_VERTICES][3];

// The portrait's file and animation name of a costume, null when it has none.
const char* Costume_PortraitName(int32_t costume);
// The texture file of a costume in the software renderer: "vt_tex" and costume - 1 in two digits.
void Costume_TextureFileName(int32_t costume, char (&out)[16]);
// A costume number the tables can take: one outside 1..10 becomes 1.
int32_t Costume_Clamp(int32_t costume);

void SwapSuitTextures(int32_t source, int32_t target);
void Costume_LoadPortrait(int32_t costume);
void Costume_SaveModelVertices(int32_t region);
void Costume_FreeModelVertices();
bool Costume_HasSavedVertices();
// The environment colours of a costume are its head shape: mode 1 and 2 the fixed sets, mode 0 the saved
// shape scaled by the factor (4096 = 1.0).
void Costume_SetEnvColours(int32_t factor, int32_t mode);
// Tests: every costume global as at start-up.
void Costume_Reset();
