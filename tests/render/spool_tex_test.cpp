// Texture entries: shared use counts, the free list, lookups by checksum and by name, texture records
// of each kind, texture animations, and the .tex lists.
#include <cstring>

#include "D3d/pctex.h"
#include "tests/render/spool_fixture.h"

namespace {
bool OnAChain(const STextureEntry* p) {
    for (const STextureEntry* pHead : TextureHash)
        for (const STextureEntry* q = pHead; q; q = q->mpNext)
            if (q == p) return true;
    return false;
}

// A sequencer file: no items or models, three textures and two animations.
ByteVec SequencerFile() {
    SPsxFile f;
    Spool_AddTexture(f, 0x1C0, 7, 16, 16);
    Spool_AddTexture(f, 0x1C1, 7, 32, 256);
    Spool_AddTexture(f, 0x1C2, 7, 8, 8);
    f.chunks = {{69, Psx_WriteTexAnimChunk({{"LoadIcon", {{.x = -8, .y = -8, .w = 16, .h = 16, .texture = 0}}},
                                            {"smoke", {{.texture = 1}, {.texture = 2}}}})}};
    return Psx_WriteFile(f);
}
}  // namespace

TEST_F(CSpoolTest, SharedTexturesAreMadeOnceAndLiveWhileAFileListsThem) {
    Mount({{"a.psx", Spool_ModelFile(1, 1, 0xC0)}, {"b.psx", Spool_ModelFile(1, 2, 0xC0)}});
    Spool_PSX("a", 0);
    STextureEntry* p = Spool_FindTexture(0xC0);
    ASSERT_NE(p, nullptr);
    const uint16_t handle = p->mHandle;
    EXPECT_GE(handle, PCTEX_FIRST_FREE);
    EXPECT_EQ(p->mFlags, 0x01);
    EXPECT_NE(p->pVRAMRect, nullptr);
    ASSERT_NE(p->mpPalette, nullptr);
    EXPECT_EQ(p->mpPalette->mUsage, 1);
    EXPECT_EQ(p->mTextureWindow, 0xE2000000u | ((-16 & 0xF8) << 2) | ((-16 >> 3) & 0x1F));
    EXPECT_EQ(p->mX3, 15);
    EXPECT_EQ(p->mY3, 15);
    Spool_PSX("b", 0);
    EXPECT_EQ(Spool_FindTexture(0xC0), p);
    EXPECT_EQ(p->mUsage, 2);
    EXPECT_EQ(p->mHandle, handle);  // no second texture
    EXPECT_EQ(PCTEX_CountUsed(), 1);
    Spool_UnloadPSX("a");
    EXPECT_EQ(p->mUsage, 1);
    EXPECT_TRUE(PCTEX_IsValid(handle));
    Spool_UnloadPSX("b");
    EXPECT_FALSE(OnAChain(p));  // back on the free list
    EXPECT_FALSE(PCTEX_IsValid(handle));
    EXPECT_EQ(PackedTextureList, nullptr);
}

// The texture survives the file that made it: remade after a mode change from its own copy of the pixels,
// not from the freed image.
TEST_F(CSpoolTest, ASharedTextureKeepsItsPixelsWhenTheFileThatMadeItGoes) {
    Mount({{"a.psx", Spool_ModelFile(1, 1, 0xC0)}, {"b.psx", Spool_ModelFile(1, 2, 0xC0)}});
    Spool_PSX("a", 0);
    Spool_PSX("b", 0);
    const uint16_t handle = Spool_FindTexture(0xC0)->mHandle;
    const auto before = CPCTexRig::ReadBack(handle);
    Spool_UnloadPSX("a");
    const SPCTexture& slot = PCTextureSlots[handle];
    ASSERT_EQ(slot.mpSourceData, slot.mOwnedSource.data());
    EXPECT_EQ(slot.mOwnedSource, ByteVec(16 / 2 * 16, 0x21));
    PCTEX_ReleaseForModeChange();
    PCTEX_ModeChanged();
    EXPECT_EQ(CPCTexRig::ReadBack(handle), before);
}

TEST_F(CSpoolTest, EntriesWithoutATextureReturnToTheFreeList) {
    SPsxFile f;
    f.models = {Psx_WriteModel(Spool_QuadModel())};
    f.textures = {0xD0};  // listed, but no record makes it
    Mount({{"a.psx", Psx_WriteFile(f)}});
    Spool_PSX("a", 0);
    STextureEntry* p = Spool_FindTexture(0xD0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->mFlags & 0x0F, 0);
    Spool_UnloadPSX("a");
    EXPECT_FALSE(OnAChain(p));
}

