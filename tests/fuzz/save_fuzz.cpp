// Feeds save files to the save-file loader as VANTORGM.DAT, in a private save folder; a refused file
// must leave the image in memory as it was, and a loaded slot reads within the game's ranges. A short
// input patches a valid file so the paths past the first checks are reached even from an empty corpus;
// a longer one is the whole file.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/save/backup.h"
#include "core/save/card.h"
#include "core/save/pcbackup.h"
#include "core/save/saveslots.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "tests/fixtures/save_writer.h"
#include "tests/fuzz/fuzz_tempdir.h"

namespace {
constexpr size_t PATCH_INPUT_LIMIT = 8;  // shorter inputs are patches
constexpr size_t PATCH_SIZE = 3;         // u16 offset (little-endian, taken modulo the file), byte

bool Start() {
    if (!Plat_Startup(EPlatBackend::Null)) return false;
    Plat_SetTimer(std::make_unique<CManualTimer>());  // the access pauses pass on the manual clock
    // The save folder is set here rather than found under the current folder, which stays as it is.
    std::snprintf(SaveFolder, sizeof SaveFolder, "%s/%s/", Fuzz_TempDir(), PCBACKUP_FOLDER_NAME);
    if (mkdir(SaveFolder, 0777) != 0) return false;
    Backup_OnInit();  // the drives report ready, as at the backup layer's start
    return true;
}

// A valid 3072-byte save with at most two bytes changed.
ByteVec PatchedValidFile(const uint8_t* data, size_t size) {
    static const ByteVec valid = Fix_SaveFileBytes({});
    ByteVec file = valid;
    for (size_t i = 0; i + PATCH_SIZE <= size; i += PATCH_SIZE) {
        size_t offset = size_t(data[i] | data[i + 1] << 8) % file.size();
        file[offset] = data[i + 2];
    }
    return file;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = Start();
    if (!started) return 0;
    ByteVec patched;
    if (size < PATCH_INPUT_LIMIT) {
        patched = PatchedValidFile(data, size);
        data = patched.data();
        size = patched.size();
    }
    static const std::string path = std::string(SaveFolder) + CARD_FILE_NAME;
    if (!Fuzz_WriteFile(path, data, size)) return 0;
    static SCardImage before;
    std::memcpy(&before, &CardImage, sizeof before);
    if (Card_Load() != 0) {
        if (std::memcmp(&before, &CardImage, sizeof before) != 0) std::abort();
        return 0;
    }
    // Whatever a loaded slot held, what the game takes from it is within the game's ranges.
    for (int32_t slot = 0; slot < SAVE_SLOTS; ++slot) {
        SSaveGame s{};
        if (!Save_ReadSlot(slot, &s)) continue;
        if (s.LevelName[sizeof s.LevelName - 1] || s.RestartName[sizeof s.RestartName - 1] ||
            s.PlayerName[sizeof s.PlayerName - 1] || s.CurrentCostume >= SAVE_COSTUMES || s.Difficulty < 0 ||
            s.Difficulty > 3 || s.WebFluid < 0 || s.WebFluid > SAVE_MAX_WEB_FLUID || s.WebCartridges < 0 ||
            s.WebCartridges > SAVE_MAX_CARTRIDGES || s.ArmourPoints < 0 || s.ArmourPoints > SAVE_MAX_ARMOUR)
            std::abort();
    }
    return 0;
}
