// The item draws seen through a spy on the emitters: face masks, tint, lighting, level of detail, the
// superitem parts (mirror, fog fade, depth bias) and the backgrounds; and the emitters' polygons.
#include <cstring>

#include "bosses/bosses.h"
#include "core/config/cfg.h"
#include "core/save/savegame.h"
#include "core/util/reader.h"
#include "frontend/front.h"
#include "hero/player.h"
#include "tests/render/dcrender_fixture.h"

namespace {
struct SEmitted {
    const uint8_t* mpModel;
    bool mRaw;
    SFloatMatrix mMatrix;
    uint32_t mMask;
    bool mLit, mTinted, mFaded, mMirrored;
    int32_t mFade;
    uint8_t mTint[3];
    float mAmbient[3], mLight0[3];
    float mBias;
};
std::vector<SEmitted> Emitted;

// A corner colour as the back end hands it on: halved plus 0x0f, through the gamma ramp.
uint32_t OnScreen(uint32_t argb) {
    const uint32_t h = PCRender_HalveColour(argb);
    return (h & 0xFF000000u) | uint32_t(GammaRamp[h >> 16 & 0xFF]) << 16 | uint32_t(GammaRamp[h >> 8 & 0xFF]) << 8 |
           GammaRamp[h & 0xFF];
}
void Spy(uint8_t* pModel, uint32_t, const DCModel*, const SFloatMatrix& matrix, bool raw) {
    SEmitted e{pModel,
               raw,
               matrix,
               FaceModeMask,
               DCRenderLit != 0,
               DCRenderTinted != 0,
               DCRenderFaded != 0,
               DCRenderMirrored != 0,
               DCRenderFade,
               {ItemTint[0], ItemTint[1], ItemTint[2]},
               {AmbientColour[0], AmbientColour[1], AmbientColour[2]},
               {LightColours[0][0], LightColours[0][1], LightColours[0][2]},
               SuperDepthBias};
    Emitted.push_back(e);
}

class CDCRenderItemsTest : public CDCRenderTest {
protected:
    void SetUp() override {
        CDCRenderTest::SetUp();
        Emitted.clear();
        DCRenderEmit = Spy;
        GameState = DefaultGameState;
        // Model 0 with a lower detail, model 1, beyond 100 units (H 276: lod x 276 / 191).
        SPsxModel near = Quad(10), far = Quad(10);
        near.word24 = 100;
        near.word26 = 1;
        far.word24 = 200;
        MakeRegion({Psx_WriteModel(near), Psx_WriteModel(far)});
        SetupFrame();
    }
    CBody Item(int32_t z, uint16_t flags = 0) {
        CBody b;
        b.mPos = CVector(0, 0, z << 12);
        b.mFlags = flags;
        b.mRegion = REGION;
        return b;
    }
};
}  // namespace

