// The demo's escort level: the civilian Grimsby walks from his place to a crate and crouches behind it.
#pragma once

#include <cstdint>

#include "tests/fixtures/pkr_writer.h"

constexpr const char* DEMO_HOSTAGE_LEVEL = "l3a4_t";
// The level's nodes that its replay test names.
constexpr uint16_t DEMO_GRIMSBY_NODE = 3;
constexpr uint16_t DEMO_HIDING_NODE = 4;  // where he crouches, in front of the crate
constexpr uint16_t DEMO_HIDING_CRATE = 2;
constexpr int32_t DEMO_HIDING_X = 700, DEMO_HIDING_Z = -300;

// Adds his model "grimsby" and the level's trigger file DEMO_HOSTAGE_LEVEL to the archive.
void Demo_AddHostageFiles(CPkrWriter& archive);
