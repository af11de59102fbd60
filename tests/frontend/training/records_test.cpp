// The training records: the score printer, the merge of a save file's records with the running game's,
// the placing of a mission's result with its blink and initials entry, and the result screen's menu.
#include <algorithm>
#include <cstring>

#include "core/save/card.h"
#include "core/save/saveslots.h"
#include "frontend/shell/shell_internal.h"
#include "tests/frontend/training/training_fixture.h"

namespace {
// Exercises the record code from single scores up to whole results: scores turned to text, two
// five-row tables merged, the save image merged with the running game, and missions ended through
// Score_RecordTrainingResult. A result test first sets the level name, time limit and score, since
// these globals choose the mission and the placing. That call fills the mission index, result
// kind, new row and blink, and makes the box when the mission is known. Drawing and updating then
// step the result frame by frame until the menu sets EndCode. Tables are compared as
// "initials:score" strings, so one vector checks order, content and empty places.
constexpr uint8_t KEY_A = 30, KEY_B = 48, KEY_C = 46, KEY_D = 32, KEY_RETURN = 28, KEY_DOWN = 208;

// Copies exactly three characters and no terminator. The copy does not stop at a zero, so
// R("\0zz", 99) makes a record that reads as empty and yet carries a score.
STrainingRecord R(const char* pInitials, int32_t score) {
    STrainingRecord r{};
    std::memcpy(r.Initials, pInitials, 3);
    Record_SetScore(&r, score);
    return r;
}
// The first initial alone decides whether a place is empty; the score is not looked at, so a
// record of 0 still prints as "aaa:0".
std::vector<std::string> Names(const STrainingRecord (&rows)[5]) {
    std::vector<std::string> out;
    for (const STrainingRecord& r : rows)
        out.push_back(r.Initials[0] ? std::string(r.Initials, 3) + ":" + std::to_string(Record_GetScore(r)) : "---");
    return out;
}
// Matches whole strings, so "12" does not count a longer text that contains it.
size_t CountText(const std::vector<std::string>& texts, const std::string& text) {
    return size_t(std::count(texts.begin(), texts.end(), text));
}
}  // namespace

using TrainingRecordsTest = CTrainingTest;

// Times are in ticks of 1/60 second with the tenths cut off, not rounded: 5430 is 90 seconds and
// 30 ticks, 1:30.5, and 59 ticks stay at 0:00.9. Only the minutes stop at 99. 400000 ticks are 111
// minutes, 6 seconds and 40 ticks, which print as 99:06.6.
TEST_F(TrainingRecordsTest, ScoresPrintAsTimesOrCounts) {
    struct SRow {
        int32_t value, units;
        const char* text;
    } rows[] = {
        {5430, SCORE_TIME, "1:30.5"},    {0, SCORE_TIME, "0:00.0"},       {59, SCORE_TIME, "0:00.9"},
        {3599, SCORE_TIME, "0:59.9"},    {36006, SCORE_TIME, "10:00.1"},  {35999, SCORE_TIME, "9:59.9"},
        {360000, SCORE_TIME, "99:00.0"}, {400000, SCORE_TIME, "99:06.6"}, {12, SCORE_KILLS, "12"},
        {-5, SCORE_POINTS, "-5"},        {7501, SCORE_ITEMS, "7501"},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.text);
        char text[16];
        Front_FormatScore(row.value, row.units, text);
        EXPECT_STREQ(text, row.text);
    }
}

