// The file-system menu, the load screen and the save screen, played by scripts of key taps on a save
// folder of the test's own: no file, a read error, empty and unreadable slots, an overwrite with the old
// name offered, cancelling, five failing writes and backing out of the writing.
#include <cstring>
#include <optional>

#include "core/save/card.h"
#include "core/save/pcbackup.h"
#include "core/save/saveslots.h"
#include "core/system/sys.h"
#include "frontend/training/training.h"
#include "tests/fixtures/fixtures.h"
#include "tests/fixtures/save_writer.h"
#include "tests/fixtures/savegame_writer.h"
#include "tests/frontend/shell/shell_fixture.h"

namespace {
constexpr uint8_t KEY_A = 30, KEY_N = 49;
const std::filesystem::path SaveFile = "save/VANTORGM.DAT";

// Fields that a test does not set keep their values from DefaultGameState. strcpy checks no
// length, so both names must fit their fields with the terminating zero.
SSaveGame Game(const char* pName, const char* pLevel) {
    SSaveGame s = DefaultGameState;
    std::strcpy(s.PlayerName, pName);
    std::strcpy(s.LevelName, pLevel);
    s.Started = 1;
    return s;
}

// Compares whole strings, so a text that merely contains the wanted one is not counted. A line
// drawn in several frames counts once for each, which is why callers mostly ask for at least one.
size_t CountText(const std::vector<std::string>& texts, const std::string& text) {
    return size_t(std::count(texts.begin(), texts.end(), text));
}
}  // namespace

// CardImage and TrainingRecords are globals that outlive a test. The fixture clears the image on
// both sides of a test and puts the records back, so no slot or record carries over to the next
// one.
class LoadSaveTest : public CShellTest {
protected:
    void SetUp() override {
        CShellTest::SetUp();
        mSavedRecords = TrainingRecords;
        std::memset(&CardImage, 0, sizeof CardImage);
        Card_Init();
        Card_SelectPort();
    }
    void TearDown() override {
        Card_Exit();
        std::memset(&CardImage, 0, sizeof CardImage);
        TrainingRecords = mSavedRecords;
        CShellTest::TearDown();
    }
    // A save file whose slots hold these games (null: empty).
    static ByteVec FileOf(std::initializer_list<std::pair<int32_t, SSaveGame>> games) {
        // Slot numbers are zero-based and index contents.slots directly; a slot that is not listed
        // stays as a fresh SFixSaveContents has it.
        SFixSaveContents contents;
        for (const auto& [slot, game] : games)
            contents.slots[slot] = Fix_SlotBytes(game);
        return Fix_SaveFileBytes({Fix_SaveImageOf(contents)});
    }
    // Looks at the card image in memory, not at the file. To prove what is on disk, a test must
    // first clear CardImage and call Card_Load. A slot that cannot be read and is not SLOT_EMPTY
    // gives "unreadable".
    static std::string SlotName(int32_t slot) {
        SSaveGame s{};
        return Save_ReadSlot(slot, &s) ? std::string(s.PlayerName)
                                       : std::string(Save_GetSlotState(slot) == SLOT_EMPTY ? "empty" : "unreadable");
    }
    static int32_t Save() {
        // saved starts at -1, a value no test expects, so a screen that returned without setting
        // its result would not pass for 0 (not saved) or 1 (saved).
        int32_t fromGame = 0, saved = -1;
        Shell_SaveGame(&fromGame, &saved);
        return saved;
    }
    STrainingRecords mSavedRecords{};
    CTempDir mDir;
};

