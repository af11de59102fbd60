// Fonts from .fnt files: the file check, a font's glyph images and palette, and the six slots that
// fonts are loaded into, found by and released by name.
#include "render/font.h"

#include <cstring>

#include "D3d/pctex.h"
#include "core/file/file.h"
#include "core/memory/mem.h"
#include "core/system/sys.h"
#include "core/util/reader.h"
#include "core/util/utils.h"
#include "render/image.h"
#include "render/palette.h"
#include "render/text.h"

CFont* FontSlots[FONT_SLOTS] = {};

namespace {
constexpr uint8_t DEFAULT_GLYPH_FILL = 0x12;  // left pixel colour 2, right pixel colour 1: stripes
constexpr int32_t GLYPH_DEPTH = 4;
constexpr uint32_t GLYPH_IMAGE_FLAGS = 1;
constexpr uint32_t MAX_WIDTH_UNITS = 160;  // 640 pixels, the widest image

// Names are kept to 15 characters, so longer ones are compared as far as they are kept.
bool SameName(const char* pKept, const char* pName) { return std::strncmp(pKept, pName, FONT_NAME_LENGTH - 1) == 0; }

size_t PaletteAt(int32_t glyphs) { return 4 + FONT_GLYPH_RECORD_BYTES * size_t(glyphs); }

struct SGlyphRecord {
    uint32_t mWidthUnits;
    uint32_t mHeight, mAscent, mAdvance;  // low 8 bits of each
};

SGlyphRecord ReadRecord(std::span<const uint8_t> file, int32_t index) {
    CByteReader r(file);
    r.at(4 + FONT_GLYPH_RECORD_BYTES * size_t(index));
    SGlyphRecord g;
    g.mWidthUnits = r.u32();
    g.mHeight = r.u32() & 0xFF;
    g.mAscent = r.u32() & 0xFF;
    g.mAdvance = r.u32() & 0xFF;
    return g;
}

void Release(CFont* pFont) {
    Text_DetachFont(pFont->mpGlyphs);
    if (pFont->mPaletteId != -1) Palette_Free16(uint16_t(pFont->mPaletteId));
    if (pFont->mpGlyphs) {
        for (int32_t i = 0; i <= pFont->mNumGlyphs; ++i)
            if (pFont->mpGlyphs[i].mpImage) delete pFont->mpGlyphs[i].mpImage;
        Mem_Delete(pFont->mpGlyphs);
    }
    if (pFont->mpFileData) Mem_Delete(pFont->mpFileData);
    delete pFont;
}
}  // namespace

uint64_t Font_BitmapBytes(uint32_t widthUnits, uint32_t height) {
    const uint64_t units = uint64_t(widthUnits) * height;
    return units * 2 + (units & 1 ? 2 : 0);
}

int32_t Font_CheckFile(const char* pName, std::span<const uint8_t> file) {
    if (file.size() < size_t(FONT_MIN_FILE_SIZE)) {
        Sys_Assert("unlikely font file size");
        return -1;
    }
    CByteReader r(file);
    const uint32_t glyphs = r.u32();
    if (glyphs == 0 || glyphs > uint32_t(FONT_MAX_GLYPHS)) {
        Sys_Assert("Font %s has %u glyphs (1 to %d)", pName, glyphs, FONT_MAX_GLYPHS);
        return -1;
    }
    const int32_t count = int32_t(glyphs);
    uint64_t at = PaletteAt(count) + FONT_PALETTE_BYTES;
    if (at > file.size()) {
        Sys_Assert("Font %s is too short for its %d glyph records", pName, count);
        return -1;
    }
    for (int32_t i = 0; i < count; ++i) {
        const SGlyphRecord g = ReadRecord(file, i);
        if (g.mWidthUnits > MAX_WIDTH_UNITS) {
            Sys_Assert("Glyph %d of font %s is %u units wide", i, pName, g.mWidthUnits);
            return -1;
        }
        at += Font_BitmapBytes(g.mWidthUnits, g.mHeight);
        if (at > file.size()) {
            Sys_Assert("Font %s is too short for the bitmap of glyph %d", pName, i);
            return -1;
        }
    }
    return count;
}

