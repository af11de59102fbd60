// Speech and the voice stream player: the request rules on the manual clock, the held request left by
// the timer thread to the main thread, the volume rule, failed and cut-short streams, pause and stop
// stepped by hand, and a few runs of the real stream thread.
#include <thread>

#include "core/config/cfg.h"
#include "core/sound/music.h"
#include "core/sound/redbook.h"
#include "core/sound/sound_names.h"
#include "core/sound/speech.h"
#include "core/system/pctimer.h"
#include "tests/core/sound/sound_fixture.h"
#include "tests/fixtures/bink_writer.h"

namespace {
// Every reading a second later than the one before: each frame is due when asked for.
uint64_t RushingClock() {
    static std::atomic<uint64_t> now{0};
    return now += 1000;
}

class SpeechTest : public CSoundTest {
protected:
    void SetUp() override {
        CSoundTest::SetUp();
        Plat_SetBinkDecoder(EPlatBinkDecoder::Scripted);
        MusicThreadMode = EMusicThreadMode::Inline;
        Plat_SetBinkClock(RushingClock);
        MoviePlaying = 0;
        FileBusy = 0;
        // The recordings of the archive below, as the game folder's list names them.
        ASSERT_TRUE(Fix_WriteFile(SOUND_NAMES_FILE,
                                  SoundNamesFix_File({}, {{0, "LINE00_00.bik"},
                                                          {1, "LINE00_01.bik"},
                                                          {16, "LINE01_00.bik"},
                                                          {32, "LINE02_00.bik"},
                                                          {48, "LINE03_00.bik"},
                                                          {64, "LINE04_00.bik"},
                                                          {80, "LINE05_00.bik"}})));
        ASSERT_TRUE(SoundNames_Load());
        Speech_Init();
    }
    void TearDown() override {
        Speech_Close();
        SoundNames_UseBuiltIn();
        MusicThreadMode = EMusicThreadMode::Thread;
        Plat_SetBinkClock(nullptr);
        Plat_SetBinkDecoder(EPlatBinkDecoder::FFmpeg);
        CSoundTest::TearDown();
    }
    CPkrWriter Archive() override {
        CPkrWriter w = SoundFix_Archive();
        SBinkFix cut = BinkFix_Simple(2, 22050);
        cut.mFrames = 6;
        SBinkFix fast = BinkFix_Simple(4, 22050);
        fast.mFps = 1000;
        w.Dir("data\\Voice\\")
            .Stored("LINE00_00.bik", BinkFix_Scripted(BinkFix_Simple(3, 22050)))
            .Stored("LINE00_01.bik", BinkFix_Scripted(BinkFix_Simple(3, 22050)))
            .Stored("LINE01_00.bik", BinkFix_Scripted(BinkFix_Simple(3, 22050)))
            .Stored("LINE02_00.bik", ByteVec{'n', 'o', 't', ' ', 'a', ' ', 'b', 'i', 'k'})
            .Stored("LINE03_00.bik", BinkFix_Scripted(cut))
            .Stored("LINE04_00.bik", BinkFix_Scripted(fast));
        return w;
    }
    // Steps the inline stream to its end, as its thread would.
    static void RunStreamToEnd() {
        while (Music_ThreadStep()) {}
        Music_ThreadEnd();
    }
};
}  // namespace

