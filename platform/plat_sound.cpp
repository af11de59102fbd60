// The sound device and its buffers over the mixer, the device factory on both backends, the render on
// demand, and the scripted failures of the sound profile.
#include <algorithm>
#include <cstring>
#include <map>

#include "platform/plat_bink_internal.h"
#include "platform/plat_internal.h"
#include "platform/plat_sound_internal.h"
#include "platform/startup.h"

namespace {
// Main-thread only.
struct SSoundProfileState {
    // The script in force, replaced whole by Plat_SetSoundProfile.
    SPlatSoundProfile mProfile;
    // The per-method record that PlatSnd_Injected passes to Plat_InjectedResult; a new profile
    // clears it, so its script starts from the beginning.
    std::map<std::string, uint32_t> mCalls;
    // Counts Lock calls over all buffers together, to be compared with the profile's
    // mLoseBuffersAtLock.
    uint32_t mLocks = 0;
    // The last id given out. A new profile leaves it alone, so ids stay distinct from those of
    // buffers made earlier.
    uint32_t mNextId = 0;
};
SSoundProfileState& ProfileState() {
    static SSoundProfileState s;
    return s;
}

// The device whose mix Plat_SoundRender hands out; guarded by PlatSnd_Lock().
CPlatMixer* LiveMixer = nullptr;

// The block align has to agree with the other fields: 16-bit stereo gives 2 * 16 / 8 = 4. Passing
// this check also means the align is not zero, which CreateBuffer relies on when it divides by it.
bool ValidFormat(const SPlatWaveFormat& f) {
    return f.mFormatTag == 1 && (f.mChannels == 1 || f.mChannels == 2) &&
           (f.mBitsPerSample == 8 || f.mBitsPerSample == 16) && f.mBlockAlign == f.mChannels * f.mBitsPerSample / 8 &&
           f.mSamplesPerSec >= PLATSB_FREQUENCY_MIN && f.mSamplesPerSec <= PLATSB_FREQUENCY_MAX;
}

// One class serves both kinds of buffer. The primary has no samples and no attached voice, and its
// volume becomes the gain of the whole mix. The others own a voice that the mixer reads through a
// raw pointer, so the object must not move while attached. Public calls run Check before taking
// the lock, because Check takes the same non-recursive mutex itself.
class CPlatSoundBuffer final : public IPlatSoundBuffer {
public:
    CPlatSoundBuffer(std::shared_ptr<CPlatMixer> pMixer, uint32_t flags, std::shared_ptr<SPlatSoundSamples> pSamples)
        : mpMixer(std::move(pMixer)), mFlags(flags), mpSamples(std::move(pSamples)), mId(++ProfileState().mNextId) {
        // The voice is not attached yet, so it can be filled without the lock. mpData points into
        // the shared vector, which must therefore not be resized or reassigned while a buffer
        // holds it.
        if (mpSamples) {
            mVoice.mpData = mpSamples->mBytes.data();
            mVoice.mFrames = mpSamples->mFrames;
            mVoice.mChannels = mpSamples->mFormat.mChannels;
            mVoice.mBits = mpSamples->mFormat.mBitsPerSample;
            mVoice.mRate = mpSamples->mFormat.mSamplesPerSec;
        }
        std::lock_guard<std::mutex> lock(PlatSnd_Lock());
        // Starting from the current epoch means a new buffer is not lost, even if earlier ones
        // were.
        mRestoredEpoch = mpMixer->mLostEpoch;
        UpdateGainsLocked();
    }
    ~CPlatSoundBuffer() override {
        std::lock_guard<std::mutex> lock(PlatSnd_Lock());
        // Detaching under the lock comes before the members go, so the audio thread cannot reach a
        // freed voice or its samples. A buffer that found no room in the mixer has nothing to
        // detach.
        if (mAttached) mpMixer->Detach(&mVoice);
        // The primary's volume ends with it: the mix goes back to unity gain.
        if (IsPrimary()) mpMixer->mPrimaryGain = 65536;
    }

