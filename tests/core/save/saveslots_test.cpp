// The save image's slots and records: which slots are good, what a loaded slot may hold, the written file
// byte for byte, and the messages that name a save file that cannot be read.
#include <cstring>
#include <string>

#include "core/save/card.h"
#include "core/save/pcbackup.h"
#include "core/save/saveslots.h"
#include "tests/core/flow/spine_fixture.h"
#include "tests/fixtures/fixtures.h"
#include "tests/fixtures/save_writer.h"
#include "tests/fixtures/savegame_writer.h"
#include "tests/fixtures/trace_capture.h"

namespace {
const std::filesystem::path SaveFile = "save/VANTORGM.DAT";

// The size check guards the copy into the global. On a mismatch it ends this helper but not the
// test that called it.
void SetImage(const ByteVec& bytes) {
    ASSERT_EQ(bytes.size(), sizeof CardImage);
    std::memcpy(&CardImage, bytes.data(), bytes.size());
}

// Starts from DefaultGameState so every field has a defined value, then sets values that lie
// within the game's ranges and so load unchanged. Check is not worked out here: tests that compare
// whole records set it after their last change.
SSaveGame AGame() {
    SSaveGame s = DefaultGameState;
    std::strcpy(s.PlayerName, "PETER");
    std::strcpy(s.LevelName, "l2a1_t");
    s.CurrentCostume = 3;
    s.Difficulty = 1;
    s.WebFluid = 2000;
    s.WebCartridges = 4;
    s.ArmourPoints = 150;
    return s;
}
}  // namespace

// Runs each test on a zeroed image, in which all eight slots count as empty. Most tests go
// straight from image to slot, and those about the file use the card layer started here.
class SaveSlotsTest : public CSpineTest {
protected:
    void SetUp() override {
        CSpineTest::SetUp();
        std::memset(&CardImage, 0, sizeof CardImage);
        Card_Init();
        Card_SelectPort();
    }
    // The image is wiped after Card_Exit as well, so the slots of one test do not stay behind in
    // the global.
    void TearDown() override {
        Card_Exit();
        std::memset(&CardImage, 0, sizeof CardImage);
        CSpineTest::TearDown();
    }
    CTempDir mDir;
};

TEST_F(SaveSlotsTest, TheCheckWordTellsGoodEmptyAndDamagedSlots) {
    ByteVec good = Fix_SlotBytes(AGame());
    ByteVec changed = good;
    // The check word takes bytes 0 to 3, so byte 100 lies in the record. One flipped bit there
    // must be enough for the check to fail.
    changed[100] ^= 0x01;  // one byte of the record changed on disk
    ByteVec zeroCheck = good;
    // A check word of 0 marks the slot as empty, even with a whole game behind it. That works
    // because the check of an all-zero record is 1, not 0.
    std::memset(zeroCheck.data(), 0, 4);
    ByteVec checkOnly(FIX_SAVE_SLOT_SIZE, 0);
    checkOnly[0] = 0x01;  // the check of 184 zero bytes is 1: a slot of nothing but that is good
    ByteVec wrongBit = good;
    wrongBit[0] ^= 0x01;  // the check word without its bit 0
    struct SRow {
        const char* what;
        ByteVec slot;
        ESlotState state;
    } rows[] = {
        {"all zero", ByteVec(FIX_SAVE_SLOT_SIZE, 0), SLOT_EMPTY},
        {"a written game", good, SLOT_VALID},
        {"one byte changed", changed, SLOT_UNREADABLE},
        {"check word 0 before a game", zeroCheck, SLOT_EMPTY},
        {"the check of zeros", checkOnly, SLOT_VALID},
        {"check word without bit 0", wrongBit, SLOT_UNREADABLE},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        SFixSaveContents contents;
        // Only slot 5 is filled, and slot 4 has to stay empty, which shows that a slot's state
        // comes from its own bytes.
        contents.slots[5] = row.slot;
        SetImage(Fix_SaveImageOf(contents));
        EXPECT_EQ(Save_GetSlotState(5), row.state);
        EXPECT_EQ(Save_GetSlotState(4), SLOT_EMPTY);
        // The output starts with known content, so the comparison below can show that a refused
        // read does not touch it.
        SSaveGame out = DefaultGameState;
        EXPECT_EQ(Save_ReadSlot(5, &out), row.state == SLOT_VALID);
        if (row.state != SLOT_VALID) {
            EXPECT_EQ(std::memcmp(&out, &DefaultGameState, sizeof out), 0);
        }
    }
    // Slots run from 0 to 7. Numbers on either side report as unreadable, not as empty, so they
    // never look like a free slot.
    EXPECT_EQ(Save_GetSlotState(-1), SLOT_UNREADABLE);
    EXPECT_EQ(Save_GetSlotState(8), SLOT_UNREADABLE);
}

