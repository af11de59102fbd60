// The text layer: alignment, scale and depth of prints, font selection by load and by name, unloading
// the current font, and timed messages that age, fade and go on the manual clock.
#include "tests/render/text_fixture.h"

class TextTest : public CTextTest {
protected:
    void SetUp() override {
        CTextTest::SetUp();
        Mount(
            {{"vt_fnt00.fnt", FntFix_File(FntFix_BlockFont(39))}, {"vt_fnt01.fnt", FntFix_File(FntFix_BlockFont(44))}});
        GameTicks = 0;
    }
    void TearDown() override {
        GameTicks = 0;
        CTextTest::TearDown();
    }
};

TEST_F(TextTest, AlignScaleAndDepthOfAPrint) {
    Text_LoadFont("vt_fnt00.fnt", 2, 1, -1);
    CurrentFont.mShadow = 0;
    CurrentFont.mVAlign = 3;
    Text_SetScale(512);  // the glyphs' own size; "AB" is 18 pixels wide
    struct SRow {
        int32_t mAlign;
        int32_t x;
    };
    for (const SRow& row : {SRow{0, 90}, SRow{1, 99}, SRow{2, 81}, SRow{7, 81}}) {
        Text_SetAlign(row.mAlign);
        Text_Print(100, 50, "AB");
        const std::vector<SSprite> sprites = Sprites();
        ASSERT_EQ(sprites.size(), 2u);
        EXPECT_EQ(sprites[0].x, row.x) << row.mAlign;
        EXPECT_EQ(sprites[0].w, 4) << row.mAlign;
    }
    Text_SetScale(1024);
    Text_SetAlign(1);
    Text_Print(100, 50, "A");
    EXPECT_EQ(Sprites()[0].w, 8);
    EXPECT_EQ(Text_GetWidth("AB"), 36);

    struct SDepth {
        int32_t mMode;
        float mLayer;
    };
    for (const SDepth& row : {SDepth{4093, 6.1f}, SDepth{4094, -4.0f}, SDepth{4095, -3.0f}, SDepth{1, 4.0f}}) {
        Text_SetDepthMode(row.mMode);
        Text_Print(100, 50, "A");
        EXPECT_FLOAT_EQ(Sprites()[0].mLayer, row.mLayer) << row.mMode;
    }
    // Nothing is printed at text scale 0.
    Text_SetScale(0);
    Text_Print(100, 50, "A");
    EXPECT_TRUE(Sprites().empty());
}

TEST_F(TextTest, LoadSelectsWithItsOwnValuesAndSetFontWithTheSlotFontsValues) {
    EXPECT_EQ(Text_LoadFont("vt_fnt00.fnt", -1, -1, -1), 0);
    EXPECT_STREQ(Text_GetFontName(), "vt_fnt00.fnt");
    EXPECT_EQ(CurrentFont.mSpacing, -1);
    EXPECT_EQ(CurrentFont.mShadowOffsetX, -1);
    EXPECT_EQ(CurrentFont.mShadowOffsetY, -1);
    EXPECT_EQ(CurrentFont.mVAlign, 1);
    EXPECT_EQ(CurrentFont.mpGlyphs, FontSlots[0]->mpGlyphs);  // shared, not copied
    Text_LoadFont("vt_fnt01.fnt", -1, -1, -1);
    EXPECT_STREQ(Text_GetFontName(), "vt_fnt01.fnt");

    Text_SetFont("vt_fnt00.fnt");
    EXPECT_EQ(CurrentFont.mSpacing, 2);
    EXPECT_EQ(CurrentFont.mShadowOffsetX, 1);
    EXPECT_EQ(CurrentFont.mVAlign, 3);
    EXPECT_EQ(Text_GetHeight("AB"), (2 * 3800 >> 12) + (8 * 3800 >> 12));  // at the load scale
    Text_SetScale(256);
    Text_Print(10, 10, "AB");
    EXPECT_EQ(Text_GetHeight("AB"), (2 * 2048 >> 12) + (8 * 2048 >> 12));

    // The shadow switch reaches the current font at its next selection.
    Text_DisableShadows();
    EXPECT_EQ(CurrentFont.mShadow, 1);
    Text_SetFont("vt_fnt00.fnt");
    EXPECT_EQ(CurrentFont.mShadow, 0);
    Text_EnableShadows();
    EXPECT_EQ(FontSlots[0]->mShadow, 1);

    // A font that is not there selects nothing: the current font stays.
    Text_SetFont("absent.fnt");
    EXPECT_TRUE(mpCapture->Saw("Font absent.fnt is not loaded"));
    Text_LoadFont("absent.fnt", -1, -1, -1);
    EXPECT_STREQ(Text_GetFontName(), "vt_fnt00.fnt");
}

TEST_F(TextTest, UnloadingTheCurrentFontLeavesNothingToDrawWith) {
    Text_LoadFont("vt_fnt00.fnt", -1, -1, -1);
    Text_LoadFont("vt_fnt01.fnt", -1, -1, -1);
    Text_SetScale(512);
    Text_UnloadFont();
    EXPECT_EQ(FontSlots[1], nullptr);
    EXPECT_NE(FontSlots[0], nullptr);
    EXPECT_EQ(CurrentFont.mpGlyphs, nullptr);
    Text_Print(10, 10, "AB");  // the released glyphs are not touched
    EXPECT_TRUE(Sprites().empty());
    EXPECT_EQ(Text_GetWidth("AB"), 0);
    Text_SetFont("vt_fnt00.fnt");
    Text_UnloadAllFonts();
    EXPECT_EQ(CurrentFont.mpGlyphs, nullptr);
    for (const CFont* pSlot : FontSlots)
        EXPECT_EQ(pSlot, nullptr);
}

