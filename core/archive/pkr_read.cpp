// Reading members: whole reads with their CRC check, records, lists, extraction and the bounded view
// that streamed members are read through.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <shared_mutex>
#include <string>

#include "core/archive/pkr_internal.h"
#include "core/archive/pkrcomp.h"
#include "platform/output.h"

namespace {

// Checks the handle; a locked archive refuses ordinary reads. Archive lock held.
bool Usable(PKR_HANDLE handle, const char* pOp) {
    // The null test has to come first, because the later tests read the archive. The `locked` flag
    // may change under another thread, so a caller with a real handle must hold the archive lock;
    // with a null handle there is no lock to take.
    if (!handle) {
        PKR_SetError("%s: No archive", pOp);
        return false;
    }
    if (handle->locked) {
        PKR_SetError("%s: %s is locked", pOp, handle->path.c_str());
        return false;
    }
    return true;
}

// The lookup under the archive's lock: the member is copied out and the descriptor is held shared,
// so the stored bytes can be allocated and read after the lock is released.
bool FindMember(PKR_HANDLE handle, const char* pOp, const char* pDir, const char* pFile, bool verify, SPkrMember* pOut,
                std::shared_lock<std::shared_mutex>* pFdGuard) {
    // A null handle is turned away before the guard below, which would otherwise lock a mutex
    // inside a null archive. Usable is called here just for its error message and its false.
    if (!handle) return Usable(handle, pOp);
    std::lock_guard<std::mutex> guard(handle->lock);
    if (!Usable(handle, pOp)) return false;
    SPkrDirNode* pDirNode;
    SPkrFileNode* pNode;
    if (!Pkr_FindMember(handle, pOp, pDir, pFile, &pDirNode, &pNode)) return false;
    // A pending member's bytes are still in its file on disk, so the archive has nothing to check
    // a CRC against. An ordinary read passes this test and fails later, in LoadMember, because
    // AddFileLocked leaves the stored size at 0.
    if (verify && (pNode->flags & PKR_NODE_PENDING)) {
        PKR_SetError("%s: This file has not been added, cannot be verified.", pOp);
        return false;
    }
    *pOut = Pkr_MemberOf(handle, *pDirNode, pNode->info);
    *pFdGuard = std::shared_lock<std::shared_mutex>(handle->fdLock);
    // The shared hold on fdLock is taken while the archive lock is still held, so no flush can
    // slip in between and move the bytes the copied record points to. The order is `lock` first
    // and fdLock second, the same as a flush uses; taking them the other way round could deadlock.
    return true;
}

// Reads, decompresses and checks a member found by FindMember.
bool LoadMember(const char* pOp, const SPkrMember& m, uint8_t** ppOut) {
    *ppOut = nullptr;
    // An empty member counts as a failure for reading and verifying, since there are no stored
    // bytes to check. PKR_ExtractFile handles that case itself and so does not come through here.
    if (m.info.storedSize == 0) {
        PKR_SetError("%s: File has no size, cannot verify", pOp);
        return false;
    }
    // The stored buffer passes from Pkr_ReadStored to Pkr_Unpack, which consumes it on success and
    // on failure, so nothing is freed here. If the read fails, the && stops before Pkr_Unpack sees
    // the pointer.
    uint8_t* pStored;
    return Pkr_ReadStored(pOp, m, &pStored) && Pkr_Unpack(pOp, m, pStored, ppOut);
}

}  // namespace

// Everything is copied by value because a node's address does not last: adding or sorting files
// moves nodes as soon as the lock is free. The descriptor is copied as a plain number and not
// duplicated, so it stays good only while fdLock or the archive lock keeps the file open.
SPkrMember Pkr_MemberOf(const PKR_ARCHIVE* pArchive, const SPkrDirNode& dir, const PKR_FILEINFO& info) {
    SPkrMember m;
    m.info = info;
    m.dir = Pkr_FieldName(dir.info.name);
    m.path = pArchive->path;
    m.fd = pArchive->fd;
    m.dataEnd = pArchive->header.footerOffset;
    return m;
}

