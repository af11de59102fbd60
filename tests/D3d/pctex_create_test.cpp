// Texture creators: palette pictures, .pvr files and replacement bitmaps into slots, refused input, and
// the release and restore of every texture around a display-mode change.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "D3d/dxinit.h"
#include "D3d/pctex.h"
#include "core/file/file.h"
#include "core/file/pkrfile.h"
#include "core/memory/mem.h"
#include "render/pack.h"
#include "render/palette.h"
#include "render/pcrender.h"
#include "tests/fixtures/bmp_writer.h"
#include "tests/fixtures/fixtures.h"
#include "tests/fixtures/game_heap.h"
#include "tests/fixtures/pctex_rig.h"
#include "tests/fixtures/pkr_writer.h"
#include "tests/fixtures/pvr_writer.h"
#include "tests/fixtures/trace_capture.h"

namespace {
// 256 console colours: entry 0 the hole, the rest drawn with bit 15 on odd entries only.
std::vector<uint16_t> MixedColours(int32_t count) {
    std::vector<uint16_t> c(static_cast<size_t>(count));
    for (int32_t i = 1; i < count; ++i)
        c[size_t(i)] = uint16_t((i * 37) & 0x7FFF) | ((i & 1) ? 0x8000 : 0);
    return c;
}

uint16_t* MakeClut(const std::vector<uint16_t>& colours) {
    uint16_t* p = CreateClut(int32_t(colours.size()));
    std::memcpy(p, colours.data(), colours.size() * 2);
    return p;
}

std::vector<uint16_t> Pattern(int32_t width, int32_t height) {
    std::vector<uint16_t> rows(size_t(width) * size_t(height));
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = uint16_t(0x8000 | (i * 131));
    return rows;
}

SBmpFix Bitmap(int32_t width, int32_t height, bool topDown) {
    SBmpFix b;
    b.mWidth = width;
    b.mHeight = height;
    b.mTopDown = topDown;
    for (int32_t i = 0; i < width * height; ++i)
        b.mPixels.push_back(0xFF000000u | uint32_t(i * 2654435761u >> 8));
    return b;
}

// The file archive of a test, written to a scratch folder and mounted through the file API.
class PCTexCreateTest : public ::testing::Test {
protected:
    void Mount(CPkrWriter& w) {
        ASSERT_TRUE(w.Write("data.pkr"));
        File_Init();
        mMounted = true;
        mCapture.Clear();
    }
    void TearDown() override {
        if (mMounted) {
            File_Exit();
            PkrFile_Unmount();
        }
    }
    CTempDir mDir;
    CTraceCapture mCapture;
    bool mMounted = false;
};
}  // namespace

