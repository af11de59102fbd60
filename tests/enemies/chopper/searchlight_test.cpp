// The searchlight: its 240-frame legs along a loop of nodes, the on-screen spotting test, the shots of
// a spotted window, the footprint on a surface, and the safe forms of a missing path, a beam meeting
// the back of a surface and a pool that is not drawn.
#include "chopper_fixture.h"

#include <cmath>

#include "render/hud_draw.h"

namespace {

int32_t Pack(int32_t x, int32_t y) { return int32_t(uint32_t(y) << 16 | (uint32_t(x) & 0xFFFF)); }

class SearchlightTest : public ChopperTest {
protected:
    void SetUp() override {
        ChopperTest::SetUp();
        mSavedBackEnd = HudBackEnd;
        HudBackEnd.mpSetTexture = [](int32_t, int32_t) {};
        HudBackEnd.mpDrawQuad = [](const SPCScreenVertex&, const SPCScreenVertex&, const SPCScreenVertex&,
                                   const SPCScreenVertex&, float) { ++Quads; };
        Quads = 0;
    }
    void TearDown() override {
        HudBackEnd = mSavedBackEnd;
        ChopperTest::TearDown();
    }
    // A light at node 80 above the origin, on the two-node loop 81 <-> 82.
    CSearchlight* MakeLight() {
        PutObject(80, SEARCHLIGHT, {81}, CVector(0, -3000, 0));
        PutScriptPoint(81, {82}, CVector(-1200, 0, 2000));
        PutScriptPoint(82, {81}, CVector(1200, 0, 2000));
        const STrigCreateRecord record = Record(80, SEARCHLIGHT);
        CItem* pOut = nullptr;
        Chopper_Create(reinterpret_cast<intptr_t>(&record), reinterpret_cast<intptr_t>(&pOut));
        return static_cast<CSearchlight*>(pOut);
    }
    static inline int32_t Quads = 0;
    SHudBackEnd mSavedBackEnd{};
};

TEST_F(SearchlightTest, ATwoNodeLoopSwingsBackAndForth240FramesEachWay) {
    CSearchlight* p = MakeLight();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(ControlBaddyList, p);
    EXPECT_EQ(p->mType, SEARCHLIGHT);
    EXPECT_EQ(p->mPos, CVector(0, -3000 * U, 0));
    struct SRow {
        int32_t frames;  // in all
        int32_t from, to, legTime;
    };
    const SRow rows[] = {{0, 81, 82, 0}, {239, 81, 82, 239}, {240, 82, 81, 0}, {479, 82, 81, 239}, {480, 81, 82, 0}};
    int32_t done = 0;
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.frames);
        Step(p, row.frames - done);
        done = row.frames;
        EXPECT_EQ(p->mFromNode, row.from);
        EXPECT_EQ(p->mToNode, row.to);
        EXPECT_EQ(p->mLegTime, row.legTime);
    }
    EXPECT_EQ(p->mLegStep, (CVector(1200 * U, 0, 2000 * U) - CVector(-1200 * U, 0, 2000 * U)) / 240);
}

TEST_F(SearchlightTest, TheSpottingTestIsMadeOnScreen) {
    struct SRow {
        int32_t x, y;
        bool spotted;
    };
    // Triangle (0, 0), (100, 0), (0, 100), both ways round.
    const SRow rows[] = {
        {10, 10, true},   {0, 0, true},      {50, 50, true},  {100, 0, true},  // inside, corners and edges
        {60, 60, false},  {-1, 10, false},   {10, 101, false},  // outside the triangle or its box
        {99, 1, true},    {100, 100, false},
    };
    for (const bool reversed : {false, true})
        for (const SRow& row : rows) {
            SCOPED_TRACE(testing::Message() << row.x << "," << row.y << (reversed ? " reversed" : ""));
            CSearchlight light(0);
            light.mSpotted = 0;
            if (reversed)
                light.TestSpotted(Pack(row.x, row.y), Pack(0, 0), Pack(0, 100), Pack(100, 0));
            else
                light.TestSpotted(Pack(row.x, row.y), Pack(0, 0), Pack(100, 0), Pack(0, 100));
            EXPECT_EQ(light.mSpotted != 0, row.spotted);
        }
    // A flat triangle has no side to be on: its box alone decides.
    CSearchlight flat(0);
    flat.TestSpotted(Pack(5, 5), Pack(0, 0), Pack(10, 10), Pack(20, 20));
    EXPECT_EQ(flat.mSpotted, 1);
}

