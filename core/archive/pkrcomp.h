// The five member forms of a PKR3 archive: stored, RLE8, RLE16, zlib and bzip2, and the per-member
// entry points the archive library calls when it writes and reads a member.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/archive/pkr.h"

// Every buffer made here comes from new[] and is freed with delete[] (PKR_FreeBuffer).

// Compressors: a new buffer holding exactly the stored bytes and their number; null on failure.
uint8_t* compressRLE8(const uint8_t* pIn, uint32_t size, uint32_t* pStoredSize);
uint8_t* compressRLE16(const uint8_t* pIn, uint32_t size, uint32_t* pStoredSize);
uint8_t* compressZLIB(const uint8_t* pIn, uint32_t size, uint32_t* pStoredSize);
uint8_t* compressBZIP(const uint8_t* pIn, uint32_t size, uint32_t* pStoredSize);

// Decompressors: a new buffer of exactly uncompressedSize bytes, or null when the stream is damaged:
// a run-length stream must be whole pairs (triplets) and describe at least uncompressedSize bytes
// (more are cut off).
uint8_t* decompressRLE8(const uint8_t* pIn, uint32_t storedSize, uint32_t uncompressedSize);
uint8_t* decompressRLE16(const uint8_t* pIn, uint32_t storedSize, uint32_t uncompressedSize);
uint8_t* decompressZLIB(const uint8_t* pIn, uint32_t storedSize, uint32_t uncompressedSize);
uint8_t* decompressBZIP(const uint8_t* pIn, uint32_t storedSize, uint32_t uncompressedSize);

// The standard CRC-32 (zlib's, from its initial value; 0 for no bytes), as the records hold it.
uint32_t PKRCOMP_Crc32(const uint8_t* pData, size_t size);

// True for -2, 0, 1, 2 and 3: the methods a record may hold.
bool PKRCOMP_IsKnownMethod(int32_t method);

// The largest uncompressed size a stored stream of storedSize bytes can describe in the method (a
// bound checked before anything is allocated); 0 for unknown methods.
uint64_t PKRCOMP_MaxUncompressedSize(int32_t method, uint32_t storedSize);

// Compresses the record's uncompressed size of data with the record's method; sets the stored size
// and, when the method is refused or fails, falls back to stored (the record's method becomes -2 and
// the data itself is returned, never freed here). With freeInput the input is freed when a new
// buffer is returned.
uint8_t* PKRCOMP_CompressFile(PKR_FILEINFO* pRecord, uint8_t* pData, bool freeInput);

// The uncompressed bytes of stored data (the data itself for method -2); null on failure or for an
// unknown method. With freeInput the input is freed whenever it is not the result.
uint8_t* PKRCOMP_DecompressFile(const PKR_FILEINFO* pRecord, uint8_t* pData, bool freeInput);

// The stored size the method would give; -1 when the method is refused or its compressor fails.
int64_t PKRCOMP_TrySize(const uint8_t* pData, uint32_t size, int32_t method);

// The method giving the smallest stored size (stored, then 0 to 3, wins ties) and that size.
int32_t PKRCOMP_FindBestMethod(const uint8_t* pData, uint32_t size, uint32_t* pBestSize);
