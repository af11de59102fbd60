// The character and costume viewers: the biographies attached from charbio.dat, their reveal, the menus
// of the unlocked rows, the camera's zoom and turn, the calls made of the posed character, and the
// costume choice.
#include <algorithm>
#include <cstdio>
#include <map>

#include "effects/fx.h"
#include "frontend/shell/showcase.h"
#include "frontend/shell/viewers_internal.h"
#include "render/dcrender.h"
#include "render/spool.h"
#include "tests/fixtures/charbio_writer.h"
#include "tests/fixtures/showcase_writer.h"
#include "tests/frontend/shell/options_rig.h"

namespace {
// The screen names that scripted taps are keyed by: a tap in Taps names the screen it is meant
// for, the poll and the key. The character viewer's name is also looked for in Screens after a
// run.
constexpr const char* CHARACTERS = "Shell_CharacterViewer";
constexpr const char* COSTUMES = "Shell_CostumeViewer";
constexpr uint8_t KEY_EQUALS = 13, KEY_MINUS = 12;

// A biography is a list of items, each either a line of text or a colour for the lines after it.
// The first field tells which: false here, true for Colour, and the fields of the other kind stay
// zero or empty.
SBioItem Text(const char* pText) { return {false, 0, 0, 0, pText}; }
SBioItem Colour(uint8_t r, uint8_t g, uint8_t b) { return {true, r, g, b, ""}; }

// Two records feed the checks: the draws kept by mRecorder, read through Prints, and the event
// strings, which are split between the stub log and Observed. The counting helpers add up both, so
// a test need not know which side reported an event.
class ViewersTest : public COptionsTest {
protected:
    void SetUp() override {
        COptionsTest::SetUp();
        Observed.clear();
        // The lambda captures nothing and reaches Observed only because that vector is static.
        ShellViewerObserver = [](const std::string& event) { Observed.push_back(event); };
    }
    void TearDown() override {
        ShellViewerObserver = nullptr;
        // The pointers are nulled before attaching again, so every row's Bio becomes null. Without
        // this the global tables would keep pointing into mBios, which is destroyed with the
        // fixture.
        pBios = nullptr;
        BiosSize = 0;
        Shell_AttachBios();
        CShellTest::Taps.clear();
        COptionsTest::TearDown();
    }
    // The file as the shell would hold it, and every row pointed into it.
    void LoadBios(const ByteVec& file) {
        // The bytes are copied into the fixture because callers pass temporaries, while the rows
        // keep raw pointers into the data for the rest of the test.
        mBios = file;
        // An empty vector may still return a non-null data pointer, so the case of no file is
        // turned into null explicitly.
        pBios = mBios.empty() ? nullptr : mBios.data();
        BiosSize = uint32_t(mBios.size());
        // Attaching comes last, as it looks the rows up in the pointer and size set just above. It
        // also replaces the row pointers into the previous buffer, which the assignment to mBios
        // may have freed.
        Shell_AttachBios();
    }
    // Turns a row's pointer into a distance from the start of the file, so that a failed check
    // prints a readable number; -1 stands for a row without a biography.
    int32_t Offset(const uint8_t* p) const { return p ? int32_t(p - mBios.data()) : -1; }
    // The prints of the text, with position and colour.
    std::vector<SHudDraw> Prints() const {
        // The draws are copied, so a result already taken stays valid when the recorder is
        // cleared. They come in drawing order and cover everything since the last clear, which
        // after a whole viewer run means many frames.
        std::vector<SHudDraw> out;
        for (const SHudDraw& d : mRecorder->mDraws)
            if (d.mText) out.push_back(d);
        return out;
    }
    // What the viewers told of the characters they built, the extras they drew and their button icons.
    static inline std::vector<std::string> Observed;
    // Counts entries equal to the whole string, arguments included. Use CountLogPrefix where the
    // arguments vary or do not matter.
    static int32_t CountLog(const std::string& entry) {
        const std::vector<std::string>& log = Stub_Log();
        return int32_t(std::count(log.begin(), log.end(), entry) + std::count(Observed.begin(), Observed.end(), entry));
    }
    // Frames the viewers have drawn: each shows the key help, its left arrow first.
    static int32_t Frames() { return CountLogPrefix("Shell_DrawButtonIcon(0,"); }
    static int32_t CountLogPrefix(const std::string& prefix) {
        int32_t n = 0;
        // Searching backwards from position 0 can only match at the start of the string, so this
        // adds 1 for each entry that begins with the prefix.
        for (const std::string& s : Stub_Log())
            n += s.rfind(prefix, 0) == 0;
        for (const std::string& s : Observed)
            n += s.rfind(prefix, 0) == 0;
        return n;
    }

