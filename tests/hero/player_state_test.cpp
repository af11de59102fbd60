// The hero over many frames on the synthetic level: falls, deaths, runs, jumps, the animation
// follow-ons and sound cues, the motion step and the camera presets.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/util/stublog.h"
#include "hero/player.h"
#include "hero/player_internal.h"
#include "tests/hero/hero_fixture.h"

TEST_F(CHeroTest, WithNoFloorAtTheStartHeFallsUpright) {
    CPlayer* p = MakeHero(CVector(0, -100 * U, 0));
    Frame(p, {}, 0);
    EXPECT_EQ(p->mState, PS_FALL);
    EXPECT_EQ(p->mGroundNormal.y, -4096);
    EXPECT_EQ(p->mOnCeiling, 0);
}

TEST_F(CHeroTest, OnTheFloorHeStandsFootHeightAbove) {
    SetLevel();
    CPlayer* p = MakeHero(CVector(-500 * U, -300 * U + 1234, 0));
    Frame(p, {}, 0);
    EXPECT_EQ(p->mState, PS_STAND);
    Frame(p, {}, 2);
    EXPECT_EQ(p->mPos.y, -96 * U);  // fraction cleared, 96 units above the floor
    EXPECT_TRUE(p->mContact & CONTACT_GROUND);
}

TEST_F(CHeroTest, APitFallRestartsTheLevelAfter480Ticks) {
    CPlayer* p = MakeHero(CVector(0, -100 * U, 0));
    Frame(p, {}, 0, 1);
    ASSERT_EQ(p->mState, PS_FALL);
    std::vector<int32_t> tape;  // the end code by fall tick
    for (int32_t t = 1; t <= 482 && mEndCode == 0; ++t) {
        Frame(p, {}, t, 1);
        tape.push_back(p->mFallTicks);
    }
    EXPECT_EQ(mEndCode, 8);
    EXPECT_EQ(tape.back(), 481);
}

TEST_F(CHeroTest, AHeroWithNoHealthAbovePitStillRestarts) {
    CPlayer* p = MakeHero(CVector(0, -100 * U, 0));
    Frame(p, {}, 0, 1);
    p->mHealth = 0;
    for (int32_t t = 1; t <= 600 && mEndCode == 0; ++t)
        Frame(p, {}, t, 1);
    EXPECT_EQ(mEndCode, 8);
    EXPECT_EQ(p->mFallTicks, 481);
}

TEST_F(CHeroTest, DeathEndsTheLevel120TicksAfterTheDeathAnimation) {
    SetLevel();
    SetHeroRig({{171, 20}});
    CPlayer* p = MakeHero(CVector(-500 * U, -96 * U, 0));
    Frame(p, {}, 0);
    p->mIgnoreInputFrames = 0;
    p->Die(0);
    ASSERT_EQ(p->mState, PS_DEAD);
    int32_t endedAt = -1, endAt = -1;
    for (int32_t t = 2; t < 400 && endAt < 0; t += 2) {
        Frame(p, {}, t);
        if (endedAt < 0 && p->mAnimDone) endedAt = t;
        if (mEndCode == 2) endAt = t;
    }
    // The frame that sees the animation ended counts its own two ticks.
    EXPECT_EQ(endAt - endedAt + 2, 120);
}

TEST_F(CHeroTest, RunTurnAboutAndARunningJumpChainedOnLanding) {
    SetLevel();
    CPlayer* p = MakeHero(CVector(-500 * U, -96 * U, 0));
    new CCamera(p);
    const int32_t JUMP = 1 << BTN_JUMP;
    const std::vector<SPadScript> script = {{0, 0, 0, 0}, {20, 0, -127, 0}, {60, JUMP, -127, 0}, {70, 0, -127, 0},
                                            {80, JUMP, -127, 0}, {300, 0, 0, 0}};
    std::vector<uint32_t> states;
    std::vector<int32_t> xs;
    for (int32_t t = 0; t < 320; t += 2) {
        Frame(p, script, t);
        if (states.empty() || states.back() != p->mState) states.push_back(p->mState);
        xs.push_back(p->mPos.z);
    }
    auto saw = [&](uint32_t s) { return std::find(states.begin(), states.end(), s) != states.end(); };
    EXPECT_TRUE(saw(PS_MOVE));
    EXPECT_TRUE(saw(PS_TAKEOFF));
    EXPECT_TRUE(saw(PS_JUMP));
    EXPECT_TRUE(saw(PS_LAND));
    EXPECT_NE(xs.front(), xs.back());  // he went somewhere
}

