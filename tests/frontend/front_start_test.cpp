// The level start from the record, the restart name kept in it, the unlocks derived from the completion
// counts and the target-practice rotation.
#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "core/math/matrix.h"
#include "core/memory/mem.h"
#include "core/sound/speech.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "frontend/front.h"
#include "hero/player.h"
#include "tests/world/trig_fixture.h"
#include "world/camera.h"

namespace {
const std::string LONG_NAME(60, 'r');

// A level with a start-up list that selects "start", and two further restart points.
STrgFile LevelFile(TrgPos start, TrgPos mid, const std::string& midName = "mid") {
    STrgFile f;
    f.mNodes = {Trg_AutoExec(STrgList().Op(176).S("start")),                 // 0
                Trg_RestartPoint({}, start, {0, 0, 0}, "start", STrgList()),  // 1
                Trg_RestartPoint({}, mid, {0, 0, 0}, midName, STrgList()),    // 2
                Trg_Point({}, {1, 2, 3})};                                    // 3
    return f;
}

class FrontStartTest : public CTrigTest {
protected:
    void SetUp() override {
        CTrigTest::SetUp();
        Math_BuildSinCosTable();
        std::memcpy(mSavedOrder, TargetPracticeOrder, sizeof mSavedOrder);
        mSavedIndex = TargetPracticeIndex;
        mSavedContest = ElsewhenContest;
        mSavedRand = RandState;
        for (int32_t i = 0; i < TARGET_PRACTICE_LEVELS; ++i)
            TargetPracticeOrder[i] = i;
        TargetPracticeIndex = 0;
        FrontCallObserver = [](const char* pName) { Stub_Record(pName); };
        Rand_Seed(1234);
    }
    void TearDown() override {
        FrontCallObserver = nullptr;
        Player_SetLevelModuleHook(nullptr, 0);
        std::memcpy(TargetPracticeOrder, mSavedOrder, sizeof mSavedOrder);
        TargetPracticeIndex = mSavedIndex;
        ElsewhenContest = mSavedContest;
        RandState = mSavedRand;
        CTrigTest::TearDown();
    }
    // Ends the level as the cleanup does: objects, command points and the trigger file go.
    static void EndLevel() {
        Fix_DeleteAllItems();
        Trig_ClearCommandPoints();
        Trig_FreeTriggerFile();
    }
    static CVector HeroPos() { return MechList ? MechList->mPos : CVector{-1, -1, -1}; }
    static CVector At(TrgPos p) { return {p[0] << 12, p[1] << 12, p[2] << 12}; }

    int32_t mSavedOrder[TARGET_PRACTICE_LEVELS]{};
    int32_t mSavedIndex = 0;
    uint8_t mSavedContest = 0;
    SRandState mSavedRand{};
};
}  // namespace

TEST_F(FrontStartTest, StartLevelBuildsTheLevelInOrder) {
    Mount({{"l2a1_t.trg", Trg_WriteFile(LevelFile({10, 0, 30}, {50, 0, 70}))}});
    std::strcpy(GameState.LevelName, "l2a1_t");
    std::strcpy(GameState.RestartName, "mid");
    GameState.Covers = GameState.Characters = 0;
    Player_SetLevelModuleHook("training", 1);
    SpeechPriority = 5;
    DrawBuffer[0].mClearEnable = DrawBuffer[1].mClearEnable = 0;
    Stub_StartRecording();
    Front_StartLevel(&GameState, 0);
    // The record's restart point, chosen by name after the hero exists, places him; the name is kept.
    EXPECT_EQ(HeroPos(), At({50, 0, 70}));
    EXPECT_STREQ(GameState.RestartName, "mid");
    ASSERT_NE(CameraList, nullptr);
    auto* pCam = static_cast<CCamera*>(CameraList);
    EXPECT_EQ(pCam->GetTripodItem(), MechList);
    EXPECT_EQ(pCam->mMode, CAMMODE_FOLLOW);
    // The level's row adds its cover and characters; the module hook is gone; any line may speak.
    EXPECT_EQ(GameState.Covers, 0x2u);
    EXPECT_EQ(GameState.Characters, 0u);
    EXPECT_EQ(LevelModuleHookName, nullptr);
    EXPECT_EQ(SpeechPriority.load(), -1);
    EXPECT_EQ(DrawBuffer[0].mClearEnable, 1);
    EXPECT_EQ(DrawBuffer[1].mClearEnable, 1);
    const std::vector<std::string> expected = {"Front_StartLevel", "Front_StoreRestartName"};
    std::vector<std::string> seen;
    for (const std::string& name : Stub_Log())
        if (name.starts_with("Front_")) seen.push_back(name);
    EXPECT_EQ(seen, expected);

    // Without a name the start-up list's restart point holds.
    EndLevel();
    GameState.RestartName[0] = 0;
    Front_StartLevel(&GameState, 0);
    EXPECT_EQ(HeroPos(), At({10, 0, 30}));
    EXPECT_STREQ(GameState.RestartName, "start");
}

