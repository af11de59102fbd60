// The console file API: one game file at a time, read whole in 2048-byte sectors, names relative to
// the archive directory "data\".
#pragma once

#include <atomic>
#include <cstdint>

#include "core/file/pkrfile.h"

constexpr uint32_t FILE_BOUNCE_SIZE = 8192;  // of which one sector is used
constexpr uint32_t FILE_NAME_SIZE = 260;
constexpr int32_t FILE_BUSY_READING = 3;

// Main-thread only, except FileBusy, which the speech service reads on the timer thread before it
// opens a stream.
extern uint8_t FileSysStarted;
extern std::atomic<int32_t> FileBusy;  // 3 while File_Read copies, else 0
extern PkrFileHandle FileHandle;       // the file opened last; 0 when none
extern uint32_t FileSize;
extern char FileName[FILE_NAME_SIZE];
extern uint8_t* FileBounceBuffer;

void File_Init();
// Ends the file API: closes its file and frees the bounce buffer; File_Init may then start it again.
// Called before the archives are unmounted (the PC file layer never calls up into this API).
void File_Exit();
// The file's size; 0 when it cannot be opened (a streamed .bik member cannot: it is never read whole).
uint32_t File_Open(const char* pName);
// Reads the whole open file to the destination, from its start every time; with no open file it
// reads nothing.
void File_Read(void* pDestination);
// A new Sys_Malloc buffer with the whole file, and its size; null (size 0) when it cannot be opened.
uint8_t* File_LoadWhole(const char* pName, uint32_t* pSize);
void File_FreeWhole(void* pBuffer);
bool File_Exists(const char* pName);
void File_WaitIdle();
