// The movie viewer and the storyboards on a rig without movie or picture files: the rows found in the
// movie player's list, the seen movies listed, a failed play, and the storyboard pages wrapping.
#include <algorithm>

#include "D3d/dxinit.h"
#include "D3d/pcmovie.h"
#include "core/file/file.h"
#include "core/file/pkrfile.h"
#include "core/movie/movie.h"
#include "tests/fixtures/bink_writer.h"
#include "tests/fixtures/pkr_writer.h"
#include "tests/fixtures/trace_capture.h"
#include "tests/frontend/shell/options_rig.h"

namespace {
constexpr const char* VIEWER = "Shell_MovieViewer";
constexpr const char* BOARDS = "Shell_Storyboards";

class MoviesTest : public COptionsTest {
protected:
    void SetUp() override {
        COptionsTest::SetUp();
        Shell_FindViewerMovies();
    }
    bool Shown(const std::string& text) const {
        const std::vector<std::string> t = mRecorder->Texts();
        return std::find(t.begin(), t.end(), text) != t.end();
    }
    // The storyboard pictures asked for, in order: each missing one is reported once as not found.
    static std::vector<std::string> Pages(const CTraceCapture& capture) {
        std::vector<std::string> out;
        for (const std::string& t : capture.Traces()) {
            const size_t from = t.find("File "), to = t.find(" not found");
            if (from != std::string::npos && to != std::string::npos && to > from)
                out.push_back(t.substr(from + 5, to - from - 5));
        }
        return out;
    }
};
}  // namespace

TEST_F(MoviesTest, EveryRowFindsItsMovieByItsStem) {
    const std::pair<int32_t, int32_t> rows[] = {{0, 4}, {1, 5}, {12, 16}, {20, 24}};  // L1M1.bik is entry 4
    for (const auto& [row, movie] : rows)
        EXPECT_EQ(ViewerMovieTable[row].MovieIndex, movie) << row;
    for (const SViewerMovie& row : ViewerMovieTable)
        EXPECT_GE(row.MovieIndex, 0) << row.Title;
    char name[16];
    Shell_StoryboardName(ViewerMovieTable[20], 7, name);
    EXPECT_STREQ(name, "l8s5_7.bmp");
}

TEST_F(MoviesTest, TheDefaultSeenSetListsOnlyTheFirstMovie) {
    struct SRow {
        uint32_t movies;
        bool chopper;  // "Choppers down", movie 5
    };
    const SRow rows[] = {{DefaultGameState.Movies, false}, {DefaultGameState.Movies | 1u << 5, true}};
    for (const SRow& row : rows) {
        ReleaseKeys();
        Screens.clear();
        mRecorder->Clear();
        GameState.Movies = row.movies;
        Taps = {{VIEWER, 12, KEY_ESCAPE}};
        Shell_MovieViewer();
        EXPECT_TRUE(Shown("The exposition"));
        EXPECT_EQ(Shown("Choppers down"), row.chopper);
        EXPECT_FALSE(Shown("the finale"));
    }
}

TEST_F(MoviesTest, AMovieThatCannotOpenIsPlayedButNotCountedAsSeen) {
    GameState.Movies = DefaultGameState.Movies;
    CTraceCapture capture;
    Taps = {{VIEWER, 1, KEY_RETURN}, {VIEWER, 4, KEY_ESCAPE}};
    Shell_MovieViewer();
    EXPECT_TRUE(capture.Saw("\t\tUnable to open movie file L1M1.bik\r\n"));
    EXPECT_EQ(GameState.Movies, DefaultGameState.Movies);
    EXPECT_EQ(Sounds, (std::vector<int32_t>{SHELL_SOUND_ACCEPT, SHELL_SOUND_BACK}));
}

