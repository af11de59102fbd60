// Fuzzes the archive reader: the input is opened as an archive, every directory and member is listed
// and read; the run-length decoders also get the raw bytes.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/pkr.h"
#include "core/pkrcomp.h"

namespace {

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
    // Run-length decoders on the raw bytes, the first two giving the size asked for.
    if (size >= 2) {
        const uint32_t want = uint32_t(pData[0]) | uint32_t(pData[1]) << 8;
        delete[] decompressRLE8(pData + 2, uint32_t(size - 2), want);
        delete[] decompressRLE16(pData + 2, uint32_t(size - 2), want);
    }

    // The archive library opens paths, so the bytes go to an in-memory file.
    const int fd = memfd_create("pkr_fuzz", MFD_CLOEXEC);
    if (fd < 0) return 0;
    if (write(fd, pData, size) == ssize_t(size)) {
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
