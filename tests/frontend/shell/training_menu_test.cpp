// The training branch: the missions the choice screens fix and the level names written for them, the
// locked opponents, the way back through the screens, the records of high-score mode and the control
// type's leaving animation.
#include <algorithm>
#include <cstring>

#include "core/math/matrix.h"
#include "core/save/card.h"
#include "core/save/saveslots.h"
#include "frontend/training/training.h"
#include "render/hud_draw.h"
#include "render/text.h"
#include "tests/fixtures/save_writer.h"
#include "tests/frontend/shell/options_rig.h"

namespace {
constexpr const char* TRAINING = "Shell_Training";
constexpr const char* TIME = "Shell_ChooseTrainingTime";
constexpr const char* ENEMY = "Shell_ChooseTrainingEnemy";
constexpr const char* ARENA = "Shell_ChooseTrainingArena";
constexpr const char* COLLECTION = "Shell_ChooseCollectionMode";
constexpr const char* RECORD = "Shell_ShowRecord";
constexpr const char* CONTROL = "Shell_ChooseTrainingControlType";
constexpr uint32_t ALL_OPPONENTS = 0x7F | (1u << 15) | (1u << 18);

class TrainingMenuTest : public COptionsTest {
protected:
    void SetUp() override {
        COptionsTest::SetUp();
        mSavedRecords = TrainingRecords;
        mSavedLimit = TrainingTimeLimit;
        std::memset(&TrainingRecords, 0, sizeof TrainingRecords);
        std::memset(&CardImage, 0, sizeof CardImage);
        Card_Init();
        Card_SelectPort();
    }
    void TearDown() override {
        Card_Exit();
        std::memset(&CardImage, 0, sizeof CardImage);
        TrainingRecords = mSavedRecords;
        TrainingTimeLimit = mSavedLimit;
        COptionsTest::TearDown();
    }
    // Down n times from the first entry, one tap every other poll, then Return.
    static void Choose(const char* pScreen, int32_t n, int32_t visit = 1) {
        int32_t poll = 1;
        for (int32_t i = 0; i < n; ++i, poll += 2)
            Taps.push_back({pScreen, poll, KEY_DOWN, visit});
        Taps.push_back({pScreen, poll, KEY_RETURN, visit});
    }
    static void Back(const char* pScreen, int32_t visit, int32_t poll = 1) {
        Taps.push_back({pScreen, poll, KEY_ESCAPE, visit});
    }
    // The running game's records as a load leaves them: a save file holding a first place of the mission
    // (or none), read back through the card layer.
    static void LoadRecords(std::vector<SFixRecord> records) {
        SFixSaveContents contents;
        contents.records = std::move(records);
        ASSERT_TRUE(Fix_WriteFile("save/VANTORGM.DAT", Fix_SaveFileBytes({Fix_SaveImageOf(contents)})));
        ASSERT_EQ(Card_Load(), 0);
        Save_GetImageRecords(&TrainingRecords);
    }
    static void Record(int32_t mission) { LoadRecords({{mission, 0, "JKL", 42}}); }
    bool Shown(const std::string& text) const {
        const std::vector<std::string> t = mRecorder->Texts();
        return std::find(t.begin(), t.end(), text) != t.end();
    }

private:
    STrainingRecords mSavedRecords{};
    int32_t mSavedLimit = -1;
    CTempDir mSaveDir;  // the save folder "save" under it
};
}  // namespace

