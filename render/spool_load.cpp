// Reading a model file: the check of the whole image before anything is made from it, and the steps
// that turn a checked image into a usable region.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "D3d/dxinit.h"
#include "D3d/pctex.h"
#include "D3d/pctex_pvr.h"
#include "core/memory/mem.h"
#include "core/system/sys.h"
#include "core/util/reader.h"
#include "render/decomp.h"
#include "render/model.h"
#include "render/palette.h"
#include "render/spool.h"
#include "render/wibble.h"
#include "world/base/item.h"

namespace {
constexpr uint32_t CHUNK_ZONES = 10, CHUNK_TEXANIMS = 69;
constexpr uint32_t CHUNK_HIER = 0x52454948u, CHUNK_CHNK = 0x6b6e6843u, CHUNK_RGBS = 0x73424752u;
constexpr uint32_t CHUNK_END = 0xFFFFFFFFu;
// Equals the bytes MakeItems takes per item: 2+2, three 4-byte positions, three 2-byte angles, a
// 2-byte model, four single bytes, 4 skipped and a 4-byte colour make 36. The check and the reads
// drift apart if one changes alone.
constexpr uint32_t ITEM_RECORD_SIZE = 36;
// Four 32-bit words and two 16-bit sizes. Spool_MakeTextures steps over the same 20 bytes to reach
// the pixels.
constexpr uint32_t TEXREC_HEADER_SIZE = 20;

// Returns false whatever the text, so that a check can report and fail in one return statement. A
// message longer than 255 characters is cut. The attribute has the compiler match the arguments to
// the format, counted from the second parameter.
__attribute__((format(printf, 2, 3))) bool Refuse(const char* pFile, const char* pFormat, ...) {
    char text[256];
    va_list args;
    va_start(args, pFormat);
    std::vsnprintf(text, sizeof text, pFormat, args);
    va_end(args);
    Sys_Assert("%s: %s", pFile, text);
    return false;
}

// The bytes of PowerVR data of a format word and size; -1 for a texel format or layout the upload
// cannot take. Every layout that is not twiddled or vector-quantised is read as plain rows.
int64_t PvrDataBytes(uint32_t formatWord, int32_t width, int32_t height) {
    // The size limits come first: they keep zero and negative sizes out of the size helpers and
    // the products below small.
    if (width <= 0 || height <= 0 || width > PVR_MAX_SIZE || height > PVR_MAX_SIZE) return -1;
    // The low byte is the texel format and the byte above it the layout: a word of 0x0D01 means
    // texel format 1 in layout 13.
    const uint32_t pixel = formatWord & 0xFF, layout = (formatWord >> 8) & 0xFF;
    if (pixel != PCTEXPIX_ARGB1555 && pixel != PCTEXPIX_RGB565 && pixel != PCTEXPIX_ARGB4444 &&
        pixel != PCTEXPIX_ARGB8888)
        return -1;
    const bool twiddled = layout == 1 || layout == 2 || layout == 13, vq = layout == 3 || layout == 4;
    const bool mips = layout == 2 || layout == 4;
    // 32-bit texels are accepted as plain rows only.
    if ((twiddled || vq) && pixel == PCTEXPIX_ARGB8888) return -1;
    if (twiddled) return Pvr_TwiddledSize(width, height, mips);
    if (vq) return Pvr_VQSize(width, height, mips);
    // Plain rows have no padding: 64 x 32 takes 4096 bytes with 16-bit texels and 8192 with 32-bit
    // ones.
    return int64_t(width) * height * (pixel == PCTEXPIX_ARGB8888 ? 4 : 2);
}

// Walks the chunk list; the chunks found and the offset after its end marker.
bool CheckChunks(const char* pFile, std::span<const uint8_t> image, uint32_t at, std::vector<SPsxChunkRef>* pChunks,
                 uint32_t* pTail) {
    // Held in 64 bits so that the sums with the 32-bit offset below cannot wrap round and pass the
    // test.
    const uint64_t size = image.size();
    if (at > size) return Refuse(pFile, "its chunk list starts past the end of the file");
    for (uint32_t index = 0;; ++index) {
        if (uint64_t(at) + 4 > size) return Refuse(pFile, "its chunk list has no end marker");
        const uint32_t type = Get_U32(image.data() + at);
        at += 4;
        // The end marker is a lone type word. No length follows it, so the tail starts right
        // behind these four bytes.
        if (type == CHUNK_END) break;
        if (uint64_t(at) + 4 > size)
            return Refuse(pFile, "chunk %u (type 0x%x) runs past the end of the file", index, type);
        const uint32_t length = Get_U32(image.data() + at);
        at += 4;
        // Written as a subtraction because the length may be any 32-bit value; the test above has
        // already shown that at is not past size.
        if (length > size - at) return Refuse(pFile, "chunk %u (type 0x%x) runs past the end of the file", index, type);
        // The offset kept is that of the chunk's data, after the type and length words. Chunks of
        // unknown type and of length zero are kept too, and WalkChunks ignores the types it has no
        // case for.
        pChunks->push_back({type, at, length});
        at += length;
    }
    *pTail = at;
    return true;
}

// Walks the chunk as a count, then for each animation 8 skipped bytes, a frame count and 8 bytes
// per frame, of which the second word is a texture index. Two animations of 3 and 1 frames need 4
// + (12 + 24) + (12 + 8) = 60 bytes. Bytes left after the last animation are accepted.
bool CheckTexAnims(const char* pFile, std::span<const uint8_t> chunk, uint32_t textures) {
    CByteReader rd(chunk);
    const uint32_t count = rd.u32();
    if (!rd.ok()) return Refuse(pFile, "its texture-animation chunk is shorter than its count");
    if (count >= MAX_TEXANIMS)
        return Refuse(pFile, "its texture-animation chunk holds %u animations (at most %u)", count, MAX_TEXANIMS - 1);
    for (uint32_t a = 0; a < count; ++a) {
        rd.skip(8);
        const uint32_t frames = rd.u32();
        // The reader is asked after the reads, not before, so this must stay ahead of the first
        // use of the frame count.
        if (!rd.ok()) return Refuse(pFile, "texture animation %u runs past the end of its chunk", a);
        if (frames >= MAX_TEXANIM_FRAMES)
            return Refuse(pFile, "texture animation %u has %u frames (at most %u)", a, frames, MAX_TEXANIM_FRAMES - 1);
        for (uint32_t f = 0; f < frames; ++f) {
            rd.skip(4);
            const uint32_t texture = rd.u32();
            if (!rd.ok()) return Refuse(pFile, "texture animation %u runs past the end of its chunk", a);
            if (texture >= textures)
                return Refuse(pFile, "texture animation %u frame %u names texture %u of %u", a, f, texture, textures);
        }
    }
    return true;
}

// Checks one texture record and copies its header into *pOut, from which Spool_MakeTextures later
// works. The caller must have checked the texture list first, since a checksum is read from it
// here. For a record that needs no pixels in the file, mDataBytes stays 0.
bool CheckRecord(const char* pFile, std::span<const uint8_t> image, uint32_t index, uint32_t at, uint32_t textureList,
                 uint32_t textures, SPsxRecordRef* pOut) {
    const uint64_t size = image.size();
    if (uint64_t(at) + TEXREC_HEADER_SIZE > size)
        return Refuse(pFile, "texture record %u runs past the end of the file", index);
    CByteReader rd(image);
    rd.at(at);
    const uint32_t flags = rd.u32(), kind = rd.u32(), palette = rd.u32();
    const uint32_t texture = rd.u32();
    const int32_t width = rd.u16(), height = rd.u16();
    *pOut = {at, flags, kind, palette, texture, uint16_t(width), uint16_t(height), 0, 0};
    // The three kinds select the pixel layout: 4-bit indices, 8-bit indices, or PowerVR data for
    // 0x10000. The test applies even to records whose pixels come from another file.
    if (kind != 16 && kind != 256 && kind != 0x10000)
        return Refuse(pFile, "texture record %u has colour kind %u (Bad value for NumColours in PSX file)", index,
                      kind);
    if (texture >= textures) return Refuse(pFile, "texture record %u names texture %u of %u", index, texture, textures);
    const uint32_t checksum = Get_U32(image.data() + textureList + 4 * texture);
    // Spool_MakeTextures makes this same test ahead of the others. The two must agree, or it would
    // read pixels whose bounds were not checked here.
    if ((width > 256 || height > 256) && Spool_IsReplacementTexture(checksum)) return true;  // a bitmap stands in
    const uint64_t data = uint64_t(at) + TEXREC_HEADER_SIZE;
    uint64_t need = 0;
    // Here the data is a file name in place of pixels. The end byte may lie anywhere up to the end
    // of the image; the length is limited when the name is copied out.
    if (flags & TEXREC_PVR_FILE) {
        if (!std::memchr(image.data() + data, 0, size - data))
            return Refuse(pFile, "texture record %u has a .pvr name without its end", index);
        return true;
    }
    if (kind == 16) {
        // Rows are padded to a multiple of 4 pixels, two pixels to the byte: a width of 10 is
        // stored as 12 pixels, 6 bytes. Spool_MakeTextures rounds its row width the same way.
        need = uint64_t((width + 3) & ~3) / 2 * uint64_t(height);
    } else if (kind == 256) {
        // Rows are padded to an even width, one byte per pixel: a width of 7 takes 8 bytes.
        need = uint64_t((width + 1) & ~1) * uint64_t(height);
    } else {
        // Two words stand before the texels; the first is the format and the second is not read.
        // Their bounds are tested before the format is fetched, and their 8 bytes count in
        // mDataBytes.
        if (data + 8 > size)
            return Refuse(pFile, "texture record %u: its PowerVR words run past the end of the file", index);
        pOut->mPvrFormat = Get_U32(image.data() + data);
        const int64_t bytes = PvrDataBytes(pOut->mPvrFormat, width, height);
        if (bytes < 0)
            return Refuse(pFile, "texture record %u: its PowerVR format 0x%x cannot hold %d x %d", index,
                          Get_U32(image.data() + data), width, height);
        need = 8 + uint64_t(bytes);
    }
    if (data + need > size) return Refuse(pFile, "texture record %u: its pixels run past the end of the file", index);
    pOut->mDataBytes = uint32_t(need);
    return true;
}
}  // namespace

