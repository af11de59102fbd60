// Textured bits: the colour fade and its death, the animations a bit owns or shares, and the texture
// settings that are refused (unloaded groups, frames beyond the count, textures that are not there).
#include "tests/effects/bit_spool_fixture.h"

namespace {
class BitTexturedTest : public CBitSpoolTest {
protected:
    void LoadGroups() {
        Mount({{"fx.psx", Psx_WriteSequencerFile({{Group(1), 3}, {Group(13), 1, 32, 16}}, 0x700)}});
        ASSERT_EQ(Spool_PSX("fx", 0), 0);
    }
};

TEST_F(BitTexturedTest, FadeOutReachesBlackThenReportsItAndDies) {
    for (const bool dieWhenBlack : {false, true}) {
        SCOPED_TRACE(dieWhenBlack);
        CTexturedBit* p = new CTexturedBit;
        EXPECT_EQ(p->mColour, 0x2C808080u);
        EXPECT_EQ(p->mFrameStep, 128);
        EXPECT_EQ(p->mSize, 400);
        p->mFadeStep = 10;
        p->SetGrey(15);
        std::vector<uint32_t> colours;
        std::vector<int32_t> results;
        std::vector<uint8_t> dead;
        for (int32_t call = 0; call < 3; ++call) {
            results.push_back(p->FadeOut(dieWhenBlack));
            colours.push_back(p->mColour);
            dead.push_back(p->mDead);
        }
        EXPECT_EQ(colours, (std::vector<uint32_t>{0x2C050505u, 0x2C000000u, 0x2C000000u}));
        EXPECT_EQ(results, (std::vector<int32_t>{0, 0, 1}));
        EXPECT_EQ(dead, (std::vector<uint8_t>{0, 0, uint8_t(dieWhenBlack)}));
        delete p;
    }
}

TEST_F(BitTexturedTest, AnOwnedOneFrameAnimationIsFreedWithItsBitAGroupNever) {
    LoadGroups();
    STextureEntry* pEntry = Spool_FindTexture(0x703);  // the 32 x 16 texture
    ASSERT_NE(pEntry, nullptr);
    const uint32_t used = MemHeap[1].mUsed;
    CTexturedBit* pOwner = new CTexturedBit;
    const uint32_t withBit = MemHeap[1].mUsed;
    pOwner->SetTexture(0x703u);
    EXPECT_GT(MemHeap[1].mUsed, withBit);
    ASSERT_NE(pOwner->mpPSXAnim, nullptr);
    EXPECT_EQ(pOwner->mDeleteAnimOnDestruction, 1);
    EXPECT_EQ(pOwner->mNumFrames, 1);
    EXPECT_EQ(pOwner->mpCurrentFrame, pOwner->mpPSXAnim);
    const int32_t width = pEntry->mX1 - pEntry->mX0, height = pEntry->mY2 - pEntry->mY0;
    EXPECT_EQ(int8_t(pOwner->mpPSXAnim[0]), -(width / 2));
    EXPECT_EQ(int8_t(pOwner->mpPSXAnim[1]), -(height / 2));
    EXPECT_EQ(pOwner->mpPSXAnim[2], width);
    EXPECT_EQ(pOwner->mpPSXAnim[3], height);
    EXPECT_EQ(Bit_FrameTexture(pOwner->mpPSXAnim), pEntry);
    delete pOwner;
    EXPECT_EQ(MemHeap[1].mUsed, used);

    CTexturedBit* pSharer = new CTexturedBit;
    pSharer->SetAnim(1);
    EXPECT_EQ(pSharer->mpPSXAnim, BitTextureGroups[1]);
    EXPECT_EQ(pSharer->mNumFrames, 3);
    pSharer->SetFrame(2);
    EXPECT_EQ(pSharer->mpCurrentFrame, BitTextureGroups[1] + 2 * BIT_FRAME_SIZE);
    EXPECT_EQ(pSharer->mDeleteAnimOnDestruction, 0);
    delete pSharer;
    EXPECT_EQ(MemHeap[1].mUsed, used);
    EXPECT_EQ(Bit_AnimFrameCount(BitTextureGroups[1]), 3u);  // the group's frames are untouched
}

// Settings the game never makes, refused with a report: the bit stays untextured and nothing is
// allocated.
TEST_F(BitTexturedTest, RefusedTextureSettingsLeaveTheBitUntextured) {
    CTexturedBit* p = new CTexturedBit;
    const uint32_t used = MemHeap[1].mUsed;
    p->SetAnim(20);  // no file holds the group
    EXPECT_EQ(p->mpPSXAnim, nullptr);
    EXPECT_TRUE(Traced("Texture group 20 is not loaded"));
    p->SetAnim(29);
    EXPECT_TRUE(Traced("Bad lookup value sent to SetAnim"));
    p->SetTexture(0x999u);  // no such texture, and no "LoadIcon" to stand in
    EXPECT_EQ(p->mpPSXAnim, nullptr);
    EXPECT_EQ(p->mDeleteAnimOnDestruction, 0);
    EXPECT_EQ(MemHeap[1].mUsed, used);
    EXPECT_TRUE(Traced("Bad checksum sent to SetTexture"));
    p->SetTexture(static_cast<STextureEntry*>(nullptr));
    EXPECT_TRUE(Traced("No Texture for SetTexture"));
    p->SetFrame(0);
    EXPECT_TRUE(Traced("Bad frame sent to SetFrame"));
    EXPECT_EQ(p->mpCurrentFrame, nullptr);
    delete p;

    LoadGroups();
    p = new CTexturedBit;
    p->SetAnim(1);
    p->SetFrame(3);  // of 3
    EXPECT_EQ(p->mFrame, 0);
    EXPECT_EQ(p->mpCurrentFrame, BitTextureGroups[1]);
    p->SetTexture(0x700u);  // a second animation
    EXPECT_TRUE(Traced("mpPSXAnim already set?"));
    EXPECT_EQ(p->mpPSXAnim, BitTextureGroups[1]);
    delete p;
}

TEST_F(BitTexturedTest, ANonRenderedBitLivesInItsListUntilItDies) {
    CNonRenderedBit* p = new CNonRenderedBit;
    EXPECT_EQ(NonRenderedBitList, p);
    EXPECT_EQ(NumBits, 1);
    p->Die();
    Bit_Reap();
    EXPECT_EQ(NonRenderedBitList, nullptr);
    EXPECT_EQ(NumBits, 0);
}
}  // namespace
