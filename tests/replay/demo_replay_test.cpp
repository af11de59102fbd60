// The whole game on the demo data, headless on the fixed tick, playing a recorded input trace through the
// input devices, bindings and pads, with tapes of what each frame ended with: in the first level the
// scripted platform pushes the hero through the hall's gate, which ends it; in the second it pushes him
// along the room and the camera follows him; the pad record holds what the trace held, when it held it;
// the same trace gives the same tapes and screenshots, and a changed trace does not.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/flow/main.h"
#include "core/input/pad.h"
#include "tests/replay/replay_rig.h"
#include "world/camera.h"

namespace {
// The logo movies and the front end's screens take the trace's first frames (the legal notice alone 181
// of them) and the first level's start: its loop draws from the run's frame FIRST_LEVEL. The trace's Return
// answers the save question after it at frame SECOND_LEVEL, where the second level starts; its frame n is
// the run's n + SECOND_LEVEL.
constexpr uint64_t SHELL_FRAMES = 449, FIRST_LEVEL = SHELL_FRAMES + 2;
constexpr uint64_t SECOND_LEVEL = 534;
constexpr uint64_t FRAMES = SECOND_LEVEL + 70;
// One picture in each level.
constexpr const char* SHOTS = "488,593";
constexpr int32_t FIRST_LEVEL_ID = 0x101, SECOND_LEVEL_ID = 0x103;  // "l1a1", "l1a3"
constexpr int32_t GATE_X = 700;                                     // the hall's gate, across the room
constexpr uint8_t KEY_F9 = 0x43;
constexpr uint8_t KEY_RETURN = 0x1c;

// What each frame of a running level ended with: everything has moved, the camera too.
struct STapes {
    CReplayTapes mSet;
    CTape<int32_t>& mHeroX =
        mSet.custom("hero x", SECOND_LEVEL_ID, OfHero([](const CPlayer& p) { return p.mPos.x >> 12; }));
    CTape<int32_t>& mHeroZ =
        mSet.custom("hero z", SECOND_LEVEL_ID, OfHero([](const CPlayer& p) { return p.mPos.z >> 12; }));
    CTape<int32_t>& mHeroHealth =
        mSet.custom("hero health", SECOND_LEVEL_ID, OfHero([](const CPlayer& p) -> int32_t { return p.mHealth; }));
    CTape<int32_t>& mCameraX = mSet.custom("camera x", SECOND_LEVEL_ID, [] {
        return CameraList ? std::optional(CameraList->mPos.x >> 12) : std::nullopt;
    });
    CTape<int32_t>& mEndCode = mSet.custom("end code", SECOND_LEVEL_ID, [] { return EndCode; });
    CTape<int32_t>& mPowerUps = mSet.custom("power-ups", SECOND_LEVEL_ID, [] {
        int32_t powerUps = 0;
        for (CItem* p = PowerUpList; p; p = p->Next())
            ++powerUps;
        return powerUps;
    });
    CTape<uint32_t>& mPadHeld = mSet.custom("pad buttons held", SECOND_LEVEL_ID, [] {
        uint32_t held = 0;
        for (int32_t b = 0; b < PAD_BUTTONS; ++b)
            if (Pads[0].mButtons[b].mHeld) held |= 1u << b;
        return held;
    });
    CTape<uint32_t>& mTicks = mSet.custom("tick count", SECOND_LEVEL_ID, [] { return TickCount.load(); });
    CTape<int32_t>& mFirstHeroX =
        mSet.custom("first level: hero x", FIRST_LEVEL_ID, OfHero([](const CPlayer& p) { return p.mPos.x >> 12; }));
    CTape<int32_t>& mFirstEndCode = mSet.custom("first level: end code", FIRST_LEVEL_ID, [] { return EndCode; });
    const CTape<uint64_t>& mShots = mSet.shots();
};

bool operator==(const STapes& a, const STapes& b) {
    return a.mHeroX == b.mHeroX && a.mHeroZ == b.mHeroZ && a.mHeroHealth == b.mHeroHealth && a.mCameraX == b.mCameraX &&
           a.mEndCode == b.mEndCode && a.mPowerUps == b.mPowerUps && a.mPadHeld == b.mPadHeld && a.mTicks == b.mTicks &&
           a.mShots == b.mShots && a.mFirstHeroX == b.mFirstHeroX && a.mFirstEndCode == b.mFirstEndCode;
}

constexpr uint32_t Button(int32_t b) { return 1u << b; }
}  // namespace

