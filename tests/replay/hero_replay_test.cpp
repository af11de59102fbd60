// The hero in the whole game on the demo data, headless on the fixed tick, played from a recorded pad
// trace: he runs where the stick points, jumps when the button says, lands, and the follow camera and his
// shadow go with him.
#include <algorithm>

#include "core/input/pad.h"
#include "effects/bit.h"
#include "hero/player_internal.h"
#include "tests/replay/replay_rig.h"
#include "world/camera.h"

namespace {
// The logo movies, the front end's screens and the demo's first level take the trace's first frames: the
// second level's frame n is the run's n + SECOND_LEVEL - 20 (its first frame, 20, answers the save
// question before it).
constexpr uint64_t SECOND_LEVEL = 534;
constexpr int32_t SECOND_LEVEL_ID = 0x103;
constexpr uint64_t FRAMES = SECOND_LEVEL + 70;

// How far his shadow spreads along x (or z), in units.
int32_t ShadowSpread(const CQuadBit& q, int32_t CVector::*axis) {
    int32_t lo = INT32_MAX, hi = INT32_MIN;
    for (const CVector& v : {q.mPos, q.mCorner[0], q.mCorner[1], q.mCorner[2]}) {
        lo = std::min(lo, v.*axis >> 12);
        hi = std::max(hi, v.*axis >> 12);
    }
    return hi - lo;
}
}  // namespace

class HeroReplayTest : public CReplayTest {
protected:
    // A tape of his at the end of each frame's drawing of the second level ("l1a3"): everything has moved,
    // the camera too.
    template <typename F>
    auto& Hero(const char* pName, F value) {
        return tapes.custom(pName, SECOND_LEVEL_ID, OfHero(value));
    }
};

