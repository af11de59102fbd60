// The demo's boss level: the horned brute in the demo room.
#pragma once

#include "tests/fixtures/pkr_writer.h"

constexpr const char* DEMO_BRONT_LEVEL = "l1a4_t";

// Adds the boss's model "bront", the effect textures its shadow, stars and breath draw with ("brontfx")
// and the level's trigger file DEMO_BRONT_LEVEL to the archive.
void Demo_AddBossFiles(CPkrWriter& archive);
