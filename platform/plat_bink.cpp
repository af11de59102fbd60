// The stream stand-in's common part: opening a view or a file, the decoder choice, the frame clock,
// pause, volume and pan, and the sound source each stream plays through.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>

#include "platform/files.h"
#include "platform/plat_bink_internal.h"
#include "platform/startup.h"
#include "platform/timer.h"

namespace {
// Main-thread only, except the clock, which stepping threads read.
IPlatSound* SoundOutput = nullptr;
EPlatBinkDecoder Decoder = EPlatBinkDecoder::FFmpeg;
std::atomic<PlatBinkClockFn> Clock{nullptr};

std::unique_ptr<IPlatBink> Open(std::unique_ptr<CPlatBinkSource> pSource, std::string* pError) {
    std::string error;
    auto stream = Decoder == EPlatBinkDecoder::Scripted ? PlatBink_OpenScripted(std::move(pSource), error)
                                                        : PlatBink_OpenFFmpeg(std::move(pSource), error);
    if (!stream && pError) *pError = error;
    return stream;
}
}  // namespace

CPlatBinkSource::~CPlatBinkSource() {
    if (mOwned && mFd >= 0) close(mFd);
}

int64_t CPlatBinkSource::Read(uint64_t position, void* pOut, size_t size) const {
    if (position >= mLength) return 0;
    size = size_t(std::min<uint64_t>(size, mLength - position));
    size_t done = 0;
    while (done < size) {
        ssize_t n = pread(mFd, static_cast<uint8_t*>(pOut) + done, size - done, off_t(mOffset + position + done));
        if (n < 0) return -1;
        if (n == 0) break;
        done += size_t(n);
    }
    return int64_t(done);
}

uint64_t PlatBink_Now() {
    if (PlatBinkClockFn clock = Clock.load()) return clock();
    // On the fixed tick the game's clock moves only as it waits: a movie paced by real time would take
    // as many ticks as the machine could spin through, and the run would no longer repeat itself.
    if (Plat_FixedTick()) return Plat_Timer().NowMs();
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool Plat_BinkSupportsFormat(const SPlatPixelFormat& f) {
    return f == Plat_FormatXRGB8888() || f == Plat_FormatRGB565() || f == Plat_FormatRGB555();
}

std::unique_ptr<IPlatBink> Plat_BinkOpenView(int fd, uint64_t offset, uint64_t length, std::string* pError) {
    if (fd < 0) {
        if (pError) *pError = "no file";
        return nullptr;
    }
    return Open(std::make_unique<CPlatBinkSource>(fd, false, offset, length), pError);
}

std::unique_ptr<IPlatBink> Plat_BinkOpenFile(const char* pPath, std::string* pError) {
    const char* pReason = nullptr;
    int fd = pPath ? Plat_OpenRegularFile(pPath, false, &pReason) : -1;
    if (fd < 0) {
        if (pError) *pError = pReason ? pReason : "cannot be opened";
        return nullptr;
    }
    off_t end = lseek(fd, 0, SEEK_END);
    if (end < 0) {
        close(fd);
        if (pError) *pError = "cannot be read";
        return nullptr;
    }
    return Open(std::make_unique<CPlatBinkSource>(fd, true, 0, uint64_t(end)), pError);
}

void Plat_BinkSetSoundOutput(IPlatSound* pDevice) { SoundOutput = pDevice; }
IPlatSound* Plat_BinkSoundOutput() { return SoundOutput; }
void PlatBink_ForgetSoundDevice(IPlatSound* pDevice) {
    if (SoundOutput == pDevice) SoundOutput = nullptr;
}
void Plat_SetBinkDecoder(EPlatBinkDecoder decoder) { Decoder = decoder; }
EPlatBinkDecoder Plat_BinkDecoder() { return Decoder; }
void Plat_SetBinkClock(PlatBinkClockFn clock) { Clock = clock; }

void CPlatBinkBase::Begin() {
    mStartMs = PlatBink_Now();
    if (mSummary.mAudioRate && SoundOutput) {
        // Half a second queued at most: the stream thread decodes ahead of the mixer by a frame or two.
        const uint32_t capacity = std::max<uint32_t>(mSummary.mAudioRate / 2, 4096);
        if (SoundOutput->CreateStream(mSummary.mAudioRate, mSummary.mAudioChannels, capacity, mpSound) != PLAT_OK)
            mpSound.reset();  // the stream plays silent
        ApplyGains();
    }
}

uint32_t CPlatBinkBase::MsUntilDue() {
    if (mPaused) return 1;
    const uint64_t due =
        mStartMs + uint64_t(mCurrent - 1) * 1000 * mSummary.mRateDenominator / std::max(1u, mSummary.mRateNumerator);
    const uint64_t now = PlatBink_Now();
    return now >= due ? 0 : uint32_t(std::min<uint64_t>(due - now, 1000000));
}

void CPlatBinkBase::Pause(bool pause) {
    if (pause == mPaused) return;
    const uint64_t now = PlatBink_Now();
    if (pause) {
        mPausedAtMs = now;
    } else {
        mStartMs += now - mPausedAtMs;
    }
    mPaused = pause;
    if (mpSound) mpSound->SetPaused(pause);
}

void CPlatBinkBase::SetVolume(uint32_t volume) {
    mVolume = std::min<uint32_t>(volume, 65536);
    ApplyGains();
}

void CPlatBinkBase::SetPan(uint32_t pan) {
    mPan = std::min<uint32_t>(pan, 65536);
    ApplyGains();
}

void CPlatBinkBase::ApplyGains() {
    if (!mpSound) return;
    // Volume 32768 is unity; the pan takes the far channel down linearly and leaves the near one alone.
    const int64_t gain = int64_t(mVolume) * 2;
    const int64_t left = gain * std::min<int64_t>(65536 - mPan, 32768) / 32768;
    const int64_t right = gain * std::min<int64_t>(mPan, 32768) / 32768;
    mpSound->SetGains(int32_t(left), int32_t(right));
}

void CPlatBinkBase::QueueSound(const int16_t* pFrames, uint32_t frames) {
    if (mpSound && frames) mpSound->Write(pFrames, frames);
}
