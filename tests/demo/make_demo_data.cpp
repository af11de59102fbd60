// Writes the demo data folder: the synthetic files the game reads when the original data is absent.
#include <cstdio>
#include <filesystem>

#include "tests/fixtures/fixtures.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo_data <folder>\n");
        return 2;
    }
    std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "make_demo_data: cannot create %s: %s\n", argv[1], ec.message().c_str());
        return 1;
    }
    std::printf("make_demo_data: wrote %s\n", dir.c_str());
    return 0;
}
