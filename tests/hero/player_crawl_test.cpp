// The hero crawling in a box room: a crawlable wall he sticks to after pushing into it, its top edge into
// the ceiling, the ceiling's far edge over a beam, a fence, and a wall flagged not crawlable; scripted
// pads with tapes of his state, position and camera preset per frame.
#include <gtest/gtest.h>

#include <algorithm>

#include "hero/player.h"
#include "hero/player_internal.h"
#include "render/m3dutils.h"
#include "tests/hero/hero_fixture.h"
#include "tests/replay/tape.h"
#include "world/camera.h"

namespace {
constexpr int32_t JUMP = 1 << BTN_JUMP;
constexpr int8_t UP = -127;

struct SCrawlTapes {
    CTape<uint32_t> mState{"state"};
    CTape<int32_t> mY{"hero y"}, mZ{"hero z"}, mPreset{"camera preset"}, mWall{"on wall"}, mCeiling{"on ceiling"};
    CTape<int32_t> mCrawling{"crawling"}, mWallContact{"wall contact"};

    void Record(uint64_t t, const CPlayer& p) {
        mState.Record(t, p.mState);
        mY.Record(t, p.mPos.y / U);
        mZ.Record(t, p.mPos.z / U);
        mPreset.Record(t, p.mCamPreset);
        mWall.Record(t, p.mOnWall);
        mCeiling.Record(t, p.mOnCeiling);
        mCrawling.Record(t, p.mCrawling);
        mWallContact.Record(t, (p.mContact & CONTACT_WALL) != 0);
    }
    uint64_t FirstIn(uint32_t state, uint64_t from = 0) const {
        for (size_t i = 0; i < mState.size(); ++i)
            if (mState.frames()[i] >= from && mState.values()[i] == state) return mState.frames()[i];
        return 0;
    }
    template <typename T>
    static uint64_t FirstWith(const CTape<T>& tape, T value, uint64_t from = 0) {
        for (size_t i = 0; i < tape.size(); ++i)
            if (tape.frames()[i] >= from && tape.values()[i] == value) return tape.frames()[i];
        return 0;
    }
};

class CCrawlTest : public CHeroTest {
protected:
    // The room, in whole units: a floor at y 0 over x -1000..1000, z -1500..1500; the crawlable wall at
    // z 1500 facing -Z, 600 high; the ceiling at y -600; a wall not crawlable at x 1000 facing -X; a
    // fence at x -1000 facing +X, 300 high, under a crawlable panel up to the ceiling. With `ledge` the
    // crawlable wall is 300 high with a ledge on top (an outside edge) and no ceiling over it.
    void SetRoom(bool ledge = false, int16_t ceilingY = -600) {
        const ByteVec floor = FaceModel({{{-1000, 0, -1500}, {-1000, 0, 1500}, {1000, 0, -1500}, {1000, 0, 1500}}},
                                        {0, -4096, 0});
        const int16_t top = ledge ? -300 : -600;
        const ByteVec wall = FaceModel({{{-1000, top, 0}, {1000, top, 0}, {-1000, 0, 0}, {1000, 0, 0}}}, {0, 0, -4096});
        const ByteVec ceiling = FaceModel({{{-1000, 0, -1500}, {1000, 0, -1500}, {-1000, 0, 1500}, {1000, 0, 1500}}},
                                          {0, 4096, 0});
        const ByteVec onTop = FaceModel({{{-1000, 0, 0}, {-1000, 0, 500}, {1000, 0, 0}, {1000, 0, 500}}}, {0, -4096, 0});
        const ByteVec far = FaceModel({{{0, -600, -1500}, {0, 0, -1500}, {0, -600, 1500}, {0, 0, 1500}}},
                                      {-4096, 0, 0}, FU_NONCRAWLABLE);
        const ByteVec fence = FaceModel({{{0, -300, -1500}, {0, -300, 1500}, {0, 0, -1500}, {0, 0, 1500}}},
                                        {4096, 0, 0}, FU_NONCRAWLABLE | FU_FENCE);
        const ByteVec panel = FaceModel({{{0, -600, -1500}, {0, -600, 1500}, {0, -300, -1500}, {0, -300, 1500}}},
                                        {4096, 0, 0});
        SetEnviro({floor, wall, ledge ? onTop : ceiling, far, fence, panel},
                  {CVector(0, 0, 0), CVector(0, 0, 1500 * U),
                   ledge ? CVector(0, -300 * U, 1500 * U) : CVector(0, ceilingY * U, 0), CVector(1000 * U, 0, 0),
                   CVector(-1000 * U, 0, 0), CVector(-1000 * U, 0, 0)});
        SetHeroHooks({{}, {}, {0, 0, 41 * 16}});  // hook 2, where he holds on: his hands, toward a wall ahead
        SetCrawlRig({});
    }
    // The edge animations carry him round their edges: the inside ones 90 units up (onto the ceiling),
    // the one over the top of the wall 130 up and 100 on (onto the ledge). Those given have no frames.
    void SetCrawlRig(const std::vector<int32_t>& noFrames) {
        std::vector<SPsxTransformAnim> anims(MAX_ANIMS);
        for (int32_t i = 0; i < MAX_ANIMS; ++i) {
            const bool none = std::find(noFrames.begin(), noFrames.end(), i) != noFrames.end();
            anims[size_t(i)].frameWord = none ? 0 : ANIM_FRAMES;
            anims[size_t(i)].transforms.assign(none ? 1 : ANIM_FRAMES, SPsxAnimTransform{});
        }
        for (int32_t a : {60, 61, 62, 66, 67, 68, 72, 78})
            for (SPsxAnimTransform& t : anims[size_t(a)].transforms)
                t.trans = {0, -90 * 16, 0};
        for (SPsxAnimTransform& t : anims[59].transforms)
            t.trans = {0, -130 * 16, 100 * 16};
        mHeroAnims = PsxAnim_WriteTransformTable(anims);
        PSXRegions[HERO_REGION].mAnims = std::span<uint8_t>(mHeroAnims);
    }

