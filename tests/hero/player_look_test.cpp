// Target mode's look: the fire button of each control scheme, the stick's pitch and yaw with their
// limits and the hero's turn past them, nothing outside target mode or during its blends; and a fire
// press aimed at a wall that starts the zip or the zip-line climb and leaves target mode.
#include <gtest/gtest.h>

#include <vector>

#include "effects/bit.h"
#include "effects/screen.h"
#include "frontend/front.h"
#include "hero/player.h"
#include "hero/player_internal.h"
#include "tests/hero/hero_fixture.h"
#include "world/camera.h"

namespace {
constexpr uint32_t TARGET = 1u << BTN_TARGET;

class CLookTest : public CHeroTest {
protected:
    void SetUp() override {
        CHeroTest::SetUp();
        mSavedKid = KidModeControls;
        mSavedInversion = LookInversion;
        KidModeControls = 0;
        LookInversion = 0;
        SetLevel();
    }
    void TearDown() override {
        delete mpCam;
        Screen_ShowTargetMarker(0);
        Bit_DeleteAll();
        AimYaw = AimPitch = AimYawLag = AimPitchLag = AimExtra = 0;
        KidModeControls = mSavedKid;
        LookInversion = mSavedInversion;
        CHeroTest::TearDown();
    }
    // A hero at z whose aim ray runs to the wall at z = -1500.
    CPlayer* Hero(int32_t z = 0) {
        CPlayer* p = MakeHero(CVector(-500 * U, -96 * U, z * U));
        mpCam = new CCamera(p);
        Frame(p, {}, 0);
        p->mIgnoreInputFrames = 0;
        p->SetOrientation(true, CVector(0, 0, 4096));  // facing -z
        return p;
    }
    // A hero in target mode with its blend done, looked at directly.
    CPlayer* Aiming(int32_t z = 0) {
        CPlayer* p = Hero(z);
        p->mInTargetMode = 1;
        p->mTargetBlendFrames = p->mTargetExitFrames = 0;
        p->mFrames = 2;
        p->mStickHoldRamp = 256;
        return p;
    }
    void Tick(CPlayer* p, uint32_t held) { Frame(p, {{0, held, 0, 0}}, 0, 1); }
    void Done(CPlayer* p) {
        p->LeaveTargetMode();
        delete p;
        delete mpCam;
        mpCam = nullptr;
    }
    CCamera* mpCam = nullptr;
    uint8_t mSavedKid = 0, mSavedInversion = 0;
};
}  // namespace

TEST_F(CLookTest, TheFireButtonOfEachControlSchemeIsTakenAsTheFireRequest) {
    struct SRow {
        const char* what;
        uint8_t kid;
        int32_t button;
        bool swingWeb;
        bool request;
    } rows[] = {{"button 7", 0, BTN_SWING, false, true},
                {"jump outside kid mode", 0, BTN_JUMP, false, false},
                {"jump in kid mode", 1, BTN_JUMP, false, true},
                {"button 7 in kid mode", 1, BTN_SWING, false, false},
                {"with a swing web", 0, BTN_SWING, true, false}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        KidModeControls = row.kid;
        CPlayer* p = Aiming();
        if (row.swingWeb) p->NewSwingWeb(p->mPos + CVector(0, -1000 * U, -1000 * U));
        Pads[0].mButtons[row.button].mPressed = 1;
        p->mCutSceneButtons[row.button].mPressed = 1;
        Player_TargetLook(p);
        EXPECT_EQ(p->mFireRequest, row.request ? 1 : 0);
        // A request consumes the press, in the pad and in the hero's copy.
        EXPECT_EQ(Pads[0].mButtons[row.button].mPressed, row.request ? 0 : 1);
        EXPECT_EQ(p->mCutSceneButtons[row.button].mPressed, row.request ? 0 : 1);
        p->DropSwingWeb();
        Pads[0].mButtons[row.button].mPressed = 0;
        Done(p);
    }
}

