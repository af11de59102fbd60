// The software rasteriser: front-to-back span buffering of the frame's polygons into the locked 5-6-5
// back buffer, for machines without 3D hardware.
#pragma once

#include <cstdint>

#include "D3d/dxpoly.h"

// State word bits of a polygon in software mode (built by the draw back end).
enum : uint32_t {
    SOFTSTATE_GOURAUD = 0x01,  // colours interpolated
    SOFTSTATE_TEXTURED = 0x02,
    SOFTSTATE_PERSPECTIVE = 0x04,  // u and v arrive multiplied by rhw
    SOFTSTATE_BLENDED = 0x08,
    SOFTSTATE_BLENDMASK = 0x30,    // 0 alpha, 1 additive, 2 subtractive, 3 additive
    SOFTSTATE_TRANSPARENT = 0x40,  // the texture has transparent texels
};

void SoftRend_BeginFrame(uint16_t* pPixels, int32_t width, int32_t height, int32_t pitch, uint16_t clear565);
void SoftRend_DrawTexturedPoly(const SDXVertex* pVertices, uint32_t count, int32_t unused, uint32_t state,
                               int32_t texture);
void SoftRend_DrawUntexturedPoly(const SDXVertex* pVertices, uint32_t count, int32_t unused, uint32_t state);
bool SoftRend_ScreenCovered();
void SoftRend_EndFrame();
void SoftRend_ResetFrame();
void SoftRend_Release();
bool SoftRend_HasMMX();
