// The flush: pending members are appended where the old footer was and the whole directory is
// written behind them. It is built in a new file that replaces the archive only once every byte of it
// was written, so a failed flush leaves the archive on disk as it was.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "core/pkr_internal.h"
#include "core/pkrcomp.h"
#include "core/reader.h"

namespace {

constexpr size_t COPY_CHUNK = 1 << 20;

bool CopyRange(int from, int to, uint64_t begin, uint64_t end) {
    std::vector<uint8_t> chunk(COPY_CHUNK);
    for (uint64_t pos = begin; pos < end;) {
        const size_t n = size_t(std::min<uint64_t>(COPY_CHUNK, end - pos));
        if (!Pkr_ReadAt(from, pos, chunk.data(), n) || !Pkr_WriteAt(to, pos, chunk.data(), n)) return false;
        pos += n;
    }
    return true;
}

// The uncompressed bytes of a pending member, read from its disk file.
bool ReadPending(const SPkrFileNode& node, PKR_FILEINFO* pInfo, uint8_t** ppData) {
    const char* pDiskPath = node.diskPath.c_str();
    const int fd = open(pDiskPath, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        std::printf("FOPEN ERR: %s %s\n", pDiskPath, std::strerror(0));
        PKR_SetError("flushPKR: Could not find added file %s", pDiskPath);
        return false;
    }
    const uint32_t size = pInfo->uncompressedSize;
    std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[size ? size : 1]);
    if (!data) {
        close(fd);
        PKR_SetError("flushPKR: Not enough memory for %s", pDiskPath);
        return false;
    }
    const bool read = Pkr_ReadAt(fd, 0, data.get(), size);
    close(fd);
    if (!read) {
        PKR_SetError("flushPKR: Could not read %u bytes of added file %s", size, pDiskPath);
        return false;
    }
    pInfo->crc = uint32_t(crc32(0L, data.get(), size));
    *ppData = data.release();
    return true;
}

// The uncompressed bytes of a written member whose method was changed, still in its old method.
bool ReadChanged(PKR_ARCHIVE* pArchive, const SPkrDirNode& dir, const SPkrFileNode& node, uint8_t** ppData) {
    PKR_FILEINFO old = node.info;
    old.compression = node.previousCompression;
    if (old.storedSize == 0) {
        if (old.uncompressedSize != 0 || old.crc != 0) {
            PKR_SetError("flushPKR: File %s\\%s of %s has no data to recompress", dir.info.name, old.name,
                         pArchive->path.c_str());
            return false;
        }
        *ppData = new (std::nothrow) uint8_t[1];
        return *ppData != nullptr;
    }
    uint8_t* pStored;
    return Pkr_ReadStored(pArchive, "flushPKR", dir, old, &pStored) &&
           Pkr_Unpack("flushPKR", pArchive->path.c_str(), dir.info.name, old, pStored, ppData);
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    uint8_t b[4];
    Put_U32(b, v);
    out.insert(out.end(), b, b + 4);
}

void PutName(std::vector<uint8_t>& out, const char (&name)[PKR_NAME_SIZE]) {
    out.insert(out.end(), name, name + PKR_NAME_SIZE);
}

// Writes every member that needs it into the new file from offset *pAt on; the new records go to
// `updated` (the archive's own records change only when the whole flush succeeds).
bool WriteMembers(PKR_ARCHIVE* pArchive, int to, uint32_t alignment, uint64_t* pAt,
                  std::vector<std::vector<PKR_FILEINFO>>* pUpdated) {
    static const uint8_t zeros[PKR_MAX_ALIGNMENT] = {};
    uint64_t at = *pAt;
    for (size_t d = 0; d < pArchive->dirs.size(); ++d) {
        const SPkrDirNode& dir = pArchive->dirs[d];
        for (size_t i = 0; i < dir.files.size(); ++i) {
            const SPkrFileNode& node = dir.files[i];
            PKR_FILEINFO info = node.info;
            uint8_t* pData = nullptr;
            if (node.flags & PKR_NODE_PENDING) {
                if (!ReadPending(node, &info, &pData)) return false;
            } else if (node.flags & PKR_NODE_COMPRESSION_CHANGED) {
                if (!ReadChanged(pArchive, dir, node, &pData)) return false;
            } else {
                continue;
            }
            info.offset = uint32_t(at);
            uint8_t* pStored = PKRCOMP_CompressFile(&info, pData, true);
            const uint64_t end = at + info.storedSize;
            const uint64_t next = (end + alignment - 1) / alignment * alignment;
            bool ok = next <= 0xFFFFFFFFu;
            if (!ok) {
                PKR_SetError("flushPKR: %s would grow past 4 GB", pArchive->path.c_str());
            } else if (!Pkr_WriteAt(to, at, pStored, info.storedSize) ||
                       !Pkr_WriteAt(to, end, zeros, size_t(next - end))) {
                PKR_SetError("flushPKR: Could not write %u bytes at offset %08X of %s", info.storedSize,
                             uint32_t(at), pArchive->path.c_str());
                ok = false;
            }
            delete[] pStored;
            if (!ok) return false;
            (*pUpdated)[d][i] = info;
            at = next;
        }
    }
    *pAt = at;
    return true;
}

}  // namespace

