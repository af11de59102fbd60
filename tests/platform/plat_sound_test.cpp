// The sound device stand-in: the result codes of its calls, duplicates sharing samples, and the mixer's
// levels, pans, resampling, saturation and clean ends, heard in the null backend's rendered output.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include "platform/sound.h"
#include "platform/startup.h"
#include "tests/fixtures/sound_writer.h"

namespace {
constexpr uint32_t RATE = 44100;

SPlatWaveFormat Format(uint16_t bits, uint16_t channels, uint32_t rate) {
    SPlatWaveFormat f;
    f.mChannels = channels;
    f.mBitsPerSample = bits;
    f.mSamplesPerSec = rate;
    f.mBlockAlign = uint16_t(channels * bits / 8);
    f.mAvgBytesPerSec = rate * f.mBlockAlign;
    return f;
}

constexpr uint32_t ALL_CONTROLS = PLATSB_STATIC | PLATSB_CTRLFREQUENCY | PLATSB_CTRLPAN | PLATSB_CTRLVOLUME;

class PlatSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Plat_Startup(EPlatBackend::Null));
        Plat_SetSoundProfile({});
        ASSERT_EQ(Plat_CreateSound(mpDevice), PLAT_OK);
        ASSERT_EQ(mpDevice->SetCooperativeLevel(1, PLATSCL_EXCLUSIVE), PLAT_OK);
    }
    void TearDown() override {
        mpDevice.reset();
        Plat_SetSoundProfile({});
        Plat_Shutdown();
    }

    // A buffer holding the bytes (rounded up to whole frames of 4 bytes), written through a lock.
    std::unique_ptr<IPlatSoundBuffer> Buffer(const ByteVec& bytes, const SPlatWaveFormat& format,
                                             uint32_t flags = ALL_CONTROLS) {
        SPlatSoundBufferDesc desc;
        desc.mFlags = flags;
        desc.mBytes = uint32_t(bytes.size());
        desc.mFormat = format;
        std::unique_ptr<IPlatSoundBuffer> b;
        EXPECT_EQ(mpDevice->CreateBuffer(desc, b), PLAT_OK);
        if (!b) return b;
        SPlatSoundLock lock;
        EXPECT_EQ(b->Lock(0, 0, PLATSB_LOCK_ENTIRE, lock), PLAT_OK);
        std::memcpy(lock.mpFirst, bytes.data(), lock.mFirstBytes);
        EXPECT_EQ(b->Unlock(lock), PLAT_OK);
        return b;
    }
    static std::vector<int16_t> Render(uint32_t frames) {
        std::vector<int16_t> out(size_t(2) * frames);
        Plat_SoundRender(out.data(), frames);
        return out;
    }
    static int32_t Peak(const std::vector<int16_t>& s, int channel, size_t from = 0, size_t to = SIZE_MAX) {
        int32_t peak = 0;
        for (size_t i = from; i < std::min(to, s.size() / 2); ++i)
            peak = std::max(peak, std::abs(int32_t(s[2 * i + channel])));
        return peak;
    }
    static int32_t MaxStep(const std::vector<int16_t>& s, int channel, size_t from = 0, size_t to = SIZE_MAX) {
        int32_t step = 0;
        for (size_t i = from + 1; i < std::min(to, s.size() / 2); ++i)
            step = std::max(step, std::abs(int32_t(s[2 * i + channel]) - s[2 * (i - 1) + channel]));
        return step;
    }

    std::unique_ptr<IPlatSound> mpDevice;
    SPlatSoundLock mLock;  // regions of locks that fail
};

