// The way to the hero from outside hero/, and the world's calls on him.
#include "hero/hero.h"

#include "world/base/object_hooks.h"

CPlayer* Hero_Get() {
    CItem* p = MechList;
    return p && p->mType == PLAYER_OBJECT_TYPE ? static_cast<CPlayer*>(p) : nullptr;
}

void Hero_AddTargetScore(int32_t step) {
    if (CPlayer* pHero = Hero_Get()) pHero->mTargetScore += step;
}

void Hero_StepOff(const CItem* pObject) {
    if (CPlayer* pHero = Hero_Get(); pHero && pHero->mpStandOn == pObject) pHero->mpStandOn = nullptr;
}

void Hero_Install() {
    // A superitem deletes the trap webs it still holds as it goes.
    ObjectHooks.mpDeleteTrapWeb = [](void* pWeb) { delete static_cast<CTrapWebEffect*>(pWeb); };
}