    // False when the mixer has no room for one more buffer.
    bool AttachToMixer() {
        // The primary is a setting of the mix and not a source, so it takes no voice slot.
        if (IsPrimary()) return true;
        std::lock_guard<std::mutex> lock(PlatSnd_Lock());
        mAttached = mpMixer->Attach(&mVoice);
        return mAttached;
    }
    bool IsPrimary() const { return (mFlags & PLATSB_PRIMARY) != 0; }
    const std::shared_ptr<SPlatSoundSamples>& Samples() const { return mpSamples; }
    uint32_t Flags() const { return mFlags; }
    // The copy covers volume, pan and frequency but not position or play state, so a duplicate
    // starts stopped at frame 0. Only the voice and the gains need the lock, since the audio
    // thread does not read the other fields.
    void CopySettingsTo(CPlatSoundBuffer& other) const {
        other.mVolume = mVolume;
        other.mPan = mPan;
        other.mFrequency = mFrequency;
        std::lock_guard<std::mutex> lock(PlatSnd_Lock());
        other.mVoice.mRate = mVoice.mRate;
        other.UpdateGainsLocked();
    }

    uint32_t Id() const override { return mId; }

    PlatResult SetVolume(int32_t v) override {
        // Any nonzero result is a failure and is returned as it is; PLAT_OK has to be zero for
        // this form to work.
        if (PlatResult r = Check("SetVolume", PLATSB_CTRLVOLUME)) return r;
        if (v < PLATSB_VOLUME_MIN || v > PLATSB_VOLUME_MAX) return PLATERR_INVALIDPARAMS;
        std::lock_guard<std::mutex> lock(PlatSnd_Lock());
        mVolume = v;
        UpdateGainsLocked();
        return PLAT_OK;
    }
    PlatResult GetVolume(int32_t& out) override {
        if (PlatResult r = Check("GetVolume", PLATSB_CTRLVOLUME)) return r;
        out = mVolume;
        return PLAT_OK;
    }
    PlatResult SetPan(int32_t pan) override {
        if (PlatResult r = Check("SetPan", PLATSB_CTRLPAN)) return r;
        if (pan < PLATSB_PAN_LEFT || pan > PLATSB_PAN_RIGHT) return PLATERR_INVALIDPARAMS;
        std::lock_guard<std::mutex> lock(PlatSnd_Lock());
        mPan = pan;
        UpdateGainsLocked();
        return PLAT_OK;
    }
    PlatResult GetPan(int32_t& out) override {
        if (PlatResult r = Check("GetPan", PLATSB_CTRLPAN)) return r;
        out = mPan;
        return PLAT_OK;
    }
    PlatResult SetFrequency(uint32_t hz) override {
        if (PlatResult r = Check("SetFrequency", PLATSB_CTRLFREQUENCY)) return r;
        if (hz != PLATSB_FREQUENCY_ORIGINAL && (hz < PLATSB_FREQUENCY_MIN || hz > PLATSB_FREQUENCY_MAX))
            return PLATERR_INVALIDPARAMS;
        // The requested value is kept apart from the voice's rate, so that zero can go on meaning
        // the samples' own rate. GetFrequency resolves it the same way. The primary does not get
        // this far, as Check refuses it this control, so mpSamples is not null here.
        mFrequency = hz;
        std::lock_guard<std::mutex> lock(PlatSnd_Lock());
        mVoice.mRate = hz ? hz : mpSamples->mFormat.mSamplesPerSec;
        return PLAT_OK;
    }
    PlatResult GetFrequency(uint32_t& out) override {
        if (PlatResult r = Check("GetFrequency", PLATSB_CTRLFREQUENCY)) return r;
        out = mFrequency ? mFrequency : mpSamples->mFormat.mSamplesPerSec;
        return PLAT_OK;
    }
    PlatResult Play(uint32_t flags) override {
        if (PlatResult r = Check("Play", 0)) return r;
        std::lock_guard<std::mutex> lock(PlatSnd_Lock());
        if (IsPrimary()) {
            if (!(flags & PLATSB_PLAY_LOOPING)) return PLATERR_INVALIDPARAMS;  // the primary only loops
            // This flag only feeds GetStatus; the mixer renders its voices whether or not the
            // primary plays.
            mPrimaryPlaying = true;
            return PLAT_OK;
        }
        if (LostLocked()) return PLATERR_SND_BUFFERLOST;
        // Playing a buffer that already plays changes its looping but does not rewind it.
        mVoice.mLooping = (flags & PLATSB_PLAY_LOOPING) != 0;
        mVoice.mPlaying = true;
        return PLAT_OK;
    }
    PlatResult Stop() override {
        if (PlatResult r = Check("Stop", 0)) return r;
        std::lock_guard<std::mutex> lock(PlatSnd_Lock());
        // Both flags are cleared, whichever kind of buffer this is. The position stays, so a later
        // Play goes on from there.
        mPrimaryPlaying = false;
        mVoice.mPlaying = false;
        return PLAT_OK;
    }
    PlatResult GetStatus(uint32_t& out) override {
        if (PlatResult r = Check("GetStatus", 0)) return r;
        std::lock_guard<std::mutex> lock(PlatSnd_Lock());
        const bool playing = IsPrimary() ? mPrimaryPlaying : mVoice.mPlaying;
        // Looping is reported only while playing, and a playing primary counts as looping because
        // Play accepts nothing else for it. The lost bit is independent of the other two.
        out = (playing ? PLATSB_STATUS_PLAYING : 0) |
              (playing && (IsPrimary() || mVoice.mLooping) ? PLATSB_STATUS_LOOPING : 0) |
              (LostLocked() ? PLATSB_STATUS_BUFFERLOST : 0);
        return PLAT_OK;
    }
    PlatResult GetCurrentPosition(uint32_t& out) override {
        if (PlatResult r = Check("GetCurrentPosition", 0)) return r;
        if (IsPrimary()) return PLATERR_SND_PRIOLEVELNEEDED;
        std::lock_guard<std::mutex> lock(PlatSnd_Lock());
        // The high half of the 32.32 position is the whole frame, and the fraction is dropped:
        // frame 10 of 16-bit stereo, at 4 bytes a frame, is reported as byte 40.
        out = uint32_t(mVoice.mPosition >> 32) * mpSamples->mFormat.mBlockAlign;
        return PLAT_OK;
    }
    PlatResult SetCurrentPosition(uint32_t byte) override {
        if (PlatResult r = Check("SetCurrentPosition", 0)) return r;
        if (IsPrimary()) return PLATERR_SND_INVALIDCALL;
        if (byte >= mpSamples->mBytes.size()) return PLATERR_INVALIDPARAMS;
        std::lock_guard<std::mutex> lock(PlatSnd_Lock());
        // An offset inside a frame is rounded down to its start: byte 42 with a block align of 4
        // becomes frame 10. The fraction restarts at zero.
        mVoice.mPosition = uint64_t(byte / mpSamples->mFormat.mBlockAlign) << 32;
        return PLAT_OK;
    }
    // The regions are a copy of the samples, put back under the lock at Unlock: the audio thread never
    // sees a half-written buffer.
    PlatResult Lock(uint32_t offset, uint32_t bytes, uint32_t flags, SPlatSoundLock& out) override {
        // Cleared first, so that a failed Lock leaves the caller no stale pointers.
        out = SPlatSoundLock{};
        if (PlatResult r = Check("Lock", 0)) return r;
        if (IsPrimary()) return PLATERR_SND_PRIOLEVELNEEDED;
        // A buffer has one staging copy, so a second Lock has to wait for the Unlock of the first.
        if (mLocked) return PLATERR_SND_INVALIDCALL;
        SSoundProfileState& s = ProfileState();
        // Counted only after the checks above, so calls refused there do not move the scripted
        // loss.
        ++s.mLocks;
        {
            std::lock_guard<std::mutex> lock(PlatSnd_Lock());
            // The scripted loss: with mLoseBuffersAtLock at 3, the third counted Lock bumps the
            // epoch. That loses every buffer made or restored before it, this one included, so the
            // call itself fails just below. Equality makes it happen once per profile, and zero
            // turns it off.
            if (s.mProfile.mLoseBuffersAtLock != 0 && s.mLocks == s.mProfile.mLoseBuffersAtLock) ++mpMixer->mLostEpoch;
            if (LostLocked()) return PLATERR_SND_BUFFERLOST;
        }
        const uint32_t size = uint32_t(mpSamples->mBytes.size());
        if (flags & PLATSB_LOCK_ENTIRE) {
            offset = 0;
            bytes = size;
        }
        // With the offset inside the buffer and the length no larger than it, the region wraps
        // past the end at most once, so two parts are enough.
        if (offset >= size || bytes == 0 || bytes > size) return PLATERR_INVALIDPARAMS;
        // The whole buffer is copied, not only the region, so bytes the caller leaves alone go
        // back unchanged at Unlock.
        mStaging.assign(mpSamples->mBytes.begin(), mpSamples->mBytes.end());
        mLockOffset = offset;
        out.mpFirst = mStaging.data() + offset;
        // The part up to the end of the buffer; what is left over starts again at byte 0. In a
        // 1000-byte buffer, offset 900 with 300 bytes gives 100 bytes at 900 and then 200 at the
        // start.
        out.mFirstBytes = std::min(bytes, size - offset);
        if (out.mFirstBytes < bytes) {
            out.mpSecond = mStaging.data();
            out.mSecondBytes = bytes - out.mFirstBytes;
        }
        mLocked = true;
        return PLAT_OK;
    }
    PlatResult Unlock(const SPlatSoundLock& regions) override {
        if (PlatResult r = Check("Unlock", 0)) return r;
        // Only the first pointer is compared, so the caller must hand back the region that the
        // open Lock gave out.
        if (!mLocked || regions.mpFirst != mStaging.data() + mLockOffset) return PLATERR_SND_INVALIDCALL;
        {
            std::lock_guard<std::mutex> lock(PlatSnd_Lock());
            // The samples are shared by duplicates that may be playing: the copy goes in under the lock.
            std::memcpy(mpSamples->mBytes.data(), mStaging.data(), mStaging.size());
        }
        mLocked = false;
        // Swapping with an empty vector releases the memory, where clear() would keep a second
        // copy's worth of capacity on each buffer. The pointers given out by Lock end here.
        std::vector<uint8_t>().swap(mStaging);
        return PLAT_OK;
    }
    PlatResult Restore() override {
        if (PlatResult r = Check("Restore", 0)) return r;
        std::lock_guard<std::mutex> lock(PlatSnd_Lock());
        // Only this buffer is restored, since others compare their own epoch. The samples are not
        // touched, so refilling them is up to the caller.
        mRestoredEpoch = mpMixer->mLostEpoch;
        return PLAT_OK;
    }

private:
    // The injected failure, a gone device, or a missing control; PLAT_OK when the call may go on.
    PlatResult Check(const char* pCall, uint32_t control) {
        if (PlatResult r = PlatSnd_Injected(pCall)) return r;
        {
            std::lock_guard<std::mutex> lock(PlatSnd_Lock());
            // A buffer may outlive its device. It shares ownership of the mixer, so this flag can
            // still be read then.
            if (!mpMixer->mAlive) return PLATERR_SND_UNINITIALIZED;
        }
        if (control && !(mFlags & control)) return PLATERR_SND_CONTROLUNAVAIL;
        // Volume is the one control the primary has, whatever its flags say.
        if (IsPrimary() && control && control != PLATSB_CTRLVOLUME) return PLATERR_SND_CONTROLUNAVAIL;
        return PLAT_OK;
    }
    // An epoch comparison lets one increment lose all buffers without visiting them. The caller
    // holds the lock.
    bool LostLocked() const { return mRestoredEpoch != mpMixer->mLostEpoch; }
    void UpdateGainsLocked() {
        if (IsPrimary()) {
            mpMixer->mPrimaryGain = PlatSnd_Gain(mVolume);
            return;
        }
        // The far channel loses the pan's size; the near one keeps the volume.
        mVoice.mGainLeft = PlatSnd_Gain(mVolume - std::max(mPan, 0));
        mVoice.mGainRight = PlatSnd_Gain(mVolume + std::min(mPan, 0));
    }