TEST_F(TrainingMenuTest, EachPathWritesItsMissionsLevelName) {
    struct SRow {
        const char* name;
        std::vector<std::pair<const char*, int32_t>> choices;  // screen, entries down from the first
        const char* level;
        int32_t timeLimit;
    };
    const SRow rows[] = {
        {"time attack 120 thug", {{TRAINING, 0}, {TIME, 1}, {ENEMY, 1}}, "l9a2_t", 120},
        {"survival building top xenoform", {{TRAINING, 1}, {ARENA, 1}, {ENEMY, 3}}, "lca4_t", -1},
        {"item hunt", {{TRAINING, 4}, {COLLECTION, 0}}, "lga1_t", -1},
        {"zip-line 30", {{TRAINING, 4}, {COLLECTION, 1}, {TIME, 0}}, "lha1_t", 30},
        {"zip-line 90", {{TRAINING, 4}, {COLLECTION, 1}, {TIME, 1}}, "lha1_t", 90},
        {"speed 2", {{TRAINING, 2}, {"Shell_ChooseSpeedCourse", 1}}, "lda2_t", -1},
        {"target practice", {{TRAINING, 3}}, "lfa1_t", -1},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.name);
        ReleaseKeys();
        Screens.clear();
        Taps.clear();
        GameState.Characters = ALL_OPPONENTS;
        std::strcpy(GameState.RestartName, "somewhere");
        for (const auto& [screen, n] : row.choices)
            Choose(screen, n);
        EXPECT_EQ(Shell_Training(0), 1);
        EXPECT_STREQ(GameState.LevelName, row.level);
        EXPECT_STREQ(GameState.RestartName, "");
        EXPECT_EQ(TrainingTimeLimit, row.timeLimit);
    }
}

TEST_F(TrainingMenuTest, LockedOpponentsAreRedAndRefusedAndBackLeadsThroughTheScreens) {
    GameState.Characters = 0x7F;
    Record(4);  // gekkarman at 60 seconds: named, but still no key in training mode
    Choose(TRAINING, 0);
    Choose(TIME, 0);
    Choose(ENEMY, 2);  // the first "? ? ? ?"
    Back(ENEMY, 1, 7);
    Back(TIME, 2);
    Back(TRAINING, 2);
    EXPECT_EQ(Shell_Training(0), 0);
    EXPECT_EQ(Screens, (std::vector<std::string>{TRAINING, TIME, ENEMY, TIME, TRAINING}));
    EXPECT_EQ(Sounds, (std::vector<int32_t>{SHELL_SOUND_ACCEPT, SHELL_SOUND_ACCEPT, SHELL_SOUND_REFUSED,
                                            SHELL_SOUND_BACK, SHELL_SOUND_BACK, SHELL_SOUND_BACK}));
    EXPECT_TRUE(Shown("henchman"));
    EXPECT_TRUE(Shown("thug"));
    EXPECT_TRUE(Shown("? ? ? ?"));
    EXPECT_TRUE(Shown("gekkarman"));
    EXPECT_FALSE(Shown("xenoform"));
}

// The lookup of a locked opponent's records matches the chosen time: the records of the other time decide
// nothing.
TEST_F(TrainingMenuTest, HighScoresListALockedOpponentByTheRecordsOfTheChosenTime) {
    struct SRow {
        int32_t recorded;  // the mission with a record
        bool viewable;     // gekkarman at 60 seconds can be chosen
    };
    const SRow rows[] = {{4, true}, {5, false}};  // gekkarman 60 s, gekkarman 120 s
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.recorded);
        ReleaseKeys();
        Screens.clear();
        Sounds.clear();
        Taps.clear();
        mRecorder->Clear();
        std::memset(&TrainingRecords, 0, sizeof TrainingRecords);
        GameState.Characters = 0x7F;
        Record(row.recorded);
        Choose(TRAINING, 0);
        Choose(TIME, 0);
        Choose(ENEMY, 2);
        Back(RECORD, 1);
        if (row.viewable) {
            Back(ENEMY, 2);
        } else {
            Back(ENEMY, 1, 7);
        }
        Back(TIME, 2);
        Back(TRAINING, 2);
        EXPECT_EQ(Shell_Training(1), 0);
        const bool recordShown = std::count(Screens.begin(), Screens.end(), RECORD) == 1;
        EXPECT_EQ(recordShown, row.viewable);
        EXPECT_EQ(CountSound(SHELL_SOUND_REFUSED), row.viewable ? 0 : 1);
        EXPECT_EQ(Shown("gekkarman"), row.viewable);
    }
}

TEST_F(TrainingMenuTest, HighScoresOfTargetPracticeShowItsRecordsAndReturnToTheMenu) {
    Record(19);
    Choose(TRAINING, 3);
    Back(RECORD, 1, 40);  // once the box has grown and revealed its five rows
    Back(TRAINING, 2);
    EXPECT_EQ(Shell_Training(1), 0);
    EXPECT_EQ(Screens, (std::vector<std::string>{TRAINING, RECORD, TRAINING}));
    EXPECT_TRUE(Shown("target practice"));
    // The first place holds the save file's initials, letter by letter; the other four are empty.
    for (const char* letter : {"J", "K", "L"})
        EXPECT_TRUE(Shown(letter)) << letter;
    const std::vector<std::string> t = mRecorder->Texts();
    EXPECT_GE(std::count(t.begin(), t.end(), std::string("---")), 8);
}

