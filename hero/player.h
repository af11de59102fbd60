// The hero as the game main needs it.
#pragma once

#include <cstdint>

#include "world/item.h"

struct STextureEntry;

class CPlayer : public CItem {
public:
    CPlayer();
    ~CPlayer() override;
    void Respawn();
    void DrawTargetReticle();
};

extern uint8_t RespawnRequested;
extern int32_t WebDomeCount;

void Player_StoreStartPosition();
void Player_SetGravity(const int32_t* pGravity);
void Costume_SaveEnvColours(int32_t region);
void Costume_FreeEnvColours();

// Costumes as the model files see them: the hero's model file per costume and the suit textures.
constexpr int32_t COSTUMES = 10;
extern char CostumeModelNames[COSTUMES][32];
extern int32_t ActiveCostume;
extern int32_t CostumeTextureRegion;  // -1 when none
void Costume_Select(int32_t unused, int32_t costume);
void Vantor_StoreTextureEntry(STextureEntry* pEntry, int32_t width, int32_t height);
