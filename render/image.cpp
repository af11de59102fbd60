// Image objects: a PC texture made from 4- or 8-bit pixels (in memory or from a BMP file) drawn as a
// screen sprite with anchors, colour, highlight and scale; and the full-screen bitmap of one frame.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "D3d/dxinit.h"
#include "D3d/pctex.h"
#include "core/memory/mem.h"
#include "core/system/pctimer.h"
#include "core/system/sys.h"
#include "render/dcrender.h"
#include "render/image.h"
#include "render/palette.h"
#include "render/pcrender.h"

SlicedImageBMP* DisplayedImage = nullptr;

namespace {
// Handles 0 to 2 mean no texture.
bool HasTexture(int32_t handle) { return handle >= PCTEX_FIRST_ICON && handle < PCTEX_SLOTS; }

// The pixels a record keeps: width x height palette indices (two to a byte at 4 bits).
SImageRecord* MakeRecord(const uint8_t* pPixels, int32_t rowWidth, int32_t height, int32_t shift, int32_t handle) {
    if (!pPixels || rowWidth <= 0 || height <= 0) return nullptr;
    const size_t bytes = (shift == 2 ? size_t(rowWidth) / 2 : size_t(rowWidth)) * size_t(height);
    auto* pRecord = new (std::nothrow) SImageRecord;
    if (!pRecord) return nullptr;
    pRecord->mpPixels.reset(new (std::nothrow) uint8_t[bytes]);
    if (!pRecord->mpPixels) {
        delete pRecord;
        return nullptr;
    }
    std::memcpy(pRecord->mpPixels.get(), pPixels, bytes);
    std::memcpy(pRecord->mPalette, BmpPalette, sizeof BmpPalette);  // the 24 bytes after stay 0
    pRecord->mHandle = handle;
    pRecord->mRowWidth = rowWidth;
    pRecord->mHeight = height;
    return pRecord;
}

uint8_t Channel(int32_t value) { return uint8_t(std::min(value, 255)); }
}  // namespace

SlicedImage2::SlicedImage2(const uint8_t* pPixels, int32_t width, int32_t height, int32_t sliceWidth,
                           int32_t sliceHeight, int32_t depth, int32_t, uint32_t flags) {
    Sys_Assert(width >= 2 && width <= 640, "Unlikely width for SlicedImage2");
    Sys_Assert(height >= 0 && height <= 480, "Unlikely height for SlicedImage2");
    Sys_Assert(sliceWidth >= 0 && sliceWidth <= 256, "Unlikely slicew for SlicedImage2");
    Sys_Assert(sliceHeight >= 0 && sliceHeight <= 256, "Unlikely sliceh for SlicedImage2");
    mFlags = flags;
    mHeight = int16_t(height);
    if (depth == 4) {
        mShift = 2;
    } else if (depth == 8) {
        mShift = 1;
        width /= 2;  // kept as the original has it: the texture is made from the halved width
    } else {
        Sys_Assert("Invalid slicedimage color depth.");
        return;
    }
    MakeTexture(pPixels, width, height, "SlicedImage2");
    mWidth = int16_t(width >> mShift);
}

SlicedImage2::~SlicedImage2() {
    if (HasTexture(mHandle)) PCTEX_Release(mHandle, 1);
}

void SlicedImage2::MakeTexture(const uint8_t* pPixels, int32_t width, int32_t height, const char* pName) {
    if (mShift == 2)
        mHandle = PCTEX_CreateTexture4(width, height, pPixels, nullptr, pName, 0, 0, 1);
    else
        mHandle = PCTEX_CreateTexture8(width, height, pPixels, nullptr, mFlags, pName, 0, 0);
    if ((mFlags & IMAGEFLAG_KEEP_RECORD) && HasTexture(mHandle))
        PCTEX_SetImageRecord(mHandle, MakeRecord(pPixels, width, height, mShift, mHandle));
}

void SlicedImage2::SetData(const uint8_t* pPixels) {
    if (HasTexture(mHandle)) PCTEX_Release(mHandle, 1);
    mHandle = -1;
    MakeTexture(pPixels, int32_t(mWidth) << mShift, mHeight, "SlicedImage2");
}

