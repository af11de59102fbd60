// Feeds arbitrary model bytes to model conversion: the first byte picks the conversion flags, the rest
// is the model. Conversion must stay inside the bytes, and every corner must name a vertex of the model
// and an output slot below its output count (or a shared one, bit 15).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/memory/mem.h"
#include "render/model.h"
#include "render/pack.h"
#include "render/spool.h"
#include "tests/fixtures/game_heap.h"

namespace {
struct SHeap {
    SHeap() {
        // Entries 0 and 1 are textures of each kind; the others have no pack record.
        for (int i = 0; i < 2; ++i) {
            mPacks[i] = {0, 0, uint16_t(16 << i), uint16_t(32 >> i), nullptr};
            mRects[i] = {i ? PACKFLAG_4BIT : PACKFLAG_8BIT, &mPacks[i], 0, 0, nullptr};
            TextureEntries[i].mHandle = uint16_t(8 + i);
            TextureEntries[i].pVRAMRect = &mRects[i];
        }
    }
    CFixHeap mHeap{8 << 20};
    SPack mPacks[2];
    SPackedTexture mRects[2];
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static SHeap heap;
    if (size < 1) return 0;
    const uint32_t flags = data[0] & (MODELCONVERT_WIDE_UV | MODELCONVERT_RELATIVE_STITCH);
    std::vector<uint8_t> model(data + 1, data + size);  // exactly the model's bytes, as the loader gives them
    const int32_t colours[] = {1, 2, -1};
    StitchCount = 0;
    const uint32_t heapUsed = MemHeap[1].mUsed;
    DCModel out;
    Model_Convert(&out, model, flags, colours, 0);
    for (uint32_t i = 0; i < out.mFaceCount; ++i) {
        const SDCFace& f = out.mpFaces[i];
        for (int c = 0; c < 4; ++c) {
            if (out.mVertexCount && f.mSource[c] >= out.mVertexCount) std::abort();
            if (!(f.mOut[c] & 0x8000) && f.mOut[c] >= out.mOutputVertexCount) std::abort();
        }
    }
    if (out.mOutputVertexCount > 0x8000) std::abort();
    Model_Free(&out);
    if (MemHeap[1].mUsed != heapUsed) std::abort();  // the free gives back all the conversion took
    return 0;
}
