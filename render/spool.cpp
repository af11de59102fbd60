// Spool regions: the 40 loaded model files, the environment and its item index, the special effect
// regions, and the lookups of models and environment items.
#include "render/spool.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "D3d/pctex.h"
#include "core/config/cfg.h"
#include "core/file/file.h"
#include "core/memory/mem.h"
#include "core/system/sys.h"
#include "core/util/reader.h"
#include "core/util/utils.h"
#include "render/model.h"
#include "render/wibble.h"
#include "world/base/hero_record.h"
#include "world/base/item.h"

SPSXRegion PSXRegions[MAXPSXS];
int32_t EnviroRegion = -1;
CBody* EnviroList = nullptr;
const uint8_t* EnviroModelChecksums = nullptr;
int16_t EnviroItemIndex[256][MAXITEMSPERCHECKSUM];
int32_t GrenadeExplosionRegion = -1, XenBurnRegion = -1, FireDomeRegion = -1, FireRingRegion = -1;
// Recorded by the start-up as it loads the resident files.
uint8_t HeroRegion = 0xFF;
int32_t ArmourRegion = -1;
uint8_t ItemsRegion = 0xFF;
int32_t RingRegion = -1;
int8_t ObjFileRegion = -1;
SSpoolZoneCalls SpoolZoneCalls = {};

namespace {
constexpr size_t NAME_LIMIT = 32;

// The name as the regions know it: at most 32 characters, and in the hardware renderer the hero's
// base model replaced by the current costume's.
void NormaliseName(const char* pName, char (&out)[NAME_LIMIT + 1]) {
    std::snprintf(out, sizeof out, "%s", pName);
    if (!SoftRenderMode && Utils_StringEqualNoCase(out, "vantor") && ActiveCostume >= 0 &&
        ActiveCostume < COSTUME_NAMES) {
        std::snprintf(out, sizeof out, "%.31s", CostumeModelNames[ActiveCostume]);
    }
}

// The first 8 characters: what a region keeps of its name.
void RegionName(const char* pName, char (&out)[9]) {
    const size_t n = strnlen(pName, 8);
    std::memcpy(out, pName, n);
    out[n] = 0;
}

// A longer name is compared by its first 8 characters.
bool RegionNamed(const SPSXRegion& r, const char* pName) {
    if (!r.mName[0]) return false;
    char key[9];
    RegionName(pName, key);
    return Utils_StringEqualNoCase(r.mName, key);
}

void DeleteItems(SPSXRegion& r) {
    if (r.mpItems) {
        for (int32_t i = 0; i < r.mItemCount; ++i)
            r.mpItems[i].~CBody();
        Mem_Delete(r.mpItems);
    }
    r.mpItems = nullptr;
    r.mItemCount = 0;
}

void ClearIndex() {
    for (auto& bucket : EnviroItemIndex)
        for (int16_t& slot : bucket)
            slot = -1;
}

void BuildIndex(int32_t region) {
    const SPSXRegion& r = PSXRegions[region];
    for (uint32_t i = 0; i < r.mModelCount; ++i) {
        int16_t* pBucket = EnviroItemIndex[Get_U32(r.mpImage + r.mChecksums + 4 * i) & 0xFF];
        int32_t slot = 0;
        while (slot < MAXITEMSPERCHECKSUM && pBucket[slot] != -1)
            ++slot;
        if (slot == MAXITEMSPERCHECKSUM) {
            Sys_Assert(
                "Too many items have the same checksum mod 256\n Need to increase MAXITEMSPERCHECKSUM in "
                "spool.cpp");
            continue;
        }
        pBucket[slot] = int16_t(i);
    }
}

// Opens the file, reads it whole into a game-heap block and checks it; the region is untouched until
// the file has passed.
uint8_t* ReadAndCheck(const char* pName, int32_t region, uint8_t* pLowRes) {
    char file[FILE_NAME_SIZE];
    uint32_t size = 0;
    *pLowRes = 0;
    if (SoftRenderMode) {
        std::snprintf(file, sizeof file, "lowres\\%s.psx", pName);
        size = File_Open(file);
        *pLowRes = size != 0;
    }
    if (!size) {
        std::snprintf(file, sizeof file, "%s.psx", pName);
        size = File_Open(file);
    }
    if (!size) {
        Sys_Assert("%s: the file cannot be opened", file);
        return nullptr;
    }
    uint8_t* pImage = static_cast<uint8_t*>(Mem_NewAligned(size, 1, 0, 0, 0));
    if (!pImage) {
        Sys_Assert("%s: no memory for its %u bytes", file, size);
        return nullptr;
    }
    File_Read(pImage);
    File_WaitIdle();
    SPSXRegion& r = PSXRegions[region];
    SPSXRegion layout;
    if (!Spool_CheckPSX(file, {pImage, size}, &layout)) {
        Mem_Delete(pImage);
        return nullptr;
    }
    r = std::move(layout);  // a free region: nothing of it is kept
    r.mImageSize = size;
    return pImage;
}

struct SSpecial {
    const char* mpName;
    int32_t* mpRegion;
    const char* mpTwice;
};
const SSpecial Specials[] = {
    {"expgrnd", &GrenadeExplosionRegion, "GrenadeExplosionRegion already set?"},
    {"fire", &XenBurnRegion, "XenBurnRegion already set?"},
    {"firedome", &FireDomeRegion, "FireDomeRegion already set?"},
    {"firering", &FireRingRegion, "FireRingRegion already set?"},
};
}  // namespace

