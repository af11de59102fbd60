// The ground shadow, the outline's neighbour table, the burst into faces and the speech an item notes.
#include "core/probe/utils_probe.h"
#include "core/sound/speech.h"
#include "effects/bit.h"
#include "tests/world/world_fixture.h"
#include "world/coll.h"

namespace {

class ItemShadowTest : public CWorldTest {};

TEST_F(ItemShadowTest, TheShadowFadesWithHeight) {
    auto* p = new CItem;
    p->AddToList(&MiscList);
    p->EnableShadow();
    p->mShadowPos = CVector(5 * U, 7 * U, 9 * U);
    p->mShadowSize = 40;
    struct SRow {
        int16_t height;
        int32_t grey;
    };
    const std::vector<SRow> rows = {{0, 128}, {100, 64}, {199, 0}, {200, 0}, {350, 0}, {-50, 160}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.height);
        p->mHeightAboveGround = row.height;
        Frame(&MiscList);
        ASSERT_NE(p->mpShadow, nullptr);
        EXPECT_EQ(p->mpShadow->mColour, uint32_t(row.grey & 0xFF) * 0x010101u);
    }
    EXPECT_EQ(p->mpShadow->mDepthBias, 32);
    EXPECT_EQ(p->mpShadow->mProtected, 1);
    // Laid flat at the shadow's point, 40 units each way along x and z (the angles (0, 0xF000, 0) are
    // a whole turn of yaw), corner 0 at the -x -z end and corner 3 across from it.
    EXPECT_EQ(p->mpShadow->mPos, CVector(-35 * U, 7 * U, -31 * U));
    EXPECT_EQ(p->mpShadow->mCorner[0], CVector(45 * U, 7 * U, -31 * U));
    EXPECT_EQ(p->mpShadow->mCorner[1], CVector(-35 * U, 7 * U, 49 * U));
    EXPECT_EQ(p->mpShadow->mCorner[2], CVector(45 * U, 7 * U, 49 * U));
    // It follows the point and the size every update.
    p->mShadowPos = CVector(-1 * U, 2 * U, 3 * U);
    p->mShadowSize = 8;
    Frame(&MiscList);
    EXPECT_EQ(p->mpShadow->mPos, CVector(-9 * U, 2 * U, -5 * U));
    EXPECT_EQ(p->mpShadow->mCorner[2], CVector(7 * U, 2 * U, 11 * U));
    EXPECT_EQ(QuadBitList, p->mpShadow);  // made once
    EXPECT_EQ(p->mpShadow->mpNext, nullptr);
    // Without the flag the next update deletes the quad.
    p->mItemFlags &= ~CItem::ITEMFLAG_SHADOW;
    Frame(&MiscList);
    EXPECT_EQ(p->mpShadow, nullptr);
    EXPECT_EQ(QuadBitList, nullptr);
    // An item deleted with its shadow deletes the quad.
    p->EnableShadow();
    Frame(&MiscList);
    EXPECT_NE(QuadBitList, nullptr);
    delete p;
    EXPECT_EQ(QuadBitList, nullptr);
}

SPsxFace Face(uint8_t a, uint8_t b, uint8_t c, uint8_t d, bool triangle) {
    SPsxFace f;
    f.flags = triangle ? 0x10 : 0;
    f.v = {a, b, c, d};
    return f;
}

TEST_F(ItemShadowTest, OutlineNeighbours) {
    // Two quads sharing the edge 1-3, a triangle on the edge 2-3 of the first.
    SPsxModel model;
    model.vertices.resize(7);
    model.normals.resize(7);
    model.faces = {Face(0, 1, 2, 3, false), Face(1, 4, 3, 5, false), Face(2, 3, 6, 6, true)};
    SetModelRegion({Psx_WriteModel(model)});
    auto* p = new CSuper;
    p->mRegion = REGION;
    p->SetOutlineSemiTrans();
    p->SetOutlineRGB(1, 2, 3);
    p->EnableOutline();
    EXPECT_TRUE(p->mSuperFlags & CSuper::SUPERFLAG_OUTLINE);
    EXPECT_EQ(p->mOutlineCode, 0x50000000u);
    EXPECT_EQ(p->mOutlineRGB[2], 255);
    ASSERT_NE(p->mpNbrFaces, nullptr);
    const auto& t = p->mpNbrFaces[0].mFaces;
    const uint8_t expected[3][4] = {{0xFF, 0xFF, 1, 2}, {0xFF, 0, 0xFF, 0xFF}, {0, 0xFF, 0xFF, 0xFF}};
    for (int j = 0; j < 3; ++j)
        for (int e = 0; e < 4; ++e)
            EXPECT_EQ(t[j][e], expected[j][e]) << j << "," << e;
    EXPECT_EQ(t[3][0], 0xFF);
    p->DisableOutline();
    EXPECT_FALSE(p->mSuperFlags & CSuper::SUPERFLAG_OUTLINE);
    delete p;
}