TEST_F(PCTexCreateTest, PaletteTexturesArePaddedAndScaled) {
    struct SRow {
        int32_t mWidth, mHeight, mAspect;
        bool mSquare;
        int32_t mPaddedWidth, mPaddedHeight;
    };
    const SRow rows[] = {
        {100, 40, 0, false, 128, 64},
        {5, 5, 0, false, 8, 8},
        {600, 3, 0, false, 1024, 8},
        {100, 40, 0, true, 128, 128},
        // The aspect rule shrinks the larger side only where the picture still fits.
        {256, 8, 4, false, 256, 8},
        {8, 200, 8, false, 8, 256},
    };
    for (const SRow& r : rows) {
        CPCTexRig rig;
        MaxTextureAspect = r.mAspect;
        SquareTexturesOnly = r.mSquare;
        std::vector<uint16_t> colours = MixedColours(256);
        uint16_t* pClut = MakeClut(colours);
        std::vector<uint8_t> pixels(size_t(r.mWidth) * size_t(r.mHeight));
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uint8_t(i);
        int32_t h = PCTEX_CreateTexture8(r.mWidth, r.mHeight, pixels.data(), nullptr, 1, "pic", 0, 0);
        ASSERT_EQ(h, PCTEX_FIRST_FREE) << r.mWidth << "x" << r.mHeight;
        int32_t w = 0, hh = 0;
        PCTEX_GetSourceSize(h, &w, &hh);
        EXPECT_EQ(w, r.mWidth);
        EXPECT_EQ(hh, r.mHeight);
        PCTEX_GetPaddedSize(h, &w, &hh);
        EXPECT_EQ(w, r.mPaddedWidth) << r.mWidth << "x" << r.mHeight;
        EXPECT_EQ(hh, r.mPaddedHeight) << r.mWidth << "x" << r.mHeight;
        EXPECT_FLOAT_EQ(PCTEX_GetUScale(h), float(r.mWidth) / float(r.mPaddedWidth));
        EXPECT_FLOAT_EQ(PCTEX_GetVScale(h), float(r.mHeight) / float(r.mPaddedHeight));
        EXPECT_EQ(LastClut->mpColours.get(), pClut);
        EXPECT_EQ(LastClut->mReferences, 1);
        if (r.mWidth == 100 && !r.mSquare) {
            EXPECT_FLOAT_EQ(PCTEX_GetUScale(h), 0.78125f);
            EXPECT_FLOAT_EQ(PCTEX_GetVScale(h), 0.625f);
            // Mixed bit 15 with flag 1: the transparent form, stored as 1-5-5-5, padding zero.
            std::vector<uint16_t> texels = CPCTexRig::ReadBack(h);
            ASSERT_EQ(texels.size(), 128u * 64u);
            uint16_t converted[256];
            EXPECT_TRUE(PCTEX_ConvertClut(colours.data(), converted, 256, 1));
            EXPECT_EQ(texels[0], 0u);  // colour 0 is the hole
            EXPECT_EQ(texels[1], converted[1]);
            EXPECT_EQ(texels[128 * 3 + 7], converted[uint8_t(3 * 100 + 7)]);
            EXPECT_EQ(texels[100], 0u);
            EXPECT_EQ(texels[128 * 40], 0u);
        }
    }
}

TEST_F(PCTexCreateTest, ClutConversionChoosesTheForm) {
    struct SRow {
        std::vector<uint16_t> mColours;
        uint32_t mFlags;
        bool mTransparent;
        uint16_t mFirst;  // what colour 0 becomes
    };
    const SRow rows[] = {
        {{0x8000 | 0x001F, 0x8000 | 0x03E0}, 1, false, 0xF800},  // all bit 15: opaque 5-6-5
        {{0x001F, 0x8000 | 0x03E0}, 1, true, 0xFC00},            // mixed: transparent 1-5-5-5
        {{0x001F, 0x8000 | 0x03E0}, 0, false, 0xF800},           // mixed without flag 1: opaque
        {{0x0000, 0x8000}, 0x10, true, 0x0000},                  // 0x8000 with 0x10: black, 0 the hole
        {{0x0000, 0x801F}, 0x10, false, 0x0000},                 // no exact 0x8000: opaque
        {{0x7FFF}, 0, false, 0xFFFF},                            // green widened by its top bit
    };
    for (const SRow& r : rows) {
        std::vector<uint16_t> out(r.mColours.size());
        EXPECT_EQ(PCTEX_ConvertClut(r.mColours.data(), out.data(), int32_t(out.size()), r.mFlags), r.mTransparent);
        EXPECT_EQ(out[0], r.mFirst);
    }
    uint16_t out[2];
    const uint16_t black[2] = {0x0000, 0x8000};
    PCTEX_ConvertClut(black, out, 2, 0x10);
    EXPECT_EQ(out[1], 0x8000);  // opaque black
}