// Loads into the given free region; shared by Spool_PSX and the restore, which reloads in place.
int32_t Spool_LoadInto(const char* pName, int32_t makeEnvironment, int32_t region) {
    if (makeEnvironment && EnviroRegion != -1) {
        Sys_Assert("Old environment still loaded");
        return -1;  // a second environment would leave the first one's index entries behind
    }
    uint8_t lowRes = 0;
    uint8_t* pImage = ReadAndCheck(pName, region, &lowRes);
    if (!pImage) return -1;
    SPSXRegion& r = PSXRegions[region];
    RegionName(pName, r.mName);
    r.mpImage = pImage;
    r.mLowRes = lowRes;
    if (makeEnvironment) EnviroRegion = region;
    SpoolLoadingRegion = region;
    Spool_ProcessPSX(region);
    SpoolLoadingRegion = -1;
    if (makeEnvironment) {
        Sys_Assert(EnviroList == nullptr, "EnviroList not NULL");
        EnviroList = r.mpItems;
        EnviroModelChecksums = r.mpImage + r.mChecksums;
        BuildIndex(region);
    }
    for (const SSpecial& s : Specials) {
        if (!Utils_StringEqualNoCase(pName, s.mpName)) continue;
        if (s.mpRegion == &XenBurnRegion) Spool_MaskFaceFlags(region, 512, 0xFFFFFFFFu);
        Sys_Assert(*s.mpRegion == -1, "%s", s.mpTwice);
        *s.mpRegion = region;
    }
    return region;
}

int32_t Spool_PSX(const char* pName, int32_t makeEnvironment) {
    if (!pName) {
        Sys_Assert("No FileName sent to Spool_PSX.");
        return -1;
    }
    char name[NAME_LIMIT + 1];
    NormaliseName(pName, name);
    int32_t loaded = Spool_FindPSX(name);
    if (loaded >= 0) return loaded;
    int32_t region = 0;
    while (region < MAXPSXS && PSXRegions[region].mName[0])
        ++region;
    if (region == MAXPSXS) {
        Sys_Assert("Too many PSX files loaded, increase MAXPSXS in spool.h");
        return -1;
    }
    return Spool_LoadInto(name, makeEnvironment, region);
}

int32_t Spool_FindPSX(const char* pName) {
    if (!pName) return -1;
    char name[NAME_LIMIT + 1];
    NormaliseName(pName, name);
    for (int32_t i = 0; i < MAXPSXS; ++i)
        if (RegionNamed(PSXRegions[i], name)) return i;
    return -1;
}

void Spool_UnloadPSX(const char* pName) {
    int32_t region = Spool_FindPSX(pName);
    if (region >= 0) ClearRegion(region, 1);
}

void Spool_Init() {
    PCTEX_ReleaseAll();
    PCTEX_Init();
    for (int32_t i = 0; i < MAXPSXS; ++i) {
        SPSXRegion& r = PSXRegions[i];
        DeleteItems(r);
        Spool_FreeAccesses(i);
        if (r.mpImage) Mem_Delete(r.mpImage);
        r = SPSXRegion{};
    }
    Spool_InitTextures();
    ClearIndex();
    Spool_InitAnims();
    EnviroList = nullptr;
    EnviroModelChecksums = nullptr;
    EnviroRegion = -1;
    SpoolLoadingRegion = -1;
    SpoolAccessTracking = 1;
}

void ClearRegion(int32_t region, int32_t freeUnused) {
    if (region == -1) return;
    if (region < 0 || region >= MAXPSXS) {
        Sys_Assert("Bad region number sent to ClearRegion");
        return;
    }
    SPSXRegion& r = PSXRegions[region];
    if (!r.mName[0]) return;
    for (const SSpecial& s : Specials)
        if (*s.mpRegion == region) *s.mpRegion = -1;
    Spool_ReleaseTextureUses(region);
    Spool_KeepSharedSources(region);
    DeleteItems(r);
    r.mAnims = {};
    r.mPulse = {};
    r.mWibble = {};
    r.mpHookTable = nullptr;
    r.mModelTable = 0;
    r.mResident = 0;
    r.mUsable = 0;
    Spool_UnloadTexNames(region);
    r.mName[0] = 0;
    r.mLowRes = 0;
    if (region == EnviroRegion) {
        if (SpoolZoneCalls.mpClear) SpoolZoneCalls.mpClear(0);
        EnviroRegion = -1;
        EnviroList = nullptr;
        EnviroModelChecksums = nullptr;
        ClearIndex();
    }
    Spool_RemoveSequencers(region);
    if (SpoolAccessTracking) Spool_FreeAccesses(region);
    if (r.mpImage) Mem_Delete(r.mpImage);
    Wibble_FreeRegion(region);
    r = SPSXRegion{};
    if (freeUnused) Spool_FreeUnusedTextures();
}