TEST_F(PlatSoundTest, ASineThroughAVoiceComesOutAtItsVolumeAndPanOnEachChannel) {
    struct SRow {
        uint16_t bits, channels;
        int32_t volume, pan;
        double leftDb, rightDb;  // expected attenuation in hundredths of a dB; below -9999 silent
    };
    const SRow rows[] = {
        {16, 1, 0, 0, 0, 0},
        {16, 1, -600, 0, -600, -600},
        {16, 1, 0, -1000, 0, -1000},
        {16, 1, 0, 2000, -2000, 0},
        {16, 1, -300, -325, -300, -625},
        {16, 1, 0, PLATSB_PAN_LEFT, 0, -10000},
        {16, 1, -10000, 0, -10000, -10000},
        {8, 1, -600, 1000, -1600, -600},
        {16, 2, -400, 0, -400, -400},
        {8, 2, 0, -2000, 0, -2000},
    };
    constexpr double PEAK = 20000;
    for (const SRow& row : rows) {
        SCOPED_TRACE(testing::Message() << row.bits << "-bit x" << row.channels << " vol " << row.volume << " pan "
                                        << row.pan);
        auto b = Buffer(WavFix_Sine(row.bits, row.channels, 4410, PEAK, 441), Format(row.bits, row.channels, RATE));
        ASSERT_TRUE(b);
        ASSERT_EQ(b->SetVolume(row.volume), PLAT_OK);
        ASSERT_EQ(b->SetPan(row.pan), PLAT_OK);
        ASSERT_EQ(b->Play(0), PLAT_OK);
        const std::vector<int16_t> out = Render(4410);
        const double tolerance = row.bits == 8 ? 0.03 : 0.005;
        for (int channel = 0; channel < 2; ++channel) {
            const double db = channel == 0 ? row.leftDb : row.rightDb;
            const double expected = db <= -10000 ? 0.0 : PEAK * std::pow(10.0, db / 2000.0);
            EXPECT_NEAR(Peak(out, channel), expected, expected * tolerance + 2) << "channel " << channel;
        }
    }
}

TEST_F(PlatSoundTest, ThePrimaryVolumeScalesTheWholeMix) {
    SPlatSoundBufferDesc desc;
    desc.mFlags = PLATSB_PRIMARY | PLATSB_CTRLVOLUME;
    std::unique_ptr<IPlatSoundBuffer> primary;
    ASSERT_EQ(mpDevice->CreateBuffer(desc, primary), PLAT_OK);
    ASSERT_EQ(primary->SetVolume(-600), PLAT_OK);
    EXPECT_EQ(primary->Play(0), PLATERR_INVALIDPARAMS);  // the primary only loops
    ASSERT_EQ(primary->Play(PLATSB_PLAY_LOOPING), PLAT_OK);
    auto b = Buffer(WavFix_Sine(16, 1, 4410, 20000, 441), Format(16, 1, RATE));
    ASSERT_EQ(b->Play(0), PLAT_OK);
    const double expected = 20000 * std::pow(10.0, -0.3);
    EXPECT_NEAR(Peak(Render(4410), 0), expected, expected * 0.005 + 2);
}

TEST_F(PlatSoundTest, ResamplingKeepsThePitchAndTheFrequencyControlSetsTheLength) {
    // 2205 frames at 22050 Hz last 0.1 s: 4410 frames of the 44.1 kHz mix, a period of 100 source frames
    // becoming 200.
    auto b = Buffer(WavFix_Sine(16, 1, 2205, 16000, 100), Format(16, 1, 22050));
    ASSERT_EQ(b->Play(0), PLAT_OK);
    std::vector<int16_t> out = Render(4600);
    EXPECT_GT(Peak(out, 0, 4300, 4400), 1000);
    EXPECT_EQ(Peak(out, 0, 4412), 0);
    int crossings = 0;
    for (size_t i = 1; i < 4400; ++i)
        crossings += (out[2 * i] >= 0) != (out[2 * (i - 1)] >= 0);
    EXPECT_NEAR(crossings, 44, 2);
    uint32_t status = 1, frequency = 0;
    ASSERT_EQ(b->GetStatus(status), PLAT_OK);
    EXPECT_EQ(status, 0u);
    ASSERT_EQ(b->GetFrequency(frequency), PLAT_OK);
    EXPECT_EQ(frequency, 22050u);

    ASSERT_EQ(b->SetFrequency(44100), PLAT_OK);
    ASSERT_EQ(b->Play(0), PLAT_OK);  // from the start again: a finished one-shot went back to 0
    out = Render(2400);
    EXPECT_GT(Peak(out, 0, 2100, 2200), 1000);
    EXPECT_EQ(Peak(out, 0, 2206), 0);
    ASSERT_EQ(b->SetFrequency(PLATSB_FREQUENCY_ORIGINAL), PLAT_OK);
    ASSERT_EQ(b->GetFrequency(frequency), PLAT_OK);
    EXPECT_EQ(frequency, 22050u);
}

TEST_F(PlatSoundTest, LoudVoicesSaturateInsteadOfWrapping) {
    ByteVec loud;
    for (int i = 0; i < 400; ++i)
        Fix_PutU16(loud, uint16_t(int16_t(i % 2 ? -30000 : 30000)));
    auto a = Buffer(loud, Format(16, 1, RATE)), b = Buffer(loud, Format(16, 1, RATE));
    ASSERT_EQ(a->Play(0), PLAT_OK);
    ASSERT_EQ(b->Play(0), PLAT_OK);
    const std::vector<int16_t> out = Render(4);
    EXPECT_EQ(out, (std::vector<int16_t>{32767, 32767, -32768, -32768, 32767, 32767, -32768, -32768}));
}

