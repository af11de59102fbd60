// Writes the demo data folder: the synthetic files the game reads when the original data is absent.
// data.pkr holds a text member and small model files (the start-up's resident files, an environment
// room and an animated model); Vantor.cfg holds the settings of a first start with the input layer's
// default bindings.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/fixtures/cfg_writer.h"
#include "tests/fixtures/demo_psx.h"
#include "tests/fixtures/fixtures.h"
#include "tests/fixtures/pkr_writer.h"

namespace {
ByteVec Text(const std::string& s) { return ByteVec(s.begin(), s.end()); }
}  // namespace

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

    CPkrWriter archive;
    archive.Dir("data\\").Stored("readme.txt", Text("Vantor demo data: synthetic files for a run without "
                                                    "the original game data.\r\n"));
    for (const auto& [name, bytes] : Demo_ModelFiles())
        archive.Stored(name, bytes);
    const std::filesystem::path pkr = dir / "data.pkr", cfg = dir / "Vantor.cfg";
    if (!archive.Write(pkr.string())) {
        std::fprintf(stderr, "make_demo_data: cannot write %s\n", pkr.c_str());
        return 1;
    }
    if (!Fix_WriteFile(cfg, Fix_ConfigBytes(SFixConfig{}))) {
        std::fprintf(stderr, "make_demo_data: cannot write %s\n", cfg.c_str());
        return 1;
    }
    std::printf("make_demo_data: wrote %s\n", dir.c_str());
    return 0;
}
