// The palette allocator: which file palettes are loaded, into which 16- or 256-colour slot, how many
// textures use each, and the 16-colour slots the fonts and 4-bit bitmaps take by id word. Main thread only.
#pragma once

#include <cstdint>
#include <span>

constexpr int32_t PALETTE_RECORDS = 260;
constexpr int32_t PALETTE_SLOTS16 = 192;
constexpr int32_t PALETTE_SLOTS256 = 68;  // slot 0 is never handed out
constexpr uint8_t PALETTE_KIND16 = 1, PALETTE_KIND256 = 2;
constexpr uint16_t PALETTE_MAGENTA = 0x7C1F;  // in the low 15 bits: the transparent colour when present

struct SPalette {
    uint16_t mWord;   // always 0
    uint8_t mSlot;    // in the slot table of its kind
    uint8_t mKind;    // PALETTE_KIND16 or PALETTE_KIND256
    uint16_t mUsage;  // textures made with it and not yet released
    uint8_t mLoaded;
    uint32_t mId;
    SPalette* mpNext;
};

extern SPalette Palettes[PALETTE_RECORDS];
extern SPalette* PaletteFreeList;                  // newest first
extern SPalette* PaletteUsedList;                  // newest first
extern uint8_t PaletteSlots16[PALETTE_SLOTS16];    // 1 = free
extern uint8_t PaletteSlots256[PALETTE_SLOTS256];  // 1 = free
// Where the two palette pages lie: 16-colour slot i is on line Palette16PageY + i.
extern int32_t Palette16PageX, Palette16PageY, Palette256PageX, Palette256PageY;

void Palette_Init();
// Loads 16 (kind 1) or 256 (kind 2) colours, converting them in place. A refused load (bad kind, too
// few colours, no free record or slot) returns null and leaves the colours, records and slots as they were.
SPalette* Palette_Load(uint32_t id, std::span<uint16_t> colours, uint8_t kind);
SPalette* Palette_Find(uint32_t id);
void Palette_Delete();  // frees every palette no texture uses
// Bit 15 marks a drawn colour and 0 is transparent: magenta anywhere makes every magenta entry the hole,
// else the zeros are.
void Palette_ConvertColours(std::span<uint16_t> colours);
// A 16-colour slot for a font or 4-bit bitmap, -1 when none is free; its id word is
// Palette_GetClut(Palette16PageX, Palette16PageY + slot), which Palette_Free16 takes back.
int32_t Palette_Alloc16();
void Palette_Free16(uint16_t idWord);
uint16_t Palette_GetClut(int32_t x, int32_t y);
