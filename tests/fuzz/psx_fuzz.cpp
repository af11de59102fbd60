// Feeds model files to the Spool loader: the whole-file check, and for an accepted file every load step
// (items, textures, palettes, chunks) as an environment, then its clear. Whatever the check accepts the
// steps must handle without reading or writing outside the image.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "D3d/pctex.h"
#include "core/memory/mem.h"
#include "render/pack.h"
#include "render/palette.h"
#include "render/spool.h"
#include "tests/fixtures/game_heap.h"
#include "tests/fixtures/pctex_rig.h"
#include "world/zone.h"

namespace {
constexpr size_t HEAP_SIZE = 16 << 20;

bool Start() {
    static CFixHeap heap(HEAP_SIZE);
    Pack_Init();
    Palette_Init();
    static CPCTexRig rig;
    Spool_Init();
    Zone_Install();  // the environment's zone chunk is built as the game builds it
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = Start();
    if (!started || size == 0) return 0;
    SPSXRegion layout;
    if (!Spool_CheckPSX("fuzz.psx", {data, size}, &layout)) return 0;
    // What the load takes the clear gives back: game heap, PC textures and colour tables.
    const uint32_t heapUsed = MemHeap[1].mUsed;
    const int32_t texturesUsed = PCTEX_CountUsed(), cluts = ClutCount;
    // As Spool_PSX adopts a checked image: the region takes the layout and a heap copy of the bytes.
    uint8_t* pImage = static_cast<uint8_t*>(Mem_NewAligned(size, 1, 0, 0, 0));
    if (!pImage) return 0;
    std::memcpy(pImage, data, size);
    SPSXRegion& r = PSXRegions[0];
    r = std::move(layout);
    std::strcpy(r.mName, "fuzz");
    r.mpImage = pImage;
    r.mImageSize = uint32_t(size);
    EnviroRegion = 0;
    SpoolLoadingRegion = 0;
    Spool_ProcessPSX(0);
    SpoolLoadingRegion = -1;
    ClearRegion(0, 1);
    if (EnviroRegion != -1 || PSXRegions[0].mName[0] || PSXRegions[0].mpImage) std::abort();
    if (MemHeap[1].mUsed != heapUsed || PCTEX_CountUsed() != texturesUsed || ClutCount != cluts) std::abort();
    return 0;
}