    // Shared, so that the destructor can still detach after the device is gone.
    std::shared_ptr<CPlatMixer> mpMixer;
    uint32_t mFlags;
    std::shared_ptr<SPlatSoundSamples> mpSamples;  // null for the primary
    uint32_t mId;
    SPlatMixVoice mVoice;
    bool mAttached = false;
    int32_t mVolume = 0;
    int32_t mPan = 0;
    // Zero stands for the rate in the samples' format.
    uint32_t mFrequency = 0;
    bool mPrimaryPlaying = false;
    uint32_t mRestoredEpoch = 0;
    bool mLocked = false;
    std::vector<uint8_t> mStaging;
    uint32_t mLockOffset = 0;
};

// A ring that the main thread fills through Write and the mixer drains. Frames are stored as
// stereo whatever the input, so the mixer needs one path only.
class CPlatSoundStream final : public IPlatSoundStream {
public:
    CPlatSoundStream(std::shared_ptr<CPlatMixer> pMixer, uint32_t rate, uint16_t channels, uint32_t capacity)
        : mpMixer(std::move(pMixer)), mChannels(channels) {
        mStream.mRing.assign(size_t(2) * capacity, 0);
        mStream.mCapacity = capacity;
        mStream.mRate = rate;
    }
    ~CPlatSoundStream() override {
        std::lock_guard<std::mutex> lock(PlatSnd_Lock());
        if (mAttached) mpMixer->DetachStream(&mStream);
    }
    bool AttachToMixer() {
        std::lock_guard<std::mutex> lock(PlatSnd_Lock());
        mAttached = mpMixer->AttachStream(&mStream);
        return mAttached;
    }

