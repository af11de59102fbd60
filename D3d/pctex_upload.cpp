// PC texture uploads: the format table and the device's limits, texel conversion, the upload into a
// device texture or a software texel buffer, and the split of oversized textures into tiles.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "D3d/dxerror.h"
#include "D3d/dxinit.h"
#include "D3d/pctex.h"
#include "D3d/pctex_pvr.h"
#include "core/system/sys.h"

// Each row gives the total bits, the bit counts of alpha, red, green and blue, their shifts in the
// same order, the flags and the device's pixel format. The PCTEXFMT codes index the table, so the
// row order must follow them.
STextureFormat TextureFormats[PCTEX_FORMATS] = {
    {16, 1, 5, 5, 5, 15, 10, 5, 0, 0, {}},
    {16, 4, 4, 4, 4, 12, 8, 4, 0, 0, {}},
    {16, 0, 5, 6, 5, 0, 11, 5, 0, 0, {}},
    {32,
     8,
     8,
     8,
     8,
     24,
     16,
     8,
     0,
     0,
     {PLATPF_RGB | PLATPF_ALPHAPIXELS, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}},
};
// A picture larger than this in either direction is cut into tiles by PCTEX_Upload.
int32_t MaxTextureWidth = 256, MaxTextureHeight = 256;
int32_t MaxTextureAspect = 0;
uint8_t SquareTexturesOnly = 0;
// The format that stores a picture whose own format is not available, and any 32-bit picture.
// PCTEX_SetAvailableFormats chooses it.
int32_t DefaultTextureFormat = PCTEXFMT_ARGB1555;
// Numbers the uploads that store texels. A split picture takes no number itself, but its tiles do.
int32_t TextureUploadCount = 0;
// The full picture's width in texels while UploadTiles runs, 0 otherwise. A tile's upload needs it
// to step from one row to the next within the whole picture.
int32_t SplitParentWidth = 0;

namespace {
// The exit status 1 through the display's fatal path (its status is the code's low byte, 1 for 0).
constexpr PlatResult PCTEX_NO_FORMAT = static_cast<PlatResult>(0x80000000u);

// The zero test is needed because __builtin_ctz is undefined for 0.
uint32_t LowestBit(uint32_t mask) { return mask ? uint32_t(__builtin_ctz(mask)) : 0; }
uint32_t BitCount(uint32_t mask) { return uint32_t(__builtin_popcount(mask)); }

// Compares each channel's bit count and lowest bit with the table: a red mask of 0x7C00 has 5 bits
// from bit 10, as in ARGB1555. An empty alpha mask gives 0 and 0, which fits RGB565 but not
// ARGB1555.
bool Matches(const STextureFormat& f, const SPlatPixelFormat& p) {
    const uint32_t masks[4] = {p.mAlphaMask, p.mRedMask, p.mGreenMask, p.mBlueMask};
    const uint32_t bits[4] = {f.mAlphaBits, f.mRedBits, f.mGreenBits, f.mBlueBits};
    const uint32_t shifts[4] = {f.mAlphaShift, f.mRedShift, f.mGreenShift, f.mBlueShift};
    for (int c = 0; c < 4; ++c)
        if (BitCount(masks[c]) != bits[c] || LowestBit(masks[c]) != shifts[c]) return false;
    return true;
}

bool IsPowerOfTwo(int32_t v) { return v > 0 && (v & (v - 1)) == 0; }

// Turns a format word's pixel code into a row of TextureFormats. On -1 PCTEX_Upload refuses the
// picture before it touches the slot.
int32_t SourceIndex(uint32_t pixel) {
    switch (pixel) {
        case PCTEXPIX_ARGB1555: return PCTEXFMT_ARGB1555;
        case PCTEXPIX_ARGB4444: return PCTEXFMT_ARGB4444;
        case PCTEXPIX_RGB565: return PCTEXFMT_RGB565;
        case PCTEXPIX_ARGB8888: return PCTEXFMT_ARGB8888;
        default: return -1;
    }
}

// Counts the semi-transparent ARGB4444 texels against a budget of a fifth of the picture.
bool IsHalfAlpha(const uint8_t* pRows, int32_t rowBytes, int32_t width, int32_t height) {
    // A 64 x 64 picture has a budget of 4096 * 20 / 100 = 819, so the 820th such texel takes it
    // below zero and settles the answer.
    int32_t budget = width * height * 20 / 100;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* pRow = pRows + ptrdiff_t(y) * rowBytes;
        for (int32_t x = 0; x < width; ++x) {
            uint16_t texel;
            std::memcpy(&texel, pRow + x * 2, 2);
            uint32_t alpha = texel >> 12;
            // Alpha 0 and 15 cost nothing: one bit of alpha can show both of them exactly.
            if (alpha >= 1 && alpha <= 14 && --budget < 0) return true;
        }
    }
    return false;
}