// Goes through the image front to back: header, items, models with their faces, chunk list, tail.
// References that need counts from the tail are then checked, and the palette colours are read
// out. The image is not changed, and *pOut is written only after the last check, so a refused file
// leaves the region's fields as they were. Spool_ProcessPSX relies on these bounds and does not
// repeat them.
bool Spool_CheckPSX(const char* pFile, std::span<const uint8_t> image, SPSXRegion* pOut) {
    const uint64_t size = image.size();
    CByteReader rd(image);
    const uint32_t format = rd.u32(), chunkList = rd.u32();
    const int32_t itemWord = rd.s32();
    if (!rd.ok()) return Refuse(pFile, "the file is shorter than its header");
    // A negative item count is taken as no items.
    const uint32_t items = itemWord > 0 ? uint32_t(itemWord) : 0;
    // Item records start right after the 12-byte header. With 3 items the model count is at 12 +
    // 108 = 120 and the model table at 124.
    const uint64_t modelCountAt = 12 + uint64_t(ITEM_RECORD_SIZE) * items;
    if (modelCountAt + 4 > size) return Refuse(pFile, "its %u items run past the end of the file", items);
    rd.at(size_t(modelCountAt));
    const uint32_t models = rd.u32();
    const uint64_t table = modelCountAt + 4;
    if (table + 4ull * models > size)
        return Refuse(pFile, "its table of %u models runs past the end of the file", models);

    // Every model's header, arrays and face walk; the face textures are checked once the tail is read.
    const bool wide = format == PSXFORMAT_WIDE_UV;
    // Sized only after the table was shown to fit, so a false count in a short file cannot ask for
    // a huge allocation.
    std::vector<uint32_t> sizes(models);
    struct SFaceTexture {
        uint32_t mModel, mFace;
        SPsxFaceRef mRef;
    };
    // The model and face numbers are carried along for the message alone; the region keeps just
    // the mRef part.
    std::vector<SFaceTexture> faceTextures;
    std::vector<uint32_t> offsets(models);
    for (uint32_t m = 0; m < models; ++m) {
        const uint32_t at = Get_U32(image.data() + table + 4 * m);
        offsets[m] = at;
        if (uint64_t(at) + PSXMODEL_HEADER_SIZE > size)
            return Refuse(pFile, "model %u runs past the end of the file", m);
        CByteReader head(image);
        head.at(at + 2);
        const uint32_t vertices = head.u16(), normals = head.u16(), faces = head.u16();
        if (vertices >= 256) return Refuse(pFile, "model %u has %u vertices (at most 255)", m, vertices);
        // The faces follow the vertices and normals, 8 bytes apiece.
        uint64_t pos = uint64_t(at) + PSXMODEL_HEADER_SIZE + 8ull * (vertices + normals);
        if (pos > size) return Refuse(pFile, "model %u runs past the end of the file", m);
        for (uint32_t f = 0; f < faces; ++f) {
            if (pos + 4 > size) return Refuse(pFile, "model %u runs past the end of the file", m);
            const uint32_t word = Get_U32(image.data() + pos);
            // The top 14 bits give the face's length in words, and bit 0 marks a texture. A word
            // of 0x00140001 is a textured face of 5 words, 20 bytes, whose texture index is its
            // last word.
            const uint32_t length = word >> 18;
            uint32_t least = PsxFace_MinWords(word, wide);
            if (word & 1) least = std::max(least, 5u);  // the texture word at byte 16
            if (length < least)
                return Refuse(pFile, "model %u face %u is %u words long (at least %u)", m, f, length, least);
            // Must come before the texture word is read: together with the least length above it
            // proves that bytes 16 to 19 lie in the image.
            if (pos + 4ull * length > size) return Refuse(pFile, "model %u runs past the end of the file", m);
            if (word & 1) faceTextures.push_back({m, f, {uint32_t(pos + 16), Get_U32(image.data() + pos + 16)}});
            pos += 4ull * length;
        }
        // The size runs from the model's header to the end of its last face. The file does not
        // supply it here; it comes out of this walk.
        sizes[m] = uint32_t(pos - at);
    }

    std::vector<SPsxChunkRef> chunks;
    uint32_t tail = 0;
    if (!CheckChunks(pFile, image, chunkList, &chunks, &tail)) return false;

    // The tail: model checksums, texture list, palettes, texture record table.
    uint64_t pos = tail + 4ull * models;
    // Reads the count at pos and steps over it, or leaves pos alone and returns false at the end
    // of the image. The next block then starts at pos.
    auto count = [&](uint32_t* pCount) {
        if (pos + 4 > size) return false;
        *pCount = Get_U32(image.data() + pos);
        pos += 4;
        return true;
    };
    uint32_t textures = 0, palettes16 = 0, palettes256 = 0, records = 0;
    if (!count(&textures)) return Refuse(pFile, "its tail runs past the end of the file");
    const uint64_t textureList = pos;
    pos += 4ull * textures;
    if (pos > size || !count(&palettes16))
        return Refuse(pFile, "its texture list of %u entries runs past the end of the file", textures);
    const uint64_t palettes16At = pos;
    pos += uint64_t(PALETTE16_SIZE) * palettes16;
    if (pos > size || !count(&palettes256))
        return Refuse(pFile, "its %u 16-colour palettes run past the end of the file", palettes16);
    const uint64_t palettes256At = pos;
    pos += uint64_t(PALETTE256_SIZE) * palettes256;
    if (pos > size || !count(&records))
        return Refuse(pFile, "its %u 256-colour palettes run past the end of the file", palettes256);
    // The table holds offsets from the start of the file, so the records themselves may lie
    // anywhere in it. CheckRecord tests each one.
    const uint64_t recordTable = pos;
    if (pos + 4ull * records > size)
        return Refuse(pFile, "its table of %u texture records runs past the end of the file", records);

    std::vector<SPsxFaceRef> faceRefs;
    for (const SFaceTexture& t : faceTextures) {
        if (t.mRef.mTexture >= textures)
            return Refuse(pFile, "model %u face %u names texture %u of %u", t.mModel, t.mFace, t.mRef.mTexture,
                          textures);
        faceRefs.push_back(t.mRef);
    }
    std::vector<SPsxRecordRef> recordRefs(records);
    for (uint32_t r = 0; r < records; ++r)
        if (!CheckRecord(pFile, image, r, Get_U32(image.data() + recordTable + 4 * r), uint32_t(textureList), textures,
                         &recordRefs[r]))
            return false;
    for (const SPsxChunkRef& c : chunks) {
        std::span<const uint8_t> data = image.subspan(c.mAt, c.mLength);
        if (c.mType == CHUNK_TEXANIMS && !CheckTexAnims(pFile, data, textures)) return false;
        // Both chunk types wait until here because the texture count comes from the tail, which is
        // found by walking the chunk list. The hierarchy needs 2 bytes per model; a longer one is
        // accepted.
        if (c.mType == CHUNK_HIER && c.mLength < 2ull * models)
            return Refuse(pFile, "its hierarchy of %u bytes is short of %u models", c.mLength, models);
    }

    // The palettes may lie at any offset: their colours are read out into 16-bit storage of their own,
    // 16-colour palettes first, each in file order.
    std::vector<uint16_t> colours(size_t(palettes16) * 16 + size_t(palettes256) * 256);
    // A palette in the file is a 4-byte id followed by its colours, hence the + 4 below. With two
    // 16-colour palettes the first 256-colour one starts at colour 32. LoadPalettes and PaletteFor
    // find colours by this order alone, so it must not change here by itself.
    CByteReader colourReader(image);
    size_t next = 0;
    for (uint32_t i = 0; i < palettes16 + palettes256; ++i) {
        const bool small = i < palettes16;
        colourReader.at(small ? palettes16At + uint64_t(PALETTE16_SIZE) * i + 4
                              : palettes256At + uint64_t(PALETTE256_SIZE) * (i - palettes16) + 4);
        for (uint32_t c = 0; c < (small ? 16u : 256u); ++c)
            colours[next++] = colourReader.u16();
    }

    // From here nothing can refuse the file. What is stored are offsets into the image, not
    // pointers.
    pOut->mItemCount = int32_t(items);
    pOut->mModelTable = uint32_t(table);
    pOut->mModelCount = models;
    pOut->mModelSizes = std::move(sizes);
    pOut->mChunkList = chunkList;
    pOut->mChecksums = tail;
    pOut->mTextureList = uint32_t(textureList);
    pOut->mTextureCount = textures;
    pOut->mPalettes16 = uint32_t(palettes16At);
    pOut->mPalette16Count = palettes16;
    pOut->mPalettes256 = uint32_t(palettes256At);
    pOut->mPalette256Count = palettes256;
    pOut->mPaletteColours = std::move(colours);
    pOut->mTextureRecords = uint32_t(recordTable);
    pOut->mTextureRecordCount = records;
    pOut->mModelOffsets = std::move(offsets);
    pOut->mFaceTextures = std::move(faceRefs);
    pOut->mRecords = std::move(recordRefs);
    pOut->mChunks = std::move(chunks);
    return true;
}

