// Host folders: case-insensitive name lookup and bounded path joins.
#include "core/hostfs.h"

#include <dirent.h>
#include <strings.h>

#include <cstring>

namespace {
// Turns a relative path in any letter case, with either kind of slash, into the spelling found on
// disk. HostFs_ResolvePath walks the path one component at a time, asks HostFs_FindName for the
// real name in the folder built so far, and appends it with HostFs_JoinPath. Text that does not
// fit is never cut short: the copy or join fails and leaves an empty string if there is room for
// one.
bool CopyBounded(char* pOut, size_t outSize, const char* pText) {
    size_t n = std::strlen(pText);
    if (n >= outSize) {
        if (outSize) pOut[0] = 0;
        return false;
    }
    std::memcpy(pOut, pText, n + 1);
    return true;
}
}  // namespace

bool HostFs_JoinPath(char* pOut, size_t outSize, const char* pFolder, const char* pName) {
    if (outSize == 0) return false;
    size_t folder = std::strlen(pFolder), name = std::strlen(pName);
    bool slash = folder != 0 && pFolder[folder - 1] != '/';
    size_t total = folder + (slash ? 1 : 0) + name;
    // The terminator needs a byte too: "data" and "a.txt" make 4 + 1 + 5 = 10 characters, so
    // outSize must be at least 11. When pFolder is pOut itself, a failure also wipes the folder.
    if (total >= outSize) {
        pOut[0] = 0;
        return false;
    }
    // Copy through a moved pointer: the folder may already be pOut itself.
    std::memmove(pOut, pFolder, folder);
    if (slash) pOut[folder] = '/';
    std::memcpy(pOut + folder + (slash ? 1 : 0), pName, name + 1);
    return true;
}

bool HostFs_FindName(const char* pFolder, const char* pName, char* pOut, size_t outSize) {
    if (outSize) pOut[0] = 0;
    if (pName[0] == 0) return false;
    DIR* pDir = opendir(pFolder[0] ? pFolder : ".");
    if (!pDir) return false;
    bool found = false;
    while (dirent* pEntry = readdir(pDir)) {
        // An exact match ends the search and replaces a looser one found earlier; otherwise the
        // first entry that differs only in case is kept.
        if (std::strcmp(pEntry->d_name, pName) == 0) {
            found = CopyBounded(pOut, outSize, pEntry->d_name);
            break;
        }
        if (!found && strcasecmp(pEntry->d_name, pName) == 0) found = CopyBounded(pOut, outSize, pEntry->d_name);
    }
    closedir(pDir);
    return found;
}

bool HostFs_ResolvePath(char* pOut, size_t outSize, const char* pFolder, const char* pRelative) {
    char path[HOSTFS_PATH_SIZE * 2];
    if (!CopyBounded(path, sizeof path, pFolder)) {
        if (outSize) pOut[0] = 0;
        return false;
    }
    // Once a component is missing this stays false, and the rest is appended as the caller spelt
    // it. A false result with a non-empty pOut is therefore a usable path for something not found,
    // while an empty pOut means it was too long.
    bool allFound = true;
    const char* p = pRelative;
    while (*p) {
        // Leading, doubled and trailing separators give n == 0 and are skipped, so "\\a//b"
        // resolves as a, then b, below pFolder.
        size_t n = std::strcspn(p, "\\/");
        if (n != 0) {
            char component[HOSTFS_PATH_SIZE];
            if (n >= sizeof component) {
                if (outSize) pOut[0] = 0;
                return false;
            }
            std::memcpy(component, p, n);
            component[n] = 0;
            char onDisk[HOSTFS_PATH_SIZE];
            const char* pUse = component;
            if (allFound && HostFs_FindName(path, component, onDisk, sizeof onDisk))
                pUse = onDisk;
            else
                allFound = false;  // nothing below a missing folder can be found
            if (!HostFs_JoinPath(path, sizeof path, path, pUse)) {
                if (outSize) pOut[0] = 0;
                return false;
            }
        }
        p += n;
        if (*p) ++p;
    }
    if (!CopyBounded(pOut, outSize, path)) return false;
    return allFound;
}