TEST_F(TrainingMenuTest, LevelNamesTakeALetterForAHighByteOfTenOrMore) {
    const std::pair<uint16_t, const char*> rows[] = {{0x901, "l9a1_t"}, {0xA01, "l[a1_t"}, {0x1101, "lba1_t"},
                                                        {0x1701, "lha1_t"}};
    for (const auto& [id, name] : rows) {
        char out[9] = {};
        Shell_TrainingLevelName(id, out);
        EXPECT_STREQ(out, name);
    }
}

TEST_F(TrainingMenuTest, StandardReturnsAtOnceAndBackReturnsFalse) {
    Taps = {{CONTROL, 1, KEY_RETURN}};
    KidModeControls = 1;
    EXPECT_EQ(Shell_ChooseTrainingControlType(), 1);
    EXPECT_EQ(KidModeControls, 0);
    ReleaseKeys();
    Screens.clear();
    Taps = {{CONTROL, 1, KEY_ESCAPE}};
    EXPECT_EQ(Shell_ChooseTrainingControlType(), 0);
}

TEST_F(TrainingMenuTest, KidModeSetsTheKidControlsAndReadsNoKeyWhileThePictureLeaves) {
    CHudAnims anims(3, 5, {CHudAnims::Anim("kiddy", 5, 0)});
    Taps = {{CONTROL, 1, KEY_UP}, {CONTROL, 3, KEY_RETURN}};
    EXPECT_EQ(Shell_ChooseTrainingControlType(), 1);
    EXPECT_EQ(KidModeControls, 1);
    EXPECT_EQ(Poll, 4) << "the Return is read at poll 4; no poll follows while the picture leaves";
    EXPECT_EQ(Sounds, (std::vector<int32_t>{SHELL_SOUND_ACCEPT}));
}

TEST_F(TrainingMenuTest, TheKidPictureRaisesItsArmsAndSquashesFromItsFeet) {
    CHudAnims anims(3, 5, {CHudAnims::Anim("kiddy", 5, 0)});
    struct SRow {
        int32_t arms, squash;
        std::vector<int32_t> handles;
        float headTop;  // y - (frame 1's height 10 x squash / 256) + 7
    };
    const SRow rows[] = {{0, 256, {100, 101, 102}, 97}, {1, 256, {100, 101, 103, 104}, 97},
                         {0, 128, {100, 101, 102}, 102}};
    for (const SRow& row : rows) {
        mRecorder->Clear();
        Shell_DrawKidIcon(Spool_FindPSXAnim("kiddy"), 330, 100, row.arms, row.squash);
        const std::vector<SHudDraw> quads = mRecorder->Quads();
        std::vector<int32_t> handles;
        for (const SHudDraw& d : quads)
            handles.push_back(d.mHandle);
        EXPECT_EQ(handles, row.handles);
        ASSERT_FALSE(quads.empty());
        EXPECT_FLOAT_EQ(quads[0].Left(), Hud_ScreenX(338));
        EXPECT_FLOAT_EQ(quads[0].Top(), Hud_ScreenY(row.headTop));
        EXPECT_FLOAT_EQ(quads[0].Width(), Hud_ScreenX(28));
        EXPECT_FLOAT_EQ(quads.back().mLayer, 2.0f);
    }
}

