// Opening the files the game reads, and finding them whatever their letter case. Only a regular file
// opens: a named pipe or a device in place of a data file would block the open, or the reads, for good.
#pragma once

#include <cstddef>
#include <cstdio>

// Opens for reading (or reading and writing) without ever blocking in the open. Returns the
// descriptor, or -1 with *ppReason (when given) saying why: the system's reason, or "not a regular
// file". The descriptor is close-on-exec.
int Plat_OpenRegularFile(const char* pPath, bool writable, const char** ppReason = nullptr);
// The same as a stdio stream in mode "rb" (or "r+b" when writable); null with the reason on failure.
FILE* Plat_FopenRegular(const char* pPath, bool writable, const char** ppReason = nullptr);

enum class EPlatFind { AnyEntry, RegularFile };

// The name on disk of the entry of pFolder (the current folder when empty) that equals pName ignoring
// ASCII case; an exact match wins. RegularFile looks only at regular files (links followed). False,
// with pOut emptied, when there is none or the name does not fit outSize bytes with its NUL.
bool Plat_FindNameNoCase(const char* pFolder, const char* pName, char* pOut, size_t outSize,
                         EPlatFind find = EPlatFind::AnyEntry);
