// The way to the hero from outside hero/, and the world's calls on him.
#include "hero/hero.h"

#include "hero/player_internal.h"
#include "world/base/hero_record.h"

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

namespace {
CItem* HeroItem() { return Hero_Get(); }
void PlaceAtRestart(const CVector& position, int16_t heading) {
    CPlayer* pHero = Hero_Get();
    if (!pHero) return;
    pHero->mPos = position;
    pHero->SetRestartOrientation(heading);
}
}  // namespace

void Hero_Install() {
    // The trigger system's.
    HeroCalls.mpItem = HeroItem;
    HeroCalls.mpPlaceAtRestart = PlaceAtRestart;
    HeroCalls.mpRestoreCarriedState = Player_RestoreCarriedState;
    HeroCalls.mpResetDefeatCount = Player_ResetDefeatCount;
    HeroCalls.mpLoadBodyParts = Costume_LoadBodyParts;
    Hero_InstallCommands();
}
