// Host folders: case-insensitive name lookup, bounded path joins and whole-file replacement.
#include "core/file/hostfs.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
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

// The folder that holds the name ("." for a bare name); false when it does not fit.
bool FolderOf(const char* pPath, char (&folder)[HOSTFS_PATH_SIZE]) {
    const char* pSlash = std::strrchr(pPath, '/');
    if (!pSlash) {
        std::strcpy(folder, ".");
        return true;
    }
    const size_t n = pSlash == pPath ? 1 : size_t(pSlash - pPath);
    if (n >= sizeof folder) return false;
    std::memcpy(folder, pPath, n);
    folder[n] = 0;
    return true;
}

// The rename is durable only once the folder that holds the name is synced.
void SyncFolderOf(const char* pPath) {
    char folder[HOSTFS_PATH_SIZE];
    if (!FolderOf(pPath, folder)) return;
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

namespace {
constexpr const char* TEMP_SUFFIX = ".tmp";

// Every temporary name is new: <name>.<pid>-<n>.tmp. A write killed before its rename leaves one that
// blocks nothing; the next write of the same name removes it once its process is gone.
std::atomic<uint32_t> TempSerial{0};

// The process id of "<pid>-<n>.tmp", or 0 when the rest of a name is not of that form.
pid_t TempOwner(const char* pRest) {
    char* pEnd = nullptr;
    if (*pRest < '1' || *pRest > '9') return 0;
    const unsigned long pid = std::strtoul(pRest, &pEnd, 10);
    if (*pEnd != '-' || pEnd[1] < '0' || pEnd[1] > '9') return 0;
    std::strtoul(pEnd + 1, &pEnd, 10);
    if (std::strcmp(pEnd, TEMP_SUFFIX) != 0 || pid > 0x7FFFFFFF) return 0;
    return pid_t(pid);
}

// The temporary files of earlier writes of pPath whose process has ended, and the "<name>.tmp" that
// older builds wrote, are removed. A folder at either name is not ours and stays (unlink refuses it).
void RemoveStaleTemps(const char* pPath) {
    const char* pSlash = std::strrchr(pPath, '/');
    const char* pBase = pSlash ? pSlash + 1 : pPath;
    char folder[HOSTFS_PATH_SIZE];
    if (!FolderOf(pPath, folder)) return;
    const size_t baseLength = std::strlen(pBase);
    DIR* pDir = opendir(folder);
    if (!pDir) return;
    const pid_t self = getpid();
    while (const dirent* pEntry = readdir(pDir)) {
        const char* pName = pEntry->d_name;
        if (std::strncmp(pName, pBase, baseLength) != 0 || pName[baseLength] != '.') continue;
        const char* pRest = pName + baseLength + 1;
        bool stale = std::strcmp(pRest, TEMP_SUFFIX + 1) == 0;
        if (!stale) {
            const pid_t owner = TempOwner(pRest);
            stale = owner != 0 && owner != self && kill(owner, 0) != 0 && errno == ESRCH;
        }
        char path[HOSTFS_PATH_SIZE];
        if (stale && HostFs_JoinPath(path, sizeof path, folder, pName)) unlink(path);
    }
    closedir(pDir);
}
}  // namespace

EHostWrite HostFs_ReplaceFile(const char* pPath, const void* pData, size_t size, const char* pTag,
                              std::string* pReason) {
    std::string reason;
    if (!pReason) pReason = &reason;
    pReason->clear();
    char temp[HOSTFS_PATH_SIZE];
    const int length = std::snprintf(temp, sizeof temp, "%s.%ld-%u%s", pPath, long(getpid()), ++TempSerial,
                                     TEMP_SUFFIX);
    if (length < 0 || size_t(length) >= sizeof temp) {
        Sys_Assert("%s: path too long: %s%s\r\n", pTag, pPath, TEMP_SUFFIX);
        *pReason = "path too long";
        return EHostWrite::CannotCreate;
    }
    RemoveStaleTemps(pPath);

    // O_EXCL: a fresh regular file is written, never a pipe (which would block the open) or a link that
    // was put at the name.
    const int fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    FILE* f = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (!f) {
        *pReason = std::strerror(errno);
        Sys_Assert("%s: cannot create %s: %s\r\n", pTag, temp, pReason->c_str());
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
        *pReason = std::strerror(savedErrno);
        Sys_Assert("%s: cannot write %s: %s\r\n", pTag, pPath, pReason->c_str());
        unlink(temp);
        return EHostWrite::CannotWrite;
    }
    SyncFolderOf(pPath);
    return EHostWrite::Done;
}
