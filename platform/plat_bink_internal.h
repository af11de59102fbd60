// What the stream stand-in's files share: the bounded byte source, the frame clock, and the part of a
// stream both decoders have in common (timing, pause, volume and pan, the sound source on the mixer).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/bink.h"

// Bytes [offset, offset + length) of a descriptor, read with positioned reads. Owns the descriptor only
// when it opened the file itself.
class CPlatBinkSource {
public:
    CPlatBinkSource(int fd, bool owned, uint64_t offset, uint64_t length)
        : mFd(fd), mOwned(owned), mOffset(offset), mLength(length) {}
    ~CPlatBinkSource();
    CPlatBinkSource(const CPlatBinkSource&) = delete;
    CPlatBinkSource& operator=(const CPlatBinkSource&) = delete;

    uint64_t Length() const { return mLength; }
    // Up to size bytes at position: the count, 0 at the end, -1 on a read error.
    int64_t Read(uint64_t position, void* pOut, size_t size) const;

private:
    int mFd;
    bool mOwned;
    uint64_t mOffset;
    uint64_t mLength;
};

uint64_t PlatBink_Now();

class CPlatBinkBase : public IPlatBink {
public:
    explicit CPlatBinkBase(std::unique_ptr<CPlatBinkSource> pSource) : mpSource(std::move(pSource)) {}

    const SPlatBinkSummary& Summary() const override { return mSummary; }
    uint32_t CurrentFrame() const override { return mCurrent; }
    bool Wait() override { return MsUntilDue() > 0; }
    uint32_t MsUntilDue() override;
    void NextFrame() override {
        if (mCurrent < mSummary.mFrames) ++mCurrent;
    }
    void Pause(bool pause) override;
    void SetVolume(uint32_t volume) override;
    void SetPan(uint32_t pan) override;
    void SetVideo(bool on) override { mVideo = on; }

protected:
    // Once the summary is known: starts the clock and makes the sound source (none without a device).
    void Begin();
    // Queues decoded sound (interleaved 16-bit, the summary's channels); what does not fit is dropped.
    void QueueSound(const int16_t* pFrames, uint32_t frames);
    // Fills the locked surface through the decoder's writer, or answers the lock's failure.
    template <typename Fn>
    PlatResult WithLockedSurface(IPlatSurface& surface, Fn&& write) {
        if (!Plat_BinkSupportsFormat(surface.Format())) return PLATERR_UNSUPPORTEDFORMAT;
        SPlatLock lock;
        if (PlatResult r = surface.Lock(lock, false, true); Plat_Failed(r)) return r;
        write(lock);
        return surface.Unlock();
    }

    std::unique_ptr<CPlatBinkSource> mpSource;
    SPlatBinkSummary mSummary;
    uint32_t mCurrent = 1;
    bool mVideo = true;

private:
    void ApplyGains();

    std::unique_ptr<IPlatSoundStream> mpSound;
    uint64_t mStartMs = 0;
    uint64_t mPausedAtMs = 0;
    bool mPaused = false;
    uint32_t mVolume = 32768;
    uint32_t mPan = 32768;
};

std::unique_ptr<IPlatBink> PlatBink_OpenScripted(std::unique_ptr<CPlatBinkSource> pSource, std::string& error);
std::unique_ptr<IPlatBink> PlatBink_OpenFFmpeg(std::unique_ptr<CPlatBinkSource> pSource, std::string& error);

// The sound device calls this as it goes, so no stream is made on it afterwards.
void PlatBink_ForgetSoundDevice(IPlatSound* pDevice);
