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
bool CPlayer::TryWebAttack() { return false; }
bool CPlayer::TryCrawlTransition() { return false; }
bool CPlayer::TryCrawlOverEdge() { return false; }
bool CPlayer::StartFenceClimb() { return false; }

// ---- Jump, fall, landing, swing and zip starters: the swing, zip and dive starters. ----

// ---- Motion against the environment: hanging from the swing web and crawling. ----
void CPlayer::MoveCrawling() { Stub_Record("CPlayer::MoveCrawling"); }

// ---- Targeting, reticle, web shots and orientation: target mode, the marker and the threat arrows. ----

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
