// The scripted stream decoder the tests use: "SBK1" files of a header and one record a frame (a colour
// for the whole picture and a level for the frame's sound), read field by field through the source.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/plat_bink_internal.h"

namespace {
constexpr uint32_t HEADER_BYTES = 18;
// Four bytes of colour, then two bytes of sound level.
constexpr uint32_t RECORD_BYTES = 6;
constexpr uint32_t MAX_SIDE = 4096;
constexpr uint32_t MAX_FRAMES = 1000000;

// Values are little-endian and assembled a byte at a time, so neither the host's byte order nor
// the buffer's alignment matters.
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Packs a colour by dropping each channel's low bits: 0xFF8040 in 565 is 31 << 11 | 32 << 5 | 8,
// or 0xFC08. Formats other than the two 16-bit ones get the colour with its top byte cleared.
uint32_t Convert(uint32_t xrgb, const SPlatPixelFormat& f) {
    const uint32_t r = (xrgb >> 16) & 0xFF, g = (xrgb >> 8) & 0xFF, b = xrgb & 0xFF;
    if (f == Plat_FormatRGB565()) return (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
    if (f == Plat_FormatRGB555()) return (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
    return xrgb & 0xFFFFFF;
}

class CScriptedBink final : public CPlatBinkBase {
public:
    using CPlatBinkBase::CPlatBinkBase;

    // Must succeed before a frame is decoded, since it fills the summary the other methods use.
    // Begin comes last because it needs that summary.
    bool Parse(std::string& error) {
        uint8_t h[HEADER_BYTES];
        if (mpSource->Read(0, h, sizeof h) != int64_t(sizeof h) || std::memcmp(h, "SBK1", 4) != 0) {
            error = "not a stream file";
            return false;
        }
        mSummary.mWidth = U16(h + 4);
        mSummary.mHeight = U16(h + 6);
        mSummary.mFrames = U32(h + 8);
        mSummary.mRateNumerator = U16(h + 12);
        mSummary.mRateDenominator = 1;
        const uint32_t rate = U16(h + 14);
        const uint32_t channels = h[16];
        // A sound rate of 0 means a silent stream, whose channel count is then ignored. The frame
        // rate must not be 0 because DoFrame divides by it.
        if (mSummary.mWidth == 0 || mSummary.mWidth > MAX_SIDE || mSummary.mHeight == 0 ||
            mSummary.mHeight > MAX_SIDE || mSummary.mFrames == 0 || mSummary.mFrames > MAX_FRAMES ||
            mSummary.mRateNumerator == 0 || mSummary.mRateNumerator > 1000 ||
            (rate != 0 && (rate < PLATSB_FREQUENCY_MIN || channels < 1 || channels > 2))) {
            error = "bad stream header";
            return false;
        }
        mSummary.mAudioRate = rate;
        mSummary.mAudioChannels = uint16_t(rate ? channels : 0);
        Begin();
        return true;
    }

    bool DoFrame() override {
        uint8_t r[RECORD_BYTES];
        // Frames count from 1, so frame 3 is at 18 + 2 * 6 = 30.
        const uint64_t at = HEADER_BYTES + uint64_t(mCurrent - 1) * RECORD_BYTES;
        // A short read leaves before anything changes, so the last colour stays for CopyToSurface.
        if (mpSource->Read(at, r, sizeof r) != int64_t(sizeof r)) return false;
        // With video off the old colour is kept, but the sound below is still queued.
        if (mVideo) mColour = U32(r);
        if (mSummary.mAudioRate) {
            // Sample frames for one picture, rounded down: 22050 Hz at 15 pictures a second gives
            // 1470. The rate's denominator is left out because Parse fixes it at 1.
            const uint32_t frames = mSummary.mAudioRate / mSummary.mRateNumerator;
            mSound.assign(size_t(frames) * mSummary.mAudioChannels, int16_t(U16(r + 4)));
            QueueSound(mSound.data(), frames);
        }
        return true;
    }

    PlatResult CopyToSurface(IPlatSurface& surface) override {
        return WithLockedSurface(surface, [&](const SPlatLock& lock) {
            const uint32_t value = Convert(mColour, lock.mFormat);
            for (uint32_t y = 0; y < lock.mHeight; ++y) {
                // Rows are stepped by the pitch in bytes, which may exceed the width's worth of
                // pixels.
                uint8_t* pRow = lock.mpPixels + size_t(y) * size_t(lock.mPitch);
                if (lock.mFormat.mBitCount == 32) {
                    std::fill_n(reinterpret_cast<uint32_t*>(pRow), lock.mWidth, value);
                } else {
                    std::fill_n(reinterpret_cast<uint16_t*>(pRow), lock.mWidth, uint16_t(value));
                }
            }
        });
    }

private:
    uint32_t mColour = 0;
    std::vector<int16_t> mSound;
};
}  // namespace

std::unique_ptr<IPlatBink> PlatBink_OpenScripted(std::unique_ptr<CPlatBinkSource> pSource, std::string& error) {
    auto stream = std::make_unique<CScriptedBink>(std::move(pSource));
    if (!stream->Parse(error)) return nullptr;
    return stream;
}
