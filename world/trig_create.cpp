// Object creation from trigger nodes: the object type table, the direct classes of the world, the
// creators of the character modules, and pickups.
#include "core/modules/module.h"
#include "core/system/sys.h"
#include "effects/bit.h"
#include "enemies/enemies.h"
#include "world/item.h"
#include "world/object_types.h"
#include "world/trig_internal.h"
#include "world/trig_services.h"

namespace {
enum ECreateBy : uint8_t {
    BY_DIRECT,
    BY_MODULE,          // slot 0 of the module with the record
    BY_MODULE_VARIANT,  // the same, then the class's variant call with the type
    BY_MODULE_NODE,     // the two chopper helpers: the node index only
    BY_MODULE_NO_OBJECT,
    BY_NOTHING,
    BY_ELECTROLINE,
};

struct SObjectType {
    int16_t mType;
    ECreateBy mBy;
    const char* mpModule;
};

const SObjectType ObjectTypes[] = {
    {SCRIPTONLYBADDY, BY_DIRECT, nullptr},
    {EM, BY_MODULE, "em"},
    {THUG, BY_MODULE_VARIANT, "thug"},
    {HOSTAGE, BY_MODULE_VARIANT, "hostage"},
    {POLICE, BY_MODULE_VARIANT, "cop"},
    {BRONT, BY_MODULE, "bront"},
    {DOCKRU, BY_MODULE, "dockru"},
    {SUPERDOCKRU, BY_MODULE, "superkru"},
    {VESPATOR, BY_MODULE, "vespator"},
    {PHANTAZE, BY_MODULE, "phantaze"},
    {HENCHMAN, BY_MODULE_VARIANT, "thug"},
    {VRASK, BY_MODULE, "vrask"},
    {THRAKUL, BY_MODULE, "thrakul"},
    {HOSTAGE2, BY_MODULE_VARIANT, "hostage"},
    {ORVIL, BY_MODULE, "orvil"},
    {GEKMAN, BY_MODULE, "gekman"},
    {BADDYCHOPPER, BY_MODULE, "chopper"},
    {VELVIX, BY_MODULE, "velvix"},
    {SWAT, BY_MODULE_VARIANT, "cop"},
    {SEARCHLIGHT, BY_MODULE_NODE, "chopper"},
    {SNIPERTARGET, BY_MODULE_NODE, "chopper"},
    {XENOFORM, BY_MODULE, "xenny"},
    {TURRET, BY_MODULE, "turret"},
    {GEKKAR, BY_MODULE, "gekkar"},
    {VTCLONE, BY_MODULE, "vtclone"},
    {PYREL, BY_MODULE, "pyrel"},
    {MANIPOB, BY_DIRECT, nullptr},
    {PLATFORM, BY_DIRECT, nullptr},
    {LEVER, BY_NOTHING, nullptr},
    {LASERFENCE, BY_DIRECT, nullptr},
    {TRIPWIRE, BY_DIRECT, nullptr},
    {SWITCH, BY_DIRECT, nullptr},
    {LASERBEAM, BY_DIRECT, nullptr},
    {ELECTROLINE, BY_ELECTROLINE, nullptr},
    {XENNYDROPLET, BY_MODULE_NO_OBJECT, "xenny"},
    {PUNCHOB, BY_MODULE, "xenny"},
    {L1A3BOMB, BY_DIRECT, nullptr},
    {TIDEWEND, BY_MODULE, "tidewend"},
};

const SObjectType* FindType(int16_t type) {
    for (const SObjectType& t : ObjectTypes)
        if (t.mType == type) return &t;
    return nullptr;
}

CItem* CreateDirect(int16_t type, const uint8_t* pData, uint16_t node) {
    switch (type) {
        case SCRIPTONLYBADDY: return ScriptOnlyBaddy_Create(pData, node);
        case MANIPOB: return ManipOb_Create(pData, node);
        case PLATFORM: return Platform_Create(pData, node);
        case LASERFENCE: return LaserFence_Create(pData, node, true);
        case TRIPWIRE: return TripWire_Create(pData, node);
        case SWITCH: return Switch_Create(pData, node);
        case LASERBEAM: return LaserFence_Create(pData, node, false);
        case L1A3BOMB: return L1a3Bomb_Create(pData, node);
        default: return nullptr;
    }
}

CItem* CreateFromObjectNode(uint16_t node, uint32_t* pSeen) {
    CByteReader r = Trig_FileReader();
    r.at(Trig_NodeOffset(node) + 2);
    const int16_t type = r.s16();
    size_t dataAt = 0;
    if (!r.ok() || !Trig_ScanObjectFlags(node, pSeen, &dataAt)) return nullptr;
    const SObjectType* pType = FindType(type);
    if (!pType) {
        Sys_Assert("Bad object type in Trig_CreateObject");
        return nullptr;
    }
    const bool seed = Trig_GetNodeKind(node) == NODE_SEEDOBJECT;
    Sys_Assert("\tCreating %s %s", ObjectType_Name(uint16_t(type)), seed ? "(Seedable)" : "(Normal)");
    // The data starts with the position, which every class reads.
    if (dataAt + 12 > TrigFileSize) {
        Sys_Assert("Object data of node %i past the end of the file", node);
        return nullptr;
    }
    const uint8_t* pData = TrigFile + dataAt;
    STrigCreateRecord record{pData, node, type};
    CItem* pNew = nullptr;
    switch (pType->mBy) {
        case BY_DIRECT: return CreateDirect(type, pData, node);
        case BY_NOTHING: return nullptr;
        case BY_ELECTROLINE: Effects_CreateElectroline(node); return nullptr;
        case BY_MODULE_NODE: record.mpData = nullptr; [[fallthrough]];
        case BY_MODULE:
        case BY_MODULE_VARIANT:
        case BY_MODULE_NO_OBJECT:
            Module_Call(pType->mpModule, 0, reinterpret_cast<intptr_t>(&record), reinterpret_cast<intptr_t>(&pNew));
            if (pType->mBy == BY_MODULE_NO_OBJECT) return nullptr;
            if (pNew && pType->mBy == BY_MODULE_VARIANT) Character_SetType(pNew, type);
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
    const int32_t extra = Trig_GetNodeKind(node) == NODE_POWERUP2 ? int16_t(r.u16()) : -1;
    if (!r.ok()) {
        Sys_Assert("Pickup data of node %i past the end of the file", node);
        return nullptr;
    }
    Sys_Assert("\tCreating POWERUP [Type=%i] %s", type, "(Normal)");
    CItem* p = Pickup_Create(type, pos, ground != 0 ? 0 : 4, param, extra);
    if (p) Pickup_SetNode(p, node);
    return p;
}
}  // namespace

CItem* Trig_CreateObject(uint16_t node) {
    if (!Trig_ValidNode(node)) {
        Sys_Assert("Bad node sent to Trig_CreateObject");
        return nullptr;
    }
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
            p->Suspend(ppOwner);
        }
    }
    return p;
}
