// The cheat words: the table's effects, case, the withheld word, toggles and the exclusive hero looks.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "core/math/matrix.h"
#include "core/save/savegame.h"
#include "frontend/cheat.h"
#include "hero/player.h"
#include "tests/fixtures/game_heap.h"
#include "world/base/item.h"

namespace {
// The seven cheat switches as one value, so that a test can compare them all at once and notice a
// word that changes a switch it should not. The rows below fill it by position: {0, 0, 1, 0, 0, 0,
// 0} means webbing alone.
struct SFlags {
    uint8_t level, contest, webbing, head, stick, cartoon, invulnerable;
    bool operator==(const SFlags&) const = default;
};
// The order here must match the fields of SFlags. They all have the same type, so two swapped
// entries would still compile.
SFlags Flags() {
    return {LevelSelectUnlocked, ElsewhenContest,  CheatUnlimitedWebbing, CheatPulsatingHead,
            CheatStickFigure,    CheatCartoon,     CheatInvulnerable};
}
void SetFlags(const SFlags& f) {
    LevelSelectUnlocked = f.level;
    ElsewhenContest = f.contest;
    CheatUnlimitedWebbing = f.webbing;
    CheatPulsatingHead = f.head;
    CheatStickFigure = f.stick;
    CheatCartoon = f.cartoon;
    CheatInvulnerable = f.invulnerable;
}

// The cheats work on globals, so each test starts from the default state with all switches off,
// and the values found before it are put back afterwards.
class CheatTest : public ::testing::Test {
protected:
    void SetUp() override {
        mSavedState = GameState;
        mSavedFlags = Flags();
        GameState = DefaultGameState;
        SetFlags({});
    }
    void TearDown() override {
        // Items go first, because the hero is made after the heap is set up and must not outlive
        // it.
        Fix_DeleteAllItems();
        mHeap.reset();
        GameState = mSavedState;
        SetFlags(mSavedFlags);
    }
    SSaveGame mSavedState{};
    SFlags mSavedFlags{};
    // Empty except in the test that builds a hero.
    std::optional<CFixHeap> mHeap;
};
}  // namespace

TEST_F(CheatTest, EachWordHasItsEffect) {
    struct SRow {
        const char* pWord;
        int32_t index;
        uint32_t costumes, covers, comics, movies, characters;
        uint8_t completed;
        SFlags flags;
    };
    const uint32_t ALL = 0xFFFFFFFF;
    // Index 0 needs a hero and index 4 is the withheld entry, so neither appears as a match here;
    // both have checks of their own below. The rows with -1 show that the match is on the whole
    // word: a missing space or an extra letter is enough to fail.
    const SRow rows[] = {
        {"BOQUIRF", 1, ALL, ALL, ALL, ALL, ALL, 1, {1, 0, 0, 0, 0, 0, 0}},
        {"PREVOT", 2, 0, 0, 0, 0, 0, 0, {0, 0, 1, 0, 0, 0, 0}},
        {"MURVSON", 3, 0, 0, 0, 0, 0, 0, {0, 0, 0, 1, 0, 0, 0}},
        {"PLIMBOZE", 5, 0x4, 0, 0, 0, 0, 0, {}},
        {"TRANSKEV", 6, 0x2, 0, 0, 0, 0, 0, {}},
        {"OMPHELAX", 7, 0x8, 0, 0, 0, 0, 0, {}},
        {"WARBLEQU", 8, 0x10, 0, 0, 0, 0, 0, {}},
        {"DUVAPLEM", 9, 0x40, 0, 0, 0, 0, 0, {}},
        {"BLOM TU", 10, 0x20, 0, 0, 0, 0, 0, {}},
        {"GELFTORB", 11, 0x200, 0, 0, 0, 0, 0, {}},
        {"PQ ZARNE", 12, 0x100, 0, 0, 0, 0, 0, {}},
        {"DAXWELIN", 13, 0, 0, 0, 0, 0, 1, {}},
        {"HOLMVEST", 14, 0, 0x3F, 0, 0, 0, 0, {}},
        {"QAL TOR", 15, 0, 0, 0, 0, 0, 0, {1, 0, 0, 0, 0, 0, 0}},
        {"TRISKE", 16, 0, 0, ALL, 0, 0, 0, {}},
        {"GORVLE", 17, 0, 0, 0, ALL, 0, 0, {}},
        {"TEMBOXIF", 18, 0, 0, 0, 0, ALL, 0, {}},
        {"PRONKALD", 19, 0, 0, 0, 0, 0, 0, {0, 1, 0, 0, 0, 0, 0}},
        {"GOREVILT", 20, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0, 0, 0, 1}},
        {"WASPHEMY", 21, 0x80, 0, 0, 0, 0, 0, {}},
        {"BRUDELTO", 22, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0, 1, 0, 0}},
        {"QOPLARVE", 23, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0, 0, 1, 0}},
        {"qoplarve", 23, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0, 0, 1, 0}},  // lower case works alike
        {"Blom Tu", 10, 0x20, 0, 0, 0, 0, 0, {}},
        {"GANTH", -1, 0, 0, 0, 0, 0, 0, {}},  // the withheld word is no cheat
        {"ganth", -1, 0, 0, 0, 0, 0, 0, {}},
        {"BLOMTU", -1, 0, 0, 0, 0, 0, 0, {}},
        {"", -1, 0, 0, 0, 0, 0, 0, {}},
        {"TUMBLORDX", -1, 0, 0, 0, 0, 0, 0, {}},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.pWord);
        // Everything is reset for each row because some words are toggles: QOPLARVE comes twice,
        // and without the reset its second row would switch the look off again.
        GameState = DefaultGameState;
        // The masks are cleared on top of the defaults, so each comparison shows exactly the bits
        // that the word added.
        GameState.Costumes = GameState.Covers = GameState.Comics = GameState.Movies = GameState.Characters = 0;
        GameState.GameCompleted = 0;
        SetFlags({});
        // The lookup also applies the cheat it finds; the checks that follow read its effect.
        EXPECT_EQ(Cheat_Lookup(row.pWord), row.index);
        EXPECT_EQ(GameState.Costumes, row.costumes);
        EXPECT_EQ(GameState.Covers, row.covers);
        EXPECT_EQ(GameState.Comics, row.comics);
        EXPECT_EQ(GameState.Movies, row.movies);
        EXPECT_EQ(GameState.Characters, row.characters);
        EXPECT_EQ(GameState.GameCompleted, row.completed);
        EXPECT_TRUE(Flags() == row.flags);
        if (row.index == 1) {
            EXPECT_EQ(GameState.Started, 1);
        }
    }
}

