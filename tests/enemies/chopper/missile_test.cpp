// The helicopter's missile: damage by distance, the speed caps, the marker and its delay, the chain of
// way points with its pulses, and the safe forms of a looped chain, a missing trail and a missing model.
#include "chopper_fixture.h"

#include "core/util/utils.h"
#include "render/hud_draw.h"

namespace {

// The recorder is a plain function hung on the HUD back end and has no access to the fixture, so
// the layers it sees go into this file-wide list, one entry for each quad drawn. SetUp empties it
// for each test.
std::vector<float> DrawnLayers;
void RecordQuad(const SPCScreenVertex&, const SPCScreenVertex&, const SPCScreenVertex&, const SPCScreenVertex&,
                float layer) {
    DrawnLayers.push_back(layer);
}

// Quads go to the recorder instead of the screen. The back end and the trigger node count are
// globals that outlive a test, so both are saved after the base SetUp and put back before the base
// TearDown.
class MissileTest : public ChopperTest {
protected:
    void SetUp() override {
        ChopperTest::SetUp();
        mSavedBackEnd = HudBackEnd;
        HudBackEnd.mpSetTexture = [](int32_t, int32_t) {};
        HudBackEnd.mpDrawQuad = RecordQuad;
        DrawnLayers.clear();
        mSavedNodes = NumTrigNodes;
    }
    void TearDown() override {
        HudBackEnd = mSavedBackEnd;
        NumTrigNodes = mSavedNodes;
        ChopperTest::TearDown();
    }
    // The node is the first way point of the flight. The caller owns the missile and deletes it.
    CChopperTarget* Launch(const CVector& at, uint16_t node) {
        auto* p = new CChopperTarget(at, node);
        return p;
    }
    SHudBackEnd mSavedBackEnd{};
    uint16_t mSavedNodes = 0;
};

TEST_F(MissileTest, TheExplosionHurtsTheHeroByDistance) {
    struct SRow {
        int32_t distance;
        int32_t damage;  // -1: no hit
    };
    // The rows stand on both sides of each edge: 280 still does the full 100, 409 is the last
    // distance that hits, with 6, and 410 does nothing.
    for (const SRow row : {SRow{0, 100}, SRow{279, 100}, SRow{280, 100}, SRow{409, 6}, SRow{410, -1}, SRow{900, -1}}) {
        SCOPED_TRACE(row.distance);
        // Recording starts afresh for each row. The first three rows make the same 100 damage
        // call, so a running count would reach 3 where exactly 1 is expected.
        Stub_StartRecording();
        PutScriptPoint(60, {}, CVector(0, 0, 0), 0);
        CChopperTarget* p = Launch(mpHero->mPos + CVector(row.distance * U, 0, 0), 60);
        p->Explode();
        if (row.damage < 0)
            EXPECT_EQ(Count("CPlayer::Hit"), 0u);
        else
            EXPECT_EQ(Count("CPlayer::Hit(6,24," + std::to_string(row.damage) + ")"), 1u);
        EXPECT_TRUE(p->IsDead());
        EXPECT_EQ(p->mpTrail, nullptr) << "the trail is let go to fade";
        EXPECT_EQ(CountBits<CGrenadeWave>(GlowList), 1);
        delete p;
        // The wave and the released trail outlive the missile, so they are cleared here or the
        // next row would count two waves.
        Bit_DeleteAll();
    }
}

TEST_F(MissileTest, TheSpeedGrowsHalfAUnitAFrameToItsCap) {
    struct SRow {
        int32_t difficulty, cap;
    };
    // The lower cap is no whole number of steps. At 0x4000 an update, ten updates give 0x28000 and
    // the eleventh would give 0x2C000, so the speed has to be clamped to 0x2A000. The higher cap
    // is met exactly after sixteen.
    for (const SRow row : {SRow{0, 0x2A000}, SRow{1, 0x2A000}, SRow{2, 0x40000}, SRow{3, 0x40000}}) {
        SCOPED_TRACE(row.difficulty);
        Difficulty = row.difficulty;
        // The node is far enough away that the missile is still flying after all 101 updates.
        PutScriptPoint(60, {}, CVector(0, 0, 100000), 0);
        CChopperTarget* p = Launch(CVector(), 60);
        p->mFrames = 2;
        p->Update();
        EXPECT_EQ(p->mSpeed, 2 * 0x2000);
        for (int32_t i = 0; i < 100; ++i)
            p->Update();
        EXPECT_EQ(p->mSpeed, row.cap);
        delete p;
        Bit_DeleteAll();
    }
}

TEST_F(MissileTest, OnTheHardestDifficultyTheMarkerShows20FramesAfterLaunch) {
    for (const int32_t difficulty : {2, 3}) {
        SCOPED_TRACE(difficulty);
        Difficulty = difficulty;
        PutScriptPoint(60, {61}, CVector(0, 0, 50000), 0);
        // Node 61 is a plain object and not a script point, so the chain ends at 60 and the marker
        // goes there.
        PutObject(61, 0, {}, CVector());
        CChopperTarget* p = Launch(CVector(), 60);
        EXPECT_EQ(p->mMarkerNode, 60);
        EXPECT_EQ(p->mDelay, difficulty == 3 ? 20 : 0);
        // One frame an update makes the delay easy to follow: 19 updates take it from 20 to 1, the
        // last value before it runs out. On difficulty 2 the loop doesn't run, as the delay is 0
        // from the start.
        p->mFrames = 1;
        for (int32_t i = 0; i < 19 && difficulty == 3; ++i)
            p->Update();
        EXPECT_EQ(p->mDelay, difficulty == 3 ? 1 : 0);
        delete p;
        Bit_DeleteAll();
    }
}

TEST_F(MissileTest, AChainOfWayPointsIsFlownThenTheLastLinksArePulsed) {
    PutScriptPoint(60, {61}, CVector(0, 0, 1000), 0);
    PutScriptPoint(61, {62, 63}, CVector(1000, 0, 1000), 0);
    PutObject(62, 0, {}, CVector());
    PutObject(63, 0, {}, CVector());
    // The hero is put far from the whole route, so the flight is decided by the way points alone.
    mpHero->mPos = CVector(0, 0, 50000 * U);
    CChopperTarget* p = Launch(CVector(), 60);
    EXPECT_EQ(p->mMarkerNode, 61) << "the marker: the last node whose first link is no IDSCRIPTPOINT";
    EXPECT_EQ(p->mDestination, CVector(0, 0, 1000 * U));
    bool reached61 = false;
    // The limit turns a missile that never ends into a failed check instead of a hang.
    for (int32_t i = 0; i < 400 && !p->IsDead(); ++i) {
        p->mFrames = 2;
        p->Update();
        // Node 61 is the target for only part of the flight, so it is looked for after each update
        // and remembered.
        reached61 |= p->mWayPoint == 61;
    }
    EXPECT_TRUE(reached61);
    EXPECT_TRUE(p->IsDead());
    EXPECT_TRUE(mCapture->Saw("Bad node sent to Trig_SendPulseToNode")) << "both links pulsed (no file loaded)";
    delete p;
}

// Node 0 is a node like any other: a chain ending there has its marker there.
TEST_F(MissileTest, AMarkerOnNodeZeroIsDrawn) {
    PutScriptPoint(0, {5}, CVector(0, 0, 1000), 0);
    PutObject(5, 0, {}, CVector());
    // The missile starts far behind the camera set below, while the marker's node lies in front of
    // it.
    CChopperTarget* p = Launch(CVector(0, 0, -5000 * U), 0);
    EXPECT_EQ(p->mMarkerNode, 0);
    STextureEntry texture{};
    texture.mX1 = 32;
    texture.mY2 = 16;
    p->mpMarkerTexture = &texture;
    SetView(CVector(0, 0, -500));
    p->Render();
    // Each arrowhead line reaches the back end as one quad, so the sum is 2 + 2 * 3 = 8.
    EXPECT_EQ(DrawnLayers.size(), 2u + 6u) << "two marker halves and two arrowheads of three lines";
    p->mpMarkerTexture = nullptr;
    DrawnLayers.clear();
    p->Render();
    EXPECT_TRUE(DrawnLayers.empty()) << "no texture, no marker";
}

// A chain of first links that comes round in a loop: no marker, and the flight ends after one pass.
TEST_F(MissileTest, ALoopedChainEndsAfterOnePass) {
    // The node count is cut to the three nodes of the loop; TearDown restores it.
    NumTrigNodes = 3;
    PutScriptPoint(0, {1}, CVector(0, 0, 600), 0);
    PutScriptPoint(1, {2}, CVector(600, 0, 600), 0);
    PutScriptPoint(2, {0}, CVector(600, 0, 0), 0);
    CChopperTarget* p = Launch(CVector(), 0);
    // Each node's first link is another script point, so none qualifies as the end. The result has
    // to be a value of its own, because 0 is a valid node.
    EXPECT_EQ(p->mMarkerNode, CChopperTarget::NO_MARKER);
    for (int32_t i = 0; i < 2000 && !p->IsDead(); ++i) {
        p->mFrames = 2;
        p->Update();
    }
    EXPECT_TRUE(p->IsDead());
    delete p;
}

TEST_F(MissileTest, AMissileWithoutTrailOrModelStillFliesAndExplodes) {
    PutScriptPoint(60, {}, CVector(0, 0, 300), 0);
    CChopperTarget* p = Launch(CVector(), 60);
    EXPECT_NE(p->mFlags & CBody::BODYFLAG_HIDDEN, 0) << "no model in the object file: no body drawn";
    ASSERT_NE(p->mpTrail, nullptr);
    EXPECT_EQ(p->mpTrail->mProtected, 1);
    // The trail is removed as if the effects had lost it: protection comes off first, then it dies
    // and is reaped. The missile's pointer is nulled by hand afterwards, or its next update would
    // use a trail that is gone.
    p->mpTrail->mProtected = 0;
    p->mpTrail->Die();
    Bit_Reap();
    p->mpTrail = nullptr;
    for (int32_t i = 0; i < 200 && !p->IsDead(); ++i) {
        p->mFrames = 2;
        p->Update();
    }
    EXPECT_TRUE(p->IsDead());
    delete p;
}

// The object file the trigger file names holds the missile's model by its checksum.
TEST_F(MissileTest, TheMissileTakesItsModelFromTheObjectFile) {
    constexpr int32_t OBJ_REGION = 8;
    uint8_t checksums[8] = {0x11, 0x22, 0x33, 0x44, 0xCD, 0x63, 0xEF, 0x8C};  // models 0 and 0x8CEF63CD
    SPSXRegion& r = PSXRegions[OBJ_REGION];
    r = SPSXRegion{};
    std::strcpy(r.mName, "objfile");
    r.mUsable = 1;
    r.mpImage = checksums;
    // The checksum table starts at offset 0 of the image and has one four-byte entry for each
    // model. The wanted checksum is the second entry, hence model index 1 below.
    r.mChecksums = 0;
    r.mModelCount = 2;
    const char* pSavedName = ObjFileName;
    const int8_t savedRegion = ObjFileRegion;
    ObjFileName = "objfile";
    ObjFileRegion = OBJ_REGION;
    PutScriptPoint(60, {}, CVector(0, 0, 300), 0);
    CChopperTarget* p = Launch(CVector(), 60);
    EXPECT_EQ(p->mRegion, OBJ_REGION);
    EXPECT_EQ(p->mModel, 1);
    EXPECT_EQ(p->mFlags & CBody::BODYFLAG_HIDDEN, 0);
    EXPECT_EQ(p->mType, CHOPPERTARGET);
    EXPECT_EQ(BaddyList, p);
    // The missile goes first, while its region is still filled in. The region must then be reset
    // before the test returns, because its image is an array on this test's stack.
    delete p;
    ObjFileName = pSavedName;
    ObjFileRegion = savedRegion;
    r = SPSXRegion{};
}

}  // namespace
