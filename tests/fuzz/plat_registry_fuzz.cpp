// Feeds arbitrary bytes to the registry file parser.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/vantor_reg_fuzz_" + std::to_string(getpid()) + ".reg";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    CPlatRegistry reg;
    reg.Load(path.c_str());
    char out[16];
    reg.QueryString("\\Software\\Corbanic\\Vantor", "DisplayDevice", out, sizeof out);
    return 0;
}
