// The extras menu's entries and the cheat entry's sounds and messages.
#include <cstring>

#include "frontend/cheat.h"
#include "tests/frontend/shell/shell_fixture.h"

class ExtrasMenuTest : public CShellTest {};

TEST_F(ExtrasMenuTest, LevelSelectIsOfferedAfterACompletedLevelOrTheUnlock) {
    struct SRow {
        uint8_t count, unlocked;
        int32_t result;  // up from the first entry wraps to the last
    };
    const SRow rows[] = {{0, 0, SHELL_CHEATS}, {1, 0, SHELL_LEVELSELECT}, {0, 1, SHELL_LEVELSELECT}};
    for (const SRow& row : rows) {
        ReleaseKeys();
        Screens.clear();
        GameState.LevelCounts[4] = row.count;
        LevelSelectUnlocked = row.unlocked;
        Taps = {{"Shell_Special", 1, KEY_UP}, {"Shell_Special", 3, KEY_RETURN}};
        EXPECT_EQ(Shell_Special(SHELL_COSTUMES), row.result) << int(row.count) << int(row.unlocked);
    }
}

TEST_F(ExtrasMenuTest, ACheatPlaysItsSoundAndTheNextEntryShowsItsDescription) {
    struct SRow {
        std::vector<uint8_t> keys;  // scan codes of the typed word
        int32_t sound;
        uint8_t pulsating;  // the flag the word toggles, afterwards
    };
    const SRow rows[] = {{{30}, SHELL_SOUND_REFUSED, 0},                         // "A"
                         {{50, 22, 19, 47, 31, 24, 49}, SHELL_SOUND_CHEAT, 1}};  // "MURVSON"
    for (const SRow& row : rows) {
        ReleaseKeys();
        Screens.clear();
        Sounds.clear();
        // The word and Return on the first entry, Escape on the second.
        Taps.clear();
        Taps.push_back({"Shell_InputName", Type(row.keys), KEY_RETURN});
        Taps.push_back({"Shell_InputName", 2, KEY_ESCAPE, 2});
        Shell_EnterCheat();
        EXPECT_EQ(Screens, (std::vector<std::string>{"Shell_EnterCheat", "Shell_InputName", "Shell_InputName"}));
        EXPECT_EQ(CountSound(row.sound), 1);
        EXPECT_EQ(CountSound(SHELL_SOUND_BACK), 1);
        EXPECT_EQ(CheatPulsatingHead, row.pulsating);
        CheatPulsatingHead = 0;
    }
}