    uint32_t Write(const int16_t* pFrames, uint32_t frames) override {
        std::lock_guard<std::mutex> lock(PlatSnd_Lock());
        SPlatMixStream& s = mStream;
        // Takes only what fits and returns that count; the caller has to offer the rest again
        // later. A full ring returns 0.
        const uint32_t n = std::min(frames, s.mCapacity - s.mQueued);
        // The write index follows from the read index and the fill: capacity 8, read 6 and 3
        // queued gives 9 % 8 = 1.
        uint32_t at = (s.mRead + s.mQueued) % s.mCapacity;
        for (uint32_t i = 0; i < n; ++i) {
            const int16_t l = pFrames[size_t(i) * mChannels];
            s.mRing[size_t(2) * at] = l;
            // Mono input goes to both channels.
            s.mRing[size_t(2) * at + 1] = mChannels == 2 ? pFrames[size_t(i) * 2 + 1] : l;
            at = at + 1 == s.mCapacity ? 0 : at + 1;
        }
        s.mQueued += n;
        return n;
    }
    uint32_t Queued() const override {
        std::lock_guard<std::mutex> lock(PlatSnd_Lock());
        return mStream.mQueued;
    }
    // Needs no lock, as the capacity is set in the constructor and does not change after.
    uint32_t Capacity() const override { return mStream.mCapacity; }
    uint64_t FramesPlayed() const override {
        std::lock_guard<std::mutex> lock(PlatSnd_Lock());
        return mStream.mPlayed;
    }
    void SetGains(int32_t left, int32_t right) override {
        std::lock_guard<std::mutex> lock(PlatSnd_Lock());
        mStream.mGainLeft = left;
        mStream.mGainRight = right;
    }
    void SetPaused(bool paused) override {
        std::lock_guard<std::mutex> lock(PlatSnd_Lock());
        mStream.mPaused = paused;
    }
    void Clear() override {
        std::lock_guard<std::mutex> lock(PlatSnd_Lock());
        // The read index stays, and the next Write starts there. mPlayed is kept too, so
        // FramesPlayed does not go backwards.
        mStream.mQueued = 0;
        mStream.mFraction = 0;
    }

private:
    std::shared_ptr<CPlatMixer> mpMixer;
    uint16_t mChannels;
    SPlatMixStream mStream;
    bool mAttached = false;
};

// Owns the mixer together with its buffers and streams. Its destructor marks the mixer dead
// instead of destroying it under them.
class CPlatSound final : public IPlatSound {
public:
    CPlatSound(std::shared_ptr<CPlatMixer> pMixer, bool sdl) : mpMixer(std::move(pMixer)), mSdl(sdl) {
        std::lock_guard<std::mutex> lock(PlatSnd_Lock());
        LiveMixer = mpMixer.get();
    }
    ~CPlatSound() override {
        PlatBink_ForgetSoundDevice(this);
        // Comes before the lock is taken: closing waits for the callback, which could not finish
        // if it needed a lock held here.
        if (mSdl) PlatSdl_CloseAudio();  // the callback has stopped when this returns
        std::lock_guard<std::mutex> lock(PlatSnd_Lock());
        // From here on, calls on surviving buffers fail in Check, and a render of this mixer gives
        // silence.
        mpMixer->mAlive = false;
        if (LiveMixer == mpMixer.get()) LiveMixer = nullptr;
    }