// Copies or converts the picture into rows at the destination's pitch.
void FillRows(const uint8_t* pSource, int32_t sourceRowBytes, int32_t sourceIndex, uint8_t* pDest, int32_t destRowBytes,
              int32_t destIndex, int32_t width, int32_t height) {
    // Equal formats need no conversion, but the copy still goes row by row because the two pitches
    // may differ. Bytes past the picture's width are left alone.
    if (sourceIndex == destIndex) {
        size_t bytes = size_t(width) * (TextureFormats[destIndex].mTotalBits / 8);
        for (int32_t y = 0; y < height; ++y)
            std::memcpy(pDest + ptrdiff_t(y) * destRowBytes, pSource + ptrdiff_t(y) * sourceRowBytes, bytes);
        return;
    }
    // An ARGB4444 source has its alpha made all or nothing. Plain conversion to one bit would keep
    // just the top alpha bit and lose alpha 1 to 7; this way they come out opaque.
    PCTEX_ConvertPixels(pSource, sourceRowBytes, sourceIndex, pDest, destRowBytes, destIndex, width, height,
                        sourceIndex == PCTEXFMT_ARGB4444);
}

// The texels are written into a locked offscreen surface of the stored format, then blitted into
// the device texture. The offscreen surface goes at return, and a failed create or blit leaves the
// slot without a surface.
bool StoreHardware(SPCTexture& slot, const uint8_t* pSource, int32_t sourceRowBytes, int32_t sourceIndex, int32_t width,
                   int32_t height) {
    if (!DXDirectDraw || !DXDevice) return false;
    const SPlatPixelFormat& format = TextureFormats[slot.mFormatIndex].mFormat;
    std::unique_ptr<IPlatSurface> pSystem;
    PlatResult r =
        DXDirectDraw->CreateSurface(EPlatSurfaceKind::Offscreen, uint32_t(width), uint32_t(height), format, pSystem);
    if (r < 0) {
        DXINIT_ReportD3DError(r, DXERROR_FILE_PCTEX, __LINE__);
        return false;
    }
    SPlatLock lock;
    if ((r = pSystem->Lock(lock, false, true)) < 0) {
        DXINIT_ReportD3DError(r, DXERROR_FILE_PCTEX, __LINE__);
        return false;
    }
    FillRows(pSource, sourceRowBytes, sourceIndex, lock.mpPixels, lock.mPitch, slot.mFormatIndex, width, height);
    // The lock ends before the blit reads the surface.
    pSystem->Unlock();
    if ((r = DXDevice->CreateTexture(uint32_t(width), uint32_t(height), format, slot.mpSurface)) < 0) {
        DXINIT_ReportD3DError(r, DXERROR_FILE_PCTEX, __LINE__);
        slot.mpSurface.reset();
        return false;
    }
    if ((r = slot.mpSurface->Blt(pSystem.get(), true)) < 0) {
        DXINIT_ReportD3DError(r, DXERROR_FILE_PCTEX, __LINE__);
        slot.mpSurface.reset();
        return false;
    }
    return true;
}

// Keeps the texels in memory owned by the slot, with rowBytes as the pitch. The nothrow new makes
// lack of memory a null pointer, and so an ordinary failure that PCTEX_Upload cleans up after.
bool StoreSoftware(SPCTexture& slot, const uint8_t* pSource, int32_t sourceRowBytes, int32_t sourceIndex, int32_t width,
                   int32_t height, int32_t rowBytes) {
    slot.mpTexels.reset(new (std::nothrow) uint8_t[size_t(height) * size_t(rowBytes)]);
    if (!slot.mpTexels) {
        Sys_Assert("%s", "out of memory loading softrend textures!\r\n");
        return false;
    }
    slot.mFlags |= PCTEX_SOFTWARE;
    FillRows(pSource, sourceRowBytes, sourceIndex, slot.mpTexels.get(), rowBytes, slot.mFormatIndex, width, height);
    return true;
}

