// The BMP readers: palettes into console colours with the magenta hole, rows turned top-down and padded
// with the fill index, 4-bit nibbles swapped, and every kind of damaged file refused with its name.
#include <functional>

#include "core/util/reader.h"
#include "tests/fixtures/bmp_writer.h"
#include "tests/render/text_fixture.h"

namespace {
// Describes small pictures, encodes them as BMP files in memory and checks what the two readers
// and Bmp_Load make of them. Pixel i gets palette index i % colours, so an expected index follows
// from its position; colours must be at least 1. The palette is a run of greys from 0x40 in steps
// of 8, so the magenta and near-black entries are those a test puts in. Tests change the
// description before encoding or the bytes after it. Decoded pixels come from the game heap, and
// the test gives them back with Mem_Delete.
SBmpFix Picture(int32_t width, int32_t height, uint16_t bits, int32_t colours) {
    SBmpFix b;
    b.mWidth = width;
    b.mHeight = height;
    b.mBits = bits;
    for (int32_t i = 0; i < colours; ++i)
        b.mPalette.push_back(uint32_t(i) * 0x080808u + 0x404040u);
    for (int32_t i = 0; i < width * height; ++i)
        b.mPixels.push_back(uint32_t(i % colours));
    return b;
}

// The fields start at zero, so a row width of 0 after a refused file shows that the reader stored
// no width before it gave up.
struct SDecoded {
    uint8_t* mpPixels = nullptr;
    int32_t mRowWidth = 0, mHeight = 0;
    uint16_t mPaletteId = 0;
};

SDecoded Read8(const ByteVec& file) {
    SDecoded d;
    d.mpPixels = Bmp_Read8Bit("test.bmp", file, &d.mRowWidth, &d.mHeight, &d.mPaletteId);
    return d;
}
SDecoded Read4(const ByteVec& file) {
    SDecoded d;
    d.mpPixels = Load4bitBMP_2("test.bmp", file, &d.mRowWidth, &d.mHeight, &d.mPaletteId);
    return d;
}
}  // namespace

class BmpTest : public CTextTest {};

TEST_F(BmpTest, EightBitPaletteHasTheMagentaHoleAndKeepsNearBlackDrawn) {
    SBmpFix b = Picture(30, 3, 8, 8);
    b.mPalette[5] = 0xFF00FF;  // red 255, green 0, blue 255
    b.mPalette[2] = 0x000204;  // blue 4, green 2, red 0
    b.mPalette[3] = 0x000000;
    b.mPalette[4] = 0xF80810;
    SDecoded d = Read8(BmpFix_File(b));
    ASSERT_NE(d.mpPixels, nullptr);
    EXPECT_EQ(d.mRowWidth, 32);
    EXPECT_EQ(d.mHeight, 3);
    EXPECT_EQ(d.mPaletteId, BMP_NO_PALETTE_ID);
    EXPECT_EQ(BmpPalette[5], 0x0000);  // the hole
    // All three channels of 0x000204 fall to 0 when cut to five bits. The result has the top bit
    // set and 1 in each channel: 0x8000 + 0x400 + 0x20 + 1. Pure black below keeps just the top
    // bit.
    EXPECT_EQ(BmpPalette[2], 0x8421);  // near-black is drawn, not transparent
    EXPECT_EQ(BmpPalette[3], 0x8000);
    // Blue lands in the high bits and red in the low ones: 2 << 10, 1 << 5 and 31, which with the
    // top bit gives 0x883F.
    EXPECT_EQ(BmpPalette[4], 0x8000 | (0x10 >> 3) << 10 | (0x08 >> 3) << 5 | (0xF8 >> 3));
    // The picture is 30 wide but its decoded rows are 32 apart, so the two strides differ in the
    // checks below. The filler takes index 5, the magenta entry, and so stays transparent.
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 30; ++x)
            ASSERT_EQ(d.mpPixels[y * 32 + x], uint8_t((y * 30 + x) % 8)) << x << "," << y;
        EXPECT_EQ(d.mpPixels[y * 32 + 30], 5);  // filler bytes take the fill index
        EXPECT_EQ(d.mpPixels[y * 32 + 31], 5);
    }
    Mem_Delete(d.mpPixels);
}

