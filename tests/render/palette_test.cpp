// The palette allocator: the colour conversion and its magenta rule, loads into slots, refusals that
// take nothing, the lazy delete, and the 16-colour slots handed out by id word.
#include "render/palette.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/render/pack_fixture.h"

namespace {

using CPaletteTest = CPackTest;

size_t Length(const SPalette* p) {
    size_t n = 0;
    for (; p; p = p->mpNext)
        ++n;
    return n;
}

std::vector<uint16_t> Colours(size_t count, uint16_t first = 1) {
    std::vector<uint16_t> out(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = uint16_t(first + i);
    return out;
}

TEST(PaletteConvertColours, MagentaAnywhereIsTheHoleElseZeroIs) {
    struct SRow {
        const char* what;
        std::vector<uint16_t> in, out;
    } rows[] = {
        {"magenta after a zero", {0x0000, 0x1234, 0x7C1F, 0xFC1F}, {0x8000, 0x9234, 0x0000, 0x0000}},
        {"magenta first", {0x7C1F, 0x0001, 0x7C1E}, {0x0000, 0x8001, 0xFC1E}},
        {"zeros and no magenta", {0x1234, 0x0000, 0x8001}, {0x9234, 0x0000, 0x8001}},
        {"neither", {0x1234, 0x0001, 0xFFFF}, {0x9234, 0x8001, 0xFFFF}},
    };
    for (SRow& r : rows) {
        Palette_ConvertColours(r.in);
        EXPECT_EQ(r.in, r.out) << r.what;
    }
}

TEST_F(CPaletteTest, InitMakesThePagesAndFreesEverySlotButTheFirst256) {
    EXPECT_EQ(Palette16PageX, 0);
    EXPECT_EQ(Palette16PageY, 256);
    EXPECT_EQ(Palette256PageX, 0);
    EXPECT_EQ(Palette256PageY, 512);
    EXPECT_EQ(PackList, nullptr);  // only the positions remain
    EXPECT_EQ(Length(PaletteFreeList), size_t(PALETTE_RECORDS));
    EXPECT_EQ(PaletteFreeList, &Palettes[0]);
    EXPECT_EQ(PaletteUsedList, nullptr);
    EXPECT_EQ(PaletteSlots256[0], 0);
    EXPECT_EQ(PaletteSlots256[1], 1);
    EXPECT_EQ(PaletteSlots16[0], 1);
}

TEST_F(CPaletteTest, LoadsTakeTheFirstFreeSlotOfTheirKind) {
    std::vector<uint16_t> small = Colours(16), large = Colours(256);
    SPalette* p16 = Palette_Load(0x1111, small, PALETTE_KIND16);
    SPalette* p256 = Palette_Load(0x2222, large, PALETTE_KIND256);
    SPalette* pAgain = Palette_Load(0x1111, small, PALETTE_KIND16);
    ASSERT_TRUE(p16 && p256 && pAgain);
    EXPECT_EQ(p16->mSlot, 0);
    EXPECT_EQ(p256->mSlot, 1);
    EXPECT_EQ(pAgain->mSlot, 1);
    EXPECT_EQ(p16->mKind, PALETTE_KIND16);
    EXPECT_EQ(p256->mKind, PALETTE_KIND256);
    EXPECT_EQ(p16->mLoaded, 1);
    EXPECT_EQ(p16->mUsage, 0);
    EXPECT_EQ(p16->mId, 0x1111u);
    EXPECT_EQ(large[255], 0x8100);  // converted in place
    // The same id twice makes two records; the newest is found.
    EXPECT_EQ(Length(PaletteUsedList), 3u);
    EXPECT_EQ(Palette_Find(0x1111), pAgain);
    EXPECT_EQ(Palette_Find(0x2222), p256);
    EXPECT_EQ(Palette_Find(0x3333), nullptr);
    EXPECT_FALSE(mCapture->Saw("Run out"));
}

TEST_F(CPaletteTest, ARefusedLoadTakesNoRecordNoSlotAndLeavesTheColours) {
    struct SRow {
        const char* what;
        size_t colours;
        uint8_t kind;
        const char* trace;
    } rows[] = {
        {"no kind", 16, 0, "Bad flags"},
        {"both kinds", 256, 3, "Bad flags"},
        {"a short 16-colour palette", 15, PALETTE_KIND16, "has 15 colours, 16 needed"},
        {"a short 256-colour palette", 16, PALETTE_KIND256, "has 16 colours, 256 needed"},
    };
    for (const SRow& r : rows) {
        mCapture->Clear();
        std::vector<uint16_t> colours = Colours(r.colours, 0x7C1F);
        std::vector<uint16_t> before = colours;
        EXPECT_EQ(Palette_Load(7, colours, r.kind), nullptr) << r.what;
        EXPECT_TRUE(mCapture->Saw(r.trace)) << r.what;
        EXPECT_EQ(colours, before) << r.what;
        EXPECT_EQ(PaletteUsedList, nullptr) << r.what;
        EXPECT_EQ(Length(PaletteFreeList), size_t(PALETTE_RECORDS)) << r.what;
        EXPECT_EQ(PaletteSlots16[0] + PaletteSlots256[1], 2) << r.what;
    }
}

TEST_F(CPaletteTest, RunningOutOfSlotsOrRecordsIsRefused) {
    std::vector<uint16_t> small = Colours(16), large = Colours(256);
    for (int32_t i = 0; i < PALETTE_SLOTS16; ++i)
        ASSERT_TRUE(Palette_Load(i, small, PALETTE_KIND16));
    EXPECT_EQ(Palette_Load(999, small, PALETTE_KIND16), nullptr);
    EXPECT_TRUE(mCapture->Saw("Run out of 16 colour palettes"));
    for (int32_t i = 1; i < PALETTE_SLOTS256; ++i)
        ASSERT_TRUE(Palette_Load(1000 + i, large, PALETTE_KIND256));
    EXPECT_EQ(Palette_Load(999, large, PALETTE_KIND256), nullptr);
    EXPECT_TRUE(mCapture->Saw("Run out of 256 colour palettes"));
    EXPECT_EQ(Length(PaletteUsedList), 259u);
    EXPECT_EQ(Palette_Find(999), nullptr);

    // Slots given back by id word while their records live leave the records to run out first.
    Palette_Free16(256);
    ASSERT_TRUE(Palette_Load(2000, small, PALETTE_KIND16));
    Palette_Free16(256);
    mCapture->Clear();
    EXPECT_EQ(Palette_Load(2001, small, PALETTE_KIND16), nullptr);
    EXPECT_TRUE(mCapture->Saw("Run out of palettes"));
    EXPECT_EQ(PaletteSlots16[0], 1);
}

TEST_F(CPaletteTest, DeleteFreesOnlyUnusedPalettesAndTheirSlots) {
    std::vector<uint16_t> small = Colours(16), large = Colours(256);
    SPalette* pA = Palette_Load(1, small, PALETTE_KIND16);
    SPalette* pB = Palette_Load(2, small, PALETTE_KIND16);
    SPalette* pC = Palette_Load(3, large, PALETTE_KIND256);
    ASSERT_TRUE(pA && pB && pC);
    pB->mUsage = 1;
    Palette_Delete();
    EXPECT_EQ(PaletteUsedList, pB);
    EXPECT_EQ(pB->mpNext, nullptr);
    EXPECT_EQ(Length(PaletteFreeList), size_t(PALETTE_RECORDS - 1));
    EXPECT_EQ(PaletteSlots16[0], 1);
    EXPECT_EQ(PaletteSlots16[1], 0);
    EXPECT_EQ(PaletteSlots256[1], 1);
    EXPECT_EQ(Palette_Find(1), nullptr);
    EXPECT_EQ(Palette_Find(2), pB);
    SPalette* pD = Palette_Load(4, small, PALETTE_KIND16);
    ASSERT_TRUE(pD);
    EXPECT_EQ(pD->mSlot, 0);
}

TEST_F(CPaletteTest, SixteenColourSlotsGoOutAndComeBackByIdWord) {
    int32_t first = Palette_Alloc16();
    ASSERT_EQ(first, 0);
    EXPECT_EQ(Palette_GetClut(Palette16PageX, Palette16PageY + first), 256);
    EXPECT_EQ(Palette_GetClut(Palette256PageX, Palette256PageY + 5), 517);
    EXPECT_EQ(Palette_Alloc16(), 1);
    std::vector<uint16_t> small = Colours(16);
    SPalette* pLoaded = Palette_Load(1, small, PALETTE_KIND16);  // the same table as the loads
    ASSERT_TRUE(pLoaded);
    EXPECT_EQ(pLoaded->mSlot, 2);

    Palette_Free16(256);
    EXPECT_EQ(PaletteSlots16[0], 1);
    Palette_Free16(5);  // no slot has this id word
    Palette_Free16(256 + PALETTE_SLOTS16);
    EXPECT_EQ(PaletteSlots16[1], 0);
    EXPECT_EQ(Palette_Alloc16(), 0);

    for (int32_t i = 3; i < PALETTE_SLOTS16; ++i)
        ASSERT_EQ(Palette_Alloc16(), i);
    EXPECT_EQ(Palette_Alloc16(), -1);
    EXPECT_TRUE(mCapture->Saw("Run out of 16 colour palettes"));
    Palette_Free16(uint16_t(256 + PALETTE_SLOTS16 - 1));
    EXPECT_EQ(Palette_Alloc16(), PALETTE_SLOTS16 - 1);
}

}  // namespace