TEST_F(CDCRenderItemsTest, FaceMasksTintAndLighting) {
    struct SRow {
        uint16_t mFlags;
        uint32_t mDrawMode;
        const char* mpLevel;
        uint32_t mMask;
        bool mLit, mTinted;
        uint8_t mTintRed;  // of the colour 0x000080ff
    } rows[] = {
        {0, 0, "l1a1_t", 0xFFFF0000u, false, false, 0},
        {0x0080, 0, "l1a1_t", 0xFFF70004u, true, false, 0},
        {0x0080 | 0x0400, 0, "l1a1_t", 0xFFFF000Cu, true, false, 0},
        {0x0400, 0, "l1a1_t", 0xFFFB0008u, false, true, 255},
        {0x0800, 0x1FF, "l1a1_t", 0xFFFF01C0u, false, false, 0},
    };
    for (const SRow& row : rows) {
        Emitted.clear();
        CBody item = Item(100, row.mFlags);
        item.mDrawMode = row.mDrawMode;
        item.mColour = 0x000080FF;
        DCRender_DrawItemList(&item);
        ASSERT_EQ(Emitted.size(), 1u) << std::hex << row.mFlags;
        EXPECT_EQ(Emitted[0].mMask, row.mMask) << std::hex << row.mFlags;
        EXPECT_EQ(Emitted[0].mLit, row.mLit) << std::hex << row.mFlags;
        EXPECT_EQ(Emitted[0].mTinted, row.mTinted) << std::hex << row.mFlags;
        if (row.mTinted) {
            EXPECT_EQ(Emitted[0].mTint[0], row.mTintRed);
            EXPECT_EQ(Emitted[0].mTint[1], uint8_t(std::pow(128.0f / 255.0f, 0.7f) * 255.0f));
        }
        if (row.mLit) {
            // The default lighting: ambient 512 and light 0 of colour (2800, 1900, 1500).
            EXPECT_FLOAT_EQ(Emitted[0].mAmbient[0], 0.125f);
            EXPECT_FLOAT_EQ(Emitted[0].mLight0[0], 2800.0f / 4096.0f);
            EXPECT_FLOAT_EQ(Emitted[0].mLight0[2], 1500.0f / 4096.0f);
        }
    }
    // Levels named with 'f' second and '1' fourth take the exponent 0.4.
    std::snprintf(GameState.LevelName, sizeof GameState.LevelName, "lf01_t");
    Emitted.clear();
    CBody item = Item(100, 0x0400);
    item.mColour = 0x00000080;
    DCRender_DrawItemList(&item);
    ASSERT_EQ(Emitted.size(), 1u);
    EXPECT_EQ(Emitted[0].mTint[0], uint8_t(std::pow(128.0f / 255.0f, 0.4f) * 255.0f));
}

TEST_F(CDCRenderItemsTest, LevelOfDetailInHardwareOnly) {
    struct SRow {
        uint8_t mSoft;
        int32_t z;
        int32_t mModel;  // -1: not drawn
    } rows[] = {{0, 100, 0}, {0, 200, 1}, {0, 400, -1}, {1, 400, 0}};
    for (const SRow& row : rows) {
        SoftRenderMode = row.mSoft;
        Emitted.clear();
        CBody item = Item(row.z);
        DCRender_DrawItemList(&item);
        if (row.mModel < 0) {
            EXPECT_TRUE(Emitted.empty()) << row.z;
            continue;
        }
        ASSERT_EQ(Emitted.size(), 1u) << row.z;
        EXPECT_EQ(Emitted[0].mpModel, Model(uint32_t(row.mModel))) << row.z;
        EXPECT_FLOAT_EQ(Emitted[0].mMatrix.m[3][2], float(row.z));
    }
    SoftRenderMode = 0;
}

TEST_F(CDCRenderItemsTest, SuperitemPartsMirrorFadeAndDepthBias) {
    SShortMatrix transforms[2] = {};
    for (SShortMatrix& t : transforms)
        for (int i = 0; i < 3; ++i)
            t.m[i][i] = 4096;
    transforms[1].t = CSVector(160, 0, 0);  // 10 units along x, in sixteenths
    CSuper* pSuper = new CSuper;
    pSuper->mFlags |= CBody::BODYFLAG_POSED;
    pSuper->mpTransforms = transforms;
    pSuper->mRegion = REGION;
    pSuper->mPos = CVector(0, 0, 200 << 12);
    pSuper->mSuperFlags = CSuper::SUPERFLAG_MIRROR;
    DCRender_SetItemMatrix(pSuper);
    SoftRenderMode = 1;  // every part at its first detail
    DCRender_DrawItemList(pSuper);
    ASSERT_EQ(Emitted.size(), 2u);
    EXPECT_TRUE(Emitted[1].mMirrored);
    EXPECT_FLOAT_EQ(Emitted[1].mMatrix.m[3][0], -10.0f);  // the part's offset mirrored
    EXPECT_FLOAT_EQ(Emitted[1].mMatrix.m[0][0], -1.0f / 16.0f);
    EXPECT_FLOAT_EQ(Emitted[1].mMatrix.m[3][2], 200.0f);
    EXPECT_EQ(pSuper->mMatrix.m[0][0], 4096);  // the mirror is undone
    EXPECT_EQ(DCRenderMirrored, 0);
    // Hardware with the illusionist away: the depth bias 1 + 55 / z.
    SoftRenderMode = 0;
    pSuper->mSuperFlags = 0;
    SPsxModel far = Quad(10);
    Emitted.clear();
    FogColour = 0xFFFFFF;
    Wibble_SetFog(0, 100, 256);  // fades from 100 / 1.1 to 356 / 1.1
    SetupFrame();
    DCRender_DrawItemList(pSuper);
    ASSERT_FALSE(Emitted.empty());
    EXPECT_FLOAT_EQ(Emitted[0].mBias, 1.0f + 55.0f / 200.0f);
    EXPECT_TRUE(Emitted[0].mFaded);
    EXPECT_EQ(Emitted[0].mFade, int32_t((356.0f - 220.0f) * 255.0f / 256.0f));
    Emitted.clear();
    pSuper->mPos = CVector(0, 0, 330 << 12);  // 363 beyond the fog end
    DCRender_DrawItemList(pSuper);
    EXPECT_TRUE(Emitted.empty());
    pSuper->mpTransforms = nullptr;
    delete pSuper;
}