TEST_F(PCTexCreateTest, AnOpaqueChecksumNeverGivesTheTransparentForm) {
    CPCTexRig rig;
    MakeClut(MixedColours(256));
    std::vector<uint8_t> pixels(64, 1);
    int32_t h = PCTEX_CreateTexture8(8, 8, pixels.data(), nullptr, 1, "opaque", 0, NoTransparencyChecksums[7]);
    ASSERT_GE(h, 0);
    EXPECT_FALSE(PCTEX_HasAlpha(h));  // stored 5-6-5
    int32_t t = PCTEX_CreateTexture8(8, 8, pixels.data(), nullptr, 1, "mixed", 0, 0x12345678);
    EXPECT_TRUE(PCTEX_HasAlpha(t));
    // Only the picture with a transparent colour is translucent to the draw back end; the opaque one
    // takes the opaque depth path.
    EXPECT_EQ(PCTEX_GetFlags(h) & PCTEXFLAG_TRANSLUCENT, 0u);
    EXPECT_EQ(PCTEX_GetFlags(t) & PCTEXFLAG_TRANSLUCENT, PCTEXFLAG_TRANSLUCENT);
}

TEST_F(PCTexCreateTest, FourBitPicturesReadHalfAByteAPixel) {
    CPCTexRig rig;
    std::vector<uint16_t> colours = MixedColours(16);
    MakeClut(colours);
    // Width 7 reads 3 bytes a row: the seventh pixel is the next row's first byte.
    const uint8_t pixels[] = {0x21, 0x43, 0x65, 0x87, 0xA9, 0xCB};
    int32_t h = PCTEX_CreateTexture4(7, 2, pixels, nullptr, "four", 0, 0, 1);
    ASSERT_GE(h, 0);
    EXPECT_EQ(PCTextureSlots[h].mSourceKind, PCTEXSRC_CLUT16);
    uint16_t converted[16];
    PCTEX_ConvertClut(colours.data(), converted, 16, 1);
    std::vector<uint16_t> texels = CPCTexRig::ReadBack(h);
    ASSERT_EQ(texels.size(), 64u);
    const uint8_t first[7] = {1, 2, 3, 4, 5, 6, 7};
    for (int x = 0; x < 7; ++x)
        EXPECT_EQ(texels[size_t(x)], converted[first[x]]) << x;
    EXPECT_EQ(texels[8 + 6], 0u);  // nothing past the picture's last byte: colour 0
}

TEST_F(PCTexCreateTest, PaletteTexturesRefuseBadArguments) {
    CPCTexRig rig;
    std::vector<uint8_t> pixels(2048 * 2, 1);
    // No clut yet.
    EXPECT_EQ(PCTEX_CreateTexture8(8, 8, pixels.data(), nullptr, 1, "a", 0, 0), -1);
    EXPECT_TRUE(mCapture.Saw("no palette!"));
    EXPECT_EQ(PCTEX_CreateTexture4(8, 8, pixels.data(), nullptr, "a", 0, 0, 1), -1);
    EXPECT_TRUE(mCapture.Saw("No Palette!"));
    MakeClut(MixedColours(16));
    mCapture.Clear();
    EXPECT_EQ(PCTEX_CreateTexture8(8, 8, pixels.data(), nullptr, 1, "a", 0, 0), -1);
    EXPECT_TRUE(mCapture.Saw("Clut has wrong color count!"));
    MakeClut(MixedColours(256));
    EXPECT_EQ(PCTEX_CreateTexture4(8, 8, pixels.data(), nullptr, "a", 0, 0, 1), -1);
    mCapture.Clear();
    EXPECT_EQ(PCTEX_CreateTexture8(2048, 2, pixels.data(), nullptr, 1, "wide", 0, 0), -1);
    EXPECT_TRUE(mCapture.Saw("Texture too big: wide"));
    EXPECT_EQ(PCTEX_CreateTexture8(1025, 1, pixels.data(), nullptr, 1, "wide", 0, 0), -1);
    EXPECT_EQ(PCTEX_CreateTexture8(0, 8, pixels.data(), nullptr, 1, "none", 0, 0), 0);
    EXPECT_EQ(PCTEX_CountUsed(), 0);
    for (ClutPC* p = ClutList; p; p = p->mpNext)
        EXPECT_EQ(p->mReferences, 0);
}

