// Texture entries: the 512 records every drawn texture is reached through, their hash chains, the
// words that name them inside a loaded file, the passes that make them from a file, and their release.
#include "render/spool.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "D3d/pctex.h"
#include "core/config/cfg.h"
#include "core/file/file.h"
#include "core/system/sys.h"
#include "core/util/reader.h"
#include "core/util/utils.h"
#include "render/pack.h"
#include "render/palette.h"
#include "world/base/hero_record.h"

// Keeps textures shared between loaded files in a fixed array, where an entry is either on the
// free list or in one hash chain, both linked through mpNext. Spool_InitTextures must run first. A
// loading file finds or takes entries by checksum and adds a use for each listing, and
// Spool_MakeTextures then fills those that have no texture yet. An unloading file gives its uses
// back, which destroys nothing: Spool_FreeUnusedTextures later releases the entries left at zero.
STextureEntry TextureEntries[MAXTEXTUREENTRIES];
// Indexed by the low nine bits of the checksum: 0x08BD6474 belongs to chain 0x74.
STextureEntry* TextureHash[512];
uint8_t ScratchBuffer[SCRATCH_BUFFER_SIZE];
int32_t SpoolLoadingRegion = -1;

// The word is an index, so it fits the four bytes the file has for it whatever the size of a
// pointer. Values past the array give nullptr, which callers must expect.
STextureEntry* Spool_EntryFromWord(uint32_t word) {
    return word < uint32_t(MAXTEXTUREENTRIES) ? &TextureEntries[word] : nullptr;
}

uint32_t Spool_EntryWord(const STextureEntry* pEntry) {
    // Null and pointers from outside the array give SPOOL_NO_ENTRY, so the subtraction below stays
    // within the array.
    if (!pEntry || pEntry < TextureEntries || pEntry >= TextureEntries + MAXTEXTUREENTRIES) return SPOOL_NO_ENTRY;
    return uint32_t(pEntry - TextureEntries);
}

namespace {
STextureEntry* FreeEntries = nullptr;  // linked through mpNext

constexpr uint32_t SuitTextureChecksums[] = {0x08BD6474, 0x1527743E, 0x197BC27A, 0x1A501534, 0x21AFE1A6,
                                             0x3BC194AE, 0x3ED5F30B, 0x42985F7A, 0x4E1E5E1A, 0x7FFB7AAD,
                                             0x933EF22C, 0xCEB60740, 0xE9587C6D};
constexpr uint32_t ReplacementTextureChecksums[] = {0x28DD4EDC, 0x37AAB3D3, 0x429F6649,
                                                    0x6C651A89, 0x6D27B1AC, 0xD0B1656E};
// These are drawn translucent even when their record does not carry the flag.
constexpr uint32_t TranslucentChecksums[] = {0xB159E2AB, 0x68B7B136};
constexpr uint32_t TEXREC_TRANSLUCENT = 1, TEXREC_LOWRES = 0x800;

template <size_t N>
bool Listed(const uint32_t (&list)[N], uint32_t checksum) {
    for (uint32_t c : list)
        if (c == checksum) return true;
    return false;
}

// The low four flag bits tell whether the entry has been completed. Spool_ResolveTextureChecksums
// clears them and Spool_MakeTextures sets bit 0, even where no texture could be made.
bool Loaded(const STextureEntry& e) { return (e.mFlags & 0x0F) != 0; }

// Moves an entry from its chain to the free list. A chain's first entry has no mpPrev, so its head
// is found from mChecksum, which must still be intact. mpNext is overwritten: a caller walking the
// chain has to fetch the next entry beforehand.
void Unlink(STextureEntry* p) {
    if (p->mpPrev)
        p->mpPrev->mpNext = p->mpNext;
    else
        TextureHash[p->mChecksum & 0x1FF] = p->mpNext;
    if (p->mpNext) p->mpNext->mpPrev = p->mpPrev;
    p->mpPrev = nullptr;
    p->mpNext = FreeEntries;
    FreeEntries = p;
}

// The last pixel of a side: 64 gives 63, 256 gives 255, and an empty side gives 0.
uint8_t Corner(int32_t side) { return uint8_t(std::clamp(side - 1, 0, 255)); }  // wide textures stop at 255

// A palette of at least the colours a texture kind reads: a 16-colour one is searched first, but an
// 8-bit texture never takes a 16-colour palette.
uint16_t* PaletteFor(uint32_t id, int32_t region, uint32_t kind) {
    SPSXRegion& r = PSXRegions[region];
    uint16_t* pColours = r.mPaletteColours.data();
    if (kind == 16)
        for (uint32_t i = 0; i < r.mPalette16Count; ++i)
            if (Get_U32(r.mpImage + r.mPalettes16 + PALETTE16_SIZE * i) == id) return pColours + 16 * size_t(i);
    // The 256-colour palettes lie behind all the 16-colour ones: with three of those, they begin
    // at colour 48. A 16-colour texture whose id was not found above is looked for here as well.
    pColours += 16 * size_t(r.mPalette16Count);
    for (uint32_t i = 0; i < r.mPalette256Count; ++i)
        if (Get_U32(r.mpImage + r.mPalettes256 + PALETTE256_SIZE * i) == id) return pColours + 256 * size_t(i);
    Sys_Assert("Unable to find palette.");
    return nullptr;
}

// The hero's costumes keep his suit textures.
void StoreSuitTexture(STextureEntry* pEntry, int32_t width, int32_t height) {
    if (HeroCalls.mpStoreTextureEntry) HeroCalls.mpStoreTextureEntry(pEntry, width, height);
}

// Accepts two whole names, or any name starting with the six letters, in either case: "VT_TEX01"
// matches and "vt_te" does not. The copy stops at the end of a short name, and the seventh byte
// stays zero.
bool SoftSuitFile(const char* pName) {
    if (Utils_StringEqualNoCase(pName, "vtArmour") || Utils_StringEqualNoCase(pName, "vantor")) return true;
    char prefix[7] = {};
    std::memcpy(prefix, pName, std::min<size_t>(6, std::strlen(pName)));
    return Utils_StringEqualNoCase(prefix, "vt_tex");
}
}  // namespace