TEST_F(LoadSaveTest, TheFileSystemMenuOffersLoadAndSave) {
    struct SRow {
        const char* what;
        int32_t defaultCode;
        std::vector<STap> taps;
        int32_t result;
        // Moving the cursor adds nothing here: "down to save" expects just the 31 of its Return.
        std::vector<int32_t> sounds;
    } rows[] = {
        {"load by default", SHELL_LOAD, {{"Shell_MemoryCard", 3, KEY_RETURN}}, SHELL_LOAD, {31}},
        {"save by default", SHELL_SAVE, {{"Shell_MemoryCard", 3, KEY_RETURN}}, SHELL_SAVE, {31}},
        {"down to save",
         SHELL_LOAD,
         {{"Shell_MemoryCard", 3, KEY_DOWN}, {"Shell_MemoryCard", 6, KEY_RETURN}},
         SHELL_SAVE,
         {31}},
        {"back", SHELL_SAVE, {{"Shell_MemoryCard", 3, KEY_ESCAPE}}, SHELL_BACK, {35}},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        ReleaseKeys();
        Screens.clear();
        Sounds.clear();
        Taps = row.taps;
        EXPECT_EQ(Shell_MemoryCard(row.defaultCode), row.result);
        EXPECT_EQ(Sounds, row.sounds);
    }
    ReleaseKeys();
    Screens.clear();
    Taps = {{"Shell_MemoryCard", 3, KEY_RETURN}};
    // 7 is not a code this menu offers: it reports the bad default, opens on load all the same,
    // and Return accepts that.
    EXPECT_EQ(Shell_MemoryCard(7), SHELL_LOAD);
    EXPECT_TRUE(mCapture.Saw("Bad default sent to Shell_MemoryCard()"));
}

TEST_F(LoadSaveTest, LoadScripts) {
    SSaveGame far = Game("FAR", "l2a1_t");
    far.Difficulty = 3;
    far.CurrentCostume = 200;  // a costume the table does not have
    SSaveGame damaged = Game("BAD", "l1a2_t");
    // Slot 0 is good, slot 1 empty and slot 2 damaged, so the number of Down taps in a row picks
    // the case: none, one or two.
    ByteVec withDamage = FileOf({{0, far}, {2, damaged}});
    // Slot 2 starts at 4 + 512 + 2 * 188 = 892, so this flips one bit at offset 962, byte 70 of
    // the slot. The file as a whole must still load, since slot 0 is read from the same bytes.
    withDamage[4 + 512 + 2 * 188 + 70] ^= 0x40;  // one byte of slot 2 changed on disk
    struct SRow {
        const char* what;
        std::optional<ByteVec> file;
        std::vector<STap> taps;
        int32_t result;
        std::vector<int32_t> sounds;
        const char* text;  // a line the screen showed
    } rows[] = {
        {"no file", std::nullopt, {{"Shell_LoadGame", 20, KEY_RETURN}}, 0, {35}, "no vantor game save."},
        {"a file of 2599 bytes is a read error",
         Fix_SaveFileBytes({{}, 2596, 2599}),
         {{"Shell_LoadGame", 20, KEY_RETURN}},
         0,
         {35},
         "error reading save game file"},
        {"an empty slot is refused",
         withDamage,
         {{"Shell_LoadGame", 16, KEY_DOWN}, {"Shell_LoadGame", 19, KEY_RETURN}, {"Shell_LoadGame", 22, KEY_ESCAPE}},
         0,
         {27, 35},
         "---- empty ----"},
        {"an unreadable slot is refused",
         withDamage,
         {{"Shell_LoadGame", 16, KEY_DOWN},
          {"Shell_LoadGame", 19, KEY_DOWN},
          {"Shell_LoadGame", 22, KEY_RETURN},
          {"Shell_LoadGame", 25, KEY_ESCAPE}},
         0,
         {27, 35},
         "read error"},
        {"a good slot loads",
         withDamage,
         {{"Shell_LoadGame", 16, KEY_RETURN}, {"Shell_LoadGame", 20, KEY_RETURN}},
         1,
         {31, 31},
         "load successful"},
        {"back while reading", withDamage, {{"Shell_LoadGame", 4, KEY_ESCAPE}}, 0, {35}, nullptr},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        ReleaseKeys();
        Screens.clear();
        Sounds.clear();
        mRecorder->Clear();
        // The previous row's file has to go, or "no file" would find one whenever it did not run
        // first.
        std::filesystem::remove(SaveFile);
        if (row.file) {
            ASSERT_TRUE(Fix_WriteFile(SaveFile, *row.file));
        }
        // Starting from the defaults lets the checks below tell a load, which brings in "FAR",
        // from a refusal or a cancel, which must leave the state alone.
        GameState = DefaultGameState;
        Taps = row.taps;
        EXPECT_EQ(Shell_LoadGame(), row.result);
        EXPECT_EQ(Sounds, row.sounds);
        // "back while reading" leaves at poll 4, before the slots can be chosen, and so names no
        // text to look for.
        if (row.text) {
            EXPECT_GE(CountText(mRecorder->Texts(), row.text), 1u);
        }
        if (row.result == 1) {
            EXPECT_STREQ(GameState.PlayerName, "FAR");
            EXPECT_STREQ(GameState.LevelName, "l2a1_t");
            EXPECT_EQ(GameState.CurrentCostume, 0);  // kept within the costume table
            EXPECT_EQ(Difficulty, 3);                // the live settings follow the loaded game
        } else {
            EXPECT_STREQ(GameState.PlayerName, DefaultGameState.PlayerName);
        }
    }
}