TEST_F(ItemShadowTest, OutlineOfAModelWithMoreThan256FacesStaysInItsBlock) {
    SPsxModel model;
    model.vertices.resize(4);
    model.normals.resize(4);
    for (int i = 0; i < 300; ++i)
        model.faces.push_back(Face(0, 1, 2, 3, false));
    SetModelRegion({Psx_WriteModel(model)});
    auto* p = new CSuper;
    p->mRegion = REGION;
    // The table takes the place of a freed 1024-byte block, just before a filled one.
    void* pHole = Mem_NewAligned(sizeof(SNbrFaces), 0, 0, 0, 0);
    auto* pGuard = static_cast<uint8_t*>(Mem_NewAligned(64, 0, 0, 0, 0));
    std::memset(pGuard, 0xA5, 64);
    Mem_Free(pHole);
    p->EnableOutline();
    EXPECT_EQ(static_cast<void*>(p->mpNbrFaces), pHole);
    EXPECT_TRUE(mCapture->Saw("NumFaces too big"));
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(pGuard[i], 0xA5) << i;
    // Every face of the first 256 shares all its edges with the last of them.
    EXPECT_EQ(p->mpNbrFaces[0].mFaces[0][0], 255);
    EXPECT_EQ(p->mpNbrFaces[0].mFaces[255][3], 254);
    delete p;
    Mem_Free(pGuard);
}

// The burst pieces in the quad list.
int32_t Pieces() {
    int32_t n = 0;
    for (CBit* p = QuadBitList; p; p = p->mpNext)
        n += p->mType == CBurstPiece::BIT_TYPE;
    return n;
}

TEST_F(ItemShadowTest, BurstMakesOnePiecePerQuadFace) {
    SPsxModel model;
    model.vertices = {{0, 0, 0, 0}, {10, 0, 0, 0}, {0, 10, 0, 0}, {10, 10, 0, 0}};
    model.normals.resize(4);
    // The first starts at the item's origin (no direction), the triangle is skipped.
    model.faces = {Face(0, 1, 2, 3, false), Face(1, 2, 3, 3, false), Face(3, 2, 1, 1, true), Face(2, 0, 1, 3, false)};
    SetModelRegion({Psx_WriteModel(model)});
    // The pieces go to the effect lists, which nothing reaps yet.
    mCheckHeap = false;
    auto* p = new CItem;
    p->mRegion = REGION;
    p->Burst(4, 0);
    EXPECT_EQ(Pieces(), 2);
    // The pieces were given the ground below the item: the shared probe looked 5000 units down from it.
    EXPECT_EQ(WorldProbeCheck.mStart, p->mPos);
    EXPECT_EQ(WorldProbeCheck.mEnd, p->mPos + CVector(0, 5000 * U, 0));
    delete p;
    // A superitem does not burst.
    auto* s = new CSuper;
    s->mRegion = REGION;
    s->Burst(4, 0);
    EXPECT_TRUE(mCapture->Saw("Cannot burst a superitem"));
    EXPECT_EQ(Pieces(), 2);
    delete s;
}

TEST_F(ItemShadowTest, CancelSpeechWithinThreeHundredTicks) {
    CItem item;
    TickCount = 1000;
    item.NoteSpeech(12, 3);
    SpeechPlaying = 1;
    SpeechLine = 12;
    SpeechVariant = 3;
    struct SRow {
        uint32_t tick;
        uint32_t line;
        size_t stops;
    };
    const std::vector<SRow> rows = {{1299, 12, 1}, {1300, 12, 0}, {1100, 13, 0}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.tick);
        SpeechPlaying = 1;
        SpeechGap = 0;
        TickCount = row.tick;
        SpeechLine = int32_t(row.line);
        item.CancelSpeech();
        // A stop ends the line and starts the gap before the next one.
        EXPECT_EQ(SpeechPlaying == 0, row.stops == 1);
        EXPECT_EQ(SpeechGap == SPEECH_GAP_TICKS, row.stops == 1);
    }
    Speech_ResetState();
}

}  // namespace