TEST_F(PlatSoundTest, LoopsAndOneShotEndsAreClean) {
    struct SRow {
        uint32_t rate;
        bool looping;
    };
    for (const SRow row :
         {SRow{RATE, true}, SRow{22050, true}, SRow{31000, true}, SRow{RATE, false}, SRow{22050, false}}) {
        SCOPED_TRACE(testing::Message() << row.rate << (row.looping ? " looped" : " once"));
        const ByteVec sine = WavFix_Sine(16, 1, 1000, 20000, 100);  // ten whole periods
        auto b = Buffer(sine, Format(16, 1, row.rate));
        ASSERT_EQ(b->Play(row.looping ? PLATSB_PLAY_LOOPING : 0), PLAT_OK);
        const std::vector<int16_t> out = Render(6000);
        // No step larger than the signal's own steepest one (at the source rate, or finer when resampled).
        int32_t ownStep = 0;
        for (size_t i = 1; i < 1000; ++i)
            ownStep = std::max(ownStep, std::abs(int16_t(sine[2 * i] | sine[2 * i + 1] << 8) -
                                                 int16_t(sine[2 * i - 2] | sine[2 * i - 1] << 8)));
        EXPECT_LE(MaxStep(out, 0), ownStep + 2);
        const size_t end = size_t(1000) * RATE / row.rate;
        if (row.looping) {
            EXPECT_GT(Peak(out, 0, 5000), 19000);
        } else {
            EXPECT_EQ(Peak(out, 0, end + 2), 0);
        }
    }
}

TEST_F(PlatSoundTest, ADuplicateSharesTheSamplesOutlivesItsSourceAndHasItsOwnSettings) {
    auto source = Buffer(WavFix_Sine(16, 1, 4410, 20000, 441), Format(16, 1, RATE));
    ASSERT_EQ(source->SetVolume(-600), PLAT_OK);
    ASSERT_EQ(source->SetFrequency(30000), PLAT_OK);
    std::unique_ptr<IPlatSoundBuffer> dup;
    ASSERT_EQ(mpDevice->DuplicateBuffer(source.get(), dup), PLAT_OK);
    int32_t volume = 0;
    uint32_t frequency = 0;
    ASSERT_EQ(dup->GetVolume(volume), PLAT_OK);
    EXPECT_EQ(volume, -600);  // the settings are copied at the duplication
    ASSERT_EQ(dup->GetFrequency(frequency), PLAT_OK);
    EXPECT_EQ(frequency, 30000u);
    ASSERT_EQ(dup->SetVolume(0), PLAT_OK);
    ASSERT_EQ(dup->SetFrequency(0), PLAT_OK);
    ASSERT_EQ(source->GetVolume(volume), PLAT_OK);
    EXPECT_EQ(volume, -600);
    source.reset();  // the samples stay while the duplicate holds them
    ASSERT_EQ(dup->Play(PLATSB_PLAY_LOOPING), PLAT_OK);
    uint32_t status = 0;
    ASSERT_EQ(dup->GetStatus(status), PLAT_OK);
    EXPECT_EQ(status, PLATSB_STATUS_PLAYING | PLATSB_STATUS_LOOPING);
    EXPECT_NEAR(Peak(Render(4410), 0), 20000, 102);
    uint32_t position = 0;
    Render(100);
    ASSERT_EQ(dup->GetCurrentPosition(position), PLAT_OK);
    EXPECT_EQ(position, 100u * 2);  // looped once: 4510 frames into a buffer of 4410
    ASSERT_EQ(dup->Stop(), PLAT_OK);
    ASSERT_EQ(dup->GetStatus(status), PLAT_OK);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(Peak(Render(100), 0), 0);
    ASSERT_EQ(dup->GetCurrentPosition(position), PLAT_OK);
    EXPECT_EQ(position, 100u * 2);  // a stop keeps the position
}

