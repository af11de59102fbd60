// PowerVR texel layouts turned into plain rows: twiddled (Morton order) and vector-quantised data,
// each optionally behind a chain of smaller mip levels. Only 16-bit texels occur in these layouts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// The twiddle table spreads 10-bit coordinates, so the square blocks are at most 1024 texels wide.
constexpr int32_t PVR_TWIDDLE_ENTRIES = 1024;
constexpr int32_t PVR_MAX_SIZE = 1024;
constexpr size_t PVR_VQ_CODEBOOK_BYTES = 2048;  // 256 entries of four 16-bit texels

// Bytes of the mip levels from width x height down to 1 x 1, each level's size truncated to whole bytes;
// bytesPerTexel may be a fraction (VQ levels take a quarter byte a texel). The halving must reach 1 x 1:
// other sizes (non-square, not powers of two, not positive) give -1, as does a rate outside 0 to 4.
int32_t Pvr_MipOffset(int32_t width, int32_t height, float bytesPerTexel);

// The bytes a layout needs for a width x height texture, the smaller mip levels included, or -1 for a
// size the layout cannot hold. Readers check their data with it before decoding.
int64_t Pvr_TwiddledSize(int32_t width, int32_t height, bool mipmapped);
int64_t Pvr_VQSize(int32_t width, int32_t height, bool mipmapped);

// A new buffer of width x height 16-bit texels in rows at the full-size level (C library allocator: the
// caller frees it with free()), or null with a trace when the size is refused or the data is too short.
uint16_t* Pvr_Untwiddle(int32_t width, int32_t height, std::span<const uint8_t> data, bool mipmapped);
uint16_t* Pvr_DecodeVQ(int32_t width, int32_t height, std::span<const uint8_t> data, bool mipmapped);
