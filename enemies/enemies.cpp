// The enemies' installs at start-up: the xenoforms' repel hook of the baddy scripts, and the police
// helicopter's trigger commands, run by the world's command interpreter through the handlers installed
// here; and the variant call of object creation.
#include "enemies/enemies.h"

#include "core/system/sys.h"
#include "core/util/utils.h"
#include "enemies/chopper/chopper.h"
#include "enemies/police/police.h"
#include "world/base/object_types.h"
#include "world/script.h"
#include "world/trig.h"

namespace {
constexpr uint16_t CHOPPER_COMMANDS[] = {203, 204, 205, 206, 207, 210, 211, 212};

// A repelling script-only baddy sets the xenoforms within its range alight.
void RepelXenoforms(CBaddy* pRepeller, int32_t range) {
    for (CItem* p = BaddyList; p; p = p->Next())
        if (p->mType == XENOFORM && (p->mItemFlags & CItem::ITEMFLAG_BADDY) &&
            Vec_DistanceXZ(p->mPos, pRepeller->mPos) < range)
            static_cast<CXenny*>(p)->Ignite();
}

// Each needs the helicopter in BaddyList; without it the command only consumes its words.
void ChopperCommand(uint16_t op, CTrigArgs& args) {
    switch (op) {
        case 203:
        case 204:
        case 206:
        case 207:
        case 211: {
            const uint16_t value = args.Word();
            static const char* const names[] = {"SetChopperAngle",
                                                "ChopperFollowWayPoints",
                                                "",
                                                "ChopperVelocity",
                                                "ChopperMinHeight",
                                                "",
                                                "",
                                                "",
                                                "ChopperFireMissleAtWayPoint"};
            Sys_Assert("%s", names[op - 203]);
            CItem* p = Trig_FindCharacter(BADDYCHOPPER);
            if (!p || args.Stopped()) return;
            if (op == 203) Chopper_SetHeading(p, (int32_t(value) * 182) >> 4);
            if (op == 204) Chopper_FollowWayPoints(p, value);
            if (op == 206) Chopper_SetVelocity(p, value);
            if (op == 207) {
                CVector pos;
                if (Trig_GetPosition(&pos, value)) Chopper_SetMinHeight(p, pos.y);
            }
            if (op == 211) Chopper_FireMissleAtWayPoint(p, value);
            return;
        }
        case 205:
            Sys_Assert("ChopperContinue");
            if (CItem* p = Trig_FindCharacter(BADDYCHOPPER)) Chopper_Continue(p);
            return;
        case 210:
        case 212: {
            const uint16_t a = args.Word(), b = args.Word();
            Sys_Assert(op == 210 ? "ChopperSetFlag" : "ChopperFireMachineGunAtWayPoint");
            CItem* p = Trig_FindCharacter(BADDYCHOPPER);
            if (!p || args.Stopped()) return;
            if (op == 210)
                Chopper_SetFlag(p, a, b);
            else
                Chopper_FireMachineGunAtWayPoint(p, a, b);
            return;
        }
        default: return;
    }
}
}  // namespace

void Character_SetType(CItem* pCharacter, int32_t type) {
    if (type == POLICE || type == SWAT)
        Cop_SetType(pCharacter, type);
    else if (type == THUG || type == HENCHMAN)
        Thug_SetType(pCharacter, type);
    else
        Hostage_SetType(pCharacter, type);
}

void Enemies_Install() {
    ScriptRepelHook = RepelXenoforms;
    for (uint16_t op : CHOPPER_COMMANDS)
        Trig_SetCommandHandler(op, ChopperCommand);
}
