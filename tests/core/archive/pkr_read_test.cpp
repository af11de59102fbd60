// Reading archives: lookups, CRC checks, every kind of damaged archive, locking, streaming views and
// extraction.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>
#include <cstring>
#include <string>
#include <thread>

#include "core/archive/pkr.h"
#include "tests/fixtures/pkr_writer.h"

namespace {

// PKR_GetLastError fills a buffer the caller provides, so the text is copied into a string here
// and later library calls cannot change what a test has already fetched.
std::string LastError() {
    char text[PKR_ERROR_SIZE];
    PKR_GetLastError(text);
    return text;
}

// The range ends at the last character of the string, so no terminating zero gets into the member:
// Bytes("x") is exactly one byte.
ByteVec Bytes(const std::string& s) { return ByteVec(s.begin(), s.end()); }

// A member whose decompression fails reads as damaged: no bytes, whose CRC is 0.
std::string BadCrc(const ByteVec& plain) {
    char text[PKR_ERROR_SIZE];
    std::snprintf(text, sizeof text, "fileCRCCheck: Bad CRC. 00000000 bad. %08X correct. File is Damaged.",
                  Fix_Crc32(plain));
    return text;
}

// Each test builds an archive in memory with CPkrWriter, lets Open write and open it, and reads it
// through the PKR_ functions. GoogleTest runs TearDown before it destroys the fixture's members,
// so the archive is closed while mDir still exists.
class PkrRead : public ::testing::Test {
protected:
    // Opens read-only and remembers the handle for TearDown. There is a single slot, so a test
    // that needs a second archive must open and close that one itself. The checks are EXPECT and
    // not ASSERT because ASSERT returns without a value and cannot be used in a function that
    // returns a handle.
    PKR_HANDLE Open(const ByteVec& bytes, const char* pPath = "test.pkr") {
        EXPECT_TRUE(Fix_WriteFile(pPath, bytes));
        PKR_HANDLE h = nullptr;
        EXPECT_TRUE(PKR_Open(&h, pPath, true)) << LastError();
        mHandle = h;
        return h;
    }
    // Tests that never call Open leave mHandle null, so PKR_Close also runs with a null handle
    // here. Its result is not checked.
    void TearDown() override { PKR_Close(mHandle); }

    CTempDir mDir;
    PKR_HANDLE mHandle = nullptr;
};

TEST_F(PkrRead, LookupsIgnoreLetterCase) {
    PKR_HANDLE h = Open(CPkrWriter()
                            .Dir("data\\")
                            .Stored("alpha.bin", Bytes("first"))
                            .Dir("data\\sound\\")
                            .Stored("Hero.WAV", Bytes("second"))
                            .Build());
    // Stored names and requested names both come in mixed case: Hero.WAV is found as hero.wav and
    // HERO.WAV, so case has to be ignored on both sides of the comparison. Directory and file name
    // are varied separately.
    const struct {
        const char* dir;
        const char* file;
        const char* content;
    } rows[] = {
        {"data\\", "alpha.bin", "first"},        {"DATA\\", "ALPHA.BIN", "first"},
        {"Data\\", "Alpha.Bin", "first"},        {"data\\sound\\", "hero.wav", "second"},
        {"DATA\\SOUND\\", "HERO.WAV", "second"}, {"data\\Sound\\", "Hero.WAV", "second"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.dir) + row.file);
        uint8_t* p = nullptr;
        uint32_t size = 0;
        ASSERT_TRUE(PKR_ReadFile(h, row.dir, row.file, &p, &size)) << LastError();
        EXPECT_EQ(ByteVec(p, p + size), Bytes(row.content));
        // The buffer from a successful read belongs to the caller and goes back through
        // PKR_FreeBuffer. The name lists further down are released with delete[] instead.
        PKR_FreeBuffer(p);
    }
}

TEST_F(PkrRead, MissingMembersAndFailedLookupsSayWhat) {
    PKR_HANDLE h = Open(CPkrWriter().Dir("data\\").Stored("a.txt", Bytes("x")).Dir("empty\\").Build());
    const struct {
        const char* dir;
        const char* file;
        const char* message;
    } rows[] = {
        {"nope\\", "a.txt", "PKR_ReadFile: The directory nope\\ is not found"},
        {"data\\", "b.txt", "PKR_ReadFile: File b.txt not found in dir data\\"},
        {"EMPTY\\", "a.txt", "PKR_ReadFile: There are no files in empty\\"},
        {"data", "a.txt", "PKR_ReadFile: The directory data is not found"},
    };
    for (const auto& row : rows) {
        // Both outputs start with values that are neither null nor zero, so the checks below prove
        // that a failed read resets them rather than leaving them alone.
        uint8_t* p = reinterpret_cast<uint8_t*>(&h);
        uint32_t size = 7;
        EXPECT_FALSE(PKR_ReadFile(h, row.dir, row.file, &p, &size));
        EXPECT_EQ(LastError(), row.message);
        EXPECT_EQ(p, nullptr);
        EXPECT_EQ(size, 0u);
    }
    PKR_FILEINFO info;
    // The pattern makes every field wrong beforehand. After the failed lookup the name must be
    // empty, the CRC 0 and the size 0xFFFFFFFF, which sets a missing file apart from an empty one
    // of size 0.
    std::memset(&info, 0x55, sizeof info);
    EXPECT_FALSE(PKR_GetFileInfo(h, "data\\", "zzz", &info));
    EXPECT_EQ(LastError(), "PKR_GetFileInfo: File zzz not found in dir data\\");
    EXPECT_EQ(info.name[0], 0);
    EXPECT_EQ(info.crc, 0u);
    EXPECT_EQ(info.uncompressedSize, 0xFFFFFFFFu);
    // A success leaves the last failure's text in place.
    EXPECT_TRUE(PKR_GetFileInfo(h, "data\\", "A.TXT", &info));
    EXPECT_EQ(LastError(), "PKR_GetFileInfo: File zzz not found in dir data\\");
}

