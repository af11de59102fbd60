// PowerVR decoding: the layouts' worked examples, mip offsets, a round trip through the fixture encoder
// and the refusal of sizes and data the layouts cannot hold.
#include "D3d/pctex_pvr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "tests/fixtures/pvr_writer.h"
#include "tests/fixtures/trace_capture.h"

namespace {

// The decoders hand over a raw buffer that has to go back through std::free. The default deleter
// of a unique_ptr to an array calls delete[], which must not be mixed with malloc memory, so the
// Texels type names this one instead.
struct SFree {
    void operator()(uint16_t* p) const { std::free(p); }
};
using Texels = std::unique_ptr<uint16_t[], SFree>;

// Texel i of the data holds the value i (after `skip` filler bytes).
ByteVec Counting(size_t texels, size_t skip = 0) {
    // The filler makes a wrong start visible: a decoder that ignores the skipped levels reads
    // 0xEEEE where a small counting value is expected.
    ByteVec out(skip, 0xEE);
    for (size_t i = 0; i < texels; ++i)
        Fix_PutU16(out, uint16_t(i));
    return out;
}

// The generator is deterministic, so equal arguments give equal texels and a test can call it
// again instead of keeping a copy. Unsigned overflow wraps by definition, and the high half is
// taken because the low bits of such a generator repeat after short periods.
std::vector<uint16_t> Seeded(size_t count, uint32_t seed) {
    std::vector<uint16_t> out(count);
    for (auto& t : out) {
        seed = seed * 1103515245u + 12345u;
        t = uint16_t(seed >> 16);
    }
    return out;
}

// The sum includes the level asked for, so the result is where the next larger level starts. For 4
// x 4 at 2 bytes a texel it is (1 + 4 + 16) * 2 = 42, which is the skip an 8 x 8 mip-mapped
// texture needs. At a quarter byte a texel the same sum is 5.25 and is cut to 5. Sizes that are
// zero, non-square, not a power of two or above 1024 give -1, as do a negative or overflowing byte
// count.
TEST(PvrMipOffset, SumsTheLevelsDownToOneByOne) {
    struct SRow {
        int32_t w, h;
        float b;
        int32_t offset;
    } rows[] = {
        {1, 1, 2.0f, 2},   {2, 2, 2.0f, 10},  {4, 4, 2.0f, 42}, {8, 8, 2.0f, 170},
        {1, 1, 0.25f, 0},  {2, 2, 0.25f, 1},  {4, 4, 0.25f, 5}, {1024, 1024, 2.0f, 2796202},
        {8, 4, 2.0f, -1},  {0, 0, 2.0f, -1},  {6, 6, 2.0f, -1}, {2048, 2048, 2.0f, -1},
        {4, 4, -1.0f, -1}, {4, 4, 1e30f, -1},
    };
    for (const SRow& r : rows)
        EXPECT_EQ(Pvr_MipOffset(r.w, r.h, r.b), r.offset) << r.w << " x " << r.h;
}

// Row bits go to the even bit positions of the index and column bits to the odd ones. Row 1,
// column 2 gives 1 + 8 = 9. When the sides differ, the data is a run of squares of the shorter
// side: in 8 x 4 the second square begins at column 4 with texel 4 * 4 = 16.
TEST(PvrUntwiddle, FollowsTheWorkedExamples) {
    struct SRow {
        int32_t w, h;
        bool mips;
        size_t skip;  // bytes of the smaller levels
        int32_t row, col;
        uint16_t texel;
    } rows[] = {
        {4, 4, false, 0, 0, 0, 0},  {4, 4, false, 0, 0, 1, 2},  {4, 4, false, 0, 0, 2, 8}, {4, 4, false, 0, 0, 3, 10},
        {4, 4, false, 0, 1, 0, 1},  {4, 4, false, 0, 1, 1, 3},  {4, 4, false, 0, 1, 2, 9}, {4, 4, false, 0, 1, 3, 11},
        {8, 4, false, 0, 0, 4, 16}, {4, 8, false, 0, 4, 0, 16}, {8, 8, true, 42, 0, 1, 2}, {8, 8, true, 42, 1, 3, 11},
        {2, 2, true, 2, 1, 0, 1},   {1, 1, false, 0, 0, 0, 0},
    };
    for (const SRow& r : rows) {
        ByteVec data = Counting(size_t(r.w) * r.h, r.skip);
        Texels out(Pvr_Untwiddle(r.w, r.h, data, r.mips));
        ASSERT_TRUE(out) << r.w << " x " << r.h;
        EXPECT_EQ(out[r.row * r.w + r.col], r.texel) << r.w << " x " << r.h << " at " << r.row << ", " << r.col;
    }
}

TEST(PvrDecodeVQ, FillsEachBlockAsACOverBD) {
    // Entry 7 holds a, b, c, d; the mip-mapped 8 x 8 texture's index bytes start at 2048 + 5.
    for (bool mips : {false, true}) {
        ByteVec data(2048, 0);
        const uint16_t abcd[4] = {0x1111, 0x2222, 0x3333, 0x4444};
        // Each codebook entry is four 16-bit texels, 8 bytes, stored low byte first; entry 7
        // therefore starts at byte 56.
        for (int32_t i = 0; i < 4; ++i) {
            data[7 * 8 + 2 * i] = uint8_t(abcd[i]);
            data[7 * 8 + 2 * i + 1] = uint8_t(abcd[i] >> 8);
        }
        // The filler is 7 rather than 0 so that reading it would show: block (0, 0) would then be
        // painted from entry 7 and the check of out[0] would fail.
        if (mips) data.resize(2048 + 5, 7);  // the smaller levels, never read
        size_t first = data.size();
        data.resize(first + 16, 0);
        // Block row 1 gives bit 0 and block column 1 gives bit 1, hence 3. The block covers rows 2
        // to 3 and columns 2 to 3, and its entry runs down the left column first, then down the
        // right.
        data[first + 3] = 7;  // twiddled index 3 is block (1, 1)
        Texels out(Pvr_DecodeVQ(8, 8, data, mips));
        ASSERT_TRUE(out);
        EXPECT_EQ(out[2 * 8 + 2], 0x1111);
        EXPECT_EQ(out[2 * 8 + 3], 0x3333);
        EXPECT_EQ(out[3 * 8 + 2], 0x2222);
        EXPECT_EQ(out[3 * 8 + 3], 0x4444);
        EXPECT_EQ(out[0], 0);
        EXPECT_EQ(Pvr_VQSize(8, 8, mips), int64_t(first + 16));
    }
}

TEST(PvrRoundTrip, TheFixtureEncodersDecodeToTheSameRows) {
    struct SRow {
        int32_t w, h;
        bool vq, mips;
    } rows[] = {
        {1, 1, false, false},  {2, 1, false, false},    {16, 2, false, false}, {4, 32, false, false},
        {64, 64, false, true}, {1024, 8, false, false}, {2, 2, true, false},   {16, 4, true, false},
        {4, 16, true, false},  {32, 32, true, true},    {2, 2, true, true},
    };
    uint32_t seed = 7;
    for (const SRow& r : rows) {
        std::vector<uint16_t> picture;
        // The texel order inside a kind is the codebook's, down and then across. At x = 3, y = 2
        // the kind is (7 + 3) % 16 = 10 and the texel is kinds[40 + 0 + 2].
        if (r.vq) {
            // Few enough distinct blocks for one codebook: 2 x 2 blocks of 16 kinds.
            std::vector<uint16_t> kinds = Seeded(16 * 4, ++seed);
            picture.resize(size_t(r.w) * r.h);
            for (int32_t y = 0; y < r.h; ++y)
                for (int32_t x = 0; x < r.w; ++x)
                    picture[size_t(y) * r.w + x] = kinds[((y / 2 * 7 + x / 2 * 3) % 16) * 4 + (y % 2) + 2 * (x % 2)];
        } else {
            picture = Seeded(size_t(r.w) * r.h, ++seed);
        }
        ByteVec data = r.vq ? PvrFix_EncodeVQ(r.w, r.h, picture, r.mips) : PvrFix_Twiddle(r.w, r.h, picture, r.mips);
        EXPECT_EQ(int64_t(data.size()), r.vq ? Pvr_VQSize(r.w, r.h, r.mips) : Pvr_TwiddledSize(r.w, r.h, r.mips));
        Texels out(r.vq ? Pvr_DecodeVQ(r.w, r.h, data, r.mips) : Pvr_Untwiddle(r.w, r.h, data, r.mips));
        ASSERT_TRUE(out) << r.w << " x " << r.h;
        // With mips the data also holds the smaller levels, but the decoders return the full-size
        // level alone, so the comparison covers w * h texels.
        EXPECT_EQ(std::vector<uint16_t>(out.get(), out.get() + picture.size()), picture) << r.w << " x " << r.h;
    }
}

TEST(PvrRoundTrip, TheFileWriterLaysOutTheHeader) {
    ByteVec texels = PvrFix_Twiddle(4, 2, Seeded(8, 3));
    ByteVec file = PvrFix_File(PVRFIX_ARGB4444, PVRFIX_TWIDDLED, 4, 2, texels);
    // This has to be an ASSERT, since the checks below index into the 32 header bytes.
    ASSERT_EQ(file.size(), 32 + texels.size());
    EXPECT_EQ(std::string(file.begin() + 16, file.begin() + 20), "PVRT");
    EXPECT_EQ(file[24], PVRFIX_ARGB4444);
    EXPECT_EQ(file[25], PVRFIX_TWIDDLED);
    // The shift binds tighter than the or, so this joins a low and a high byte into one 16-bit
    // width.
    EXPECT_EQ(file[28] | file[29] << 8, 4);
    EXPECT_EQ(file[30] | file[31] << 8, 2);
    Texels out(Pvr_Untwiddle(4, 2, std::span(file).subspan(32), false));
    ASSERT_TRUE(out);
    EXPECT_EQ(std::vector<uint16_t>(out.get(), out.get() + 8), Seeded(8, 3));
}

TEST(PvrRefusal, SizesAndShortDataAreRefusedWithATrace) {
    struct SRow {
        const char* what;
        bool vq, mips;
        int32_t w, h;
        int64_t shortBy;  // bytes missing from the data the size needs (the data is 4 KB when the size is bad)
        const char* trace;
    } rows[] = {
        {"not a power of two", false, false, 6, 4, 0, "bad texture size 6 x 4"},
        {"zero", false, false, 0, 4, 0, "bad texture size 0 x 4"},
        {"negative", true, false, -8, 8, 0, "bad texture size -8 x 8"},
        {"past the twiddle table", false, false, 2048, 2, 0, "bad texture size 2048 x 2"},
        {"a tall one past the table", false, false, 1, 4096, 0, "bad texture size 1 x 4096"},
        {"a VQ texture narrower than a block", true, false, 1, 8, 0, "bad texture size 1 x 8"},
        {"non-square mips", false, true, 8, 4, 0, "mip-mapped texture 8 x 4 is not square"},
        {"non-square VQ mips", true, true, 4, 16, 0, "mip-mapped texture 4 x 16 is not square"},
        {"a 1 x 1 mip chain", false, true, 1, 1, 0, "no mip chain fits a 1 x 1 texture"},
        {"one byte short", false, false, 8, 8, 1, "needs 128 bytes, 127 present"},
        {"short mips", false, true, 8, 8, 2, "needs 170 bytes, 168 present"},
        {"a short codebook", true, false, 4, 4, 2048, "needs 2052 bytes, 4 present"},
        {"short VQ indices", true, true, 8, 8, 1, "needs 2069 bytes, 2068 present"},
    };
    for (const SRow& r : rows) {
        CTraceCapture capture;
        int64_t needed = r.vq ? Pvr_VQSize(r.w, r.h, r.mips) : Pvr_TwiddledSize(r.w, r.h, r.mips);
        // A bad size has no positive byte count, so 4096 bytes are supplied and the refusal can't
        // be put down to missing data. For a good size the data is cut by shortBy: the 4 x 4 VQ
        // texture needs 2048 + 4 bytes and gets 4.
        ByteVec data(needed > 0 ? size_t(needed - r.shortBy) : 4096, 0);
        Texels out(r.vq ? Pvr_DecodeVQ(r.w, r.h, data, r.mips) : Pvr_Untwiddle(r.w, r.h, data, r.mips));
        EXPECT_FALSE(out) << r.what;
        EXPECT_TRUE(capture.Saw(r.trace)) << r.what;
        // The trace must also name the decoder that refused, so a message from elsewhere with the
        // same wording is not enough.
        EXPECT_TRUE(capture.Saw(r.vq ? "Pvr_DecodeVQ" : "Pvr_Untwiddle")) << r.what;
    }
}

}  // namespace
