// Palette textures: 4- and 8-bit console pictures with their 16-bit console colours turned into padded
// 16-bit textures, and the conversion of the colours.
#include <cstring>
#include <memory>
#include <new>

#include "D3d/pctex.h"
#include "core/system/sys.h"

// Turns pictures of 4- or 8-bit colour indices into 16-bit textures. Both public creators run one
// shared body, which pads the size, finds the palette, converts its colours, expands the indices
// through them, uploads the result and last fills in the slot's restore data. The colour
// conversion also decides whether the whole picture is stored as 1-5-5-5 with transparency or as
// opaque 5-6-5. A caller that passes no colours gets the newest entry of the shared ClutList.
// Pictures whose checksum is in this table lose the transparency request, unless they are
// low-resolution ones.
const uint32_t NoTransparencyChecksums[PCTEX_CHECKSUMS_OPAQUE] = {
    0x0A423F74, 0x19789F75, 0x1C99186B, 0x1D5B9275, 0x246FDE56, 0x29707610, 0x34C591A9, 0x378D2CCB,
    0x3932DCFB, 0x3A90881D, 0x3E56CCD5, 0x42F63A76, 0x43CE44F6, 0x43D59284, 0x5BBDE43F, 0x5E42C3C1,
    0x6A6E13D8, 0x6BF5CBF4, 0x70A5D07F, 0x76797C8B, 0x77C26671, 0x7FB24E95, 0x8A5DA7C4, 0x8E7073B8,
    0x9AE6501F, 0xA9D54330, 0xB3830EFF, 0xB72E4CB3, 0xBA4DB471, 0xBCB0950B, 0xBE405EDB, 0xBE9C41C7,
    0xC1274138, 0xC213A93E, 0xDE5894F9, 0xE0D88432, 0xE32D4C3C, 0xE439BAE4, 0xE486CC2E,
};