TEST_F(CheatTest, TogglesFlipAndTheHeroLooksExcludeEachOther) {
    struct SStep {
        const char* pWord;
        uint8_t stick, cartoon;
    };
    // The steps build on each other without a reset. The second turns cartoon on and thereby stick
    // off, the third turns cartoon off and leaves both off, and the fifth goes from cartoon back
    // to stick.
    const SStep steps[] = {{"BRUDELTO", 1, 0}, {"QOPLARVE", 0, 1}, {"QOPLARVE", 0, 0},
                           {"QOPLARVE", 0, 1}, {"BRUDELTO", 1, 0}, {"BRUDELTO", 0, 0}};
    for (const SStep& step : steps) {
        SCOPED_TRACE(step.pWord);
        Cheat_Lookup(step.pWord);
        EXPECT_EQ(CheatStickFigure, step.stick);
        EXPECT_EQ(CheatCartoon, step.cartoon);
    }
    // Starting from 1, the first call gives 0 and the second 1 again; the lower case spelling
    // flips the same value.
    GameState.GameCompleted = 1;
    Cheat_Lookup("DAXWELIN");
    Cheat_Lookup("daxwelin");
    EXPECT_EQ(GameState.GameCompleted, 1);  // twice restores it
    Cheat_Lookup("PREVOT");
    Cheat_Lookup("PREVOT");
    EXPECT_EQ(CheatUnlimitedWebbing, 0);
    // Unlocks applied twice change nothing more.
    Cheat_Lookup("HOLMVEST");
    GameState.Covers |= 0x40;
    Cheat_Lookup("OMPHELAX");
    Cheat_Lookup("OMPHELAX");
    // Only this one bit is tested, since the test starts from the default costumes and not from an
    // empty mask. It would be clear after two calls if the word were a toggle.
    EXPECT_EQ(GameState.Costumes & 0x8, 0x8u);
}

TEST_F(CheatTest, FullHealthNeedsAHero) {
    // In the shell there is no hero: the word is refused and nothing is touched.
    ASSERT_EQ(MechList, nullptr);
    // The word is in the table at index 0, yet the lookup answers -1 as for an unknown word,
    // because applying it fails.
    EXPECT_EQ(Cheat_Lookup("TUMBLORD"), -1);
    EXPECT_EQ(Cheat_Apply(0), 0);

    mHeap.emplace(1 << 20);
    Math_BuildSinCosTable();
    CPlayer* pHero = new CPlayer;
    ASSERT_NE(pHero, nullptr);
    pHero->mMaxHealth = 120;
    pHero->mHealth = 7;
    // Here 0 is the index of the word and means success, unlike the 0 from Cheat_Apply above,
    // which means refused. Health goes from 7 to the hero's own maximum of 120.
    EXPECT_EQ(Cheat_Lookup("tumblord"), 0);
    EXPECT_EQ(pHero->mHealth, 120);
}

TEST_F(CheatTest, ApplyRefusesAnIndexOutsideTheTable) {
    const SSaveGame before = GameState;
    // The last valid index is 23, so 24 is the first one past the end.
    for (int32_t index : {-1, 24, 1000}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(Cheat_Apply(index), 0);
    }
    EXPECT_EQ(Cheat_Apply(4), 1);  // the withheld entry does nothing when applied directly
    // The whole saved state is compared, so a change to a field that no other check names would
    // show as well.
    EXPECT_EQ(std::memcmp(&before, &GameState, sizeof before), 0);
    EXPECT_TRUE(Flags() == SFlags{});
    EXPECT_EQ(Cheat_Lookup(nullptr), -1);
}
