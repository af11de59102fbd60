// Writes a Vantor.cfg of the first start's settings with the display mode given, for whole-game tests:
//   write_config <file> <width> <height> <depth>
#include <cstdio>
#include <cstdlib>

#include "tests/fixtures/cfg_writer.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: write_config <file> <width> <height> <depth>\n");
        return 2;
    }
    SFixConfig config;
    config.width = uint32_t(std::strtoul(argv[2], nullptr, 10));
    config.height = uint32_t(std::strtoul(argv[3], nullptr, 10));
    config.depth = uint32_t(std::strtoul(argv[4], nullptr, 10));
    if (!Fix_WriteFile(argv[1], Fix_ConfigBytes(config))) {
        std::fprintf(stderr, "write_config: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
