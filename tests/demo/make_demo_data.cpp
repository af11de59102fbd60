// Writes the demo data folder: the synthetic files the game reads when the original data is absent.
// data.pkr holds a text member and the global sound bank "vantor.kat" with a few short generated
// sounds; Vantor.cfg holds the settings of a first start with the input layer's default bindings.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/fixtures/cfg_writer.h"
#include "tests/fixtures/fixtures.h"
#include "tests/fixtures/pkr_writer.h"
#include "tests/fixtures/sound_writer.h"

namespace {
ByteVec Text(const std::string& s) { return ByteVec(s.begin(), s.end()); }

// The global bank's first samples: four footsteps and a crawl, each a tenth of a second of a tone. The
// bank's files go to the folder in use ("data\\"), the samples to "data\\AUDIO\\".
void AddGlobalBank(CPkrWriter& archive) {
    const char* const names[] = {"vtstep1", "vtstep2", "vtstep3", "vtstep4", "crawl1"};
    std::vector<SKatFix> assets;
    std::vector<SSfxFix> effects;
    std::vector<ByteVec> samples;
    for (uint8_t i = 0; i < 5; ++i) {
        SWavFix wav;
        wav.mData = WavFix_Sine(16, 1, 2205, 6000, 60.0 + 10.0 * i);
        samples.push_back(WavFix_File(wav));
        assets.push_back({0, uint32_t(wav.mData.size()), wav.mRate, wav.mBits});
        effects.push_back({i == 4 ? SFXFIX_LOOP : uint8_t(0), i, 0, 60, 2000, 0x1000, uint16_t(i + 1)});
    }
    archive.Stored("vantor.kat", KatFix_File(assets)).Stored("vantor.sfx", SfxFix_File(effects));
    archive.Dir("data\\AUDIO\\");
    for (size_t i = 0; i < samples.size(); ++i)
        archive.Stored(std::string(names[i]) + ".wav", samples[i]);
}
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
    AddGlobalBank(archive);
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