// The choice of kid mode is read at poll 4, in the fourth frame. Five frames of the dip follow (p = 400 ..
// 2000, the picture squashed from the second of them), then the picture falls from 129 by 15 a frame and
// the screen returns in the frame whose fall takes it below -15: the 16th after the choice.
TEST_F(TrainingMenuTest, KidModeLeavesOnTheSixteenthFrameAfterTheChoice) {
    CHudAnims anims(3, 5, {CHudAnims::Anim("kiddy", 5, 0)});
    CScreenPrims prims;
    Taps = {{CONTROL, 1, KEY_UP}, {CONTROL, 3, KEY_RETURN}};
    EXPECT_EQ(Shell_ChooseTrainingControlType(), 1);
    // The head's top, once a frame: y - (10 x q / 256) + 7.
    std::vector<float> heads;
    for (const SHudDraw& d : mRecorder->Quads())
        if (d.mHandle == 100) heads.push_back(d.Top());
    constexpr int32_t CHOICE_FRAME = 4;
    ASSERT_EQ(heads.size(), size_t(CHOICE_FRAME + 16));
    std::vector<float> expected;
    expected.push_back(Hud_ScreenY(144 - 10 + 7));  // the frame after the choice: not squashed yet
    for (int32_t p = 400; p <= 2000; p += 400) {
        const int32_t q = 256 - ((Math_Sin(p) * 128) >> 12);
        expected.push_back(Hud_ScreenY(float(144 - 10 * q / 256 + 7)));
    }
    for (int32_t y = 129; y >= -6; y -= 15)
        expected.push_back(Hud_ScreenY(float(y - 10 + 7)));
    ASSERT_EQ(expected.size(), size_t(16));
    for (size_t k = 0; k < expected.size(); ++k)
        EXPECT_FLOAT_EQ(heads[CHOICE_FRAME + k], expected[k]) << "frame " << k + 1 << " after the choice";
    EXPECT_GT(expected[3], expected[1]) << "the head sinks deepest in the middle of the dip";
}

// A body frame 255 high makes the head's top follow the squash unit by unit: y - (255 q / 256) + 7.
TEST_F(TrainingMenuTest, KidModesDipStepsTheSquashBy400PhaseUnitsAFrame) {
    CHudAnims anims(3, 5, {CHudAnims::Anim("kiddy", 5, 0, 10, 255)});
    CScreenPrims prims;
    Taps = {{CONTROL, 1, KEY_UP}, {CONTROL, 3, KEY_RETURN}};
    EXPECT_EQ(Shell_ChooseTrainingControlType(), 1);
    std::vector<float> heads;
    for (const SHudDraw& d : mRecorder->Quads())
        if (d.mHandle == 100) heads.push_back(d.Top());
    constexpr size_t AFTER_CHOICE = 5;  // the frame after the choice, still unsquashed, then the dip
    ASSERT_GE(heads.size(), AFTER_CHOICE + 5);
    EXPECT_FLOAT_EQ(heads[AFTER_CHOICE - 1], Hud_ScreenY(float(144 - 255 + 7)));
    // 256 - sine(p) x 128 / 4096 for p = 400, 800, 1200, 1600, 2000 (table sines 2361, 3858, 3944, 2587, 284).
    const int32_t squash[5] = {183, 136, 133, 176, 248};
    for (size_t k = 0; k < 5; ++k)
        EXPECT_FLOAT_EQ(heads[AFTER_CHOICE + k], Hud_ScreenY(float(144 - 255 * squash[k] / 256 + 7)))
            << "dip frame " << k + 1;
}

// Every frame of the control-type screen ages the timed messages by the ticks gone by.
TEST_F(TrainingMenuTest, TheControlTypeScreenAgesTheTimedMessages) {
    static uint32_t atPoll3;
    atPoll3 = 0;
    Text_DeleteAllMessages();
    const uint32_t savedTicks = GameTicks.load();
    const uint32_t start = 1000;  // a last update of 0 would read as none yet
    GameTicks = start;
    MessagesLastTick = start;
    STextMessage* pMessage = Text_AddMessage("hello", 10, 10, 10000);
    ASSERT_NE(pMessage, nullptr);
    AtPoll[3] = [] { atPoll3 = GameTicks.load(); };
    Taps = {{CONTROL, 2, KEY_ESCAPE}};  // read at poll 3, after that frame's ageing
    EXPECT_EQ(Shell_ChooseTrainingControlType(), 0);
    ASSERT_EQ(MessageList, pMessage);
    EXPECT_GT(atPoll3, start);
    EXPECT_EQ(pMessage->mAge, atPoll3 - start);
    Text_DeleteAllMessages();
    MessagesLastTick = 0;
    GameTicks = savedTicks;
}
