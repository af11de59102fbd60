// The hero in the whole game on the demo data, headless on the fixed tick, played from a recorded pad
// trace: he runs where the stick points, jumps when the button says, lands, and the follow camera and his
// shadow go with him.
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "core/input/pad.h"
#include "core/util/rand.h"
#include "effects/bit.h"
#include "hero/player.h"
#include "hero/player_internal.h"
#include "platform/input.h"
#include "platform/replay.h"
#include "tests/core/flow/spine_fixture.h"
#include "tests/fixtures/fixtures.h"
#include "tests/replay/tape.h"
#include "world/camera.h"
#include "world/trig.h"

namespace {
// The logo movies, the front end's screens and the demo's first level take the trace's first frames: the
// second level's frame n is the run's n + SECOND_LEVEL - 20 (its first frame, 20, answers the save
// question before it).
constexpr uint64_t SECOND_LEVEL = 534;
constexpr int32_t SECOND_LEVEL_ID = 0x103;
constexpr uint64_t FRAMES = SECOND_LEVEL + 70;
constexpr int32_t SEED = 0x5eed;

struct SHeroTapes {
    CTape<int32_t> mX{"hero x"}, mY{"hero y"}, mCameraX{"camera x"}, mShadowY{"shadow y"};
    CTape<uint32_t> mState{"hero state"};
    CTape<int32_t> mShadow{"shadow shown"};
    CTape<int32_t> mShadowSpreadX{"shadow spread x"}, mShadowSpreadZ{"shadow spread z"};
    // The jump's own values: ticks of the frame, animation, the jump timers and speed, the vertical speed
    // and gravity, the jump button, the running-jump flag, the speed of what he stands on and a head bump.
    CTape<int32_t> mTicks{"ticks"}, mAnim{"animation"}, mHold{"jump hold"}, mRise{"jump rise"};
    CTape<int32_t> mSpeed{"jump speed"}, mVelY{"velocity y"}, mAccelY{"acceleration y"}, mJumpHeld{"jump held"};
    CTape<int32_t> mRunning{"running jump"}, mStoodVelY{"stood-on velocity y"}, mHeadBump{"head bump"};
    int mExitCode = -1;

    // The first frame at or after `from` in the state; 0 when there is none.
    uint64_t FirstIn(uint32_t state, uint64_t from = 0) const {
        for (size_t i = 0; i < mState.size(); ++i)
            if (mState.frames()[i] >= from && mState.values()[i] == state) return mState.frames()[i];
        return 0;
    }
};

SHeroTapes* Recording = nullptr;

// At the end of each frame's drawing of the second level ("l1a3"): everything has moved, the camera too.
void SampleFrame(const char* pName) {
    CSpineTest::NoteCleanup(pName);
    if (!Recording || std::strcmp(pName, "Pause_DrawMenus") != 0 || Trig_GetLevelId() != SECOND_LEVEL_ID) return;
    const uint64_t frame = Plat_FramesDone() + 1;
    if (MechList && MechList->mType == PLAYER_OBJECT_TYPE) {
        const auto* p = static_cast<const CPlayer*>(MechList);
        Recording->mX.Record(frame, p->mPos.x >> 12);
        Recording->mY.Record(frame, p->mPos.y >> 12);
        Recording->mState.Record(frame, p->mState);
        Recording->mShadow.Record(frame, p->mpShadowQuad != nullptr);
        Recording->mShadowY.Record(frame, p->mpShadowQuad ? p->mpShadowQuad->mPos.y >> 12 : INT32_MIN);
        if (const CQuadBit* q = p->mpShadowQuad) {
            int32_t minX = INT32_MAX, maxX = INT32_MIN, minZ = INT32_MAX, maxZ = INT32_MIN;
            for (const CVector& v : {q->mPos, q->mCorner[0], q->mCorner[1], q->mCorner[2]}) {
                minX = std::min(minX, v.x >> 12);
                maxX = std::max(maxX, v.x >> 12);
                minZ = std::min(minZ, v.z >> 12);
                maxZ = std::max(maxZ, v.z >> 12);
            }
            Recording->mShadowSpreadX.Record(frame, maxX - minX);
            Recording->mShadowSpreadZ.Record(frame, maxZ - minZ);
        }
        Recording->mTicks.Record(frame, std::clamp(p->mFrames, 1, 6));
        Recording->mAnim.Record(frame, p->mAnim);
        Recording->mHold.Record(frame, p->mJumpHold);
        Recording->mRise.Record(frame, p->mJumpRise);
        Recording->mSpeed.Record(frame, p->mJumpSpeed);
        Recording->mVelY.Record(frame, p->mVel.y);
        Recording->mAccelY.Record(frame, p->mAccel.y);
        Recording->mJumpHeld.Record(frame, Pads[0].mButtons[BTN_JUMP].mHeld);
        Recording->mRunning.Record(frame, p->mRunningJump);
        Recording->mStoodVelY.Record(frame, p->mpStandOn ? p->mpStandOn->mVel.y : 0);
        Recording->mHeadBump.Record(frame, (p->mContact & CONTACT_HEAD) != 0);
    }
    if (CameraList) Recording->mCameraX.Record(frame, CameraList->mPos.x >> 12);
}
}  // namespace

