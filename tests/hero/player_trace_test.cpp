// Scripted pads on the synthetic level, with tapes of what each frame ended with: he runs over the step,
// chains a running jump on landing, and runs and jumps with the follow camera behind him and his shadow
// on the ground under him.
#include <gtest/gtest.h>

#include <algorithm>

#include "effects/bit.h"
#include "hero/player.h"
#include "hero/player_internal.h"
#include "tests/hero/hero_fixture.h"
#include "tests/replay/tape.h"
#include "world/camera.h"

namespace {
constexpr int32_t JUMP = 1 << BTN_JUMP;

struct SHeroTapes {
    CTape<int32_t> mY{"hero y"}, mZ{"hero z"}, mCamZ{"camera z"}, mShadowY{"shadow y"};
    CTape<uint32_t> mState{"state"};
    CTape<int32_t> mAnim{"animation"}, mShadow{"shadow shown"};

    void Record(uint64_t t, const CPlayer& p, const CCamera* pCam) {
        mY.Record(t, p.mPos.y / U);
        mZ.Record(t, p.mPos.z / U);
        mState.Record(t, p.mState);
        mAnim.Record(t, p.mAnim);
        mShadow.Record(t, p.mpShadowQuad != nullptr);
        mShadowY.Record(t, p.mpShadowQuad ? p.mpShadowQuad->mPos.y / U : INT32_MIN);
        if (pCam) mCamZ.Record(t, pCam->mPos.z / U);
    }
    // The first frame at or after `from` in the state; 0 when there is none.
    uint64_t FirstIn(uint32_t state, uint64_t from = 0) const {
        for (size_t i = 0; i < mState.size(); ++i)
            if (mState.frames()[i] >= from && mState.values()[i] == state) return mState.frames()[i];
        return 0;
    }
};
}  // namespace

TEST_F(CHeroTest, RunningOverTheStepLiftsHimByItsHeightAndDownAgain) {
    SetLevel(true);
    CPlayer* p = MakeHero(CVector(-500 * U, -96 * U, 0));
    new CCamera(p);
    const std::vector<SPadScript> script = {{0, 0, 0, 0}, {20, 0, -127, 0}};
    SHeroTapes tapes;
    for (int32_t t = 0; t < 180; t += 2) {
        Frame(p, script, t);
        if (t > 0) tapes.Record(uint64_t(t), *p, nullptr);  // the first frame settles him on the floor
    }
    // The step's top is 40 units up over z 600..1000; he keeps running all the way (no fall, no wall).
    for (size_t i = 0; i < tapes.mZ.size(); ++i) {
        const uint64_t t = tapes.mZ.frames()[i];
        const int32_t z = tapes.mZ.values()[i];
        SCOPED_TRACE(z);
        if (z < 590 || (z > 1060 && z < 1400)) {
            EXPECT_EQ(tapes.mY.at(t), -96);
        }
        if (z > 610 && z < 990) {
            EXPECT_EQ(tapes.mY.at(t), -136);
        }
    }
    EXPECT_GT(tapes.mZ.last(), 1100);
    EXPECT_EQ(std::count(tapes.mState.values().begin(), tapes.mState.values().end(), PS_FALL), 0);
}

TEST_F(CHeroTest, ARunningJumpChainsOnLandingWhileJumpIsHeld) {
    SetLevel();
    CPlayer* p = MakeHero(CVector(-500 * U, -96 * U, -1000 * U));
    new CCamera(p);
    // Run, jump, let the stick go in the air and keep the jump button down through the landing.
    const std::vector<SPadScript> script = {{0, 0, 0, 0}, {20, 0, -127, 0}, {60, JUMP, -127, 0}, {70, JUMP, 0, 0}};
    SHeroTapes tapes;
    for (int32_t t = 0; t < 200; t += 2) {
        Frame(p, script, t);
        tapes.Record(uint64_t(t), *p, nullptr);
        if (p->mState == PS_TAKEOFF && tapes.FirstIn(PS_LAND) != 0) break;
    }
    const uint64_t landed = tapes.FirstIn(PS_LAND);
    ASSERT_NE(landed, 0u) << tapes.mState;
    EXPECT_EQ(p->mRunningJump, 1);
    // The landing animation's end takes off again: animation 223, the button's release not yet seen, and
    // the rise one and a half times what was left of the hold.
    EXPECT_EQ(p->mState, PS_TAKEOFF);
    EXPECT_EQ(p->mAnim, 223);
    EXPECT_EQ(p->mJumpReleased, 0);
    EXPECT_EQ(p->mJumpRise, p->mJumpHold * 3 / 2);
    EXPECT_EQ(p->mJumpSpeed, -0x3c000);
    // Taking off goes on into a second rise.
    for (int32_t t = 200; t < 240 && p->mState != PS_JUMP; t += 2)
        Frame(p, script, t);
    EXPECT_EQ(p->mState, PS_JUMP);
    // The timers start at 0xa8000 and 0x70000 and the frame has counted them down by its two ticks.
    EXPECT_EQ(p->mJumpRise, 0xa8000 - 2 * 0x8000);
    EXPECT_EQ(p->mJumpHold, 0x70000 - 2 * 0x8000);
}

TEST_F(CHeroTest, HeRunsTurnsAndJumpsWithTheCameraBehindAndHisShadowBelow) {
    SetLevel(true);
    CPlayer* p = MakeHero(CVector(-500 * U, -96 * U, -1000 * U));
    auto* pCam = new CCamera(p);
    pCam->SetMode(CAMMODE_FOLLOW);
    // Run down the level, stop, push the other way (a turn about), run back and jump on the way.
    const std::vector<SPadScript> script = {
        {0, 0, 0, 0}, {20, 0, -127, 0}, {60, 0, 0, 0}, {100, 0, 127, 0}, {140, JUMP, 127, 0}, {150, 0, 127, 0}};
    SHeroTapes tapes;
    for (int32_t t = 0; t < 240; t += 2) {
        Frame(p, script, t);
        pCam->Update();
        tapes.Record(uint64_t(t), *p, pCam);
    }
    const uint64_t ran = tapes.FirstIn(PS_MOVE), stopped = tapes.FirstIn(PS_STAND, ran);
    const uint64_t turned = tapes.FirstIn(PS_TURNABOUT, stopped), jumped = tapes.FirstIn(PS_JUMP, turned);
    ASSERT_NE(ran, 0u) << tapes.mState;
    ASSERT_NE(turned, 0u) << tapes.mState;
    ASSERT_NE(jumped, 0u) << tapes.mState;
    EXPECT_EQ(tapes.mAnim.at(turned), 31);
    EXPECT_NE(tapes.FirstIn(PS_LAND, jumped), 0u) << tapes.mState;
    EXPECT_GT(tapes.mZ.delta(ran, stopped), 150);  // down the level
    EXPECT_LT(tapes.mZ.delta(turned, 238), -150);  // and back
    EXPECT_LT(tapes.mY.at(jumped + 10), -96 - 50);  // well off the floor
    // The camera goes with him both ways.
    EXPECT_GT(tapes.mCamZ.delta(ran, stopped), 100) << tapes.mCamZ;
    EXPECT_LT(tapes.mCamZ.delta(turned, 238), -100) << tapes.mCamZ;
    // The shadow is there all the while and stays on the floor, in the air too.
    EXPECT_EQ(tapes.mShadow.changes(), 0u) << tapes.mShadow;
    EXPECT_EQ(tapes.mShadow.last(), 1);
    EXPECT_EQ(tapes.mShadowY.at(ran), 0);
    EXPECT_EQ(tapes.mShadowY.at(jumped + 10), 0);
}
