// Our stand-in for DirectSound 8: one sound device with a primary buffer, static sample buffers and their
// duplicates, all rendered by a software mixer (to SDL's audio callback, or into memory on demand).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/display.h"  // PlatResult, PLAT_OK, the shared generic codes

constexpr PlatResult PlatSoundCode(uint32_t code) { return static_cast<PlatResult>(0x88780000u + code); }
constexpr PlatResult PLATERR_SND_ALLOCATED = PlatSoundCode(10);
constexpr PlatResult PLATERR_SND_CONTROLUNAVAIL = PlatSoundCode(30);
constexpr PlatResult PLATERR_SND_INVALIDCALL = PlatSoundCode(50);
constexpr PlatResult PLATERR_SND_PRIOLEVELNEEDED = PlatSoundCode(70);
constexpr PlatResult PLATERR_SND_BADFORMAT = PlatSoundCode(100);
constexpr PlatResult PLATERR_SND_NODRIVER = PlatSoundCode(120);
constexpr PlatResult PLATERR_SND_BUFFERLOST = PlatSoundCode(150);
constexpr PlatResult PLATERR_SND_UNINITIALIZED = PlatSoundCode(170);  // the device is gone
// PLATERR_INVALIDPARAMS, PLATERR_OUTOFMEMORY and PLATERR_GENERIC (display.h) serve here too.

// A PCM format: 8-bit samples are unsigned (0x80 is silence), 16-bit signed; 1 or 2 channels.
struct SPlatWaveFormat {
    uint16_t mFormatTag = 1;  // 1: PCM, the only one a buffer takes
    uint16_t mChannels = 1;
    uint32_t mSamplesPerSec = 22050;
    uint32_t mAvgBytesPerSec = 44100;
    uint16_t mBlockAlign = 2;
    uint16_t mBitsPerSample = 16;
};

// Buffer description flags.
constexpr uint32_t PLATSB_PRIMARY = 0x01;
constexpr uint32_t PLATSB_STATIC = 0x02;
constexpr uint32_t PLATSB_CTRLFREQUENCY = 0x20;
constexpr uint32_t PLATSB_CTRLPAN = 0x40;
constexpr uint32_t PLATSB_CTRLVOLUME = 0x80;

struct SPlatSoundBufferDesc {
    uint32_t mFlags = 0;
    uint32_t mBytes = 0;      // 0 for the primary; else 4 .. PLATSB_MAX_BYTES, whole frames
    SPlatWaveFormat mFormat;  // not read for the primary
};
constexpr uint32_t PLATSB_MAX_BYTES = 0x0FFFFFFF;

constexpr uint32_t PLATSB_PLAY_LOOPING = 0x01;
constexpr uint32_t PLATSB_STATUS_PLAYING = 0x01;
constexpr uint32_t PLATSB_STATUS_BUFFERLOST = 0x02;
constexpr uint32_t PLATSB_STATUS_LOOPING = 0x04;

// Volume and pan in hundredths of a decibel; -10000 is silence. A negative pan attenuates the right
// channel by its size, a positive one the left.
constexpr int32_t PLATSB_VOLUME_MIN = -10000;
constexpr int32_t PLATSB_VOLUME_MAX = 0;
constexpr int32_t PLATSB_PAN_LEFT = -10000;
constexpr int32_t PLATSB_PAN_RIGHT = 10000;
constexpr uint32_t PLATSB_FREQUENCY_ORIGINAL = 0;  // the buffer's own rate
constexpr uint32_t PLATSB_FREQUENCY_MIN = 100;
constexpr uint32_t PLATSB_FREQUENCY_MAX = 200000;

// The two regions of a lock (the second is used when a range wraps past the buffer's end).
struct SPlatSoundLock {
    uint8_t* mpFirst = nullptr;
    uint32_t mFirstBytes = 0;
    uint8_t* mpSecond = nullptr;
    uint32_t mSecondBytes = 0;
};
constexpr uint32_t PLATSB_LOCK_ENTIRE = 0x02;

// One buffer. Main-thread only; the mixer sees its settings through the device's one lock. A duplicate
// shares the samples of its source (which may be released first) and has its own position and settings.
class IPlatSoundBuffer {
public:
    virtual ~IPlatSoundBuffer() = default;

    // A number unique over the run, for logs.
    virtual uint32_t Id() const = 0;
    virtual PlatResult SetVolume(int32_t hundredthsDb) = 0;  // PLATSB_VOLUME_MIN .. PLATSB_VOLUME_MAX
    virtual PlatResult GetVolume(int32_t& out) = 0;
    virtual PlatResult SetPan(int32_t pan) = 0;  // PLATSB_PAN_LEFT .. PLATSB_PAN_RIGHT
    virtual PlatResult GetPan(int32_t& out) = 0;
    // PLATSB_FREQUENCY_ORIGINAL or PLATSB_FREQUENCY_MIN .. PLATSB_FREQUENCY_MAX Hz.
    virtual PlatResult SetFrequency(uint32_t hz) = 0;
    virtual PlatResult GetFrequency(uint32_t& out) = 0;  // the rate in force, in Hz
    // From the current position; a one-shot that reaches its end stops there and goes back to 0.
    virtual PlatResult Play(uint32_t flags) = 0;
    virtual PlatResult Stop() = 0;  // keeps the position
    virtual PlatResult GetStatus(uint32_t& out) = 0;
    virtual PlatResult GetCurrentPosition(uint32_t& playByte) = 0;
    virtual PlatResult SetCurrentPosition(uint32_t byte) = 0;
    // Bytes from offset (PLATSB_LOCK_ENTIRE: the whole buffer). What is written shows in the samples at
    // Unlock, which takes the same regions back.
    virtual PlatResult Lock(uint32_t offset, uint32_t bytes, uint32_t flags, SPlatSoundLock& out) = 0;
    virtual PlatResult Unlock(const SPlatSoundLock& regions) = 0;
    virtual PlatResult Restore() = 0;
};

