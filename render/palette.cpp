// The palette allocator: records, slot tables, the two palette pages and the colour conversion.
#include "render/palette.h"

#include "core/system/sys.h"
#include "render/pack.h"

// Palettes come from a fixed array whose records move between a free and a used list, while two
// slot tables track which 16- and 256-colour positions are taken. Palette_Init must run first, as
// until then the free list is empty and every slot counts as taken. Palette_Load takes a record
// and a slot together, and Palette_Delete returns both once the usage count is zero.
// Palette_Alloc16 draws on the same 16-colour table without a record.
SPalette Palettes[PALETTE_RECORDS];
SPalette* PaletteFreeList = nullptr;
SPalette* PaletteUsedList = nullptr;
uint8_t PaletteSlots16[PALETTE_SLOTS16];
uint8_t PaletteSlots256[PALETTE_SLOTS256];
int32_t Palette16PageX = 0, Palette16PageY = 0, Palette256PageX = 0, Palette256PageY = 0;

namespace {

int32_t FirstFree(const uint8_t* pSlots, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (pSlots[i]) return i;
    return -1;
}

// The area is freed as soon as its position is known, but the packer's line counter stays
// advanced, so the two pages still get different lines.
void MakePage(int32_t height, int32_t* pX, int32_t* pY) {
    if (SPack* pPage = pack_pack(-1, 256, height, pX, pY, 16)) Pack_Free(pPage);
}

}  // namespace

void Palette_Init() {
    PaletteUsedList = nullptr;
    PaletteFreeList = nullptr;
    // Counting down leaves Palettes[0] at the head of the free list.
    for (int32_t i = PALETTE_RECORDS - 1; i >= 0; --i) {
        Palettes[i] = {};
        Palettes[i].mpNext = PaletteFreeList;
        PaletteFreeList = &Palettes[i];
    }
    MakePage(12, &Palette16PageX, &Palette16PageY);
    MakePage(68, &Palette256PageX, &Palette256PageY);
    for (uint8_t& slot : PaletteSlots16)
        slot = 1;
    for (uint8_t& slot : PaletteSlots256)
        slot = 1;
    PaletteSlots256[0] = 0;
}

void Palette_ConvertColours(std::span<uint16_t> colours) {
    // The whole palette is searched first, because one magenta entry changes what 0 means. With
    // magenta, 7C1F 0000 001F becomes 0000 8000 801F; without it, 0000 001F becomes 0000 801F.
    // Converting a second time changes nothing.
    bool magenta = false;
    for (uint16_t c : colours)
        magenta = magenta || (c & 0x7FFF) == PALETTE_MAGENTA;
    for (uint16_t& c : colours) {
        if (magenta)
            c = (c & 0x7FFF) == PALETTE_MAGENTA ? 0 : c | 0x8000;
        else if (c != 0)
            c |= 0x8000;
    }
}

SPalette* Palette_Load(uint32_t id, std::span<uint16_t> colours, uint8_t kind) {
    // Every check comes before anything is taken, so a refused palette holds no record and no slot.
    if (kind != PALETTE_KIND16 && kind != PALETTE_KIND256) {
        Sys_Assert("Bad flags");
        return nullptr;
    }
    size_t count = kind == PALETTE_KIND16 ? 16 : 256;
    if (colours.size() < count) {
        Sys_Assert("Palette_Load: palette %08X has %zu colours, %zu needed", id, colours.size(), count);
        return nullptr;
    }
    if (!PaletteFreeList) {
        Sys_Assert("Run out of palettes");
        return nullptr;
    }
    int32_t slot = kind == PALETTE_KIND16 ? FirstFree(PaletteSlots16, PALETTE_SLOTS16)
                                          : FirstFree(PaletteSlots256, PALETTE_SLOTS256);
    if (slot < 0) {
        Sys_Assert(kind == PALETTE_KIND16 ? "Run out of 16 colour palettes" : "Run out of 256 colour palettes");
        return nullptr;
    }

    // The new record starts with a usage of 0, so a Palette_Delete before any texture counts
    // itself in would free it again.
    SPalette* pPalette = PaletteFreeList;
    PaletteFreeList = pPalette->mpNext;
    *pPalette = {0, static_cast<uint8_t>(slot), kind, 0, 0, id, PaletteUsedList};
    PaletteUsedList = pPalette;
    Palette_ConvertColours(colours.first(count));
    (kind == PALETTE_KIND16 ? PaletteSlots16 : PaletteSlots256)[slot] = 0;
    pPalette->mLoaded = 1;
    return pPalette;
}

SPalette* Palette_Find(uint32_t id) {
    for (SPalette* p = PaletteUsedList; p; p = p->mpNext)
        if (p->mId == id && p->mLoaded) return p;
    return nullptr;
}

void Palette_Delete() {
    SPalette** ppLink = &PaletteUsedList;
    while (SPalette* pEntry = *ppLink) {
        if (pEntry->mUsage != 0) {
            ppLink = &pEntry->mpNext;
            continue;
        }
        if (pEntry->mKind == PALETTE_KIND16 && pEntry->mSlot < PALETTE_SLOTS16) PaletteSlots16[pEntry->mSlot] = 1;
        if (pEntry->mKind == PALETTE_KIND256 && pEntry->mSlot < PALETTE_SLOTS256) PaletteSlots256[pEntry->mSlot] = 1;
        *ppLink = pEntry->mpNext;
        // The link already points at the following entry, so it is not advanced after a removal.
        pEntry->mpNext = PaletteFreeList;
        PaletteFreeList = pEntry;
    }
}

int32_t Palette_Alloc16() {
    int32_t slot = FirstFree(PaletteSlots16, PALETTE_SLOTS16);
    if (slot < 0) {
        Sys_Assert("Run out of 16 colour palettes");
        return -1;
    }
    // No record holds this slot, so Palette_Delete cannot free it; it stays taken until
    // Palette_Free16 gets its id word.
    PaletteSlots16[slot] = 0;
    return slot;
}

void Palette_Free16(uint16_t idWord) {
    for (int32_t i = 0; i < PALETTE_SLOTS16; ++i) {
        if (Palette_GetClut(Palette16PageX, Palette16PageY + i) == idWord) {
            PaletteSlots16[i] = 1;
            return;
        }
    }
}

uint16_t Palette_GetClut(int32_t, int32_t y) { return static_cast<uint16_t>(y - Palette256PageX); }
