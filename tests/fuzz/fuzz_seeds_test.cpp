// The fuzz targets' starting corpus: every target has seeds and a max_len in its options file that
// holds them whole, and each seed of a file format is a file its reader accepts, so the fuzzer starts
// past the first checks.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "D3d/pctex.h"
#include "D3d/pctex_pvr.h"
#include "core/archive/pkr.h"
#include "core/memory/mem.h"
#include "core/modules/module.h"
#include "core/sound/dcsfx.h"
#include "core/sound/sound_names.h"
#include "D3d/dxsound.h"
#include "hero/player.h"
#include "platform/bink.h"
#include "platform/replay.h"
#include "render/font.h"
#include "render/image.h"
#include "render/palette.h"
#include "render/spool.h"
#include "tests/fixtures/fixtures.h"
#include "tests/fixtures/game_heap.h"
#include "tests/fuzz/fuzz_seeds.h"
#include "world/trig.h"

namespace {
namespace fs = std::filesystem;
using Bytes = std::span<const uint8_t>;

// The max_len line of a target's options file; 0 when there is none.
size_t MaxLen(const std::string& target) {
    std::ifstream in(fs::path(VANTOR_FUZZ_SOURCE_DIR) / (target + ".options"));
    for (std::string line; std::getline(in, line);) {
        const size_t eq = line.find('=');
        if (line.rfind("max_len", 0) == 0 && eq != std::string::npos)
            return std::strtoul(line.c_str() + eq + 1, nullptr, 10);
    }
    return 0;
}

bool Pvr(Bytes b) {
    SPvrHeader pvr;
    return PCTEX_ParsePvr("seed.pvr", b, &pvr);
}
bool PvrDecodes(Bytes b) {
    if (b.size() < 32) return false;
    const uint8_t layout = b[25];
    const int32_t width = b[28] | b[29] << 8, height = b[30] | b[31] << 8;
    const bool vq = layout == 3 || layout == 4, mips = layout == 2 || layout == 4;
    uint16_t* pOut =
        vq ? Pvr_DecodeVQ(width, height, b.subspan(32), mips) : Pvr_Untwiddle(width, height, b.subspan(32), mips);
    std::free(pOut);
    return pOut != nullptr;
}
bool ReplacementBmp(Bytes b) {
    SReplacementBmp bmp;
    return PCTEX_ParseReplacementBmp("seed.bmp", b, &bmp);
}
bool PaletteBmpOrFont(Bytes b) {
    int32_t rowWidth = 0, height = 0;
    uint16_t id = 0;
    if (uint8_t* p = Bmp_Read8Bit("seed.bmp", b, &rowWidth, &height, &id)) {
        Mem_Delete(p);
        return true;
    }
    if (uint8_t* p = Load4bitBMP_2("seed.bmp", b, &rowWidth, &height, &id)) {
        Mem_Delete(p);
        if (id != BMP_NO_PALETTE_ID) Palette_Free16(id);
        return true;
    }
    return Font_CheckFile("seed.fnt", b) > 0;
}
bool Sound(Bytes b) {
    if (b.empty()) return false;
    const Bytes file = b.subspan(1);
    if (b[0] == 0) {
        SDXWave wave;
        return DXSOUND_ParseWav(file, wave, nullptr);
    }
    if (b[0] == 1) {
        static SSoundBank bank;
        return DCSFX_ParseKat(file, bank) && bank.mCount > 0;
    }
    static SSfxEntry entries[SFX_ENTRIES];
    static uint16_t aliases[SFX_ENTRIES];
    DCSFX_ParseSfxIndex(file, "seed.sfx", entries, aliases, SFX_ENTRIES, SFXFLAG_LEVELBANK);
    for (const SSfxEntry& e : entries)
        if (e.mFlags) return true;
    return false;
}
bool Psx(Bytes b) {
    SPSXRegion layout;
    return Spool_CheckPSX("seed.psx", b, &layout);
}
bool Trigger(Bytes b) {
    const bool loaded = Trig_LoadTriggerImage("seed.trg", b) && NumTrigNodes > 1;
    // The parse makes objects, command points and module records on this test's heap: none may outlive it.
    Fix_DeleteAllItems();
    Trig_ClearCommandPoints();
    Trig_FreeTriggerFile();
    while (LoadedModules)
        Module_UnloadByHash(LoadedModules->mCrc);
    return loaded;
}
bool Archive(Bytes b) {
    CTempDir dir;
    if (!Fix_WriteFile("seed.pkr", ByteVec(b.begin(), b.end()))) return false;
    PKR_HANDLE h = nullptr;
    return PKR_Open(&h, "seed.pkr", true) && PKR_Close(h);
}
std::string_view Chars(Bytes b) { return {reinterpret_cast<const char*>(b.data()), b.size()}; }
bool Trace(Bytes b) {
    std::vector<SPlatTraceRow> rows;
    std::string error;
    return Plat_ParseTrace(Chars(b), "seed.trace", rows, error) && !rows.empty();
}
bool Hooks(Bytes b) {
    const bool read = Player_ParseHooks(Chars(b), "seed.txt") == 0 && Player_HookTable();
    Player_ForgetHooks();
    return read;
}
bool SoundNames(Bytes b) {
    const bool read = SoundNames_Parse(Chars(b), "seed.txt") == 0;
    SoundNames_UseBuiltIn();
    return read;
}
bool Movie(Bytes b) {
    const int fd = memfd_create("seed", MFD_CLOEXEC);
    if (fd < 0 || write(fd, b.data(), b.size()) != ssize_t(b.size())) return false;
    const EPlatBinkDecoder before = Plat_BinkDecoder();
    Plat_SetBinkDecoder(EPlatBinkDecoder::FFmpeg);
    bool opened = false;
    if (auto stream = Plat_BinkOpenView(fd, 0, b.size())) opened = stream->FrameCount() > 0 && stream->DoFrame();
    Plat_SetBinkDecoder(before);
    close(fd);
    return opened;
}

// The readers that say whether a file is whole and good. The other targets take any bytes (scripts,
// models behind a flags byte) or check what they read themselves (save, configuration, registry).
const std::map<std::string, std::function<bool(Bytes)>>& Readers() {
    static const std::map<std::string, std::function<bool(Bytes)>> readers = {
        {"bink_fuzz", Movie},
        {"pctex_file_fuzz", [](Bytes b) { return Pvr(b) || ReplacementBmp(b); }},
        {"pkr_fuzz", Archive},
        {"psx_fuzz", Psx},
        {"pvr_decode_fuzz", [](Bytes b) { return Pvr(b) && PvrDecodes(b); }},
        {"sound_fuzz", Sound},
        {"text_file_fuzz", PaletteBmpOrFont},
        {"trig_fuzz", Trigger},
        {"level_fuzz", Trigger},
        {"trace_fuzz", Trace},
        {"hooks_fuzz", Hooks},
        {"sound_names_fuzz", SoundNames},
    };
    return readers;
}
}  // namespace