// A freshly started game without a file lists eight empty slots, asks for a name at once and writes the
// file; that game then loads back.
TEST_F(LoadSaveTest, ASaveWithoutAFileWritesSlotOneAndLoadsBack) {
    // With an empty player name the name entry starts blank, and the typed letters alone make up
    // "ANN".
    GameState = Game("", "l3a2_t");
    Taps = {{"Shell_SaveGame", 16, KEY_RETURN}};
    // Type queues the letters from poll 3 on and returns the poll for the next key, so the Return
    // that ends the name cannot overtake them. The Return 20 polls later dismisses the report.
    const int32_t after = Type({KEY_A, KEY_N, KEY_N}, 3);
    Taps.push_back({"Shell_InputName", after, KEY_RETURN});
    Taps.push_back({"Shell_InputName", after + 20, KEY_RETURN});
    EXPECT_EQ(Save(), 1);
    EXPECT_GE(CountText(mRecorder->Texts(), "save completed"), 1u);
    ASSERT_TRUE(std::filesystem::exists(SaveFile));
    EXPECT_EQ(std::filesystem::file_size(SaveFile), FIX_SAVE_FILE_SIZE);

    // Copied after the save, because the typed name reaches GameState only while the screen runs.
    const SSaveGame written = GameState;
    EXPECT_STREQ(written.PlayerName, "ANN");
    // Without clearing the image, the slots checked below could be leftovers of the save and not
    // what Card_Load read from disk.
    std::memset(&CardImage, 0, sizeof CardImage);
    ASSERT_EQ(Card_Load(), 0);
    EXPECT_EQ(SlotName(0), "ANN");
    for (int32_t slot = 1; slot < 8; ++slot)
        EXPECT_EQ(SlotName(slot), "empty") << slot;

    GameState = DefaultGameState;
    ReleaseKeys();
    Screens.clear();
    Taps = {{"Shell_LoadGame", 16, KEY_RETURN}, {"Shell_LoadGame", 20, KEY_RETURN}};
    EXPECT_EQ(Shell_LoadGame(), 1);
    EXPECT_EQ(Fix_SaveGameBytes(GameState), Fix_SaveGameBytes(written));
}

TEST_F(LoadSaveTest, AnEmptyFileListsEightEmptySlots) {
    Taps = {{"Shell_SaveGame", 60, KEY_ESCAPE}};
    EXPECT_EQ(Save(), 0);
    // Every frame of the grown slot menu shows its eight lines.
    const std::vector<std::string> texts = mRecorder->Texts();
    EXPECT_GE(CountText(texts, "---- empty ----"), 8u);
    // The remainder catches a frame that drew part of the list: three full frames give 24 lines,
    // while one line missing gives 23.
    EXPECT_EQ(CountText(texts, "---- empty ----") % 8, 0u);
    EXPECT_EQ(Sounds, std::vector<int32_t>{35});
    EXPECT_FALSE(std::filesystem::exists(SaveFile));
}

