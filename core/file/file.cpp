// The console file API over the PC file layer: one file open at a time, copied out sector by sector.
#include "core/file/file.h"

#include <cstring>

#include "core/memory/mem.h"
#include "core/system/services.h"
#include "core/system/sys.h"

// Keeps the state of one open file and moves its bytes to the caller. File_Open closes the
// previous file, stops streams and records the handle and size that File_Read then works from.
// File_Read raises FileBusy while it copies, and File_LoadWhole waits for it to drop before
// opening. File_Init must run first, since it mounts the archives and allocates the bounce buffer.
uint8_t FileSysStarted = 0;
std::atomic<int32_t> FileBusy{0};
PkrFileHandle FileHandle = 0;
uint32_t FileSize = 0;
char FileName[FILE_NAME_SIZE];
uint8_t* FileBounceBuffer = nullptr;

void File_Init() {
    if (FileSysStarted) return;
    FileSysStarted = 1;
    FileBusy = 0;
    PkrFile_Mount();
    FileBounceBuffer = static_cast<uint8_t*>(Sys_Malloc(FILE_BOUNCE_SIZE));
    if (!FileBounceBuffer) Sys_Assert("Out of system memory.");
}

void File_Exit() {
    if (FileHandle) PkrFile_Close(FileHandle);
    FileHandle = 0;
    FileSize = 0;
    if (FileBounceBuffer) Sys_Free(FileBounceBuffer);
    FileBounceBuffer = nullptr;
    FileSysStarted = 0;
}

uint32_t File_Open(const char* pName) {
    Sys_Assert(FileBusy.load() == 0, "Previous file not finished loading");
    // Closing first gives the old file's slot back before the new one is taken.
    if (FileHandle) PkrFile_Close(FileHandle);
    FileHandle = 0;
    FileSize = 0;
    // Ends any streamed member before the archive is read again.
    if (UpperServices.mpStopStreams) UpperServices.mpStopStreams();

    FileName[0] = 0;
    if (pName) {
        std::strncpy(FileName, pName, sizeof FileName - 1);
        FileName[sizeof FileName - 1] = 0;
    }
    FileHandle = pName ? PkrFile_Open(pName) : 0;
    if (PkrFile_IsView(FileHandle)) {
        // A streamed member has no whole copy to read; streams open it through the PC layer.
        PkrFile_Close(FileHandle);
        FileHandle = 0;
    }
    if (!FileHandle) {
        Sys_Assert("unable to open file %s", FileName);
        return 0;
    }
    FileBusy = 0;
    PkrFile_GetSize(FileHandle, &FileSize);
    return FileSize;
}

void File_Read(void* pDestination) {
    if (FileBusy.load() != 0 || !FileHandle) {
        Sys_Assert("No file has been opened yet");
        return;
    }
    if (!pDestination) {
        Sys_Assert("Reading to NULL pointer");
        return;
    }
    if (FileSize == 0) {
        Sys_Assert("Empty file");
        return;
    }
    FileBusy = FILE_BUSY_READING;
    PkrFile_Rewind(FileHandle);  // every read gives the whole file
    auto* p = static_cast<uint8_t*>(pDestination);
    uint32_t left = FileSize;
    // An aligned destination takes its whole sectors directly. With 5000 bytes, two sectors (4096
    // bytes) go straight in and 904 are left for the bounce buffer; an unaligned one gets 2048,
    // 2048 and 904 through it.
    if (left > PKRFILE_SECTOR && reinterpret_cast<uintptr_t>(p) % 32 == 0) {
        uint32_t sectors = left / PKRFILE_SECTOR;
        PkrFile_Read(FileHandle, sectors, p);
        p += size_t(sectors) * PKRFILE_SECTOR;
        left -= sectors * PKRFILE_SECTOR;
    }
    if (left && !FileBounceBuffer) {
        Sys_Assert("Out of system memory.");
        left = 0;
    }
    // The last sector, full or partial, is left for the copy below, which moves just the bytes
    // that remain.
    while (left > PKRFILE_SECTOR) {
        PkrFile_Read(FileHandle, 1, FileBounceBuffer);
        std::memcpy(p, FileBounceBuffer, PKRFILE_SECTOR);
        p += PKRFILE_SECTOR;
        left -= PKRFILE_SECTOR;
    }
    if (left) {
        PkrFile_Read(FileHandle, 1, FileBounceBuffer);
        std::memcpy(p, FileBounceBuffer, left);
    }
    FileBusy = 0;
}

// An empty file also gives null with size 0. The file stays open until the next File_Open or
// File_Exit; the caller frees just the buffer, with File_FreeWhole.
uint8_t* File_LoadWhole(const char* pName, uint32_t* pSize) {
    File_WaitIdle();
    *pSize = 0;
    uint32_t size = File_Open(pName);
    if (size == 0) return nullptr;
    auto* pBuffer = static_cast<uint8_t*>(Sys_Malloc(size));
    if (!pBuffer) {
        Sys_Assert("Out of system memory.");
        return nullptr;
    }
    File_Read(pBuffer);
    *pSize = size;
    return pBuffer;
}

void File_FreeWhole(void* pBuffer) {
    if (!pBuffer) {
        Sys_Assert("Cannot free null pointer");
        return;
    }
    Sys_Free(pBuffer);
}

// Opening a whole member reads it into a slot, so the test costs a full read and must close the
// handle. A streamed member passes here although File_Open refuses it.
bool File_Exists(const char* pName) {
    PkrFileHandle handle = pName ? PkrFile_Open(pName) : 0;
    if (!handle) return false;
    PkrFile_Close(handle);
    return true;
}

void File_WaitIdle() {
    while (FileBusy.load() != 0) {}
}
