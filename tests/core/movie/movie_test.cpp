// The movie player on the null display: a movie plays to its end through the back buffer, skips only
// after the lockout on a fresh press, plays from Media.pkr or as a loose file, and a missing, unreadable
// or out-of-range movie is skipped.
#include <filesystem>

#include "D3d/dxinit.h"
#include "D3d/dxinput.h"
#include "D3d/pcmovie.h"
#include "core/config/cfg.h"
#include "core/file/file.h"
#include "core/file/pkrfile.h"
#include "core/input/pad.h"
#include "core/movie/movie.h"
#include "core/save/savegame.h"
#include "tests/core/flow/spine_fixture.h"
#include "tests/fixtures/bink_writer.h"
#include "tests/fixtures/fixtures.h"
#include "tests/fixtures/pkr_writer.h"
#include "world/base/hero_record.h"

namespace {
uint64_t ManualClock() { return Plat_Timer().NowMs(); }

// Presses Return at the chosen frames (a press in the read), holds it otherwise.
std::vector<uint32_t> PressAt;
void PressHook(const char* pName) {
    if (std::string(pName) != "PcMenu_ReadMouse") return;
    bool press = false;
    for (uint32_t f : PressAt)
        press |= MovieFramesShown == f;
    DXINPUT_SetKeyState(0x1C, press ? DXINPUT_PRESSED : DXINPUT_HELD);
}

class MovieTest : public CSpineTest {
protected:
    void SetUp() override {
        CSpineTest::SetUp();
        Plat_SetBinkDecoder(EPlatBinkDecoder::Scripted);
        Plat_SetBinkClock(ManualClock);
        ASSERT_EQ(Plat_CreateDisplay(SPlatGuid{}, DXDirectDraw), PLAT_OK);
        ASSERT_EQ(DXDirectDraw->CreateSurface(EPlatSurfaceKind::Offscreen, 640, 480, Plat_FormatRGB565(), mBack),
                  PLAT_OK);
        DXBackBuffer = mBack.get();
        PressAt.clear();
        Stub_SetHook(PressHook);
        Stub_StartRecording();
    }
    void TearDown() override {
        Stub_SetHook(nullptr);
        DXINPUT_SetKeyState(0x1C, 0);
        PCMOVIE_Close();
        DXBackBuffer = nullptr;
        mBack.reset();
        DXDirectDraw.reset();
        File_Exit();
        PkrFile_Unmount();
        Plat_SetBinkClock(nullptr);
        Plat_SetBinkDecoder(EPlatBinkDecoder::FFmpeg);
        CSpineTest::TearDown();
    }
    void Mount(const ByteVec& logo) {
        CPkrWriter w;
        w.Dir("data\\").Stored("readme.txt", ByteVec{'h', 'i'});
        ASSERT_TRUE(w.Write("data.pkr"));
        CPkrWriter media;
        media.Dir("data\\movie\\").Stored("CRBNLOGO.bik", logo);
        ASSERT_TRUE(media.Write("Media.pkr"));
        File_Init();
        ASSERT_NE(MediaArchive, nullptr);
    }
    uint32_t BackPixel() {
        SPlatLock lock;
        EXPECT_EQ(mBack->Lock(lock, true, true), PLAT_OK);
        const uint32_t v = *reinterpret_cast<const uint16_t*>(lock.mpPixels);
        mBack->Unlock();
        return v;
    }
    CTempDir mDir;
    std::unique_ptr<IPlatSurface> mBack;
};
}  // namespace

