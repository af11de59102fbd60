// What the level objects install in the world.
#include "world/objects/objects.h"

#include "world/objects/levelscript.h"
#include "world/objects/pickup.h"
#include "world/script.h"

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
}  // namespace

void Objects_Install() {
    Script_SetCommandHandler(C_CREATE_PICKUP, CreatePickup);
    Script_SetCommandHandler(C_SET_WATER_LEVEL, SetWaterLevel);
}
