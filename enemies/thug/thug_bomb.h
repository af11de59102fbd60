// The henchman's bomb: a ballistic item in BulletList that bounces at half speed, glows, blinks and blows
// up on its fuse, hurting the baddies, the environment objects and the hero in its radius.
#pragma once

#include <cstdint>

#include "core/math/vector.h"
#include "world/objects/background.h"

class CGlow;

class CThugBomb : public CExplosive {
public:
    // speed: whole units a frame; radius: whole units; ppTargets: the list the blast hurts first.
    CThugBomb(const CVector& start, const CVector& aim, int32_t speed, int16_t damage, uint16_t radius,
              CItem** ppTargets, uint32_t model, uint8_t explodeOnContact, uint8_t spare);
    ~CThugBomb() override;
    void Update() override;
    void Init(uint32_t model, uint8_t explodeOnContact);
    void Blast();
    // The launch velocity (20.12 a frame) that lands a bomb thrown at the speed on the aim point.
    static CVector LaunchVelocity(const CVector& start, const CVector& aim, int32_t speed);

    int16_t mDamage = 0;
    uint16_t mBlastRadius = 0;  // whole units
    uint32_t mStartTick = 0;
    uint8_t mLanded = 0;
    uint8_t mExplodeOnContact = 0;
    uint8_t mExplodeDue = 0;
    uint8_t mGlowColour[3] = {100, 50, 0};
    CGlow* mpGlow = nullptr;  // protected, owned here
    int32_t mShadowLevel = 0;  // 0..50

    static constexpr int32_t FUSE = 120;      // ticks
    static constexpr int32_t BLINK = 90;      // ticks
    static constexpr int32_t LONG_FUSE_LEVEL = 0x1101;
};