// Makes the tiles row by row, left to right; false when any tile failed (those made are released).
bool UploadTiles(int32_t handle, int32_t width, int32_t height, uint32_t pixel, const uint8_t* pData, uint32_t flags,
                 const char* pName, uint32_t checksum) {
    SPCTexture& parent = PCTextureSlots[handle];
    // Rounds up so that a leftover strip gets its own tile: 640 x 480 with a limit of 256 gives
    // 895 / 256 = 3 across and 735 / 256 = 2 down. The last column is then 128 wide and the bottom
    // row 224 high.
    int32_t across = (width + MaxTextureWidth - 1) / MaxTextureWidth;
    int32_t down = (height + MaxTextureHeight - 1) / MaxTextureHeight;
    parent.mFlags |= PCTEX_SPLIT;
    parent.mTiles.assign(size_t(across) * size_t(down), -1);
    // The parent holds a tile array from here, so the tiles cannot take its slot.
    bool ok = true;
    size_t n = 0;
    // Must be set before the first tile is uploaded, since each tile's row step is worked out from
    // it.
    SplitParentWidth = width;
    for (int32_t y = 0; y < height; y += MaxTextureHeight)
        for (int32_t x = 0; x < width; x += MaxTextureWidth) {
            const uint8_t* pTexel = pData + (ptrdiff_t(y) * width + x) * 2;
            Sys_Assert((reinterpret_cast<uintptr_t>(pTexel) & 3) == 0,
                       "texture data pointer must be aligned to 4 byte boundary");
            // The tile's upload is given the bare pixel code as its format word, so its layout is
            // 0 and the decoded texels are not decoded again. No tile exceeds the limits, so the
            // recursion stops after one level.
            int32_t tile = PCTEX_FindFreeSlot();
            if (tile >= 0 &&
                !PCTEX_Upload(tile, std::min(MaxTextureWidth, width - x), std::min(MaxTextureHeight, height - y), pixel,
                              pTexel, flags | PCTEX_SPLIT, pName, checksum))
                tile = -1;
            // A failed tile does not end the loop; its entry stays -1 and the clean-up below
            // passes over it.
            ok &= tile >= 0;
            parent.mTiles[n++] = tile;
        }
    SplitParentWidth = 0;
    if (!ok) {
        // The parent keeps its restore source: only the tiles made go.
        for (int32_t tile : parent.mTiles)
            if (tile >= PCTEX_FIRST_FREE) PCTEX_Release(tile, 1);
        parent.mTiles.clear();
    }
    return ok;
}
// One channel's move from its source field to its destination field.
struct SConversion {
    // Index 0 is alpha, then red, green and blue. The masks are already at their place in the
    // texel, and at least one of mRight and mLeft is 0 for each channel.
    uint32_t mSourceMask[4], mRight[4], mLeft[4], mDestMask[4], mDestShift[4];
};

// Picks each channel out of the texel, fits it to the new width and moves it into place. The
// memcpy calls let rows start at any address, aligned or not.
template <typename TIn, typename TOut>
void ConvertRows(const uint8_t* pIn, int32_t inRowBytes, uint8_t* pOut, int32_t outRowBytes, int32_t width,
                 int32_t height, const SConversion& c, bool allOrNothingAlpha) {
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* pRowIn = pIn + ptrdiff_t(y) * inRowBytes;
        uint8_t* pRowOut = pOut + ptrdiff_t(y) * outRowBytes;
        for (int32_t x = 0; x < width; ++x) {
            TIn in;
            std::memcpy(&in, pRowIn + size_t(x) * sizeof(TIn), sizeof(TIn));
            uint32_t texel = in, out = 0;
            for (int i = allOrNothingAlpha ? 1 : 0; i < 4; ++i)
                out |=
                    ((((texel & c.mSourceMask[i]) >> c.mRight[i]) << c.mLeft[i]) << c.mDestShift[i]) & c.mDestMask[i];
            // Any alpha bit in the source sets the whole alpha field of the destination. The loop
            // above started at red so that it would not write a graded alpha first.
            if (allOrNothingAlpha && (texel & c.mSourceMask[0])) out |= c.mDestMask[0];
            TOut o = TOut(out);
            std::memcpy(pRowOut + size_t(x) * sizeof(TOut), &o, sizeof(TOut));
        }
    }
}
}  // namespace

