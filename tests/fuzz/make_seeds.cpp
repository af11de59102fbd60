// Writes the starting corpus of every fuzz target from the fixture writers: <dir>/<target>/<seed>.
// The fuzzers then begin from well-formed files of each format.
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/archive/pkr.h"
#include "tests/fixtures/bmp_writer.h"
#include "tests/fixtures/cfg_writer.h"
#include "tests/fixtures/pkr_writer.h"
#include "tests/fixtures/pvr_writer.h"
#include "tests/fixtures/save_writer.h"
#include "tests/fixtures/sound_writer.h"

namespace {
namespace fs = std::filesystem;

ByteVec Text(const char* pText) { return ByteVec(pText, pText + std::char_traits<char>::length(pText)); }

bool Seed(const fs::path& dir, const char* pTarget, const char* pName, const ByteVec& bytes) {
    std::error_code ec;
    fs::create_directories(dir / pTarget, ec);
    if (Fix_WriteFile(dir / pTarget / pName, bytes)) return true;
    std::fprintf(stderr, "make_seeds: cannot write %s/%s\n", pTarget, pName);
    return false;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds <folder>\n");
        return 2;
    }
    const fs::path dir = argv[1];

    ByteVec plain(600);
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = uint8_t(i / 40);
    ByteVec rle8, rle16;
    for (size_t i = 0; i < plain.size(); i += 40) {
        rle8.insert(rle8.end(), {40, plain[i]});
        rle16.insert(rle16.end(), {40, 0, plain[i]});
    }
    const ByteVec archive = CPkrWriter()
                                .Dir("data\\")
                                .Stored("readme.txt", Text("Vantor"))
                                .Packed("r8", PKR_COMP_RLE8, rle8, plain)
                                .Packed("r16", PKR_COMP_RLE16, rle16, plain)
                                .Packed("z", PKR_COMP_ZLIB, Fix_ZlibStream(plain), plain)
                                .Packed("b", PKR_COMP_BZIP2, Fix_Bzip2Stream(plain), plain)
                                .Dir("data\\movie\\")
                                .Stored("logo.bik", Text("BIKi"))
                                .Build();
    SFixConfig config;
    config.device = "Display";
    ByteVec shortConfig = Fix_ConfigBytes({});
    shortConfig.resize(8);  // width and height only
    SFixSave shortSave;
    shortSave.fileSize = 1000;

    std::vector<uint16_t> picture(16 * 16);
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = uint16_t(i % 5 * 0x1111);
    const ByteVec twiddled =
        PvrFix_File(PVRFIX_ARGB1555, PVRFIX_TWIDDLED_MIPS, 16, 16, PvrFix_Twiddle(16, 16, picture, true));
    const ByteVec vq =
        PvrFix_File(PVRFIX_RGB565, PVRFIX_VQ, 16, 8,
                    PvrFix_EncodeVQ(16, 8, std::vector<uint16_t>(picture.begin(), picture.begin() + 128)));

    SBmpFix bitmap;
    bitmap.mWidth = 12;
    bitmap.mHeight = 5;
    for (int32_t i = 0; i < 60; ++i)
        bitmap.mPixels.push_back(0xFF000000u | uint32_t(i) * 0x010203u);
    SBmpFix topDown = bitmap;
    topDown.mTopDown = true;
    const ByteVec rows = PvrFix_File(PVRFIX_ARGB4444, PVRFIX_ROWS, 16, 16, ByteVec(16 * 16 * 2, 0x5A));

    bool ok =
        Seed(dir, "pctex_file_fuzz", "twiddled", twiddled) && Seed(dir, "pctex_file_fuzz", "vq", vq) &&
        Seed(dir, "pctex_file_fuzz", "rows", rows) && Seed(dir, "pctex_file_fuzz", "bottomup", BmpFix_File(bitmap)) &&
        Seed(dir, "pctex_file_fuzz", "topdown", BmpFix_File(topDown)) &&
        Seed(dir, "pvr_decode_fuzz", "twiddled", twiddled) && Seed(dir, "pvr_decode_fuzz", "vq", vq) &&
        Seed(dir, "pkr_fuzz", "archive", archive) && Seed(dir, "pkr_fuzz", "empty", CPkrWriter().Build()) &&
        Seed(dir, "save_fuzz", "save", Fix_SaveFileBytes({})) &&
        Seed(dir, "save_fuzz", "short", Fix_SaveFileBytes(shortSave)) &&
        Seed(dir, "cfg_fuzz", "config", Fix_ConfigBytes(config)) && Seed(dir, "cfg_fuzz", "short", shortConfig) &&
        Seed(dir, "plat_registry_fuzz", "registry",
             Text("[HKEY_LOCAL_MACHINE\\Software\\Corbanic\\Vantor]\nDisplayDevice=1\nDisplayDeviceName=Display\n"));

    // The sound readers: a selector byte (0 WAV, 1 .kat, 2 .sfx) before the file.
    auto soundSeed = [&](const char* pName, uint8_t reader, const ByteVec& file) {
        ByteVec bytes{reader};
        bytes.insert(bytes.end(), file.begin(), file.end());
        return Seed(dir, "sound_fuzz", pName, bytes);
    };
    SWavFix wav8;
    wav8.mBits = 8;
    wav8.mData = WavFix_Sine(8, 1, 33, 9000, 10);
    SWavFix wavList;
    wavList.mChannels = 2;
    wavList.mListChunk = true;
    wavList.mData = WavFix_Sine(16, 2, 20, 9000, 10);
    ok = ok && soundSeed("wav8", 0, WavFix_File(wav8)) && soundSeed("wavlist", 0, WavFix_File(wavList)) &&
         soundSeed("kat", 1, KatFix_File({{0, 10, 22050, 16}, {10, 20, 11025, 8}})) &&
         soundSeed("sfx", 2, SfxFix_File({{0, 1, 2, 60, 100, 0x1000, 300}, {SFXFIX_LOOP, 3, 4, 72, 50, 0xC00, 4}}));
    return ok ? 0 : 1;
}
