// The hero's costumes on served model files: the suit swap on the hero's faces, the hardware model
// per costume, the portraits, and the head shapes.
#include <gtest/gtest.h>

#include <cstring>

#include "core/config/cfg.h"
#include "core/util/reader.h"
#include "hero/costume.h"
#include "render/model.h"
#include "render/spool.h"
#include "tests/hero/costume_fixture.h"

namespace {
constexpr uint32_t OTHER_TEXTURE = 0xABC0;  // on the hero's model, in no suit row

class CCostumeTest : public CCostumeFixture {
protected:
    // The hero's model: one face on a texture of no suit, then one face per standard suit texture.
    static ByteVec HeroFile(uint32_t vertices = 4) {
        SPsxFile f;
        SPsxModel m = Spool_QuadModel(0);
        m.vertices.clear();
        for (uint32_t i = 0; i < vertices; ++i)
            m.vertices.push_back({int16_t(100 + i), int16_t(200 + i), int16_t(-300 - int32_t(i)), 0});
        m.normals.assign(vertices, SPsxVertex{0, -4096, 0, 0});
        m.faces.clear();
        Spool_AddTexture(f, OTHER_TEXTURE);
        for (uint32_t k = 0; k < 3; ++k)
            Spool_AddTexture(f, STANDARD_SUIT[k]);
        for (uint32_t t = 0; t < 4; ++t) {
            SPsxFace face;
            face.flags = 0x3;
            face.v = {0, 1, 2, 3};
            face.texture = t;
            m.faces.push_back(face);
        }
        f.models = {Psx_WriteModel(m)};
        return Psx_WriteFile(f);
    }
    // A costume's texture file: every used slot of its row.
    static ByteVec TextureFile(int32_t costume) {
        SPsxFile f;
        f.models = {Psx_WriteModel(Spool_QuadModel())};
        for (uint32_t k = 0; k < USED_SUIT_SLOTS; ++k)
            Spool_AddTexture(f, SuitChecksums[size_t(costume)][k]);
        return Psx_WriteFile(f);
    }
    static ByteVec PortraitFile(const char* pName, uint32_t checksum) {
        return Psx_WriteSequencerFile({{pName, 1, 16, 16}}, checksum);
    }

    // The texture checksum of each face of the hero's model.
    std::vector<uint32_t> FaceChecksums() const {
        std::vector<uint32_t> out;
        const SPSXRegion& r = PSXRegions[Spool_FindPSX("vantor")];
        for (const SPsxFaceRef& face : r.mFaceTextures) {
            const STextureEntry* p = Spool_EntryFromWord(Get_U32(r.mpImage + face.mAt));
            out.push_back(p ? p->mChecksum : 0);
        }
        return out;
    }
    // The hero model's vertex i as loaded now.
    std::array<int16_t, 3> Vertex(uint32_t i) const {
        const uint8_t* p = Spool_GetModelData(HeroRegion, 0) + PSXMODEL_HEADER_SIZE + 8 * i;
        return {Get_S16(p), Get_S16(p + 2), Get_S16(p + 4)};
    }

