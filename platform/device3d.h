// Our stand-in for the Direct3D 7 device: scenes, render and texture-stage states, textures and
// triangle fans of pre-transformed vertices. (The display and its surfaces are in display.h.)
#pragma once

#include <cstdint>

// One pre-transformed vertex, 28 bytes, the layout the game hands to the device unchanged.
struct SPlatTLVertex {
    float x, y;        // screen pixels, y downward
    float z;           // depth, 0.0 near to 1.0 far
    float rhw;         // reciprocal homogeneous w
    uint32_t mColour;  // alpha 24-31, red 16-23, green 8-15, blue 0-7
    float u, v;
};
static_assert(sizeof(SPlatTLVertex) == 28);