TEST_F(LoadSaveTest, OverwritingOffersTheOldNameAndCancellingWritesNothing) {
    const ByteVec file = FileOf({{0, Game("PETER", "l1a1_t")}});
    struct SRow {
        const char* what;
        // Return at poll 40 picks slot 0 and brings up the question, which opens on "no". Return
        // at 43 therefore declines, while Down at 43 and Return at 46 say yes.
        std::vector<STap> taps;  // on the save screen
        std::vector<uint8_t> typed;
        uint8_t nameKey;  // what ends the name entry (0: it does not run)
        int32_t saved;
        const char* name;  // GameState's name after
        bool written;
    } rows[] = {
        {"yes, and the old name accepted",
         {{"Shell_SaveGame", 40, KEY_RETURN}, {"Shell_SaveGame", 43, KEY_DOWN}, {"Shell_SaveGame", 46, KEY_RETURN}},
         {},
         KEY_RETURN,
         1,
         "PETER",
         true},
        {"yes, and the name entry cancelled",
         {{"Shell_SaveGame", 40, KEY_RETURN}, {"Shell_SaveGame", 43, KEY_DOWN}, {"Shell_SaveGame", 46, KEY_RETURN}},
         {KEY_A},
         KEY_ESCAPE,
         0,
         "PETER",
         false},
        {"no",
         {{"Shell_SaveGame", 40, KEY_RETURN}, {"Shell_SaveGame", 43, KEY_RETURN}, {"Shell_SaveGame", 46, KEY_ESCAPE}},
         {},
         0,
         0,
         "NEW",
         false},
        {"back from the question",
         {{"Shell_SaveGame", 40, KEY_RETURN}, {"Shell_SaveGame", 43, KEY_ESCAPE}, {"Shell_SaveGame", 46, KEY_ESCAPE}},
         {},
         0,
         0,
         "NEW",
         false},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        ReleaseKeys();
        Screens.clear();
        Sounds.clear();
        mRecorder->Clear();
        ASSERT_TRUE(Fix_WriteFile(SaveFile, file));
        GameState = Game("NEW", "l4a1_t");
        Taps = row.taps;
        if (row.nameKey) {
            const int32_t after = Type(row.typed, 3);
            Taps.push_back({"Shell_InputName", after, row.nameKey});
            // After a save, Return dismisses the report. After a cancelled name, Escape leaves the
            // slot menu, whose polls still count under "Shell_InputName".
            Taps.push_back({"Shell_InputName", after + 20, row.saved ? KEY_RETURN : KEY_ESCAPE});
        }
        EXPECT_EQ(Save(), row.saved);
        // Saying yes already puts the old name into GameState, and cancelling the name entry does
        // not bring "NEW" back. The typed A is dropped too: the result is "PETER", not "PETERA".
        EXPECT_STREQ(GameState.PlayerName, row.name);
        EXPECT_GE(CountText(mRecorder->Texts(), "replace"), 1u);
        if (row.written) {
            std::memset(&CardImage, 0, sizeof CardImage);
            ASSERT_EQ(Card_Load(), 0);
            SSaveGame s{};
            ASSERT_TRUE(Save_ReadSlot(0, &s));
            // The new level beside the old name shows that the slot was really rewritten.
            EXPECT_STREQ(s.LevelName, "l4a1_t");
            EXPECT_STREQ(s.PlayerName, "PETER");
        } else {
            EXPECT_EQ(Fix_ReadFile(SaveFile), file);
            EXPECT_EQ(SlotName(0), "PETER");  // the image holds the old game too
        }
    }
}

TEST_F(LoadSaveTest, AnUnreadableSlotIsSavedOverWithoutAQuestion) {
    ByteVec file = FileOf({{1, Game("GONE", "l1a1_t")}});
    // Slot 1 starts at 4 + 512 + 188 = 704; the flipped bit is in its byte 100, offset 804, which
    // makes the slot unreadable but not empty.
    file[4 + 512 + 188 + 100] ^= 0x01;
    ASSERT_TRUE(Fix_WriteFile(SaveFile, file));
    GameState = Game("", "l2a2_t");
    Taps = {{"Shell_SaveGame", 16, KEY_DOWN}, {"Shell_SaveGame", 19, KEY_RETURN}};
    const int32_t after = Type({KEY_N}, 3);
    Taps.push_back({"Shell_InputName", after, KEY_RETURN});
    Taps.push_back({"Shell_InputName", after + 20, KEY_RETURN});
    EXPECT_EQ(Save(), 1);
    EXPECT_EQ(CountText(mRecorder->Texts(), "Okay to overwrite"), 0u);
    std::memset(&CardImage, 0, sizeof CardImage);
    ASSERT_EQ(Card_Load(), 0);
    EXPECT_EQ(SlotName(1), "N");
}