    // A hero whose one part carries the hooks, so hook 2 follows him.
    CPlayer* MakeCrawler(const CVector& pos) {
        CPlayer* p = MakeHero(pos);
        mParts = PsxAnim_WritePartList({{0, 0}});
        M3dUtils_InitHierarchy(p, mParts.data());
        return p;
    }

    // Runs the script for `frames` frames of two ticks from tick t, recording each.
    void Run(CPlayer* p, const std::vector<SPadScript>& script, int32_t frames, SCrawlTapes& tapes, CCamera* pCam = nullptr) {
        for (int32_t i = 0; i < frames; ++i, mTick += 2) {
            Frame(p, script, mTick);
            if (pCam) pCam->Update();
            tapes.Record(uint64_t(mTick), *p);
        }
    }
    int32_t mTick = 0;
    ByteVec mParts;
};
}  // namespace

TEST_F(CCrawlTest, PushingIntoTheWallSticksHimAfterMoreThanTwentyTicks) {
    SetRoom();
    CPlayer* p = MakeCrawler(CVector(0, -96 * U, 1300 * U));
    auto* pCam = new CCamera(p);
    SCrawlTapes tapes;
    Run(p, {{0, 0, 0, 0}, {10, 0, UP, 0}, {92, 0, 0, 0}}, 48, tapes, pCam);
    const uint64_t stuck = tapes.FirstIn(PS_STICKWALL);
    ASSERT_NE(stuck, 0u) << tapes.mState << tapes.mZ;
    // Blocked by the wall from the first frame at the z he sticks at; more than 20 ticks of pushing.
    const uint64_t blocked = SCrawlTapes::FirstWith<int32_t>(tapes.mZ, tapes.mZ.at(stuck));
    ASSERT_LT(blocked, stuck);
    EXPECT_GT(stuck - blocked, 20u) << tapes.mZ;
    EXPECT_LE(stuck - blocked, 24u) << tapes.mZ;
    // Exactly: the frames of two ticks count 2, 4, .. from the first with the wall met head-on, and the
    // eleventh (22 ticks, the first above 20) sticks; the wall stays met all the while.
    const uint64_t met = SCrawlTapes::FirstWith<int32_t>(tapes.mWallContact, 1);
    ASSERT_NE(met, 0u) << tapes.mWallContact;
    EXPECT_EQ(stuck, met + 20) << tapes.mWallContact;
    for (uint64_t t = met; t < stuck; t += 2)
        EXPECT_EQ(tapes.mWallContact.at(t), 1) << t;
    EXPECT_EQ(p->mCrawling, 1) << tapes.mState;
    EXPECT_EQ(p->mOnWall, 1);
    EXPECT_EQ(p->mGroundNormal.z, -4096);
    // Jump lets go of the wall; he falls back to the floor.
    Run(p, {{0, 0, 0, 0}, {mTick + 2, JUMP, 0, 0}, {mTick + 6, 0, 0, 0}}, 60, tapes, pCam);
    EXPECT_NE(tapes.FirstIn(PS_FALL, stuck), 0u) << tapes.mState;
    EXPECT_EQ(p->mCrawling, 0);
    EXPECT_EQ(p->mOnWall, 0);
    EXPECT_NEAR(p->mPos.y / U, -96, 1) << tapes.mY;
}

