// The per-frame texture wibble: scrolling and wobbling texture coordinates of chosen faces of chosen
// environment items, written into their converted faces.
#include "core/system/sys.h"
#include "core/util/reader.h"
#include "render/dcrender.h"
#include "render/model.h"
#include "render/pack.h"
#include "render/spool.h"
#include "render/wibble.h"
#include "world/base/item.h"

namespace {
constexpr uint32_t ITEM_RECORD = 36, ITEMS_AT = 12, PACKET_HEADER = 16, FACE_RECORD = 16;

// The texture's size in texels from its pack record, as the model conversion takes it; false (traced)
// when the entry has none, and the previous values stay.
bool PageSize(const STextureEntry* pEntry, float* pWidth, float* pHeight) {
    if (!pEntry) {
        Sys_Assert("No Texture data");
        return false;
    }
    const SPackedTexture* pRect = pEntry->pVRAMRect;
    if (!pRect) {
        Sys_Assert("Texture has no pVRAMRect info");
        return false;
    }
    const SPack* pPack = pRect->mpPack;
    if (!pPack) {
        Sys_Assert("pVRAMRect info has no pack info");
        return false;
    }
    int32_t width = pPack->mWidth;
    if (pRect->mFlags & PACKFLAG_8BIT)
        width *= 2;
    else if (!(pRect->mFlags & PACKFLAG_16BIT)) {
        if (!(pRect->mFlags & PACKFLAG_4BIT)) Sys_Assert("Unexpected Texture bit depth");
        width *= 4;
    }
    if (width == 0) {
        Sys_Assert("Zero Tex Width");
        return false;
    }
    if (pPack->mHeight == 0) {
        Sys_Assert("Zero Tex Height");
        return false;
    }
    *pWidth = float(width);
    *pHeight = float(pPack->mHeight);
    return true;
}

int32_t Wobble(uint8_t wobbleByte, int32_t phase) {
    const int32_t amplitude = wobbleByte >> 4;
    if (amplitude == 0) return 0;
    return WibbleSineTable[amplitude][(phase + 4 * (wobbleByte & 0x0F)) & (WIBBLE_STEPS - 1)];
}
}  // namespace

void PreProcessWibblyTextures(int32_t region) {
    if (region < 0 || region >= MAXPSXS) return;
    const SPSXRegion& r = PSXRegions[region];
    const std::span<uint8_t> chunk = r.mWibble;
    if (chunk.empty() || !r.mUsable) return;
    const int32_t t = int32_t(DCRenderTick & 1023) + 1;
    float pageW = 1.0f, pageH = 1.0f;
    size_t at = 0;
    while (at + PACKET_HEADER <= chunk.size()) {
        const uint8_t* pPacket = &chunk[at];
        const uint32_t offset = Get_U32(pPacket);
        if (offset == 0) break;
        const uint32_t faces = Get_U16(pPacket + 12);
        const size_t packetSize = PACKET_HEADER + FACE_RECORD * size_t(faces);
        if (at + packetSize > chunk.size()) break;
        at += packetSize;
        const int32_t du = (Get_S16(pPacket + 4) * t) >> 4;
        const int32_t dv = (Get_S16(pPacket + 6) * t) >> 4;
        const int32_t phase = (Get_S32(pPacket + 8) * t) >> 10;
        if (offset < ITEMS_AT || (offset - ITEMS_AT) % ITEM_RECORD != 0 ||
            (offset - ITEMS_AT) / ITEM_RECORD >= uint32_t(r.mItemCount)) {
            Sys_Assert("PreProcessWibblyTextures(): itemIndex not computed correctly.");
            continue;
        }
        const CBody& item = r.mpItems[(offset - ITEMS_AT) / ITEM_RECORD];
        if (item.mFlags & CBody::BODYFLAG_CULLED) continue;
        uint32_t modelSize = 0;
        const uint8_t* pModel = Spool_GetModelData(region, item.mModel, &modelSize);
        const DCModel* pDC = Wibble_GetDCModel(region, item.mModel);
        if (!pModel || !pDC || modelSize < PSXMODEL_HEADER_SIZE) continue;
        const uint32_t nv = Get_U16(pModel + 2), nn = Get_U16(pModel + 4);
        size_t faceAt = PSXMODEL_HEADER_SIZE + 8 * (size_t(nv) + nn);
        const bool bytes = pDC->mFlags & DCMODEL_BYTE_UV;
        // The packet's records are bounded by the model's faces, whatever count the packet claims.
        for (uint32_t j = 0; j < faces && j < pDC->mFaceCount && faceAt + 4 <= modelSize; ++j) {
            const uint8_t* f = pModel + faceAt;
            const uint32_t w0 = Get_U32(f);
            const size_t length = size_t(w0 >> 18) * 4;
            if (length < 16 || faceAt + length > modelSize) break;
            faceAt += length;
            const uint8_t* pWob = pPacket + PACKET_HEADER + FACE_RECORD * j;
            if ((w0 & FACEFLAG_TEXTURED) != FACEFLAG_TEXTURED) {
                Sys_Assert("Wibbling a non-textured face");
                continue;
            }
            if (length < (bytes ? 28u : 36u)) continue;
            if ((du || dv) && !(w0 & FACEFLAG_WINDOW)) Sys_Assert("Scrolling a non-tiled texture");
            PageSize(Spool_EntryFromWord(Get_U32(f + 16)), &pageW, &pageH);
            SDCFace& out = pDC->mpFaces[j];
            for (int32_t k = 0; k < 4; ++k) {
                const int32_t tu = bytes ? f[20 + 2 * k] : Get_U16(f + 20 + 2 * k);
                const int32_t tv = bytes ? f[21 + 2 * k] : Get_U16(f + 28 + 2 * k);
                const int32_t u = (tu * 256 + du * 2 + Wobble(pWob[4 * k + 2], phase)) >> 8;
                const int32_t v = (tv * 256 + dv * 2 + Wobble(pWob[4 * k + 3], phase)) >> 8;
                out.mU[k] = float(u) * (1.0f / pageW);
                out.mV[k] = float(v) * (1.0f / pageH);
            }
        }
    }
}
