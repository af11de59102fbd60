// Member compression: the two run-length forms written here, zlib and bzip2 through their libraries,
// and the per-member entry points with the fall-back to storing. zlib streams are made with zlib (its
// bytes are the format's) and read with libdeflate, which gives the same bytes faster.
#include "core/archive/pkrcomp.h"
#include "platform/output.h"

#include <bzlib.h>
#include <libdeflate.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Decompressed members larger than this are refused before anything is allocated: no game file comes
// near it, and a damaged size must not drive the allocation.
constexpr uint64_t PKRCOMP_MAX_UNPACKED = 0x20000000;

// The nothrow form turns a failed allocation into null, which the callers report as an ordinary
// failure. Zero bytes still allocate one, so an empty result has a real buffer behind it.
uint8_t* NewBytes(uint64_t n) { return new (std::nothrow) uint8_t[n ? n : 1]; }

// Copies the used part of an oversized work buffer into one of exactly n bytes. The work buffer
// stays the caller's to free, and the stored size is written only on success.
uint8_t* ExactCopy(const uint8_t* pWork, uint64_t n, uint32_t* pStoredSize) {
    uint8_t* pOut = NewBytes(n);
    if (!pOut) return nullptr;
    if (n) std::memcpy(pOut, pWork, n);
    *pStoredSize = uint32_t(n);
    return pOut;
}

// Run-length encoding with `countBytes` little-endian count bytes before each value byte.
uint8_t* CompressRuns(const uint8_t* pIn, uint32_t size, uint32_t* pStoredSize, unsigned countBytes) {
    if (size == 0) return nullptr;  // no run to start with: the member is stored
    const uint32_t maxCount = countBytes == 1 ? 255 : 65535;
    // The worst case has no two equal neighbours: each input byte becomes a run of its own, so the
    // work buffer needs size times pairSize bytes. The product is taken in 64 bits.
    const unsigned pairSize = countBytes + 1;
    std::unique_ptr<uint8_t[]> work(NewBytes(uint64_t(size) * pairSize));
    if (!work) return nullptr;
    uint64_t out = 0;
    auto emit = [&](uint32_t count, uint8_t value) {
        work[out++] = uint8_t(count);
        // The high byte follows the low one: a run of 300 (0x012C) is written as 2C 01 and then
        // the value.
        if (countBytes == 2) work[out++] = uint8_t(count >> 8);
        work[out++] = value;
    };
    uint8_t value = pIn[0];
    uint32_t count = 1;
    for (uint32_t i = 1; i < size; ++i) {
        if (pIn[i] != value) {
            emit(count, value);
            value = pIn[i];
            count = 1;
        } else if (++count == maxCount + 1) {
            // The run grew one past what the count can hold, so a full run goes out and the
            // current byte starts the next with the same value. With one count byte, 256 bytes of
            // 07 become FF 07 01 07; exactly 255 stay one pair.
            emit(maxCount, value);
            count = 1;
        }
    }
    // The loop writes a run only when a later byte ends or overflows it, so the last one is still
    // pending here, with a count of at least 1.
    emit(count, value);
    return ExactCopy(work.get(), out, pStoredSize);
}

// Expands count and value groups until uncompressedSize bytes are written. The output buffer
// belongs to the unique_ptr until the end, so a failed return frees it.
uint8_t* DecompressRuns(const uint8_t* pIn, uint32_t storedSize, uint32_t uncompressedSize, unsigned countBytes) {
    const unsigned pairSize = countBytes + 1;
    if (storedSize % pairSize != 0) return nullptr;  // a torn last pair
    const uint64_t maxCount = countBytes == 1 ? 255 : 65535;
    // Even if each count were the largest, the groups could not fill the size asked for, so it
    // fails before allocating. Four RLE8 bytes are two pairs and reach 510 at most.
    if (uint64_t(uncompressedSize) > uint64_t(storedSize / pairSize) * maxCount) return nullptr;
    std::unique_ptr<uint8_t[]> out(NewBytes(uncompressedSize));
    if (!out) return nullptr;
    uint64_t written = 0;
    // Stops as soon as the output is full; groups after that are not read. A group with count 0
    // adds nothing and is passed over.
    for (uint32_t i = 0; i < storedSize && written < uncompressedSize; i += pairSize) {
        uint32_t count = pIn[i];
        if (countBytes == 2) count |= uint32_t(pIn[i + 1]) << 8;
        const uint8_t value = pIn[i + countBytes];
        // Cuts the last run at the buffer's end. For 300 bytes from two pairs of count 255, the
        // second is cut to 45; without this the memset would run past the buffer.
        if (written + count > uncompressedSize) count = uint32_t(uncompressedSize - written);
        std::memset(out.get() + written, value, count);
        written += count;
    }
    if (written != uncompressedSize) return nullptr;  // the stream describes too few bytes
    return out.release();
}