namespace {
// Builds the region's items from the image. The count is zeroed first and set again at the end, so
// if memory runs out the region has no items instead of a count with no array behind it; loading
// goes on.
void MakeItems(SPSXRegion& r) {
    const uint32_t count = uint32_t(r.mItemCount);
    r.mItemCount = 0;
    r.mpItems = nullptr;
    if (!count) return;
    CBody* pItems = static_cast<CBody*>(Mem_NewAligned(sizeof(CBody) * count, 1, 0, 0, 0));
    if (!pItems) {
        Sys_Assert("%s.psx: no memory for its %u items", r.mName, count);
        return;
    }
    CByteReader rd(r.mpImage, r.mImageSize);
    rd.at(12);
    for (uint32_t i = 0; i < count; ++i) {
        // The memory is raw, so the object is constructed in place before its fields are set.
        CBody* pItem = new (&pItems[i]) CBody();
        pItem->mFlags = rd.u16();
        pItem->mCheckStamp = rd.u16();
        pItem->mPos.x = rd.s32();
        pItem->mPos.y = rd.s32();
        pItem->mPos.z = rd.s32();
        pItem->mAngles.x = rd.s16();
        pItem->mAngles.y = rd.s16();
        pItem->mAngles.z = rd.s16();
        pItem->mModel = rd.u16();
        pItem->mPushback = rd.u8();
        pItem->mBodyByte = rd.u8();
        pItem->mPushback2 = rd.u8();
        pItem->mRegion = rd.u8();
        rd.skip(4);
        pItem->mColour = rd.u32();
    }
    r.mpItems = pItems;
    r.mItemCount = int32_t(count);
}

// Every textured face's texture index becomes the word of its entry.
void PointFaces(SPSXRegion& r) {
    // The index comes from the list made by the check, not from the image, so the write does not
    // depend on what the face word holds by now. mEntryWords must be filled first, by
    // Spool_ResolveTextureChecksums.
    for (const SPsxFaceRef& f : r.mFaceTextures)
        Put_U32(r.mpImage + f.mAt, f.mTexture < r.mEntryWords.size() ? r.mEntryWords[f.mTexture] : SPOOL_NO_ENTRY);
}

// Adds the file's palettes to the shared ones. A palette whose id is already present is passed
// over, but pColours still advances past its colours, which keeps it in step with the palette
// index.
void LoadPalettes(SPSXRegion& r) {
    struct SKind {
        uint32_t mAt, mCount, mColours, mSize;
        uint8_t mKind;
    };
    const SKind kinds[] = {{r.mPalettes16, r.mPalette16Count, 16, PALETTE16_SIZE, PALETTE_KIND16},
                           {r.mPalettes256, r.mPalette256Count, 256, PALETTE256_SIZE, PALETTE_KIND256}};
    uint16_t* pColours = r.mPaletteColours.data();
    for (const SKind& k : kinds)
        for (uint32_t i = 0; i < k.mCount; ++i, pColours += k.mColours) {
            const uint32_t id = Get_U32(r.mpImage + k.mAt + k.mSize * i);
            if (!Palette_Find(id)) Palette_Load(id, {pColours, k.mColours}, k.mKind);
        }
}

// Hands each chunk to its user or keeps a span of it in the region. The spans point into the image
// and end with it. Where a type kept as a span occurs twice, the later chunk wins.
void WalkChunks(int32_t region) {
    SPSXRegion& r = PSXRegions[region];
    r.mHasAnims = 0;
    r.mWibble = {};
    r.mPulse = {};
    for (const SPsxChunkRef& c : r.mChunks) {
        std::span<uint8_t> data(r.mpImage + c.mAt, c.mLength);
        const uint32_t type = c.mType;
        switch (type) {
            case CHUNKTYPE_WIBBLE:
                r.mWibble = data;
                Wibble_ScanItems(data);
                break;
            case CHUNKTYPE_PULSE: r.mPulse = data; break;
            case CHUNK_ZONES:
                // Zones are built for the environment region alone, and only while a build hook is
                // set.
                if (region == EnviroRegion && SpoolZoneCalls.mpBuild) SpoolZoneCalls.mpBuild(0, data);
                break;
            case ANIMCHUNK_TRANSFORMS:
            case ANIMCHUNK_COMPRESSED:
                r.mAnims = data;
                r.mAnimType = type;
                r.mHasAnims = 1;
                break;
            case CHUNK_TEXANIMS: Spool_AddSequencer(region, data); break;
            case CHUNK_HIER: r.mHierarchy = data; break;
            case CHUNK_CHNK: r.mChnk = data; break;
            case CHUNK_RGBS:
                r.mVertexColours = data.first(data.size() / 4 * 4);  // bytes after the last whole entry are not read
                // Entries are 4 bytes: the first three go through the table and the fourth stays.
                // Of 10 bytes, 8 are used. The image is changed in place, so a second walk over
                // the same image would map the colours twice.
                for (size_t i = 0; i + 4 <= data.size(); i += 4)
                    for (size_t c = 0; c < 3; ++c)
                        data[i + c] = VertexColourTable[data[i + c]];
                break;
            default: break;
        }
    }
}
}  // namespace

// Makes a region usable from an image that passed Spool_CheckPSX. Texture uses are taken before
// unused textures are freed, so a texture this file shares with a departed one survives. Freeing
// gives back palette uses, so Palette_Delete follows it. Palettes are loaded before the textures
// that look them up. The chunk walk sets mWibble ahead of Wibble_BuildPackets, and mUsable is set
// last.
void Spool_ProcessPSX(int32_t region) {
    SPSXRegion& r = PSXRegions[region];
    MakeItems(r);
    Spool_ResolveTextureChecksums(region);
    PointFaces(r);
    Spool_FreeUnusedTextures();
    Palette_Delete();
    LoadPalettes(r);
    Spool_LoadTexNames(region, r.mName);
    Spool_MakeTextures(region);
    WalkChunks(region);
    DXINIT_LoadOffsets();
    Wibble_BuildPackets(region);
    DXINIT_FreeOffsets();
    r.mUsable = 1;
}
