// The special menu's entries and the cheat entry's sounds and messages.
#include <cstring>

#include "tests/frontend/shell/shell_fixture.h"

class SpecialTest : public CShellTest {};

TEST_F(SpecialTest, LevelSelectIsOfferedAfterACompletedLevelOrTheUnlock) {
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

TEST_F(SpecialTest, ACheatPlaysItsSoundAndTheNextEntryShowsItsDescription) {
    struct SRow {
        int32_t lookup;
        int32_t sound;
    };
    for (const SRow& row : {SRow{-1, SHELL_SOUND_REFUSED}, SRow{3, SHELL_SOUND_CHEAT}}) {
        ReleaseKeys();
        Screens.clear();
        Sounds.clear();
        FrontStub_CheatResult = row.lookup;
        CheatTable[3].Description = "pulsating head";
        // A letter and Return on the first entry, Escape on the second.
        Taps = {{"Shell_InputName", 2, 30}, {"Shell_InputName", 4, KEY_RETURN}, {"Shell_InputName", 2, KEY_ESCAPE, 2}};
        Shell_EnterCheat();
        CheatTable[3].Description = nullptr;
        EXPECT_EQ(Screens, (std::vector<std::string>{"Shell_EnterCheat", "Shell_InputName", "Shell_InputName"}));
        EXPECT_EQ(CountSound(row.sound), 1);
        EXPECT_EQ(CountSound(SHELL_SOUND_BACK), 1);
    }
    EXPECT_EQ(Stub_Log().back(), "Costume_SetEnvColours(4096,0)");
}
