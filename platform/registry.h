// The read-only registry, kept in a small text file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Linux has no registry: values exist only when a small text file provides them. The file "Vantor.reg"
// in the current folder holds "[key path]" lines followed by "name=value" lines.
class CPlatRegistry {
public:
    void Load(const char* pPath);  // a missing file leaves the registry empty
    void Clear();
    void Set(const char* pKey, const char* pName, const char* pValue);  // tests
    bool HasKey(const char* pKey) const;
    // Copies the value (NUL-terminated, truncated to cap - 1, the rest of pOut zeroed) and returns true
    // when it exists; a null pOut or a cap of 0 only asks whether it exists.
    bool QueryString(const char* pKey, const char* pName, char* pOut, size_t cap) const;

private:
    struct SValue {
        std::string mName;
        std::string mValue;
    };
    struct SKey {
        std::string mPath;  // without the optional leading backslash
        std::vector<SValue> mValues;
    };
    const SKey* FindKey(const char* pKey) const;
    SKey* AddKey(std::string_view path);
    void SetValue(SKey& key, std::string_view name, std::string_view value);

    std::vector<SKey> mKeys;  // key paths and value names compare case-insensitively
};