TEST_F(SpeechTest, RequestsFollowPriorityTheGapAndTheOneHeldRequest) {
    struct SRow {
        const char* mWhat;
        int32_t mLine, mVariant, mPriority;
        int32_t mStarted;
        int32_t mLineAfter;
    };
    const SRow rows[] = {
        {"a first line plays", 0, 0, 10, 1, 0},
        {"equal priority is refused", 1, 0, 10, 0, 0},
        {"666 cuts in", 1, 0, SPEECH_OVERRIDE_PRIORITY, 1, 1},
        {"256 is refused while 666 plays", 0, 1, 256, 0, 1},
        {"a variant with no recording", 9, 5, 900, 0, 1},
        {"a line out of range", 79, 0, 900, 0, 1},
        {"a variant out of range", 0, 16, 900, 0, 1},
        {"a negative line", -1, 0, 900, 0, 1},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.mWhat);
        EXPECT_EQ(Speech_PlayItem(row.mLine, row.mVariant, row.mPriority), row.mStarted);
        EXPECT_EQ(SpeechLine.load(), row.mLineAfter);
    }
    EXPECT_TRUE(Traced("Speech: no line 79 variant 0\r\n"));
    EXPECT_TRUE(Traced("\t\tMUSIC PLAYING LINE01_00.bik\r\n"));
    // The line ends: the gap starts; requests in it are held (the first wins) and the held one plays on
    // the tick the gap ends.
    RunStreamToEnd();
    Speech_Update();
    EXPECT_EQ(SpeechGap.load(), SPEECH_GAP_TICKS);
    EXPECT_EQ(SpeechIdle.load(), 1);
    EXPECT_EQ(Speech_PlayItem(0, 1, 5), 0);
    EXPECT_EQ(Speech_PlayItem(1, 0, 50), 0);
    EXPECT_EQ(SpeechPending.mVariant, 1);
    GamePaused = 1;
    Speech_Update();
    EXPECT_EQ(SpeechGap.load(), SPEECH_GAP_TICKS);  // paused: the gap holds
    GamePaused = 0;
    for (int i = 0; i < SPEECH_GAP_TICKS - 1; ++i)
        Speech_Update();
    EXPECT_EQ(SpeechPlaying.load(), 0);
    Speech_Update();
    EXPECT_EQ(SpeechPlaying.load(), 1);
    EXPECT_EQ(SpeechLine.load(), 0);
    EXPECT_EQ(SpeechVariant.load(), 1);
    // Stop while idle in a gap drops a held request and restarts the gap.
    Speech_Stop();
    Speech_Update();
    EXPECT_EQ(Speech_PlayItem(1, 0, 5), 0);
    Speech_Update();
    Speech_Stop();  // no line plays: the held one goes
    EXPECT_EQ(SpeechGap.load(), SPEECH_GAP_TICKS);
    EXPECT_EQ(SpeechPending.mLine, 0);
}

TEST_F(SpeechTest, AHeldRequestDueOnTheTimerThreadIsStartedByTheMainThread) {
    ASSERT_EQ(Speech_PlayItem(0, 0, 10), 1);
    Speech_Stop();  // the gap begins
    EXPECT_EQ(Speech_PlayItem(1, 0, 10), 0);
    for (int i = 0; i < SPEECH_GAP_TICKS; ++i)
        Speech_TimerUpdate();
    // The timer thread opened nothing: no stream, the request still held and marked due.
    EXPECT_EQ(SpeechPendingDue.load(), 1);
    EXPECT_EQ(SpeechPlaying.load(), 0);
    EXPECT_EQ(MusicStream, nullptr);
    Speech_TimerUpdate();  // more ticks keep it
    EXPECT_EQ(SpeechPending.mLine, 1);
    Speech_Update();  // the main thread's update at the frame's end
    EXPECT_EQ(SpeechPlaying.load(), 1);
    EXPECT_EQ(SpeechLine.load(), 1);
    EXPECT_NE(MusicStream, nullptr);
    EXPECT_EQ(SpeechPendingDue.load(), 0);
}

TEST_F(SpeechTest, VolumeRuleAndStreamVolume) {
    const std::pair<int32_t, int32_t> levels[] = {{0, -999}, {201, -38}, {255, 0}, {1, -178}, {128, -89}};
    for (auto [level, volume] : levels)
        EXPECT_EQ(Speech_VolumeFromLevel(level), volume) << level;
    const std::pair<int32_t, uint32_t> stream[] = {{-999, 0}, {-179, 0}, {-38, 38717}, {0, 49152}};
    for (auto [v, bink] : stream)
        EXPECT_EQ(Music_VolumeToStream(v), bink) << v;
    // The line plays at VoiceLevel 201: -38, so 38717 of 32768 (level 1000 of the first frame).
    VoiceLevel = 201;
    ASSERT_EQ(Speech_PlayItem(0, 0, 10), 1);
    ASSERT_TRUE(Music_ThreadStep());
    const auto out = Render(256);
    EXPECT_EQ(out[0], int16_t(1000 * 38717 * 2 / 65536));
}

