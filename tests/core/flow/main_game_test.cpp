// The end-code dispatch of the game main: cleanup kind, restart point, next step and shell arguments.
#include "effects/screen.h"
#include "tests/core/flow/spine_fixture.h"
#include "tests/fixtures/trg_writer.h"
#include "world/camera.h"
#include "world/trig.h"

namespace {
const std::vector<std::string> DispatchCalls = {
    "Init_LevelCleanup(0)", "Init_LevelCleanup(2)", "Init_LevelCleanup(3)",  "Front_GameOver",
    "Front_StartLevel",     "Front_AskSaveProgress", "Front_UpdateUnlocks",
};
}  // namespace

namespace {
void NoteRestart(const char* pName) { CSpineTest::NoteCleanup(pName); }
}  // namespace

class DispatchTest : public CSpineTest {};

TEST_F(DispatchTest, EndCodeTable) {
    // greyed: the last frame was greyed out (its rows went through the console frame-buffer calls);
    // countdownAfter: what is left of the hold the grey-out sets, all of it when nothing waited.
    struct SRow {
        int32_t endCode;
        std::vector<std::string> calls;
        bool restartReachedKept;
        EMainStep next;
        SShellArgs args;
        bool restartNameKept;
        bool greyed;
        uint32_t countdownAfter;
    };
    const SRow rows[] = {
        {2, {"Init_LevelCleanup(0)", "Front_GameOver"}, true, MAINSTEP_FRONTEND, {0, 0}, false, true, 0},
        {9, {"Init_LevelCleanup(0)", "Front_GameOver"}, true, MAINSTEP_FRONTEND, {0, 0}, false, true, 0},
        {3,
         {"Init_LevelCleanup(0)", "Front_UpdateUnlocks", "Front_AskSaveProgress", "Front_StartLevel"},
         false,
         MAINSTEP_PLAY,
         {0, 0},
         false,
         true,
         0},
        {6, {"Init_LevelCleanup(2)"}, false, MAINSTEP_PLAY, {0, 0}, true, false, 0},
        {7, {"Init_LevelCleanup(0)"}, false, MAINSTEP_FRONTEND, {0, 0}, false, true, 0x1E005A},
        {8,
         {"Init_LevelCleanup(0)", "Front_StartLevel"},
         false,
         MAINSTEP_PLAY,
         {0, 0},
         false,
         false,
         0},
        {10, {"Init_LevelCleanup(0)"}, false, MAINSTEP_FRONTEND, {1, 0}, false, true, 0x1E005A},
        {11, {"Init_LevelCleanup(0)"}, false, MAINSTEP_FRONTEND, {0, 0}, false, false, 0},
        {4, {}, false, MAINSTEP_SHUTDOWN, {0, 0}, true, false, 0},
        {0, {}, false, MAINSTEP_SHUTDOWN, {0, 0}, true, false, 0},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.endCode);
        Stub_StartRecording();
        Traces().clear();
        ShellArgs = {0, 0};
        GameState = DefaultGameState;
        std::strcpy(GameState.LevelName, "l1a3_t");  // the next level, for completion
        RestartReached = 1;
        EndCode = row.endCode;
        Stub_SetHook(NoteRestart);
        if (row.endCode == ENDCODE_DIED || row.endCode == ENDCODE_FAILED) AnswerGameOver(false);
        EXPECT_EQ(Main_EndLevel(), row.next);
        EndAnswer();
        Stub_SetHook(CSpineTest::NoteCleanup);
        // A level that goes on has a camera following its hero; a resume from a restart point made it
        // before the restart point's list ran, so that list may steer it.
        if (row.next == MAINSTEP_PLAY) {
            ASSERT_NE(CameraList, nullptr);
            EXPECT_EQ(static_cast<CCamera*>(CameraList)->GetTripodItem(), MechList);
        }
        if (row.endCode == 6) {  // the restart ran (no restart node in this table) with the camera made
            EXPECT_TRUE(Traced("Tried to execute a restart with no restart node set"));
            EXPECT_NE(CameraList, nullptr);
        }
        // The front end's own hero (placeholder) is created after the calls recorded here.
        std::vector<std::string> calls = Calls(DispatchCalls);
        if (row.endCode == 2 || row.endCode == 9 || row.endCode == 7 || row.endCode == 10 || row.endCode == 11 ||
            row.endCode == 3)
            calls.erase(std::remove_if(calls.begin(), calls.end(),
                                       [](const std::string& c) { return c == "CPlayer::CPlayer"; }),
                        calls.end());
        EXPECT_EQ(calls, row.calls);
        EXPECT_EQ(Traced("stubbed out: StoreImage"), row.greyed);
        EXPECT_EQ(WaitCountdown.load(), row.countdownAfter);
        WaitCountdown = 0;
        EXPECT_EQ(RestartReached, row.restartReachedKept ? 1 : 0);
        EXPECT_EQ(ShellArgs.mToTraining, row.args.mToTraining);
        EXPECT_EQ(ShellArgs.mCreditsFirst, row.args.mCreditsFirst);
        EXPECT_EQ(GameState.RestartName[0] != 0, row.restartNameKept);
        EXPECT_EQ(Traced("Unknown EndCode"), row.next == MAINSTEP_SHUTDOWN);
        // Only the resume from a restart point parses the (here absent) trigger file again and runs the
        // restart; a level start runs the restart after loading the file.
        EXPECT_EQ(Traced("No trigger file to parse"), row.endCode == 6);
        EXPECT_EQ(Traced("Tried to execute a restart with no restart node set"),
                  row.endCode == 6 || row.endCode == 3 || row.endCode == 8);
        for (CItem** pp : {&MechList, &CameraList})
            while (*pp)
                delete *pp;
    }
}

