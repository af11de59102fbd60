// The demo's tailed-boss level: the tailed boss in the demo room.
#pragma once

#include "tests/fixtures/pkr_writer.h"

constexpr const char* DEMO_VESPATOR_LEVEL = "l2a2_t";

// Adds the boss's model "vespator" (parts 0-23, its tail parts curled round its side), the list naming its
// texture "new_vspt_tail", the tail impact's flat model "vsimpact" and the level's trigger file
// DEMO_VESPATOR_LEVEL to the archive.
void Demo_AddVespatorFiles(CPkrWriter& archive);
