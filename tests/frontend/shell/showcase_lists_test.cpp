// The character viewer's rows' animation lists and speech lines from the game folder's showcase.txt: the
// lines it takes and those it refuses, the built-in content without it, and the viewer's character
// playing and saying what the file gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "frontend/shell/showcase_lists.h"
#include "frontend/shell/viewers_internal.h"
#include "tests/fixtures/showcase_writer.h"
#include "tests/frontend/shell/showcase_fixture.h"

namespace {
// These tests hand showcase text to the parser directly or through a file, then read the result
// back from the global Character rows that parsing and loading rewrite. The fixture's helpers turn
// a row's raw lists and speech record into plain vectors, so an expectation can be written as one
// literal. Because the rows are shared, each test ends by putting the built-in content back. The
// last two tests go one step further: they build a character from the filled rows, step it, and
// check the animations it plays and the lines collected in Spoken.
constexpr uint16_t END = SHOWCASE_LIST_END;
using List = std::vector<uint16_t>;
using Pairs = std::vector<std::pair<int32_t, int32_t>>;
using Texts = std::vector<std::string>;

class ShowcaseListsTest : public CShowcaseTest {
protected:
    // The rows outlive a test, so they are reset before the base class tears down. Otherwise a
    // list parsed here would still stand when a later test calls ExpectBuiltIn at its start.
    void TearDown() override {
        Shell_UseBuiltInShowcaseLists();
        CShowcaseTest::TearDown();
    }
    // A row's list up to and with its end marker; empty for no list.
    static List Of(int32_t row, int32_t list) {
        List out;
        const uint16_t* p = Character[row].AnimLists[list];
        // A null list skips the loop. The bound lets MAX + 2 entries be read, 66 for a maximum of
        // 64, so a full list and its marker fit, and a list that lost its marker stops here and
        // fails the comparison for want of END.
        for (int32_t i = 0; p && i <= SHOWCASE_LIST_MAX + 1; ++i) {
            out.push_back(p[i]);
            if (p[i] == END) break;
        }
        return out;
    }
    static const SCharacterSpeech* Speech(int32_t row) {
        return static_cast<const SCharacterSpeech*>(Character[row].SpeechRecord);
    }
    // The order is punch, web, then quip1 to quip5, so index 1 is the web pair and quip n sits at
    // index n + 1. A row without a record gives no pairs at all, which differs from seven pairs of
    // zeros.
    static Pairs PairsOf(int32_t row) {
        const SCharacterSpeech* p = Speech(row);
        if (!p) return {};
        Pairs out = {{p->ButtonB[0], p->ButtonB[1]}, {p->ButtonA[0], p->ButtonA[1]}};
        for (const auto& q : p->Quips)
            out.emplace_back(q[0], q[1]);
        return out;
    }
    // Only row 0's fixed first list, no other list, no speech record.
    static void ExpectBuiltIn() {
        EXPECT_EQ(Of(0, 0), (List{0, 1, 21, 21, 21, 11, END}));
        for (int32_t n = 0; n < NUMCHARACTERS; ++n) {
            // Row 0 starts at list 1 because its list 0 is the fixed one compared just above; for
            // the other rows all the lists must be null.
            for (int32_t k = n == 0 ? 1 : 0; k < SHOWCASE_ROW_LISTS; ++k)
                EXPECT_EQ(Character[n].AnimLists[k], nullptr) << n << " " << k;
            EXPECT_EQ(Character[n].SpeechRecord, nullptr) << n;
        }
    }
    Texts Errors() const { return mCapture->Errors(); }
};

TEST_F(ShowcaseListsTest, TheFileGivesTheRowsTheirListsAndPairs) {
    // Numbers 0 to 63 make exactly 64 entries, the longest list accepted; the refusal test goes
    // one further.
    std::string longest = "list haddon 2";
    List sixtyFour;
    for (uint16_t i = 0; i < SHOWCASE_LIST_MAX; ++i) {
        longest += " " + std::to_string(i);
        sixtyFour.push_back(i);
    }
    // The end marker is not written in the file. The parser adds it, so the stored list holds 65
    // values.
    sixtyFour.push_back(END);
    // The text mixes line endings, tabs, repeated spaces, upper and lower case, a blank line and a
    // trailing comment, so one pass shows that none of these changes what a line means.
    const std::string text = "# the showcase\r\n"
                             "list KRU_SUIT 0 3 4 5\r\n"
                             "\tlist  kru_suit 1\t7   # a comment\r\n"
                             "\r\n"
                             "list Kru_Suit 3\n"  // an empty key list
                             "list vantor 1 65534 0\n"
                             "line kru_suit punch 1 2\n"
                             "line kru_suit quip5 78 15\n"
                             "line ogog web 0 0\n" +
                             longest + "\nline vantor quip2 0 9";  // no newline at the end
    // The result is 0 when no line is refused; the refusal test gets 1 for its single bad line.
    EXPECT_EQ(Shell_ParseShowcaseLists(text, "showcase.txt"), 0);
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(Of(3, 0), (List{3, 4, 5, END}));
    EXPECT_EQ(Of(3, 1), (List{7, END}));
    // List 2 was never named, so its pointer is null. List 3 below was named without numbers and
    // holds just the marker; the two cases must stay distinct.
    EXPECT_EQ(Of(3, 2), List{});
    EXPECT_EQ(Of(3, 3), List{END});
    EXPECT_EQ(Of(3, 4), List{});
    EXPECT_EQ(Of(0, 0), (List{0, 1, 21, 21, 21, 11, END}));  // fixed
    // 65534 is the highest number a list may hold; 65535 is refused in the next test.
    EXPECT_EQ(Of(0, 1), (List{65534, 0, END}));
    EXPECT_EQ(Of(4, 2), sixtyFour);
    EXPECT_EQ(Of(1, 0), List{});  // a row the file leaves out has no list
    EXPECT_EQ(PairsOf(3), (Pairs{{1, 2}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {78, 15}}));
    EXPECT_EQ(PairsOf(0), (Pairs{{0, 0}, {0, 0}, {0, 0}, {0, 9}, {0, 0}, {0, 0}, {0, 0}}));
    EXPECT_NE(Speech(26), nullptr);  // a pair given empty still makes the record
    EXPECT_EQ(PairsOf(26)[1], (std::pair<int32_t, int32_t>{0, 0}));
    EXPECT_EQ(Speech(1), nullptr);

    // A second read replaces the first whole.
    EXPECT_EQ(Shell_ParseShowcaseLists("list ellery 0 1\n", "showcase.txt"), 0);
    EXPECT_EQ(Of(3, 0), List{});
    EXPECT_EQ(Speech(3), nullptr);
    EXPECT_EQ(Of(1, 0), (List{1, END}));
}

TEST_F(ShowcaseListsTest, ALineItCannotTakeIsReportedWithItsNumberAndSkipped) {
    std::string tooLong = "list ellery 2";
    // The loop runs to MAX inclusive, which makes 65 numbers, one too many.
    for (int32_t i = 0; i <= SHOWCASE_LIST_MAX; ++i)
        tooLong += " 1";
    struct SRow {
        std::string line;
        const char* why;
    };
    // Some rows depend on the lines put before them: list 0 and quip1 count as given twice only
    // because the first two lines already gave them. VANTOR meets the hero's rule, so a model is
    // matched in any case, while the slot WEB is refused, so slots are not. A name that merely
    // begins with a model's name, like ellery2, does not match.
    const SRow rows[] = {
        {"list ellery", "\"list\" takes a model, a list number and its animation numbers"},
        {"list nobody 2 1", "no character has that model"},
        {"list ellery2 2 1", "no character has that model"},
        {"list ellery 5 1", "list number not 0 to 4"},
        {"list ellery -1 1", "list number not 0 to 4"},
        {"list vantor 0 1 2", "the hero's first list is fixed"},
        {"list VANTOR 0", "the hero's first list is fixed"},
        {"list ellery 0 9", "list given twice"},
        {"list ellery 2 1 65535", "animation number not 0 to 65534"},
        {"list ellery 2 1 99999999999999999999", "animation number not 0 to 65534"},
        {"list ellery 2 1 0x10", "animation number not 0 to 65534"},
        {"list ellery 2 1 -1", "animation number not 0 to 65534"},
        {tooLong, "list longer than 64 animations"},
        {"line ellery punch 1", "\"line\" takes a model, a slot, a track and a line"},
        {"line ellery punch 1 2 3", "\"line\" takes a model, a slot, a track and a line"},
        {"line nobody web 1 1", "no character has that model"},
        {"line ellery kick 1 1", "slot not punch, web or quip1 to quip5"},
        {"line ellery quip6 1 1", "slot not punch, web or quip1 to quip5"},
        {"line ellery WEB 1 1", "slot not punch, web or quip1 to quip5"},
        {"line ellery web 79 0", "track not 0 to 78"},
        {"line ellery web 1 16", "line not 0 to 15"},
        {"line ellery quip1 2 2", "pair given twice"},
        {"speak ellery web 1 1", "neither \"list\" nor \"line\""},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.line);
        // Messages pile up in the capture, so it is emptied for each row to leave one expected
        // message.
        mCapture->Clear();
        const std::string text = "list ellery 0 9\nline ellery quip1 1 1\n" + row.line + "\nlist ellery 1 4\n";
        EXPECT_EQ(Shell_ParseShowcaseLists(text, "game/showcase.txt"), 1);
        EXPECT_EQ(Errors(), Texts{std::string("vantor: game/showcase.txt line 3 skipped: ") + row.why + "\n"});
        // The lines around it count; the refused line left nothing behind.
        EXPECT_EQ(Of(1, 0), (List{9, END}));
        EXPECT_EQ(Of(1, 1), (List{4, END}));
        // Several rows fail after a valid first number, as in "2 1 65535"; list 2 must stay null
        // rather than keep that 1.
        EXPECT_EQ(Of(1, 2), List{});
        EXPECT_EQ(Of(0, 0), (List{0, 1, 21, 21, 21, 11, END}));
        // Quip1 stays {1, 1}: the second giving, {2, 2}, is refused and does not overwrite the
        // first.
        EXPECT_EQ(PairsOf(1), (Pairs{{0, 0}, {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}));
    }
}

TEST_F(ShowcaseListsTest, WithoutTheFileTheRowsKeepTheirBuiltInContent) {
    ExpectBuiltIn();
    // The rows are filled first, so the load has to clear them actively; untouched rows would pass
    // even if it did nothing.
    Shell_ParseShowcaseLists("list ellery 0 1\nline ellery web 1 1\n", "showcase.txt");
    mCapture->Clear();
    // A missing file gives false but no message, unlike a file that is there and cannot be taken.
    EXPECT_FALSE(Shell_LoadShowcaseLists());
    ExpectBuiltIn();
    EXPECT_TRUE(Errors().empty());

    // Its name in any case.
    ASSERT_TRUE(Fix_WriteFile("ShowCase.TXT", ShowcaseFix_File({{"thug", 2, {7, 8}}}, {{"thug", "web", 76, 3}})));
    EXPECT_TRUE(Shell_LoadShowcaseLists());
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(Of(6, 2), (List{7, 8, END}));
    EXPECT_EQ(PairsOf(6)[1], (std::pair<int32_t, int32_t>{76, 3}));
}

TEST_F(ShowcaseListsTest, AFileThatCannotBeReadWholeLeavesTheBuiltInContent) {
    struct SRow {
        const char* what;
        void (*make)();
        const char* why;
    };
    // The large file is one byte over the limit and made of comment signs. Parsing it would find
    // nothing to refuse, so only the size check can produce the message.
    const SRow rows[] = {
        {"a folder", [] { std::filesystem::create_directory("showcase.txt"); }, "not a regular file"},
        {"too large",
         [] { ASSERT_TRUE(Fix_WriteFile("showcase.txt", ByteVec(SHOWCASE_LISTS_FILE_MAX + 1, '#'))); },
         "larger than 64 KiB"},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        Shell_ParseShowcaseLists("list ellery 0 1\n", "showcase.txt");
        mCapture->Clear();
        row.make();
        EXPECT_FALSE(Shell_LoadShowcaseLists());
        EXPECT_EQ(Errors(), Texts{std::string("vantor: showcase.txt not read (") + row.why +
                                  "): the built-in showcase lists are used\n"});
        ExpectBuiltIn();
        // Both rows use the same name, so the folder has to go before the second row can write its
        // file.
        std::filesystem::remove("showcase.txt");
    }
}

TEST_F(ShowcaseListsTest, TheViewersHeroPlaysTheFilesListsAndSaysItsLines) {
    ASSERT_TRUE(Fix_WriteFile("showcase.txt", ShowcaseFix_File({{"vantor", 1, {5, 6}},
                                                                {"vantor", 2, {7}},
                                                                {"vantor", 3, {30, 31}},
                                                                {"vantor", 4, {}}},
                                                               {{"vantor", "web", 70, 3},
                                                                {"vantor", "punch", 71, 4},
                                                                {"vantor", "quip3", 72, 5}})));
    Shell_AttachBios();  // as at shell entry
    const SCharacterInfo& row = Character[0];
    // The arguments come from the hero's own row, so its lists, greeting and speech record are the
    // ones the file has just filled.
    std::unique_ptr<CShellCharacter> p(Shell_NewViewerCharacter(row.Model, row.Type, 4096, row.YOffset,
                                                                row.StartAnim, row.AnimLists,
                                                                int32_t(row.GreetingLine), row.SpeechRecord));
    ASSERT_TRUE(p->mModelLoaded);
    // Only the idle lists' animations play; the file's lists among them.
    const std::vector<int32_t> anims = Plays(p.get(), 200);
    bool five = false, seven = false;
    // The allowed numbers are lists 0, 1 and 2 joined: 0, 1, 21 and 11 from the fixed list, 5 and
    // 6, and 7. Numbers 30 and 31 belong to the web key, which is not pressed yet.
    for (int32_t a : anims) {
        EXPECT_TRUE(a == 0 || a == 1 || a == 21 || a == 11 || a == 5 || a == 6 || a == 7) << a;
        five |= a == 5;
        seven |= a == 7;
    }
    EXPECT_TRUE(five);
    EXPECT_TRUE(seven);

    // The greeting, then the web key's list and line; the punch key's empty list keeps the animation.
    TickCount = TickCount + 31;
    Spoken.clear();
    // A long wait keeps a chance remark from mixing with the greeting and the key lines checked
    // below.
    p->mQuipTimer = 1000;
    p->Update();
    EXPECT_EQ(Spoken, (Pairs{{76, 8}}));
    Press(0);
    p->Update();
    // 30 is the first entry of list 3, started in the same update that takes the key.
    EXPECT_EQ(p->mAnim, 30);
    EXPECT_EQ(Spoken.back(), (std::pair<int32_t, int32_t>{70, 3}));
    p->mQuipTimer = 1000;
    Press(1);
    p->Update();
    EXPECT_EQ(p->mAnim, 30);
    EXPECT_EQ(Spoken.back(), (std::pair<int32_t, int32_t>{71, 4}));
    // The one remark the record has.
    Spoken.clear();
    // One tick left makes the remark fall due in the next update.
    p->mQuipTimer = 1;
    p->Update();
    EXPECT_EQ(Spoken, (Pairs{{72, 5}}));
}

TEST_F(ShowcaseListsTest, AnAnimationTheModelLacksIsPassedOver) {
    // The rig's models have 40 animations: 99 and 65534 are refused by the model and the list goes on.
    Shell_ParseShowcaseLists("list vantor 1 2 99 3 65534\n", "showcase.txt");
    std::unique_ptr<CShellCharacter> p(Make("vantor", 50, Character[0].AnimLists[1]));
    mCapture->Clear();
    // The refused 99 and 65534 leave no play behind, and the list loops from its last entry back
    // to 2.
    EXPECT_EQ(Plays(p.get(), 24), (std::vector<int32_t>{2, 3, 2, 3, 2, 3}));
    EXPECT_TRUE(Traced("Bad anim sent to RunAnim"));
    // A key list of such numbers only: the key still plays its line, the idle sequence runs on.
    Shell_ParseShowcaseLists("list vantor 3 99\nline vantor web 70 3\n", "showcase.txt");
    std::unique_ptr<CShellCharacter> q(
        Make("vantor", 50, Character[0].AnimLists[0], nullptr, nullptr, Character[0].AnimLists[3], nullptr, 0,
             static_cast<const SCharacterSpeech*>(Character[0].SpeechRecord)));
    // Key lines wait for the greeting, so it is marked as said by hand.
    q->mGreetingSaid = 1;
    Spoken.clear();
    Press(0);
    const std::vector<int32_t> after = Plays(q.get(), 12);
    EXPECT_EQ(Spoken, (Pairs{{70, 3}}));
    // Without this check an empty record of plays would let the loop below pass unnoticed.
    ASSERT_FALSE(after.empty());
    for (int32_t a : after)
        EXPECT_TRUE(a == 0 || a == 1 || a == 21 || a == 11) << a;
}
}  // namespace