TEST_F(PCTexCreateTest, PvrFilesLoadThroughTheFileApi) {
    const std::vector<uint16_t> picture = Pattern(16, 16);
    CPkrWriter w;
    w.Dir("data\\").Stored("sky.pvr",
                           PvrFix_File(PVRFIX_ARGB1555, PVRFIX_TWIDDLED, 16, 16, PvrFix_Twiddle(16, 16, picture)));
    Mount(w);
    CPCTexRig rig;
    int32_t h = PCTEX_LoadPvrTexture("sky", nullptr, 0);  // ".pvr" is appended
    ASSERT_EQ(h, PCTEX_FIRST_FREE);
    EXPECT_EQ(CPCTexRig::ReadBack(h), picture);
    EXPECT_EQ(PCTextureSlots[h].mSourceKind, PCTEXSRC_TEXELS);
    EXPECT_EQ(PCTEX_LoadPvrTexture("missing.pvr", nullptr, 0), -1);
    EXPECT_TRUE(mCapture.Saw("Can't find texture file! missing.pvr"));
}

TEST_F(PCTexCreateTest, BadPvrHeadersAreRefusedAndLeaveTheSlotFree) {
    const std::vector<uint16_t> picture = Pattern(16, 16);
    const ByteVec good = PvrFix_File(PVRFIX_ARGB1555, PVRFIX_TWIDDLED, 16, 16, PvrFix_Twiddle(16, 16, picture));
    auto with = [&](size_t at, uint8_t v) {
        ByteVec b = good;
        b[at] = v;
        return b;
    };
    struct SRow {
        ByteVec mFile;
        const char* mTrace;
    };
    const SRow rows[] = {
        {ByteVec(good.begin(), good.begin() + 30), "shorter than its header"},
        {with(16, 'X'), "no PVRT chunk"},
        {with(28, 0), "size outside 1 to 1024"},  // width 0 (16 is 0x10: the low byte alone)
        {PvrFix_File(PVRFIX_ARGB1555, PVRFIX_TWIDDLED, 2048, 16, {}), "size outside 1 to 1024"},
        {PvrFix_File(PVRFIX_ARGB1555, PVRFIX_ROWS, 12, 16, ByteVec(12 * 16 * 2)), "not a power of two"},
        {PvrFix_File(PVRFIX_ARGB1555, PVRFIX_TWIDDLED, 12, 16, ByteVec(12 * 16 * 2)), "cannot hold"},
        {PvrFix_File(PVRFIX_ARGB1555, PVRFIX_TWIDDLED_MIPS, 16, 8, ByteVec(4096)), "cannot hold"},
        {PvrFix_File(PVRFIX_ARGB1555, PVRFIX_VQ_MIPS, 32, 16, ByteVec(4096)), "cannot hold"},
        {ByteVec(good.begin(), good.end() - 2), "texel data shorter than its size"},
        {PvrFix_File(PVRFIX_ARGB1555, PVRFIX_VQ, 16, 16, ByteVec(100)), "texel data shorter"},
        {PvrFix_File(5, PVRFIX_ROWS, 16, 16, ByteVec(512)), "pixel format"},
        {PvrFix_File(7, PVRFIX_TWIDDLED, 16, 16, ByteVec(1024)), "32-bit texels"},
        {PvrFix_File(PVRFIX_ARGB1555, 0x11, 16, 16, ByteVec(512)), "texture cannot be smallvq"},
    };
    CPCTexRig rig;
    for (const SRow& r : rows) {
        mCapture.Clear();
        EXPECT_EQ(PCTEX_LoadPvrTexture("bad.pvr", r.mFile.data(), r.mFile.size()), -1) << r.mTrace;
        EXPECT_TRUE(mCapture.Saw(r.mTrace)) << r.mTrace;
        EXPECT_EQ(PCTEX_CountUsed(), 0) << r.mTrace;
    }
    EXPECT_EQ(PCTEX_LoadPvrTexture("good.pvr", good.data(), good.size()), PCTEX_FIRST_FREE);
}