TEST_F(CDCRenderItemsTest, BackgroundsAreCentredOnTheViewerInTheOrderAdded) {
    ViewPoint.mOrientation.t = CVector(5, 6, 7);
    ViewPoint.mPosition = CVector(5, 6, 7);
    SetupFrame();
    CItem* pList = nullptr;
    CItem* a = new CItem;
    CItem* b = new CItem;
    CItem* off = new CItem;
    for (CItem* p : {a, b, off}) {
        p->mRegion = REGION;
        p->AddToList(&pList);
    }
    b->mModel = 1;
    off->mFlags |= CBody::BODYFLAG_HIDDEN;
    DCRender_DrawBackgrounds(pList);
    ASSERT_EQ(Emitted.size(), 2u);
    EXPECT_EQ(Emitted[0].mpModel, Model(0));  // the first added first
    EXPECT_EQ(Emitted[1].mpModel, Model(1));
    EXPECT_FLOAT_EQ(Emitted[0].mMatrix.m[0][0], 3.0f);
    EXPECT_FLOAT_EQ(Emitted[0].mMatrix.m[3][0], 5.0f);
    EXPECT_FLOAT_EQ(Emitted[0].mMatrix.m[3][2], 7.0f);
    for (CItem* p : {a, b, off})
        delete p;
}

// ---- The emitters ----------------------------------------------------------------------------------

TEST_F(CDCRenderTest, ConvertedQuadBecomesTwoTriangles) {
    MakeRegion({Psx_WriteModel(Quad(10))});
    SetupFrame();
    SFloatMatrix m = IdentityFloatMatrix;
    m.m[3][2] = 100.0f;
    DCRender_DrawConvertedModel(Model(0), Converted(0), m, 0);
    ASSERT_EQ(Submitted().size(), 2u);
    const float s = 320.0f * 4096.0f / 2365.0f;
    const SDXPoly& first = Submitted()[0].mPoly;
    ASSERT_EQ(first.mVertexCount, 3u);
    EXPECT_NEAR(first.mVertices[0].x, 320.0f - 10.0f * s / 100.0f, 1e-3f);
    EXPECT_NEAR(first.mVertices[0].y, 240.0f - 10.0f * s / 100.0f, 1e-3f);
    EXPECT_NEAR(first.mVertices[1].x, 320.0f + 10.0f * s / 100.0f, 1e-3f);
    EXPECT_NEAR(first.mVertices[2].y, 240.0f + 10.0f * s / 100.0f, 1e-3f);
    // The flat colour 0x00332211 as ARGB.
    EXPECT_EQ(first.mVertices[0].mColour, OnScreen(0xFF112233u));
    // Mirrored models turn their winding round.
    Submitted().clear();
    DCRenderMirrored = 1;
    DCRender_DrawConvertedModel(Model(0), Converted(0), m, 0);
    DCRenderMirrored = 0;
    ASSERT_EQ(Submitted().size(), 2u);
    EXPECT_NEAR(Submitted()[0].mPoly.mVertices[1].y, 240.0f + 10.0f * s / 100.0f, 1e-3f);
}

