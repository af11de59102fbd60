// Textures from PowerVR data: .pvr files read whole and checked field by field, and PowerVR texel
// data handed in by model files.
#include <cstring>
#include <string>

#include "D3d/pctex.h"
#include "D3d/pctex_pvr.h"
#include "core/file/file.h"
#include "core/system/sys.h"
#include "core/util/reader.h"

namespace {
// Reports the reason and returns nothing, so the caller must still give up by itself. A null name
// is printed as empty text, since %s needs a real string.
void Refuse(const char* pName, const char* pWhy) {
    Sys_Assert("corrupted PVR file %s: %s\r\n", pName ? pName : "", pWhy);
}

// Clearing the lowest set bit leaves 0 for a power of two: 64 & 63 is 0, while 96 & 95 is 64. Zero
// would pass that test as well, so v > 0 keeps it out.
bool IsPowerOfTwo(int32_t v) { return v > 0 && (v & (v - 1)) == 0; }

// Notes the slot's texel source so that RestoreSlot can upload it again in the same format. Just
// the pointer is kept, so the memory must stay in place for as long as the slot may be restored.
int32_t Record(int32_t slot, uint32_t formatWord, const void* pData) {
    SPCTexture& s = PCTextureSlots[slot];
    s.mpSourceData = pData;
    s.mSourceFormat = formatWord;
    s.mSourceKind = PCTEXSRC_TEXELS;
    return slot;
}
}  // namespace

// Fills pOut after the last check has passed, so a refused image leaves it as it was.
bool PCTEX_ParsePvr(const char* pName, std::span<const uint8_t> image, SPvrHeader* pOut) {
    CByteReader reader(image);
    reader.at(16);
    auto tag = reader.bytes(4);
    reader.at(24);
    const uint32_t formatWord = reader.u32();
    const int32_t width = reader.u16(), height = reader.u16();
    if (!reader.ok()) {
        Refuse(pName, "shorter than its header");
        return false;
    }
    if (std::memcmp(tag.data(), "PVRT", 4) != 0) {
        Refuse(pName, "no PVRT chunk");
        return false;
    }
    // The low byte is the pixel code and the next byte the layout: 0x0D01 splits into pixel 1 and
    // layout 13. PCTEX_Upload splits the word the same way.
    const uint32_t pixel = formatWord & 0xFF, layout = (formatWord >> 8) & 0xFF;
    if (width <= 0 || height <= 0 || width > PVR_MAX_SIZE || height > PVR_MAX_SIZE) {
        Refuse(pName, "size outside 1 to 1024");
        return false;
    }
    if (pixel != PCTEXPIX_ARGB1555 && pixel != PCTEXPIX_RGB565 && pixel != PCTEXPIX_ARGB4444 &&
        pixel != PCTEXPIX_ARGB8888) {
        Refuse(pName, "pixel format without a texel format");
        return false;
    }
    const bool twiddled = layout == 1 || layout == 2 || layout == 13, vq = layout == 3 || layout == 4;
    const bool mips = layout == 2 || layout == 4;
    // Stays 0 for a layout with bit 0x10 set: such an image passes the size test below and is
    // turned down later by PCTEX_Upload.
    int64_t need = 0;
    if (twiddled || vq) {
        if (pixel == PCTEXPIX_ARGB8888) {
            Refuse(pName, "32-bit texels in a PowerVR layout");
            return false;
        }
        // The decoders also refuse sizes the twiddle table or the mip chain cannot hold.
        need = twiddled ? Pvr_TwiddledSize(width, height, mips) : Pvr_VQSize(width, height, mips);
        if (need < 0) {
            Refuse(pName, "size the layout cannot hold");
            return false;
        }
    } else if (!(layout & 0x10)) {
        if (!IsPowerOfTwo(width) || !IsPowerOfTwo(height)) {
            Refuse(pName, "size not a power of two");
            return false;
        }
        // Plain rows of texels: 256 x 128 at 16 bits need 65536 bytes.
        need = int64_t(width) * height * (pixel == PCTEXPIX_ARGB8888 ? 4 : 2);
    }
    if (uint64_t(need) > image.size() - PVR_HEADER_BYTES) {
        Refuse(pName, "texel data shorter than its size");
        return false;
    }
    pOut->mFormatWord = formatWord;
    pOut->mWidth = width;
    pOut->mHeight = height;
    pOut->mDataBytes = size_t(need);
    return true;
}

// A name with a dot anywhere in it is used as it stands; "wall" becomes "wall.pvr". The caller
// owns the returned buffer and gives it back with File_FreeWhole.
uint8_t* PCTEX_ReadPvrFile(const char* pName, uint32_t* pSize) {
    std::string name = pName ? pName : "";
    if (name.find('.') == std::string::npos) name += ".pvr";
    *pSize = 0;
    uint8_t* pImage = File_LoadWhole(name.c_str(), pSize);
    if (!pImage) {
        Sys_Assert("Can't find texture file! %s\r\n", name.c_str());
        return nullptr;
    }
    return pImage;
}

// With a null pImage the file is read and the slot ends up owning the texels. Otherwise the slot
// points into the caller's image, which must then outlive it. Returns the slot, or -1 on failure.
int32_t PCTEX_LoadPvrTexture(const char* pName, const uint8_t* pImage, size_t size) {
    std::vector<uint8_t> owned;
    if (!pImage) {
        uint32_t read = 0;
        uint8_t* pRead = PCTEX_ReadPvrFile(pName, &read);
        if (!pRead) return -1;
        // The slot keeps its own copy: a restore after a mode change needs the texels again.
        owned.assign(pRead, pRead + read);
        File_FreeWhole(pRead);
        pImage = owned.data();
        size = owned.size();
    }
    SPvrHeader header;
    // Parsing comes before the search for a slot, so a refused image leaves the slots alone.
    if (!PCTEX_ParsePvr(pName, {pImage, size}, &header)) return -1;
    const uint8_t* pData = pImage + PVR_HEADER_BYTES;
    Sys_Assert((reinterpret_cast<uintptr_t>(pData) & 3) == 0,
               "texture data pointer must be aligned to 4 byte boundary");
    const int32_t slot = PCTEX_FindFreeSlot();
    if (slot < 0) return -1;
    if (!PCTEX_Upload(slot, header.mWidth, header.mHeight, header.mFormatWord, pData, 0, pName, 0)) {
        Sys_Assert("texture cannot be smallvq: %s", pName ? pName : "");
        return -1;
    }
    Record(slot, header.mFormatWord, pData);
    if (!owned.empty()) {
        SPCTexture& s = PCTextureSlots[slot];
        s.mOwnedSource = std::move(owned);  // a vector's move keeps its buffer, so pData stays valid
    }
    return slot;
}

// No header is parsed here, so the caller vouches that pData holds the bytes its size and layout
// call for. The data is not copied for the restore, which reads it again through the recorded
// pointer.
int32_t PCTEX_CreatePvrTexture(int32_t width, int32_t height, uint32_t formatWord, const void* pData, uint32_t flags,
                               const char* pName, uint32_t checksum) {
    const int32_t slot = PCTEX_FindFreeSlot();
    if (slot < 0) return -1;
    if (!PCTEX_Upload(slot, width, height, formatWord, pData, flags, pName, checksum)) return -1;
    return Record(slot, formatWord, pData);
}
