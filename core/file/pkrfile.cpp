// The PC file layer over data.pkr: whole members in five memory slots, streamed .bik members as
// bounded views of the archive, and the mount of both archives.
#include "core/file/pkrfile.h"

#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <atomic>
#include <mutex>
#include <string>

#include "core/file/pcmovie_mount.h"
#include "core/system/sys.h"
#include "platform/files.h"
#include "platform/output.h"

PKR_HANDLE DataArchive = nullptr;
char CurrentFolder[HOSTFS_PATH_SIZE];
const char* const DataPrefix = "data\\";
SPkrFileSlot PkrFileSlots[PKRFILE_SLOTS];

namespace {
constexpr const char* DATA_NAME = "data.pkr";

// A data.pkr that cannot be opened is told on standard error once until the next unmount: the start-up
// mounts twice, and the game then goes on without its data.
bool DataFailureReported = false;
std::string DataProblem;  // what the start-up tells the player; empty when fine

void FullPath(const char* pPath, char (&full)[HOSTFS_PATH_SIZE]) {
    if (pPath[0] == '/' || !HostFs_JoinPath(full, sizeof full, CurrentFolder, pPath))
        std::snprintf(full, sizeof full, "%s", pPath);
}

void ReportDataFailure(const char* pPath, const char* pReason) {
    if (DataFailureReported) return;
    DataFailureReported = true;
    char full[HOSTFS_PATH_SIZE];
    FullPath(pPath, full);
    const char* pPrefix = "PKR_Open: ";  // the archive layer's own name says nothing to a player
    if (std::strncmp(pReason, pPrefix, std::strlen(pPrefix)) == 0) pReason += std::strlen(pPrefix);
    DataProblem = std::string("cannot open the game archive ") + full + ": " + pReason;
    Plat_OutputF(EOutput::Error, "vantor: %s\n", DataProblem.c_str());
}

// A member that is there but does not read back (a bad CRC, data that does not decompress) is told on
// standard error too, once a run: the archive is damaged, and the game's exit says so.
std::atomic<bool> DataDamaged{false};

void ReportDamagedMember(const char* pDir, const char* pFile, const char* pReason) {
    if (DataDamaged.exchange(true)) return;
    // The archive layer's "Operation: " before its reason says nothing to a player.
    const char* pColon = std::strstr(pReason, ": ");
    if (pColon && !std::memchr(pReason, ' ', size_t(pColon - pReason))) pReason = pColon + 2;
    char full[HOSTFS_PATH_SIZE];
    FullPath(PKR_GetPath(DataArchive), full);
    DataProblem = std::string("the game archive ") + full + " is damaged: " + pDir + pFile + " does not read back: " +
                  pReason;
    Plat_OutputF(EOutput::Error, "vantor: %s\n", DataProblem.c_str());
}

// Views are opened by the speech service (timer thread) and closed by the stream thread, so they and
// every read through them are behind one lock. Unmount takes it too, so no view outlives the archive.
std::mutex ViewLock;
SPkrMemberView Views[PKRFILE_VIEWS];
bool ViewOpen[PKRFILE_VIEWS];

int SlotIndex(PkrFileHandle handle) {
    if (handle < PKRFILE_SLOT_HANDLE_LAST || handle > PKRFILE_SLOT_HANDLE_FIRST) return -1;
    return int((handle ^ 0xFF) - 1);
}

int ViewIndex(PkrFileHandle handle) { return PkrFile_IsView(handle) ? int(handle - PKRFILE_VIEW_HANDLE_BASE) : -1; }

void TraceBadHandle(const char* pOp, PkrFileHandle handle) {
    Sys_Assert("PKR\t: %s: bad file handle %08X\r\n", pOp, unsigned(handle));
}

void TraceMemberError(const char* pDir, const char* pFile) {
    char error[PKR_ERROR_SIZE];
    PKR_GetLastError(error, sizeof error);
    Sys_Assert("PKR\t: %s%s - %s\r\n", pDir, pFile, error);
}

bool EndsWithBik(const char* pName) {
    size_t n = std::strlen(pName);
    return n >= 4 && strcasecmp(pName + n - 4, ".bik") == 0;
}

void FreeSlot(SPkrFileSlot& slot) {
    if (slot.mpData) PKR_FreeBuffer(slot.mpData);
    slot = SPkrFileSlot{};
}

// A streamed member: the folder part of the path is only for the trace.
PkrFileHandle OpenView(const char* pPath, const char* pDir, const char* pFile) {
    const char* pSlash = std::strrchr(pPath, '\\');
    int folderLength = int(pSlash - pPath);
    std::lock_guard guard(ViewLock);
    int free = 0;
    while (free < PKRFILE_VIEWS && ViewOpen[free])
        ++free;
    if (free == PKRFILE_VIEWS) {
        Sys_Assert("PKR\t: TOO MANY OPEN FILES\r\n");
        Sys_Assert("PKR\t: Bad BIK file name %.*s\\%s\r\n", folderLength, pPath, pFile);
        return 0;
    }
    SPkrMemberView view;
    if (!PKR_GetMemberView(DataArchive, pDir, pFile, &view)) {
        TraceMemberError(pDir, pFile);
        Sys_Assert("PKR\t: Bad BIK file name %.*s\\%s\r\n", folderLength, pPath, pFile);
        return 0;
    }
    Views[free] = view;
    ViewOpen[free] = true;
    return PKRFILE_VIEW_HANDLE_BASE + PkrFileHandle(free);
}
}  // namespace