// The scratch buffer's last user may leave bytes that are not numbers: an untextured face's corners
// still carry texture coordinates of 0, which the devices take.
TEST_F(CDCRenderTest, AnUntexturedFaceHasZeroTextureCoordinatesWhateverTheScratchBufferHeld) {
    MakeRegion({Psx_WriteModel(Quad(10))});
    SetupFrame();
    std::memset(ScratchBuffer, 0xFF, sizeof ScratchBuffer);  // NaN as floats
    SFloatMatrix m = IdentityFloatMatrix;
    m.m[3][2] = 100.0f;
    DCRender_DrawConvertedModel(Model(0), Converted(0), m, 0);
    ASSERT_EQ(Submitted().size(), 2u);
    for (const auto& sub : Submitted())
        for (uint32_t k = 0; k < sub.mPoly.mVertexCount; ++k) {
            EXPECT_EQ(sub.mPoly.mVertices[k].u, 0.0f);
            EXPECT_EQ(sub.mPoly.mVertices[k].v, 0.0f);
        }
}

TEST_F(CDCRenderTest, LitTriangleTakesAmbientAndLights) {
    SPsxModel t = Quad(10, 0x80 | 0x10);
    t.normals.assign(5, SPsxVertex{0, 0, -4096, 0});  // vertices + faces: lighting is allowed
    MakeRegion({Psx_WriteModel(t)});
    SetupFrame();
    DCRenderLit = 1;
    for (auto& row : LightDirections)
        row[0] = row[1] = row[2] = 0.0f;
    LightDirections[0][2] = -1.0f;  // facing the normal
    for (int c = 0; c < 3; ++c) {
        AmbientColour[c] = 0.25f;
        LightColours[0][c] = 0.5f;
        LightColours[1][c] = LightColours[2][c] = 1.0f;
    }
    SFloatMatrix m = IdentityFloatMatrix;
    m.m[3][2] = 100.0f;
    DCRender_DrawConvertedModel(Model(0), Converted(0), m, 0);
    ASSERT_GE(Submitted().size(), 1u);
    const uint32_t lit = uint32_t(0.75f * 255.0f);  // 191, each channel
    const uint32_t argb = 0xFF000000u | lit << 16 | lit << 8 | lit;
    EXPECT_EQ(Submitted()[0].mPoly.mVertices[0].mColour, OnScreen(argb));
    // Fewer normals than vertices and faces: drawn unlit.
    Submitted().clear();
    MakeRegion({Psx_WriteModel(Quad(10))});
    DCRenderLit = 1;
    DCRender_DrawConvertedModel(Model(0), Converted(0), m, 0);
    EXPECT_EQ(DCRenderLit, 0);
    ASSERT_EQ(Submitted().size(), 2u);
    EXPECT_EQ(Submitted()[0].mPoly.mVertices[0].mColour, OnScreen(0xFF112233u));
}

TEST_F(CDCRenderTest, StitchedPartTakesTheEarlierPartsScreenPosition) {
    SPsxModel a = Quad(10), b = Quad(10);
    a.vertices[3].flags = VERTFLAG_STITCH_SOURCE;
    a.normals[3].flags = VERTFLAG_STITCH_SOURCE;
    b.vertices[0] = {0, 0, 0, VERTFLAG_STITCHED};  // stitch index 0 (x / 8)
    b.normals[0].flags = VERTFLAG_STITCHED;
    MakeRegion({Psx_WriteModel(a), Psx_WriteModel(b)});
    SetupFrame();
    DCRender_ResetStitches();
    SFloatMatrix m = IdentityFloatMatrix;
    m.m[3][2] = 100.0f;
    DCRender_DrawConvertedModel(Model(0), Converted(0), m, 0);
    const SDXVertex corner = Submitted()[1].mPoly.mVertices[2];  // vertex 3 of part a
    Submitted().clear();
    m.m[3][0] = 50.0f;  // the second part elsewhere
    DCRender_DrawConvertedModel(Model(1), Converted(1), m, 0);
    ASSERT_EQ(Submitted().size(), 2u);
    EXPECT_FLOAT_EQ(Submitted()[0].mPoly.mVertices[0].x, corner.x);
    EXPECT_FLOAT_EQ(Submitted()[0].mPoly.mVertices[0].y, corner.y);
}