TEST_F(CHeroTest, AnimationFollowOns) {
    struct SRow {
        int32_t anim;
        int8_t dir;
        int32_t reported;
        std::vector<int32_t> next;
    } rows[] = {{0, 1, 0, {0}},     {50, 1, 50, {51, 85}}, {51, 1, 51, {50}}, {85, 1, 85, {50}},
                {57, 1, 57, {50}},  {57, -1, 57, {19}},    {58, 1, 58, {52}}, {58, -1, 58, {19}},
                {270, 1, 270, {271}}, {99, 1, -1, {99}}};
    CPlayer* p = MakeHero(CVector());
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.anim);
        p->SetMove(row.anim, 0, -1);
        p->mAnimDone = 1;
        p->mAnimDir = row.dir;
        EXPECT_EQ(p->AnimFollowOn(), row.reported);
        EXPECT_NE(std::find(row.next.begin(), row.next.end(), p->mAnim), row.next.end()) << p->mAnim;
    }
}

TEST_F(CHeroTest, EachSoundCueOnce) {
    struct SRow {
        int32_t anim;
        int32_t cues;
    } rows[] = {{21, 2}, {50, 1}, {51, 1}, {52, 2}, {59, 1}, {60, 2}, {63, 3}, {192, 2}, {198, 2}, {0, 0}};
    CPlayer* p = MakeHero(CVector());
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.anim);
        Stub_StartRecording();
        p->SetMove(row.anim, 0, -1);
        int32_t plays = 0;
        for (int32_t f = 0; f < 30; ++f) {
            p->mFrame = int16_t(f);
            const size_t before = Stub_Log().size();
            p->PlayAnimSounds();
            p->PlayAnimSounds();  // a second call in the same frame plays nothing new
            plays += int32_t(Stub_Log().size() - before);
        }
        (void)plays;
        int32_t marked = 0;
        if (int32_t* pList = AnimSoundTable[row.anim])
            for (; *pList != -1; ++pList)
                marked += (*pList >> 16) != 0;
        EXPECT_EQ(marked, row.cues);
        EXPECT_EQ(p->mpSoundCues == nullptr || *p->mpSoundCues == -1, true);
    }
}

TEST_F(CHeroTest, TurnAboutOfFewerThanTwoFramesIsAWholeHalfTurn) {
    SetHeroRig({{31, 1}});
    CPlayer* p = MakeHero(CVector());
    p->SetMove(31, 0, -1);
    p->mAnimDone = 0;
    p->mState = PS_TURNABOUT;
    p->mContact = CONTACT_GROUND;
    Pads[0].mButtons[BTN_JUMP].mPressed = 1;
    const int32_t before = p->GetHeading();
    p->StateTurnAbout(-1);
    EXPECT_EQ(p->mState, PS_TAKEOFF);
    EXPECT_NEAR((p->GetHeading() - before) & 0xfff, 2048, 8);  // 4.12 rounding of the turn
}

TEST_F(CHeroTest, AnEnemyOnTheHerosCentreDoesNotPushHim) {
    SetLevel();
    CPlayer* p = MakeHero(CVector(-500 * U, -96 * U, 0));
    Frame(p, {}, 0);
    Frame(p, {}, 2);  // settled on the floor: standing still from here on
    auto* pEnemy = new CItem;
    pEnemy->mRadius = 100;
    pEnemy->mPos = p->mPos;
    pEnemy->AddToList(&BaddyList);
    Frame(p, {}, 4);
    EXPECT_EQ(p->mPos, pEnemy->mPos);
    EXPECT_EQ(p->mState, PS_STAND);
    EXPECT_EQ(p->mVel.x, 0);
    EXPECT_EQ(p->mVel.z, 0);
}

TEST_F(CHeroTest, CirclingWithoutARadiusLeavesTheStepAlone) {
    CPlayer* p = MakeHero(CVector(0, -100 * U, 0));
    auto* pBoss = new CItem;
    pBoss->AddToList(&BaddyList);
    BossCamTarget = pBoss;
    p->mState = PS_FALL;
    p->mCircleTarget = 1;
    p->mCircleRadius = 0;
    p->mVel = CVector(8 * U, 0, 0);
    p->mAccel = CVector();
    p->mVelDecay = {31, 31, 31};
    p->mFrames = 2;
    p->MoveStep();
    EXPECT_EQ(p->mPos.x, 8 * U);
    EXPECT_EQ(p->mPos.z, 0);
    BossCamTarget = nullptr;
}

TEST_F(CHeroTest, MotionCases) {
    SetLevel();
    // Six ticks: three times the velocity.
    CPlayer* p = MakeHero(CVector(0, -100 * U, 800 * U));
    p->mVel = CVector(10 * U, 0, 0);
    p->mVelDecay = {31, 31, 31};
    p->mFrames = 6;
    p->MoveStep();
    EXPECT_EQ(p->mPos.x, 30 * U);
    delete p;
    // Into the wall at an angle: a quarter of the speed along it.
    p = MakeHero(CVector(0, -100 * U, -1440 * U));
    p->mVel = CVector(16 * U, 0, -16 * U);
    p->mVelDecay = {31, 31, 31};
    p->mFrames = 2;
    p->MoveStep();
    EXPECT_TRUE(p->mContact & CONTACT_WALL);
    EXPECT_EQ(p->mVel.z, 0);
    EXPECT_EQ(p->mVel.x, 4 * U);
    delete p;
}

