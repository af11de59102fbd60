// The hero as the game main needs it.
#pragma once

#include <cstdint>

#include "world/item.h"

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
