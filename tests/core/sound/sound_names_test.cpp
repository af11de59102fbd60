// The game folder's list of sample and track names: the built-in lists without it, the lists it gives
// and the banks they load, the lines it skips and the files it cannot read.
#include <filesystem>

#include "core/sound/music.h"
#include "core/sound/sound_names.h"
#include "tests/core/sound/sound_fixture.h"

namespace {
class SoundNamesTest : public CSoundTest {
protected:
    void TearDown() override {
        SoundNames_UseBuiltIn();
        CSoundTest::TearDown();
    }
    // The list a bank's table holds, up to its null entry.
    static std::vector<std::string> List(int32_t level) {
        std::vector<std::string> names;
        for (int32_t i = 0; i <= DXSOUND_MAX_NAMES && BankSampleNames[level][i]; ++i)
            names.push_back(BankSampleNames[level][i]);
        return names;
    }
    std::vector<std::string> Errors() const { return mpCapture->Errors(); }
};

using Names = std::vector<std::string>;

TEST_F(SoundNamesTest, WithoutTheFileTheBuiltInListsStand) {
    EXPECT_FALSE(SoundNames_Load());
    EXPECT_EQ(List(0), (Names{"missing", "s_burn"}));
    EXPECT_EQ(List(1), (Names{"vtstep1", "vtstep2", "vtstep3", "vtstep4", "crawl1"}));
    EXPECT_EQ(List(2), Names{});
    EXPECT_STREQ(Music_GetTrackName(0), "L1A1_00.bik");
    EXPECT_STREQ(Music_GetTrackName(1), "blank.bik");
    EXPECT_TRUE(Errors().empty());
}

TEST_F(SoundNamesTest, TheFileWhateverItsCaseGivesEveryListAndTheBanksLoadFromIt) {
    const std::string text =
        "# the game's sounds\r\n"
        "bank 1 0 vtstep4\r\n"
        "\tbank  1 2\tvtstep1   # slot 1 is not named: it stays empty\r\n"
        "\r\n"
        "bank 57 63 last\n"
        "track 0 L1A1_00.bik\n"
        "track 1263 abcdefghijklmnopqrstuvwxyz1.bik\n"
        "bank 5 0 abcdefghijklmnopqrstuvwxyz1";  // no newline at the end
    ASSERT_TRUE(Fix_WriteFile("SOUNDS.TXT", ByteVec(text.begin(), text.end())));
    EXPECT_TRUE(SoundNames_Load());
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(List(0), Names{});  // with the file, only what it names exists
    EXPECT_EQ(List(1), (Names{"vtstep4", "missing", "vtstep1"}));
    EXPECT_EQ(List(5), Names{"abcdefghijklmnopqrstuvwxyz1"});
    EXPECT_EQ(List(57).size(), 64u);
    EXPECT_EQ(List(57)[63], "last");
    EXPECT_STREQ(Music_GetTrackName(0), "L1A1_00.bik");
    EXPECT_STREQ(Music_GetTrackName(1), "blank.bik");
    EXPECT_STREQ(Music_GetTrackName(1263), "abcdefghijklmnopqrstuvwxyz1.bik");

    DCSFX_LoadGlobalBank("vantor.kat");
    EXPECT_NE(DXSoundSlots[0], nullptr);
    EXPECT_EQ(DXSoundSlots[1], nullptr);
    EXPECT_NE(DXSoundSlots[2], nullptr);
    EXPECT_EQ(DXSoundSlots[3], nullptr);
    EXPECT_FALSE(Traced("\t\tERROR Loading WAV file crawl1.wav!!!\r\n"));
    DCSFX_LoadLevelBank("menu");
    EXPECT_EQ(DXSoundSlots[65], nullptr);  // "menu" has no list now
}

TEST_F(SoundNamesTest, ALineItCannotTakeIsReportedWithItsNumberAndSkipped) {
    struct SRow {
        const char* line;
        const char* why;
    };
    const SRow rows[] = {
        {"bank 58 0 x", "level number not 0 to 57"},
        {"bank -1 0 x", "level number not 0 to 57"},
        {"bank 99999999999999999999 0 x", "level number not 0 to 57"},
        {"bank 2 64 x", "slot not 0 to 63"},
        {"bank 2 0x1 x", "slot not 0 to 63"},
        {"bank 2 0", "\"bank\" takes a level number, a slot and a name"},
        {"bank 2 0 a b", "\"bank\" takes a level number, a slot and a name"},
        {"bank 2 0 abcdefghijklmnopqrstuvwxyz12", "name too long"},
        {"bank 2 0 AUDIO/x", "name with a character it may not have"},
        {"bank 2 0 ..\\..\\x", "name with a character it may not have"},
        {"bank 2 0 x\x01y", "name with a character it may not have"},
        {"bank 2 0 x\xC3\xA9", "name with a character it may not have"},
        {"track 1264 x.bik", "track not 0 to 1263"},
        {"track 5", "\"track\" takes a number and a name"},
        {"track 5 ..x.bik", "name with \"..\""},
        {"track 5 abcdefghijklmnopqrstuvwxyz12345.bik", "name too long"},
        {"bank 1 0 again", "slot named twice"},
        {"track 3 again.bik", "track named twice"},
        {"sound 1 x", "neither \"bank\" nor \"track\""},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.line);
        mpCapture->Clear();
        const std::string text = std::string("bank 1 0 vtstep1\ntrack 3 kept.bik\n") + row.line + "\nbank 1 1 vtstep2\n";
        EXPECT_EQ(SoundNames_Parse(text, "game/sounds.txt"), 1);
        EXPECT_EQ(Errors(), Names{std::string("vantor: game/sounds.txt line 3 skipped: ") + row.why + "\n"});
        EXPECT_EQ(List(1), (Names{"vtstep1", "vtstep2"}));
        EXPECT_EQ(List(2), Names{});
        EXPECT_STREQ(Music_GetTrackName(3), "kept.bik");
        EXPECT_STREQ(Music_GetTrackName(5), "blank.bik");
    }
}

TEST_F(SoundNamesTest, AFileThatCannotBeReadWholeLeavesTheBuiltInLists) {
    struct SRow {
        const char* what;
        void (*make)();
        const char* why;
    };
    const SRow rows[] = {
        {"a folder", [] { std::filesystem::create_directory("sounds.txt"); }, "not a regular file"},
        {"too large",
         [] { ASSERT_TRUE(Fix_WriteFile("sounds.txt", ByteVec(SOUND_NAMES_FILE_MAX + 1, '#'))); },
         "larger than 1 MiB"},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        mpCapture->Clear();
        SoundNames_Parse("bank 0 0 other\n", "sounds.txt");
        row.make();
        EXPECT_FALSE(SoundNames_Load());
        EXPECT_EQ(Errors(), Names{std::string("vantor: sounds.txt not read (") + row.why +
                                  "): the built-in sound names are used\n"});
        EXPECT_EQ(List(0), (Names{"missing", "s_burn"}));
        std::filesystem::remove("sounds.txt");
    }
}
}  // namespace