TEST_F(PkrRead, ListsFollowRecordOrder) {
    PKR_HANDLE h = Open(CPkrWriter()
                            .Dir("a\\")
                            .Stored("x.raw", Bytes("1"))
                            .Stored("y.raw", Bytes("2"))
                            .Dir("b\\")
                            .Stored("z.wav", Bytes("3"))
                            .Build());
    PKR_NAME_SLOT* pList = nullptr;
    uint32_t count = 0;
    ASSERT_TRUE(PKR_GetDirList(h, &pList, &count));
    ASSERT_EQ(count, 2u);
    EXPECT_STREQ(pList[0], "a\\");
    EXPECT_STREQ(pList[1], "b\\");
    // The name fills positions 0 and 1 and its terminator position 2, so position 3 checks that
    // the slot is also zero behind the terminator.
    EXPECT_EQ(pList[1][3], 0);
    // The list is a single array of fixed-size slots that the caller owns, so one delete[] frees
    // all names. It has to happen before pList is reused for the next list, or the first array
    // would leak.
    delete[] pList;
    ASSERT_TRUE(PKR_GetFileList(h, "A\\", &pList, &count));
    ASSERT_EQ(count, 2u);
    EXPECT_STREQ(pList[0], "x.raw");
    EXPECT_STREQ(pList[1], "y.raw");
    delete[] pList;
    EXPECT_FALSE(PKR_GetFileList(h, "c\\", &pList, &count));
    EXPECT_EQ(LastError(), "PKR_GetFileList: The directory c\\ is not found");
}

TEST_F(PkrRead, ACorruptedByteFailsTheCrcCheck) {
    SPkrFixLayout layout;
    ByteVec bytes = CPkrWriter().Dir("data\\").Stored("a.bin", Bytes("0123456789")).Build(&layout);
    // Flipping bit 0x40 turns the fourth byte from '3' (0x33) into 's' (0x73). The records stay
    // valid and the sizes still agree, so the open succeeds and only the CRC can reveal the
    // change.
    bytes[layout.dataOffsets[0] + 3] ^= 0x40;
    PKR_HANDLE h = Open(bytes);
    uint8_t* p = nullptr;
    uint32_t size = 0;
    EXPECT_FALSE(PKR_ReadFile(h, "data\\", "a.bin", &p, &size));
    char expected[PKR_ERROR_SIZE];
    ByteVec damaged = Bytes("0123456789");
    // The same flip on a plain copy yields the CRC the library must report as bad, while the
    // untouched text yields the one it must report as correct.
    damaged[3] ^= 0x40;
    std::snprintf(expected, sizeof expected, "fileCRCCheck: Bad CRC. %08X bad. %08X correct. File is Damaged.",
                  Fix_Crc32(damaged), Fix_Crc32(Bytes("0123456789")));
    EXPECT_EQ(LastError(), expected);
    // Verifying must give the very same text as reading: the message names fileCRCCheck and not
    // the function that was called.
    EXPECT_FALSE(PKR_VerifyFile(h, "data\\", "a.bin"));
    EXPECT_EQ(LastError(), expected);
}

TEST_F(PkrRead, EveryMemberFormReads) {
    // The content is 200 runs of 100 equal bytes with the values 0 to 199, which makes it easy to
    // write the run-length forms by hand.
    ByteVec plain(20000);
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = uint8_t(i / 100);
    // RLE8 is a row of pairs, a count byte and the value. RLE16 has a two-byte count with the low
    // byte first, so a run of 100 is 100, 0, value. The 20000 bytes become 400 bytes in the first
    // form and 600 in the second.
    ByteVec rle8, rle16;
    for (size_t i = 0; i < plain.size(); i += 100) {
        rle8.insert(rle8.end(), {100, plain[i]});
        rle16.insert(rle16.end(), {100, 0, plain[i]});
    }
    PKR_HANDLE h = Open(CPkrWriter()
                            .Dir("data\\")
                            .Stored("s", plain)
                            .Packed("r8", PKR_COMP_RLE8, rle8, plain)
                            .Packed("r16", PKR_COMP_RLE16, rle16, plain)
                            .Packed("z", PKR_COMP_ZLIB, Fix_ZlibStream(plain), plain)
                            .Packed("b", PKR_COMP_BZIP2, Fix_Bzip2Stream(plain), plain)
                            .Build());
    for (const char* name : {"s", "r8", "r16", "z", "b"}) {
        SCOPED_TRACE(name);
        uint8_t* p = nullptr;
        uint32_t size = 0;
        ASSERT_TRUE(PKR_ReadFile(h, "data\\", name, &p, &size)) << LastError();
        EXPECT_EQ(ByteVec(p, p + size), plain);
        PKR_FreeBuffer(p);
    }
}

