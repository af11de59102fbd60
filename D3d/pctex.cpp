// PC texture slots: the slot table, colour tables, queries and release.
#include "D3d/pctex.h"

#include <algorithm>
#include <cstring>

#include "D3d/dxerror.h"
#include "core/system/sys.h"
#include "render/palette.h"

SPCTexture PCTextureSlots[PCTEX_SLOTS];
ClutPC* ClutList = nullptr;
int32_t ClutCount = 0;
ClutPC* LastClut = nullptr;

namespace {
const SPCTexture* Slot(int32_t handle) { return PCTEX_IsValid(handle) ? &PCTextureSlots[handle] : nullptr; }

void FreeClut(ClutPC* pClut) {
    Sys_Assert(pClut->mReferences == 0, "Releasing a clut with pending references!");
    Sys_Assert(ClutCount > 0, "Uh oh, clut count is off!");
    for (ClutPC** pp = &ClutList; *pp; pp = &(*pp)->mpNext)
        if (*pp == pClut) {
            *pp = pClut->mpNext;
            break;
        }
    if (LastClut == pClut) LastClut = nullptr;
    delete pClut;
    --ClutCount;
}
}  // namespace

uint16_t* CreateClut(int32_t count) {
    Sys_Assert(count == 16 || count == 256, "Weird color count in CreateClut: %i", count);
    if (count <= 0 || count > 0xFFFF) return nullptr;
    ClutPC* pClut = new (std::nothrow) ClutPC{nullptr, 0, uint16_t(count), nullptr};
    if (!pClut) {
        Sys_Assert("Out of memory allocating ClutPC!");
        return nullptr;
    }
    pClut->mpColours.reset(new (std::nothrow) uint16_t[size_t(count)]());
    if (!pClut->mpColours) {
        Sys_Assert("Out of memory allocating ClutPC colors!");
        delete pClut;
        return nullptr;
    }
    pClut->mpNext = ClutList;
    ClutList = pClut;
    ++ClutCount;
    return pClut->mpColours.get();
}

void PCTEX_SetImageRecord(int32_t handle, SImageRecord* pRecord) {
    if (handle < 0 || handle >= PCTEX_SLOTS) {
        delete pRecord;
        return;
    }
    SPCTexture& slot = PCTextureSlots[handle];
    if (slot.mpImageRecord != pRecord) delete slot.mpImageRecord;
    slot.mpImageRecord = pRecord;
}

int32_t PCTEX_FindFreeSlot() {
    for (int32_t i = PCTEX_FIRST_FREE; i < PCTEX_SLOTS; ++i) {
        const SPCTexture& slot = PCTextureSlots[i];
        if (!slot.InUse() && !(slot.mFlags & PCTEX_AWAITRESTORE)) return i;
    }
    Sys_Assert("out of texture handles.");
    return -1;
}

void PCTEX_Release(int32_t handle, int32_t full) {
    if (handle < PCTEX_FIRST_FREE || handle >= PCTEX_SLOTS) return;
    PCTEX_SetImageRecord(handle, nullptr);
    PCTEX_ReleaseSlot(handle, full);
}

void PCTEX_ReleaseSlot(int32_t handle, int32_t full) {
    if (handle < 0 || handle >= PCTEX_SLOTS) return;
    SPCTexture& slot = PCTextureSlots[handle];
    if (slot.mpSurface || slot.mpTexels) {
        slot.mpTexels.reset();
        slot.mpSurface.reset();
        slot.mFlags &= 0x1FFu | PCTEX_LOWRES;
        for (ClutPC* pClut = ClutList; pClut && slot.mpClut; pClut = pClut->mpNext) {
            if (pClut->mpColours.get() != slot.mpClut) continue;
            if (pClut->mReferences > 0) --pClut->mReferences;
            if (pClut->mReferences == 0 && full) FreeClut(pClut);
            break;
        }
    }
    if (full) {
        if (slot.mPaletteId >= 0) Palette_Free16(uint16_t(slot.mPaletteId));
        slot.mPaletteId = -1;
        slot.mOwnedSource.clear();
        slot.mOwnedSource.shrink_to_fit();
        slot.mCreatorFlags = 0;
        slot.mSourceFile.clear();
        slot.mpSourceData = nullptr;
        slot.mpClut = nullptr;
        slot.mSourceFormat = 0;
        slot.mSourceKind = PCTEXSRC_NONE;
        slot.mFlags &= ~PCTEX_AWAITRESTORE;
    }
    // The tiles are slots of their own: they go with their parent.
    std::vector<int32_t> tiles = std::move(slot.mTiles);
    slot.mTiles.clear();
    for (int32_t tile : tiles)
        if (tile >= PCTEX_FIRST_FREE && tile != handle) PCTEX_Release(tile, 1);
}

