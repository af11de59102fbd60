// Fonts: loading .fnt files into slots, refused files, the character map, colour escapes, measuring,
// and where the printer puts each glyph and its shadow (read back from the drawn sprites).
#include "tests/render/text_fixture.h"

namespace {

ByteVec BlockFile(int32_t glyphs) { return FntFix_File(FntFix_BlockFont(glyphs)); }
}  // namespace

class FontTest : public CTextTest {
protected:
    CFont* Load(int32_t glyphs) {
        Mount({{"f38.fnt", BlockFile(38)}, {"f39.fnt", BlockFile(39)}, {"f60.fnt", BlockFile(60)}});
        return Font_Load(glyphs == 38 ? "f38.fnt" : glyphs == 39 ? "f39.fnt" : "f60.fnt");
    }
};

TEST_F(FontTest, LoadsGlyphsPaletteAndLoadValues) {
    CFont* pFont = Load(39);
    ASSERT_NE(pFont, nullptr);
    EXPECT_EQ(FontSlots[0], pFont);
    EXPECT_STREQ(Font_GetName(pFont), "f39.fnt");
    EXPECT_EQ(pFont->mNumGlyphs, 39);
    EXPECT_EQ(pFont->mAlign, 0);
    EXPECT_EQ(pFont->mVAlign, 3);
    EXPECT_EQ(pFont->mSpacing, 2);
    EXPECT_EQ(pFont->mScale, 3800);
    EXPECT_EQ(pFont->mShadow, 1);
    EXPECT_EQ(pFont->mShadowLevel, 255);
    EXPECT_NE(pFont->mPaletteId, -1);
    EXPECT_NE(pFont->mpFileData, nullptr);
    EXPECT_EQ(BmpPalette[1], 0x801F);  // the file's colours, unchanged
    for (int32_t j = 0; j <= 39; ++j) {
        const SFontGlyph& g = pFont->mpGlyphs[j];
        const SFntGlyphFix want = FntFix_BlockGlyph(j == 39 ? 0 : j);  // the default glyph has glyph 0's size
        EXPECT_EQ(g.mAdvance, want.mAdvance) << j;
        EXPECT_EQ(g.mHeight, want.mHeight) << j;
        EXPECT_EQ(g.mAscent, want.mAscent) << j;
        ASSERT_NE(g.mpImage, nullptr);
        EXPECT_EQ(g.mpImage->PixelWidth(), int32_t(want.mWidthUnits * 4)) << j;
        EXPECT_GE(g.mpImage->mHandle, PCTEX_FIRST_FREE) << j;
    }
    // The default glyph's stripes are kept by its texture, so a mode change can make it again.
    const SPCTexture& stripes = PCTextureSlots[pFont->mpGlyphs[39].mpImage->mHandle];
    ASSERT_EQ(stripes.mOwnedSource.size(), 16u);
    EXPECT_EQ(stripes.mOwnedSource[0], 0x12);
    // A second load of the name gives the same font.
    EXPECT_EQ(Font_Load("f39.fnt"), pFont);
    EXPECT_EQ(Font_Find("f39.fnt"), pFont);
}

TEST_F(FontTest, DamagedFilesAreRefusedAndNothingLeaks) {
    SFntFix count255 = FntFix_BlockFont(3);
    count255.mCountField = 255;
    SFntFix count0 = FntFix_BlockFont(3);
    count0.mCountField = 0;
    SFntFix wide = FntFix_BlockFont(3);
    wide.mGlyphs[1].mWidthUnits = 161;
    ByteVec cutBitmaps = BlockFile(3);
    cutBitmaps.resize(cutBitmaps.size() - 1);
    ByteVec cutRecords = BlockFile(3);
    cutRecords.resize(41);
    Mount({{"c255.fnt", FntFix_File(count255)},
           {"c0.fnt", FntFix_File(count0)},
           {"wide.fnt", FntFix_File(wide)},
           {"bitmaps.fnt", cutBitmaps},
           {"records.fnt", cutRecords},
           {"tiny.fnt", ByteVec(40, 1)}});
    const uint32_t heapUsed = MemHeap[1].mUsed;
    struct SRow {
        const char* mName;
        const char* mTrace;
    };
    const SRow rows[] = {
        {"c255.fnt", "Font c255.fnt has 255 glyphs (1 to 254)"},
        {"c0.fnt", "Font c0.fnt has 0 glyphs"},
        {"wide.fnt", "Glyph 1 of font wide.fnt is 161 units wide"},
        {"bitmaps.fnt", "Font bitmaps.fnt is too short for the bitmap of glyph 2"},
        {"records.fnt", "Font records.fnt is too short for its 3 glyph records"},
        {"tiny.fnt", "unlikely font file size"},
        {"missing.fnt", "File not found"},
    };
    for (const SRow& row : rows) {
        mpCapture->Clear();
        EXPECT_EQ(Font_Load(row.mName), nullptr) << row.mName;
        EXPECT_TRUE(mpCapture->Saw(row.mTrace)) << row.mName << ": " << TraceText();
    }
    EXPECT_EQ(MemHeap[1].mUsed, heapUsed);
    for (CFont* pSlot : FontSlots)
        EXPECT_EQ(pSlot, nullptr);
}

