// The bit lists' own details: the walk cursor that unlinking keeps on a live bit and the size of a
// texture animation's frame record.
#pragma once

#include <cstdint>

#include "effects/bit.h"

// The bit the reap or teardown walk visits next; an unlink of that bit moves it on. Null outside a walk.
extern CBit* BitWalkNext;

constexpr uint32_t BIT_FRAME_SIZE = 8;  // x, y offsets (s8), width, height (u8), the entry word (u32)

struct SPCPerspVertex;
// Where the quad draw selects textures and hands its quads: the back end's PCRender_SetTexture and
// PCRender_DrawTexQuad unless a test records them.
using BitSetTextureFn = void (*)(int32_t handle, int32_t transIndex);
using BitTexQuadFn = void (*)(const SPCPerspVertex& a, const SPCPerspVertex& b, const SPCPerspVertex& c,
                              const SPCPerspVertex& d);
extern BitSetTextureFn BitSetTexture;
extern BitTexQuadFn BitDrawTexQuad;

// Where the pixel and line draws hand their rectangles and lines: the back end's calls unless a test
// records them.
using BitRectFn = void (*)(float x, float y, float width, float height, float u, float v, float uSpan, float vSpan,
                           uint32_t colour, float layer, int32_t unused);
using BitLineFn = void (*)(float x0, float y0, float r0, uint32_t colour0, float x1, float y1, float r1,
                           uint32_t colour1, float width);
extern BitRectFn BitDrawRect;
extern BitLineFn BitDrawLine;

// A point by the bit projection: the geometry engine's screen position and view depth, and the
// reciprocal depth of the float path (-1.0e12 for a w too near 0).
struct SBitProjection {
    int32_t mX, mY, mZ;
    float mRhw;
};
SBitProjection Bit_Project(const CVector& point);
// The reciprocal depth of the float path alone.
float Bit_FloatRhw(const CVector& point, float* pX = nullptr, float* pY = nullptr);
// The frame's primitive buffer: true, and the room taken, when bytes more fit before PolyBufferEnd (or
// there is no buffer); GiveBack returns room taken.
bool Bit_TakePrimRoom(size_t bytes);
void Bit_GiveBackPrimRoom(size_t bytes);
// The colour word 0x00BBGGRR as the back end's 0xAARRGGBB.
inline uint32_t Bit_ToArgb(uint32_t colour, uint32_t alpha) {
    return alpha << 24 | (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
}
// The 8.8 frame position of a sprite on by its frame step, round to frame 0 past the last (the fraction
// kept); mpCurrentFrame follows. Nothing for a bit without an animation.
void Bit_StepAnim(CTexturedBit& bit);
