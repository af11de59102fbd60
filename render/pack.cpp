// The texture-page packer and the packed-texture records.
#include "render/pack.h"

#include <new>

#include "core/memory/mem.h"
#include "core/system/sys.h"

// Each requested area becomes an SPack at the head of PackList, and no rectangles are fitted
// together: x is 0 and y is the next multiple of 256 lines. A texture record owns one area and
// sits in a list of its own, so adding a record takes the area first and removing it frees the
// area too. PackLineCounter only moves forward here, so freeing an area does not give its lines
// back.
SPack* PackList = nullptr;
SPackedTexture* PackedTextureList = nullptr;
int32_t PackLineCounter = 0;

void Pack_Init() {
    // A second reset must not drop records that others still point at.
    Sys_Assert(PackList == nullptr, "Pack_Init called before cleanup");
}

SPack* pack_pack(int32_t fixed, int32_t width, int32_t height, int32_t* pX, int32_t* pY, int32_t bitsPerPixel) {
    // Only a fixed position (fixed >= 0) limits the width; the palette pages pass -1.
    if (fixed >= 0 && width > PACK_MAX_SIZE) {
        Sys_Assert("width out of range");
        return nullptr;
    }
    if (height > PACK_MAX_SIZE || height < 1) {
        Sys_Assert("height out of range");
        return nullptr;
    }
    int32_t units;
    switch (bitsPerPixel) {
        // Widths become 16-bit units, rounded down: 64 pixels at 4 bits give 16 units, while 3
        // pixels give 0 and are refused below.
        case 4: units = width >> 2; break;
        case 8: units = width >> 1; break;
        case 16: units = width; break;
        default: Sys_Assert("Bad BPP param in pack_pack()."); return nullptr;
    }
    if (units <= 0) {
        Sys_Assert("width too small");
        return nullptr;
    }
    void* pMemory = Mem_NewObject(sizeof(SPack));
    if (!pMemory) {
        Sys_Assert("pack_pack: out of memory");
        return nullptr;
    }
    PackLineCounter += PACK_LINES_PER_AREA;
    SPack* pPack = new (pMemory) SPack{0, static_cast<uint16_t>(PackLineCounter), static_cast<uint16_t>(units),
                                       static_cast<uint16_t>(height), PackList};
    PackList = pPack;
    if (pX) *pX = pPack->mX;
    if (pY) *pY = pPack->mY;
    return pPack;
}

void Pack_Free(SPack* pPack) {
    if (!pPack) return;
    SPack** ppLink = &PackList;
    while (*ppLink && *ppLink != pPack)
        ppLink = &(*ppLink)->mpNext;
    if (*ppLink)
        *ppLink = pPack->mpNext;
    else
        Sys_Assert("Couldn't find pack structure.");
    Mem_DeleteObject(pPack);
}

SPackedTexture* Pack_AddTextureRecord(int32_t fixed, int32_t width, int32_t height, int32_t* pX, int32_t* pY,
                                      int32_t bitsPerPixel, uint8_t callerBits, uint32_t) {
    SPack* pPack = pack_pack(fixed, width, height, pX, pY, bitsPerPixel);
    if (!pPack) return nullptr;
    void* pMemory = Mem_NewObject(sizeof(SPackedTexture));
    if (!pMemory) {
        Sys_Assert("Pack_AddTextureRecord: out of memory");
        // The area is already in PackList, so without this it would stay there with no record
        // owning it.
        Pack_Free(pPack);
        return nullptr;
    }
    uint8_t flags = callerBits;
    if (fixed >= 0) flags |= PACKFLAG_FIXED;
    flags |= bitsPerPixel == 16 ? PACKFLAG_16BIT : bitsPerPixel == 8 ? PACKFLAG_8BIT : PACKFLAG_4BIT;
    auto* pRecord = new (pMemory) SPackedTexture{flags, pPack, 0, 0, PackedTextureList};
    PackedTextureList = pRecord;
    return pRecord;
}

void Pack_RemoveTextureRecord(SPackedTexture* pRecord) {
    SPackedTexture** ppLink = &PackedTextureList;
    while (*ppLink && *ppLink != pRecord)
        ppLink = &(*ppLink)->mpNext;
    if (!pRecord || !*ppLink) {
        Sys_Assert("No packed texture matching specified coordinates.");
        return;
    }
    *ppLink = pRecord->mpNext;
    // The area goes first because its pointer is read from the record deleted next.
    Pack_Free(pRecord->mpPack);
    Mem_DeleteObject(pRecord);
}
