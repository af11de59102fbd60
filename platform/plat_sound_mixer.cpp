// The software mixer: every playing buffer resampled to the device rate by linear interpolation, scaled
// by its channel gains, summed and saturated to 16-bit stereo.
#include <algorithm>
#include <cmath>

#include "platform/plat_sound_internal.h"

// The static is built on first use. The mutex is not recursive: code that holds it must use the
// functions named Locked and not those that take it themselves.
std::mutex& PlatSnd_Lock() {
    static std::mutex lock;
    return lock;
}

// The limits are handled first, so the bottom level is true silence and a positive level cannot
// amplify. In between, -2000 gives 65536 * 0.1, rounded to 6554.
int32_t PlatSnd_Gain(int32_t hundredthsDb) {
    if (hundredthsDb <= PLATSB_VOLUME_MIN) return 0;
    if (hundredthsDb >= 0) return 65536;
    return static_cast<int32_t>(std::lround(65536.0 * std::pow(10.0, hundredthsDb / 2000.0)));
}

bool CPlatMixer::Attach(SPlatMixVoice* pVoice) {
    // A full table refuses the voice, and the caller must then not treat it as attached.
    if (mCount == mVoices.size()) return false;
    mVoices[mCount++] = pVoice;
    return true;
}

void CPlatMixer::Detach(SPlatMixVoice* pVoice) {
    for (uint32_t i = 0; i < mCount; ++i)
        if (mVoices[i] == pVoice) {
            // The last entry fills the gap, which changes the order; that is harmless because the
            // mix is a sum. An unknown pointer changes nothing.
            mVoices[i] = mVoices[--mCount];
            mVoices[mCount] = nullptr;
            return;
        }
}

bool CPlatMixer::AttachStream(SPlatMixStream* pStream) {
    if (mStreamCount == mStreams.size()) return false;
    mStreams[mStreamCount++] = pStream;
    return true;
}

void CPlatMixer::DetachStream(SPlatMixStream* pStream) {
    for (uint32_t i = 0; i < mStreamCount; ++i)
        if (mStreams[i] == pStream) {
            mStreams[i] = mStreams[--mStreamCount];
            mStreams[mStreamCount] = nullptr;
            return;
        }
}

