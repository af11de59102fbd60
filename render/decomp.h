// The animation codec: part transforms of a superitem's current frame, from stored transforms
// (chunk 42) or from per-channel compressed streams (chunk 44). Main thread only.
#pragma once

#include <cstdint>

#include "core/math/matrix.h"

class CSuper;
struct SPSXRegion;

constexpr uint32_t ANIMCHUNK_TRANSFORMS = 42;
constexpr uint32_t ANIMCHUNK_COMPRESSED = 44;

// One part's decoded values for one frame.
struct SEulerPivot {
    CSVector mRotation;
    CSVector mPivot;
};
static_assert(sizeof(SEulerPivot) == 12);

// One row of the animation table: where the animation's data starts and its frame word (the frame
// count in the low 16 bits; in chunk 42 a non-zero high half is the key interval minus one).
struct SAnimEntry {
    uint32_t mOffset;
    uint32_t mFrameWord;
};

// Reads row `anim` of the region's animation table; false (traced) when the table or the row does not
// fit the chunk or the animation number is not below the count.
bool Decomp_ReadAnimEntry(const SPSXRegion& region, uint32_t anim, SAnimEntry* pOut);

// The part transforms of the current frame (one a part), null when the animation data is bad.
const SShortMatrix* Decomp_GetAnimTransform(CSuper* pSuper);
// Decodes one channel for `frames` frames, writing each frame's value `stride` values after the
// previous one. Returns the position after the channel, or null when the stream would run past pEnd
// (every frame is then written as 0).
const uint8_t* Decomp_DecodeFrame(const uint8_t* pStream, const uint8_t* pEnd, int16_t* pOut, int32_t stride,
                                  uint32_t frames);
