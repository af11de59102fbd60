// PC texture slots: formats and limits from the device, uploads read back from the reference device,
// conversions, the half-alpha budget, tiles, colour tables and release.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "D3d/dxinit.h"
#include "D3d/pctex.h"
#include "core/util/stublog.h"
#include "tests/fixtures/pctex_rig.h"
#include "tests/fixtures/pvr_writer.h"
#include "tests/fixtures/trace_capture.h"

namespace {
// Everything but the format list and the size limit stays at the default driver's values. One
// number sets both width and height, so the profiles made here have square limits.
SPlatDriverProfile WithFormats(std::vector<SPlatPixelFormat> formats, uint32_t maxSize = 2048) {
    SPlatDriverProfile p = Plat_DefaultDriverProfile();
    p.mTextureFormats = std::move(formats);
    p.mMaxTextureWidth = p.mMaxTextureHeight = maxSize;
    return p;
}

// GoogleTest builds a new fixture object for each test, so traces don't carry over between tests.
// They do carry over between the rows of a loop unless the test clears them.
class PCTexTest : public ::testing::Test {
protected:
    CTraceCapture mCapture;
};
}  // namespace

TEST_F(PCTexTest, InitTakesLimitsAndFormatsFromTheDevice) {
    struct SRow {
        bool mSoftware;
        std::vector<SPlatPixelFormat> mFormats;
        int32_t mDefault;
        // The bits follow the order of the TextureFormats entries: 1555 is bit 0, 4444 bit 1, 565
        // bit 2 and 8888 bit 3. A device with 4444 and 565 therefore expects 0x6.
        uint32_t mAvailable;  // bit i: entry i
        const char* mTrace;   // null: no trace
    };
    const SRow rows[] = {
        {false,
         {Plat_FormatARGB1555(), Plat_FormatARGB4444(), Plat_FormatRGB565(), Plat_FormatARGB8888()},
         PCTEXFMT_ARGB1555,
         0xF,
         nullptr},
        {false, {Plat_FormatARGB4444(), Plat_FormatRGB565()}, PCTEXFMT_ARGB4444, 0x6, nullptr},
        {false, {Plat_FormatRGB565()}, PCTEXFMT_RGB565, 0x4, "  Using alternate format: ARGB 0,5,6,5\r\n"},
        {true, {Plat_FormatRGB565()}, PCTEXFMT_ARGB1555, 0x1, nullptr},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.mDefault);
        // The rig initialises the texture code as it is built, so the capture is emptied before
        // that; clearing it afterwards would lose the very traces checked below.
        mCapture.Clear();
        CPCTexRig rig(row.mSoftware, WithFormats(row.mFormats, 512));
        EXPECT_EQ(DefaultTextureFormat, row.mDefault);
        for (int32_t i = 0; i < PCTEX_FORMATS; ++i)
            EXPECT_EQ((TextureFormats[i].mFlags & PCTEXFMT_AVAILABLE) != 0, ((row.mAvailable >> i) & 1) != 0) << i;
        // The software flag on the 1555 entry doesn't depend on the device: it is expected even in
        // rows where that entry is not available.
        EXPECT_EQ(TextureFormats[PCTEXFMT_ARGB1555].mFlags & PCTEXFMT_SOFTWARE, uint32_t(PCTEXFMT_SOFTWARE));
        // The profile offers 512, but the software path keeps to 256 whatever the device reports.
        EXPECT_EQ(MaxTextureWidth, row.mSoftware ? 256 : 512);
        EXPECT_EQ(MaxTextureHeight, row.mSoftware ? 256 : 512);
        // An entry the device didn't match keeps an empty alpha mask, so code that reads the mask
        // has to check the available flag first.
        EXPECT_EQ(TextureFormats[PCTEXFMT_ARGB1555].mFormat.mAlphaMask, (row.mAvailable & 1) ? 0x8000u : 0u);
        if (row.mTrace) {
            EXPECT_TRUE(mCapture.Saw("D3DTEX: Did not find acceptable 16-bit Alpha format"));
            EXPECT_TRUE(mCapture.Saw(row.mTrace));
        } else {
            EXPECT_FALSE(mCapture.Saw("D3DTEX"));
        }
    }
}

