// The whole game on the demo data, headless on the fixed tick, playing a recorded input trace through the
// input devices, bindings and pads, with tapes of what each frame ended with: in the first level the
// scripted platform pushes the hero through the hall's gate, which ends it; in the second it pushes him
// along the room and the camera follows him; the pad record holds what the trace held, when it held it;
// the same trace gives the same tapes and screenshots, and a changed trace does not.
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
#include "world/trig.h"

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
constexpr int32_t GATE_X = 700;                                       // the hall's gate, across the room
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
    CTape<int32_t> mFirstHeroX{"first level: hero x"}, mFirstEndCode{"first level: end code"};
    int mExitCode = -1;
};

bool operator==(const STapes& a, const STapes& b) {
    return a.mHeroX == b.mHeroX && a.mHeroZ == b.mHeroZ && a.mHeroHealth == b.mHeroHealth && a.mCameraX == b.mCameraX &&
           a.mEndCode == b.mEndCode && a.mPowerUps == b.mPowerUps && a.mPadHeld == b.mPadHeld && a.mTicks == b.mTicks &&
           a.mShots == b.mShots && a.mFirstHeroX == b.mFirstHeroX && a.mFirstEndCode == b.mFirstEndCode;
}

STapes* Recording = nullptr;

// At the end of each frame of a running level: everything has moved, the camera too.
void SampleFrame(uint64_t frame) {
    if (!Recording || !LevelRunning) return;
    if (Trig_GetLevelId() == FIRST_LEVEL_ID) {
        if (MechList) Recording->mFirstHeroX.Record(frame, MechList->mPos.x >> 12);
        Recording->mFirstEndCode.Record(frame, EndCode);
        return;
    }
    if (Trig_GetLevelId() != SECOND_LEVEL_ID) return;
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
    ASSERT_FALSE(tapes.mFirstHeroX.empty());
    ASSERT_FALSE(tapes.mHeroX.empty());

    // The first level runs from the front end's last frame until the platform has pushed the hero to the
    // gate, a second later, and not before: the frame he passes it ends the level (so no running frame
    // shows him past it), level complete, for the second level follows.
    EXPECT_EQ(tapes.mFirstHeroX.firstFrame(), FIRST_LEVEL) << tapes.mFirstHeroX;
    EXPECT_GE(tapes.mFirstHeroX.lastFrame(), SHELL_FRAMES + 40) << tapes.mFirstHeroX;
    EXPECT_LT(tapes.mFirstHeroX.lastFrame(), SECOND_LEVEL) << tapes.mFirstHeroX;
    EXPECT_LT(tapes.mFirstHeroX.first(), GATE_X - 500) << tapes.mFirstHeroX;
    EXPECT_LE(tapes.mFirstHeroX.last(), GATE_X) << tapes.mFirstHeroX;
    EXPECT_GT(tapes.mFirstHeroX.last(), GATE_X - 100) << tapes.mFirstHeroX;
    EXPECT_FALSE(tapes.mFirstEndCode.changed()) << tapes.mFirstEndCode;
    EXPECT_EQ(tapes.mFirstEndCode.last(), ENDCODE_RUNNING) << tapes.mFirstEndCode;

    // In the second level the scripted platform pushes the hero along the room's line z = 0, and the
    // camera follows him.
    EXPECT_EQ(tapes.mHeroX.firstFrame(), SECOND_LEVEL) << tapes.mHeroX;
    EXPECT_GT(tapes.mHeroX.delta(), 0) << tapes.mHeroX;
    EXPECT_EQ(tapes.mHeroZ.delta(tapes.mHeroZ.firstFrame(), SECOND_LEVEL + 10), 0) << tapes.mHeroZ;
    EXPECT_TRUE(tapes.mCameraX.changed()) << tapes.mCameraX;
    EXPECT_EQ(tapes.mCameraX.delta() > 0, tapes.mHeroX.delta() > 0) << tapes.mCameraX;
    // Nothing hurts him, the level's pickup waits where it was dropped, and the level runs to the end.
    EXPECT_FALSE(tapes.mHeroHealth.changed()) << tapes.mHeroHealth;
    EXPECT_EQ(tapes.mPowerUps.last(), 1) << tapes.mPowerUps;
    // The second level runs from its first frame to the end.
    EXPECT_FALSE(tapes.mEndCode.changed()) << tapes.mEndCode;
    EXPECT_EQ(tapes.mEndCode.last(), ENDCODE_RUNNING);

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
    Run(TraceWithScreenshotKey(SECOND_LEVEL + 40), changed);
    ASSERT_EQ(changed.mExitCode, 0);
    EXPECT_FALSE(first == changed);
    EXPECT_EQ(changed.mShots.size(), first.mShots.size() + 1) << changed.mShots;
    EXPECT_EQ(changed.mPadHeld.at(SECOND_LEVEL + 40), Button(14) | Button(9)) << changed.mPadHeld;
    EXPECT_EQ(changed.mPadHeld.delta(SECOND_LEVEL + 39, SECOND_LEVEL + 41), 0u);
    // What the platform did does not depend on the keys today.
    EXPECT_EQ(changed.mHeroX, first.mHeroX);
}
