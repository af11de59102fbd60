// What the archive library's files share: the in-memory archive and its helpers. Not for callers.
#pragma once

#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/archive/pkr.h"

constexpr uint32_t PKR_NODE_PENDING = 0x1;              // data still on disk, written at the next flush
constexpr uint32_t PKR_NODE_COMPRESSION_CHANGED = 0x4;  // data still in previousCompression
constexpr uint32_t PKR_ARCHIVE_DIRTY = 0x1;

struct SPkrFileNode {
    PKR_FILEINFO info{};
    std::string diskPath;
    uint32_t flags = 0;
    int32_t previousCompression = PKR_COMP_STORED;
};

// A directory owns its files, kept in file order; the archive's file list is the directories' lists
// one after the other, so a directory's first-file index is always the running sum of counts.
struct SPkrDirNode {
    PKR_DIRINFO info{};
    std::vector<SPkrFileNode> files;
    std::unordered_map<std::string, uint32_t> fileIndex;  // lower-case name -> index in files
};

struct PKR_ARCHIVE {
    std::mutex lock;  // every field below; the main thread and a stream thread share handles
    // The descriptor's lifetime and contents: positioned reads of members hold it shared (taken under
    // `lock`, kept after it is released); a flush and the close hold it exclusive while holding `lock`.
    std::shared_mutex fdLock;
    int fd = -1;
    bool readOnly = false;
    bool locked = false;
    std::string path;
    int32_t defaultCompression = PKR_COMP_STORED;
    PKR_HEADER header{};
    PKR_FOOTER footer{};
    std::vector<SPkrDirNode> dirs;                       // directory order
    std::unordered_map<std::string, uint32_t> dirIndex;  // lower-case name -> index in dirs
    uint32_t flags = 0;
};

// printf-style into the one last-error buffer, cut to fit.
void PKR_SetError(const char* pFormat, ...) __attribute__((format(printf, 1, 2)));

// Names: the bytes of a 32-byte field up to its terminator; lower-case keys for the indices; the C
// runtime's case-insensitive order (ASCII, as in the C locale).
std::string_view Pkr_FieldName(const char (&field)[PKR_NAME_SIZE]);
std::string Pkr_Key(std::string_view name);
int Pkr_CompareNoCase(std::string_view a, std::string_view b);
bool Pkr_EqualNoCase(std::string_view a, std::string_view b);
// Fills a name field with the zero-padded name; false when it does not fit (31 characters at most).
bool Pkr_SetFieldName(char (&field)[PKR_NAME_SIZE], std::string_view name);

// Index upkeep after names or order change, and the counts after files come or go.
void Pkr_RebuildDirIndex(PKR_ARCHIVE* pArchive);
void Pkr_RebuildFileIndex(SPkrDirNode* pDir);
void Pkr_Renumber(PKR_ARCHIVE* pArchive);
void Pkr_SortDirs(PKR_ARCHIVE* pArchive);
void Pkr_SortFiles(SPkrDirNode* pDir);

SPkrDirNode* Pkr_FindDir(PKR_ARCHIVE* pArchive, std::string_view name);

// The member lookup shared by the operations that name a member; messages begin with pOp.
bool Pkr_FindMember(PKR_ARCHIVE* pArchive, const char* pOp, const char* pDir, const char* pFile, SPkrDirNode** ppDir,
                    SPkrFileNode** ppFile);

// Whole positioned reads and writes: false on an error or a short transfer. Pkr_WriteAt and Pkr_Sync
// (fsync) are the one way bytes reach an archive file.
bool Pkr_ReadAt(int fd, uint64_t offset, void* pOut, size_t size);
bool Pkr_WriteAt(int fd, uint64_t offset, const void* pData, size_t size);
bool Pkr_Sync(int fd);

// For tests that stop a flush part way: the hook is called before every archive write (of at least one
// byte) and every sync, numbered from 1 since it was set; false makes that one fail as a full disk
// would. The game never sets it.
using PkrWriteHook = bool (*)(uint32_t number);
void Pkr_SetWriteHook(PkrWriteHook pHook);

// A member as copied out of the archive under its lock, so that it can be read without the lock.
struct SPkrMember {
    PKR_FILEINFO info{};
    std::string dir;
    std::string path;
    int fd = -1;
    uint32_t dataEnd = 0;  // the footer offset: member bytes lie in [PKR_HEADER_SIZE, dataEnd)
};
SPkrMember Pkr_MemberOf(const PKR_ARCHIVE* pArchive, const SPkrDirNode& dir, const PKR_FILEINFO& info);

// Checks a record before its bytes are touched: the method is known, a stored member's sizes agree,
// a non-empty member lies in the data area, the uncompressed size is one the method can describe.
bool Pkr_CheckMember(const char* pOp, const SPkrMember& member);
// Checks the record and reads its stored bytes (new[]; may be empty for an empty member). Takes no
// lock: the caller keeps the descriptor alive (fdLock shared, or the archive's locks held).
bool Pkr_ReadStored(const char* pOp, const SPkrMember& member, uint8_t** ppStored);
// Decompresses stored bytes (consumed) and checks the CRC; the uncompressed bytes go out.
bool Pkr_Unpack(const char* pOp, const SPkrMember& member, uint8_t* pStored, uint8_t** ppOut);

// Appends pending members and members whose method changed and then the records past the end of the
// file, syncs, and writes the header last. A member whose disk file is gone or shrank stays pending and the
// flush reports it after writing the rest; a failed write puts the old bytes back. Lock held.
bool Pkr_Flush(PKR_ARCHIVE* pArchive);
