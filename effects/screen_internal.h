// What the screen effects share: room in the frame's primitive buffer and console-screen corners
// scaled to the display.
#pragma once

#include <cstddef>
#include <cstdint>

#include "render/pcrender.h"

// What a console primitive took in the primitive buffer, by which the screen effects count their room.
constexpr size_t SCREEN_FLAT_TRIANGLE_BYTES = 20;
constexpr size_t SCREEN_FLAT_QUAD_BYTES = 24;

// True, and the room taken, when bytes more fit before PolyBufferEnd; false without a buffer.
bool Screen_TakePrimRoom(size_t bytes);
// True when bytes more fit, taking nothing.
bool Screen_HasPrimRoom(size_t bytes);

// A corner at (x, y) on the console screen, in display pixels.
SPCScreenVertex Screen_Corner(int32_t x, int32_t y, uint32_t colour);