    ByteVec mBios;
};

// Packs red highest and leaves the top byte zero, so RGB(10, 20, 30) is 0x0A141E. Nothing is
// masked: a component above 255 would spill into its neighbour.
constexpr uint32_t RGB(uint32_t r, uint32_t g, uint32_t b) { return r << 16 | g << 8 | b; }
}  // namespace

TEST_F(ViewersTest, BiographiesAreFoundByModelAndCostumeKey) {
    // "Cal Dorsy" is costume 7's key, not its listed name; "KRU_SUIT" matches "kru_suit" folded.
    LoadBios(BioFix_File({{"vantor", {Text("v")}},
                          {"KRU_SUIT", {Text("k")}},
                          {"Cal Dorsey", {Text("wrong")}},
                          {"Cal Dorsy", {Text("c")}},
                          {"Rowan Ellery", {Text("r")}}}));
    // Offsets of the first item of each biography. An entry is one byte, the key with its ending
    // zero, then the items, and a text takes its length plus one. So "vantor" gives 1 + 7 = 8; its
    // text "v" ends at 10, and 10 + 1 + 9 = 20 for "KRU_SUIT". "Cal Dorsey" with "wrong" runs from
    // 22 to 40, which puts "Cal Dorsy" at 40 + 1 + 10 = 51.
    const int32_t vantor = 8, kru = 20, dorsy = 51, rowan = 67;
    struct SRow {
        const uint8_t* pBio;
        int32_t offset;
        const char* pWhat;
    };
    // The -1 rows have no key in the file. Row 1 shows that a key must match as a whole: "Rowan
    // Ellery" is present and serves costume 9, but it does not serve the model "ellery".
    const SRow rows[] = {
        {Character[0].Bio, vantor, "hero"},       {Character[3].Bio, kru, "kru_suit"},
        {Character[1].Bio, -1, "ellery"},         {Character[26].Bio, -1, "ogog"},
        {CostumeTable[0].Bio, vantor, "costume 0"}, {CostumeTable[7].Bio, dorsy, "costume 7"},
        {CostumeTable[9].Bio, rowan, "costume 9"},  {CostumeTable[1].Bio, -1, "costume 1"},
    };
    for (const SRow& row : rows)
        EXPECT_EQ(Offset(row.pBio), row.offset) << row.pWhat;

    // A later entry without a file: every pointer goes back to null.
    LoadBios({});
    for (const SCharacterInfo& c : Character)
        EXPECT_EQ(c.Bio, nullptr) << c.Model;
    for (const SCostumeInfo& c : CostumeTable)
        EXPECT_EQ(c.Bio, nullptr) << c.Name;
}

TEST_F(ViewersTest, TheRevealAddsALineEverySecondFrameAndWhitensTheNewest) {
    SBioReveal reveal;
    struct SStep {
        int32_t lines, highlight;
    };
    // State after each call of Step. A line is added on the second, fourth and sixth call; the
    // highlight is 1 on the call that adds it and 0 on the next, so each new line is white for one
    // frame.
    const SStep steps[] = {{0, 1}, {1, 1}, {1, 0}, {2, 1}, {2, 0}, {3, 1}};
    for (size_t i = 0; i < std::size(steps); ++i) {
        reveal.Step();
        EXPECT_EQ(reveal.mLines, steps[i].lines) << i;
        EXPECT_EQ(reveal.mHighlight, steps[i].highlight) << i;
    }
    // Restart does not merely zero the counters: phase and highlight go back to 2, which gives the
    // delay before the first line.
    reveal.Restart();
    EXPECT_EQ(reveal.mLines, 0);
    EXPECT_EQ(reveal.mPhase, 2);
    EXPECT_EQ(reveal.mHighlight, 2);
}

