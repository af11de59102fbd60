// The stream stand-in: the scripted decoder's frames, timing, pause and picture; the FFmpeg decoder on
// files libavformat writes here, its pictures in a surface and its sound in the mixer; refused files;
// and the mixer's streaming sources.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

#include "platform/bink.h"
#include "platform/display.h"
#include "platform/sound.h"
#include "platform/startup.h"
#include "tests/fixtures/bink_writer.h"
#include "tests/fixtures/fixtures.h"

namespace {
std::atomic<uint64_t> ClockMs{0};
uint64_t TestClock() { return ClockMs.load(); }

class PlatBinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Plat_Startup(EPlatBackend::Null));
        ClockMs = 1000;
        Plat_SetBinkClock(TestClock);
        Plat_SetBinkDecoder(EPlatBinkDecoder::Scripted);
        Plat_SetSoundProfile({});
        ASSERT_EQ(Plat_CreateSound(mpSound), PLAT_OK);
        ASSERT_EQ(mpSound->SetCooperativeLevel(1, PLATSCL_EXCLUSIVE), PLAT_OK);
        Plat_BinkSetSoundOutput(mpSound.get());
        ASSERT_EQ(Plat_CreateDisplay(SPlatGuid{}, mpDisplay), PLAT_OK);
    }
    void TearDown() override {
        mpDisplay.reset();
        mpSound.reset();
        Plat_SetBinkClock(nullptr);
        Plat_SetBinkDecoder(EPlatBinkDecoder::FFmpeg);
        Plat_Shutdown();
    }
    std::unique_ptr<IPlatSurface> Surface(uint32_t w, uint32_t h, const SPlatPixelFormat& f) {
        std::unique_ptr<IPlatSurface> s;
        EXPECT_EQ(mpDisplay->CreateSurface(EPlatSurfaceKind::Offscreen, w, h, f, s), PLAT_OK);
        return s;
    }
    static uint32_t PixelAt(IPlatSurface& s, uint32_t x, uint32_t y) {
        SPlatLock lock;
        EXPECT_EQ(s.Lock(lock, true, true), PLAT_OK);
        const uint8_t* p = lock.mpPixels + size_t(y) * size_t(lock.mPitch) + x * lock.mFormat.mBitCount / 8;
        const uint32_t v = lock.mFormat.mBitCount == 32 ? *reinterpret_cast<const uint32_t*>(p)
                                                        : *reinterpret_cast<const uint16_t*>(p);
        s.Unlock();
        return v;
    }
    // Peak of the next rendered block, left channel.
    static int32_t RenderedPeak(uint32_t frames) {
        std::vector<int16_t> out(size_t(2) * frames);
        Plat_SoundRender(out.data(), frames);
        int32_t peak = 0;
        for (size_t i = 0; i < out.size(); i += 2)
            peak = std::max(peak, std::abs(int32_t(out[i])));
        return peak;
    }
    std::unique_ptr<IPlatBink> OpenBytes(const ByteVec& bytes, std::string* pError = nullptr) {
        CTempDir dir;
        Fix_WriteFile("s.bik", bytes);
        return Plat_BinkOpenFile("s.bik", pError);
    }
    std::unique_ptr<IPlatSound> mpSound;
    std::unique_ptr<IPlatDisplay> mpDisplay;
};
}  // namespace

TEST_F(PlatBinkTest, ScriptedFramesComeDueOnTheClockAndPauseHoldsThem) {
    auto stream = OpenBytes(BinkFix_Scripted(BinkFix_Simple(3)));
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->FrameCount(), 3u);
    EXPECT_EQ(stream->Summary().mWidth, 32u);
    EXPECT_EQ(stream->CurrentFrame(), 1u);
    EXPECT_FALSE(stream->Wait());  // the first frame is due at once
    ASSERT_TRUE(stream->DoFrame());
    stream->NextFrame();
    EXPECT_TRUE(stream->Wait());  // 30 frames a second: the second is due 33 ms later
    EXPECT_EQ(stream->MsUntilDue(), 33u);
    stream->Pause(true);
    ClockMs += 500;
    EXPECT_TRUE(stream->Wait());  // paused time does not count
    stream->Pause(false);
    EXPECT_EQ(stream->MsUntilDue(), 33u);
    ClockMs += 33;
    EXPECT_FALSE(stream->Wait());
    stream->NextFrame();
    stream->NextFrame();
    EXPECT_EQ(stream->CurrentFrame(), 3u);  // stays at the last frame
}

