// Breaking the environment: crate bursts, crates and single faces broken, and ruins that swap an intact
// model for its ruined models and throw its chunks.
#include "core/math/matrix.h"
#include "core/memory/mem.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/reader.h"
#include "core/util/utils.h"
#include "effects/fx.h"
#include "effects/fx_internal.h"
#include "render/model.h"
#include "render/spool.h"
#include "render/wibble.h"
#include "world/trig.h"

int32_t CrateDestroyDepth = 0;

namespace {
constexpr int32_t MAX_CRATE_DEPTH = 10;
constexpr uint16_t MODELFLAG_CRATE = 0x02;
constexpr uint32_t DESTROY_ALWAYS = 0xFFFF;
constexpr uint16_t HIDE_BITS = CBody::BODYFLAG_HIDDEN | CBody::BODYFLAG_NO_COLLIDE;
constexpr uint32_t DCMODEL_NOT_DRAWN = 0x100, DCMODEL_PER_FACE = 0x4000;
constexpr uint16_t DCFACE_MARKS = 0x40 | 0x80;
constexpr uint32_t RUIN_COUNT_BYTES = 4;
constexpr int32_t CHUNK_GRAVITY = 0x8000;  // 20.12 a frame

bool InEnvironment(const CBody* pItem) {
    if (EnviroRegion < 0 || EnviroRegion >= MAXPSXS) return false;
    for (const CBody* p = EnviroList; p; p = p->mpNext)
        if (p == pItem) return true;
    return false;
}

uint8_t* ModelOf(const CBody& item, size_t* pSize) {
    const std::span<uint8_t> bytes = Item_GetModelBytes(item.mRegion, item.mModel);
    *pSize = bytes.size();
    return bytes.size() >= PSXMODEL_HEADER_SIZE ? bytes.data() : nullptr;
}

// The remaining strength of a crate: the top byte of its model's 16-bit flag word, which is always 0.
int32_t CrateStrength(const uint8_t* pModel) { return int32_t(uint32_t(Get_U16(pModel)) >> 24); }

// One environment model of a ruin made visible: its item, model flags, converted model and faces.
void ShowRuinPart(uint32_t checksum, bool isChunk, CRuinChunkItem* pChunks) {
    CBody* pItem = Spool_FindEnviroItem(checksum);
    if (!pItem) {
        Sys_Assert("Bad checksum");
        return;
    }
    if (isChunk) {
        if (pChunks) pChunks->AddPiece(pItem);
        pItem->mFlags &= ~(CBody::BODYFLAG_HIDDEN | 0x1000);
    } else {
        pItem->mFlags &= ~(HIDE_BITS | 0x1000);
    }
    size_t size = 0;
    uint8_t* pModel = ModelOf(*pItem, &size);
    const SConvertedModels& converted = ConvertedModels[pItem->mRegion];
    DCModel* pDC = pItem->mModel < converted.mCount ? &converted.mpModels[pItem->mModel] : nullptr;
    if (!pModel || !pDC) {
        Sys_Assert(isChunk ? "Null DCModel for RuinChunk." : "Null DCModel for RuinModel.");
        return;
    }
    const uint32_t vertices = Get_U16(pModel + 2), normals = Get_U16(pModel + 4), faces = Get_U16(pModel + 6);
    if (faces != pDC->mFaceCount) {
        Sys_Assert(isChunk ? "NumFaces mismatch for RuinChunk." : "NumFaces mismatch for RuinModel.");
        return;
    }
    Put_U16(pModel, uint16_t(Get_U16(pModel) & ~(isChunk ? 0x20 : 0x30)));
    pDC->mFlags = (pDC->mFlags & ~DCMODEL_NOT_DRAWN) | DCMODEL_PER_FACE;
    size_t at = PSXMODEL_HEADER_SIZE + 8 * size_t(vertices + normals);
    for (uint32_t f = 0; f < faces; ++f) {
        if (!(pDC->mpFaces[f].mFlags & DCFACE_MARKS)) pDC->mpFaces[f].mFlags |= 0x80;
        const size_t bytes = Fx_FaceBytes({pModel, size}, at);
        if (bytes == 0) {
            Sys_Assert("%s: ruin model face outside its model", PSXRegions[pItem->mRegion].mName);
            return;
        }
        Put_U32(pModel + at, Get_U32(pModel + at) | 0x80);
        if (!isChunk) Put_U32(pModel + at + 12, Get_U32(pModel + at + 12) & ~0x10000u);
        at += bytes;
    }
}
}  // namespace