// A play that fails leaves the two lines under the list, frame after frame, until a play that succeeds.
TEST_F(MoviesTest, AFailedPlayShowsItsTwoLinesUntilAPlayThatSucceeds) {
    // The second row's movie is in the media archive, the first row's is not.
    const CTempDir dir;
    CPkrWriter data;
    data.Dir("data\\").Stored("readme.txt", ByteVec{'h', 'i'});
    ASSERT_TRUE(data.Write("data.pkr"));
    CPkrWriter media;
    media.Dir("data\\movie\\").Stored("L1M2.bik", BinkFix_Scripted(BinkFix_Simple(2)));
    ASSERT_TRUE(media.Write("Media.pkr"));
    File_Init();
    Plat_SetBinkDecoder(EPlatBinkDecoder::Scripted);
    Plat_SetBinkClock([] { return Plat_Timer().NowMs(); });
    ASSERT_EQ(Plat_CreateDisplay(SPlatGuid{}, DXDirectDraw), PLAT_OK);
    std::unique_ptr<IPlatSurface> back;
    ASSERT_EQ(DXDirectDraw->CreateSurface(EPlatSurfaceKind::Offscreen, 640, 480, Plat_FormatRGB565(), back),
              PLAT_OK);
    DXBackBuffer = back.get();

    GameState.Movies = DefaultGameState.Movies | 1u << 5;  // "Choppers down" listed second
    std::vector<std::pair<int32_t, bool>> shown;  // each poll: the lines drawn in the frame before it
    for (int32_t poll = 1; poll <= 16; ++poll)
        AtPoll[poll] = [this, &shown, poll] {
            const std::vector<std::string> t = mRecorder->Texts();
            const bool first = std::find(t.begin(), t.end(), "cd not found - insert the cd") != t.end();
            const bool second = std::find(t.begin(), t.end(), "then select a movie to view") != t.end();
            EXPECT_EQ(first, second) << poll;
            shown.push_back({poll, first});
            mRecorder->Clear();
        };
    Taps = {{VIEWER, 2, KEY_RETURN}, {VIEWER, 6, KEY_DOWN}, {VIEWER, 9, KEY_RETURN}, {VIEWER, 14, KEY_ESCAPE}};
    Shell_MovieViewer();

    DXBackBuffer = nullptr;
    back.reset();
    PCMOVIE_Close();
    DXDirectDraw.reset();
    File_Exit();
    PkrFile_Unmount();
    Plat_SetBinkClock(nullptr);
    Plat_SetBinkDecoder(EPlatBinkDecoder::FFmpeg);

    // The first accept (read at poll 3) fails; the frames from then show the lines until the second accept
    // (read at poll 10) plays its movie to the end.
    EXPECT_EQ(GameState.Movies & (1u << 4), 0u);
    EXPECT_NE(GameState.Movies & (1u << 5), 0u);
    ASSERT_GE(shown.size(), 13u);
    for (const auto& [poll, lines] : shown)
        EXPECT_EQ(lines, poll >= 4 && poll <= 10) << poll;
}

TEST_F(MoviesTest, StoryboardPagesWrapBothWays) {
    CTraceCapture capture;
    // Return opens page 1; left, right and right again; Escape back to the list, Escape out.
    Taps = {{BOARDS, 1, KEY_RETURN}, {BOARDS, 3, KEY_LEFT},    {BOARDS, 5, KEY_RIGHT},
            {BOARDS, 7, KEY_RIGHT},  {BOARDS, 9, KEY_ESCAPE}, {BOARDS, 12, KEY_ESCAPE}};
    Shell_Storyboards();
    EXPECT_EQ(Pages(capture), (std::vector<std::string>{"l1s1_1.bmp", "l1s1_9.bmp", "l1s1_1.bmp", "l1s1_2.bmp"}));
    EXPECT_EQ(Sounds, (std::vector<int32_t>{SHELL_SOUND_ACCEPT, SHELL_SOUND_BACK, SHELL_SOUND_BACK}));
    EXPECT_EQ(Screens, (std::vector<std::string>{BOARDS}));
}

// The page viewer is paced and pumped: two ticks between its polls, and a closed window ends it.
TEST_F(MoviesTest, TheStoryboardViewerIsPacedAndLeavesWhenTheWindowCloses) {
    static uint32_t at3, at4;
    at3 = at4 = 0;
    Taps = {{BOARDS, 1, KEY_RETURN}};
    AtPoll[3] = [] { at3 = TickCount.load(); };
    AtPoll[4] = [] { at4 = TickCount.load(); };
    AtPoll[6] = [] { WinQuitSeen = true; };
    Shell_Storyboards();
    EXPECT_EQ(at4 - at3, 2u);
    EXPECT_LE(Poll, 7);
}
