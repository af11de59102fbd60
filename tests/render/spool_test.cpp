// Spool regions: loading and unloading by name, the environment and its index, the special regions,
// the region limit, resident flags, the restore into the same region, and refused model files.
#include <algorithm>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "D3d/pctex.h"
#include "core/config/cfg.h"
#include "core/util/reader.h"
#include "hero/player.h"
#include "render/model.h"
#include "tests/fixtures/demo_psx.h"
#include "tests/render/spool_fixture.h"
#include "world/coll.h"
#include "world/base/item.h"
#include "world/zone.h"

namespace {
// Reads a 32-bit word of a model's first face, byte counting from the start of that face. The skip
// of 64 bytes past the header fits the quad models built here, four vertices and four normals of 8
// bytes, so a model with other counts needs another skip. A model that cannot be found gives 0, so
// a test that expects a clear bit must first know that the region loaded.
uint32_t FaceWord(int32_t region, uint32_t model, uint32_t byte) {
    uint32_t size = 0;
    const uint8_t* p = Spool_GetModelData(region, model, &size);
    uint32_t v = 0;
    if (p && byte + 4 <= size) std::memcpy(&v, p + PSXMODEL_HEADER_SIZE + 64 + byte, 4);
    return v;
}
}  // namespace

TEST_F(CSpoolTest, FilesLoadAndUnloadByName) {
    Mount({{"crate.psx", Spool_ModelFile(2, 0x100, 0xC0)}, {"door.psx", Spool_ModelFile(1, 0x200, 0xC1)}});
    EXPECT_EQ(Spool_PSX("crate", 0), 0);
    EXPECT_EQ(Spool_PSX("door", 0), 1);
    EXPECT_EQ(Spool_PSX("CRATE", 1), 0);  // already loaded: same index, and not made the environment
    EXPECT_EQ(EnviroRegion, -1);
    EXPECT_EQ(Spool_FindPSX("Door"), 1);
    EXPECT_TRUE(PSXRegions[0].mUsable);
    // The file's two checksums are 0x100 and 0x101, so 0x101 is found at index 1. Region 0 comes
    // last in the call, after the checksum.
    EXPECT_EQ(Spool_GetModel(0x101, 0), 1);
    EXPECT_EQ(Spool_GetModel(0x999, 0), -1);  // a miss is no model, not model 0
    EXPECT_TRUE(Traced("Model checksum not found in call to Spool_GetModel"));
    // The face's texture word names the entry of the file's texture.
    EXPECT_EQ(Spool_EntryFromWord(FaceWord(0, 1, 16)), Spool_FindTexture(0xC0));
    Spool_UnloadPSX("crate");
    EXPECT_EQ(Spool_FindPSX("crate"), -1);
    EXPECT_EQ(PSXRegions[0].mName[0], 0);
    EXPECT_EQ(PSXRegions[0].mpImage, nullptr);
    // Door still answers with index 1 although region 0 is now free. Regions do not move down when
    // a lower one is unloaded, so an index a caller holds stays good while its file is loaded.
    EXPECT_EQ(Spool_PSX("door", 0), 1);
    Spool_UnloadPSX("nothing");  // not loaded: nothing happens
    // An index of -1 and a region without a file must both pass without effect. The fixture's
    // TearDown clears the whole range of regions, free ones included, and -1 is what Spool_FindPSX
    // gives for a name it does not know. The check on door below shows that nothing else went.
    ClearRegion(-1, 1);
    ClearRegion(7, 1);  // a free region
    EXPECT_EQ(Spool_FindPSX("door"), 1);
}

TEST_F(CSpoolTest, TheEnvironmentHasAnIndexOfItsModels) {
    // Seven models; the last six share the checksum's low byte, so the sixth of them is not indexed.
    SPsxFile f;
    // The index is keyed by the checksum modulo 256. 0x11 has a bucket to itself, while 0x1A5 to
    // 0x6A5 all leave 0xA5. Five of those fit, and the sixth, 0x6A5, finds the bucket full and
    // brings the trace checked below.
    const uint32_t checksums[] = {0x11, 0x1A5, 0x2A5, 0x3A5, 0x4A5, 0x5A5, 0x6A5};
    for (uint32_t i = 0; i < 7; ++i) {
        f.models.push_back(Psx_WriteModel(Spool_QuadModel()));
        f.modelChecksums.push_back(checksums[i]);
        // Each item gets its own x, its number shifted left by 12, so the position of a found item
        // tells which one the index returned. Comparing models alone would not show a mix-up
        // between items.
        f.items.push_back(SPsxItem{.pos = {int32_t(i) << 12, 0, 0}, .model = uint16_t(i)});
    }
    Spool_AddTexture(f, 0xC0);
    Mount({{"room.psx", Psx_WriteFile(f)}, {"hall.psx", Spool_ModelFile(1, 0x77, 0xC1, true)}});
    ASSERT_EQ(Spool_PSX("room", 1), 0);
    EXPECT_EQ(EnviroRegion, 0);
    EXPECT_EQ(EnviroList, PSXRegions[0].mpItems);
    // The result reads the other way round from a plain flag: 0 means that the region is the
    // environment, and -1 that it is not.
    EXPECT_EQ(Spool_IsNotEnviroRegion(0), 0);
    EXPECT_EQ(Spool_IsNotEnviroRegion(1), -1);
    EXPECT_TRUE(Traced("Too many items have the same checksum mod 256"));
    // Stops at 6 because the seventh checksum, 0x6A5, is the one left out of the index. It is
    // tested on its own after the loop.
    for (uint32_t i = 0; i < 6; ++i) {
        CBody* pItem = Spool_FindEnviroItem(checksums[i]);
        ASSERT_NE(pItem, nullptr) << i;
        EXPECT_EQ(pItem->mPos.x, int32_t(i) << 12);
        EXPECT_EQ(Spool_GetModelChecksumAt(0, pItem->mModel), checksums[i]);
    }
    EXPECT_EQ(Spool_FindEnviroItem(0x6A5), nullptr);
    // A second environment while one is loaded is refused and changes nothing.
    EXPECT_EQ(Spool_PSX("hall", 1), -1);
    EXPECT_TRUE(Traced("Old environment still loaded"));
    EXPECT_EQ(Spool_FindPSX("hall"), -1);
    // The refused load must leave the old index as it was, so 0x11 still leads to the first item
    // of room in region 0.
    EXPECT_EQ(Spool_FindEnviroItem(0x11), &PSXRegions[0].mpItems[0]);
    // Drops more than the index: the load of hall below gets region 0, which it could not have if
    // room still held it.
    Spool_ClearEnviro();
    EXPECT_EQ(EnviroRegion, -1);
    EXPECT_EQ(EnviroList, nullptr);
    EXPECT_EQ(Spool_FindEnviroItem(0x11), nullptr);
    // An unused slot holds -1. Every slot is checked, because one left over from room would lead a
    // later lookup into an item list that is gone.
    for (const auto& bucket : EnviroItemIndex)
        for (int16_t slot : bucket)
            EXPECT_EQ(slot, -1);
    EXPECT_EQ(Spool_PSX("hall", 1), 0);  // now a new environment may load
    EXPECT_NE(Spool_FindEnviroItem(0x77), nullptr);
}