TEST_F(SearchlightTest, ASpottedHeroIsShotAtInFrames11To30EveryEightFrames) {
    SetView(CVector(0, -500, -1000));
    CSearchlight* p = MakeLight();
    std::vector<int32_t> shotFrames;
    for (int32_t frame = 1; frame <= 100; ++frame) {
        p->mSpotted = 1;  // as the draw would find him
        const int32_t before = Tracers();
        Step(p);
        if (Tracers() > before) shotFrames.push_back(p->mSpottedTime);
    }
    // The fire clock runs on from one window into the next.
    EXPECT_EQ(shotFrames, (std::vector<int32_t>{19, 27, 15, 23})) << "left alone to 65, then again from 11";
    ASSERT_NE(NewestTracer(), nullptr);
    EXPECT_EQ(NewestTracer()->mOrigin, CVector(0, 12 * U, -1000 * U)) << "512 units below the camera";
    EXPECT_EQ(NewestTracer()->mHit.mDamage, 15);
    EXPECT_EQ(mWorld.mPlayed.size(), 4u);
    EXPECT_EQ(mWorld.mPlayed[0], 0x8074);
    p->mSpotted = 0;
    Step(p);
    EXPECT_EQ(p->mSpottedTime, 0);
}

TEST_F(SearchlightTest, TheFootprintLiesOnTheSurfaceTheBeamMeets) {
    CSearchlight* p = MakeLight();
    mWorld.mLineHits = 1;
    mWorld.mHitPoint = CVector(0, 0, 2000 * U);
    mWorld.mHitNormal = CSVector(0, -U, 0);
    CSVector straightDown(1024, 0, 0);
    p->BuildFootprint(straightDown);
    EXPECT_EQ(p->mPoolCentre, CVector(0, 0, 2000 * U));
    for (int32_t k = 0; k < SEARCHLIGHT_RING; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(p->mInner[k].y, 0) << "on the floor";
        EXPECT_NEAR(Vec_Distance(p->mInner[k], p->mPoolCentre), 275, 2);
        EXPECT_NEAR(Vec_Distance(p->mOuter[k], p->mPoolCentre), 315, 2);
    }
    // Without a hit the footprint keeps its points.
    const CVector kept = p->mInner[3];
    p->BuildFootprint(CSVector(0, 0, 0));
    EXPECT_EQ(p->mInner[3], kept);
}

// The beam's line check runs 4096 units from the light toward the point its pool glides through, so a
// light to one side of its path throws the pool across to it, not straight down.
TEST_F(SearchlightTest, TheBeamLooksTowardThePointOnItsLeg) {
    static CVector start, end;
    WorldServices.mpCheckLine = [](SLineCheck* pCheck, int32_t) {
        start = pCheck->mStart;
        end = pCheck->mEnd;
        return 0;
    };
    CSearchlight* p = MakeLight();
    struct SRow {
        int32_t steps;  // in all, one frame each
        double x, z;    // where the leg is then, whole units, on the floor
    };
    // 10 units a frame from (-1200, 0, 2000) to (1200, 0, 2000), then back.
    const SRow rows[] = {{1, -1190, 2000}, {120, 0, 2000}, {239, 1190, 2000}, {300, 600, 2000}};
    int32_t done = 0;
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.steps);
        Step(p, row.steps - done);
        done = row.steps;
        EXPECT_EQ(start, p->mPos);
        const double dx = row.x, dy = 3000, dz = row.z, length = std::sqrt(dx * dx + dy * dy + dz * dz);
        const CVector reach = (end - start) >> 12;
        EXPECT_NEAR(reach.x, 4096 * dx / length, 12);
        EXPECT_NEAR(reach.y, 4096 * dy / length, 12);
        EXPECT_NEAR(reach.z, 4096 * dz / length, 12);
    }
}

