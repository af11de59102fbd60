// The flush stopped at every write and sync it makes, by a failing write and by the process dying
// there: the archive then holds exactly its old members or exactly its new ones. And the reasons a
// flush prints.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <tuple>
#include <vector>

#include "core/archive/pkr.h"
#include "core/archive/pkr_internal.h"
#include "tests/fixtures/pkr_writer.h"
#include "tests/fixtures/trace_capture.h"

namespace {

std::string LastError() {
    char text[PKR_ERROR_SIZE];
    PKR_GetLastError(text);
    return text;
}

ByteVec Pattern(size_t n, uint32_t seed) {
    ByteVec out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = uint8_t((i / 13 + seed) % 7 + (i % 3));
    return out;
}

// Every member of the archive: directory, name, method and bytes, in record order.
using SMemberRow = std::tuple<std::string, std::string, int32_t, ByteVec>;
std::vector<SMemberRow> Members(const char* pPath) {
    std::vector<SMemberRow> out;
    PKR_HANDLE h = nullptr;
    if (!PKR_Open(&h, pPath, true)) {
        out.emplace_back("not an archive", LastError(), 0, ByteVec{});
        return out;
    }
    PKR_NAME_SLOT* pDirs = nullptr;
    uint32_t dirCount = 0;
    PKR_GetDirList(h, &pDirs, &dirCount);
    for (uint32_t d = 0; d < dirCount; ++d) {
        PKR_NAME_SLOT* pFiles = nullptr;
        uint32_t fileCount = 0;
        PKR_GetFileList(h, pDirs[d], &pFiles, &fileCount);
        for (uint32_t f = 0; f < fileCount; ++f) {
            PKR_FILEINFO info{};
            PKR_GetFileInfo(h, pDirs[d], pFiles[f], &info);
            uint8_t* p = nullptr;
            uint32_t size = 0;
            ByteVec bytes = {0xDE, 0xAD};
            if (PKR_ReadFile(h, pDirs[d], pFiles[f], &p, &size)) bytes.assign(p, p + size);
            PKR_FreeBuffer(p);
            out.emplace_back(pDirs[d], pFiles[f], info.compression, bytes);
        }
        delete[] pFiles;
    }
    delete[] pDirs;
    PKR_Close(h);
    return out;
}

std::atomic<uint32_t> StopAt{0};
std::atomic<uint32_t> Seen{0};

bool CountAll(uint32_t number) {
    Seen = number;
    return true;
}
bool FailOne(uint32_t number) { return number != StopAt; }
bool DieAt(uint32_t number) {
    if (number == StopAt) _exit(0);
    return true;
}

class PkrFlush : public ::testing::Test {
protected:
    void SetUp() override {
        // The old archive: a zlib member and a stored one.
        PKR_HANDLE h = nullptr;
        ASSERT_TRUE(PKR_Create(&h, "test.pkr"));
        ASSERT_TRUE(PKR_AddDir(h, "data\\"));
        ASSERT_TRUE(PKR_SetDefaultCompression(h, PKR_COMP_ZLIB));
        ASSERT_TRUE(Fix_WriteFile("keep.bin", Pattern(3000, 1)));
        ASSERT_TRUE(PKR_AddFile(h, "keep.bin", "data\\"));
        ASSERT_TRUE(PKR_SetDefaultCompression(h, PKR_COMP_STORED));
        ASSERT_TRUE(Fix_WriteFile("old.bin", Pattern(500, 2)));
        ASSERT_TRUE(PKR_AddFile(h, "old.bin", "data\\"));
        ASSERT_TRUE(PKR_Close(h)) << LastError();
        mBefore = Fix_ReadFile("test.pkr");
        mOld = Members("test.pkr");
        ASSERT_TRUE(Fix_WriteFile("new1.bin", Pattern(4000, 3)));
        ASSERT_TRUE(Fix_WriteFile("new2.bin", Pattern(700, 4)));
    }

    // One flush with two new members (zlib and stored) and one member rewritten in another method;
    // the flush's result.
    static bool FlushChanges(PKR_HANDLE* pHandle) {
        PKR_HANDLE h = nullptr;
        if (!PKR_Open(&h, "test.pkr", false)) return false;
        *pHandle = h;
        return PKR_SetDefaultCompression(h, PKR_COMP_ZLIB) && PKR_AddFile(h, "new1.bin", "data\\") &&
               PKR_SetDefaultCompression(h, PKR_COMP_STORED) && PKR_AddFile(h, "new2.bin", "data\\") &&
               PKR_SetFileCompression(h, "data\\", "old.bin", PKR_COMP_RLE8);
    }

