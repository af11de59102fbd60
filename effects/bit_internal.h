// The bit lists' own details: the walk cursor that unlinking keeps on a live bit, the texture groups'
// names and the frame records of texture animations.
#pragma once

#include <cstdint>

#include "effects/bit.h"

// The bit the reap or teardown walk visits next; an unlink of that bit moves it on. Null outside a walk.
extern CBit* BitWalkNext;

// The names the texture groups are bound by, in group order, each as stored with its trailing blanks.
extern const char* const BitTextureGroupNames[BIT_TEXTURE_GROUPS];

constexpr uint32_t BIT_FRAME_SIZE = 8;  // x, y offsets (s8), width, height (u8), the entry word (u32)

// The entry of a frame of a texture animation, null when it has none.
STextureEntry* Bit_FrameTexture(const uint8_t* pFrame);
// The frame count of an animation: the u32 before its first frame.
uint32_t Bit_AnimFrameCount(const uint8_t* pFirstFrame);

struct SPCPerspVertex;
// Where the quad draw selects textures and hands its quads: the back end's PCRender_SetTexture and
// PCRender_DrawTexQuad unless a test records them.
using BitSetTextureFn = void (*)(int32_t handle, int32_t transIndex);
using BitTexQuadFn = void (*)(const SPCPerspVertex& a, const SPCPerspVertex& b, const SPCPerspVertex& c,
                              const SPCPerspVertex& d);
extern BitSetTextureFn BitSetTexture;
extern BitTexQuadFn BitDrawTexQuad;
