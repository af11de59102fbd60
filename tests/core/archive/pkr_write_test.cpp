// The writing side: every member form written and read back, the orders of the format, duplicates,
// changes of compression and names, and flushes that fail without harming the archive.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <string>

#include "core/archive/pkr.h"
#include "core/util/reader.h"
#include "tests/fixtures/pkr_writer.h"

namespace {

std::string LastError() {
    char text[PKR_ERROR_SIZE];
    PKR_GetLastError(text);
    return text;
}

// Returns the bytes DE AD when the read fails, so one comparison checks both success and content.
// No member in these tests has that content, and PendingMembersCannotBeReadOrVerified expects the
// marker on purpose.
ByteVec Read(PKR_HANDLE h, const char* pDir, const char* pFile) {
    uint8_t* p = nullptr;
    uint32_t size = 0;
    if (!PKR_ReadFile(h, pDir, pFile, &p, &size)) return {0xDE, 0xAD};
    ByteVec out(p, p + size);
    PKR_FreeBuffer(p);
    return out;
}

// Copies the names and frees the list, so callers own nothing from the library. An unknown
// directory and one without files can both appear as an empty result.
std::vector<std::string> Files(PKR_HANDLE h, const char* pDir) {
    PKR_NAME_SLOT* pList = nullptr;
    uint32_t count = 0;
    std::vector<std::string> out;
    if (!PKR_GetFileList(h, pDir, &pList, &count)) return out;
    for (uint32_t i = 0; i < count; ++i)
        out.push_back(pList[i]);
    delete[] pList;
    return out;
}

// The fixture holds no handle, so each test closes its own. Added files are read from disk when
// the archive is flushed, not when they are added, and many tests depend on the time between the
// two.
class PkrWrite : public ::testing::Test {
protected:
    // A new archive with the directory "data\" holding the given disk files.
    PKR_HANDLE Build(const std::vector<std::pair<std::string, ByteVec>>& files, int32_t method = PKR_COMP_STORED) {
        PKR_HANDLE h = nullptr;
        EXPECT_TRUE(PKR_Create(&h, "test.pkr"));
        EXPECT_TRUE(PKR_AddDir(h, "data\\"));
        // Has to come before the files are added, since each one takes the default method in force
        // at that moment.
        EXPECT_TRUE(PKR_SetDefaultCompression(h, method));
        for (const auto& [name, bytes] : files) {
            EXPECT_TRUE(Fix_WriteFile(name, bytes));
            EXPECT_TRUE(PKR_AddFile(h, name.c_str(), "data\\")) << LastError();
        }
        return h;
    }
    // Closing flushes what is pending, so afterwards the test sees what really reached the disk.
    // The old handle must not be used again; callers replace it with the result.
    PKR_HANDLE Reopen(PKR_HANDLE h, bool readOnly = true) {
        EXPECT_TRUE(PKR_Close(h)) << LastError();
        PKR_HANDLE out = nullptr;
        EXPECT_TRUE(PKR_Open(&out, "test.pkr", readOnly)) << LastError();
        return out;
    }

