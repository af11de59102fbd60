// What the level objects install in the world.
#include "world/objects/objects.h"

#include "core/system/sys.h"
#include "world/objects/background.h"
#include "world/objects/levelscript.h"
#include "world/objects/pickup.h"
#include "world/script.h"
#include "world/trig.h"

namespace {
// C_CREATE_PICKUP (type, flags, value, gravity): a pickup at the baddy that falls by the gravity.
void CreatePickup(CBaddy* pBaddy, std::span<const int32_t> operands) {
    if (operands.size() < 4) return;
    if (CItem* p = Pickup_Create(operands[0], pBaddy->mPos, operands[1], operands[2], -1)) {
        p->mAccel.y = operands[3] << 12;
        p->mVelDecay.y = 5;
    }
}

// C_SET_WATER_LEVEL: the surface at the baddy's height.
void SetWaterLevel(CBaddy* pBaddy, std::span<const int32_t>) { WaterLevel = pBaddy->mPos.y; }

// The trigger file's backgrounds: made from a model by its checksum, shown and hidden by creation index.
void BackgroundCommand(uint16_t op, CTrigArgs& args) {
    if (op == 171) {
        const uint32_t checksum = args.AlignedU32();
        const uint16_t a = args.Word(), b = args.Word(), c = args.Word();
        Sys_Assert("BackgroundCreate");
        if (!args.Stopped()) Background_Create(checksum, a, b, c);
        return;
    }
    const uint16_t index = args.Word();
    Sys_Assert(op == 131 ? "BackgroundOn" : "BackgroundOff");
    if (!args.Stopped()) op == 131 ? Background_SetOn(index) : Background_SetOff(index);
}
}  // namespace

void Objects_Install() {
    TrigPickupCreator = [](int32_t type, const CVector& position, int32_t flag, int32_t param, int32_t extra,
                           uint16_t node) {
        CItem* p = Pickup_Create(type, position, flag, param, extra);
        if (p) Pickup_SetNode(p, node);
        return p;
    };
    for (uint16_t op : {uint16_t(131), uint16_t(132), uint16_t(171)})
        Trig_SetCommandHandler(op, BackgroundCommand);
    Script_SetCommandHandler(C_CREATE_PICKUP, CreatePickup);
    Script_SetCommandHandler(C_SET_WATER_LEVEL, SetWaterLevel);
}