TEST_F(CDCRenderTest, EdgeVertexIsSetBesideItsEdge) {
    // Vertices 0 and 1 are projected; vertex 2 is an edge vertex of 0 and 1 (width 1), vertex 3 too.
    SPsxModel e = Quad(10);
    e.vertices[2] = {int16_t(0 << 3), int16_t(1 << 3), 1, VERTFLAG_INTEGER};
    e.vertices[3] = {int16_t(0 << 3), int16_t(1 << 3), 2, VERTFLAG_INTEGER};
    MakeRegion({Psx_WriteModel(e)});
    SetupFrame();
    SFloatMatrix m = IdentityFloatMatrix;
    m.m[3][2] = 100.0f;
    CTraceCapture capture;
    DCRender_DrawConvertedModel(Model(0), Converted(0), m, 0);
    ASSERT_EQ(Submitted().size(), 2u);
    const SDXVertex& a = Submitted()[0].mPoly.mVertices[0];
    const SDXVertex& edge = Submitted()[0].mPoly.mVertices[2];
    // The edge runs along screen x: the edge vertex sits below A by depth x 133.33 x width.
    EXPECT_NEAR(edge.x, a.x, 1e-3f);
    EXPECT_NEAR(edge.y, a.y + (1.0f / 100.0f) * 133.33333f, 1e-3f);
    EXPECT_FALSE(capture.Saw("AF Verts followed by non AF verts"));
}

TEST_F(CDCRenderTest, SemiTransparencyIndexAndSlotLimit) {
    struct SRow {
        uint32_t mFaceFlags;
        int32_t mIndex;
        uint32_t mAlpha;
    } rows[] = {{0x80, 0, 0xFF}, {0xC0, 2, 0x80}, {0x40, 1, 0xFF}};
    for (const SRow& row : rows) {
        MakeRegion({Psx_WriteModel(Quad(10, row.mFaceFlags))});
        SetupFrame();
        Submitted().clear();
        SFloatMatrix m = IdentityFloatMatrix;
        m.m[3][2] = 100.0f;
        DCRender_DrawConvertedModel(Model(0), Converted(0), m, 0);
        ASSERT_EQ(Submitted().size(), 2u) << row.mFaceFlags;
        EXPECT_EQ(PCCurrentTransIndex, row.mIndex) << row.mFaceFlags;
        EXPECT_EQ(Submitted()[0].mPoly.mVertices[0].mColour >> 24, row.mAlpha) << row.mFaceFlags;
    }
    // A converted model that needs more than the 4096 emitter slots is refused, not overrun.
    Converted(0)->mOutputVertexCount = 5000;
    Submitted().clear();
    CTraceCapture capture;
    SFloatMatrix m = IdentityFloatMatrix;
    DCRender_DrawConvertedModel(Model(0), Converted(0), m, 0);
    EXPECT_TRUE(Submitted().empty());
    EXPECT_TRUE(capture.Saw("5000 output vertices"));
}

TEST_F(CDCRenderTest, RawModelQuadWithTextureRange) {
    SPsxModel q = Quad(10, 0x80 | 0x03);
    q.faces[0].uv = {2, 2, 6, 2, 2, 6, 6, 6};
    MakeRegion({Psx_WriteModel(q)});
    STextureEntry& entry = TextureEntries[MAXTEXTUREENTRIES - 1];
    entry = STextureEntry{};
    entry.mHandle = 9;
    entry.mX0 = entry.mY0 = 2;
    entry.mX3 = entry.mY3 = 10;
    Put_U32(Model(0) + PSXMODEL_HEADER_SIZE + 64 + 16, Spool_EntryWord(&entry));
    MakeTexture(9, 16, 16);
    SetupFrame();
    SFloatMatrix m = IdentityFloatMatrix;
    m.m[3][2] = 100.0f;
    const uint32_t size = PSXRegions[REGION].mModelSizes[0];
    // A size that ends inside the face draws nothing of it.
    DCRender_DrawRawModel(Model(0), PSXMODEL_HEADER_SIZE + 64 + 20, m, 0, nullptr);
    EXPECT_TRUE(Submitted().empty());
    DCRender_DrawRawModel(Model(0), size, m, 0, nullptr);
    ASSERT_EQ(Submitted().size(), 2u);
    EXPECT_EQ(PCCurrentTexture, 9);
    EXPECT_FLOAT_EQ(Submitted()[0].mPoly.mVertices[0].u, 0.0f);
    EXPECT_FLOAT_EQ(Submitted()[0].mPoly.mVertices[1].u, 0.5f);
    EXPECT_FLOAT_EQ(Submitted()[0].mPoly.mVertices[2].v, 0.5f);
    entry = STextureEntry{};
}

