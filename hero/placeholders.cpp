// Placeholders for the hero's parts not built yet: each records its call and fires nothing, so the
// states that would start them never run.
#include <string>

#include "core/util/stublog.h"
#include "hero/player.h"

int32_t WebDomeCount = 0;
uint8_t CutSceneSkipRequest = 0;

// ---- Action starters of the hero: the wall, ceiling, attack, web and crawl-edge starters. ----
bool CPlayer::TryStickToWall() { return false; }
bool CPlayer::TryCatchCeiling() { return false; }
bool CPlayer::TryCatchWall() { return false; }
bool CPlayer::TryWebAttack() { return false; }
bool CPlayer::TryZipLineUp() { return false; }
bool CPlayer::TryCrawlTransition() { return false; }
bool CPlayer::TryCrawlOverEdge() { return false; }
bool CPlayer::StartFenceClimb() { return false; }

// ---- Jump, fall, landing, swing and zip starters: the swing, zip and dive starters. ----
bool CPlayer::TryWebSwing() { return false; }
bool CPlayer::TryZipLineUpInAir() { return false; }

// ---- Motion against the environment: hanging from the swing web and crawling. ----
void CPlayer::MoveOnSwingWeb() { Stub_Record("CPlayer::MoveOnSwingWeb"); }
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

// ---- Web dome and its shock wave. ----
void CWebDome::Burst() { Stub_Record("CWebDome::Burst"); }

// ---- Swing web, web lines and the segment-versus-model test. ----
void CSwingWeb::Release() { Stub_Record("CSwingWeb::Release"); }
void CSwingWeb::SetHandEnd(const CVector& point) {
    Stub_RecordCall("CSwingWeb::SetHandEnd", {point.x, point.y, point.z});
}
int32_t Web_TestSegmentModel(CItem*, const CVector&, const CVector&, SSegmentHit*, int32_t) {
    Stub_Record("Web_TestSegmentModel");
    return 0;
}