CFont::CFont(const uint8_t* pFile, size_t size, const char* pName) {
    const std::span<const uint8_t> file(pFile, size);
    Utils_CopyString(pName, mName, FONT_NAME_LENGTH);
    CByteReader r(file);
    mNumGlyphs = int32_t(r.u32());
    BuildCharMap();

    const size_t glyphs = size_t(mNumGlyphs) + 1;
    mpGlyphs = static_cast<SFontGlyph*>(Mem_NewAligned(glyphs * sizeof(SFontGlyph), 0, 1, 0, 1));
    if (!mpGlyphs) {
        Sys_Assert("Out of memory");
        mNumGlyphs = 0;
        return;
    }
    std::memset(mpGlyphs, 0, glyphs * sizeof(SFontGlyph));

    // The glyph textures made next take this PC palette as the one made last.
    const int32_t slot = Palette_Alloc16();
    uint16_t* pClut = CreateClut(16);
    r.at(PaletteAt(mNumGlyphs));
    for (int32_t i = 0; i < 16; ++i) {
        const uint16_t colour = r.u16();
        if (pClut) pClut[i] = colour;
        BmpPalette[i] = colour;
    }
    if (slot >= 0) mPaletteId = Palette_GetClut(Palette16PageX, Palette16PageY + slot);

    size_t at = PaletteAt(mNumGlyphs) + FONT_PALETTE_BYTES;
    for (int32_t j = 0; j < mNumGlyphs; ++j) {
        const SGlyphRecord g = ReadRecord(file, j);
        SFontGlyph& glyph = mpGlyphs[j];
        glyph.mAdvance = uint8_t(g.mAdvance);
        glyph.mHeight = uint8_t(g.mHeight);
        glyph.mAscent = uint8_t(g.mAscent);
        glyph.mpImage = new SlicedImage2(pFile + at, int32_t(g.mWidthUnits * 4), int32_t(g.mHeight), 0, 0, GLYPH_DEPTH,
                                         mPaletteId, GLYPH_IMAGE_FLAGS);
        at += size_t(Font_BitmapBytes(g.mWidthUnits, g.mHeight));
    }

    const SGlyphRecord first = ReadRecord(file, 0);
    SFontGlyph& fallback = mpGlyphs[mNumGlyphs];
    fallback.mAdvance = uint8_t(first.mAdvance);
    fallback.mHeight = uint8_t(first.mHeight);
    fallback.mAscent = uint8_t(first.mAscent);
    const size_t bytes = size_t(first.mWidthUnits) * first.mHeight * 2;
    auto* pStripes = bytes ? static_cast<uint8_t*>(Mem_NewAligned(bytes, 0, 1, 0, 1)) : nullptr;
    if (pStripes) std::memset(pStripes, DEFAULT_GLYPH_FILL, bytes);
    fallback.mpImage = new SlicedImage2(pStripes, int32_t(first.mWidthUnits * 4), int32_t(first.mHeight), 0, 0,
                                        GLYPH_DEPTH, mPaletteId, GLYPH_IMAGE_FLAGS);
    // The temporary stripes go; the texture keeps a copy so that a mode change can make it again.
    if (fallback.mpImage) PCTEX_KeepSourceCopy(fallback.mpImage->mHandle, bytes);
    if (pStripes) Mem_Delete(pStripes);
}

void CFont::BuildCharMap() {
    for (int32_t c = 0; c < 256; ++c)
        mCharMap[c] = MapChar(uint8_t(c));
}

CFont* Font_Load(const char* pName) {
    for (CFont* pFont : FontSlots)
        if (pFont && SameName(pFont->mName, pName)) return pFont;
    const uint32_t size = File_Open(pName);
    if (size == 0) {
        Sys_Assert("File not found");
        return nullptr;
    }
    auto* pFile = static_cast<uint8_t*>(Mem_NewAligned(size, 0, 1, 0, 1));
    if (!pFile) {
        Sys_Assert("Out of memory");
        return nullptr;
    }
    File_Read(pFile);
    File_WaitIdle();
    CFont* pFont = nullptr;
    if (Font_CheckFile(pName, std::span<const uint8_t>(pFile, size)) > 0) pFont = Font_AllocSlot(pFile, size, pName);
    // A slot of this name was looked for above, so a slot given here is new and takes the image.
    if (!pFont) {
        Mem_Delete(pFile);  // refused, or no slot
        return nullptr;
    }
    pFont->mpFileData = pFile;
    return pFont;
}

CFont* Font_AllocSlot(uint8_t* pFile, size_t size, const char* pName) {
    for (CFont*& pSlot : FontSlots) {
        if (pSlot && SameName(pSlot->mName, pName)) return pSlot;
        if (pSlot) continue;
        pSlot = new CFont(pFile, size, pName);
        if (!pSlot) Sys_Assert("Out of memory");
        return pSlot;
    }
    Sys_Assert("out of font slots");
    return nullptr;
}

CFont* Font_Find(const char* pName) {
    for (CFont* pFont : FontSlots)
        if (pFont && SameName(pFont->mName, pName)) return pFont;
    Sys_Assert("Font %s is not loaded", pName);
    return nullptr;
}

const char* Font_GetName(const CFont* pFont) { return pFont->mName; }

void Font_Unload(const CFont* pFont) {
    if (!pFont) return;
    for (CFont*& pSlot : FontSlots) {
        if (!pSlot || !SameName(pSlot->mName, pFont->mName)) continue;
        CFont* pOwned = pSlot;
        pSlot = nullptr;
        Release(pOwned);
        return;
    }
    Sys_Assert("Font %s is not in table", pFont->mName);
}

void Font_UnloadAll() {
    for (CFont*& pSlot : FontSlots) {
        if (!pSlot) continue;
        CFont* pOwned = pSlot;
        pSlot = nullptr;
        Release(pOwned);
    }
}

void Font_EnableShadows() {
    for (CFont* pFont : FontSlots)
        if (pFont) pFont->mShadow = 1;
}

void Font_DisableShadows() {
    for (CFont* pFont : FontSlots)
        if (pFont) pFont->mShadow = 0;
}

void Font_RebuildCharMaps() {
    for (CFont* pFont : FontSlots)
        if (pFont) pFont->BuildCharMap();
}