// Every damaged archive is refused with a clear message; none crashes, hangs or allocates without bound.
TEST_F(PkrRead, DamagedArchivesAreRefused) {
    const ByteVec ten = Bytes("0123456789");
    SPkrFixLayout lay;
    // Two directories with one file each are the smallest archive where record 1 exists in both
    // tables and where the second directory's first file index, 1, differs from 0.
    auto good = [&](SPkrFixLayout* pLayout) {
        return CPkrWriter().Dir("a\\").Stored("one.bin", ten).Dir("b\\").Stored("two.bin", ten).Build(pLayout);
    };
    // Builds a fresh good archive and then damages it. The build refills lay before change runs,
    // so the offsets a change takes from lay belong to the bytes it is given.
    auto patched = [&](auto change) {
        ByteVec bytes = good(&lay);
        change(bytes);
        return bytes;
    };
    // Builds an archive whose only record is given field by field: name, stored bytes, method,
    // size and CRC. The file must be called one.bin, because the loop below looks up that name in
    // a\.
    auto member = [&](SPkrFixFile file) { return CPkrWriter().Dir("a\\").Raw(file).Build(&lay); };
    // Byte positions of the patched fields, counted from the start of a directory or file record.
    // Both kinds of record begin with a name field of 32 bytes, which the two rows about a missing
    // terminator fill completely.
    const size_t DIR_FIRST = 32, DIR_COUNT = 36, FILE_METHOD = 36, FILE_SIZE = 44, FILE_STORED = 48;
    // Damage to the header, footer or records must stop the open, while damage to one member shows
    // only when it is read. With a directory count that is too big, the two directory records of
    // 40 bytes and two file records of 52 leave 184 bytes behind the footer. That holds four
    // directory records, so number 4 is the first that cannot be read.
    struct SCase {
        // Names the row in the failure output through SCOPED_TRACE.
        const char* what;
        ByteVec bytes;
        bool opens;           // damage found only when the member is read
        // It is searched for and not compared whole. Failed decompression gives no bytes, whose
        // CRC is 0, so a recorded CRC of 0 would match; those rows expect the separate "Could not
        // decompress" text. Sizes the stored bytes cannot produce are refused by size: one RLE8
        // pair yields at most 255 bytes, so 1000 is impossible, but 3 is possible and fails by
        // CRC.
        std::string message;  // part of the last error
    } cases[] = {
        {"empty file", {}, false, "Error reading PKR_HEADER from bad.pkr"},
        {"truncated header", {0x50, 0x4B, 0x52, 0x33, 8}, false, "Error reading PKR_HEADER from bad.pkr"},
        {"wrong magic", patched([](ByteVec& b) { b[3] = '2'; }), false,
         "bad.pkr is not a valid PKR. Magic code 32524B50 isn't correct, should be 33524B50"},
        {"footer offset past the end", patched([&](ByteVec& b) { Fix_Patch32(b, 4, uint32_t(b.size())); }), false,
         "Error reading PKR_FOOTER from bad.pkr"},
        {"footer offset huge", patched([&](ByteVec& b) { Fix_Patch32(b, 4, 0xFFFFFFF0u); }), false,
         "Error reading PKR_FOOTER from bad.pkr"},
        {"footer inside the header", patched([&](ByteVec& b) { Fix_Patch32(b, 4, 2); }), false,
         "Error reading PKR_FOOTER from bad.pkr"},
        {"directory count too big", patched([&](ByteVec& b) { Fix_Patch32(b, lay.footer + 4, 0x7FFFFFFF); }), false,
         "Error reading PKR_DIRINFO 4 from bad.pkr"},
        {"file count too big", patched([&](ByteVec& b) { Fix_Patch32(b, lay.dirRecords[1] + DIR_COUNT, 0xFFFFFFFF); }),
         false, "Error reading PKR_FILEINFO 1 from bad.pkr"},
        {"records cut off", patched([&](ByteVec& b) { b.resize(b.size() - 10); }), false,
         "Error reading PKR_FILEINFO 1 from bad.pkr"},
        {"first index off the running sum",
         patched([&](ByteVec& b) { Fix_Patch32(b, lay.dirRecords[1] + DIR_FIRST, 0); }), false,
         "PKR_DIRINFO 1 of bad.pkr gives first file 0, should be 1"},
        {"first index huge", patched([&](ByteVec& b) { Fix_Patch32(b, lay.dirRecords[0] + DIR_FIRST, 0xFFFFFFFF); }),
         false, "PKR_DIRINFO 0 of bad.pkr gives first file 4294967295, should be 0"},
        {"directory name without terminator",
         patched([&](ByteVec& b) { std::fill_n(b.begin() + long(lay.dirRecords[1]), 32, 'd'); }), false,
         "PKR_DIRINFO 1 of bad.pkr has a name without terminator"},
        {"file name without terminator",
         patched([&](ByteVec& b) { std::fill_n(b.begin() + long(lay.fileRecords[1]), 32, 'f'); }), false,
         "PKR_FILEINFO 1 of bad.pkr has a name without terminator"},
        {"the same directory twice", CPkrWriter().Dir("a\\").Dir("a\\").Build(), false,
         "dirAddToPKR: Dir already added."},
        {"the same file twice", CPkrWriter().Dir("a\\").Stored("x", ten).Stored("x", ten).Build(), false,
         "fileAddToPKR: File Already added."},
        {"unknown method", patched([&](ByteVec& b) { Fix_Patch32(b, lay.fileRecords[0] + FILE_METHOD, 7); }), true,
         "Unknown compression method 7 of a\\\\one.bin in bad.pkr"},
        {"method -1", patched([&](ByteVec& b) { Fix_Patch32(b, lay.fileRecords[0] + FILE_METHOD, 0xFFFFFFFF); }), true,
         "Unknown compression method -1"},
        {"stored size past the data", patched([&](ByteVec& b) {
             // Size and stored size are raised together. If only one were changed, the row would
             // meet the check that a stored member has equal sizes, and not the check against the
             // end of the data.
             Fix_Patch32(b, lay.fileRecords[0] + FILE_SIZE, 1000);
             Fix_Patch32(b, lay.fileRecords[0] + FILE_STORED, 1000);
         }),
         true, "File a\\\\one.bin lies outside the data of bad.pkr (offset 00000008, 1000 bytes)"},
        {"stored member with a larger size",
         patched([&](ByteVec& b) { Fix_Patch32(b, lay.fileRecords[0] + FILE_SIZE, 11); }), true,
         "Stored file a\\\\one.bin in bad.pkr has stored size 10 but size 11"},
        {"stored member with a smaller size",
         patched([&](ByteVec& b) { Fix_Patch32(b, lay.fileRecords[0] + FILE_SIZE, 3); }), true,
         "has stored size 10 but size 3"},
        {"odd-length RLE8 stream", member({"one.bin", {5, 'a', 5}, PKR_COMP_RLE8, 5, Fix_Crc32(Bytes("aaaaa"))}), true,
         BadCrc(Bytes("aaaaa"))},
        {"torn RLE16 stream", member({"one.bin", {5, 0, 'a', 5}, PKR_COMP_RLE16, 5, Fix_Crc32(Bytes("aaaaa"))}), true,
         BadCrc(Bytes("aaaaa"))},
        {"RLE8 stream too short", member({"one.bin", {2, 'a'}, PKR_COMP_RLE8, 3, Fix_Crc32(Bytes("aaa"))}), true,
         BadCrc(Bytes("aaa"))},
        {"RLE8 size beyond its stream", member({"one.bin", {2, 'a'}, PKR_COMP_RLE8, 1000, 0}), true,
         "cannot hold 1000 bytes in 2 stored bytes (method 0)"},
        {"failed zlib with CRC 0", member({"one.bin", {1, 2, 3, 4, 5, 6, 7, 8}, PKR_COMP_ZLIB, 5, 0}), true,
         "Could not decompress file a\\\\one.bin of bad.pkr (method 2)"},
        {"failed bzip2 with CRC 0", member({"one.bin", {'B', 'Z', 'h', '5', 1, 2, 3, 4}, PKR_COMP_BZIP2, 5, 0}), true,
         "Could not decompress file a\\\\one.bin of bad.pkr (method 3)"},
        {"failed zlib with a CRC",
         member({"one.bin", {1, 2, 3, 4, 5, 6, 7, 8}, PKR_COMP_ZLIB, 5, Fix_Crc32(Bytes("hello"))}), true,
         BadCrc(Bytes("hello"))},
        {"failed bzip2 with a CRC",
         member({"one.bin", {'B', 'Z', 'h', '5', 1, 2, 3, 4}, PKR_COMP_BZIP2, 5, Fix_Crc32(Bytes("hello"))}), true,
         BadCrc(Bytes("hello"))},
        {"zlib size beyond any bound", member({"one.bin", {1, 2, 3, 4}, PKR_COMP_ZLIB, 0xFFFFFFF0u, 0}), true,
         "cannot hold 4294967280 bytes in 4 stored bytes"},
        {"bzip2 size beyond any bound", member({"one.bin", {1, 2, 3, 4}, PKR_COMP_BZIP2, 0xFFFFFFF0u, 0}), true,
         "cannot hold 4294967280 bytes in 4 stored bytes"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Fix_WriteFile("bad.pkr", c.bytes));
        // Starts as a non-null address that is no archive, so the null check after a refused open
        // shows that PKR_Open itself cleared the handle.
        PKR_HANDLE h = reinterpret_cast<PKR_HANDLE>(&lay);
        const bool opened = PKR_Open(&h, "bad.pkr", true);
        // Stops the test on a mismatch, since the branch below uses h as an open archive.
        ASSERT_EQ(opened, c.opens) << LastError();
        if (!opened) {
            EXPECT_EQ(h, nullptr);
        } else {
            uint8_t* p = nullptr;
            uint32_t size = 0;
            EXPECT_FALSE(PKR_ReadFile(h, "a\\", "one.bin", &p, &size));
            EXPECT_EQ(p, nullptr);
            // Checked straight after the read, because the two calls that follow fail as well and
            // set the text again.
            EXPECT_NE(LastError().find(c.message), std::string::npos) << LastError();
            // Verifying and extracting must refuse the member too. The check after the branch then
            // sees the text that extraction left, so it has to hold the same message as the read.
            EXPECT_FALSE(PKR_VerifyFile(h, "a\\", "one.bin"));
            EXPECT_FALSE(PKR_ExtractFile(h, "a\\", "one.bin", "out.bin"));
            PKR_Close(h);
        }
        // For an archive that did not open, this is the only check of the message. For one that
        // did, it also shows that the close has not replaced the text.
        EXPECT_NE(LastError().find(c.message), std::string::npos) << LastError();
    }
}

