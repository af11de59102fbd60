// The demo's level of the illusionist: the giant in the demo room, his soft spots and the bowl on his
// head.
#pragma once

#include "tests/fixtures/pkr_writer.h"

constexpr const char* DEMO_PHANTAZE_LEVEL = "l7a5_t";

// Adds the boss's model "phantaze", his spots' models "softspot" and "softeyes" and the level's trigger
// file DEMO_PHANTAZE_LEVEL to the archive.
void Demo_AddPhantazeFiles(CPkrWriter& archive);
