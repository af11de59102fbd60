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
    // The heading as a 12-bit angle (in the wall's frame when on a wall).
    int32_t GetHeading();

    uint8_t mOnWall = 0;
    uint8_t mHideRequest = 0;  // keeps the hero see-through while set (its own close-up modes)
    CItem* mpCarried = nullptr;

    // The fight music: the hero's own code feeds these; the ambient sequencer plays from them.
    int32_t mFightersEngaged = 0;    // enemies engaged with the hero
    int32_t mFightMusicLevel = 0;    // a play volume, 0..0x3FFF
    int32_t mFightMusicTicks = 0;    // since the tune last started
    int32_t mRecentActionTicks = 0;  // non-zero shortly after a hit either way: the second tune
    uint32_t mFightMusicVoice = 0;   // voice mask of the tune last started
    uint8_t mFightMusicOn = 1;
    int32_t mFightMusicTime = 300;     // restart interval in ticks
    int32_t mFightMusicFade = 0x1000;  // 4.12
    uint8_t mFightMusicFadeDown = 0;
    uint8_t mFightMusicFadeUp = 0;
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

// Costumes as the model files see them: the hero's model file per costume and the suit textures.
constexpr int32_t COSTUMES = 10;
extern char CostumeModelNames[COSTUMES][32];
extern int32_t ActiveCostume;
extern int32_t CostumeTextureRegion;  // -1 when none
void Costume_Select(int32_t unused, int32_t costume);
void Vantor_StoreTextureEntry(STextureEntry* pEntry, int32_t width, int32_t height);
