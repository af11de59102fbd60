// Texture entries: the 512 records every drawn texture is reached through, their hash chains and the
// words that name them inside a loaded file.
#include "render/spool.h"

STextureEntry TextureEntries[MAXTEXTUREENTRIES];
STextureEntry* TextureHash[512];
uint8_t ScratchBuffer[SCRATCH_BUFFER_SIZE];
int32_t SpoolLoadingRegion = -1;

STextureEntry* Spool_EntryFromWord(uint32_t word) {
    return word < uint32_t(MAXTEXTUREENTRIES) ? &TextureEntries[word] : nullptr;
}

uint32_t Spool_EntryWord(const STextureEntry* pEntry) {
    if (!pEntry || pEntry < TextureEntries || pEntry >= TextureEntries + MAXTEXTUREENTRIES) return SPOOL_NO_ENTRY;
    return uint32_t(pEntry - TextureEntries);
}