TEST_F(ViewersTest, TheBiographyPrintsItsRevealedLinesInItsColours) {
    LoadBios(BioFix_File({{"vantor", {Colour(10, 20, 30), Text("one"), Text(""), Colour(1, 2, 3), Text("three"),
                                      Text("four")}},
                          {"ellery", {Text("not hers")}}}));
    SBioReveal reveal;
    // Three lines are "one", the empty text and "three". Colour items do not count as lines, but
    // an empty text does.
    reveal.mLines = 3;
    reveal.mHighlight = 1;
    Shell_DrawBio(Shell_Bios(), Character[0].Bio, reveal, 320, true);
    std::vector<SHudDraw> p = Prints();
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].mString, "one");
    EXPECT_EQ(p[2].mString, "three");
    // Lines are 10 apart from y = 70. The empty text keeps its place at 80, which pushes "three"
    // down to 90.
    const int32_t ys[] = {70, 80, 90};
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(p[k].x, 320) << k;
        EXPECT_EQ(p[k].y, ys[k]) << k;
    }
    EXPECT_EQ(p[0].mColour, RGB(10, 20, 30));
    EXPECT_EQ(p[2].mColour, RGB(255, 255, 255));  // the newest while highlighted

    // Without highlight, all of it: the last line in the second colour; the next entry is not read.
    mRecorder->Clear();
    // More lines than the biography's four are asked for, so the walk has to stop at the next
    // entry by itself; "not hers" would otherwise be a fifth print.
    reveal.mLines = 10;
    reveal.mHighlight = 0;
    Shell_DrawBio(Shell_Bios(), Character[0].Bio, reveal, 325, false);
    p = Prints();
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[3].mString, "four");
    EXPECT_EQ(p[3].x, 325);
    EXPECT_EQ(p[3].mColour, RGB(1, 2, 3));
    EXPECT_EQ(p[2].mColour, RGB(1, 2, 3));
}

TEST_F(ViewersTest, TheBiographyWalkStopsAtTheEndOfTheData) {
    // The end byte alone ends the last biography.
    LoadBios(BioFix_File({{"vantor", {Text("one"), Text("two"), Text("three")}}}));
    SBioReveal all;
    all.mLines = 20;
    all.mHighlight = 0;
    Shell_DrawBio(Shell_Bios(), Character[0].Bio, all, 320, true);
    EXPECT_EQ(Prints().size(), 3u);

    // Data cut inside the third line and inside a colour item: what follows in memory is never read.
    const ByteVec whole = BioFix_File({{"vantor", {Text("one"), Text("two"), Text("three"), Colour(9, 9, 9),
                                                   Text("four")}}},
                                      false);
    struct SCut {
        size_t keep;  // bytes of the file the shell holds
        size_t lines;
    };
    // The first biography starts at 8, and "one", "two" and "three" take 4, 4 and 6 bytes with
    // their zeros. Keeping 19 bytes ends inside "three", so two lines print; 22 bytes complete it;
    // 24 end inside the colour item. With one byte less than the whole, "four" lacks its ending
    // zero and is not printed, although its letters are all there.
    const SCut cuts[] = {{8 + 4 + 4 + 3, 2}, {8 + 4 + 4 + 6, 3}, {8 + 4 + 4 + 6 + 2, 3}, {whole.size() - 1, 3},
                         {whole.size(), 4}};
    for (const SCut& cut : cuts) {
        mRecorder->Clear();
        // The span is shorter than the vector behind it, so the bytes past the cut really exist in
        // memory. A walk that ignored the span's size would print too many lines and fail the
        // count.
        const std::span<const uint8_t> held(whole.data(), cut.keep);
        Shell_DrawBio(held, whole.data() + 8, all, 320, true);
        EXPECT_EQ(Prints().size(), cut.lines) << cut.keep;
    }
    // A biography pointer outside the data prints nothing.
    mRecorder->Clear();
    // The pointer lies exactly at the end of the 8 bytes held, the nearest position that is
    // already outside.
    Shell_DrawBio(std::span<const uint8_t>(whole.data(), 8), whole.data() + 8, all, 320, true);
    EXPECT_TRUE(Prints().empty());
}

