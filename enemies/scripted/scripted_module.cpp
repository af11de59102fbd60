// The six code modules of the scripted allies and the posed characters: their slots, their creators from
// trigger nodes and their unloads, which delete only their own type.
#include "core/modules/module.h"
#include "core/system/sys.h"
#include "enemies/scripted/scripted.h"
#include "enemies/scripted/scripted_internal.h"
#include "world/trig.h"
#include "world/world_services.h"

// Makes and removes six kinds of scripted character, with one creator and one unload for each
// module. The Register functions put both into the module's table. A creator goes through
// CreateFromRecord, which gets the node's bytes from Actor_NodeData and builds the object from
// them; an unload goes through DeleteAllOfType, which walks BaddyList. Npc_IgnoreHit stands apart
// from this path and answers any hit with 0.
int32_t Npc_IgnoreHit(HITINFO*) { return 0; }

std::span<const uint8_t> Actor_NodeData(const STrigCreateRecord* pRecord, const char* pClass) {
    return Trig_ObjectData(pRecord, size_t(ACTOR_PLACEMENT), pClass);
}

namespace {
template <typename T>
intptr_t CreateFromRecord(intptr_t record, intptr_t out, const char* pClass) {
    // Both arguments are pointers passed as integers. The return value is 0 on every path, so
    // success shows only in the slot, which is cleared before the record is read: a node without
    // usable data leaves null there.
    auto** ppOut = reinterpret_cast<CItem**>(out);
    if (!ppOut) return 0;
    *ppOut = nullptr;
    const auto* pRecord = reinterpret_cast<const STrigCreateRecord*>(record);
    const std::span<const uint8_t> data = Actor_NodeData(pRecord, pClass);
    if (data.empty()) return 0;
    *ppOut = new T(data, pRecord->mNode);  // null when the heap is exhausted
    return 0;
}

void DeleteAllOfType(uint16_t type) {
    CItemWalk walk(BaddyList);
    // p is deleted inside the loop, so the walk must not need p again once Next has handed it out.
    // The type test matters because all these kinds, and the thugs too, live in BaddyList.
    while (CItem* p = walk.Next())
        if (p->mType == type) delete p;
}
}  // namespace

intptr_t Velvix_Create(intptr_t record, intptr_t out) { return CreateFromRecord<CVelvix>(record, out, "Velvix"); }
intptr_t Clone_Create(intptr_t record, intptr_t out) { return CreateFromRecord<CVantorClone>(record, out, "Clone"); }
intptr_t Pyrel_Create(intptr_t record, intptr_t out) { return CreateFromRecord<CPyrel>(record, out, "Pyrel"); }
intptr_t Gekkar_Create(intptr_t record, intptr_t out) { return CreateFromRecord<CGekkar>(record, out, "Gekkar"); }
intptr_t ElsaMarn_Create(intptr_t record, intptr_t out) {
    return CreateFromRecord<CElsaMarn>(record, out, "ElsaMarn");
}
intptr_t Tidewend_Create(intptr_t record, intptr_t out) {
    return CreateFromRecord<CTidewend>(record, out, "Tidewend");
}

void Velvix_DeleteAll() { DeleteAllOfType(VELVIX); }
void Clone_DeleteAll() { DeleteAllOfType(VTCLONE); }
void Pyrel_DeleteAll() { DeleteAllOfType(PYREL); }
void Gekkar_DeleteAll() { DeleteAllOfType(GEKKAR); }
void ElsaMarn_DeleteAll() { DeleteAllOfType(EM); }
void Tidewend_DeleteAll() { DeleteAllOfType(TIDEWEND); }

void Velvix_Register(SCodeModule* pModule) {
    pModule->mpUnload = Velvix_DeleteAll;
    pModule->mpUser[0] = Velvix_Create;
}
void Clone_Register(SCodeModule* pModule) {
    pModule->mpUnload = Clone_DeleteAll;
    pModule->mpUser[0] = Clone_Create;
}
void Pyrel_Register(SCodeModule* pModule) {
    pModule->mpUnload = Pyrel_DeleteAll;
    pModule->mpUser[0] = Pyrel_Create;
}
void Gekkar_Register(SCodeModule* pModule) {
    pModule->mpUnload = Gekkar_DeleteAll;
    pModule->mpUser[0] = Gekkar_Create;
}
void ElsaMarn_Register(SCodeModule* pModule) {
    pModule->mpUnload = ElsaMarn_DeleteAll;
    pModule->mpUser[0] = ElsaMarn_Create;
}
void Tidewend_Register(SCodeModule* pModule) {
    pModule->mpUnload = Tidewend_DeleteAll;
    pModule->mpUser[0] = Tidewend_Create;
}