class DemoReplayTest : public CReplayTest {
protected:
    int Run(const std::filesystem::path& trace, STapes& out) {
        return CReplayTest::Run(trace, {.mFrames = FRAMES, .mShots = SHOTS}, out.mSet);
    }

    // The demo trace with F9 and Return pressed at the frame and let go at the next.
    std::filesystem::path TraceWithScreenshotKey(uint64_t frame) {
        std::vector<SPlatTraceRow> rows;
        std::string error;
        EXPECT_TRUE(Plat_LoadTrace(DemoTrace().c_str(), rows, error)) << error;
        // Each row is the whole state: the two new ones keep what held there.
        SPlatTraceState holding;
        for (const SPlatTraceRow& r : rows)
            if (r.mFrame <= frame) holding = r.mState;
        SPlatTraceRow press{frame, holding}, release{frame + 1, holding};
        press.mState.mKeys.set(KEY_F9);
        press.mState.mKeys.set(KEY_RETURN);
        rows.insert(std::find_if(rows.begin(), rows.end(), [&](const SPlatTraceRow& r) { return r.mFrame > frame; }),
                    {press, release});
        const std::filesystem::path path = mDir.path() / "changed.trace";
        std::ofstream(path) << Plat_FormatTrace(rows);
        return path;
    }

    static std::filesystem::path DemoTrace() { return std::filesystem::path(VANTOR_REPLAY_DIR) / "demo.trace"; }
};

