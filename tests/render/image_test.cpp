// Image objects: where anchors, scale and the size flags put a sprite, its colour and highlight, the
// record kept with a texture, bitmaps from files with their palette slot, and the full-screen bitmap.
#include "tests/fixtures/bmp_writer.h"
#include "tests/render/text_fixture.h"

namespace {
// 4-bit pixels of a width x height picture, two to a byte.
std::vector<uint8_t> Nibbles(int32_t width, int32_t height) {
    return std::vector<uint8_t>(size_t(width / 2) * size_t(height), 0x11);
}

SBmpFix Bitmap(int32_t width, int32_t height, uint16_t bits) {
    SBmpFix b;
    b.mWidth = width;
    b.mHeight = height;
    b.mBits = bits;
    const int32_t colours = bits == 8 ? 256 : 16;
    for (int32_t i = 0; i < colours; ++i)
        b.mPalette.push_back(uint32_t(i) * 0x000101u + 0x200000u);
    for (int32_t i = 0; i < width * height; ++i)
        b.mPixels.push_back(uint32_t(i % colours));
    return b;
}

int32_t FreeSlots16() {
    int32_t n = 0;
    for (uint8_t free : PaletteSlots16)
        n += free;
    return n;
}
}  // namespace

class ImageTest : public CTextTest {
protected:
    void SetUp() override {
        CTextTest::SetUp();
        CreateClut(16);  // the palette the 4-bit textures below take
    }
};

TEST_F(ImageTest, AnchorsAndScalePlaceTheSprite) {
    std::vector<uint8_t> pixels = Nibbles(64, 8);
    SlicedImage2 image(pixels.data(), 64, 8, 0, 0, 4, 0, 1);
    ASSERT_GE(image.mHandle, PCTEX_FIRST_FREE);
    EXPECT_EQ(image.mWidth, 16);
    EXPECT_EQ(image.mShift, 2);
    struct SRow {
        int8_t mX, mY;
        int32_t mScale;
        SSprite mSprite;
    };
    const uint32_t grey = Lit(0xFF808080);
    const SRow rows[] = {
        {0, 0, 4096, {100, 50, 64, 8, grey, 0.0f, image.mHandle}},
        {1, 0, 4096, {68, 50, 64, 8, grey, 0.0f, image.mHandle}},  // 32 pixels left of x
        {2, 2, 4096, {36, 42, 64, 8, grey, 0.0f, image.mHandle}},
        {1, 1, 2048, {84, 48, 32, 4, grey, 0.0f, image.mHandle}},
    };
    for (const SRow& row : rows) {
        image.mXAnchor = row.mX;
        image.mYAnchor = row.mY;
        image.mScale = row.mScale;
        Submitted().clear();
        image.Draw(100, 50, 0, 0.0f);
        EXPECT_EQ(Sprites(), std::vector<SSprite>{row.mSprite}) << int(row.mX) << " " << int(row.mY);
    }
}

TEST_F(ImageTest, PictureFlagScalesTheOffsetsAndSizesTheSpriteIn640x480) {
    std::vector<uint8_t> pixels = Nibbles(64, 8);
    SlicedImage2 image(pixels.data(), 64, 8, 0, 0, 4, 0, IMAGEFLAG_PICTURE_640);
    image.mXAnchor = 1;
    image.Draw(100, 50, 0, 0.0f);
    // 16 units x 512 / 640 = 12, so 48 pixels and an offset of 24; the sprite is 64 x 512 / 640 wide.
    const std::vector<SSprite> sprites = Sprites();
    ASSERT_EQ(sprites.size(), 1u);
    EXPECT_EQ(sprites[0].x, 76);
    EXPECT_EQ(sprites[0].w, 51);
    EXPECT_EQ(sprites[0].h, 4);
}

TEST_F(ImageTest, HeightFollowsTheScale) {
    SlicedImage2 image(nullptr, 64, 100, 0, 0, 4, 0, 1);
    image.mScale = 2048;
    EXPECT_EQ(image.GetHeight(), 50);
    Submitted().clear();
    image.Draw(0, 0, 0, 0.0f);  // no pixels, no texture: nothing is drawn
    EXPECT_TRUE(Sprites().empty());
}

TEST_F(ImageTest, HighlightInvertsTheColourOrDrawsAdditively) {
    std::vector<uint8_t> pixels = Nibbles(8, 4);
    SlicedImage2 image(pixels.data(), 8, 4, 0, 0, 4, 0, 1);
    image.mRed = 10;
    image.mGreen = 20;
    image.mBlue = 250;
    image.mHighlight = 1;
    image.mHighlightMode = 2;
    image.Draw(0, 0, 0, 0.0f);
    image.mHighlightMode = 1;
    image.Draw(0, 0, 0, 0.0f);
    ASSERT_EQ(Submitted().size(), 2u);
    EXPECT_EQ(Submitted()[0].mPoly.mVertices[0].mColour, Lit(0xFFF5EB05u));
    EXPECT_EQ(Submitted()[1].mPoly.mVertices[0].mColour, Lit(0xFF0A14FAu));
    EXPECT_NE(Submitted()[0].mPoly.BlendMode(), 2u);
    EXPECT_EQ(Submitted()[1].mPoly.BlendMode(), 2u);  // flag 4: additive
}