TEST_F(PCTexTest, UploadsAreStoredInTheDeviceFormatsAndReadBack) {
    struct SRow {
        std::vector<SPlatPixelFormat> mFormats;
        // The low byte picks the texel format: 0 is 1555, 1 is 565, 2 is 4444 and 7 is 32-bit
        // 8888. The high byte picks the layout, and 9 is plain rows.
        uint32_t mFormatWord;
        uint32_t mTexel;  // 16 or 32 bits by the format word
        int32_t mStored;
        uint16_t mRead;
        uint32_t mAlpha;
    };
    // Narrowing keeps the top bits and widening shifts them up. 0xF0F0 in 4444 has alpha 15 and
    // green 15: alpha becomes the single bit 0x8000 and green becomes 30, or 0x03C0, together
    // 0x83C0. The alpha column follows the source format and not the texels, so 0x00F0 still
    // counts as having alpha although each of its texels is clear.
    const SRow rows[] = {
        {{Plat_FormatARGB1555()}, 0x0900, 0xFC1F, PCTEXFMT_ARGB1555, 0xFC1F, 1},  // copied
        {{Plat_FormatARGB1555(), Plat_FormatARGB4444()}, 0x0902, 0x8F0F, PCTEXFMT_ARGB4444, 0x8F0F, 1},
        {{Plat_FormatARGB1555()}, 0x0902, 0xF0F0, PCTEXFMT_ARGB1555, 0x83C0, 1},  // 4444 -> 1555
        {{Plat_FormatARGB1555()}, 0x0902, 0x00F0, PCTEXFMT_ARGB1555, 0x03C0, 1},  // no alpha at all
        {{Plat_FormatARGB1555()}, 0x0901, 0xF800, PCTEXFMT_ARGB1555, 0x7C00, 0},  // 565 -> 1555, alpha 0
        {{Plat_FormatARGB1555(), Plat_FormatARGB8888()}, 0x0907, 0xFF00FF00u, PCTEXFMT_ARGB1555, 0x83E0, 1},
        {{Plat_FormatARGB4444()}, 0x0907, 0x80FF0080u, PCTEXFMT_ARGB4444, 0x8F08, 1},  // 32 bits -> default
        {{Plat_FormatRGB565()}, 0x0901, 0x07E0, PCTEXFMT_RGB565, 0x07E0, 0},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.mRead);
        CPCTexRig rig(false, WithFormats(row.mFormats));
        const bool wide = (row.mFormatWord & 0xFF) == 7;
        std::vector<uint32_t> data(64 * 32, row.mTexel);
        std::vector<uint16_t> narrow(64 * 32, uint16_t(row.mTexel));
        // Upload takes an untyped pointer and works out the texel width from the format word, so
        // the buffer chosen here must agree with that word. A narrow buffer passed with format 7
        // would be read past its end.
        const void* pData = wide ? static_cast<const void*>(data.data()) : narrow.data();
        ASSERT_EQ(PCTEX_Upload(8, 64, 32, row.mFormatWord, pData, 0x08, "wall", 0x1234), 1);
        EXPECT_EQ(PCTextureSlots[8].mFormatIndex, row.mStored);
        EXPECT_EQ(PCTEX_HasAlpha(8), row.mAlpha != 0);
        EXPECT_EQ(PCTEX_GetFlags(8), 0x08u);
        EXPECT_STREQ(PCTextureSlots[8].mName, "wall");
        ASSERT_NE(PCTEX_GetSurface(8), nullptr);
        // The surface must carry the format of the table entry the slot names, since later code
        // interprets its texels through that index.
        EXPECT_EQ(PCTEX_GetSurface(8)->Format(), TextureFormats[row.mStored].mFormat);
        std::vector<uint16_t> read = CPCTexRig::ReadBack(8);
        ASSERT_EQ(read.size(), 64u * 32u);
        for (uint16_t t : read)
            ASSERT_EQ(t, row.mRead);
    }
}

