// The demo's level of the tentacled scientist: the demo room with the "dockru" module and model, his arms'
// claw model and ribbon texture, and the arena's four switches.
#pragma once

#include "tests/fixtures/pkr_writer.h"

constexpr const char* DEMO_DOCKRU_LEVEL = "l8a4_t";

// Adds the boss's model "dockru", the object file "docarms" with the claw model and the ribbon texture
// "doc_arms1", and the level's trigger file DEMO_DOCKRU_LEVEL to the archive.
void Demo_AddDocKruFiles(CPkrWriter& archive);
