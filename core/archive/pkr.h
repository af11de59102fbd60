// PKR3 archives: one file holding named directories of named members, each stored whole in one of
// five forms with the CRC-32 of its bytes. The game reads them; the writing side builds them.
#pragma once

#include <cstddef>
#include <cstdint>

// On-disk records, parsed field by field (little-endian). The sizes are those of the format.
struct PKR_HEADER {
    uint32_t magic;         // PKR_MAGIC
    uint32_t footerOffset;  // where PKR_FOOTER starts
};

struct PKR_FOOTER {
    uint32_t alignment;  // member data starts on multiples of this
    uint32_t dirCount;
    uint32_t fileCount;  // rebuilt from the directory counts on reading
};

struct PKR_DIRINFO {
    char name[32];   // zero-terminated; the game's directory names end in a backslash
    uint32_t first;  // index of the directory's first file among all file records
    uint32_t count;
};

struct PKR_FILEINFO {
    char name[32];        // zero-terminated file name with extension, no folder
    uint32_t crc;         // standard CRC-32 of the uncompressed bytes (0 for none)
    int32_t compression;  // PKR_COMP_*
    uint32_t offset;      // of the stored bytes in the archive
    uint32_t uncompressedSize;
    uint32_t storedSize;  // equal to uncompressedSize for PKR_COMP_STORED
};

static_assert(sizeof(PKR_HEADER) == 8 && sizeof(PKR_FOOTER) == 12, "PKR3 header and footer sizes");
static_assert(sizeof(PKR_DIRINFO) == 40 && sizeof(PKR_FILEINFO) == 52, "PKR3 record sizes");

constexpr uint32_t PKR_MAGIC = 0x33524B50;  // "PKR3"
constexpr uint32_t PKR_HEADER_SIZE = 8;
constexpr uint32_t PKR_FOOTER_SIZE = 12;
constexpr uint32_t PKR_DIRINFO_SIZE = 40;
constexpr uint32_t PKR_FILEINFO_SIZE = 52;
constexpr uint32_t PKR_NAME_SIZE = 32;  // name fields; at most 31 characters
constexpr uint32_t PKR_DEFAULT_ALIGNMENT = 4;
constexpr size_t PKR_ERROR_SIZE = 512;  // the last-error text, cut to fit
constexpr size_t PKR_PATH_SIZE = 260;   // one slot of the name lists

// Compression methods of PKR_FILEINFO::compression. Below PKR_COMP_STORED means "pick the best",
// which the compressor refuses and stores instead.
constexpr int32_t PKR_COMP_STORED = -2;
constexpr int32_t PKR_COMP_RLE8 = 0;
constexpr int32_t PKR_COMP_RLE16 = 1;
constexpr int32_t PKR_COMP_ZLIB = 2;
constexpr int32_t PKR_COMP_BZIP2 = 3;

// An open archive; owned by the caller from PKR_Open or PKR_Create until PKR_Close. One handle may be
// used from several threads: its state is behind a lock and members are read with positioned reads.
struct PKR_ARCHIVE;
using PKR_HANDLE = PKR_ARCHIVE*;

// One 260-byte slot of the lists made by PKR_GetDirList and PKR_GetFileList, and taken by PKR_AddFiles.
using PKR_NAME_SLOT = char[PKR_PATH_SIZE];

// ---- Reading side: true on success; false with the last error set on failure. ----

// Opens an existing archive (read-only, or read-write for the writing side) and loads its records.
// The handle out is null on failure.
bool PKR_Open(PKR_HANDLE* pHandleOut, const char* pPath, bool readOnly);

// Flushes a dirty archive, closes it and frees the handle (which is gone whatever the result);
// false when the flush failed.
bool PKR_Close(PKR_HANDLE handle);

// A new buffer (new[]; free it with PKR_FreeBuffer) with the member's uncompressed bytes and their
// count; null and 0 on failure. Directory and file names compare case-insensitively.
bool PKR_ReadFile(PKR_HANDLE handle, const char* pDir, const char* pFile, uint8_t** ppBuffer, uint32_t* pSize);
inline void PKR_FreeBuffer(uint8_t* pBuffer) { delete[] pBuffer; }