// A beam that meets the back of a surface has no tangent to stretch by: the pool stays bounded.
TEST_F(SearchlightTest, ABeamMeetingTheBackOfASurfaceGivesABoundedPool) {
    CSearchlight* p = MakeLight();
    for (const CSVector normal : {CSVector(0, U, 0), CSVector(U, 0, 0)}) {
        mWorld.mLineHits = 1;
        mWorld.mHitPoint = CVector(0, 0, 2000 * U);
        mWorld.mHitNormal = normal;
        p->BuildFootprint(CSVector(1024, 0, 0));
        for (int32_t k = 0; k < SEARCHLIGHT_RING; ++k)
            EXPECT_LE(Vec_Distance(p->mOuter[k], p->mPoolCentre), 17 * 315 + 16);
    }
}

TEST_F(SearchlightTest, ALightWithoutAPathStaysDark) {
    PutObject(80, SEARCHLIGHT, {}, CVector(0, -3000, 0));
    auto* p = new CSearchlight(80);
    EXPECT_TRUE(mCapture->Saw("No path for searchlight"));
    for (int32_t i = 0; i < 100; ++i) {
        p->mSpotted = 1;
        Step(p);
    }
    EXPECT_EQ(Tracers(), 0);
    SetView(CVector(0, -500, -1000));
    p->Render();
    EXPECT_EQ(Quads, 0);
    // A path that stops: the light goes dark at the node without a link.
    PutObject(83, SEARCHLIGHT, {84}, CVector(0, -3000, 0));
    PutScriptPoint(84, {85}, CVector(0, 0, 2000));
    PutScriptPoint(85, {}, CVector(100, 0, 2000));
    auto* q = new CSearchlight(83);
    EXPECT_EQ(q->mHasPath, 1);
    Step(q, 240);
    EXPECT_EQ(q->mHasPath, 0);
}

TEST_F(SearchlightTest, ThePoolIsDrawnAndSpotsTheHeroInIt) {
    SetView(CVector(0, -2000, -1000));
    CSearchlight* p = MakeLight();
    mWorld.mLineHits = 1;
    mWorld.mHitPoint = CVector(0, 0, 2000 * U);
    mWorld.mHitNormal = CSVector(0, -U, 0);
    p->BuildFootprint(CSVector(1024, 0, 0));
    mpHero->mPos = CVector(0, 0, 2000 * U);
    p->Render();
    EXPECT_EQ(Quads, 2 * SEARCHLIGHT_RING);
    EXPECT_EQ(p->mSpotted, 1);
    mpHero->mPos = CVector(2000 * U, 0, 2000 * U);
    p->Render();
    EXPECT_EQ(p->mSpotted, 0);
}

// A pool behind the camera is not drawn, and a hero it does not draw cannot have been seen in it.
TEST_F(SearchlightTest, APoolThatIsNotDrawnSpotsNobody) {
    SetView(CVector(0, -2000, 5000));
    CSearchlight* p = MakeLight();
    p->mPoolCentre = CVector(0, 0, 2000 * U);
    p->mSpotted = 1;
    p->Render();
    EXPECT_EQ(Quads, 0);
    EXPECT_EQ(p->mSpotted, 0);
}

TEST_F(SearchlightTest, ATriggerSignalKillsTheLight) {
    CSearchlight* p = MakeLight();
    p->mSignals |= 1;
    Step(p);
    EXPECT_TRUE(p->IsDead());
    EXPECT_EQ(p->mSignals & 1, 0);
}

}  // namespace
