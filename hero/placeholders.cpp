// Placeholders for the hero's parts not built yet: each records its call and fires nothing, so the
// states that would start them never run.
#include <string>

#include "core/util/stublog.h"
#include "hero/player.h"

// ---- Action starters of the hero: the attack and web starters. ----
bool CPlayer::TryAttack() { return false; }
bool CPlayer::TryWebAttack() { return false; }
bool CPlayer::TryLeapAttack() { return false; }
void CPlayer::UpdatePunchTrails() {}

// ---- Jump, fall, landing, swing and zip starters: the swing, zip and dive starters. ----
bool CPlayer::TryDiveAttack() { return false; }

// ---- Targeting, reticle, web shots and orientation: target mode, the marker and the threat arrows. ----
void CPlayer::UpdateTargetMarker() {}
void CPlayer::UpdateThreatArrows() {}
void CPlayer::ScanThreats() {}
void CPlayer::EnterTargetMode() { Stub_Record("CPlayer::EnterTargetMode"); }
void CPlayer::LeaveTargetMode() { mInTargetMode = 0; }
void CPlayer::UpdateTargetMode() {}
void CPlayer::DrawThreatArrows() {}
void CPlayer::DrawTargetReticle() { Stub_Record("CPlayer::DrawTargetReticle"); }

// ---- The hero object: the fight quips. ----
void CPlayer::PlayFightQuip(uint16_t type) { Stub_RecordCall("CPlayer::PlayFightQuip", {type}); }
void Player_ResetDefeatCount() { Stub_Record("Player_ResetDefeatCount"); }

// ---- Costumes of the hero. ----
void Costume_LoadBodyParts(int32_t costume) { Stub_RecordCall("Costume_LoadBodyParts", {costume}); }
void Costume_SaveEnvColours(int32_t) { Stub_Record("Costume_SaveEnvColours"); }
void Costume_FreeEnvColours() { Stub_Record("Costume_FreeEnvColours"); }
void Costume_ToggleSuitSwap(int32_t on) { Stub_RecordCall("Costume_ToggleSuitSwap", {on}); }
void Costume_SetModelVertices(int32_t factor, int32_t mode) {
    Stub_RecordCall("Costume_SetModelVertices", {factor, mode});
}
int32_t CostumeShapeMode = 0;
uint8_t CostumeArmourWorn = 0;
char CostumeModelNames[COSTUMES][32] = {"vantor", "vantor", "vantor", "vantor", "vantor",
                                        "vantor", "vantor", "vantor", "vantor", "vantor"};
int32_t ActiveCostume = 1;
int32_t CostumeTextureRegion = -1;
void Costume_Select(int32_t, int32_t) { Stub_Record("Costume_Select"); }
void Costume_SetEnvColours(int32_t factor, int32_t mode) {
    Stub_RecordCall("Costume_SetEnvColours", {factor, mode});
}
void Vantor_StoreTextureEntry(STextureEntry*, int32_t, int32_t) { Stub_Record("Vantor_StoreTextureEntry"); }

// ---- Trap web and impact webs. ----
CTrapWebEffect::~CTrapWebEffect() { Stub_Record("CTrapWebEffect::~CTrapWebEffect"); }
void CTrapWebEffect::Break() { Stub_Record("CTrapWebEffect::Break"); }

// ---- Rope and yank web: nothing here yet; the hero deletes his. ----
CYankWeb::CYankWeb(int32_t handKind, int32_t fire) { Stub_RecordCall("CYankWeb::CYankWeb", {handKind, fire}); }
void CYankWeb::Fire(const CVector&, const CVector&, CItem*, int32_t, const CVector&) { Stub_Record("CYankWeb::Fire"); }
void CYankWeb::Release() { Stub_Record("CYankWeb::Release"); }

// ---- Targeting, reticle, web shots and orientation: the web shots. ----
int32_t CPlayer::FireWeb(int32_t aimed, int32_t cost, const CVector&, int32_t hits, CVector*) {
    Stub_RecordCall("CPlayer::FireWeb", {aimed, cost, hits});
    return 0;
}
void Player_FreeReleasableBuffer(CPlayer*) { Stub_Record("Player_FreeReleasableBuffer"); }