TEST_F(CSpoolTest, SpecialRegionsAreRememberedByName) {
    SSpoolFiles files;
    const char* const names[] = {"expgrnd", "fire", "firedome", "firering"};
    for (uint32_t i = 0; i < 4; ++i)
        files.emplace_back(std::string(names[i]) + ".psx", Spool_ModelFile(1, 0x100 * i, 0xC0 + i));
    Mount(files);
    for (const char* pName : names)
        EXPECT_GE(Spool_PSX(pName, 0), 0);
    // The files load in the order of the names array into an empty set of regions, so the expected
    // indices are simply 0 to 3.
    EXPECT_EQ(GrenadeExplosionRegion, 0);
    EXPECT_EQ(XenBurnRegion, 1);
    EXPECT_EQ(FireDomeRegion, 2);
    EXPECT_EQ(FireRingRegion, 3);
    EXPECT_EQ(FaceWord(1, 0, 0) & 512, 512u);  // the fire's faces are marked
    EXPECT_EQ(FaceWord(0, 0, 0) & 512, 0u);
    // Unloading one special file resets its own variable, and the clear that follows resets the
    // other three, none of which is resident. Without the reset to -1, the next file to take the
    // freed region would pass for the fire.
    Spool_UnloadPSX("fire");
    EXPECT_EQ(XenBurnRegion, -1);
    Spool_ClearNonResidentRegions();
    EXPECT_EQ(GrenadeExplosionRegion, -1);
    EXPECT_EQ(FireDomeRegion, -1);
    EXPECT_EQ(FireRingRegion, -1);
}

TEST_F(CSpoolTest, AFortyFirstFileIsRefused) {
    SSpoolFiles files;
    // The bound is inclusive, which makes one file more than there are regions. They all name the
    // same texture, 0x50, so that one entry's usage count shows how many loaded files hold it.
    for (int32_t i = 0; i <= MAXPSXS; ++i)
        files.emplace_back("f" + std::to_string(i) + ".psx", Spool_ModelFile(1, 0x1000 + i, 0x50));
    Mount(files);
    for (int32_t i = 0; i < MAXPSXS; ++i)
        ASSERT_EQ(Spool_PSX(("f" + std::to_string(i)).c_str(), 0), i);
    EXPECT_EQ(Spool_FindTexture(0x50)->mUsage, MAXPSXS);
    // The literal f40 is the extra file only while MAXPSXS is 40. With a larger limit it would
    // already be loaded and this call would return its index, so the name has to change together
    // with the limit.
    EXPECT_EQ(Spool_PSX("f40", 0), -1);
    EXPECT_TRUE(Traced("Too many PSX files loaded, increase MAXPSXS in spool.h"));
    EXPECT_EQ(Spool_FindPSX("f40"), -1);
    // The usage count is the same as before the refused load, so that load took no reference on
    // the shared texture. One left behind would keep the texture alive after all its files had
    // gone.
    EXPECT_EQ(Spool_FindTexture(0x50)->mUsage, MAXPSXS);
    for (int32_t i = 0; i < MAXPSXS; ++i)
        EXPECT_EQ(std::string(PSXRegions[i].mName), "f" + std::to_string(i));
}

TEST_F(CSpoolTest, ResidentRegionsSurviveTheClearOfTheOthers) {
    Mount({{"a.psx", Spool_ModelFile(1, 1, 0xC0)}, {"b.psx", Spool_ModelFile(1, 2, 0xC1)}});
    Spool_SetResident(Spool_PSX("a", 0), true);
    Spool_PSX("b", 0);
    Spool_ClearNonResidentRegions();
    EXPECT_EQ(Spool_FindPSX("a"), 0);
    EXPECT_EQ(Spool_FindPSX("b"), -1);
    EXPECT_EQ(Spool_FindTexture(0xC1), nullptr);  // no default bound in this test
    // A direct clear works on a resident region too; the flag protects it from
    // Spool_ClearNonResidentRegions. The flag must fall with the region, or the next file to take
    // region 0 would be resident without having asked for it.
    ClearRegion(0, 1);
    EXPECT_FALSE(PSXRegions[0].mResident);
}