TEST_F(CCrawlTest, HeNeverSticksToTheWallThatIsNotCrawlable) {
    SetRoom();
    CPlayer* p = MakeCrawler(CVector(700 * U, -96 * U, 0));
    p->SetOrientation(true, CVector(-4096, 0, 0));  // facing +X
    auto* pCam = new CCamera(p);
    SCrawlTapes tapes;
    CTape<int32_t> x{"hero x"};
    // He runs into the far wall and keeps pushing for two seconds.
    for (int32_t i = 0; i < 120; ++i, mTick += 2) {
        Frame(p, {{0, 0, 0, 0}, {10, 0, UP, 0}}, mTick);
        pCam->Update();
        tapes.Record(uint64_t(mTick), *p);
        x.Record(uint64_t(mTick), p->mPos.x / U);
    }
    EXPECT_GT(x.last(), 1000 - 100) << x;
    EXPECT_EQ(tapes.FirstIn(PS_STICKWALL), 0u) << tapes.mState;
    EXPECT_EQ(tapes.mCrawling.changes(), 0u);
}

TEST_F(CCrawlTest, HeCrawlsUpTheWallOntoTheCeilingWithTheStickInvertedAndJumpsOff) {
    SetRoom();
    CPlayer* p = MakeCrawler(CVector(0, -96 * U, 1300 * U));
    auto* pCam = new CCamera(p);
    pCam->SetMode(CAMMODE_FOLLOW);
    SCrawlTapes tapes;
    Run(p, {{0, 0, 0, 0}, {10, 0, UP, 0}}, 300, tapes, pCam);
    const uint64_t onWall = SCrawlTapes::FirstWith<int32_t>(tapes.mWall, 1);
    const uint64_t inside = tapes.FirstIn(PS_CRAWLIN);
    ASSERT_NE(onWall, 0u) << tapes.mState;
    EXPECT_EQ(tapes.mPreset.at(onWall), 1) << tapes.mPreset;
    ASSERT_NE(inside, 0u) << tapes.mState << tapes.mY;
    EXPECT_LT(tapes.mY.delta(onWall, inside), -200) << tapes.mY;  // up the wall
    const uint64_t onCeiling = SCrawlTapes::FirstWith<int32_t>(tapes.mCeiling, 1);
    ASSERT_NE(onCeiling, 0u) << tapes.mState << tapes.mY;
    EXPECT_EQ(tapes.mPreset.at(onCeiling), 2) << tapes.mPreset;
    EXPECT_EQ(p->mOnCeiling, 1);
    EXPECT_EQ(p->mGroundNormal.y, 4096);
    EXPECT_NEAR(p->mPos.y / U, -600 + 96, 1);
    EXPECT_EQ(p->mCeilingInvert, 1);
    // The stick is let go (the latch clears), then jump drops him to the floor.
    Run(p, {{0, 0, 0, 0}, {mTick + 4, JUMP, 0, 0}, {mTick + 8, 0, 0, 0}}, 120, tapes, pCam);
    EXPECT_EQ(p->mCeilingInvert, 0);
    EXPECT_EQ(p->mOnCeiling, 0);
    EXPECT_EQ(p->mCrawling, 0);
    EXPECT_NEAR(p->mPos.y / U, -96, 1) << tapes.mY;
    EXPECT_EQ(p->mCamPreset, 0) << tapes.mPreset;
    // Round the room the camera went from the ground preset to the wall's, the ceiling's, and back.
    std::vector<int32_t> presets;
    for (int32_t v : tapes.mPreset.values())
        if (v >= 0 && (presets.empty() || presets.back() != v)) presets.push_back(v);
    ASSERT_GE(presets.size(), 4u) << tapes.mPreset;
    EXPECT_EQ(std::vector<int32_t>(presets.begin(), presets.begin() + 3), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(presets.back(), 0);
}

TEST_F(CCrawlTest, OverTheTopOfTheWallHeStandsOnTheLedge) {
    SetRoom(true);
    CPlayer* p = MakeCrawler(CVector(0, -96 * U, 1300 * U));
    auto* pCam = new CCamera(p);
    pCam->SetMode(CAMMODE_FOLLOW);
    SCrawlTapes tapes;
    Run(p, {{0, 0, 0, 0}, {10, 0, UP, 0}}, 200, tapes, pCam);
    const uint64_t over = tapes.FirstIn(PS_CRAWLOUT);
    ASSERT_NE(over, 0u) << tapes.mState << tapes.mY;
    EXPECT_EQ(tapes.mWall.at(over - 2), 1);
    EXPECT_LT(tapes.mY.at(over), -150) << tapes.mY;  // near the top
    // Onto the floor of the ledge: off the wall, not crawling, the ground preset, standing on top.
    const uint64_t off = SCrawlTapes::FirstWith<int32_t>(tapes.mCrawling, 0, over);
    ASSERT_NE(off, 0u) << tapes.mCrawling;
    EXPECT_EQ(tapes.mPreset.at(off), 0) << tapes.mPreset;
    EXPECT_EQ(tapes.mWall.at(off), 0);
    EXPECT_EQ(tapes.mY.at(off), -300 - 96) << tapes.mY;
    EXPECT_GT(tapes.mZ.at(off), 1500) << tapes.mZ;
    const uint64_t fell = tapes.FirstIn(PS_FALL, over);
    EXPECT_TRUE(fell == 0 || fell > off + 20) << tapes.mState;  // he runs on over the ledge, and off its end
}

TEST_F(CCrawlTest, AnEdgeAnimationOfNoFramesMovesTheCameraOverOneFrame) {
    SetRoom();
    SetCrawlRig({60});
    CPlayer* p = MakeCrawler(CVector(0, -96 * U, 1300 * U));
    auto* pCam = new CCamera(p);
    pCam->SetMode(CAMMODE_FOLLOW);
    SCrawlTapes tapes;
    int32_t frames = -1;
    for (int32_t i = 0; i < 200 && frames < 0; ++i, mTick += 2) {
        Frame(p, {{0, 0, 0, 0}, {10, 0, UP, 0}}, mTick);
        tapes.Record(uint64_t(mTick), *p);
        if (p->mState == PS_CRAWLIN) frames = pCam->mTripodMotionFrames;
        pCam->Update();
    }
    ASSERT_EQ(p->mAnim, 60) << tapes.mState;
    EXPECT_EQ(frames, 1);
    EXPECT_FALSE(mCapture->Saw("bad time value in SetTripodMotion"));
}

TEST_F(CCrawlTest, CrawlingDownThePanelOntoTheFenceClimbsIt) {
    SetRoom();
    CPlayer* p = MakeCrawler(CVector(-1000 * U + 96 * U, -500 * U, 0));
    auto* pCam = new CCamera(p);
    pCam->SetMode(CAMMODE_FOLLOW);
    // Crawling on the panel above the fence, facing down it.
    p->mCrawling = 1;
    p->mFirstFrameDone = 1;
    p->mGroundNormal = CSVector(4096, 0, 0);
    p->mHeadingDelta = 0;
    p->SetOrientation(true, CVector(0, -4096, 0));
    p->mOnWall = 1;
    p->mState = PS_STAND;
    p->mContact = CONTACT_GROUND;
    SCrawlTapes tapes;
    Run(p, {{0, 0, 0, 0}, {4, 0, 127, 0}}, 150, tapes, pCam);
    const uint64_t climb = tapes.FirstIn(PS_CRAWLOUT);
    ASSERT_NE(climb, 0u) << tapes.mState << tapes.mY;
    EXPECT_GT(tapes.mY.at(climb), -300 - 100) << tapes.mY;  // down at the fence's top
    EXPECT_EQ(tapes.mPreset.at(climb), 0) << tapes.mPreset;
    EXPECT_EQ(p->mCrawling, 0);
    EXPECT_EQ(p->mOnWall, 0);
}

TEST_F(CCrawlTest, TheLatchesKeepTheStickAcrossAWallCeilingEdge) {
    struct SRow {
        uint8_t wall, ceiling;
        int16_t aheadY;
        int8_t stickX;
        uint8_t wallInvert, ceilingInvert;
        bool set;
        uint8_t toCeiling, toWall, wallInvertAfter, ceilingInvertAfter;
    };
    const SRow rows[] = {
        {1, 0, 4096, 127, 0, 0, true, 1, 0, 0, 0},     // on a wall pushing on toward the ceiling
        {1, 0, 4096, -127, 0, 0, true, 0, 0, 0, 1},    // not pushing on: the ceiling inverts
        {1, 0, 4096, -127, 1, 0, true, 1, 0, 0, 0},    // inverted on the wall, so back is on
        {1, 0, 4096, -127, 0, 0, false, 0, 0, 0, 0},   // asked only: nothing inverts
        {1, 0, -4096, 127, 1, 0, true, 0, 0, 0, 0},    // a floor ahead clears the wall latch
        {0, 1, 0, -127, 0, 0, true, 0, 1, 1, 0},       // on the ceiling pushing on toward a wall
        {0, 1, 0, 127, 0, 1, false, 0, 1, 0, 0},       // inverted on the ceiling, forward is on
        {0, 1, 0, 127, 0, 0, true, 0, 0, 0, 0},
    };
    CPlayer* p = MakeCrawler(CVector());
    for (const SRow& row : rows) {
        SCOPED_TRACE(&row - rows);
        p->mOnWall = row.wall;
        p->mOnCeiling = row.ceiling;
        p->mWallCheck.mHitNormal = CSVector(0, row.aheadY, 0);
        p->mStickX = row.stickX;
        p->mWallInvert = row.wallInvert;
        p->mCeilingInvert = row.ceilingInvert;
        p->mToCeilingHeld = p->mToWallHeld = 0;
        p->UpdateCrawlLatches(row.set);
        EXPECT_EQ(p->mToCeilingHeld, row.toCeiling);
        EXPECT_EQ(p->mToWallHeld, row.toWall);
        EXPECT_EQ(p->mWallInvert, row.wallInvertAfter);
        EXPECT_EQ(p->mCeilingInvert, row.ceilingInvertAfter);
    }
}

TEST_F(CCrawlTest, AJumpWithTheButtonHeldCatchesTheCeiling) {
    SetRoom(false, -400);
    CPlayer* p = MakeCrawler(CVector(0, -96 * U, 0));
    auto* pCam = new CCamera(p);
    pCam->SetMode(CAMMODE_FOLLOW);
    SCrawlTapes tapes;
    Run(p, {{0, 0, 0, 0}, {40, JUMP, 0, 0}}, 80, tapes, pCam);
    const uint64_t caught = SCrawlTapes::FirstWith<int32_t>(tapes.mCeiling, 1);
    ASSERT_NE(caught, 0u) << tapes.mState << tapes.mY;
    EXPECT_EQ(p->mCrawling, 1);
    EXPECT_NEAR(p->mPos.y / U, -400 + 96, 1) << tapes.mY;
    EXPECT_EQ(p->mGroundNormal.y, 4096);
    EXPECT_EQ(tapes.mPreset.at(caught), 2) << tapes.mPreset;
}

TEST_F(CCrawlTest, FallingAgainstTheWallHighUpCatchesIt) {
    SetRoom();
    CPlayer* p = MakeCrawler(CVector(0, -400 * U, 1420 * U));
    auto* pCam = new CCamera(p);
    pCam->SetMode(CAMMODE_FOLLOW);
    p->mFirstFrameDone = 1;
    p->SetOrientation(true, CVector(0, 0, -4096));  // facing the wall
    p->SetMove(212, 0, -1);
    p->mState = PS_FALL;
    p->mIgnoreInputFrames = 0;
    p->mVel = CVector(0, 0, 20 * U);
    SCrawlTapes tapes;
    Run(p, {{0, 0, UP, 0}}, 30, tapes, pCam);
    const uint64_t caught = SCrawlTapes::FirstWith<int32_t>(tapes.mWall, 1);
    ASSERT_NE(caught, 0u) << tapes.mState << tapes.mY << tapes.mZ;
    EXPECT_EQ(p->mCrawling, 1);
    EXPECT_EQ(p->mGroundNormal.z, -4096);
    EXPECT_LT(tapes.mY.at(caught), -180) << tapes.mY;
}

TEST_F(CCrawlTest, AWallBesideHisHandsStopsTheCrawlStep) {
    SetRoom();
    // Crawling -z along the floor beside the wall at x 1000 that is not crawlable: the side probes from his
    // hands reach 16 units either way.
    struct SRow {
        int32_t x;
        bool moves;
    } rows[] = {{990, false}, {900, true}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.x);
        CPlayer* p = MakeCrawler(CVector(row.x * U, -96 * U, 0));
        p->mCrawling = 1;
        p->mGroundNormal = CSVector(0, -4096, 0);
        p->SetOrientation(true, CVector(0, 0, 4096));
        p->mAngles.y = int16_t(p->GetHeading());
        p->PoseHierarchy();
        p->mVel = CVector(0, 0, -8 * U);
        p->mAccel = CVector();
        p->mVelDecay = {1, 1, 1};
        p->mFrames = 2;
        const CVector start = p->mPos;
        p->MoveStep();
        EXPECT_EQ(p->mPos.z != start.z, row.moves);
        EXPECT_EQ(p->mPos.x, start.x);
        delete p;
    }
}