TEST_F(DispatchTest, LevelCleanupEndsTheFade) {
    for (int32_t kind : {CLEANUP_LEVEL, CLEANUP_RESTART}) {
        SCOPED_TRACE(kind);
        Screen_StartFade(255, 0, 0, 255, 3, 0);
        Init_LevelCleanup(kind);
        EXPECT_EQ(ScreenFade.mFramesLeft, 0);
        EXPECT_EQ(ScreenFade.mPriority, 0);
    }
    ScreenFade = {};
}

TEST_F(DispatchTest, CompletionCounting) {
    struct SRow {
        const char* pNext;
        int32_t difficulty;
        uint8_t countBefore;
        int32_t countedIndex;  // -1: nothing counted
        uint8_t countAfter;
        EMainStep step;
        bool saveOffered;
        bool creditsFirst;
        const char* pTrace;
    };
    const SRow rows[] = {
        {"l1a3_t", 2, 0, 1, 1, MAINSTEP_PLAY, true, false, nullptr},       // l1a3's kind 3 has the value 2
        {"l1a4_t", 2, 0, 2, 1, MAINSTEP_PLAY, false, false, nullptr},      // kind 1: no prompt
        {"l1a4_t", 0, 0, 2, 1, MAINSTEP_PLAY, true, false, nullptr},       // kid mode: always
        {"l1a3_t", 2, 255, 1, 255, MAINSTEP_PLAY, true, false, nullptr},   // saturates
        {"l8a7_t", 2, 0, 33, 1, MAINSTEP_FRONTEND, false, true, nullptr},  // after the last level
        {"L8A7_T", 2, 254, 33, 255, MAINSTEP_FRONTEND, false, true, nullptr},
        {"l8a7_t", 2, 255, 33, 255, MAINSTEP_FRONTEND, false, true, nullptr},
        {"l1a1_t", 2, 0, -1, 0, MAINSTEP_PLAY, false, false, "Bad LevelIndex"},  // index 0 has no level before
        {"l9a1_t", 2, 0, -1, 0, MAINSTEP_PLAY, false, false, "Bad LevelIndex"},  // not in the table
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(std::string(row.pNext) + " count " + std::to_string(row.countBefore));
        Stub_StartRecording();
        Traces().clear();
        ShellArgs = {0, 0};
        GameState = DefaultGameState;
        std::strcpy(GameState.LevelName, row.pNext);
        Difficulty = row.difficulty;
        if (row.countedIndex >= 0) GameState.LevelCounts[row.countedIndex] = row.countBefore;
        SSaveGame before = GameState;
        EndCode = ENDCODE_COMPLETE;
        EXPECT_EQ(Main_DispatchEndCode(), row.step);
        for (int i = 0; i < NUMLEVELS; ++i) {
            uint8_t expected = i == row.countedIndex ? row.countAfter : before.LevelCounts[i];
            EXPECT_EQ(GameState.LevelCounts[i], expected) << i;
        }
        EXPECT_EQ(Count("Front_AskSaveProgress"), row.saveOffered ? 1u : 0u);
        EXPECT_EQ(Count("Front_UpdateUnlocks"), 1u);
        EXPECT_EQ(ShellArgs.mCreditsFirst, row.creditsFirst ? 1 : 0);
        if (row.pTrace) {
            EXPECT_TRUE(Traced(row.pTrace));
        }
        for (CItem** pp : {&MechList, &CameraList})
            while (*pp)
                delete *pp;
    }
}