void PkrFile_TraceLastError() {
    char error[PKR_ERROR_SIZE];
    PKR_GetLastError(error, sizeof error);
    Sys_Assert("PKR\t: %s\r\n", error);
}

void PkrFile_TraceMounted(PKR_HANDLE archive) {
    Sys_Assert("PKR\t: Name       : %s\r\n", PKR_GetPath(archive));
    Sys_Assert("PKR\t: N.O. Dir   : %i\r\n", int(PKR_GetDirCount(archive)));
    Sys_Assert("PKR\t: N.O. Files : %i\r\n", int(PKR_GetFileCount(archive)));
}

bool PkrFile_OpenArchive(PKR_HANDLE* pHandleOut, const char* pPath, char* pReason, size_t reasonSize) {
    *pHandleOut = nullptr;
    const char* pRefused = nullptr;
    int fd = Plat_OpenRegularFile(pPath, false, &pRefused);
    if (fd < 0) {
        std::snprintf(pReason, reasonSize, "%s", pRefused ? pRefused : "cannot be opened");
        Sys_Assert("PKR\t: %s: %s\r\n", pPath, pReason);
        return false;
    }
    close(fd);
    if (!PKR_Open(pHandleOut, pPath, true)) {
        PKR_GetLastError(pReason, reasonSize);
        Sys_Assert("PKR\t: %s\r\n", pReason);
        return false;
    }
    if (reasonSize) pReason[0] = 0;
    PkrFile_TraceMounted(*pHandleOut);
    return true;
}

bool PkrFile_SplitPath(const char* pPath, char (&dir)[PKRFILE_NAME_SIZE], char (&file)[PKRFILE_NAME_SIZE]) {
    dir[0] = file[0] = 0;
    const char* pSlash = std::strrchr(pPath, '\\');
    const char* pName = pSlash ? pSlash + 1 : pPath;
    size_t folder = pSlash ? size_t(pSlash - pPath) : 0;
    size_t prefix = std::strlen(DataPrefix);
    size_t dirLength = prefix + (pSlash ? folder + 1 : 0);
    size_t nameLength = std::strlen(pName);
    if (dirLength >= sizeof dir || nameLength >= sizeof file) {
        Sys_Assert("PKR\t: File name too long %s\r\n", pPath);
        return false;
    }
    std::memcpy(dir, DataPrefix, prefix);
    if (pSlash) {
        std::memcpy(dir + prefix, pPath, folder);
        dir[prefix + folder] = '\\';
    }
    dir[dirLength] = 0;
    std::memcpy(file, pName, nameLength + 1);
    return true;
}

int PkrFile_Mount() {
    if (!getcwd(CurrentFolder, sizeof CurrentFolder)) {
        // Paths are then built relative to the current folder, which is the same place.
        Sys_Assert("PKR\t: Current folder does not fit %i characters\r\n", int(sizeof CurrentFolder - 1));
        CurrentFolder[0] = 0;
    }
    if (DataArchive) {
        Sys_Assert("PKR\t: PKR %s already open\r\n", PKR_GetPath(DataArchive));
    } else {
        DataDamaged = false;
        DataProblem.clear();
        char onDisk[HOSTFS_PATH_SIZE];
        const char* pPath = HostFs_FindName(".", DATA_NAME, onDisk, sizeof onDisk) ? onDisk : DATA_NAME;
        PKR_HANDLE archive = nullptr;
        char reason[PKR_ERROR_SIZE];
        bool opened = PkrFile_OpenArchive(&archive, pPath, reason, sizeof reason);
        {
            std::lock_guard guard(ViewLock);  // the speech service may look for a stream at any time
            DataArchive = archive;
        }
        if (!opened) ReportDataFailure(pPath, reason);
    }
    PCMOVIE_FindCDDrive();
    PCMOVIE_MountMedia();
    return 0;
}