TEST_F(PCTexTest, SizesScalesAndTheUploadNumber) {
    CPCTexRig rig;
    // The upload counter is global and keeps running across uploads, so the test compares with its
    // value beforehand instead of with a fixed number.
    int32_t before = TextureUploadCount;
    ASSERT_EQ(CPCTexRig::Upload(8, 64, 32, 0), 1);
    float w = 0, h = 0;
    PCTEX_GetSize(8, &w, &h);
    // The size getter returns the reciprocals of the sides, 1/64 and 1/32, which are exact in a
    // float and can be compared with ==.
    EXPECT_EQ(w, 0.015625f);
    EXPECT_EQ(h, 0.03125f);
    int32_t pw = 0, ph = 0;
    PCTEX_GetPaddedSize(8, &pw, &ph);
    EXPECT_EQ(pw, 64);
    EXPECT_EQ(ph, 32);
    PCTEX_GetSourceSize(8, &pw, &ph);
    EXPECT_EQ(pw, 64);
    EXPECT_EQ(ph, 32);
    EXPECT_EQ(PCTEX_GetUScale(8), 1.0f);
    EXPECT_EQ(PCTEX_GetVScale(8), 1.0f);
    EXPECT_EQ(PCTextureSlots[8].mUploadNumber, before + 1);
    // A name is cut to 31 characters.
    ASSERT_EQ(
        PCTEX_Upload(9, 8, 8, 0x0900, std::vector<uint16_t>(64).data(), 0, "a_texture_name_longer_than_thirty_one", 0),
        1);
    // The cut leaves room for the terminator, so strlen on the stored name stays within its array.
    EXPECT_EQ(std::strlen(PCTextureSlots[9].mName), 31u);
    // Checked before the odd size is uploaded, so the trace found afterwards can only come from
    // the 24 x 16 texture. That size is reported but not refused: the upload still returns 1.
    EXPECT_FALSE(mCapture.Saw("texture size must be powers of 2"));
    ASSERT_EQ(CPCTexRig::Upload(10, 24, 16, 0), 1);
    EXPECT_TRUE(mCapture.Saw("texture size must be powers of 2"));
}

TEST_F(PCTexTest, HalfAlphaBudgetIsAFifthOfTheTexels) {
    struct SRow {
        int32_t mSemi;        // texels with an alpha nibble of 1..14, out of 256
        uint16_t mSemiTexel;  // their value
        bool mHalf;
    };
    // A fifth of 256 texels is 51.2, so 51 half-transparent texels stay within the budget and 52
    // exceed it. The alpha nibbles 1 and 14 are the ends of the range that counts; 15 is opaque
    // and doesn't count, however many texels have it.
    const SRow rows[] = {{51, 0x8FFF, false}, {52, 0x8FFF, true},  {52, 0xF000, false},
                         {200, 0x1000, true}, {200, 0xE000, true}, {0, 0, false}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.mSemi);
        CPCTexRig rig(false, WithFormats({Plat_FormatARGB1555()}));
        // The remaining texels are fully opaque, so only those overwritten below can count towards
        // the budget.
        std::vector<uint16_t> texels(256, 0xFFFF);
        for (int32_t i = 0; i < row.mSemi; ++i)
            texels[size_t(i)] = row.mSemiTexel;
        ASSERT_EQ(PCTEX_Upload(8, 16, 16, 0x0902, texels.data(), 0x01, nullptr, 0), 1);
        EXPECT_EQ((PCTEX_GetFlags(8) & PCTEX_HALFALPHA) != 0, row.mHalf);
        // Alpha is all or nothing: any alpha bit gives the full 1555 alpha.
        std::vector<uint16_t> read = CPCTexRig::ReadBack(8);
        ASSERT_FALSE(read.empty());
        // Texel 0 is among the overwritten ones whenever there are any; otherwise it is still the
        // opaque 0xFFFF and must read back with its alpha bit set.
        EXPECT_EQ(read[0] & 0x8000, row.mSemi ? (row.mSemiTexel & 0xF000 ? 0x8000 : 0) : 0x8000);
    }
    // A device storing 4444 keeps the alpha as it is and counts nothing.
    CPCTexRig rig(false, WithFormats({Plat_FormatARGB4444()}));
    // Every texel is half transparent here, far above a fifth, so a missing flag shows that the
    // count belongs to the conversion to one-bit alpha.
    std::vector<uint16_t> texels(256, 0x8FFF);
    ASSERT_EQ(PCTEX_Upload(8, 16, 16, 0x0902, texels.data(), 0, nullptr, 0), 1);
    EXPECT_EQ(PCTEX_GetFlags(8) & PCTEX_HALFALPHA, 0u);
    EXPECT_EQ(CPCTexRig::ReadBack(8)[0], 0x8FFF);
}