// In the first case six records compete for five places and fff:5 falls out. In the tie case
// ccc:50 goes below aaa:50 but above bbb:30. The signed case would turn round if -3 were read as a
// large unsigned value.
TEST_F(TrainingRecordsTest, MergingKeepsTheBestFiveOfTheUnion) {
    struct SRow {
        const char* what;
        // Lists shorter than five leave the remaining records zeroed, which makes them empty
        // places.
        STrainingRecord destination[5], source[5];
        // 1 puts the greatest score first, 0 the smallest, as for times.
        int32_t higher;
        std::vector<std::string> expected;
    } rows[] = {
        {"union, higher is better",
         {R("aaa", 50), R("bbb", 30), R("ccc", 10)},
         {R("ddd", 40), R("eee", 20), R("fff", 5)},
         1,
         {"aaa:50", "ddd:40", "bbb:30", "eee:20", "ccc:10"}},
        {"union, lower is better",
         {R("aaa", 100), R("bbb", 300)},
         {R("ccc", 200), R("ddd", 50), R("eee", 400)},
         0,
         {"ddd:50", "aaa:100", "ccc:200", "bbb:300", "eee:400"}},
        {"records equal in all five bytes are not duplicated",
         {R("aaa", 50), R("bbb", 30)},
         {R("aaa", 50), R("bbb", 30)},
         1,
         {"aaa:50", "bbb:30", "---", "---", "---"}},
        {"a tie goes after the records it equals",
         {R("aaa", 50), R("bbb", 30)},
         {R("ccc", 50)},
         1,
         {"aaa:50", "ccc:50", "bbb:30", "---", "---"}},
        {"an empty record never enters",
         {R("aaa", 50)},
         {{}, R("\0zz", 99), R("bbb", 1)},
         1,
         {"aaa:50", "bbb:1", "---", "---", "---"}},
        {"a full table drops the worst",
         {R("aaa", 50), R("bbb", 40), R("ccc", 30), R("ddd", 20), R("eee", 10)},
         {R("fff", 35), R("ggg", 5)},
         1,
         {"aaa:50", "bbb:40", "fff:35", "ccc:30", "ddd:20"}},
        {"scores compare signed", {R("aaa", -3)}, {R("bbb", 2)}, 1, {"bbb:2", "aaa:-3", "---", "---", "---"}},
    };
    for (SRow& row : rows) {
        SCOPED_TRACE(row.what);
        // The result is written into the destination table, so the rows cannot be const.
        Shell_MergeRecords(row.destination, row.source, row.higher);
        EXPECT_EQ(Names(row.destination), row.expected);
    }
}

// Loading and saving leave both the image and the running game with the best five of the union, and the
// image keeps the initials last typed.
TEST_F(TrainingRecordsTest, LoadAndSaveMergeTheFilesRecordsWithTheGames) {
    // Starts from an image without records, so that what the merge finds there comes from the file
    // set up below.
    std::memset(&CardImage, 0, sizeof CardImage);
    STrainingRecords file{};
    std::memcpy(file.TrainingInitials, "zed", 3);
    file.Records[0][0] = R("fil", 20);    // time attack: kills, higher is better
    file.Records[16][0] = R("fil", 900);  // speed: time, lower is better
    Save_SetImageRecords(file);
    Put(0, 0, "liv", 25);
    Put(0, 1, "fil", 20);  // the same record in both: kept once
    Put(16, 0, "liv", 1000);
    std::memcpy(TrainingRecords.TrainingInitials, "liv", 3);

    Shell_MergeImageRecords(false);  // a load: the file's last initials come in
    // The game's liv:25 and fil:20 meet the file's fil:20, and three records become two. Mission
    // 16 sorts the other way, so the file's 900 goes above the game's 1000.
    EXPECT_EQ(Table(0), (std::vector<std::string>{"liv:25", "fil:20", "---", "---", "---"}));
    EXPECT_EQ(Table(16), (std::vector<std::string>{"fil:900", "liv:1000", "---", "---", "---"}));
    EXPECT_EQ(std::string(TrainingRecords.TrainingInitials, 3), "zed");
    STrainingRecords image{};
    Save_GetImageRecords(&image);
    // Compares every byte, so the image and the game must agree in all tables and in the initials,
    // not just in the two missions listed above.
    EXPECT_EQ(std::memcmp(&image, &TrainingRecords, sizeof image), 0);

    // A save stores the running game's initials.
    std::memcpy(TrainingRecords.TrainingInitials, "NEW", 3);
    // The flag chooses whose initials win. The image still holds "zed" from the load, and true
    // lets the game's "NEW" replace them.
    Shell_MergeImageRecords(true);
    Save_GetImageRecords(&image);
    EXPECT_EQ(std::string(image.TrainingInitials, 3), "NEW");
    EXPECT_EQ(std::string(TrainingRecords.TrainingInitials, 3), "NEW");

    // A file that never held initials does not take the game's away.
    std::memset(&CardImage, 0, sizeof CardImage);
    Shell_MergeImageRecords(false);
    EXPECT_EQ(std::string(TrainingRecords.TrainingInitials, 3), "NEW");
    // CardImage is global and CTrainingTest does not put it back itself, so it is cleared here for
    // the tests that follow.
    std::memset(&CardImage, 0, sizeof CardImage);
}