// Five writes fail, with growing pauses; the slot is then what it was, so that a later save from the same
// screen, once the disk has room again, writes the old game back and not an emptied slot.
TEST_F(LoadSaveTest, FiveFailingWritesLeaveTheOldGameInTheSlot) {
    const ByteVec file = FileOf({{3, Game("OLD", "l1a3_t")}});
    ASSERT_TRUE(Fix_WriteFile(SaveFile, file));
    GameState = Game("NEW", "l5a1_t");
    // Three Downs reach slot 3 and Return picks it; Down and Return then answer yes to the
    // overwrite.
    Taps = {{"Shell_SaveGame", 16, KEY_DOWN},   {"Shell_SaveGame", 19, KEY_DOWN}, {"Shell_SaveGame", 22, KEY_DOWN},
            {"Shell_SaveGame", 25, KEY_RETURN}, {"Shell_SaveGame", 28, KEY_DOWN}, {"Shell_SaveGame", 31, KEY_RETURN}};
    Taps.push_back({"Shell_InputName", 3, KEY_RETURN});  // the old name, as offered
    // Four frames, then 60, 120, 180 and 240 between the writes: the report shows after 604 frames. Return
    // goes back to the slots; up to the first slot, a name, and this time the disk takes it.
    Taps.push_back({"Shell_InputName", 700, KEY_RETURN});
    // Three Ups lead from slot 3 to the empty slot 0, so no question follows. The slot menu's
    // polls still count under the name entry's first visit; the next name entry is visit 2, the
    // last member of the taps below.
    for (int32_t poll : {703, 706, 709})
        Taps.push_back({"Shell_InputName", poll, KEY_UP});
    Taps.push_back({"Shell_InputName", 712, KEY_RETURN});
    Taps.push_back({"Shell_InputName", 3, KEY_N, 2});
    Taps.push_back({"Shell_InputName", 5, KEY_RETURN, 2});
    Taps.push_back({"Shell_InputName", 30, KEY_RETURN, 2});
    // Static because the observer below captures nothing and could not reach a local. It is filled
    // only after the old file has been written, as writes fail while it holds a value.
    static std::optional<CFixFailingWrites> full;
    full.emplace();
    // This replaces the fixture's observer, so it has to call OnPoll itself to keep the taps and
    // the poll count going. Poll 690 lies after the report at 604 and before the Return at 700:
    // all five writes fail and the later save succeeds.
    PcMenuReadObserver = [] {
        OnPoll();
        if (Current == "Shell_InputName" && Visit == 1 && Poll == 690) full.reset();
    };
    const int32_t saved = Save();
    // Does nothing if poll 690 was reached; otherwise it stops the static from failing the writes
    // of later tests.
    full.reset();
    EXPECT_EQ(saved, 1);
    EXPECT_GE(CountText(mRecorder->Texts(), "save file failed !"), 1u);
    size_t failures = 0;
    for (const std::string& t : mCapture.Traces())
        failures += t.find("Save Failed") != std::string::npos;
    EXPECT_EQ(failures, 5u);
    std::memset(&CardImage, 0, sizeof CardImage);
    ASSERT_EQ(Card_Load(), 0);
    // The accepted overwrite had put "OLD" into GameState, so the second name entry offers that
    // and the typed N is appended.
    EXPECT_EQ(SlotName(0), "OLDN");
    SSaveGame s{};
    ASSERT_TRUE(Save_ReadSlot(3, &s));
    EXPECT_STREQ(s.PlayerName, "OLD");
    EXPECT_STREQ(s.LevelName, "l1a3_t");
}