TEST_F(PCTexCreateTest, ReplacementBitmapsLoadTopDownAndBottomUpAlike) {
    const SBmpFix up = Bitmap(200, 100, false), down = Bitmap(200, 100, true);
    CPkrWriter w;
    w.Dir("data\\qrl\\").Stored("tex_0badf00d.bmp", BmpFix_File(up)).Stored("tex_00c0ffee.bmp", BmpFix_File(down));
    Mount(w);
    CPCTexRig rig;
    int32_t a = PCTEX_LoadReplacementBmp("qrl\\tex_0badf00d.bmp", 0x0BADF00D, -1, 1);
    int32_t b = PCTEX_LoadReplacementBmp("qrl\\tex_00c0ffee.bmp", 0x00C0FFEE, -1, 1);
    ASSERT_EQ(a, PCTEX_FIRST_FREE);
    ASSERT_EQ(b, PCTEX_FIRST_FREE + 1);
    int32_t pw = 0, ph = 0;
    PCTEX_GetPaddedSize(a, &pw, &ph);
    EXPECT_EQ(pw, 256);
    EXPECT_EQ(ph, 128);
    EXPECT_EQ(PCTextureSlots[a].mFormatIndex, PCTEXFMT_ARGB1555);  // the default 16-bit format
    EXPECT_TRUE(PCTEX_GetFlags(a) & PCTEX_REPLACEMENT);
    EXPECT_EQ(PCTextureSlots[a].mSourceKind, PCTEXSRC_BITMAP);
    EXPECT_EQ(PCTextureSlots[a].mSourceFile, "qrl\\tex_0badf00d.bmp");
    std::vector<uint16_t> ta = CPCTexRig::ReadBack(a), tb = CPCTexRig::ReadBack(b);
    EXPECT_EQ(ta, tb);
    // Row 0 of the picture is its top row: texel (3, 0) is pixel 3 of the list.
    const uint32_t p = up.mPixels[3];
    const uint16_t expect = uint16_t(0x8000 | ((p >> 19) & 0x1F) << 10 | ((p >> 11) & 0x1F) << 5 | ((p >> 3) & 0x1F));
    EXPECT_EQ(ta[3], expect);
    EXPECT_EQ(ta[256 * 100], 0u);  // padding
}

TEST_F(PCTexCreateTest, BadReplacementBitmapsAreRefusedAndLeaveTheSlotFree) {
    const ByteVec good = BmpFix_File(Bitmap(16, 16, false));
    auto put32 = [&](size_t at, uint32_t v) {
        ByteVec b = good;
        for (int i = 0; i < 4; ++i)
            b[at + size_t(i)] = uint8_t(v >> (8 * i));
        return b;
    };
    SBmpFix eight = Bitmap(16, 16, false);
    eight.mBits = 8;
    eight.mPalette.assign(256, 0x123456);
    for (uint32_t& px : eight.mPixels)
        px &= 0xFF;
    struct SRow {
        ByteVec mFile;
        const char* mTrace;
    };
    const SRow rows[] = {
        {ByteVec(good.begin(), good.begin() + 20), "shorter than its header"},
        {BmpFix_File(eight), "8 bits per pixel"},
        {BmpFix_File(Bitmap(300, 4, false)), "size 300 x 4"},
        {put32(22, 0x80000000u), "size 16 x -2147483648"},
        {put32(18, 0), "size 0 x 16"},
        {put32(10, 0xFFFFFFF0u), "pixel data at"},
        {put32(10, 4), "pixel data at"},
        {ByteVec(good.begin(), good.end() - 1), "pixel data at"},
    };
    CPkrWriter w;
    w.Dir("data\\qrl\\");
    for (size_t i = 0; i < std::size(rows); ++i)
        w.Stored("bad" + std::to_string(i) + ".bmp", rows[i].mFile);
    Mount(w);
    CPCTexRig rig;
    for (size_t i = 0; i < std::size(rows); ++i) {
        mCapture.Clear();
        const std::string name = "qrl\\bad" + std::to_string(i) + ".bmp";
        EXPECT_EQ(PCTEX_LoadReplacementBmp(name.c_str(), 0, -1, 1), -1) << rows[i].mTrace;
        EXPECT_TRUE(mCapture.Saw(rows[i].mTrace)) << rows[i].mTrace;
        EXPECT_TRUE(mCapture.Saw(name)) << rows[i].mTrace;
        EXPECT_EQ(PCTEX_CountUsed(), 0);
    }
    EXPECT_EQ(PCTEX_LoadReplacementBmp("qrl\\missing.bmp", 0, -1, 1), -1);
    EXPECT_TRUE(mCapture.Saw("Unable to read replacement texture qrl\\missing.bmp"));
}

