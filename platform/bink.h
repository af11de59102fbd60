// Our stand-in for the Bink video library: a movie or voice stream opened from a bounded view into an
// archive or from a file path, decoded one frame at a time, its picture copied into a display surface
// and its sound played through the sound device's mixer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/display.h"
#include "platform/sound.h"

struct SPlatBinkSummary {
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    uint32_t mFrames = 0;         // frames in the stream, at least 1
    uint32_t mRateNumerator = 0;  // frames per second = numerator / denominator
    uint32_t mRateDenominator = 1;
    uint32_t mAudioRate = 0;  // 0: no sound track
    uint16_t mAudioChannels = 0;
};

// One open stream; closing is destroying it. Used by one thread at a time (the caller serialises).
class IPlatBink {
public:
    virtual ~IPlatBink() = default;

    virtual const SPlatBinkSummary& Summary() const = 0;
    uint32_t FrameCount() const { return Summary().mFrames; }
    // The frame the next DoFrame decodes, 1 .. FrameCount().
    virtual uint32_t CurrentFrame() const = 0;
    // True while the current frame is not yet due on the stream's clock (paused time does not count).
    virtual bool Wait() = 0;
    // Milliseconds until the current frame is due; 0 when it is.
    virtual uint32_t MsUntilDue() = 0;
    // Decodes the current frame: its picture (while video is on) and its sound, queued on the mixer.
    // False when the frame cannot be read (the stream is cut short or damaged).
    virtual bool DoFrame() = 0;
    // Moves on to the next frame; at the last one it stays there.
    virtual void NextFrame() = 0;
    virtual void Pause(bool pause) = 0;
    // Volume 0 .. 65536 (32768 plays the track as recorded); pan 0 left .. 65536 right, 32768 centre.
    virtual void SetVolume(uint32_t volume) = 0;
    virtual void SetPan(uint32_t pan) = 0;
    virtual void SetVideo(bool on) = 0;
    // Locks the surface, writes the latest decoded picture scaled to the whole surface in its format
    // (XRGB8888, RGB565 or RGB555), unlocks; the lock's failure is returned, an unsupported format
    // answers PLATERR_UNSUPPORTEDFORMAT.
    virtual PlatResult CopyToSurface(IPlatSurface& surface) = 0;
};

// The surface formats CopyToSurface writes.
bool Plat_BinkSupportsFormat(const SPlatPixelFormat& format);

// Opens a stream from length bytes at offset of a descriptor that stays the caller's (read with
// positioned reads only: never moved, never closed), or from a regular file. Null on failure, with the
// reason in *pError when given.
std::unique_ptr<IPlatBink> Plat_BinkOpenView(int fd, uint64_t offset, uint64_t length, std::string* pError = nullptr);
std::unique_ptr<IPlatBink> Plat_BinkOpenFile(const char* pPath, std::string* pError = nullptr);

// The sound device new streams play through (null: silent). The device forgets itself when it goes.
// Main-thread only.
void Plat_BinkSetSoundOutput(IPlatSound* pDevice);
IPlatSound* Plat_BinkSoundOutput();

// The decoder behind the interface: FFmpeg (the game's), or a scripted one for tests, which reads the
// small "SBK1" files the test writers make: width, height, frames, rate, sound, then one record a frame.
enum class EPlatBinkDecoder { FFmpeg, Scripted };
void Plat_SetBinkDecoder(EPlatBinkDecoder decoder);
EPlatBinkDecoder Plat_BinkDecoder();

// The clock streams time their frames by, in milliseconds (null: the monotonic clock). It is read on
// whatever thread steps a stream. Main-thread only to set.
using PlatBinkClockFn = uint64_t (*)();
void Plat_SetBinkClock(PlatBinkClockFn clock);