// A score goes above the first record it beats: 35 against 50, 40, 30, 20, 10 takes row 2, and the
// 10 falls out. The 36000-tick case shows that the stored value is what counts: as 32767 it ties
// with bbb and lands below, while a raw 36000 would have taken row 0.
TEST_F(TrainingRecordsTest, AResultIsPlacedByTheMissionsRules) {
    struct SRow {
        const char* what;
        const char* level;
        // Part of the mission's identity together with the level name; -1 stands for a mission
        // without a limit of its own.
        int32_t limit;
        int32_t mission;
        // Written to the places from 0 down without sorting, so each case must list its records
        // best first.
        std::vector<std::pair<const char*, int32_t>> table;
        int32_t score;
        // The kind is 0 for not placed, 1 for the first record of an empty table, 2 for beating a
        // record and 3 for taking a free place below the others. A row of -1 goes with kind 0. The
        // blink is 50 only when an existing best is beaten.
        int32_t kind, row, blink;
        std::vector<std::string> after;
    } rows[] = {
        {"the first record goes in row 0 without a blink",
         "l9a1_t",
         60,
         0,
         {},
         12,
         1,
         0,
         0,
         {"aaa:12", "---", "---", "---", "---"}},
        {"0 kills is no score", "l9a1_t", 60, 0, {{"bbb", 3}}, 0, 0, -1, 0, {"bbb:3", "---", "---", "---", "---"}},
        {"beating the third moves the third and fourth down",
         "l9a2_t",
         120,
         3,
         {{"one", 50}, {"two", 40}, {"thr", 30}, {"fou", 20}, {"fiv", 10}},
         35,
         2,
         2,
         0,
         {"one:50", "two:40", "aaa:35", "thr:30", "fou:20"}},
        {"a score equal to a record lands below it",
         "l9a1_t",
         60,
         0,
         {{"bbb", 50}, {"ccc", 40}},
         40,
         3,
         2,
         0,
         {"bbb:50", "ccc:40", "aaa:40", "---", "---"}},
        {"a new best blinks",
         "l9a1_t",
         60,
         0,
         {{"bbb", 50}, {"ccc", 40}},
         60,
         2,
         0,
         50,
         {"aaa:60", "bbb:50", "ccc:40", "---", "---"}},
        {"a score beating nothing is not placed",
         "l9a1_t",
         60,
         0,
         {{"one", 50}, {"two", 40}, {"thr", 30}, {"fou", 20}, {"fiv", 10}},
         5,
         0,
         -1,
         0,
         {"one:50", "two:40", "thr:30", "fou:20", "fiv:10"}},
        {"a survival time of 0 ticks is a score",
         "lba1_t",
         -1,
         8,
         {},
         0,
         1,
         0,
         0,
         {"aaa:0", "---", "---", "---", "---"}},
        {"a 36000-tick survival compares as the 32767 it is stored as",
         "lba1_t",
         -1,
         8,
         {{"bbb", 32767}},
         36000,
         3,
         1,
         0,
         {"bbb:32767", "aaa:32767", "---", "---", "---"}},
        {"a faster speed course beats a slower one",
         "lda1_t",
         -1,
         16,
         {{"bbb", 200}, {"ccc", 300}},
         250,
         2,
         1,
         0,
         {"bbb:200", "aaa:250", "ccc:300", "---", "---"}},
        {"-5 points is no score", "lfa1_t", -1, 19, {}, -5, 0, -1, 0, {"---", "---", "---", "---", "---"}},
        {"zip-line's 90 seconds is its own mission",
         "lha1_t",
         90,
         22,
         {},
         7501,
         1,
         0,
         0,
         {"aaa:7501", "---", "---", "---", "---"}},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        // Each case starts with empty tables and "aaa" as the current initials, so the new record
        // can be told from the ones put in by the case.
        TrainingRecords = STrainingRecords{{'a', 'a', 'a'}, {}};
        for (size_t i = 0; i < row.table.size(); ++i)
            Put(row.mission, int32_t(i), row.table[i].first, row.table[i].second);
        Level(row.level);
        TrainingTimeLimit = row.limit;
        TrainingScore = row.score;
        // The new-best case leaves 50 here and the case after it expects 0, so the count is
        // cleared each time.
        NewRecordBlink = 0;
        Score_RecordTrainingResult();
        EXPECT_EQ(TrainingMissionIndex, row.mission);
        EXPECT_EQ(TrainingResultKind, row.kind);
        EXPECT_EQ(TrainingNewRow, row.row);
        EXPECT_EQ(NewRecordBlink, row.blink);
        EXPECT_EQ(Table(row.mission), row.after);
        ASSERT_NE(pRecordBox, nullptr);
        // The box is made for an unplaced score too, but initials are asked for only when there is
        // a row to put them in.
        EXPECT_EQ(pRecordBox->mEnteringName, row.row >= 0 ? 1u : 0u);
        EXPECT_EQ(TrainingEndActive.load(), 1);
        EXPECT_EQ(TrainingResultShown, 1);
        EXPECT_EQ(WorldFrozen, 1);
        EXPECT_EQ(HudEnabled, 0);
        delete pRecordBox;
        // Without this the null check of the next case would pass on a deleted box.
        pRecordBox = nullptr;
    }
}

