// Feeds arbitrary bytes to the BMP readers and the .fnt check. What they accept must fit the bytes: the
// decoded rows and every glyph bitmap lie inside the file, and a font built from an accepted file
// reads nothing beyond it.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "D3d/pctex.h"
#include "core/memory/mem.h"
#include "core/util/reader.h"
#include "render/font.h"
#include "render/image.h"
#include "render/palette.h"
#include "tests/fixtures/game_heap.h"

namespace {
constexpr size_t HEAP_SIZE = 8 << 20;

void StartOnce() {
    static bool started = false;
    if (started) return;
    started = true;
    static CFixHeap heap(HEAP_SIZE);
    Palette_Init();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StartOnce();
    const uint32_t heapUsed = MemHeap[1].mUsed;
    // A copy of exactly the input, so that a read past its end is seen.
    std::vector<uint8_t> copy(data, data + size);
    const std::span<const uint8_t> file(copy.data(), copy.size());

    int32_t rowWidth = 0, height = 0;
    uint16_t id = 0;
    if (uint8_t* pPixels = Bmp_Read8Bit("fuzz.bmp", file, &rowWidth, &height, &id)) {
        if (rowWidth <= 0 || height <= 0 || rowWidth > BMP_MAX_SIDE + 3 || height > BMP_MAX_SIDE) std::abort();
        Mem_Delete(pPixels);
    }
    if (uint8_t* pPixels = Load4bitBMP_2("fuzz.bmp", file, &rowWidth, &height, &id)) {
        if (rowWidth < 0 || height <= 0 || height > BMP_MAX_SIDE) std::abort();
        Mem_Delete(pPixels);
        if (id != BMP_NO_PALETTE_ID) Palette_Free16(id);
    }

    const int32_t glyphs = Font_CheckFile("fuzz.fnt", file);
    if (glyphs > 0) {
        if (glyphs > FONT_MAX_GLYPHS) std::abort();
        // Without a display the glyph textures are refused; the records, palette and bitmaps are read.
        if (Font_AllocSlot(copy.data(), copy.size(), "fuzz.fnt")) {
            const CFont* pFont = FontSlots[0];
            for (int32_t c = 0; c < 256; ++c)
                if (pFont->mCharMap[c] != FONT_NO_GLYPH && pFont->mCharMap[c] > glyphs) std::abort();
        }
        Font_UnloadAll();
    }
    PCTEX_ReleaseAll();  // the PC palettes the readers made
    if (MemHeap[1].mUsed != heapUsed) std::abort();
    return 0;
}