TEST_F(CSpoolTest, TheHardwareRendererLoadsTheCostumeModelForVantor) {
    Mount({{"vantor.psx", Spool_ModelFile(1, 1, 0xC0)}, {"vtsymb.psx", Spool_ModelFile(1, 2, 0xC1)}});
    // With costume 3 active, a request for vantor in any letter case loads the file named in slot
    // 3 of the costume table. The region then carries the name vtsymb, yet a search for vantor
    // must still find it.
    std::snprintf(CostumeModelNames[3], 32, "vtsymb");
    ActiveCostume = 3;
    EXPECT_EQ(Spool_PSX("Vantor", 0), 0);
    EXPECT_EQ(std::string(PSXRegions[0].mName), "vtsymb");
    EXPECT_EQ(Spool_FindPSX("vantor"), 0);
    // The costume number and the name table are globals that the fixture does not reset, so the
    // test puts them back itself. Otherwise later tests that load vantor would get the other file.
    ActiveCostume = 1;
    std::snprintf(CostumeModelNames[3], 32, "vantor");
}

TEST_F(CSpoolTest, TheRestoreReloadsIntoTheSameRegionAndNullsWhatIsGone) {
    Mount({{"a.psx", Spool_ModelFile(1, 1, 0xC0)},
           {"b.psx", Spool_ModelFile(3, 0x20, 0xC1)},
           {"c.psx", Spool_ModelFile(1, 3, 0xC2)}});
    Spool_PSX("a", 0);
    ASSERT_EQ(Spool_PSX("b", 0), 1);
    Spool_SetResident(Spool_PSX("c", 0), true);
    // With region 0 free, a restore that simply loaded the files again would put b there instead
    // of in region 1. That would break the indices callers hold, and the check on b below would
    // catch it.
    ClearRegion(0, 1);  // the lowest free region is now 0
    int32_t kept = -1, gone = -1;
    STextureEntry* pTexture = nullptr;
    STextureEntry* pLost = nullptr;
    // In the first b the models are 0x20, 0x21 and 0x22, which puts 0x22 at index 2. The rebuilt
    // file lists 0x22 and then 0x21, so the registered variable must become 0, while 0x20 no
    // longer exists and its variable must become -1.
    const uint32_t keptKey = 0x22, goneKey = 0x20;
    EXPECT_EQ(Spool_AddAccess(&kept, SPOOLACCESS_MODEL, &keptKey, 1), 1);
    EXPECT_EQ(Spool_AddAccess(&kept, SPOOLACCESS_MODEL, &keptKey, 1), 0);  // registered already
    EXPECT_EQ(Spool_AddAccess(&gone, SPOOLACCESS_MODEL, &goneKey, 1), 1);
    EXPECT_EQ(Spool_CreateTextureAccess(0xC1, &pTexture), 1);
    EXPECT_EQ(Spool_CreateTextureAccess(0xC2, &pLost), 2);
    // b is rebuilt without its first model and with the rest in another order; c keeps its texture.
    SPsxFile b;
    for (uint32_t checksum : {0x22u, 0x21u}) {
        b.models.push_back(Psx_WriteModel(Spool_QuadModel()));
        b.modelChecksums.push_back(checksum);
    }
    Spool_AddTexture(b, 0xC1);
    // The region keeps a bare pointer into these bytes and is cleared after the test body has
    // returned, in TearDown. Static storage keeps them alive that long.
    static const uint8_t Hooks[12] = {0, 0, 1, 0};  // a header and one hook
    PSXRegions[1].mpHookTable = Hooks + 4;
    // Swapping the archive leaves the loaded regions alone; the restore then reads whatever is
    // mounted at that time. The new c carries texture 0xC9 in place of 0xC2, which is why the
    // variable registered for 0xC2 ends up null.
    Mount({{"b.psx", Psx_WriteFile(b)}, {"c.psx", Spool_ModelFile(1, 3, 0xC9)}});
    Spool_RestoreAll();
    EXPECT_EQ(PSXRegions[1].mpHookTable, Hooks + 4);  // the object's hook table survives the reload
    EXPECT_EQ(Spool_FindPSX("b"), 1);                 // not the lowest free region
    EXPECT_EQ(Spool_FindPSX("c"), 2);
    EXPECT_TRUE(PSXRegions[2].mResident);
    EXPECT_EQ(PSXRegions[0].mName[0], 0);
    EXPECT_EQ(kept, 0);
    EXPECT_EQ(gone, -1);
    // Compared with a fresh lookup and not with the old address, since the restore may give the
    // texture another entry. The registration is what keeps the variable right.
    EXPECT_EQ(pTexture, Spool_FindTexture(0xC1));
    EXPECT_EQ(pLost, nullptr);
    EXPECT_TRUE(Traced("Unable to restore previous PSX access!"));
    // Clearing the region nulls every variable still registered in it.
    ClearRegion(1, 1);
    EXPECT_EQ(kept, -1);
    EXPECT_EQ(pTexture, nullptr);
}

