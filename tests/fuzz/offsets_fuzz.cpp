// Feeds arbitrary bytes to the reader of the model offset files, as offsets\<name>.off served through the
// file API while a model file loads. The table must hold exactly the entries the text spells, never more
// than the count it starts with, each number read as the file's decimal tokens give it; the free leaves
// no table.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "D3d/dxinit.h"
#include "platform/output.h"
#include "render/spool.h"
#include "tests/fuzz/fuzz_archive.h"

namespace {
constexpr int32_t REGION = 4;

// The tokens' values as the format defines them: runs of bytes above 0x20 and below 0x80, each a
// base-10 number with an optional sign that ends at its first other character, saturating at 32 bits.
std::vector<int32_t> Tokens(const uint8_t* p, size_t size) {
    std::vector<int32_t> out;
    size_t i = 0;
    while (i < size) {
        if (int8_t(p[i]) <= 0x20) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < size && int8_t(p[end]) > 0x20)
            ++end;
        size_t j = i;
        const bool negative = p[j] == '-';
        if (p[j] == '-' || p[j] == '+') ++j;
        int64_t value = 0;
        for (; j < end && p[j] >= '0' && p[j] <= '9'; ++j)
            value = std::min<int64_t>(value * 10 + (p[j] - '0'), int64_t(1) << 32);
        value = negative ? -value : value;
        out.push_back(int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)));
        i = end;
    }
    return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Plat_SetOutputSink([](EOutput, const char*) {}), true);  // non-digits are traced
    (void)quiet;
    if (!Fuzz_ServeFiles({{"offsets\\fuzzmod.off", ByteVec(data, data + size)}})) std::abort();
    std::strcpy(PSXRegions[REGION].mName, "fuzzmod");
    SpoolLoadingRegion = REGION;
    DXINIT_LoadOffsets();
    SpoolLoadingRegion = -1;
    PSXRegions[REGION].mName[0] = 0;

    const std::vector<int32_t> tokens = Tokens(data, size);
    const int32_t count = tokens.empty() ? 0 : tokens[0];
    const size_t expected = count <= 0 ? 0 : std::min(size_t(count), (tokens.size() - 1) / 3);
    if (ModelOffsetCount != int32_t(expected) || (expected > 0 && !ModelOffsets)) std::abort();
    for (size_t e = 0; e < expected; ++e) {
        const SModelOffset& o = ModelOffsets[e];
        if (o.mModel != uint32_t(tokens[1 + 3 * e]) || o.mOffset1 != int16_t(tokens[2 + 3 * e]) ||
            o.mOffset2 != int16_t(tokens[3 + 3 * e]))
            std::abort();
    }
    DXINIT_FreeOffsets();
    if (ModelOffsets || ModelOffsetCount) std::abort();
    return 0;
}