TEST_F(CSpoolTest, AMissedLookupGivesTheLoadIconOutsideALoad) {
    Mount({{"bits.psx", SequencerFile()}});
    ASSERT_EQ(Spool_PSX("bits", 0), 0);
    // The file's animation "LoadIcon" was bound as the effects' group when the file was loaded.
    ASSERT_NE(BitTextureGroups[BIT_GROUP_LOADICON], nullptr);
    EXPECT_EQ(BitTextureGroups[BIT_GROUP_LOADICON], Spool_FindPSXAnim("LoadIcon"));
    STextureEntry* pIcon = Spool_FindTexture(0x1C0);
    EXPECT_EQ(Spool_DefaultTexture(), pIcon);
    mCapture->Clear();
    EXPECT_EQ(Spool_FindTexture(0x999), pIcon);
    EXPECT_TRUE(Traced("Can't find texture from checksum 2457"));
    STextureEntry* pAccess = nullptr;
    EXPECT_EQ(Spool_CreateTextureAccess(0x999, &pAccess), 0);
    EXPECT_EQ(pAccess, pIcon);
    EXPECT_EQ(Spool_FindTextureByName("nothing"), pIcon);
    // The group is nulled with its region.
    ClearRegion(0, 1);
    EXPECT_EQ(BitTextureGroups[BIT_GROUP_LOADICON], nullptr);
}

TEST_F(CSpoolTest, TextureAnimationsAreFoundByNameAndLowerCaseFramesWidened) {
    Mount({{"bits.psx", SequencerFile()}});
    ASSERT_EQ(Spool_PSX("bits", 0), 0);
    const uint8_t* pIcon = Spool_FindPSXAnim("loadicon");
    ASSERT_NE(pIcon, nullptr);
    EXPECT_EQ(Spool_AnimFrameCount(pIcon), 1u);
    EXPECT_EQ(int8_t(pIcon[0]), -8);
    uint32_t word = 0;
    std::memcpy(&word, pIcon + 4, 4);
    STextureEntry* pIconEntry = Spool_EntryFromWord(word);
    EXPECT_EQ(pIconEntry, Spool_FindTexture(0x1C0));
    EXPECT_EQ(pIconEntry->mX1, 15);  // a capitalised animation is not widened
    EXPECT_EQ(pIconEntry->mPage, 0);
    const uint8_t* pSmoke = Spool_FindPSXAnim("SMOKE");
    ASSERT_NE(pSmoke, nullptr);
    EXPECT_EQ(Spool_AnimFrameCount(pSmoke), 2u);
    STextureEntry* pTall = Spool_FindTexture(0x1C1);
    EXPECT_EQ(pTall->mPage, 0x20);
    EXPECT_EQ(pTall->mX1, 32);
    EXPECT_EQ(pTall->mX3, 32);
    EXPECT_EQ(pTall->mY2, 255);  // already at the edge
    EXPECT_EQ(pTall->mY3, 255);
    EXPECT_EQ(Spool_FindPSXAnim("smok"), nullptr);
    EXPECT_EQ(Spool_FindPSXAnim("smokes"), nullptr);
    const uint8_t* pHeld = nullptr;
    EXPECT_EQ(Spool_CreateAnimAccess("smoke", &pHeld), 0);
    EXPECT_EQ(pHeld, pSmoke);
    EXPECT_EQ(Spool_CreateAnimAccess("none", &pHeld), -1);
    EXPECT_EQ(pHeld, nullptr);
    Spool_CreateAnimAccess("smoke", &pHeld);
    Spool_DeleteAccess(&pHeld, 0);
    EXPECT_EQ(pHeld, nullptr);
    Spool_UnloadPSX("bits");
    EXPECT_EQ(Spool_FindPSXAnim("smoke"), nullptr);
}

TEST_F(CSpoolTest, TextureRecordsOfEachKind) {
    SPsxFile f;
    f.models = {Psx_WriteModel(Spool_QuadModel())};
    Spool_AddTexture(f, 0x10, 7, 7, 5);  // 4-bit, width 7: rows of 4 bytes
    f.textures.push_back(0x11);
    f.palettes256.push_back({9, std::vector<uint16_t>(256, 0x8421)});
    f.records.push_back({0, 256, 9, 1, 5, 3, ByteVec(6 * 3, 1)});  // 8-bit, width 5: rows of 6 bytes
    f.textures.push_back(0xB159E2ABu);                             // always translucent
    f.records.push_back({0, 16, 7, 2, 8, 8, ByteVec(32, 0)});
    f.textures.push_back(0x13);
    f.records.push_back({0, 256, 0x55, 3, 4, 4, ByteVec(16, 0)});  // its palette is not in the file
    f.textures.push_back(0x14);
    f.records.push_back({0, 256, 9, 4, 300, 2, ByteVec(600, 0)});  // wider than 256
    f.textures.push_back(0x15);
    f.records.push_back({0, 256, 7, 5, 4, 4, ByteVec(16, 0)});  // id 7 is only a 16-colour palette
    Mount({{"kinds.psx", Psx_WriteFile(f)}});
    ASSERT_EQ(Spool_PSX("kinds", 0), 0);
    const STextureEntry* p4 = Spool_FindTexture(0x10);
    EXPECT_GE(p4->mHandle, PCTEX_FIRST_FREE);
    EXPECT_EQ(p4->mX1, 6);
    EXPECT_EQ(p4->mY2, 4);
    EXPECT_GE(Spool_FindTexture(0x11)->mHandle, PCTEX_FIRST_FREE);
    EXPECT_EQ(Spool_FindTexture(0xB159E2ABu)->mFlags, 0x11);
    const STextureEntry* pNoPalette = Spool_FindTexture(0x13);
    EXPECT_EQ(pNoPalette->mHandle, 0);  // no texture rather than one with some other clut
    EXPECT_EQ(pNoPalette->mpPalette, nullptr);
    EXPECT_TRUE(Traced("Unable to find palette."));
    const STextureEntry* pWide = Spool_FindTexture(0x14);
    EXPECT_EQ(pWide->mX1, 255);                      // the corner stops at the 8-bit edge
    EXPECT_EQ(Spool_FindTexture(0x15)->mHandle, 0);  // 16 colours cannot serve 8-bit pixels
    EXPECT_EQ(Spool_FindPalette(9, 0)[0] & 0x7FFF, 0x0421 & 0x7FFF);
    EXPECT_EQ(Spool_FindPalette(0x77, 0), nullptr);
}

