// The BMP readers: 4- and 8-bit Windows bitmaps turned into top-down rows of palette indices padded to
// four bytes, their palettes into console colours with magenta as the hole.
#include <cstring>

#include "D3d/pctex.h"
#include "core/file/file.h"
#include "core/memory/mem.h"
#include "core/system/sys.h"
#include "core/util/reader.h"
#include "render/image.h"
#include "render/palette.h"

uint16_t BmpPalette[256] = {};

namespace {
struct SBmpHeader {
    int32_t mWidth = 0, mHeight = 0;
    bool mTopDown = false;
    int32_t mColours = 0;
    size_t mPixelsAt = 0;
};

uint16_t BitsOf(std::span<const uint8_t> file) {
    CByteReader r(file);
    r.at(28);
    return r.u16();
}

// The fields every reader needs, each checked against the file: sizes, colours, and the rows (stride
// bytes each, from a stride function of the width) inside the file.
template <typename StrideFn>
bool ReadHeader(const char* pName, std::span<const uint8_t> file, int32_t maxColours, StrideFn stride,
                SBmpHeader* pOut) {
    CByteReader r(file);
    r.at(18);
    const int32_t width = r.s32(), height = r.s32();
    r.at(46);
    const uint32_t used = r.u32();
    if (!r.ok() || file.size() < size_t(BMP_HEADER_BYTES)) {
        Sys_Assert("BMP %s is too short for its header", pName);
        return false;
    }
    // A negative height is a top-down bitmap.
    const int32_t rows = height < 0 ? (height == INT32_MIN ? 0 : -height) : height;
    if (width <= 0 || rows <= 0 || width > BMP_MAX_SIDE || rows > BMP_MAX_SIDE) {
        Sys_Assert("Unlikely size %d x %d of BMP %s", width, height, pName);
        return false;
    }
    const uint32_t colours = used == 0 ? uint32_t(maxColours) : used;
    if (colours > uint32_t(maxColours)) {
        if (maxColours == 16)
            Sys_Assert("More than 16 colors in 4 bit .BMP");
        else
            Sys_Assert("Too many colours (%u) in BMP %s", used, pName);
        return false;
    }
    const size_t pixelsAt = size_t(BMP_HEADER_BYTES) + size_t(colours) * 4;
    const size_t need = pixelsAt + stride(width) * size_t(rows);
    if (need > file.size()) {
        Sys_Assert("BMP %s is too short for its pixels (%zu bytes, %zu needed)", pName, file.size(), need);
        return false;
    }
    *pOut = {width, rows, height < 0, int32_t(colours), pixelsAt};
    return true;
}

bool IsMagenta(uint8_t blue, uint8_t green, uint8_t red) { return blue >= 248 && green == 0 && red >= 248; }

// The file row that becomes picture row y.
const uint8_t* FileRow(std::span<const uint8_t> file, const SBmpHeader& h, size_t stride, int32_t y) {
    const int32_t row = h.mTopDown ? y : h.mHeight - 1 - y;
    return file.data() + h.mPixelsAt + size_t(row) * stride;
}

size_t Stride8(int32_t width) { return (size_t(width) + 3) & ~size_t{3}; }
// The file keeps an odd last pixel in a byte of its own.
size_t Stride4(int32_t width) { return ((size_t(width) + 1) / 2 + 3) & ~size_t{3}; }
}  // namespace

uint8_t* Bmp_Read8Bit(const char* pName, std::span<const uint8_t> file, int32_t* pRowWidth, int32_t* pHeight,
                      uint16_t* pPaletteId) {
    *pRowWidth = *pHeight = 0;
    const uint16_t bits = BitsOf(file);
    if (bits != 8) {
        Sys_Assert("\nNot 8 bits per pixel, is %d bits per pixel", bits);
        return nullptr;
    }
    SBmpHeader h;
    if (!ReadHeader(pName, file, 256, Stride8, &h)) return nullptr;

    const size_t rowWidth = Stride8(h.mWidth);
    auto* pPixels = static_cast<uint8_t*>(Mem_NewAligned(rowWidth * size_t(h.mHeight), 0, 1, 0, 1));
    if (!pPixels) {
        Sys_Assert("\nNot enough memory to load %s", pName);
        return nullptr;
    }
    uint16_t* pClut = CreateClut(256);
    if (!pClut) {
        Mem_Delete(pPixels);
        return nullptr;
    }
    int32_t fill = 0;
    const uint8_t* pEntry = file.data() + BMP_HEADER_BYTES;
    for (int32_t i = 0; i < h.mColours; ++i, pEntry += 4) {
        const uint8_t b = pEntry[0], g = pEntry[1], r = pEntry[2];
        if (IsMagenta(b, g, r)) {
            pClut[i] = 0;
            fill = i;
        } else if (b < 8 && g < 8 && r < 8 && (b | g | r) != 0) {
            pClut[i] = 0x8421;  // near-black stays drawn, unlike the hole
        } else {
            pClut[i] = uint16_t(0x8000 | (b >> 3) << 10 | (g >> 3) << 5 | (r >> 3));
        }
    }
    std::memcpy(BmpPalette, pClut, sizeof BmpPalette);

    for (int32_t y = 0; y < h.mHeight; ++y) {
        uint8_t* pOut = pPixels + size_t(y) * rowWidth;
        std::memcpy(pOut, FileRow(file, h, rowWidth, y), size_t(h.mWidth));
        std::memset(pOut + h.mWidth, fill, rowWidth - size_t(h.mWidth));
    }
    *pRowWidth = int32_t(rowWidth);
    *pHeight = h.mHeight;
    *pPaletteId = BMP_NO_PALETTE_ID;
    return pPixels;
}