// A slot's check word says only that its bytes are as written: what the game relies on is brought into
// range as it loads.
TEST_F(SaveSlotsTest, ALoadedSlotIsKeptWithinTheGamesRanges) {
    // Each row alters one thing in AGame() and says what the load makes of it. An unknown costume
    // falls back to 0, while numbers move to the nearest limit: difficulty 7 becomes 3 and -5
    // becomes 0. The armour limit of 600 applies although these records have difficulty 1, not kid
    // mode's 0.
    struct SRow {
        const char* what;
        void (*change)(SSaveGame&);
        void (*expect)(SSaveGame&);  // the record as loaded, from AGame()
    } rows[] = {
        {"as written", [](SSaveGame&) {}, [](SSaveGame&) {}},
        {"costume 200 is the standard suit", [](SSaveGame& s) { s.CurrentCostume = 200; },
         [](SSaveGame& s) { s.CurrentCostume = 0; }},
        {"costume 10, one past the table", [](SSaveGame& s) { s.CurrentCostume = 10; },
         [](SSaveGame& s) { s.CurrentCostume = 0; }},
        {"costume 9 stays", [](SSaveGame& s) { s.CurrentCostume = 9; }, [](SSaveGame& s) { s.CurrentCostume = 9; }},
        {"difficulty -5 is kid mode", [](SSaveGame& s) { s.Difficulty = -5; }, [](SSaveGame& s) { s.Difficulty = 0; }},
        {"difficulty 7 is hard", [](SSaveGame& s) { s.Difficulty = 7; }, [](SSaveGame& s) { s.Difficulty = 3; }},
        {"web fluid past a cartridge", [](SSaveGame& s) { s.WebFluid = 99999; },
         [](SSaveGame& s) { s.WebFluid = 4096; }},
        {"negative web fluid", [](SSaveGame& s) { s.WebFluid = -3; }, [](SSaveGame& s) { s.WebFluid = 0; }},
        {"a thousand cartridges", [](SSaveGame& s) { s.WebCartridges = 1000; },
         [](SSaveGame& s) { s.WebCartridges = 10; }},
        {"negative armour", [](SSaveGame& s) { s.ArmourPoints = -7; }, [](SSaveGame& s) { s.ArmourPoints = 0; }},
        {"armour past kid mode's", [](SSaveGame& s) { s.ArmourPoints = 5000; },
         [](SSaveGame& s) { s.ArmourPoints = 600; }},
        {"unterminated strings end in their last byte",
         [](SSaveGame& s) {
             // Filling the arrays to their full size leaves no terminator in them. Reading such a
             // name as a string would run on into the next field.
             std::memset(s.LevelName, 'x', sizeof s.LevelName);
             std::memset(s.RestartName, 'y', sizeof s.RestartName);
             std::memset(s.PlayerName, 'z', sizeof s.PlayerName);
         },
         [](SSaveGame& s) {
             // The load gives up the last character to make room for the zero: a name of 9 bytes
             // keeps 8 characters, and the restart name of 50 keeps 49.
             std::memset(s.LevelName, 'x', 8);
             s.LevelName[8] = 0;
             std::memset(s.RestartName, 'y', 49);
             s.RestartName[49] = 0;
             std::memset(s.PlayerName, 'z', 8);
             s.PlayerName[8] = 0;
         }},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        SSaveGame written = AGame();
        row.change(written);
        SFixSaveContents contents;
        // The check is worked out over the out-of-range record, so the slot counts as valid and
        // only the load can correct it.
        contents.slots[2] = Fix_SlotBytes(written);
        SetImage(Fix_SaveImageOf(contents));
        ASSERT_EQ(Save_GetSlotState(2), SLOT_VALID);
        SSaveGame expected = AGame();
        row.expect(expected);
        // The load corrects fields but keeps the check word from the file. For costume 200 the
        // loaded record has costume 0 and still the check made over 200, so the expected check
        // comes from the written record.
        expected.Check = Fix_SaveGameCheck(Fix_SaveGameBytes(written));
        SSaveGame loaded{};
        ASSERT_TRUE(Save_ReadSlot(2, &loaded));
        EXPECT_EQ(Fix_SaveGameBytes(loaded), Fix_SaveGameBytes(expected));
    }
}

