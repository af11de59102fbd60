// The main menu: its moves between the two columns, the dim "continue" before a game, the accept keys,
// the level "continue" plays and the icons of its entries.
#include <cstring>

#include "tests/frontend/shell/shell_fixture.h"

class MainMenuTest : public CShellTest {};

TEST_F(MainMenuTest, MovesWrapAndSkipTheDimContinue) {
    enum { UP, DOWN, RIGHT, LEFT };
    struct SRow {
        int32_t from, dir;
        bool started;
        int32_t to;
    };
    const SRow rows[] = {
        {0, UP, true, 7},    {1, UP, true, 0},    {1, UP, false, 7},   {7, DOWN, true, 0},  {7, DOWN, false, 1},
        {2, DOWN, true, 3},  {3, RIGHT, true, 7}, {4, LEFT, true, 0},  {4, LEFT, false, 1}, {6, LEFT, true, 2},
        {2, RIGHT, true, 6}, {5, RIGHT, true, 5}, {1, LEFT, false, 1}, {3, DOWN, true, 4},
    };
    for (const SRow& row : rows)
        EXPECT_EQ(Shell_MainMenuStep(row.from, row.dir, row.started), row.to)
            << row.from << " dir " << row.dir << " started " << row.started;
}

TEST_F(MainMenuTest, ContinueBeforeAGameIsRefusedWithItsSound) {
    // A default code of "continue" before any game: the menu opens on it all the same, refuses it in
    // its first frame, then moves off it to "new game", which the next Return accepts.
    Key(KEY_RETURN, true);
    Taps = {{"Shell_MainMenu", 1, KEY_RETURN}, {"Shell_MainMenu", 3, KEY_RETURN}};
    EXPECT_EQ(Shell_MainMenu(SHELL_CONTINUE), SHELL_NEWGAME);
    EXPECT_EQ(CountSound(SHELL_SOUND_REFUSED), 1);
    EXPECT_EQ(CountSound(SHELL_SOUND_MOVE), 1);
    EXPECT_EQ(CountSound(SHELL_SOUND_ACCEPT), 1);
}

TEST_F(MainMenuTest, AnUnknownDefaultOpensOnOptions) {
    Taps = {{"Shell_MainMenu", 1, KEY_RETURN}};
    EXPECT_EQ(Shell_MainMenu(99), SHELL_OPTIONS);
}

TEST_F(MainMenuTest, HoldingDownMovesOnceThenEveryOtherFrameAfterTwenty) {
    GameState.Started = 1;
    // Down held from the first poll for 25 polls, then Return: moves at hold counts 0, 22 and 24.
    static int32_t polls;
    polls = 0;
    PcMenuReadObserver = [] {
        ++polls;
        if (polls == 1) Key(KEY_DOWN, true);
        if (polls == 26) Key(KEY_DOWN, false);
        if (polls == 27) Key(KEY_RETURN, true);
    };
    EXPECT_EQ(Shell_MainMenu(SHELL_CONTINUE), int32_t(MainMenuOptions[3].Code));
    EXPECT_EQ(CountSound(SHELL_SOUND_MOVE), 3);
}

TEST_F(MainMenuTest, TheJoystickAcceptButtonAccepts) {
    AttachPad();
    StartDevices();
    static int32_t polls;
    polls = 0;
    PcMenuReadObserver = [] {
        if (++polls == 1) JoyButton(3, true);  // the jump button of the default bindings
        if (polls == 10) WinQuitSeen = true;   // a menu deaf to it gives up here
    };
    EXPECT_EQ(Shell_MainMenu(SHELL_NEWGAME), SHELL_NEWGAME);
    EXPECT_EQ(CountSound(SHELL_SOUND_ACCEPT), 1);
}

TEST_F(MainMenuTest, ContinuePicksTheFirstLeastCompletedLevel) {
    struct SRow {
        std::vector<std::pair<int32_t, uint8_t>> counts;  // all others 1
        int32_t next;
        bool allDone;
    };
    const SRow rows[] = {{{}, 0, true}, {{{7, 0}}, 7, false}, {{{3, 0}, {2, 0}}, 2, false}, {{{0, 5}}, 1, true}};
    for (const SRow& row : rows) {
        std::memset(GameState.LevelCounts, 1, sizeof GameState.LevelCounts);
        for (auto [index, count] : row.counts)
            GameState.LevelCounts[index] = count;
        bool allDone = false;
        EXPECT_EQ(Shell_FindNextLevel(&allDone), row.next);
        EXPECT_EQ(allDone, row.allDone);
    }
}

TEST_F(MainMenuTest, AnIconWhoseModelFileIsMissingIsHidden) {
    CShellIcon* pIcon = new CShellIcon;
    // "items" and "icons" are not loaded in this rig: every icon hides instead of keeping a wrong model.
    for (int32_t i = 0; i < MAINMENU_OPTIONS; ++i) {
        pIcon->mFlags &= ~CBody::BODYFLAG_HIDDEN;
        pIcon->Setup(i);
        EXPECT_TRUE(pIcon->mFlags & CBody::BODYFLAG_HIDDEN) << i;
    }
    delete pIcon;
}
