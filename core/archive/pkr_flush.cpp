// The flush: new member data and a new footer with its records are appended past the end of the file,
// made durable, and only then does the header switch to the new footer. Until that one write the old
// header, footer and records are untouched, so a flush stopped anywhere leaves the old archive or the
// new one whole. A write that fails puts the old header back and cuts the file to its old length.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <shared_mutex>
#include <vector>

#include "core/archive/pkr_internal.h"
#include "core/archive/pkrcomp.h"
#include "core/util/reader.h"
#include "platform/files.h"
#include "platform/output.h"

namespace {

// The uncompressed bytes of a pending member, read from its disk file.
bool ReadPending(const SPkrFileNode& node, PKR_FILEINFO* pInfo, uint8_t** ppData) {
    const char* pDiskPath = node.diskPath.c_str();
    const char* pReason = nullptr;
    const int fd = Plat_OpenRegularFile(pDiskPath, false, &pReason);
    if (fd < 0) {
        Plat_OutputF(EOutput::Out, "FOPEN ERR: %s %s\n", pDiskPath, pReason);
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
    pInfo->crc = PKRCOMP_Crc32(data.get(), size);
    *ppData = data.release();
    return true;
}

// The record of a written member whose method was changed, as its data still is.
PKR_FILEINFO OldRecord(const SPkrFileNode& node) {
    PKR_FILEINFO old = node.info;
    old.compression = node.previousCompression;
    return old;
}

// The uncompressed bytes of a written member whose method was changed, still in its old method.
bool ReadChanged(PKR_ARCHIVE* pArchive, const SPkrDirNode& dir, const SPkrFileNode& node, uint8_t** ppData) {
    const PKR_FILEINFO old = OldRecord(node);
    if (old.storedSize == 0) {
        if (old.uncompressedSize != 0 || old.crc != 0) {
            PKR_SetError("flushPKR: File %s\\%s of %s has no data to recompress", dir.info.name, old.name,
                         pArchive->path.c_str());
            return false;
        }
        *ppData = new (std::nothrow) uint8_t[1];
        if (!*ppData) PKR_SetError("flushPKR: Not enough memory for %s", old.name);
        return *ppData != nullptr;
    }
    const SPkrMember m = Pkr_MemberOf(pArchive, dir, old);
    uint8_t* pStored;
    return Pkr_ReadStored("flushPKR", m, &pStored) && Pkr_Unpack("flushPKR", m, pStored, ppData);
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    uint8_t b[4];
    Put_U32(b, v);
    out.insert(out.end(), b, b + 4);
}

void PutName(std::vector<uint8_t>& out, const char (&name)[PKR_NAME_SIZE]) {
    out.insert(out.end(), name, name + PKR_NAME_SIZE);
}

void PutFileRecord(std::vector<uint8_t>& out, const PKR_FILEINFO& info) {
    PutName(out, info.name);
    PutU32(out, info.crc);
    PutU32(out, uint32_t(info.compression));
    PutU32(out, info.offset);
    PutU32(out, info.uncompressedSize);
    PutU32(out, info.storedSize);
}

enum class ENodeState : uint8_t {
    Unchanged,  // its record is written as it is
    Written,    // new data written; its new record is in `records`
    Left,       // could not be read: stays pending (no record on disk) or keeps its old method
};

// What was on disk before the flush, to be put back when a write fails.
struct SOldArchive {
    uint64_t length = 0;
    std::vector<uint8_t> head;  // the header bytes
};

bool SaveOld(const PKR_ARCHIVE* pArchive, SOldArchive* pOld) {
    const char* pPath = pArchive->path.c_str();
    struct stat st {};
    if (fstat(pArchive->fd, &st) != 0) {
        PKR_SetError("flushPKR: Could not read %s", pPath);
        return false;
    }
    pOld->length = uint64_t(st.st_size);
    pOld->head.resize(size_t(std::min<uint64_t>(PKR_HEADER_SIZE, pOld->length)));
    if (!Pkr_ReadAt(pArchive->fd, 0, pOld->head.data(), pOld->head.size())) {
        PKR_SetError("flushPKR: Could not read the header of %s", pPath);
        return false;
    }
    return true;
}

void RestoreOld(int fd, const SOldArchive& old) {
    Pkr_WriteAt(fd, 0, old.head.data(), old.head.size());
    if (ftruncate(fd, off_t(old.length)) == 0) Pkr_Sync(fd);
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
        PKR_SetError("flushPKR: %s is locked", pPath);  // a stream reads it
        return false;
    }
    const uint32_t alignment = pArchive->footer.alignment ? pArchive->footer.alignment : 1;
    if (alignment > PKR_MAX_ALIGNMENT) {
        PKR_SetError("flushPKR: Alignment %u of %s is too large", alignment, pPath);
        return false;
    }
    std::unique_lock<std::shared_mutex> fdGuard(pArchive->fdLock);  // no member read runs meanwhile
    const int fd = pArchive->fd;
    SOldArchive old;
    if (!SaveOld(pArchive, &old)) return false;
    auto failWrite = [&](const char* pWhat, uint64_t at) {
        PKR_SetError("flushPKR: Could not write %s at offset %08X of %s", pWhat, uint32_t(at), pPath);
        RestoreOld(fd, old);
        return false;
    };

    // Members: new data goes past everything the old header reaches; members already written never
    // move, and the old footer and records become dead bytes once the header leaves them.
    static const uint8_t zeros[PKR_MAX_ALIGNMENT] = {};
    uint64_t at = (std::max<uint64_t>(old.length, PKR_HEADER_SIZE) + alignment - 1) / alignment * alignment;
    if (at > 0xFFFFFFFFu) {
        PKR_SetError("flushPKR: %s would grow past 4 GB", pPath);
        return false;
    }
    bool leftOne = false;
    std::vector<std::vector<PKR_FILEINFO>> records(pArchive->dirs.size());
    std::vector<std::vector<ENodeState>> states(pArchive->dirs.size());
    for (size_t d = 0; d < pArchive->dirs.size(); ++d) {
        const SPkrDirNode& dir = pArchive->dirs[d];
        for (const SPkrFileNode& node : dir.files) {
            records[d].push_back(node.info);
            states[d].push_back(ENodeState::Unchanged);
            PKR_FILEINFO info = node.info;
            uint8_t* pData = nullptr;
            bool read;
            if (node.flags & PKR_NODE_PENDING)
                read = ReadPending(node, &info, &pData);
            else if (node.flags & PKR_NODE_COMPRESSION_CHANGED)
                read = ReadChanged(pArchive, dir, node, &pData);
            else
                continue;
            if (!read) {
                // Everything else is still written; the failure is reported at the end.
                leftOne = true;
                states[d].back() = ENodeState::Left;
                records[d].back() = OldRecord(node);
                continue;
            }
            info.offset = uint32_t(at);
            uint8_t* pStored = PKRCOMP_CompressFile(&info, pData, true);
            const uint64_t end = at + info.storedSize;
            const uint64_t next = (end + alignment - 1) / alignment * alignment;
            if (next > 0xFFFFFFFFu) {
                delete[] pStored;
                PKR_SetError("flushPKR: %s would grow past 4 GB", pPath);
                leftOne = true;
                states[d].back() = ENodeState::Left;
                records[d].back() = OldRecord(node);
                continue;
            }
            const bool ok =
                Pkr_WriteAt(fd, at, pStored, info.storedSize) && Pkr_WriteAt(fd, end, zeros, size_t(next - end));
            delete[] pStored;
            if (!ok) return failWrite("a member", at);
            records[d].back() = info;
            states[d].back() = ENodeState::Written;
            at = next;
        }
    }

    // The footer and the records; a member still pending has no record on disk until its data is.
    std::vector<uint8_t> tail;
    uint32_t fileCount = 0;
    std::vector<uint32_t> counts(pArchive->dirs.size());
    for (size_t d = 0; d < pArchive->dirs.size(); ++d) {
        for (size_t i = 0; i < states[d].size(); ++i)
            if (!(states[d][i] == ENodeState::Left && (pArchive->dirs[d].files[i].flags & PKR_NODE_PENDING)))
                ++counts[d];
        fileCount += counts[d];
    }
    PutU32(tail, pArchive->footer.alignment);
    PutU32(tail, uint32_t(pArchive->dirs.size()));
    PutU32(tail, fileCount);
    uint32_t first = 0;
    for (size_t d = 0; d < pArchive->dirs.size(); ++d) {
        PutName(tail, pArchive->dirs[d].info.name);
        PutU32(tail, first);
        PutU32(tail, counts[d]);
        first += counts[d];
    }
    for (size_t d = 0; d < pArchive->dirs.size(); ++d)
        for (size_t i = 0; i < states[d].size(); ++i)
            if (!(states[d][i] == ENodeState::Left && (pArchive->dirs[d].files[i].flags & PKR_NODE_PENDING)))
                PutFileRecord(tail, records[d][i]);
    std::vector<uint8_t> head;
    PutU32(head, PKR_MAGIC);
    PutU32(head, uint32_t(at));
    // Everything the new header reaches is on the disk before the header points at it.
    if (!Pkr_WriteAt(fd, at, tail.data(), tail.size()) || !Pkr_Sync(fd)) return failWrite("the records", at);
    if (!Pkr_WriteAt(fd, 0, head.data(), head.size()) || !Pkr_Sync(fd)) return failWrite("the header", 0);

    // The archive on disk is complete; the records in memory now describe it.
    for (size_t d = 0; d < pArchive->dirs.size(); ++d) {
        SPkrDirNode& dir = pArchive->dirs[d];
        for (size_t i = 0; i < dir.files.size(); ++i) {
            if (states[d][i] != ENodeState::Written) continue;
            dir.files[i].info = records[d][i];
            dir.files[i].flags &= ~(PKR_NODE_PENDING | PKR_NODE_COMPRESSION_CHANGED);
            dir.files[i].diskPath.clear();
        }
    }
    pArchive->header.footerOffset = uint32_t(at);
    Pkr_Renumber(pArchive);
    if (leftOne) return false;  // the archive stays dirty: a later flush tries the rest again
    pArchive->flags &= ~PKR_ARCHIVE_DIRTY;
    return true;
}