namespace {
// The item-list clear of LoadNewTrg, which also keeps where the camera was.
const uint8_t* ClearedCamera = nullptr;
void ClearRecordingTheCamera() {
    ClearedCamera = reinterpret_cast<const uint8_t*>(CameraList);
    Fix_DeleteAllItems();
}
}  // namespace

TEST_F(FrontStartTest, ARestartListThatDeletesEveryObjectLeavesTheFreedCameraAlone) {
    // The restart list runs on past its lost end word into LoadNewTrg, which deletes the camera too.
    Mount({{"l2a1_t.trg", Trg_WriteFile(Trg_RestartRunningIntoLoadNewTrg("l1a2_t"))}});
    std::strcpy(GameState.LevelName, "l2a1_t");
    GameState.RestartName[0] = 0;
    ClearedCamera = nullptr;
    TrigFlow.mpClearItemLists = ClearRecordingTheCamera;
    Front_StartLevel(&GameState, 0);
    EXPECT_EQ(FakeEndCode, 3);
    ASSERT_NE(ClearedCamera, nullptr);
    EXPECT_EQ(CameraList, nullptr);
    EXPECT_EQ(MechList, nullptr);
    // Nothing was written into the camera's freed block: it still reads the heap's freed fill.
    uint8_t freed[sizeof(CCamera)];
    Mem_CopyRaw(freed, ClearedCamera, sizeof freed);
    EXPECT_EQ(std::count(freed, freed + sizeof freed, MEM_FREED_FILL), std::ptrdiff_t(sizeof freed));
}

TEST_F(FrontStartTest, ContestAddsItsCharacterOnTheContestLevel) {
    Mount({{"l8a5_t.trg", Trg_WriteFile(LevelFile({0, 0, 0}, {1, 1, 1}))}});
    for (uint8_t contest : {0, 1}) {
        SCOPED_TRACE(int(contest));
        ElsewhenContest = contest;
        std::strcpy(GameState.LevelName, "l8a5_t");
        GameState.Characters = 0;
        Front_StartLevel(&GameState, 0);
        EXPECT_EQ(GameState.Characters, 0x400000u | (contest ? 0x2000000u : 0u));
        EndLevel();
    }
}

TEST_F(FrontStartTest, RetryKeepsTheReachedRestartPoint) {
    Mount({{"l2a1_t.trg", Trg_WriteFile(LevelFile({10, 0, 30}, {50, 0, 70}))}});
    std::strcpy(GameState.LevelName, "l2a1_t");
    Front_StartLevel(&GameState, 0);
    ASSERT_TRUE(Trig_SetRestart("mid"));  // reached during play
    EndLevel();
    GameState.RestartName[0] = 0;
    Front_StartLevel(&GameState, 1);
    EXPECT_EQ(HeroPos(), At({50, 0, 70}));
    EXPECT_STREQ(GameState.RestartName, "mid");
}

TEST_F(FrontStartTest, TargetPracticeRetryKeepsNoNodeOfTheSubLevelBefore) {
    // Each sub-level's node 2 is a restart point elsewhere; a retry starts the next sub-level at its own start.
    SSpoolFiles files;
    for (int32_t d = 0; d < TARGET_PRACTICE_LEVELS; ++d)
        files.push_back({"lfa1" + std::to_string(d) + "_t.trg",
                         Trg_WriteFile(LevelFile({d, 0, 0}, {100 + d, 0, 0}))});
    Mount(files);
    std::strcpy(GameState.LevelName, "lfa1_t");
    Front_StartLevel(&GameState, 0);
    EXPECT_STREQ(GameState.LevelName, "lfa10_t");
    ASSERT_TRUE(Trig_SetRestart("mid"));
    EndLevel();
    Front_StartLevel(&GameState, 1);
    EXPECT_STREQ(GameState.LevelName, "lfa11_t");
    EXPECT_EQ(HeroPos(), At({1, 0, 0}));
    EXPECT_STREQ(GameState.RestartName, "start");
}

TEST_F(FrontStartTest, NineTargetPracticeStartsVisitEveryDigitThenANewRound) {
    std::set<char> digits;
    char last = 0;
    for (int32_t i = 0; i < TARGET_PRACTICE_LEVELS; ++i) {
        if (i == 0) std::strcpy(GameState.LevelName, "lfa1_t");
        std::strcpy(GameState.RestartName, "somewhere");
        Front_StartLevel(&GameState, 0);
        ASSERT_EQ(std::strlen(GameState.LevelName), 7u) << GameState.LevelName;
        EXPECT_EQ(std::string(GameState.LevelName, 4), "lfa1");
        EXPECT_STREQ(GameState.LevelName + 5, "_t");
        EXPECT_EQ(GameState.RestartName[0], 0);
        digits.insert(GameState.LevelName[4]);
        last = GameState.LevelName[4];
        EndLevel();
    }
    EXPECT_EQ(digits.size(), 9u);
    EXPECT_EQ(TargetPracticeIndex, 0);
    Front_StartLevel(&GameState, 0);
    EXPECT_NE(GameState.LevelName[4], last);
    EXPECT_EQ(TargetPracticeIndex, 1);
    // An index gone bad is reported and starts over.
    EndLevel();
    TargetPracticeIndex = 9;
    Front_StartLevel(&GameState, 0);
    EXPECT_TRUE(Traced("Bad TargetPracticeLevel"));
    EXPECT_EQ(TargetPracticeIndex, 1);
}

