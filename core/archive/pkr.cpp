// The archive library's common ground: the last error, names and their indices, the member lookup,
// locking and closing.
#include "core/archive/pkr_internal.h"

#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <shared_mutex>

#include "platform/text.h"

namespace {
// Holds what the rest of the archive code shares: one last error for all handles, the sorted and
// numbered directory and file lists, lookup by name, and positioned file access. Lookups go
// through indices from lower-cased name to list position, so each sort rebuilds its index, and
// sorting directories also renumbers the records. Locking and the counts work under the handle's
// own mutex. Closing flushes a dirty archive first, then waits for the descriptor to be free
// before closing it.
std::atomic<PkrWriteHook> WriteHook{nullptr};
std::atomic<uint32_t> WriteCount{0};

// False when a test's hook stops this write or sync.
bool HookAllows() {
    // Loaded once, so the hook tested is the hook called even if another thread swaps it in
    // between. The count moves only while a hook is set.
    const PkrWriteHook hook = WriteHook.load();
    return !hook || hook(++WriteCount);
}

std::mutex ErrorLock;  // the stream thread may set errors too
char LastError[PKR_ERROR_SIZE];

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

std::string_view Extension(std::string_view name) {
    const size_t dot = name.rfind('.');
    // Only the last dot counts: "a.b.txt" gives "txt". "name." gives an empty view, which stays
    // distinct from the space for no dot.
    return dot == std::string_view::npos ? std::string_view(" ") : name.substr(dot + 1);
}
}  // namespace

void PKR_SetError(const char* pFormat, ...) {
    std::lock_guard<std::mutex> guard(ErrorLock);
    va_list args;
    va_start(args, pFormat);
    std::vsnprintf(LastError, sizeof LastError, pFormat, args);
    va_end(args);
}

bool PKR_GetLastError(char* pText, size_t size) {
    std::lock_guard<std::mutex> guard(ErrorLock);
    // A caller may pass null or size 0 just to ask whether an error has been set.
    if (pText && size) std::snprintf(pText, size, "%s", LastError);
    return LastError[0] != 0;
}

std::string_view Pkr_FieldName(const char (&field)[PKR_NAME_SIZE]) {
    // The bound matters for a field with all 32 bytes in use and no terminator.
    return std::string_view(field, strnlen(field, PKR_NAME_SIZE));
}

std::string Pkr_Key(std::string_view name) {
    std::string key(name);
    for (char& c : key)
        c = LowerAscii(c);
    return key;
}

int Pkr_CompareNoCase(std::string_view a, std::string_view b) { return Plat_CompareNoCase(a, b); }

bool Pkr_EqualNoCase(std::string_view a, std::string_view b) { return Plat_EqualNoCase(a, b); }

bool Pkr_SetFieldName(char (&field)[PKR_NAME_SIZE], std::string_view name) {
    // 31 characters is the longest name that leaves room for the zero; a refused name leaves the
    // field as it was.
    if (name.size() >= PKR_NAME_SIZE) return false;
    // The flush writes all 32 bytes, so the tail of a longer old name must go. The new name must
    // not point into this field, or it would be wiped before the copy.
    std::memset(field, 0, PKR_NAME_SIZE);
    std::memcpy(field, name.data(), name.size());
    return true;
}

void Pkr_RebuildDirIndex(PKR_ARCHIVE* pArchive) {
    pArchive->dirIndex.clear();
    for (uint32_t i = 0; i < pArchive->dirs.size(); ++i)
        pArchive->dirIndex.emplace(Pkr_Key(Pkr_FieldName(pArchive->dirs[i].info.name)), i);
}

void Pkr_RebuildFileIndex(SPkrDirNode* pDir) {
    pDir->fileIndex.clear();
    for (uint32_t i = 0; i < pDir->files.size(); ++i)
        pDir->fileIndex.emplace(Pkr_Key(Pkr_FieldName(pDir->files[i].info.name)), i);
}

void Pkr_Renumber(PKR_ARCHIVE* pArchive) {
    // Directories with 3, 0 and 2 files get first 0, 3 and 3, and the footer's fileCount becomes
    // 5.
    uint32_t first = 0;
    for (SPkrDirNode& dir : pArchive->dirs) {
        dir.info.first = first;
        dir.info.count = uint32_t(dir.files.size());
        first += dir.info.count;
    }
    pArchive->footer.dirCount = uint32_t(pArchive->dirs.size());
    pArchive->footer.fileCount = first;
}

// Stable, so names equal but for case (kept from archives that hold them) keep their order, and the
// index keeps the first.
void Pkr_SortDirs(PKR_ARCHIVE* pArchive) {
    std::stable_sort(pArchive->dirs.begin(), pArchive->dirs.end(), [](const SPkrDirNode& a, const SPkrDirNode& b) {
        return Pkr_CompareNoCase(Pkr_FieldName(a.info.name), Pkr_FieldName(b.info.name)) < 0;
    });
    Pkr_RebuildDirIndex(pArchive);
    Pkr_Renumber(pArchive);
}

// Files: by extension (the text after the last dot, " " when none), then by the whole name.
void Pkr_SortFiles(SPkrDirNode* pDir) {
    std::stable_sort(pDir->files.begin(), pDir->files.end(), [](const SPkrFileNode& a, const SPkrFileNode& b) {
        const std::string_view na = Pkr_FieldName(a.info.name), nb = Pkr_FieldName(b.info.name);
        const int byExt = Pkr_CompareNoCase(Extension(na), Extension(nb));
        // For example, a.txt, c.dat, b.dat becomes b.dat, c.dat, a.txt.
        return byExt != 0 ? byExt < 0 : Pkr_CompareNoCase(na, nb) < 0;
    });
    Pkr_RebuildFileIndex(pDir);
}

