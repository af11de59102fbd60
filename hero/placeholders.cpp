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
int32_t CPlayer::GetHeading() {
    Stub_Record("CPlayer::GetHeading");
    return 0;
}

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