// Initials lost to an image that never held them (0, 0, 0) would make every new record an empty place.
TEST_F(TrainingRecordsTest, ARecordIsNeverPlacedWithoutInitials) {
    // Clears the "aaa" from SetUp, so that the "aaa" found in the table below must come from the
    // placing itself.
    std::memset(TrainingRecords.TrainingInitials, 0, 3);
    Level("l9a1_t");
    TrainingTimeLimit = 60;
    TrainingScore = 12;
    Score_RecordTrainingResult();
    EXPECT_EQ(TrainingNewRow, 0);
    EXPECT_EQ(Table(0)[0], "aaa:12");
}

// A level the mission table does not know still ends in a result: its score, without a table.
TEST_F(TrainingRecordsTest, AMissionMissingFromTheTableShowsItsScoreWithoutABox) {
    Level("l9a1_t");
    // The level is known with a limit of 60. The 45 makes the lookup fail, as level and limit must
    // both match.
    TrainingTimeLimit = 45;
    TrainingScore = 12;
    Score_RecordTrainingResult();
    EXPECT_TRUE(mCapture.Saw("Training mission not found"));
    EXPECT_EQ(TrainingMissionIndex, -1);
    EXPECT_EQ(pRecordBox, nullptr);
    Score_DrawTrainingResult();
    const std::vector<std::string> texts = mRecorder->Texts();
    EXPECT_EQ(CountText(texts, "your score:"), 1u);
    EXPECT_EQ(CountText(texts, "12"), 1u);
    // The end menu still comes and leaves.
    for (int32_t i = 0; i < 3 && !pTrainingEndMenu; ++i)
        Score_UpdateTrainingEnd();
    // The menu may take a few updates to appear, and the key press below needs it to be there.
    ASSERT_NE(pTrainingEndMenu, nullptr);
    HoldKey(KEY_RETURN, true);
    Poll();
    Score_UpdateTrainingEnd();
    HoldKey(KEY_RETURN, false);
    // Return without moving takes the first entry, which gives 8; one entry down gives 10, as the
    // initials test shows.
    EXPECT_EQ(EndCode, 8);
    EXPECT_EQ(TrainingEndActive.load(), 0);
}