TEST_F(CLookTest, TheStickPitchesTheAimWithinItsReach) {
    struct SRow {
        const char* what;
        int8_t stickX;
        int32_t ramp, frames;
        uint8_t inverted, webLatch;
        int32_t from, to;
    } rows[] = {{"down", 64, 256, 2, 0, 0, 0, 16},          {"up", -64, 256, 2, 0, 0, 0, -16},
                {"inverted", 64, 256, 2, 1, 0, 0, -16},     {"half ramp", 64, 128, 2, 0, 0, 0, 8},
                {"full stick", 127, 256, 1, 0, 0, 0, 15},   {"a touch up", -1, 256, 1, 0, 0, 0, -1},
                {"up to 1024", 64, 256, 2, 0, 0, 1008, 1024}, {"past 1024", 64, 256, 2, 0, 0, 1020, 1020},
                {"past -1024", -64, 256, 2, 0, 0, -1020, -1020}, {"web latch", 64, 256, 2, 0, 1, 0, 0}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        CPlayer* p = Aiming();
        p->mFrames = row.frames;
        p->mStickHoldRamp = row.ramp;
        p->mStickX = row.stickX;
        p->mWebButtonLatch = row.webLatch;
        LookInversion = row.inverted;
        AimPitch = row.from;
        AimYaw = 0;
        Player_TargetLook(p);
        EXPECT_EQ(AimPitch, row.to);
        EXPECT_EQ(AimYaw, 0);
        Done(p);
    }
}

TEST_F(CLookTest, TheStickTurnsTheAimAndPastItsReachTheHero) {
    struct SRow {
        const char* what;
        int8_t stickY;
        uint8_t ceiling, inverted;
        int32_t from, to;
        int32_t turn;  // the heading the hero turns to, less his heading; 0 none
    } rows[] = {{"right", 64, 0, 0, 0, 16, 0},
                {"left", -64, 0, 0, 0, -16, 0},
                {"never inverted", 64, 0, 1, 0, 16, 0},
                {"up to 1024", 64, 0, 0, 1008, 1024, 0},
                {"past 1024", 64, 0, 0, 1020, 1036, 12},
                {"past -1024", -64, 0, 0, -1020, -1036, -12},
                {"past 1024 on a ceiling", 64, 1, 0, 1020, 1036, -12}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        CPlayer* p = Aiming();
        p->mOnCeiling = row.ceiling;
        p->mStickY = row.stickY;
        LookInversion = row.inverted;
        AimYaw = row.from;
        AimPitch = 0;
        p->ClearTurn();
        const int32_t heading = p->GetHeading();
        Player_TargetLook(p);
        EXPECT_EQ(AimYaw, row.to);
        EXPECT_EQ(AimPitch, 0);
        if (row.turn) {
            EXPECT_GT(p->mTurnTicks, 0);
            EXPECT_EQ(p->mTurnTarget, (heading + row.turn) & 0xfff);
        } else {
            EXPECT_EQ(p->mTurnTicks, 0);
        }
        p->mOnCeiling = 0;
        Done(p);
    }
}

TEST_F(CLookTest, OutsideTargetModeAndDuringItsBlendsTheAimIsZeroAndFireIsIgnored) {
    struct SRow {
        const char* what;
        uint8_t inTarget;
        int32_t entry, exit;
    } rows[] = {{"outside target mode", 0, 0, 0}, {"entry blend", 1, 5, 0}, {"exit blend", 1, 0, 5}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        CPlayer* p = Aiming();
        p->mInTargetMode = row.inTarget;
        p->mTargetBlendFrames = row.entry;
        p->mTargetExitFrames = row.exit;
        p->mStickX = p->mStickY = 64;
        AimYaw = AimPitch = AimExtra = 100;
        Pads[0].mButtons[BTN_SWING].mPressed = 1;
        Player_TargetLook(p);
        EXPECT_EQ(AimYaw, 0);
        EXPECT_EQ(AimPitch, 0);
        EXPECT_EQ(AimExtra, 0);
        EXPECT_EQ(p->mFireRequest, 0);
        Pads[0].mButtons[BTN_SWING].mPressed = 0;
        p->mTargetBlendFrames = p->mTargetExitFrames = 0;
        Done(p);
    }
}