TEST_F(DispatchTest, GameOverRetryStartsTheLevelAgainKeepingTheRestartPoint) {
    for (int32_t endCode : {ENDCODE_DIED, ENDCODE_FAILED}) {
        SCOPED_TRACE(endCode);
        Stub_StartRecording();
        AnswerGameOver(true);
        RestartReached = 1;
        EndCode = endCode;
        EXPECT_EQ(Main_EndLevel(), MAINSTEP_PLAY);
        EndAnswer();
        EXPECT_EQ(RestartReached, 1);
        EXPECT_EQ(Count("Front_StartLevel"), 1u);
        EXPECT_EQ(WaitCountdown.load(), 0u);  // the wait before the screen ran down
        for (CItem** pp : {&MechList, &CameraList})
            while (*pp)
                delete *pp;
    }
}

TEST_F(DispatchTest, CompletionAndRestartStartALevel) {
    struct SRow {
        int32_t endCode;
        const char* pNext;
    };
    const SRow rows[] = {{ENDCODE_COMPLETE, "l1a3_t"}, {ENDCODE_RESTART, "l1a1_t"}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.endCode);
        Stub_StartRecording();
        std::strcpy(GameState.LevelName, row.pNext);
        EndCode = row.endCode;
        EXPECT_EQ(Main_DispatchEndCode(), MAINSTEP_PLAY);
        EXPECT_EQ(Count("Front_StartLevel"), 1u);
        for (CItem** pp : {&MechList, &CameraList})
            while (*pp)
                delete *pp;
    }
}

namespace {
// The level a scripted shell chooses on its visit.
const char* ShellChoice = "";
intptr_t ScriptedShell(intptr_t, intptr_t) {
    std::strncpy(GameState.LevelName, ShellChoice, sizeof GameState.LevelName - 1);
    GameState.LevelName[sizeof GameState.LevelName - 1] = 0;
    return 0;
}
}  // namespace

