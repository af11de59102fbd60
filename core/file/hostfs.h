// Files of the host's own folders: names found whatever their letter case on disk (data copied from a
// Windows disc is often upper case), and paths joined into fixed buffers without overflow.
#pragma once

#include <cstddef>
#include <string>

constexpr size_t HOSTFS_PATH_SIZE = 260;  // the game's path buffers

// pOut = folder + "/" + name (no second slash when the folder ends in one; an empty folder gives the
// name alone). False, with pOut emptied, when the result does not fit outSize bytes with its NUL.
bool HostFs_JoinPath(char* pOut, size_t outSize, const char* pFolder, const char* pName);

// The name on disk of the entry of pFolder that equals pName ignoring ASCII case (an exact match wins).
// False, with pOut emptied, when there is none or it does not fit.
bool HostFs_FindName(const char* pFolder, const char* pName, char* pOut, size_t outSize);

// Reads the regular file at pPath whole into text, as the game folder's text files are read (only a regular
// file is opened: a pipe would hang). False with *ppReason set when it cannot be opened, on a read error
// ("read error"), or when it holds more than maxBytes (pTooLarge).
bool HostFs_ReadText(const char* pPath, size_t maxBytes, const char* pTooLarge, std::string& text,
                     const char** ppReason);

enum class EHostWrite { Done, CannotCreate, CannotWrite };

// Replaces the file whole, as the saves, the configuration and the screenshots are written: the bytes
// go to a temporary file of a name not used before, pPath + ".<pid>-<n>.tmp" (a fresh regular file), every
// write is checked, the file is synced, renamed over pPath, and the folder synced. Temporary files that
// earlier writes of pPath left when killed (their process gone, or the plain pPath + ".tmp") are removed
// first. Any failure leaves the old file as it was, removes the temporary file, traces pTag, the path
// and the system's reason, and gives the reason in *pReason when asked.
EHostWrite HostFs_ReplaceFile(const char* pPath, const void* pData, size_t size, const char* pTag,
                              std::string* pReason = nullptr);