// Copies the limits out of DXDeviceCaps, so those must be current by then. PCTEX_ModeChanged runs
// this before the restore, because the new limits decide which pictures are split.
void PCTEX_ReadDeviceLimits() {
    if (SoftRenderMode) {
        MaxTextureWidth = MaxTextureHeight = 256;
        MaxTextureAspect = 0;
        SquareTexturesOnly = 0;
    } else {
        MaxTextureWidth = int32_t(DXDeviceCaps.mMaxTextureWidth);
        MaxTextureHeight = int32_t(DXDeviceCaps.mMaxTextureHeight);
        MaxTextureAspect = int32_t(DXDeviceCaps.mMaxTextureAspect);
        SquareTexturesOnly = DXDeviceCaps.mSquareTexturesOnly;
    }
}

// Settles the limits and formats before any upload. Without a 16-bit alpha format it goes on with
// whatever format was found, and with none at all it ends the program.
void PCTEX_Init() {
    PCTEX_ReadDeviceLimits();
    auto available = [](int32_t i) { return (TextureFormats[i].mFlags & PCTEXFMT_AVAILABLE) != 0; };
    const bool any = PCTEX_ReadDeviceFormats();
    if (available(PCTEXFMT_ARGB1555) || available(PCTEXFMT_ARGB4444)) return;
    Sys_Assert("%s", "D3DTEX: Did not find acceptable 16-bit Alpha format\r\n");
    if (any) {
        const STextureFormat& f = TextureFormats[DefaultTextureFormat];
        Sys_Assert("  Using alternate format: ARGB %i,%i,%i,%i\r\n", f.mAlphaBits, f.mRedBits, f.mGreenBits,
                   f.mBlueBits);
        return;
    }
    Sys_Assert("%s", "  NONE OF OUR FORMATS ARE SUPPORTED!  CAN'T RUN THE GAME!\r\n");
    DXINIT_FatalExit(PCTEX_NO_FORMAT);
}

// Asks the device for its formats and marks the table rows they match. Flags from an earlier call
// are dropped first, and just ARGB1555 is marked as usable by the software renderer.
bool PCTEX_ReadDeviceFormats() {
    // The 32-bit record is preset; the others hold only what this device reports.
    for (int32_t i = 0; i < PCTEXFMT_ARGB8888; ++i)
        TextureFormats[i].mFormat = {};
    for (int32_t i = 0; i < PCTEX_FORMATS; ++i)
        TextureFormats[i].mFlags = i == PCTEXFMT_ARGB1555 ? uint32_t(PCTEXFMT_SOFTWARE) : 0u;
    std::vector<SPlatPixelFormat> formats;
    // A failed enumeration counts as a device with no formats, so a half-filled list is not used.
    if (DXDevice && DXDevice->EnumTextureFormats(formats) < 0) formats.clear();
    if (formats.size() > 16) formats.resize(16);
    for (const SPlatPixelFormat& p : formats) {
        if (!(p.mFlags & PLATPF_RGB)) continue;
        for (STextureFormat& f : TextureFormats)
            if (Matches(f, p)) {
                // When several reported formats match one row, the last one supplies its pixel
                // format.
                f.mFlags |= PCTEXFMT_REPORTED;
                f.mFormat = p;
            }
    }
    return PCTEX_SetAvailableFormats();
}