TEST(FuzzSeeds, EveryTargetHasSeedsThatFitItsMaxLen) {
    std::set<std::string> seeded;
    for (const SFuzzSeed& seed : Fuzz_Seeds()) {
        SCOPED_TRACE(seed.mTarget + "/" + seed.mName);
        seeded.insert(seed.mTarget);
        EXPECT_LE(seed.mBytes.size(), MaxLen(seed.mTarget));
    }
    for (const fs::directory_entry& e : fs::directory_iterator(VANTOR_FUZZ_SOURCE_DIR)) {
        const std::string name = e.path().stem().string();
        if (e.path().extension() != ".cpp" || !name.ends_with("_fuzz")) continue;
        EXPECT_TRUE(seeded.count(name)) << name << " has no seeds";
        EXPECT_GT(MaxLen(name), 0u) << name << " has no max_len in " << name << ".options";
    }
}

TEST(FuzzSeeds, EachSeedIsAFileItsReaderAccepts) {
    CFixHeap heap(16 << 20);
    Palette_Init();
    for (const SFuzzSeed& seed : Fuzz_Seeds()) {
        const auto reader = Readers().find(seed.mTarget);
        if (reader == Readers().end()) continue;
        EXPECT_TRUE(reader->second(seed.mBytes)) << seed.mTarget << "/" << seed.mName;
    }
    PCTEX_ReleaseAll();
}