TEST_F(HeroReplayTest, HeRunsAndJumpsWithTheCameraAndHisShadow) {
    tapes.sampleAt(EReplayAt::LevelDrawn);
    const auto& x = Hero("hero x", [](const CPlayer& p) { return p.mPos.x >> 12; });
    const auto& y = Hero("hero y", [](const CPlayer& p) { return p.mPos.y >> 12; });
    const auto& state = Hero("hero state", [](const CPlayer& p) -> uint32_t { return p.mState; });
    const auto& shadow = Hero("shadow shown", [](const CPlayer& p) -> int32_t { return p.mpShadowQuad != nullptr; });
    const auto& shadowY =
        Hero("shadow y", [](const CPlayer& p) { return p.mpShadowQuad ? p.mpShadowQuad->mPos.y >> 12 : INT32_MIN; });
    const auto& shadowSpreadX = Hero("shadow spread x", [](const CPlayer& p) {
        return p.mpShadowQuad ? std::optional(ShadowSpread(*p.mpShadowQuad, &CVector::x)) : std::nullopt;
    });
    const auto& shadowSpreadZ = Hero("shadow spread z", [](const CPlayer& p) {
        return p.mpShadowQuad ? std::optional(ShadowSpread(*p.mpShadowQuad, &CVector::z)) : std::nullopt;
    });
    // The jump's own values: ticks of the frame, animation, the jump timers and speed, the vertical speed
    // and gravity, the jump button, the running-jump flag, the speed of what he stands on and a head bump.
    const auto& ticks = Hero("ticks", [](const CPlayer& p) { return std::clamp(p.mFrames, 1, 6); });
    const auto& anim = Hero("animation", [](const CPlayer& p) -> int32_t { return p.mAnim; });
    const auto& jumpHold = Hero("jump hold", [](const CPlayer& p) -> int32_t { return p.mJumpHold; });
    const auto& jumpRise = Hero("jump rise", [](const CPlayer& p) -> int32_t { return p.mJumpRise; });
    const auto& jumpSpeed = Hero("jump speed", [](const CPlayer& p) -> int32_t { return p.mJumpSpeed; });
    const auto& velY = Hero("velocity y", [](const CPlayer& p) -> int32_t { return p.mVel.y; });
    const auto& accelY = Hero("acceleration y", [](const CPlayer& p) -> int32_t { return p.mAccel.y; });
    const auto& jumpHeld =
        Hero("jump held", [](const CPlayer&) -> int32_t { return Pads[0].mButtons[BTN_JUMP].mHeld; });
    const auto& running = Hero("running jump", [](const CPlayer& p) -> int32_t { return p.mRunningJump; });
    const auto& stoodVelY =
        Hero("stood-on velocity y", [](const CPlayer& p) -> int32_t { return p.mpStandOn ? p.mpStandOn->mVel.y : 0; });
    const auto& headBump =
        Hero("head bump", [](const CPlayer& p) -> int32_t { return (p.mContact & CONTACT_HEAD) != 0; });
    const auto& cameraX = tapes.custom("camera x", SECOND_LEVEL_ID, [] {
        return CameraList ? std::optional(CameraList->mPos.x >> 12) : std::nullopt;
    });
    ASSERT_EQ(Run("hero.trace", {.mFrames = FRAMES}), 0);
    ASSERT_FALSE(state.empty());
    // Standing, then running once the stick goes right (frame 100), a jump from frame 115, a fall and a
    // landing, and back to standing when the stick lets go (frame 140).
    const uint64_t ran = state.firstFrameOf(PS_MOVE), tookOff = state.firstFrameOf(PS_TAKEOFF, ran);
    const uint64_t rose = state.firstFrameOf(PS_JUMP, tookOff), fell = state.firstFrameOf(PS_FALL, rose);
    const uint64_t landed = state.firstFrameOf(PS_LAND, fell), stood = state.firstFrameOf(PS_STAND, landed);
    EXPECT_EQ(state.first(), PS_STAND) << state;
    for (uint64_t frame : {ran, tookOff, rose, fell, landed, stood})
        EXPECT_NE(frame, 0u) << state;
    EXPECT_GE(ran, SECOND_LEVEL + 10);
    EXPECT_GE(tookOff, SECOND_LEVEL + 25);
    EXPECT_GE(stood, SECOND_LEVEL + 50);
    // He runs right (the level's platform pushes him too, so only the direction is his), rises well off the
    // floor and comes down on it again.
    EXPECT_GT(x.delta(ran, tookOff), 0) << x;
    EXPECT_EQ(y.at(ran), -96);
    EXPECT_LT(y.at(fell), -96 - 200) << y;
    EXPECT_EQ(y.last(), -96) << y;
    // The camera follows him right while he runs, and back as he drifts left in the air.
    // (The level starts once the save question before it is answered, so the camera is still settling.)
    EXPECT_GT(cameraX.delta(ran, rose + 5), 100) << cameraX;
    EXPECT_LT(x.delta(rose + 5, landed), 0) << x;
    EXPECT_LT(cameraX.delta(rose + 5, landed), 0) << cameraX;
    // His shadow lies on the floor from the first frame he stands on it, in the air too.
    const uint64_t shown = shadow.firstChange();
    EXPECT_LE(shown, ran);
    for (uint64_t frame = std::max<uint64_t>(shown, 1); frame <= shadowY.lastFrame(); ++frame) {
        EXPECT_EQ(shadow.at(frame), 1) << "frame " << frame;
        EXPECT_NEAR(shadowY.at(frame), 0, 1) << "frame " << frame;
    }
    // It covers his hands and feet as his posed model holds them (the demo data's hooks put them 40 and
    // 30 units out), not the least shadow of 16 units each way.
    ASSERT_FALSE(shadowSpreadX.empty());
    for (size_t i = 0; i < shadowSpreadX.size(); ++i) {
        EXPECT_GE(shadowSpreadX.values()[i], 48) << shadowSpreadX;
        EXPECT_LE(shadowSpreadX.values()[i], 104) << shadowSpreadX;
        EXPECT_GE(shadowSpreadZ.values()[i], 48) << shadowSpreadZ;
        EXPECT_LE(shadowSpreadZ.values()[i], 104) << shadowSpreadZ;
    }

    // The jump from the run: animation 223 with the running-jump flag, off the take-off speed -0x3c000 plus
    // the speed of a rising object under him (twice that when it rises faster than 0x40000 a frame).
    EXPECT_EQ(anim.at(tookOff), 223);
    EXPECT_EQ(running.at(tookOff), 1);
    const int32_t v = stoodVelY.at(tookOff);
    EXPECT_EQ(jumpSpeed.at(tookOff), -0x3c000 + (v < -0x40000 ? 2 * v : v < 0 ? v : 0));
    // The take-off's end starts the rise: the hold at 0x70000 and the rise at 0xa8000, each losing 0x8000 a
    // tick, the frame's own ticks included; the rise is dropped on a frame in the air with the button up.
    // While the hold is above 0xffff or the rise runs the speed is the take-off speed; below that the
    // hold's share of it, in whole units. Both run out: the next frame falls.
    const int32_t speed = -0x3c000 + stoodVelY.at(rose);
    EXPECT_EQ(jumpSpeed.at(rose), speed);
    int32_t hold = 0x70000, rise = 0xa8000;
    uint64_t frame = rose;
    for (; frame < rose + 60; ++frame) {
        SCOPED_TRACE(frame);
        if (frame > rose) {
            if (!jumpHeld.at(frame)) rise = 0;
            const bool over = hold <= 0 && rise <= 0;
            EXPECT_EQ(state.at(frame), over ? PS_FALL : PS_JUMP) << state;
            if (over) break;
        }
        const int32_t e = ticks.at(frame);
        if (headBump.at(frame)) rise = 0;
        if (hold > 0 || rise > 0) {
            EXPECT_EQ(velY.at(frame), hold > 0xffff || rise != 0 ? speed : (hold * (speed >> 12) >> 4) & ~0xfff);
        }
        hold = std::max(hold - 0x8000 * e, 0);
        rise = std::max(rise - 0x8000 * e, 0);
        EXPECT_EQ(jumpHold.at(frame), hold);
        EXPECT_EQ(jumpRise.at(frame), rise);
    }
    EXPECT_LT(frame, rose + 60) << state;
    // Gravity is 40960 in every frame: on the ground, in the air and landing.
    for (size_t i = 0; i < accelY.size(); ++i)
        EXPECT_EQ(accelY.values()[i], 40960) << "frame " << accelY.frames()[i];
}
