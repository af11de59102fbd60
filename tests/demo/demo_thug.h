// The demo's gang level: a thug on a roof over a drop, a henchman beside it and officers on the floor
// below, in a room of its own.
#pragma once

#include <cstdint>

#include "tests/fixtures/pkr_writer.h"

constexpr const char* DEMO_THUG_LEVEL = "l3a3_t";
// The roof: a block of the room standing on the floor, its top DEMO_ROOF_HEIGHT units up.
constexpr int16_t DEMO_ROOF_X = 1300, DEMO_ROOF_Z = 0, DEMO_ROOF_HALF = 300, DEMO_ROOF_HEIGHT = 420;
// The level's nodes that its replay test names.
constexpr uint16_t DEMO_THUG_NODE = 2;      // on the roof, near its edge toward the hero
constexpr uint16_t DEMO_HENCHMAN_NODE = 3;  // on the floor by the roof
constexpr uint16_t DEMO_OFFICER_NODE = 4;   // the first of the two officers
constexpr int32_t DEMO_OFFICERS = 2;

// Adds the room "thugroof", the thug's and the henchman's models, the bomb's object file "thugbomb" and
// the level's trigger file DEMO_THUG_LEVEL to the archive.
void Demo_AddThugFiles(CPkrWriter& archive);
