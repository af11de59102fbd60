// The demo's escort level: the civilian Grimsby walks from his place to a crate and crouches behind it,
// with his escort bar shown beside the tailed boss's bar.
#pragma once

#include <cstdint>

#include "tests/fixtures/pkr_writer.h"

constexpr const char* DEMO_HOSTAGE_LEVEL = "l3a4_t";
// The level's nodes that its replay test names.
constexpr uint16_t DEMO_GRIMSBY_NODE = 3;
constexpr uint16_t DEMO_HIDING_NODE = 4;  // where he crouches, in front of the crate
constexpr uint16_t DEMO_HIDING_CRATE = 2;
constexpr int32_t DEMO_HIDING_X = 700, DEMO_HIDING_Z = -300;
constexpr uint16_t DEMO_ESCORT_BOSS_NODE = 5;
// The tailed boss waits out beyond the room's far wall (x = 2000), ahead of the hero.
constexpr int32_t DEMO_ESCORT_BOSS_X = 3200, DEMO_ESCORT_BOSS_Z = 0;

// Adds his model "grimsby" (its texture list also naming his escort-bar portrait "orvil") and the level's
// trigger file DEMO_HOSTAGE_LEVEL to the archive; the boss's files come with its own level's.
void Demo_AddHostageFiles(CPkrWriter& archive);
