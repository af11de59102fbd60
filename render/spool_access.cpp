// Registered pointers into spooled data: one list per region, nulled when the region goes, and
// re-pointed by the reload of every region after a display-mode change.
#include <cstdio>
#include <cstring>

#include "core/config/cfg.h"
#include "core/memory/mem.h"
#include "core/system/sys.h"
#include "core/util/utils.h"
#include "render/spool.h"
#include "world/base/hero_record.h"

// Keeps, for each region, a linked list of records that pair a variable's address with a key, a
// checksum or a name, that still means something after the data has been reloaded elsewhere.
// Registering pushes a record onto a region's list; deleting one, or freeing the list, also resets
// the variable so it cannot dangle. The restore reloads the named regions in index order and,
// after each, looks up the keys on that region's list again and writes the fresh results through
// the stored addresses.
uint8_t SpoolAccessTracking = 1;

namespace {
// The variable is borrowed, not owned: it must outlive its record, because resetting and
// re-pointing both write through the address. The kind decides which key member is valid and how
// wide the variable is.
struct SSpoolAccess {
    SSpoolAccess* mpNext;
    void* mpVariable;
    uint32_t mKind;
    union {
        uint32_t mChecksum;
        char mName[8];
    } mKey;
};
SSpoolAccess* AccessLists[MAXPSXS];

bool NameKind(uint32_t kind) { return kind == SPOOLACCESS_ANIM || kind == SPOOLACCESS_TEXNAME; }

// Writes "nothing" into a variable at its kind's width: -1 for a model index, null for a pointer.
void SetNull(const SSpoolAccess& a) {
    // Zero is a valid model index, so "none" must be -1 here. The width matters too: a
    // pointer-sized write would overrun an int32_t where pointers are 8 bytes.
    if (a.mKind == SPOOLACCESS_MODEL)
        *static_cast<int32_t*>(a.mpVariable) = -1;
    else
        *static_cast<void**>(a.mpVariable) = nullptr;
}

SSpoolAccess* Find(void* pVariable, int32_t region) {
    for (SSpoolAccess* p = AccessLists[region]; p; p = p->mpNext)
        if (p->mpVariable == pVariable) return p;
    return nullptr;
}

// The name key as a terminated string.
void KeyName(const SSpoolAccess& a, char (&out)[9]) {
    std::memcpy(out, a.mKey.mName, 8);
    out[8] = 0;
}

// A key that is not found leaves -1 or null in the variable, yet the record stays linked, so a
// later restore tries it again.
void Repoint(SSpoolAccess& a, int32_t region) {
    char name[9];
    void* pFound = nullptr;
    switch (a.mKind) {
        case SPOOLACCESS_MODEL: {
            const int32_t model = PSXRegions[region].mUsable ? Spool_GetModel(a.mKey.mChecksum, region) : -1;
            *static_cast<int32_t*>(a.mpVariable) = model;
            if (model < 0) Sys_Assert("Unable to restore previous PSX access!");
            return;
        }
        case SPOOLACCESS_ENVITEM:
            if (region != EnviroRegion) Sys_Assert("Non-Enviro Item Accessed!");
            pFound = region == EnviroRegion ? Spool_FindEnviroItem(a.mKey.mChecksum) : nullptr;
            break;
        case SPOOLACCESS_ANIM:
            // The lookup walks the animation chunks of all regions, newest first, so the frames
            // found need not belong to this region.
            KeyName(a, name);
            pFound = const_cast<uint8_t*>(Spool_FindPSXAnim(name));
            break;
        case SPOOLACCESS_TEXTURE: {
            // A texture whose key is gone is null, not the default entry that Spool_FindTexture gives.
            pFound = Spool_LookupTexture(a.mKey.mChecksum);
            break;
        }
        case SPOOLACCESS_TEXNAME: {
            KeyName(a, name);
            const uint32_t checksum = Spool_GetTextureChecksum(name);
            pFound = checksum ? Spool_LookupTexture(checksum) : nullptr;
            break;
        }
        default: break;
    }
    *static_cast<void**>(a.mpVariable) = pFound;
    if (!pFound) Sys_Assert("Unable to restore previous PSX access!");
}
}  // namespace

int32_t Spool_AddAccess(void* pVariable, uint32_t kind, const void* pKey, int32_t region) {
    if (!pVariable || !pKey || region < 0 || region >= MAXPSXS) return 0;
    // One record per variable and region: a second call returns 0 and keeps the first kind and
    // key. To change the key, delete the access first.
    if (Find(pVariable, region)) return 0;
    SSpoolAccess* p = static_cast<SSpoolAccess*>(Sys_Malloc(sizeof(SSpoolAccess)));
    if (!p) return 0;
    p->mpVariable = pVariable;
    p->mKind = kind;
    // The zero fill pads names shorter than 8 characters, which ends them early when the key is
    // turned back into a string.
    std::memset(&p->mKey, 0, sizeof p->mKey);
    if (NameKind(kind)) {
        // A name key is 8 characters, or fewer when terminated sooner.
        const char* pName = static_cast<const char*>(pKey);
        for (size_t i = 0; i < 8 && pName[i]; ++i)
            p->mKey.mName[i] = pName[i];
    } else {
        std::memcpy(&p->mKey.mChecksum, pKey, 4);
    }
    p->mpNext = AccessLists[region];
    AccessLists[region] = p;
    return 1;
}

