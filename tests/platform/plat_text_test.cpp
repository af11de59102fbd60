// The case-insensitive ASCII compare: only A-Z fold, bytes order unsigned, a prefix comes first.
#include <gtest/gtest.h>

#include <string_view>

#include "platform/text.h"

namespace {
int Sign(int v) { return (v > 0) - (v < 0); }

TEST(PlatText, CompareNoCaseOrdersLowerCasedBytes) {
    using namespace std::string_view_literals;
    struct SRow {
        std::string_view mA, mB;
        int mSign;
    };
    const SRow rows[] = {
        {"", "", 0},
        {"DATA.PKR", "data.pkr", 0},
        {"Vantor PC", "vANTOR pc", 0},
        {"abc", "abd", -1},
        {"ABD", "abc", 1},
        {"ab", "abc", -1},  // a prefix first
        {"ABC", "ab", 1},
        {"", "a", -1},
        {"_", "a", -1},  // '_' sorts before the letters, as in the C locale's strcasecmp
        {"_", "A", -1},  // ... whatever the letter's case: 'A' folds to 'a' first
        {"[", "{", -1},  // neighbours of A-Z and a-z do not fold
        {"@", "`", -1},
        {"\xC4", "\xE4", -1},     // no folding beyond ASCII
        {"\xE9", "z", 1},         // bytes compare unsigned
        {"a\0b"sv, "A\0B"sv, 0},  // the whole view counts, not up to a NUL
        {"a\0b"sv, "a\0c"sv, -1},
    };
    for (const SRow& r : rows) {
        SCOPED_TRACE(std::string(r.mA) + " / " + std::string(r.mB));
        EXPECT_EQ(Sign(Plat_CompareNoCase(r.mA, r.mB)), r.mSign);
        EXPECT_EQ(Sign(Plat_CompareNoCase(r.mB, r.mA)), -r.mSign);
        EXPECT_EQ(Plat_EqualNoCase(r.mA, r.mB), r.mSign == 0);
    }
}
}  // namespace
