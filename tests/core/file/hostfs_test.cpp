// Host folders: names found whatever their case, paths joined without overflow.
#include <gtest/gtest.h>

#include <cstring>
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
