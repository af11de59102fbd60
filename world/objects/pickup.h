// Pickups: the collectable objects of PowerUpList (web fluid, comics, trigger pickups, fire-web
// cartridges, armour, health and the training pick-up), which spin, fall, blink out and are collected.
#pragma once

#include <cstdint>

#include "core/math/vector.h"
#include "world/base/item.h"

class CFlatBit;
class CPlayer;

// Pickup types, kept in the object type field.
constexpr int16_t PICKUP_WEBFLUID = 8;
constexpr int16_t PICKUP_COMIC = 10;
constexpr int16_t PICKUP_TRIGGER = 11;
constexpr int16_t PICKUP_FIREWEB = 12;
constexpr int16_t PICKUP_ARMOUR = 13;
constexpr int16_t PICKUP_SMALLHEALTH = 14;
constexpr int16_t PICKUP_MEDIUMHEALTH = 15;
constexpr int16_t PICKUP_LARGEHEALTH = 16;
constexpr int16_t PICKUP_TRAINING = 18;

// Creation flags.
constexpr int32_t PICKUPFLAG_FALL = 0x04;
constexpr int32_t PICKUPFLAG_POP_UP = 0x08;
constexpr int32_t PICKUPFLAG_NO_FLOOR = 0x10;

class CPickup : public CItem {
public:
    // signalNode 0xFFFF: none.
    CPickup(int16_t type, const CVector& position, const CVector& velocity, int32_t flags, int32_t value,
            uint16_t signalNode);
    ~CPickup() override;
    CPickup(const CPickup&) = delete;
    CPickup& operator=(const CPickup&) = delete;

    void Kill() override;
    void Update() override;
    void OnSuspend() override;

    void SetNode(uint16_t node);
    void SetGravity(int32_t accelY, uint8_t dampingShift);
    int32_t Collect(CPlayer* pHero);  // 1: taken (and killed)

    static constexpr int16_t PERMANENT = -1;
    static constexpr uint32_t FAR_FROM_HERO = 8000;  // whole units

    uint8_t mHasNode = 0;
    uint8_t mIs3d = 0;
    uint8_t mBlinkOn = 1;
    uint8_t mFalling = 0;
    uint8_t mNoFloor = 0;
    uint8_t mRestHeight = 128;  // whole units
    uint16_t mTrigNode = NO_NODE;
    uint16_t mSignalNode = NO_NODE;
    int32_t mFloorY = 0;  // 20.12; -1 none found, -2 to -5 failed retries
    CVector mHome;
    uint8_t mFlash = 0;
    int16_t mLife = 0;  // updates; PERMANENT
    CFlatBit* mpSprite = nullptr;
    uint32_t mLastSpeech = 0;  // GameTicks

private:
    void StepLife();
    void Move();
    void SetTrainingModel();
    bool MayRemark() const;
    // The remark's variant is first + Rand_Int(choices) when choices > 0, drawn only when the hero speaks,
    // so a refused pickup in reach leaves the random sequence (and a demo's replay of it) alone.
    void Remark(int32_t line, int32_t first, int32_t choices = 0);
};

// A new pickup of the type at the position, or null (no memory, or the difficulty removes it);
// signalNode -1 or 0xFFFF when it signals nothing.
CItem* Pickup_Create(int32_t type, const CVector& position, int32_t flags, int32_t value, int32_t signalNode);
void Pickup_SetNode(CItem* pPickup, uint16_t node);  // collected, it pulses the node's links
// Moves the point a pickup's update copies to its position (20.12).
void Pickup_MoveHome(CItem* pPickup, const CVector& delta);