TEST_F(ViewersTest, TheCharacterMenuListsTheUnlockedRowsAndHidesTheLastTwo) {
    struct SCase {
        uint32_t characters;
        int32_t entries;
        const char* pLast;
    };
    // 0x7F unlocks rows 0 to 6. Locked rows up to 24 are still listed under question marks, giving
    // 7 + 18 = 25 entries. Row 25 appears only once its bit is set, as the 26th entry, and the
    // number of red entries stays 18.
    const SCase cases[] = {{0x7F, 25, "? ? ? ?"}, {0x7F | 1u << 25, 26, "tidewend"}};
    for (const SCase& c : cases) {
        GameState.Characters = c.characters;
        CMenu* pMenu = Shell_NewCharacterMenu();
        ASSERT_EQ(pMenu->mNumEntries, c.entries) << c.characters;
        int32_t red = 0;
        for (int32_t e = 0; e < pMenu->mNumEntries; ++e) {
            const SMenuEntry& entry = pMenu->mEntries[e];
            // The first seven entries match rows 0 to 6 one to one, so the entry index can serve
            // as the row index here.
            if (e < 7) {
                EXPECT_STREQ(entry.mpText, Character[e].DisplayName);
                EXPECT_EQ(entry.mSelColour[0], 105);
                EXPECT_EQ(entry.mSelColour[2], 0);
            } else if (std::string(entry.mpText) == "? ? ? ?") {
                ++red;
                EXPECT_EQ(entry.mSelColour[0], 255);
            }
        }
        EXPECT_EQ(red, 18);
        EXPECT_STREQ(pMenu->mEntries[pMenu->mNumEntries - 1].mpText, c.pLast);
        EXPECT_EQ(pMenu->mNumVisible, 12);
        EXPECT_EQ(pMenu->mWrap, 0);
        CMenu_Delete(pMenu);
    }
}

TEST_F(ViewersTest, TheZoomKeysStepWithinTheRowsRange) {
    struct SCase {
        int32_t row;
        uint8_t key;
        int32_t frames;
        int32_t distance;
    };
    // Minus moves the camera away and equals brings it nearer, by one step of the row for each
    // frame held. The long holds overshoot and must stop exactly at the limits: 300 and 800 for
    // row 0, 4000 and 5000 for row 19.
    const SCase cases[] = {
        {0, KEY_MINUS, 3, 484},   {0, KEY_EQUALS, 30, 300},  {0, KEY_MINUS, 60, 800},
        {19, KEY_EQUALS, 1, 4360}, {19, KEY_EQUALS, 9, 4000}, {19, KEY_MINUS, 4, 5000},
        {14, KEY_EQUALS, 1, 454},
    };
    for (const SCase& c : cases) {
        const SCharacterInfo& row = Character[c.row];
        int32_t yaw = 0, distance = row.CamDistance;
        HoldKey(c.key, true);
        // The key state is taken once by this poll and stays held through the loop, so the number
        // of calls alone decides how far the zoom goes. The poll after the release keeps the key
        // from leaking into the next case.
        Pad_Poll();
        for (int32_t f = 0; f < c.frames; ++f)
            Shell_ViewerTurnAndZoom(&yaw, &distance, row.CamZoomStep, row.CamMinDistance, row.CamMaxDistance);
        HoldKey(c.key, false);
        Pad_Poll();
        EXPECT_EQ(distance, c.distance) << c.row << " " << c.frames;
        // With yaw 0 the camera sits straight in front of the model on the negative z axis, so the
        // distance appears there with its sign turned.
        EXPECT_EQ(ViewPoint.mPosition.z, -c.distance);
        EXPECT_EQ(yaw, 0);
    }
}

