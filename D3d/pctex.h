// PC texture slots: the 1024 slots a texture handle names, the texel formats the renderer stores, the
// upload into a device texture or a software texel buffer, tiles, colour tables and release. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/display.h"

constexpr int32_t PCTEX_SLOTS = 1024;
constexpr int32_t PCTEX_FIRST_FREE = 8;  // 0-2 mean no texture, 3-7 are the icon textures
constexpr int32_t PCTEX_NAME_LENGTH = 32;

// Slot flags of the system's own (the creator's bits are below 0x200; see render/pcrender.h).
enum : uint32_t {
    PCTEX_SPLIT = 0x200,
    PCTEX_SOFTWARE = 0x400,
    PCTEX_LOWRES = 0x800,
    PCTEX_HALFALPHA = 0x1000,
    PCTEX_TILE = 0x2000,
    PCTEX_REPLACEMENT = 0x4000,
    PCTEX_AWAITRESTORE = 0x8000,
};

// Restore-source kinds.
enum : int32_t {
    PCTEXSRC_NONE = 0,
    PCTEXSRC_CLUT16 = 16,
    PCTEXSRC_CLUT256 = 256,
    PCTEXSRC_TEXELS = 0x10000,
    PCTEXSRC_BITMAP = 0xFFFFFF,
};

// Pixel formats of a texture format word (its low byte) and the layout of plain rows the creators use.
enum : uint32_t {
    PCTEXPIX_ARGB1555 = 0,
    PCTEXPIX_RGB565 = 1,
    PCTEXPIX_ARGB4444 = 2,
    PCTEXPIX_ARGB8888 = 7,
    PCTEXLAYOUT_PLAIN = 9,
};

// The format table's entries.
enum : int32_t { PCTEXFMT_ARGB1555 = 0, PCTEXFMT_ARGB4444 = 1, PCTEXFMT_RGB565 = 2, PCTEXFMT_ARGB8888 = 3 };
constexpr int32_t PCTEX_FORMATS = 4;

enum : uint32_t { PCTEXFMT_AVAILABLE = 0x01, PCTEXFMT_SOFTWARE = 0x02, PCTEXFMT_REPORTED = 0x04 };

struct STextureFormat {
    uint32_t mTotalBits;
    uint32_t mAlphaBits, mRedBits, mGreenBits, mBlueBits;
    uint32_t mAlphaShift, mRedShift, mGreenShift, mBlueShift;
    uint32_t mFlags;
    SPlatPixelFormat mFormat;  // the device's record, set when the device reported it
};
extern STextureFormat TextureFormats[PCTEX_FORMATS];

// The pixels a bitmap keeps with its texture (bitmap flag 8); owned by the slot.
struct SImageRecord {
    std::unique_ptr<uint8_t[]> mpPixels;  // row width x height bytes
    uint8_t mPalette[512 + 24] = {};
    int32_t mHandle = 0;
    int32_t mRowWidth = 0;
    int32_t mHeight = 0;
};

struct SPCTexture {
    uint16_t mWidth = 0, mHeight = 0;
    float mUScale = 0.0f, mVScale = 0.0f;
    float mRecipWidth = 0.0f, mRecipHeight = 0.0f;
    SImageRecord* mpImageRecord = nullptr;
    uint32_t mAlpha = 0;
    std::unique_ptr<IPlatSurface> mpSurface;  // hardware renderer
    std::unique_ptr<uint8_t[]> mpTexels;      // software renderer (flag PCTEX_SOFTWARE)
    uint32_t mFlags = 0;
    int32_t mFormatIndex = 0;
    char mName[PCTEX_NAME_LENGTH] = {};
    uint32_t mChecksum = 0;
    int32_t mUploadNumber = 0;
    std::vector<int32_t> mTiles;  // -1 for a tile whose upload failed
    // Restore source: the data, the clut colours (or format word) and the kind.
    const void* mpSourceData = nullptr;
    uint16_t* mpClut = nullptr;
    uint32_t mSourceFormat = 0;
    int32_t mSourceKind = PCTEXSRC_NONE;
    std::string mSourceFile;  // a replacement bitmap's file name

    bool InUse() const { return mpSurface || mpTexels || !mTiles.empty(); }
};
extern SPCTexture PCTextureSlots[PCTEX_SLOTS];

struct ClutPC {
    ClutPC* mpNext;
    uint16_t mReferences;  // slots made with it and not yet released
    uint16_t mCount;       // 16 or 256
    std::unique_ptr<uint16_t[]> mpColours;
};
extern ClutPC* ClutList;  // newest first
extern int32_t ClutCount;
extern ClutPC* LastClut;

extern int32_t MaxTextureWidth, MaxTextureHeight;  // the device's largest texture
extern int32_t MaxTextureAspect;                   // 0: any
extern uint8_t SquareTexturesOnly;
extern int32_t DefaultTextureFormat;
extern int32_t TextureUploadCount;
extern int32_t SplitParentWidth;  // texels of a parent row while its tiles are made, else 0

void PCTEX_Init();
// 1, or 0 when the layout is refused or the texels could not be stored (the slot is then left free).
int32_t PCTEX_Upload(int32_t slot, int32_t width, int32_t height, uint32_t formatWord, const void* pData,
                     uint32_t flags, const char* pName, uint32_t checksum);
void PCTEX_ConvertPixels(const void* pSource, int32_t sourceRowBytes, int32_t sourceFormat, void* pDest,
                         int32_t destRowBytes, int32_t destFormat, int32_t width, int32_t height,
                         bool allOrNothingAlpha);
uint16_t* CreateClut(int32_t count);
void PCTEX_SetImageRecord(int32_t handle, SImageRecord* pRecord);
// The lowest free slot from 8 that no texture waiting for its restore holds; -1 ("out of texture handles.").
int32_t PCTEX_FindFreeSlot();
void PCTEX_Release(int32_t handle, int32_t full);
void PCTEX_ReleaseSlot(int32_t handle, int32_t full);
void PCTEX_ReleaseAll();

bool PCTEX_IsValid(int32_t handle);
int32_t PCTEX_CountUsed();
bool PCTEX_HasAlpha(int32_t handle);
void PCTEX_GetSourceSize(int32_t handle, int32_t* pWidth, int32_t* pHeight);
void PCTEX_GetSize(int32_t handle, float* pWidth, float* pHeight);
void PCTEX_GetPaddedSize(int32_t handle, int32_t* pWidth, int32_t* pHeight);
float PCTEX_GetUScale(int32_t handle);
float PCTEX_GetVScale(int32_t handle);
uint32_t PCTEX_GetFlags(int32_t handle);
IPlatSurface* PCTEX_GetSurface(int32_t handle);  // the device texture, null for none
int32_t PCTEX_GetTileCount(int32_t handle);
int32_t PCTEX_GetTile(int32_t handle, int32_t index);  // -1 for a tile whose upload failed
// The software renderer's texel buffer (1-5-5-5, rows of the uploaded width), null for none.
const uint16_t* PCTEX_GetTexels(int32_t handle);
