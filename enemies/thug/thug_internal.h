// The thug class: the officer's engine (enemies/police) with the thugs' family row and variants, and the
// steps only the gangs have: banter, shooting a named target, the henchman's bomb and falls from ledges.
#pragma once

#include "enemies/police/cop_engine.h"

extern CCop* ThugAttacker;
extern CCop* ThugShooter;

// {state, bits}: 0x01 an order to shoot is refused, 0x02 no grab, 0x04 the state moves the body itself,
// 0x10 hits leave the state, 0x20 a banter may start or be joined, 0x40 the periodic decision.
inline constexpr uint16_t THUG_STATE_TABLE[] = {
    2,    0x60, 23,   0x40, 24,   0x40, 1,    0x60, 26,   0x0b, 27,   0x0b, 22,   0x1b, 18,   0x01, 14,
    0x07, 15,   0x07, 12,   0x01, 17,   0x07, 19,   0x03, 20,   0x03, 13,   0x05, 25,   0x60, 0,    0x13,
};
constexpr int32_t THUG_STATE_COUNT = int32_t(std::size(THUG_STATE_TABLE) / 2);

inline constexpr SCopFamily THUG_FAMILY = {THUG_STATE_TABLE, THUG_STATE_COUNT, &ThugAttacker, &ThugShooter,
                                           {THUG, HENCHMAN}, 600, 60, 300, 0x80000, true, 0, false, 0x40000, true, true};
extern const SCopEngagedRow THUG_ROW, HENCHMAN_ROW;

inline constexpr uint8_t THUG_HOOKS[] = {
    0, 0, 2, 0,                          // header {0, count}
    0, 0, 200, 0, 0, 0, 9, 0,            // (0, 200, 0) on part 9
    0, 0, 0x6a, 0xff, 0x10, 0xff, 3, 0,  // (0, -150, -240) on part 3: the gun
};
inline constexpr uint8_t HENCHMAN_HOOKS[] = {
    0, 0, 4, 0,                             // header {0, count}
    0x9c, 0xff, 0, 0, 0xa2, 0xfe, 7, 0,     // (-100, 0, -350) on part 7
    0, 0, 0, 0, 0x84, 0xfe, 9, 0,           // (0, 0, -380) on part 9
    0x64, 0, 0, 0, 0xa2, 0xfe, 10, 0,       // (100, 0, -350) on part 10
    0, 0, 0, 0, 0x84, 0xfe, 14, 0,          // (0, 0, -380) on part 14
};

inline constexpr SCopAnimSound THUG_SOUNDS[] = {
    {1, 13, COP_FOOTSTEP, 300}, {1, 27, COP_FOOTSTEP, 300},   {8, 5, COP_SOUND, 500},    {14, 15, COP_DUST_RING, 100},
    {26, 23, COP_DUST_RING, -30}, {28, 4, COP_FOOTSTEP, 50}, {28, 14, COP_FOOTSTEP, 50},
};
inline constexpr SCopAnimSound HENCHMAN_SOUNDS[] = {
    {5, 1, COP_FOOTSTEP, 300}, {5, 21, COP_FOOTSTEP, 300},   {7, 3, COP_SOUND, 500},    {19, 15, COP_DUST_RING, 50},
    {24, 1, COP_FOOTSTEP, 50}, {24, 12, COP_FOOTSTEP, 50}, {26, 28, COP_DUST_RING, -50},
};