using CompressFn = uint8_t* (*)(const uint8_t*, uint32_t, uint32_t*);
using DecompressFn = uint8_t* (*)(const uint8_t*, uint32_t, uint32_t);

// Methods 0 to 3, in this order.
constexpr CompressFn Compressors[4] = {compressRLE8, compressRLE16, compressZLIB, compressBZIP};
// Must keep the order of Compressors, since the record's method number indexes both tables
// directly.
constexpr DecompressFn Decompressors[4] = {decompressRLE8, decompressRLE16, decompressZLIB, decompressBZIP};

// Must be true before a method indexes either table. The stored method, -2, is not in them and is
// handled apart by the callers.
bool IsTableMethod(int32_t method) { return method >= 0 && method <= 3; }

// Lets the unique_ptr release the decompressor through libdeflate's own function when its thread
// ends.
struct SDecompressorFree {
    void operator()(libdeflate_decompressor* p) const { libdeflate_free_decompressor(p); }
};

// One decompressor a thread (the main thread and the stream thread both read members), made once.
libdeflate_decompressor* Decompressor() {
    // A libdeflate decompressor holds working state and cannot serve two threads at once, hence
    // one for each. It stays owned here: callers must not free it and must check for null.
    thread_local std::unique_ptr<libdeflate_decompressor, SDecompressorFree> decompressor(
        libdeflate_alloc_decompressor());
    return decompressor.get();
}

}  // namespace

uint8_t* compressRLE8(const uint8_t* pIn, uint32_t size, uint32_t* pStoredSize) {
    return CompressRuns(pIn, size, pStoredSize, 1);
}

uint8_t* compressRLE16(const uint8_t* pIn, uint32_t size, uint32_t* pStoredSize) {
    // Triplets cost more on short runs and less on long ones: 300 equal bytes take 3 bytes here
    // and 4 in RLE8 (255 + 45).
    return CompressRuns(pIn, size, pStoredSize, 2);
}

uint8_t* decompressRLE8(const uint8_t* pIn, uint32_t storedSize, uint32_t uncompressedSize) {
    return DecompressRuns(pIn, storedSize, uncompressedSize, 1);
}

uint8_t* decompressRLE16(const uint8_t* pIn, uint32_t storedSize, uint32_t uncompressedSize) {
    return DecompressRuns(pIn, storedSize, uncompressedSize, 2);
}

uint8_t* compressZLIB(const uint8_t* pIn, uint32_t size, uint32_t* pStoredSize) {
    // Half as much again as the input, multiplied in 64 bits so that size times 3 cannot wrap
    // there. Very small inputs do not fit: 4 bytes give a room of 6, which zlib's header and
    // checksum alone use up, so the result is null and the member ends up stored.
    uLongf room = uLongf((uint64_t(size) * 3) / 2);
    std::unique_ptr<uint8_t[]> work(NewBytes(room));
    if (!work) return nullptr;
    const int rc = compress(work.get(), &room, pIn, size);
    switch (rc) {
        // compress() has replaced room with the number of bytes it produced.
        case Z_OK: return ExactCopy(work.get(), room, pStoredSize);
        case Z_BUF_ERROR:
            Plat_OutputF(EOutput::Out, "compressZLIB(): Destination (compressed) buffer is not large enough!\n");
            return nullptr;
        case Z_MEM_ERROR:
            Plat_OutputF(EOutput::Out, "compressZLIB(): Out of memory in ZLIB compress() routine!\n");
            return nullptr;
        default: Plat_OutputF(EOutput::Out, "compressZLIB(): Unexpected rcode = %i\n", rc); return nullptr;
    }
}

uint8_t* compressBZIP(const uint8_t* pIn, uint32_t size, uint32_t* pStoredSize) {
    // The room is figured in floating point with 1.01 as a float, as the archives were made.
    const double roomF = double(size) * double(1.01f) + 0.5 + 600.0;
    // Converting a double beyond the unsigned range is undefined, so such sizes are refused before
    // the cast.
    if (roomF >= 4294967295.0) return nullptr;
    unsigned int room = static_cast<unsigned int>(roomF);
    std::unique_ptr<uint8_t[]> work(NewBytes(room));
    if (!work) return nullptr;
    // Blocks of 500k, no messages, the default work factor. The block size shapes the output, so
    // changing it changes the stored bytes. The cast is there because the library's source
    // parameter is not const.
    const int rc = BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(work.get()), &room,
                                            const_cast<char*>(reinterpret_cast<const char*>(pIn)), size, 5, 0, 0);
    switch (rc) {
        case BZ_OK: return ExactCopy(work.get(), room, pStoredSize);
        case BZ_CONFIG_ERROR:
            Plat_OutputF(EOutput::Out, "compressBZIP(): Library miscompiled in BZIP compress() routine!\n");
            return nullptr;
        case BZ_OUTBUFF_FULL:
            Plat_OutputF(EOutput::Out, "compressBZIP(): Insufficient dest buffer in BZIP compress() routine!\n");
            return nullptr;
        case BZ_PARAM_ERROR:
            Plat_OutputF(EOutput::Out, "compressBZIP(): Incorrect parameters passed in BZIP compress() routine!\n");
            return nullptr;
        default: return nullptr;
    }
}

