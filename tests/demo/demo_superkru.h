// The demo's level of the armoured scientist's chase: the demo room with the "superkru" module, his model,
// and the object file of his claws, arms, goo and chase gauge, loaded at the start.
#pragma once

#include "tests/fixtures/pkr_writer.h"

constexpr const char* DEMO_SUPERKRU_LEVEL = "l8a6_t";
// The path's nodes in the level's file, in the order he first reaches them, and the nodes its events pulse.
constexpr int32_t DEMO_SUPERKRU_PATH[4] = {3, 4, 5, 6};
constexpr int32_t DEMO_SUPERKRU_PULSED = 15, DEMO_SUPERKRU_PUNISHED = 16;

// Adds the boss's model "superkru", the object file "kruarms" (claw model, ribbon texture "doc_arms2", the
// goo's and the gauge's textures by name) and the level's trigger file DEMO_SUPERKRU_LEVEL to the archive.
void Demo_AddSuperKruFiles(CPkrWriter& archive);
