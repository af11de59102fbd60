// The whole game on the demo data, headless on the fixed tick, playing a recorded input trace through the
// input devices, bindings and pads, with tapes of what each frame ended with: the scripted platform pushes
// the hero's stand-in along the room and the camera follows him; the pad record holds what the trace
// held, when it held it; the same trace gives the same tapes and screenshots, and a changed trace does not.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/flow/main.h"
#include "core/input/pad.h"
#include "core/util/rand.h"
#include "platform/input.h"
#include "platform/replay.h"
#include "tests/core/flow/spine_fixture.h"
#include "tests/fixtures/fixtures.h"
#include "tests/replay/tape.h"
#include "world/camera.h"

namespace {
// The logo movies and the front end's screens take the trace's first frames (the legal notice alone 181
// of them): the level's frame n is the run's n + SHELL_FRAMES.
constexpr uint64_t SHELL_FRAMES = 449;
constexpr uint64_t FRAMES = 90 + SHELL_FRAMES;
constexpr const char* SHOTS = "488,528";
constexpr int32_t SEED = 0x5eed;
constexpr uint8_t KEY_F9 = 0x43;
constexpr uint8_t KEY_RETURN = 0x1c;

struct STapes {
    CTape<int32_t> mHeroX{"hero x"}, mHeroZ{"hero z"}, mHeroHealth{"hero health"};
    CTape<int32_t> mCameraX{"camera x"};
    CTape<int32_t> mEndCode{"end code"}, mPowerUps{"power-ups"};
    CTape<uint32_t> mPadHeld{"pad buttons held"};
    CTape<uint32_t> mTicks{"tick count"};
    CTape<uint64_t> mShots{"screenshot hashes, by number"};
    int mExitCode = -1;
};

bool operator==(const STapes& a, const STapes& b) {
    return a.mHeroX == b.mHeroX && a.mHeroZ == b.mHeroZ && a.mHeroHealth == b.mHeroHealth && a.mCameraX == b.mCameraX &&
           a.mEndCode == b.mEndCode && a.mPowerUps == b.mPowerUps && a.mPadHeld == b.mPadHeld && a.mTicks == b.mTicks &&
           a.mShots == b.mShots;
}

STapes* Recording = nullptr;

// At the end of each frame of a running level: everything has moved, the camera too.
void SampleFrame(uint64_t frame) {
    if (!Recording || !LevelRunning) return;
    if (MechList) {
        Recording->mHeroX.Record(frame, MechList->mPos.x >> 12);
        Recording->mHeroZ.Record(frame, MechList->mPos.z >> 12);
        Recording->mHeroHealth.Record(frame, MechList->mHealth);
    }
    if (CameraList) Recording->mCameraX.Record(frame, CameraList->mPos.x >> 12);
    Recording->mEndCode.Record(frame, EndCode);
    int32_t powerUps = 0;
    for (CItem* p = PowerUpList; p; p = p->Next())
        ++powerUps;
    Recording->mPowerUps.Record(frame, powerUps);
    uint32_t held = 0;
    for (int32_t b = 0; b < PAD_BUTTONS; ++b)
        if (Pads[0].mButtons[b].mHeld) held |= 1u << b;
    Recording->mPadHeld.Record(frame, held);
    Recording->mTicks.Record(frame, TickCount.load());
}

uint64_t Fnv1a(const std::vector<char>& bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (char c : bytes)
        h = (h ^ uint8_t(c)) * 0x100000001b3ull;
    return h;
}

constexpr uint32_t Button(int32_t b) { return 1u << b; }
}  // namespace

class DemoReplayTest : public CSpineTest {
protected:
    void TearDown() override {
        Recording = nullptr;
        Plat_SetFrameObserver(nullptr);
        Plat_SetFixedTick(false);
        Plat_SetScreenshotFrames(nullptr);
        Plat_ResetInputScript();
        CSpineTest::TearDown();
    }