bool Spool_IsReplacementTexture(uint32_t checksum) { return Listed(ReplacementTextureChecksums, checksum); }

// Puts the entries on the free list in array order and empties the chains. It releases no
// textures, so it belongs before the first load.
void Spool_InitTextures() {
    for (int32_t i = 0; i < MAXTEXTUREENTRIES; ++i) {
        TextureEntries[i] = STextureEntry{};
        TextureEntries[i].mpNext = i + 1 < MAXTEXTUREENTRIES ? &TextureEntries[i + 1] : nullptr;
    }
    FreeEntries = &TextureEntries[0];
    for (STextureEntry*& p : TextureHash)
        p = nullptr;
}

STextureEntry* Spool_DefaultTexture() {
    // The second word of the group's first frame names the entry. The result is null while that
    // group is not bound, so Spool_FindTexture can return null too.
    const uint8_t* pFrames = BitTextureGroups[BIT_GROUP_LOADICON];
    return pFrames ? Spool_EntryFromWord(Get_U32(pFrames + 4)) : nullptr;
}

STextureEntry* Spool_LookupTexture(uint32_t checksum) {
    for (STextureEntry* p = TextureHash[checksum & 0x1FF]; p; p = p->mpNext)
        if (p->mChecksum == checksum) return p;
    return nullptr;
}

STextureEntry* Spool_FindTexture(uint32_t checksum) {
    if (STextureEntry* p = Spool_LookupTexture(checksum)) return p;
    Sys_Assert("Can't find texture from checksum %ld", long(checksum));
    return Spool_DefaultTexture();
}

// Turns the file's texture list from checksums into entry words, in the image and in mEntryWords.
// It must run once per image: a second run would take the entry words for checksums. A checksum
// listed twice counts two uses, and Spool_ReleaseTextureUses gives back two.
void Spool_ResolveTextureChecksums(int32_t region) {
    SPSXRegion& r = PSXRegions[region];
    r.mEntryWords.assign(r.mTextureCount, SPOOL_NO_ENTRY);
    for (uint32_t i = 0; i < r.mTextureCount; ++i) {
        uint8_t* pWord = r.mpImage + r.mTextureList + 4 * i;
        const uint32_t checksum = Get_U32(pWord);
        STextureEntry* p = Spool_LookupTexture(checksum);
        if (!p) {
            if (!FreeEntries) {
                // The file keeps its faces but draws them without this texture.
                Sys_Assert("Run out of texture entries, increase MAXTEXTUREENTRIES in spool.cpp");
                Put_U32(pWord, SPOOL_NO_ENTRY);
                continue;
            }
            p = FreeEntries;
            FreeEntries = p->mpNext;
            p->mpPrev = nullptr;
            p->mpNext = TextureHash[checksum & 0x1FF];
            if (p->mpNext) p->mpNext->mpPrev = p;
            TextureHash[checksum & 0x1FF] = p;
            // Set only when an entry is taken, so a shared texture keeps the region of the file
            // that first listed it.
            p->mRegion = uint32_t(region);
            p->mChecksum = checksum;
            p->mFlags &= 0xF0;
            p->mUsage = 0;
            p->mHandle = 0;
            p->mX0 = p->mY0 = p->mX1 = p->mY1 = 0;
            p->pVRAMRect = nullptr;
        }
        // Stops at the top of the range: wrapping to 0 would let a texture in use be freed.
        if (p->mUsage < 0xFFFF) ++p->mUsage;
        r.mEntryWords[i] = Spool_EntryWord(p);
        Put_U32(pWord, r.mEntryWords[i]);
    }
}