bool Pkr_CheckMember(const char* pOp, const SPkrMember& m) {
    const PKR_FILEINFO& info = m.info;
    const char* pPath = m.path.c_str();
    const char* pDir = m.dir.c_str();
    const char* pFile = info.name;
    // This test comes first because the size limit at the end is worked out from the method and
    // needs one that is known.
    if (!PKRCOMP_IsKnownMethod(info.compression)) {
        PKR_SetError("%s: Unknown compression method %i of %s\\%s in %s", pOp, info.compression, pDir, pFile, pPath);
        return false;
    }
    if (info.compression == PKR_COMP_STORED && info.storedSize != info.uncompressedSize) {
        PKR_SetError("%s: Stored file %s\\%s in %s has stored size %u but size %u", pOp, pDir, pFile, pPath,
                     info.storedSize, info.uncompressedSize);
        return false;
    }
    // The sum is done in 64 bits because two 32-bit values can wrap: offset FFFFFFF0 plus 20 hex
    // bytes would give 10 and pass. The end is exclusive: with dataEnd 1000, offset 900 and 100
    // bytes fit, while 101 bytes do not. An empty member has no bytes to place, so its offset is
    // ignored.
    if (info.storedSize != 0 &&
        (info.offset < PKR_HEADER_SIZE || uint64_t(info.offset) + info.storedSize > m.dataEnd)) {
        PKR_SetError("%s: File %s\\%s lies outside the data of %s (offset %08X, %u bytes)", pOp, pDir, pFile, pPath,
                     info.offset, info.storedSize);
        return false;
    }
    // The uncompressed size is a claim in the record, and it decides how much output is expected
    // and how many bytes the CRC covers. Tying it to the stored size keeps a tiny member from
    // claiming gigabytes.
    if (info.uncompressedSize > PKRCOMP_MaxUncompressedSize(info.compression, info.storedSize)) {
        PKR_SetError("%s: File %s\\%s in %s cannot hold %u bytes in %u stored bytes (method %i)", pOp, pDir, pFile,
                     pPath, info.uncompressedSize, info.storedSize, info.compression);
        return false;
    }
    return true;
}

// On success the caller owns the buffer and normally hands it straight to Pkr_Unpack. On failure
// *ppStored is null and nothing is left to free.
bool Pkr_ReadStored(const char* pOp, const SPkrMember& m, uint8_t** ppStored) {
    *ppStored = nullptr;
    if (!Pkr_CheckMember(pOp, m)) return false;
    const PKR_FILEINFO& info = m.info;
    // An empty member gets one byte, so that success yields a real buffer. The size was checked
    // against the data area just above, so the allocation cannot exceed what the archive's data
    // range spans.
    uint8_t* pStored = new (std::nothrow) uint8_t[info.storedSize ? info.storedSize : 1];
    if (!pStored) {
        PKR_SetError("%s: Not enough memory", pOp);
        return false;
    }
    if (!Pkr_ReadAt(m.fd, info.offset, pStored, info.storedSize)) {
        delete[] pStored;
        PKR_SetError("%s: Error reading file %s\\%s", pOp, m.dir.c_str(), info.name);
        return false;
    }
    *ppStored = pStored;
    return true;
}

// The record's sizes are used here without another check, so the member must have passed
// Pkr_CheckMember, which Pkr_ReadStored sees to.
bool Pkr_Unpack(const char* pOp, const SPkrMember& m, uint8_t* pStored, uint8_t** ppOut) {
    *ppOut = nullptr;
    const PKR_FILEINFO& info = m.info;
    uint8_t* pOut = PKRCOMP_DecompressFile(&info, pStored, true);
    if (!pOut) {
        // No buffer has CRC 0; that would pass as a sound member when the record's CRC is 0 too.
        if (info.crc != 0)
            PKR_SetError("fileCRCCheck: Bad CRC. %08X bad. %08X correct. File is Damaged.", 0u, info.crc);
        else
            PKR_SetError("%s: Could not decompress file %s\\%s of %s (method %i)", pOp, m.dir.c_str(), info.name,
                         m.path.c_str(), info.compression);
        return false;
    }
    // The CRC covers the uncompressed bytes, so it catches damage in the stored data as well as a
    // record whose method does not match its data.
    const uint32_t crc = PKRCOMP_Crc32(pOut, info.uncompressedSize);
    if (crc != info.crc) {
        PKR_SetError("fileCRCCheck: Bad CRC. %08X bad. %08X correct. File is Damaged.", crc, info.crc);
        delete[] pOut;
        return false;
    }
    *ppOut = pOut;
    return true;
}

// Either output pointer may be null. Without ppBuffer the member is still read and checked in
// full, and the buffer is dropped. With it, the caller owns the buffer.
bool PKR_ReadFile(PKR_HANDLE handle, const char* pDir, const char* pFile, uint8_t** ppBuffer, uint32_t* pSize) {
    const char* pOp = "PKR_ReadFile";
    if (ppBuffer) *ppBuffer = nullptr;
    if (pSize) *pSize = 0;
    SPkrMember m;
    // Declared at function level so that the shared hold lasts through the read and the
    // decompression. Other readers can run meanwhile, but a flush or close waits until this
    // function returns.
    std::shared_lock<std::shared_mutex> fdGuard;
    uint8_t* pOut;
    if (!FindMember(handle, pOp, pDir, pFile, false, &m, &fdGuard) || !LoadMember(pOp, m, &pOut)) return false;
    if (ppBuffer)
        *ppBuffer = pOut;
    else
        delete[] pOut;
    if (pSize) *pSize = m.info.uncompressedSize;
    return true;
}

