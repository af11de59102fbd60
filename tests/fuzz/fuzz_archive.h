// Serves game files to a fuzz target through the file API: an archive built from the input, held in an
// in-memory file and put in place of data.pkr. Nothing is written to any folder, so targets running side
// by side in one folder never meet.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "core/archive/pkr.h"
#include "core/file/file.h"
#include "core/file/pkrfile.h"
#include "tests/fixtures/pkr_writer.h"

// Replaces the archive the file API reads with these bytes; false when they are not an archive.
inline bool Fuzz_ServeArchive(const ByteVec& archive) {
    static const int fd = memfd_create("fuzz_archive", MFD_CLOEXEC);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (fd < 0) std::abort();
    if (FileHandle) PkrFile_Close(FileHandle);
    FileHandle = 0;
    FileSize = 0;
    if (DataArchive) PKR_Close(DataArchive);
    DataArchive = nullptr;
    if (ftruncate(fd, 0) != 0 || pwrite(fd, archive.data(), archive.size(), 0) != ssize_t(archive.size()))
        std::abort();
    PKR_HANDLE h = nullptr;
    if (!PKR_Open(&h, path.c_str(), true)) return false;
    DataArchive = h;
    // Mounted once: the mount finds the archive already open and keeps it.
    if (!FileSysStarted) File_Init();
    return true;
}

// The files (names relative to data\, folders by backslash) as an archive.
inline bool Fuzz_ServeFiles(const std::vector<std::pair<std::string, ByteVec>>& files) {
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, ByteVec>>>> dirs;
    for (const auto& [name, bytes] : files) {
        const size_t slash = name.rfind('\\');
        const std::string folder = "data\\" + (slash == std::string::npos ? "" : name.substr(0, slash + 1));
        const std::string leaf = slash == std::string::npos ? name : name.substr(slash + 1);
        auto it = dirs.begin();
        while (it != dirs.end() && it->first != folder)
            ++it;
        if (it == dirs.end()) it = dirs.insert(dirs.end(), {folder, {}});
        it->second.push_back({leaf, bytes});
    }
    CPkrWriter w;
    for (const auto& [folder, members] : dirs) {
        w.Dir(folder);
        for (const auto& [leaf, bytes] : members)
            w.Stored(leaf, bytes);
    }
    return Fuzz_ServeArchive(w.Build());
}
