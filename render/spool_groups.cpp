// The 29 texture groups the effects share: bound by name to the texture animations of the loaded model
// files, and bound again whenever a region's animations come or go (the spool's loads and clears).
#include "core/system/sys.h"
#include "core/util/reader.h"
#include "render/spool.h"

const uint8_t* BitTextureGroups[BIT_TEXTURE_GROUPS] = {};

const char* const BitTextureGroupNames[BIT_TEXTURE_GROUPS] = {
    "SHADOW  ", "SMOKE   ", "ribbon  ", "Buttons ", "WebKnot ",    "Reticle ", "WebSplat", "Vt      ",
    "HITSPRIT", "ImpactWb", "HitPing ", "Compass ", "WebCart ",    "LoadIcon", "Misc",     "menubox ",
    "fireimp",  "costarm",  "cost17",   "costsack", "costblk",     "coststar", "costcrim", "xtri",
    "xendrop",  "trail",    "slime",    "splats",   "fire_rock03",
};

uint32_t Bit_AnimFrameCount(const uint8_t* pFirstFrame) { return pFirstFrame ? Get_U32(pFirstFrame - 4) : 0; }

STextureEntry* Bit_FrameTexture(const uint8_t* pFrame) {
    return pFrame ? Spool_EntryFromWord(Get_U32(pFrame + 4)) : nullptr;
}

void Bit_LoadTextureGroups() {
    for (int32_t i = 0; i < BIT_TEXTURE_GROUPS; ++i) {
        const uint8_t*& pSlot = BitTextureGroups[i];
        if (pSlot) {
            const STextureEntry* pEntry = Bit_AnimFrameCount(pSlot) ? Bit_FrameTexture(pSlot) : nullptr;
            if (pEntry) {
                Spool_DeleteAccess(&pSlot, int32_t(pEntry->mRegion));
            } else {
                // Without a texture there is no region to look in: the record is dropped wherever it is.
                Sys_Assert("Anim has no texture, don't know the region!");
                for (int32_t region = 0; region < MAXPSXS; ++region)
                    Spool_DeleteAccess(&pSlot, region);
                pSlot = nullptr;
            }
        }
        Spool_CreateAnimAccess(BitTextureGroupNames[i], &pSlot);
    }
}
