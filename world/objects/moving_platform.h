// Platforms: scripted scenery (lifts, moving walls, crushers, breakable panels, growing shapes) that
// moves toward targets, scales, pushes the hero out of its way and hurts or heals him on contact.
#pragma once

#include <cstdint>
#include <span>

#include "world/baddy.h"

class CPlatform : public CBaddy {
public:
    // Node object data: position (3 x int32 whole units, 4-aligned), rotation (3 x int16), then the
    // script; all within the given bytes. The first update runs the script.
    CPlatform(std::span<const uint8_t> data, uint16_t node);
    ~CPlatform() override;
    CPlatform(const CPlatform&) = delete;
    CPlatform& operator=(const CPlatform&) = delete;

    void Update() override;
    int32_t Hit(HITINFO* pHit) override;
    void Move() override;
    int32_t ExecuteCommand(uint16_t command) override;
    void SetVariable(uint16_t variable) override;
    int32_t GetVariable(uint16_t variable) override;

    // The hero's motion found him standing on the platform (the arguments are not read).
    void Touch(CItem* pHero, const CVector& position, const CSVector& up);
    void ContactPlayer();

    static constexpr uint32_t SCRIPTFLAG_MOVING = 0x01;
    static constexpr uint32_t SCRIPTFLAG_PUSH = 0x04;
    static constexpr int32_t ATTR_SPEED = 0, ATTR_BREAKABLE = 1, ATTR_MOTION = 2;

    uint16_t mScaleFrames[3] = {0, 0, 0};  // 30 Hz frames of scale change left
    int16_t mScaleStep[3] = {0, 0, 0};     // per frame; 4096 = the full model size
    int32_t mScaleTicks = 0;               // a tick of scaling carried to the next update (0 or 1)
    int16_t mContactValue = 0;             // > 0 damage, < 0 healing
    int32_t mTouched = 0;
    int32_t mUntouchedFrames = 0;
    uint32_t mVoices = 0;
    int32_t mSoundPeriod = -1;
    int32_t mMoveDir[3] = {0, 0, 0};   // whole units
    int32_t mPushHalf[3] = {0, 0, 0};  // 20.12

private:
    void SetTarget(const CVector& target);
    void StartScale(int32_t firstAxis, int32_t lastAxis);
    void StopSound();
    void Integrate();
};

// The platform of a PLATFORM node (its data runs to the node's end), or null.
CItem* Platform_Create(const uint8_t* pData, uint16_t node);