// An edge is sharp when the dot product of the two surfaces' normals is below 1567: the inside edge then
// takes animation 60 (62, 61 by the side), the outside one 63; a shallower one 72 and 75.
TEST_F(CCrawlTest, AnEdgeIsSharpBelowADotProductOf1567) {
    SetRoom();
    struct SRow {
        int16_t nz;  // the wall met, facing back along -z: the dot product with the wall he is on is -nz
        bool outside;
        int32_t anim;
    } rows[] = {{-1566, false, 60}, {-1567, false, 72}, {-1566, true, 63}, {-1567, true, 75}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.nz);
        SCOPED_TRACE(row.outside);
        CPlayer* p = MakeCrawler(CVector(0, -300 * U, 1400 * U));
        SLineCheck check = {};
        ASSERT_TRUE(Player_Probe(check, p->mPos, p->mPos + CVector(0, 0, 200 * U)));
        p->mWallCheck = check;
        p->mWallCheck.mHitNormal = CSVector(0, 0, row.nz);
        p->mGroundNormal = CSVector(0, 0, -4096);
        p->mSide = CVector(4096, 0, 0);
        p->mCrawling = 1;
        p->mOnWall = 1;
        p->mCrawlStepUndone = row.outside;
        EXPECT_TRUE(row.outside ? p->TryCrawlOverEdge() : p->TryCrawlTransition());
        EXPECT_EQ(p->mAnim, row.anim);
        EXPECT_EQ(p->mState, row.outside ? PS_CRAWLOUT : PS_CRAWLIN);
        delete p;
    }
}

