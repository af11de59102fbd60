// Fuzzes the archive reader: the input is opened as an archive, every directory and member is listed
// and read; the run-length decoders and the zlib reader also get the raw bytes, the zlib reader checked
// against zlib's own uncompress. An input of fewer than 8 bytes is a patch of (offset lo, offset hi,
// byte) triples over a sound archive holding every member form, so the fuzzer starts from valid
// archives without a stored corpus. The archive lives in memory: nothing is written to any folder.
#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/archive/pkr.h"
#include "core/archive/pkrcomp.h"
#include "platform/output.h"
#include "tests/fixtures/pkr_writer.h"

namespace {

constexpr size_t PATCH_LIMIT = 8;

const ByteVec& SoundArchive() {
    static const ByteVec archive = [] {
        ByteVec plain(600);
        for (size_t i = 0; i < plain.size(); ++i)
            plain[i] = uint8_t(i / 40);
        ByteVec rle8, rle16;
        for (size_t i = 0; i < plain.size(); i += 40) {
            rle8.insert(rle8.end(), {40, plain[i]});
            rle16.insert(rle16.end(), {40, 0, plain[i]});
        }
        return CPkrWriter()
            .Dir("data\\")
            .Stored("s.bin", plain)
            .Packed("r8.bin", PKR_COMP_RLE8, rle8, plain)
            .Packed("r16.bin", PKR_COMP_RLE16, rle16, plain)
            .Dir("data\\packed\\")
            .Packed("z.bin", PKR_COMP_ZLIB, Fix_ZlibStream(plain), plain)
            .Packed("b.bin", PKR_COMP_BZIP2, Fix_Bzip2Stream(plain), plain)
            .Raw({"empty.bin", {}, PKR_COMP_STORED, 0, 0})
            .Build();
    }();
    return archive;
}

// The zlib reader must give exactly what zlib gives: the same bytes, or a failure. (A record of no
// bytes is left out: zlib's uncompress then reports success whatever the stream holds.)
void CheckZlib(const uint8_t* pStream, uint32_t size, uint32_t want) {
    if (want == 0) return;
    std::vector<uint8_t> expected(want);
    uLongf room = want;
    const bool zlibReads = uncompress(expected.data(), &room, pStream, size) == Z_OK && room == want;
    uint8_t* pOut = decompressZLIB(pStream, size, want);
    if ((pOut != nullptr) != zlibReads || (pOut && std::memcmp(pOut, expected.data(), want) != 0)) __builtin_trap();
    delete[] pOut;
}

void ReadAll(PKR_HANDLE h) {
    PKR_NAME_SLOT* pDirs = nullptr;
    uint32_t dirCount = 0;
    if (!PKR_GetDirList(h, &pDirs, &dirCount)) return;
    for (uint32_t d = 0; d < dirCount; ++d) {
        PKR_NAME_SLOT* pFiles = nullptr;
        uint32_t fileCount = 0;
        if (!PKR_GetFileList(h, pDirs[d], &pFiles, &fileCount)) continue;
        for (uint32_t f = 0; f < fileCount; ++f) {
            uint8_t* p = nullptr;
            uint32_t size = 0;
            if (PKR_ReadFile(h, pDirs[d], pFiles[f], &p, &size)) PKR_FreeBuffer(p);
            PKR_FILEINFO info;
            PKR_GetFileInfo(h, pDirs[d], pFiles[f], &info);
            SPkrMemberView view;
            if (PKR_GetMemberView(h, pDirs[d], pFiles[f], &view)) {
                uint8_t chunk[64];
                PKR_ReadMemberView(view, view.length / 2, chunk, sizeof chunk);
            }
        }
        delete[] pFiles;
    }
    delete[] pDirs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size) {
    static const bool quiet = (Plat_SetOutputSink([](EOutput, const char*) {}), true);  // decoders print
    (void)quiet;
    ByteVec archive;
    if (size < PATCH_LIMIT) {
        archive = SoundArchive();
        for (size_t i = 0; i + 3 <= size; i += 3) {
            const size_t offset = (size_t(pData[i]) | size_t(pData[i + 1]) << 8) % archive.size();
            archive[offset] = pData[i + 2];
        }
    } else {
        archive.assign(pData, pData + size);
        // Run-length decoders on the raw bytes, the first two giving the size asked for.
        const uint32_t want = uint32_t(pData[0]) | uint32_t(pData[1]) << 8;
        delete[] decompressRLE8(pData + 2, uint32_t(size - 2), want);
        delete[] decompressRLE16(pData + 2, uint32_t(size - 2), want);
        CheckZlib(pData + 2, uint32_t(size - 2), want);
        // A sound zlib stream of the bytes with one byte changed (the first two say which and how),
        // read with the right size and one off each way.
        ByteVec stream = Fix_ZlibStream(ByteVec(pData + 2, pData + size));
        stream[pData[0] % stream.size()] ^= pData[1];
        for (uint32_t n : {uint32_t(size - 2), uint32_t(size - 3), uint32_t(size - 1)})
            CheckZlib(stream.data(), uint32_t(stream.size()), n);
    }

    // The archive library opens paths, so the bytes go to an in-memory file.
    const int fd = memfd_create("pkr_fuzz", MFD_CLOEXEC);
    if (fd < 0) return 0;
    if (write(fd, archive.data(), archive.size()) == ssize_t(archive.size())) {
        const std::string path = "/proc/self/fd/" + std::to_string(fd);
        PKR_HANDLE h = nullptr;
        if (PKR_Open(&h, path.c_str(), true)) {
            ReadAll(h);
            PKR_Close(h);
        }
    }
    close(fd);
    return 0;
}
