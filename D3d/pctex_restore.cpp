// The release of every texture before a display-mode change and its restore afterwards, from the
// source each slot recorded, into the same slot.
#include "D3d/dxinit.h"
#include "D3d/pctex.h"
#include "core/system/sys.h"

namespace {
// Icons the mode change took down, loaded again by the restore.
bool IconsReleased[PCTEX_ICONS] = {};

bool RestoreSlot(int32_t i) {
    SPCTexture& s = PCTextureSlots[i];
    const bool waiting = s.mFlags & PCTEX_AWAITRESTORE;
    // The creator's own flags, so the transparency choice is the one it made.
    const uint32_t flags = s.mCreatorFlags | ((s.mFlags & PCTEX_LOWRES) ? PCTEXCREATE_LOWRES : 0u);
    const uint32_t slotFlags = s.mFlags & 0x1FFu;
    const auto* pPixels = static_cast<const uint8_t*>(s.mpSourceData);
    switch (s.mSourceKind) {
        case PCTEXSRC_CLUT256:
            return PCTEX_CreateTexture8(s.mWidth, s.mHeight, pPixels, s.mpClut, flags, "RESTORED", i, s.mChecksum) == i;
        case PCTEXSRC_CLUT16:
            return PCTEX_CreateTexture4(s.mWidth, s.mHeight, pPixels, s.mpClut, "RELOADED", i, s.mChecksum, flags) == i;
        case PCTEXSRC_TEXELS:
            if (!waiting) PCTEX_ReleaseSlot(i, 0);
            return PCTEX_Upload(i, s.mWidth, s.mHeight, s.mSourceFormat, s.mpSourceData, slotFlags, "RELOADED",
                                s.mChecksum) == 1;
        case PCTEXSRC_BITMAP: {
            if (!waiting) PCTEX_ReleaseSlot(i, 0);
            const std::string name = s.mSourceFile;
            return PCTEX_LoadReplacementBmp(name.c_str(), s.mChecksum, i, slotFlags) == i;
        }
        default: Sys_Assert("Invalid color count for original texture data: %i", s.mSourceKind); return false;
    }
}
}  // namespace

void PCTEX_ReleaseForModeChange() {
    for (int32_t icon = 0; icon < PCTEX_ICONS; ++icon) {
        IconsReleased[icon] = IconTextures[icon] != -1;
        PCTEX_ReleaseIconTexture(icon);
    }
    for (int32_t i = PCTEX_FIRST_FREE; i < PCTEX_SLOTS; ++i) {
        SPCTexture& s = PCTextureSlots[i];
        if (!s.InUse()) continue;
        if (s.mFlags & PCTEX_TILE) {
            PCTEX_Release(i, 1);
        } else {
            PCTEX_ReleaseSlot(i, 0);
            s.mFlags |= PCTEX_AWAITRESTORE;
        }
    }
}

void PCTEX_ModeChanged() {
    PCTEX_ReadDeviceLimits();
    PCTEX_SetAvailableFormats();
    PCTEX_RestoreAll();
}

void PCTEX_RestoreAll() {
    for (int32_t icon = 0; icon < PCTEX_ICONS; ++icon)
        if (IconsReleased[icon]) {
            IconsReleased[icon] = false;
            PCTEX_LoadIconTexture(icon);
        }
    for (int32_t i = PCTEX_FIRST_FREE; i < PCTEX_SLOTS; ++i) {
        SPCTexture& s = PCTextureSlots[i];
        const bool otherRenderer =
            s.InUse() && !(s.mFlags & PCTEX_TILE) && (SoftRenderMode ? s.mpSurface != nullptr : s.mpTexels != nullptr);
        if (!(s.mFlags & PCTEX_AWAITRESTORE) && !otherRenderer) continue;
        // Every upload clears the image record; the bitmap that owns it still needs it.
        SImageRecord* pRecord = s.mpImageRecord;
        s.mpImageRecord = nullptr;
        if (!RestoreSlot(i)) Sys_Assert("Texture %i could not be restored\r\n", i);
        s.mFlags &= ~PCTEX_AWAITRESTORE;
        PCTEX_SetImageRecord(i, pRecord);
    }
}