TEST_F(PCTexTest, AWideTextureOnASmallDeviceBecomesTwoTiles) {
    for (bool software : {false, true}) {
        SCOPED_TRACE(software);
        CPCTexRig rig(software, WithFormats({Plat_FormatARGB1555()}, 256));
        std::vector<uint16_t> texels(512 * 256);
        // Each texel records its row in the low 8 bits and its half in the red bits, which don't
        // overlap. A tile that read the wrong half, or stepped 256 texels a row instead of 512,
        // would give a different value.
        for (int32_t y = 0; y < 256; ++y)
            for (int32_t x = 0; x < 512; ++x)
                texels[size_t(y * 512 + x)] = uint16_t(0x8000 | (x < 256 ? y : 0x7C00 | y));
        ASSERT_EQ(PCTEX_Upload(8, 512, 256, 0x0900, texels.data(), 0x08, "sky", 0), 1);
        // The split texture itself holds no picture: both getters give null for it, and a caller
        // has to go through its tiles.
        EXPECT_EQ(PCTEX_GetSurface(8), nullptr);
        EXPECT_EQ(PCTEX_GetTexels(8), nullptr);
        // The caller's 0x08 is kept and 0x200 is added on the parent of the tiles.
        EXPECT_EQ(PCTEX_GetFlags(8), 0x208u);
        ASSERT_EQ(PCTEX_GetTileCount(8), 2);
        EXPECT_EQ(PCTEX_GetTile(8, 0), 9);
        EXPECT_EQ(PCTEX_GetTile(8, 1), 10);
        EXPECT_EQ(PCTEX_GetTile(8, 2), -1);
        // The parent takes a slot of its own besides its two tiles.
        EXPECT_EQ(PCTEX_CountUsed(), 3);
        for (int32_t i = 0; i < 2; ++i) {
            int32_t tile = PCTEX_GetTile(8, i);
            EXPECT_EQ(PCTEX_GetFlags(tile), 0x2008u | 0x06u | (software ? PCTEX_SOFTWARE : 0u));
            EXPECT_EQ(PCTextureSlots[tile].mSourceKind, PCTEXSRC_TEXELS);
            std::vector<uint16_t> read;
            // A software tile keeps its texels in memory and is read through its pointer; a device
            // tile has to be read back from its surface.
            if (software) {
                read.assign(PCTEX_GetTexels(tile), PCTEX_GetTexels(tile) + 256 * 256);
            } else {
                read = CPCTexRig::ReadBack(tile);
            }
            // The size is asserted before the loops index up to 255 * 256 + 255. For tile 1 at row
            // 17, column 0 the source index is 17 * 512 + 256 = 8960, whose value is 0xFC11.
            ASSERT_EQ(read.size(), 256u * 256u);
            // Each tile reads rows of 512 texels from its own half.
            for (int32_t y : {0, 17, 255})
                for (int32_t x : {0, 255})
                    EXPECT_EQ(read[size_t(y * 256 + x)], texels[size_t(y * 512 + x + i * 256)]);
        }
        // Releasing the texture releases its tiles.
        PCTEX_Release(8, 1);
        // Only the parent was named in the release, so a count of 0 shows that its tiles' slots
        // were returned as well.
        EXPECT_EQ(PCTEX_CountUsed(), 0);
        EXPECT_FALSE(PCTEX_IsValid(9));
    }
}

