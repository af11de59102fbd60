// The bit lists: the walk orders of the update and the reap, bits made and killed during a pass, the
// teardown between levels, the display table and the colour fade.
#include <cstring>

#include "tests/effects/bit_fixture.h"

namespace {
struct SListName {
    CBit** mppList;
    const char* mpName;
};
const SListName Lists[] = {
    {&NonRenderedBitList, "NonRendered"}, {&TextBoxList, "TextBox"},   {&FlatBitList, "Flat"},
    {&Linked2EndedBitList, "Linked2Ended"}, {&PixelList, "Pixel"},     {&PolyLineList, "PolyLine"},
    {&GPolyLineList, "GPolyLine"},        {&QuadBitList, "Quad"},      {&GenPolyList, "GenPoly"},
    {&ChunkBitList, "Chunk"},             {&GlowList, "Glow"},         {&GlassList, "Glass"},
    {&GLineList, "GLine"},                {&SpecialDisplayList, "Special"},
};

class BitListTest : public CBitTest {};

TEST_F(BitListTest, TheUpdateAndTheReapWalkTheListsInTheirOrders) {
    for (const SListName& l : Lists)
        new CSpyBit(l.mppList, l.mpName);
    EXPECT_EQ(NumBits, 14);
    Bit_UpdateAll();
    EXPECT_EQ(BitCalls(), (std::vector<std::string>{"Pixel", "TextBox", "Flat", "Glass", "GenPoly", "Chunk", "Glow",
                                                    "NonRendered", "Quad", "Linked2Ended", "PolyLine", "GPolyLine",
                                                    "GLine", "Special"}));
    BitCalls().clear();
    for (const SListName& l : Lists)
        (*l.mppList)->Die();
    Bit_UpdateAll();  // dead bits are not updated
    Bit_Reap();
    std::vector<std::string> reaped;
    for (const SListName& l : Lists)
        reaped.push_back(std::string("~") + l.mpName);
    EXPECT_EQ(BitCalls(), reaped);
    EXPECT_EQ(NumBits, 0);
    for (const SListName& l : Lists)
        EXPECT_EQ(*l.mppList, nullptr) << l.mpName;
}

// A bit made in the update of a bit of PixelList: in PixelList it waits for the next frame; in QuadBitList,
// walked later, it is updated in the same pass.
TEST_F(BitListTest, ABitMadeDuringThePassIsUpdatedOnlyWhenItsListIsStillToCome) {
    CSpyBit* pMaker = new CSpyBit(&PixelList, "maker");
    pMaker->mpOnUpdate = [](CSpyBit* p) {
        if (p->mAge++ != 0) return;
        new CSpyBit(&PixelList, "samelist");
        new CSpyBit(&QuadBitList, "laterlist");
    };
    std::vector<std::vector<std::string>> tape;
    for (int32_t frame = 0; frame < 2; ++frame) {
        BitCalls().clear();
        Frame();
        tape.push_back(BitCalls());
    }
    EXPECT_EQ(tape[0], (std::vector<std::string>{"maker", "laterlist"}));
    EXPECT_EQ(tape[1], (std::vector<std::string>{"samelist", "maker", "laterlist"}));
}

TEST_F(BitListTest, ABitThatDiesInItsUpdateIsGoneTheSameFrame) {
    new CSpyBit(&GlowList, "keeper");
    CSpyBit* pDier = new CSpyBit(&GlowList, "dier");
    pDier->mpOnUpdate = [](CSpyBit* p) {
        if (++p->mAge == 3) p->Die();
    };
    std::vector<int32_t> numBits;
    std::vector<bool> present;
    for (int32_t frame = 0; frame < 5; ++frame) {
        Frame();
        numBits.push_back(NumBits);
        bool found = false;
        for (CBit* p = GlowList; p; p = p->mpNext)
            found |= static_cast<CSpyBit*>(p)->mName == "dier";
        present.push_back(found);
    }
    EXPECT_EQ(numBits, (std::vector<int32_t>{2, 2, 1, 1, 1}));
    EXPECT_EQ(present, (std::vector<bool>{true, true, false, false, false}));
}

// The game paused: neither the update nor the reap runs, and every frame draws the same quads.
TEST_F(BitListTest, PausedFramesDrawTheBitsUnchanged) {
    CQuadBit* pQuad = new CQuadBit;
    pQuad->SetCorners(CVector(-100 << 12, -100 << 12, 500 << 12), CVector(100 << 12, -100 << 12, 500 << 12),
                      CVector(-100 << 12, 100 << 12, 500 << 12), CVector(100 << 12, 100 << 12, 500 << 12));
    CSpyBit* pDead = new CSpyBit(&NonRenderedBitList, "dead");
    pDead->Die();
    std::vector<std::vector<float>> tape;
    for (int32_t frame = 0; frame < 3; ++frame) {
        Quads().clear();
        Bit_Display();
        std::vector<float> xs;
        for (const SRecordedQuad& q : Quads())
            for (const SPCPerspVertex& v : q.mV)
                xs.insert(xs.end(), {v.x, v.y, v.rhw});
        tape.push_back(xs);
    }
    ASSERT_EQ(tape[0].size(), 2u * 4 * 3);
    EXPECT_EQ(tape[1], tape[0]);
    EXPECT_EQ(tape[2], tape[0]);
    EXPECT_EQ(NonRenderedBitList, pDead);  // not reaped while paused
    EXPECT_EQ(NumBits, 2);
}

TEST_F(BitListTest, TheTeardownLeavesProtectedBitsAndReportsThem) {
    new CSpyBit(&FlatBitList, "a");
    new CQuadBit;
    CQuadBit* pOwned = new CQuadBit;
    pOwned->mProtected = 1;
    Bit_DeleteAll();
    EXPECT_EQ(QuadBitList, pOwned);
    EXPECT_EQ(pOwned->mpNext, nullptr);
    EXPECT_EQ(FlatBitList, nullptr);
    EXPECT_EQ(NumBits, 1);
    EXPECT_TRUE(Traced("QuadBitList  Leftover protected bits!"));
    EXPECT_TRUE(Traced("Still some bits left"));
    EXPECT_EQ(mCapture->Traces().size(), 2u);
    delete pOwned;
    mCapture->Clear();
    new CSpyBit(&GLineList, "b");
    Bit_DeleteAll();
    EXPECT_EQ(NumBits, 0);
    for (const SListName& l : Lists)
        EXPECT_EQ(*l.mppList, nullptr) << l.mpName;
    EXPECT_TRUE(mCapture->Traces().empty());
}

// An owner told to die by mistake keeps its protected bit: the reap would leave the owner's pointer
// dangling.
TEST_F(BitListTest, AProtectedBitRefusesToDie) {
    CQuadBit* pOwned = new CQuadBit;
    pOwned->mProtected = 1;
    pOwned->Die();
    EXPECT_EQ(pOwned->mDead, 0);
    EXPECT_TRUE(Traced("A protected bit died"));
    Frame();
    EXPECT_EQ(QuadBitList, pOwned);
    pOwned->mProtected = 0;
    pOwned->Die();
    Frame();
    EXPECT_EQ(QuadBitList, nullptr);
}

// A destructor that deletes the bit the walk was to visit next: the reap and the teardown go on to the
// live bit after it.
TEST_F(BitListTest, TheWalksSurviveADestructorThatDeletesTheNextBit) {
    for (const bool teardown : {false, true}) {
        SCOPED_TRACE(teardown);
        BitCalls().clear();
        new CSpyBit(&GlowList, "last");
        CSpyBit* pChild = new CSpyBit(&GlowList, "child");
        pChild->mProtected = 1;
        CSpyBit* pOwner = new CSpyBit(&GlowList, "owner");  // the head: walked first, the child next
        pOwner->mpChild = pChild;
        if (teardown) {
            Bit_DeleteAll();
            EXPECT_EQ(BitCalls(), (std::vector<std::string>{"~owner", "~child", "~last"}));
        } else {
            pOwner->Die();
            static_cast<CSpyBit*>(pChild->mpNext)->Die();
            Bit_Reap();
            EXPECT_EQ(BitCalls(), (std::vector<std::string>{"~owner", "~child", "~last"}));
        }
        EXPECT_EQ(GlowList, nullptr);
        EXPECT_EQ(NumBits, 0);
    }
}

// With the heap full a bit's new gives null and makes nothing; the bits already made are untouched.
TEST_F(BitListTest, ABitOnAFullHeapIsNotMade) {
    std::vector<CNonRenderedBit*> made;
    while (CNonRenderedBit* p = new CNonRenderedBit) {
        made.push_back(p);
        ASSERT_LT(made.size(), 100000u);
    }
    EXPECT_EQ(NumBits, int32_t(made.size()));
    int32_t listed = 0;
    for (CBit* p = NonRenderedBitList; p; p = p->mpNext)
        ++listed;
    EXPECT_EQ(listed, NumBits);
    EXPECT_EQ(new CQuadBit, nullptr);
    EXPECT_EQ(QuadBitList, nullptr);
    EXPECT_EQ(NumBits, int32_t(made.size()));
    for (CNonRenderedBit* p : made)
        EXPECT_EQ(p->mDampShift[0], 1);
}

TEST_F(BitListTest, TheDisplayTableTakesAThirteenthListAndRefusesOneTooMany) {
    ASSERT_NE(BitDisplayTable, nullptr);
    EXPECT_EQ(BitDisplayTable->mNextFree, 12u);
    EXPECT_EQ(BitDisplayTable->mSlots[6].mppList, &QuadBitList);
    EXPECT_EQ(BitDisplayTable->mSlots[6].mpDraw, Bit_DrawQuadBits);
    EXPECT_EQ(BitDisplayTable->mSlots[11].mppList, &SpecialDisplayList);
    CBit* pExtra = nullptr;
    Bit_RegisterList(BitDisplayTable, &pExtra, Bit_DrawSpecialBits);
    EXPECT_EQ(BitDisplayTable->mSlots[12].mppList, &pExtra);
    EXPECT_EQ(BitDisplayTable->mNextFree, 13u);
    while (BitDisplayTable->mNextFree < BIT_DISPLAY_SLOTS)
        Bit_RegisterList(BitDisplayTable, &pExtra, Bit_DrawSpecialBits);
    EXPECT_EQ(BitDisplayTable->mNextFree, BIT_DISPLAY_FULL);
    const CBitDisplayTable before = *BitDisplayTable;
    CBit* pOneTooMany = nullptr;
    Bit_RegisterList(BitDisplayTable, &pOneTooMany, Bit_DrawQuadBits);
    EXPECT_EQ(std::memcmp(&before, BitDisplayTable, sizeof before), 0);
    BitDisplayTable->mNextFree = 40;  // out of range but not the full mark
    Bit_RegisterList(BitDisplayTable, &pOneTooMany, Bit_DrawQuadBits);
    EXPECT_EQ(BitDisplayTable->mNextFree, 40u);
}

TEST_F(BitListTest, FadeColourTakesTheAmountFromEachChannel) {
    struct SRow {
        uint32_t colour;
        int32_t amount;
        uint32_t faded;
    };
    const SRow rows[] = {
        {0x2C050A14u, 10, 0x2C00000Au},  // red 20, green 10, blue 5
        {0x02808080u, 0, 0x02808080u},
        {0x00FFFFFFu, 255, 0x00000000u},
        {0xFF102030u, 16, 0xFF001020u},
    };
    for (const SRow& row : rows) {
        uint32_t c = row.colour;
        Bit_FadeColour(c, row.amount);
        EXPECT_EQ(c, row.faded) << std::hex << row.colour;
    }
}
}  // namespace
