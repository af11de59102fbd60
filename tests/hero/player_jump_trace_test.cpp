// The jump tick by tick: scripted pads on the synthetic level with frames of one tick, and tapes of the
// state, the vertical speed, gravity and the two jump timers at the end of every frame.
#include <gtest/gtest.h>

#include "hero/player.h"
#include "hero/player_internal.h"
#include "tests/hero/hero_fixture.h"
#include "tests/replay/tape.h"

namespace {
constexpr uint32_t JUMP = 1u << BTN_JUMP;
constexpr int32_t TAKE_OFF_SPEED = -0x3c000;
constexpr int32_t GRAVITY = 40960;

struct SJumpTapes {
    CTape<uint32_t> mState{"state"};
    CTape<int32_t> mAnim{"animation"}, mVelY{"velocity y"}, mAccelY{"acceleration y"};
    CTape<int32_t> mHold{"jump hold"}, mRise{"jump rise"}, mSpeed{"jump speed"};

    void Record(uint64_t t, const CPlayer& p) {
        mState.Record(t, p.mState);
        mAnim.Record(t, p.mAnim);
        mVelY.Record(t, p.mVel.y);
        mAccelY.Record(t, p.mAccel.y);
        mHold.Record(t, p.mJumpHold);
        mRise.Record(t, p.mJumpRise);
        mSpeed.Record(t, p.mJumpSpeed);
    }
    uint64_t FirstIn(uint32_t state, uint64_t from = 0) const {
        for (size_t i = 0; i < mState.size(); ++i)
            if (mState.frames()[i] >= from && mState.values()[i] == state) return mState.frames()[i];
        return 0;
    }
};

class CJumpTraceTest : public CHeroTest {
protected:
    // One-tick frames from tick 0 until he stands again after landing (or `to`).
    SJumpTapes Run(const std::vector<SPadScript>& script, int32_t to = 400) {
        SetLevel();
        CPlayer* p = MakeHero(CVector(-500 * U, -96 * U, 0));
        SJumpTapes tapes;
        for (int32_t t = 0; t < to; ++t) {
            Frame(p, script, t, 1);
            tapes.Record(uint64_t(t), *p);
            if (t > 40 && p->mState == PS_STAND) break;
        }
        delete p;
        return tapes;
    }
};
}  // namespace

// Held through the rise, the jump goes up at the take-off speed for the rise's 21 ticks; the hold's 14
// ticks run out inside them.
TEST_F(CJumpTraceTest, AHeldJumpRisesAtTakeOffSpeedForTwentyOneTicks) {
    const SJumpTapes tapes = Run({{0, 0, 0, 0}, {20, JUMP, 0, 0}});
    const uint64_t tookOff = tapes.FirstIn(PS_TAKEOFF), rose = tapes.FirstIn(PS_JUMP);
    ASSERT_EQ(tookOff, 20u) << tapes.mState;
    ASSERT_GT(rose, tookOff) << tapes.mState;
    // Standing, the button's jump is animation 210 at the plain take-off speed.
    EXPECT_EQ(tapes.mAnim.at(tookOff), 210);
    EXPECT_EQ(tapes.mSpeed.at(tookOff), TAKE_OFF_SPEED);
    // Both timers start at the rise (0x70000 and 0xa8000) and lose 0x8000 a tick, each frame's included.
    for (uint64_t k = 0; k < 30; ++k) {
        SCOPED_TRACE(k);
        const int32_t hold = 0x70000 - 0x8000 * int32_t(k + 1), rise = 0xa8000 - 0x8000 * int32_t(k + 1);
        EXPECT_EQ(tapes.mHold.at(rose + k), std::max(hold, 0));
        EXPECT_EQ(tapes.mRise.at(rose + k), std::max(rise, 0));
        // The rise holds the speed while it runs: 21 ticks.
        if (k < 21)
            EXPECT_EQ(tapes.mVelY.at(rose + k), TAKE_OFF_SPEED);
        else
            EXPECT_GT(tapes.mVelY.at(rose + k), TAKE_OFF_SPEED);
    }
    // Both run out on the 21st tick, and the next frame is the fall.
    EXPECT_EQ(tapes.mState.at(rose + 20), PS_JUMP);
    EXPECT_EQ(tapes.mState.at(rose + 21), PS_FALL);
    // Gravity pulls at 40960 in every frame, standing, taking off, rising, falling and landing.
    for (size_t i = 0; i < tapes.mAccelY.size(); ++i)
        EXPECT_EQ(tapes.mAccelY.values()[i], GRAVITY) << tapes.mAccelY.frames()[i];
    EXPECT_NE(tapes.FirstIn(PS_LAND, rose), 0u) << tapes.mState;
}

// Let go before the rise begins: the rise is dropped on the first airborne frame that sees the button
// up, and the hold alone keeps the speed for 13 ticks, then the last 0x8000 of it gives half of it, rounded
// down to whole units: (0x8000 x -60) >> 4.
TEST_F(CJumpTraceTest, ATappedJumpKeepsTheSpeedForTheHoldAlone) {
    const SJumpTapes tapes = Run({{0, 0, 0, 0}, {20, JUMP, 0, 0}, {22, 0, 0, 0}});
    const uint64_t rose = tapes.FirstIn(PS_JUMP);
    ASSERT_GT(rose, 22u) << tapes.mState;
    // The first airborne frame is the take-off's: the rise starts, and its own frame has not seen the button.
    EXPECT_EQ(tapes.mRise.at(rose), 0xa8000 - 0x8000);
    EXPECT_EQ(tapes.mRise.at(rose + 1), 0);
    for (uint64_t k = 0; k < 13; ++k)
        EXPECT_EQ(tapes.mVelY.at(rose + k), TAKE_OFF_SPEED) << k;
    EXPECT_EQ(tapes.mVelY.at(rose + 13), -0x1e000);
    EXPECT_EQ(tapes.mHold.at(rose + 13), 0);
    EXPECT_EQ(tapes.mState.at(rose + 13), PS_JUMP);
    EXPECT_EQ(tapes.mState.at(rose + 14), PS_FALL);
    EXPECT_GT(tapes.mVelY.at(rose + 14), -0x1e000);
}
