// The starting corpus of the fuzz targets, one list of named files per target.
#pragma once

#include <string>
#include <vector>

#include "tests/fixtures/fixtures.h"

struct SFuzzSeed {
    std::string mTarget;  // the fuzz target's name, e.g. "trig_fuzz"
    std::string mName;
    ByteVec mBytes;
};

std::vector<SFuzzSeed> Fuzz_Seeds();
