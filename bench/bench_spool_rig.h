// A model file served from an archive in a scratch folder, with the game heap, the packer, palettes,
// the file API, a display with a 3D device and the Spool manager started: the rig of the benchmarks that
// load model files. Traces are silenced (the loader reports the absent .tex and .off files).
#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/bench_pctex_rig.h"
#include "core/file/file.h"
#include "core/file/pkrfile.h"
#include "core/memory/mem.h"
#include "platform/output.h"
#include "render/pack.h"
#include "render/palette.h"
#include "render/spool.h"
#include "tests/fixtures/pkr_writer.h"

class CBenchSpoolRig {
public:
    // Serves `bytes` as data\<name>.psx; ok() tells whether every step started.
    CBenchSpoolRig(const char* pTag, const std::string& name, const ByteVec& bytes, size_t heapBytes) {
        mDir =
            std::filesystem::temp_directory_path() / ("vantor-" + std::string(pTag) + "-" + std::to_string(getpid()));
        Plat_SetOutputSink([](EOutput, const char*) {});
        std::filesystem::create_directories(mDir);
        std::filesystem::current_path(mDir);
        CPkrWriter w;
        w.Dir("data\\").Stored(name + ".psx", bytes);
        if (!w.Write("data.pkr")) return;
        mHeap = std::make_unique<uint64_t[]>(heapBytes / 8);
        auto* pBase = reinterpret_cast<uint8_t*>(mHeap.get());
        HeapTable[0] = {pBase, pBase + 64};
        HeapTable[1] = {pBase + 64, pBase + heapBytes};
        Mem_Init();
        Pack_Init();
        Palette_Init();
        File_Init();
        if (!BenchPCTex_MakeDevice()) return;
        Spool_Init();
        mOk = true;
    }
    ~CBenchSpoolRig() {
        Spool_Init();
        BenchPCTex_DropDevice();
        File_Exit();
        PkrFile_Unmount();
        HeapTable[0] = HeapTable[1] = {nullptr, nullptr};
        std::filesystem::current_path(mPrevious);
        std::error_code ec;
        std::filesystem::remove_all(mDir, ec);
        Plat_SetOutputSink(nullptr);
    }
    CBenchSpoolRig(const CBenchSpoolRig&) = delete;
    CBenchSpoolRig& operator=(const CBenchSpoolRig&) = delete;
    bool ok() const { return mOk; }

private:
    std::filesystem::path mDir;
    std::filesystem::path mPrevious = std::filesystem::current_path();
    std::unique_ptr<uint64_t[]> mHeap;
    bool mOk = false;
};