TEST_F(CLookTest, FireAtAGoodAnchorZipsAndAtARefusedOneClimbsLeavingTargetMode) {
    struct SRow {
        const char* what;
        int32_t z;  // the wall is 1500 - z units ahead
        uint32_t state;
        int32_t anim;
    } rows[] = {{"a good anchor", 0, PS_ZIP, 273}, {"too near to zip", -1100, PS_ZIPUP, 250}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        CPlayer* p = Hero(row.z);
        int32_t t = 0;
        for (; t < 80 && !(p->mInTargetMode && p->mTargetBlendFrames == 0 && p->mReticleVisible); ++t)
            Tick(p, TARGET);
        ASSERT_EQ(p->mInTargetMode, 1);
        EXPECT_EQ(p->mReticleRGB, 0x208020u);  // green: the wall takes a web
        EXPECT_EQ(p->mState, PS_STAND);
        // Aimed a little to the right: the zip turns the hero that way.
        AimYaw = 100;
        const int32_t heading = p->GetHeading();
        // Held on after the press: the state, target mode, the animation, by frame.
        std::vector<uint32_t> states;
        std::vector<int32_t> inTarget;
        Tick(p, TARGET | 1u << BTN_SWING);
        if (row.state == PS_ZIP) {
            EXPECT_GT(p->mTurnTicks, 0);
            EXPECT_EQ(p->mTurnTarget, (heading + 100) & 0xfff);
        } else {
            EXPECT_EQ(p->mTurnTicks, 0);
        }
        states.push_back(p->mState);
        inTarget.push_back(p->mInTargetMode);
        const int32_t anim = p->mAnim;
        Tick(p, TARGET | 1u << BTN_SWING);
        inTarget.push_back(p->mInTargetMode);
        EXPECT_EQ(states[0], row.state);
        EXPECT_EQ(anim, row.anim);
        EXPECT_EQ(inTarget, (std::vector<int32_t>{0, 0}));
        EXPECT_EQ(p->mpTargetBlend, nullptr);
        EXPECT_EQ(mpCam->mMode, CAMMODE_FOLLOW);
        EXPECT_NEAR(p->mAimPoint.z / U, -1500, 4);  // on the wall
        Done(p);
    }
}

TEST_F(CLookTest, WithoutAPressTheAimedHeroStandsInTargetMode) {
    CPlayer* p = Hero();
    for (int32_t t = 0; t < 60; ++t)
        Tick(p, TARGET);
    EXPECT_EQ(p->mInTargetMode, 1);
    EXPECT_EQ(p->mState, PS_STAND);
    EXPECT_EQ(p->mFireRequest, 0);
    Done(p);
}

namespace {
// A pull, ball or trap shot fired in target mode turns the hero by the aim, the other way on a ceiling;
// outside target mode the aim is not his turn.
TEST_F(CLookTest, AShotInTargetModeTurnsTheHeroByTheAim) {
    struct SRow {
        bool target;
        bool ceiling;
        int32_t turn;
    };
    for (const SRow& row : {SRow{true, false, 200}, SRow{true, true, -200}, SRow{false, false, 0}}) {
        SCOPED_TRACE(row.target * 10 + row.ceiling);
        CPlayer* p = Aiming();
        p->mInTargetMode = row.target;
        p->mOnCeiling = row.ceiling;
        AimYaw = 200;
        const int32_t heading = p->GetHeading();
        p->mTurnTicks = 0;
        p->AimShot();
        EXPECT_EQ(p->mShotInTargetMode, row.target);
        if (row.turn) {
            EXPECT_EQ(p->mTurnTarget, (heading + row.turn) & 0xfff);
        } else {
            EXPECT_EQ(p->mTurnTicks, 0);
        }
        p->mOnCeiling = 0;
        AimYaw = 0;
        Done(p);
    }
}

// A direction latched at a web press is let go once the stick has left it, each on its own side.
TEST_F(CLookTest, TheWebDirectionLatchesClearWhenTheStickLeavesTheirSide) {
    struct SRow {
        int8_t stickX, stickY;
        uint8_t left;
    };
    for (const SRow& row : {SRow{0, 0, 0}, SRow{1, 0, 1}, SRow{-1, 0, 2}, SRow{0, 1, 4}, SRow{0, -1, 8},
                            SRow{1, -1, 1 | 8}}) {
        SCOPED_TRACE(row.stickX * 100 + row.stickY);
        CPlayer* p = Hero();
        p->mWebDirLatches = 15;
        p->mStickX = row.stickX;
        p->mStickY = row.stickY;
        p->UpdateWebDirLatches();
        EXPECT_EQ(p->mWebDirLatches, row.left);
        Done(p);
    }
}
}  // namespace
