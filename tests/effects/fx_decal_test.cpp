// The stomp, wall-impact and goo-strand effects, and vertex wobble, over scripted frames: decal timings,
// strands that swap their ends, refuse bad vertices and die with their superitem, and wobbled vertices
// that go back to rest, untouched once their file is gone.
#include "core/util/reader.h"
#include "tests/effects/fx_shatter_fixture.h"
#include "tests/effects/fx_super_fixture.h"
#include "world/coll.h"

namespace {
// Adds superitems that the fixture owns: those still in mItems when a test ends are deleted in
// TearDown.
class FxDecalTest : public CBodyFxTest {
protected:
    void TearDown() override {
        mRig.reset();
        for (CItem* p : mItems)
            delete p;
        CBodyFxTest::TearDown();
    }
    // Each entry is the parent of one part, with -1 for a root, so the list's length is the number
    // of parts. A test that deletes the result itself must first take it out of mItems.
    CStandInSuper* Super(const std::vector<int16_t>& parents) {
        auto* p = new CStandInSuper(parents);
        mItems.push_back(p);
        return p;
    }
    std::vector<CItem*> mItems;
};

TEST_F(FxDecalTest, AStompDecalStaysFullForTwoThousandUpdatesThenDarkens) {
    auto* p = new CBrontStomp(CVector(0, 0, 0), 0);
    EXPECT_EQ(p->mType, CBrontStomp::BIT_TYPE);
    EXPECT_EQ(p->mColour, 0x121212u);
    EXPECT_EQ(p->mPos, CVector(-70 * U, 0, 70 * U));
    int32_t full = 0, updates = 0;
    while (QuadBitList && updates < 3000) {
        Frame();
        ++updates;
        // The list is tested before p is read, because the frame that ends the decal also frees
        // it.
        if (QuadBitList && p->mColour == 0x121212u) ++full;
    }
    EXPECT_EQ(full, 2000);
    // The grey is 0x12, or 18, and drops by one an update after the 2000 full ones. It is 1 after
    // update 2017 and gone on update 2018.
    EXPECT_EQ(updates, 2018);
}

TEST_F(FxDecalTest, AWallImpactShowsUnchangedFor199UpdatesAndFadesFromThe200th) {
    SLineCheck check{};
    check.mHitPoint = CVector(0, 100 * U, 500 * U);
    check.mHitNormal = CSVector(0, 0, -4096);
    auto* p = new CBrontWallImpact(&check);
    std::vector<uint32_t> greys;
    while (QuadBitList && greys.size() < 400) {
        Frame();
        if (QuadBitList) greys.push_back(p->mColour & 0xFF);
    }
    // The asserts below index up to 199, so a decal that died early has to stop the test here.
    ASSERT_GE(greys.size(), 200u);
    EXPECT_EQ(greys[198], 18u);
    // Entry k is the grey after update k + 1, so this one belongs to the 200th update.
    EXPECT_EQ(greys[199], 17u);
    // After 199 full entries come the greys 17 down to 1. The update that would reach 0 removes
    // the decal, so it is never recorded.
    EXPECT_EQ(greys.size(), 199u + 17u);
    new CBrontWallImpact(nullptr);
    EXPECT_TRUE(Traced("NULL pLineInfo"));
}

TEST_F(FxDecalTest, TheStompMakesTwentyShockLinesAndTwoCracks) {
    CStandInSuper* p = Super({-1, 0, 1, 2, 3, 4, 5});
    Effects_BrontStomp(p);
    int32_t lines = 0;
    for (CBit* b = GLineList; b; b = b->mpNext)
        ++lines;
    EXPECT_EQ(lines, 20);
    EXPECT_EQ(CountType(QuadBitList, CBrontStomp::BIT_TYPE), 2);
    Effects_BrontStomp(nullptr);
    EXPECT_TRUE(Traced("NULL pBront sent to Effects_BrontStomp"));
}

TEST_F(FxDecalTest, TwoStrandsFromOneSourceRunBetweenTheSameVerticesInOppositeDirections) {
    CStandInSuper* p = Super({-1, 0});
    // The first three values are the part and the two vertices, A and B, that the strand runs
    // between.
    SGooSource source{1, 0, 2, 0, 0, 0};
    const SGooParams params{100, 50, 40, 10, 5};
    // Both strands get the same arguments, yet the second has its ends swapped. The order of
    // creation matters, as the offset checked below belongs to the first one.
    auto* a = new CVraskWrap(p, &source, 1, &params);
    auto* b = new CVraskWrap(p, &source, 1, &params);
    EXPECT_EQ(a->mHookA.mOffset, b->mHookB.mOffset);
    EXPECT_EQ(a->mHookB.mOffset, b->mHookA.mOffset);
    EXPECT_EQ(a->mHookA.mOffset, CSVector(-20, 0, 0));
    EXPECT_EQ(a->mHookA.mPart, 1);
    EXPECT_EQ(a->mQuadFlags & CQuadBit::QUAD_TRANSLUCENT, 0u) << "drawn opaque";
}

TEST_F(FxDecalTest, AStrandWithAFlatMidpointStaysFlatAndDiesOnItsFifthCompleteUpdate) {
    CStandInSuper* p = Super({-1});
    // Vertices 0 and 1 lie either side of the part's origin, which is the superitem's position.
    SGooSource source{0, 0, 1, 0, 0, 0};
    const SGooParams params{255, 0, 50, 0, 0};
    auto* s = new CVraskWrap(p, &source, 1, &params);
    int32_t updates = 0;
    while (QuadBitList && updates < 50) {
        Frame();
        ++updates;
        // The last frame frees the strand, so s must not be read after it.
        if (!QuadBitList) break;
        // Corners 0 and 2 meet at one end and corners 1 and 3 at the other, so with a flat
        // midpoint the quad is a line without width.
        EXPECT_EQ(s->mPos, s->mCorner[1]) << "corner 0 on A";
        EXPECT_EQ(s->mCorner[0], s->mCorner[2]) << "corner 1 on B";
    }
    EXPECT_EQ(updates, 13) << "8 updates to a full phase, then five that find it complete";
}

TEST_F(FxDecalTest, StrandsRefuseBadModelsAndVerticesAndDieWithTheirSuperitem) {
    CStandInSuper* p = Super({-1, 0});
    const SGooParams params{100, 0, 40, 0, 0};
    const struct {
        SGooSource source;
        const char* trace;
    } rows[] = {
        {{2, 0, 1, 0, 0, 0}, "Bad Model"}, {{0, 4, 1, 0, 0, 0}, "Bad VertA"}, {{0, 1, 9, 0, 0, 0}, "Bad VertB"}};
    // Each row is copied because the constructor takes a pointer to a source it may change, and
    // the rows are const.
    for (auto row : rows) {
        auto* s = new CVraskWrap(p, &row.source, 1, &params);
        // A constructor can't return a failure, so a refused strand marks itself dead and the next
        // frame's reap removes it.
        EXPECT_TRUE(s->mDead) << row.trace;
        EXPECT_TRUE(Traced(row.trace));
    }
    Frame();
    EXPECT_EQ(QuadBitList, nullptr);
    SGooSource good{0, 0, 1, 0, 0, 0};
    new CVraskWrap(p, &good, 1, &params);
    // The superitem is deleted by hand on the next line. Left in mItems, it would be deleted again
    // in TearDown.
    mItems.clear();
    delete p;
    // The strand outlives its superitem until this frame, where it has to find the owner gone and
    // end.
    Frame();
    EXPECT_EQ(QuadBitList, nullptr);
}

class FxWobbleTest : public CShatterTest {
protected:
    // Vertices 0 to 3 form a cross around the origin and vertex 4 lies on it. The lists used here
    // are balanced, so their centroid is the origin and the rest distances are simply 100, 60 and
    // 0.
    void LoadWobbleModel() {
        SPsxModel m;
        m.vertices = {{100, 0, 0, 0}, {-100, 0, 0, 0}, {0, 60, 0, 0}, {0, -60, 0, 0}, {0, 0, 0, 0}};
        LoadEnvironment({m});
    }
    // Reads the 16-bit coordinates straight from the loaded model, so it sees what a wobble wrote
    // there. The units are the model's own, without the 4096 scale.
    CVector Vertex(uint32_t i) const {
        const uint8_t* v = Model(0) + PSXMODEL_HEADER_SIZE + 8 * i;
        return CVector(Get_S16(v), Get_S16(v + 2), Get_S16(v + 4));
    }
};

TEST_F(FxWobbleTest, WithoutSpeedEveryVertexStaysAtItsRestDistancePlusItsAmplitude) {
    LoadWobbleModel();
    const uint8_t list[4] = {0, 1, 2, 3};
    auto* p = new CVertexWobble(mRegion, 0, 4, list, 20, 0, 0, 0);
    ASSERT_EQ(p->mCount, 4);
    // Several frames show that each position is worked out from the rest position: 100 gives 120
    // every time, where adding to the last result would give 140 and then 160.
    for (int32_t frame = 0; frame < 3; ++frame) {
        Frame();
        EXPECT_EQ(Vertex(0), CVector(120, 0, 0));
        EXPECT_EQ(Vertex(1), CVector(-120, 0, 0));
        // The amplitude is a distance added along the line from the centroid, not a scale: 60
        // becomes 80.
        EXPECT_EQ(Vertex(2), CVector(0, 80, 0));
    }
    delete p;
    EXPECT_EQ(Vertex(0), CVector(100, 0, 0)) << "put back exactly";
    EXPECT_EQ(Vertex(3), CVector(0, -60, 0));
}

TEST_F(FxWobbleTest, AVertexOnTheCentroidStaysAtRestAndBadListsAreRefused) {
    LoadWobbleModel();
    // The centroid of these three is vertex 4 itself. At distance 0 it has no direction to be
    // pushed in, so it has to stay put.
    const uint8_t list[3] = {0, 1, 4};
    new CVertexWobble(mRegion, 0, 3, list, 20, 0, 64, 0);
    Frame();
    EXPECT_EQ(Vertex(4), CVector(0, 0, 0));
    // Index 0 is valid and 9 is not. One bad index empties the whole list, so the good vertex does
    // not wobble either.
    const uint8_t bad[2] = {0, 9};
    auto* p = new CVertexWobble(mRegion, 0, 2, bad, 20, 0, 0, 0);
    EXPECT_TRUE(Traced("Vertex index out of range"));
    EXPECT_EQ(p->mCount, 0);
    // One bad argument each: the region, the model, an empty list and a null list. All four still
    // give an object, but one with nothing to move.
    const CVertexWobble* refused[4] = {
        new CVertexWobble(50, 0, 2, list, 20, 0, 0, 0), new CVertexWobble(mRegion, 7, 2, list, 20, 0, 0, 0),
        new CVertexWobble(mRegion, 0, 0, list, 20, 0, 0, 0), new CVertexWobble(mRegion, 0, 2, nullptr, 20, 0, 0, 0)};
    for (const CVertexWobble* w : refused)
        EXPECT_EQ(w->mCount, 0);
}

TEST_F(FxWobbleTest, AfterItsFileIsUnloadedTheWobbleTouchesNothingAndEnds) {
    LoadWobbleModel();
    const uint8_t list[2] = {0, 1};
    auto* p = new CVertexWobble(mRegion, 0, 2, list, 20, 0, 0, 0);
    Frame();
    p->mProtected = 1;
    ClearRegion(mRegion, 1);
    Spool_Init();
    // A new file in the same region must not be written.
    LoadWobbleModel();
    // The region number is valid again but belongs to a new file, so the wobble must know its own
    // file has gone. Writing anyway would put vertex 0 at 120.
    p->Update();
    EXPECT_TRUE(Traced("PSX got deleted whilst a CVertexWobble still exists!"));
    EXPECT_EQ(Vertex(0), CVector(100, 0, 0));
    // Deleting a wobble normally puts its vertices back, and that too must be skipped once the
    // file is gone.
    delete p;
    EXPECT_EQ(Vertex(0), CVector(100, 0, 0));
}
}  // namespace