TEST_F(TrainingRecordsTest, ANewBestBlinksForFiftyFramesBeforeTheBox) {
    // A record must already be there to be beaten, since the first record of an empty table does
    // not blink.
    Put(0, 0, "bbb", 5);
    Level("l9a1_t");
    TrainingTimeLimit = 60;
    TrainingScore = 9;
    Score_RecordTrainingResult();
    ASSERT_EQ(NewRecordBlink, 50);
    size_t shown = 0;
    for (int32_t frame = 0; frame < 50; ++frame) {
        // Drops the texts of the frame before, so each count below is for one frame alone.
        mRecorder->Clear();
        Score_DrawTrainingResult();
        Score_UpdateTrainingEnd();
        const std::vector<std::string> texts = mRecorder->Texts();
        shown += CountText(texts, "new record !!!");
        EXPECT_EQ(CountText(texts, "Place"), 0u);  // nothing else while it blinks
    }
    // Four counts in every ten show the text, and fifty frames hold five tens: 4 * 5 = 20.
    EXPECT_EQ(shown, 20u);  // the frames whose count ends in 6 to 9
    EXPECT_EQ(NewRecordBlink, 0);
    // The end menu waits until the blink is over.
    EXPECT_EQ(pTrainingEndMenu, nullptr);
    for (int32_t frame = 0; frame < 10; ++frame) {
        mRecorder->Clear();
        Score_DrawTrainingResult();
    }
    const std::vector<std::string> texts = mRecorder->Texts();
    EXPECT_EQ(CountText(texts, "new record !!!"), 0u);
    EXPECT_EQ(CountText(texts, "Place"), 1u);
    EXPECT_EQ(CountText(texts, "Kills"), 1u);
}

TEST_F(TrainingRecordsTest, InitialsAreTypedWrappingAndTheMenuEndsTheMission) {
    Level("l9a1_t");
    TrainingTimeLimit = 60;
    TrainingScore = 7;
    Score_RecordTrainingResult();
    ASSERT_NE(pRecordBox, nullptr);
    // Drawing is what makes the box grow, so the frames are drawn before any key is sent.
    for (int32_t frame = 0; frame < 12; ++frame)
        Score_DrawTrainingResult();  // the box grows to full size and the rows show
    ASSERT_EQ(pRecordBox->mDone, 1);
    // One press lasts for one update. The second Poll lets the release be seen, so that the next
    // tap counts as a new press.
    auto tap = [](uint8_t key) {
        HoldKey(key, true);
        Poll();
        Score_UpdateTrainingEnd();
        HoldKey(key, false);
        Poll();
    };
    for (uint8_t key : {KEY_A, KEY_B, KEY_C, KEY_D})  // the fourth letter wraps to the first place
        tap(key);
    // A, B and C fill the three places, then D overwrites the first and leaves the index at 1. The
    // letters are in the table before Return is pressed.
    EXPECT_EQ(Table(0)[0], "DBC:7");
    EXPECT_EQ(pRecordBox->mLetterIndex, 1);
    EXPECT_EQ(pTrainingEndMenu, nullptr);
    tap(KEY_RETURN);
    // Return also keeps the typed letters as the current initials, which the next record starts
    // with.
    EXPECT_EQ(std::string(TrainingRecords.TrainingInitials, 3), "DBC");
    EXPECT_EQ(pRecordBox->mEnteringName, 0u);
    // The menu is held back while initials are entered, so it takes another update after Return.
    Score_UpdateTrainingEnd();
    ASSERT_NE(pTrainingEndMenu, nullptr);
    EXPECT_EQ(pTrainingEndMenu->mSpacing, 14);
    tap(KEY_DOWN);
    tap(KEY_RETURN);
    EXPECT_EQ(EndCode, 10);  // quit to training
    EXPECT_EQ(TrainingEndActive.load(), 0);
    EXPECT_EQ(TrainingResultShown, 0);
    EXPECT_EQ(WorldFrozen, 0);
    EXPECT_EQ(HudEnabled, 1);
    // Leaving the menu frees the box and the menu and clears both pointers, so TearDown has
    // nothing left to delete.
    EXPECT_EQ(pRecordBox, nullptr);
    EXPECT_EQ(pTrainingEndMenu, nullptr);
}