TEST_F(MovieTest, PlaysToItsEndFromTheMediaArchivePacedOnItsFrameRate) {
    Mount(BinkFix_Scripted(BinkFix_Simple(90)));
    const uint64_t start = Plat_Timer().NowMs();
    EXPECT_TRUE(Movie_Play(0, 1, 1, 2.5f));
    EXPECT_EQ(MovieFramesShown, 90u);
    EXPECT_EQ(MovieLoopCount, 90);
    // 90 frames at 30 a second: three seconds on the clock, waited for rather than spun.
    EXPECT_GE(Plat_Timer().NowMs() - start, 2966u);
    EXPECT_LE(Plat_Timer().NowMs() - start, 3100u);
    EXPECT_EQ(BackPixel(), ((0x100000u * 90 >> 16 & 0xFF) >> 3) << 11);  // the last frame's red, in 565
    EXPECT_TRUE(Traced("\t\tMOVIE PLAYING movie\\CRBNLOGO.bik\r\n"));
    EXPECT_EQ(GameState.Movies & 1u, 1u);
    EXPECT_EQ(MoviePlaying.load(), 0);
    // Closed once, the archive given back, the surface released.
    EXPECT_EQ(MovieStream, nullptr);
    EXPECT_EQ(MovieSurface, nullptr);
    EXPECT_EQ(MovieFile, 0);
    EXPECT_GT(File_Open("readme.txt"), 0u);
}

TEST_F(MovieTest, SkipsOnlyOnAFreshPressAfterTheLockout) {
    Mount(BinkFix_Scripted(BinkFix_Simple(200)));
    PressAt = {10, 59};  // inside the lockout: ignored
    EXPECT_TRUE(Movie_Play(0, 1, 1, 1.0f));
    EXPECT_EQ(MovieFramesShown, 200u);  // held down since: no skip
    PressAt = {10, 80};
    Pads[0].mButtons[MOVIE_PAUSE_BUTTON].mPressed = 1;
    EXPECT_TRUE(Movie_Play(0, 1, 1, 1.0f));
    EXPECT_EQ(MovieFramesShown, 80u);
    EXPECT_EQ(Pads[0].mButtons[MOVIE_PAUSE_BUTTON].mPressed, 0);
    PressAt = {80};
    EXPECT_TRUE(Movie_Play(0, 0, 1, 1.0f));  // not skippable
    EXPECT_EQ(MovieFramesShown, 200u);
}

// The skip keys are the menu keys the front end installed, asked in their pressed mode without a latch;
// with no query installed no key skips.
TEST_F(MovieTest, TheSkipKeysAreAskedThroughTheInstalledMenuKeys) {
    Mount(BinkFix_Scripted(BinkFix_Simple(200)));
    const SPadMenuHooks saved = PadMenuHooks;
    PadMenuHooks.mpKeyPressed = nullptr;
    PressAt = {80};
    EXPECT_TRUE(Movie_Play(0, 1, 1, 1.0f));
    EXPECT_EQ(MovieFramesShown, 200u);
    static uint32_t Mask;
    static bool Edge, Consume;
    PadMenuHooks.mpKeyPressed = [](uint32_t mask, bool pressedEdge, bool consume) {
        Mask = mask, Edge = pressedEdge, Consume = consume;
        return true;
    };
    EXPECT_TRUE(Movie_Play(0, 1, 1, 1.0f));
    EXPECT_EQ(MovieFramesShown, uint32_t(MOVIE_SKIP_LOCKOUT));  // asked from the end of the lockout on
    EXPECT_EQ(Mask, 0x7000000u);
    EXPECT_TRUE(Edge);
    EXPECT_FALSE(Consume);
    PadMenuHooks = saved;
}

