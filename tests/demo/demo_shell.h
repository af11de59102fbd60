// The front end's files of the demo data.
#pragma once

#include "tests/fixtures/pkr_writer.h"

// Into the archive's current folder, the data folder.
void Demo_AddShellFiles(CPkrWriter& archive);