    // One whole run of the game in a fresh copy of the demo data; each run after the first starts from
    // the fixture's state again.
    void Run(const std::filesystem::path& trace, STapes& out) {
        if (mRuns > 0) {
            Recording = nullptr;
            // The fixture puts back what the first game changed, the follow camera's parameters too.
            CSpineTest::TearDown();
            CSpineTest::SetUp();
        }
        const std::filesystem::path dir = mDir.path() / ("run" + std::to_string(mRuns++));
        std::string make = "'" VANTOR_MAKE_DEMO "' '";
        make.append(dir.string()).append("' > /dev/null");
        ASSERT_EQ(std::system(make.c_str()), 0) << make;
        std::filesystem::current_path(dir);

        Plat_SetFixedTick(true);
        Plat_ResetInputScript();
        Plat_SetScreenshotFrames(SHOTS);
        Plat_SetFrameLimit(FRAMES);
        std::string error;
        ASSERT_TRUE(Plat_StartReplay(trace.c_str(), error)) << error;
        Rand_Seed(SEED);
        Recording = &out;
        Plat_SetFrameObserver(SampleFrame);
        out.mExitCode = WinMain(nullptr, nullptr, "", 0);
        Recording = nullptr;
        Plat_SetFrameObserver(nullptr);

        std::vector<std::filesystem::path> shots;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            if (entry.path().filename().string().starts_with("scrn")) shots.push_back(entry.path());
        std::sort(shots.begin(), shots.end());
        for (size_t i = 0; i < shots.size(); ++i) {
            std::ifstream in(shots[i], std::ios::binary);
            out.mShots.Record(i + 1, Fnv1a({std::istreambuf_iterator<char>(in), {}}));
        }
        std::filesystem::current_path(mDir.path());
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

    CTempDir mDir;
    int mRuns = 0;
};

TEST_F(DemoReplayTest, ThePlatformPushesTheHeroAndThePadsHoldTheTrace) {
    STapes tapes;
    Run(DemoTrace(), tapes);
    ASSERT_EQ(tapes.mExitCode, 0);
    ASSERT_FALSE(tapes.mHeroX.empty());

    // The scripted platform pushes the hero along the room's line z = 0, and the camera follows him.
    EXPECT_GT(tapes.mHeroX.delta(), 0) << tapes.mHeroX;
    EXPECT_EQ(tapes.mHeroZ.delta(tapes.mHeroZ.firstFrame(), SHELL_FRAMES + 30), 0) << tapes.mHeroZ;
    EXPECT_TRUE(tapes.mCameraX.changed()) << tapes.mCameraX;
    EXPECT_EQ(tapes.mCameraX.delta() > 0, tapes.mHeroX.delta() > 0) << tapes.mCameraX;
    // Nothing hurts him, the level's pickup waits where it was dropped, and the level runs to the end.
    EXPECT_FALSE(tapes.mHeroHealth.changed()) << tapes.mHeroHealth;
    EXPECT_EQ(tapes.mPowerUps.last(), 1) << tapes.mPowerUps;
    // The first level's one frame shows it complete; the second runs from its first frame to the end.
    EXPECT_EQ(tapes.mEndCode.first(), ENDCODE_COMPLETE) << tapes.mEndCode;
    EXPECT_EQ(tapes.mEndCode.firstChange(), SHELL_FRAMES + 20) << tapes.mEndCode;
    EXPECT_EQ(tapes.mEndCode.changes(), 1u) << tapes.mEndCode;
    EXPECT_EQ(tapes.mEndCode.last(), ENDCODE_RUNNING);

    // The pad record holds what the trace held, in the frames it held it: Return is start, the left arrow
    // left, the stick right, the controller's button 3 both jump records.
    struct SRow {
        uint64_t mFrame;
        uint32_t mHeld;
    };
    // The level runs from SHELL_FRAMES + 20, when the trace's Return answers the save question before it.
    const SRow rows[] = {
        {SHELL_FRAMES + 20, Button(14)},
        {SHELL_FRAMES + 21, Button(14)},
        {SHELL_FRAMES + 22, 0},
        {SHELL_FRAMES + 30, Button(8)},
        {SHELL_FRAMES + 49, Button(8)},
        {SHELL_FRAMES + 50, Button(9)},
        {SHELL_FRAMES + 70, Button(9) | Button(3) | Button(16)},
        {SHELL_FRAMES + 74, Button(9) | Button(3) | Button(16)},
        {SHELL_FRAMES + 75, 0},
        {FRAMES - 1, 0},
    };
    for (const SRow& row : rows)
        EXPECT_EQ(tapes.mPadHeld.at(row.mFrame), row.mHeld) << "frame " << row.mFrame << ": " << tapes.mPadHeld;
    EXPECT_EQ(tapes.mPadHeld.changes(), 5u) << tapes.mPadHeld;
    // The fixed tick: one tick a frame through the level's frames.
    const std::vector<uint64_t>& frames = tapes.mTicks.frames();
    for (size_t i = 1; i < frames.size(); ++i) {
        if (frames[i] != frames[i - 1] + 1 || tapes.mTicks.values()[i] == 0) continue;
        EXPECT_EQ(tapes.mTicks.delta(frames[i - 1], frames[i]), 1u) << "frame " << frames[i];
    }
    // The two frames VANTOR_SHOTS names were shot.
    EXPECT_EQ(tapes.mShots.size(), 2u) << tapes.mShots;
}

TEST_F(DemoReplayTest, TheSameTraceGivesTheSameTapesAndAChangedTraceDoesNot) {
    STapes first, second, changed;
    Run(DemoTrace(), first);
    Run(DemoTrace(), second);
    ASSERT_EQ(first.mExitCode, 0);
    ASSERT_EQ(second.mExitCode, 0);
    EXPECT_TRUE(first == second) << first.mHeroX << "\n"
                                 << second.mHeroX << "\n"
                                 << first.mShots << "\n"
                                 << second.mShots;
    EXPECT_EQ(first.mShots, second.mShots);

    // F9 in the trace takes a screenshot through the input layer's own key: one more picture; and the pad
    // tape parts where the traces part.
    Run(TraceWithScreenshotKey(SHELL_FRAMES + 60), changed);
    ASSERT_EQ(changed.mExitCode, 0);
    EXPECT_FALSE(first == changed);
    EXPECT_EQ(changed.mShots.size(), first.mShots.size() + 1) << changed.mShots;
    EXPECT_EQ(changed.mPadHeld.at(SHELL_FRAMES + 60), Button(14) | Button(9)) << changed.mPadHeld;
    EXPECT_EQ(changed.mPadHeld.delta(SHELL_FRAMES + 59, SHELL_FRAMES + 61), 0u);
    // What the platform did does not depend on the keys today.
    EXPECT_EQ(changed.mHeroX, first.mHeroX);
}
