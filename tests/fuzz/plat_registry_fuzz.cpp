// Feeds arbitrary bytes to the registry file parser, as a file in a private folder.
#include <cstdint>
#include <string>

#include "platform/registry.h"
#include "tests/fuzz/fuzz_tempdir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = std::string(Fuzz_TempDir()) + "/vantor.reg";
    if (!Fuzz_WriteFile(path, data, size)) return 0;
    CPlatRegistry reg;
    reg.Load(path.c_str());
    char out[16];
    reg.QueryString("\\Software\\Corbanic\\Vantor", "DisplayDevice", out, sizeof out);
    return 0;
}
