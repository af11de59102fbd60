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

// A trap web wrapped around a superitem, which holds it by weak handle and deletes a remaining one.
class CTrapWebEffect : public CClass {
public:
    ~CTrapWebEffect() override;
    void Break();
};

extern uint8_t RespawnRequested;
extern int32_t WebDomeCount;

void Player_StoreStartPosition();
void Player_SetGravity(const int32_t* pGravity);
void Costume_SaveEnvColours(int32_t region);
void Costume_FreeEnvColours();
