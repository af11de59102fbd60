// Object creation from trigger nodes: each object node is built as its row of the object-type table
// says (a direct creator or the creator of a code module); pickups.
#include "core/modules/module.h"
#include "core/system/sys.h"
#include "world/base/item.h"
#include "world/base/object_types.h"
#include "world/trig_internal.h"
#include "world/world_services.h"

namespace {
// Reads the type, lets the flag scan find where the object's data begins, then builds the object
// as its type row says. The flags go back through pSeen for Trig_CreateObject to apply. Null means
// a failure or a type that yields no object.
CItem* CreateFromObjectNode(uint16_t node, uint32_t* pSeen) {
    CByteReader r = Trig_FileReader();
    r.at(Trig_NodeOffset(node) + 2);
    const int16_t type = r.s16();
    size_t dataAt = 0;
    if (!r.ok() || !Trig_ScanObjectFlags(node, pSeen, &dataAt)) return nullptr;
    const SObjectTypeRow* pType = ObjectType_Find(uint16_t(type));
    if (!pType || pType->mBuild == BUILD_REFUSED) {
        Sys_Assert("Bad object type in Trig_CreateObject");
        return nullptr;
    }
    const bool seed = Trig_GetNodeKind(node) == NODE_SEEDOBJECT;
    Sys_Assert("\tCreating %s %s", pType->mpName, seed ? "(Seedable)" : "(Normal)");
    // The data starts with the position, which every class reads.
    if (dataAt + 12 > TrigFileSize) {
        Sys_Assert("Object data of node %i past the end of the file", node);
        return nullptr;
    }
    const uint8_t* pData = TrigFile + dataAt;
    // Lives on the stack, so a module must not keep its address after the call.
    STrigCreateRecord record{pData, node, type};
    CItem* pNew = nullptr;
    switch (pType->mBuild) {
        case BUILD_REFUSED:
        case BUILD_NOTHING: return nullptr;
        case BUILD_DIRECT: return pType->mpCreate ? pType->mpCreate(pData, node) : nullptr;
        // These modules get the node number but no data pointer; Trig_ObjectData answers such a
        // record with an empty span.
        case BUILD_MODULE_NODE: record.mpData = nullptr; [[fallthrough]];
        case BUILD_MODULE:
        case BUILD_MODULE_NO_OBJECT:
            // The module returns its object by writing through the address of pNew, which stays
            // null if it creates none.
            Module_Call(pType->mpModule, 0, reinterpret_cast<intptr_t>(&record), reinterpret_cast<intptr_t>(&pNew));
            // Returning null also keeps Trig_CreateObject from setting the node or flags on
            // anything.
            if (pType->mBuild == BUILD_MODULE_NO_OBJECT) return nullptr;
            if (pNew && pType->mpVariant) pType->mpVariant(pNew, type);
            return pNew;
    }
    return nullptr;
}

CItem* CreatePickup(uint16_t node) {
    CByteReader r = Trig_FileReader();
    r.at(Trig_NodeOffset(node) + 2);
    const int16_t type = r.s16();
    CVector pos;
    if (!Trig_GetPosition(&pos, node)) return nullptr;
    r.at(Trig_PositionOffset(node) + 12);
    r.u16();
    const uint16_t ground = r.u16();
    const int32_t param = int16_t(r.u16());
    // Only NODE_POWERUP2 has this extra word. Reading it for the other kind would go past its
    // fields, so that kind gets -1.
    const int32_t extra = Trig_GetNodeKind(node) == NODE_POWERUP2 ? int16_t(r.u16()) : -1;
    if (!r.ok()) {
        Sys_Assert("Pickup data of node %i past the end of the file", node);
        return nullptr;
    }
    Sys_Assert("\tCreating POWERUP [Type=%i] %s", type, "(Normal)");
    // The ground word is inverted into the flag: zero gives 4, anything else gives 0. With no
    // creator installed, no pickup is made.
    return TrigPickupCreator ? TrigPickupCreator(type, pos, ground != 0 ? 0 : 4, param, extra, node) : nullptr;
}
}  // namespace

CItem* (*TrigPickupCreator)(int32_t type, const CVector& position, int32_t flag, int32_t param, int32_t extra,
                            uint16_t node) = nullptr;

// Builds the object for a node, then applies what the node asks for: its number, whether it may be
// suspended, and whether it starts active. Callers must be ready for null.
CItem* Trig_CreateObject(uint16_t node) {
    if (!Trig_ValidNode(node)) {
        Sys_Assert("Bad node sent to Trig_CreateObject");
        return nullptr;
    }
    // Starts as active because pickup nodes are not scanned for flags; starting from 0 would
    // suspend each new pickup.
    uint32_t seen = OBJFLAG_ACTIVE;
    CItem* p = nullptr;
    switch (Trig_GetNodeKind(node)) {
        case NODE_OBJECT:
        case NODE_SEEDOBJECT: p = CreateFromObjectNode(node, &seen); break;
        case NODE_POWERUP:
        case NODE_POWERUP2: p = CreatePickup(node); break;
        default: Sys_Assert("Bad node type sent to Trig_CreateObject"); return nullptr;
    }
    if (!p) return nullptr;
    p->mNode = node;
    if (seen & OBJFLAG_NOT_SUSPENDABLE) p->mItemFlags &= uint16_t(~CItem::ITEMFLAG_SUSPENDABLE);
    if (!(seen & OBJFLAG_ACTIVE)) {
        // The owner list, not the list whose head the object is: its constructor may have made others.
        CItem** ppOwner = p->mppOwnerList;
        if (ppOwner != &BaddyList && ppOwner != &ControlBaddyList && ppOwner != &EnvironmentalObjectList &&
            ppOwner != &PowerUpList) {
            Sys_Assert("NewObject not in baddy,env obj or powerup list");
        } else {
            // The object is still returned after being suspended, so a non-null result does not
            // mean that it is active.
            p->Suspend(ppOwner);
        }
    }
    return p;
}

// Gives the bytes from the record's data pointer to the end of its node, or an empty span if fewer
// than minBytes remain. In a node of 40 bytes with data at offset 8, 32 are left, so asking for 33
// fails.
std::span<const uint8_t> Trig_ObjectData(const STrigCreateRecord* pRecord, size_t minBytes, const char* pWho) {
    // A record without data is an expected case and gets no trace, unlike the failures below.
    if (!pRecord || !pRecord->mpData) return {};
    const std::span<const uint8_t> node =
        WorldServices.mpNodeData ? WorldServices.mpNodeData(pRecord->mNode) : std::span<const uint8_t>();
    const uint8_t* pEnd = node.data() + node.size();
    // A pointer equal to the end is accepted here; it leaves 0 bytes, which the size test then
    // judges.
    if (node.empty() || pRecord->mpData < node.data() || pRecord->mpData > pEnd) {
        Sys_Assert("%s data does not lie in node %i", pWho, pRecord->mNode);
        return {};
    }
    const std::span<const uint8_t> data(pRecord->mpData, size_t(pEnd - pRecord->mpData));
    if (data.size() < minBytes) {
        Sys_Assert("%s data of node %i runs past the node", pWho, pRecord->mNode);
        return {};
    }
    return data;
}