TEST_F(SaveSlotsTest, ScoresAreStoredInSixteenBitsSaturated) {
    // Scores beyond 16 bits stop at the nearest limit. Cutting off the upper bits instead would
    // turn 40000 into -25536, and a top score would sink to the bottom of the table.
    struct SRow {
        int32_t score;
        int16_t stored;
        uint8_t low, high;
    } rows[] = {
        {5430, 5430, 0x36, 0x15},   {-1, -1, 0xFF, 0xFF},         {32767, 32767, 0xFF, 0x7F},
        {40000, 32767, 0xFF, 0x7F}, {-40000, -32768, 0x00, 0x80}, {36000, 32767, 0xFF, 0x7F},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.score);
        STrainingRecord r{{'a', 'b', 'c'}, {0, 0}};
        Record_SetScore(&r, row.score);
        // The low byte comes first: 5430 is 0x1536, stored as 0x36 and then 0x15. The pair is read
        // back as a signed number, so FF FF gives -1.
        EXPECT_EQ(r.Score[0], row.low);
        EXPECT_EQ(r.Score[1], row.high);
        EXPECT_EQ(Record_GetScore(r), row.stored);
    }
}

// The file as Card_Save writes it: the length word, the stamped header, the slots, the initials, the
// records and the zero fill, compared byte for byte with the writer's (the icon's art aside).
TEST_F(SaveSlotsTest, TheWrittenFileIsTheWritersByteForByte) {
    // Builds the same content twice, once through the program's own functions and once through the
    // fixture's writer, so a mistake in the layout cannot cancel itself out between saving and
    // loading.
    SSaveGame first = AGame(), second = AGame();
    std::strcpy(second.PlayerName, "MJ");
    second.Difficulty = 3;
    // The checks are made after the last field is set, since any later change to a record would
    // leave it with a check that no longer matches.
    first.Check = Fix_SaveGameCheck(Fix_SaveGameBytes(first));
    second.Check = Fix_SaveGameCheck(Fix_SaveGameBytes(second));
    // Slots 0 and 7 are the two ends of the slot area, so a wrong slot size or start shifts at
    // least one of them.
    Save_WriteSlot(0, first);
    Save_WriteSlot(7, second);
    STrainingRecords records{};
    // Initials are three characters without a terminator, so they are copied with memcpy; strcpy
    // would write a fourth byte.
    std::memcpy(records.TrainingInitials, "xyz", 3);
    std::memcpy(records.Records[0][0].Initials, "abc", 3);
    Record_SetScore(&records.Records[0][0], 12);
    std::memcpy(records.Records[22][4].Initials, "QQQ", 3);
    Record_SetScore(&records.Records[22][4], -5);
    std::memcpy(records.Records[8][1].Initials, "MJW", 3);
    Record_SetScore(&records.Records[8][1], 36000);
    // Slots and records reach CardImage first, and Card_Save then writes that image out. Records
    // set after the save would be missing from the file.
    Save_SetImageRecords(records);
    ASSERT_EQ(Card_Save(), 0);

    SFixSaveContents contents;
    contents.slots[0] = Fix_SlotBytes(first);
    contents.slots[7] = Fix_SlotBytes(second);
    std::memcpy(contents.initials, "xyz", 3);
    // The last score is given as 32767 because the 36000 set above was already limited when it was
    // stored.
    contents.records = {{0, 0, "abc", 12}, {22, 4, "QQQ", -5}, {8, 1, "MJW", 32767}};
    ByteVec expected = Fix_SaveFileBytes({Fix_SaveImageOf(contents)});
    const ByteVec header = Fix_SaveHeaderStart();
    // The 96 known header bytes go in after the 4-byte length word, at file offsets 4 to 99.
    std::copy(header.begin(), header.end(), expected.begin() + 4);
    const ByteVec file = Fix_ReadFile(SaveFile);
    ASSERT_EQ(file.size(), FIX_SAVE_FILE_SIZE);
    // Bytes 96..255 are the icon's palette and pixels, the program's own art.
    EXPECT_EQ(ByteVec(file.begin(), file.begin() + 100), ByteVec(expected.begin(), expected.begin() + 100));
    // The stamped header ends at image byte 256, which is file offset 260. From there on every
    // byte must match, the zero fill included.
    EXPECT_EQ(ByteVec(file.begin() + 260, file.end()), ByteVec(expected.begin() + 260, expected.end()));

    // Read back, the slots and records are what was written.
    std::memset(&CardImage, 0, sizeof CardImage);
    // With the image zeroed just before, the slots and records checked below can come from nowhere
    // but the file.
    ASSERT_EQ(Card_Load(), 0);
    SSaveGame loaded{};
    ASSERT_TRUE(Save_ReadSlot(7, &loaded));
    EXPECT_EQ(Fix_SaveGameBytes(loaded), Fix_SaveGameBytes(second));
    STrainingRecords back{};
    Save_GetImageRecords(&back);
    EXPECT_EQ(Record_GetScore(back.Records[8][1]), 32767);
    EXPECT_EQ(std::memcmp(back.TrainingInitials, "xyz", 3), 0);
}