SPkrDirNode* Pkr_FindDir(PKR_ARCHIVE* pArchive, std::string_view name) {
    auto it = pArchive->dirIndex.find(Pkr_Key(name));
    // Points into dirs, so adding or sorting directories can leave it stale.
    return it == pArchive->dirIndex.end() ? nullptr : &pArchive->dirs[it->second];
}

bool Pkr_FindMember(PKR_ARCHIVE* pArchive, const char* pOp, const char* pDir, const char* pFile, SPkrDirNode** ppDir,
                    SPkrFileNode** ppFile) {
    if (!pDir) pDir = "";
    if (!pFile) pFile = "";
    // Checks run from archive to directory to file, so the error names the widest thing missing.
    // The outputs are set only on success.
    if (pArchive->footer.fileCount == 0) {
        PKR_SetError("%s: There are no files", pOp);
        return false;
    }
    SPkrDirNode* pNode = Pkr_FindDir(pArchive, pDir);
    if (!pNode) {
        PKR_SetError("%s: The directory %s is not found", pOp, pDir);
        return false;
    }
    if (pNode->files.empty()) {
        PKR_SetError("%s: There are no files in %.32s", pOp, pNode->info.name);
        return false;
    }
    auto it = pNode->fileIndex.find(Pkr_Key(pFile));
    if (it == pNode->fileIndex.end()) {
        PKR_SetError("%s: File %s not found in dir %s", pOp, pFile, pDir);
        return false;
    }
    *ppDir = pNode;
    *ppFile = &pNode->files[it->second];
    return true;
}

bool Pkr_ReadAt(int fd, uint64_t offset, void* pOut, size_t size) {
    auto* p = static_cast<uint8_t*>(pOut);
    while (size) {
        const ssize_t n = pread(fd, p, size, off_t(offset));
        if (n < 0 && errno == EINTR) continue;
        // Zero means the file ended before size bytes were read, which counts as failure.
        if (n <= 0) return false;
        p += n;
        offset += uint64_t(n);
        size -= size_t(n);
    }
    return true;
}

bool Pkr_WriteAt(int fd, uint64_t offset, const void* pData, size_t size) {
    // One call counts once however many pwrites it takes. An empty write is not counted, as when a
    // member already ends on the alignment and needs no padding.
    if (size && !HookAllows()) return false;
    auto* p = static_cast<const uint8_t*>(pData);
    while (size) {
        const ssize_t n = pwrite(fd, p, size, off_t(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        offset += uint64_t(n);
        size -= size_t(n);
    }
    return true;
}

// Syncs share the writes' count. Flushing one member stored in 5 bytes at alignment 4 gives: data
// 1, padding 2, records 3, sync 4, header 5, sync 6.
bool Pkr_Sync(int fd) { return HookAllows() && fsync(fd) == 0; }

void Pkr_SetWriteHook(PkrWriteHook pHook) {
    WriteCount = 0;
    WriteHook = pHook;
}

const char* PKR_GetPath(PKR_HANDLE handle) { return handle ? handle->path.c_str() : ""; }

uint32_t PKR_GetDirCount(PKR_HANDLE handle) {
    if (!handle) return 0;
    std::lock_guard<std::mutex> guard(handle->lock);
    return handle->footer.dirCount;
}

uint32_t PKR_GetFileCount(PKR_HANDLE handle) {
    if (!handle) return 0;
    std::lock_guard<std::mutex> guard(handle->lock);
    return handle->footer.fileCount;
}

bool PKR_LockFile(PKR_HANDLE handle) {
    if (!handle) {
        PKR_SetError("PKR_LockFile: No archive");
        return false;
    }
    std::lock_guard<std::mutex> guard(handle->lock);
    if (handle->locked) {
        PKR_SetError("PKR_LockFile: %s is already locked", handle->path.c_str());
        return false;
    }
    // Only a flag outlasts this call, not the mutex; while it is set Pkr_Flush refuses to write.
    handle->locked = true;
    return true;
}

// The descriptor was never closed, so unlocking cannot fail and a read-only archive stays read-only.
bool PKR_UnlockFile(PKR_HANDLE handle) {
    if (!handle) {
        PKR_SetError("PKR_UnlockFile: No archive");
        return false;
    }
    std::lock_guard<std::mutex> guard(handle->lock);
    handle->locked = false;
    return true;
}

bool PKR_Close(PKR_HANDLE handle) {
    if (!handle) return true;
    bool ok = true;
    {
        std::lock_guard<std::mutex> guard(handle->lock);
        if (handle->flags & PKR_ARCHIVE_DIRTY) {
            handle->locked = false;  // closing ends any stream of this archive
            // Pkr_Flush takes fdLock itself, so fdGuard below must come after it or this thread
            // would deadlock.
            ok = Pkr_Flush(handle);
        }
        std::unique_lock<std::shared_mutex> fdGuard(handle->fdLock);  // no read is still using it
        if (handle->fd >= 0) close(handle->fd);
        handle->fd = -1;
    }
    // Outside the block, because the guards must release the handle's mutexes before they are
    // destroyed with it.
    delete handle;
    return ok;
}
