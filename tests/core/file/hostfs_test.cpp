// Host folders: names found whatever their case, paths joined without overflow, files replaced whole
// through temporary files that a killed write does not leave in the way.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "core/file/hostfs.h"
#include "tests/fixtures/fixtures.h"

TEST(HostFs, JoinPathFitsOrRefuses) {
    struct SRow {
        std::string folder, name;
        size_t size;
        const char* expected;  // null: refused
    } rows[] = {
        {"save", "VANTORGM.DAT", 260, "save/VANTORGM.DAT"},
        {"save/", "VANTORGM.DAT", 260, "save/VANTORGM.DAT"},
        {"", "data.pkr", 260, "data.pkr"},
        {"ab", "cd", 6, "ab/cd"},  // exactly fits with its NUL
        {"ab", "cde", 6, nullptr},
        {std::string(300, 'x'), "y", 260, nullptr},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.folder + " + " + row.name);
        char out[300];
        std::memset(out, '#', sizeof out);
        bool ok = HostFs_JoinPath(out, row.size, row.folder.c_str(), row.name.c_str());
        EXPECT_EQ(ok, row.expected != nullptr);
        EXPECT_STREQ(out, row.expected ? row.expected : "");
        EXPECT_EQ(out[row.size], '#');  // nothing written past the buffer
    }
}

TEST(HostFs, NamesAreFoundWhateverTheirCase) {
    CTempDir dir;
    ASSERT_TRUE(Fix_WriteFile("DATA.PKR", {1}));
    ASSERT_TRUE(Fix_WriteFile("Media.pkr", {1}));
    ASSERT_TRUE(Fix_WriteFile("media.PKR", {1}));
    ASSERT_TRUE(Fix_WriteFile("SAVE/VantorGM.dat", {1}));
    char out[HOSTFS_PATH_SIZE];
    EXPECT_TRUE(HostFs_FindName(".", "data.pkr", out, sizeof out));
    EXPECT_STREQ(out, "DATA.PKR");
    EXPECT_TRUE(HostFs_FindName(".", "Media.pkr", out, sizeof out));
    EXPECT_STREQ(out, "Media.pkr");  // the exact name wins over other spellings
    EXPECT_FALSE(HostFs_FindName(".", "missing.pkr", out, sizeof out));
    EXPECT_STREQ(out, "");
    char tiny[4];
    EXPECT_FALSE(HostFs_FindName(".", "data.pkr", tiny, sizeof tiny));  // does not fit
}

namespace {
// The id of a process that has ended (a child that has been waited for).
pid_t EndedPid() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

std::set<std::string> Names(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}
}  // namespace

// What writes killed before their rename left: a plain ".tmp" of older builds and ".<pid>-<n>.tmp" of
// ended processes are removed; a folder at the old name, another running process's file and names of
// other shapes stay, and none blocks the write.
TEST(HostFs, ReplaceRemovesOnlyStaleTemporaryFilesOfTheName) {
    CTempDir dir;
    const std::string ended = std::to_string(EndedPid());
    ASSERT_TRUE(Fix_WriteFile("sub/Vantor.cfg", {9}));
    ASSERT_TRUE(Fix_WriteFile("sub/Vantor.cfg.tmp/keep", {1}));  // a folder at the old name
    const char* kept[] = {"Vantor.cfg.1-4.tmp",  // a live process (pid 1) may still be writing it
                          "Vantor.cfg.bak", "Vantor.cfg.12x-1.tmp", "Vantor.cfg.-1.tmp", "Vantor.cfg.77-.tmp",
                          "Vantor.cfg.77-1.tmpx", "Other.cfg.tmp"};
    for (const char* pName : kept)
        ASSERT_TRUE(Fix_WriteFile(std::string("sub/") + pName, {2}));
    const std::string removed[] = {"Vantor.cfg." + ended + "-1.tmp", "Vantor.cfg." + ended + "-12.tmp"};
    for (const std::string& name : removed)
        ASSERT_TRUE(Fix_WriteFile("sub/" + name, {3}));
    ASSERT_TRUE(Fix_WriteFile("sub/Other.cfg." + ended + "-1.tmp", {3}));
    std::filesystem::create_directory("sub/Vantor.cfg." + ended + "-2.tmp");  // a folder: not ours

    std::string why = "unset";
    const uint8_t bytes[] = {5, 6, 7};
    ASSERT_EQ(HostFs_ReplaceFile("sub/Vantor.cfg", bytes, sizeof bytes, "T", &why), EHostWrite::Done);
    EXPECT_EQ(why, "");
    EXPECT_EQ(Fix_ReadFile("sub/Vantor.cfg"), (ByteVec{5, 6, 7}));
    std::set<std::string> want(std::begin(kept), std::end(kept));
    want.insert({"Vantor.cfg", "Vantor.cfg.tmp", "Other.cfg." + ended + "-1.tmp", "Vantor.cfg." + ended + "-2.tmp"});
    EXPECT_EQ(Names("sub"), want);
    EXPECT_EQ(Fix_ReadFile("sub/Vantor.cfg.tmp/keep"), (ByteVec{1}));

    // A plain old-style temporary file goes; a bare name is a file of the current folder.
    ASSERT_TRUE(Fix_WriteFile("Bare.bin.tmp", {1}));
    ASSERT_EQ(HostFs_ReplaceFile("Bare.bin", bytes, sizeof bytes, "T"), EHostWrite::Done);
    EXPECT_EQ(Names("."), (std::set<std::string>{"Bare.bin", "sub"}));
}

// Each write has a temporary name of its own, gone after the write whether it succeeded or failed.
TEST(HostFs, ReplaceLeavesNoTemporaryFileAndGivesTheReason) {
    CTempDir dir;
    const uint8_t bytes[] = {1, 2};
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(HostFs_ReplaceFile("a.bin", bytes, sizeof bytes, "T"), EHostWrite::Done);
    EXPECT_EQ(Names("."), (std::set<std::string>{"a.bin"}));

    // No descriptor left to open the temporary file with.
    rlimit old;
    getrlimit(RLIMIT_NOFILE, &old);
    rlimit none = old;
    none.rlim_cur = 0;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
    std::string why;
    const EHostWrite created = HostFs_ReplaceFile("a.bin", bytes, 1, "T", &why);
    setrlimit(RLIMIT_NOFILE, &old);
    EXPECT_EQ(created, EHostWrite::CannotCreate);
    EXPECT_EQ(why, std::strerror(EMFILE));

    // A folder in the file's place: the rename fails, and the folder keeps what it holds.
    ASSERT_TRUE(Fix_WriteFile("b.bin/keep", {4}));
    EXPECT_EQ(HostFs_ReplaceFile("b.bin", bytes, sizeof bytes, "T", &why), EHostWrite::CannotWrite);
    EXPECT_EQ(why, std::strerror(EISDIR));
    EXPECT_EQ(Names("."), (std::set<std::string>{"a.bin", "b.bin"}));
    EXPECT_EQ(Fix_ReadFile("a.bin"), (ByteVec{1, 2}));
}