namespace {
// Adds the source's next frames to the accumulator, interpolating between queued frames; an underrun
// leaves the rest of the block silent and the source waits for more.
void MixStream(SPlatMixStream& s, int32_t* pAcc, uint32_t frames, uint32_t deviceRate) {
    // Source frames per output frame in 32.32. A source at 22050 on a 44100 device steps by half a
    // frame, so each source frame serves two outputs.
    const uint64_t step = (uint64_t(s.mRate) << 32) / deviceRate;
    const int64_t gl = s.mGainLeft, gr = s.mGainRight;
    // Interpolation needs two frames, so the last queued one is held back until a later Write
    // gives it a neighbour.
    for (uint32_t i = 0; i < frames && s.mQueued >= 2; ++i) {
        const int16_t* p0 = &s.mRing[size_t(2) * s.mRead];
        const int16_t* p1 = &s.mRing[size_t(2) * ((s.mRead + 1) % s.mCapacity)];
        const int64_t frac = s.mFraction >> 16;
        const int64_t l = p0[0] + (((p1[0] - p0[0]) * frac) >> 16);
        const int64_t r = p0[1] + (((p1[1] - p0[1]) * frac) >> 16);
        pAcc[2 * i] += int32_t((l * gl) >> 16);
        pAcc[2 * i + 1] += int32_t((r * gr) >> 16);
        const uint64_t pos = uint64_t(s.mFraction) + step;
        // Limited so that one frame stays queued: with 3 queued and a step of 4 frames, it
        // advances by 2. mQueued therefore cannot wrap below zero.
        const uint32_t advance = uint32_t(std::min<uint64_t>(pos >> 32, s.mQueued - 1));
        s.mFraction = uint32_t(pos);
        s.mRead = (s.mRead + advance) % s.mCapacity;
        s.mQueued -= advance;
        s.mPlayed += advance;
    }
}

template <int BITS>
inline int32_t SampleAt(const uint8_t* p) {
    if constexpr (BITS == 8) {
        // Unsigned 8-bit is centred and widened to the 16-bit scale: 0 becomes -32768, 128 becomes
        // 0 and 255 becomes 32512.
        return (int32_t(*p) - 128) << 8;
    } else {
        // Built low byte first from single bytes, so the data needs no alignment. The cast to
        // int16_t brings the sign back: FF FF is -1.
        return int16_t(uint16_t(p[0] | p[1] << 8));
    }
}

// Adds the voice's next frames to the accumulator. A one-shot interpolates toward silence after its
// last frame and stops there (position back to 0); a loop interpolates across its wrap.
template <int BITS, int CHANNELS>
void MixVoice(SPlatMixVoice& v, int32_t* pAcc, uint32_t frames, uint32_t deviceRate) {
    constexpr uint32_t FRAME_BYTES = BITS / 8 * CHANNELS;
    // Zero for mono makes the right channel read the same sample as the left.
    constexpr uint32_t RIGHT = CHANNELS == 2 ? BITS / 8 : 0;
    const uint64_t step = (uint64_t(v.mRate) << 32) / deviceRate;
    const uint64_t end = uint64_t(v.mFrames) << 32;
    const int64_t gl = v.mGainLeft, gr = v.mGainRight;
    const uint8_t* pData = v.mpData;
    uint64_t pos = v.mPosition;
    for (uint32_t i = 0; i < frames; ++i) {
        // Tested before reading, because the last step may have left the position past the end, in
        // this block or the one before.
        if (pos >= end) {
            if (!v.mLooping) {
                v.mPlaying = false;
                pos = 0;
                break;
            }
            // A remainder and not one subtraction, since a large step can pass a short loop more
            // than once. In a 4-frame loop, 4.5 becomes 0.5. RenderLocked skips empty voices, so
            // end is not zero.
            pos %= end;
        }
        const uint32_t index = uint32_t(pos >> 32);
        const int32_t frac = int32_t((pos >> 16) & 0xFFFF);
        const uint8_t* p0 = pData + size_t(index) * FRAME_BYTES;
        int32_t l0 = SampleAt<BITS>(p0), r0 = SampleAt<BITS>(p0 + RIGHT);
        int32_t l1 = 0, r1 = 0;
        if (index + 1 < v.mFrames) {
            l1 = SampleAt<BITS>(p0 + FRAME_BYTES);
            r1 = SampleAt<BITS>(p0 + FRAME_BYTES + RIGHT);
        } else if (v.mLooping) {
            l1 = SampleAt<BITS>(pData);
            r1 = SampleAt<BITS>(pData + RIGHT);
        }
        const int64_t l = l0 + (((l1 - l0) * frac) >> 16);
        const int64_t r = r0 + (((r1 - r0) * frac) >> 16);
        pAcc[2 * i] += int32_t((l * gl) >> 16);
        pAcc[2 * i + 1] += int32_t((r * gr) >> 16);
        pos += step;
    }
    // Kept with its fraction, so the next block continues without a jump.
    v.mPosition = pos;
}

inline int16_t Saturate(int64_t v) { return int16_t(std::clamp<int64_t>(v, -32768, 32767)); }
}  // namespace

void CPlatMixer::RenderLocked(int16_t* pOut, uint32_t frames) {
    while (frames > 0) {
        // The accumulator has a fixed size, so long requests go in passes: 2500 frames are done as
        // 1024, 1024 and 452.
        const uint32_t n = std::min(frames, PLAT_MIX_CHUNK);
        std::fill_n(mAccumulator.begin(), 2 * n, 0);
        // A dead mixer or one without a rate still writes silence. The rate test also keeps the
        // step divisions from dividing by zero.
        if (mAlive && mDeviceRate > 0) {
            for (uint32_t i = 0; i < mCount; ++i) {
                SPlatMixVoice& v = *mVoices[i];
                if (!v.mPlaying || !v.mpData || v.mFrames == 0) continue;
                // The format is chosen once per voice and pass, which keeps these branches out of
                // the per-sample loop.
                if (v.mBits == 8) {
                    if (v.mChannels == 2)
                        MixVoice<8, 2>(v, mAccumulator.data(), n, mDeviceRate);
                    else
                        MixVoice<8, 1>(v, mAccumulator.data(), n, mDeviceRate);
                } else {
                    if (v.mChannels == 2)
                        MixVoice<16, 2>(v, mAccumulator.data(), n, mDeviceRate);
                    else
                        MixVoice<16, 1>(v, mAccumulator.data(), n, mDeviceRate);
                }
            }
            for (uint32_t i = 0; i < mStreamCount; ++i)
                if (!mStreams[i]->mPaused && mStreams[i]->mCapacity > 0)
                    MixStream(*mStreams[i], mAccumulator.data(), n, mDeviceRate);
        }
        // The primary gain is applied to the sum before saturation: two voices at 30000 add up to
        // 60000, and at gain 32768 come out as 30000, unclipped.
        const int64_t g = mPrimaryGain;
        for (uint32_t i = 0; i < 2 * n; ++i)
            pOut[i] = Saturate((int64_t(mAccumulator[i]) * g) >> 16);
        pOut += 2 * n;
        frames -= n;
    }
}