// Works from the flags already in the table without asking the device again, so it can follow a
// change of SoftRenderMode. Returns false when no row is available; the default is then ARGB1555
// all the same.
bool PCTEX_SetAvailableFormats() {
    for (STextureFormat& f : TextureFormats) {
        f.mFlags &= ~uint32_t(PCTEXFMT_AVAILABLE);
        if (SoftRenderMode ? (f.mFlags & PCTEXFMT_SOFTWARE) : (f.mFlags & PCTEXFMT_REPORTED))
            f.mFlags |= PCTEXFMT_AVAILABLE;
    }
    // Software rendering can use ARGB1555 without the device reporting it, so its pixel format is
    // filled in here with masks that agree with the row's bits and shifts.
    STextureFormat& f1555 = TextureFormats[PCTEXFMT_ARGB1555];
    if (SoftRenderMode && !(f1555.mFlags & PCTEXFMT_REPORTED))
        f1555.mFormat = {PLATPF_RGB | PLATPF_ALPHAPIXELS, 16, 0x7C00, 0x03E0, 0x001F, 0x8000, 0, 0};
    auto available = [](int32_t i) { return (TextureFormats[i].mFlags & PCTEXFMT_AVAILABLE) != 0; };
    DefaultTextureFormat = PCTEXFMT_ARGB1555;
    if (available(PCTEXFMT_ARGB1555)) return true;
    if (available(PCTEXFMT_ARGB4444)) {
        DefaultTextureFormat = PCTEXFMT_ARGB4444;
        return true;
    }
    // Both 16-bit alpha formats have failed by now, so the first row left in table order becomes
    // the default.
    for (int32_t i = 0; i < PCTEX_FORMATS; ++i)
        if (available(i)) {
            DefaultTextureFormat = i;
            return true;
        }
    return false;
}

// The formats are indices into TextureFormats and the row sizes are in bytes. Shifts and masks are
// worked out once per call, then the texel widths choose between direct conversion and the lookup
// table.
void PCTEX_ConvertPixels(const void* pSource, int32_t sourceRowBytes, int32_t sourceFormat, void* pDest,
                         int32_t destRowBytes, int32_t destFormat, int32_t width, int32_t height,
                         bool allOrNothingAlpha) {
    // The masks come from the table's bit counts and shifts, so a format the device did not report
    // converts the same as one it did.
    const STextureFormat& s = TextureFormats[sourceFormat];
    const STextureFormat& d = TextureFormats[destFormat];
    SConversion c;
    const uint32_t sBits[4] = {s.mAlphaBits, s.mRedBits, s.mGreenBits, s.mBlueBits};
    const uint32_t sShift[4] = {s.mAlphaShift, s.mRedShift, s.mGreenShift, s.mBlueShift};
    const uint32_t dBits[4] = {d.mAlphaBits, d.mRedBits, d.mGreenBits, d.mBlueBits};
    const uint32_t dShift[4] = {d.mAlphaShift, d.mRedShift, d.mGreenShift, d.mBlueShift};
    for (int i = 0; i < 4; ++i) {
        // The 64-bit shift keeps this defined for a field of 32 bits, and a field of 0 bits gives
        // an empty mask.
        uint32_t dMask = uint32_t((uint64_t(1) << dBits[i]) - 1);
        c.mSourceMask[i] = uint32_t((uint64_t(1) << sBits[i]) - 1) << sShift[i];
        // Lines up the top bits of the two fields. Green from RGB565 to ARGB1555 gives 5 + 6 - 5 =
        // 6: 0x07E0 goes right by 6 to 0x1F, then left by 5 to 0x03E0. Blue from 5 to 8 bits gives
        // -3, so 31 becomes 248 and the new low bits stay 0.
        int32_t move = int32_t(sShift[i] + sBits[i]) - int32_t(dBits[i]);
        c.mRight[i] = uint32_t(std::max(move, 0));
        c.mLeft[i] = uint32_t(std::max(-move, 0));
        c.mDestMask[i] = dMask << dShift[i];
        c.mDestShift[i] = dShift[i];
    }
    const auto* pIn = static_cast<const uint8_t*>(pSource);
    auto* pOut = static_cast<uint8_t*>(pDest);
    const bool s32 = s.mTotalBits == 32, d32 = d.mTotalBits == 32;
    if (s32 && d32) {
        ConvertRows<uint32_t, uint32_t>(pIn, sourceRowBytes, pOut, destRowBytes, width, height, c, allOrNothingAlpha);
    } else if (s32) {
        ConvertRows<uint32_t, uint16_t>(pIn, sourceRowBytes, pOut, destRowBytes, width, height, c, allOrNothingAlpha);
    } else {
        // 16-bit texels go through a table of all 65536 answers, kept for the next texture of the same pair.
        static std::vector<uint32_t> table;
        // Real keys start at 0, so -1 makes the first call build the table.
        static int32_t tableKey = -1;
        // The alpha choice is part of the key, because it changes the answers for the same pair.
        // One table is held at a time, so switching between pairs rebuilds it.
        const int32_t key = (sourceFormat * PCTEX_FORMATS + destFormat) * 2 + allOrNothingAlpha;
        if (key != tableKey) {
            table.resize(0x10000);
            // The counter is wider than a texel because a 16-bit one would wrap before reaching
            // 0x10000. Each entry is a one-texel picture run through ConvertRows.
            for (uint32_t t = 0; t < 0x10000; ++t) {
                uint16_t in = uint16_t(t);
                ConvertRows<uint16_t, uint32_t>(reinterpret_cast<const uint8_t*>(&in), 2,
                                                reinterpret_cast<uint8_t*>(&table[t]), 4, 1, 1, c, allOrNothingAlpha);
            }
            tableKey = key;
        }
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t* pRowIn = pIn + ptrdiff_t(y) * sourceRowBytes;
            uint8_t* pRowOut = pOut + ptrdiff_t(y) * destRowBytes;
            for (int32_t x = 0; x < width; ++x) {
                uint16_t in;
                std::memcpy(&in, pRowIn + size_t(x) * 2, 2);
                uint32_t out = table[in];
                if (d32) {
                    std::memcpy(pRowOut + size_t(x) * 4, &out, 4);
                } else {
                    // Nothing is lost here: for a 16-bit destination the masks leave the upper
                    // half of the entry 0.
                    uint16_t o = uint16_t(out);
                    std::memcpy(pRowOut + size_t(x) * 2, &o, 2);
                }
            }
        }
    }
}

