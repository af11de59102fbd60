// Only regular files open: a pipe, a folder or a missing file is refused at once, with its reason.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/files.h"

namespace {
namespace fs = std::filesystem;

class PlatFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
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
        ASSERT_NE(pReason, nullptr);
        if (row.pReason) {
            EXPECT_STREQ(pReason, row.pReason);
        }
        EXPECT_EQ(Plat_FopenRegular(Path(row.pName).c_str(), false), nullptr);
    }
}
}  // namespace
