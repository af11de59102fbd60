// 2-D pictures: image objects over a PC texture (from pixels in memory or a BMP file), the BMP readers
// and the full-screen bitmap display. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/memory/class.h"

// Flags of an image (its constructor's last argument).
enum : uint32_t {
    IMAGEFLAG_DISPLAY_PIXELS = 0x04,  // sizes are display pixels
    IMAGEFLAG_KEEP_RECORD = 0x08,     // an SImageRecord goes with the texture
    IMAGEFLAG_PICTURE_640 = 0x20,     // sizes are pixels of a 640 x 480 picture
};

constexpr int32_t BMP_HEADER_BYTES = 54;
constexpr int32_t BMP_MAX_SIDE = 1024;  // the largest texture side; no bigger bitmap can be shown
constexpr uint16_t BMP_NO_PALETTE_ID = 0xFFFF;

// The palette of the last 8-bit BMP read (and, in entries 0-15, of the last font loaded).
extern uint16_t BmpPalette[256];

class SlicedImageBase : public CClass {
public:
    virtual void Unused() {}
};

class SlicedImage2 : public SlicedImageBase {
public:
    SlicedImage2() = default;
    SlicedImage2(const uint8_t* pPixels, int32_t width, int32_t height, int32_t sliceWidth, int32_t sliceHeight,
                 int32_t depth, int32_t unused, uint32_t flags);
    ~SlicedImage2() override;
    SlicedImage2(const SlicedImage2&) = delete;
    SlicedImage2& operator=(const SlicedImage2&) = delete;

    virtual void SetData(const uint8_t* pPixels);
    virtual void Draw(int32_t x, int32_t y, uint32_t extra, float last);
    int32_t GetHeight() const { return int32_t(mHeight) * mScale >> 12; }
    int32_t PixelWidth() const { return int32_t(mWidth) << mShift; }

    uint8_t mHighlight = 0;
    uint8_t mPad = 0;
    uint8_t mHighlightMode = 0;  // 1: flag 4 while highlighted; 2: colour inverted while highlighted
    uint8_t mRed = 128, mGreen = 128, mBlue = 128;
    int8_t mXAnchor = 0, mYAnchor = 0;  // 0 left / top edge, 1 centre, else right / bottom edge
    int32_t mScale = 4096;
    uint32_t mFlags = 0;
    int16_t mWidth = 0;  // 16-bit units: pixels >> mShift
    int16_t mHeight = 0;
    int32_t mHandle = -1;
    uint8_t mShift = 1;  // 1 for 8-bit, 2 for 4-bit pixels
    uint16_t mPaletteId = BMP_NO_PALETTE_ID;

protected:
    // The texture of pixels (width x height) at this image's depth, with its record when flag 8 is set.
    void MakeTexture(const uint8_t* pPixels, int32_t width, int32_t height, const char* pName);
};

class SlicedImageBMP : public SlicedImage2 {
public:
    SlicedImageBMP(const char* pName, int32_t unused1, int32_t unused2, int32_t unused3, uint32_t flags);
    ~SlicedImageBMP() override;

    // Only an 8-bit BMP image of this picture's size is taken. The slot's data carries no size: it is
    // read as at most the bytes an 8-bit BMP of this picture's size can take.
    void SetData(const uint8_t* pFile) override;
    void SetData(const uint8_t* pFile, size_t size);

    uint8_t* mpPixels = nullptr;  // game heap, owned
};

// Reads a 4- or 8-bit BMP: pixels on the game heap (the caller frees them with Mem_Delete), row width
// in pixels, height, palette id word and bits per pixel. 1 when read, 0 (with a trace) otherwise.
int32_t Bmp_Load(const char* pName, uint8_t** ppPixels, int32_t* pRowWidth, int32_t* pHeight, uint16_t* pPaletteId,
                 int32_t* pBits);
// The two decoders of a BMP file image: null (with a trace naming the file) for a file they refuse.
uint8_t* Bmp_Read8Bit(const char* pName, std::span<const uint8_t> file, int32_t* pRowWidth, int32_t* pHeight,
                      uint16_t* pPaletteId);
uint8_t* Load4bitBMP_2(const char* pName, std::span<const uint8_t> file, int32_t* pRowWidth, int32_t* pHeight,
                       uint16_t* pPaletteId);

// Shows a bitmap full-screen for one frame.
void Image_DisplayBmp(const char* pName);
void Image_LoadBmp(const char* pName);
extern SlicedImageBMP* DisplayedImage;