TEST_F(LoadSaveTest, BackingOutOfTheWritingLeavesTheOldGameInTheSlot) {
    const ByteVec file = FileOf({{3, Game("OLD", "l1a3_t")}});
    ASSERT_TRUE(Fix_WriteFile(SaveFile, file));
    GameState = Game("NEW", "l5a1_t");
    Taps = {{"Shell_SaveGame", 16, KEY_DOWN},   {"Shell_SaveGame", 19, KEY_DOWN}, {"Shell_SaveGame", 22, KEY_DOWN},
            {"Shell_SaveGame", 25, KEY_RETURN}, {"Shell_SaveGame", 28, KEY_DOWN}, {"Shell_SaveGame", 31, KEY_RETURN}};
    Taps.push_back({"Shell_InputName", 3, KEY_RETURN});
    Taps.push_back({"Shell_InputName", 6, KEY_ESCAPE});  // within the four frames before the write
    EXPECT_EQ(Save(), 0);
    // Shows that Escape came in the writing stage and not in the name entry, which would also
    // return 0.
    EXPECT_GE(CountText(mRecorder->Texts(), "Now Saving data"), 1u);
    EXPECT_EQ(Fix_ReadFile(SaveFile), file);
    SSaveGame s{};
    // Read without reloading, so this checks that the slot in memory was put back, besides the
    // untouched file.
    ASSERT_TRUE(Save_ReadSlot(3, &s));
    EXPECT_STREQ(s.LevelName, "l1a3_t");
}

// A file that could not be read is not silently replaced by one that holds only the new game.
TEST_F(LoadSaveTest, ASaveAfterAReadErrorKeepsTheOldFile) {
    const ByteVec bad = Fix_SaveFileBytes({{}, 2595, 3072});
    ASSERT_TRUE(Fix_WriteFile(SaveFile, bad));
    GameState = Game("", "l2a2_t");
    Taps = {{"Shell_SaveGame", 16, KEY_RETURN}};
    const int32_t after = Type({KEY_N}, 3);
    Taps.push_back({"Shell_InputName", after, KEY_RETURN});
    Taps.push_back({"Shell_InputName", after + 20, KEY_RETURN});
    EXPECT_EQ(Save(), 1);
    // The unreadable file must survive byte for byte under the .BAK name, while the new save takes
    // its place.
    EXPECT_EQ(Fix_ReadFile("save/VANTORGM.BAK"), bad);
    std::memset(&CardImage, 0, sizeof CardImage);
    ASSERT_EQ(Card_Load(), 0);
    EXPECT_EQ(SlotName(0), "N");
}

// From the game, the save screen brings the front end up and down itself, with a black clear colour
// meanwhile and the game's own afterwards.
TEST_F(LoadSaveTest, FromTheGameTheScreenBringsTheFrontEndUpAndDown) {
    ShellInitialised = 0;
    const int32_t gameClear = ClearColour;
    // A colour other than black, so that the restored value can be told from the 0 used while the
    // screen is up.
    ClearColour = 0x123456;
    static int32_t clearDuring = -1;
    static uint8_t upDuring = 0;
    // Set again here because statics keep their values if the test is repeated in one process; -1
    // and 0 then still mean that the observer did not get to sample.
    clearDuring = -1;
    upDuring = 0;
    Taps = {{"Shell_SaveGame", 20, KEY_ESCAPE}};
    PcMenuReadObserver = [] {
        OnPoll();
        // Poll 10 is well inside the screen's life, which the Escape at poll 20 ends.
        if (Current == "Shell_SaveGame" && Poll == 10) {
            clearDuring = ClearColour;
            upDuring = ShellInitialised;
        }
    };
    int32_t fromGame = 1, saved = -1;
    Shell_SaveGame(&fromGame, &saved);
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(clearDuring, 0);
    EXPECT_EQ(upDuring, 1);
    EXPECT_EQ(ShellInitialised, 0);
    EXPECT_EQ(ClearColour, 0x123456);
    ClearColour = gameClear;
    Sys_SetClearColour();
}
