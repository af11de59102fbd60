// The hero's hook table from the game folder's vantor_hooks.txt: the hooks it gives, the lines it skips,
// and the hero's model taking it at his creation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hero/player.h"
#include "render/m3dutils.h"
#include "render/spool.h"
#include "tests/fixtures/fixtures.h"
#include "tests/fixtures/trace_capture.h"
#include "tests/hero/hero_fixture.h"

namespace {
// Hook and Count read the table's raw bytes without checking for null, so a test asserts
// Player_HookTable() before using them.
class CHeroHooksTest : public CHeroTest {
protected:
    void TearDown() override {
        // The table is global state, so it is dropped after each test, before the base fixture is
        // torn down.
        Player_ForgetHooks();
        CHeroTest::TearDown();
    }
    // Hook n of the table read: {x, y, z, part}.
    static std::vector<int32_t> Hook(int32_t n) {
        // Four header bytes, then 8 bytes a hook: hook 6 starts at byte 4 + 48 = 52. Nothing
        // checks n, which must stay below Count().
        const uint8_t* p = Player_HookTable() + 4 + 8 * n;
        // Low byte first. The cast to int16_t restores the sign: bytes 78 fe make 65144, which
        // becomes -392.
        auto s16 = [](const uint8_t* q) { return int32_t(int16_t(q[0] | q[1] << 8)); };
        return {s16(p), s16(p + 2), s16(p + 4), s16(p + 6)};
    }
    static int32_t Count() { return Player_HookTable()[2] | Player_HookTable()[3] << 8; }
};

TEST_F(CHeroHooksTest, TheFileGivesEachHookItsPartAndOffset) {
    CTraceCapture capture;
    const std::string text =
        "# the hero's hands and feet\r\n"
        "hook 0 10 -392 16 0\n"
        "  hook\t1 5 640 16 0   # left\n"
        "\n"
        "hook 6 2 0 0 -488\n";
    EXPECT_EQ(Player_ParseHooks(text, "vantor_hooks.txt"), 0);
    ASSERT_NE(Player_HookTable(), nullptr);
    // The count is the highest hook number plus one, not the three hooks named; the gaps are
    // filled.
    EXPECT_EQ(Count(), 7);
    // The line names the part before the offset, but the table stores it last.
    EXPECT_EQ(Hook(0), (std::vector<int32_t>{-392, 16, 0, 10}));
    EXPECT_EQ(Hook(1), (std::vector<int32_t>{640, 16, 0, 5}));
    EXPECT_EQ(Hook(3), (std::vector<int32_t>{0, 0, 0, 0}));  // not named: part 0's origin
    EXPECT_EQ(Hook(6), (std::vector<int32_t>{0, 0, -488, 2}));
    EXPECT_TRUE(capture.Errors().empty());
}

TEST_F(CHeroHooksTest, ALineItCannotTakeIsReportedAndSkipped) {
    struct SRow {
        const char* line;
        const char* why;
    } rows[] = {
        {"hook 16 0 0 0 0", "hook not 0 to 15"},
        {"hook -1 0 0 0 0", "hook not 0 to 15"},
        {"hook 2 30 0 0 0", "part not 0 to 29"},
        {"hook 2 0 32768 0 0", "offset not -32768 to 32767"},
        {"hook 2 0 1x 0 0", "offset not -32768 to 32767"},
        {"hook 2 0 0 0", "not \"hook <number> <part> <x> <y> <z>\""},
        {"hooks 2 0 0 0 0", "not \"hook <number> <part> <x> <y> <z>\""},
        {"hook 0 0 1 1 1", "hook named twice"},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.line);
        CTraceCapture capture;
        const std::string text = std::string("hook 0 1 2 3 4\n") + row.line + "\n";
        EXPECT_EQ(Player_ParseHooks(text, "vantor_hooks.txt"), 1);
        EXPECT_EQ(capture.Errors(),
                  std::vector<std::string>{std::string("vantor: vantor_hooks.txt line 2 skipped: ") + row.why + "\n"});
        ASSERT_NE(Player_HookTable(), nullptr);
        // Still 1, so a refused hook 2 does not lengthen the table.
        EXPECT_EQ(Count(), 1);
        // For the row naming hook 0 twice, this shows that the first naming wins.
        EXPECT_EQ(Hook(0), (std::vector<int32_t>{2, 3, 4, 1}));
    }
    // Nothing it can take: no table.
    CTraceCapture capture;
    EXPECT_EQ(Player_ParseHooks("hook 99 0 0 0 0\n", "vantor_hooks.txt"), 1);
    // The loop above left a table behind, so null here means that a parse yielding nothing also
    // discards the previous one.
    EXPECT_EQ(Player_HookTable(), nullptr);
}

TEST_F(CHeroHooksTest, TheHeroTakesTheTableOfTheGameFolderWhateverItsCase) {
    CTempDir dir;
    const std::string text = "hook 0 0 640 0 0\nhook 1 0 -392 0 0\n";
    // Written before MakeHero, because the file is read while the hero is created.
    ASSERT_TRUE(Fix_WriteFile(dir.path() / "VANTOR_HOOKS.TXT", ByteVec(text.begin(), text.end())));
    CPlayer* p = MakeHero(CVector(-500 * U, -96 * U, 0));
    ASSERT_NE(Player_HookTable(), nullptr);
    // Equal pointers: the region points into the parsed table itself, past its header, so it
    // relies on that memory staying alive.
    EXPECT_EQ(PSXRegions[HERO_REGION].mpHookTable, Player_HookTable() + 4);
    delete p;
}

TEST_F(CHeroHooksTest, WithoutTheFileTheModelKeepsItsTable) {
    CTempDir dir;
    CTraceCapture capture;
    SetHeroHooks({{1, 2, 3, 0}});
    // Taken before MakeHero, the step that would replace the pointer.
    const uint8_t* pOwn = PSXRegions[HERO_REGION].mpHookTable;
    CPlayer* p = MakeHero(CVector(-500 * U, -96 * U, 0));
    EXPECT_EQ(Player_HookTable(), nullptr);
    EXPECT_EQ(PSXRegions[HERO_REGION].mpHookTable, pOwn);
    // A missing file is a normal case and reports no error.
    EXPECT_TRUE(capture.Errors().empty());
    delete p;
}
}  // namespace
