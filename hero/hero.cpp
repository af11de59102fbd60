// The way to the hero from outside hero/.
#include "hero/hero.h"

CPlayer* Hero_Get() {
    CItem* p = MechList;
    return p && p->mType == PLAYER_OBJECT_TYPE ? static_cast<CPlayer*>(p) : nullptr;
}