TEST_F(BmpTest, TopDownBitmapKeepsItsRowsAndHeight) {
    SBmpFix b = Picture(4, 3, 8, 12);
    b.mTopDown = true;
    SDecoded d = Read8(BmpFix_File(b));
    ASSERT_NE(d.mpPixels, nullptr);
    EXPECT_EQ(d.mHeight, 3);  // not the low 16 bits of -3
    // Twelve colours give each pixel its own value, so a wrongly flipped picture would start with
    // 8 instead of 0. Width 4 needs no filler, so the rows follow each other directly.
    for (int32_t i = 0; i < 12; ++i)
        EXPECT_EQ(d.mpPixels[i], uint8_t(i)) << i;
    Mem_Delete(d.mpPixels);
}

TEST_F(BmpTest, FourBitNibblesAreSwappedAndOddWidthsUseTheFileStride) {
    struct SRow {
        int32_t mWidth, mRowWidth;
    };
    // Pixels are kept in whole pairs, one byte each, and the row is filled up to a multiple of
    // four bytes. Width 9 has 4 pairs and gives 4 bytes, or 8 pixels; width 11 has 5 pairs and
    // gives 8 bytes, or 16 pixels. The file's own row for width 9 takes 8 bytes, so the second row
    // must be found by that stride.
    for (const SRow& row : {SRow{8, 8}, SRow{7, 8}, SRow{9, 8}, SRow{11, 16}}) {
        SCOPED_TRACE(row.mWidth);
        SBmpFix b = Picture(row.mWidth, 2, 4, 16);
        b.mPalette[3] = 0xFF00FF;
        for (int32_t x = 0; x < row.mWidth; ++x) {
            b.mPixels[size_t(x)] = x % 2 ? 0xA : 0x9;  // file bytes 0x9A
            b.mPixels[size_t(row.mWidth + x)] = uint32_t(x & 0xF);
        }
        SDecoded d = Read4(BmpFix_File(b));
        ASSERT_NE(d.mpPixels, nullptr);
        EXPECT_EQ(d.mRowWidth, row.mRowWidth);
        EXPECT_EQ(d.mHeight, 2);
        EXPECT_NE(d.mPaletteId, BMP_NO_PALETTE_ID);
        const int32_t rowBytes = row.mRowWidth / 2, pairs = row.mWidth / 2;
        for (int32_t x = 0; x < pairs; ++x) {
            EXPECT_EQ(d.mpPixels[x], 0xA9) << x;
            // The left pixel goes into the low nibble: for x = 1 the pixels 2 and 3 are 0x23 in
            // the file and 0x32 here. This row differs from the first, so reading from a wrong
            // offset would show.
            EXPECT_EQ(d.mpPixels[rowBytes + x], uint8_t((2 * x) | (2 * x + 1) << 4)) << x;
        }
        // Empty for widths 8 and 9, where the pairs fill the row. Width 7 checks byte 3, and width
        // 11 checks bytes 5 to 7.
        for (int32_t x = pairs; x < rowBytes; ++x)
            EXPECT_EQ(d.mpPixels[x], 0x33) << x;  // the fill index in both nibbles
        Mem_Delete(d.mpPixels);
    }
}

