// The member forms: run-length streams byte for byte, the library forms, fall-back to storing and
// damaged streams.
#include "core/archive/pkrcomp.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <climits>
#include <memory>

#include "tests/fixtures/pkr_writer.h"
#include "tests/fixtures/trace_capture.h"

namespace {

// Drives the member codecs directly and through the record calls, which set a record's method and
// stored size. Tables pair a stream or an input with its exact result, and a loop runs the codec
// over each row and compares bytes. Buffers the codecs hand back are heap arrays that the test
// must release, mostly through a helper that copies and frees them before the comparison. For zlib
// streams and the CRC the reference is zlib itself, run on the same bytes.
ByteVec Repeat(size_t n, uint8_t v) { return ByteVec(n, v); }

// Data no method shrinks: a fixed-seed byte sequence without runs.
ByteVec Noise(size_t n) {
    ByteVec out(n);
    uint32_t x = 12345;
    for (auto& b : out) {
        x = x * 1103515245u + 12345u;
        // The product wraps modulo 2^32, and the byte is taken from bits 16 to 23 because the low
        // bits of such a generator repeat after very few steps, which a compressor could exploit.
        b = uint8_t(x >> 16);
    }
    return out;
}

// Takes over p, which must come from new[] and hold at least n bytes: the bytes are copied out
// first, then p is released and must not be used again.
ByteVec Take(uint8_t* p, size_t n) {
    ByteVec out(p, p + n);
    delete[] p;
    return out;
}

// The stream is both the expected output of the encoder and the input of the decoder. Any method
// other than RLE8 is run as RLE16.
struct SRunCase {
    const char* what;
    int32_t method;
    ByteVec input;
    ByteVec stream;
};

TEST(PkrComp, RunLengthStreamsAreByteExactAndRoundTrip) {
    // RLE8 writes pairs of count and value, so a run splits at 255: 300 = 255 + 45 gives FF 41 2D
    // 41. RLE16 writes a 16-bit count, low byte first, then the value: 300 = 0x012C gives 2C 01
    // 41, and 65536 splits into 65535 + 1.
    const SRunCase cases[] = {
        {"300 x 41 RLE8", PKR_COMP_RLE8, Repeat(300, 0x41), {0xFF, 0x41, 0x2D, 0x41}},
        {"300 x 41 RLE16", PKR_COMP_RLE16, Repeat(300, 0x41), {0x2C, 0x01, 0x41}},
        {"256 equal RLE8", PKR_COMP_RLE8, Repeat(256, 7), {0xFF, 7, 0x01, 7}},
        {"255 equal RLE8", PKR_COMP_RLE8, Repeat(255, 7), {0xFF, 7}},
        {"01 02 03 RLE8", PKR_COMP_RLE8, {1, 2, 3}, {1, 1, 1, 2, 1, 3}},
        {"one byte RLE16", PKR_COMP_RLE16, {9}, {1, 0, 9}},
        {"65536 equal RLE16", PKR_COMP_RLE16, Repeat(65536, 0), {0xFF, 0xFF, 0, 0x01, 0x00, 0}},
        {"runs RLE8", PKR_COMP_RLE8, {5, 5, 6, 6, 6, 5}, {2, 5, 3, 6, 1, 5}},
    };
    for (const SRunCase& c : cases) {
        SCOPED_TRACE(c.what);
        uint32_t storedSize = 0;
        const uint32_t n = uint32_t(c.input.size());
        uint8_t* p = c.method == PKR_COMP_RLE8 ? compressRLE8(c.input.data(), n, &storedSize)
                                               : compressRLE16(c.input.data(), n, &storedSize);
        // Must stop the test here, since Take would read through a null pointer.
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(Take(p, storedSize), c.stream);
        // Decodes the table's stream, not the encoder's output, so an error shared by encoder and
        // decoder cannot cancel itself out.
        uint8_t* q = c.method == PKR_COMP_RLE8 ? decompressRLE8(c.stream.data(), uint32_t(c.stream.size()), n)
                                               : decompressRLE16(c.stream.data(), uint32_t(c.stream.size()), n);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(Take(q, n), c.input);
    }
}

// With ok false the decoder must return null, and expected is then not looked at.
struct SDecodeCase {
    const char* what;
    int32_t method;
    ByteVec stream;
    uint32_t uncompressedSize;
    bool ok;
    ByteVec expected;
};

TEST(PkrComp, RunLengthDecodersCutAndRefuseDamagedStreams) {
    // Surplus output is cut: 10 ones and 10 twos at size 12 leave two twos. An incomplete last
    // unit refuses the whole stream, even when the units before it already fill the output, as in
    // 2 1 2 at size 2. A size of 0 still has to give a non-null buffer, because null means
    // failure.
    const SDecodeCase cases[] = {
        {"RLE8 cut at the size", PKR_COMP_RLE8, {10, 1, 10, 2}, 12, true, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2}},
        {"RLE16 cut at the size", PKR_COMP_RLE16, {0xFF, 0xFF, 3}, 2, true, {3, 3}},
        {"RLE8 count 0 writes nothing", PKR_COMP_RLE8, {0, 9, 2, 4}, 2, true, {4, 4}},
        {"RLE8 empty output", PKR_COMP_RLE8, {3, 1}, 0, true, {}},
        {"RLE8 odd length", PKR_COMP_RLE8, {2, 1, 2}, 2, false, {}},
        {"RLE8 one byte", PKR_COMP_RLE8, {4}, 4, false, {}},
        {"RLE16 torn triplet", PKR_COMP_RLE16, {2, 0, 1, 2}, 2, false, {}},
        {"RLE16 two bytes", PKR_COMP_RLE16, {2, 0}, 2, false, {}},
        {"RLE8 too few bytes", PKR_COMP_RLE8, {2, 1}, 3, false, {}},
        {"RLE16 too few bytes", PKR_COMP_RLE16, {2, 0, 1}, 3, false, {}},
        {"RLE8 huge size", PKR_COMP_RLE8, {255, 1}, 0xFFFFFFFFu, false, {}},
        {"RLE16 huge size", PKR_COMP_RLE16, {0xFF, 0xFF, 1}, 0xFFFFFFFFu, false, {}},
        {"RLE8 empty stream", PKR_COMP_RLE8, {}, 1, false, {}},
    };
    for (const SDecodeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy on the heap of exactly the stream's size, so a read past it would be caught.
        std::unique_ptr<uint8_t[]> stream(new uint8_t[c.stream.size()]);
        std::copy(c.stream.begin(), c.stream.end(), stream.get());
        const uint32_t s = uint32_t(c.stream.size());
        uint8_t* p = c.method == PKR_COMP_RLE8 ? decompressRLE8(stream.get(), s, c.uncompressedSize)
                                               : decompressRLE16(stream.get(), s, c.uncompressedSize);
        // An EXPECT lets the loop go on to the Take below, which also frees a buffer returned by
        // mistake.
        EXPECT_EQ(p != nullptr, c.ok);
        if (p) {
            EXPECT_EQ(Take(p, c.uncompressedSize), c.expected);
        }
    }
}

