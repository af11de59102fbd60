// The level flow in the whole game on the demo data, headless on the fixed tick with the reference
// device, played from a recorded trace: the level starts from the record, the pause key opens the menu
// over the fading emblem (the screen matches its golden), "Restart level" starts the level again, the
// hero's death brings up "game over", and "retry" starts the level once more.
#include <fstream>
#include <iterator>

#include "core/flow/main.h"
#include "tests/fixtures/bmp_golden.h"
#include "tests/replay/replay_rig.h"

namespace {
// The logo movies, the front end's screens (the legal notice alone 181 of them) and the demo's first level
// (until the platform has pushed the hero through its gate) take the trace's first frames: the second
// level's frame n is the run's n + BEFORE (its first frame, 20, answers the save question before it).
constexpr uint64_t SHELL_FRAMES = 449, FIRST_LEVEL_FRAMES = 65;
constexpr uint64_t BEFORE = SHELL_FRAMES + FIRST_LEVEL_FRAMES;
constexpr uint64_t FRAMES = 150 + BEFORE;
constexpr uint64_t KILL_FRAME = 80 + BEFORE;  // the test ends the hero's life here
constexpr const char* SHOTS = "567";          // the pause screen: the emblem faded in, the menu open on "Restart level"

// The end of this frame's checks sees the hero dead, as a fall or a hit would leave him.
void KillTheHero(uint64_t frame) {
    if (frame == KILL_FRAME && LevelRunning && MechList) MechList->mItemFlags |= CItem::ITEMFLAG_DEAD;
}
}  // namespace

class FlowReplayTest : public CReplayTest {};

TEST_F(FlowReplayTest, PauseRestartDeathAndRetry) {
    const auto& endCode = tapes.custom("end code", [] { return EndCode; });
    const auto& pauseState = tapes.custom("pause state", [] { return PauseState; });
    const auto& paused = tapes.custom("game paused", [] { return GamePaused.load(); });
    const auto& emblemFade = tapes.custom("emblem fade", [] { return EmblemFade; });
    const auto& running = tapes.custom("level running", [] { return int32_t(LevelRunning); });
    // Frames of the level starts and of the game-over question.
    const std::vector<uint64_t>& starts = tapes.calls("Front_StartLevel");
    const std::vector<uint64_t>& gameOvers = tapes.calls("Front_GameOver");
    const SReplayRun run{.mFrames = FRAMES, .mShots = SHOTS, .mDevice = "reference", .mAtFrameEnd = KillTheHero};
    ASSERT_EQ(Run("flow.trace", run), 0);

    // Four level starts: the record's first level, the next one after it completes, the restart
    // and the retry; one game-over question between the last two.
    ASSERT_EQ(starts.size(), 4u);
    ASSERT_EQ(gameOvers.size(), 1u);
    EXPECT_GT(gameOvers[0], KILL_FRAME);
    EXPECT_GT(starts[3], gameOvers[0]);
    EXPECT_EQ(running.last(), 1) << running;

    // The pause key opens the menu at frame 40; the emblem fades in over eight frames while the game
    // stands; "Restart level" closes it and ends the level with code 8.
    EXPECT_EQ(pauseState.at(BEFORE + 39), PAUSE_RUNNING) << pauseState;
    EXPECT_EQ(pauseState.at(BEFORE + 40), PAUSE_MENU) << pauseState;
    EXPECT_EQ(paused.at(BEFORE + 45), 1) << paused;
    EXPECT_EQ(emblemFade.at(BEFORE + 48), 768) << emblemFade;
    EXPECT_LT(emblemFade.at(BEFORE + 41), 768) << emblemFade;
    EXPECT_EQ(pauseState.at(BEFORE + 60), PAUSE_RUNNING) << pauseState;
    EXPECT_EQ(paused.at(BEFORE + 60), 0) << paused;
    // (The restart's code 8 is handled within the frame that chose it, so only the new start shows it.)
    EXPECT_EQ(starts[2], BEFORE + 55) << ::testing::PrintToString(starts);
    // The death ends the level with code 2, which the game-over question's frames show; the level after the
    // retry runs on with no end code.
    EXPECT_EQ(endCode.at(KILL_FRAME), ENDCODE_RUNNING) << endCode;
    EXPECT_EQ(endCode.at(KILL_FRAME + 1), ENDCODE_DIED) << endCode;
    // The grey-out before the game-over question ends two draw buffers that no frame shows.
    EXPECT_EQ(starts[3], BEFORE + 108) << ::testing::PrintToString(starts);
    EXPECT_EQ(endCode.last(), ENDCODE_RUNNING) << endCode;

    // The paused screen through the reference device: "Paused" and the menu's first line over the emblem
    // and the hero's back.
    ASSERT_FALSE(tapes.shotFiles().empty());
    std::ifstream in(tapes.shotFiles().back(), std::ios::binary);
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
