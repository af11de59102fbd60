// SkipLib.txt's words as SpoolIn reads them: split at CR, space, tab and LF, and only a whole word equal
// to the name skips the model file.
#include <string>

#include "core/file/file.h"
#include "tests/world/trig_fixture.h"

TEST_F(CTrigTest, SkipLibWordsEndAtEachSeparatorAndOnlyAWholeWordSkips) {
    struct SRow {
        std::string mList;
        bool mSkipped;
    } const rows[] = {
        {"barrel\rprop", true},  // a carriage return alone ends a word
        {"prop\rbarrel", true},
        {"barrel prop\tcrate\nbox", true},    // space, tab and LF too
        {std::string("prop\0\n", 6), false},  // a word with a NUL after the name is longer than it
        {std::string("pro\0p", 5), false},
        {"pro", false},  // nor the start of the name, nor the name twice
        {"proprop", false},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.mList));
        Mount({{"SkipLib.txt", ByteVec(row.mList.begin(), row.mList.end())}});
        STrgFile f;
        f.mNodes = {Trg_AutoExec(STrgList().Op(126).S("prop"))};
        FileName[0] = 0;
        ASSERT_TRUE(Load(f));  // its start-up list runs at load
        // A load that is not skipped opens the model file after the list.
        EXPECT_EQ(std::string(FileName) == "SkipLib.txt", row.mSkipped) << FileName;
        Trig_FreeTriggerFile();
    }
}
