// Feeds save files to the save-file loader as VANTORGM.DAT; a refused file must leave the image in
// memory as it was. A short input patches a valid file so the paths past the first checks are reached
// even from an empty corpus; a longer one is the whole file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "core/save/card.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "tests/fixtures/save_writer.h"

namespace {
constexpr size_t PATCH_INPUT_LIMIT = 8;  // shorter inputs are patches
constexpr size_t PATCH_SIZE = 3;         // u16 offset (little-endian, taken modulo the file), byte

bool Start() {
    if (!Plat_Startup(EPlatBackend::Null)) return false;
    Plat_SetTimer(std::make_unique<CManualTimer>());  // the access pauses pass on the manual clock
    auto dir = std::filesystem::temp_directory_path() / ("vantor_save_fuzz_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    Card_Init();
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

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = Start();
    if (!started) return 0;
    ByteVec patched;
    if (size < PATCH_INPUT_LIMIT) {
        patched = PatchedValidFile(data, size);
        data = patched.data();
        size = patched.size();
    }
    std::FILE* f = std::fopen("save/VANTORGM.DAT", "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    static SCardImage before;
    std::memcpy(&before, &CardImage, sizeof before);
    if (Card_Load() != 0 && std::memcmp(&before, &CardImage, sizeof before) != 0) std::abort();
    return 0;
}
