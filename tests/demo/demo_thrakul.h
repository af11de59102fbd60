// The demo's level of the red xenoform: the boss's ring arena about the origin of the demo room.
#pragma once

#include "tests/fixtures/pkr_writer.h"

constexpr const char* DEMO_THRAKUL_LEVEL = "l8a5_t";

// Adds the boss's model "thrakul", the level's object file "thrakobj" (the goo pool and the goo ball),
// the effect textures "thrakfx" (the goo ball's trail, the sparks and the electrified strands) and the
// level's trigger file DEMO_THRAKUL_LEVEL to the archive.
void Demo_AddThrakulFiles(CPkrWriter& archive);