TEST_F(BmpTest, DamagedFilesAreRefusedWithTheirName) {
    struct SRow {
        const char* mCase;
        uint16_t mBits;
        std::function<void(ByteVec&)> mDamage;
        const char* mTrace;
    };
    // The patched offsets are fields of the BMP header: width at 18, height at 22, bits per pixel
    // at 28 and the number of palette colours at 46.
    auto putU32 = [](ByteVec& f, size_t at, uint32_t v) { Put_U32(f.data() + at, v); };
    // Some values probe the arithmetic. 0x40000000 colours of four bytes wrap to 0 in 32 bits, so
    // the count must be refused before a size is built from it. The height 0x80000000 is the
    // lowest 32-bit integer, which has no positive counterpart, so it can't simply be negated like
    // other top-down heights.
    const SRow rows[] = {
        {"header cut short", 8, [](ByteVec& f) { f.resize(40); }, "BMP test.bmp is too short for its header"},
        {"rows cut short", 8, [](ByteVec& f) { f.resize(f.size() - 1); }, "BMP test.bmp is too short for its pixels"},
        {"palette past the end", 8, [&](ByteVec& f) { putU32(f, 46, 255); }, "too short for its pixels"},
        {"more than 256 colours", 8, [&](ByteVec& f) { putU32(f, 46, 0x40000000); }, "Too many colours"},
        {"more than 16 colours", 4, [&](ByteVec& f) { putU32(f, 46, 17); }, "More than 16 colors in 4 bit .BMP"},
        {"zero width", 8, [&](ByteVec& f) { putU32(f, 18, 0); }, "Unlikely size 0 x 4 of BMP test.bmp"},
        {"huge height", 4, [&](ByteVec& f) { putU32(f, 22, 0x7FFFFFFF); }, "Unlikely size"},
        {"lowest height", 8, [&](ByteVec& f) { putU32(f, 22, 0x80000000); }, "Unlikely size"},
        {"wrong depth for the 8-bit reader", 8, [](ByteVec& f) { f[28] = 4; }, "Not 8 bits per pixel, is 4"},
        {"wrong depth for the 4-bit reader", 4, [](ByteVec& f) { f[28] = 8; }, "Non-4 bit texture in Load4bitBMP_2"},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.mCase);
        ByteVec file = BmpFix_File(Picture(6, 4, row.mBits, row.mBits == 8 ? 20 : 16));
        row.mDamage(file);
        // Without this, a message from an earlier row could satisfy the check.
        mpCapture->Clear();
        SDecoded d = row.mBits == 8 ? Read8(file) : Read4(file);
        EXPECT_EQ(d.mpPixels, nullptr);
        EXPECT_EQ(d.mRowWidth, 0);
        EXPECT_TRUE(mpCapture->Saw(row.mTrace)) << TraceText();
    }
}

TEST_F(BmpTest, LoadReportsWhatItReadAndFailsWhenTheDecodeFails) {
    SBmpFix bad = Picture(6, 4, 8, 4);
    ByteVec badFile = BmpFix_File(bad);
    badFile.resize(badFile.size() - 3);
    ByteVec depth24 = BmpFix_File(Picture(6, 4, 8, 4));
    depth24[28] = 24;
    Mount({{"good8.bmp", BmpFix_File(Picture(6, 4, 8, 4))},
           {"good4.bmp", BmpFix_File(Picture(6, 4, 4, 16))},
           {"short.bmp", badFile},
           {"tiny.bmp", ByteVec(16, 0)},
           {"deep.bmp", depth24}});
    // Measured after mounting, so that only what the loads take and give back can change it.
    const uint32_t usedBefore = MemHeap[1].mUsed;
    struct SRow {
        const char* mName;
        int32_t mResult, mBits, mRowWidth;
        const char* mTrace;
    };
    const SRow rows[] = {
        {"good8.bmp", 1, 8, 8, nullptr},
        {"good4.bmp", 1, 4, 8, nullptr},
        {"short.bmp", 0, 0, 0, "too short for its pixels"},
        {"tiny.bmp", 0, 0, 0, "screwy BMP file size"},
        {"deep.bmp", 0, 0, 0, "Unrecognized color depth 24"},
        {"missing.bmp", 0, 0, 0, "\nFile missing.bmp not found"},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.mName);
        mpCapture->Clear();
        uint8_t* pPixels = nullptr;
        // Starting at -1 shows that a failed load writes 0 to the width and depth rather than
        // leaving them alone.
        int32_t rowWidth = -1, height = -1, bits = -1;
        uint16_t id = 0;
        EXPECT_EQ(Bmp_Load(row.mName, &pPixels, &rowWidth, &height, &id, &bits), row.mResult);
        EXPECT_EQ(bits, row.mBits);
        EXPECT_EQ(rowWidth, row.mRowWidth);
        EXPECT_EQ(pPixels != nullptr, row.mResult == 1);
        if (row.mTrace) {
            EXPECT_TRUE(mpCapture->Saw(row.mTrace)) << TraceText();
        }
        // The pixels and the 16-colour palette belong to the caller after a successful load, and
        // the pixels must go back before the heap total is compared.
        if (pPixels) Mem_Delete(pPixels);
        if (row.mBits == 4) Palette_Free16(id);
    }
    EXPECT_EQ(MemHeap[1].mUsed, usedBefore);  // the file images went back in every case
}