    PlatResult SetCooperativeLevel(PlatWindowId, uint32_t level) override {
        if (PlatResult r = PlatSnd_Injected("SetCooperativeLevel")) return r;
        if (level < PLATSCL_NORMAL || level > PLATSCL_EXCLUSIVE) return PLATERR_INVALIDPARAMS;
        mLevel = level;
        return PLAT_OK;
    }
    PlatResult GetCaps(SPlatSoundCaps& out) override {
        if (PlatResult r = PlatSnd_Injected("GetCaps")) return r;
        out = SPlatSoundCaps{};
        std::lock_guard<std::mutex> lock(PlatSnd_Lock());
        out.mDeviceRate = mpMixer->mDeviceRate;
        return PLAT_OK;
    }
    PlatResult CreateBuffer(const SPlatSoundBufferDesc& desc, std::unique_ptr<IPlatSoundBuffer>& pOut) override {
        pOut.reset();
        if (PlatResult r = PlatSnd_Injected("CreateBuffer")) return r;
        // The level is zero until SetCooperativeLevel has succeeded, so that call has to come
        // before buffers and streams are made.
        if (mLevel == 0) return PLATERR_SND_PRIOLEVELNEEDED;
        if (desc.mFlags & PLATSB_PRIMARY) {
            if (desc.mBytes != 0 || (desc.mFlags & (PLATSB_CTRLPAN | PLATSB_CTRLFREQUENCY | PLATSB_STATIC)))
                return PLATERR_INVALIDPARAMS;
            if (mPrimaryMade) return PLATERR_SND_ALLOCATED;
            mPrimaryMade = true;
            pOut = std::make_unique<CPlatSoundBuffer>(mpMixer, desc.mFlags, nullptr);
            return PLAT_OK;
        }
        if (!ValidFormat(desc.mFormat)) return PLATERR_SND_BADFORMAT;
        // A whole number of frames is required, so that mFrames times the block align is exactly
        // the byte size.
        if (desc.mBytes < 4 || desc.mBytes > PLATSB_MAX_BYTES || desc.mBytes % desc.mFormat.mBlockAlign != 0)
            return PLATERR_INVALIDPARAMS;
        auto samples = std::make_shared<SPlatSoundSamples>();
        samples->mFormat = desc.mFormat;
        // A new buffer is silent: 8-bit samples are unsigned with their middle at 0x80, 16-bit
        // ones are signed around 0.
        samples->mBytes.assign(desc.mBytes, desc.mFormat.mBitsPerSample == 8 ? 0x80 : 0);
        samples->mFrames = desc.mBytes / desc.mFormat.mBlockAlign;
        auto buffer = std::make_unique<CPlatSoundBuffer>(mpMixer, desc.mFlags, std::move(samples));
        // On failure the local buffer is destroyed here and pOut stays empty.
        if (!buffer->AttachToMixer()) return PLATERR_OUTOFMEMORY;
        pOut = std::move(buffer);
        return PLAT_OK;
    }
    PlatResult DuplicateBuffer(IPlatSoundBuffer* pSource, std::unique_ptr<IPlatSoundBuffer>& pOut) override {
        pOut.reset();
        if (PlatResult r = PlatSnd_Injected("DuplicateBuffer")) return r;
        // The cast gives null for a null source as well as for a foreign implementation, so both
        // are refused.
        auto* pFrom = dynamic_cast<CPlatSoundBuffer*>(pSource);
        if (!pFrom) return PLATERR_INVALIDPARAMS;
        if (pFrom->IsPrimary()) return PLATERR_SND_INVALIDCALL;
        // The samples are shared and not copied, so an Unlock on either buffer is heard in both.
        auto buffer = std::make_unique<CPlatSoundBuffer>(mpMixer, pFrom->Flags(), pFrom->Samples());
        pFrom->CopySettingsTo(*buffer);
        if (!buffer->AttachToMixer()) return PLATERR_OUTOFMEMORY;
        pOut = std::move(buffer);
        return PLAT_OK;
    }

