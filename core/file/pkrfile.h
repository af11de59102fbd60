// The PC file layer: game files served from the archive data.pkr, whole members read into one of five
// slots, and streamed .bik members handed out as bounded views of the archive.
#pragma once

#include <cstdint>

#include "core/archive/pkr.h"
#include "core/file/hostfs.h"

// A handle of this layer. Slot handles are (slot + 1) ^ 0xFF, 0xFE for slot 0 down to 0xFA; view handles
// lie in a range of their own; 0 means failure. Every handle passed in is range-checked.
using PkrFileHandle = uint32_t;

constexpr int PKRFILE_SLOTS = 5;
constexpr PkrFileHandle PKRFILE_SLOT_HANDLE_FIRST = 0xFE;  // slot 0
constexpr PkrFileHandle PKRFILE_SLOT_HANDLE_LAST = 0xFA;   // slot 4
constexpr int PKRFILE_VIEWS = 2;
constexpr PkrFileHandle PKRFILE_VIEW_HANDLE_BASE = 0x1000;
constexpr uint32_t PKRFILE_SECTOR = 2048;
constexpr uint32_t PKRFILE_NAME_SIZE = PKR_NAME_SIZE;  // directory and member names, with the NUL

struct SPkrFileSlot {
    uint8_t* mpData;  // the whole decompressed member; null when the slot is free
    uint32_t mPosition;
    uint32_t mSize;
};

// The slot table is main-thread only. The timer thread (a voice stream opened by the speech service) and
// the stream thread touch only the views, which, with DataArchive's changes, are behind one lock; the
// archive itself reads with positioned reads, so views and whole-member reads never disturb each other.
extern PKR_HANDLE DataArchive;
extern char CurrentFolder[HOSTFS_PATH_SIZE];
extern const char* const DataPrefix;  // "data\"
extern SPkrFileSlot PkrFileSlots[PKRFILE_SLOTS];

int PkrFile_Mount();  // returns 0
// True once a member of data.pkr was found but did not read back (told on standard error then).
bool PkrFile_DataDamaged();
// What went wrong with data.pkr, as told on standard error (the file and its folder named); empty when
// nothing did. Main thread.
const char* PkrFile_DataProblem();
void PkrFile_Unmount();

// A slot handle, a view handle for a member of a folder whose name ends in ".bik", or 0.
PkrFileHandle PkrFile_Open(const char* pPath);
inline bool PkrFile_IsView(PkrFileHandle handle) {
    return handle >= PKRFILE_VIEW_HANDLE_BASE && handle < PKRFILE_VIEW_HANDLE_BASE + PKRFILE_VIEWS;
}
// The slot's size (0 for anything but an open slot); returns 1.
int PkrFile_GetSize(PkrFileHandle handle, uint32_t* pSize);
// Copies up to sectors x 2048 bytes from the slot's position and advances it; returns 0.
int PkrFile_Read(PkrFileHandle handle, uint32_t sectors, void* pDestination);
// Moves the slot's position back to the member's start (a bad handle is traced).
void PkrFile_Rewind(PkrFileHandle handle);
void PkrFile_Close(PkrFileHandle handle);

// Reads up to size bytes at position within the member behind a view handle: the count, 0 at its end,
// -1 for a bad handle or a read error. Positioned reads, so the archive's ordinary reads go on meanwhile.
int64_t PkrFile_ReadView(PkrFileHandle handle, uint64_t position, void* pOut, uint32_t size);

// The bounded view behind a view handle, for a stream decoder to read; false for any other handle.
bool PkrFile_GetView(PkrFileHandle handle, SPkrMemberView* pView);

// The archive traces shared by both mounts: the last error, and the name and counts of an archive
// just opened.
void PkrFile_TraceLastError();
void PkrFile_TraceMounted(PKR_HANDLE archive);
// Opens an archive read-only, only when it is a regular file (PKR_Open would block on a pipe for
// good). On success traces the name and counts; on failure traces the reason and copies it out.
bool PkrFile_OpenArchive(PKR_HANDLE* pHandleOut, const char* pPath, char* pReason, size_t reasonSize);

// Splits a game path into the archive directory ("data\" + folder + "\", or "data\") and the file
// name at its last backslash; false (with a trace) when either does not fit a name field.
bool PkrFile_SplitPath(const char* pPath, char (&dir)[PKRFILE_NAME_SIZE], char (&file)[PKRFILE_NAME_SIZE]);