    void StartSoftware(uint32_t heroVertices = 4) {
        SoftRenderMode = 1;
        Mount({{"vantor.psx", HeroFile(heroVertices)},
               {"vt_tex01.psx", TextureFile(2)},
               {"vt_tex05.psx", TextureFile(6)},
               {"vt_tex09.psx", TextureFile(10)},
               {"vt_tex02.psx", TextureFile(3)}});
        const int32_t hero = Spool_PSX("vantor", 0);
        ASSERT_GE(hero, 0);
        HeroRegion = uint8_t(hero);
        Spool_SetResident(hero, true);
        Costume_SaveModelVertices(hero);
    }
};

TEST_F(CCostumeTest, SoftwareSelectionSwapsTheSuitFacesAndBack) {
    StartSoftware();
    const std::vector<uint32_t> standard = {OTHER_TEXTURE, STANDARD_SUIT[0], STANDARD_SUIT[1], STANDARD_SUIT[2]};
    ASSERT_EQ(FaceChecksums(), standard);
    Costume_Select(0, 2);
    EXPECT_EQ(ActiveCostume, 2);
    ASSERT_GE(CostumeTextureRegion, 0);
    EXPECT_TRUE(PSXRegions[CostumeTextureRegion].mResident);
    // The face on texture entry 0 is no suit face: the empty slots of the standard row do not match it.
    EXPECT_EQ(FaceChecksums(),
              (std::vector<uint32_t>{OTHER_TEXTURE, SuitChecksums[2][0], SuitChecksums[2][1], SuitChecksums[2][2]}));
    // Selecting it again loads nothing.
    const int32_t region = CostumeTextureRegion;
    mCapture->Clear();
    Costume_Select(0, 2);
    EXPECT_EQ(CostumeTextureRegion, region);
    EXPECT_TRUE(mCapture->Traces().empty());
    Costume_Select(0, 1);
    EXPECT_EQ(CostumeTextureRegion, -1);
    EXPECT_EQ(Spool_FindPSX("vt_tex01"), -1);
    EXPECT_EQ(FaceChecksums(), standard);
}

TEST_F(CCostumeTest, ACostumeOutsideTheTenIsTheStandardOne) {
    StartSoftware();
    for (const int32_t bad : {0, 11, -3, 1000}) {
        SCOPED_TRACE(bad);
        Costume_Select(0, 2);
        Costume_Select(0, bad);
        EXPECT_EQ(ActiveCostume, 1);
        EXPECT_EQ(CostumeTextureRegion, -1);
        Costume_LoadPortrait(bad);
        EXPECT_EQ(CostumePortrait, nullptr);
        EXPECT_EQ(Costume_PortraitName(bad), nullptr);
    }
    SoftRenderMode = 0;
    mCapture->Clear();
    Costume_Select(0, 12);
    EXPECT_TRUE(Traced("Costume is out of range."));
    EXPECT_EQ(ActiveCostume, 1);
}

TEST_F(CCostumeTest, AnUnknownSuitTextureIsReportedAndNotStored) {
    StartSoftware();
    STextureEntry* p = Spool_FindTexture(OTHER_TEXTURE);
    mCapture->Clear();
    Vantor_StoreTextureEntry(p, 16, 16);
    EXPECT_TRUE(Traced("Vantor_StoreTextureEntry(): Checksum not found: 0000ABC0"));
    for (const auto& row : SuitSlots)
        for (const SSuitSlot& s : row)
            EXPECT_FALSE(s.mSet && s.mWord == Spool_EntryWord(p));
}

TEST_F(CCostumeTest, HardwareLoadsTheCostumeModelAndFallsBackWithoutIt) {
    SoftRenderMode = 0;
    Mount({{"vantor.psx", HeroFile()}, {"vt2417.psx", HeroFile()}});
    HeroRegion = uint8_t(Spool_PSX("vantor", 0));
    Costume_Select(0, 2);
    EXPECT_EQ(ActiveCostume, 2);
    EXPECT_EQ(Spool_FindPSX("vt2417"), int32_t(HeroRegion));
    EXPECT_TRUE(PSXRegions[HeroRegion].mResident);
    // No file for the red clone: the standard model comes back.
    Costume_Select(0, 7);
    EXPECT_EQ(ActiveCostume, 1);
    EXPECT_STREQ(PSXRegions[HeroRegion].mName, "vantor");
}

TEST_F(CCostumeTest, HardwareEntriesAreKeptOneAChecksum) {
    SoftRenderMode = 0;
    STextureEntry a{}, b{};
    a.mChecksum = b.mChecksum = STANDARD_SUIT[4];
    Vantor_StoreTextureEntry(&a, 16, 32);
    Vantor_StoreTextureEntry(&b, 16, 32);
    ASSERT_EQ(SuitEntryRecordCount, 1);
    EXPECT_EQ(SuitEntryRecords[0].mpEntry, &b);
    EXPECT_EQ(SuitEntryRecords[0].mHeight, 32);
}

TEST_F(CCostumeTest, PortraitsComeFromTheirFiles) {
    Mount({{"costblk.psx", PortraitFile("costblk", 0x700)}, {"costsack.psx", PortraitFile("costsack", 0x800)}});
    for (const int32_t costume : {3, 9}) {
        Costume_LoadPortrait(costume);
        ASSERT_NE(CostumePortrait, nullptr);
        EXPECT_EQ(CostumePortrait, Spool_FindPSXAnim("costblk"));
    }
    Costume_LoadBodyParts(6);
    EXPECT_EQ(CostumePortrait, Spool_FindPSXAnim("costsack"));
    Costume_LoadPortrait(1);
    EXPECT_EQ(CostumePortrait, nullptr);
}

TEST_F(CCostumeTest, HeadShapesFollowTheCostume) {
    StartSoftware();
    const std::array<int16_t, 3> saved0 = Vertex(0), saved3 = Vertex(3);
    struct SRow {
        int32_t costume;
        int32_t mode;
    } rows[] = {{6, 1}, {10, 2}, {6, 1}, {3, 0}, {10, 2}, {2, 0}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.costume);
        Costume_Select(0, row.costume);
        EXPECT_EQ(CostumeShapeMode, row.mode);
        if (row.mode) {
            EXPECT_EQ(Vertex(0), (std::array<int16_t, 3>{0, 23, 0}));
        } else {
            EXPECT_EQ(Vertex(0), saved0);
            EXPECT_EQ(Vertex(3), saved3);
        }
    }
    // Mode 0 scales the saved shape; the environment colours are the same shape.
    Costume_SetEnvColours(2048, 0);
    EXPECT_EQ(Vertex(0),
              (std::array<int16_t, 3>{int16_t(saved0[0] / 2), int16_t(saved0[1] / 2), int16_t(saved0[2] / 2)}));
    EXPECT_EQ(CostumeShapeFactor, 2048);
}