TEST_F(DemoReplayTest, ThePlatformPushesTheHeroAndThePadsHoldTheTrace) {
    STapes demo;
    ASSERT_EQ(Run(DemoTrace(), demo), 0);
    ASSERT_FALSE(demo.mFirstHeroX.empty());
    ASSERT_FALSE(demo.mHeroX.empty());

    // The first level runs from the front end's last frame until the platform has pushed the hero to the
    // gate, a second later, and not before: the frame he passes it ends the level (so no running frame
    // shows him past it), level complete, for the second level follows.
    EXPECT_EQ(demo.mFirstHeroX.firstFrame(), FIRST_LEVEL) << demo.mFirstHeroX;
    EXPECT_GE(demo.mFirstHeroX.lastFrame(), SHELL_FRAMES + 40) << demo.mFirstHeroX;
    EXPECT_LT(demo.mFirstHeroX.lastFrame(), SECOND_LEVEL) << demo.mFirstHeroX;
    EXPECT_LT(demo.mFirstHeroX.first(), GATE_X - 500) << demo.mFirstHeroX;
    EXPECT_LE(demo.mFirstHeroX.last(), GATE_X) << demo.mFirstHeroX;
    EXPECT_GT(demo.mFirstHeroX.last(), GATE_X - 100) << demo.mFirstHeroX;
    EXPECT_FALSE(demo.mFirstEndCode.changed()) << demo.mFirstEndCode;
    EXPECT_EQ(demo.mFirstEndCode.last(), ENDCODE_RUNNING) << demo.mFirstEndCode;

    // In the second level the scripted platform pushes the hero along the room's line z = 0, and the
    // camera follows him.
    EXPECT_EQ(demo.mHeroX.firstFrame(), SECOND_LEVEL) << demo.mHeroX;
    EXPECT_GT(demo.mHeroX.delta(), 0) << demo.mHeroX;
    EXPECT_EQ(demo.mHeroZ.delta(demo.mHeroZ.firstFrame(), SECOND_LEVEL + 10), 0) << demo.mHeroZ;
    EXPECT_TRUE(demo.mCameraX.changed()) << demo.mCameraX;
    EXPECT_EQ(demo.mCameraX.delta() > 0, demo.mHeroX.delta() > 0) << demo.mCameraX;
    // Nothing hurts him, the level's pickup waits where it was dropped, and the level runs to the end.
    EXPECT_FALSE(demo.mHeroHealth.changed()) << demo.mHeroHealth;
    EXPECT_EQ(demo.mPowerUps.last(), 1) << demo.mPowerUps;
    // The second level runs from its first frame to the end.
    EXPECT_FALSE(demo.mEndCode.changed()) << demo.mEndCode;
    EXPECT_EQ(demo.mEndCode.last(), ENDCODE_RUNNING);

    // The pad record holds what the trace held, in the frames it held it: Return is start, the left arrow
    // left, the stick right, the controller's button 3 both jump records.
    struct SRow {
        uint64_t mFrame;
        uint32_t mHeld;
    };
    // The level runs from SECOND_LEVEL, when the trace's Return answers the save question before it.
    const SRow rows[] = {
        {SECOND_LEVEL, Button(14)},
        {SECOND_LEVEL + 1, Button(14)},
        {SECOND_LEVEL + 2, 0},
        {SECOND_LEVEL + 10, Button(8)},
        {SECOND_LEVEL + 29, Button(8)},
        {SECOND_LEVEL + 30, Button(9)},
        {SECOND_LEVEL + 50, Button(9) | Button(3) | Button(16)},
        {SECOND_LEVEL + 54, Button(9) | Button(3) | Button(16)},
        {SECOND_LEVEL + 55, 0},
        {FRAMES - 1, 0},
    };
    for (const SRow& row : rows)
        EXPECT_EQ(demo.mPadHeld.at(row.mFrame), row.mHeld) << "frame " << row.mFrame << ": " << demo.mPadHeld;
    EXPECT_EQ(demo.mPadHeld.changes(), 5u) << demo.mPadHeld;
    // The fixed tick: one tick a frame through the level's frames.
    const std::vector<uint64_t>& frames = demo.mTicks.frames();
    for (size_t i = 1; i < frames.size(); ++i) {
        if (frames[i] != frames[i - 1] + 1 || demo.mTicks.values()[i] == 0) continue;
        EXPECT_EQ(demo.mTicks.delta(frames[i - 1], frames[i]), 1u) << "frame " << frames[i];
    }
    // The two frames VANTOR_SHOTS names were shot.
    EXPECT_EQ(demo.mShots.size(), 2u) << demo.mShots;
}

TEST_F(DemoReplayTest, TheSameTraceGivesTheSameTapesAndAChangedTraceDoesNot) {
    STapes first, second, changed;
    ASSERT_EQ(Run(DemoTrace(), first), 0);
    ASSERT_EQ(Run(DemoTrace(), second), 0);
    EXPECT_TRUE(first == second) << first.mHeroX << "\n"
                                 << second.mHeroX << "\n"
                                 << first.mShots << "\n"
                                 << second.mShots;
    EXPECT_EQ(first.mShots, second.mShots);

    // F9 in the trace takes a screenshot through the input layer's own key: one more picture; and the pad
    // tape parts where the traces part.
    ASSERT_EQ(Run(TraceWithScreenshotKey(SECOND_LEVEL + 40), changed), 0);
    EXPECT_FALSE(first == changed);
    EXPECT_EQ(changed.mShots.size(), first.mShots.size() + 1) << changed.mShots;
    EXPECT_EQ(changed.mPadHeld.at(SECOND_LEVEL + 40), Button(14) | Button(9)) << changed.mPadHeld;
    EXPECT_EQ(changed.mPadHeld.delta(SECOND_LEVEL + 39, SECOND_LEVEL + 41), 0u);
    // What the platform did does not depend on the keys today.
    EXPECT_EQ(changed.mHeroX, first.mHeroX);
}
