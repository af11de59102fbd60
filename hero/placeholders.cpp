// Placeholders for the hero's parts not built yet: each records its call and fires nothing, so the
// states that would start them never run.
#include <string>

#include "core/util/stublog.h"
#include "hero/player.h"

// ---- Action starters of the hero: the web starter. ----
bool CPlayer::TryWebAttack() { return false; }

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
void Player_FreeReleasableBuffer(CPlayer*) { Stub_Record("Player_FreeReleasableBuffer"); }