// libdeflate's results are reported with the words zlib's uncompress had for the same stream: more
// bytes than the room is a buffer too small, anything malformed (a cut stream too) is invalid data.
uint8_t* decompressZLIB(const uint8_t* pIn, uint32_t storedSize, uint32_t uncompressedSize) {
    if (uncompressedSize > PKRCOMP_MaxUncompressedSize(PKR_COMP_ZLIB, storedSize)) return nullptr;
    std::unique_ptr<uint8_t[]> out(NewBytes(uncompressedSize));
    if (!out) return nullptr;
    libdeflate_decompressor* pDecompressor = Decompressor();
    if (!pDecompressor) {
        Plat_OutputF(EOutput::Out, "decompressZLIB(): Out of memory in ZLIB uncompress() routine!\n");
        return nullptr;
    }
    // Because the produced count is asked for, libdeflate reports a stream shorter than the buffer
    // as success; the comparison below is what catches it.
    size_t produced = 0;
    const libdeflate_result rc =
        libdeflate_zlib_decompress(pDecompressor, pIn, storedSize, out.get(), uncompressedSize, &produced);
    switch (rc) {
        case LIBDEFLATE_SUCCESS:
            if (produced != uncompressedSize) return nullptr;  // the stream describes too few bytes
            return out.release();
        case LIBDEFLATE_INSUFFICIENT_SPACE:
            Plat_OutputF(EOutput::Out, "decompressZLIB(): Decompressed data buffer is too small!\n");
            break;
        case LIBDEFLATE_BAD_DATA:
            Plat_OutputF(EOutput::Out, "decompressZLIB(): ZLIB uncompress() routine says data is invalid!\n");
            break;
        default: Plat_OutputF(EOutput::Out, "decompressZLIB(): Unexpected rcode = %i\n", int(rc)); break;
    }
    return nullptr;
}

uint8_t* decompressBZIP(const uint8_t* pIn, uint32_t storedSize, uint32_t uncompressedSize) {
    // The bzip2 bound is the flat size cap, whatever storedSize is.
    if (uncompressedSize > PKRCOMP_MaxUncompressedSize(PKR_COMP_BZIP2, storedSize)) return nullptr;
    std::unique_ptr<uint8_t[]> out(NewBytes(uncompressedSize));
    if (!out) return nullptr;
    // Holds the capacity going in and the number of bytes produced coming out.
    unsigned int room = uncompressedSize;
    const int rc = BZ2_bzBuffToBuffDecompress(reinterpret_cast<char*>(out.get()), &room,
                                              const_cast<char*>(reinterpret_cast<const char*>(pIn)), storedSize, 0, 0);
    switch (rc) {
        case BZ_OK:
            if (room != uncompressedSize) return nullptr;  // the stream describes too few bytes
            return out.release();
        case BZ_CONFIG_ERROR:
            Plat_OutputF(EOutput::Out, "decompressBZIP(): Library miscompiled in BZIP decompress() routine!\n");
            break;
        case BZ_OUTBUFF_FULL:
            Plat_OutputF(EOutput::Out, "decompressBZIP(): Insufficient dest buffer in BZIP decompress() routine!\n");
            break;
        case BZ_UNEXPECTED_EOF:
            Plat_OutputF(EOutput::Out, "decompressBZIP(): Data ends unexpectedly in BZIP decompress() routine!\n");
            break;
        case BZ_DATA_ERROR_MAGIC:
            Plat_OutputF(EOutput::Out,
                         "decompressBZIP(): Data doesn't begin with correct magic bytes in BZIP "
                         "decompress() routine!\n");
            break;
        case BZ_DATA_ERROR:
            Plat_OutputF(EOutput::Out, "decompressBZIP(): Data integrity error in BZIP decompress() routine!\n");
            break;
        case BZ_PARAM_ERROR:
            Plat_OutputF(EOutput::Out, "decompressBZIP(): Incorrect parameters passed in BZIP decompress() routine!\n");
            break;
        default: break;
    }
    return nullptr;
}

// With no bytes the library is not called, so pData may then be null.
uint32_t PKRCOMP_Crc32(const uint8_t* pData, size_t size) { return size ? libdeflate_crc32(0, pData, size) : 0; }

