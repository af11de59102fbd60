// The "xenny" module: its slots, unload, the creators of its three object types and the hero's two
// fire effects, the shared destination slots and the model wobble.
#include "enemies/xenoform/xenoform.h"

#include "core/modules/module.h"
#include "core/system/sys.h"
#include "effects/fx.h"
#include "enemies/xenoform/xenoform_internal.h"
#include "hero/player.h"
#include "render/model.h"
#include "render/spool.h"
#include "world/base/object_types.h"
#include "world/trig.h"
#include "world/world_services.h"

CVector XennySlots[XENNY_SLOTS];
uint32_t XennySlotsUsed = 0;
int32_t XennyCount = 0;
uint32_t XennySectors = 0;
uint32_t XennySaidLines = 0;
int32_t XenBurnCount = 0;

namespace {
constexpr int32_t LEVEL_DARK = 0x803;
constexpr int32_t WOBBLE_MODEL = 1;
constexpr int32_t WOBBLE_VERTICES = 12;  // the two wobbles move vertices 0 to 11
constexpr uint8_t WOBBLE_A[] = {2, 3, 4, 9, 8, 7};
constexpr uint8_t WOBBLE_B[] = {11, 10, 0, 1, 6, 5};
// The live pair: made once, until the level's effects end them.
SMemHandle WobbleA{nullptr, 0}, WobbleB{nullptr, 0};

intptr_t Xenny_Empty(intptr_t, intptr_t) { return 0; }

// The node's object data from the record, checked to lie inside the node the file gives for the index.
std::span<const uint8_t> Xenny_NodeData(const STrigCreateRecord* pRecord, const char* pWho) {
    return Trig_ObjectData(pRecord, 0, pWho);
}

CItem** Xenny_ResultSlot(intptr_t out) {
    auto** ppOut = reinterpret_cast<CItem**>(out);
    if (ppOut) *ppOut = nullptr;
    return ppOut;
}
}  // namespace

uint32_t Xenny_UpdateFrameCount() {
    return WorldServices.mpLevelFrameCount ? *WorldServices.mpLevelFrameCount : 0;
}

void Xenny_DeleteAll() {
    // The walk survives each deletion: it takes the next member before the current one goes.
    CItemWalk walk(BaddyList);
    while (CItem* p = walk.Next())
        if (p->mType == XENOFORM) delete p;
}

intptr_t Xenny_Create(intptr_t record, intptr_t out) {
    const auto* pRecord = reinterpret_cast<const STrigCreateRecord*>(record);
    // The trigger system calls slot 0 for each of the module's types: the record names the type.
    if (pRecord && pRecord->mType == XENNYDROPLET) return Xenny_CreateDroplet(record, out);
    if (pRecord && pRecord->mType == PUNCHOB) return Xenny_CreatePunchOb(record, out);
    CItem** ppOut = Xenny_ResultSlot(out);
    if (!ppOut) return 0;
    // Without node data the creature is the bare form: unplaced and in no list.
    if (pRecord && !pRecord->mpData) {
        *ppOut = new CXenny();
        return 0;
    }
    const std::span<const uint8_t> data = Xenny_NodeData(pRecord, "Xenoform");
    if (data.size() < size_t(CXenny::PLACEMENT)) {
        if (pRecord) Sys_Assert("Xenoform data of node %i runs past the node", pRecord->mNode);
        return 0;
    }
    *ppOut = new CXenny(data, pRecord->mNode);
    return 0;
}

intptr_t Xenny_CreateDroplet(intptr_t record, intptr_t out) {
    Xenny_ResultSlot(out);  // the droplet is a bit: the trigger system keeps no object for it
    const auto* pRecord = reinterpret_cast<const STrigCreateRecord*>(record);
    if (!pRecord) return 0;
    // A bad index would pulse another node's links, and short data would be read past: nothing is made.
    if (!WorldServices.mpNodeData || WorldServices.mpNodeData(pRecord->mNode).empty()) {
        Sys_Assert("Bad NodeIndex sent to CXennyDroplet: the trigger file has no node %i", pRecord->mNode);
        return 0;
    }
    const std::span<const uint8_t> data = Xenny_NodeData(pRecord, "Droplet");
    if (data.size() < CXennyDroplet::DATA_BYTES) {
        Sys_Assert("Droplet data of node %i of the trigger file is too short", pRecord->mNode);
        return 0;
    }
    new CXennyDroplet(data, pRecord->mNode);
    return 0;
}