bool PkrFile_DataDamaged() { return DataDamaged.load(); }
const char* PkrFile_DataProblem() { return DataProblem.c_str(); }

void PkrFile_Unmount() {
    DataFailureReported = false;
    for (SPkrFileSlot& slot : PkrFileSlots)
        FreeSlot(slot);
    {
        std::lock_guard guard(ViewLock);
        for (bool& open : ViewOpen)
            open = false;
        if (!DataArchive) {
            Sys_Assert("PKR\t: No PKR currently open.\r\n");
        } else {
            if (!PKR_Close(DataArchive)) PkrFile_TraceLastError();
            DataArchive = nullptr;
        }
    }
    PCMOVIE_UnmountMedia();
}

PkrFileHandle PkrFile_Open(const char* pPath) {
    if (!pPath) return 0;
    char dir[PKRFILE_NAME_SIZE], file[PKRFILE_NAME_SIZE];
    if (!PkrFile_SplitPath(pPath, dir, file)) return 0;
    if (std::strchr(pPath, '\\') && EndsWithBik(file)) return OpenView(pPath, dir, file);

    int free = 0;
    while (free < PKRFILE_SLOTS && PkrFileSlots[free].mpData)
        ++free;
    if (free == PKRFILE_SLOTS) {
        Sys_Assert("PKR\t: TOO MANY OPEN FILES\r\n");
        return 0;
    }
    uint8_t* pData = nullptr;
    uint32_t size = 0;
    if (!PKR_ReadFile(DataArchive, dir, file, &pData, &size)) {
        char error[PKR_ERROR_SIZE];
        PKR_GetLastError(error, sizeof error);
        Sys_Assert("PKR\t: %s%s - %s\r\n", dir, file, error);
        PKR_FILEINFO info;
        if (DataArchive && PKR_GetFileInfo(DataArchive, dir, file, &info)) ReportDamagedMember(dir, file, error);
        return 0;
    }
    PkrFileSlots[free] = SPkrFileSlot{pData, 0, size};
    return PkrFileHandle(free + 1) ^ 0xFF;
}

int PkrFile_GetSize(PkrFileHandle handle, uint32_t* pSize) {
    int i = SlotIndex(handle);
    if (i < 0 || !PkrFileSlots[i].mpData) {
        TraceBadHandle("PkrFile_GetSize", handle);
        *pSize = 0;
        return 1;
    }
    *pSize = PkrFileSlots[i].mSize;
    return 1;
}

int PkrFile_Read(PkrFileHandle handle, uint32_t sectors, void* pDestination) {
    int i = SlotIndex(handle);
    if (i < 0) {
        TraceBadHandle("PkrFile_Read", handle);
        return 0;
    }
    SPkrFileSlot& slot = PkrFileSlots[i];
    if (!slot.mpData) return 0;
    uint64_t n = uint64_t(sectors) * PKRFILE_SECTOR;
    uint32_t left = slot.mSize - slot.mPosition;
    if (n > left) n = left;
    if (n) std::memcpy(pDestination, slot.mpData + slot.mPosition, size_t(n));
    slot.mPosition += uint32_t(n);
    return 0;
}

void PkrFile_Rewind(PkrFileHandle handle) {
    int i = SlotIndex(handle);
    if (i < 0) {
        TraceBadHandle("PkrFile_Rewind", handle);
        return;
    }
    PkrFileSlots[i].mPosition = 0;
}

void PkrFile_Close(PkrFileHandle handle) {
    if (int v = ViewIndex(handle); v >= 0) {
        std::lock_guard guard(ViewLock);
        if (!ViewOpen[v]) TraceBadHandle("PkrFile_Close", handle);
        ViewOpen[v] = false;
        return;
    }
    int i = SlotIndex(handle);
    if (i < 0) {
        TraceBadHandle("PkrFile_Close", handle);
        return;
    }
    FreeSlot(PkrFileSlots[i]);
}

int64_t PkrFile_ReadView(PkrFileHandle handle, uint64_t position, void* pOut, uint32_t size) {
    int v = ViewIndex(handle);
    std::lock_guard guard(ViewLock);
    if (v < 0 || !ViewOpen[v]) {
        TraceBadHandle("PkrFile_ReadView", handle);
        return -1;
    }
    return PKR_ReadMemberView(Views[v], position, pOut, size);
}

bool PkrFile_GetView(PkrFileHandle handle, SPkrMemberView* pView) {
    int v = ViewIndex(handle);
    std::lock_guard guard(ViewLock);
    if (v < 0 || !ViewOpen[v]) return false;
    *pView = Views[v];
    return true;
}
