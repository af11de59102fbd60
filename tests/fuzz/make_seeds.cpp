// Writes the starting corpus of every fuzz target: <dir>/<target>/<seed>.
#include <cstdio>
#include <filesystem>

#include "tests/fuzz/fuzz_seeds.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds <folder>\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path dir = argv[1];
    for (const SFuzzSeed& seed : Fuzz_Seeds()) {
        std::error_code ec;
        fs::create_directories(dir / seed.mTarget, ec);
        if (!Fix_WriteFile(dir / seed.mTarget / seed.mName, seed.mBytes)) {
            std::fprintf(stderr, "make_seeds: cannot write %s/%s\n", seed.mTarget.c_str(), seed.mName.c_str());
            return 1;
        }
    }
    return 0;
}