bool PKR_VerifyFile(PKR_HANDLE handle, const char* pDir, const char* pFile) {
    const char* pOp = "PKR_VerifyFile";
    SPkrMember m;
    std::shared_lock<std::shared_mutex> fdGuard;
    uint8_t* pOut;
    if (!FindMember(handle, pOp, pDir, pFile, true, &m, &fdGuard) || !LoadMember(pOp, m, &pOut)) return false;
    delete[] pOut;
    return true;
}

bool PKR_GetFileInfo(PKR_HANDLE handle, const char* pDir, const char* pFile, PKR_FILEINFO* pInfo) {
    PKR_FILEINFO info{};
    // On failure the caller gets a zeroed record with this size, which tells a missing member from
    // an empty one whose size is 0.
    info.uncompressedSize = 0xFFFFFFFF;
    bool ok = false;
    if (!handle) {
        PKR_SetError("PKR_GetFileInfo: No archive");
    } else {
        // This goes straight to Pkr_FindMember and not through Usable, so a locked archive still
        // answers questions about its records. Only memory is read, so fdLock is not needed.
        std::lock_guard<std::mutex> guard(handle->lock);
        SPkrDirNode* pDirNode;
        SPkrFileNode* pNode;
        if (Pkr_FindMember(handle, "PKR_GetFileInfo", pDir, pFile, &pDirNode, &pNode)) {
            info = pNode->info;
            ok = true;
        }
    }
    if (pInfo) *pInfo = info;
    return ok;
}

namespace {
// A new list of the records' names, one zero-padded slot each.
template <typename TRecords>
bool MakeNameList(const TRecords& records, PKR_NAME_SLOT** ppList, uint32_t* pCount, const char* pOp) {
    PKR_NAME_SLOT* pList = new (std::nothrow) PKR_NAME_SLOT[records.size()];
    if (!pList) {
        PKR_SetError("%s: Not enough Memory", pOp);
        return false;
    }
    // The zeroing supplies the terminators: the copy below moves just the bytes of the name,
    // without its ending zero.
    std::memset(pList, 0, sizeof(PKR_NAME_SLOT) * records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        const std::string_view name = Pkr_FieldName(records[i].info.name);
        std::memcpy(pList[i], name.data(), name.size());
    }
    *ppList = pList;
    *pCount = uint32_t(records.size());
    return true;
}
}  // namespace

bool PKR_GetDirList(PKR_HANDLE handle, PKR_NAME_SLOT** ppList, uint32_t* pCount) {
    *ppList = nullptr;
    *pCount = 0;
    if (!handle) {
        PKR_SetError("PKR_GetDirList: No archive");
        return false;
    }
    std::lock_guard<std::mutex> guard(handle->lock);
    if (handle->dirs.empty()) {
        PKR_SetError("PKR_GetDirList: There are no directories");
        return false;
    }
    return MakeNameList(handle->dirs, ppList, pCount, "PKR_GetDirList");
}

bool PKR_GetFileList(PKR_HANDLE handle, const char* pDir, PKR_NAME_SLOT** ppList, uint32_t* pCount) {
    *ppList = nullptr;
    *pCount = 0;
    if (!handle) {
        PKR_SetError("PKR_GetFileList: No archive");
        return false;
    }
    std::lock_guard<std::mutex> guard(handle->lock);
    // This tests the whole archive and comes before the directory lookup, so an archive without
    // files reports that even when the directory name is wrong too.
    if (handle->footer.fileCount == 0) {
        PKR_SetError("PKR_GetFileList: There are no files");
        return false;
    }
    const SPkrDirNode* pNode = Pkr_FindDir(handle, pDir ? pDir : "");
    if (!pNode) {
        PKR_SetError("PKR_GetFileList: The directory %s is not found", pDir ? pDir : "");
        return false;
    }
    if (pNode->files.empty()) {
        PKR_SetError("PKR_GetFileList: The directory %.32s has no files", pNode->info.name);
        return false;
    }
    return MakeNameList(pNode->files, ppList, pCount, "PKR_GetFileList");
}