void Spool_DeleteAccess(void* pVariable, int32_t region) {
    if (region < 0 || region >= MAXPSXS) return;
    // Walking the links rather than the records lets the head and a middle record be unlinked the
    // same way.
    for (SSpoolAccess** pp = &AccessLists[region]; *pp; pp = &(*pp)->mpNext) {
        if ((*pp)->mpVariable != pVariable) continue;
        SSpoolAccess* p = *pp;
        *pp = p->mpNext;
        SetNull(*p);
        Sys_Free(p);
        return;
    }
}

void Spool_FreeAccesses(int32_t region) {
    while (SSpoolAccess* p = AccessLists[region]) {
        AccessLists[region] = p->mpNext;
        SetNull(*p);
        Sys_Free(p);
    }
}

int32_t Spool_CreateAnimAccess(const char* pName, const uint8_t** ppVariable) {
    const uint8_t* pFrames = nullptr;
    const int32_t region = Spool_FindPSXAnimRegion(pName, &pFrames);
    if (region < 0) {
        *ppVariable = nullptr;
        return -1;
    }
    uint32_t word = SPOOL_NO_ENTRY;
    // The entry word sits 4 bytes into the first frame, after its offsets and size. With a frame
    // count of zero there is no such frame to read.
    if (Spool_AnimFrameCount(pFrames)) std::memcpy(&word, pFrames + 4, 4);
    const STextureEntry* pEntry = Spool_EntryFromWord(word);
    if (!pEntry)
        Sys_Assert("Animation does not have a texture, huh-ho...");
    else if (int32_t(pEntry->mRegion) != region)
        Sys_Assert("texture is in a different region than the animation, huh-ho...");
    *ppVariable = pFrames;
    char key[8] = {};
    // A name of exactly 8 characters, such as "LoadIcon", fills the key with no terminator; a
    // longer one is cut to 8.
    std::memcpy(key, pName, strnlen(pName, sizeof key));
    Spool_AddAccess(ppVariable, SPOOLACCESS_ANIM, key, region);
    return region;
}

int32_t Spool_CreateTextureAccess(uint32_t checksum, STextureEntry** ppVariable) {
    if (STextureEntry* p = Spool_LookupTexture(checksum)) {
        *ppVariable = p;
        // The record goes on the list of the region that owns the entry, which is the one whose
        // clearing would invalidate the pointer.
        Spool_AddAccess(ppVariable, SPOOLACCESS_TEXTURE, &checksum, int32_t(p->mRegion));
        return int32_t(p->mRegion);
    }
    // During a load a miss leaves the variable untouched and returns -1; the default entry is
    // given only between loads.
    if (SpoolLoadingRegion >= 0) return -1;
    STextureEntry* pDefault = Spool_DefaultTexture();
    *ppVariable = pDefault;
    return pDefault ? int32_t(pDefault->mRegion) : -1;
}

void Spool_RestoreAll() {
    const int32_t costume = ActiveCostume;
    SpoolAccessTracking = 0;
    for (int32_t i = 0; i < MAXPSXS; ++i) {
        SPSXRegion& r = PSXRegions[i];
        if (!r.mName[0]) continue;
        const bool environment = i == EnviroRegion;
        const uint8_t resident = r.mResident;
        const uint8_t* pHooks = r.mpHookTable;  // the objects' own tables: they outlive the reload
        char name[9];
        // Name, environment flag, resident flag and hook table are all taken before the region is
        // cleared and refilled.
        std::memcpy(name, r.mName, sizeof name);
        // The range test guards the name table's index. On a match, the region is reloaded from
        // "vantor" with costume 1 active.
        if (SoftRenderMode && costume >= 0 && costume < COSTUME_NAMES &&
            Utils_StringEqualNoCase(name, CostumeModelNames[costume])) {
            std::snprintf(name, sizeof name, "vantor");
            ActiveCostume = 1;
        }
        ClearRegion(i, 1);
        // Into region i itself, so that indices held elsewhere stay true.
        if (Spool_LoadInto(name, environment, i) >= 0) {
            r.mResident = resident;
            r.mpHookTable = pHooks;
        }
        // This runs after a failed load as well, so the variables do not keep addresses from the
        // cleared image.
        for (SSpoolAccess* p = AccessLists[i]; p; p = p->mpNext)
            Repoint(*p, i);
    }
    // Only the substitution above makes the two differ; the saved costume is then selected again.
    if (ActiveCostume != costume && HeroCalls.mpSelectCostume) HeroCalls.mpSelectCostume(0, costume);
    SpoolAccessTracking = 1;
    if (!SoftRenderMode && CostumeTextureRegion >= 0) {
        PSXRegions[CostumeTextureRegion].mResident = 0;
        ClearRegion(CostumeTextureRegion, 1);
        CostumeTextureRegion = -1;
    }
}