TEST_F(PCTexTest, ASplitUploadWithAFailedTileFailsAndKeepsNothing) {
    SPlatDriverProfile p = WithFormats({Plat_FormatARGB1555()}, 256);
    // Texture creation is made to run out of video memory during the first upload only, so the
    // same rig can show that a second attempt succeeds.
    p.mFailures.push_back({"CreateTexture", PLATERR_OUTOFVIDEOMEMORY, 2, 1});
    CPCTexRig rig(false, p);
    std::vector<uint16_t> texels(512 * 256);
    PCTextureSlots[8].mpSourceData = texels.data();  // as a restore would find it
    PCTextureSlots[8].mSourceKind = PCTEXSRC_TEXELS;
    EXPECT_EQ(PCTEX_Upload(8, 512, 256, 0x0900, texels.data(), 0, "sky", 0), 0);
    // Neither the parent nor a tile made before the failure may stay behind, or each failed
    // attempt would use up handles.
    EXPECT_EQ(PCTEX_CountUsed(), 0);
    // The restore source outlives the failure, because a later restore needs it to try again,
    // while the flags go back to 0.
    EXPECT_EQ(PCTextureSlots[8].mSourceKind, PCTEXSRC_TEXELS);
    EXPECT_EQ(PCTEX_GetFlags(8), 0u);
    EXPECT_TRUE(mCapture.Saw("D3d\\PCTex"));
    // The next upload works and takes the lowest slots again.
    EXPECT_EQ(PCTEX_Upload(8, 512, 256, 0x0900, texels.data(), 0, "sky", 0), 1);
    EXPECT_EQ(PCTEX_GetTile(8, 0), 9);
}

TEST_F(PCTexTest, TilesNeverTakeASlotWaitingForItsRestore) {
    CPCTexRig rig(true);
    ASSERT_EQ(CPCTexRig::Upload(9, 16, 16, 0), 1);
    // Releasing without full and then setting the flag by hand gives the state of a slot whose
    // texture is gone but whose handle is still promised to a restore.
    PCTEX_ReleaseSlot(9, 0);
    PCTextureSlots[9].mFlags |= PCTEX_AWAITRESTORE;
    EXPECT_EQ(PCTEX_FindFreeSlot(), 8);
    // A software device is limited to 256, so this width splits. The texture takes slot 8, and its
    // tiles must step over the waiting slot 9 to 10 and 11.
    ASSERT_EQ(CPCTexRig::Upload(8, 512, 256, 0), 1);
    EXPECT_EQ(PCTEX_GetTile(8, 0), 10);
    EXPECT_EQ(PCTEX_GetTile(8, 1), 11);
    // The restore itself uploads into the waiting slot.
    ASSERT_EQ(CPCTexRig::Upload(9, 16, 16, 0), 1);
    // The upload clears the waiting mark. Left set, it would make the slot look reserved after its
    // texture had arrived.
    EXPECT_EQ(PCTEX_GetFlags(9) & PCTEX_AWAITRESTORE, 0u);
    EXPECT_EQ(PCTEX_FindFreeSlot(), 12);
}

TEST_F(PCTexTest, OutOfHandles) {
    CPCTexRig rig(true);
    // Small textures fill every free slot but the last. The wide one then needs that slot for
    // itself and finds none for its tiles.
    for (int32_t h = PCTEX_FIRST_FREE; h < PCTEX_SLOTS - 1; ++h)
        ASSERT_EQ(CPCTexRig::Upload(h, 1, 1, 0), 1);
    // One slot left: a texture of two tiles does not fit.
    EXPECT_EQ(CPCTexRig::Upload(PCTEX_SLOTS - 1, 512, 256, 0), 0);
    EXPECT_TRUE(mCapture.Saw("out of texture handles."));
    // The refused texture gives its own slot back, so the last handle is free again and the count
    // covers only the small textures.
    EXPECT_EQ(PCTEX_FindFreeSlot(), PCTEX_SLOTS - 1);
    EXPECT_EQ(PCTEX_CountUsed(), PCTEX_SLOTS - 1 - PCTEX_FIRST_FREE);
}

