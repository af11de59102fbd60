// The level flow in the whole game on the demo data, headless on the fixed tick with the reference
// device, played from a recorded trace: the level starts from the record, the pause key opens the menu
// over the fading emblem (the screen matches its golden), "Restart level" starts the level again, the
// hero's death brings up "game over", and "retry" starts the level once more.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/flow/main.h"
#include "core/util/rand.h"
#include "platform/replay.h"
#include "tests/core/flow/spine_fixture.h"
#include "tests/fixtures/bmp_golden.h"
#include "tests/fixtures/fixtures.h"
#include "tests/replay/tape.h"

namespace {
// The logo movies, the front end's screens (the legal notice alone 181 of them) and the demo's first level
// (until the platform has pushed the hero through its gate) take the trace's first frames: the second
// level's frame n is the run's n + BEFORE (its first frame, 20, answers the save question before it).
constexpr uint64_t SHELL_FRAMES = 449, FIRST_LEVEL_FRAMES = 65;
constexpr uint64_t BEFORE = SHELL_FRAMES + FIRST_LEVEL_FRAMES;
constexpr uint64_t FRAMES = 150 + BEFORE;
constexpr uint64_t KILL_FRAME = 80 + BEFORE;  // the test ends the hero's life here
constexpr const char* SHOTS = "567";  // the pause screen: the emblem faded in, the menu open on "Restart level"
constexpr int32_t SEED = 0x5eed;

struct SFlowTapes {
    CTape<int32_t> mEndCode{"end code"}, mPauseState{"pause state"}, mPaused{"game paused"};
    CTape<int32_t> mEmblemFade{"emblem fade"}, mRunning{"level running"};
    std::vector<uint64_t> mStarts, mGameOvers;  // frames of the level starts and of the game-over question
    int mExitCode = -1;
};

SFlowTapes* Recording = nullptr;

void SampleFrame(uint64_t frame) {
    if (!Recording) return;
    Recording->mEndCode.Record(frame, EndCode);
    Recording->mPauseState.Record(frame, PauseState);
    Recording->mPaused.Record(frame, GamePaused.load());
    Recording->mEmblemFade.Record(frame, EmblemFade);
    Recording->mRunning.Record(frame, LevelRunning);
    // The end of this frame's checks sees the hero dead, as a fall or a hit would leave him.
    if (frame == KILL_FRAME && LevelRunning && MechList) MechList->mItemFlags |= CItem::ITEMFLAG_DEAD;
}

void NoteCall(const char* pName) {
    CSpineTest::NoteCleanup(pName);
    if (!Recording) return;
    if (std::strcmp(pName, "Front_StartLevel") == 0) Recording->mStarts.push_back(Plat_FramesDone() + 1);
    if (std::strcmp(pName, "Front_GameOver") == 0) Recording->mGameOvers.push_back(Plat_FramesDone() + 1);
}
}  // namespace

class FlowReplayTest : public CSpineTest {
protected:
    void TearDown() override {
        Recording = nullptr;
        Plat_SetFrameObserver(nullptr);
        Stub_SetHook(nullptr);
        Plat_SetFixedTick(false);
        Plat_SetScreenshotFrames(nullptr);
        Plat_ResetInputScript();
        unsetenv("VANTOR_DEVICE");
        CSpineTest::TearDown();
    }

    void Run(SFlowTapes& out) {
        const std::filesystem::path dir = mDir.path() / "run";
        std::string make = "'" VANTOR_MAKE_DEMO "' '";
        make.append(dir.string()).append("' > /dev/null");
        ASSERT_EQ(std::system(make.c_str()), 0) << make;
        std::filesystem::current_path(dir);
        setenv("VANTOR_DEVICE", "reference", 1);
        Plat_SetFixedTick(true);
        Plat_ResetInputScript();
        Plat_SetScreenshotFrames(SHOTS);
        Plat_SetFrameLimit(FRAMES);
        std::string error;
        const std::filesystem::path trace = std::filesystem::path(VANTOR_REPLAY_DIR) / "flow.trace";
        ASSERT_TRUE(Plat_StartReplay(trace.c_str(), error)) << error;
        Rand_Seed(SEED);
        Recording = &out;
        Plat_SetFrameObserver(SampleFrame);
        Stub_SetHook(NoteCall);
        out.mExitCode = WinMain(nullptr, nullptr, "", 0);
        Recording = nullptr;
        Stub_SetHook(NoteCleanup);
        Plat_SetFrameObserver(nullptr);
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            if (entry.path().filename().string().starts_with("scrn")) mShot = entry.path();
        std::filesystem::current_path(mDir.path());
    }