namespace {
// The smallest power of two from 8 to 512 that holds v, otherwise 1024: 5 gives 8 and 100 gives
// 128. The caller must have refused anything above 1024.
int32_t PadSide(int32_t v) {
    for (int32_t p = 8; p <= 512; p *= 2)
        if (v <= p) return p;
    return PCTEX_MAX_PADDED;
}

bool Opaque(uint32_t checksum) {
    for (uint32_t c : NoTransparencyChecksums)
        if (c == checksum) return true;
    return false;
}

// Compares addresses, not colour values, so an equal palette stored elsewhere is not found.
ClutPC* FindClut(const uint16_t* pColours) {
    for (ClutPC* p = ClutList; p; p = p->mpNext)
        if (p->mpColours.get() == pColours) return p;
    return nullptr;
}

// The body shared by both depths: bits is 4 or 8.
int32_t CreatePalette(int32_t bits, int32_t width, int32_t height, const uint8_t* pPixels, uint16_t* pColours,
                      uint32_t flags, const char* pName, int32_t slot, uint32_t checksum) {
    // An empty picture gives handle 0, which means no texture, rather than the -1 of a failure.
    if (width <= 0 || height <= 0) return 0;
    const char* pShown = pName ? pName : "";
    const int32_t count = bits == 8 ? 256 : 16;
    int32_t paddedWidth = 0, paddedHeight = 0;
    // Only 8-bit pictures follow the device's square and aspect rules. On a square-only device a
    // 40 x 20 picture becomes 64 x 64 with 8 bits but 64 x 32 with 4.
    if (!PCTEX_PadSize(width, height, bits == 8, &paddedWidth, &paddedHeight)) {
        Sys_Assert("Texture too big: %s (%i x %i)\r\n", pShown, width, height);
        return -1;
    }
    if (!pPixels) return -1;
    ClutPC* pClut = nullptr;
    if (pColours) {
        pClut = FindClut(pColours);  // a palette inside a model file has no record
    } else {
        pClut = ClutList;
        if (!pClut) {
            if (bits == 8)
                Sys_Assert("no palette!");
            else
                Sys_Assert("No Palette!");
            return -1;
        }
        pColours = pClut->mpColours.get();
    }
    // Only a listed palette has a count to compare. For any other, the caller must supply at least
    // 16 or 256 colours, as the depth requires.
    if (pClut && pClut->mCount != count) {
        Sys_Assert("Clut has wrong color count!");
        return -1;
    }
    // Slot 0 asks for a free slot here, whereas the bitmap loader uses -1 for that.
    if (slot != 0 && (slot < 0 || slot >= PCTEX_SLOTS)) return -1;

    // Kept as passed, before the checksum test changes flags, because the slot must record the
    // creator's request for a later restore.
    const uint32_t creatorFlags = flags;
    if (!(flags & PCTEXCREATE_LOWRES) && Opaque(checksum)) flags &= ~PCTEXCREATE_TRANSPARENT;
    uint16_t converted[256];
    const bool transparent = PCTEX_ConvertClut(pColours, converted, count, flags);

    const size_t texels = size_t(paddedWidth) * size_t(paddedHeight);
    std::unique_ptr<uint16_t[]> pBuffer(new (std::nothrow) uint16_t[texels]);
    if (!pBuffer) {
        Sys_Assert("Out of system memory.");
        return -1;
    }
    // The buffer starts uninitialised. Clearing is needed only when padding leaves texels the
    // loops below do not write.
    if (paddedWidth != width || paddedHeight != height) std::memset(pBuffer.get(), 0, texels * 2);
    // A 4-bit row holds width / 2 bytes (truncated); an odd last pixel reads the byte after the row,
    // which is the next row's first, and nothing past the picture's last byte.
    const size_t rowBytes = bits == 8 ? size_t(width) : size_t(width / 2);
    const size_t pictureBytes = rowBytes * size_t(height);
    for (int32_t y = 0; y < height; ++y) {
        uint16_t* pOut = pBuffer.get() + size_t(y) * size_t(paddedWidth);
        const uint8_t* pRow = pPixels + size_t(y) * rowBytes;
        if (bits == 8) {
            for (int32_t x = 0; x < width; ++x)
                pOut[x] = converted[pRow[x]];
            continue;
        }
        const int32_t pairs = width / 2;
        for (int32_t x = 0; x < pairs; ++x) {
            // The low four bits are the left pixel: byte 0x21 gives colour 1, then colour 2.
            pOut[2 * x] = converted[pRow[x] & 0x0F];
            pOut[2 * x + 1] = converted[pRow[x] >> 4];
        }
        if (width & 1) {
            // For a 5 x 2 picture a row has 2 bytes and the picture 4. Row 0 takes its last pixel
            // from byte 2; row 1 would need byte 4, which is past the end, so it uses index 0.
            const size_t at = size_t(y) * rowBytes + size_t(pairs);
            pOut[width - 1] = converted[(at < pictureBytes ? pPixels[at] : 0) & 0x0F];
        }
    }

    // The low byte must match what the colour conversion wrote: 0 for 1-5-5-5, 1 for 5-6-5. The 9
    // above it marks plain rows.
    const uint32_t formatWord = transparent ? 0x0900u : 0x0901u;
    if (slot != 0) {
        if (PCTextureSlots[slot].InUse()) PCTEX_ReleaseSlot(slot, 0);
    } else {
        slot = PCTEX_FindFreeSlot();
        if (slot < 0) return -1;
    }
    // The slot flag 0x01 means translucent to the draw back end: only a picture that has a transparent
    // colour carries it, so opaque palette textures take the depth-buffered opaque path.
    const uint32_t slotFlags = transparent ? 0x0001u : 0u;
    if (!PCTEX_Upload(slot, paddedWidth, paddedHeight, formatWord, pBuffer.get(), slotFlags, pName, checksum)) {
        Sys_Assert("Ouch %s", pShown);
        return -1;
    }
    SPCTexture& s = PCTextureSlots[slot];
    s.mWidth = uint16_t(width);
    s.mHeight = uint16_t(height);
    s.mpClut = pColours;
    // A caller may pass in the very pixels the slot already owns. Clearing mOwnedSource then would
    // free the data mpSourceData points to.
    if (s.mpSourceData != pPixels) {
        s.mOwnedSource.clear();
        s.mpSourceData = pPixels;
    }
    s.mSourceKind = count;
    s.mCreatorFlags = creatorFlags;
    s.mUScale = float(width) / float(paddedWidth);
    s.mVScale = float(height) / float(paddedHeight);
    if (creatorFlags & PCTEXCREATE_LOWRES) s.mFlags |= PCTEX_LOWRES;
    // Counted only once the upload has succeeded, so a failed creation leaves no reference behind.
    if (pClut) {
        ++pClut->mReferences;
        LastClut = pClut;
    }
    return slot;
}
}  // namespace