// Copies the member's record; on failure the record is zero with uncompressed size 0xFFFFFFFF.
bool PKR_GetFileInfo(PKR_HANDLE handle, const char* pDir, const char* pFile, PKR_FILEINFO* pInfo);

// Reads, decompresses and checks the CRC of one member.
bool PKR_VerifyFile(PKR_HANDLE handle, const char* pDir, const char* pFile);

// A new array (new[]; free with delete[]) of zero-padded names, in directory or file order.
bool PKR_GetDirList(PKR_HANDLE handle, PKR_NAME_SLOT** ppList, uint32_t* pCount);
bool PKR_GetFileList(PKR_HANDLE handle, const char* pDir, PKR_NAME_SLOT** ppList, uint32_t* pCount);

// Writes the member's uncompressed bytes to a disk file.
bool PKR_ExtractFile(PKR_HANDLE handle, const char* pDir, const char* pFile, const char* pDestPath);

// Lock: the archive is handed to a streamed member; ordinary reads fail until PKR_UnlockFile.
// PKR_LockFile is false when already locked; PKR_UnlockFile is true at once when not locked. The
// archive's descriptor stays open throughout (and keeps the mode of the open), so a member view
// taken before or during the lock stays valid.
bool PKR_LockFile(PKR_HANDLE handle);
bool PKR_UnlockFile(PKR_HANDLE handle);

// Copies the last-error text (shared by all handles, never cleared); true when there is one.
bool PKR_GetLastError(char* pText, size_t size = PKR_ERROR_SIZE);

// For the mount traces.
const char* PKR_GetPath(PKR_HANDLE handle);
uint32_t PKR_GetDirCount(PKR_HANDLE handle);
uint32_t PKR_GetFileCount(PKR_HANDLE handle);

// A bounded view of a member stored uncompressed (PKR_COMP_STORED only; others are refused), for
// streaming: its bytes are [offset, offset + length) of the descriptor. Only an archive opened
// read-only gives views (nothing can flush it). The descriptor belongs to the archive: never close or
// seek it; read it with pread or PKR_ReadMemberView. Valid until PKR_Close.
struct SPkrMemberView {
    int fd;
    uint64_t offset;
    uint32_t length;
};
bool PKR_GetMemberView(PKR_HANDLE handle, const char* pDir, const char* pFile, SPkrMemberView* pView);
// Reads up to size bytes at position (from the member's start) within the view; the count read, 0 at
// the end, -1 on a read error.
int64_t PKR_ReadMemberView(const SPkrMemberView& view, uint64_t position, void* pOut, size_t size);

// ---- Writing side (never called by the game). ----

// Creates or truncates the archive file and writes the empty archive (20 bytes) at once.
bool PKR_Create(PKR_HANDLE* pHandleOut, const char* pPath);
// A new empty directory; the directory list is sorted and the archive flushed.
bool PKR_AddDir(PKR_HANDLE handle, const char* pDir);
// Queues a disk file as a new member of the directory (its name is the path's last component); the
// data is read, compressed with the default method and written at the next flush (or PKR_Close).
bool PKR_AddFile(PKR_HANDLE handle, const char* pDiskPath, const char* pDir);
// PKR_AddFile for each path (files already added are passed over), then one flush.
bool PKR_AddFiles(PKR_HANDLE handle, const PKR_NAME_SLOT* pPaths, uint32_t count, const char* pDir);
// Renames the member to the record's name and takes its compression method; flushes. A changed
// method is applied by rewriting the member's data at the flush.
bool PKR_SetFileInfo(PKR_HANDLE handle, const char* pDir, const char* pFile, const PKR_FILEINFO* pInfo);
bool PKR_SetFileCompression(PKR_HANDLE handle, const char* pDir, const char* pFile, int32_t method);
bool PKR_SetDefaultCompression(PKR_HANDLE handle, int32_t method);
// Alignment of member data written from now on: 1 to PKR_MAX_ALIGNMENT.
bool PKR_SetAlignment(PKR_HANDLE handle, uint32_t alignment);
constexpr uint32_t PKR_MAX_ALIGNMENT = 0x10000;