// Three different bytes become six in RLE8, and the record still keeps that method: a run-length
// result is not dropped for being larger than its input.
TEST(PkrComp, CompressFileKeepsALargerRunLengthForm) {
    uint8_t* pData = new uint8_t[3]{1, 2, 3};
    PKR_FILEINFO record{};
    record.compression = PKR_COMP_RLE8;
    record.uncompressedSize = 3;
    uint8_t* pOut = PKRCOMP_CompressFile(&record, pData, true);  // the input is freed
    EXPECT_EQ(record.compression, PKR_COMP_RLE8);
    EXPECT_EQ(record.storedSize, 6u);
    // The result is a buffer of its own, so it is released here separately from the input.
    EXPECT_EQ(Take(pOut, 6), (ByteVec{1, 1, 1, 2, 1, 3}));
}

TEST(PkrComp, RefusedOrFailingMethodsStoreTheData) {
    // zlib of ten different bytes needs more than 15 bytes; "OPTIMAL" and unknown methods are refused.
    const int32_t methods[] = {PKR_COMP_ZLIB, -3, INT_MIN, -1, 4, 99};
    ByteVec ten{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (int32_t method : methods) {
        SCOPED_TRACE(method);
        PKR_FILEINFO record{};
        record.compression = method;
        record.uncompressedSize = 10;
        // Getting the input pointer back is how a caller sees that no new buffer was made. The
        // last argument is false because the vector owns these bytes and they must not be freed by
        // the call.
        EXPECT_EQ(PKRCOMP_CompressFile(&record, ten.data(), false), ten.data());
        // The method in the record has to change together with the data, or a later read would try
        // to decompress plain bytes.
        EXPECT_EQ(record.compression, PKR_COMP_STORED);
        EXPECT_EQ(record.storedSize, 10u);
    }
}

TEST(PkrComp, EmptyInputIsStoredByRunLengthForms) {
    // One real byte gives a valid address to pass and compare, while the zeroed record says the
    // input has length 0.
    uint8_t byte = 0;
    for (int32_t method : {PKR_COMP_RLE8, PKR_COMP_RLE16}) {
        PKR_FILEINFO record{};
        record.compression = method;
        EXPECT_EQ(PKRCOMP_CompressFile(&record, &byte, false), &byte);
        EXPECT_EQ(record.compression, PKR_COMP_STORED);
        EXPECT_EQ(record.storedSize, 0u);
    }
}

TEST(PkrComp, LibraryFormsRoundTripAndRefuseWrongSizes) {
    // Neighbouring bytes always differ here, so there is no run longer than 1: RLE8 needs 200000
    // bytes and RLE16 300000 for these 100000. Both must still keep their method, while zlib and
    // bzip2 profit from the pattern of period 13.
    ByteVec plain(100000);
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = uint8_t((i * 7) % 13 + (i / 1000));
    for (int32_t method : {PKR_COMP_RLE8, PKR_COMP_RLE16, PKR_COMP_ZLIB, PKR_COMP_BZIP2}) {
        SCOPED_TRACE(method);
        PKR_FILEINFO record{};
        record.compression = method;
        record.uncompressedSize = uint32_t(plain.size());
        uint8_t* pStored = PKRCOMP_CompressFile(&record, plain.data(), false);
        ASSERT_EQ(record.compression, method);
        ASSERT_NE(pStored, plain.data());
        // The copy is needed because the next call is told to free pStored, and the wrong-size
        // checks below decode the same stream again.
        ByteVec stored(pStored, pStored + record.storedSize);
        uint8_t* pOut = PKRCOMP_DecompressFile(&record, pStored, true);
        ASSERT_NE(pOut, nullptr);
        EXPECT_EQ(Take(pOut, plain.size()), plain);
        // A record that claims more or fewer bytes than the stream holds fails.
        for (uint32_t wrong : {record.uncompressedSize + 1, record.uncompressedSize - 1}) {
            // Relies on the numeric order of the methods, with the run-length ones not above
            // RLE16. Their decoders stop at the size asked for, so one byte fewer succeeds and
            // only one byte more is a failure.
            if (method <= PKR_COMP_RLE16 && wrong < record.uncompressedSize) continue;  // run-length cuts
            PKR_FILEINFO bad = record;
            bad.uncompressedSize = wrong;
            EXPECT_EQ(PKRCOMP_DecompressFile(&bad, stored.data(), false), nullptr) << wrong;
        }
    }
}

TEST(PkrComp, DamagedLibraryStreamsAndUnknownMethodsDecodeToNothing) {
    const ByteVec plain = Repeat(5000, 'x');
    // A sound stream, of which one row keeps only the first 8 bytes: the two header bytes and the
    // start of the deflate data.
    const ByteVec zlib = Fix_ZlibStream(plain);
    struct SCase {
        const char* what;
        int32_t method;
        ByteVec stream;
        uint32_t size;
    } cases[] = {
        {"zlib garbage", PKR_COMP_ZLIB, {1, 2, 3, 4, 5, 6}, 5000},
        {"zlib cut short", PKR_COMP_ZLIB, ByteVec(zlib.begin(), zlib.begin() + 8), 5000},
        {"bzip2 garbage", PKR_COMP_BZIP2, {'B', 'Z', 'h', '5', 0, 0, 0}, 5000},
        {"bzip2 wrong magic", PKR_COMP_BZIP2, {1, 2, 3, 4, 5, 6, 7, 8}, 5000},
        {"zlib claims too much", PKR_COMP_ZLIB, {1, 2}, 0xFFFFFFFFu},
        {"method -1", -1, {1, 2}, 2},
        {"method 4", 4, {1, 2}, 2},
        {"method -100", -100, {1, 2}, 2},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        PKR_FILEINFO record{};
        record.compression = c.method;
        record.storedSize = uint32_t(c.stream.size());
        record.uncompressedSize = c.size;
        ByteVec stream = c.stream;
        // Null is the only sign of failure. The false argument leaves the bytes with the vector
        // that owns them.
        EXPECT_EQ(PKRCOMP_DecompressFile(&record, stream.data(), false), nullptr);
    }
}

// zlib members are read with another inflater than zlib's: every stream must give what zlib's uncompress
// gives (the bytes, or a failure), with the message zlib's result code had.
TEST(PkrComp, ZlibStreamsReadAsZlibReadsThem) {
    ByteVec plain(70000);
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = uint8_t((i * 7) % 13 + (i / 1000));
    const ByteVec stream = Fix_ZlibStream(plain);
    // Applies one change to a fresh copy, so the damage of one row never reaches another.
    auto changed = [&](auto change) {
        ByteVec s = stream;
        change(s);
        return s;
    };
    // Level 0 makes zlib emit stored blocks. Such a block holds at most 65535 bytes, so the 70000
    // bytes need more than one and the reader has to cross a block boundary.
    ByteVec storedBlocks(compressBound(uLong(plain.size())));
    // Goes in as the room available and comes back as the bytes written, to which the buffer is
    // then trimmed.
    uLongf storedSize = uLongf(storedBlocks.size());
    ASSERT_EQ(compress2(storedBlocks.data(), &storedSize, plain.data(), uLong(plain.size()), 0), Z_OK);
    storedBlocks.resize(storedSize);
    const uint32_t n = uint32_t(plain.size());
    const std::string tooSmall = "decompressZLIB(): Decompressed data buffer is too small!\n";
    const std::string invalid = "decompressZLIB(): ZLIB uncompress() routine says data is invalid!\n";
    const struct {
        const char* what;
        ByteVec stream;
        uint32_t size;
        std::string message;  // printed on failure; none when the stream is sound or merely short
    } rows[] = {
        {"sound", stream, n, ""},
        {"stored blocks", storedBlocks, n, ""},
        {"bytes after the stream", changed([](ByteVec& s) {
             s.insert(s.end(), {1, 2, 3});
         }),
         n, ""},
        {"more bytes than the record", stream, n - 1, tooSmall},
        {"fewer bytes than the record", stream, n + 1, ""},
        {"cut short", ByteVec(stream.begin(), stream.end() - 40), n, invalid},
        {"no checksum", ByteVec(stream.begin(), stream.end() - 4), n, invalid},
        {"bad checksum", changed([](ByteVec& s) { s.back() ^= 1; }), n, invalid},
        {"bad header check", changed([](ByteVec& s) { s[1] ^= 1; }), n, invalid},
        {"preset dictionary", changed([](ByteVec& s) { s[1] = 0xBB; }), n, invalid},  // 0x78BB: FDICT, check ok
        {"not deflate", changed([](ByteVec& s) { s[0] = 0x79; }), n, invalid},
        {"garbage", {1, 2, 3, 4, 5, 6}, 5000, invalid},
        {"damaged data", changed([](ByteVec& s) { s[s.size() / 2] ^= 0x55; }), n, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ByteVec want(row.size);
        uLongf room = row.size;
        const int rc = uncompress(want.data(), &room, row.stream.data(), uLong(row.stream.size()));
        // uncompress also reports Z_OK when the stream ends early. For the row with size 70001 it
        // returns Z_OK with room at 70000, which has to count as a failure here.
        const bool zlibReads = rc == Z_OK && room == row.size;
        // Created anew for each row, so that it holds only what this one decode prints.
        CTraceCapture capture;
        uint8_t* pOut = decompressZLIB(row.stream.data(), uint32_t(row.stream.size()), row.size);
        ASSERT_EQ(pOut != nullptr, zlibReads) << rc;
        if (pOut) {
            EXPECT_EQ(Take(pOut, row.size), want);
        }
        if (std::string(row.what) == "damaged data") continue;  // whichever way zlib fails it
        // Compares the whole list, so an extra line fails as well as a missing one.
        EXPECT_EQ(capture.Out(),
                  row.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.message});
    }
}

TEST(PkrComp, Crc32IsZlibs) {
    const ByteVec noise = Noise(1 << 20);
    for (size_t size : {0, 1, 3, 15, 16, 17, 63, 64, 1000, 65537, 1 << 20}) {
        for (size_t start : {0, 1, 7}) {
            // The largest size fits only from offset 0. The other offsets shift the address, so
            // unaligned starts are covered too.
            if (start + size > noise.size()) continue;
            SCOPED_TRACE(std::to_string(size) + " from " + std::to_string(start));
            EXPECT_EQ(PKRCOMP_Crc32(noise.data() + start, size), uint32_t(crc32(0L, noise.data() + start, uInt(size))));
        }
    }
}

TEST(PkrComp, TrySizeAndFindBestMethod) {
    const ByteVec noise = Noise(4000);
    EXPECT_EQ(PKRCOMP_TrySize(noise.data(), 4000, PKR_COMP_STORED), 4000);
    EXPECT_EQ(PKRCOMP_TrySize(noise.data(), 4000, -3), -1);
    EXPECT_EQ(PKRCOMP_TrySize(noise.data(), 4000, 7), -1);
    // The size is reported even when it exceeds the input, while -1 is kept for methods that
    // cannot be tried.
    EXPECT_GT(PKRCOMP_TrySize(noise.data(), 4000, PKR_COMP_RLE8), 4000);
    uint32_t best = 0;
    EXPECT_EQ(PKRCOMP_FindBestMethod(noise.data(), 4000, &best), PKR_COMP_STORED);
    EXPECT_EQ(best, 4000u);

    const ByteVec zeros = Repeat(300, 0x41);  // RLE16 gives 3 bytes, the smallest of all
    // RLE8 needs two pairs, 4 bytes, because 300 is above 255. RLE16 holds the run in one triplet
    // of 3, and a zlib stream already spends 6 bytes on header and checksum.
    EXPECT_EQ(PKRCOMP_FindBestMethod(zeros.data(), 300, &best), PKR_COMP_RLE16);
    EXPECT_EQ(best, 3u);
}

}  // namespace
