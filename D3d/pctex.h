// PC texture slots: the 1024 slots a texture handle names, the texel formats the renderer stores, the
// upload into a device texture or a software texel buffer, tiles, colour tables and release. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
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
    std::string mSourceFile;     // a replacement bitmap's file name
    uint32_t mCreatorFlags = 0;  // what the creator passed, so a restore makes the same transparency choice
    // A source the slot owns while it lives: a .pvr file image read by the slot's creator, or a copy of
    // pixels whose own buffer goes before the texture does (PCTEX_KeepSourceCopy).
    std::vector<uint8_t> mOwnedSource;
    int32_t mPaletteId = -1;  // a 16-colour palette slot's id word, given back with the texture (-1: none)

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

// The texture size limits of the renderer in use: the device's caps, or 256 x 256 in software mode.
void PCTEX_ReadDeviceLimits();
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
// The creators of textures from palette images, PowerVR data and files, and replacement bitmaps.
constexpr int32_t PCTEX_CHECKSUMS_OPAQUE = 39;
extern const uint32_t NoTransparencyChecksums[PCTEX_CHECKSUMS_OPAQUE];
constexpr int32_t PCTEX_ICONS = 5;
constexpr int32_t PCTEX_FIRST_ICON = 3;
extern int32_t IconTextures[PCTEX_ICONS];  // -1: not loaded
extern const char* const IconTextureNames[PCTEX_ICONS];
constexpr int32_t PCTEX_MAX_PADDED = 1024;
constexpr int32_t PCTEX_MAX_REPLACEMENT = 256;
enum : uint32_t { PCTEXCREATE_TRANSPARENT = 0x01, PCTEXCREATE_LOWRES = 0x10 };

// The padded size of a palette picture (a power of two from 8 to 1024, then the device's square and
// aspect rules); false for a side outside 1 to 1024.
bool PCTEX_PadSize(int32_t width, int32_t height, bool deviceRules, int32_t* pPaddedWidth, int32_t* pPaddedHeight);
bool PCTEX_ConvertClut(const uint16_t* pColours, uint16_t* pOut, int32_t count, uint32_t flags);
// The pixels and clut colours must live as long as the texture (they are its restore source).
int32_t PCTEX_CreateTexture8(int32_t width, int32_t height, const uint8_t* pPixels, uint16_t* pClut, uint32_t flags,
                             const char* pName, int32_t slot, uint32_t checksum);
int32_t PCTEX_CreateTexture4(int32_t width, int32_t height, const uint8_t* pPixels, uint16_t* pClut, const char* pName,
                             int32_t slot, uint32_t checksum, uint32_t flags);
// Copies the slot's source pixels (bytes of them), and the colours of a palette picture, into buffers the
// slot owns, for a creator whose buffers are freed before the texture (the font's default glyph, a
// model file's texture that another file still lists).
bool PCTEX_KeepSourceCopy(int32_t handle, size_t bytes);
// The 16-colour palette slot (its id word, Palette_Free16) that goes back when the texture is released.
void PCTEX_SetPaletteSlot(int32_t handle, uint16_t idWord);

struct SPvrHeader {
    uint32_t mFormatWord = 0;
    int32_t mWidth = 0, mHeight = 0;
    size_t mDataBytes = 0;  // what the layout needs, checked against the bytes after the header
};
constexpr size_t PVR_HEADER_BYTES = 32;
// Checks a .pvr image against its bytes: false with a trace naming the file and the fault.
bool PCTEX_ParsePvr(const char* pName, std::span<const uint8_t> image, SPvrHeader* pOut);
// Reads name (".pvr" appended without a full stop) whole through the file API: null when it is
// missing; otherwise a File_FreeWhole buffer. *pSize gets its size.
uint8_t* PCTEX_ReadPvrFile(const char* pName, uint32_t* pSize);
// With an image (size bytes) the caller keeps it alive as long as the texture; without, the file is
// read and the slot keeps its image.
int32_t PCTEX_LoadPvrTexture(const char* pName, const uint8_t* pImage, size_t size);
int32_t PCTEX_CreatePvrTexture(int32_t width, int32_t height, uint32_t formatWord, const void* pData, uint32_t flags,
                               const char* pName, uint32_t checksum);

struct SReplacementBmp {
    int32_t mWidth = 0, mHeight = 0;
    bool mBottomUp = false;
    size_t mDataOffset = 0;
};
bool PCTEX_ParseReplacementBmp(const char* pName, std::span<const uint8_t> file, SReplacementBmp* pOut);
// Rows of padded width x padded height 32-bit texels, top row first, zero beyond the picture.
void PCTEX_FillReplacementRows(const SReplacementBmp& bmp, std::span<const uint8_t> file, uint32_t* pOut,
                               int32_t paddedWidth);
int32_t PCTEX_LoadReplacementBmp(const char* pName, uint32_t checksum, int32_t slot, uint32_t flags);
// One icon (0 to 4) into its slot, unless it is loaded; its release.
// Every icon not loaded yet, at the game's start; every loaded one, at its end.
void PCTEX_LoadIconTextures();
void PCTEX_ReleaseIconTextures();
void PCTEX_LoadIconTexture(int32_t icon);
void PCTEX_ReleaseIconTexture(int32_t icon);

// Mode changes: every texture is released keeping its source, then made again for the new renderer.
void PCTEX_ReleaseForModeChange();
void PCTEX_ModeChanged();
void PCTEX_RestoreAll();
// The device's formats listed (PCTEX_Init's detection without its reports), then the available ones
// and the default chosen for the current renderer; false when none is usable.
bool PCTEX_ReadDeviceFormats();
bool PCTEX_SetAvailableFormats();

// The software renderer's texel buffer (1-5-5-5, rows of the uploaded width), null for none.
const uint16_t* PCTEX_GetTexels(int32_t handle);
