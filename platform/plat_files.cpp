// Opens only regular files: non-blocking open, a look at what was opened, then ordinary blocking reads.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files.h"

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
