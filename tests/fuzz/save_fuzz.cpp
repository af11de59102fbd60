// Feeds arbitrary bytes to the save-file loader as VANTORGM.DAT; a refused file must leave the image
// in memory as it was.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "core/card.h"
#include "platform/platform.h"

namespace {
bool Start() {
    if (!Plat_Startup(EPlatBackend::Null)) return false;
    Plat_SetTimer(std::make_unique<CManualTimer>());  // the access pauses pass on the manual clock
    auto dir = std::filesystem::temp_directory_path() / ("vantor_save_fuzz_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    Card_Init();
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = Start();
    if (!started) return 0;
    std::FILE* f = std::fopen("save/VANTORGM.DAT", "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    static SCardImage before;
    std::memcpy(&before, &CardImage, sizeof before);
    if (Card_Load() != 0 && std::memcmp(&before, &CardImage, sizeof before) != 0) std::abort();
    return 0;
}
