// The front end's flow on a manual clock with scripted key taps: the first visit's legal notice and
// title, the routes to a level, quitting and the closed window.
#include <cstring>

#include "core/system/pctimer.h"
#include "tests/frontend/shell/shell_fixture.h"

class ShellFlowTest : public CShellTest {
protected:
    void SetUp() override {
        CShellTest::SetUp();
        ShellInitialised = 0;  // Shell_Main brings it up
    }
    int32_t Run() { return Shell_Main(nullptr); }
    static std::vector<std::string> Menus() {
        std::vector<std::string> out;
        for (const std::string& s : Screens)
            if (s != "Shell_Main") out.push_back(s);
        return out;
    }
};

TEST_F(ShellFlowTest, FirstVisitShowsLegalAndTitleThenANewGameOnNormal) {
    LegalShown = 0;
    ReturnToTitle = 1;
    uint32_t legalEnd = 0;
    // The title's first poll is its entry's; the main menu opens on "new game" and the difficulty screen
    // on "normal", so Return alone goes through.
    Taps = {{"Shell_TitleScreen", 2, KEY_RETURN}, {"Shell_MainMenu", 1, KEY_RETURN}, {"Shell_NewGame", 1, KEY_RETURN}};
    static uint32_t* pLegalEnd;
    pLegalEnd = &legalEnd;
    ShellScreenObserver = [](const char* pName) {
        if (!Screens.empty() && Screens.back() == "Shell_LegalScreen") *pLegalEnd = TickCount.load();
        OnScreen(pName);
    };
    const uint32_t start = TickCount.load();
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(Menus(), (std::vector<std::string>{"Shell_LegalScreen", "Shell_TitleScreen", "Shell_MainMenu",
                                                 "Shell_NewGame"}));
    EXPECT_EQ(legalEnd - start, 181u) << "the legal notice lasts until the 181st tick";
    EXPECT_STREQ(GameState.LevelName, "l1a1_t");
    EXPECT_EQ(GameState.Difficulty, 2);
    EXPECT_EQ(GameState.Started, 1);
    EXPECT_EQ(KidModeControls, 0);
    EXPECT_EQ(QuitRequested, 0);
    EXPECT_EQ(ShellInitialised, 0);
    EXPECT_EQ(LegalShown, 1);
    EXPECT_EQ(ReturnToTitle, 0);
}

TEST_F(ShellFlowTest, LaterVisitsSkipLegalAndTitle) {
    Taps = {{"Shell_MainMenu", 1, KEY_RETURN}, {"Shell_NewGame", 1, KEY_RETURN}};
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(Menus(), (std::vector<std::string>{"Shell_MainMenu", "Shell_NewGame"}));
}

TEST_F(ShellFlowTest, ANewGameClearsTheCountsAndCarriedStateButKeepsUnlocks) {
    GameState.Started = 1;
    GameState.LevelCounts[0] = 3;
    GameState.WebCartridges = 9;
    GameState.Costumes = 0x15;
    // "continue" is selected: down to "new game", then easy (one up from normal).
    Taps = {{"Shell_MainMenu", 1, KEY_DOWN}, {"Shell_MainMenu", 3, KEY_RETURN}, {"Shell_NewGame", 1, KEY_UP},
            {"Shell_NewGame", 3, KEY_RETURN}};
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(GameState.LevelCounts[0], 0);
    EXPECT_EQ(GameState.WebCartridges, DefaultGameState.WebCartridges);
    EXPECT_EQ(GameState.Costumes, 0x15u);
    EXPECT_EQ(GameState.Difficulty, 1);
    EXPECT_EQ(Difficulty, 1);
}

TEST_F(ShellFlowTest, ContinuePlaysTheLeastCompletedLevel) {
    GameState.Started = 1;
    std::memset(GameState.LevelCounts, 2, sizeof GameState.LevelCounts);
    GameState.LevelCounts[5] = 1;
    GameState.LevelCounts[9] = 1;
    Taps = {{"Shell_MainMenu", 1, KEY_RETURN}};
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(Menus(), (std::vector<std::string>{"Shell_MainMenu"}));
    EXPECT_STREQ(GameState.LevelName, LevelTable[5].Name);
}