// A save file that cannot be read is left alone, and the player is told which file it is and where.
TEST_F(SaveSlotsTest, AnUnreadableFileIsNamedWithItsFolder) {
    // SaveFolder already ends in a separator, so the name is simply appended.
    const std::string path = std::string(SaveFolder) + "VANTORGM.DAT";
    // Each row breaks one rule: 2599 bytes is one short of the 2600 needed, and 2595 is one off
    // the required length word. Each gives the player its own reason.
    struct SRow {
        const char* what;
        SFixSave file;
        std::string error;
    } rows[] = {
        {"2599 bytes",
         {{}, 2596, 2599},
         "vantor: cannot read the save file " + path + ": too short (it is left as it is)\n"},
        {"length word 2595",
         {{}, 2595, 3072},
         "vantor: cannot read the save file " + path + ": wrong length word (it is left as it is)\n"},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        const ByteVec bytes = Fix_SaveFileBytes(row.file);
        ASSERT_TRUE(Fix_WriteFile(SaveFile, bytes));
        // A new capture for each row, so the list compared below holds the messages of this load
        // alone.
        CTraceCapture capture;
        EXPECT_EQ(Card_Load(), 2);
        EXPECT_EQ(capture.Errors(), std::vector<std::string>{row.error});
        EXPECT_EQ(Fix_ReadFile(SaveFile), bytes);
    }
}

TEST_F(SaveSlotsTest, AnUnreadableFileIsKeptUnderItsBackupName) {
    const ByteVec bad = Fix_SaveFileBytes({{}, 2595, 3072});
    ASSERT_TRUE(Fix_WriteFile(SaveFile, bad));
    CTraceCapture capture;
    // The file is copied, not moved: both names hold the same bytes afterwards.
    EXPECT_TRUE(Card_KeepUnreadableFile());
    EXPECT_EQ(Fix_ReadFile("save/VANTORGM.BAK"), bad);
    EXPECT_EQ(Fix_ReadFile(SaveFile), bad);  // the file itself goes only when a save replaces it
    const std::string folder = SaveFolder;
    EXPECT_EQ(capture.Errors(), std::vector<std::string>{"vantor: the unreadable save file " + folder +
                                                         "VANTORGM.DAT is kept as " + folder + "VANTORGM.BAK\n"});
    // Without a file there is nothing to keep.
    std::filesystem::remove(SaveFile);
    // The first call's backup has to go as well, or the check at the end would find that one.
    std::filesystem::remove("save/VANTORGM.BAK");
    // True does not promise that a backup exists. It is also the answer when there was no file to
    // lose.
    EXPECT_TRUE(Card_KeepUnreadableFile());
    EXPECT_FALSE(std::filesystem::exists("save/VANTORGM.BAK"));
}