void Spool_SetResident(int32_t region, bool resident) {
    if (region >= 0 && region < MAXPSXS && PSXRegions[region].mName[0]) PSXRegions[region].mResident = resident;
}

void Spool_ClearNonResidentRegions() {
    for (int32_t i = 0; i < MAXPSXS; ++i)
        if (!PSXRegions[i].mResident) ClearRegion(i, 1);
    Spool_FreeUnusedTextures();
}

void Spool_ClearEnviro() { ClearRegion(EnviroRegion, 1); }

int32_t Spool_IsNotEnviroRegion(int32_t region) { return region != EnviroRegion ? -1 : 0; }

int32_t Spool_GetModel(uint32_t checksum, int32_t region) {
    if (region < 0 || region >= MAXPSXS) {
        Sys_Assert("Bad region number sent to Spool_GetModel");
        return -1;
    }
    const SPSXRegion& r = PSXRegions[region];
    if (!r.mUsable) {
        Sys_Assert("PSX not usable in call to Spool_GetModel");
        return -1;
    }
    for (uint32_t i = 0; i < r.mModelCount; ++i)
        if (Get_U32(r.mpImage + r.mChecksums + 4 * i) == checksum) return int32_t(i);
    Sys_Assert("Model checksum not found in call to Spool_GetModel");
    return -1;
}

uint32_t Spool_GetModelChecksumAt(int32_t region, uint32_t model) {
    if (region < 0 || region >= MAXPSXS) return 0;
    const SPSXRegion& r = PSXRegions[region];
    if (!r.mpImage || model >= r.mModelCount) return 0;
    return Get_U32(r.mpImage + r.mChecksums + 4 * model);
}

uint32_t Spool_GetModelChecksum(const CBody* pItem) {
    return pItem ? Spool_GetModelChecksumAt(pItem->mRegion, pItem->mModel) : 0;
}

uint8_t* Spool_GetModelData(int32_t region, uint32_t model, uint32_t* pSize) {
    if (pSize) *pSize = 0;
    if (region < 0 || region >= MAXPSXS) return nullptr;
    SPSXRegion& r = PSXRegions[region];
    if (!r.mpImage || model >= r.mModelSizes.size() || model >= r.mModelOffsets.size()) return nullptr;
    if (pSize) *pSize = r.mModelSizes[model];
    return r.mpImage + r.mModelOffsets[model];
}

CBody* Spool_FindEnviroItem(uint32_t checksum) {
    if (!EnviroList) return nullptr;
    if (!EnviroModelChecksums || EnviroRegion < 0) {
        Sys_Assert("NULL pChecksums?");
        return nullptr;
    }
    const SPSXRegion& r = PSXRegions[EnviroRegion];
    const int16_t* pBucket = EnviroItemIndex[checksum & 0xFF];
    for (int32_t slot = 0; slot < MAXITEMSPERCHECKSUM && pBucket[slot] != -1; ++slot) {
        uint32_t model = uint32_t(pBucket[slot]);
        if (Get_U32(EnviroModelChecksums + 4 * model) != checksum) continue;
        // Environment files place one item per model; a file with fewer items has none for the rest.
        return int32_t(model) < r.mItemCount ? &r.mpItems[model] : nullptr;
    }
    return nullptr;
}

void Spool_MaskFaceFlags(int32_t region, uint32_t orMask, uint32_t andMask) {
    if (region < 0 || region >= MAXPSXS) {
        Sys_Assert("Bad region number sent to Spool_MaskFaceFlags");
        return;
    }
    if (!PSXRegions[region].mUsable) {
        Sys_Assert("PSX not usable in call to Spool_MaskFaceFlags");
        return;
    }
    const bool wide = Get_U32(PSXRegions[region].mpImage) == PSXFORMAT_WIDE_UV;
    for (uint32_t m = 0; m < PSXRegions[region].mModelCount; ++m) {
        uint32_t size = 0;
        uint8_t* pModel = Spool_GetModelData(region, m, &size);
        CByteReader head(pModel, size);
        head.skip(2);
        const uint32_t arrays = 8u * (uint32_t(head.u16()) + head.u16());
        const uint32_t faces = head.u16();
        uint32_t at = PSXMODEL_HEADER_SIZE + arrays;
        for (uint32_t f = 0; f < faces && at + 4 <= size; ++f) {
            uint32_t word = (Get_U32(pModel + at) | orMask) & andMask;
            Put_U32(pModel + at, word);
            const uint32_t length = word >> 18;
            // A mask that changes the length must not walk the faces off the model.
            if (length < PsxFace_MinWords(word, wide)) break;
            at += 4 * length;
        }
    }
}

void Spool_Poll() {}
