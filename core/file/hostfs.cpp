// Host folders: case-insensitive name lookup and bounded path joins.
#include "core/file/hostfs.h"

#include <cstring>

#include "platform/files.h"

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
    return Plat_FindNameNoCase(pFolder, pName, pOut, outSize, EPlatFind::AnyEntry);
}