TEST_F(ViewersTest, TheTurnKeysCircleTheCameraAroundTheModel) {
    int32_t yaw = 0, distance = 454;
    HoldKey(KEY_LEFT, true);
    Pad_Poll();
    Shell_ViewerTurnAndZoom(&yaw, &distance, 10, 300, 800);
    // A full circle is 4096 units and a frame turns by 64. Left from 0 must wrap to 4032 and not
    // go negative.
    EXPECT_EQ(yaw, 4096 - 64);
    for (int32_t f = 1; f < 64; ++f)
        Shell_ViewerTurnAndZoom(&yaw, &distance, 10, 300, 800);
    EXPECT_EQ(yaw, 0);  // 64 x 64 = 4096: once around
    HoldKey(KEY_LEFT, false);
    HoldKey(KEY_RIGHT, true);
    Pad_Poll();
    for (int32_t f = 0; f < 16; ++f)
        Shell_ViewerTurnAndZoom(&yaw, &distance, 10, 300, 800);
    HoldKey(KEY_RIGHT, false);
    Pad_Poll();
    // Right adds: 16 frames of 64 make 1024, a quarter of the circle.
    EXPECT_EQ(yaw, 1024);
    // A quarter turn: the camera on the -x side, level with the model.
    EXPECT_EQ(ViewPoint.mPosition.x, -454);
    EXPECT_EQ(ViewPoint.mPosition.y, 0);
    EXPECT_EQ(ViewPoint.mPosition.z, 0);
}

TEST_F(ViewersTest, TheCharacterViewerShowsTheHeroAndLeavesOnTheBackKeys) {
    GameState.Characters = 0x7F | 1u << 26;
    LoadBios(BioFix_File({{"vantor", {Text("first"), Text("second"), Text("third")}}}));
    Taps = {{CHARACTERS, 60, KEY_ESCAPE}};
    Shell_CharacterViewer();
    EXPECT_EQ(GameState.Characters, 0x7Fu);  // row 26 is never listed
    // The last but one number packs two halves, 76 above 8. They are the same pair that the remark
    // test further down hears as track and line. The count of 1 also shows that the hero is built
    // once for the whole visit.
    EXPECT_EQ(CountLog("Shell_NewViewerCharacter(50,4096,-32,0," + std::to_string(76 << 16 | 8) + ",0)"), 1);
    EXPECT_EQ(Sounds, std::vector<int32_t>{SHELL_SOUND_BACK});
    // The three lines of the hero's biography typed out beside the model, and the key help.
    const int32_t ys[] = {70, 80, 90};
    const char* const lines[] = {"first", "second", "third"};
    for (int32_t k = 0; k < 3; ++k) {
        bool seen = false;
        // Prints holds every frame of the run, so the loop looks for one matching draw. Asking for
        // this colour skips the frames in which the line was still white; the biography has no
        // colour item, so it is the default text colour.
        for (const SHudDraw& d : Prints())
            seen |= d.mString == lines[k] && d.x == 320 && d.y == ys[k] && d.mColour == RGB(69, 60, 107);
        EXPECT_TRUE(seen) << lines[k];
    }
    bool help = false;
    for (const SHudDraw& d : Prints())
        help |= d.mString == "zoom out" && d.x == 75 && d.y == 228 && d.mColour == RGB(100, 100, 100);
    EXPECT_TRUE(help);
    // The icons in IconTextures' order: left, right, esc, plus, minus.
    const std::string grey = std::to_string(0xFF808080u);
    for (const char* pIcon : {"0,17,181,", "1,45,181,", "3,45,198,", "4,45,215,"})
        EXPECT_GE(CountLog(std::string("Shell_DrawButtonIcon(") + pIcon + grey + ")"), 1) << pIcon;
    // Escape leaves the viewer, yet the key help shows no icon for it.
    EXPECT_EQ(CountLogPrefix("Shell_DrawButtonIcon(2,"), 0);
    EXPECT_TRUE(std::find(Screens.begin(), Screens.end(), CHARACTERS) != Screens.end());
}

