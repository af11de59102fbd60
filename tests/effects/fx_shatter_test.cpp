// Shattering: fragments by face kind and depth, glass sprays, the check-and-mark rules, the six faces that
// spawn, a near-full heap, launches that never start downward, and faces that do not fit their model.
#include "core/util/rand.h"
#include "core/util/reader.h"
#include "tests/effects/fx_shatter_fixture.h"

namespace {
using enum EBreakFace;

TEST_F(CShatterTest, FragmentsFollowTheFaceKindAndTheDepth) {
    const struct {
        EBreakFace kind;
        int32_t depth;
        int32_t fragments;
        int32_t shards;
        int32_t result;
    } rows[] = {{TexturedTriangle, 0, 1, 0, 1}, {TexturedTriangle, 1, 2, 0, 1}, {TexturedQuad, 0, 2, 0, 1},
                {TexturedQuad, 1, 4, 0, 1},     {GlassTriangle, 0, 0, 15, 2},   {GlassQuad, 1, 0, 30, 2}};
    for (const auto& row : rows) {
        LoadEnvironment({Brk_Model({row.kind})});
        const int32_t before = Fragments(), shardsBefore = Shards();
        EXPECT_EQ(Fx_ShatterFace(Item(0), Face(0, 0), row.depth, 0, 0, 0, 1), row.result) << int(row.kind);
        EXPECT_EQ(Fragments() - before, row.fragments) << int(row.kind) << " depth " << row.depth;
        EXPECT_EQ(Shards() - shardsBefore, row.shards) << int(row.kind);
        EXPECT_EQ(ShatterRGB[0], 0x80);
        EXPECT_EQ(ShatterRGB[1], 0x40);
        EXPECT_EQ(ShatterRGB[2], 0x20);
        Bit_DeleteAll();
        ClearRegion(mRegion, 1);
        Spool_Init();
    }
}

TEST_F(CShatterTest, ADepthZeroTriangleFragmentSitsOnTheCentreAndDiesAtOnce) {
    LoadEnvironment({Brk_Model({TexturedTriangle})});
    Item(0)->mPos = CVector(300 * U, 0, 0);
    ASSERT_EQ(Fx_ShatterFace(Item(0), Face(0, 0), 0, 1, 0, 0, 1), 1);
    ASSERT_EQ(Fragments(), 1);
    EXPECT_EQ(ShatterCentre, CVector((300 + 33) * U, -33 * U, 0));
    EXPECT_EQ(ChunkBitList->mPos, ShatterCentre);
    EXPECT_TRUE(ChunkBitList->mDead);
    EXPECT_EQ(Glows(), 1) << "the flash asked for";
    Frame();
    EXPECT_EQ(Fragments(), 0);
}

TEST_F(CShatterTest, TheCheckAndMarkRulesDecideWhatIsTouched) {
    const struct {
        uint32_t surface;
        int32_t check, mark, spawn;
        int32_t result;
        bool broken;
        bool made;
    } rows[] = {
        {0, 1, 1, 1, 0, false, false},                          // not breakable
        {BRK_BREAKABLE | BRK_BROKEN, 1, 1, 1, 0, true, false},  // already broken
        {BRK_BREAKABLE, 1, 1, 0, 1, true, false},               // marked, nothing made
        {BRK_BREAKABLE, 1, 0, 0, 1, false, false},              // checked only
        {BRK_BREAKABLE, 1, 1, 1, 1, true, true},                // broken and made
        {0, 0, 1, 0, 1, false, false},                          // no check, no spawn: untouched
        {0, 0, 0, 1, 1, false, true},                           // no check: any face breaks
    };
    for (const auto& row : rows) {
        LoadEnvironment({Brk_Model({TexturedQuad}, 0, row.surface)});
        uint8_t* f = Face(0, 0);
        const uint32_t flags = FaceFlags(f);
        EXPECT_EQ(Fx_ShatterFace(Item(0), f, 0, 0, row.check, row.mark, row.spawn), row.result) << row.surface;
        EXPECT_EQ((Surface(f) & BRK_BROKEN) != 0, row.broken) << row.surface;
        EXPECT_EQ(Fragments() > 0, row.made) << row.surface;
        if (row.result == 0) {
            EXPECT_EQ(FaceFlags(f), flags) << "a refused face is not changed";
        }
        if (row.broken && row.result) {
            EXPECT_EQ(FaceFlags(f) & 0x180, 0u);
        }
        Bit_DeleteAll();
        ClearRegion(mRegion, 1);
        Spool_Init();
    }
}

TEST_F(CShatterTest, AMarkedGlassFaceLosesItsSeeThroughFlag) {
    LoadEnvironment({Brk_Model({GlassTriangle, GlassQuad})});
    EXPECT_EQ(Fx_ShatterFace(Item(0), Face(0, 0), 0, 0, 1, 1, 0), 1);
    EXPECT_EQ(FaceFlags(Face(0, 0)) & 0x40, 0u);
    EXPECT_EQ(Fx_ShatterFace(Item(0), Face(0, 1), 0, 0, 1, 1, 1), 2);
    EXPECT_EQ(FaceFlags(Face(0, 1)) & 0x40, 0u);
    EXPECT_EQ(Shards(), 30);
}

TEST_F(CShatterTest, OnlyTheFirstSixFacesMakeFragmentsButAllTenAreMarked) {
    LoadEnvironment({Brk_Model(std::vector<EBreakFace>(10, TexturedTriangle))});
    ASSERT_EQ(Fx_ShatterItem(Item(0), 1, 1), 1);
    for (int32_t f = 0; f < 10; ++f)
        EXPECT_TRUE(Surface(Face(0, f)) & BRK_BROKEN) << f;
    EXPECT_GE(Fragments(), 6);
    EXPECT_LE(Fragments(), 12);
    // Faces sit 200 units apart from x = 0: every fragment is of the first six.
    for (CBit* p = ChunkBitList; p; p = p->mpNext)
        EXPECT_LT(p->mPos.x, 1100 * U);
    EXPECT_TRUE(Item(0)->mFlags & CBody::BODYFLAG_HIDDEN);
}

TEST_F(CShatterTest, TheItemIsHiddenOnlyWithMarkAndMarkedFacesOnlyWithCheck) {
    LoadEnvironment({Brk_Model({TexturedQuad, TexturedTriangle}), Brk_Model({TexturedQuad})});
    EXPECT_EQ(Fx_ShatterItem(Item(0), 0, 1), 1);
    EXPECT_TRUE(Item(0)->mFlags & CBody::BODYFLAG_HIDDEN);
    EXPECT_FALSE(Surface(Face(0, 0)) & BRK_BROKEN);
    EXPECT_EQ(Fx_ShatterItem(Item(1), 0, 0), 1);
    EXPECT_FALSE(Item(1)->mFlags & CBody::BODYFLAG_HIDDEN);
}

TEST_F(CShatterTest, ANearFullHeapMarksButMakesNothing) {
    LoadEnvironment({Brk_Model({TexturedQuad, GlassQuad})});
    MemNearFull = 1;
    EXPECT_EQ(Fx_ShatterFace(Item(0), Face(0, 1), 0, 1, 1, 1, 1), 1) << "glass without shards";
    EXPECT_EQ(Fx_ShatterItem(Item(0), 1, 1), 1);
    EXPECT_TRUE(Surface(Face(0, 0)) & BRK_BROKEN);
    EXPECT_TRUE(Item(0)->mFlags & CBody::BODYFLAG_HIDDEN);
    EXPECT_EQ(Fragments() + Shards() + Glows(), 0);
}

TEST_F(CShatterTest, NoFragmentStartsDownwardAndAllDieAfterTheirLifetime) {
    LoadEnvironment({Brk_Model(std::vector<EBreakFace>(6, TexturedQuad))});
    for (int32_t round = 0; round < 4; ++round) {
        Fx_ShatterItem(Item(0), 0, 0);
        for (CBit* p = ChunkBitList; p; p = p->mpNext)
            EXPECT_LE(p->mVel.y, 0);
        int32_t frames = 0;
        while (ChunkBitList && frames < 100) {
            Frame();
            ++frames;
        }
        EXPECT_EQ(Fragments(), 0);
        EXPECT_LE(frames, 75);
    }
}

TEST_F(CShatterTest, WithoutAFloorTheShardsFallThroughAndFadeInTheAir) {
    LoadEnvironment({Brk_Model({GlassTriangle})});
    ASSERT_EQ(Fx_ShatterFace(Item(0), Face(0, 0), 0, 0, 0, 0, 1), 2);
    for (CBit* p = GlassList; p; p = p->mpNext)
        EXPECT_EQ(static_cast<CGlassShard*>(p)->mFloorY, 0x7FFFFFFF);
}

TEST_F(CShatterTest, AFaceThatDoesNotFitItsModelIsRefusedUntouched) {
    const struct {
        const char* what;
        uint32_t at;     // byte of the face to damage
        uint32_t value;  // written as a u32
    } rows[] = {{"length past the model", 0, 0x3FFFu << 18 | 0x193},
                {"corner past the vertices", 4, 0x00090100},
                {"normal past the normals", 12, BRK_BREAKABLE | 0x40},
                {"no length", 0, 0x193}};
    for (const auto& row : rows) {
        LoadEnvironment({Brk_Model({TexturedQuad})});
        uint8_t* f = Face(0, 0);
        Put_U32(f + row.at, row.value);
        const uint32_t flags = Get_U32(f), surface = Surface(f);
        mCapture->Clear();
        EXPECT_EQ(Fx_ShatterFace(Item(0), f, 0, 0, 1, 1, 1), 0) << row.what;
        EXPECT_TRUE(Traced("env: shatter face")) << row.what;
        EXPECT_EQ(Fx_ShatterItem(Item(0), 0, 1), 0) << row.what;
        EXPECT_EQ(Get_U32(f), flags) << row.what;
        EXPECT_EQ(Surface(f), surface) << row.what;
        EXPECT_EQ(Fragments() + Shards(), 0) << row.what;
        EXPECT_FALSE(Item(0)->mFlags & CBody::BODYFLAG_HIDDEN) << row.what;
        ClearRegion(mRegion, 1);
        Spool_Init();
    }
}
}  // namespace