TEST_F(CSpoolTest, TheDemoModelFilesLoad) {
    Mount(Demo_ModelFiles());
    for (const auto& [file, bytes] : Demo_ModelFiles()) {
        if (!file.ends_with(".psx")) continue;
        const std::string name = file.substr(0, file.size() - 4);
        EXPECT_GE(Spool_PSX(name.c_str(), name == "demoroom"), 0) << name;
    }
    // A refusal is traced with the file's name and extension in front, so a trace that contains
    // .psx here means that a model file was not accepted.
    for (const std::string& trace : mCapture->Traces())
        EXPECT_EQ(trace.find(".psx"), std::string::npos) << trace;
    const int32_t room = Spool_FindPSX("demoroom");
    EXPECT_EQ(EnviroRegion, room);
    EXPECT_EQ(PSXRegions[room].mModelCount, DEMO_ROOM_MODELS);
    EXPECT_EQ(PSXRegions[room].mItemCount, int32_t(DEMO_ROOM_MODELS));
    const STextureEntry* pWall = Spool_FindTexture(DEMO_ROOM_TEXTURE);
    ASSERT_NE(pWall, nullptr);
    EXPECT_GE(pWall->mHandle, 8);
    EXPECT_EQ(pWall->mX3, 15);
    const SPSXRegion& anim = PSXRegions[Spool_FindPSX("demoanim")];
    EXPECT_TRUE(anim.mHasAnims);
    EXPECT_EQ(anim.mAnimType, 44u);
    EXPECT_EQ(anim.mHierarchy.size(), 4u);
    EXPECT_EQ(Spool_FindTextureByName("demoroom.bmp"), pWall);
    EXPECT_GE(Spool_GetModel(DEMO_SLAB_MODEL, Spool_FindPSX("demoanim")), 0);
    EXPECT_GE(Spool_GetModel(DEMO_HEALTH_MODEL, Spool_FindPSX("items")), 0);

    // The room's zone grid is built, its walls stop the camera's checks from inside, and the floor
    // stops the others.
    EXPECT_TRUE(ZoneGrid.mInUse);
    // Every ray starts at (0, -500, 0), inside the room, and y grows downwards. Each expected
    // normal points back along its ray with a length of 4096, which stands for 1.0: the ray
    // towards -z must meet a face whose normal is +z.
    struct SRay {
        CVector mEnd;
        bool mCamera;
        CSVector mNormal;
    } rays[] = {{CVector(0, -500, -3000), true, CSVector(0, 0, 4096)},
                {CVector(0, -500, 3000), true, CSVector(0, 0, -4096)},
                {CVector(-3000, -500, 0), true, CSVector(4096, 0, 0)},
                {CVector(3000, -500, 0), true, CSVector(-4096, 0, 0)},
                {CVector(0, 500, 0), false, CSVector(0, -4096, 0)}};
    for (const SRay& ray : rays) {
        SLineCheck c = {};
        // The table holds whole units. The shift by 12 turns them into the fixed-point positions
        // the line check works with, while mBest below comes back in whole units.
        c.mStart = CVector(0, -500, 0) << 12;
        c.mEnd = ray.mEnd << 12;
        Coll_InitLine(&c);
        // This switch is a global, so it is set just before the check and put back to 0 right
        // after it. Left on, it would make later line checks look at camera faces alone.
        CollCameraFacesOnly = ray.mCamera ? 1 : 0;
        EXPECT_TRUE(Coll_CheckLine(&c, 0));
        CollCameraFacesOnly = 0;
        // The floor lies at y = 0, which is 500 units below the start, so its ray expects 500. The
        // walls are 2000 units from the centre, hence 500 + 1500 for the camera rays.
        EXPECT_EQ(c.mBest, 500 + (ray.mCamera ? 1500 : 0));
        EXPECT_EQ(c.mHitNormal, ray.mNormal);
    }
    Zone_ClearAll();
}

namespace {
struct SBadFile {
    const char* mpWhat;
    std::function<ByteVec()> mpMake;
    const char* mpTrace;
};

// Writes a good file, then damages it in place at positions taken from the layout the writer
// reports. The length stays the same unless the patch changes it, so one field is wrong and the
// rest of the file still agrees with itself.
ByteVec Patched(const SPsxFile& f, const std::function<void(ByteVec&, const SPsxLayout&)>& patch) {
    SPsxLayout layout;
    ByteVec bytes = Psx_WriteFile(f, &layout);
    patch(bytes, layout);
    return bytes;
}

// The sound file from which the bad ones are made: one item, two models, one texture and a
// hierarchy of 2 bytes for each model. It has to load, or a refusal in the table would prove
// nothing about the damage; the test loads it first for that reason.
SPsxFile GoodFile() {
    SPsxFile f;
    f.items.push_back(SPsxItem{});
    f.models = {Psx_WriteModel(Spool_QuadModel()), Psx_WriteModel(Spool_QuadModel())};
    Spool_AddTexture(f, 0xC0);
    f.chunks = {{PSX_CHUNK_HIER, ByteVec(4, 0)}};
    return f;
}
// The second model's face has no flags set. When both table entries are later pointed at model 0,
// a texture word found through model 1 can come only from the shared bytes.
SPsxFile GoodFileForSharing() {
    SPsxFile f = GoodFile();
    f.models[1] = Psx_WriteModel(Spool_QuadModel(0, 0));
    return f;
}
}  // namespace

