// The media archive: where Media.pkr is looked for, and its mount and unmount.
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "core/file/pcmovie_mount.h"
#include "core/file/pkrfile.h"
#include "core/system/sys.h"
#include "platform/files.h"

PKR_HANDLE MediaArchive = nullptr;
char CdMediaFolder[HOSTFS_PATH_SIZE] = "C:";
uint8_t MediaInCurrentFolder = 0;

namespace {
constexpr const char* MEDIA_NAME = "Media.pkr";

// The folder's Media.pkr, whatever its case on disk; false with a trace when the path does not fit.
bool MediaPath(const char* pFolder, char (&path)[HOSTFS_PATH_SIZE]) {
    char onDisk[HOSTFS_PATH_SIZE];
    const char* pName =
        HostFs_FindName(pFolder[0] ? pFolder : ".", MEDIA_NAME, onDisk, sizeof onDisk) ? onDisk : MEDIA_NAME;
    if (HostFs_JoinPath(path, sizeof path, pFolder, pName)) return true;
    Sys_Assert("PKR\t: Path too long: %s/%s\r\n", pFolder, pName);
    return false;
}
}  // namespace

void PCMOVIE_FindCDDrive() {
    std::strcpy(CdMediaFolder, "C:");
    // The game's CD would be searched by drive letter; this host has none, so the search finds nothing.
    Sys_Assert("CDPATH: %s - NOT FOUND\r\n", CdMediaFolder);

    MediaInCurrentFolder = 0;
    char path[HOSTFS_PATH_SIZE];
    if (MediaPath(CurrentFolder, path)) {
        // Only a regular file counts: a pipe in its place would block the mount for good.
        const char* pReason = nullptr;
        int fd = Plat_OpenRegularFile(path, false, &pReason);
        if (fd >= 0) {
            MediaInCurrentFolder = 1;
            close(fd);
        } else {
            Sys_Assert("PKR\t: %s not used: %s\r\n", path, pReason ? pReason : "cannot be opened");
        }
    }
}

void PCMOVIE_MountMedia() {
    if (MediaArchive) {
        Sys_Assert("PKR\t: PKR %s already open\r\n", PKR_GetPath(MediaArchive));
        return;
    }
    char path[HOSTFS_PATH_SIZE];
    if (!MediaPath(MediaInCurrentFolder ? CurrentFolder : CdMediaFolder, path)) return;
    char reason[PKR_ERROR_SIZE];
    PkrFile_OpenArchive(&MediaArchive, path, reason, sizeof reason);  // a missing one: no movies
}

void PCMOVIE_UnmountMedia() {
    if (!MediaArchive) {
        Sys_Assert("PKR\t: No PKR currently open.\r\n");
        return;
    }
    if (!PKR_Close(MediaArchive)) PkrFile_TraceLastError();
    MediaArchive = nullptr;
}
