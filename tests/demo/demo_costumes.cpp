// The demo data's costume files, so that each costume the extras menu offers is worn in either renderer.
#include "tests/demo/demo_costumes.h"

#include "tests/fixtures/costume_writer.h"
#include "tests/fixtures/pkr_writer.h"

void Demo_AddCostumeFiles(CPkrWriter& archive) {
    for (const auto& [name, bytes] : CostumeFix_Files())
        archive.Stored(name, bytes);
}
