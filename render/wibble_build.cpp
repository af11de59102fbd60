// Region preparation after a model file loads: the pulse colour list, the in-place preparation and
// conversion of every model, the check of the texture-wibble packets and the links of the placed items.
#include <cstring>
#include <new>

#include "core/memory/mem.h"
#include "core/system/sys.h"
#include "core/util/reader.h"
#include "render/model.h"
#include "render/spool.h"
#include "render/wibble.h"
#include "world/base/item.h"

int32_t PulseColourList[MAX_PULSE_COLOURS + 1] = {-1};
SConvertedModels ConvertedModels[MAXPSXS];

namespace {
constexpr uint8_t MODEL_NEW_BOUNDS = 0x08, MODEL_ALL_BIT16 = 0x10, MODEL_NOTHING_DRAWN = 0x20,
                  MODEL_PREPARED_VIS = 0x40, MODEL_LIT = 0x04;
constexpr int16_t LOD_DEFAULT = 6000;
constexpr uint16_t NO_NEXT_MODEL = 0xFFFF;
constexpr uint32_t ITEM_RECORD = 36, ITEMS_AT = 12;

void BuildPulseList(const SPSXRegion& r) {
    int32_t n = 0;
    const std::span<uint8_t> chunk = r.mPulse;
    size_t at = 0;
    while (at + 4 <= chunk.size()) {
        const uint32_t keys = chunk[at + 1];
        if (n < MAX_PULSE_COLOURS) {
            PulseColourList[n++] = chunk[at];
        } else {
            Sys_Assert("More 'Pulse' colors than planned for");
            break;
        }
        if (keys == 0) break;  // a zero-length packet has no size: nothing after it can be found
        at += 4 + 4 * size_t(keys);
    }
    PulseColourList[n] = -1;
}

// The in-place preparation of one model's bytes. The loader checked them, but the models of a crafted
// file may overlap, and an earlier model's rewrite can change this one's counts: every read is bounded
// by the model's bytes again.
void PrepareModel(std::span<uint8_t> model, int32_t* pStitchSources) {
    if (model.size() < PSXMODEL_HEADER_SIZE) return;
    uint8_t* p = model.data();
    if (!(p[0] & MODEL_NEW_BOUNDS)) Sys_Assert("Old-style bounding box found");
    if (Get_S16(p + 24) == -1) Put_U16(p + 24, uint16_t(LOD_DEFAULT));
    const uint32_t nv = Get_U16(p + 2), nn = Get_U16(p + 4), nf = Get_U16(p + 6);
    if (PSXMODEL_HEADER_SIZE + 8 * (size_t(nv) + nn) > model.size()) {
        Sys_Assert("Model arrays run past the model");
        return;
    }
    uint8_t* pVerts = p + PSXMODEL_HEADER_SIZE;
    for (uint32_t i = 0; i < nv; ++i) {
        uint8_t* v = pVerts + 8 * i;
        if (v[6] & VERTFLAG_STITCHED) {
            Put_U16(v, uint16_t(Get_U16(v + 2) * 8));
            Put_U16(v + 2, 0);
        }
        if (v[6] & VERTFLAG_INTEGER) p[1] |= 0x01;
        if (v[6] & VERTFLAG_STITCH_SOURCE) ++*pStitchSources;
    }
    if (nn == nv + nf) {
        uint8_t* pNormals = pVerts + 8 * nv;
        for (uint32_t i = 0; i < nv; ++i) {
            uint8_t* n = pNormals + 8 * i;
            const uint8_t* v = pVerts + 8 * i;
            n[6] = uint8_t((n[6] & ~3) | (v[6] & 3));
            if (v[6] & VERTFLAG_STITCHED) {
                Put_U16(n, Get_U16(v));
                Put_U16(n + 2, 0);
            }
        }
    }
    size_t at = PSXMODEL_HEADER_SIZE + 8 * (size_t(nv) + nn);
    bool allBit16 = nf > 0, anyDrawn = false, any1000 = false, anyLit = false;
    for (uint32_t i = 0; i < nf && at + 16 <= model.size(); ++i) {
        uint8_t* f = p + at;
        uint32_t w0 = Get_U32(f);
        const size_t length = size_t(w0 >> 18) * 4;
        if (length < 16 || at + length > model.size()) break;
        const uint32_t w3 = Get_U32(f + 12);
        Put_U32(f + 12, (w3 & 0xFFFF0000u) | ((w3 * 8) & 0xFFFF));
        if (!(p[0] & MODEL_PREPARED_VIS)) w0 ^= 0x80;
        Put_U32(f, w0);
        if (!(w0 & FACEFLAG_CORNER_COLOURS)) f[11] = 0;
        if (w0 & FACEFLAG_TRIANGLE) f[7] = f[6];
        allBit16 = allBit16 && (w3 & 0x10000);
        anyDrawn = anyDrawn || (w0 & 0xC0);
        any1000 = any1000 || (w0 & 0x1000);
        anyLit = anyLit || (w0 & 0x04);
        at += length;
    }
    if (allBit16) p[0] |= MODEL_ALL_BIT16;
    if (!anyDrawn) p[0] |= MODEL_NOTHING_DRAWN;
    if (any1000) p[0] |= MODEL_PREPARED_VIS;
    if (anyLit) p[0] |= MODEL_LIT;
}

// Every packet's item offset must name one of the file's items.
void CheckWibblePackets(const SPSXRegion& r) {
    const std::span<uint8_t> chunk = r.mWibble;
    size_t at = 0;
    while (at + 16 <= chunk.size()) {
        const uint32_t offset = Get_U32(&chunk[at]);
        if (offset == 0) break;
        if (offset < ITEMS_AT || (offset - ITEMS_AT) % ITEM_RECORD != 0 ||
            (offset - ITEMS_AT) / ITEM_RECORD >= uint32_t(r.mItemCount))
            Sys_Assert("Invalid item offset in texture-wibble packet?");
        at += 16 + 16 * size_t(Get_U16(&chunk[at + 12]));
    }
}
}  // namespace

