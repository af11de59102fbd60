// Trigger-driven level mechanisms of ControlBaddyList: switches (two environment parts, one shown at
// a time, and the training targets), laser fences and beams that burn the hero, and trip wires.
#pragma once

#include <cstdint>

#include "core/math/vector.h"
#include "world/base/item.h"
#include "world/base/object_types.h"

class CPolyLine;
class CWavyBeam;

class CSwitch : public CItem {
public:
    CSwitch(const uint8_t* pData, uint16_t node);
    ~CSwitch() override = default;
    CSwitch(const CSwitch&) = delete;
    CSwitch& operator=(const CSwitch&) = delete;
    void Update() override;

    void Press();
    const CVector* GetTargetPoint() const;
    void PulseResultNode(int32_t kind);  // 0 to 3

    static constexpr uint16_t TYPE = SWITCH;
    enum EState : int32_t { OFF, UP, DOWN, TARGET, TARGET_NEGATIVE, FADING };

    int32_t mTimer = 0;  // ticks
    uint16_t mReturnTime = 0;
    int32_t mState = OFF;
    CBody* mpUpPart = nullptr;  // null when its checksum found no environment item
    CBody* mpDownPart = nullptr;
    CVector mUpPos;
    CVector mDownPos;
    uint8_t mNegative = 0;

private:
    void GoDown();
    void GoUp();
    void AddScore(int32_t step) const;
};

// The first switch of ControlBaddyList with the part, or null.
CSwitch* Switch_FindByPart(const CBody* pPart);
// The switch-face bit: bit 25 of a face record's word at offset 12.
constexpr uint8_t SWITCH_FACE_BIT = 0x02;  // in byte 15

class CLaserFence : public CItem {
public:
    CLaserFence(const uint8_t* pData, uint16_t node, bool fence);
    ~CLaserFence() override;
    CLaserFence(const CLaserFence&) = delete;
    CLaserFence& operator=(const CLaserFence&) = delete;
    void Update() override;

    static constexpr uint16_t TYPE = LASERFENCE;
    CVector mEnd;
    int32_t mMinX = 0, mMaxX = 0;  // 20.12
    int32_t mMinZ = 0, mMaxZ = 0;
    uint8_t mIsFence = 0;
    CWavyBeam* mpBeam = nullptr;
    uint8_t mInert = 0;  // the node's links name no other end: it does nothing
};

class CTripWire : public CItem {
public:
    CTripWire(const uint8_t* pData, uint16_t node);
    ~CTripWire() override;
    CTripWire(const CTripWire&) = delete;
    CTripWire& operator=(const CTripWire&) = delete;
    void Update() override;

    static constexpr uint16_t TYPE = TRIPWIRE;
    uint8_t mRGB[3] = {32, 0, 0};
    uint8_t mTripped = 0;
    uint16_t mCounter = 0;
    uint16_t mPulseNode = NO_NODE;
    CVector mEnd;
    CPolyLine* mpLine = nullptr;
    uint8_t mInert = 0;  // the node's links are not a POINT and a node to pulse: it does nothing

private:
    void SetColour(uint8_t r, uint8_t g, uint8_t b);
};
