// The hero's hook table, the points on his model that the game asks for by number (hands 0 and 1, the
// crawl point 2, fists 3 and 4, feet 5 and 6, the head 8): read from the game folder's vantor_hooks.txt.
//
// vantor_hooks.txt is plain text, one entry a line; '#' starts a comment, blank lines are ignored:
//   hook <number> <part> <x> <y> <z>   hook <number> (0-15) lies on model part <part> (0-29) at the
//                                      offset (x, y, z) from the part's origin, in model units (a sixteenth
//                                      of a world unit, -32768 to 32767)
// Numbers are decimal. The table runs to the highest hook named; a hook it skips below that lies at the
// origin of part 0. A line it cannot take is reported with its number and skipped. Without the file the
// hero's model keeps the hook table it has (none, for a model just loaded).
#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include "core/file/hostfs.h"
#include "core/util/reader.h"
#include "hero/player.h"
#include "platform/output.h"

namespace {
constexpr int32_t MAX_HOOKS = 16;
constexpr int32_t MAX_HOOK_PART = 29;
constexpr size_t HOOKS_FILE_MAX = 64 * 1024;
constexpr size_t HOOK_BYTES = 8;

// The header {0, count}, then 8 bytes a hook; the region points at it for as long as the game runs.
uint8_t HookTable[4 + MAX_HOOKS * HOOK_BYTES];
bool HookTableRead = false;

bool Number(std::string_view t, int32_t lo, int32_t hi, int32_t& out) {
    const char* pEnd = t.data() + t.size();
    auto [p, ec] = std::from_chars(t.data(), pEnd, out);
    return ec == std::errc() && p == pEnd && out >= lo && out <= hi;
}

std::vector<std::string_view> Tokens(std::string_view line) {
    std::vector<std::string_view> t;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
            ++i;
        if (i > start) t.push_back(line.substr(start, i - start));
    }
    return t;
}
}  // namespace

int32_t Player_ParseHooks(std::string_view text, const char* pFile) {
    uint8_t table[sizeof HookTable] = {};
    bool named[MAX_HOOKS] = {};
    int32_t count = 0, skipped = 0, number = 0;
    while (!text.empty()) {
        ++number;
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        const std::vector<std::string_view> t = Tokens(line);
        if (t.empty()) continue;
        const char* pWhy = nullptr;
        int32_t hook = 0, part = 0, x = 0, y = 0, z = 0;
        if (t[0] != "hook" || t.size() != 6)
            pWhy = "not \"hook <number> <part> <x> <y> <z>\"";
        else if (!Number(t[1], 0, MAX_HOOKS - 1, hook))
            pWhy = "hook not 0 to 15";
        else if (!Number(t[2], 0, MAX_HOOK_PART, part))
            pWhy = "part not 0 to 29";
        else if (!Number(t[3], -32768, 32767, x) || !Number(t[4], -32768, 32767, y) || !Number(t[5], -32768, 32767, z))
            pWhy = "offset not -32768 to 32767";
        else if (named[hook])
            pWhy = "hook named twice";
        if (pWhy) {
            ++skipped;
            Plat_OutputF(EOutput::Error, "vantor: %s line %d skipped: %s\n", pFile, int(number), pWhy);
            continue;
        }
        named[hook] = true;
        uint8_t* pHook = table + 4 + size_t(hook) * HOOK_BYTES;
        Put_U16(pHook, uint16_t(x));
        Put_U16(pHook + 2, uint16_t(y));
        Put_U16(pHook + 4, uint16_t(z));
        Put_U16(pHook + 6, uint16_t(part));
        if (hook >= count) count = hook + 1;
    }
    Put_U16(table + 2, uint16_t(count));
    std::copy(std::begin(table), std::end(table), std::begin(HookTable));
    HookTableRead = count > 0;
    return skipped;
}

bool Player_LoadHooks() {
    char path[HOSTFS_PATH_SIZE];
    if (!HostFs_FindName(".", PLAYER_HOOKS_FILE, path, sizeof path)) return false;
    const char* pReason = nullptr;
    std::string text;
    if (!HostFs_ReadText(path, HOOKS_FILE_MAX, "larger than 64 KiB", text, &pReason)) {
        Plat_OutputF(EOutput::Error, "vantor: %s not read (%s): the hero has no hook points\n", path, pReason);
        return false;
    }
    Player_ParseHooks(text, path);
    return HookTableRead;
}

const uint8_t* Player_HookTable() { return HookTableRead ? HookTable : nullptr; }

void Player_ForgetHooks() {
    HookTableRead = false;
    std::fill(std::begin(HookTable), std::end(HookTable), uint8_t(0));
}