TEST_F(PlatSoundTest, CallsAnswerTheCodesOfTheirFailures) {
    auto b = Buffer(ByteVec(16, 0), Format(16, 1, RATE));
    auto noPan = Buffer(ByteVec(16, 0), Format(16, 1, RATE), PLATSB_STATIC | PLATSB_CTRLVOLUME);
    SPlatSoundBufferDesc primaryDesc;
    primaryDesc.mFlags = PLATSB_PRIMARY | PLATSB_CTRLVOLUME;
    std::unique_ptr<IPlatSoundBuffer> primary, other;
    ASSERT_EQ(mpDevice->CreateBuffer(primaryDesc, primary), PLAT_OK);
    SPlatSoundBufferDesc badFormat;
    badFormat.mBytes = 16;
    badFormat.mFormat = Format(16, 1, RATE);
    badFormat.mFormat.mFormatTag = 2;
    SPlatSoundBufferDesc badSize = badFormat;
    badSize.mFormat.mFormatTag = 1;
    badSize.mBytes = 3;
    SPlatSoundBufferDesc slowRate = badSize;
    slowRate.mBytes = 16;
    slowRate.mFormat = Format(8, 1, 99);

    struct SRow {
        const char* name;
        PlatResult got, expected;
    };
    const SRow rows[] = {
        {"volume above 0", b->SetVolume(1), PLATERR_INVALIDPARAMS},
        {"volume below -10000", b->SetVolume(-10001), PLATERR_INVALIDPARAMS},
        {"pan beyond the right", b->SetPan(10001), PLATERR_INVALIDPARAMS},
        {"frequency below 100", b->SetFrequency(99), PLATERR_INVALIDPARAMS},
        {"frequency above 200000", b->SetFrequency(200001), PLATERR_INVALIDPARAMS},
        {"frequency 100", b->SetFrequency(100), PLAT_OK},
        {"pan without its control", noPan->SetPan(0), PLATERR_SND_CONTROLUNAVAIL},
        {"frequency without its control", noPan->SetFrequency(0), PLATERR_SND_CONTROLUNAVAIL},
        {"not PCM", mpDevice->CreateBuffer(badFormat, other), PLATERR_SND_BADFORMAT},
        {"part of a frame", mpDevice->CreateBuffer(badSize, other), PLATERR_INVALIDPARAMS},
        {"rate below the range", mpDevice->CreateBuffer(slowRate, other), PLATERR_SND_BADFORMAT},
        {"a second primary", mpDevice->CreateBuffer(primaryDesc, other), PLATERR_SND_ALLOCATED},
        {"a duplicate of the primary", mpDevice->DuplicateBuffer(primary.get(), other), PLATERR_SND_INVALIDCALL},
        {"a lock of the primary", primary->Lock(0, 0, PLATSB_LOCK_ENTIRE, mLock), PLATERR_SND_PRIOLEVELNEEDED},
        {"pan of the primary", primary->SetPan(0), PLATERR_SND_CONTROLUNAVAIL},
        {"a lock beyond the end", b->Lock(16, 4, 0, mLock), PLATERR_INVALIDPARAMS},
    };
    for (const SRow& row : rows)
        EXPECT_EQ(row.got, row.expected) << row.name;
    EXPECT_EQ(other, nullptr);

    std::unique_ptr<IPlatSound> second;
    EXPECT_EQ(Plat_CreateSound(second), PLATERR_SND_ALLOCATED);  // one device at a time
    // Buffers that outlive their device answer, silently.
    mpDevice.reset();
    EXPECT_EQ(b->SetVolume(0), PLATERR_SND_UNINITIALIZED);
    EXPECT_EQ(b->Play(0), PLATERR_SND_UNINITIALIZED);
    EXPECT_EQ(Peak(Render(16), 0), 0);
}

TEST_F(PlatSoundTest, ALockedRangeThatWrapsComesInTwoRegions) {
    auto b = Buffer(ByteVec(16, 0), Format(16, 1, RATE));
    SPlatSoundLock lock;
    ASSERT_EQ(b->Lock(12, 8, 0, lock), PLAT_OK);
    EXPECT_EQ(lock.mFirstBytes, 4u);
    EXPECT_EQ(lock.mSecondBytes, 4u);
    EXPECT_EQ(b->Lock(0, 4, 0, mLock), PLATERR_SND_INVALIDCALL);  // locked already
    std::memset(lock.mpFirst, 0x11, lock.mFirstBytes);
    std::memset(lock.mpSecond, 0x22, lock.mSecondBytes);
    ASSERT_EQ(b->Unlock(lock), PLAT_OK);
    ASSERT_EQ(b->Play(0), PLAT_OK);
    const std::vector<int16_t> out = Render(8);
    EXPECT_EQ(out[0], 0x2222);
    EXPECT_EQ(out[2 * 6], 0x1111);
    EXPECT_EQ(out[2 * 3], 0);
}

