// Feeds arbitrary text to the reader of the hero's hook file. The table read must hold at most 16 hooks,
// each on a part of the model, and must come back byte for byte when written out as a hook file and read
// again.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "hero/player.h"
#include "platform/output.h"

namespace {
constexpr int32_t MAX_HOOKS = 16;
constexpr int32_t MAX_PART = 29;
constexpr size_t TABLE_BYTES = 4 + MAX_HOOKS * 8;

int32_t S16(const uint8_t* p) { return int16_t(p[0] | p[1] << 8); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Plat_SetOutputSink([](EOutput, const char*) {}), true);  // lines skipped are reported
    (void)quiet;
    Player_ForgetHooks();
    const int32_t skipped = Player_ParseHooks(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.txt");
    if (skipped < 0) std::abort();
    const uint8_t* pTable = Player_HookTable();
    if (!pTable) return 0;
    uint8_t table[TABLE_BYTES];
    std::memcpy(table, pTable, sizeof table);
    const int32_t count = table[2] | table[3] << 8;
    if (table[0] || table[1] || count < 1 || count > MAX_HOOKS) std::abort();
    std::string text;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* p = table + 4 + i * 8;
        if (S16(p + 6) < 0 || S16(p + 6) > MAX_PART) std::abort();
        text += "hook " + std::to_string(i) + " " + std::to_string(S16(p + 6)) + " " + std::to_string(S16(p)) + " " +
                std::to_string(S16(p + 2)) + " " + std::to_string(S16(p + 4)) + "\n";
    }
    for (size_t i = 4 + size_t(count) * 8; i < sizeof table; ++i)
        if (table[i]) std::abort();
    if (Player_ParseHooks(text, "again.txt") != 0 || !Player_HookTable() ||
        std::memcmp(Player_HookTable(), table, sizeof table) != 0)
        std::abort();
    Player_ForgetHooks();
    return 0;
}
