// The RIFF reader of the sample files: the "fmt " and "data" chunks of a WAVE form, every chunk size
// checked against the bytes present.
#include <algorithm>

#include "D3d/dxsound.h"
#include "core/util/reader.h"

namespace {
constexpr uint32_t FourCC(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}

bool Fail(const char** ppReason, const char* pReason) {
    if (ppReason) *ppReason = pReason;
    return false;
}
}  // namespace

bool DXSOUND_ParseWav(std::span<const uint8_t> file, SDXWave& out, const char** ppReason) {
    out = SDXWave{};
    CByteReader r(file);
    const uint32_t riff = r.u32(), riffSize = r.u32(), form = r.u32();
    if (!r.ok() || riff != FourCC("RIFF") || form != FourCC("WAVE")) return Fail(ppReason, "no RIFF WAVE form");
    if (riffSize < 4 || riffSize > file.size() - 8) return Fail(ppReason, "RIFF size beyond the file");
    const size_t end = size_t(8) + riffSize;

    bool haveFormat = false;
    std::span<const uint8_t> data;
    bool haveData = false;
    while (r.pos() + 8 <= end) {
        const uint32_t id = r.u32(), size = r.u32();
        if (size > end - r.pos()) return Fail(ppReason, "chunk size beyond the RIFF form");
        CByteReader chunk(r.bytes(size));
        if (id == FourCC("fmt ") && !haveFormat) {
            if (size < 16) return Fail(ppReason, "short format chunk");
            SPlatWaveFormat& f = out.mFormat;
            f.mFormatTag = chunk.u16();
            f.mChannels = chunk.u16();
            f.mSamplesPerSec = chunk.u32();
            f.mAvgBytesPerSec = chunk.u32();
            f.mBlockAlign = chunk.u16();
            f.mBitsPerSample = chunk.u16();
            haveFormat = true;
        } else if (id == FourCC("data") && !haveData) {
            data = chunk.data();
            haveData = true;
        }
        // Chunks are word-aligned; the pad byte of the last one may be missing.
        if ((size & 1) && r.pos() < end) r.skip(1);
    }
    if (!haveFormat) return Fail(ppReason, "no format chunk");
    const SPlatWaveFormat& f = out.mFormat;
    if (f.mFormatTag != 1) return Fail(ppReason, "not PCM");
    if ((f.mChannels != 1 && f.mChannels != 2) || (f.mBitsPerSample != 8 && f.mBitsPerSample != 16) ||
        f.mBlockAlign != f.mChannels * f.mBitsPerSample / 8)
        return Fail(ppReason, "unsupported sample layout");
    if (f.mSamplesPerSec < PLATSB_FREQUENCY_MIN || f.mSamplesPerSec > PLATSB_FREQUENCY_MAX)
        return Fail(ppReason, "sample rate out of range");
    if (!haveData || data.empty()) return Fail(ppReason, "no data");
    if (data.size() > PLATSB_MAX_BYTES - 3) return Fail(ppReason, "data too large");

    out.mDataBytes = uint32_t(data.size());
    // Padded to a multiple of 4 with silence: 0x80 for unsigned 8-bit samples, 0 for 16-bit ones.
    out.mData.assign((data.size() + 3) & ~size_t(3), f.mBitsPerSample == 8 ? 0x80 : 0);
    std::copy(data.begin(), data.end(), out.mData.begin());
    return true;
}