// A sparse file holds few bytes on disk but any apparent size: record counts that fit that size must
// not size the tables. The open fails before anything is allocated for them, naming the file.
TEST_F(PkrRead, RecordCountsBeyondTheBytesOnDiskAreRefused) {
    const uint32_t manyDirs = 20000000, manyFiles = 15000000;  // 800 MB and 780 MB of records
    // The 8-byte header, whose second field places the footer at offset 8, and the first 4 bytes
    // of the footer. The two counts appended next complete the footer, so the directory records
    // would start at offset 20.
    const ByteVec dirHead = {0x50, 0x4B, 0x52, 0x33, 8, 0, 0, 0, 4, 0, 0, 0};
    ByteVec manyDirsBytes = dirHead;
    Fix_PutU32(manyDirsBytes, manyDirs);
    Fix_PutU32(manyDirsBytes, 0);
    SPkrFixLayout lay;
    ByteVec manyFilesBytes = CPkrWriter().Dir("data\\").Stored("a.bin", Bytes("abc")).Build(&lay);
    // Position 36 of a directory record is its file count, the same field as DIR_COUNT in the test
    // above.
    Fix_Patch32(manyFilesBytes, lay.dirRecords[0] + 36, manyFiles);
    // Cuts the archive where the file records begin. The real record would otherwise leave some
    // bytes on disk at that place, and the row needs a hole from the first file record on.
    manyFilesBytes.resize(lay.fileRecords[0]);
    const struct {
        const char* what;
        ByteVec bytes;
        // The size the file is stretched to, just enough for all claimed records. For the
        // directories this is 20 + 20000000 * 40 = 800000020 bytes, so a check against the file
        // size alone would accept the count.
        uint64_t apparentSize;
        const char* message;  // empty: the archive opens
    } rows[] = {
        {"directories", manyDirsBytes, 20 + uint64_t(manyDirs) * PKR_DIRINFO_SIZE,
         "PKR_Open: sparse.pkr claims 20000000 directory records, but the file holds no bytes for them from "
         "offset "},
        {"files", manyFilesBytes, lay.fileRecords[0] + uint64_t(manyFiles) * PKR_FILEINFO_SIZE,
         "PKR_Open: sparse.pkr claims 15000000 file records, but the file holds no bytes for them from offset "},
        {"a hole behind the records", CPkrWriter().Dir("data\\").Stored("a.bin", Bytes("abc")).Build(),
         uint64_t(1) << 30, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(Fix_WriteFile("sparse.pkr", row.bytes));
        // Growing a file this way writes no data: the added range reads as zeros and, where the
        // file system supports holes, takes no space on disk.
        std::filesystem::resize_file("sparse.pkr", row.apparentSize);
        PKR_HANDLE h = nullptr;
        const bool opened = PKR_Open(&h, "sparse.pkr", true);
        // The last row has no message and must open. Its hole of nearly 1 GB lies behind complete
        // records, so a sparse file as such is no reason to refuse.
        EXPECT_EQ(opened, *row.message == 0) << LastError();
        if (opened) {
            EXPECT_EQ(PKR_GetFileCount(h), 1u);
            PKR_Close(h);
        } else {
            // rfind with position 0 tests whether the text starts with the message. The offset at
            // its end is left open.
            EXPECT_EQ(LastError().rfind(row.message, 0), 0u) << LastError();
        }
        std::filesystem::remove("sparse.pkr");
    }
}

// Archives made elsewhere may hold names equal but for case: they open, and lookups find the first.
TEST_F(PkrRead, NamesDifferingOnlyInCaseOpenAndTheFirstIsFound) {
    PKR_HANDLE h = Open(CPkrWriter()
                            .Dir("data\\")
                            .Stored("x.bin", Bytes("lower"))
                            .Stored("X.BIN", Bytes("upper"))
                            .Dir("DATA\\")
                            .Stored("x.bin", Bytes("second dir"))
                            .Build());
    // The counts include the records that no lookup can reach, so nothing is merged or dropped
    // when the archive opens.
    EXPECT_EQ(PKR_GetDirCount(h), 2u);
    EXPECT_EQ(PKR_GetFileCount(h), 3u);
    // All four spellings must give "lower". The first match wins for the directory and again for
    // the file, so neither "upper" nor the file in the second directory can be reached by name.
    for (const char* dir : {"data\\", "DATA\\"}) {
        for (const char* file : {"x.bin", "X.BIN"}) {
            uint8_t* p = nullptr;
            uint32_t size = 0;
            ASSERT_TRUE(PKR_ReadFile(h, dir, file, &p, &size)) << LastError();
            EXPECT_EQ(ByteVec(p, p + size), Bytes("lower"));
            PKR_FreeBuffer(p);
        }
    }
    PKR_NAME_SLOT* pList = nullptr;
    uint32_t count = 0;
    ASSERT_TRUE(PKR_GetFileList(h, "data\\", &pList, &count));  // the records stay as they are
    ASSERT_EQ(count, 2u);
    EXPECT_STREQ(pList[1], "X.BIN");
    delete[] pList;
}

TEST_F(PkrRead, MissingArchiveAndWriteProtectedReadWriteOpenFail) {
    // Any non-null value will do: the failed open must replace it with null.
    PKR_HANDLE h = reinterpret_cast<PKR_HANDLE>(this);
    EXPECT_FALSE(PKR_Open(&h, "none.pkr", true));
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(LastError(), "PKR_Open: PKR file is not found at none.pkr");
    // Permission bits do not stop root, so the second half would fail there. The skip comes after
    // the check for a missing archive, which therefore runs for every user.
    if (geteuid() == 0) GTEST_SKIP() << "root writes to write-protected files";
    ASSERT_TRUE(Fix_WriteFile("ro.pkr", CPkrWriter().Dir("a\\").Build()));
    chmod("ro.pkr", 0444);
    EXPECT_FALSE(PKR_Open(&h, "ro.pkr", false));
    EXPECT_EQ(h, nullptr);
    // The same file opens for reading, which shows that the refusal above came from asking for
    // write access and not from the content.
    ASSERT_TRUE(PKR_Open(&h, "ro.pkr", true));
    PKR_Close(h);
}

// Only a regular file is an archive: a named pipe in its place must not block the open.
TEST_F(PkrRead, OnlyARegularFileOpens) {
    // Opening a pipe for reading normally waits until a writer appears, so a mistake here would
    // show as a test that hangs and not as a failed check.
    ASSERT_EQ(mkfifo("pipe.pkr", 0600), 0);
    std::filesystem::create_directory("folder.pkr");
    // The rows cover a pipe, a folder and a device, with the pipe in both open modes. The last row
    // has a missing parent folder and must get the plain "not found" text, not the one about
    // regular files.
    const struct {
        const char* path;
        bool readOnly;
        const char* message;
    } rows[] = {
        {"pipe.pkr", true, "PKR_Open: Could not open pipe.pkr: not a regular file"},
        {"pipe.pkr", false, "PKR_Open: Could not open pipe.pkr: not a regular file"},
        {"folder.pkr", true, "PKR_Open: Could not open folder.pkr: not a regular file"},
        {"/dev/null", false, "PKR_Open: Could not open /dev/null: not a regular file"},
        {"none/none.pkr", true, "PKR_Open: PKR file is not found at none/none.pkr"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        PKR_HANDLE h = reinterpret_cast<PKR_HANDLE>(this);
        EXPECT_FALSE(PKR_Open(&h, row.path, row.readOnly));
        EXPECT_EQ(h, nullptr);
        EXPECT_EQ(LastError(), row.message);
    }
}

TEST_F(PkrRead, ALockedArchiveRefusesReadsUntilUnlocked) {
    PKR_HANDLE h = Open(CPkrWriter().Dir("data\\").Stored("a.txt", Bytes("abc")).Build());
    EXPECT_TRUE(PKR_UnlockFile(h));  // not locked: true at once
    ASSERT_TRUE(PKR_LockFile(h));
    // Locks do not nest: the second one is refused, and the single unlock further down is enough
    // to make the archive readable again.
    EXPECT_FALSE(PKR_LockFile(h));
    uint8_t* p = nullptr;
    uint32_t size = 0;
    EXPECT_FALSE(PKR_ReadFile(h, "data\\", "a.txt", &p, &size));
    EXPECT_EQ(LastError(), "PKR_ReadFile: test.pkr is locked");
    PKR_FILEINFO info;
    EXPECT_TRUE(PKR_GetFileInfo(h, "data\\", "a.txt", &info));  // records stay readable
    ASSERT_TRUE(PKR_UnlockFile(h));
    ASSERT_TRUE(PKR_ReadFile(h, "data\\", "a.txt", &p, &size));  // read-only mode kept
    PKR_FreeBuffer(p);
}

TEST_F(PkrRead, AStoredMemberGivesABoundedView) {
    // Neighbouring bytes differ by 31, so a read that starts one byte off cannot match the
    // expected content.
    ByteVec movie(5000);
    for (size_t i = 0; i < movie.size(); ++i)
        movie[i] = uint8_t(i * 31);
    PKR_HANDLE h = Open(CPkrWriter()
                            .Dir("data\\movie\\")
                            .Stored("intro.bik", movie)
                            .Packed("packed.bik", PKR_COMP_ZLIB, Fix_ZlibStream(movie), movie)
                            .Build());
    SPkrMemberView view;
    ASSERT_TRUE(PKR_GetMemberView(h, "DATA\\MOVIE\\", "Intro.bik", &view)) << LastError();
    // The first member lies directly behind the 8-byte header.
    EXPECT_EQ(view.offset, 8u);
    EXPECT_EQ(view.length, 5000u);
    // The view keeps working while the archive is locked, although PKR_ReadFile is refused in that
    // state, as the test above shows.
    ASSERT_TRUE(PKR_LockFile(h));
    ByteVec got(6000, 0xAA);
    // The full 4096 bytes fit, which leaves 5000 - 4096 = 904 for the next read even though it
    // asks for 4096 again.
    EXPECT_EQ(PKR_ReadMemberView(view, 0, got.data(), 4096), 4096);
    EXPECT_EQ(PKR_ReadMemberView(view, 4096, got.data() + 4096, 4096), 904);  // cut at the member's end
    // At the end of the member the result is 0 and not an error. The target is the start of got,
    // so a stray write would break the comparison below.
    EXPECT_EQ(PKR_ReadMemberView(view, 5000, got.data(), 10), 0);
    got.resize(5000);
    EXPECT_EQ(got, movie);
    EXPECT_TRUE(PKR_UnlockFile(h));

    // A view hands out the bytes as they lie in the file, so a compressed member cannot have one.
    // A failed call leaves fd at -1.
    EXPECT_FALSE(PKR_GetMemberView(h, "data\\movie\\", "packed.bik", &view));
    EXPECT_EQ(LastError(),
              "PKR_GetMemberView: File data\\movie\\\\packed.bik of test.pkr is not stored "
              "uncompressed (method 2)");
    EXPECT_EQ(view.fd, -1);
}

TEST_F(PkrRead, AWritableArchiveGivesNoView) {
    ASSERT_TRUE(Fix_WriteFile("rw.pkr", CPkrWriter().Dir("data\\").Stored("a.bik", Bytes("movie")).Build()));
    PKR_HANDLE h = nullptr;
    ASSERT_TRUE(PKR_Open(&h, "rw.pkr", false));
    SPkrMemberView view;
    // The member is stored uncompressed, so the method is not the obstacle: the same kind of
    // member gives a view when the archive is opened read-only.
    EXPECT_FALSE(PKR_GetMemberView(h, "data\\", "a.bik", &view));
    EXPECT_EQ(LastError(), "PKR_GetMemberView: rw.pkr is open for writing");
    EXPECT_EQ(view.fd, -1);
    EXPECT_TRUE(PKR_Close(h));
}

// Reads on one thread while another adds members and flushes the same writable archive.
TEST_F(PkrRead, ReadsRunBesideFlushesOfAWritableArchive) {
    ByteVec level(30000);
    for (size_t i = 0; i < level.size(); ++i)
        level[i] = uint8_t(i / 70);
    ASSERT_TRUE(Fix_WriteFile(
        "rw.pkr", CPkrWriter().Dir("data\\").Packed("level.trg", PKR_COMP_ZLIB, Fix_ZlibStream(level), level).Build()));
    PKR_HANDLE h = nullptr;
    ASSERT_TRUE(PKR_Open(&h, "rw.pkr", false));
    // A plain bool is enough, because only the reader thread changes it while it runs and the main
    // thread looks at it after the join.
    bool readsOk = true;
    std::thread reader([&] {
        for (int pass = 0; pass < 40; ++pass) {
            uint8_t* p = nullptr;
            uint32_t size = 0;
            // The && matters: p and size are used only after a successful read. A failed one
            // leaves p null, and that null then goes to PKR_FreeBuffer.
            readsOk &= PKR_ReadFile(h, "data\\", "level.trg", &p, &size) && ByteVec(p, p + size) == level;
            PKR_FreeBuffer(p);
        }
    });
    for (int i = 0; i < 20; ++i) {
        const std::string name = "add" + std::to_string(i) + ".bin";
        // PKR_AddFiles takes an array of fixed-size name slots, so a single path is copied into a
        // slot and passed as a list of length 1.
        PKR_NAME_SLOT path = {};
        std::snprintf(path, sizeof path, "%s", name.c_str());
        ASSERT_TRUE(Fix_WriteFile(name, ByteVec(1000, uint8_t(i))));
        EXPECT_TRUE(PKR_AddFiles(h, &path, 1, "data\\")) << LastError();
    }
    reader.join();
    EXPECT_TRUE(readsOk);
    EXPECT_TRUE(PKR_Close(h));
    ASSERT_TRUE(PKR_Open(&h, "rw.pkr", true));
    // The original level.trg and the 20 added files.
    EXPECT_EQ(PKR_GetFileCount(h), 21u);
    EXPECT_TRUE(PKR_VerifyFile(h, "data\\", "add19.bin"));
    PKR_Close(h);
}

// The main thread reads members while a stream thread reads a view of the same archive.
TEST_F(PkrRead, AStreamThreadAndOrdinaryReadsShareTheArchive) {
    // The level is compressed and the movie stored, so the two threads use different paths into
    // the same file at once: PKR_ReadFile here and PKR_ReadMemberView in the stream thread.
    ByteVec movie(64 * 1024), level(50000);
    for (size_t i = 0; i < movie.size(); ++i)
        movie[i] = uint8_t(i * 13 + 1);
    for (size_t i = 0; i < level.size(); ++i)
        level[i] = uint8_t(i / 300);
    PKR_HANDLE h = Open(CPkrWriter()
                            .Dir("data\\")
                            .Packed("level.trg", PKR_COMP_ZLIB, Fix_ZlibStream(level), level)
                            .Dir("data\\voice\\")
                            .Stored("line.bik", movie)
                            .Build());
    SPkrMemberView view;
    ASSERT_TRUE(PKR_GetMemberView(h, "data\\voice\\", "line.bik", &view));
    bool streamOk = true;
    std::thread stream([&] {
        ByteVec got(movie.size());
        for (int pass = 0; pass < 20; ++pass) {
            // The last step starts at 65000 and asks for 1000 bytes with only 536 left. The read
            // is cut at the member's end, which is also the end of got, so nothing is written past
            // the buffer.
            for (size_t pos = 0; pos < got.size(); pos += 1000)
                streamOk &= PKR_ReadMemberView(view, pos, got.data() + pos, 1000) > 0;
            streamOk &= got == movie;
        }
    });
    for (int pass = 0; pass < 20; ++pass) {
        uint8_t* p = nullptr;
        uint32_t size = 0;
        ASSERT_TRUE(PKR_ReadFile(h, "data\\", "level.trg", &p, &size));
        EXPECT_EQ(ByteVec(p, p + size), level);
        PKR_FreeBuffer(p);
    }
    stream.join();
    EXPECT_TRUE(streamOk);
}

TEST_F(PkrRead, ExtractWritesTheMemberAndRefusesAFalseEmptyOne) {
    // Both empty.txt and lost.txt have no stored bytes and CRC 0. They differ in the recorded
    // size: 0 is a truly empty file, while 5 means that content is missing.
    PKR_HANDLE h = Open(CPkrWriter()
                            .Dir("data\\")
                            .Stored("a.txt", Bytes("hello"))
                            .Raw({"empty.txt", {}, PKR_COMP_STORED, 0, 0})
                            .Raw({"lost.txt", {}, PKR_COMP_ZLIB, 5, 0})
                            .Build());
    ASSERT_TRUE(PKR_ExtractFile(h, "data\\", "A.TXT", "a.out"));
    EXPECT_EQ(Fix_ReadFile("a.out"), Bytes("hello"));
    // Extraction accepts the empty member and creates an empty file, although PKR_ReadFile refuses
    // the same member below.
    ASSERT_TRUE(PKR_ExtractFile(h, "data\\", "empty.txt", "empty.out"));
    EXPECT_TRUE(std::filesystem::exists("empty.out"));
    EXPECT_EQ(std::filesystem::file_size("empty.out"), 0u);
    uint8_t* p = nullptr;
    uint32_t size = 0;
    EXPECT_FALSE(PKR_ReadFile(h, "data\\", "empty.txt", &p, &size));  // an empty member cannot be read
    EXPECT_EQ(LastError(), "PKR_ReadFile: File has no size, cannot verify");
    EXPECT_FALSE(PKR_ExtractFile(h, "data\\", "lost.txt", "lost.out"));
    EXPECT_EQ(LastError(), "PKR_ExtractFile: File has no size, cannot verify");
    // The refusal must leave no output file behind, which could pass for a real empty member.
    EXPECT_FALSE(std::filesystem::exists("lost.out"));
    EXPECT_FALSE(PKR_ExtractFile(h, "data\\", "a.txt", "no/such/folder/a.out"));
    EXPECT_EQ(LastError(), "PKR_ExtractFile: Could not open file no/such/folder/a.out");
}

TEST_F(PkrRead, ThousandsOfMembersOpenAndResolve) {
    CPkrWriter writer;
    for (int d = 0; d < 20; ++d) {
        writer.Dir("dir" + std::to_string(100 + d) + "\\");
        // Each file holds its directory and file number as two bytes, so a lookup that lands on
        // the wrong record shows up. The second byte wraps, 399 becoming 143, but the numbers read
        // below (0, 123 and 399) stay distinct.
        for (int f = 0; f < 400; ++f)
            writer.Stored("file" + std::to_string(1000 + f) + ".dat", {uint8_t(d), uint8_t(f)});
    }
    PKR_HANDLE h = Open(writer.Build());
    EXPECT_EQ(PKR_GetDirCount(h), 20u);
    EXPECT_EQ(PKR_GetFileCount(h), 8000u);
    // The first, a middle and the last entry of both ranges, asked for in upper case, so the
    // lookup has to ignore case in a large table as well.
    for (int d : {0, 7, 19}) {
        for (int f : {0, 123, 399}) {
            uint8_t* p = nullptr;
            uint32_t size = 0;
            const std::string dir = "DIR" + std::to_string(100 + d) + "\\";
            const std::string file = "FILE" + std::to_string(1000 + f) + ".DAT";
            ASSERT_TRUE(PKR_ReadFile(h, dir.c_str(), file.c_str(), &p, &size)) << LastError();
            EXPECT_EQ(ByteVec(p, p + size), (ByteVec{uint8_t(d), uint8_t(f)}));
            PKR_FreeBuffer(p);
        }
    }
}

}  // namespace