// The hero's own rules: the proportion cheats on the hero region's parts, the armour's region, and the
// ceiling's depth bias when the hero is above the viewer.
TEST_F(CDCRenderItemsTest, TheHerosProportionsArmourAndCeiling) {
    SShortMatrix transforms[2] = {};
    for (SShortMatrix& t : transforms)
        for (int i = 0; i < 3; ++i)
            t.m[i][i] = 4096;
    CPlayer* pHero = new CPlayer;  // the head of MechList
    pHero->mFlags = uint16_t(pHero->mFlags | CBody::BODYFLAG_POSED) & ~CBody::BODYFLAG_HIDDEN;
    pHero->mpTransforms = transforms;
    pHero->mRegion = REGION;
    pHero->mPos = CVector(0, 0, 200 << 12);
    DCRender_SetItemMatrix(pHero);
    SoftRenderMode = 1;
    const uint8_t heroRegion = HeroRegion;
    HeroRegion = REGION;
    struct SRow {
        uint8_t stick, toon;
        float part0, part1;
    };
    for (const SRow& row : {SRow{0, 0, 1.0f, 1.0f}, SRow{1, 0, 0.25f, 0.25f}, SRow{0, 1, 0.45f, 0.6f}}) {
        CheatStickFigure = row.stick;
        CheatCartoon = row.toon;
        Emitted.clear();
        DCRender_DrawItemList(pHero);
        ASSERT_EQ(Emitted.size(), 2u);
        EXPECT_FLOAT_EQ(Emitted[0].mMatrix.m[0][0], row.part0 / 16.0f);
        EXPECT_FLOAT_EQ(Emitted[1].mMatrix.m[1][1], row.part1 / 16.0f);
    }
    CheatStickFigure = CheatCartoon = 0;
    HeroRegion = heroRegion;
    // In hardware mode the armour is drawn from ArmourRegion: none loaded, so nothing is drawn.
    SoftRenderMode = 0;
    const int32_t armour = ArmourRegion;
    ArmourRegion = REGION - 1;
    pHero->mArmourOn = 1;
    Emitted.clear();
    DCRender_DrawItemList(pHero);
    EXPECT_TRUE(Emitted.empty());
    EXPECT_TRUE(mpCapture->Saw("Tried to render superitem\twithout PSX"));
    pHero->mArmourOn = 0;
    ArmourRegion = armour;
    // On a ceiling above the viewer (a larger y is lower): 1 - 20 / z instead of 1 + 55 / z.
    const int32_t phantaze = PhantazeAbsent;
    PhantazeAbsent = 1;
    pHero->mOnCeiling = 1;
    pHero->mPos.y = (ViewPoint.mPosition.y + 5) << 12;
    Emitted.clear();
    DCRender_DrawItemList(pHero);
    ASSERT_FALSE(Emitted.empty());
    EXPECT_FLOAT_EQ(Emitted[0].mBias, 1.0f - 20.0f / 200.0f);
    EXPECT_FLOAT_EQ(HeroPartsDepthBias, 1.0f - 20.0f / 200.0f);
    PhantazeAbsent = phantaze;
    pHero->mpTransforms = nullptr;
    delete pHero;
}

