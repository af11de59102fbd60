// Host folders: case-insensitive name lookup, bounded path joins and whole-file replacement.
#include "core/file/hostfs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/system/sys.h"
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

namespace {
bool WriteAll(FILE* f, const void* pData, size_t size) {
    if (size && std::fwrite(pData, 1, size, f) != size) return false;
    if (std::fflush(f) != 0) return false;
    return fsync(fileno(f)) == 0;
}

// The rename is durable only once the folder that holds the name is synced.
void SyncFolderOf(const char* pPath) {
    char folder[HOSTFS_PATH_SIZE];
    const char* pSlash = std::strrchr(pPath, '/');
    if (!pSlash) {
        std::strcpy(folder, ".");
    } else {
        const size_t n = pSlash == pPath ? 1 : size_t(pSlash - pPath);
        if (n >= sizeof folder) return;
        std::memcpy(folder, pPath, n);
        folder[n] = 0;
    }
    const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}
}  // namespace

bool HostFs_ReadText(const char* pPath, size_t maxBytes, const char* pTooLarge, std::string& text,
                     const char** ppReason) {
    *ppReason = nullptr;
    text.clear();
    FILE* f = Plat_FopenRegular(pPath, false, ppReason);
    if (f) {
        text.resize(maxBytes + 1);
        text.resize(std::fread(text.data(), 1, text.size(), f));
        *ppReason = std::ferror(f) ? "read error" : text.size() > maxBytes ? pTooLarge : nullptr;
        std::fclose(f);
        if (!*ppReason) return true;
    }
    if (!*ppReason) *ppReason = "unknown reason";
    return false;
}

EHostWrite HostFs_ReplaceFile(const char* pPath, const void* pData, size_t size, const char* pTag) {
    constexpr const char* TEMP_SUFFIX = ".tmp";
    char temp[HOSTFS_PATH_SIZE];
    if (std::strlen(pPath) + std::strlen(TEMP_SUFFIX) >= sizeof temp) {
        Sys_Assert("%s: path too long: %s%s\r\n", pTag, pPath, TEMP_SUFFIX);
        return EHostWrite::CannotCreate;
    }
    std::strcpy(temp, pPath);
    std::strcat(temp, TEMP_SUFFIX);

    // O_EXCL after the unlink: a fresh regular file is written, never a pipe (which would block the
    // open) or a link in its place.
    unlink(temp);
    const int fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    FILE* f = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (!f) {
        Sys_Assert("%s: cannot create %s: %s\r\n", pTag, temp, std::strerror(errno));
        if (fd >= 0) {
            close(fd);
            unlink(temp);
        }
        return EHostWrite::CannotCreate;
    }
    bool ok = WriteAll(f, pData, size);
    int savedErrno = errno;
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    // Only the rename makes the new file the file: when it fails the old one is still there.
    if (ok && std::rename(temp, pPath) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        Sys_Assert("%s: cannot write %s: %s\r\n", pTag, pPath, std::strerror(savedErrno));
        unlink(temp);
        return EHostWrite::CannotWrite;
    }
    SyncFolderOf(pPath);
    return EHostWrite::Done;
}