TEST_F(ShellFlowTest, LevelSelectWithAndWithoutTheUnlock) {
    struct SRow {
        uint8_t unlocked;
        std::vector<std::string> screens;
    };
    const SRow rows[] = {
        {0, {"Shell_MainMenu", "Shell_Special", "Shell_LevelSelect"}},
        {1, {"Shell_MainMenu", "Shell_Special", "Shell_LevelSelect", "Shell_NewGame"}},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(int(row.unlocked));
        ReleaseKeys();
        Screens.clear();
        GameState = DefaultGameState;
        GameState.Started = 1;
        GameState.LevelCounts[0] = 1;
        GameState.Difficulty = 3;
        Difficulty = 3;
        LevelSelectUnlocked = row.unlocked;
        // From "continue": right to "training", down twice to "special"; its fourth entry; the second
        // level listed.
        Taps = {{"Shell_MainMenu", 1, KEY_RIGHT},     {"Shell_MainMenu", 3, KEY_DOWN},
                {"Shell_MainMenu", 5, KEY_DOWN},      {"Shell_MainMenu", 7, KEY_RETURN},
                {"Shell_Special", 1, KEY_DOWN},       {"Shell_Special", 3, KEY_DOWN},
                {"Shell_Special", 5, KEY_DOWN},       {"Shell_Special", 7, KEY_RETURN},
                {"Shell_LevelSelect", 1, KEY_DOWN},   {"Shell_LevelSelect", 3, KEY_RETURN},
                {"Shell_NewGame", 1, KEY_RETURN}};
        EXPECT_EQ(Run(), 1);
        EXPECT_EQ(Menus(), row.screens);
        EXPECT_STREQ(GameState.LevelName, LevelTable[1].Name);
        EXPECT_EQ(GameState.RestartName[0], 0);
        // Without the unlock the difficulty stays; with it the difficulty screen chose "normal".
        EXPECT_EQ(Difficulty, row.unlocked ? 2 : 3);
    }
}

TEST_F(ShellFlowTest, QuitSetsQuitRequestedWithTheFrontEndDown) {
    // "new game" is selected: down twice to "quit".
    Taps = {{"Shell_MainMenu", 1, KEY_DOWN}, {"Shell_MainMenu", 3, KEY_DOWN}, {"Shell_MainMenu", 5, KEY_RETURN}};
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(QuitRequested, 1);
    EXPECT_EQ(ShellInitialised, 0);
}

TEST_F(ShellFlowTest, ClosingTheWindowOnAnyScreenQuits) {
    for (const char* pScreen : {"Shell_MainMenu", "Shell_NewGame", "Shell_Special"}) {
        SCOPED_TRACE(pScreen);
        ReleaseKeys();
        Screens.clear();
        QuitRequested = 0;
        WinQuitSeen = false;
        GameState.Started = 0;
        // "new game" is selected; "special" is right and down from it.
        if (std::string(pScreen) == "Shell_Special")
            Taps = {{"Shell_MainMenu", 1, KEY_RIGHT}, {"Shell_MainMenu", 3, KEY_DOWN}, {"Shell_MainMenu", 5, KEY_RETURN}};
        else
            Taps = {{"Shell_MainMenu", 1, KEY_RETURN}};
        static const char* pTarget;
        pTarget = pScreen;
        ShellScreenObserver = [](const char* pName) {
            OnScreen(pName);
            if (std::strcmp(pName, pTarget) == 0) WinQuitSeen = true;  // what the pump sets on a close or F12
        };
        EXPECT_EQ(Run(), 1);
        EXPECT_EQ(Screens.back(), pScreen);
        EXPECT_EQ(QuitRequested, 1);
        EXPECT_EQ(ShellInitialised, 0);
    }
}
