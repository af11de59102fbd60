// The credits: credits.txt read into coloured lines of at most 39 characters, and how long the roll lasts.
#include <string>

#include "core/system/sys.h"
#include "tests/frontend/shell/shell_fixture.h"

namespace {
// Feeds text through Shell_ParseCredits and compares the coloured lines that come back, then runs
// the whole Shell_Credits screen and counts the draw buffers it ends. Parsing is checked on
// strings in memory, so those tests need no credits.txt. SLine is a copy of a parsed line that
// compares by value, text included.
struct SLine {
    uint8_t r, g, b;
    std::string text;
    bool operator==(const SLine&) const = default;
};
// Only the first n entries, as many as the parser returns, are copied out; the rest of the buffer
// is never looked at.
std::vector<SLine> Parse(const std::string& text) {
    std::vector<SCreditLine> lines(CREDIT_LINES);
    const int32_t n = Shell_ParseCredits(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                                         lines.data());
    std::vector<SLine> out;
    for (int32_t i = 0; i < n; ++i)
        out.push_back({lines[i].r, lines[i].g, lines[i].b, lines[i].text});
    return out;
}
}  // namespace

class CreditsTest : public CShellTest {};

// A colour stays in force until another prefix replaces it, even one cut short: "(1,2" at a line's
// end gives (1, 2, 0) to that empty line and to "next". In "(300,256,,)" 300 becomes 44, 256
// becomes 0 and the absent third value is 0.
TEST_F(CreditsTest, LinesPrefixesAndEnds) {
    const std::string long50(50, 'x');
    struct SRow {
        const char* pName;
        std::string text;
        std::vector<SLine> lines;
    };
    const SRow rows[] = {
        {"CR LF", "one\r\ntwo\r\n", {{128, 128, 128, "one"}, {128, 128, 128, "two"}}},
        {"LF only", "one\ntwo\n\nthree\n",
         {{128, 128, 128, "one"}, {128, 128, 128, "two"}, {128, 128, 128, ""}, {128, 128, 128, "three"}}},
        {"a prefix carries over", "(10,20,30)a\r\nb\r\n(1 2 3)c\r\n",
         {{10, 20, 30, "a"}, {10, 20, 30, "b"}, {1, 2, 3, "c"}}},
        {"blanks and commas", "( ,10 , ,20,\t30 , )x\r\n", {{10, 20, 30, "x"}}},
        {"values modulo 256", "(300,256,,)y\r\n", {{44, 0, 0, "y"}}},
        {"a hash ends it", "a\r\n#b\r\nc\r\n", {{128, 128, 128, "a"}}},
        {"a hash first", "#\r\nc\r\n", {}},
        {"a long line keeps 39", long50 + "\r\nz\r\n", {{128, 128, 128, std::string(39, 'x')}, {128, 128, 128, "z"}}},
        {"a missing ) skips the character", "(1,2,3]abc\r\n", {{1, 2, 3, "abc"}}},
        {"a prefix ends with its line", "(1,2\r\nnext\r\n", {{1, 2, 0, ""}, {1, 2, 0, "next"}}},
        {"a prefix ends with the data", "(7,", {{7, 0, 0, ""}}},
        {"no final CR", "a\r\nlast", {{128, 128, 128, "a"}, {128, 128, 128, "last"}}},
    };
    for (const SRow& row : rows)
        EXPECT_EQ(Parse(row.text), row.lines) << row.pName;
}

// Of l0 to l599 the last one kept must be l519, so the surplus is dropped from the end.
TEST_F(CreditsTest, AtMost520LinesAreRead) {
    std::string text;
    for (int32_t i = 0; i < 600; ++i)
        text += "l" + std::to_string(i) + "\r\n";
    const std::vector<SLine> lines = Parse(text);
    ASSERT_EQ(lines.size(), 520u);
    EXPECT_EQ(lines.back().text, "l519");
}

TEST_F(CreditsTest, TheRollLastsFifteenFramesALine) {
    // Without credits.txt the roll has no line: the hero alone for 15 frames. A key ends it at once.
    struct SRow {
        bool key;
        uint64_t frames;
    };
    for (const SRow& row : {SRow{false, 15}, SRow{true, 2}}) {
        ReleaseKeys();
        Screens.clear();
        Taps.clear();
        if (row.key) Taps.push_back({"Shell_Credits", 1, KEY_ESCAPE});
        Plat_SetFrameLimit(0);
        // DrawBuffersEnded keeps counting across rows, so only its growth is compared.
        const uint64_t ended = DrawBuffersEnded;
        Shell_Credits();
        EXPECT_EQ(DrawBuffersEnded - ended, row.frames) << "each frame ends one draw buffer, the last on leaving";
    }
}