TEST_F(TextTest, SettersKeepTheirLowBytes) {
    Text_SetColour(0x1FF, 0x102, 3);
    EXPECT_EQ(CurrentFont.mColour.mRed, 0xFF);
    EXPECT_EQ(CurrentFont.mColour.mGreen, 2);
    EXPECT_EQ(CurrentFont.mColour.mBlue, 3);
    Text_SetShadowColour(1, 2, 0x103);
    EXPECT_EQ(TextShadowColour, 0x030201u);
    Text_SetIntensity(100);
    EXPECT_EQ(TextIntensity, 128);
    Text_SetIntensity(200);
    EXPECT_EQ(TextIntensity, 200);
    Text_SetAlign(0x102);
    EXPECT_EQ(TextAlign, 2);
}

TEST_F(TextTest, AddedMessageSetsTheTextScaleAndItsWidth) {
    Text_LoadFont("vt_fnt00.fnt", -1, -1, -1);
    STextMessage* pMessage = Text_AddMessage("ABCD", 40, 60, 120);
    ASSERT_NE(pMessage, nullptr);
    EXPECT_EQ(MessageList, pMessage);
    EXPECT_EQ(pMessage->mScale, 200);
    EXPECT_EQ(TextScale, 200);
    EXPECT_EQ(LastMessageX, 40);
    // Advances 5, 9, 4, 7 with spacing -1: 21 pixels at 1600 / 4096.
    EXPECT_EQ(LastMessageWidth, 21 * 1600 >> 12);
    STextMessage* pSecond = Text_AddMessage("B", 0, 0, 10);
    EXPECT_EQ(MessageList, pSecond);
    EXPECT_EQ(pSecond->mpNext, pMessage);
    EXPECT_EQ(pMessage->mpPrev, pSecond);
}

TEST_F(TextTest, MessageFadesInStaysAndFadesOutOnTheClock) {
    Text_LoadFont("vt_fnt00.fnt", -1, -1, -1);
    CurrentFont.mShadow = 0;
    STextMessage* pMessage = Text_AddMessage("A", 40, 60, 120);
    GameTicks = 1000;
    Text_UpdateMessages();
    EXPECT_EQ(pMessage->mAge, 2u);  // the first update of a run ages by 2 ticks
    struct SRow {
        uint32_t mAge;
        int32_t mFade;
        uint32_t mColour;
    };
    const SRow rows[] = {
        {15, 2048, Lit(0xFF303040)},  {30, 4096, Lit(0xFF606080)}, {150, 4096, Lit(0xFF606080)},
        {180, 2048, Lit(0xFF303040)}, {210, 0, Lit(0xFF000000)},
    };
    for (const SRow& row : rows) {
        GameTicks = 1000 - 2 + row.mAge;
        Text_UpdateMessages();
        ASSERT_EQ(MessageList, pMessage) << row.mAge;
        EXPECT_EQ(pMessage->mAge, row.mAge);
        EXPECT_EQ(pMessage->mFade, row.mFade) << row.mAge;
        Text_DrawMessages();
        const std::vector<SSprite> sprites = Sprites();
        ASSERT_EQ(sprites.size(), 1u);
        EXPECT_EQ(sprites[0].mColour, row.mColour) << row.mAge;
        EXPECT_EQ(sprites[0].x, 39);  // drawn from x
    }
    // The text state the draw leaves behind.
    EXPECT_EQ(TextAlign, 1);
    EXPECT_EQ(CurrentFont.mColour.mRed, 96);
    EXPECT_EQ(CurrentFont.mColour.mGreen, 96);
    EXPECT_EQ(CurrentFont.mColour.mBlue, 128);
    // Past duration + 90 the message goes at the next update.
    GameTicks = 1000 - 2 + 211;
    Text_UpdateMessages();
    EXPECT_EQ(MessageList, nullptr);
}

TEST_F(TextTest, ClearingFreesMessagesAndCaptions) {
    const uint32_t heapUsed = MemHeap[1].mUsed;
    int32_t owner = 0;
    Text_AddCaption("one", &owner);
    Text_AddCaption("two", nullptr);
    ASSERT_NE(CaptionList, nullptr);
    EXPECT_STREQ(CaptionList->mpText, "two");
    EXPECT_EQ(CaptionList->mpNext->mpOwner, &owner);
    EXPECT_EQ(CaptionList->mValueA + CaptionList->mValueB, 0);
    Text_AddMessage("A", 0, 0, 5);
    Text_AddMessage("B", 0, 0, 5);
    Text_ClearAll();
    EXPECT_EQ(CaptionList, nullptr);
    EXPECT_EQ(MessageList, nullptr);
    Text_AddMessage("C", 0, 0, 5);
    Text_DeleteAllMessages();
    EXPECT_EQ(MessageList, nullptr);
    EXPECT_EQ(MemHeap[1].mUsed, heapUsed);
}
