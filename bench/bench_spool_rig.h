// A model file served from an archive in a scratch folder, with the game heap, the packer, palettes,
// the file API, a display with a 3D device and the Spool manager started: the rig of the benchmarks that
// load model files. Traces are silenced (the loader reports the absent .tex and .off files).
#pragma once

#include <optional>
#include <string>

#include "bench/bench_pctex_rig.h"
#include "core/file/file.h"
#include "core/file/pkrfile.h"
#include "core/memory/mem.h"
#include "platform/output.h"
#include "render/pack.h"
#include "render/palette.h"
#include "render/spool.h"
#include "tests/fixtures/fixtures.h"
#include "tests/fixtures/game_heap.h"
#include "tests/fixtures/pkr_writer.h"

class CBenchSpoolRig {
public:
    // Serves `bytes` as data\<name>.psx; ok() tells whether every step started.
    CBenchSpoolRig(const std::string& name, const ByteVec& bytes, size_t heapBytes) {
        Plat_SetOutputSink([](EOutput, const char*) {});
        CPkrWriter w;
        w.Dir("data\\").Stored(name + ".psx", bytes);
        if (!w.Write("data.pkr")) return;
        mHeap.emplace(heapBytes);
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
        mHeap.reset();
        Plat_SetOutputSink(nullptr);
    }
    CBenchSpoolRig(const CBenchSpoolRig&) = delete;
    CBenchSpoolRig& operator=(const CBenchSpoolRig&) = delete;
    bool ok() const { return mOk; }

private:
    CTempDir mDir;  // the current folder while the rig lives
    std::optional<CFixHeap> mHeap;
    bool mOk = false;
};

// A rig of T, kept for the benchmarks that follow until another rig or display is asked for.
template <class T>
T& BenchRig_Use() {
    static std::optional<T> rig;
    if (!rig) {
        BenchRig_DropInUse();
        rig.emplace();
        BenchRig_DropCurrent() = [] { rig.reset(); };
    }
    return *rig;
}
