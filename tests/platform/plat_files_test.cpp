// Only regular files open: a pipe, a folder or a missing file is refused at once, with its reason.
// Names are found in a folder whatever their letter case.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/files.h"

namespace {
namespace fs = std::filesystem;

// Gives each test an empty folder of its own under the system's temporary folder. Path turns a
// bare name into a full path there, returned as a string by value, so a c_str() taken from it
// lasts only to the end of the statement that uses it.
class PlatFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run side by side out of each other's folder.
        // Tests within one process share the name, so the folder is emptied at both ends.
        mDir = fs::temp_directory_path() / ("vantor_files_" + std::to_string(getpid()));
        fs::remove_all(mDir);
        fs::create_directories(mDir);
    }
    void TearDown() override { fs::remove_all(mDir); }
    std::string Path(const char* pName) const { return (mDir / pName).string(); }
    fs::path mDir;
};

TEST_F(PlatFilesTest, RegularFilesOpenForReadingAndWriting) {
    {
        FILE* f = std::fopen(Path("a.bin").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("abc", f);
        std::fclose(f);
    }
    // Starts as a non-null text so that the null seen after the open proves that success clears
    // the reason.
    const char* pReason = "unset";
    FILE* f = Plat_FopenRegular(Path("a.bin").c_str(), false, &pReason);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(pReason, nullptr);
    char text[4] = {};
    EXPECT_EQ(std::fread(text, 1, 3, f), 3u);
    EXPECT_STREQ(text, "abc");
    std::fclose(f);

    int fd = Plat_OpenRegularFile(Path("a.bin").c_str(), true);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(write(fd, "x", 1), 1);
    close(fd);
}

TEST_F(PlatFilesTest, PipesFoldersAndMissingFilesAreRefusedWithTheirReason) {
    // A plain blocking open of a pipe for reading waits until a writer comes. None ever does here,
    // so such an open would hang the test instead of failing it.
    ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
    fs::create_directories(Path("folder"));
    struct SRow {
        const char* pName;
        const char* pReason;
    };
    const SRow rows[] = {
        {"pipe", "not a regular file"},
        {"folder", nullptr},  // the system refuses or the check does; either way it does not open
        {"missing", "No such file or directory"},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.pName);
        const char* pReason = nullptr;
        EXPECT_EQ(Plat_OpenRegularFile(Path(row.pName).c_str(), false, &pReason), -1);
        // A reason has to be set for every refusal, the folder's too, even though that row leaves
        // its wording open.
        ASSERT_NE(pReason, nullptr);
        if (row.pReason) {
            EXPECT_STREQ(pReason, row.pReason);
        }
        EXPECT_EQ(Plat_FopenRegular(Path(row.pName).c_str(), false), nullptr);
    }
}

TEST_F(PlatFilesTest, FindNameNoCaseFindsTheNameOnDisk) {
    {
        FILE* f = std::fopen(Path("DATA.PKR").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
        f = std::fopen(Path("VANTOR.REG").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    // This folder and the file VANTOR.REG differ only in case, so the test needs a file system
    // that tells the two apart.
    fs::create_directories(Path("Vantor.reg"));  // an exact name that is no file
    fs::create_directories(Path("SAVE"));
    ASSERT_EQ(mkfifo(Path("Pipe.dat").c_str(), 0600), 0);
    const std::string folder = mDir.string();
    struct SRow {
        const char* pName;
        EPlatFind mFind;
        const char* pExpected;  // null: not found
    };
    // Only letter case may differ: DATA.PK does not match DATA.PKR by its beginning, and an empty
    // name finds nothing.
    const SRow rows[] = {
        {"data.pkr", EPlatFind::AnyEntry, "DATA.PKR"},
        {"data.pkr", EPlatFind::RegularFile, "DATA.PKR"},
        {"save", EPlatFind::AnyEntry, "SAVE"},
        {"save", EPlatFind::RegularFile, nullptr},
        {"Vantor.reg", EPlatFind::AnyEntry, "Vantor.reg"},     // the exact name wins
        {"Vantor.reg", EPlatFind::RegularFile, "VANTOR.REG"},  // ... unless it is not a file
        {"pipe.dat", EPlatFind::AnyEntry, "Pipe.dat"},
        {"pipe.dat", EPlatFind::RegularFile, nullptr},
        {"missing", EPlatFind::AnyEntry, nullptr},
        {"", EPlatFind::AnyEntry, nullptr},
        {"DATA.PK", EPlatFind::AnyEntry, nullptr},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(std::string(row.pName) + (row.mFind == EPlatFind::RegularFile ? " (file)" : ""));
        char out[64];
        // Filled with a character no expected name contains, so that the empty string after a
        // failed search proves the call wrote the NUL itself.
        std::memset(out, '#', sizeof out);
        EXPECT_EQ(Plat_FindNameNoCase(folder.c_str(), row.pName, out, sizeof out, row.mFind), row.pExpected != nullptr);
        EXPECT_STREQ(out, row.pExpected ? row.pExpected : "");
    }

    char exact[9], tooSmall[8];  // "DATA.PKR" needs 9 bytes with its NUL
    EXPECT_TRUE(Plat_FindNameNoCase(folder.c_str(), "data.pkr", exact, sizeof exact));
    // The eight letters would fill this buffer and leave no room for the NUL. The call then fails
    // and leaves an empty string, not a shortened name.
    EXPECT_FALSE(Plat_FindNameNoCase(folder.c_str(), "data.pkr", tooSmall, sizeof tooSmall));
    EXPECT_STREQ(tooSmall, "");
    char out[64] = "x";
    EXPECT_FALSE(Plat_FindNameNoCase(Path("no such folder").c_str(), "data.pkr", out, sizeof out));
    EXPECT_STREQ(out, "");
    // A null name or a null folder counts as not found.
    EXPECT_FALSE(Plat_FindNameNoCase(folder.c_str(), nullptr, out, sizeof out));
    EXPECT_FALSE(Plat_FindNameNoCase(nullptr, "data.pkr", out, sizeof out));
}
}  // namespace
