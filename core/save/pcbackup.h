// The PC backup drives: the save folder "save" under the current folder, files in 512-byte blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/file/hostfs.h"

constexpr uint32_t PCBACKUP_BLOCK = 512;
constexpr int PCBACKUP_DRIVES = 8;
constexpr uint32_t PCBACKUP_LENGTH_WORD = 4;  // the u32 length in front of an image's data
constexpr int32_t PCBACKUP_ERR_CREATE = -248;
constexpr int32_t PCBACKUP_ERR_OPEN = -249;
constexpr int32_t PCBACKUP_ERR_WRITE = -250;
constexpr int32_t PCBACKUP_ERR_READ = -251;
constexpr const char* PCBACKUP_FOLDER_NAME = "save";

// A save image: the data and its length in bytes.
struct SBackupImage {
    const uint8_t* mpData;
    uint32_t mLength;
};

struct SBackupDate {
    uint8_t mYear, mMonth, mDay, mHour, mMinute, mSecond;
};

// Main-thread only. Ends in '/'; empty when the path did not fit (every access then fails).
extern char SaveFolder[HOSTFS_PATH_SIZE];

using PcBackupInitCallback = void (*)();
using PcBackupDriveCallback = int (*)(int drive, int kind, int flag);

// Finds or creates the save folder, then calls the callback; returns 0.
int PCBACKUP_Init(PcBackupInitCallback pOnInit);
// Calls the callback (drive, 1, 0) for the drives 0 to 7 in order.
void PCBACKUP_ReportDrives(PcBackupDriveCallback pOnDrive);
int32_t PCBACKUP_GetFreeBlocks(int drive);
// The 512-byte blocks for length bytes, rounded up.
int32_t PCBACKUP_BlocksFor(uint32_t length);
// Writes the u32 length and then the data; returns the blocks the whole image takes (length word
// included), or -1 when it does not fit the destination.
int32_t PCBACKUP_MakeImage(uint8_t* pDestination, size_t destinationSize, const SBackupImage& image);
// The length from the image's first u32 and the data just behind it; 0, or -1 when the image is
// shorter than its length word. A length that claims more bytes than the image holds is still given
// out, with a null data pointer, so the caller can name the length it refuses.
int32_t PCBACKUP_AnalyzeImage(SBackupImage* pImage, const uint8_t* pBytes, size_t size);
// Writes blocks x 512 bytes to a temporary file, flushes it to the disk and renames it over the file,
// so a failed write leaves the previous file whole. 0 or one of the PCBACKUP_ERR codes.
int32_t PCBACKUP_WriteFile(int drive, const char* pName, const uint8_t* pData, int32_t blocks, const SBackupDate& date);
// Reads up to blocks x 512 bytes; the count read goes out (a file may end inside its last block).
// 0 or one of the PCBACKUP_ERR codes.
int32_t PCBACKUP_ReadFile(int drive, const char* pName, uint8_t* pDestination, int32_t blocks, uint32_t* pBytesRead);
// The file's size in bytes, or its 512-byte blocks rounded up; -1 when it cannot be opened.
int64_t PCBACKUP_GetFileSize(int drive, const char* pName);
// Copies the file whole to a file of the other name (replaced as every write is); 0 or a PCBACKUP_ERR code.
int32_t PCBACKUP_CopyFile(int drive, const char* pFrom, const char* pTo);
// The path of a file of the save folder, for the messages that tell the player where it is.
std::string PCBACKUP_PathOf(const char* pName);
int32_t PCBACKUP_GetFileBlocks(int drive, const char* pName);