TEST_F(SpeechTest, FailedStreamsAreSkippedAndNeverHang) {
    // Not a stream file: refused with a trace; the line counts as playing until the next update.
    EXPECT_EQ(Speech_PlayItem(2, 0, 10), 0);
    EXPECT_TRUE(Traced("\t\tUnable to open stream Voice\\LINE02_00.bik: not a stream file\r\n"));
    EXPECT_EQ(SpeechPlaying.load(), 1);
    Speech_Update();
    EXPECT_EQ(SpeechPlaying.load(), 0);
    EXPECT_EQ(SpeechGap.load(), SPEECH_GAP_TICKS);
    // A recording missing from the archive.
    Speech_ResetState();
    EXPECT_EQ(Speech_PlayItem(5, 0, 10), 0);
    EXPECT_TRUE(Traced("\t\tUnable to open stream Voice\\LINE05_00.bik\r\n"));
    // A thread that fails to start leaves no running flag: the next file open does not wait.
    Speech_ResetState();
    MusicThreadMode = EMusicThreadMode::FailToStart;
    EXPECT_EQ(Speech_PlayItem(0, 0, 10), 0);
    EXPECT_TRUE(Traced("\t\tMusicThread failed to start\r\n"));
    EXPECT_EQ(MusicRunning.load(), 0);
    EXPECT_EQ(MusicStream, nullptr);
    EXPECT_GT(File_Open("vantor.kat"), 0u);
    // A cut-short stream ends at its last whole frame.
    MusicThreadMode = EMusicThreadMode::Inline;
    Speech_ResetState();
    ASSERT_EQ(Speech_PlayItem(3, 0, 10), 1);
    RunStreamToEnd();
    EXPECT_TRUE(Traced("\t\tMusic stream unreadable at frame 3\r\n"));
    EXPECT_TRUE(Music_IsFinished());
    // A blank track and no sound device.
    EXPECT_FALSE(Music_Play(9 * 16 + 5));
    EXPECT_TRUE(Traced("\t\tMUSIC ATTEMPT TO PLAY BLANK TRACK!\r\n"));
    EXPECT_STREQ(Music_GetTrackName(MUSIC_TRACKS), "blank.bik");
    EXPECT_STREQ(Music_GetTrackName(-1), "blank.bik");
}

TEST_F(SpeechTest, PauseStopAndTheLastFrameSteppedByHand) {
    ASSERT_TRUE(Music_Play(0));
    ASSERT_TRUE(Music_ThreadStep());  // frame 1
    EXPECT_FALSE(Music_IsFinished());
    Music_Pause(1);  // the thread ends, the stream stays
    EXPECT_EQ(MusicPaused.load(), 1);
    EXPECT_EQ(MusicRunning.load(), 1);
    EXPECT_NE(MusicStream, nullptr);
    Music_Stop();  // closes at once
    EXPECT_EQ(MusicStream, nullptr);
    EXPECT_EQ(MusicRunning.load(), 0);
    // Paused at the last frame: finished.
    ASSERT_TRUE(Music_Play(0));
    while (MusicStream->CurrentFrame() != MusicStream->FrameCount()) {
        MusicStream->NextFrame();
    }
    Music_Pause(1);
    EXPECT_TRUE(Music_IsFinished());
    // Pause, then another track: the paused one closes and the new one plays.
    ASSERT_TRUE(Music_Play(1));
    EXPECT_EQ(MusicPaused.load(), 0);
    EXPECT_EQ(MusicRunning.load(), 1);
    // The last frame plays (the thread closes the stream) just before a pause: no flag is left
    // running without a stream.
    RunStreamToEnd();
    Music_Pause(1);
    EXPECT_EQ(MusicRunning.load(), 0);
    EXPECT_EQ(MusicPaused.load(), 0);
    EXPECT_TRUE(Music_IsFinished());
    // Without a sound device nothing plays.
    StopDevice();
    EXPECT_FALSE(Music_Play(0));
    StartDevice();
}

TEST_F(SpeechTest, TheRealStreamThreadPlaysPausesResumesAndStops) {
    MusicThreadMode = EMusicThreadMode::Thread;
    Plat_SetBinkClock(nullptr);
    // Played to its end on its own.
    ASSERT_TRUE(Music_Play(4 * 16));
    while (MusicRunning.load())
        std::this_thread::yield();
    EXPECT_TRUE(Music_IsFinished());
    EXPECT_EQ(MusicStream, nullptr);
    EXPECT_TRUE(Traced("\t\tMusicThread stopped...\r\n"));
    // Pause, resume and stop while the thread runs, and the speech service reading its state.
    for (int round = 0; round < 5; ++round) {
        ASSERT_TRUE(Music_Play(0));
        (void)Music_IsFinished();
        Music_Pause(1);
        EXPECT_NE(MusicStream, nullptr);
        Music_SetVolume(-38);
        Music_Pause(0);
        (void)Redbook_GetStatus(0);
        Music_Stop();
        EXPECT_EQ(MusicRunning.load(), 0);
        EXPECT_EQ(MusicStream, nullptr);
    }
    // Speech on the timer thread's path while the stream thread plays.
    ASSERT_EQ(Speech_PlayItem(4, 0, 10), 1);
    std::thread timer([] {
        for (int i = 0; i < 200; ++i)
            Speech_TimerUpdate();
    });
    timer.join();
    Speech_Stop();
    EXPECT_EQ(MusicRunning.load(), 0);
}