TEST_F(ViewersTest, ChoosingACharacterRebuildsTheModelUnlessItIsShown) {
    struct SCase {
        int32_t downs;  // entries below the hero
        std::vector<int32_t> sounds;
        int32_t builds;
        std::string second;  // the second construction's record
    };
    // Return on the hero, who is already shown, makes no sound and builds nothing. One entry down
    // is unlocked and causes a second build. Entry 7 is the first locked one under 0x7F: it is
    // refused and the model stays.
    const SCase cases[] = {
        {0, {SHELL_SOUND_BACK}, 1, ""},
        {1, {SHELL_SOUND_ACCEPT, SHELL_SOUND_BACK}, 2,
         "Shell_NewViewerCharacter(700,4096,-13,0," + std::to_string(76 << 16 | 7) + ",0)"},
        {7, {SHELL_SOUND_REFUSED, SHELL_SOUND_BACK}, 1, ""},  // "? ? ? ?"
    };
    for (const SCase& c : cases) {
        ReleaseKeys();
        Stub_StartRecording();
        // The records are emptied for each case, because the counts below run over everything
        // gathered and would otherwise include the earlier cases.
        Observed.clear();
        Sounds.clear();
        Screens.clear();
        GameState.Characters = 0x7F;
        Taps.clear();
        int32_t poll = 2;
        // One down tap every second poll, so Return lands on the poll after the last move's gap.
        // With one move the taps fall on polls 2, 4 and 14.
        for (int32_t i = 0; i < c.downs; ++i, poll += 2)
            Taps.push_back({CHARACTERS, poll, KEY_DOWN});
        Taps.push_back({CHARACTERS, poll, KEY_RETURN});
        Taps.push_back({CHARACTERS, poll + 10, KEY_ESCAPE});
        Shell_CharacterViewer();
        EXPECT_EQ(Sounds, c.sounds) << c.downs;
        EXPECT_EQ(CountLogPrefix("Shell_NewViewerCharacter("), c.builds) << c.downs;
        if (!c.second.empty()) {
            EXPECT_EQ(CountLog(c.second), 1) << c.downs;
        }
    }
}

TEST_F(ViewersTest, EachTypeGetsItsOwnDrawingExtras) {
    struct SCase {
        int32_t row;
        std::string extra;
    };
    const SCase cases[] = {
        {8, "Shell_ViewerDrawTail"},
        {19, "Shell_SetDepthBiases(3850,3850)"},
        {21, "Shell_ViewerDrawClaws"},
        {18, "Shell_ViewerRegionEffects"},
        {13, "Shell_ViewerModelWibble"},
    };
    for (const SCase& c : cases) {
        ReleaseKeys();
        Stub_StartRecording();
        Observed.clear();
        Screens.clear();
        // Only the hero and the row under test are unlocked. Locked rows still take a place in the
        // menu, so the number of down taps equals the row number.
        GameState.Characters = 1u | 1u << c.row;
        Taps.clear();
        int32_t poll = 2;
        for (int32_t i = 0; i < c.row; ++i, poll += 2)
            Taps.push_back({CHARACTERS, poll, KEY_DOWN});
        Taps.push_back({CHARACTERS, poll, KEY_RETURN});
        Taps.push_back({CHARACTERS, poll + 10, KEY_ESCAPE});
        Shell_CharacterViewer();
        EXPECT_GE(CountLog(c.extra), 1) << c.row;
        // The hero before and the leaving restore the biases the screen began with.
        EXPECT_GE(CountLog("Shell_SetDepthBiases(55,100)"), 1) << c.row;
        ASSERT_FALSE(Observed.empty());
        // The reset must be the very last event observed, so that no extra changes the biases
        // after it. The two globals are checked as well, since the event alone would not prove
        // that they were written.
        EXPECT_EQ(Observed.back(), "Shell_SetDepthBiases(55,100)") << c.row;
        EXPECT_EQ(ItemDepthBias, 55.0f);
        EXPECT_EQ(GlowDepthBias, 100.0f);
    }
}

TEST_F(ViewersTest, TheCostumeMenuLeavesOutALockedSackheadAndKeepsTheShades) {
    // Costumes 0 and 6 are unlocked. One locked costume below 6 gets no entry, so the menu has
    // nine entries for ten costumes and costume 6 moves up to entry 5. Entry and costume numbers
    // therefore must not be mixed up.
    GameState.Costumes = 1u | 1u << 6;
    GameState.CurrentCostume = 6;
    CMenu* pMenu = Shell_NewCostumeMenu();
    ASSERT_EQ(pMenu->mNumEntries, 9);
    const char* const texts[] = {"vantor", "? ? ? ?", "? ? ? ?", "? ? ? ?", "? ? ? ?", "Crimson Vantor", "? ? ? ?"};
    for (int32_t e = 0; e < 7; ++e)
        EXPECT_STREQ(pMenu->mEntries[e].mpText, texts[e]) << e;
    const SMenuEntry& crimson = pMenu->mEntries[5];
    EXPECT_EQ(crimson.mNormShade[0], 69);
    EXPECT_EQ(crimson.mNormShade[1], 60);
    EXPECT_EQ(crimson.mNormShade[2], 107);
    EXPECT_EQ(crimson.mSelShade[0], 128);
    EXPECT_EQ(pMenu->mEntries[1].mSelColour[0], 255);
    EXPECT_EQ(pMenu->mSelected, 5);  // the current costume
    CMenu_Delete(pMenu);
}

