// A private folder for a fuzz target's files under the system's temporary folder: made on first use,
// removed when the process exits. The current folder is never changed, since libFuzzer reads its
// corpus and writes its crash files relative to it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

inline char FuzzTempDirPath[4096];  // a plain array: still valid while the exit handlers run

inline void Fuzz_RemoveTempDir() {
    std::error_code error;
    if (FuzzTempDirPath[0]) std::filesystem::remove_all(FuzzTempDirPath, error);
}

inline const char* Fuzz_TempDir() {
    if (!FuzzTempDirPath[0]) {
        std::error_code error;
        std::string base = std::filesystem::temp_directory_path(error).string();
        if (error || base.empty()) base = "/tmp";
        std::snprintf(FuzzTempDirPath, sizeof FuzzTempDirPath, "%s/vantor_fuzz_XXXXXX", base.c_str());
        if (!mkdtemp(FuzzTempDirPath)) std::abort();
        std::atexit(Fuzz_RemoveTempDir);
    }
    return FuzzTempDirPath;
}

// Writes the bytes as the file, whole; false when it cannot.
inline bool Fuzz_WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}