intptr_t Xenny_CreatePunchOb(intptr_t record, intptr_t out) {
    CItem** ppOut = Xenny_ResultSlot(out);
    if (!ppOut) return 0;
    const auto* pRecord = reinterpret_cast<const STrigCreateRecord*>(record);
    const std::span<const uint8_t> data = Xenny_NodeData(pRecord, "Generator");
    if (data.size() < size_t(CXenny::PLACEMENT)) {
        if (pRecord) Sys_Assert("Generator data of node %i runs past the node", pRecord->mNode);
        return 0;
    }
    *ppOut = new CPunchOb(data, pRecord->mNode);
    return 0;
}

intptr_t Xenny_CreateGlob(intptr_t record, intptr_t) {
    const auto* pRecord = reinterpret_cast<const SXennyGlobRecord*>(record);
    if (!pRecord) return 0;
    const CSVector angles(int16_t(pRecord->mPitch), int16_t(pRecord->mYaw), int16_t(pRecord->mRoll));
    return reinterpret_cast<intptr_t>(new CXennyGlob(pRecord->mStart, angles, pRecord->mDamage));
}

intptr_t Xenny_CreateEmber(intptr_t record, intptr_t) {
    const auto* pRecord = reinterpret_cast<const SEmberRecord*>(record);
    if (!pRecord || !pRecord->mpPos) return 0;
    return reinterpret_cast<intptr_t>(new CXennyEmber(*pRecord->mpPos, pRecord->mStrength));
}

void Xenny_Register(SCodeModule* pModule) {
    pModule->mpUnload = Xenny_DeleteAll;
    pModule->mpUser[0] = Xenny_Create;
    pModule->mpUser[1] = Xenny_CreateDroplet;
    pModule->mpUser[2] = Xenny_CreateGlob;
    pModule->mpUser[3] = Xenny_Empty;
    pModule->mpUser[4] = Xenny_CreatePunchOb;
    pModule->mpUser[5] = Xenny_CreateEmber;
}

int32_t Xenny_ReserveSlot(CXenny* pXenny, const CVector& point) {
    const int32_t r = pXenny->mRadius;
    int32_t free = -1;
    for (int32_t i = 0; i < XENNY_SLOTS; ++i) {
        const bool used = (XennySlotsUsed >> i) & 1u;
        const bool own = pXenny->mSlotIndex == i + 1;
        if (used && !own) {
            const int32_t dx = point.x - XennySlots[i].x, dz = point.z - XennySlots[i].z;
            const int32_t ax = (dx < 0 ? -dx : dx) >> 12, az = (dz < 0 ? -dz : dz) >> 12;
            if (ax < r && az < r) return 0;
        } else if (free < 0) {
            free = i;
        }
    }
    // A slot is taken only once the whole scan found no conflict, and only one that exists.
    if (pXenny->mSlotIndex == 0) {
        if (free < 0) {
            Sys_Assert("Not enough slots.");
            return 0;
        }
        pXenny->mSlotIndex = free + 1;
    }
    if (pXenny->mSlotIndex < 1 || pXenny->mSlotIndex > XENNY_SLOTS) return 0;
    XennySlots[pXenny->mSlotIndex - 1] = point;
    XennySlotsUsed |= 1u << (pXenny->mSlotIndex - 1);
    return 1;
}

void Xenny_InitModelWobble() {
    if (Mem_GetHandlePtr(WobbleA) || Mem_GetHandlePtr(WobbleB)) return;
    const char* pName = Trig_GetLevelId() == LEVEL_DARK ? "xen_dark" : "xenbi_02";
    const int32_t region = Spool_FindPSX(pName);
    if (region < 0 || region >= MAXPSXS) return;
    uint32_t size = 0;
    const uint8_t* pModel = Spool_GetModelData(region, WOBBLE_MODEL, &size);
    if (!pModel || size < PSXMODEL_HEADER_SIZE) return;
    const uint32_t vertices = uint32_t(pModel[2] | pModel[3] << 8);
    if (vertices < uint32_t(WOBBLE_VERTICES) || PSXMODEL_HEADER_SIZE + 8 * vertices > size) return;
    auto* pA = new CVertexWobble(region, WOBBLE_MODEL, 6, WOBBLE_A, 80, 80, 200, 150);
    auto* pB = new CVertexWobble(region, WOBBLE_MODEL, 6, WOBBLE_B, 80, 80, 200, 150);
    WobbleA = pA ? Mem_MakeHandle(pA) : SMemHandle{nullptr, 0};
    WobbleB = pB ? Mem_MakeHandle(pB) : SMemHandle{nullptr, 0};
}
