// A font's character map, colour escapes, measuring and printing: glyphs laid out in 1/4096 pixel,
// drawn as image sprites with an optional drop shadow.
#include <algorithm>

#include "core/input/pad.h"
#include "core/system/sys.h"
#include "core/util/utils.h"
#include "render/font.h"
#include "render/image.h"

namespace {
constexpr int32_t SPACE_PERCENT = 80;  // a space is this much of glyph 0's advance

// Glyph 0 (A), 1 (B), 23 (X) and 24 (Y) double as the pad buttons.
int32_t ButtonGlyph(uint8_t c, int32_t glyphs) {
    static constexpr int32_t CONFIG_ENTRY[4] = {0, 3, 1, 2};  // of 0xA4 to 0xA7
    if (c == 0xA4 && Difficulty == 0) return 0;               // kid mode
    switch (Pads[0].mButtonConfig[CONFIG_ENTRY[c - 0xA4]]) {
        case 4: return 0;
        case 2: return 1;
        case 0x400: return 23;
        case 0x200: return 24;
        default: return glyphs;
    }
}

int32_t AccentedGlyph(uint8_t c) {
    switch (c) {
        case 0xC0:
        case 0xC1:
        case 0xE0:
        case 0xE1: return 49;
        case 0xC7:
        case 0xE7: return 50;
        case 0xC8:
        case 0xC9:
        case 0xCA:
        case 0xE8:
        case 0xE9:
        case 0xEA: return 51;
        case 0xD4:
        case 0xF4: return 52;
        case 0xD9:
        case 0xDA:
        case 0xF9:
        case 0xFA: return 53;
        case 0x8C:
        case 0x9C: return 54;
        case 0xC4:
        case 0xE4: return 55;
        case 0xD6:
        case 0xF6: return 56;
        case 0xDC:
        case 0xFC: return 57;
        case 0xDF: return 58;
        default: return -1;
    }
}

// Punctuation glyphs 36 to 43 exist only in fonts with more glyphs than their number.
int32_t PunctuationGlyph(uint8_t c) {
    static constexpr char MARKS[] = "_?!:.-'+";
    for (int32_t i = 0; MARKS[i]; ++i)
        if (uint8_t(MARKS[i]) == c) return 36 + i;
    return -1;
}
}  // namespace

uint8_t CFont::MapChar(uint8_t c) const {
    const int32_t glyphs = mNumGlyphs;
    int32_t g = glyphs;
    if (c >= 'A' && c <= 'Z') {
        g = c - 'A';
    } else if (c >= 'a' && c <= 'z') {
        g = c - 'a';
    } else if (c >= '0' && c <= '9') {
        g = 26 + (c - '0');
    } else if (c == ' ' || GetEscapeCode(c) != 0) {
        return FONT_NO_GLYPH;
    } else if (int32_t mark = PunctuationGlyph(c); mark >= 0) {
        g = glyphs > mark ? mark : glyphs;
    } else if (int32_t accented = AccentedGlyph(c); accented >= 0) {
        g = accented;
    } else if (c >= 0xA4 && c <= 0xA7) {
        g = ButtonGlyph(c, glyphs);
    }
    return uint8_t(g < glyphs + 1 ? g : glyphs);
}

uint8_t CFont::GetEscapeCode(uint8_t c) {
    switch (c) {
        case '[': return FONTESC_BLUE;
        case '{': return FONTESC_ORANGE;
        case '<': return FONTESC_GREY;
        case '|': return FONTESC_RED;
        case '~': return FONTESC_BLACK;
        case ']':
        case '}':
        case '>': return FONTESC_RESTORE;
        case '^': return FONTESC_NONE;
        default: return 0;
    }
}

void CFont::ApplyEscape(uint8_t c) {
    const uint8_t code = GetEscapeCode(c);
    if (code == 0) {
        Sys_Assert("Not an escape code");
        return;
    }
    if (code == FONTESC_NONE) return;
    if (code == FONTESC_RESTORE) {
        mColour = {mSavedRed, mSavedGreen, mSavedBlue};
        return;
    }
    // One saved colour, not a stack: a second save overwrites the first.
    mSavedRed = uint8_t(mColour.mRed);
    mSavedGreen = uint8_t(mColour.mGreen);
    mSavedBlue = uint8_t(mColour.mBlue);
    switch (code) {
        case FONTESC_BLUE: mColour = {0, 128, 255}; break;
        case FONTESC_ORANGE: mColour = {255, 128, 0}; break;
        case FONTESC_GREY: mColour = {64, 64, 64}; break;
        case FONTESC_RED: mColour = {128, 64, 64}; break;
        default: mColour = {64, 128, 64}; break;
    }
}