inline constexpr SCopVariant THUG_VARIANTS[] = {
    {THUG,
     "thug",
     100,
     {{0, 1, 13, 13, 3, 0, {0, 0}},
      {27, 28, 20, 20, 20, 1, {0, 0}},
      {27, 28, 6, 6, 4, 2, {0, 0}},
      {27, 28, 20, 20, 20, 3, {0, 0}}},
     THUG_HOOKS,
     // old mode:  0   1   2   3
     {{NT, 0, 27, NT}, {NT, NT, NT, NT}, {NT, 8, NT, 21}, {NT, NT, 19, NT}},
     3,
     150,
     &THUG_FAMILY,
     false,
     &THUG_ROW,
     {14, 15, {43, 42, 25}, 16, 17, 33, 14, 26, 18, 19, 37, 34, 35, 38, 30, 31, 39, 40, 41, 17},
     THUG_SOUNDS},
    {HENCHMAN,
     "henchman",
     100,
     {{4, 5, 4, 6, 0, 0, {0, 0}},
      {23, 24, 23, 23, 1, 1, {0, 0}},
      {23, 24, 23, 23, 1, 2, {0, 0}},
      {10, 11, 1, 1, 1, 3, {0, 0}}},
     HENCHMAN_HOOKS,
     {{NT, 3, 3, NT}, {NT, NT, NT, NT}, {NT, NT, NT, NT}, {NT, NT, NT, NT}},
     3,
     150,
     &THUG_FAMILY,
     true,
     &HENCHMAN_ROW,
     {19, 20, {38, 37, 18}, 14, 15, 15, 19, 26, 16, 19, 32, 29, 30, 33, 27, 28, 29, 35, 36, 15},
     HENCHMAN_SOUNDS},
};

class CThug : public CCop {
public:
    CThug(std::span<const uint8_t> data, uint16_t node);
    ~CThug() override;

    void Update() override;
    int32_t Hit(HITINFO* pHit) override;
    int32_t Yank(CItem* pWeb, const CVector& velocity, void* pThrowPoints) override;
    void CreateSplat(const CVector& point, int32_t arg) override;
    void SetParameterByIndex(int32_t index, int32_t value) override;
    void SetType(int32_t type) override;
    bool DispatchFamily() override;
    bool ReadFamilyMessage(CMessage* pMessage) override;
    void PreThinkFamily() override;
    bool TakeBlockedTurn() override;
    void StartBlow() override;  // a henchman throws a bomb over what is in the way

    void StartBanter();  // from the frame's first steps, for a talkative thug
    void BanterState();  // state 21
    void ShootTarget();  // state 8
    void ThrowBomb();    // state 11
    void Fall();         // state 22
    void Spit();         // once an anim, from its frame 30
    void HenchmanIdle();  // state 1 of the henchman
    // The guns: the thug's pistol, and the henchman's two guns (the officers' second variant's twin).
    int32_t FireGun() override;
    int32_t FireShot(int32_t aimed);
    int32_t FireSwatShot(int32_t aimed);
    void AimArm(const CVector& muzzle);
    int32_t ShotIndex() const;  // the firing anim's shots so far
    void CountShot();           // the next shot of the anim, its sound and the reload's wait
    // One bullet from the muzzle toward the unaimed end; showHit false shows even a hit as a miss.
    int32_t Discharge(const CVector& muzzle, CVector end, int32_t aimed, const uint8_t* pRGB, bool showHit);
    CItem* ShootTargetItem();
    bool IsHenchman() const { return mType == HENCHMAN; }

    static constexpr uint32_t NODEFLAG_TALKATIVE = 0x8000;
    static constexpr uint32_t NODEFLAG_THROWN_BOMB = 0x01;
    static constexpr int32_t BOMB_LEVEL = 0x1101;
    static constexpr int32_t NIGHT_LEVEL = 0x0201;
    static constexpr int16_t SPIT_FRAME = 30;
    static constexpr uint16_t SPIT_ANIM = 21;
    static constexpr uint32_t TARGET_GONE = 0x1000;  // the target's first baddy flag word: it is going

    int32_t mThrowCooldown = 0;  // frames
    int32_t mReloadTimer = 0;    // frames
    int32_t mReloadDelay = 0;    // frames
    int32_t mBanterTimer = 0;    // frames
    // Its own field: the trapped state's counters go on being used beside it.
    SMemHandle mhShootTarget{nullptr, 0};
    int32_t mThrowRange = 1500;  // whole units
    int32_t mThrowDamage = 10;
    int32_t mBanterLine = 0;
    int32_t mBanterSpeech = 0;
    int32_t mFuseTimer = 0;  // frames
    int32_t mLevelId = 0;
    int32_t mWobble = 0;
    int32_t mWobbleStep = 0;
    bool mSpat = false;  // the spitting anim has spat
};