TEST_F(PCTexTest, ValidHandles) {
    CPCTexRig rig;
    ASSERT_EQ(CPCTexRig::Upload(8, 16, 16, 0), 1);
    // 1032 equals 8 modulo 1024, and so does -1016 below. Slot 8 is in use, so a handle that was
    // masked instead of range-checked would wrongly be accepted.
    for (int32_t handle : {-1, -1024, 0, 9, 1023, 1024, 1032})
        EXPECT_FALSE(PCTEX_IsValid(handle)) << handle;
    EXPECT_TRUE(PCTEX_IsValid(8));
    EXPECT_EQ(PCTEX_GetFlags(-8), 0u);
    EXPECT_EQ(PCTEX_GetSurface(-1016), nullptr);
    // A texture that wasn't split has no tiles, so even index 0 gives -1.
    EXPECT_EQ(PCTEX_GetTile(8, 0), -1);
}

TEST_F(PCTexTest, AnUploadOverASlotInUseReleasesTheOldTexture) {
    CPCTexRig rig;
    uint16_t* pColours = CreateClut(16);
    ASSERT_NE(pColours, nullptr);
    ASSERT_EQ(CPCTexRig::Upload(8, 512, 256, 0), 1);  // on this device: no tiles
    // The colour table is attached by hand, so its reference count has to be set to match; the
    // release that follows takes that one reference away.
    PCTextureSlots[8].mpClut = pColours;
    ClutList->mReferences = 1;
    PCTEX_SetImageRecord(8, new SImageRecord);
    // Lowering the global limit after the first upload makes the same size split the second time,
    // so one rig covers both ways of storing it.
    MaxTextureWidth = 256;
    ASSERT_EQ(CPCTexRig::Upload(8, 512, 256, 0x01), 1);  // now split
    EXPECT_TRUE(mCapture.Saw("texture slot already used"));
    // An upload over a used slot is a full release first: the table's last reference goes and the
    // table with it, and the image record is dropped too.
    EXPECT_EQ(ClutCount, 0);
    EXPECT_EQ(PCTextureSlots[8].mpImageRecord, nullptr);
    EXPECT_EQ(PCTEX_CountUsed(), 3);
    ASSERT_EQ(CPCTexRig::Upload(8, 16, 16, 0), 1);  // its tiles go with it
    EXPECT_EQ(PCTEX_CountUsed(), 1);
    EXPECT_NE(PCTEX_GetSurface(8), nullptr);
}

TEST_F(PCTexTest, RefusedUploadsLeaveTheSlotFree) {
    CPCTexRig rig;
    Stub_StartRecording();
    std::vector<uint16_t> texels(64);
    // The first two words name layouts that can't be uploaded; the last two have a usable layout
    // but the texel formats 3 and 5, which are refused as well. The data is valid in each case, so
    // only the word can be the cause.
    for (uint32_t word : {0x1000u, 0x1F00u, 0x0103u, 0x0901u | 0x0004u})
        EXPECT_EQ(PCTEX_Upload(8, 8, 8, word, texels.data(), 0, nullptr, 0), 0) << word;
    EXPECT_EQ(PCTEX_Upload(8, 0, 8, 0x0900, texels.data(), 0, nullptr, 0), 0);
    EXPECT_EQ(PCTEX_Upload(8, 8, 8, 0x0900, nullptr, 0, nullptr, 0), 0);
    EXPECT_EQ(PCTEX_Upload(-1, 8, 8, 0x0900, texels.data(), 0, nullptr, 0), 0);
    EXPECT_EQ(PCTEX_CountUsed(), 0);
    EXPECT_EQ(PCTEX_GetFlags(8), 0u);
    Stub_StopRecording();
}