TEST_F(CSpoolTest, MalformedFilesAreRefusedAndLeaveTheRegionFree) {
    const SBadFile rows[] = {
        {"truncated header", [] { return ByteVec(10, 0); }, "bad.psx: the file is shorter than its header"},
        {"items past the end",
         [] { return Patched(GoodFile(), [](ByteVec& b, const SPsxLayout&) { Fix_Patch32(b, 8, 1000000); }); },
         "bad.psx: its 1000000 items run past the end of the file"},
        {"model table past the end",
         [] {
             // The model count stands in the word before the table. With 4-byte entries,
             // 0x40000000 models need 2^32 bytes, which is 0 in 32-bit arithmetic, so a size
             // worked out in 32 bits would seem to fit.
             return Patched(GoodFile(),
                            [](ByteVec& b, const SPsxLayout& l) { Fix_Patch32(b, l.modelTable - 4, 0x40000000); });
         },
         "bad.psx: its table of 1073741824 models runs past the end of the file"},
        {"model offset past the end",
         [] {
             return Patched(GoodFile(), [](ByteVec& b, const SPsxLayout& l) {
                 // The offset of model 1 still points inside the file, 8 bytes before its end.
                 // Testing where a model starts is therefore not enough; what it covers has to be
                 // tested as well.
                 Fix_Patch32(b, l.modelTable + 4, uint32_t(b.size()) - 8);
             });
         },
         "bad.psx: model 1 runs past the end of the file"},
        {"256 vertices",
         [] {
             SPsxFile f = GoodFile();
             SPsxModel m = Spool_QuadModel();
             m.vertices.resize(256);
             f.models[0] = Psx_WriteModel(m);
             return Psx_WriteFile(f);
         },
         "bad.psx: model 0 has 256 vertices (at most 255)"},
        {"short face",
         [] {
             SPsxFile f = GoodFile();
             SPsxModel m = Spool_QuadModel();
             // The least length depends on the face's flags: 8 words for 0x3, 5 for 0x1 and 4 for
             // none. Five words would do for the second kind but not for this one.
             m.faces[0].lengthWords = 5;
             f.models[1] = Psx_WriteModel(m);
             return Psx_WriteFile(f);
         },
         "bad.psx: model 1 face 0 is 5 words long (at least 8)"},
        {"short face with only bit 0 set",
         [] {
             SPsxFile f = GoodFile();
             SPsxModel m = Spool_QuadModel(0, 0x1);  // its texture word at byte 16 lies past a 4-word face
             m.faces[0].lengthWords = 4;
             f.models[1] = Psx_WriteModel(m);
             return Psx_WriteFile(f);
         },
         "bad.psx: model 1 face 0 is 4 words long (at least 5)"},
        {"zero face length",
         [] {
             SPsxFile f = GoodFile();
             SPsxModel m = Spool_QuadModel(0, 0);
             // A walk that steps from face to face by this length would stay on the same face for
             // good if 0 were let through.
             m.faces[0].lengthWords = 0x40000;  // the length field wraps to 0
             f.models[1] = Psx_WriteModel(m);
             return Psx_WriteFile(f);
         },
         "bad.psx: model 1 face 0 is 0 words long (at least 4)"},
        {"face texture beyond the table",
         [] {
             SPsxFile f = GoodFile();
             f.models[1] = Psx_WriteModel(Spool_QuadModel(1));
             return Psx_WriteFile(f);
         },
         "bad.psx: model 1 face 0 names texture 1 of 1"},
        {"chunk list past the end",
         [] { return Patched(GoodFile(), [](ByteVec& b, const SPsxLayout&) { Fix_Patch32(b, 4, 0x7FFFFFF0); }); },
         "bad.psx: its chunk list starts past the end of the file"},
        {"truncated chunk",
         [] {
             return Patched(GoodFile(),
                            [](ByteVec& b, const SPsxLayout& l) { Fix_Patch32(b, l.chunkList + 4, 0x1000000); });
         },
         "bad.psx: chunk 0 (type 0x52454948) runs past the end of the file"},
        {"no end marker",
         [] {
             SPsxLayout l;
             ByteVec b = Psx_WriteFile(GoodFile(), &l);
             // Cuts off the 4-byte end marker and everything after it, so the data stops right
             // behind the last chunk.
             b.resize(l.tail - 4);
             return b;
         },
         "bad.psx: its chunk list has no end marker"},
        {"texture list too long",
         [] {
             return Patched(GoodFile(),
                            [](ByteVec& b, const SPsxLayout& l) { Fix_Patch32(b, l.textureList - 4, 0x10000000); });
         },
         "bad.psx: its texture list of 268435456 entries runs past the end of the file"},
        {"record offset past the end",
         [] {
             return Patched(GoodFile(), [](ByteVec& b, const SPsxLayout& l) {
                 // The word before record 0 is its offset. From 0xFFFFFF00, adding just 256 bytes
                 // wraps round to 0 in 32 bits, so an end worked out that way could pass for a
                 // place inside the file.
                 Fix_Patch32(b, l.recordOffsets[0] - 4, 0xFFFFFF00);
             });
         },
         "bad.psx: texture record 0 runs past the end of the file"},
        {"record pixels cut short",
         [] {
             ByteVec b = Psx_WriteFile(GoodFile());
             // The record's pixels are the last thing in the file. A 16 x 16 texture at 4 bits
             // needs 8 x 16 = 128 bytes, and this leaves 127.
             b.resize(b.size() - 1);
             return b;
         },
         "bad.psx: texture record 0: its pixels run past the end of the file"},
        {"record kind",
         [] {
             // Within a record the kind is at byte 4 and the texture index at byte 12, after the
             // flags and the palette id. The next row patches that index.
             return Patched(GoodFile(),
                            [](ByteVec& b, const SPsxLayout& l) { Fix_Patch32(b, l.recordOffsets[0] + 4, 5); });
         },
         "bad.psx: texture record 0 has colour kind 5 (Bad value for NumColours in PSX file)"},
        {"record index beyond the table",
         [] {
             return Patched(GoodFile(),
                            [](ByteVec& b, const SPsxLayout& l) { Fix_Patch32(b, l.recordOffsets[0] + 12, 3); });
         },
         "bad.psx: texture record 0 names texture 3 of 1"},
        {"unterminated pvr name",
         [] {
             SPsxFile f = GoodFile();
             f.records[0].flags = 0x80000000u;
             // The flag makes the record's data start with a name. Three letters without a closing
             // zero run straight into the end of the file, so a search for the terminator has to
             // be bounded.
             f.records[0].data = {'s', 'k', 'y'};
             return Psx_WriteFile(f);
         },
         "bad.psx: texture record 0 has a .pvr name without its end"},
        {"pvr data cut short",
         [] {
             SPsxFile f = GoodFile();
             f.records[0].kind = 0x10000;
             // 16 x 16 pixels of 2 bytes take 512 bytes after the 8-byte header, and only 100 are
             // given.
             f.records[0].data = ByteVec(8 + 100, 0);
             f.records[0].data[1] = 1;  // twiddled 16 x 16: 512 bytes
             return Psx_WriteFile(f);
         },
         "bad.psx: texture record 0: its pixels run past the end of the file"},
        {"short hierarchy",
         [] {
             SPsxFile f = GoodFile();
             f.chunks = {{PSX_CHUNK_HIER, ByteVec(2, 0)}};
             return Psx_WriteFile(f);
         },
         "bad.psx: its hierarchy of 2 bytes is short of 2 models"},
        {"too many texture animations",
         [] {
             SPsxFile f = GoodFile();
             ByteVec chunk;
             // The chunk holds nothing but the count. The limit must be tested before any
             // animation is read, or the message would be about a chunk that runs out.
             Fix_PutU32(chunk, 200);
             f.chunks = {{69, chunk}};
             return Psx_WriteFile(f);
         },
         "bad.psx: its texture-animation chunk holds 200 animations (at most 199)"},
        {"texture animation frames past the chunk",
         [] {
             SPsxFile f = GoodFile();
             ByteVec chunk = Psx_WriteTexAnimChunk({{"Glow", {{}, {}}}});
             // The texture data follows the chunks, so a read past this chunk would still be
             // inside the file. The check has to use the chunk's own end.
             chunk.resize(chunk.size() - 4);
             f.chunks = {{69, chunk}};
             return Psx_WriteFile(f);
         },
         "bad.psx: texture animation 0 runs past the end of its chunk"},
        {"texture animation frame beyond the table",
         [] {
             SPsxFile f = GoodFile();
             // Frame 0 names a texture that exists, so the message must point at frame 1. This
             // shows that the frames are checked one by one.
             f.chunks = {{69, Psx_WriteTexAnimChunk({{"Glow", {{.texture = 0}, {.texture = 9}}}})}};
             return Psx_WriteFile(f);
         },
         "bad.psx: texture animation 0 frame 1 names texture 9 of 1"},
    };
    SSpoolFiles files = {{"good.psx", Psx_WriteFile(GoodFile())}};
    Mount(files);
    ASSERT_EQ(Spool_PSX("good", 0), 0);
    const STextureEntry* pGood = Spool_FindTexture(0xC0);
    for (const SBadFile& row : rows) {
        SCOPED_TRACE(row.mpWhat);
        // The good file stays loaded in region 0 while the archive is changed for each row. The
        // bad file names the same texture, 0xC0, so a usage count still at 1 after the refusal
        // shows that no reference was kept.
        Mount({{"good.psx", Psx_WriteFile(GoodFile())}, {"bad.psx", row.mpMake()}});
        mCapture->Clear();
        EXPECT_EQ(Spool_PSX("bad", 0), -1);
        const std::vector<std::string> traces = mCapture->Traces();
        // One trace and no more: loading stops at the first finding. It is an ASSERT because the
        // next line reads the first element.
        ASSERT_EQ(traces.size(), 1u);
        EXPECT_EQ(traces[0], row.mpTrace);
        EXPECT_EQ(PSXRegions[1].mName[0], 0);
        EXPECT_EQ(PSXRegions[1].mpImage, nullptr);
        EXPECT_EQ(Spool_FindTexture(0xC0), pGood);
        EXPECT_EQ(pGood->mUsage, 1);
    }
    mCapture->Clear();
    EXPECT_EQ(Spool_PSX("missing", 0), -1);
    EXPECT_TRUE(Traced("missing.psx: the file cannot be opened"));
    EXPECT_EQ(PSXRegions[1].mName[0], 0);
}

