// The demo's reptile-men level: a pack of three in the demo room, with a climb point on a wall.
#pragma once

#include "tests/fixtures/pkr_writer.h"

constexpr const char* DEMO_REPTILE_LEVEL = "l5a4_t";

// Adds the reptile man's model, the glob's object file and the level's trigger file DEMO_REPTILE_LEVEL to
// the archive.
void Demo_AddReptileFiles(CPkrWriter& archive);