// Returns 1 when the picture is stored, whole or as tiles, and 0 otherwise. Arguments and format
// are checked before the slot is changed; then come the slot's fields, the decoding, and the split
// or the store. A failure after that point clears the slot's flags.
int32_t PCTEX_Upload(int32_t handle, int32_t width, int32_t height, uint32_t formatWord, const void* pData,
                     uint32_t flags, const char* pName, uint32_t checksum) {
    if (handle < 0 || handle >= PCTEX_SLOTS || !pData) return 0;
    // The slot keeps its size in 16-bit fields, which sets the upper limit.
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return 0;
    // Tiles at a picture's right and bottom edges keep the picture's leftover size.
    if (!(flags & PCTEX_SPLIT) && (!IsPowerOfTwo(width) || !IsPowerOfTwo(height)))
        Sys_Assert("texture size must be powers of 2");
    uint32_t pixel = formatWord & 0xFF, layout = (formatWord >> 8) & 0xFF;
    if (layout & 0x10) return 0;
    int32_t sourceIndex = SourceIndex(pixel);
    if (sourceIndex < 0) return 0;  // palettised and YUV codes have no stored format
    SPCTexture& slot = PCTextureSlots[handle];
    if (slot.InUse()) {
        // The new texels replace the old ones: give the old surface, tiles and clut reference back.
        Sys_Assert("texture slot already used");
        PCTEX_Release(handle, 1);
    }
    slot.mWidth = uint16_t(width);
    slot.mHeight = uint16_t(height);
    slot.mUScale = slot.mVScale = 1.0f;
    slot.mRecipWidth = 1.0f / float(width);
    slot.mRecipHeight = 1.0f / float(height);
    // RestoreAll saves the record before its upload and sets it again afterwards because of this
    // line.
    PCTEX_SetImageRecord(handle, nullptr);
    slot.mAlpha = pixel == PCTEXPIX_ARGB1555 || pixel == PCTEXPIX_ARGB4444 || pixel == PCTEXPIX_ARGB8888;
    slot.mFlags = flags;
    // Clearing the field and copying one byte less than its size keeps a long name terminated, cut
    // to fit.
    std::memset(slot.mName, 0, sizeof slot.mName);
    if (pName) std::strncpy(slot.mName, pName, sizeof slot.mName - 1);
    slot.mChecksum = checksum;
    bool available = TextureFormats[sourceIndex].mFlags & PCTEXFMT_AVAILABLE;
    // A 32-bit picture goes to the default format even where ARGB8888 is available.
    slot.mFormatIndex = available && pixel != PCTEXPIX_ARGB8888 ? sourceIndex : DefaultTextureFormat;

    // A tile steps by its parent's rows: one 256 texels wide, cut from a 16-bit picture 640 wide,
    // moves on 1280 bytes per row, not 512.
    int32_t sourceRowBytes = ((flags & PCTEX_SPLIT) ? SplitParentWidth : width) * 2;
    if (pixel == PCTEXPIX_ARGB8888) sourceRowBytes *= 2;
    // The upload has no size of its own: whoever read the PowerVR data checked it holds the bytes the
    // layout needs (Pvr_TwiddledSize, Pvr_VQSize), so that size is what the decoder may read.
    struct SFree {
        void operator()(uint16_t* p) const { std::free(p); }
    };
    // Holds the decoded texels until the function returns, so pSource stays valid through the
    // split or the store. They are given back with std::free, not delete.
    std::unique_ptr<uint16_t, SFree> pDecoded;
    const bool mipmapped = layout == 2 || layout == 4;
    if (layout == 1 || layout == 2 || layout == 13) {
        const int64_t need = Pvr_TwiddledSize(width, height, mipmapped);
        if (need > 0)
            pDecoded.reset(Pvr_Untwiddle(width, height, {static_cast<const uint8_t*>(pData), size_t(need)}, mipmapped));
    } else if (layout == 3 || layout == 4) {
        const int64_t need = Pvr_VQSize(width, height, mipmapped);
        if (need > 0)
            pDecoded.reset(Pvr_DecodeVQ(width, height, {static_cast<const uint8_t*>(pData), size_t(need)}, mipmapped));
    }
    if ((layout >= 1 && layout <= 4) || layout == 13) {
        // No decoded picture means the decoder failed or the layout cannot hold this size.
        if (!pDecoded) {
            slot.mFlags = 0;
            return 0;
        }
        pData = pDecoded.get();
    }
    const uint8_t* pSource = static_cast<const uint8_t*>(pData);

    // A split parent gets no texels of its own; its tiles hold them.
    if (width > MaxTextureWidth || height > MaxTextureHeight) {
        if (UploadTiles(handle, width, height, pixel, pSource, flags, pName, checksum)) return 1;
        slot.mFlags = 0;
        return 0;
    }

    slot.mUploadNumber = ++TextureUploadCount;
    int32_t rowBytes = width * (TextureFormats[slot.mFormatIndex].mTotalBits == 32 ? 4 : 2);
    // Looks for graded alpha just when the stored format differs from ARGB4444, since the
    // conversion is what flattens it.
    if (sourceIndex == PCTEXFMT_ARGB4444 && slot.mFormatIndex != sourceIndex &&
        IsHalfAlpha(pSource, sourceRowBytes, width, height))
        slot.mFlags |= PCTEX_HALFALPHA;
    // UploadTiles passes PCTEX_SPLIT to mark a tile. In the slot it becomes PCTEX_TILE, which has
    // a mode change release the tile for good; the parent's restore makes new ones.
    if (flags & PCTEX_SPLIT) {
        slot.mFlags = (slot.mFlags & ~PCTEX_SPLIT) | PCTEX_TILE | 0x04 | 0x02;
        slot.mpSourceData = pData;
        slot.mSourceFormat = formatWord;
        slot.mSourceKind = PCTEXSRC_TEXELS;
    }
    bool stored = SoftRenderMode ? StoreSoftware(slot, pSource, sourceRowBytes, sourceIndex, width, height, rowBytes)
                                 : StoreHardware(slot, pSource, sourceRowBytes, sourceIndex, width, height);
    // A partly filled slot is released before its flags are cleared, so a failed store does not
    // leave it in use.
    if (!stored) {
        PCTEX_ReleaseSlot(handle, 1);
        slot.mFlags = 0;
        return 0;
    }
    return 1;
}
