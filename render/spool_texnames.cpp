// The .tex lists: texture names and their checksums, read beside each model file, and the lookups by name.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/file/file.h"
#include "core/system/sys.h"
#include "render/spool.h"

STexNameRow TexNameTable[TEXNAME_ROWS];

namespace {
constexpr size_t PATH_LIMIT = 255;

void Lower(char* p) {
    for (; *p; ++p)
        *p = char(std::tolower(static_cast<unsigned char>(*p)));
}

// Reads "%s.tex" into the scratch buffer, terminated; false when it is missing, empty or too large.
bool ReadList(const char* pName) {
    char file[FILE_NAME_SIZE];
    std::snprintf(file, sizeof file, "%s.tex", pName);
    const uint32_t size = File_Open(file);
    if (!size) return false;
    if (size >= SCRATCH_BUFFER_SIZE) {
        Sys_Assert("%s: %u bytes do not fit the %u-byte scratch buffer", file, size, SCRATCH_BUFFER_SIZE);
        return false;
    }
    File_Read(ScratchBuffer);
    File_WaitIdle();
    ScratchBuffer[size] = 0;
    return true;
}

// One line "hex-checksum path": the checksum, and the lower-case name after the path's last backslash.
// Returns the start of the next line; pOk is false for a line that does not parse.
const char* ParseLine(const char* p, uint32_t* pChecksum, char (&name)[32], bool* pOk) {
    const char* pEnd = p;
    while (*pEnd && *pEnd != '\r' && *pEnd != '\n')
        ++pEnd;
    const char* pNext = pEnd;
    if (*pNext == '\r') ++pNext;
    if (*pNext == '\n') ++pNext;
    *pOk = false;
    // As "%lx" reads it: blanks first, then the digits, with or without a leading 0x.
    while (p < pEnd && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    if (pEnd - p > 2 && p[0] == '0' && (p[1] | 0x20) == 'x' && std::isxdigit(static_cast<unsigned char>(p[2]))) p += 2;
    uint32_t checksum = 0;
    int32_t digits = 0;
    for (; p < pEnd && std::isxdigit(static_cast<unsigned char>(*p)); ++p, ++digits)
        checksum =
            checksum << 4 | uint32_t(std::isdigit(static_cast<unsigned char>(*p)) ? *p - '0' : (*p | 0x20) - 'a' + 10);
    if (!digits) return pNext;
    while (p < pEnd && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    char path[PATH_LIMIT + 1];
    size_t length = 0;
    while (p < pEnd && !std::isspace(static_cast<unsigned char>(*p)) && length < PATH_LIMIT)
        path[length++] = *p++;
    path[length] = 0;
    if (!length) return pNext;
    Lower(path);
    const char* pSlash = std::strrchr(path, '\\');
    // Names longer than 31 characters keep their first 31.
    const char* pTail = pSlash ? pSlash + 1 : path;
    const size_t kept = std::min(std::strlen(pTail), sizeof name - 1);
    std::memcpy(name, pTail, kept);
    name[kept] = 0;
    *pChecksum = checksum;
    *pOk = true;
    return pNext;
}

const STexNameRow* FindRow(const char* pName) {
    char key[PATH_LIMIT + 1];
    std::snprintf(key, sizeof key, "%s", pName);
    Lower(key);
    for (const STexNameRow& row : TexNameTable)
        if (row.mUsed && std::strcmp(row.mName, key) == 0) return &row;
    return nullptr;
}
}  // namespace

void Spool_LoadTexNames(int32_t region, const char* pName) {
    if (!ReadList(pName)) return;
    const char* p = reinterpret_cast<const char*>(ScratchBuffer);
    int32_t row = 0;
    while (*p) {
        uint32_t checksum = 0;
        char name[32];
        bool ok = false;
        p = ParseLine(p, &checksum, name, &ok);
        if (!ok) continue;
        while (row < TEXNAME_ROWS && TexNameTable[row].mUsed)
            ++row;
        if (row == TEXNAME_ROWS) {
            Sys_Assert("Too many checksums.");
            return;
        }
        STexNameRow& r = TexNameTable[row];
        r.mUsed = 1;
        r.mChecksum = checksum;
        r.mRegion = region;
        std::memcpy(r.mName, name, sizeof r.mName);
    }
}

void Spool_UnloadTexNames(int32_t region) {
    for (STexNameRow& row : TexNameTable)
        if (row.mUsed && row.mRegion == region) row = STexNameRow{};
}

uint32_t Spool_GetTextureChecksum(const char* pName) {
    const STexNameRow* pRow = pName ? FindRow(pName) : nullptr;
    return pRow ? pRow->mChecksum : 0;
}

STextureEntry* Spool_FindTextureByName(const char* pName) {
    const STexNameRow* pRow = pName ? FindRow(pName) : nullptr;
    return pRow ? Spool_FindTexture(pRow->mChecksum) : Spool_DefaultTexture();
}