TEST_F(PlatBinkTest, ScriptedPictureFillsTheSurfaceInItsFormat) {
    auto stream = OpenBytes(BinkFix_Scripted(BinkFix_Simple(2)));
    ASSERT_NE(stream, nullptr);
    stream->NextFrame();
    ASSERT_TRUE(stream->DoFrame());  // frame 2: colour 0x200000
    struct SRow {
        SPlatPixelFormat mFormat;
        uint32_t mExpected;
    };
    const SRow rows[] = {
        {Plat_FormatXRGB8888(), 0x200000}, {Plat_FormatRGB565(), 0x2000}, {Plat_FormatRGB555(), 0x1000}};
    for (const SRow& row : rows) {
        auto surface = Surface(64, 48, row.mFormat);
        ASSERT_EQ(stream->CopyToSurface(*surface), PLAT_OK);
        EXPECT_EQ(PixelAt(*surface, 0, 0), row.mExpected);
        EXPECT_EQ(PixelAt(*surface, 63, 47), row.mExpected);
    }
    auto eight = Surface(8, 8, Plat_FormatARGB4444());
    EXPECT_EQ(stream->CopyToSurface(*eight), PLATERR_UNSUPPORTEDFORMAT);
}

TEST_F(PlatBinkTest, RefusedAndCutShortFiles) {
    std::string error;
    EXPECT_EQ(OpenBytes(ByteVec{'n', 'o', 'p', 'e'}, &error), nullptr);
    EXPECT_EQ(error, "not a stream file");
    EXPECT_EQ(Plat_BinkOpenFile("/nonexistent/x.bik", &error), nullptr);
    SBinkFix cut = BinkFix_Simple(2);
    cut.mFrames = 5;  // the header promises more than the file holds
    auto stream = OpenBytes(BinkFix_Scripted(cut));
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(stream->DoFrame());
    stream->NextFrame();
    EXPECT_TRUE(stream->DoFrame());
    stream->NextFrame();
    EXPECT_FALSE(stream->DoFrame());
    Plat_SetBinkDecoder(EPlatBinkDecoder::FFmpeg);
    EXPECT_EQ(OpenBytes(BinkFix_Scripted(BinkFix_Simple(2)), &error), nullptr);  // not a container it knows
    EXPECT_EQ(OpenBytes(ByteVec(4096, 0xAB), &error), nullptr);
}

TEST_F(PlatBinkTest, FFmpegDecodesAWrittenFileFromABoundedView) {
    Plat_SetBinkDecoder(EPlatBinkDecoder::FFmpeg);
    SNutFix fix;
    const ByteVec nut = BinkFix_Nut(fix);
    ASSERT_FALSE(nut.empty());
    // The file sits inside a larger one, as a member of an archive does.
    CTempDir dir;
    // Filled in place rather than grown by insert, whose reallocation gcc 12 at -O3 misreads as out of bounds.
    ByteVec archive(777 + nut.size() + 333, 0x5A);
    std::copy(nut.begin(), nut.end(), archive.begin() + 777);
    Fix_WriteFile("archive", archive);
    int fd = open("archive", O_RDONLY);
    ASSERT_GE(fd, 0);
    auto stream = Plat_BinkOpenView(fd, 777, nut.size());
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->FrameCount(), 5u);
    EXPECT_EQ(stream->Summary().mWidth, 64u);
    EXPECT_EQ(stream->Summary().mAudioRate, 22050u);
    EXPECT_EQ(stream->Summary().mRateNumerator / stream->Summary().mRateDenominator, 25u);
    stream->SetVolume(32768);
    auto surface = Surface(640, 480, Plat_FormatXRGB8888());
    for (uint32_t i = 0; i < 5; ++i) {
        ASSERT_TRUE(stream->DoFrame()) << i;
        if (i + 1 < 5) stream->NextFrame();
    }
    ASSERT_EQ(stream->CopyToSurface(*surface), PLAT_OK);
    // 200, 100, 50 scaled up: the fast filter may round each channel down by one.
    const uint32_t pixel = PixelAt(*surface, 320, 240);
    EXPECT_NEAR(int((pixel >> 16) & 0xFF), 200, 1);
    EXPECT_NEAR(int((pixel >> 8) & 0xFF), 100, 1);
    EXPECT_NEAR(int(pixel & 0xFF), 50, 1);
    // The sound went to the mixer: a level of 8000 played at unity.
    EXPECT_EQ(RenderedPeak(1024), 8000);
    stream.reset();
    close(fd);
}

