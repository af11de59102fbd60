// The effects' texture groups: bound by name from the model files loaded, bound again as regions come
// and go, and a group whose first frame has no texture dropped without reading a region.
#include "tests/effects/bit_spool_fixture.h"

namespace {
class BitGroupsTest : public CBitSpoolTest {};

TEST_F(BitGroupsTest, GroupsBindFromTheLoadedFilesAndRebindAsRegionsChange) {
    Mount({{"fx.psx", Psx_WriteSequencerFile({{Group(0), 2}, {Group(1), 3}, {Group(13), 1}}, 0x500)},
           {"more.psx", Psx_WriteSequencerFile({{Group(2), 1}, {Group(0), 4}}, 0x600)}});
    ASSERT_EQ(Spool_PSX("fx", 0), 0);
    for (int32_t i = 0; i < BIT_TEXTURE_GROUPS; ++i) {
        SCOPED_TRACE(Group(i));
        if (i == 0 || i == 1 || i == 13)
            EXPECT_EQ(BitTextureGroups[i], Spool_FindPSXAnim(Group(i)));
        else
            EXPECT_EQ(BitTextureGroups[i], nullptr);
    }
    EXPECT_EQ(Bit_AnimFrameCount(BitTextureGroups[1]), 3u);
    EXPECT_EQ(Bit_FrameTexture(BitTextureGroups[1] + 2 * BIT_FRAME_SIZE), Spool_FindTexture(0x504));
    const uint8_t* pFirstShadow = BitTextureGroups[0];

    // A second file adds a group; the groups bound already stay with the file that had them first.
    ASSERT_EQ(Spool_PSX("more", 0), 1);
    EXPECT_EQ(BitTextureGroups[2], Spool_FindPSXAnim(Group(2)));
    EXPECT_NE(BitTextureGroups[0], nullptr);

    // Without the first file its groups go or move to the file that still holds them.
    Spool_UnloadPSX("fx");
    EXPECT_EQ(BitTextureGroups[1], nullptr);
    EXPECT_EQ(BitTextureGroups[13], nullptr);
    ASSERT_NE(BitTextureGroups[0], nullptr);
    EXPECT_NE(BitTextureGroups[0], pFirstShadow);
    EXPECT_EQ(Bit_AnimFrameCount(BitTextureGroups[0]), 4u);
    EXPECT_EQ(BitTextureGroups[2], Spool_FindPSXAnim(Group(2)));
    Spool_UnloadPSX("more");
    for (const uint8_t* p : BitTextureGroups)
        EXPECT_EQ(p, nullptr);
}

// A group bound to an animation whose first frame names no texture: there is no region to read, so the
// access is dropped wherever it was recorded and the group bound afresh.
TEST_F(BitGroupsTest, AGroupWhoseFirstFrameHasNoTextureIsDroppedWithoutReadingARegion) {
    constexpr int32_t REGION = 3;
    constexpr int32_t RETICLE = 5;
    uint8_t anim[4 + BIT_FRAME_SIZE] = {1, 0, 0, 0, 0, 0, 16, 16, 0xFF, 0xFF, 0xFF, 0xFF};
    BitTextureGroups[RETICLE] = anim + 4;
    ASSERT_EQ(Spool_AddAccess(&BitTextureGroups[RETICLE], SPOOLACCESS_ANIM, Group(RETICLE), REGION), 1);
    Bit_LoadTextureGroups();
    EXPECT_TRUE(Traced("Anim has no texture, don't know the region!"));
    EXPECT_EQ(BitTextureGroups[RETICLE], nullptr);
    // The region's record is gone: freeing the region's accesses leaves the group alone.
    BitTextureGroups[RETICLE] = anim + 4;
    Spool_FreeAccesses(REGION);
    EXPECT_EQ(BitTextureGroups[RETICLE], anim + 4);
    BitTextureGroups[RETICLE] = nullptr;
}
}  // namespace
