// The demo's training levels: one trigger file for each training level id, 0x901 to 0x1701.
#pragma once

#include "tests/fixtures/pkr_writer.h"

// Adds "l9a1_t".."lha1_t" (and target practice's "lfa10_t".."lfa18_t") to the archive.
void Demo_AddTrainingFiles(CPkrWriter& archive);