// Crawling into a wall met within 80 units ahead, the coming inside edge is to push him on by 88 units
// less the distance to it.
TEST_F(CCrawlTest, AWallMetWhileCrawlingSetsThePushOfTheEdge) {
    SetRoom();
    CPlayer* p = MakeCrawler(CVector(0, -96 * U, 1440 * U));
    p->mCrawling = 1;
    p->mGroundNormal = CSVector(0, -4096, 0);
    p->SetOrientation(true, CVector(0, 0, -4096));  // facing the wall at z 1500
    p->PoseHierarchy();
    p->mVel = CVector(0, 0, 8 * U);
    p->mAccel = CVector();
    p->mFrames = 2;
    p->mTransitionPush[1] = -1;
    p->MoveCrawling();
    ASSERT_TRUE(p->mContact & CONTACT_WALL);
    ASSERT_NE(p->mWallCheck.mpHitItem, nullptr);
    ASSERT_LT(p->mWallCheck.mBest, 80);
    EXPECT_EQ(p->mTransitionPush[1], 88 - p->mWallCheck.mBest);
    delete p;
}

// A crawl step of more than two ticks goes on by half the step of two ticks for each tick beyond two.
TEST_F(CCrawlTest, ALongCrawlStepAddsHalfAStepATickBeyondTwo) {
    SetRoom();
    int32_t d = 0;  // the step of two ticks
    for (const int32_t ticks : {2, 4, 5}) {
        SCOPED_TRACE(ticks);
        CPlayer* p = MakeCrawler(CVector(0, -96 * U, 0));
        p->mCrawling = 1;
        p->mGroundNormal = CSVector(0, -4096, 0);
        p->SetOrientation(true, CVector(-4096, 0, 0));  // facing +X, the open room ahead
        p->mVel = CVector(8 * U, 0, 0);
        p->mAccel = CVector();
        p->mFrames = ticks;
        p->MoveCrawling();
        if (ticks == 2) {
            d = p->mPos.x;
            ASSERT_GT(d, 0);
        }
        EXPECT_EQ(p->mPos.x, d + (d >> 1) * (ticks - 2));
        delete p;
    }
}
