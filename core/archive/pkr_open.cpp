// Opening an archive: the header, the footer and every record, each checked against the file before
// it is trusted, and against the bytes the file really holds before anything is sized by it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/archive/pkr_internal.h"
#include "core/util/reader.h"
#include "platform/files.h"

namespace {

// Records are read this many at a time, and the tables grow with what was read: a count claimed by the
// file never sizes an allocation by itself.
constexpr uint32_t CHUNK_RECORDS = 1024;

// The first hole (a range the file system holds no bytes for) in [from, to), or `to` when there is
// none. A sparse file's holes read as zeros, so a huge record count can fit its apparent size on only
// a few bytes of disk. File systems that cannot tell holes report none.
uint64_t FirstHole(int fd, uint64_t from, uint64_t to) {
    if (from >= to) return to;
    const off_t hole = lseek(fd, off_t(from), SEEK_HOLE);
    return hole < 0 ? to : std::min(uint64_t(hole), to);
}

// Parses the directory records and appends them; the counts are checked against the running sum.
bool LoadDirs(PKR_ARCHIVE* pArchive, uint64_t offset, uint32_t dirCount) {
    const char* pPath = pArchive->path.c_str();
    std::unique_ptr<uint8_t[]> chunk(new (std::nothrow) uint8_t[CHUNK_RECORDS * PKR_DIRINFO_SIZE]);
    if (!chunk) {
        PKR_SetError("PKR_Open: Cannot allocate the directory records of %s", pPath);
        return false;
    }
    uint64_t expectedFirst = 0;
    std::unordered_set<std::string> exact;
    for (uint32_t i = 0; i < dirCount; i += CHUNK_RECORDS) {
        const uint32_t n = std::min(CHUNK_RECORDS, dirCount - i);
        if (!Pkr_ReadAt(pArchive->fd, offset, chunk.get(), size_t(n) * PKR_DIRINFO_SIZE)) {
            PKR_SetError("PKR_Open: Error reading PKR_DIRINFO %i from %s", int(i), pPath);
            return false;
        }
        offset += uint64_t(n) * PKR_DIRINFO_SIZE;
        CByteReader r(chunk.get(), size_t(n) * PKR_DIRINFO_SIZE);
        for (uint32_t k = i; k < i + n; ++k) {
            SPkrDirNode node;
            r.copy(node.info.name, PKR_NAME_SIZE);
            node.info.first = r.u32();
            node.info.count = r.u32();
            if (strnlen(node.info.name, PKR_NAME_SIZE) == PKR_NAME_SIZE) {
                PKR_SetError("PKR_Open: PKR_DIRINFO %i of %s has a name without terminator", int(k), pPath);
                return false;
            }
            if (node.info.first != expectedFirst) {
                PKR_SetError("PKR_Open: PKR_DIRINFO %i of %s gives first file %u, should be %llu", int(k), pPath,
                             node.info.first, static_cast<unsigned long long>(expectedFirst));
                return false;
            }
            expectedFirst += node.info.count;
            if (!exact.emplace(Pkr_FieldName(node.info.name)).second) {
                PKR_SetError("dirAddToPKR: Dir already added.");
                return false;
            }
            // Names equal but for case are kept; lookups ignore case and find the first.
            pArchive->dirIndex.emplace(Pkr_Key(Pkr_FieldName(node.info.name)), k);
            pArchive->dirs.push_back(std::move(node));
        }
    }
    pArchive->footer.dirCount = dirCount;
    return true;
}

// Parses each directory's file records, assigned to the directories by position, after their total
// was checked against the bytes the file holds.
bool LoadFiles(PKR_ARCHIVE* pArchive, uint64_t offset, uint64_t available) {
    const char* pPath = pArchive->path.c_str();
    uint64_t needed = 0;
    for (uint32_t d = 0; d < pArchive->dirs.size(); ++d) {
        needed += uint64_t(pArchive->dirs[d].info.count) * PKR_FILEINFO_SIZE;
        if (needed > available) {
            PKR_SetError("PKR_Open: Error reading PKR_FILEINFO %i from %s", int(d), pPath);
            return false;
        }
    }
    const uint64_t hole = FirstHole(pArchive->fd, offset, offset + needed);
    if (hole < offset + needed) {
        PKR_SetError("PKR_Open: %s claims %llu file records, but the file holds no bytes for them from offset %llX",
                     pPath, static_cast<unsigned long long>(needed / PKR_FILEINFO_SIZE),
                     static_cast<unsigned long long>(hole));
        return false;
    }
    std::unique_ptr<uint8_t[]> chunk(new (std::nothrow) uint8_t[CHUNK_RECORDS * PKR_FILEINFO_SIZE]);
    if (!chunk) {
        PKR_SetError("PKR_Open: Cannot allocate the file records of %s", pPath);
        return false;
    }
    uint32_t total = 0;
    for (uint32_t d = 0; d < pArchive->dirs.size(); ++d) {
        SPkrDirNode& dir = pArchive->dirs[d];
        const uint32_t count = dir.info.count;
        std::unordered_set<std::string> exact;
        for (uint32_t i = 0; i < count; i += CHUNK_RECORDS) {
            const uint32_t n = std::min(CHUNK_RECORDS, count - i);
            if (!Pkr_ReadAt(pArchive->fd, offset, chunk.get(), size_t(n) * PKR_FILEINFO_SIZE)) {
                PKR_SetError("PKR_Open: Error reading PKR_FILEINFO %i from %s", int(d), pPath);
                return false;
            }
            offset += uint64_t(n) * PKR_FILEINFO_SIZE;
            CByteReader r(chunk.get(), size_t(n) * PKR_FILEINFO_SIZE);
            for (uint32_t k = i; k < i + n; ++k) {
                SPkrFileNode node;
                PKR_FILEINFO& info = node.info;
                r.copy(info.name, PKR_NAME_SIZE);
                info.crc = r.u32();
                info.compression = r.s32();
                info.offset = r.u32();
                info.uncompressedSize = r.u32();
                info.storedSize = r.u32();
                if (strnlen(info.name, PKR_NAME_SIZE) == PKR_NAME_SIZE) {
                    PKR_SetError("PKR_Open: PKR_FILEINFO %u of %s has a name without terminator", total + k, pPath);
                    return false;
                }
                if (!exact.emplace(Pkr_FieldName(info.name)).second) {
                    PKR_SetError("fileAddToPKR: File Already added.");
                    return false;
                }
                dir.fileIndex.emplace(Pkr_Key(Pkr_FieldName(info.name)), k);
                dir.files.push_back(std::move(node));
            }
        }
        total += count;
    }
    pArchive->footer.fileCount = total;
    return true;
}

bool Load(PKR_ARCHIVE* pArchive) {
    const char* pPath = pArchive->path.c_str();
    struct stat st {};
    if (fstat(pArchive->fd, &st) != 0) {
        PKR_SetError("PKR_Open: Error reading PKR_HEADER from %s", pPath);
        return false;
    }
    const uint64_t fileSize = uint64_t(st.st_size);

    uint8_t head[PKR_HEADER_SIZE];
    if (fileSize < PKR_HEADER_SIZE || !Pkr_ReadAt(pArchive->fd, 0, head, sizeof head)) {
        PKR_SetError("PKR_Open: Error reading PKR_HEADER from %s", pPath);
        return false;
    }
    CByteReader hr(head, sizeof head);
    pArchive->header.magic = hr.u32();
    pArchive->header.footerOffset = hr.u32();
    if (pArchive->header.magic != PKR_MAGIC) {
        PKR_SetError("PKR_Open: %s is not a valid PKR. Magic code %08X isn't correct, should be %08X", pPath,
                     pArchive->header.magic, PKR_MAGIC);
        return false;
    }

    // The footer, then the records; each block is checked against the file's size before it is read.
    const uint64_t footerOffset = pArchive->header.footerOffset;
    uint8_t foot[PKR_FOOTER_SIZE];
    if (footerOffset < PKR_HEADER_SIZE || footerOffset + PKR_FOOTER_SIZE > fileSize ||
        !Pkr_ReadAt(pArchive->fd, footerOffset, foot, sizeof foot)) {
        PKR_SetError("PKR_Open: Error reading PKR_FOOTER from %s", pPath);
        return false;
    }
    CByteReader fr(foot, sizeof foot);
    pArchive->footer.alignment = fr.u32();
    const uint32_t dirCount = fr.u32();
    fr.u32();  // the stored file count is rebuilt from the directories

    const uint64_t dirsOffset = footerOffset + PKR_FOOTER_SIZE;
    const uint64_t dirsSize = uint64_t(dirCount) * PKR_DIRINFO_SIZE;
    if (dirsSize > fileSize - dirsOffset) {
        PKR_SetError("PKR_Open: Error reading PKR_DIRINFO %i from %s", int((fileSize - dirsOffset) / PKR_DIRINFO_SIZE),
                     pPath);
        return false;
    }
    const uint64_t hole = FirstHole(pArchive->fd, dirsOffset, dirsOffset + dirsSize);
    if (hole < dirsOffset + dirsSize) {
        PKR_SetError("PKR_Open: %s claims %u directory records, but the file holds no bytes for them from offset %llX",
                     pPath, dirCount, static_cast<unsigned long long>(hole));
        return false;
    }
    if (!LoadDirs(pArchive, dirsOffset, dirCount)) return false;

    const uint64_t filesOffset = dirsOffset + dirsSize;
    return LoadFiles(pArchive, filesOffset, fileSize - filesOffset);
}

}  // namespace