TEST_F(CCostumeTest, ShapesStayWithinTheSavedListAndTheSets) {
    // No saved list: reported, nothing written.
    SoftRenderMode = 1;
    Mount({{"vantor.psx", HeroFile(40)}, {"small.psx", HeroFile(4)}});
    HeroRegion = uint8_t(Spool_PSX("vantor", 0));
    const std::array<int16_t, 3> before39 = Vertex(39);
    Costume_SetModelVertices(4096, 1);
    EXPECT_TRUE(Traced("Error"));
    EXPECT_EQ(Vertex(0), (std::array<int16_t, 3>{100, 200, -300}));
    // Mode 1 on 40 vertices: the two past the set keep their place.
    Costume_SaveModelVertices(HeroRegion);
    Costume_SetModelVertices(4096, 1);
    EXPECT_EQ(Vertex(0), (std::array<int16_t, 3>{0, 23, 0}));
    EXPECT_EQ(Vertex(39), before39);
    const std::array<int16_t, 3> shaped5 = Vertex(5);
    // A saved list shorter than the model: the vertices past it keep their place.
    Costume_FreeModelVertices();
    EXPECT_FALSE(Costume_HasSavedVertices());
    Costume_SaveModelVertices(Spool_PSX("small", 0));
    Costume_SetModelVertices(8192, 0);
    EXPECT_EQ(Vertex(0), (std::array<int16_t, 3>{200, 400, -600}));
    EXPECT_EQ(Vertex(5), shaped5);
    // Freed: the next change is refused again.
    Costume_FreeModelVertices();
    mCapture->Clear();
    Costume_SetModelVertices(4096, 0);
    EXPECT_TRUE(Traced("Error"));
    EXPECT_EQ(Vertex(0), (std::array<int16_t, 3>{200, 400, -600}));
}

TEST_F(CCostumeTest, ArmourSwapGoesToRowZeroAndBack) {
    StartSoftware();
    SPsxFile armour;
    armour.models = {Psx_WriteModel(Spool_QuadModel())};
    for (uint32_t k = 0; k < 3; ++k)
        Spool_AddTexture(armour, SuitChecksums[0][k]);
    Mount({{"vantor.psx", HeroFile()}, {"vtArmour.psx", Psx_WriteFile(armour)}});
    const int32_t hero = Spool_PSX("vantor", 0);
    HeroRegion = uint8_t(hero);
    Spool_PSX("vtArmour", 0);
    Costume_ToggleSuitSwap(1);
    EXPECT_EQ(CostumeSuitSwapped, 1);
    EXPECT_EQ(FaceChecksums(),
              (std::vector<uint32_t>{OTHER_TEXTURE, SuitChecksums[0][0], SuitChecksums[0][1], SuitChecksums[0][2]}));
    Costume_ToggleSuitSwap(0);
    EXPECT_EQ(CostumeSuitSwapped, 0);
    EXPECT_EQ(FaceChecksums()[1], STANDARD_SUIT[0]);
}
}  // namespace