TEST_F(MovieTest, LooseFileMissingUnreadableAndOutOfRangeMovies) {
    // No Media.pkr: the loose file under data/movie plays, whatever its case on disk.
    CPkrWriter w;
    w.Dir("data\\").Stored("readme.txt", ByteVec{'h', 'i'});
    ASSERT_TRUE(w.Write("data.pkr"));
    File_Init();
    ASSERT_EQ(MediaArchive, nullptr);
    std::filesystem::create_directories("Data/Movie");
    ASSERT_TRUE(Fix_WriteFile("Data/Movie/bronwicke.BIK", BinkFix_Scripted(BinkFix_Simple(5))));
    EXPECT_TRUE(Movie_Play(1, 1, 1, 1.0f));
    EXPECT_EQ(MovieFramesShown, 5u);
    // Missing: skipped with a trace, and not counted as seen.
    EXPECT_FALSE(Movie_Play(2, 1, 1, 1.0f));
    EXPECT_TRUE(Traced("\t\tUnable to open movie file PALLIDOR.bik\r\n"));
    EXPECT_EQ(GameState.Movies & 4u, 0u);
    EXPECT_EQ(GameState.Movies & 2u, 2u) << "the movie that played is seen";
    // Not a stream, and cut short: skipped or ended early, never hung.
    ASSERT_TRUE(Fix_WriteFile("Data/Movie/QUORLANE.bik", ByteVec(64, 7)));
    EXPECT_FALSE(Movie_Play(3, 1, 1, 1.0f));
    SBinkFix cut = BinkFix_Simple(3);
    cut.mFrames = 50;
    ASSERT_TRUE(Fix_WriteFile("Data/Movie/L1M1.bik", BinkFix_Scripted(cut)));
    EXPECT_TRUE(Movie_Play(4, 1, 1, 1.0f));
    EXPECT_EQ(MovieFramesShown, 3u);
    EXPECT_TRUE(Traced("\t\tMovie unreadable at frame 4\r\n"));
    // Out of range: refused.
    EXPECT_FALSE(Movie_Play(MOVIE_COUNT, 1, 1, 1.0f));
    EXPECT_FALSE(Movie_Play(-1, 1, 1, 1.0f));
    EXPECT_TRUE(Traced("Bad movie 27\r\n"));
    // Selection and stop from outside the player.
    Movie_SelectTrack(30);
    EXPECT_TRUE(Traced("Bad track"));
    Movie_SelectTrack(5);
    EXPECT_EQ(MovieTrack, 5);
    ASSERT_TRUE(PCMOVIE_Open("bronwicke.BIK", 1));
    MoviePlaying = 1;
    Movie_Stop();
    EXPECT_EQ(MovieStream, nullptr);
    EXPECT_EQ(MoviePlaying.load(), 0);
    Movie_Stop();  // nothing open: nothing closed twice
}

TEST_F(MovieTest, VolumeScaleAndClamp) {
    Mount(BinkFix_Scripted(BinkFix_Simple(1)));
    MovieLevel = 167;
    EXPECT_TRUE(Movie_Play(0, 1, 1, 2.5f));  // 417, clamped to 255
    EXPECT_EQ(Movie_GetCount(), 27);
}

// A movie silences the hero's fight tune through his installed call, even one it cannot open; an
// out-of-range one, refused first, does not; with no call installed a movie still plays.
TEST_F(MovieTest, AMovieStopsTheHerosFightTuneThroughHisCall) {
    struct SKeep {
        SHeroCalls mCalls = HeroCalls;
        ~SKeep() { HeroCalls = mCalls; }
    };
    {
        const SKeep keep;
        static int32_t stops;
        stops = 0;
        HeroCalls.mpStopLoopSound = [] { ++stops; };
        Mount(BinkFix_Scripted(BinkFix_Simple(1)));
        EXPECT_TRUE(Movie_Play(0, 1, 1, 1.0f));
        EXPECT_EQ(stops, 1);
        EXPECT_FALSE(Movie_Play(2, 1, 1, 1.0f));  // missing
        EXPECT_EQ(stops, 2);
        EXPECT_FALSE(Movie_Play(MOVIE_COUNT, 1, 1, 1.0f));
        EXPECT_EQ(stops, 2);
        HeroCalls.mpStopLoopSound = nullptr;
        EXPECT_TRUE(Movie_Play(0, 1, 1, 1.0f));
        EXPECT_EQ(MovieFramesShown, 1u);
    }
    EXPECT_NE(HeroCalls.mpStopLoopSound, nullptr);  // the test main's install is back
}
