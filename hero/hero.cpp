// The way to the hero from outside hero/, and the world's calls on him.
#include "hero/hero.h"

#include "core/memory/mem.h"
#include "hero/player_internal.h"
#include "hero/web.h"
#include "world/base/hero_record.h"
#include "world/base/object_hooks.h"
#include "world/world_services.h"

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
// What baddy scripts, the camera and the baddies ask of him and tell him.
void AllowTargetMode(bool allowed) {
    if (CPlayer* pHero = Hero_Get()) pHero->mTargetModeAllowed = allowed;
}
void IgnoreInput(int32_t frames) {
    if (CPlayer* pHero = Hero_Get()) pHero->SetIgnoreInput(frames);
}
void StartCutScene(std::span<const uint8_t> list) {
    if (CPlayer* pHero = Hero_Get()) pHero->StartCutScene(list);
}
CItem* Item() { return Hero_Get(); }
bool OnWall() {
    const CPlayer* pHero = Hero_Get();
    return pHero && pHero->mOnWall;
}
int32_t Heading() {
    CPlayer* pHero = Hero_Get();
    return pHero ? pHero->GetHeading() : 0;
}
bool HideRequest() {
    const CPlayer* pHero = Hero_Get();
    return pHero && pHero->mHideRequest;
}
CItem* Carried() {
    CPlayer* pHero = Hero_Get();
    return pHero ? pHero->GetCarried() : nullptr;
}
void BreakTrapWeb(CSuper* pBaddy, int32_t kind) {
    if (auto* pWeb = static_cast<CTrapWebEffect*>(Mem_GetHandlePtr(pBaddy->mTrapWeb[kind & 1]))) pWeb->Break();
}

bool AddWebFluid(CPlayer* p, int32_t amount) { return p->AddWebFluid(amount); }
bool AddHealth(CPlayer* p, int32_t amount) { return p->AddHealth(amount); }
bool GiveFireWebCartridge(CPlayer* p) { return p->GiveFireWebCartridge(); }
bool SetArmour(CPlayer* p, int32_t on) { return p->SetArmour(on); }
void PlaceAtRestart(const CVector& position, int16_t heading) {
    CPlayer* pHero = Hero_Get();
    if (!pHero) return;
    pHero->mPos = position;
    pHero->SetRestartOrientation(heading);
}
// By the class, not the type word: a test's spy at the head of MechList is not read as the hero.
uint32_t DrawFlags(const CItem* pBody) {
    const CPlayer* pHero = dynamic_cast<const CPlayer*>(pBody);
    if (!pHero) return 0;
    return (pHero->mArmourOn ? HERO_DRAW_ARMOUR : 0) | (pHero->mOnCeiling ? HERO_DRAW_CEILING : 0);
}
}  // namespace

void Hero_Install() {
    // Baddy scripts, the camera, the baddies, and the world's segment test and pickup supplies.
    HeroCalls.mpCeilingCheck = Player_CeilingCheck;
    HeroCalls.mpInvulnerable = Player_Invulnerable;
    HeroCalls.mpAllowTargetMode = AllowTargetMode;
    HeroCalls.mpIgnoreInput = IgnoreInput;
    HeroCalls.mpStartCutScene = StartCutScene;
    HeroCalls.mpItem = Item;
    HeroCalls.mpOnWall = OnWall;
    HeroCalls.mpHeading = Heading;
    HeroCalls.mpHideRequest = HideRequest;
    HeroCalls.mpCarried = Carried;
    HeroCalls.mpBreakTrapWeb = BreakTrapWeb;
    WorldServices.mpTestSegmentModel = Web_TestSegmentModel;
    WorldServices.mpAddWebFluid = AddWebFluid;
    WorldServices.mpAddHealth = AddHealth;
    WorldServices.mpGiveFireWebCartridge = GiveFireWebCartridge;
    WorldServices.mpSetArmour = SetArmour;
    // The sound and the movies.
    HeroCalls.mpFightMusic = []() -> SHeroFightMusic* { return Hero_Get(); };
    HeroCalls.mpStopLoopSound = [] {
        if (CPlayer* pHero = Hero_Get()) pHero->StopLoopSound();
    };
    // A superitem deletes the trap webs it still holds as it goes.
    ObjectHooks.mpDeleteTrapWeb = [](void* pWeb) { delete static_cast<CTrapWebEffect*>(pWeb); };
    // The trigger system's.
    HeroCalls.mpPlaceAtRestart = PlaceAtRestart;
    HeroCalls.mpRestoreCarriedState = Player_RestoreCarriedState;
    HeroCalls.mpResetDefeatCount = Player_ResetDefeatCount;
    HeroCalls.mpLoadBodyParts = Costume_LoadBodyParts;
    Hero_InstallCommands();
    // The renderer's and the spool's.
    HeroCalls.mpDrawFlags = DrawFlags;
    HeroCalls.mpSelectCostume = Costume_Select;
    HeroCalls.mpStoreTextureEntry = Vantor_StoreTextureEntry;
}