void PCTEX_ReleaseAll() {
    for (int32_t i = PCTEX_FIRST_FREE; i < PCTEX_SLOTS; ++i)
        if (PCTextureSlots[i].InUse()) PCTEX_Release(i, 1);
    while (ClutList) {
        FreeClut(ClutList);
    }
}

bool PCTEX_IsValid(int32_t handle) { return handle >= 0 && handle < PCTEX_SLOTS && PCTextureSlots[handle].InUse(); }

int32_t PCTEX_CountUsed() {
    int32_t used = 0;
    for (int32_t i = PCTEX_FIRST_FREE; i < PCTEX_SLOTS; ++i)
        used += PCTextureSlots[i].InUse();
    return used;
}

bool PCTEX_HasAlpha(int32_t handle) {
    const SPCTexture* pSlot = Slot(handle);
    return pSlot && (pSlot->mAlpha & 1);
}

void PCTEX_GetSourceSize(int32_t handle, int32_t* pWidth, int32_t* pHeight) {
    const SPCTexture* pSlot = Slot(handle);
    *pWidth = pSlot ? pSlot->mWidth : 0;
    *pHeight = pSlot ? pSlot->mHeight : 0;
}

void PCTEX_GetSize(int32_t handle, float* pWidth, float* pHeight) {
    const SPCTexture* pSlot = Slot(handle);
    *pWidth = pSlot ? pSlot->mRecipWidth : 0.0f;
    *pHeight = pSlot ? pSlot->mRecipHeight : 0.0f;
}

void PCTEX_GetPaddedSize(int32_t handle, int32_t* pWidth, int32_t* pHeight) {
    const SPCTexture* pSlot = Slot(handle);
    *pWidth = pSlot && pSlot->mUScale > 0.0f ? int32_t(float(pSlot->mWidth) / pSlot->mUScale) : 0;
    *pHeight = pSlot && pSlot->mVScale > 0.0f ? int32_t(float(pSlot->mHeight) / pSlot->mVScale) : 0;
}

float PCTEX_GetUScale(int32_t handle) {
    const SPCTexture* pSlot = Slot(handle);
    return pSlot ? pSlot->mUScale : 1.0f;
}

float PCTEX_GetVScale(int32_t handle) {
    const SPCTexture* pSlot = Slot(handle);
    return pSlot ? pSlot->mVScale : 1.0f;
}

uint32_t PCTEX_GetFlags(int32_t handle) {
    const SPCTexture* pSlot = Slot(handle);
    return pSlot ? pSlot->mFlags : 0;
}

IPlatSurface* PCTEX_GetSurface(int32_t handle) {
    const SPCTexture* pSlot = Slot(handle);
    return pSlot ? pSlot->mpSurface.get() : nullptr;
}

int32_t PCTEX_GetTileCount(int32_t handle) {
    const SPCTexture* pSlot = Slot(handle);
    return pSlot ? int32_t(pSlot->mTiles.size()) : 0;
}

int32_t PCTEX_GetTile(int32_t handle, int32_t index) {
    const SPCTexture* pSlot = Slot(handle);
    if (!pSlot || index < 0 || index >= int32_t(pSlot->mTiles.size())) return -1;
    return pSlot->mTiles[size_t(index)];
}

const uint16_t* PCTEX_GetTexels(int32_t handle) {
    const SPCTexture* pSlot = Slot(handle);
    return pSlot ? reinterpret_cast<const uint16_t*>(pSlot->mpTexels.get()) : nullptr;
}

bool PCTEX_KeepSourceCopy(int32_t handle, size_t bytes) {
    if (!PCTEX_IsValid(handle)) return false;
    SPCTexture& slot = PCTextureSlots[handle];
    if (!slot.mpSourceData || bytes == 0) return false;
    if (slot.mOwnedSource.data() == slot.mpSourceData) return true;
    const auto* p = static_cast<const uint8_t*>(slot.mpSourceData);
    slot.mOwnedSource.assign(p, p + bytes);
    slot.mpSourceData = slot.mOwnedSource.data();
    // Palette pictures also keep colours that are not one of the clut list's own.
    if (slot.mpClut && (slot.mSourceKind == PCTEXSRC_CLUT16 || slot.mSourceKind == PCTEXSRC_CLUT256)) {
        for (const ClutPC* pClut = ClutList; pClut; pClut = pClut->mpNext)
            if (pClut->mpColours.get() == slot.mpClut) return true;
        const int32_t count = slot.mSourceKind;
        uint16_t* pCopy = CreateClut(count);
        if (!pCopy) return false;
        std::copy(slot.mpClut, slot.mpClut + count, pCopy);
        ClutList->mReferences = 1;  // CreateClut put it at the head
        slot.mpClut = pCopy;
    }
    return true;
}

void PCTEX_SetPaletteSlot(int32_t handle, uint16_t idWord) {
    if (!PCTEX_IsValid(handle)) return;
    PCTextureSlots[handle].mPaletteId = idWord;
}
