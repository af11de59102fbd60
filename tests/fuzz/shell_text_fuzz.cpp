// Feeds arbitrary bytes to the front end's readers of credits.txt and charbio.dat. Every credits line
// that comes out is terminated within its record, and a biography found lies inside the data.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "frontend/shell/shell_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the input, so that a read past its end is seen.
    std::vector<uint8_t> copy(data, data + size);
    const std::span<const uint8_t> file(copy.data(), copy.size());

    std::vector<SCreditLine> lines(CREDIT_LINES);
    const int32_t n = Shell_ParseCredits(file, lines.data());
    if (n < 0 || n > CREDIT_LINES) std::abort();
    for (int32_t i = 0; i < n; ++i)
        if (!std::memchr(lines[i].text, 0, sizeof lines[i].text)) std::abort();

    for (const char* pKey : {"vantor", "ellery", ""}) {
        const uint8_t* pBio = Shell_FindBio(file, pKey);
        if (pBio && (pBio < copy.data() || pBio >= copy.data() + copy.size())) std::abort();
    }
    return 0;
}
