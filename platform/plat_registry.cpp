// The read-only registry: keys and string values read from a small text file.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "platform/output.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace {
// A file of exactly 1,048,576 bytes is still read. Paths, names and values over their limits are
// dropped whole, never cut short.
constexpr size_t REG_MAX_FILE = 1 << 20;
constexpr size_t REG_MAX_PATH = 255;
constexpr size_t REG_MAX_NAME = 255;
constexpr size_t REG_MAX_VALUE = 4096;
constexpr size_t REG_MAX_KEYS = 256;
constexpr size_t REG_MAX_VALUES = 256;  // per key

// Returns a view into the caller's text, so that text must outlive it. A carriage return is
// stripped only at the end, which lets files with CRLF line ends read like those with plain
// newlines.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// "\Software\X" and "Software\X" name the same key.
std::string_view KeyPath(std::string_view s) {
    if (!s.empty() && s.front() == '\\') s.remove_prefix(1);
    return s;
}
}  // namespace

void CPlatRegistry::Clear() { mKeys.clear(); }

const CPlatRegistry::SKey* CPlatRegistry::FindKey(const char* pKey) const {
    if (!pKey) return nullptr;
    std::string_view path = KeyPath(pKey);
    for (const SKey& k : mKeys)
        if (Plat_EqualNoCase(k.mPath, path)) return &k;
    return nullptr;
}

// Finds the key or creates it, so a repeated header adds to the same key. Null means an empty or
// overlong path, or a new key when the table is full; existing keys are still found then.
CPlatRegistry::SKey* CPlatRegistry::AddKey(std::string_view path) {
    path = KeyPath(path);
    if (path.empty() || path.size() > REG_MAX_PATH) return nullptr;
    for (SKey& k : mKeys)
        if (Plat_EqualNoCase(k.mPath, path)) return &k;
    if (mKeys.size() >= REG_MAX_KEYS) return nullptr;
    mKeys.push_back({std::string(path), {}});
    return &mKeys.back();
}

// The duplicate search comes before the count check, so a full key can still have its present
// values replaced.
void CPlatRegistry::SetValue(SKey& key, std::string_view name, std::string_view value) {
    if (name.empty() || name.size() > REG_MAX_NAME || value.size() > REG_MAX_VALUE) return;
    for (SValue& v : key.mValues)
        if (Plat_EqualNoCase(v.mName, name)) {
            v.mValue = value;  // a later line wins
            return;
        }
    if (key.mValues.size() >= REG_MAX_VALUES) return;
    key.mValues.push_back({std::string(name), std::string(value)});
}

void CPlatRegistry::Set(const char* pKey, const char* pName, const char* pValue) {
    if (!pKey || !pName || !pValue) return;
    if (SKey* k = AddKey(pKey)) SetValue(*k, pName, pValue);
}

bool CPlatRegistry::HasKey(const char* pKey) const { return FindKey(pKey) != nullptr; }

// A value too long for the buffer is cut and still returns true: "hello" with cap 4 gives "hel"
// and a terminator. With a null pOut or zero cap this only tests that the value exists. On false,
// pOut is left untouched.
bool CPlatRegistry::QueryString(const char* pKey, const char* pName, char* pOut, size_t cap) const {
    const SKey* k = FindKey(pKey);
    if (!k || !pName) return false;
    for (const SValue& v : k->mValues) {
        if (!Plat_EqualNoCase(v.mName, pName)) continue;
        if (pOut && cap > 0) {
            size_t n = std::min(v.mValue.size(), cap - 1);
            std::memcpy(pOut, v.mValue.data(), n);
            std::memset(pOut + n, 0, cap - n);  // no tail of an earlier, longer value is left behind
        }
        return true;
    }
    return false;
}

// Replaces the whole registry. Clearing comes first, so a file that can't be opened or is too
// large leaves it empty.
void CPlatRegistry::Load(const char* pPath) {
    Clear();
    if (!pPath) return;
    std::FILE* f = Plat_FopenRegular(pPath, false);  // a pipe or device here would block the start
    if (!f) return;
    std::string text;
    char chunk[4096];
    size_t got;
    // Reading goes on at exactly the limit, so that one more chunk can show the file is too large;
    // text never exceeds the limit by more than one chunk.
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0 && text.size() <= REG_MAX_FILE)
        text.append(chunk, got);
    std::fclose(f);
    if (text.size() > REG_MAX_FILE) {
        Plat_Output(EOutput::Trace, (std::string(pPath) + ": too large for a registry file, ignored").c_str());
        return;
    }

    // Points into mKeys. Only AddKey grows that container here, and its result replaces this
    // pointer at once, so no stale one is used.
    SKey* current = nullptr;
    std::string_view rest(text);
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        std::string_view line = Trim(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (line.empty() || line.front() == ';' || line.find('\0') != std::string_view::npos) continue;
        if (line.front() == '[') {
            // A malformed header also ends the previous key, so its values are not misfiled.
            current = nullptr;
            // "[]" gives an empty path, for which AddKey returns null, so the lines below it are
            // skipped until the next good header.
            if (line.size() >= 2 && line.back() == ']') current = AddKey(Trim(line.substr(1, line.size() - 2)));
            continue;
        }
        // The first equals sign splits the line: "A = b=c" gives name "A" and value "b=c". An
        // empty value is kept, while SetValue drops an empty name.
        size_t eq = line.find('=');
        if (!current || eq == std::string_view::npos) continue;
        SetValue(*current, Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)));
    }
}