const DCModel* Wibble_GetDCModel(int32_t region, uint32_t model) {
    if (region < 0 || region >= MAXPSXS) return nullptr;
    const SConvertedModels& c = ConvertedModels[region];
    return c.mpModels && model < c.mCount ? &c.mpModels[model] : nullptr;
}

void Wibble_ScanItems(std::span<uint8_t> texWibItemInfo) {
    if (!texWibItemInfo.data()) Sys_Assert("NULL pTexWibItemInfo");
}

void Wibble_FreeRegion(int32_t region) {
    if (region < 0 || region >= MAXPSXS) return;
    SConvertedModels& c = ConvertedModels[region];
    if (c.mpModels) {
        for (uint32_t i = 0; i < c.mCount; ++i)
            Model_Free(&c.mpModels[i]);
        Sys_Free(c.mpModels);
    }
    c = {};
}

void Wibble_BuildPackets(int32_t region) {
    if (region < 0 || region >= MAXPSXS) return;
    SPSXRegion& r = PSXRegions[region];
    BuildPulseList(r);
    Wibble_FreeRegion(region);
    const uint32_t count = r.mModelCount;
    SConvertedModels& c = ConvertedModels[region];
    if (count) {
        c.mpModels = static_cast<DCModel*>(Sys_Malloc(sizeof(DCModel) * count));
        if (!c.mpModels) {
            Sys_Assert("Out of system memory.");
            return;
        }
        for (uint32_t i = 0; i < count; ++i)
            new (&c.mpModels[i]) DCModel();
        c.mCount = count;
    }
    const bool wide = r.mpImage && r.mImageSize >= 4 && Get_U32(r.mpImage) == PSXFORMAT_WIDE_UV;
    StitchCount = 0;
    int32_t stitchSources = 0;
    uint32_t smallestNext = NO_NEXT_MODEL;
    uint32_t parts = 0;
    bool simple = true;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t size = 0;
        uint8_t* p = Spool_GetModelData(region, i, &size);
        if (!p || size < PSXMODEL_HEADER_SIZE) continue;
        const std::span<uint8_t> model(p, size);
        PrepareModel(model, &stitchSources);
        if ((p[0] & (MODEL_LIT | 0x01)) || Get_U16(p + 2) + stitchSources > 90) simple = false;
        const uint32_t next = Get_U16(p + 26);
        if (next == NO_NEXT_MODEL) ++parts;
        uint32_t flags = wide ? MODELCONVERT_WIDE_UV : 0;
        if (i >= smallestNext) flags |= MODELCONVERT_RELATIVE_STITCH;
        if (next != NO_NEXT_MODEL && next < smallestNext) smallestNext = next;
        Model_Convert(&c.mpModels[i], model, flags, PulseColourList, int32_t(i));
    }
    r.mPartCount = uint16_t(parts);
    r.mSimple = simple ? 1 : 0;
    CheckWibblePackets(r);
    for (int32_t i = 0; i < r.mItemCount; ++i) {
        CBody& item = r.mpItems[i];
        item.mpNext = i + 1 < r.mItemCount ? &r.mpItems[i + 1] : nullptr;
        item.mRegion = uint8_t(region);
        const uint8_t* pModel = Spool_GetModelData(region, item.mModel);
        if (!pModel) {
            Sys_Assert("%s.psx: item %i names model %u of %u", r.mName, i, item.mModel, count);
            item.mFlags |= 0x1000;
            continue;
        }
        if (pModel[0] & MODEL_ALL_BIT16) item.mFlags |= CBody::BODYFLAG_NO_COLLIDE;
        if (pModel[0] & MODEL_NOTHING_DRAWN) item.mFlags |= 0x1000;
    }
}
