// Replacement bitmaps: 32-bit BMP files that stand in for a few oversized textures, and the icons the
// front end draws, which are bitmaps of the same kind in slots of their own.
#include <cstring>
#include <memory>
#include <new>

#include "D3d/pctex.h"
#include "core/file/file.h"
#include "core/system/sys.h"
#include "core/util/reader.h"

// Turns 32-bit BMP files into textures held in slots. The loader reads the whole file, checks its
// header, copies the rows top first into a zeroed buffer of padded size, uploads that and then
// records the file name as the slot's restore source. Icons go through the same loader into fixed
// slots. IconTextures remembers what was loaded, with -1 for nothing, so loading or releasing an
// icon twice does no harm.
int32_t IconTextures[PCTEX_ICONS] = {-1, -1, -1, -1, -1};
const char* const IconTextureNames[PCTEX_ICONS] = {"qrl\\butlarrow.bmp", "qrl\\butrarrow.bmp", "qrl\\butesc.bmp",
                                                   "qrl\\butplus.bmp", "qrl\\butminus.bmp"};

namespace {
constexpr size_t BMP_HEADER_BYTES = 30;  // up to the bit depth, the last field read
}  // namespace

// Reads four fields only: the pixel offset, width, height and bit depth. pOut is written after
// every check has passed, so a refused file leaves it untouched.
bool PCTEX_ParseReplacementBmp(const char* pName, std::span<const uint8_t> file, SReplacementBmp* pOut) {
    const char* pShown = pName ? pName : "";
    CByteReader reader(file);
    reader.at(10);
    const uint32_t offset = reader.u32();
    reader.at(18);
    const int32_t width = reader.s32(), height = reader.s32();
    reader.at(28);
    const uint16_t bits = reader.u16();
    if (!reader.ok() || file.size() < BMP_HEADER_BYTES) {
        Sys_Assert("Replacement texture %s: shorter than its header\r\n", pShown);
        return false;
    }
    if (bits != 32) {
        Sys_Assert("Only 32bpp BMP files supported for replacement texturtes!");
        Sys_Assert("Replacement texture %s: %u bits per pixel\r\n", pShown, unsigned(bits));
        return false;
    }
    // The height's sign tells the row order; INT32_MIN has no absolute value and is refused by size.
    const int64_t rows = height < 0 ? -int64_t(height) : int64_t(height);
    if (width <= 0 || rows <= 0 || width > PCTEX_MAX_REPLACEMENT || rows > PCTEX_MAX_REPLACEMENT) {
        Sys_Assert("Replacement texture too big!");
        Sys_Assert("Replacement texture %s: size %i x %i\r\n", pShown, width, height);
        return false;
    }
    const uint64_t bytes = uint64_t(width) * uint64_t(rows) * 4;
    // The offset is compared with the file size first, so the subtraction cannot wrap. A 16 x 16
    // picture needs 1024 bytes: with its pixels at 54, a file of 1078 bytes just passes.
    if (offset < BMP_HEADER_BYTES || offset > file.size() || bytes > file.size() - offset) {
        Sys_Assert("Replacement texture %s: pixel data at %u past the file's %zu bytes\r\n", pShown, offset,
                   file.size());
        return false;
    }
    pOut->mWidth = width;
    pOut->mHeight = int32_t(rows);
    pOut->mBottomUp = height > 0;
    pOut->mDataOffset = offset;
    return true;
}

// Writes only the picture's own texels, so pOut must come in zeroed and paddedWidth must be at
// least the picture's width.
void PCTEX_FillReplacementRows(const SReplacementBmp& bmp, std::span<const uint8_t> file, uint32_t* pOut,
                               int32_t paddedWidth) {
    for (int32_t y = 0; y < bmp.mHeight; ++y) {
        // In a bottom-up file of 4 rows, output row 0 comes from file row 3 and output row 3 from
        // file row 0.
        const int32_t fileRow = bmp.mBottomUp ? bmp.mHeight - 1 - y : y;
        const uint8_t* pRow = file.data() + bmp.mDataOffset + size_t(fileRow) * size_t(bmp.mWidth) * 4;
        std::memcpy(pOut + size_t(y) * size_t(paddedWidth), pRow, size_t(bmp.mWidth) * 4);
    }
}