    PlatResult CreateStream(uint32_t rate, uint16_t channels, uint32_t capacity,
                            std::unique_ptr<IPlatSoundStream>& pOut) override {
        pOut.reset();
        if (PlatResult r = PlatSnd_Injected("CreateStream")) return r;
        if (mLevel == 0) return PLATERR_SND_PRIOLEVELNEEDED;
        if ((channels != 1 && channels != 2) || rate < PLATSB_FREQUENCY_MIN || rate > PLATSB_FREQUENCY_MAX ||
            capacity == 0 || capacity > PLATSS_MAX_CAPACITY)
            return PLATERR_INVALIDPARAMS;
        auto stream = std::make_unique<CPlatSoundStream>(mpMixer, rate, channels, capacity);
        if (!stream->AttachToMixer()) return PLATERR_OUTOFMEMORY;
        pOut = std::move(stream);
        return PLAT_OK;
    }

private:
    std::shared_ptr<CPlatMixer> mpMixer;
    bool mSdl;
    uint32_t mLevel = 0;
    bool mPrimaryMade = false;
};
}  // namespace

PlatResult PlatSnd_Injected(const char* pCall) {
    SSoundProfileState& s = ProfileState();
    return Plat_InjectedResult(s.mProfile.mFailures, s.mCalls, pCall);
}