// A streaming source: interleaved 16-bit PCM that a producer (a decoder on the stream thread) writes as
// it decodes and the mixer plays as it arrives, resampled to the device rate. Every call may come from
// any thread; each takes the device's one lock briefly. A source outliving its device stays silent.
class IPlatSoundStream {
public:
    virtual ~IPlatSoundStream() = default;

    // Copies as many whole frames as there is room for; returns the frames taken.
    virtual uint32_t Write(const int16_t* pFrames, uint32_t frames) = 0;
    virtual uint32_t Queued() const = 0;  // frames written and not yet played
    virtual uint32_t Capacity() const = 0;
    virtual uint64_t FramesPlayed() const = 0;
    // 16.16 linear gains per channel (65536: as written).
    virtual void SetGains(int32_t left, int32_t right) = 0;
    virtual void SetPaused(bool paused) = 0;
    virtual void Clear() = 0;  // drops what is queued
};

constexpr uint32_t PLATSS_MAX_CAPACITY = 1u << 20;  // frames

constexpr uint32_t PLATSCL_NORMAL = 1;
constexpr uint32_t PLATSCL_PRIORITY = 2;
constexpr uint32_t PLATSCL_EXCLUSIVE = 3;

struct SPlatSoundCaps {
    uint32_t mMinSecondaryRate = PLATSB_FREQUENCY_MIN;
    uint32_t mMaxSecondaryRate = PLATSB_FREQUENCY_MAX;
    uint32_t mDeviceRate = 0;  // the rate the mixer renders at
};

// The device. Main-thread only. Buffers may outlive it; they then answer failures and stay silent.
class IPlatSound {
public:
    virtual ~IPlatSound() = default;

    virtual PlatResult SetCooperativeLevel(PlatWindowId window, uint32_t level) = 0;
    virtual PlatResult GetCaps(SPlatSoundCaps& out) = 0;
    // The primary (volume control only, one at a time) or a secondary buffer of zeroed samples.
    virtual PlatResult CreateBuffer(const SPlatSoundBufferDesc& desc, std::unique_ptr<IPlatSoundBuffer>& pOut) = 0;
    virtual PlatResult DuplicateBuffer(IPlatSoundBuffer* pSource, std::unique_ptr<IPlatSoundBuffer>& pOut) = 0;
    // A streaming source of 1 or 2 channels at PLATSB_FREQUENCY_MIN .. PLATSB_FREQUENCY_MAX Hz holding
    // up to capacity frames (1 .. PLATSS_MAX_CAPACITY). Mono is played on both channels.
    virtual PlatResult CreateStream(uint32_t rate, uint16_t channels, uint32_t capacity,
                                    std::unique_ptr<IPlatSoundStream>& pOut) = 0;
};

// The device on the backend Plat_Startup chose (the null one before start-up): the sdl backend plays
// through SDL's audio device and answers PLATERR_SND_NODRIVER when there is none; the null backend
// renders only when Plat_SoundRender asks. One device at a time (a second answers PLATERR_SND_ALLOCATED).
PlatResult Plat_CreateSound(std::unique_ptr<IPlatSound>& pOut);

// Renders the next frames of the live device's mix as interleaved 16-bit stereo at its rate (zeros
// without a device). The null backend's only output; any thread.
void Plat_SoundRender(int16_t* pOut, uint32_t frames);

// ---- The machine the sound device pretends to be (tests script failures with it). Main-thread only.

// mFailures makes named calls fail as a display profile's do (SPlatInjectedFailure, display.h). Names
// are the method names ("CreateBuffer", "Play", "Lock", "SetVolume", ...) plus "CreateSound".
struct SPlatSoundProfile {
    uint32_t mDeviceRate = 44100;  // null backend; the sdl one takes what the device gives
    bool mNoDevice = false;        // Plat_CreateSound answers PLATERR_SND_NODRIVER
    // Every buffer is lost (Lock answers PLATERR_SND_BUFFERLOST until restored) from this lock on,
    // counted from 1; 0: never.
    uint32_t mLoseBuffersAtLock = 0;
    std::vector<SPlatInjectedFailure> mFailures;
};
void Plat_SetSoundProfile(const SPlatSoundProfile& profile);
const SPlatSoundProfile& Plat_SoundProfile();