// The format has no alignment and no rule on a chunk's length beyond its bytes: a vertex-colour chunk
// keeps its whole 4-byte entries, and palettes after an odd-length chunk are read where they lie.
TEST_F(CSpoolTest, OddChunkLengthsAndUnalignedPalettesLoad) {
    struct SRow {
        const char* mWhat;
        std::vector<SPsxChunk> mChunks;
        uint32_t mTailParity;
        size_t mColourBytes;
    };
    // Six bytes of vertex colours hold one whole 4-byte entry, so 50 and 60 are dropped and 4
    // bytes remain. In the second row the 3-byte chunk moves everything behind it to an odd
    // position.
    const SRow rows[] = {
        {"vertex colours of 6 bytes",
         {{PSX_CHUNK_HIER, ByteVec(4, 0)}, {PSX_CHUNK_RGBS, {10, 20, 30, 40, 50, 60}}},
         0,
         4},
        {"palettes after a 3-byte chunk",
         {{PSX_CHUNK_HIER, ByteVec(4, 0)}, {PSX_CHUNK_CHNK, {1, 2, 3}}, {PSX_CHUNK_RGBS, {10, 20, 30, 40}}},
         1,
         4},
    };
    Model_BuildColourTable(1.0f);  // as the display start-up leaves it
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.mWhat);
        SPsxFile f = GoodFile();
        f.palettes16[0].colours.assign(16, 0x801F);
        // Entry 1 differs from its neighbours, so a palette read one byte too late would give
        // 0x1F83 here instead of 0x83E0.
        f.palettes16[0].colours[1] = 0x83E0;
        f.palettes256.push_back({9, std::vector<uint16_t>(256, 0x8421)});
        f.textures.push_back(0xC1);
        f.records.push_back({0, 256, 9, 1, 2, 2, ByteVec(4, 0)});
        f.chunks = row.mChunks;
        SPsxLayout layout;
        const ByteVec bytes = Psx_WriteFile(f, &layout);
        // Guards the test itself: if the writer padded its chunks, the second row would pass
        // without ever reading a palette from an odd position.
        ASSERT_EQ(layout.tail % 2, row.mTailParity);
        Mount({{"odd.psx", bytes}});
        ASSERT_EQ(Spool_PSX("odd", 0), 0);
        for (const std::string& trace : mCapture->Traces())
            EXPECT_EQ(trace.find("odd.psx"), std::string::npos) << trace;
        const SPSXRegion& r = PSXRegions[0];
        ASSERT_EQ(r.mVertexColours.size(), row.mColourBytes);
        EXPECT_EQ(r.mVertexColours[0], 10);
        EXPECT_EQ(r.mVertexColours[3], 40);
        const uint16_t* p16 = Spool_FindPalette(7, 0);
        const uint16_t* p256 = Spool_FindPalette(9, 0);
        ASSERT_NE(p16, nullptr);
        ASSERT_NE(p256, nullptr);
        // A uint16_t may not be read through an odd address, so the palettes handed out must be
        // aligned even when their bytes in the file are not.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p16) % alignof(uint16_t), 0u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p256) % alignof(uint16_t), 0u);
        EXPECT_EQ(p16[1] & 0x7FFF, 0x03E0);
        EXPECT_EQ(p256[255] & 0x7FFF, 0x0421);
        EXPECT_GE(Spool_FindTexture(0xC0)->mHandle, PCTEX_FIRST_FREE);
        EXPECT_GE(Spool_FindTexture(0xC1)->mHandle, PCTEX_FIRST_FREE);
        // Frees region 0, because the next row expects its file to load there again.
        Spool_UnloadPSX("odd");
    }
}

