// The text layer's print state: the selected font (a copy of a slot font), scale, alignment and depth,
// and the prints and measures that apply them.
#include "render/text.h"

#include "core/system/sys.h"

CFont CurrentFont;
uint16_t TextScale = 0;
uint8_t TextAlign = 0;
uint16_t TextDepthMode = 0;
uint32_t TextShadowColour = 128 | 128 << 8 | 128 << 16;
uint8_t TextIntensity = 128;
int32_t LastMessageX = 0, LastMessageWidth = 0;

namespace {
constexpr uint32_t PRINT_AT_DEPTH = 8;  // the draw back end uses the depth given
constexpr int32_t SCALE_TO_FONT = 8;    // TextScale 512 is the font scale 4096

void Select(const CFont* pFont) {
    if (!pFont) return;  // nothing to select: the current font stays as it was
    CurrentFont = *pFont;
}
}  // namespace

void Text_SetAlign(int32_t mode) { TextAlign = uint8_t(mode); }
void Text_SetScale(int32_t scale) { TextScale = uint16_t(scale); }
void Text_SetDepthMode(int32_t mode) { TextDepthMode = uint16_t(mode); }

void Text_SetColour(int32_t red, int32_t green, int32_t blue) {
    CurrentFont.mColour = {red & 0xFF, green & 0xFF, blue & 0xFF};
}

void Text_SetShadowColour(int32_t red, int32_t green, int32_t blue) {
    TextShadowColour = uint32_t(red & 0xFF) | uint32_t(green & 0xFF) << 8 | uint32_t(blue & 0xFF) << 16;
}

void Text_SetIntensity(int32_t value) { TextIntensity = uint8_t(value) < 128 ? 128 : uint8_t(value); }
void Text_EnableShadows() { Font_EnableShadows(); }
void Text_DisableShadows() { Font_DisableShadows(); }

int32_t Text_GetWidth(const char* pText) {
    CurrentFont.mScale = int32_t(TextScale) * SCALE_TO_FONT;
    return CurrentFont.GetWidth(pText);
}

int32_t Text_GetHeight(const char* pText) { return CurrentFont.GetHeight(pText); }

float Text_Depth(uint16_t mode) {
    switch (mode) {
        case 4093: return 6.1f;
        case 4094: return -4.0f;
        case 4095: return -3.0f;
        default: return 4.0f;
    }
}

void Text_Print(int32_t x, int32_t y, const char* pText) {
    switch (TextAlign) {
        case 0: CurrentFont.mAlign = 1; break;
        case 1: CurrentFont.mAlign = 0; break;
        case 2: CurrentFont.mAlign = 2; break;
        default: break;
    }
    CurrentFont.mScale = int32_t(TextScale) * SCALE_TO_FONT;
    CurrentFont.Print(x, y, pText, PRINT_AT_DEPTH, Text_Depth(TextDepthMode));
}

int32_t Text_LoadFont(const char* pName, int32_t spacing, int32_t shadowOffset, int32_t) {
    CFont* pFont = Font_Load(pName);
    if (!pFont) return 0;
    Select(pFont);
    CurrentFont.mSpacing = spacing;
    CurrentFont.mShadowOffsetX = CurrentFont.mShadowOffsetY = shadowOffset;
    CurrentFont.mVAlign = 1;
    return 0;
}

void Text_SetFont(const char* pName) { Select(Font_Find(pName)); }
const char* Text_GetFontName() { return CurrentFont.mName; }
void Text_UnloadFont() { Font_Unload(&CurrentFont); }
void Text_UnloadAllFonts() { Font_UnloadAll(); }

void Text_DetachFont(const SFontGlyph* pGlyphs) {
    if (!pGlyphs || CurrentFont.mpGlyphs != pGlyphs) return;
    CurrentFont.mpGlyphs = nullptr;
    CurrentFont.mNumGlyphs = 0;
    CurrentFont.mpFileData = nullptr;
    CurrentFont.mPaletteId = -1;
}