bool PCTEX_PadSize(int32_t width, int32_t height, bool deviceRules, int32_t* pPaddedWidth, int32_t* pPaddedHeight) {
    if (width <= 0 || height <= 0 || width > PCTEX_MAX_PADDED || height > PCTEX_MAX_PADDED) return false;
    int32_t w = PadSide(width), h = PadSide(height);
    if (deviceRules && SquareTexturesOnly) {
        w = h = w > h ? w : h;
    } else if (deviceRules && MaxTextureAspect > 0) {
        // The larger side shrinks to the aspect limit but never below the picture it must hold.
        if (w / h > MaxTextureAspect && MaxTextureAspect * h >= width) w = MaxTextureAspect * h;
        if (h / w > MaxTextureAspect && MaxTextureAspect * w >= height) h = MaxTextureAspect * w;
    }
    *pPaddedWidth = w;
    *pPaddedHeight = h;
    return true;
}

// Returns true when it wrote 1-5-5-5, false for 5-6-5. A low-resolution picture is transparent if
// any colour is exactly 0x8000. Otherwise the transparent flag must be set and the top bit must
// differ between colours; a palette with it set everywhere or nowhere is opaque.
bool PCTEX_ConvertClut(const uint16_t* pColours, uint16_t* pOut, int32_t count, uint32_t flags) {
    bool transparent = false;
    if (flags & PCTEXCREATE_LOWRES) {
        for (int32_t i = 0; i < count; ++i)
            transparent |= pColours[i] == 0x8000;
    } else if (flags & PCTEXCREATE_TRANSPARENT) {
        bool set = false, clear = false;
        for (int32_t i = 0; i < count; ++i)
            (pColours[i] & 0x8000 ? set : clear) = true;
        transparent = set && clear;
    }
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t c = pColours[i], r = c & 0x1F, g = (c >> 5) & 0x1F, b = (c >> 10) & 0x1F;
        // Red moves from the low bits to the high ones: 0x001F becomes 0xFC00 with alpha or 0xF800
        // without. In the transparent form only colour 0 gets a clear alpha bit. Green grows to
        // six bits by repeating its top bit, so 31 becomes 63.
        pOut[i] = transparent ? uint16_t((c != 0 ? 0x8000u : 0u) | r << 10 | g << 5 | b)
                              : uint16_t(r << 11 | ((g << 1) | (g >> 4)) << 5 | b);
    }
    return transparent;
}

int32_t PCTEX_CreateTexture8(int32_t width, int32_t height, const uint8_t* pPixels, uint16_t* pClut, uint32_t flags,
                             const char* pName, int32_t slot, uint32_t checksum) {
    return CreatePalette(8, width, height, pPixels, pClut, flags, pName, slot, checksum);
}

// Here flags comes last, after checksum, while the 8-bit creator takes it right after the palette.
// Both are uint32_t, so swapping the two compiles without complaint.
int32_t PCTEX_CreateTexture4(int32_t width, int32_t height, const uint8_t* pPixels, uint16_t* pClut, const char* pName,
                             int32_t slot, uint32_t checksum, uint32_t flags) {
    return CreatePalette(4, width, height, pPixels, pClut, flags, pName, slot, checksum);
}