bool PKR_ExtractFile(PKR_HANDLE handle, const char* pDir, const char* pFile, const char* pDestPath) {
    const char* pOp = "PKR_ExtractFile";
    SPkrMember m;
    std::shared_lock<std::shared_mutex> fdGuard;
    if (!FindMember(handle, pOp, pDir, pFile, false, &m, &fdGuard)) return false;
    const PKR_FILEINFO& info = m.info;
    if (!pDestPath) pDestPath = "";
    uint8_t* pOut = nullptr;
    if (info.storedSize == 0) {
        // Only a member that is really empty extracts to an empty file.
        PKR_SetError("%s: File has no size, cannot verify", pOp);
        if (info.uncompressedSize != 0) return false;
        if (info.crc != 0) {
            PKR_SetError("fileCRCCheck: Bad CRC. %08X bad. %08X correct. File is Damaged.", 0u, info.crc);
            return false;
        }
        Plat_OutputF(EOutput::Out, "%s: %s\n", pOp, pDestPath);
    } else {
        // The member is fully read and checked before the destination is opened, so a damaged one
        // leaves an existing file at that path as it was.
        Plat_OutputF(EOutput::Out, "%s: %s\n", pOp, pDestPath);
        uint8_t* pStored;
        if (!Pkr_ReadStored(pOp, m, &pStored) || !Pkr_Unpack(pOp, m, pStored, &pOut)) return false;
    }
    // The bytes are in memory now, so the descriptor is let go before the slow disk write and a
    // waiting flush need not sit through it.
    fdGuard.unlock();
    FILE* pDest = std::fopen(pDestPath, "wb+");
    if (!pDest) {
        delete[] pOut;
        PKR_SetError("%s: Could not open file %s", pOp, pDestPath);
        return false;
    }
    const size_t size = info.uncompressedSize;
    // For an empty member pOut is null, so fwrite is skipped and the file stays at length 0.
    const bool written = (size == 0 || std::fwrite(pOut, 1, size, pDest) == size);
    // Buffered data may reach the disk only in fclose, so a full disk can show up here after
    // fwrite reported success. The close runs whether or not the write worked.
    const bool closed = std::fclose(pDest) == 0;
    delete[] pOut;
    if (!written || !closed) {
        PKR_SetError("%s: Could not write %i bytes to %s", pOp, int(size), pDestPath);
        return false;
    }
    return true;
}

// Read-only archives only: a flush or close of a writable one would pull the descriptor from under
// the view.
bool PKR_GetMemberView(PKR_HANDLE handle, const char* pDir, const char* pFile, SPkrMemberView* pView) {
    const char* pOp = "PKR_GetMemberView";
    *pView = SPkrMemberView{-1, 0, 0};
    if (!handle) return Usable(handle, pOp);
    std::lock_guard<std::mutex> guard(handle->lock);
    if (!handle->readOnly) {
        PKR_SetError("%s: %s is open for writing", pOp, handle->path.c_str());
        return false;
    }
    SPkrDirNode* pDirNode;
    SPkrFileNode* pNode;
    if (!Pkr_FindMember(handle, pOp, pDir, pFile, &pDirNode, &pNode)) return false;
    const SPkrMember m = Pkr_MemberOf(handle, *pDirNode, pNode->info);
    // A view maps a position straight to a file offset, which holds only for uncompressed bytes.
    if (m.info.compression != PKR_COMP_STORED) {
        PKR_SetError("%s: File %s\\%s of %s is not stored uncompressed (method %i)", pOp, m.dir.c_str(), m.info.name,
                     m.path.c_str(), m.info.compression);
        return false;
    }
    // The range is checked once here; PKR_ReadMemberView then relies on it and only clamps to the
    // view's length.
    if (!Pkr_CheckMember(pOp, m)) return false;
    *pView = SPkrMemberView{m.fd, m.info.offset, m.info.storedSize};
    return true;
}

// Returns the bytes read, 0 at or past the end, and -1 on failure. No lock is taken and no
// position is kept, so the caller tracks its own and the archive must stay open while the view is
// in use.
int64_t PKR_ReadMemberView(const SPkrMemberView& view, uint64_t position, void* pOut, size_t size) {
    if (view.fd < 0) return -1;
    if (position >= view.length) return 0;
    // The test above makes this subtraction unable to wrap. For a view of 100 bytes, a read of 20
    // at position 90 is cut to 10 and returns 10.
    const uint64_t left = view.length - position;
    if (size > left) size = size_t(left);
    return Pkr_ReadAt(view.fd, view.offset + position, pOut, size) ? int64_t(size) : -1;
}
