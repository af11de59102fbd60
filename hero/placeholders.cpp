// Placeholders for the hero, not built yet: a hero that only links itself into MechList. Deleted by
// the work that builds the hero.
#include <string>

#include "core/util/stublog.h"
#include "hero/player.h"

uint8_t RespawnRequested = 0;
int32_t WebDomeCount = 0;

// Not drawn: it has no model of its own until the hero exists.
CPlayer::CPlayer() {
    Stub_Record("CPlayer::CPlayer");
    mFlags |= BODYFLAG_HIDDEN;
    AddToList(&MechList);
}
CPlayer::~CPlayer() = default;
void CPlayer::Respawn() {
    Stub_Record("CPlayer::Respawn");
    RespawnRequested = 0;
}
void CPlayer::DrawTargetReticle() { Stub_Record("CPlayer::DrawTargetReticle"); }
int32_t CPlayer::GetHeading() {
    Stub_Record("CPlayer::GetHeading");
    return 0;
}

// ---- What the trigger system reaches. ----
void CPlayer::Die(int32_t how) { Stub_RecordCall("CPlayer::Die", {how}); }
void CPlayer::SetIgnoreInput(int32_t frames) { Stub_RecordCall("CPlayer::SetIgnoreInput", {frames}); }
void CPlayer::SetCamAngleLock(int32_t lock) { Stub_RecordCall("CPlayer::SetCamAngleLock", {lock}); }
void CPlayer::StartCutScene(const uint8_t* pList) {
    Stub_RecordCall("CPlayer::StartCutScene", {pList[0] | pList[1] << 8});
}
void CPlayer::SetRestartOrientation(int16_t yaw) { Stub_RecordCall("CPlayer::SetRestartOrientation", {yaw}); }
void Costume_LoadBodyParts(int32_t costume) { Stub_RecordCall("Costume_LoadBodyParts", {costume}); }
void Player_SetCamValue(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) {
    Stub_RecordCall("Player_SetCamValue", {a, b, c, d, e});
}
void Player_SetLookAroundCamValue(int32_t a, int32_t b, int32_t c) {
    Stub_RecordCall("Player_SetLookAroundCamValue", {a, b, c});
}
void Player_RestoreCarriedState() { Stub_Record("Player_RestoreCarriedState"); }
void Player_ResetDefeatCount() { Stub_Record("Player_ResetDefeatCount"); }

CTrapWebEffect::~CTrapWebEffect() { Stub_Record("CTrapWebEffect::~CTrapWebEffect"); }
void CTrapWebEffect::Break() { Stub_Record("CTrapWebEffect::Break"); }

void Player_StoreStartPosition() { Stub_Record("Player_StoreStartPosition"); }
void Player_SetGravity(const int32_t*) { Stub_Record("Player_SetGravity"); }
void Costume_SaveEnvColours(int32_t) { Stub_Record("Costume_SaveEnvColours"); }
void Costume_FreeEnvColours() { Stub_Record("Costume_FreeEnvColours"); }

// The costume services the model files call.
char CostumeModelNames[COSTUMES][32] = {"vantor", "vantor", "vantor", "vantor", "vantor",
                                        "vantor", "vantor", "vantor", "vantor", "vantor"};
int32_t ActiveCostume = 1;
int32_t CostumeTextureRegion = -1;
void Costume_Select(int32_t, int32_t) { Stub_Record("Costume_Select"); }
void Vantor_StoreTextureEntry(STextureEntry*, int32_t, int32_t) { Stub_Record("Vantor_StoreTextureEntry"); }

// ---- What the baddies and their scripts use of the hero. ----
uint8_t CutSceneSkipRequest = 0;
int32_t Web_TestSegmentModel(CItem*, const CVector&, const CVector&, SSegmentHit*, int32_t) {
    Stub_Record("Web_TestSegmentModel");
    return 0;
}
bool Player_CeilingCheck(int32_t, int32_t) {
    Stub_Record("Player_CeilingCheck");
    return false;
}

// What the movie player calls.
void CPlayer::StopLoopSound() { Stub_Record("CPlayer::StopLoopSound"); }

// ---- What the level scripts, platforms and the turret use of the hero. ----
CVector PlayerGravity(0, 0x8000, 0);
int32_t CPlayer::Hit(HITINFO* pHit) {
    Stub_RecordCall("CPlayer::Hit", {pHit->mFlags, pHit->mKind, pHit->mDamage});
    return 1;
}
void Player_SetLevelModuleHook(const char* pName, uint32_t mask) {
    const std::string call =
        "Player_SetLevelModuleHook(" + std::string(pName ? pName : "null") + "," + std::to_string(mask) + ")";
    Stub_Record(call.c_str());
}
// ---- What the props call: every supply is taken. ----
bool CPlayer::AddHealth(int32_t amount) {
    Stub_RecordCall("CPlayer::AddHealth", {amount});
    return true;
}
bool CPlayer::AddWebFluid(int32_t amount) {
    Stub_RecordCall("CPlayer::AddWebFluid", {amount});
    return true;
}
bool CPlayer::GiveFireWebCartridge() {
    Stub_Record("CPlayer::GiveFireWebCartridge");
    return true;
}
bool CPlayer::SetArmour(int32_t on) {
    Stub_RecordCall("CPlayer::SetArmour", {on});
    return true;
}
void CPlayer::LaserFenceContact(CItem*) { Stub_Record("CPlayer::LaserFenceContact"); }
