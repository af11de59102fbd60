// The PC backup drives over plain files in the save folder. Every write goes to a temporary file that
// is flushed to the disk and then renamed over the old one, so a crash or a full disk keeps the old save.
#include "core/save/pcbackup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/system/sys.h"
#include "core/util/reader.h"
#include "platform/files.h"
#include "platform/output.h"

char SaveFolder[HOSTFS_PATH_SIZE];

namespace {
// The file of the save folder, found whatever its case on disk (a new one keeps the name given).
bool SavePath(const char* pName, char (&path)[HOSTFS_PATH_SIZE]) {
    if (SaveFolder[0] == 0) {
        path[0] = 0;
        return false;
    }
    char onDisk[HOSTFS_PATH_SIZE];
    const char* pUse = HostFs_FindName(SaveFolder, pName, onDisk, sizeof onDisk) ? onDisk : pName;
    if (HostFs_JoinPath(path, sizeof path, SaveFolder, pUse)) return true;
    Sys_Assert("PCBACKUP: path too long: %s%s\r\n", SaveFolder, pUse);
    return false;
}

// Writes all of it or fails; the data reaches the disk before the rename makes it the save.
}  // namespace

int PCBACKUP_Init(PcBackupInitCallback pOnInit) {
    SaveFolder[0] = 0;
    char cwd[HOSTFS_PATH_SIZE];
    if (!getcwd(cwd, sizeof cwd)) {
        Sys_Assert("PCBACKUP: current folder does not fit %i characters\r\n", int(sizeof cwd - 1));
    } else {
        char onDisk[HOSTFS_PATH_SIZE];
        const char* pName = PCBACKUP_FOLDER_NAME;
        if (HostFs_FindName(cwd, PCBACKUP_FOLDER_NAME, onDisk, sizeof onDisk)) pName = onDisk;
        char folder[HOSTFS_PATH_SIZE];
        if (!HostFs_JoinPath(folder, sizeof folder, cwd, pName) ||
            !HostFs_JoinPath(SaveFolder, sizeof SaveFolder, folder, "")) {
            Sys_Assert("PCBACKUP: save folder path too long: %s/%s/\r\n", cwd, pName);
        } else {
            // SaveFolder is the folder with its closing slash.
            // An existing folder is fine; anything else in its place (a plain file named "save") is not.
            const int made = mkdir(folder, 0777) == 0 ? 0 : errno;
            struct stat st;
            if (stat(folder, &st) != 0 || !S_ISDIR(st.st_mode)) {
                Sys_Assert("PCBACKUP: cannot create save folder %s\r\n", folder);
                Plat_OutputF(EOutput::Error, "vantor: cannot create the save folder %s: %s (games cannot be saved)\n",
                             folder, made && made != EEXIST ? std::strerror(made) : "something else has its name");
            }
        }
    }
    if (pOnInit) pOnInit();
    return 0;
}

void PCBACKUP_ReportDrives(PcBackupDriveCallback pOnDrive) {
    for (int drive = 0; drive < PCBACKUP_DRIVES; ++drive)
        pOnDrive(drive, 1, 0);
}

int32_t PCBACKUP_GetFreeBlocks(int) { return 0x7FFFFFFF; }

int32_t PCBACKUP_BlocksFor(uint32_t length) {
    return int32_t((uint64_t(length) + PCBACKUP_BLOCK - 1) / PCBACKUP_BLOCK);
}

int32_t PCBACKUP_MakeImage(uint8_t* pDestination, size_t destinationSize, const SBackupImage& image) {
    uint64_t total = uint64_t(PCBACKUP_LENGTH_WORD) + image.mLength;
    if (total > destinationSize) return -1;
    Put_U32(pDestination, image.mLength);
    if (image.mLength) std::memcpy(pDestination + PCBACKUP_LENGTH_WORD, image.mpData, image.mLength);
    return PCBACKUP_BlocksFor(uint32_t(total));
}