// Gives back one use per listed texture. mEntryWords is left as it is, so a second call for the
// same load would take the uses away twice.
void Spool_ReleaseTextureUses(int32_t region) {
    const SPSXRegion& r = PSXRegions[region];
    for (uint32_t word : r.mEntryWords) {
        STextureEntry* p = Spool_EntryFromWord(word);
        if (!p) continue;
        if (p->mUsage == 0) {
            Sys_Assert("Tried to decrement zero usage");
            continue;
        }
        --p->mUsage;
    }
}

// A texture made from this file's pixels and still listed by another file keeps a copy of them: a
// display-mode change remakes every texture from its source, after this image is gone.
void Spool_KeepSharedSources(int32_t region) {
    // Needs the region's own uses already given back, since any use still counted is then another
    // file's, and the image still in memory.
    const SPSXRegion& r = PSXRegions[region];
    const uint8_t *pBegin = r.mpImage, *pEnd = r.mpImage + r.mImageSize;
    for (const SPsxRecordRef& rec : r.mRecords) {
        const STextureEntry* p =
            rec.mIndex < r.mEntryWords.size() ? Spool_EntryFromWord(r.mEntryWords[rec.mIndex]) : nullptr;
        if (!p || !Loaded(*p) || p->mUsage == 0 || !PCTEX_IsValid(p->mHandle)) continue;
        const auto* pSource = static_cast<const uint8_t*>(PCTextureSlots[p->mHandle].mpSourceData);
        // Pixels that came from another file's image or from a separate bitmap do not depend on
        // this image and are left alone.
        if (!pBegin || pSource < pBegin || pSource >= pEnd) continue;
        PCTEX_KeepSourceCopy(p->mHandle, std::min<size_t>(rec.mDataBytes, size_t(pEnd - pSource)));
    }
}