void Effects_SpraySprites(const CVector& position, int32_t count, int32_t group, int32_t size, int32_t spread) {
    if (MemNearFull) return;
    for (int32_t i = 0; i < count; ++i)
        new CSprayFlatBit(position, 128, 128, 128, group, size, 1, spread, 0x3000, 30);
}

void Effects_CrateBurst(const CVector& position) {
    Effects_SpraySprites(position, Rand_Int(20), 6, 750, 80);
    Effects_GlowFlash(position, 200, 240, 200, 0, 5, 0, 100);
}

void Effects_CrateBurstSmall(const CVector& position) {
    Effects_SpraySprites(position, Rand_Int(20), 6, 750, 80);
    Effects_GlowFlash(position, 70, 240, 200, 0, 5, 0, 100);
}

void crate_destroy(CBody* pItem) {
    if (!pItem) return;
    if (CrateDestroyDepth + 1 >= MAX_CRATE_DEPTH) {
        Sys_Assert("Woops, loads of crate_destroy recursions");
        return;
    }
    // The count is undone on every way out, so a crate that breaks nothing leaves no level behind.
    ++CrateDestroyDepth;
    struct SUndo {
        ~SUndo() { --CrateDestroyDepth; }
    } undo;
    if (!Fx_ShatterItem(pItem, 1, 1)) return;
    if (Spool_IsNotEnviroRegion(pItem->mRegion) != 0 || !InEnvironment(pItem)) {
        Sys_Assert("Crate not in the environment???");
        return;
    }
    Trig_TriggerCommandPoint(Spool_GetModelChecksum(pItem));
    if (!MemNearFull) {
        if (Rand_Int(5))
            Effects_CrateBurstSmall(pItem->mPos);
        else
            Effects_CrateBurst(pItem->mPos);
    }
    // Crates resting on this one break with it; none has a strength, so none is taken as things stand.
    for (CBody* pOther = EnviroList; pOther; pOther = pOther->mpNext) {
        if (pOther == pItem || (pOther->mFlags & CBody::BODYFLAG_HIDDEN)) continue;
        size_t size = 0;
        const uint8_t* pModel = ModelOf(*pOther, &size);
        if (!pModel || !(Get_U16(pModel) & MODELFLAG_CRATE) || CrateStrength(pModel) == 0) continue;
        const int32_t rise = (pItem->mPos.y - pOther->mPos.y) >> 12;
        if (Vec_ApproxDistance(pOther->mPos, pItem->mPos) < (512 << 12) && rise > 100 && rise < 400)
            crate_destroy(pOther);
    }
}

void Effects_DestroyEnvItem(CBody* pItem, int32_t face, int32_t damage) {
    if (!pItem || (pItem->mFlags & CBody::BODYFLAG_HIDDEN) || !InEnvironment(pItem)) return;
    if (!PSXRegions[pItem->mRegion].mUsable) {
        Sys_Assert("Eh? Env item spooled out??");
        return;
    }
    size_t size = 0;
    uint8_t* pModel = ModelOf(*pItem, &size);
    if (!pModel) return;
    if (Get_U16(pModel) & MODELFLAG_CRATE) {
        const int32_t strength = CrateStrength(pModel);
        if (uint32_t(damage) == DESTROY_ALWAYS || (strength != 0 && damage >= strength)) crate_destroy(pItem);
        return;
    }
    // The face is a byte offset into the item's model; Fx_ShatterFace refuses one that does not fit.
    if (face > 0 && size_t(face) < size) Fx_ShatterFace(pItem, pModel + face, 1, 1, 1, 1, 1);
}