TEST_F(PCTexCreateTest, AModeChangeRestoresEveryTextureInItsSlot) {
    const std::vector<uint16_t> picture = Pattern(16, 16);
    const SBmpFix bmp = Bitmap(32, 16, false);
    CPkrWriter w;
    w.Dir("data\\").Stored("sky.pvr",
                           PvrFix_File(PVRFIX_ARGB1555, PVRFIX_VQ, 16, 16, PvrFix_EncodeVQ(16, 16, picture)));
    w.Dir("data\\qrl\\").Stored("tex_00000001.bmp", BmpFix_File(bmp)).Stored("butesc.bmp", BmpFix_File(bmp));
    Mount(w);
    CPCTexRig rig;
    std::vector<uint16_t> mixed = MixedColours(256);
    uint16_t* pClut = MakeClut(mixed);
    std::vector<uint8_t> pixels(100 * 40);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i * 7);
    // The glyph's own buffer goes right after its upload: the slot keeps a copy.
    auto pGlyph = std::make_unique<uint8_t[]>(64);
    for (int i = 0; i < 64; ++i)
        pGlyph[size_t(i)] = uint8_t(i);
    const std::vector<uint16_t> wide = Pattern(512, 256);

    const int32_t handles[] = {
        PCTEX_CreateTexture8(100, 40, pixels.data(), nullptr, 1, "clear", 0, 0),
        PCTEX_CreateTexture8(100, 40, pixels.data(), pClut, 0, "solid", 0, 0),  // no transparency asked for
        PCTEX_CreateTexture8(8, 8, pGlyph.get(), nullptr, 1, "glyph", 0, 0),
        PCTEX_LoadPvrTexture("sky.pvr", nullptr, 0),
        PCTEX_LoadReplacementBmp("qrl\\tex_00000001.bmp", 1, -1, 0x08),
        PCTEX_CreatePvrTexture(512, 256, 0x0900, wide.data(), 0, "wide", 0),
    };
    ASSERT_TRUE(PCTEX_KeepSourceCopy(handles[2], 64));
    pGlyph.reset();
    IconTextures[2] = PCTEX_LoadReplacementBmp(IconTextureNames[2], 0, PCTEX_FIRST_ICON + 2, 1);
    ASSERT_EQ(IconTextures[2], PCTEX_FIRST_ICON + 2);
    auto* pRecord = new SImageRecord;
    PCTEX_SetImageRecord(handles[0], pRecord);

    std::vector<std::vector<uint16_t>> before;
    for (int32_t h : handles) {
        ASSERT_GE(h, PCTEX_FIRST_FREE);
        before.push_back(CPCTexRig::ReadBack(h));
    }
    EXPECT_TRUE(PCTEX_HasAlpha(handles[0]));
    EXPECT_FALSE(PCTEX_HasAlpha(handles[1]));
    EXPECT_EQ(PCTEX_GetTileCount(handles[5]), 0);
    const int32_t used = PCTEX_CountUsed();

    // Released: nothing in use, every texture waiting; the icon goes.
    PCTEX_ReleaseForModeChange();
    EXPECT_EQ(PCTEX_CountUsed(), 0);
    EXPECT_EQ(IconTextures[2], -1);
    for (int32_t h : handles)
        EXPECT_TRUE(PCTextureSlots[h].mFlags & PCTEX_AWAITRESTORE);

    // The software renderer: texel buffers of 1-5-5-5, the wide texture now two tiles.
    SoftRenderMode = 1;
    PCTEX_ModeChanged();
    EXPECT_EQ(IconTextures[2], PCTEX_FIRST_ICON + 2);
    EXPECT_EQ(MaxTextureWidth, 256);
    for (int32_t h : handles) {
        EXPECT_TRUE(PCTEX_IsValid(h));
        EXPECT_FALSE(PCTextureSlots[h].mFlags & PCTEX_AWAITRESTORE);
    }
    EXPECT_STREQ(PCTextureSlots[handles[0]].mName, "RESTORED");
    EXPECT_NE(PCTEX_GetTexels(handles[0]), nullptr);
    EXPECT_EQ(PCTEX_GetTileCount(handles[5]), 2);
    EXPECT_EQ(PCTextureSlots[handles[0]].mpImageRecord, pRecord);
    EXPECT_EQ(std::vector<uint16_t>(PCTEX_GetTexels(handles[3]), PCTEX_GetTexels(handles[3]) + 256), picture);

    // Back to the hardware renderer, now with a smaller device limit.
    PCTEX_ReleaseForModeChange();
    SoftRenderMode = 0;
    DXDeviceCaps.mMaxTextureWidth = DXDeviceCaps.mMaxTextureHeight = 1024;
    PCTEX_ModeChanged();
    EXPECT_EQ(PCTEX_CountUsed(), used);
    for (size_t i = 0; i < std::size(handles); ++i)
        EXPECT_EQ(CPCTexRig::ReadBack(handles[i]), before[i]) << i;
    EXPECT_TRUE(PCTEX_HasAlpha(handles[0]));
    EXPECT_FALSE(PCTEX_HasAlpha(handles[1]));  // the creator's flag 0 kept: no holes
    EXPECT_EQ(PCTEX_GetFlags(handles[4]) & 0x1FF, 0x08u);
    EXPECT_EQ(PCTextureSlots[handles[0]].mpImageRecord, pRecord);
    for (ClutPC* p = ClutList; p; p = p->mpNext)
        EXPECT_EQ(p->mReferences, p->mpColours.get() == pClut ? 3 : 0);
    PCTEX_ReleaseIconTexture(2);
}

TEST_F(PCTexCreateTest, AFourBitBitmapGivesItsPaletteSlotBack) {
    CFixHeap heap(256 * 1024);
    PackList = nullptr;
    PackedTextureList = nullptr;
    PackLineCounter = 0;
    Pack_Init();
    Palette_Init();
    {
        CPCTexRig rig;
        MakeClut(MixedColours(16));
        const int32_t s = Palette_Alloc16();
        ASSERT_GE(s, 0);
        EXPECT_EQ(PaletteSlots16[s], 0);
        std::vector<uint8_t> pixels(32);
        int32_t h = PCTEX_CreateTexture4(8, 8, pixels.data(), nullptr, "bitmap", 0, 0, 1);
        ASSERT_GE(h, 0);
        PCTEX_SetPaletteSlot(h, Palette_GetClut(Palette16PageX, Palette16PageY + s));
        // A release for a mode change keeps it; the full release gives it back.
        PCTEX_ReleaseForModeChange();
        EXPECT_EQ(PaletteSlots16[s], 0);
        PCTEX_ModeChanged();
        PCTEX_Release(h, 1);
        EXPECT_EQ(PaletteSlots16[s], 1);
    }
    PackList = nullptr;
    PackedTextureList = nullptr;
}
