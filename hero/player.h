// The hero as the game main needs it.
#pragma once

#include <cstdint>

#include "world/item.h"

struct STextureEntry;

// The hero: a superitem, the head of MechList.
class CPlayer : public CSuper {
public:
    CPlayer();
    ~CPlayer() override;
    void Respawn();
    void DrawTargetReticle();
    void Die(int32_t how);
    void SetIgnoreInput(int32_t frames);
    void SetCamAngleLock(int32_t lock);
    void StartCutScene(const uint8_t* pList);  // the list lives in the trigger file
    void SetRestartOrientation(int16_t yaw);

    // Settings the trigger commands write.
    uint16_t mRGB = 0;
    uint16_t mShadowRGB = 0;
    uint16_t mSenseKind = 0;
    uint16_t mSenseFrames = 0;
    int16_t mMotionAngleOffset = 0;
    uint16_t mDropDamageMin = 0;
    uint16_t mDropDamageMax = 0;
    uint8_t mCutSceneSkipAllowed = 0;
    uint16_t mFootStepBank = 0;
    void StopLoopSound();  // silences the fight music

    // What the renderer reads: touching a ceiling, and the armour worn (drawn from ArmourRegion).
    uint8_t mOnCeiling = 0;
    uint8_t mArmourOn = 0;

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
    uint8_t mTargetModeAllowed = 1;  // 0: target mode cannot start

    // What the level scripts, platforms and the turret use.
    int32_t Hit(HITINFO* pHit) override;
    bool AddHealth(int32_t amount);  // false when full or dead
    uint32_t mMotionScale = 208;
    uint8_t mStealth = 0;        // enemies and turrets leave the hero alone while set
    CItem* mpStandOn = nullptr;  // the platform the hero stands on
    // What the props read and call: facing, health, scores, the supplies the pickups add to.
    CSVector mForward;  // 4.12 unit vector; mUp is the item's
    int16_t mMaxHealth = 100;
    uint32_t mState = 0;               // one-hot state word
    int32_t mPickupScore = 0;          // training pick-ups
    int32_t mTargetScore = 0;          // training target switches
    bool AddWebFluid(int32_t amount);  // 4096 = one cartridge; false when full
    bool GiveFireWebCartridge();       // false when refused
    bool SetArmour(int32_t on);        // false when refused
    void LaserFenceContact(CItem* pFence);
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
void Costume_LoadBodyParts(int32_t costume);
void Player_SetCamValue(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e);
void Player_SetLookAroundCamValue(int32_t a, int32_t b, int32_t c);
// The carried state (health, fluid ...) saved at the level's start, put back into GameState.
void Player_RestoreCarriedState();
// The level's count of defeated enemies, kept by the fight quips.
void Player_ResetDefeatCount();

// Costumes as the model files see them: the hero's model file per costume and the suit textures.
constexpr int32_t COSTUMES = 10;
extern char CostumeModelNames[COSTUMES][32];
extern int32_t ActiveCostume;
extern int32_t CostumeTextureRegion;  // -1 when none
void Costume_Select(int32_t unused, int32_t costume);
void Vantor_StoreTextureEntry(STextureEntry* pEntry, int32_t width, int32_t height);

// ---- What the baddies and their scripts use of the hero. ----
// What a segment test against a model found: the point and the body part struck.
struct SSegmentHit {
    CVector mPoint;
    uint8_t mPart = 0;
};
// Non-zero when the segment meets the item's model faces (model space).
int32_t Web_TestSegmentModel(CItem* pItem, const CVector& a, const CVector& b, SSegmentHit* pHit, int32_t flags);
bool Player_CeilingCheck(int32_t min, int32_t max);  // whole units
extern uint8_t CutSceneSkipRequest;

// ---- What the level scripts and the platforms use of the hero. ----
// The hero's update calls Module_Call(name, slot, 0, 0) for each slot whose mask bit is set; null clears.
void Player_SetLevelModuleHook(const char* pName, uint32_t mask);
extern CVector PlayerGravity;  // 20.12 per tick per tick; positive y is down