TEST_F(ImageTest, RecordKeepsTheFourBitPixelsOnly) {
    std::vector<uint8_t> pixels(32 * 8);  // exactly the 64 x 8 picture: a copy of twice that would overrun
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i);
    SlicedImage2 image(pixels.data(), 64, 8, 0, 0, 4, 0, 1 | IMAGEFLAG_KEEP_RECORD);
    ASSERT_GE(image.mHandle, PCTEX_FIRST_FREE);
    const SImageRecord* pRecord = PCTextureSlots[image.mHandle].mpImageRecord;
    ASSERT_NE(pRecord, nullptr);
    EXPECT_EQ(pRecord->mRowWidth, 64);
    EXPECT_EQ(pRecord->mHeight, 8);
    EXPECT_EQ(pRecord->mHandle, image.mHandle);
    EXPECT_EQ(std::memcmp(pRecord->mpPixels.get(), pixels.data(), pixels.size()), 0);
}

TEST_F(ImageTest, BitmapsFromFilesKeepTheirPixelsAndGiveBackTheirPaletteSlot) {
    Mount({{"pic8.bmp", BmpFix_File(Bitmap(30, 10, 8))}, {"pic4.bmp", BmpFix_File(Bitmap(24, 6, 4))}});
    const int32_t slots = FreeSlots16(), textures = PCTEX_CountUsed();
    {
        SlicedImageBMP eight("pic8.bmp", 0, 0, 0, 1 | IMAGEFLAG_KEEP_RECORD);
        EXPECT_EQ(eight.mShift, 1);
        EXPECT_EQ(eight.mWidth, 16);  // 32 pixels a row
        EXPECT_EQ(eight.mHeight, 10);
        ASSERT_NE(eight.mpPixels, nullptr);
        ASSERT_GE(eight.mHandle, PCTEX_FIRST_FREE);
        EXPECT_NE(PCTextureSlots[eight.mHandle].mpImageRecord, nullptr);
        SlicedImageBMP four("pic4.bmp", 0, 0, 0, 1);
        EXPECT_EQ(four.mShift, 2);
        EXPECT_EQ(four.mWidth, 6);  // 12 bytes: 24 pixels
        ASSERT_GE(four.mHandle, PCTEX_FIRST_FREE);
        EXPECT_EQ(FreeSlots16(), slots - 1);

        // New data of the same size replaces the picture; data of another size is refused.
        const uint8_t* pOld = eight.mpPixels;
        ByteVec same = BmpFix_File(Bitmap(30, 10, 8)), other = BmpFix_File(Bitmap(40, 10, 8));
        eight.SetData(other.data(), other.size());
        EXPECT_TRUE(mpCapture->Saw("data width 40 does not match image width 32"));
        EXPECT_EQ(eight.mpPixels, pOld);
        eight.SetData(same.data(), same.size());
        EXPECT_NE(eight.mpPixels, pOld);
        EXPECT_GE(eight.mHandle, PCTEX_FIRST_FREE);
        // The image's own slot reads data of the picture's size too.
        mpCapture->Clear();
        pOld = eight.mpPixels;
        SlicedImage2& slot = eight;
        slot.SetData(same.data());
        EXPECT_TRUE(mpCapture->Traces().empty());
        EXPECT_NE(eight.mpPixels, pOld);
        EXPECT_GE(eight.mHandle, PCTEX_FIRST_FREE);
    }
    EXPECT_EQ(FreeSlots16(), slots);
    EXPECT_EQ(PCTEX_CountUsed(), textures);
}

TEST_F(ImageTest, FullScreenBitmapIsShownForOneFrame) {
    Mount({{"title.bmp", BmpFix_File(Bitmap(512, 240, 8))}});
    MaxTextureWidth = MaxTextureHeight = 512;
    PCTimer_Init();
    const int32_t textures = PCTEX_CountUsed();
    const uint32_t heapUsed = MemHeap[1].mUsed;
    Stub_StartRecording();
    Image_DisplayBmp("title.bmp");
    EXPECT_FALSE(PCRender_InFrame());
    EXPECT_EQ(Sprites(), (std::vector<SSprite>{{0, 0, 512, 240, Lit(0xFF808080), 0.0f, -1}}));
    EXPECT_TRUE(Stub_Log().empty());  // the console clear is nothing on this platform
    EXPECT_EQ(DisplayedImage, nullptr);
    EXPECT_EQ(PCTEX_CountUsed(), textures);
    EXPECT_EQ(MemHeap[1].mUsed, heapUsed);

    // A missing bitmap shows nothing and leaves no frame open.
    Image_DisplayBmp("absent.bmp");
    EXPECT_TRUE(Sprites().empty());
    EXPECT_FALSE(PCRender_InFrame());
    EXPECT_TRUE(mpCapture->Saw("\nFile absent.bmp not found"));
}