void Effects_RuinEnvItem(uint32_t checksum) {
    Trig_TriggerCommandPoint(checksum);
    CBody* pItem = Spool_FindEnviroItem(checksum);
    if (!pItem) {
        Sys_Assert("Bad checksum");
        return;
    }
    pItem->mFlags |= HIDE_BITS;
    if (EnviroRegion < 0 || EnviroRegion >= MAXPSXS) return;
    const SPSXRegion& region = PSXRegions[EnviroRegion];
    CByteReader table(region.mChnk);
    const uint32_t count = table.u32();
    if (!table.ok() || count > table.remaining() / 8) {
        Sys_Assert("%s: bad ruin table", region.mName);
        return;
    }
    const size_t records = RUIN_COUNT_BYTES + 8 * size_t(count);
    size_t recordAt = 0;
    bool found = false;
    for (uint32_t i = 0; i < count && !found; ++i) {
        const uint32_t key = table.u32(), offset = table.u32();
        if (key == checksum) {
            found = true;
            recordAt = records + (offset & ~3u);
        }
    }
    if (!found) {
        Sys_Assert("Checksum not found");
        return;
    }
    CByteReader record(region.mChnk);
    const uint32_t header = record.at(recordAt) ? record.u32() : 0;
    const uint32_t models = header & 0xFFFF, chunks = header >> 16;
    if (!record.ok() || size_t(models) + chunks > record.remaining() / 4) {
        Sys_Assert("%s: ruin record of %08x runs past its table", region.mName, checksum);
        return;
    }
    CRuinChunkItem* pChunks = chunks ? new CRuinChunkItem(pItem->mPos, int32_t(chunks)) : nullptr;
    if (pChunks && !pChunks->mpPieces) {
        // Nothing can carry the chunks: they stay hidden where they are.
        delete pChunks;
        pChunks = nullptr;
    }
    for (uint32_t i = 0; i < models; ++i)
        ShowRuinPart(record.u32(), false, nullptr);
    for (uint32_t i = 0; i < chunks; ++i) {
        const uint32_t chunk = record.u32();
        if (pChunks)
            ShowRuinPart(chunk, true, pChunks);
        else if (CBody* p = Spool_FindEnviroItem(chunk))
            p->mFlags |= HIDE_BITS;
    }
}

CRuinChunkItem::CRuinChunkItem(const CVector& position, int32_t capacity) {
    mPos = position;
    AddToList(&ControlBaddyList);
    mpPieces = static_cast<SRuinPiece*>(Mem_NewAligned(sizeof(SRuinPiece) * size_t(capacity), 0, 1, 0, 1));
    if (!mpPieces) return;
    for (int32_t i = 0; i < capacity; ++i)
        mpPieces[i] = SRuinPiece{};
    mCapacity = uint16_t(capacity);
}

CRuinChunkItem::~CRuinChunkItem() {
    if (mpPieces) Mem_Delete(mpPieces);
}

void CRuinChunkItem::AddPiece(CBody* pItem) {
    if (mCount >= mCapacity) return;
    SRuinPiece& p = mpPieces[mCount++];
    p.mpItem = pItem;
    const int32_t a = Rand_Int(4096);
    const int32_t s = Rand_Int(32) + 32;
    p.mVel.x = s * Math_Sin(a);
    p.mVel.z = s * Math_Cos(a);
    p.mVel.y = -(48 + Rand_Int(32)) * 4096;
    for (int16_t& spin : p.mSpin)
        spin = int16_t(Rand_Int(512) - 256);
    p.mFramesLeft = uint32_t(Rand_Int(120) + 120);
}

void CRuinChunkItem::Update() {
    bool moved = false;
    for (uint32_t i = 0; i < mCount; ++i) {
        SRuinPiece& p = mpPieces[i];
        if (!p.mpItem) continue;
        if (p.mFramesLeft <= uint32_t(mFrames)) {
            p.mpItem->mFlags |= HIDE_BITS;
            p.mpItem = nullptr;
            continue;
        }
        p.mFramesLeft -= uint32_t(mFrames);
        p.mpItem->mPos += p.mVel;
        p.mVel.y += CHUNK_GRAVITY;
        CSVector& r = p.mpItem->mAngles;
        r = CSVector(int16_t(r.x + p.mSpin[0]), int16_t(r.y + p.mSpin[1]), int16_t(r.z + p.mSpin[2]));
        moved = true;
    }
    if (!moved) Kill();
}

CBitGroup::CBitGroup(const CVector& position, int32_t lifetime, int32_t flag, int32_t kind) {
    mPos = position;
    mLifetime = uint16_t(lifetime);
    mFlag = uint8_t(flag);
    mKind = uint8_t(kind);
}

CBitGroup::~CBitGroup() {
    for (CBit*& p : mpChildren) {
        delete p;
        p = nullptr;
    }
}