bool PKRCOMP_IsKnownMethod(int32_t method) { return method == PKR_COMP_STORED || IsTableMethod(method); }

uint64_t PKRCOMP_MaxUncompressedSize(int32_t method, uint32_t storedSize) {
    uint64_t bound;
    switch (method) {
        case PKR_COMP_STORED: return storedSize;
        // The division comes first so that only whole pairs count: 5 stored bytes are 2 pairs, at
        // most 510 bytes.
        case PKR_COMP_RLE8: bound = uint64_t(storedSize / 2) * 255; break;
        case PKR_COMP_RLE16: bound = uint64_t(storedSize / 3) * 65535; break;
        case PKR_COMP_ZLIB: bound = uint64_t(storedSize) * 2064 + 258; break;  // one bit per 258 bytes
        case PKR_COMP_BZIP2: bound = PKRCOMP_MAX_UNPACKED; break;
        // A size of 0 still passes a comparison with this bound, so callers must check the method
        // as well.
        default: return 0;
    }
    // The cap wins for long streams: 30000 RLE16 bytes could describe 655350000, which is cut to
    // 536870912. Stored members returned above and are not capped.
    return bound < PKRCOMP_MAX_UNPACKED ? bound : PKRCOMP_MAX_UNPACKED;
}

// Needs uncompressedSize and compression set in the record beforehand. The result may be pData
// itself, so a caller must compare the pointers before freeing both. A compressed form is kept
// even when it is larger than the input; choosing by size is the work of PKRCOMP_FindBestMethod.
uint8_t* PKRCOMP_CompressFile(PKR_FILEINFO* pRecord, uint8_t* pData, bool freeInput) {
    if (pRecord->compression < PKR_COMP_STORED) {
        Plat_OutputF(EOutput::Out, "Error: PKRCOMP_CompressFile(): compression = OPTIMAL!\n");
        pRecord->compression = PKR_COMP_STORED;
    }
    if (pRecord->compression != PKR_COMP_STORED) {
        uint8_t* pOut = nullptr;
        uint32_t storedSize = 0;
        if (IsTableMethod(pRecord->compression))
            pOut = Compressors[pRecord->compression](pData, pRecord->uncompressedSize, &storedSize);
        if (pOut) {
            pRecord->storedSize = storedSize;
            if (freeInput) delete[] pData;
            return pOut;
        }
        // Reached when the method is not in the table or its compressor returned null. The record
        // must say stored, or a reader would try to expand plain bytes.
        pRecord->compression = PKR_COMP_STORED;
    }
    pRecord->storedSize = pRecord->uncompressedSize;
    return pData;
}

uint8_t* PKRCOMP_DecompressFile(const PKR_FILEINFO* pRecord, uint8_t* pData, bool freeInput) {
    if (pRecord->compression == PKR_COMP_STORED) return pData;
    uint8_t* pOut = nullptr;
    if (IsTableMethod(pRecord->compression) &&
        pRecord->uncompressedSize <= PKRCOMP_MaxUncompressedSize(pRecord->compression, pRecord->storedSize))
        pOut = Decompressors[pRecord->compression](pData, pRecord->storedSize, pRecord->uncompressedSize);
    // Runs on failure too: with freeInput, pData is gone after any method but stored, even when
    // the result is null.
    if (freeInput) delete[] pData;
    return pOut;
}

// Runs the whole compressor and throws its output away, so it costs as much as compressing. The
// 64-bit result keeps -1 apart from every 32-bit size.
int64_t PKRCOMP_TrySize(const uint8_t* pData, uint32_t size, int32_t method) {
    if (method == PKR_COMP_STORED) return size;
    if (!IsTableMethod(method)) return -1;
    uint32_t storedSize = 0;
    uint8_t* pOut = Compressors[method](pData, size, &storedSize);
    if (!pOut) return -1;
    delete[] pOut;
    return storedSize;
}

// Tries all four compressors in turn against the plain size. Four equal bytes give 2 in RLE8 and 3
// in RLE16, while zlib fails for lack of room and bzip2 comes out larger, so RLE8 wins with 2.
int32_t PKRCOMP_FindBestMethod(const uint8_t* pData, uint32_t size, uint32_t* pBestSize) {
    int32_t best = PKR_COMP_STORED;
    int64_t bestSize = size;
    for (int32_t method = PKR_COMP_RLE8; method <= PKR_COMP_BZIP2; ++method) {
        const int64_t s = PKRCOMP_TrySize(pData, size, method);
        // The strict comparison leaves a tie with the earlier method, and the test for 0 keeps a
        // failed method's -1 from counting as the smallest.
        if (s >= 0 && s < bestSize) {
            best = method;
            bestSize = s;
        }
    }
    // The cast loses nothing: bestSize starts at size and only falls.
    if (pBestSize) *pBestSize = uint32_t(bestSize);
    return best;
}