int32_t PCBACKUP_AnalyzeImage(SBackupImage* pImage, const uint8_t* pBytes, size_t size) {
    *pImage = SBackupImage{nullptr, 0};
    CByteReader r(pBytes, size);
    uint32_t length = r.u32();
    if (!r.ok()) return -1;
    *pImage = SBackupImage{length <= r.remaining() ? pBytes + PCBACKUP_LENGTH_WORD : nullptr, length};
    return 0;
}

int32_t PCBACKUP_WriteFile(int, const char* pName, const uint8_t* pData, int32_t blocks, const SBackupDate&) {
    char path[HOSTFS_PATH_SIZE];
    if (!SavePath(pName, path)) return PCBACKUP_ERR_CREATE;
    if (blocks < 0 || (blocks > 0 && !pData)) return PCBACKUP_ERR_WRITE;

    std::string why;
    const EHostWrite written = HostFs_ReplaceFile(path, pData, size_t(blocks) * PCBACKUP_BLOCK, "PCBACKUP", &why);
    if (written == EHostWrite::Done) return 0;
    // The game's own message says only that the save failed; the player learns where and why here.
    Plat_OutputF(EOutput::Error, "vantor: cannot save the game to %s: %s\n", path, why.c_str());
    return written == EHostWrite::CannotCreate ? PCBACKUP_ERR_CREATE : PCBACKUP_ERR_WRITE;
}

int32_t PCBACKUP_ReadFile(int, const char* pName, uint8_t* pDestination, int32_t blocks, uint32_t* pBytesRead) {
    *pBytesRead = 0;
    char path[HOSTFS_PATH_SIZE];
    if (!SavePath(pName, path)) return PCBACKUP_ERR_OPEN;
    const char* pReason = nullptr;
    FILE* f = Plat_FopenRegular(path, false, &pReason);
    if (!f) {
        Sys_Assert("PCBACKUP: cannot open %s: %s\r\n", path, pReason ? pReason : "unknown reason");
        return PCBACKUP_ERR_OPEN;
    }
    size_t want = blocks > 0 ? size_t(blocks) * PCBACKUP_BLOCK : 0;
    size_t got = want ? std::fread(pDestination, 1, want, f) : 0;
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        Sys_Assert("PCBACKUP: cannot read %s\r\n", path);
        return PCBACKUP_ERR_READ;
    }
    *pBytesRead = uint32_t(got);
    return 0;
}

int64_t PCBACKUP_GetFileSize(int, const char* pName) {
    char path[HOSTFS_PATH_SIZE];
    if (!SavePath(pName, path)) return -1;
    struct stat st;
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return int64_t(st.st_size);
}

int32_t PCBACKUP_CopyFile(int, const char* pFrom, const char* pTo) {
    char from[HOSTFS_PATH_SIZE], to[HOSTFS_PATH_SIZE];
    if (!SavePath(pFrom, from)) return PCBACKUP_ERR_OPEN;
    if (!SavePath(pTo, to)) return PCBACKUP_ERR_CREATE;
    const char* pReason = nullptr;
    FILE* f = Plat_FopenRegular(from, false, &pReason);
    if (!f) return PCBACKUP_ERR_OPEN;
    std::string bytes;
    char chunk[PCBACKUP_BLOCK];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes.append(chunk, got);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return PCBACKUP_ERR_READ;
    std::string why;
    if (HostFs_ReplaceFile(to, bytes.data(), bytes.size(), "PCBACKUP", &why) == EHostWrite::Done) return 0;
    Plat_OutputF(EOutput::Error, "vantor: cannot copy %s to %s: %s\n", from, to, why.c_str());
    return PCBACKUP_ERR_WRITE;
}

std::string PCBACKUP_PathOf(const char* pName) {
    char path[HOSTFS_PATH_SIZE];
    return SavePath(pName, path) ? std::string(path) : std::string(SaveFolder) + pName;
}

int32_t PCBACKUP_GetFileBlocks(int drive, const char* pName) {
    int64_t size = PCBACKUP_GetFileSize(drive, pName);
    if (size < 0) return -1;
    uint64_t blocks = (uint64_t(size) + PCBACKUP_BLOCK - 1) / PCBACKUP_BLOCK;
    return blocks > 0x7FFFFFFF ? 0x7FFFFFFF : int32_t(blocks);
}