TEST_F(PlatSoundTest, ProfilesScriptMissingDevicesLostBuffersAndFailures) {
    mpDevice.reset();
    SPlatSoundProfile profile;
    profile.mNoDevice = true;
    Plat_SetSoundProfile(profile);
    EXPECT_EQ(Plat_CreateSound(mpDevice), PLATERR_SND_NODRIVER);
    EXPECT_EQ(mpDevice, nullptr);

    profile = {};
    profile.mLoseBuffersAtLock = 2;
    profile.mFailures.push_back({"Play", PLATERR_GENERIC, 2, 1});
    Plat_SetSoundProfile(profile);
    ASSERT_EQ(Plat_CreateSound(mpDevice), PLAT_OK);
    ASSERT_EQ(mpDevice->SetCooperativeLevel(1, PLATSCL_PRIORITY), PLAT_OK);
    auto b = Buffer(ByteVec(16, 0), Format(16, 1, RATE));  // lock 1
    EXPECT_EQ(b->Play(0), PLAT_OK);
    EXPECT_EQ(b->Play(0), PLATERR_GENERIC);  // the second play
    EXPECT_EQ(b->Play(0), PLAT_OK);
    SPlatSoundLock lock;
    EXPECT_EQ(b->Lock(0, 0, PLATSB_LOCK_ENTIRE, lock), PLATERR_SND_BUFFERLOST);  // lock 2 loses them all
    uint32_t status = 0;
    ASSERT_EQ(b->GetStatus(status), PLAT_OK);
    EXPECT_TRUE(status & PLATSB_STATUS_BUFFERLOST);
    EXPECT_EQ(b->Play(0), PLATERR_SND_BUFFERLOST);
    ASSERT_EQ(b->Restore(), PLAT_OK);
    EXPECT_EQ(b->Lock(0, 0, PLATSB_LOCK_ENTIRE, lock), PLAT_OK);
    EXPECT_EQ(b->Unlock(lock), PLAT_OK);

    mpDevice.reset();
    Plat_SetSoundProfile({});
    std::unique_ptr<IPlatSound> device;
    ASSERT_EQ(Plat_CreateSound(device), PLAT_OK);
    std::unique_ptr<IPlatSoundBuffer> early;
    SPlatSoundBufferDesc desc;
    desc.mFlags = ALL_CONTROLS;
    desc.mBytes = 16;
    desc.mFormat = Format(16, 1, RATE);
    EXPECT_EQ(device->CreateBuffer(desc, early), PLATERR_SND_PRIOLEVELNEEDED);  // before the cooperative level
}

// The audio thread's side, played by a thread of the test: renders while the main thread makes, plays,
// re-levels and drops buffers. Everything they share is behind the device's lock.
TEST_F(PlatSoundTest, RenderingOnAnotherThreadWhileTheMainThreadChangesTheBuffers) {
    auto source = Buffer(WavFix_Sine(16, 2, 2000, 8000, 50), Format(16, 2, 22050));
    std::atomic<bool> done{false};
    std::thread audio([&] {
        std::vector<int16_t> block(2 * 256);
        while (!done.load())
            Plat_SoundRender(block.data(), 256);
    });
    for (int i = 0; i < 300; ++i) {
        std::unique_ptr<IPlatSoundBuffer> dup;
        ASSERT_EQ(mpDevice->DuplicateBuffer(source.get(), dup), PLAT_OK);
        EXPECT_EQ(dup->SetVolume(-(i % 50) * 100), PLAT_OK);
        EXPECT_EQ(dup->SetPan((i % 21 - 10) * 1000), PLAT_OK);
        EXPECT_EQ(dup->SetFrequency(8000 + 100 * uint32_t(i)), PLAT_OK);
        EXPECT_EQ(dup->Play(i % 2 ? PLATSB_PLAY_LOOPING : 0), PLAT_OK);
        SPlatSoundLock lock;
        ASSERT_EQ(source->Lock(0, 0, PLATSB_LOCK_ENTIRE, lock), PLAT_OK);
        lock.mpFirst[0] = uint8_t(i);
        ASSERT_EQ(source->Unlock(lock), PLAT_OK);
        uint32_t status = 0;
        EXPECT_EQ(dup->GetStatus(status), PLAT_OK);
        if (i % 3 == 0) {
            EXPECT_EQ(dup->Stop(), PLAT_OK);
        }
    }
    done = true;
    audio.join();
    source.reset();
    EXPECT_EQ(Peak(Render(64), 0), 0);  // every buffer is gone
}
}  // namespace
