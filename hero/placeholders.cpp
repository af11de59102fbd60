// Placeholders for the hero, not built yet: a hero that only links itself into MechList. Deleted by
// the work that builds the hero.
#include "core/util/stublog.h"
#include "hero/player.h"

uint8_t RespawnRequested = 0;
int32_t WebDomeCount = 0;

CPlayer::CPlayer() {
    Stub_Record("CPlayer::CPlayer");
    AddToList(&MechList);
}
CPlayer::~CPlayer() = default;
void CPlayer::Respawn() {
    Stub_Record("CPlayer::Respawn");
    RespawnRequested = 0;
}
void CPlayer::DrawTargetReticle() { Stub_Record("CPlayer::DrawTargetReticle"); }

CTrapWebEffect::~CTrapWebEffect() { Stub_Record("CTrapWebEffect::~CTrapWebEffect"); }
void CTrapWebEffect::Break() { Stub_Record("CTrapWebEffect::Break"); }

void Player_StoreStartPosition() { Stub_Record("Player_StoreStartPosition"); }
void Player_SetGravity(const int32_t*) { Stub_Record("Player_SetGravity"); }
void Costume_SaveEnvColours(int32_t) { Stub_Record("Costume_SaveEnvColours"); }
void Costume_FreeEnvColours() { Stub_Record("Costume_FreeEnvColours"); }