// PowerVR layouts are decoded into plain rows on the way up: the texels read back are the rows given.
TEST_F(PCTexTest, TwiddledAndVectorQuantisedLayoutsUploadAsRows) {
    CPCTexRig rig;
    std::vector<uint16_t> rows(16 * 16);
    // The products run up to 255 * 37 = 9435, below the modulus, so all 256 texels differ and any
    // swapped pair shows. The top bit keeps each texel opaque in 1555.
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = uint16_t(0x8000 | (i * 37 % 0x7FFF));
    struct SRow {
        uint32_t mWord;
        ByteVec mData;
    };
    // Every 2 x 2 block of the VQ picture is one of a few, so its codebook holds it exactly.
    std::vector<uint16_t> blocks(16 * 16);
    // A block's content depends on its position only through (x / 2 + y / 2) % 5, so there are at
    // most five kinds, well within a codebook of 256 entries.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            blocks[size_t(y * 16 + x)] = uint16_t(0x8000 | ((x / 2 + y / 2) % 5) * 0x1111 | (x & 1) | (y & 1) << 5);
    const SRow cases[] = {
        {0x0100, PvrFix_Twiddle(16, 16, rows)},
        {0x0200, PvrFix_Twiddle(16, 16, rows, true)},
        {0x0300, PvrFix_EncodeVQ(16, 16, blocks)},
        {0x0400, PvrFix_EncodeVQ(16, 16, blocks, true)},
    };
    for (const SRow& row : cases) {
        SCOPED_TRACE(row.mWord);
        // Upload is given no data size, so the buffer must hold the whole layout that the word and
        // the sides call for, smaller levels and codebook included.
        ASSERT_EQ(PCTEX_Upload(8, 16, 16, row.mWord, row.mData.data(), 0, nullptr, 0), 1);
        EXPECT_EQ(CPCTexRig::ReadBack(8), row.mWord >= 0x0300 ? blocks : rows);
        PCTEX_Release(8, 1);
    }
}

TEST_F(PCTexTest, ReleasesAndColourTables) {
    CPCTexRig rig(true);
    // An odd colour count is traced but the table is still made, which is why the count below is 2
    // and not 1.
    EXPECT_NE(CreateClut(7), nullptr);  // reported only
    EXPECT_TRUE(mCapture.Saw("Weird color count in CreateClut: 7"));
    uint16_t* pColours = CreateClut(256);
    ASSERT_NE(pColours, nullptr);
    EXPECT_EQ(ClutCount, 2);
    // New tables go to the front of the list, so the head is the one just created. The line
    // setting mReferences through ClutList relies on that.
    EXPECT_EQ(ClutList->mCount, 256);
    // A release without full keeps the restore source and the clut even at zero references.
    ASSERT_EQ(CPCTexRig::Upload(8, 16, 16, 0x800 | 0x20), 1);
    PCTextureSlots[8].mpClut = pColours;
    PCTextureSlots[8].mSourceKind = PCTEXSRC_CLUT256;
    ClutList->mReferences = 1;
    PCTEX_ReleaseSlot(8, 0);
    EXPECT_FALSE(PCTEX_IsValid(8));
    // The flags survive a release without full, because a restore uploads again with them. The
    // handle is invalid in the meantime although the slot still holds this data.
    EXPECT_EQ(PCTextureSlots[8].mFlags, 0x820u);
    EXPECT_EQ(PCTextureSlots[8].mSourceKind, PCTEXSRC_CLUT256);
    EXPECT_EQ(ClutCount, 2);
    EXPECT_EQ(ClutList->mReferences, 0);
    PCTEX_ReleaseSlot(8, 1);
    EXPECT_EQ(PCTextureSlots[8].mSourceKind, PCTEXSRC_NONE);
    EXPECT_EQ(PCTextureSlots[8].mpClut, nullptr);
    // The icon slots are released by their own operation.
    ASSERT_EQ(CPCTexRig::Upload(5, 16, 16, 0), 1);
    PCTEX_Release(5, 1);
    EXPECT_TRUE(PCTEX_IsValid(5));
    // The count leaves out the slots below the first free one, so the texture still in slot 5
    // doesn't show in it.
    EXPECT_EQ(PCTEX_CountUsed(), 0);
    PCTEX_ReleaseSlot(5, 1);
    // Release all: every slot from 8 and every clut.
    ASSERT_EQ(CPCTexRig::Upload(8, 16, 16, 0), 1);
    ASSERT_EQ(CPCTexRig::Upload(30, 16, 16, 0), 1);
    // The 7-colour table was never attached to a slot, so it tests that tables go even when no
    // texture leads to them. With no references left, neither warning may appear.
    PCTEX_ReleaseAll();
    EXPECT_EQ(PCTEX_CountUsed(), 0);
    EXPECT_EQ(ClutCount, 0);
    EXPECT_EQ(ClutList, nullptr);
    EXPECT_FALSE(mCapture.Saw("Releasing a clut with pending references!"));
    EXPECT_FALSE(mCapture.Saw("Uh oh, clut count is off!"));
}