uint8_t* Load4bitBMP_2(const char* pName, std::span<const uint8_t> file, int32_t* pRowWidth, int32_t* pHeight,
                       uint16_t* pPaletteId) {
    *pRowWidth = *pHeight = 0;
    if (BitsOf(file) != 4) {
        Sys_Assert("Non-4 bit texture in Load4bitBMP_2");
        return nullptr;
    }
    SBmpHeader h;
    if (!ReadHeader(pName, file, 16, Stride4, &h)) return nullptr;

    uint16_t colours[16] = {};
    bool hole[16] = {};
    int32_t fill = 0;
    const uint8_t* pEntry = file.data() + BMP_HEADER_BYTES;
    for (int32_t i = 0; i < h.mColours; ++i, pEntry += 4) {
        const uint8_t b = pEntry[0], g = pEntry[1], r = pEntry[2];
        if (IsMagenta(b, g, r)) {
            colours[i] = 0;
            hole[i] = true;
            fill = i;
        } else if (b < 8 && g < 8 && r < 8) {
            colours[i] = 0x8000;
        } else {
            colours[i] = uint16_t((b >> 3) << 10 | (g >> 3) << 5 | (r >> 3));
        }
    }
    const size_t rowBytes = size_t(h.mWidth) / 2;  // an odd last pixel is dropped
    const size_t padded = (rowBytes + 3) & ~size_t{3};
    const size_t blockBytes = (padded + 3) * size_t(h.mHeight);
    auto* pPixels = static_cast<uint8_t*>(Mem_NewAligned(blockBytes, 0, 1, 0, 1));
    if (!pPixels) {
        Sys_Assert("\nNot enough memory to load %s", pName);
        return nullptr;
    }
    // Our own choice: the picture gets a PC palette of its colours, every one drawn but the magenta
    // hole, so that its texture does not take whichever palette was made last.
    uint16_t* pClut = CreateClut(16);
    if (!pClut) {
        Mem_Delete(pPixels);
        return nullptr;
    }
    for (int32_t i = 0; i < 16; ++i)
        pClut[i] = hole[i] ? 0 : uint16_t(colours[i] | 0x8000);
    const uint8_t fillByte = uint8_t(fill | fill << 4);
    std::memset(pPixels, fillByte, blockBytes);
    const size_t stride = Stride4(h.mWidth);
    for (int32_t y = 0; y < h.mHeight; ++y) {
        const uint8_t* pIn = FileRow(file, h, stride, y);
        uint8_t* pOut = pPixels + size_t(y) * padded;
        // The file keeps the left pixel in the high nibble, textures in the low one.
        for (size_t x = 0; x < rowBytes; ++x)
            pOut[x] = uint8_t(pIn[x] >> 4 | pIn[x] << 4);
    }

    const int32_t slot = Palette_Alloc16();
    *pPaletteId = slot < 0 ? BMP_NO_PALETTE_ID : Palette_GetClut(Palette16PageX, Palette16PageY + slot);
    *pRowWidth = int32_t(padded * 2);
    *pHeight = h.mHeight;
    return pPixels;
}

int32_t Bmp_Load(const char* pName, uint8_t** ppPixels, int32_t* pRowWidth, int32_t* pHeight, uint16_t* pPaletteId,
                 int32_t* pBits) {
    *ppPixels = nullptr;
    *pRowWidth = *pHeight = *pBits = 0;
    *pPaletteId = BMP_NO_PALETTE_ID;
    const uint32_t size = File_Open(pName);
    if (size == 0) {
        Sys_Assert("\nFile %s not found", pName);
        return 0;
    }
    if (size <= 16) {
        Sys_Assert("screwy BMP file size");
        return 0;
    }
    auto* pFile = static_cast<uint8_t*>(Mem_NewAligned(size, 0, 1, 0, 1));
    if (!pFile) {
        Sys_Assert("\nNot enough memory to load %s", pName);
        return 0;
    }
    File_Read(pFile);
    File_WaitIdle();
    const std::span<const uint8_t> file(pFile, size);
    const uint16_t bits = BitsOf(file);
    uint8_t* pPixels = nullptr;
    if (bits == 4) {
        pPixels = Load4bitBMP_2(pName, file, pRowWidth, pHeight, pPaletteId);
    } else if (bits == 8) {
        pPixels = Bmp_Read8Bit(pName, file, pRowWidth, pHeight, pPaletteId);
    } else {
        Sys_Assert("Unrecognized color depth %d", bits);
    }
    Mem_Delete(pFile);
    if (!pPixels) return 0;
    *ppPixels = pPixels;
    *pBits = bits;
    return 1;
}
