// The way to the hero from outside hero/, and the world's calls on him.
#include "hero/hero.h"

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
// By the class, not the type word: a test's spy at the head of MechList is not read as the hero.
uint32_t DrawFlags(const CItem* pBody) {
    const CPlayer* pHero = dynamic_cast<const CPlayer*>(pBody);
    if (!pHero) return 0;
    return (pHero->mArmourOn ? HERO_DRAW_ARMOUR : 0) | (pHero->mOnCeiling ? HERO_DRAW_CEILING : 0);
}
}  // namespace

void Hero_Install() {
    HeroCalls.mpDrawFlags = DrawFlags;
    HeroCalls.mpSelectCostume = Costume_Select;
    HeroCalls.mpStoreTextureEntry = Vantor_StoreTextureEntry;
}