// The renderer asks the hero's calls whether the head of MechList is the hero in armour or on a ceiling:
// with none installed it is drawn as any superitem.
TEST_F(CDCRenderItemsTest, WithoutTheHerosCallsTheHeadOfMechListIsAnySuperitem) {
    SShortMatrix transforms[2] = {};
    for (SShortMatrix& t : transforms)
        for (int i = 0; i < 3; ++i)
            t.m[i][i] = 4096;
    CPlayer* pHero = new CPlayer;  // the head of MechList
    pHero->mFlags = uint16_t(pHero->mFlags | CBody::BODYFLAG_POSED) & ~CBody::BODYFLAG_HIDDEN;
    pHero->mpTransforms = transforms;
    pHero->mRegion = REGION;
    pHero->mPos = CVector(0, 0, 200 << 12);
    pHero->mArmourOn = 1;
    pHero->mOnCeiling = 1;
    pHero->mPos.y = (ViewPoint.mPosition.y + 5) << 12;
    DCRender_SetItemMatrix(pHero);
    SoftRenderMode = 0;
    const int32_t armour = ArmourRegion, biasOn = SuperDepthBiasOn;
    ArmourRegion = REGION - 1;  // none loaded: the armour would draw nothing
    SuperDepthBiasOn = 1;
    const SHeroCalls calls = HeroCalls;
    HeroCalls.mpDrawFlags = nullptr;
    DCRender_DrawItemList(pHero);
    HeroCalls = calls;
    ASSERT_FALSE(Emitted.empty());
    EXPECT_FALSE(mpCapture->Saw("Tried to render superitem\twithout PSX"));
    EXPECT_FLOAT_EQ(Emitted[0].mBias, 1.0f + 55.0f / 200.0f);  // not the ceiling's 1 - 20 / z
    // The viewer's bias for the illusionist, 3850, reaches beyond the hero at 200: no pull.
    const float savedBias = ItemDepthBias;
    ItemDepthBias = 3850.0f;
    Emitted.clear();
    HeroCalls.mpDrawFlags = nullptr;
    DCRender_DrawItemList(pHero);
    HeroCalls = calls;
    ItemDepthBias = savedBias;
    ASSERT_FALSE(Emitted.empty());
    EXPECT_FLOAT_EQ(Emitted[0].mBias, 1.0f);
    // Installed, the same body is the hero in armour.
    Emitted.clear();
    DCRender_DrawItemList(pHero);
    EXPECT_TRUE(Emitted.empty());
    ArmourRegion = armour;
    SuperDepthBiasOn = biasOn;
    pHero->mpTransforms = nullptr;
    delete pHero;
}

TEST_F(CDCRenderItemsTest, ArmourWithMorePartsThanTheHerosTransforms) {
    // The armour has three parts; the hero's own region, and so its posed transforms, two.
    constexpr int32_t HERO_REGION = REGION - 1;
    MakeRegion({Psx_WriteModel(Quad(10)), Psx_WriteModel(Quad(10)), Psx_WriteModel(Quad(10))});
    PSXRegions[HERO_REGION] = PSXRegions[REGION];
    PSXRegions[HERO_REGION].mPartCount = 2;
    std::vector<SShortMatrix> transforms(2);
    for (SShortMatrix& t : transforms)
        for (int i = 0; i < 3; ++i)
            t.m[i][i] = 4096;
    CPlayer* pHero = new CPlayer;
    pHero->mFlags = uint16_t(pHero->mFlags | CBody::BODYFLAG_POSED) & ~CBody::BODYFLAG_HIDDEN;
    pHero->mpTransforms = transforms.data();
    pHero->mRegion = HERO_REGION;
    pHero->mPos = CVector(0, 0, 200 << 12);
    pHero->mArmourOn = 1;
    DCRender_SetItemMatrix(pHero);
    SoftRenderMode = 0;
    const int32_t armour = ArmourRegion;
    ArmourRegion = REGION;
    DCRender_DrawItemList(pHero);
    EXPECT_EQ(Emitted.size(), 2u);
    EXPECT_FALSE(mpCapture->Saw("Invalid pAnimTransform"));
    ArmourRegion = armour;
    PSXRegions[HERO_REGION] = SPSXRegion{};
    pHero->mpTransforms = nullptr;
    delete pHero;
}