TEST_F(FrontStartTest, StoredRestartNameIsBoundedAndEmptyWithoutANode) {
    struct SRow {
        const char* pCase;
        std::string name;
        std::string stored;
        bool traced;
    };
    const SRow rows[] = {
        {"short", "mid", "mid", false},
        {"49 characters", std::string(49, 'q'), std::string(49, 'q'), false},
        {"60 characters", LONG_NAME, LONG_NAME.substr(0, 49), true},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.pCase);
        mCapture->Clear();
        ASSERT_TRUE(Load(LevelFile({0, 0, 0}, {1, 1, 1}, row.name)));
        RestartNode = 2;
        std::memset(GameState.RestartName, 'x', sizeof GameState.RestartName);
        Front_StoreRestartName();
        EXPECT_EQ(std::string(GameState.RestartName), row.stored);
        EXPECT_EQ(Traced("Too many chars in restart point name"), row.traced);
        Trig_FreeTriggerFile();
    }

    // A name that runs to the end of the file stops there.
    ASSERT_TRUE(Load(LevelFile({0, 0, 0}, {1, 1, 1}, "ab")));
    CVector pos;
    const size_t start = size_t(Trig_GetPosition(&pos, 2) - TrigFile) + 6;
    ASSERT_LT(start, TrigFileSize);
    const size_t rest = TrigFileSize - start;
    ASSERT_LT(rest, 49u);
    std::memset(TrigFile + start, 'u', rest);
    RestartNode = 2;
    Front_StoreRestartName();
    EXPECT_EQ(std::string(GameState.RestartName), std::string(rest, 'u'));

    // No restart node, or a node of another kind: nothing to keep.
    for (uint16_t node : {NO_TRIGNODE, uint16_t(0), uint16_t(3), uint16_t(200)}) {
        SCOPED_TRACE(node);
        std::strcpy(GameState.RestartName, "old");
        RestartNode = node;
        Front_StoreRestartName();
        EXPECT_STREQ(GameState.RestartName, "");
    }
}

TEST_F(FrontStartTest, UnlocksFollowTheCompletionCounts) {
    const int32_t bront = Front_GetLevelIndex("l4a1_t"), vrask = Front_GetLevelIndex("l6a4_t");
    struct SRow {
        const char* pCase;
        uint8_t counts;  // every count but index 10
        uint8_t count10;
        int8_t difficulty;
        uint32_t costumesBefore;
        uint32_t comics;
        uint32_t costumes;
        uint8_t current;
        uint8_t completed;
    };
    const SRow rows[] = {
        {"nothing completed", 0, 0, 2, 0, 0, 0, 0, 0},
        {"first completion", 1, 1, 2, 0, 0, 0x4 | 0x40 | 0x80, 2, 1},
        {"first completion on hard", 1, 1, 3, 0, 0, 0x4 | 0x8 | 0x40 | 0x80, 3, 1},
        {"all comics", 0, 0, 2, 0, 0xFFFFFFFF, 0x2, 0, 0},
        {"second round", 2, 2, 2, 0x4, 0, 0x4 | 0x10 | 0x40 | 0x80, 4, 1},
        {"one level short", 1, 0, 2, 0, 0, 0x40 | 0x80, 0, 0},
        {"nothing new", 1, 1, 2, 0x4, 0, 0x4 | 0x40 | 0x80, 9, 1},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.pCase);
        GameState = DefaultGameState;
        std::memset(GameState.LevelCounts, row.counts, sizeof GameState.LevelCounts);
        GameState.LevelCounts[10] = row.count10;
        GameState.Difficulty = row.difficulty;
        GameState.Costumes = row.costumesBefore;
        GameState.Comics = row.comics;
        GameState.CurrentCostume = 9;
        GameState.GameCompleted = 0;
        GameState.Characters = 0;
        if (row.counts == 0) GameState.LevelCounts[bront] = GameState.LevelCounts[vrask] = 0;
        if (row.count10 == 0 && row.counts == 1) GameState.LevelCounts[bront] = GameState.LevelCounts[vrask] = 1;
        Front_UpdateUnlocks();
        EXPECT_EQ(GameState.Costumes, row.costumes);
        EXPECT_EQ(GameState.CurrentCostume, row.current == 0 ? 9 : row.current);
        EXPECT_EQ(GameState.GameCompleted, row.completed);
        EXPECT_EQ(GameState.Characters, row.completed ? 0x1000000u : 0u);
        // Run again: no bit is new, so the chosen costume stays.
        GameState.CurrentCostume = 5;
        Front_UpdateUnlocks();
        EXPECT_EQ(GameState.CurrentCostume, 5);
    }
}