TEST_F(CSpoolTest, ModelsSharingTheirBytesArePatchedOnce) {
    // Both table entries name the same model: its face word is set from the check's findings, not
    // walked twice through bytes the first walk already rewrote.
    SPsxLayout layout;
    ByteVec bytes = Psx_WriteFile(GoodFileForSharing(), &layout);
    // Entry 1 of the model table now holds the offset of model 0. The bytes of the second model
    // stay in the file, but nothing points to them.
    Fix_Patch32(bytes, layout.modelTable + 4, layout.modelOffsets[0]);
    Mount({{"twin.psx", bytes}});
    ASSERT_EQ(Spool_PSX("twin", 0), 0);
    EXPECT_EQ(Spool_EntryFromWord(FaceWord(0, 1, 16)), Spool_FindTexture(0xC0));
    EXPECT_EQ(Spool_GetModelData(0, 0), Spool_GetModelData(0, 1));
}

// The region build counts the parts (models without a lower-detail next model) and marks a region
// simple unless a model is lit, has integer vertices, or is large with the stitch sources so far.
TEST_F(CSpoolTest, TheRegionBuildCountsPartsAndMarksSimpleRegions) {
    auto file = [](uint16_t modelFlags, size_t vertices) {
        SPsxFile f;
        for (uint32_t i = 0; i < 2; ++i) {
            SPsxModel m = Spool_QuadModel();
            m.flags = uint16_t(0x08 | modelFlags);  // the new bounds
            m.word26 = -1;                          // no lower-detail model
            // Pads the quad with vertices at the origin and a normal for each, to keep the two
            // counts equal. A request for 91 adds 87 to the first four; a request for 4 adds none.
            while (m.vertices.size() < vertices) {
                m.vertices.push_back({0, 0, 0, 0});
                m.normals.push_back({0, -4096, 0, 0});
            }
            f.models.push_back(Psx_WriteModel(m));
        }
        Spool_AddTexture(f, 0xC0);
        return Psx_WriteFile(f);
    };
    Mount({{"plain.psx", file(0, 4)}, {"lit.psx", file(0x04, 4)}, {"big.psx", file(0, 91)}});
    const int32_t plain = Spool_PSX("plain", 0), lit = Spool_PSX("lit", 0), big = Spool_PSX("big", 0);
    ASSERT_GE(plain, 0);
    ASSERT_GE(lit, 0);
    ASSERT_GE(big, 0);
    EXPECT_EQ(PSXRegions[plain].mPartCount, 2);
    EXPECT_EQ(PSXRegions[plain].mSimple, 1);
    EXPECT_EQ(PSXRegions[lit].mSimple, 0);
    EXPECT_EQ(PSXRegions[big].mSimple, 0);
}

