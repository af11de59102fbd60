// The biography look-up in charbio.dat: by name without regard to case, past colour items, and never
// past the end of the data however it is cut.
#include "tests/fixtures/charbio_writer.h"
#include "tests/frontend/shell/shell_fixture.h"

class BiosTest : public CShellTest {};

TEST_F(BiosTest, FindsTheBodyAfterTheName) {
    const ByteVec file = BioFix_File({{"vantor", {{false, 0, 0, 0, "a hero"}}},
                                      {"Ellery", {{true, 1, 2, 3, ""}, {false, 0, 0, 0, "an aunt"}}},
                                      {"kru_suit", {{false, 0, 0, 0, ""}, {false, 0, 0, 0, "a doctor"}}}});
    struct SRow {
        const char* pKey;
        int32_t offset;  // of the body in the file, -1 for none
    };
    const SRow rows[] = {{"vantor", 8}, {"ELLERY", 23}, {"ellery", 23}, {"kru_suit", 45}, {"kru", -1}, {"tidewend", -1}};
    for (const SRow& row : rows) {
        const uint8_t* pBio = Shell_FindBio(file, row.pKey);
        EXPECT_EQ(pBio ? int32_t(pBio - file.data()) : -1, row.offset) << row.pKey;
    }
}

TEST_F(BiosTest, TruncatedFilesEndTheSearchInsideTheData) {
    const ByteVec whole = BioFix_File({{"vantor", {{true, 9, 9, 9, ""}, {false, 0, 0, 0, "a hero"}}},
                                       {"haddon", {{false, 0, 0, 0, "a mayor"}}}});
    // Every cut of the file, and the file without its end byte: no read past the data, and "haddon" only
    // once its name's NUL is there.
    const size_t haddonNul = whole.size() - 1 - 8 - 1;
    for (size_t n = 0; n <= whole.size(); ++n) {
        const ByteVec cut(whole.begin(), whole.begin() + n);
        const uint8_t* pBio = Shell_FindBio(cut, "haddon");
        EXPECT_EQ(pBio != nullptr, n > haddonNul + 1) << n;
    }
    EXPECT_EQ(Shell_FindBio({}, "vantor"), nullptr);
    const ByteVec noEnd = BioFix_File({{"vantor", {{false, 0, 0, 0, "x"}}}}, false);
    EXPECT_NE(Shell_FindBio(noEnd, "vantor"), nullptr);
}