int32_t CFont::GetWidth(const char* pText) const {
    if (!mpGlyphs || !pText) return 0;
    int32_t sum = 0;
    for (const char* p = pText; *p; ++p) {
        const uint8_t c = uint8_t(*p);
        if (c == 0xFF) continue;
        const uint8_t g = mCharMap[c];
        if (g != FONT_NO_GLYPH)
            sum += mpGlyphs[g].mAdvance + mSpacing;
        else if (GetEscapeCode(c) == 0)
            sum += mpGlyphs[0].mAdvance * SPACE_PERCENT / 100;
    }
    return sum * mScale >> 12;
}

int32_t CFont::GetHeight(const char* pText) const {
    if (!mpGlyphs || !pText) return 0;
    int32_t ascent = 0, descent = 0;
    for (const char* p = pText; *p; ++p) {
        const uint8_t c = uint8_t(*p);
        if (c == 0xFF || mCharMap[c] == FONT_NO_GLYPH) continue;
        const SFontGlyph& glyph = mpGlyphs[mCharMap[c]];
        ascent = std::max<int32_t>(ascent, glyph.mAscent);
        descent = std::max<int32_t>(descent, int32_t(glyph.mHeight) - int32_t(glyph.mAscent));
    }
    return (descent * mScale >> 12) + (ascent * mScale >> 12);
}

void CFont::Print(int32_t x, int32_t y, const char* pText, uint32_t extra, float depth) {
    if (mScale == 0 || !mpGlyphs || !pText) return;
    struct SPlaced {
        uint8_t mChar;
        int32_t mX, mY;  // 1/4096 pixel
    };
    SPlaced placed[FONT_MAX_CHARACTERS];
    int32_t count = 0;
    int32_t pen = 0, ascent = 0, descent = 0;
    for (const char* p = pText; *p; ++p) {
        const uint8_t c = uint8_t(*p);
        if (c == 0xFF) continue;
        if (count == FONT_MAX_CHARACTERS) {
            Sys_Assert("too many characters");  // the rest of the string is not printed
            break;
        }
        SPlaced& at = placed[count++];
        at = {c, pen, 0};
        const uint8_t g = mCharMap[c];
        if (g == FONT_NO_GLYPH) {
            if (GetEscapeCode(c) == 0) pen += mpGlyphs[0].mAdvance * mScale * SPACE_PERCENT / 100;
            continue;
        }
        const SFontGlyph& glyph = mpGlyphs[g];
        at.mY = -(glyph.mAscent * mScale);
        ascent = std::max(ascent, glyph.mAscent * mScale);
        descent = std::max(descent, (int32_t(glyph.mHeight) - int32_t(glyph.mAscent)) * mScale);
        pen += (glyph.mAdvance + mSpacing) * mScale;
    }

    const int32_t x0 = mAlign == 0 ? x * 4096 : mAlign == 1 ? x * 4096 - (pen >> 1) : x * 4096 - pen;
    const int32_t y0 = mVAlign == 0   ? y * 4096 + ascent
                       : mVAlign == 1 ? y * 4096 + ((ascent + descent) >> 1) - descent
                       : mVAlign == 2 ? y * 4096 - descent
                                      : y * 4096;
    // Screen positions: one pixel left of the pen, and half a pixel up truncated toward zero.
    auto screenX = [](int32_t v) { return (v >> 12) - 1; };
    auto screenY = [](int32_t v) { return int32_t(double(v >> 12) - 0.5); };
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t c = placed[i].mChar;
        const uint8_t g = mCharMap[c];
        if (g == FONT_NO_GLYPH) {
            if (GetEscapeCode(c) != 0) ApplyEscape(c);
            continue;
        }
        SlicedImage2* pImage = mpGlyphs[g].mpImage;
        if (!pImage) continue;
        const int32_t gx = placed[i].mX + x0, gy = placed[i].mY + y0;
        pImage->mScale = mScale;
        pImage->mHighlight = 0;
        pImage->mHighlightMode = 1;
        pImage->mRed = uint8_t(mColour.mRed);
        pImage->mGreen = uint8_t(mColour.mGreen);
        pImage->mBlue = uint8_t(mColour.mBlue);
        pImage->Draw(screenX(gx), screenY(gy), extra, depth);
        if (!mShadow) continue;
        pImage->mHighlight = 1;
        pImage->mHighlightMode = 2;  // drawn inverted: level 255 is a black shadow
        pImage->mRed = pImage->mGreen = pImage->mBlue = uint8_t(mShadowLevel);
        pImage->Draw(screenX(gx + mShadowOffsetX * mScale), screenY(gy + mShadowOffsetY * mScale), extra, depth + 1.0f);
    }
}
