// Placeholders for the hero's parts not built yet: each records its call and fires nothing, so the
// states that would start them never run.
#include <string>

#include "core/util/stublog.h"
#include "hero/player.h"

uint8_t CutSceneSkipRequest = 0;

// ---- Action starters of the hero: the wall, ceiling, attack, web and crawl-edge starters. ----
bool CPlayer::TryStickToWall() { return false; }
bool CPlayer::TryCatchCeiling() { return false; }
bool CPlayer::TryCatchWall() { return false; }
bool CPlayer::TryAttack() { return false; }
bool CPlayer::TryLeapAttack() { return false; }
bool CPlayer::TryCrawlTransition() { return false; }
bool CPlayer::TryCrawlOverEdge() { return false; }
bool CPlayer::StartFenceClimb() { return false; }
void CPlayer::UpdatePunchTrails() {}

// ---- Jump, fall, landing, swing and zip starters: the swing, zip and dive starters. ----
bool CPlayer::TryDiveAttack() { return false; }

// ---- Motion against the environment: hanging from the swing web and crawling. ----
void CPlayer::MoveCrawling() { Stub_Record("CPlayer::MoveCrawling"); }

// ---- Targeting, reticle, web shots and orientation: target mode, the marker and the threat arrows. ----
void CPlayer::UpdateThreatArrows() {}
void CPlayer::ScanThreats() {}
void CPlayer::EnterTargetMode() { Stub_Record("CPlayer::EnterTargetMode"); }
void CPlayer::LeaveTargetMode() { mInTargetMode = 0; }
void CPlayer::UpdateTargetMode() {}
void CPlayer::DrawThreatArrows() {}
void CPlayer::DrawTargetReticle() { Stub_Record("CPlayer::DrawTargetReticle"); }

// ---- Hero input and the cut-scene executor: the executor. ----
void CPlayer::RunCutScene() { Stub_Record("CPlayer::RunCutScene"); }
const uint8_t* CPlayer::StartCutScene(const uint8_t* pList) {
    Stub_RecordCall("CPlayer::StartCutScene", {pList[0] | pList[1] << 8});
    return pList;
}
void CPlayer::EndSkippedCutScene() { Stub_Record("CPlayer::EndSkippedCutScene"); }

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
void Vantor_StoreTextureEntry(STextureEntry*, int32_t, int32_t) { Stub_Record("Vantor_StoreTextureEntry"); }

// ---- Trap web and impact webs: the flash where a web meets a surface. ----
CWebImpactFlash::CWebImpactFlash(const CVector& point, const CSVector&) {
    Stub_RecordCall("CWebImpactFlash::CWebImpactFlash", {point.x, point.y, point.z});
}
