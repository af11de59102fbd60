// Action nodes: small objects a baddy attaches to itself to carry out one timed action over several
// frames (turn, face, land, reach a speed, leap, swing an attack, wait for a state change).
#pragma once

#include <cstdint>

#include "core/math/vector.h"
#include "core/memory/mem.h"
#include "world/base/item.h"

class CBaddy;

class CActionNode : public CClass {
public:
    ~CActionNode() override;  // unlinks the node from its owner's list
    CActionNode(const CActionNode&) = delete;
    CActionNode& operator=(const CActionNode&) = delete;
    virtual void Do();  // acts, then passes the update on to the next node

    static constexpr uint32_t CODE_CLASS = 0xFF00;
    static constexpr uint32_t CODE_KEEP = 0x20000;  // survives CBaddy::StopAllActions
    static constexpr uint32_t FLAG_FINISHED = 0x01;
    static constexpr uint32_t FLAG_CANCEL = 0x04;
    static constexpr uint32_t KEPT_DONE_BITS = 0xF0F0;

    CBaddy* mpOwner = nullptr;
    uint32_t mCode = 0;
    int32_t mDelay = 0;  // calls to pass before acting
    uint32_t mFlags = 0;
    uint32_t mDoneBits = 0;
    CActionNode* mpPrev = nullptr;
    CActionNode* mpNext = nullptr;

protected:
    // Pushes the node at the head of the owner's list; with finishClass, the owner's nodes of that class
    // that existed before are finished (the new one is not among them).
    CActionNode(CBaddy* pOwner, uint32_t code, uint32_t doneBits, bool finishClass);
    void PassOn();
    // The standard start: false when the node is not to act on this call (it has then passed on).
    bool StandardStart();
    void GiveDoneBits();
};

class CTurnNode : public CActionNode {
public:
    CTurnNode(CBaddy* pOwner, int32_t angle, int32_t numFrames, uint32_t doneBits);
    void Do() override;
    int32_t mFramesLeft = 0;
    int32_t mStep = 0;  // yaw per frame
};

class CFaceNode : public CActionNode {
public:
    // 0x101 toward the item, or 0x102 toward targetPos when there is no item.
    CFaceNode(CBaddy* pOwner, CItem* pTarget, const CVector& targetPos, uint32_t doneBits, int32_t rate,
              int32_t tolerance);
    CFaceNode(CBaddy* pOwner, int32_t yaw, uint32_t doneBits, int32_t rate, int32_t tolerance);  // 0x103
    void Do() override;
    SMemHandle mTarget = {nullptr, 0};
    CVector mTargetPos;
    int16_t mTargetYaw = 0;
    int32_t mTolerance = 16;
    int32_t mRate = 0;  // 8.8
};

class CLandNode : public CActionNode {
public:
    CLandNode(CBaddy* pOwner, uint32_t doneBits);
    void Do() override;
};

class CAccelNode : public CActionNode {
public:
    // Speeds and accelerations in 1/16 units per tick.
    CAccelNode(CBaddy* pOwner, int32_t accel, int32_t targetSpeed, uint32_t doneBits);
    void Do() override;
    int32_t mStep = 0;    // 20.12
    int32_t mTarget = 0;  // 20.12 forward speed
};

class CAttackNode : public CActionNode {
public:
    CAttackNode(CBaddy* pOwner, int32_t firstFrame, uint32_t partMask, int32_t numFrames, uint32_t doneBits);
    ~CAttackNode() override;
    CAttackNode(const CAttackNode&) = delete;
    CAttackNode& operator=(const CAttackNode&) = delete;
    void Do() override;
    int32_t mAnim = 0;
    int32_t mFirstFrame = 0;
    int32_t mLastFrame = 0;
    uint32_t mPartMask = 0;
    CVector* mpPartPositions = nullptr;  // one a set mask bit
    int32_t mHavePrevious = 0;
};

struct SLeapParams {
    CVector mTarget;
    int32_t mSpeed = 0;  // 1/16 units per tick
    int32_t mFaceRate = 0;
    int32_t mFaceTolerance = 16;
};

class CLeapNode : public CActionNode {
public:
    CLeapNode(CBaddy* pOwner, const SLeapParams& params, uint32_t doneBits);
    void Do() override;
    CVector mVel;  // y = 0
    CVector mTarget;
    int32_t mStarted = 0;
};

class CStateWaitNode : public CActionNode {
public:
    CStateWaitNode(CBaddy* pOwner, int32_t messageType);
    void Do() override;
    int32_t mState = 0;
    int32_t mMessageType = 0;
};

// Done bit the leap's face node gives when it faces the leap.
constexpr uint32_t LEAP_FACED_BIT = 0x10000;