TEST_F(FontTest, SeventhFontFindsNoSlotAndItsFileGoesBack) {
    std::map<std::string, ByteVec> files;
    for (int32_t i = 0; i < 7; ++i)
        files["font" + std::to_string(i) + ".fnt"] = BlockFile(4);
    Mount(files);
    for (int32_t i = 0; i < 6; ++i)
        ASSERT_NE(Font_Load(("font" + std::to_string(i) + ".fnt").c_str()), nullptr) << i;
    const uint32_t heapUsed = MemHeap[1].mUsed;
    EXPECT_EQ(Font_Load("font6.fnt"), nullptr);
    EXPECT_TRUE(mpCapture->Saw("out of font slots"));
    EXPECT_EQ(MemHeap[1].mUsed, heapUsed);
    EXPECT_EQ(Font_Find("font6.fnt"), nullptr);
    EXPECT_TRUE(mpCapture->Saw("Font font6.fnt is not loaded"));

    // Unloading releases the slot, its textures and its palette slot; an unknown font is reported.
    const int32_t textures = PCTEX_CountUsed();
    CFont stranger;
    Utils_CopyString("nobody.fnt", stranger.mName, FONT_NAME_LENGTH);
    Font_Unload(&stranger);
    EXPECT_TRUE(mpCapture->Saw("Font nobody.fnt is not in table"));
    Font_Unload(FontSlots[2]);
    EXPECT_EQ(FontSlots[2], nullptr);
    EXPECT_EQ(PCTEX_CountUsed(), textures - 5);
    EXPECT_NE(Font_Load("font6.fnt"), nullptr);
    EXPECT_EQ(FontSlots[2], Font_Find("font6.fnt"));
    Font_UnloadAll();
    for (CFont* pSlot : FontSlots)
        EXPECT_EQ(pSlot, nullptr);
}

TEST_F(FontTest, CharacterMap) {
    CFont font;
    struct SRow {
        int32_t mGlyphs;
        uint8_t mChar;
        uint8_t mGlyph;
    };
    const SRow rows[] = {
        {39, 'A', 0},   {39, 'a', 0},   {39, 'Z', 25},  {39, 'z', 25},  {39, '0', 26},  {39, '9', 35},  {39, ' ', 255},
        {39, '[', 255}, {39, '^', 255}, {39, '}', 255}, {39, '_', 36},  {39, '?', 37},  {39, '!', 38},  {38, '!', 38},
        {38, '?', 37},  {37, '?', 37},  {39, ':', 39},  {44, ':', 39},  {44, '+', 43},  {43, '+', 43},  {39, '#', 39},
        {39, 0x00, 39}, {39, 0xFF, 39}, {60, 0xE9, 51}, {60, 0xC0, 49}, {60, 0xE7, 50}, {60, 0xF4, 52}, {60, 0xFA, 53},
        {60, 0x9C, 54}, {60, 0xE4, 55}, {60, 0xD6, 56}, {60, 0xFC, 57}, {60, 0xDF, 58}, {58, 0xDF, 58}, {57, 0xDF, 57},
        {39, 0xE9, 39}, {20, 'Z', 20},  {20, 'T', 19},
    };
    for (const SRow& row : rows) {
        font.mNumGlyphs = row.mGlyphs;
        EXPECT_EQ(font.MapChar(row.mChar), row.mGlyph) << row.mGlyphs << " glyphs, char " << int(row.mChar);
    }
}

