// Archive reads against the libraries they rest on: a large zlib member through PKR_ReadFile beside
// zlib's own uncompress and crc32 of the same bytes, and the open of archives with thousands of members.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/archive/pkr.h"
#include "platform/output.h"

namespace {

namespace fs = std::filesystem;

// A scratch folder for the archives, removed when the program ends.
struct SBenchFolder {
    fs::path path = fs::temp_directory_path() / ("vantor-pkr-bench-" + std::to_string(getpid()));
    SBenchFolder() { fs::create_directories(path); }
    ~SBenchFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

const fs::path& BenchFolder() {
    static const SBenchFolder folder;
    return folder.path;
}

// The writing side prints a line for every file it adds; building the archives says nothing.
struct SQuiet {
    PlatOutputSink previous = Plat_SetOutputSink([](EOutput, const char*) {});
    ~SQuiet() { Plat_SetOutputSink(previous); }
};

void WriteDisk(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// 48 MB that deflate shrinks about four times: words from a small vocabulary, fixed seed.
std::vector<uint8_t> MakeData() {
    static const char* words[] = {"vantor ", "web ",     "swing ", "zip ",   "crawl ",   "thug ", "police ", "boss ",
                                  "level ",  "trigger ", "spool ", "model ", "texture ", "\n",    "0123 ",   "xyzzy "};
    std::vector<uint8_t> out;
    out.reserve(48u << 20);
    uint32_t x = 2024;
    while (out.size() < (48u << 20)) {
        x = x * 1664525u + 1013904223u;
        const char* w = words[(x >> 24) & 15];
        out.insert(out.end(), w, w + std::strlen(w));
        if ((x & 0xFF) < 20) out.push_back(uint8_t(x >> 8));
    }
    out.resize(48u << 20);
    return out;
}

struct SBigMember {
    std::string archive;
    std::vector<uint8_t> stream;  // the member's stored zlib bytes
    uint32_t size = 0;
};

const SBigMember& BigMember() {
    static const SBigMember member = [] {
        SBigMember m;
        const SQuiet quiet;
        const std::vector<uint8_t> data = MakeData();
        const fs::path disk = BenchFolder() / "big.txt";
        WriteDisk(disk, data);
        m.archive = (BenchFolder() / "big.pkr").string();
        PKR_HANDLE h = nullptr;
        PKR_Create(&h, m.archive.c_str());
        PKR_AddDir(h, "data\\");
        PKR_SetDefaultCompression(h, PKR_COMP_ZLIB);
        PKR_AddFile(h, disk.c_str(), "data\\");
        PKR_Close(h);
        PKR_Open(&h, m.archive.c_str(), true);
        PKR_FILEINFO info;
        PKR_GetFileInfo(h, "data\\", "big.txt", &info);
        PKR_Close(h);
        std::ifstream f(m.archive, std::ios::binary);
        m.stream.resize(info.storedSize);
        f.seekg(info.offset);
        f.read(reinterpret_cast<char*>(m.stream.data()), std::streamsize(info.storedSize));
        m.size = info.uncompressedSize;
        return m;
    }();
    return member;
}

void BM_PkrReadFileZlib(benchmark::State& state) {
    const SBigMember& m = BigMember();
    PKR_HANDLE h = nullptr;
    if (!PKR_Open(&h, m.archive.c_str(), true)) {
        state.SkipWithError("archive did not open");
        return;
    }
    for (auto _ : state) {
        uint8_t* p = nullptr;
        uint32_t size = 0;
        if (!PKR_ReadFile(h, "data\\", "big.txt", &p, &size)) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(p);
        PKR_FreeBuffer(p);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * m.size);
    PKR_Close(h);
}
BENCHMARK(BM_PkrReadFileZlib)->Unit(benchmark::kMillisecond);

// The same bytes already in memory, with the same new buffer each time: the floor for a read.
void BM_ZlibUncompressDirect(benchmark::State& state) {
    const SBigMember& m = BigMember();
    for (auto _ : state) {
        uint8_t* p = new uint8_t[m.size];
        uLongf room = m.size;
        uncompress(p, &room, m.stream.data(), uLong(m.stream.size()));
        benchmark::DoNotOptimize(p);
        delete[] p;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * m.size);
}
BENCHMARK(BM_ZlibUncompressDirect)->Unit(benchmark::kMillisecond);

// The floor plus the CRC-32 that every archive read checks.
void BM_ZlibUncompressAndCrc(benchmark::State& state) {
    const SBigMember& m = BigMember();
    for (auto _ : state) {
        uint8_t* p = new uint8_t[m.size];
        uLongf room = m.size;
        uncompress(p, &room, m.stream.data(), uLong(m.stream.size()));
        benchmark::DoNotOptimize(crc32(0L, p, m.size));
        delete[] p;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * m.size);
}
BENCHMARK(BM_ZlibUncompressAndCrc)->Unit(benchmark::kMillisecond);

// An archive of n one-byte members in 20 directories, written once per size.
const std::string& ManyMembers(int n) {
    static std::map<int, std::string> archives;
    auto it = archives.find(n);
    if (it != archives.end()) return it->second;
    const fs::path folder = BenchFolder() / ("many" + std::to_string(n));
    fs::create_directories(folder);
    const SQuiet quiet;
    const std::string archive = (BenchFolder() / ("many" + std::to_string(n) + ".pkr")).string();
    PKR_HANDLE h = nullptr;
    PKR_Create(&h, archive.c_str());
    for (int d = 0; d < 20; ++d)
        PKR_AddDir(h, ("dir" + std::to_string(d) + "\\").c_str());
    for (int i = 0; i < n; ++i) {
        const fs::path disk = folder / ("member" + std::to_string(i) + ".dat");
        WriteDisk(disk, {uint8_t(i)});
        PKR_AddFile(h, disk.c_str(), ("dir" + std::to_string(i % 20) + "\\").c_str());
    }
    PKR_Close(h);
    return archives[n] = archive;
}

void BM_PkrOpenManyMembers(benchmark::State& state) {
    const int n = int(state.range(0));
    ManyMembers(2000), ManyMembers(16000);  // both made before either is timed
    const std::string& archive = ManyMembers(n);
    {
        PKR_HANDLE h = nullptr;
        PKR_Open(&h, archive.c_str(), true);
        state.counters["files"] = PKR_GetFileCount(h);
        state.counters["bytes"] = double(fs::file_size(archive));
        PKR_Close(h);
    }
    for (auto _ : state) {
        PKR_HANDLE h = nullptr;
        if (!PKR_Open(&h, archive.c_str(), true)) state.SkipWithError("archive did not open");
        benchmark::DoNotOptimize(h);
        PKR_Close(h);
    }
    state.SetComplexityN(n);
    state.counters["members"] = n;
}
BENCHMARK(BM_PkrOpenManyMembers)->Arg(2000)->Arg(16000)->Unit(benchmark::kMicrosecond)->Complexity();

}  // namespace