TEST_F(CSpoolTest, TexListsGiveNamesInCrAndCrLfFiles) {
    SPsxFile f;
    f.models = {Psx_WriteModel(Spool_QuadModel())};
    Spool_AddTexture(f, 0xABCD);
    Spool_AddTexture(f, 0x1234);
    SPsxFile g;
    Spool_AddTexture(g, 0x5555);
    const std::string crList = Psx_WriteTexList({{0xABCD, "C:\\Art\\Wall.BMP"}, {0x1234, "floor.bmp"}});
    const std::string crlfList = Psx_WriteTexList({{0x5555, "x\\wall.bmp"}, {0x5556, "x\\sky.bmp"}}, true);
    Mount({{"a.psx", Psx_WriteFile(f)},
           {"a.tex", ByteVec(crList.begin(), crList.end())},
           {"b.psx", Psx_WriteFile(g)},
           {"b.tex", ByteVec(crlfList.begin(), crlfList.end())}});
    Spool_PSX("a", 0);
    Spool_PSX("b", 0);
    EXPECT_EQ(Spool_GetTextureChecksum("WALL.bmp"), 0xABCDu);  // the first row of the name wins
    EXPECT_EQ(Spool_GetTextureChecksum("floor.bmp"), 0x1234u);
    EXPECT_EQ(Spool_GetTextureChecksum("sky.bmp"), 0x5556u);
    EXPECT_EQ(Spool_GetTextureChecksum("art\\wall.bmp"), 0u);
    EXPECT_EQ(Spool_FindTextureByName("floor.bmp"), Spool_FindTexture(0x1234));
    Spool_UnloadPSX("a");  // frees its own rows only
    EXPECT_EQ(Spool_GetTextureChecksum("wall.bmp"), 0x5555u);
    EXPECT_EQ(Spool_GetTextureChecksum("floor.bmp"), 0u);
    Spool_UnloadPSX("b");
    for (const STexNameRow& row : TexNameTable)
        EXPECT_FALSE(row.mUsed);
}

TEST_F(CSpoolTest, TexListLinesAreReadAsHexThenPath) {
    struct SRow {
        const char* mLine;
        const char* mName;
        uint32_t mChecksum;
    } const rows[] = {
        {"c0de a\\plain.bmp", "plain.bmp", 0xC0DE},
        {"  \t1f2e3d4c lead.bmp", "lead.bmp", 0x1F2E3D4C},
        {"0xABCD prefixed.bmp", "prefixed.bmp", 0xABCD},
        {" 0XBEEF x\\both.bmp", "both.bmp", 0xBEEF},
        {"12tight.bmp", "tight.bmp", 0x12},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.mLine);
        const std::string list = std::string(row.mLine) + "\r";
        Mount({{"one.tex", ByteVec(list.begin(), list.end())}});
        Spool_LoadTexNames(0, "one");
        EXPECT_EQ(Spool_GetTextureChecksum(row.mName), row.mChecksum);
        Spool_UnloadTexNames(0);
    }
}

TEST_F(CSpoolTest, TexListsStopAtTheTableAndRefuseOversizedFiles) {
    std::vector<std::pair<uint32_t, std::string>> rows;
    for (uint32_t i = 0; i < 300; ++i)
        rows.emplace_back(i + 1, "t" + std::to_string(i));
    const std::string many = Psx_WriteTexList(rows);
    const ByteVec huge(SCRATCH_BUFFER_SIZE, 'a');
    Mount({{"many.tex", ByteVec(many.begin(), many.end())}, {"huge.tex", huge}});
    Spool_LoadTexNames(0, "many");
    EXPECT_TRUE(Traced("Too many checksums."));
    EXPECT_EQ(Spool_GetTextureChecksum("t255"), 256u);
    EXPECT_EQ(Spool_GetTextureChecksum("t256"), 0u);
    Spool_UnloadTexNames(0);
    Spool_LoadTexNames(0, "huge");
    EXPECT_TRUE(Traced("huge.tex: 131072 bytes do not fit the 131072-byte scratch buffer"));
    for (const STexNameRow& row : TexNameTable)
        EXPECT_FALSE(row.mUsed);
}
