// The sniper target: track, lock, swing, sweep and wait for its tracers; the sweep's length; the taunts;
// and the safe forms of a missing link, lost tracers and a missing reticle.
#include "chopper_fixture.h"

#include "core/system/pctimer.h"
#include "render/hud_draw.h"

namespace {

// The tests move the game clock by hand from a fixed 1000, so shots and time stamps come out the
// same on each run. The clock and the HUD back end are globals, restored in TearDown. The quad
// counter is static because the drawing lambda captures nothing, so SetUp has to zero it.
class SniperTest : public ChopperTest {
protected:
    void SetUp() override {
        ChopperTest::SetUp();
        mSavedTicks = GameTicks.load();
        GameTicks = 1000;
        mSavedBackEnd = HudBackEnd;
        HudBackEnd.mpSetTexture = [](int32_t, int32_t) {};
        HudBackEnd.mpDrawQuad = [](const SPCScreenVertex&, const SPCScreenVertex&, const SPCScreenVertex&,
                                   const SPCScreenVertex&, float) { ++Quads; };
        Quads = 0;
        SetView(CVector(0, -500, 0));
    }
    void TearDown() override {
        HudBackEnd = mSavedBackEnd;
        GameTicks = mSavedTicks;
        ChopperTest::TearDown();
    }
    // The target sits at node 90 and takes its aim point from the position of its linked node 91.
    // It is made through the chopper create function, which receives the record and the result
    // pointer as integers, so both need to live only for that call.
    CSniperTarget* MakeSniper(const CVector& aim) {
        PutObject(90, SNIPERTARGET, {91}, CVector(0, -500, 0));
        PutScriptPoint(91, {}, aim);
        const STrigCreateRecord record = Record(90, SNIPERTARGET);
        CItem* pOut = nullptr;
        Chopper_Create(reinterpret_cast<intptr_t>(&record), reinterpret_cast<intptr_t>(&pOut));
        return static_cast<CSniperTarget*>(pOut);
    }
    // One frame: the target's update, then the tracers', two ticks on.
    void Frame(CSniperTarget* p) {
        // The clock moves first, so the update already sees the new time.
        GameTicks += 2;
        Step(p);
        RunBits();
    }
    static inline int32_t Quads = 0;
    uint32_t mSavedTicks = 0;
    SHudBackEnd mSavedBackEnd{};
};

TEST_F(SniperTest, ATargetTracksLocksSweepsAndTracksAgain) {
    mpHero->mPos = CVector(0, 0, 3000 * U);
    CSniperTarget* p = MakeSniper(CVector(500, 0, 3000));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(ControlBaddyList, p);
    EXPECT_EQ(p->mAimPoint, CVector(500 * U, 0, 3000 * U));
    EXPECT_EQ(p->mCountdown, 180);
    // The countdown is checked on both sides of its edge: frame 179 still tracks, frame 180 locks.
    for (int32_t i = 0; i < 179; ++i)
        Frame(p);
    EXPECT_EQ(p->mState, 0);
    Frame(p);
    EXPECT_EQ(p->mState, 1) << "180 frames of tracking";
    EXPECT_EQ(mpHero->mSenseFrames, 120);
    // The count runs on through both loops, so 3000 limits the lock and the sweep together.
    int32_t frames = 0;
    while (p->mState == 1 && frames < 1000) {
        Frame(p);
        ++frames;
    }
    ASSERT_EQ(p->mState, 2);
    EXPECT_GE(p->mSweepLength, 512);
    while (p->mState == 2 && frames < 3000) {
        Frame(p);
        ++frames;
    }
    EXPECT_EQ(p->mState, 0);
    EXPECT_EQ(p->mCountdown, 180);
    EXPECT_GT(p->mShotsFired, 0);
    // The sweep ends only once each tracer fired has reported back.
    EXPECT_EQ(p->mShotsDone, p->mShotsFired);
    // The bound takes 8 units of sweep a frame and, at two ticks a frame, more than 5 frames
    // between shots. A sweep of 512 gives 512 / 8 / 5 + 1 = 13 shots.
    EXPECT_LE(p->mShotsFired, p->mSweepLength / 8 / 5 + 1) << "a shot every 11 ticks at most";
}

TEST_F(SniperTest, TheSweepIsTwiceTheDistanceToTheHeroButAtLeast512) {
    struct SRow {
        int32_t distance, length;
    };
    // Twice 100 is 200, which is raised to 512; 256 gives exactly 512, and from there the doubled
    // distance counts.
    for (const SRow row : {SRow{100, 512}, SRow{256, 512}, SRow{300, 600}, SRow{1000, 2000}}) {
        SCOPED_TRACE(row.distance);
        mpHero->mPos = CVector(row.distance * U, 0, 3000 * U);
        CSniperTarget* p = MakeSniper(CVector(0, 0, 3000));
        // The target is put straight into the lock with its aim already on the lock point, so a
        // single step starts the sweep.
        p->mState = 1;
        p->mLockPoint = p->mAimPoint;
        Step(p);
        EXPECT_EQ(p->mState, 2);
        EXPECT_EQ(p->mSweepLength, row.length);
        EXPECT_EQ(p->mSweepPos, 0);
        EXPECT_GT(p->mSweepDir.x, 4000) << "toward the hero";
        delete p;
    }
}

TEST_F(SniperTest, TheFirstUpdateSpeaksAFarTaunt) {
    CSniperTarget* p = MakeSniper(CVector(500, 0, 3000));
    Step(p);
    ASSERT_EQ(mWorld.mSpeech.size(), 1u);
    EXPECT_EQ(mWorld.mSpeech[0].first, 21);
    // The line is picked from three, so the test accepts any of 11 to 13.
    EXPECT_GE(mWorld.mSpeech[0].second, 11);
    EXPECT_LE(mWorld.mSpeech[0].second, 13);
    EXPECT_EQ(p->mFarTick, 1000u);
}

// Tracers that are gone without reporting back (the effects cleared) must not hold the sweep forever.
TEST_F(SniperTest, LostTracersDoNotStallTheSweep) {
    mpHero->mPos = CVector(0, 0, 3000 * U);
    CSniperTarget* p = MakeSniper(CVector(0, 0, 3000));
    p->mState = 1;
    p->mLockPoint = p->mAimPoint;
    Step(p);
    ASSERT_EQ(p->mState, 2);
    // Twenty ticks are more than the 11 between shots, so the next step fires one.
    GameTicks += 20;
    Step(p);
    ASSERT_EQ(p->mShotsFired, 1);
    // The tracer is deleted before it can report. The loop below does the same after each step and
    // never runs the effects, so no report ever comes.
    Bit_DeleteAll();
    for (int32_t i = 0; i < 200 && p->mState == 2; ++i) {
        GameTicks += 2;
        Step(p);
        Bit_DeleteAll();
    }
    EXPECT_EQ(p->mState, 0);
}

TEST_F(SniperTest, ATargetWithoutALinkStaysStill) {
    PutObject(90, SNIPERTARGET, {}, CVector(0, -500, 0));
    auto* p = new CSniperTarget(90);
    EXPECT_TRUE(mCapture->Saw("No link for snipertarget"));
    // This is more than twice the 180 frames after which a linked target locks.
    for (int32_t i = 0; i < 400; ++i) {
        GameTicks += 2;
        Step(p);
    }
    EXPECT_EQ(p->mState, 0);
    EXPECT_EQ(Tracers(), 0);
}

TEST_F(SniperTest, TheReticleIsDrawnOnScreenOnly) {
    CSniperTarget* p = MakeSniper(CVector(0, -500, 1000));
    STextureEntry texture{};
    texture.mX1 = 40;
    texture.mY2 = 40;
    p->mpReticle = &texture;
    p->Render();
    EXPECT_EQ(Quads, 5) << "four quarters and the shade";
    Quads = 0;
    p->mAimPoint = CVector(5000 * U, -500 * U, 1000 * U);  // far off to the side
    p->Render();
    EXPECT_EQ(Quads, 0);
    // The aim point comes back on screen first, so only the missing texture can explain the empty
    // count.
    p->mAimPoint = CVector(0, -500 * U, 1000 * U);
    p->mpReticle = nullptr;
    p->Render();
    EXPECT_EQ(Quads, 0) << "no texture, no reticle";
}

}  // namespace
