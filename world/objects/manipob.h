// Manipulable objects (props the hero carries, throws and yanks, which break at their first impact),
// the debris they scatter, and the level's carried bomb with its countdown.
#pragma once

#include <cstdint>
#include <span>

#include "core/math/vector.h"
#include "world/base/item.h"
#include "world/base/object_types.h"

struct SLineCheck;

// A MANIPOB node's object data after the position, as read and checked against the node's bytes.
struct SManipObData {
    CVector mPos;  // 20.12
    CSVector mAngles;
    uint32_t mModel = 0;
    uint32_t mEnvItem = 0;
    const uint8_t* mpDebris = nullptr;  // mDebrisCount u32 checksums in the node
    int32_t mDebrisCount = 0;
    uint16_t mFlags = 0;  // bit 0 heavy, bit 1 explosive
    int16_t mCarryOffset = 0;
    uint16_t mBreakSound = 0;
};
// False (traced, naming the node) when the data runs past the node's bytes or the debris list has no end.
bool ManipOb_ReadData(const uint8_t* pData, uint16_t node, SManipObData* pOut);

class CManipOb : public CItem {
public:
    CManipOb(const uint8_t* pData, uint16_t node);
    ~CManipOb() override;
    CManipOb(const CManipOb&) = delete;
    CManipOb& operator=(const CManipOb&) = delete;

    void Update() override;
    int32_t Hit(HITINFO* pHit) override;
    virtual void Break();  // slot 5

    void Grab();
    void Throw(const CVector& velocity);
    void Drop(const CVector& velocity);
    void ThrowAlongPath(const CVector& target, int32_t points);  // at least 2 points
    bool Yank(const CVector& holdPoint, const CVector& velocity);
    void GetHoldPoint(CVector* pOut) const;
    void Smash(const CSVector& normal, const CVector& velocity);

    static constexpr uint16_t TYPE = MANIPOB;
    static constexpr uint32_t MANIPFLAG_MOVING = 0x01;
    static constexpr uint32_t MANIPFLAG_YANKED = 0x04;
    static constexpr uint32_t MANIPFLAG_HEAVY = 0x08;
    static constexpr uint32_t MANIPFLAG_EXPLOSIVE = 0x20;

    int32_t mPathLength = 0;
    CVector* mpPath = nullptr;  // game heap
    uint32_t mPathPos = 0;
    uint16_t mBreakSound = 0;
    uint16_t mImpacts = 0;
    int16_t mCarryOffset = 0;
    uint32_t mManipFlags = 0;
    CBody* mpEnvItem = nullptr;
    const uint8_t* mpDebrisModels = nullptr;  // into the node data
    int32_t mDebrisCount = 0;
    uint8_t mPulsed = 0;
    CVector mHoldOffset;

protected:
    void PulseOnce();
    void HideEnvItem();
};

class CDebris : public CItem {
public:
    CDebris(uint32_t checksum, const CVector& position, const CVector& velocity);
    void Update() override;

    int32_t mImpacts = 0;
    int32_t mLife = 0;  // frames
};

class CL1a3Bomb : public CManipOb {
public:
    CL1a3Bomb(const uint8_t* pData, uint16_t node);
    ~CL1a3Bomb() override;
    void Kill() override;
    void Update() override;
    int32_t Hit(HITINFO* pHit) override;
    void Break() override;  // the bomb's slot 5 is its throw
    using CManipOb::Throw;
    void Throw();

    static constexpr uint16_t TYPE = L1A3BOMB;
    static constexpr uint32_t HARD_TICKS = 4260;
    static constexpr uint32_t NORMAL_TICKS = 7260;
    uint8_t mStarted = 0;
    uint8_t mExpired = 0;
    uint8_t mLanded = 0;
    uint8_t mKillPulsed = 0;  // the kill's pulse went

private:
    void Fly();
};

// Line-check helper shared by the three: a check from a to b against the environment and its objects.
bool ManipOb_CheckLine(const CVector& a, const CVector& b, SLineCheck* pCheck);
// The unit vector (4.12) of the motion from old to now.
CVector ManipOb_Direction(const CVector& old, const CVector& now);
