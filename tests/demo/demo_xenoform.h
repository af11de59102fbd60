// The demo's Xenoform level: two creatures beside their generator in the demo room.
#pragma once

#include "tests/fixtures/pkr_writer.h"

constexpr const char* DEMO_XENOFORM_LEVEL = "l5a3_t";

// Adds the module's models "xenbi_02", "xen_gen", "xen_base", "xenblob" and "fire" and the level's
// trigger file DEMO_XENOFORM_LEVEL to the archive.
void Demo_AddXenoformFiles(CPkrWriter& archive);
