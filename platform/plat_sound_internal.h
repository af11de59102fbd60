// What the sound device's files share inside the platform: the mixer, the voices it renders, and the
// one lock that guards everything the audio thread reads.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/sound.h"

constexpr uint32_t PLAT_MIX_MAX_VOICES = 1024;  // buffers alive at once on one device
constexpr uint32_t PLAT_MIX_CHUNK = 1024;       // frames rendered per pass into the accumulator

// The samples of a buffer, shared by its duplicates (the last holder frees them).
struct SPlatSoundSamples {
    std::vector<uint8_t> mBytes;
    SPlatWaveFormat mFormat;
    uint32_t mFrames = 0;
};

// What the mixer reads of one buffer. Written by the main thread and read by the audio thread, always
// under PlatSnd_Lock(); the samples are kept alive by the buffer that owns this record.
struct SPlatMixVoice {
    const uint8_t* mpData = nullptr;
    uint32_t mFrames = 0;
    uint16_t mChannels = 1;
    uint16_t mBits = 16;
    uint32_t mRate = 22050;  // the rate in force
    uint64_t mPosition = 0;  // in frames, 32.32
    int32_t mGainLeft = 0;   // 16.16
    int32_t mGainRight = 0;
    bool mPlaying = false;
    bool mLooping = false;
};

// What the mixer reads of one streaming source: a ring of interleaved stereo frames. Guarded by
// PlatSnd_Lock(), like the voices.
struct SPlatMixStream {
    std::vector<int16_t> mRing;  // 2 x capacity samples
    uint32_t mCapacity = 0;      // frames
    uint32_t mRead = 0;          // ring index of the next frame to play
    uint32_t mQueued = 0;        // frames written and not yet played
    uint32_t mFraction = 0;      // 0.32 position between mRead and the frame after it
    uint32_t mRate = 22050;
    uint64_t mPlayed = 0;
    int32_t mGainLeft = 65536;  // 16.16
    int32_t mGainRight = 65536;
    bool mPaused = false;
};

constexpr uint32_t PLAT_MIX_MAX_STREAMS = 8;

// One device's mix. Every member is guarded by PlatSnd_Lock().
class CPlatMixer {
public:
    explicit CPlatMixer(uint32_t deviceRate) : mDeviceRate(deviceRate) {}

    bool Attach(SPlatMixVoice* pVoice);
    void Detach(SPlatMixVoice* pVoice);
    bool AttachStream(SPlatMixStream* pStream);
    void DetachStream(SPlatMixStream* pStream);
    // Interleaved stereo; allocates nothing. The caller holds the lock.
    void RenderLocked(int16_t* pOut, uint32_t frames);

    uint32_t mDeviceRate;
    int32_t mPrimaryGain = 65536;  // 16.16, from the primary buffer's volume
    bool mAlive = true;            // the device exists
    uint32_t mLostEpoch = 0;       // bumped when every buffer is lost

private:
    std::array<SPlatMixVoice*, PLAT_MIX_MAX_VOICES> mVoices{};
    uint32_t mCount = 0;
    std::array<SPlatMixStream*, PLAT_MIX_MAX_STREAMS> mStreams{};
    uint32_t mStreamCount = 0;
    std::array<int32_t, 2 * PLAT_MIX_CHUNK> mAccumulator{};
};

// The one lock between the main thread and the audio thread.
std::mutex& PlatSnd_Lock();
// 16.16 amplitude of a level in hundredths of a dB: 10^(cB / 2000); 0 at -10000 and below.
int32_t PlatSnd_Gain(int32_t hundredthsDb);

// The sdl backend: opens SDL's audio device feeding the mixer and sets the mixer's rate to the device's;
// false without one (the game then runs silent; the caller reports it). PlatSdl_CloseAudio stops the
// callback before it returns.
bool PlatSdl_OpenAudio(CPlatMixer* pMixer);
void PlatSdl_CloseAudio();
// Failure injection: the scripted result of this call of the named method, PLAT_OK when none.
PlatResult PlatSnd_Injected(const char* pCall);