class HeroReplayTest : public CSpineTest {
protected:
    void TearDown() override {
        Recording = nullptr;
        Stub_SetHook(nullptr);
        Plat_SetFixedTick(false);
        Plat_ResetInputScript();
        CSpineTest::TearDown();
    }

    void Run(const std::filesystem::path& trace, SHeroTapes& out) {
        const std::filesystem::path dir = mDir.path() / "run";
        std::string make = "'" VANTOR_MAKE_DEMO "' '";
        make.append(dir.string()).append("' > /dev/null");
        ASSERT_EQ(std::system(make.c_str()), 0) << make;
        std::filesystem::current_path(dir);
        Plat_SetFixedTick(true);
        Plat_ResetInputScript();
        Plat_SetFrameLimit(FRAMES);
        std::string error;
        ASSERT_TRUE(Plat_StartReplay(trace.c_str(), error)) << error;
        Rand_Seed(SEED);
        Recording = &out;
        Stub_SetHook(SampleFrame);
        out.mExitCode = WinMain(nullptr, nullptr, "", 0);
        Recording = nullptr;
        Stub_SetHook(NoteCleanup);
        std::filesystem::current_path(mDir.path());
    }

    CTempDir mDir;
};

TEST_F(HeroReplayTest, HeRunsAndJumpsWithTheCameraAndHisShadow) {
    SHeroTapes tapes;
    Run(std::filesystem::path(VANTOR_REPLAY_DIR) / "hero.trace", tapes);
    ASSERT_EQ(tapes.mExitCode, 0);
    ASSERT_FALSE(tapes.mState.empty());
    // Standing, then running once the stick goes right (frame 100), a jump from frame 115, a fall and a
    // landing, and back to standing when the stick lets go (frame 140).
    const uint64_t ran = tapes.FirstIn(PS_MOVE), tookOff = tapes.FirstIn(PS_TAKEOFF, ran);
    const uint64_t rose = tapes.FirstIn(PS_JUMP, tookOff), fell = tapes.FirstIn(PS_FALL, rose);
    const uint64_t landed = tapes.FirstIn(PS_LAND, fell), stood = tapes.FirstIn(PS_STAND, landed);
    EXPECT_EQ(tapes.mState.first(), PS_STAND) << tapes.mState;
    for (uint64_t frame : {ran, tookOff, rose, fell, landed, stood})
        EXPECT_NE(frame, 0u) << tapes.mState;
    EXPECT_GE(ran, SECOND_LEVEL + 10);
    EXPECT_GE(tookOff, SECOND_LEVEL + 25);
    EXPECT_GE(stood, SECOND_LEVEL + 50);
    // He runs right (the level's platform pushes him too, so only the direction is his), rises well off the
    // floor and comes down on it again.
    EXPECT_GT(tapes.mX.delta(ran, tookOff), 0) << tapes.mX;
    EXPECT_EQ(tapes.mY.at(ran), -96);
    EXPECT_LT(tapes.mY.at(fell), -96 - 200) << tapes.mY;
    EXPECT_EQ(tapes.mY.last(), -96) << tapes.mY;
    // The camera follows him right while he runs, and back as he drifts left in the air.
    // (The level starts once the save question before it is answered, so the camera is still settling.)
    EXPECT_GT(tapes.mCameraX.delta(ran, rose + 5), 100) << tapes.mCameraX;
    EXPECT_LT(tapes.mX.delta(rose + 5, landed), 0) << tapes.mX;
    EXPECT_LT(tapes.mCameraX.delta(rose + 5, landed), 0) << tapes.mCameraX;
    // His shadow lies on the floor from the first frame he stands on it, in the air too.
    const uint64_t shown = tapes.mShadow.firstChange();
    EXPECT_LE(shown, ran);
    for (uint64_t frame = std::max<uint64_t>(shown, 1); frame <= tapes.mShadowY.lastFrame(); ++frame) {
        EXPECT_EQ(tapes.mShadow.at(frame), 1) << "frame " << frame;
        EXPECT_NEAR(tapes.mShadowY.at(frame), 0, 1) << "frame " << frame;
    }
    // It covers his hands and feet as his posed model holds them (the demo data's hooks put them 40 and
    // 30 units out), not the least shadow of 16 units each way.
    ASSERT_FALSE(tapes.mShadowSpreadX.empty());
    for (size_t i = 0; i < tapes.mShadowSpreadX.size(); ++i) {
        EXPECT_GE(tapes.mShadowSpreadX.values()[i], 48) << tapes.mShadowSpreadX;
        EXPECT_LE(tapes.mShadowSpreadX.values()[i], 104) << tapes.mShadowSpreadX;
        EXPECT_GE(tapes.mShadowSpreadZ.values()[i], 48) << tapes.mShadowSpreadZ;
        EXPECT_LE(tapes.mShadowSpreadZ.values()[i], 104) << tapes.mShadowSpreadZ;
    }

    // The jump from the run: animation 223 with the running-jump flag, off the take-off speed -0x3c000 plus
    // the speed of a rising object under him (twice that when it rises faster than 0x40000 a frame).
    EXPECT_EQ(tapes.mAnim.at(tookOff), 223);
    EXPECT_EQ(tapes.mRunning.at(tookOff), 1);
    const int32_t v = tapes.mStoodVelY.at(tookOff);
    EXPECT_EQ(tapes.mSpeed.at(tookOff), -0x3c000 + (v < -0x40000 ? 2 * v : v < 0 ? v : 0));
    // The take-off's end starts the rise: the hold at 0x70000 and the rise at 0xa8000, each losing 0x8000 a
    // tick, the frame's own ticks included; the rise is dropped on a frame in the air with the button up.
    // While the hold is above 0xffff or the rise runs the speed is the take-off speed; below that the
    // hold's share of it, in whole units. Both run out: the next frame falls.
    const int32_t speed = -0x3c000 + tapes.mStoodVelY.at(rose);
    EXPECT_EQ(tapes.mSpeed.at(rose), speed);
    int32_t hold = 0x70000, rise = 0xa8000;
    uint64_t frame = rose;
    for (; frame < rose + 60; ++frame) {
        SCOPED_TRACE(frame);
        if (frame > rose) {
            if (!tapes.mJumpHeld.at(frame)) rise = 0;
            const bool over = hold <= 0 && rise <= 0;
            EXPECT_EQ(tapes.mState.at(frame), over ? PS_FALL : PS_JUMP) << tapes.mState;
            if (over) break;
        }
        const int32_t e = tapes.mTicks.at(frame);
        if (tapes.mHeadBump.at(frame)) rise = 0;
        if (hold > 0 || rise > 0) {
            EXPECT_EQ(tapes.mVelY.at(frame), hold > 0xffff || rise != 0 ? speed : (hold * (speed >> 12) >> 4) & ~0xfff);
        }
        hold = std::max(hold - 0x8000 * e, 0);
        rise = std::max(rise - 0x8000 * e, 0);
        EXPECT_EQ(tapes.mHold.at(frame), hold);
        EXPECT_EQ(tapes.mRise.at(frame), rise);
    }
    EXPECT_LT(frame, rose + 60) << tapes.mState;
    // Gravity is 40960 in every frame: on the ground, in the air and landing.
    for (size_t i = 0; i < tapes.mAccelY.size(); ++i)
        EXPECT_EQ(tapes.mAccelY.values()[i], 40960) << "frame " << tapes.mAccelY.frames()[i];
}
