// Feeds arbitrary bytes to the configuration reader as Vantor.cfg, in a private folder. Whatever the
// file holds, the mode, the brightness and the bindings that come out must be ones the game can use.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/config/cfg.h"
#include "core/config/pcinput_bindings.h"
#include "platform/registry.h"
#include "platform/startup.h"
#include "tests/fuzz/fuzz_tempdir.h"

namespace {
bool Start() {
    if (!Plat_Startup(EPlatBackend::Null)) return false;
    // A registry naming a device, so files that name the same one and files that name another (which
    // are then rewritten) are both reached.
    Plat_Registry().Set(CFG_REGISTRY_KEY, "DisplayDevice", "0");
    Plat_Registry().Set(CFG_REGISTRY_KEY, "DisplayDeviceName", "Primary Display");
    Cfg_SetFolder(Fuzz_TempDir());
    return true;
}

bool Usable() {
    bool mode = ConfigWidth >= 320 && ConfigWidth <= 16384 && ConfigHeight >= 200 && ConfigHeight <= 16384 &&
                (ConfigDepth == 16 || ConfigDepth == 24 || ConfigDepth == 32);
    if (!mode || BrightnessLevel < 0 || BrightnessLevel > 9 || SoftRenderMode != 0) return false;
    for (int i = 0; i < CFG_BINDINGS; ++i) {
        uint32_t key = 0, button = 0;
        PCINPUT_GetKeyBinding(1u << i, &key);
        PCINPUT_GetJoyBinding(1u << i, &button);
        if ((key > 0xFF && key != BINDING_NONE) || (button > 31 && button != BINDING_NONE)) return false;
    }
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = Start();
    if (!started) return 0;
    static const std::string path = std::string(Fuzz_TempDir()) + "/" + CFG_FILE_NAME;
    if (!Fuzz_WriteFile(path, data, size)) return 0;
    Cfg_Read();
    if (!Usable()) std::abort();
    return 0;
}
