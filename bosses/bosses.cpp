// What the bosses install in the world.
#include "bosses/bosses.h"

#include "world/script.h"

namespace {
// C_THRAKUL_TENDRIL: the first tendril boss of BaddyList spawns a tendril at the script's baddy.
void Tendril(CBaddy* pBaddy, std::span<const int32_t>) {
    if (CBaddy* p = Baddy_FindByType(THRAKUL)) static_cast<CThrakul*>(p)->SpawnTendril(pBaddy->mPos);
}
}  // namespace

void Bosses_Install() { Script_SetCommandHandler(C_THRAKUL_TENDRIL, Tendril); }