TEST_F(ViewersTest, ACostumeNumberOfTenOrMoreIsTreatedAsTheFirst) {
    LoadBios(BioFix_File({{"vantor", {Text("plain suit")}}}));
    GameState.Costumes = 0x3FF;
    GameState.CurrentCostume = 12;
    CTraceCapture capture;
    Taps = {{COSTUMES, 60, KEY_ESCAPE}};
    Shell_CostumeViewer();
    EXPECT_EQ(GameState.CurrentCostume, 0);
    bool bio = false;
    for (const SHudDraw& d : Prints())
        bio |= d.mString == "plain suit" && d.x == 325 && d.y == 70;
    EXPECT_TRUE(bio);
}

TEST_F(ViewersTest, AChosenCostumeIsWornAfterTwoFramesWithoutTheModel) {
    GameState.Costumes = 0x3;
    GameState.CurrentCostume = 0;
    struct SSeen {
        int32_t costume;
        bool drawn;      // the model frame was set up since the last poll
        int32_t frames;  // begun so far
    };
    std::map<int32_t, SSeen> seen;  // by poll
    for (int32_t p = 20; p <= 30; ++p)
        AtPoll[p] = [&seen, p] {
            // The view point is cleared after each sample, so finding it set at the next poll
            // means that a model frame was set up in between. The costume and frame count are
            // taken at the same moment, which lets neighbouring samples be compared.
            seen[p] = {GameState.CurrentCostume, DCRenderViewPoint == &ViewPoint, Frames()};
            DCRenderViewPoint = nullptr;
        };
    Taps = {{COSTUMES, 10, KEY_DOWN}, {COSTUMES, 24, KEY_RETURN}, {COSTUMES, 40, KEY_ESCAPE}};
    Shell_CostumeViewer();
    EXPECT_EQ(GameState.CurrentCostume, 1);
    EXPECT_EQ(Sounds, (std::vector<int32_t>{SHELL_SOUND_ACCEPT, SHELL_SOUND_BACK}));
    // All polls from 20 to 30 must have been sampled. Indexing the map with a missing poll would
    // quietly insert a zeroed sample, and the checks below would then compare nothing real.
    ASSERT_EQ(seen.size(), 11u);
    // Return is read at poll 25, whose frame makes the choice; the two frames after it draw no model and
    // poll no pads; the costume is put on in the second, so the frame of poll 26 draws the model.
    EXPECT_EQ(seen[25].frames - seen[24].frames, 1);
    EXPECT_TRUE(seen[25].drawn);
    EXPECT_EQ(seen[25].costume, 0);
    EXPECT_EQ(seen[26].costume, 1);
    EXPECT_FALSE(seen[26].drawn);
    // Two frames between neighbouring polls, where one is normal, show that the change ran without
    // reading the pads.
    EXPECT_EQ(seen[26].frames - seen[25].frames, 2);
    EXPECT_TRUE(seen[27].drawn);
    EXPECT_EQ(seen[27].frames - seen[26].frames, 1);
}