TEST_F(FontTest, ButtonGlyphsFollowThePadConfigurationAndKidMode) {
    CFont font;
    font.mNumGlyphs = 39;
    struct SRow {
        int32_t mConfig[4];
        int32_t mDifficulty;
        uint8_t mGlyphs[4];  // of 0xA4 to 0xA7
    };
    const SRow rows[] = {
        {{4, 2, 0x400, 0x200}, 2, {0, 24, 1, 23}},
        {{0x400, 4, 2, 0x200}, 2, {23, 24, 0, 1}},
        {{2, 0x10, 0x400, 0x200}, 2, {1, 24, 39, 23}},
        {{2, 4, 0x400, 0x200}, 0, {0, 24, 0, 23}},  // kid mode: 0xA4 is always A
    };
    for (const SRow& row : rows) {
        std::copy(std::begin(row.mConfig), std::end(row.mConfig), Pads[0].mButtonConfig);
        Difficulty = row.mDifficulty;
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(font.MapChar(uint8_t(0xA4 + i)), row.mGlyphs[i]) << i;
    }
    // A slot font's map follows the configuration when the maps are rebuilt.
    CFont* pFont = Load(39);
    ASSERT_NE(pFont, nullptr);
    Pads[0].mButtonConfig[1] = 0x400;
    Font_RebuildCharMaps();
    EXPECT_EQ(pFont->mCharMap[0xA6], 23);
    Pads[0].mButtonConfig[1] = 4;
    EXPECT_EQ(pFont->mCharMap[0xA6], 23);
    Font_RebuildCharMaps();
    EXPECT_EQ(pFont->mCharMap[0xA6], 0);
    // Fewer glyphs than the button's: the default glyph.
    Pads[0].mButtonConfig[1] = 0x200;
    font.mNumGlyphs = 20;
    EXPECT_EQ(font.MapChar(0xA6), 20);
}

TEST_F(FontTest, EscapesSaveOneColourAndRestoreIt) {
    CFont font;
    font.mColour = {1, 2, 3};
    struct SRow {
        uint8_t mChar;
        SFontColour mColour;
        uint8_t mSaved[3];
    };
    const SRow rows[] = {
        {'[', {0, 128, 255}, {1, 2, 3}},     {'{', {255, 128, 0}, {0, 128, 255}}, {']', {0, 128, 255}, {0, 128, 255}},
        {'<', {64, 64, 64}, {0, 128, 255}},  {'|', {128, 64, 64}, {64, 64, 64}},  {'~', {64, 128, 64}, {128, 64, 64}},
        {'>', {128, 64, 64}, {128, 64, 64}}, {'^', {128, 64, 64}, {128, 64, 64}}, {'}', {128, 64, 64}, {128, 64, 64}},
    };
    for (const SRow& row : rows) {
        font.ApplyEscape(row.mChar);
        EXPECT_EQ(font.mColour.mRed, row.mColour.mRed) << row.mChar;
        EXPECT_EQ(font.mColour.mGreen, row.mColour.mGreen) << row.mChar;
        EXPECT_EQ(font.mColour.mBlue, row.mColour.mBlue) << row.mChar;
        EXPECT_EQ(font.mSavedRed, row.mSaved[0]) << row.mChar;
        EXPECT_EQ(font.mSavedGreen, row.mSaved[1]) << row.mChar;
        EXPECT_EQ(font.mSavedBlue, row.mSaved[2]) << row.mChar;
    }
    EXPECT_EQ(CFont::GetEscapeCode('A'), 0);
    font.ApplyEscape('A');
    EXPECT_TRUE(mpCapture->Saw("Not an escape code"));
    EXPECT_EQ(font.mColour.mRed, 128);
    // Before any save the saved colour is black.
    CFont fresh;
    fresh.ApplyEscape(']');
    EXPECT_EQ(fresh.mColour.mRed + fresh.mColour.mGreen + fresh.mColour.mBlue, 0);
}

TEST_F(FontTest, WidthsAndHeights) {
    CFont* pFont = Load(39);
    ASSERT_NE(pFont, nullptr);
    pFont->mScale = 4096;
    // A: advance 5, height 8, ascent 6; B: 9, 10, 8; C: 4, 5, 5; D: 7, 7, 4.
    struct SRow {
        const char* mText;
        int32_t mScale, mWidth, mHeight;
    };
    const SRow rows[] = {
        {"A", 4096, 7, 8},     {"AB", 4096, 18, 10},  {"ABCD", 4096, 33, 11},  // ascent 8 (B), descent 3 (D)
        {"   ", 4096, 12, 0},                          // 80 % of glyph 0's advance, 4 whole pixels each
        {"[A]", 4096, 7, 8},                           // the escapes take no room
        {"A\xff", 4096, 7, 8}, {"ABCD", 2048, 16, 5},  // (33 x 2048) >> 12; (3 x 2048 >> 12) + (8 x 2048 >> 12)
        {"", 4096, 0, 0},
    };
    for (const SRow& row : rows) {
        pFont->mScale = row.mScale;
        EXPECT_EQ(pFont->GetWidth(row.mText), row.mWidth) << row.mText;
        EXPECT_EQ(pFont->GetHeight(row.mText), row.mHeight) << row.mText;
    }
}

