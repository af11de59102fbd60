// The demo's level of the black xenoform: the boss's fight level in the demo room.
#pragma once

#include "tests/fixtures/pkr_writer.h"

constexpr const char* DEMO_VRASK_LEVEL = "l5a2_t";

// Adds the boss's model "vrask", its effect textures "vraskfx" (the goo on the held hero, the goo strands
// and the sparks) and the level's trigger file DEMO_VRASK_LEVEL to the archive.
void Demo_AddVraskFiles(CPkrWriter& archive);