TEST_F(DispatchTest, ElsewhenContestSwapsTheSecondLevelAfterTheFrontEnd) {
    struct SRow {
        uint8_t contest;
        const char* pChosen;
        const char* pStarted;
    };
    const SRow rows[] = {
        {1, "l1a2_t", "l1a2a_t"}, {1, "L1A2_T", "l1a2a_t"},  {0, "l1a2_t", "l1a2_t"},
        {1, "l1a3_t", "l1a3_t"},  {1, "l1a2a_t", "l1a2a_t"},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(std::string(row.pChosen) + " contest " + std::to_string(row.contest));
        Stub_StartRecording();
        GameState = DefaultGameState;
        ElsewhenContest = row.contest;
        QuitRequested = 0;
        ShellChoice = row.pChosen;
        // The shell is loaded first, so the front end's own load finds it and calls the scripted entry.
        Module_Load("shell", 1);
        ASSERT_NE(LoadedModules, nullptr);
        LoadedModules->mpUser[0] = ScriptedShell;
        EXPECT_EQ(Main_FrontEnd(), MAINSTEP_PLAY);
        EXPECT_STREQ(GameState.LevelName, row.pStarted);
        EXPECT_EQ(Count("Front_StartLevel"), 1u);
        for (CItem** pp : {&MechList, &CameraList})
            while (*pp)
                delete *pp;
    }

    // A level reached by completing the one before does not pass through the front end: no swap.
    ElsewhenContest = 1;
    std::strcpy(GameState.LevelName, "l1a2_t");
    EndCode = ENDCODE_COMPLETE;
    EXPECT_EQ(Main_DispatchEndCode(), MAINSTEP_PLAY);
    EXPECT_STREQ(GameState.LevelName, "l1a2_t");
    for (CItem** pp : {&MechList, &CameraList})
        while (*pp)
            delete *pp;
}

namespace {
// A level file whose command point names the next level, and a restart point with its own list.
ByteVec FlowTriggerFile(const char* pNext) {
    STrgFile f;
    f.mNodes = {Trg_CommandPoint({}, 0x42, STrgList().Op(181).S(pNext)),
                Trg_RestartPoint({}, {5, 6, 7}, {0, 100, 0}, "mid", STrgList().Op(302).W(3))};
    return Trg_WriteFile(f);
}
}  // namespace

TEST_F(DispatchTest, LoadNewTrgEndCodesReachTheDispatch) {
    struct SRow {
        const char* pNamed;
        int32_t endCode;
        const char* pCall;  // what the dispatch went on to
    };
    const SRow rows[] = {{"l1a2_t", ENDCODE_COMPLETE, "Front_StartLevel"},
                         {"L1A1_T", ENDCODE_FAILED, "Front_GameOver"}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.pNamed);
        GameState = DefaultGameState;
        EndCode = 0;
        ASSERT_TRUE(Trig_LoadTriggerImage("l1a1_t.trg", FlowTriggerFile(row.pNamed)));
        Stub_StartRecording();
        Trig_TriggerCommandPoint(0x42);
        Trig_ExecutePendingLists();
        EXPECT_EQ(EndCode, row.endCode);
        EXPECT_STRCASEEQ(GameState.LevelName, row.pNamed);
        if (row.endCode == ENDCODE_FAILED) AnswerGameOver(false);
        EXPECT_EQ(Main_DispatchEndCode(), row.endCode == ENDCODE_COMPLETE ? MAINSTEP_PLAY : MAINSTEP_FRONTEND);
        EndAnswer();
        EXPECT_EQ(Count(row.pCall), 1u);
        EXPECT_EQ(TrigFile, nullptr);  // the level's cleanup freed the file
        for (CItem** pp : {&MechList, &CameraList})
            while (*pp)
                delete *pp;
    }
}

TEST_F(DispatchTest, ResumingFromARestartPointPlacesTheNewHero) {
    ASSERT_TRUE(Trig_LoadTriggerImage("l1a1_t.trg", FlowTriggerFile("l1a2_t")));
    ASSERT_TRUE(Trig_SetRestart("mid"));
    EndCode = ENDCODE_RESTARTPOINT;
    EXPECT_EQ(Main_DispatchEndCode(), MAINSTEP_PLAY);
    ASSERT_NE(MechList, nullptr);
    EXPECT_EQ(MechList->mPos.x, 5 << 12);
    EXPECT_EQ(MechList->mPos.z, 7 << 12);
    EXPECT_EQ(EndLevelNode, 3);                    // the restart point's list ran
    EXPECT_NE(Trig_FindCommandPoint(0), nullptr);  // the file was parsed again
    Init_LevelCleanup(CLEANUP_LEVEL);
    for (CItem** pp : {&MechList, &CameraList})
        while (*pp)
            delete *pp;
}