bool PKR_Open(PKR_HANDLE* pHandleOut, const char* pPath, bool readOnly) {
    if (pHandleOut) *pHandleOut = nullptr;
    if (!pHandleOut || !pPath) {
        PKR_SetError("PKR_Open: No handle or path");
        return false;
    }
    std::unique_ptr<PKR_ARCHIVE> archive(new (std::nothrow) PKR_ARCHIVE);
    if (!archive) {
        PKR_SetError("PKR_Open: Cannot allocate handle");
        return false;
    }
    archive->path = pPath;
    archive->readOnly = readOnly;

    // Only a regular file opens (a pipe or a device would block the open or the reads); read-only
    // first, so that a missing archive is told apart from one that cannot be written.
    const char* pReason = nullptr;
    errno = 0;
    int fd = Plat_OpenRegularFile(pPath, false, &pReason);
    if (fd < 0) {
        if (errno == ENOENT)
            PKR_SetError("PKR_Open: PKR file is not found at %s", pPath);
        else
            PKR_SetError("PKR_Open: Could not open %s: %s", pPath, pReason);
        return false;
    }
    if (!readOnly) {
        close(fd);
        fd = Plat_OpenRegularFile(pPath, true, &pReason);
        if (fd < 0) {
            PKR_SetError("PKR_Open: Could not open %s for writing: %s", pPath, pReason);
            return false;
        }
    }
    archive->fd = fd;
    // The tables grow with the records read; memory running out on the way is a failed open.
    bool loaded;
    try {
        loaded = Load(archive.get());
    } catch (const std::bad_alloc&) {
        PKR_SetError("PKR_Open: Not enough memory for the records of %s", pPath);
        loaded = false;
    }
    if (!loaded) {
        close(archive->fd);
        return false;
    }
    archive->defaultCompression = PKR_COMP_STORED;
    *pHandleOut = archive.release();
    return true;
}