TEST_F(FontTest, PrintPlacesEachGlyphAndItsShadow) {
    CFont* pFont = Load(39);
    ASSERT_NE(pFont, nullptr);
    pFont->mScale = 4096;
    const int32_t a = pFont->mpGlyphs[0].mpImage->mHandle, b = pFont->mpGlyphs[1].mpImage->mHandle;
    pFont->Print(100, 50, "AB", SPRITEFLAG_DEPTH, 4.0f);
    // Baseline at y: A's top is 6 rows up, B's 8; x is one pixel left of the pen, y half a pixel up
    // (truncated); each shadow one pixel right and down, a layer further, in black.
    EXPECT_EQ(Sprites(), (std::vector<SSprite>{{99, 43, 4, 8, Lit(0xFF808080), 4.0f, a},
                                               {100, 44, 4, 8, Lit(0xFF000000), 5.0f, a},
                                               {106, 41, 8, 10, Lit(0xFF808080), 4.0f, b},
                                               {107, 42, 8, 10, Lit(0xFF000000), 5.0f, b}}));

    struct SRow {
        int32_t mAlign, mVAlign;
        int32_t x, y;  // of A's sprite
    };
    // Pen width 18; ascent 8, descent 2.
    const SRow rows[] = {{0, 3, 99, 43}, {1, 3, 90, 43}, {2, 3, 81, 43},
                         {0, 0, 99, 51}, {0, 1, 99, 46}, {0, 2, 99, 41}};
    pFont->mShadow = 0;
    for (const SRow& row : rows) {
        pFont->mAlign = row.mAlign;
        pFont->mVAlign = row.mVAlign;
        pFont->Print(100, 50, "AB", SPRITEFLAG_DEPTH, 4.0f);
        const std::vector<SSprite> sprites = Sprites();
        ASSERT_EQ(sprites.size(), 2u);
        EXPECT_EQ(sprites[0].x, row.x) << row.mAlign << " " << row.mVAlign;
        EXPECT_EQ(sprites[0].y, row.y) << row.mAlign << " " << row.mVAlign;
    }
}

TEST_F(FontTest, PrintAppliesEscapesAndSkipsSpacesAndTheDefaultGlyphIsStriped) {
    CFont* p38 = Load(38);
    ASSERT_NE(p38, nullptr);
    p38->mScale = 4096;
    p38->mShadow = 0;
    p38->Print(0, 20, "[A{B]C D", SPRITEFLAG_DEPTH, 4.0f);
    const std::vector<SSprite> sprites = Sprites();
    ASSERT_EQ(sprites.size(), 4u);  // A, B, C, D: no room or sprite for the escapes, none for the space
    EXPECT_EQ(sprites[0].mColour, Lit(0xFF0080FFu));
    EXPECT_EQ(sprites[1].mColour, Lit(0xFFFF8000u));
    EXPECT_EQ(sprites[2].mColour, Lit(0xFF0080FFu));  // the second save overwrote the first
    EXPECT_EQ(sprites[3].mColour, Lit(0xFF0080FFu));
    EXPECT_EQ(sprites[3].x - sprites[2].x, 4 + 2 + 4);  // C's advance and spacing, then the space
    EXPECT_EQ(p38->mColour.mRed, 0);                    // the colour stays in the font

    // "!" is glyph 38 only in a font of 39 glyphs; in one of 38 it is the default glyph.
    p38->Print(0, 20, "!", SPRITEFLAG_DEPTH, 4.0f);
    EXPECT_EQ(Sprites()[0].mHandle, p38->mpGlyphs[38].mpImage->mHandle);
    EXPECT_EQ(p38->mCharMap[uint8_t('!')], 38);
    CFont* p39 = Font_Load("f39.fnt");
    ASSERT_NE(p39, nullptr);
    p39->Print(0, 20, "!", SPRITEFLAG_DEPTH, 4.0f);
    EXPECT_EQ(Sprites()[0].mHandle, p39->mpGlyphs[38].mpImage->mHandle);
    EXPECT_NE(p39->mpGlyphs[38].mpImage->mHandle, p39->mpGlyphs[39].mpImage->mHandle);

    // A string of spaces draws nothing; more than 64 characters are cut at 64.
    p38->Print(0, 20, "     ", SPRITEFLAG_DEPTH, 4.0f);
    EXPECT_TRUE(Sprites().empty());
    const std::string longText(70, 'A');
    p38->Print(0, 20, longText.c_str(), SPRITEFLAG_DEPTH, 4.0f);
    EXPECT_EQ(Sprites().size(), 64u);
    EXPECT_TRUE(mpCapture->Saw("too many characters"));
    p38->mScale = 0;
    p38->Print(0, 20, "A", SPRITEFLAG_DEPTH, 4.0f);
    EXPECT_TRUE(Sprites().empty());
}