    // The number of writes and syncs of the whole flush, and the members it leaves.
    uint32_t Rehearse() {
        Pkr_SetWriteHook(CountAll);
        PKR_HANDLE h = nullptr;
        EXPECT_TRUE(FlushChanges(&h)) << LastError();
        Pkr_SetWriteHook(nullptr);
        const uint32_t total = Seen;
        EXPECT_TRUE(PKR_Close(h));
        mNew = Members("test.pkr");
        EXPECT_EQ(mNew.size(), 4u);
        EXPECT_NE(mNew, mOld);
        return total;
    }

    CTempDir mDir;
    ByteVec mBefore;
    std::vector<SMemberRow> mOld, mNew;
};

// A failing write or sync puts the old bytes back, whichever it is; a later flush then writes it all.
TEST_F(PkrFlush, AFlushFailingAtAnyWriteLeavesTheOldArchive) {
    const uint32_t total = Rehearse();
    ASSERT_GE(total, 7u);  // three members, the records, a sync, the header, a sync
    for (uint32_t n = 1; n <= total; ++n) {
        SCOPED_TRACE("stopped at " + std::to_string(n) + " of " + std::to_string(total));
        ASSERT_TRUE(Fix_WriteFile("test.pkr", mBefore));
        StopAt = n;
        Pkr_SetWriteHook(FailOne);
        PKR_HANDLE h = nullptr;
        EXPECT_FALSE(FlushChanges(&h));
        Pkr_SetWriteHook(nullptr);
        EXPECT_EQ(LastError().rfind("flushPKR: Could not write ", 0), 0u) << LastError();
        EXPECT_EQ(Fix_ReadFile("test.pkr"), mBefore);
        EXPECT_EQ(Members("test.pkr"), mOld);
        EXPECT_TRUE(PKR_Close(h)) << LastError();
        EXPECT_EQ(Members("test.pkr"), mNew);
    }
}

// A process that dies inside the flush: until the header is written the old archive is whole, after
// it the new one.
TEST_F(PkrFlush, AProcessDyingAtAnyWriteLeavesOneWholeArchive) {
    const uint32_t total = Rehearse();
    for (uint32_t n = 1; n <= total + 1; ++n) {
        SCOPED_TRACE("died at " + std::to_string(n) + " of " + std::to_string(total));
        ASSERT_TRUE(Fix_WriteFile("test.pkr", mBefore));
        StopAt = n;
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Pkr_SetWriteHook(DieAt);
            PKR_HANDLE h = nullptr;
            const bool flushed = FlushChanges(&h);
            _exit(flushed && PKR_Close(h) ? 3 : 4);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), n <= total ? 0 : 3);
        // The last stop is the sync after the header: the header is written by then.
        EXPECT_EQ(Members("test.pkr"), n >= total ? mNew : mOld);
    }
}

// A queued file that cannot be opened at the flush prints why (the system's reason, or that it is no
// longer a regular file, which must not block the flush) and stays pending.
TEST_F(PkrFlush, AQueuedFileThatCannotBeOpenedPrintsTheReason) {
    const struct {
        const char* what;
        bool makePipe;
        const char* printed;
    } rows[] = {
        {"gone", false, "FOPEN ERR: late.bin No such file or directory\n"},
        {"a pipe now", true, "FOPEN ERR: late.bin not a regular file\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(Fix_WriteFile("test.pkr", mBefore));
        ASSERT_TRUE(Fix_WriteFile("late.bin", ByteVec(20, 4)));
        PKR_HANDLE h = nullptr;
        ASSERT_TRUE(PKR_Open(&h, "test.pkr", false));
        ASSERT_TRUE(PKR_AddFile(h, "late.bin", "data\\"));
        std::filesystem::remove("late.bin");
        if (row.makePipe) {
            ASSERT_EQ(mkfifo("late.bin", 0600), 0);
        }
        CTraceCapture capture;
        EXPECT_FALSE(PKR_Close(h));
        EXPECT_EQ(capture.Out(), std::vector<std::string>{row.printed});
        EXPECT_EQ(LastError(), "flushPKR: Could not find added file late.bin");
        EXPECT_EQ(Members("test.pkr"), mOld);
        std::filesystem::remove("late.bin");
    }
}

// Adding a pipe is refused at once instead of blocking.
TEST_F(PkrFlush, APipeCannotBeAdded) {
    ASSERT_EQ(mkfifo("pipe.bin", 0600), 0);
    PKR_HANDLE h = nullptr;
    ASSERT_TRUE(PKR_Open(&h, "test.pkr", false));
    EXPECT_FALSE(PKR_AddFile(h, "pipe.bin", "data\\"));
    EXPECT_EQ(LastError(), "PKR_AddFile: Cannot open file pipe.bin");
    EXPECT_TRUE(PKR_Close(h));
}

}  // namespace