// The profile is consulted before anything is opened, so a scripted failure leaves no device
// behind. One device can exist at a time, and pOut is null unless PLAT_OK is returned.
PlatResult Plat_CreateSound(std::unique_ptr<IPlatSound>& pOut) {
    pOut.reset();
    if (PlatResult r = PlatSnd_Injected("CreateSound")) return r;
    const SPlatSoundProfile& profile = ProfileState().mProfile;
    if (profile.mNoDevice) return PLATERR_SND_NODRIVER;
    {
        std::lock_guard<std::mutex> lock(PlatSnd_Lock());
        if (LiveMixer) return PLATERR_SND_ALLOCATED;
    }
    const bool sdl = std::strcmp(Plat_BackendName(), "sdl") == 0;
    // The sdl mixer starts at rate 0, which renders as silence, until PlatSdl_OpenAudio sets the
    // real one. Other backends take the rate from the profile.
    auto mixer = std::make_shared<CPlatMixer>(sdl ? 0 : profile.mDeviceRate);
    if (sdl && !PlatSdl_OpenAudio(mixer.get())) return PLATERR_SND_NODRIVER;
    pOut = std::make_unique<CPlatSound>(std::move(mixer), sdl);
    return PLAT_OK;
}

// Writes 2 * frames samples in either case, so the caller's block is fully defined even with no
// device.
void Plat_SoundRender(int16_t* pOut, uint32_t frames) {
    std::lock_guard<std::mutex> lock(PlatSnd_Lock());
    if (LiveMixer) {
        LiveMixer->RenderLocked(pOut, frames);
    } else {
        std::fill_n(pOut, size_t(2) * frames, int16_t(0));
    }
}

void Plat_SetSoundProfile(const SPlatSoundProfile& profile) {
    SSoundProfileState& s = ProfileState();
    s.mProfile = profile;
    // Both counters restart, so the new script's call numbers are relative to this point.
    s.mCalls.clear();
    s.mLocks = 0;
}

const SPlatSoundProfile& Plat_SoundProfile() { return ProfileState().mProfile; }