void Spool_MakeTextures(int32_t region) {
    SPSXRegion& r = PSXRegions[region];
    // The records as the check found them: the image may have been patched over them since.
    for (const SPsxRecordRef& rec : r.mRecords) {
        uint8_t* pRecord = r.mpImage + rec.mAt;
        uint32_t flags = rec.mFlags;
        if (r.mLowRes) {
            flags |= TEXREC_LOWRES;
            Put_U32(pRecord, flags);
        }
        const uint32_t kind = rec.mKind, paletteId = rec.mPalette, index = rec.mIndex;
        int32_t width = rec.mWidth, height = rec.mHeight;
        const uint8_t* pData = pRecord + 20;
        STextureEntry* p = index < r.mEntryWords.size() ? Spool_EntryFromWord(r.mEntryWords[index]) : nullptr;
        // The first record to complete an entry wins, whether it is in this file or an earlier
        // one; later ones neither remake it nor add a palette use.
        if (!p || Loaded(*p)) continue;
        const uint32_t checksum = p->mChecksum;
        if (Listed(TranslucentChecksums, checksum)) flags |= TEXREC_TRANSLUCENT;
        if (!SoftRenderMode && Listed(SuitTextureChecksums, checksum)) StoreSuitTexture(p, width, height);
        // Moves the translucent bit from bit 0 to bit 1, giving 2 or 0.
        const uint8_t packBits = uint8_t((flags & TEXREC_TRANSLUCENT) << 1);
        const uint32_t mode = (flags & TEXREC_LOWRES) ? 17 : 1;
        int32_t handle = 0;
        if ((width > 256 || height > 256) && Listed(ReplacementTextureChecksums, checksum)) {
            char file[32];
            std::snprintf(file, sizeof file, "qrl\\tex_%8.8x.bmp", checksum);
            handle = PCTEX_LoadReplacementBmp(file, checksum, -1, 1);
            // The bitmap's own size replaces the record's and sets the corners below; if the load
            // fails both stay 0.
            width = height = 0;
            if (handle >= 0) PCTEX_GetSourceSize(handle, &width, &height);
            p->pVRAMRect = Pack_AddTextureRecord(0, width, height, nullptr, nullptr, 16, packBits, checksum);
        } else if (flags & TEXREC_PVR_FILE) {
            // Unlike the console loader, the entry then takes the common completion, so that it counts as
            // loaded and its texture is released with its last file.
            p->pVRAMRect = Pack_AddTextureRecord(0, width, height, nullptr, nullptr, 16, packBits, checksum);
            char name[FILE_NAME_SIZE] = {};
            // The copy is limited by the image's end and by the buffer, whose last byte stays zero
            // and ends the name.
            const size_t room = r.mImageSize - (rec.mAt + 20);
            std::memcpy(name, pData, std::min(room, sizeof name - 1));
            handle = PCTEX_LoadPvrTexture(name, nullptr, 0);
        } else if (kind == 0x10000) {
            p->pVRAMRect = Pack_AddTextureRecord(0, width, height, nullptr, nullptr, 16, packBits, checksum);
            handle = PCTEX_CreatePvrTexture(width, height, rec.mPvrFormat, pData + 8, flags, "PSXPVR", checksum);
            if (handle == -1) Sys_Assert("Texture cannot be smallvq.  checksum: %x", checksum);
        } else {
            // The rows are padded in the file, so the texture is made at the padded width while
            // the corners use the real one: a 16-colour texture 10 wide has rows of 12, and its
            // right corner is 9.
            const int32_t rowWidth = kind == 256 ? (width + 1) & ~1 : (width + 3) & ~3;
            p->pVRAMRect =
                Pack_AddTextureRecord(0, rowWidth, height, nullptr, nullptr, kind == 256 ? 8 : 4, packBits, checksum);
            // A texture without its palette is not made: the texture code would take some other clut.
            if (uint16_t* pColours = PaletteFor(paletteId, region, kind))
                handle = kind == 256
                             ? PCTEX_CreateTexture8(rowWidth, height, pData, pColours, mode, "PSX256BMP", 0, checksum)
                             : PCTEX_CreateTexture4(rowWidth, height, pData, pColours, "PSX16BMP", 0, checksum, mode);
        }
        p->mHandle = handle > 0 ? uint16_t(handle) : 0;  // a failed creator leaves no texture, not 65535
        p->mpPalette = Palette_Find(paletteId);
        // This use is given back in Spool_FreeUnusedTextures through the same pointer, so the two
        // must stay paired.
        if (p->mpPalette) ++p->mpPalette->mUsage;
        p->mX0 = 0;
        p->mY0 = 0;
        p->mX1 = Corner(width);
        p->mY1 = 0;
        p->mX2 = 0;
        p->mY2 = Corner(height);
        p->mX3 = Corner(width);
        p->mY3 = Corner(height);
        p->mPage = 0;
        // Bits 5 to 9 take the negated height and bits 0 to 4 the negated width, both in steps of
        // 8. 64 x 32 gives 0x380 and 0x18, so 0xE2000398; 256 x 256 gives 0xE2000000.
        p->mTextureWindow = 0xE2000000u | (uint32_t((-height) & 0xF8) << 2) | (uint32_t((-width) >> 3) & 0x1F);
        p->mFlags = (flags & TEXREC_TRANSLUCENT) ? 0x11 : 0x01;
        if (SoftRenderMode && SoftSuitFile(r.mName)) StoreSuitTexture(p, width, height);
    }
}

void Spool_FreeUnusedTextures() {
    for (STextureEntry*& head : TextureHash) {
        STextureEntry* p = head;
        while (p) {
            // Fetched before Unlink, which points mpNext into the free list. Unlink also moves the
            // chain's head when the first entry goes.
            STextureEntry* pNext = p->mpNext;
            if (p->mUsage == 0) {
                if (Loaded(*p)) {
                    if (p->mpPalette) {
                        // A palette count already at zero is reported and left there, as the
                        // subtraction would wrap.
                        if (p->mpPalette->mUsage == 0)
                            Sys_Assert("Palette usage counter error!");
                        else
                            --p->mpPalette->mUsage;
                    }
                    PCTEX_Release(p->mHandle, 1);
                    if (p->pVRAMRect) Pack_RemoveTextureRecord(p->pVRAMRect);
                }
                // Entries that never received a texture go back too, or unused ones would pile up.
                p->mFlags = 0;
                p->mPage = 0;
                p->mHandle = 0;
                p->mpPalette = nullptr;
                p->pVRAMRect = nullptr;
                Unlink(p);
            }
            p = pNext;
        }
    }
}

// Searches as for a 16-colour texture, so the result may be a palette of 16 or of 256 colours and
// the caller is not told which. The pointer leads into the region's own colour storage and is
// valid no longer than that.
uint16_t* Spool_FindPalette(uint32_t id, int32_t region) {
    if (region < 0 || region >= MAXPSXS || !PSXRegions[region].mpImage) {
        Sys_Assert("Unable to find palette.");
        return nullptr;
    }
    return PaletteFor(id, region, 16);
}