    CTempDir mDir;
};

TEST_F(PkrWrite, EveryMemberFormRoundTrips) {
    ByteVec patterned(100000);
    for (size_t i = 0; i < patterned.size(); ++i)
        patterned[i] = uint8_t((i / 37) ^ (i % 5));
    // The shapes are a single byte, ten bytes without a repeat, one run longer than a 16-bit count
    // can hold (70000 against 65535), and a long mixed pattern.
    const struct {
        const char* name;
        ByteVec bytes;
    } shapes[] = {
        {"one", {42}},
        {"ten", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"runs", ByteVec(70000, 'A')},
        {"patterned", patterned},
    };
    // The last value, -3, is not a method that members can be written with. It checks that such a
    // default still produces a readable member.
    const int32_t methods[] = {PKR_COMP_STORED, PKR_COMP_RLE8, PKR_COMP_RLE16, PKR_COMP_ZLIB, PKR_COMP_BZIP2, -3};
    PKR_HANDLE h = nullptr;
    ASSERT_TRUE(PKR_Create(&h, "test.pkr"));
    ASSERT_TRUE(PKR_AddDir(h, "data\\"));
    for (int32_t method : methods) {
        ASSERT_TRUE(PKR_SetDefaultCompression(h, method));
        for (const auto& shape : shapes) {
            // Adding 10 keeps the number positive, so the method -3 gives names like one_7.bin,
            // and each pair of shape and method gets its own file.
            const std::string name = std::string(shape.name) + "_" + std::to_string(method + 10) + ".bin";
            ASSERT_TRUE(Fix_WriteFile(name, shape.bytes));
            ASSERT_TRUE(PKR_AddFile(h, name.c_str(), "data\\")) << LastError();
        }
    }
    h = Reopen(h);
    for (int32_t method : methods) {
        for (const auto& shape : shapes) {
            const std::string name = std::string(shape.name) + "_" + std::to_string(method + 10) + ".bin";
            SCOPED_TRACE(name);
            EXPECT_EQ(Read(h, "data\\", name.c_str()), shape.bytes) << LastError();
            EXPECT_TRUE(PKR_VerifyFile(h, "data\\", name.c_str()));
            PKR_FILEINFO info;
            ASSERT_TRUE(PKR_GetFileInfo(h, "data\\", name.c_str(), &info));
            // The recorded CRC covers the plain bytes, so it is the same for every method.
            EXPECT_EQ(info.crc, Fix_Crc32(shape.bytes));
            // Refused and failing methods fall back to storing: "OPTIMAL", and zlib on tiny inputs.
            const bool stored = method == -3 || (method == PKR_COMP_ZLIB && shape.bytes.size() <= 10);
            // Only the cases named above fall back to storing. RLE8 is kept even for the ten
            // different bytes, where a pair for each byte makes the data larger.
            EXPECT_EQ(info.compression, stored ? PKR_COMP_STORED : method);
        }
    }
    PKR_Close(h);
}

TEST_F(PkrWrite, DirectoriesAndFilesKeepTheFormatsOrder) {
    PKR_HANDLE h = nullptr;
    ASSERT_TRUE(PKR_Create(&h, "test.pkr"));
    // Added out of order on purpose: the archive must list them sorted by name whatever the order
    // of the calls.
    for (const char* dir : {"zeta\\", "Alpha\\", "beta\\"})
        ASSERT_TRUE(PKR_AddDir(h, dir));
    ASSERT_TRUE(Fix_WriteFile("b.raw", {1}));
    ASSERT_TRUE(Fix_WriteFile("a.wav", {2}));
    ASSERT_TRUE(Fix_WriteFile("noext", {3}));
    ASSERT_TRUE(Fix_WriteFile("C.RAW", {4}));
    for (const char* f : {"a.wav", "b.raw", "noext", "C.RAW"})
        ASSERT_TRUE(PKR_AddFile(h, f, "beta\\"));
    // The same file name may appear in two directories. Reading it back from zeta\, the first
    // directory added and the last one listed, shows that the files stay with their directory
    // after sorting.
    ASSERT_TRUE(PKR_AddFile(h, "a.wav", "zeta\\"));
    h = Reopen(h);
    PKR_NAME_SLOT* pList = nullptr;
    uint32_t count = 0;
    ASSERT_TRUE(PKR_GetDirList(h, &pList, &count));
    ASSERT_EQ(count, 3u);
    EXPECT_STREQ(pList[0], "Alpha\\");
    EXPECT_STREQ(pList[1], "beta\\");
    EXPECT_STREQ(pList[2], "zeta\\");
    delete[] pList;
    // By extension first (none counts as " "), then by name.
    EXPECT_EQ(Files(h, "beta\\"), (std::vector<std::string>{"noext", "b.raw", "C.RAW", "a.wav"}));
    EXPECT_EQ(Read(h, "zeta\\", "a.wav"), ByteVec{2});
    PKR_Close(h);
}

TEST_F(PkrWrite, NamesDifferingOnlyInCaseAreDuplicates) {
    PKR_HANDLE h = Build({{"x.txt", {1}}});
    EXPECT_FALSE(PKR_AddDir(h, "DATA\\"));
    EXPECT_EQ(LastError(), "dirAddToPKR: Dir already added.");
    // The folder is needed to have a second disk file whose name differs only in case. Just the
    // last part of the path becomes the member's name, so sub/X.TXT collides with x.txt.
    std::filesystem::create_directory("sub");
    ASSERT_TRUE(Fix_WriteFile("sub/X.TXT", {2}));
    EXPECT_FALSE(PKR_AddFile(h, "sub/X.TXT", "data\\"));
    EXPECT_EQ(LastError(), "fileAddToPKR: File Already added.");
    EXPECT_FALSE(PKR_AddFile(h, "x.txt", "nowhere\\"));
    EXPECT_EQ(LastError(), "PKR_AddFile: Dir nowhere\\ is not found");
    EXPECT_FALSE(PKR_AddFile(h, "missing.txt", "data\\"));
    EXPECT_EQ(LastError(), "PKR_AddFile: Cannot open file missing.txt");
    h = Reopen(h);
    // The content is still that of the first file, so the refused duplicate changed nothing.
    EXPECT_EQ(Read(h, "data\\", "X.txt"), ByteVec{1});
    PKR_Close(h);
}

TEST_F(PkrWrite, NamesMustFitTheirFields) {
    PKR_HANDLE h = Build({});
    // A name field has 32 bytes including the terminator, so 31 characters are the longest name
    // that fits and 32 the shortest that does not.
    const std::string fits(31, 'n'), tooLong(32, 'n');
    EXPECT_TRUE(PKR_AddDir(h, fits.c_str()));
    EXPECT_FALSE(PKR_AddDir(h, tooLong.c_str()));
    ASSERT_TRUE(Fix_WriteFile(fits, {1}));
    ASSERT_TRUE(Fix_WriteFile(tooLong, {2}));
    EXPECT_TRUE(PKR_AddFile(h, fits.c_str(), "data\\"));
    EXPECT_FALSE(PKR_AddFile(h, tooLong.c_str(), "data\\"));
    EXPECT_NE(LastError().find("does not fit in 31 characters"), std::string::npos);
    PKR_Close(h);
}

TEST_F(PkrWrite, AddFilesPassesOverDuplicatesAndStopsAtOtherFailures) {
    PKR_HANDLE h = Build({{"a.txt", {1}}});
    ASSERT_TRUE(Fix_WriteFile("b.txt", {2}));
    PKR_NAME_SLOT paths[3] = {"a.txt", "b.txt", "gone.txt"};
    // a.txt is already in the archive and is passed over without failing the call, and b.txt is
    // added.
    EXPECT_TRUE(PKR_AddFiles(h, paths, 2, "data\\"));
    // Both existing names are now passed over, so the missing gone.txt is the one that stops the
    // call.
    EXPECT_FALSE(PKR_AddFiles(h, paths, 3, "data\\"));
    EXPECT_EQ(LastError(), "PKR_AddFile: Cannot open file gone.txt");
    h = Reopen(h);
    EXPECT_EQ(Files(h, "data\\"), (std::vector<std::string>{"a.txt", "b.txt"}));
    PKR_Close(h);
}

// A queued disk file that is gone or shrank stays pending; everything else is written and the flush
// (and so the close) reports the failure.
TEST_F(PkrWrite, AMissingOrShrunkDiskFileFailsOnlyItself) {
    const struct {
        const char* what;
        void (*damage)(const char* pPath);
        const char* message;
    } rows[] = {
        {"gone", [](const char* pPath) { std::filesystem::remove(pPath); },
         "flushPKR: Could not find added file bad.bin"},
        {"shrank", [](const char* pPath) { Fix_WriteFile(pPath, ByteVec(10, 7)); },
         "flushPKR: Could not read 100 bytes of added file bad.bin"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // On the second pass PKR_Create starts again over the test.pkr of the first, as the list
        // of exactly two files below confirms.
        PKR_HANDLE h = Build({{"keep.bin", {1, 2, 3}}});
        ASSERT_TRUE(PKR_Close(h));
        ASSERT_TRUE(PKR_Open(&h, "test.pkr", false));
        ASSERT_TRUE(Fix_WriteFile("good.bin", ByteVec(50, 5)));
        ASSERT_TRUE(Fix_WriteFile("bad.bin", ByteVec(100, 7)));
        ASSERT_TRUE(PKR_AddFile(h, "good.bin", "data\\"));
        ASSERT_TRUE(PKR_AddFile(h, "bad.bin", "data\\"));
        // The damage must come after PKR_AddFile, which accepted the file while it still had its
        // 100 bytes. The flush inside PKR_Close reads the content and finds the difference.
        row.damage("bad.bin");
        EXPECT_FALSE(PKR_Close(h));
        EXPECT_EQ(LastError(), row.message);
        ASSERT_TRUE(PKR_Open(&h, "test.pkr", true)) << LastError();
        EXPECT_EQ(Files(h, "data\\"), (std::vector<std::string>{"good.bin", "keep.bin"}));
        EXPECT_EQ(Read(h, "data\\", "good.bin"), ByteVec(50, 5));
        EXPECT_EQ(Read(h, "data\\", "keep.bin"), (ByteVec{1, 2, 3}));
        PKR_Close(h);
    }
}

TEST_F(PkrWrite, AMemberLeftPendingIsWrittenByALaterFlush) {
    PKR_HANDLE h = Build({{"keep.bin", {1}}});
    ASSERT_TRUE(Fix_WriteFile("late.bin", ByteVec(20, 4)));
    // Only queues the file. Its content is not read yet, so moving it away on the next line makes
    // the coming flush fail.
    ASSERT_TRUE(PKR_AddFile(h, "late.bin", "data\\"));
    std::filesystem::rename("late.bin", "away.bin");
    EXPECT_FALSE(PKR_AddDir(h, "more\\"));  // the flush writes the directory, not late.bin
    EXPECT_EQ(LastError(), "flushPKR: Could not find added file late.bin");
    std::filesystem::rename("away.bin", "late.bin");
    // The file is back under its queued name, so the flush in this close writes it without a
    // second PKR_AddFile.
    h = Reopen(h);
    EXPECT_EQ(PKR_GetDirCount(h), 2u);
    EXPECT_EQ(Read(h, "data\\", "late.bin"), ByteVec(20, 4));
    PKR_Close(h);
}

// A write that fails part way (the file may not grow past a limit) puts every old byte back.
TEST_F(PkrWrite, AFlushThatCannotWriteLeavesTheArchiveAsItWas) {
    PKR_HANDLE h = Build({{"keep.bin", {1, 2, 3}}});
    ASSERT_TRUE(PKR_Close(h));
    const ByteVec before = Fix_ReadFile("test.pkr");
    // The 3 bytes of keep.bin start at offset 72 and are padded to 76. The footer of 12 bytes, one
    // directory record of 40 and one file record of 52 then end at 180.
    ASSERT_EQ(before.size(), 180u);  // new bytes go from here
    const uint64_t member = 5000;
    // The first limit, 190, stops the write 10 bytes into the new member, which starts at 180 (B4
    // in hex). The second, 5200, lets all 5000 bytes through up to 5180 (143C in hex) and stops 20
    // bytes into the footer and records.
    const struct {
        const char* what;
        uint64_t limit;
        const char* message;
    } rows[] = {
        {"the member", before.size() + 10, "flushPKR: Could not write a member at offset 000000B4 of test.pkr"},
        {"the records", before.size() + member + 20,
         "flushPKR: Could not write the records at offset 0000143C of test.pkr"},
    };
    ASSERT_TRUE(Fix_WriteFile("more.bin", ByteVec(member, 9)));
    // Writing past the file size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored the write returns an error instead, and the flush can handle it.
    void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(PKR_Open(&h, "test.pkr", false));
        ASSERT_TRUE(PKR_AddFile(h, "more.bin", "data\\"));
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit limited = old;
        // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise
        // the soft one again afterwards.
        limited.rlim_cur = rlim_t(row.limit);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        const bool closed = PKR_Close(h);
        // The limit holds for the whole process and not just for this archive, so it is lifted
        // before the checks and before the next row writes anything.
        setrlimit(RLIMIT_FSIZE, &old);
        EXPECT_FALSE(closed);
        EXPECT_EQ(LastError(), row.message);
        EXPECT_EQ(Fix_ReadFile("test.pkr"), before);
    }
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(std::filesystem::exists("test.pkr.flush~"));
}

TEST_F(PkrWrite, PendingMembersCannotBeReadOrVerified) {
    PKR_HANDLE h = Build({{"a.bin", {1}}});
    EXPECT_TRUE(PKR_Close(h));
    ASSERT_TRUE(PKR_Open(&h, "test.pkr", false));
    ASSERT_TRUE(Fix_WriteFile("b.bin", {2}));
    ASSERT_TRUE(PKR_AddFile(h, "b.bin", "data\\"));
    // The two refusals differ: verifying says that the file has not been added yet, while reading
    // sees only a record without a size.
    EXPECT_FALSE(PKR_VerifyFile(h, "data\\", "b.bin"));
    EXPECT_EQ(LastError(), "PKR_VerifyFile: This file has not been added, cannot be verified.");
    EXPECT_EQ(Read(h, "data\\", "b.bin"), (ByteVec{0xDE, 0xAD}));
    EXPECT_EQ(LastError(), "PKR_ReadFile: File has no size, cannot verify");
    h = Reopen(h);
    EXPECT_EQ(Read(h, "data\\", "b.bin"), ByteVec{2});
    PKR_Close(h);
}

// A flush appends behind the last byte of the file, so the records the old header points at are
// never overwritten.
TEST_F(PkrWrite, NewMembersGoPastTheOldRecords) {
    PKR_HANDLE h = Build({{"a.bin", ByteVec(10, 1)}});
    h = Reopen(h, false);
    // a.bin starts at 72 and its 10 bytes are padded to 84. The footer of 12 bytes and records of
    // 40 and 52 bytes bring the file to 188.
    const ByteVec before = Fix_ReadFile("test.pkr");
    ASSERT_EQ(before.size(), 188u);  // the dead empty footer and records of two flushes, a.bin, its records
    ASSERT_TRUE(PKR_SetAlignment(h, 16));
    ASSERT_TRUE(Fix_WriteFile("b.bin", ByteVec(5, 2)));
    ASSERT_TRUE(PKR_AddFile(h, "b.bin", "data\\"));
    h = Reopen(h);
    PKR_FILEINFO a, b;
    ASSERT_TRUE(PKR_GetFileInfo(h, "data\\", "a.bin", &a));
    ASSERT_TRUE(PKR_GetFileInfo(h, "data\\", "b.bin", &b));
    // The new alignment applies to what is written from now on. a.bin stays at 72, which is not a
    // multiple of 16.
    EXPECT_EQ(a.offset, 72u);
    EXPECT_EQ(b.offset, 192u);  // 188 rounded up to 16
    const ByteVec bytes = Fix_ReadFile("test.pkr");
    // Skips the 8-byte header, whose footer offset has to change. Everything behind it, old footer
    // and records included, must be the same byte for byte.
    EXPECT_TRUE(std::equal(before.begin() + 8, before.end(), bytes.begin() + 8));
    CByteReader r(bytes.data(), bytes.size());
    // The header's second field, at offset 4, holds the position of the current footer.
    r.at(4);
    EXPECT_EQ(r.u32(), 208u);  // 192 + 5 rounded up to 16
    EXPECT_EQ(Read(h, "data\\", "b.bin"), ByteVec(5, 2));
    EXPECT_FALSE(PKR_SetAlignment(h, 0));
    EXPECT_FALSE(PKR_SetAlignment(h, PKR_MAX_ALIGNMENT + 1));
    PKR_Close(h);
}

TEST_F(PkrWrite, ChangingTheMethodRewritesTheData) {
    const ByteVec runs(20000, 'r');
    PKR_HANDLE h = Build({{"runs.bin", runs}});
    h = Reopen(h, false);
    // Each change starts from the form the previous one left, so the data goes from stored through
    // four compressed forms and back, and every step must unpack the old form correctly.
    for (int32_t method : {PKR_COMP_ZLIB, PKR_COMP_RLE16, PKR_COMP_BZIP2, PKR_COMP_RLE8, PKR_COMP_STORED}) {
        SCOPED_TRACE(method);
        ASSERT_TRUE(PKR_SetFileCompression(h, "DATA\\", "RUNS.BIN", method)) << LastError();
        EXPECT_EQ(Read(h, "data\\", "runs.bin"), runs) << LastError();
        h = Reopen(h, false);
        PKR_FILEINFO info;
        ASSERT_TRUE(PKR_GetFileInfo(h, "data\\", "runs.bin", &info));
        EXPECT_EQ(info.compression, method);
        // Compares two conditions: the stored size equals the plain 20000 bytes exactly when the
        // method is stored. A compressed form that saved nothing would fail here.
        EXPECT_EQ(info.storedSize == runs.size(), method == PKR_COMP_STORED);
        EXPECT_EQ(Read(h, "data\\", "runs.bin"), runs) << LastError();
    }
    PKR_Close(h);
}

TEST_F(PkrWrite, SetFileInfoRenamesAndChangesTheMethod) {
    PKR_HANDLE h = Build({{"b.raw", ByteVec(300, 'b')}, {"c.raw", {3}}});
    PKR_FILEINFO info;
    // Fetches the current record first, so that only the name and the method differ in what
    // PKR_SetFileInfo receives.
    ASSERT_TRUE(PKR_GetFileInfo(h, "data\\", "b.raw", &info));
    std::snprintf(info.name, sizeof info.name, "%s", "d.raw");
    info.compression = PKR_COMP_RLE8;
    ASSERT_TRUE(PKR_SetFileInfo(h, "data\\", "b.raw", &info)) << LastError();
    // The renamed file moves to its sorted place behind c.raw, before any reopen.
    EXPECT_EQ(Files(h, "data\\"), (std::vector<std::string>{"c.raw", "d.raw"}));
    // The new name equals the existing c.raw but for case, so the rename is refused as a
    // duplicate.
    std::snprintf(info.name, sizeof info.name, "%s", "C.RAW");
    EXPECT_FALSE(PKR_SetFileInfo(h, "data\\", "d.raw", &info));
    EXPECT_EQ(LastError(), "fileAddToPKR: File Already added.");
    h = Reopen(h);
    EXPECT_EQ(Read(h, "data\\", "d.raw"), ByteVec(300, 'b'));
    ASSERT_TRUE(PKR_GetFileInfo(h, "data\\", "d.raw", &info));
    EXPECT_EQ(info.compression, PKR_COMP_RLE8);
    // A count byte reaches at most 255, so 300 equal bytes need two pairs, 255 and 45, which makes
    // 4 bytes.
    EXPECT_EQ(info.storedSize, 4u);
    PKR_Close(h);
}

TEST_F(PkrWrite, ReadOnlyAndLockedArchivesAreNotWritten) {
    PKR_HANDLE h = Build({{"a.bin", {1}}});
    h = Reopen(h, true);
    EXPECT_FALSE(PKR_AddDir(h, "more\\"));
    EXPECT_EQ(LastError(), "PKR_AddDir: test.pkr is open read-only");
    EXPECT_FALSE(PKR_SetFileCompression(h, "data\\", "a.bin", PKR_COMP_ZLIB));
    h = Reopen(h, false);
    ASSERT_TRUE(PKR_LockFile(h));
    // The directory is recorded in memory first and the lock stops only the flush that follows, so
    // the call returns false although the directory is kept.
    EXPECT_FALSE(PKR_AddDir(h, "more\\"));
    EXPECT_EQ(LastError(), "flushPKR: test.pkr is locked");
    ASSERT_TRUE(PKR_UnlockFile(h));
    h = Reopen(h, true);  // closing flushed the directory added while locked
    EXPECT_EQ(PKR_GetDirCount(h), 2u);
    PKR_Close(h);
}

}  // namespace