bool Pkr_Flush(PKR_ARCHIVE* pArchive) {
    if (!(pArchive->flags & PKR_ARCHIVE_DIRTY)) return true;
    const char* pPath = pArchive->path.c_str();
    if (pArchive->readOnly) {
        PKR_SetError("flushPKR: %s is open read-only", pPath);
        return false;
    }
    if (pArchive->locked) {
        PKR_SetError("flushPKR: %s is locked", pPath);  // a stream reads it; its descriptor must stay
        return false;
    }
    const uint32_t alignment = pArchive->footer.alignment ? pArchive->footer.alignment : 1;
    if (alignment > PKR_MAX_ALIGNMENT) {
        PKR_SetError("flushPKR: Alignment %u of %s is too large", alignment, pPath);
        return false;
    }

    const std::string tempPath = pArchive->path + ".flush~";
    const int to = open(tempPath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (to < 0) {
        PKR_SetError("flushPKR: Could not create %s", tempPath.c_str());
        return false;
    }
    struct stat st {};
    if (fstat(pArchive->fd, &st) == 0) fchmod(to, st.st_mode & 07777);
    auto fail = [&]() {
        close(to);
        unlink(tempPath.c_str());
        return false;
    };

    // Members already written stay where they are: the data area is copied as it lies.
    uint64_t at = pArchive->header.footerOffset;
    if (!CopyRange(pArchive->fd, to, PKR_HEADER_SIZE, at)) {
        PKR_SetError("Could not seek to offset %08X\n", uint32_t(at));
        return fail();
    }
    std::vector<std::vector<PKR_FILEINFO>> updated(pArchive->dirs.size());
    for (size_t d = 0; d < pArchive->dirs.size(); ++d)
        for (const SPkrFileNode& node : pArchive->dirs[d].files) updated[d].push_back(node.info);
    if (!WriteMembers(pArchive, to, alignment, &at, &updated)) return fail();

    std::vector<uint8_t> head, tail;
    PutU32(head, PKR_MAGIC);
    PutU32(head, uint32_t(at));
    PutU32(tail, pArchive->footer.alignment);
    PutU32(tail, uint32_t(pArchive->dirs.size()));
    uint32_t fileCount = 0;
    for (const SPkrDirNode& dir : pArchive->dirs) fileCount += uint32_t(dir.files.size());
    PutU32(tail, fileCount);
    uint32_t first = 0;
    for (const SPkrDirNode& dir : pArchive->dirs) {
        PutName(tail, dir.info.name);
        PutU32(tail, first);
        PutU32(tail, uint32_t(dir.files.size()));
        first += uint32_t(dir.files.size());
    }
    for (const std::vector<PKR_FILEINFO>& files : updated) {
        for (const PKR_FILEINFO& info : files) {
            PutName(tail, info.name);
            PutU32(tail, info.crc);
            PutU32(tail, uint32_t(info.compression));
            PutU32(tail, info.offset);
            PutU32(tail, info.uncompressedSize);
            PutU32(tail, info.storedSize);
        }
    }
    if (!Pkr_WriteAt(to, at, tail.data(), tail.size()) || !Pkr_WriteAt(to, 0, head.data(), head.size())) {
        PKR_SetError("flushPKR: Could not write the directory of %s", pPath);
        return fail();
    }
    if (fsync(to) != 0) {
        PKR_SetError("flushPKR: Could not write the directory of %s", pPath);
        return fail();
    }
    if (close(to) != 0 || rename(tempPath.c_str(), pPath) != 0) {
        unlink(tempPath.c_str());
        PKR_SetError("flushPKR: Could not replace %s", pPath);
        return false;
    }

    // The archive on disk is complete; the records in memory now describe it.
    for (size_t d = 0; d < pArchive->dirs.size(); ++d) {
        SPkrDirNode& dir = pArchive->dirs[d];
        for (size_t i = 0; i < dir.files.size(); ++i) {
            dir.files[i].info = updated[d][i];
            dir.files[i].flags &= ~(PKR_NODE_PENDING | PKR_NODE_COMPRESSION_CHANGED);
            dir.files[i].diskPath.clear();
        }
    }
    pArchive->header.footerOffset = uint32_t(at);
    Pkr_Renumber(pArchive);
    pArchive->flags &= ~PKR_ARCHIVE_DIRTY;
    const int fd = open(pPath, O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        PKR_SetError("flushPKR: Could not reopen %s", pPath);
        return false;
    }
    close(pArchive->fd);
    pArchive->fd = fd;
    return true;
}