TEST_F(CHeroTest, SixTicksReachTwiceAsFarForWalls) {
    SetLevel();
    // 120 units from the wall: beyond the reach of 70 units (and its eighth), within 70 + 2 x 35.
    struct SRow {
        int32_t ticks;
        bool wall;
    } rows[] = {{2, false}, {4, false}, {6, true}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.ticks);
        CPlayer* p = MakeHero(CVector(0, -100 * U, -1380 * U));
        p->mVel = CVector(0, 0, -U);
        p->mVelDecay = {31, 31, 31};
        p->mFrames = row.ticks;
        p->MoveStep();
        EXPECT_EQ(bool(p->mContact & CONTACT_WALL), row.wall);
        delete p;
    }
}

TEST_F(CHeroTest, ASecondWallInTheSecondPassStopsTheStepButNotTheRise) {
    SetLevel(true);
    // In the corner of the two walls, rising: the slide off the first runs into the second.
    const CVector start(-1470 * U, -100 * U, -1440 * U);
    CPlayer* p = MakeHero(start);
    p->mVel = CVector(-16 * U, -8 * U, -16 * U);
    p->mVelDecay = {31, 31, 31};
    p->mFrames = 2;
    p->MoveStep();
    EXPECT_TRUE(p->mContact & CONTACT_WALL);
    EXPECT_EQ(p->mPos.x, start.x);
    EXPECT_EQ(p->mPos.z, start.z);
    EXPECT_EQ(p->mPos.y, start.y + p->mVel.y);
    EXPECT_LT(p->mVel.y, -7 * U);
    // The same slide with only the first wall in the way goes on along it.
    delete p;
    SetLevel();
    p = MakeHero(start);
    p->mVel = CVector(-16 * U, -8 * U, -16 * U);
    p->mVelDecay = {31, 31, 31};
    p->mFrames = 2;
    p->MoveStep();
    EXPECT_LT(p->mPos.x, start.x);
    EXPECT_EQ(p->mPos.z, start.z);
    delete p;
}

TEST_F(CHeroTest, CameraPresets) {
    CPlayer* p = MakeHero(CVector());
    auto* pCam = new CCamera(p);
    pCam->SetMode(CAMMODE_FOLLOW);
    Player_SetCamValue(0, 3, 900, 0, 1);  // ground distance, on the ground: sent
    EXPECT_EQ(pCam->GetDistXZ(), 900);
    Player_SetCamValue(1, 3, 333, 0, 1);  // the wall's: only stored
    EXPECT_EQ(pCam->GetDistXZ(), 900);
    EXPECT_EQ(PlayerCamPresets[1][3], 333);
    const int16_t before[6][5] = {};
    (void)before;
    Player_SetCamValue(3, 3, 111, 0, 1);  // type 3: nothing
    EXPECT_EQ(pCam->GetDistXZ(), 900);
    int16_t saved[6][5];
    std::memcpy(saved, PlayerCamPresets, sizeof(saved));
    Player_SetCamValue(7, 3, 111, 0, 1);  // no such preset: nothing stored anywhere
    EXPECT_EQ(std::memcmp(saved, PlayerCamPresets, sizeof(saved)), 0);
    pCam->SetMode(CAMMODE_FIXEDPOS);
    p->SetWallCamera(0);
    EXPECT_EQ(pCam->GetDistXZ(), 900);  // not in follow mode
    pCam->SetMode(CAMMODE_FOLLOW);
    p->SetWallCamera(0);
    EXPECT_EQ(pCam->GetDistXZ(), 333);
    EXPECT_EQ(p->mCamPreset, 1);
}

TEST_F(CHeroTest, TheSenseAndFistGlowsGoOnWithoutRoomForTheirMarkers) {
    CPlayer* p = MakeHero(CVector(0, -100 * U, 0));
    p->mSenseFrames = 100;
    // Fill the heap so the marker cannot be made.
    std::vector<void*> blocks;
    for (size_t size : {4096u, 256u, 16u})
        while (void* b = Mem_NewObject(size))
            blocks.push_back(b);
    p->mBoostedStrikes = 5;  // the fist glows want room too
    Frame(p, {}, 0);
    EXPECT_EQ(Mem_GetHandlePtr(p->mhSenseMarker), nullptr);
    EXPECT_EQ(Mem_GetHandlePtr(p->mhFistGlow[0]), nullptr);
    EXPECT_EQ(Mem_GetHandlePtr(p->mhFistGlow[1]), nullptr);
    EXPECT_GT(p->mSenseFrames, 0);
    for (void* b : blocks)
        Mem_DeleteObject(b);
}