TEST_F(PlatBinkTest, FFmpegCutShortFileEndsAtItsLastWholeFrame) {
    Plat_SetBinkDecoder(EPlatBinkDecoder::FFmpeg);
    SNutFix fix;
    fix.mAudioRate = 0;
    fix.mFrames = 6;
    ByteVec nut = BinkFix_Nut(fix);
    ASSERT_FALSE(nut.empty());
    nut.resize(nut.size() / 2);
    auto stream = OpenBytes(nut);
    if (!stream) return;  // a cut that loses the headers is refused at open: also fine
    uint32_t decoded = 0;
    while (decoded < 10 && stream->DoFrame()) {
        ++decoded;
        stream->NextFrame();
    }
    EXPECT_LT(decoded, 10u);
}

TEST_F(PlatBinkTest, VideoOffSkipsPicturesAndPausedSoundWaits) {
    auto stream = OpenBytes(BinkFix_Scripted(BinkFix_Simple(2, 22050)));
    ASSERT_NE(stream, nullptr);
    stream->SetVideo(false);
    stream->SetVolume(16384);  // half
    ASSERT_TRUE(stream->DoFrame());
    auto surface = Surface(4, 4, Plat_FormatXRGB8888());
    ASSERT_EQ(stream->CopyToSurface(*surface), PLAT_OK);
    EXPECT_EQ(PixelAt(*surface, 0, 0), 0u);  // no picture was decoded
    stream->Pause(true);
    EXPECT_EQ(RenderedPeak(256), 0);
    stream->Pause(false);
    EXPECT_EQ(RenderedPeak(256), 500);  // level 1000 at half volume
    stream->SetPan(0);                  // hard left: the right channel goes silent
    std::vector<int16_t> out(512);
    Plat_SoundRender(out.data(), 256);
    EXPECT_EQ(out[0], 500);
    EXPECT_EQ(out[1], 0);
}

TEST_F(PlatBinkTest, StreamingSourceQueuesResamplesAndWaitsOnUnderrun) {
    std::unique_ptr<IPlatSoundStream> source;
    EXPECT_EQ(mpSound->CreateStream(50, 1, 100, source), PLATERR_INVALIDPARAMS);
    EXPECT_EQ(mpSound->CreateStream(22050, 3, 100, source), PLATERR_INVALIDPARAMS);
    EXPECT_EQ(mpSound->CreateStream(22050, 1, 0, source), PLATERR_INVALIDPARAMS);
    ASSERT_EQ(mpSound->CreateStream(22050, 1, 1000, source), PLAT_OK);
    std::vector<int16_t> in(1500, 3000);
    EXPECT_EQ(source->Write(in.data(), 1500), 1000u);  // only what fits
    EXPECT_EQ(source->Queued(), 1000u);
    // 22050 Hz into 44100: two device frames a source frame.
    std::vector<int16_t> out(2 * 4000);
    Plat_SoundRender(out.data(), 4000);
    EXPECT_EQ(out[0], 3000);
    EXPECT_EQ(out[1], 3000);
    EXPECT_EQ(source->Queued(), 1u);  // the last frame waits for the next to interpolate towards
    EXPECT_EQ(out[2 * 3999], 0);      // underrun: silence, no noise
    source->Clear();
    EXPECT_EQ(source->Queued(), 0u);
}

TEST_F(PlatBinkTest, WithoutASoundDeviceStreamsPlaySilent) {
    Plat_BinkSetSoundOutput(nullptr);
    auto stream = OpenBytes(BinkFix_Scripted(BinkFix_Simple(1, 22050)));
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(stream->DoFrame());
    EXPECT_EQ(RenderedPeak(256), 0);
    // A device that goes forgets itself: the next stream makes no source on it.
    Plat_BinkSetSoundOutput(mpSound.get());
    mpSound.reset();
    EXPECT_EQ(Plat_BinkSoundOutput(), nullptr);
}