// A slot of -1 asks for a free one; any other is reused. The file is read, checked and converted
// before the slot is touched, so a bad file leaves the old texture in place.
int32_t PCTEX_LoadReplacementBmp(const char* pName, uint32_t checksum, int32_t slot, uint32_t flags) {
    const char* pShown = pName ? pName : "";
    if (slot != -1 && (slot < 0 || slot >= PCTEX_SLOTS)) return -1;
    uint32_t size = 0;
    uint8_t* pFile = File_LoadWhole(pShown, &size);
    if (!pFile) {
        Sys_Assert("Unable to read replacement texture %s\r\n", pShown);
        return -1;
    }
    struct SFree {
        void operator()(uint8_t* p) const { File_FreeWhole(p); }
    };
    std::unique_ptr<uint8_t, SFree> file(pFile);
    const std::span<const uint8_t> bytes(pFile, size);
    SReplacementBmp bmp;
    if (!PCTEX_ParseReplacementBmp(pShown, bytes, &bmp)) return -1;
    int32_t paddedWidth = 0, paddedHeight = 0;
    // The result needs no check: parsing has already limited both sides to 1 to 256, well inside
    // the 1024 that padding accepts.
    PCTEX_PadSize(bmp.mWidth, bmp.mHeight, true, &paddedWidth, &paddedHeight);
    // Rows are always copied: a bottom-up file is turned over on the way.
    const size_t texels = size_t(paddedWidth) * size_t(paddedHeight);
    std::unique_ptr<uint32_t[]> pTexels(new (std::nothrow) uint32_t[texels]());
    if (!pTexels) {
        Sys_Assert("Out of memory in game heap!");
        return -1;
    }
    PCTEX_FillReplacementRows(bmp, bytes, pTexels.get(), paddedWidth);

    if (slot == -1) {
        slot = PCTEX_FindFreeSlot();
        if (slot < 0) return -1;
    }
    SPCTexture& s = PCTextureSlots[slot];
    // Copied by value before the release and the upload, so nothing they do to the slot's fields
    // can lose the name.
    std::string source = s.mSourceKind == PCTEXSRC_BITMAP ? s.mSourceFile : std::string(pShown);
    if (s.InUse()) PCTEX_ReleaseSlot(slot, 0);
    if (!PCTEX_Upload(slot, paddedWidth, paddedHeight, 0x0907, pTexels.get(), flags, pShown, checksum)) {
        Sys_Assert("Unable to load replacement texture!");
        return -1;
    }
    s.mSourceFile = source;
    s.mOwnedSource.clear();
    // The texel buffer is freed on return, so no pointer to it may stay in the slot; the file name
    // serves as the source instead.
    s.mpSourceData = nullptr;
    s.mpClut = nullptr;
    s.mSourceKind = PCTEXSRC_BITMAP;
    s.mWidth = uint16_t(bmp.mWidth);
    s.mHeight = uint16_t(bmp.mHeight);
    s.mFlags |= PCTEX_REPLACEMENT;
    // The part of the padded texture the picture covers: 100 texels padded to 128 give 0.78125.
    s.mUScale = float(bmp.mWidth) / float(paddedWidth);
    s.mVScale = float(bmp.mHeight) / float(paddedHeight);
    return slot;
}

// The icon number is not checked here and must be 0 to 4; icon 2 goes into slot 5. A failed load
// leaves -1, so a later call tries again.
void PCTEX_LoadIconTexture(int32_t icon) {
    if (IconTextures[icon] != -1) return;
    IconTextures[icon] = PCTEX_LoadReplacementBmp(IconTextureNames[icon], 0, PCTEX_FIRST_ICON + icon, 1);
    if (IconTextures[icon] == -1) Sys_Assert("Error loading icon tex: %s\r\n", IconTextureNames[icon]);
}

void PCTEX_LoadIconTextures() {
    for (int32_t icon = 0; icon < PCTEX_ICONS; ++icon)
        PCTEX_LoadIconTexture(icon);
}

void PCTEX_ReleaseIconTextures() {
    for (int32_t icon = 0; icon < PCTEX_ICONS; ++icon)
        PCTEX_ReleaseIconTexture(icon);
}

void PCTEX_ReleaseIconTexture(int32_t icon) {
    if (IconTextures[icon] == -1) return;
    PCTEX_ReleaseSlot(IconTextures[icon], 1);
    IconTextures[icon] = -1;
}