TEST_F(ViewersTest, AfterACostumeChangeTheHeroPointsAtTheHerosRegion) {
    const uint8_t savedHero = HeroRegion;
    // The regions used below must be free beforehand; an empty name marks a free one. A region
    // left over from elsewhere could be found by name and change the outcome.
    for (const int32_t r : {3, 7, 9, 30})
        ASSERT_EQ(PSXRegions[r].mName[0], 0) << r;
    CShellCharacter* pHero = Shell_NewViewerCharacter("vantor", 50, 4096, -32, 0, Character[0].AnimLists, 0, nullptr);
    struct SCase {
        int32_t vantorAt;   // region named "vantor", -1 for none
        int32_t costumeAt;  // region of the costume's own model file and HeroRegion, -1 for none
        int32_t expected;
    };
    // A region named "vantor" wins, even over a loaded HeroRegion, as 3 does over 9. Without one,
    // HeroRegion is taken if its region has a name. If that is free too, the model keeps the
    // region it had, here 2.
    const SCase cases[] = {{7, -1, 7}, {3, 9, 3}, {-1, 9, 9}, {-1, -1, 2}};
    for (const SCase& c : cases) {
        pHero->mRegion = 2;  // where the model was before the change
        if (c.vantorAt >= 0) std::snprintf(PSXRegions[c.vantorAt].mName, 9, "vantor");
        if (c.costumeAt >= 0) {
            std::snprintf(PSXRegions[c.costumeAt].mName, 9, "vt2417");
            HeroRegion = uint8_t(c.costumeAt);
        } else {
            HeroRegion = 30;  // a free region
        }
        Shell_ViewerFollowHero(*pHero);
        EXPECT_EQ(pHero->mRegion, c.expected) << c.vantorAt << " " << c.costumeAt;
        // The names are emptied again so that the next case finds only the regions it sets up
        // itself.
        for (const int32_t r : {c.vantorAt, c.costumeAt})
            if (r >= 0) PSXRegions[r].mName[0] = 0;
    }
    delete pHero;
    HeroRegion = savedHero;
}

TEST_F(ViewersTest, ReturnToTitleLeavesBothViewersAtOnce) {
    for (void (*pViewer)() : {Shell_CharacterViewer, Shell_CostumeViewer}) {
        ReleaseKeys();
        Sounds.clear();
        ReturnToTitle = 0;
        AtPoll.clear();
        AtPoll[5] = [] { ReturnToTitle = 1; };
        pViewer();
        // The poll that raises the flag is the last: the viewer leaves without reading the pads
        // again.
        EXPECT_EQ(Poll, 5);
        EXPECT_TRUE(Sounds.empty());  // no leaving sound
        // The viewer only reads the flag and leaves it set, so the test has to clear it before
        // each run and at the end.
        EXPECT_EQ(ReturnToTitle, 1);
    }
    ReturnToTitle = 0;
}

TEST_F(ViewersTest, TheShownHeroSaysTheRemarkOfTheGameFoldersShowcaseFile) {
    // The hook is a plain function pointer, so its lambda cannot capture and needs a static list.
    // A static list outlives the test, hence the clearing before use.
    static std::vector<std::pair<int32_t, int32_t>> heard;
    heard.clear();
    int32_t (*const savedSpeech)(int32_t, int32_t, int32_t) = ShowcaseSpeech;
    ShowcaseSpeech = [](int32_t track, int32_t line, int32_t) {
        heard.emplace_back(track, line);
        return 1;
    };
    {
        // The folder lasts only for this block. The second attach has to come after it, when the
        // file can no longer be found; otherwise the hero's row would keep the record from the
        // file.
        CTempDir folder;
        ASSERT_TRUE(Fix_WriteFile("showcase.txt", ShowcaseFix_File({}, {{"vantor", "quip4", 72, 5}})));
        Shell_AttachBios();  // as at shell entry
        GameState.Characters = 0x7F;
        Taps = {{CHARACTERS, 700, KEY_ESCAPE}};  // a remark comes within 600 updates
        Shell_CharacterViewer();
    }
    Shell_AttachBios();  // the folder without the file: the built-in rows again
    ShowcaseSpeech = savedSpeech;
    EXPECT_EQ(Character[0].SpeechRecord, nullptr);
    // Both remarks must be heard, the built-in 76 and 8 as well as the file's 72 and 5: the file
    // adds to what the hero says and does not replace it.
    EXPECT_TRUE(std::find(heard.begin(), heard.end(), std::pair<int32_t, int32_t>{76, 8}) != heard.end());
    EXPECT_GE(std::count(heard.begin(), heard.end(), std::pair<int32_t, int32_t>{72, 5}), 1);
}