    CTempDir mDir;
    std::filesystem::path mShot;
};

TEST_F(FlowReplayTest, PauseRestartDeathAndRetry) {
    SFlowTapes tapes;
    Run(tapes);
    ASSERT_EQ(tapes.mExitCode, 0);

    // Four level starts: the record's first level, the next one after it completes, the restart
    // and the retry; one game-over question between the last two.
    ASSERT_EQ(tapes.mStarts.size(), 4u);
    ASSERT_EQ(tapes.mGameOvers.size(), 1u);
    EXPECT_GT(tapes.mGameOvers[0], KILL_FRAME);
    EXPECT_GT(tapes.mStarts[3], tapes.mGameOvers[0]);
    EXPECT_EQ(tapes.mRunning.last(), 1) << tapes.mRunning;

    // The pause key opens the menu at frame 40; the emblem fades in over eight frames while the game
    // stands; "Restart level" closes it and ends the level with code 8.
    EXPECT_EQ(tapes.mPauseState.at(BEFORE + 39), PAUSE_RUNNING) << tapes.mPauseState;
    EXPECT_EQ(tapes.mPauseState.at(BEFORE + 40), PAUSE_MENU) << tapes.mPauseState;
    EXPECT_EQ(tapes.mPaused.at(BEFORE + 45), 1) << tapes.mPaused;
    EXPECT_EQ(tapes.mEmblemFade.at(BEFORE + 48), 768) << tapes.mEmblemFade;
    EXPECT_LT(tapes.mEmblemFade.at(BEFORE + 41), 768) << tapes.mEmblemFade;
    EXPECT_EQ(tapes.mPauseState.at(BEFORE + 60), PAUSE_RUNNING) << tapes.mPauseState;
    EXPECT_EQ(tapes.mPaused.at(BEFORE + 60), 0) << tapes.mPaused;
    // (The restart's code 8 is handled within the frame that chose it, so only the new start shows it.)
    EXPECT_EQ(tapes.mStarts[2], BEFORE + 55) << ::testing::PrintToString(tapes.mStarts);
    // The death ends the level with code 2, which the game-over question's frames show; the level after the
    // retry runs on with no end code.
    EXPECT_EQ(tapes.mEndCode.at(KILL_FRAME), ENDCODE_RUNNING) << tapes.mEndCode;
    EXPECT_EQ(tapes.mEndCode.at(KILL_FRAME + 1), ENDCODE_DIED) << tapes.mEndCode;
    // The grey-out before the game-over question ends two draw buffers that no frame shows.
    EXPECT_EQ(tapes.mStarts[3], BEFORE + 108) << ::testing::PrintToString(tapes.mStarts);
    EXPECT_EQ(tapes.mEndCode.last(), ENDCODE_RUNNING) << tapes.mEndCode;

    // The paused screen through the reference device: "Paused" and the menu's first line over the emblem
    // and the hero's back.
    ASSERT_FALSE(mShot.empty());
    std::ifstream in(mShot, std::ios::binary);
    const ByteVec bytes{std::istreambuf_iterator<char>(in), {}};
    SGoldenImage frame;
    ASSERT_TRUE(Bmp_Read24(bytes, &frame));
    ASSERT_EQ(frame.mWidth, 640);
    SGoldenImage shot;
    shot.mWidth = 160;
    shot.mHeight = 150;
    for (int32_t y = 80; y < 230; ++y)
        shot.mBgr.insert(shot.mBgr.end(), frame.mBgr.begin() + (y * 640 + 240) * 3,
                         frame.mBgr.begin() + (y * 640 + 400) * 3);
    const std::string diff = Golden_Compare("flow_pause.bmp", shot);
    EXPECT_TRUE(diff.empty()) << diff;
}
