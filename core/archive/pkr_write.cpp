// The writing side: creating an archive, adding directories and files, renaming members and
// changing their compression. The bytes reach the disk in the flush.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "core/archive/pkr_internal.h"
#include "platform/files.h"
#include "platform/output.h"

namespace {

// Duplicate is kept apart from Failed so that PKR_AddFiles can carry on past a name already
// present, while PKR_AddFile treats both as false.
enum class EAddResult { Added, Duplicate, Failed };

// Checks the handle for a writing operation and reports why it cannot write.
bool Writable(PKR_HANDLE handle, const char* pOp) {
    // Runs before the archive lock is taken, since a null handle has none. PKR_Open sets
    // `readOnly` before it hands the handle out, so reading it without the lock is fine.
    if (!handle) {
        PKR_SetError("%s: No archive", pOp);
        return false;
    }
    if (handle->readOnly) {
        PKR_SetError("%s: %s is open read-only", pOp, handle->path.c_str());
        return false;
    }
    return true;
}

// Only the forward slash separates: "snd/a.wav" gives "a.wav", and "snd/" gives an empty name,
// which AddFileLocked refuses. The result points into the caller's string.
std::string_view BaseName(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Adds the record only; the data is read from the disk path at a flush, so the file must still be
// there then. The tests all come before the first change, so a refused file leaves the archive as
// it was. The caller holds the lock.
EAddResult AddFileLocked(PKR_HANDLE handle, const char* pDiskPath, const char* pDir) {
    Plat_OutputF(EOutput::Out, "PKR_AddFile: %s\n", pDiskPath);
    // Never blocks on a pipe or a device in place of a file.
    const int fd = Plat_OpenRegularFile(pDiskPath, false);
    // The size comes from the opened descriptor, which also proves that the file can be read. It
    // is closed again at once because the flush works from the path.
    struct stat st {};
    const bool isFile = fd >= 0 && fstat(fd, &st) == 0;
    if (fd >= 0) close(fd);
    if (!isFile) {
        PKR_SetError("PKR_AddFile: Cannot open file %s", pDiskPath);
        return EAddResult::Failed;
    }
    SPkrDirNode* pDirNode = Pkr_FindDir(handle, pDir);
    if (!pDirNode) {
        PKR_SetError("PKR_AddFile: Dir %s is not found", pDir);
        return EAddResult::Failed;
    }
    // Sizes in a record are 32 bits wide: 4294967295 bytes still pass, one more is refused before
    // the cast below could cut it to 0.
    if (uint64_t(st.st_size) > 0xFFFFFFFFu) {
        PKR_SetError("PKR_AddFile: File %s is too large for an archive", pDiskPath);
        return EAddResult::Failed;
    }
    SPkrFileNode node;
    const std::string_view name = BaseName(pDiskPath);
    if (name.empty() || !Pkr_SetFieldName(node.info.name, name)) {
        PKR_SetError("PKR_AddFile: The name of %s does not fit in %u characters", pDiskPath, PKR_NAME_SIZE - 1);
        return EAddResult::Failed;
    }
    // Lookup ignores case, so names that differ only in case could never both be read.
    if (pDirNode->fileIndex.count(Pkr_Key(name))) {
        PKR_SetError("fileAddToPKR: File Already added.");
        return EAddResult::Duplicate;
    }
    node.info.crc = 0;
    node.info.compression = handle->defaultCompression;
    node.info.offset = 0;
    node.info.uncompressedSize = uint32_t(st.st_size);
    // Offset, CRC and stored size stay 0 while the member is pending. The zero stored size is what
    // makes LoadMember refuse it until then.
    node.info.storedSize = 0;
    node.diskPath = pDiskPath;
    node.flags = PKR_NODE_PENDING;
    pDirNode->files.push_back(std::move(node));
    // The sort moves nodes, so pointers to files of this directory are stale afterwards.
    // Renumbering follows because later directories start further on: counts 2 and 3 start at 0
    // and 2, and after adding to the first they start at 0 and 3.
    Pkr_SortFiles(pDirNode);
    Pkr_Renumber(handle);
    handle->flags |= PKR_ARCHIVE_DIRTY;
    return EAddResult::Added;
}

// A new method for a member: pending data is simply compressed with it; written data keeps the method
// it is in until the flush rewrites it.
void ChangeMethod(SPkrFileNode* pNode, int32_t method) {
    // Example for written data in method A: changing to B records A and sets the flag; changing on
    // to C leaves A recorded, since the bytes are still in A; going back to A clears the flag, as
    // nothing needs rewriting.
    if (method == pNode->info.compression) return;
    if (!(pNode->flags & PKR_NODE_PENDING)) {
        if (!(pNode->flags & PKR_NODE_COMPRESSION_CHANGED)) {
            pNode->previousCompression = pNode->info.compression;
            pNode->flags |= PKR_NODE_COMPRESSION_CHANGED;
        } else if (method == pNode->previousCompression) {
            pNode->flags &= ~PKR_NODE_COMPRESSION_CHANGED;
        }
    }
    pNode->info.compression = method;
}

}  // namespace

bool PKR_Create(PKR_HANDLE* pHandleOut, const char* pPath) {
    if (pHandleOut) *pHandleOut = nullptr;
    if (!pHandleOut || !pPath) {
        PKR_SetError("PKR_Create: No handle or path");
        return false;
    }
    std::unique_ptr<PKR_ARCHIVE> archive(new (std::nothrow) PKR_ARCHIVE);
    if (!archive) {
        PKR_SetError("PKR_Create: Cannot allocate handle");
        return false;
    }
    archive->path = pPath;
    // An existing file at this path is emptied right here, before anything else can fail. It is
    // opened for reading too, because the same descriptor serves later reads.
    archive->fd = open(pPath, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (archive->fd < 0) {
        PKR_SetError("PKR_Create: Could not create the pkr file %s", pPath);
        return false;
    }
    // The footer offset equals the header size, so the data area starts out empty.
    archive->header = PKR_HEADER{PKR_MAGIC, PKR_HEADER_SIZE};
    archive->footer = PKR_FOOTER{PKR_DEFAULT_ALIGNMENT, 0, 0};
    archive->defaultCompression = PKR_COMP_STORED;
    archive->flags = PKR_ARCHIVE_DIRTY;
    bool flushed;
    {
        // Pkr_Flush expects the lock to be held. The inner block releases it before the handle is
        // handed out or the archive destroyed.
        std::lock_guard<std::mutex> guard(archive->lock);
        flushed = Pkr_Flush(archive.get());
    }
    if (!flushed) {
        // The archive struct has no destructor that closes the descriptor, so it is closed by
        // hand. The file itself stays on disk.
        close(archive->fd);
        return false;
    }
    *pHandleOut = archive.release();
    return true;
}

bool PKR_AddDir(PKR_HANDLE handle, const char* pDir) {
    if (!Writable(handle, "PKR_AddDir")) return false;
    if (!pDir) pDir = "";
    std::lock_guard<std::mutex> guard(handle->lock);
    SPkrDirNode node;
    if (!Pkr_SetFieldName(node.info.name, pDir)) {
        PKR_SetError("PKR_AddDir: The directory name %s does not fit in %u characters", pDir, PKR_NAME_SIZE - 1);
        return false;
    }
    // The lookup ignores case, so "Music" is refused when "music" exists, although PKR_Open
    // accepts such a pair from a file.
    if (Pkr_FindDir(handle, pDir)) {
        PKR_SetError("dirAddToPKR: Dir already added.");
        return false;
    }
    handle->dirs.push_back(std::move(node));
    Pkr_SortDirs(handle);
    handle->flags |= PKR_ARCHIVE_DIRTY;
    return Pkr_Flush(handle);
}

// Does not flush: the file stays pending until another call does, so its data must remain on disk
// until then.
bool PKR_AddFile(PKR_HANDLE handle, const char* pDiskPath, const char* pDir) {
    if (!Writable(handle, "PKR_AddFile")) return false;
    std::lock_guard<std::mutex> guard(handle->lock);
    return AddFileLocked(handle, pDiskPath ? pDiskPath : "", pDir ? pDir : "") == EAddResult::Added;
}

// Flushes once for the whole batch. With a new file, a duplicate, a missing file and another new
// one, the first is written, the duplicate is skipped, the missing one ends the loop with false,
// and the last is not tried.
bool PKR_AddFiles(PKR_HANDLE handle, const PKR_NAME_SLOT* pPaths, uint32_t count, const char* pDir) {
    if (!Writable(handle, "PKR_AddFiles")) return false;
    std::lock_guard<std::mutex> guard(handle->lock);
    for (uint32_t i = 0; i < count; ++i) {
        if (strnlen(pPaths[i], PKR_PATH_SIZE) == PKR_PATH_SIZE) {
            PKR_SetError("PKR_AddFiles: Path %u has no terminator", i);
            Pkr_Flush(handle);
            return false;
        }
        const EAddResult result = AddFileLocked(handle, pPaths[i], pDir ? pDir : "");
        if (result == EAddResult::Failed) {
            // Files added before the bad one are still written. The flush's result is not looked
            // at, because the call fails either way.
            Pkr_Flush(handle);
            return false;
        }
    }
    return Pkr_Flush(handle);
}

// Only the name and the compression method are taken from pInfo; its sizes, offset and CRC are
// ignored.
bool PKR_SetFileInfo(PKR_HANDLE handle, const char* pDir, const char* pFile, const PKR_FILEINFO* pInfo) {
    const char* pOp = "PKR_SetFileInfo";
    if (!Writable(handle, pOp)) return false;
    std::lock_guard<std::mutex> guard(handle->lock);
    SPkrDirNode* pDirNode;
    SPkrFileNode* pNode;
    if (!pInfo || !Pkr_FindMember(handle, pOp, pDir, pFile, &pDirNode, &pNode)) return false;
    const size_t nameLength = strnlen(pInfo->name, PKR_NAME_SIZE);
    if (nameLength == PKR_NAME_SIZE || nameLength == 0) {
        PKR_SetError("%s: The new name does not fit in %u characters", pOp, PKR_NAME_SIZE - 1);
        return false;
    }
    const std::string_view newName(pInfo->name, nameLength);
    // Names that differ only in case count as the same, so passing "TUNE" for "tune" keeps the old
    // spelling and avoids a clash with the member's own index entry.
    const bool rename = !Pkr_EqualNoCase(newName, Pkr_FieldName(pNode->info.name));
    if (rename && pDirNode->fileIndex.count(Pkr_Key(newName))) {
        PKR_SetError("fileAddToPKR: File Already added.");
        return false;
    }
    // This must come before the rename: the sort there moves nodes, and pNode could then point at
    // a different member.
    ChangeMethod(pNode, pInfo->compression);
    if (rename) {
        Pkr_SetFieldName(pNode->info.name, newName);
        Pkr_SortFiles(pDirNode);  // keeps the file order the format promises
    }
    handle->flags |= PKR_ARCHIVE_DIRTY;
    return Pkr_Flush(handle);
}

bool PKR_SetFileCompression(PKR_HANDLE handle, const char* pDir, const char* pFile, int32_t method) {
    const char* pOp = "PKR_SetFileCompression";
    if (!Writable(handle, pOp)) return false;
    std::lock_guard<std::mutex> guard(handle->lock);
    SPkrDirNode* pDirNode;
    SPkrFileNode* pNode;
    if (!Pkr_FindMember(handle, pOp, pDir, pFile, &pDirNode, &pNode)) return false;
    // Changes the record alone; for written data, the flush below does the recompression.
    ChangeMethod(pNode, method);
    handle->flags |= PKR_ARCHIVE_DIRTY;
    return Pkr_Flush(handle);
}

bool PKR_SetDefaultCompression(PKR_HANDLE handle, int32_t method) {
    if (!handle) {
        PKR_SetError("PKR_SetDefaultCompression: No archive");
        return false;
    }
    std::lock_guard<std::mutex> guard(handle->lock);
    // Used by files added from now on; members already in the archive keep their method. It lives
    // in the handle, and PKR_Open starts again from stored.
    handle->defaultCompression = method;
    return true;
}

bool PKR_SetAlignment(PKR_HANDLE handle, uint32_t alignment) {
    if (!handle) {
        PKR_SetError("PKR_SetAlignment: No archive");
        return false;
    }
    // Both limits are themselves allowed. The test needs nothing from the archive, so it runs
    // before the lock is taken.
    if (alignment == 0 || alignment > PKR_MAX_ALIGNMENT) {
        PKR_SetError("PKR_SetAlignment: Alignment %u is not between 1 and %u", alignment, PKR_MAX_ALIGNMENT);
        return false;
    }
    std::lock_guard<std::mutex> guard(handle->lock);
    handle->footer.alignment = alignment;
    return true;
}
