// PowerVR texel layouts to plain rows: the twiddle table, mip-chain offsets, untwiddling and VQ decoding.
#include "D3d/pctex_pvr.h"

#include <array>
#include <cstdlib>

#include "core/system/sys.h"

namespace {

// Entry i is i with bit b moved to bit 2b; made at compile time, so it exists before the first call.
constexpr std::array<uint32_t, PVR_TWIDDLE_ENTRIES> MakeTwiddleTable() {
    std::array<uint32_t, PVR_TWIDDLE_ENTRIES> table{};
    for (uint32_t i = 0; i < table.size(); ++i) {
        uint32_t spread = 0;
        for (uint32_t b = 0; b < 10; ++b)
            spread |= ((i >> b) & 1u) << (2 * b);
        table[i] = spread;
    }
    return table;
}
constexpr std::array<uint32_t, PVR_TWIDDLE_ENTRIES> PvrTwiddleTable = MakeTwiddleTable();

bool IsPowerOfTwo(int32_t v) { return v > 0 && (v & (v - 1)) == 0; }

// Rounds up for other values; the callers pass powers of two, for which the result is exact.
int32_t Log2(int32_t v) {
    int32_t k = 0;
    while ((1 << k) < v)
        ++k;
    return k;
}

// Texel index of (x, y) in a twiddled grid whose square blocks are m wide (m = 1 << k, m <= 1024).
inline uint32_t TwiddledIndex(uint32_t x, uint32_t y, uint32_t m, uint32_t k) {
    // Inside a block, y takes the even bits and x the odd ones. Only the longer side can have bits
    // at or above m, so x | y picks out the block number, and the shift by k turns it into whole
    // blocks of m x m texels. In an 8 x 4 grid (m 4, k 2), x 5 and y 2 give 16 + 2 + 4 = 22.
    return (((x | y) & ~(m - 1)) << k) | (PvrTwiddleTable[x & (m - 1)] << 1) | PvrTwiddleTable[y & (m - 1)];
}

// Builds the texel from single bytes, low byte first, so the data needs no alignment.
inline uint16_t ReadTexel(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

bool CheckSize(const char* pWho, int32_t width, int32_t height, int32_t least, bool mipmapped) {
    if (!IsPowerOfTwo(width) || !IsPowerOfTwo(height) || width > PVR_MAX_SIZE || height > PVR_MAX_SIZE ||
        width < least || height < least) {
        Sys_Assert("%s: bad texture size %d x %d (powers of two from %d to %d)", pWho, width, height, least,
                   PVR_MAX_SIZE);
        return false;
    }
    // The smaller levels are found by halving both sides together down to 1 x 1, which works only
    // for a square.
    if (mipmapped && width != height) {
        Sys_Assert("%s: mip-mapped texture %d x %d is not square", pWho, width, height);
        return false;
    }
    return true;
}

// Offset of the full-size level: the bytes of the smaller levels in front of it.
int32_t MipLevelsBefore(int32_t width, int32_t height, float bytesPerTexel, int32_t smallestBytes) {
    if (width / 2 == 1 && height / 2 == 1) return smallestBytes;
    // The level half as wide is added separately below, so the sum starts at a quarter. For 8 x 8
    // at 2 bytes a texel: 8 + 2 from here, then 32 for the 4 x 4 level, 42 in all.
    int32_t below = Pvr_MipOffset(width / 4, height / 4, bytesPerTexel);
    if (below < 0) return -1;
    return below + static_cast<int32_t>(static_cast<float>((width / 2) * (height / 2)) * bytesPerTexel);
}

bool CheckData(const char* pWho, int32_t width, int32_t height, int64_t needed, size_t present) {
    // Tested before the unsigned cast below, which would turn -1 into a huge size and report it as
    // missing data.
    if (needed < 0) {
        Sys_Assert("%s: no mip chain fits a %d x %d texture", pWho, width, height);
        return false;
    }
    if (static_cast<uint64_t>(needed) > present) {
        Sys_Assert("%s: a %d x %d texture needs %lld bytes, %zu present", pWho, width, height,
                   static_cast<long long>(needed), present);
        return false;
    }
    return true;
}

uint16_t* NewTexels(const char* pWho, int32_t width, int32_t height) {
    // Uses malloc because the caller releases the result with free(). The size check has run by
    // then, so the product is at most 2 MiB.
    auto* pOut = static_cast<uint16_t*>(std::malloc(static_cast<size_t>(width) * height * sizeof(uint16_t)));
    if (!pOut) Sys_Assert("%s: out of memory for %d x %d texels", pWho, width, height);
    return pOut;
}

}  // namespace

int32_t Pvr_MipOffset(int32_t width, int32_t height, float bytesPerTexel) {
    if (width != height || !IsPowerOfTwo(width) || width > PVR_MAX_SIZE) return -1;
    // Written as a negated range so that NaN is refused too: every comparison with it is false.
    if (!(bytesPerTexel >= 0.0f && bytesPerTexel <= 4.0f)) return -1;  // keeps every level's size in range
    int32_t sum = 0;
    // Each level is truncated on its own, not the total. From 4 x 4 at a quarter byte: 4 + 1, then
    // 0 for the 1 x 1 level, giving 5.
    for (; width > 1; width /= 2, height /= 2)
        sum += static_cast<int32_t>(static_cast<float>(width * height) * bytesPerTexel);
    return sum + static_cast<int32_t>(bytesPerTexel);
}

// An 8 x 8 texture takes 128 bytes, or 42 + 128 = 170 with its smaller levels. A mip-mapped 1 x 1
// gives -1, since it has no level below it.
int64_t Pvr_TwiddledSize(int32_t width, int32_t height, bool mipmapped) {
    if (!IsPowerOfTwo(width) || !IsPowerOfTwo(height) || width > PVR_MAX_SIZE || height > PVR_MAX_SIZE) return -1;
    int64_t before = 0;
    if (mipmapped) {
        before = MipLevelsBefore(width, height, 2.0f, 2);
        if (before < 0) return -1;
    }
    return before + int64_t{width} * height * 2;
}

int64_t Pvr_VQSize(int32_t width, int32_t height, bool mipmapped) {
    if (!IsPowerOfTwo(width) || !IsPowerOfTwo(height) || width > PVR_MAX_SIZE || height > PVR_MAX_SIZE || width < 2 ||
        height < 2)
        return -1;
    int64_t before = 0;
    if (mipmapped) {
        before = MipLevelsBefore(width, height, 0.25f, 0);
        if (before < 0) return -1;
    }
    // One index byte stands for each 2 x 2 block. A mip-mapped 8 x 8 texture needs 2048 + 5 + 16 =
    // 2069 bytes.
    return int64_t{PVR_VQ_CODEBOOK_BYTES} + before + int64_t{width / 2} * (height / 2);
}

// Size, data length and memory are checked in that order, and each failure returns null before any
// texel is read. The buffer therefore needs no clean-up on those paths.
uint16_t* Pvr_Untwiddle(int32_t width, int32_t height, std::span<const uint8_t> data, bool mipmapped) {
    constexpr const char* WHO = "Pvr_Untwiddle";
    if (!CheckSize(WHO, width, height, 1, mipmapped)) return nullptr;
    int64_t needed = Pvr_TwiddledSize(width, height, mipmapped);
    if (!CheckData(WHO, width, height, needed, data.size())) return nullptr;
    uint16_t* pOut = NewTexels(WHO, width, height);
    if (!pOut) return nullptr;

    // The full-size level comes last, so its start is the needed size less its own bytes: 170 -
    // 128 = 42 for a mip-mapped 8 x 8. Bytes beyond the needed size are ignored.
    const uint8_t* pTexels = data.data() + (needed - int64_t{width} * height * 2);
    // The shorter side sets the block size; the longer one is made of several such blocks in a
    // row.
    uint32_t m = static_cast<uint32_t>(width < height ? width : height);
    uint32_t k = static_cast<uint32_t>(Log2(static_cast<int32_t>(m)));
    for (uint32_t y = 0; y < static_cast<uint32_t>(height); ++y) {
        uint16_t* pRow = pOut + size_t{y} * width;
        for (uint32_t x = 0; x < static_cast<uint32_t>(width); ++x)
            pRow[x] = ReadTexel(pTexels + size_t{TwiddledIndex(x, y, m, k)} * 2);
    }
    return pOut;
}

uint16_t* Pvr_DecodeVQ(int32_t width, int32_t height, std::span<const uint8_t> data, bool mipmapped) {
    constexpr const char* WHO = "Pvr_DecodeVQ";
    if (!CheckSize(WHO, width, height, 2, mipmapped)) return nullptr;
    int64_t needed = Pvr_VQSize(width, height, mipmapped);
    if (!CheckData(WHO, width, height, needed, data.size())) return nullptr;
    uint16_t* pOut = NewTexels(WHO, width, height);
    if (!pOut) return nullptr;

    uint32_t blocksX = static_cast<uint32_t>(width / 2), blocksY = static_cast<uint32_t>(height / 2);
    const uint8_t* pCodebook = data.data();
    // The indices of the full-size level end the needed data, behind the codebook and any smaller
    // levels: 2069 - 16 = 2053 for a mip-mapped 8 x 8.
    const uint8_t* pIndices = data.data() + (needed - int64_t{blocksX} * blocksY);
    // The twiddled order runs over blocks here, not texels, so m and k come from the halved sides.
    uint32_t m = blocksX < blocksY ? blocksX : blocksY;
    uint32_t k = static_cast<uint32_t>(Log2(static_cast<int32_t>(m)));
    for (uint32_t i = 0; i < blocksY; ++i) {
        uint16_t* pTop = pOut + size_t{2 * i} * width;
        uint16_t* pBottom = pTop + width;
        for (uint32_t j = 0; j < blocksX; ++j) {
            // An entry is a 2 x 2 block: top-left, bottom-left, top-right, bottom-right.
            const uint8_t* pEntry = pCodebook + size_t{pIndices[TwiddledIndex(j, i, m, k)]} * 8;
            pTop[2 * j] = ReadTexel(pEntry);
            pBottom[2 * j] = ReadTexel(pEntry + 2);
            pTop[2 * j + 1] = ReadTexel(pEntry + 4);
            pBottom[2 * j + 1] = ReadTexel(pEntry + 6);
        }
    }
    return pOut;
}
