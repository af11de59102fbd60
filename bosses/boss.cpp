// The boss modules' frame: each register fills the unload callback and the user slots, each creator
// builds its boss from a trigger node, each unload deletes its live bosses; and the boss bar's hook.
#include <algorithm>

#include "bosses/boss.h"

#include "bosses/boss_internal.h"
#include "bosses/bosses.h"
#include "bosses/bront/bront.h"
#include "core/math/matrix.h"
#include "core/modules/module.h"
#include "core/system/sys.h"
#include "render/dcrender.h"
#include "world/base/object_types.h"
#include "world/camera.h"
#include "world/front_calls.h"
#include "world/hud_state.h"
#include "world/trig.h"
#include "world/world_services.h"

// ---- Shared by every module ----

bool Boss_NodeData(intptr_t record, std::span<const uint8_t>* pData, uint16_t* pNode) {
    // The module slots pass plain integers, so the record arrives as a pointer cast to intptr_t.
    const auto* pRecord = reinterpret_cast<const STrigCreateRecord*>(record);
    if (!pRecord || !pRecord->mpData) {
        Sys_Assert("Boss created without node data");
        return false;
    }
    // Without the service the span is empty, and the test below refuses it.
    const std::span<const uint8_t> node =
        WorldServices.mpNodeData ? WorldServices.mpNodeData(pRecord->mNode) : std::span<const uint8_t>();
    const uint8_t* pEnd = node.data() + node.size();
    // The pointer must lie inside its own node with at least BOSS_PLACEMENT bytes after it. The
    // range is tested before the subtraction, since a pointer past the end would give a negative
    // difference that turns into a huge size_t.
    if (node.empty() || pRecord->mpData < node.data() || pRecord->mpData > pEnd ||
        size_t(pEnd - pRecord->mpData) < BOSS_PLACEMENT) {
        Sys_Assert("Boss data does not lie in node %i", pRecord->mNode);
        return false;
    }
    *pData = std::span<const uint8_t>(pRecord->mpData, size_t(pEnd - pRecord->mpData));
    *pNode = pRecord->mNode;
    // Both outputs are written only on this path; after a failure they keep what the caller put
    // there.
    return true;
}

void Boss_DeleteAllOfType(uint16_t type) {
    // A boss beyond the suspend distance waits in SuspendedList, still owned by BaddyList.
    for (CItem** ppList : {&BaddyList, &SuspendedList}) {
        // Items are deleted during the walk, so the walk must not depend on the item it has just
        // returned. Items found in SuspendedList must also name BaddyList as their owner, so a
        // suspended item of another list with the same type number is left alone.
        CItemWalk walk(*ppList);
        while (CItem* p = walk.Next())
            if (p->mType == type && (ppList == &BaddyList || p->mppOwnerList == &BaddyList)) delete p;
    }
}

// Does nothing when the front end has not set its hook, so bosses can call it unconditionally.
void Boss_SetBar(CItem* pBoss, int32_t type, const SPanelBossView& view) {
    if (FrontCalls.mpSetBoss) FrontCalls.mpSetBoss(pBoss, type, view);
}

void Boss_ClearBar() {
    if (FrontCalls.mpClearBoss) FrontCalls.mpClearBoss();
}

namespace {
using BossNewFn = CBaddy* (*)(std::span<const uint8_t> data, uint16_t node);

// The shared body of the creators. The return value is 0 in every case, so success shows only in
// the pointer written through out: null means the node data was refused or pNew gave nothing. With
// a null out no boss is built, as there would be nowhere to return it.
intptr_t CreateFrom(BossNewFn pNew, intptr_t record, intptr_t out) {
    auto** ppOut = reinterpret_cast<CBaddy**>(out);
    if (!ppOut) return 0;
    *ppOut = nullptr;
    std::span<const uint8_t> data;
    uint16_t node = 0;
    if (Boss_NodeData(record, &data, &node)) *ppOut = pNew(data, node);
    return 0;
}
}  // namespace

// ---- The tendril boss, "thrakul" ----

intptr_t Thrakul_Create(intptr_t record, intptr_t out) { return CreateFrom(Thrakul_New, record, out); }
void Thrakul_DeleteAll() { Boss_DeleteAllOfType(THRAKUL); }
// Each register in this file puts its creator in user slot 0, but the higher slots differ by
// module: slot 1 draws the HUD for one boss and returns a held object for another. A caller must
// know which module it is addressing.
void Thrakul_Register(SCodeModule* pModule) {
    pModule->mpUnload = Thrakul_DeleteAll;
    pModule->mpUser[0] = Thrakul_Create;
    Thrakul_LoadBitTextures();
}

// ---- The tentacled doctor, "dockru", and his armoured form, "superkru" ----

intptr_t Kru_Create(intptr_t record, intptr_t out) { return CreateFrom(Kru_New, record, out); }
void Kru_DeleteAll() { Boss_DeleteAllOfType(DOCKRU); }
void Kru_Register(SCodeModule* pModule) {
    pModule->mpUnload = Kru_DeleteAll;
    pModule->mpUser[0] = Kru_Create;
}

intptr_t SuperKru_Create(intptr_t record, intptr_t out) { return CreateFrom(SuperKru_New, record, out); }
// Its own type: the doctor's module deletes the doctor.
void SuperKru_DeleteAll() {
    Boss_DeleteAllOfType(SUPERDOCKRU);
    SuperKru_ClearHudCache();
}
void SuperKru_Register(SCodeModule* pModule) {
    pModule->mpUnload = SuperKru_DeleteAll;
    pModule->mpUser[0] = SuperKru_Create;
    pModule->mpUser[1] = SuperKru_DrawHud;
}

