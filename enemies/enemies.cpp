// What the enemies install in the world.
#include "enemies/enemies.h"

#include "core/util/utils.h"
#include "world/script.h"

namespace {
// A repelling script-only baddy sets the xenoforms within its range alight.
void RepelXenoforms(CBaddy* pRepeller, int32_t range) {
    for (CItem* p = BaddyList; p; p = p->Next())
        if (p->mType == XENOFORM && (p->mItemFlags & CItem::ITEMFLAG_BADDY) &&
            Vec_DistanceXZ(p->mPos, pRepeller->mPos) < range)
            static_cast<CXenny*>(p)->Ignite();
}
}  // namespace

void Enemies_Install() { ScriptRepelHook = RepelXenoforms; }
