// Host folders: case-insensitive name lookup and bounded path joins.
#include "core/file/hostfs.h"

#include <dirent.h>
#include <strings.h>

#include <cstring>

namespace {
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
        if (std::strcmp(pEntry->d_name, pName) == 0) {
            found = CopyBounded(pOut, outSize, pEntry->d_name);
            break;
        }
        if (!found && strcasecmp(pEntry->d_name, pName) == 0) found = CopyBounded(pOut, outSize, pEntry->d_name);
    }
    closedir(pDir);
    return found;
}