void SlicedImage2::Draw(int32_t x, int32_t y, uint32_t extra, float last) {
    const bool lit = mHighlight != 0;
    int32_t red = mRed, green = mGreen, blue = mBlue;
    if (lit && mHighlightMode == 2) {
        red = 255 - red;
        green = 255 - green;
        blue = 255 - blue;
    }
    int32_t w = mWidth, h = mHeight;
    if (mFlags & IMAGEFLAG_DISPLAY_PIXELS) {
        w = w * ConsoleScreenWidth / int32_t(std::max(DisplayWidth, 1u));
        h = h * ConsoleScreenHeight / int32_t(std::max(DisplayHeight, 1u));
    } else if (mFlags & IMAGEFLAG_PICTURE_640) {
        w = w * ConsoleScreenWidth / 640;
        h = h * ConsoleScreenHeight / 480;
    }
    const float scale = float(mScale) / 4096.0f;
    const int32_t pixels = w << mShift;
    const int32_t xOffset = mXAnchor == 0 ? 0 : mXAnchor == 1 ? -pixels / 2 : -pixels;
    const int32_t yOffset = mYAnchor == 0 ? 0 : mYAnchor == 1 ? -h / 2 : -h;
    uint32_t flags = (mFlags & (IMAGEFLAG_DISPLAY_PIXELS | IMAGEFLAG_PICTURE_640)) ? 0u : uint32_t(SPRITEFLAG_CLIP);
    if (extra) flags |= extra;
    if (mHighlightMode == 1 && lit) flags |= SPRITEFLAG_ADDITIVE;
    if (!HasTexture(mHandle)) return;
    const uint32_t colour =
        0xFF000000u | uint32_t(Channel(red)) << 16 | uint32_t(Channel(green)) << 8 | uint32_t(Channel(blue));
    PCRender_DrawScaledSprite(mHandle, int32_t(float(x) + float(xOffset) * scale),
                              int32_t(float(y) + float(yOffset) * scale), scale, colour, flags, last);
}

SlicedImageBMP::SlicedImageBMP(const char* pName, int32_t, int32_t, int32_t, uint32_t flags) {
    mHandle = -1;
    mFlags = flags;
    int32_t rowWidth = 0, height = 0, bits = 0;
    uint16_t paletteId = BMP_NO_PALETTE_ID;
    if (!Bmp_Load(pName, &mpPixels, &rowWidth, &height, &paletteId, &bits)) return;
    mShift = bits == 8 ? 1 : 2;
    mHeight = int16_t(height);
    mWidth = int16_t(rowWidth >> mShift);
    mPaletteId = paletteId;
    MakeTexture(mpPixels, rowWidth, height, pName);
    // The 16-colour slot of a 4-bit picture goes back with its texture.
    if (mShift == 2 && paletteId != BMP_NO_PALETTE_ID) {
        if (HasTexture(mHandle))
            PCTEX_SetPaletteSlot(mHandle, paletteId);
        else
            Palette_Free16(paletteId);
    }
}

SlicedImageBMP::~SlicedImageBMP() {
    // The texture goes first: it reads these pixels when it is made again.
    if (HasTexture(mHandle)) PCTEX_Release(mHandle, 1);
    mHandle = -1;
    if (mpPixels) Mem_Delete(mpPixels);
    mpPixels = nullptr;
}

void SlicedImageBMP::SetData(const uint8_t* pFile) {
    // The most an 8-bit BMP of this picture's size holds: header, a full palette and the rows.
    const size_t width = size_t(std::max(int32_t(mWidth), 0)) << mShift;
    const size_t rowBytes = (width + 3) & ~size_t{3};
    SetData(pFile, size_t(BMP_HEADER_BYTES) + 256 * 4 + rowBytes * size_t(std::max(int32_t(mHeight), 0)));
}

void SlicedImageBMP::SetData(const uint8_t* pFile, size_t size) {
    if (!pFile) return;
    int32_t rowWidth = 0, height = 0;
    uint16_t paletteId = BMP_NO_PALETTE_ID;
    uint8_t* pPixels =
        Bmp_Read8Bit("SlicedImageBMP::SetData", std::span<const uint8_t>(pFile, size), &rowWidth, &height, &paletteId);
    if (!pPixels) return;
    const int32_t width = int32_t(mWidth) << mShift;
    if (rowWidth != width || height != mHeight) {
        if (rowWidth != width) Sys_Assert("data width %d does not match image width %d", rowWidth, width);
        if (height != mHeight) Sys_Assert("data height %d does not match image height %d", height, int32_t(mHeight));
        Mem_Delete(pPixels);
        return;
    }
    mPaletteId = paletteId;
    SlicedImage2::SetData(pPixels);
    if (mpPixels) Mem_Delete(mpPixels);
    mpPixels = pPixels;
}

void Image_LoadBmp(const char* pName) {
    if (DisplayedImage) {
        Sys_Assert("BMP already loaded");
        return;
    }
    DisplayedImage = new SlicedImageBMP(pName, 1, 0, 0, 3);
    Utils_WaitTicks(2);
}

void Image_DisplayBmp(const char* pName) {
    if (!PCRender_InFrame()) PCRender_BeginFrame(1, -1);
    if (DisplayedImage) delete DisplayedImage;
    DisplayedImage = nullptr;
    Image_LoadBmp(pName);
    if (DisplayedImage && DisplayedImage->mpPixels) {
        ClearImage();
        DisplayedImage->Draw(0, 0, 0, 0.0f);
    }
    if (PCRender_InFrame()) PCRender_EndFrame(1);
    if (DisplayedImage) delete DisplayedImage;
    DisplayedImage = nullptr;
}
