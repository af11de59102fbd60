// Bitmap fonts: .fnt files turned into one image per glyph, the character map, colour escapes, the
// printer with its drop shadow, and the six font slots. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/memory/class.h"

class SlicedImage2;

constexpr int32_t FONT_SLOTS = 6;
constexpr int32_t FONT_NAME_LENGTH = 16;  // with the terminator
constexpr int32_t FONT_MIN_FILE_SIZE = 41;
constexpr int32_t FONT_MAX_GLYPHS = 254;  // glyph G is the default glyph and 255 means none
constexpr int32_t FONT_MAX_CHARACTERS = 64;
constexpr uint8_t FONT_NO_GLYPH = 255;
constexpr size_t FONT_GLYPH_RECORD_BYTES = 16;
constexpr size_t FONT_PALETTE_BYTES = 32;

// Escape codes of the colour characters.
enum : uint8_t {
    FONTESC_BLACK = 0xF8,   // "~"
    FONTESC_RED = 0xF9,     // "|"
    FONTESC_NONE = 0xFA,    // "^"
    FONTESC_GREY = 0xFB,    // "<"
    FONTESC_ORANGE = 0xFC,  // "{"
    FONTESC_BLUE = 0xFD,    // "["
    FONTESC_RESTORE = 0xFE,
};

struct SFontGlyph {
    SlicedImage2* mpImage;  // owned
    uint8_t mAdvance;       // pixels
    uint8_t mHeight;        // rows
    uint8_t mAscent;        // rows above the baseline
};

struct SFontColour {
    int32_t mRed, mGreen, mBlue;
};

class CFont : public CClass {
public:
    CFont() = default;
    // From a file image that Font_CheckFile accepted.
    CFont(const uint8_t* pFile, size_t size, const char* pName);
    CFont(const CFont&) = default;
    CFont& operator=(const CFont&) = default;

    virtual void Print(int32_t x, int32_t y, const char* pText, uint32_t extra, float depth);
    int32_t GetWidth(const char* pText) const;
    int32_t GetHeight(const char* pText) const;
    uint8_t MapChar(uint8_t c) const;
    static uint8_t GetEscapeCode(uint8_t c);
    void ApplyEscape(uint8_t c);
    void BuildCharMap();

    int32_t mAlign = 0;   // 0 from x, 1 centred on x, 2 ending at x
    int32_t mVAlign = 3;  // 0 top at y, 1 centred on y, 2 lowest descender at y, 3 baseline at y
    int32_t mSpacing = 2;
    SFontColour mColour = {128, 128, 128};
    uint8_t mShadow = 1;
    int32_t mShadowOffsetX = 1, mShadowOffsetY = 1;
    int32_t mShadowLevel = 255;  // drawn as the grey 255 - level
    int32_t mScale = 3800;       // 4096 = 1.0
    char mName[FONT_NAME_LENGTH] = {};
    SFontGlyph* mpGlyphs = nullptr;  // mNumGlyphs + 1 entries, the last the default glyph
    int32_t mNumGlyphs = 0;
    int32_t mPaletteId = -1;
    uint8_t mSavedRed = 0, mSavedGreen = 0, mSavedBlue = 0;
    uint8_t mCharMap[256] = {};
    uint8_t* mpFileData = nullptr;  // the file image, game heap
};

extern CFont* FontSlots[FONT_SLOTS];

// The glyph count of a .fnt image whose records, palette and bitmaps all lie inside it; -1 with a
// trace naming the file otherwise.
int32_t Font_CheckFile(const char* pName, std::span<const uint8_t> file);
// The bytes of one glyph bitmap: width units x height x 2, and 2 more when their product is odd, so
// that every bitmap starts on a 4-byte boundary.
uint64_t Font_BitmapBytes(uint32_t widthUnits, uint32_t height);

CFont* Font_Load(const char* pName);
CFont* Font_AllocSlot(uint8_t* pFile, size_t size, const char* pName);
CFont* Font_Find(const char* pName);
const char* Font_GetName(const CFont* pFont);
void Font_Unload(const CFont* pFont);
void Font_UnloadAll();
void Font_EnableShadows();
void Font_DisableShadows();
void Font_RebuildCharMaps();