// ---- The horned brute, "bront" ----

intptr_t Bront_Create(intptr_t record, intptr_t out) { return CreateFrom(Bront_New, record, out); }
// Bare creation takes no trigger node, so it bypasses the checks in Boss_NodeData.
CBaddy* Bront_CreateBare() { return Bront_NewBare(); }
void Bront_DeleteAll() { Boss_DeleteAllOfType(BRONT); }
void Bront_Register(SCodeModule* pModule) {
    pModule->mpUnload = Bront_DeleteAll;
    pModule->mpUser[0] = Bront_Create;
}

// ---- The tailed boss, "vespator" ----

intptr_t Vespator_Create(intptr_t record, intptr_t out) { return CreateFrom(Vespator_New, record, out); }
CBaddy* Vespator_CreateBare() { return Vespator_NewBare(); }
void Vespator_DeleteAll() {
    Boss_DeleteAllOfType(VESPATOR);
    // The camera is not deleted with the bosses, so its see-through setting is cleared here; there
    // may be no camera at all.
    if (CCamera* pCam = Cam_Get()) pCam->mSeeThrough = 0;
}
void Vespator_Register(SCodeModule* pModule) {
    pModule->mpUnload = Vespator_DeleteAll;
    pModule->mpUser[0] = Vespator_Create;
    pModule->mpUser[1] = Vespator_GetHeldObject;
}

// ---- The illusionist, "phantaze" ----

intptr_t Phantaze_Create(intptr_t record, intptr_t out) { return CreateFrom(Phantaze_New, record, out); }
CBaddy* Phantaze_CreateBare() {
    CBaddy* p = Phantaze_NewBare();
    // Phantaze_DeleteAll finds its bosses by mType, so one without it would be missed at unload.
    if (p) p->mType = PHANTAZE;  // a bare boss is still of its type
    return p;
}
// The superitems' depth bias is off while the module is loaded.
void Phantaze_DeleteAll() {
    Boss_DeleteAllOfType(PHANTAZE);
    PhantazeAbsent = 1;
}
void Phantaze_Register(SCodeModule* pModule) {
    pModule->mpUnload = Phantaze_DeleteAll;
    pModule->mpUser[0] = Phantaze_Create;
    pModule->mpUser[1] = Phantaze_FadePalettesUp;
    pModule->mpUser[2] = Phantaze_FadePalettesDown;
    PhantazeAbsent = 0;
    // Unloading sets only PhantazeAbsent back and leaves this value as it is.
    SuperDepthBias = 1.0f;
}

// ---- The black xenoform, "vrask" ----

intptr_t Vrask_Create(intptr_t record, intptr_t out) { return CreateFrom(Vrask_New, record, out); }
void Vrask_DeleteAll() {
    Boss_DeleteAllOfType(VRASK);
    Vrask_ClearChaseBarCache();
}
void Vrask_Register(SCodeModule* pModule) {
    pModule->mpUnload = Vrask_DeleteAll;
    pModule->mpUser[0] = Vrask_Create;
    pModule->mpUser[1] = Vrask_DrawChaseBar;
}

// Finds a rectangle in the boss's own axes that covers its base size and the listed parts, then
// turns its corners into world space at height y.
void Boss_ShadowCorners(CSuper& boss, std::span<const int32_t> parts, int32_t halfX, int32_t halfZ, int32_t y,
                        CVector out[4]) {
    SMatrix toBoss;
    // For a pure rotation the transpose is the inverse, so this takes world offsets into the
    // boss's axes.
    Math_TransposeMatrix(boss.mMatrix, toBoss);
    // The box starts at the base size and can only grow: with halfX 200, a part at local x 300
    // moves maxX to 300 and leaves minX at -200.
    int32_t minX = -halfX, maxX = halfX, minZ = -halfZ, maxZ = halfZ;
    for (int32_t part : parts) {
        // Starting from the boss's position means that without the hook service a part has offset
        // zero and does not widen the box.
        CVector hook = boss.mPos;
        const SHookRecord record{CSVector(), uint16_t(part)};
        if (WorldServices.mpHookPosition) WorldServices.mpHookPosition(&hook, &boss, &record);
        CVector local;
        // Positions carry 12 fraction bits, so the offset is cut to whole units before turning:
        // 409600 becomes 100.
        Math_ApplyMatrixLong(toBoss, (hook - boss.mPos) >> 12, local);
        minX = std::min(minX, local.x);
        maxX = std::max(maxX, local.x);
        minZ = std::min(minZ, local.z);
        maxZ = std::max(maxZ, local.z);
    }
    // The way back: the turned offset is scaled up by 4096 to match mPos, while y is used
    // unchanged and so must already be in position units.
    auto world = [&](int32_t x, int32_t z) {
        CVector turned;
        Math_ApplyMatrixLong(boss.mMatrix, CVector(x, 0, z), turned);
        return CVector(boss.mPos.x + turned.x * 4096, y, boss.mPos.z + turned.z * 4096);
    };
    // The corners go in pairs of equal x, not round the edge; going round would be 0, 1, 3, 2.
    out[0] = world(minX, maxZ);
    out[1] = world(minX, minZ);
    out[2] = world(maxX, maxZ);
    out[3] = world(maxX, minZ);
}