namespace {
std::vector<std::string> ZoneCalls;
// Notes an empty span in the text, so the exact match with "build 0" below also proves that zone
// data was handed over.
void RecordZoneBuild(int32_t zone, std::span<uint8_t> data) {
    ZoneCalls.push_back("build " + std::to_string(zone) + (data.empty() ? " empty" : ""));
}
void RecordZoneClear(int32_t zone) { ZoneCalls.push_back("clear " + std::to_string(zone)); }
}  // namespace

// The environment's zone chunk goes to the zone calls as the file loads, and its clear as the file goes;
// a file that is not the environment hands on nothing, and with no calls connected nothing is built.
TEST_F(CSpoolTest, TheEnvironmentsZoneChunkGoesToTheZoneCalls) {
    const SSpoolZoneCalls saved = SpoolZoneCalls;
    SpoolZoneCalls = {RecordZoneBuild, RecordZoneClear};
    ZoneCalls.clear();
    Mount(Demo_ModelFiles());
    // Loaded without being the environment, and before the room. The single build entry below
    // therefore also shows that this file reported nothing, and its unload later must add no
    // clear.
    ASSERT_GE(Spool_PSX("demoanim", 0), 0);
    const int32_t room = Spool_PSX("demoroom", 1);
    ASSERT_GE(room, 0);
    EXPECT_EQ(ZoneCalls, (std::vector<std::string>{"build 0"}));
    EXPECT_FALSE(ZoneGrid.mInUse);  // the recorder built nothing
    Spool_UnloadPSX("demoanim");
    ClearRegion(room, 1);
    EXPECT_EQ(ZoneCalls, (std::vector<std::string>{"build 0", "clear 0"}));
    // With both calls null, loading and clearing the room must still work. The log keeps its two
    // entries from before, and the grid stays unused.
    SpoolZoneCalls = {};
    ASSERT_GE(Spool_PSX("demoroom", 1), 0);
    EXPECT_FALSE(ZoneGrid.mInUse);
    EXPECT_EQ(ZoneCalls.size(), 2u);
    ClearRegion(Spool_FindPSX("demoroom"), 1);
    // The real calls have to be back before the last part, which expects the grid to be built and
    // then released. Later tests depend on them too.
    SpoolZoneCalls = saved;
    // Connected as the start-up connects them, the grid is built from the same file.
    ASSERT_GE(Spool_PSX("demoroom", 1), 0);
    EXPECT_TRUE(ZoneGrid.mInUse);
    ClearRegion(Spool_FindPSX("demoroom"), 1);
    EXPECT_FALSE(ZoneGrid.mInUse);
}

namespace {
std::vector<int32_t> SelectedCostumes;
int32_t StoredSuitTextures = 0;
// Records the request and leaves ActiveCostume alone, so the test can tell what the restore itself
// does to it from what the hero's code would do.
void RecordSelect(int32_t, int32_t costume) { SelectedCostumes.push_back(costume); }
void RecordSuitTexture(STextureEntry*, int32_t, int32_t) { ++StoredSuitTextures; }
}  // namespace

// The software restore reloads the costume's model under "vantor" and asks the hero's calls to select
// the costume again; the suit file's textures are reported to them as they load. With no calls
// installed the costume stays the standard one and nothing is reported.
TEST_F(CSpoolTest, TheRestoreReselectsTheCostumeThroughTheHerosCalls) {
    const SHeroCalls calls = HeroCalls;
    const uint8_t soft = SoftRenderMode;
    char name[32];
    std::memcpy(name, CostumeModelNames[3], sizeof name);
    SoftRenderMode = 1;
    Mount({{"vantor.psx", Spool_ModelFile(1, 1, 0xC0)}, {"vtsymb.psx", Spool_ModelFile(1, 2, 0xC1)}});
    std::snprintf(CostumeModelNames[3], 32, "vtsymb");
    for (const bool installed : {true, false}) {
        HeroCalls.mpSelectCostume = installed ? RecordSelect : nullptr;
        HeroCalls.mpStoreTextureEntry = installed ? RecordSuitTexture : nullptr;
        SelectedCostumes.clear();
        StoredSuitTextures = 0;
        // Set again in each round, since the restore leaves the costume at 1. The recorder must
        // still receive 3, so the number has to be kept before it is reset.
        ActiveCostume = 3;
        ASSERT_EQ(Spool_PSX("vtsymb", 0), 0);
        Spool_RestoreAll();
        EXPECT_EQ(std::string(PSXRegions[0].mName), "vantor") << installed;
        EXPECT_EQ(ActiveCostume, 1) << installed;  // the recorder selects nothing
        EXPECT_EQ(SelectedCostumes, installed ? std::vector<int32_t>{3} : std::vector<int32_t>{}) << installed;
        // The counter starts before vtsymb is loaded, so it covers that load and the restore. Both
        // files have one texture, and a total of 1 means that just one of the two loads was
        // reported.
        EXPECT_EQ(StoredSuitTextures, installed ? 1 : 0) << installed;
        ClearRegion(0, 1);
    }
    HeroCalls = calls;
    SoftRenderMode = soft;
    ActiveCostume = 1;
    std::memcpy(CostumeModelNames[3], name, sizeof name);
}
