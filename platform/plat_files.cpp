// Opens only regular files: non-blocking open, a look at what was opened, then ordinary blocking reads.
// Finds names in a folder ignoring their case.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files.h"
#include "platform/text.h"

namespace {
bool CopyBounded(char* pOut, size_t outSize, const char* pText) {
    const size_t n = std::strlen(pText);
    if (n >= outSize) {
        if (outSize) pOut[0] = 0;
        return false;
    }
    std::memcpy(pOut, pText, n + 1);
    return true;
}
}  // namespace

int Plat_OpenRegularFile(const char* pPath, bool writable, const char** ppReason) {
    const char* pReason = nullptr;
    int fd = -1;
    if (!pPath) {
        pReason = std::strerror(EINVAL);
    } else {
        fd = open(pPath, (writable ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        struct stat st;
        if (fd < 0) {
            pReason = std::strerror(errno);
        } else if (fstat(fd, &st) != 0) {
            pReason = std::strerror(errno);
        } else if (!S_ISREG(st.st_mode)) {
            pReason = "not a regular file";
        } else {
            const int flags = fcntl(fd, F_GETFL);
            if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) pReason = std::strerror(errno);
        }
        if (pReason && fd >= 0) {
            const int saved = errno;
            close(fd);
            errno = saved;
            fd = -1;
        }
    }
    if (ppReason) *ppReason = pReason;
    return fd;
}

FILE* Plat_FopenRegular(const char* pPath, bool writable, const char** ppReason) {
    const int fd = Plat_OpenRegularFile(pPath, writable, ppReason);
    if (fd < 0) return nullptr;
    FILE* f = fdopen(fd, writable ? "r+b" : "rb");
    if (!f) {
        if (ppReason) *ppReason = std::strerror(errno);
        close(fd);
    }
    return f;
}

bool Plat_FindNameNoCase(const char* pFolder, const char* pName, char* pOut, size_t outSize, EPlatFind find) {
    if (outSize) pOut[0] = 0;
    if (!pFolder || !pName || pName[0] == 0) return false;
    DIR* pDir = opendir(pFolder[0] ? pFolder : ".");
    if (!pDir) return false;
    bool found = false;
    while (dirent* pEntry = readdir(pDir)) {
        const bool exact = std::strcmp(pEntry->d_name, pName) == 0;
        if (!exact && (found || !Plat_EqualNoCase(pEntry->d_name, pName))) continue;
        if (find == EPlatFind::RegularFile) {
            struct stat st;
            if (fstatat(dirfd(pDir), pEntry->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
        }
        found = CopyBounded(pOut, outSize, pEntry->d_name);
        if (exact) break;
    }
    closedir(pDir);
    return found;
}
