// The name entry: typing up to eight characters, BACK and SPACE, a filtered name swapped for a harmless
// word, and cancelling back to the caller's text.
#include <cstring>

#include "tests/frontend/shell/shell_fixture.h"

namespace {
constexpr uint8_t KEY_A = 30, KEY_B = 48, KEY_C = 46, KEY_D = 32, KEY_O = 24, KEY_R = 19, KEY_W = 17, KEY_1 = 2;
}

using NameEntryTest = CShellTest;

TEST_F(NameEntryTest, TypingKeepsEightCharactersAndBackAndSpaceEdit) {
    struct SRow {
        const char* pName;
        std::vector<uint8_t> keys;
        const char* pResult;
    };
    const SRow rows[] = {
        {"nine letters keep eight", {KEY_A, KEY_B, KEY_C, KEY_D, KEY_A, KEY_B, KEY_C, KEY_D, KEY_A}, "ABCDABCD"},
        {"back removes the last", {KEY_A, KEY_B, KEY_BACK, KEY_C}, "AC"},
        {"back on an empty text does nothing", {KEY_BACK, KEY_BACK, KEY_1}, "1"},
        {"space puts a blank", {KEY_A, KEY_SPACE, KEY_B}, "A B"},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.pName);
        ReleaseKeys();
        Screens.clear();
        Taps.clear();
        Taps.push_back({"Shell_InputName", Type(row.keys), KEY_RETURN});
        char buffer[9] = {};
        EXPECT_EQ(Shell_InputName(buffer, 1, 0, nullptr), 1);
        EXPECT_STREQ(buffer, row.pResult);
    }
}

TEST_F(NameEntryTest, AnEmptyTextIsNotAccepted) {
    Taps = {{"Shell_InputName", 2, KEY_RETURN}, {"Shell_InputName", 4, KEY_ESCAPE}};
    char buffer[9] = {};
    EXPECT_EQ(Shell_InputName(buffer, 1, 0, nullptr), 0);
    EXPECT_STREQ(buffer, "");
}

TEST_F(NameEntryTest, CancelRestoresTheCallersText) {
    Type({KEY_A, KEY_B, KEY_ESCAPE});
    char buffer[9] = "WOW";
    EXPECT_EQ(Shell_InputName(buffer, 0, 0, nullptr), 0);
    EXPECT_STREQ(buffer, "WOW");
}

TEST_F(NameEntryTest, AnUnterminatedStartingTextCountsAsItsFirstEight) {
    // Twelve bytes without a terminator: BACK works on the eighth character, and nothing past the
    // ninth byte is written.
    Type({KEY_BACK, KEY_RETURN});
    char buffer[12];
    std::memcpy(buffer, "ABCDEFGHIJKL", 12);
    EXPECT_EQ(Shell_InputName(buffer, 0, 0, nullptr), 1);
    EXPECT_STREQ(buffer, "ABCDEFG");
    EXPECT_EQ(std::memcmp(buffer + 9, "JKL", 3), 0);
}

TEST_F(NameEntryTest, AFilteredNameIsSwappedForAHarmlessWordThatCanBeAccepted) {
    // "bAdWoRd" in any case, inside a longer name; then Return long after the hero has left.
    Type({KEY_A, KEY_B, KEY_A, KEY_D, KEY_W, KEY_O, KEY_R, KEY_D, KEY_RETURN});
    Taps.push_back({"Shell_InputName", 120, KEY_RETURN});
    Taps.push_back({"Shell_InputName", 200, KEY_ESCAPE});  // gives up if the swap never came
    char buffer[9] = {};
    EXPECT_EQ(Shell_InputName(buffer, 1, 0, nullptr), 1);
    bool known = false;
    for (const char* pWord : NameReplacementWords)
        known |= std::strncmp(buffer, pWord, 8) == 0 && std::strlen(buffer) == std::min<size_t>(std::strlen(pWord), 8);
    EXPECT_TRUE(known) << buffer;
    EXPECT_EQ(Shell_FindFilterWord("xxxbadword"), -1) << "past the nine bytes of a name";
    EXPECT_EQ(Shell_FindFilterWord("BaDwOrD"), 0);
    EXPECT_EQ(Shell_FindFilterWord("BADWORX"), -1);
}
