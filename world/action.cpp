// Action nodes: construction into the owner's list, the per-frame chain, and each kind's action.
#include "world/action.h"

#include <bit>

#include "core/system/sys.h"
#include "core/util/utils.h"
#include "world/baddy.h"
#include "world/base/message.h"

namespace {
// Speeds and steps come in 1/16 units per tick; the low four bits are dropped. Result 20.12.
int32_t SixteenthsToFixed(int32_t v) { return (v >> 4) << 12; }
}  // namespace

// Clearing doneBits on the owner keeps an earlier action's completion from being taken for this
// one's. Classes are shared between kinds: turn (0x104) and face (0x101 to 0x103) are both class
// 0x100, so starting one finishes the other.
CActionNode::CActionNode(CBaddy* pOwner, uint32_t code, uint32_t doneBits, bool finishClass)
    : mpOwner(pOwner), mCode(code), mDoneBits(doneBits) {
    // Has to come before the node is linked, or the node would mark itself finished.
    if (finishClass) pOwner->MarkActionNodes(false, code & CODE_CLASS, 0);
    mpNext = pOwner->mpActions;
    if (mpNext) mpNext->mpPrev = this;
    pOwner->mpActions = this;
    pOwner->mDoneBits &= ~doneBits;
}

CActionNode::~CActionNode() {
    if (!mpOwner) return;
    // The head moves on only if it is this node; a node with no predecessor that is not the head
    // leaves the owner's list alone.
    if (mpPrev)
        mpPrev->mpNext = mpNext;
    else if (mpOwner->mpActions == this)
        mpOwner->mpActions = mpNext;
    if (mpNext) mpNext->mpPrev = mpPrev;
}

void CActionNode::Do() { PassOn(); }

// The chain is a nested call from the newest node to the oldest. An override has to reach this
// once on every path, or the older nodes miss their update.
void CActionNode::PassOn() {
    if (mpNext) mpNext->Do();
}

// The order matters: a finished node does nothing more, and a cancelled one becomes finished
// without giving its done bits, even while delayed. With mDelay 3 the node passes on three calls
// and acts on the fourth.
bool CActionNode::StandardStart() {
    if (mFlags & FLAG_FINISHED) {
        PassOn();
        return false;
    }
    if (mFlags & FLAG_CANCEL) {
        mFlags |= FLAG_FINISHED;
        PassOn();
        return false;
    }
    if (mDelay > 0) {
        --mDelay;
        PassOn();
        return false;
    }
    return true;
}

// Bits outside KEPT_DONE_BITS are given once, while the others are given again on each call. With
// 0x11 the first call gives both bits and keeps 0x10, so a node that stays alive goes on setting
// 0x10 after the owner clears it.
void CActionNode::GiveDoneBits() {
    mpOwner->mDoneBits |= mDoneBits;
    mDoneBits &= KEPT_DONE_BITS;
}

// The next pointer is read before the delete, which unlinks and frees the node. Not to be called
// from within a node's Do, since the nodes on the call stack still read their own mpNext
// afterwards.
void CBaddy::DeleteActionNodes(bool all) {
    for (CActionNode* p = mpActions; p;) {
        CActionNode* pNext = p->mpNext;
        if (all || (p->mFlags & CActionNode::FLAG_FINISHED)) delete p;
        p = pNext;
    }
}

// Only sets flags; nodes stay linked until DeleteActionNodes. CODE_KEEP protects against all, but
// not against a matching finishClass. Returns the oldest node, or null for an empty list.
CActionNode* CBaddy::MarkActionNodes(bool all, uint32_t finishClass, uint32_t cancelClass) {
    CActionNode* pLast = nullptr;
    for (CActionNode* p = mpActions; p; p = p->mpNext) {
        const uint32_t cls = p->mCode & CActionNode::CODE_CLASS;
        if ((all && !(p->mCode & CActionNode::CODE_KEEP)) || cls == finishClass)
            p->mFlags |= CActionNode::FLAG_FINISHED;
        else if (cls == cancelClass)
            p->mFlags |= CActionNode::FLAG_CANCEL;
        pLast = p;
    }
    return pLast;
}

// ---- Turn ----

CTurnNode::CTurnNode(CBaddy* pOwner, int32_t angle, int32_t numFrames, uint32_t doneBits)
    : CActionNode(pOwner, 0x104, doneBits, true) {
    // A count of 0 would divide by zero below. After the assert the node carries on with one frame
    // and turns the whole angle at once.
    if (numFrames <= 0) {
        Sys_Assert("Turn node needs a positive frame count");
        numFrames = 1;
    }
    mFramesLeft = numFrames;
    // The division drops the remainder: 1000 over 30 frames steps 33 and ends at 990.
    mStep = angle / numFrames;
}

void CTurnNode::Do() {
    if (!(mFlags & FLAG_FINISHED)) {
        // A full turn is 4096, and the mask wraps both ways: 4090 + 33 gives 27, and 10 - 33 gives
        // 4073.
        mpOwner->mAngles.y = int16_t((mpOwner->mAngles.y + mStep) & 0xfff);
        mpOwner->mMotionReport |= mStep < 0 ? CBaddy::MOTION_TURN_NEG : CBaddy::MOTION_TURN_POS;
        if (--mFramesLeft <= 0) {
            GiveDoneBits();
            mFlags |= FLAG_FINISHED;
        }
    }
    PassOn();
}

// ---- Face ----

CFaceNode::CFaceNode(CBaddy* pOwner, CItem* pTarget, const CVector& targetPos, uint32_t doneBits, int32_t rate,
                     int32_t tolerance)
    : CActionNode(pOwner, pTarget ? 0x101 : 0x102, doneBits, true) {
    // Held by handle and not by pointer, so that Do can tell when the item has gone.
    if (pTarget) mTarget = Mem_MakeHandle(pTarget);
    mTargetPos = targetPos;
    mRate = rate;
    mTolerance = tolerance < 16 ? 16 : tolerance;
}

CFaceNode::CFaceNode(CBaddy* pOwner, int32_t yaw, uint32_t doneBits, int32_t rate, int32_t tolerance)
    : CActionNode(pOwner, 0x103, doneBits, true) {
    mTargetYaw = int16_t(yaw);
    mRate = rate;
    mTolerance = tolerance < 16 ? 16 : tolerance;
}

// Reaching the yaw does not finish the node. It goes on facing its target until the item is gone,
// it is cancelled, or it is marked finished from outside, as by a newer turn or face node.
void CFaceNode::Do() {
    if (!StandardStart()) return;
    int32_t yaw = mTargetYaw;
    if (mCode == 0x102 || mCode == 0x101) {
        CVector target = mTargetPos;
        if (mCode == 0x101) {
            const auto* pItem = static_cast<const CItem*>(Mem_GetHandlePtr(mTarget));
            if (!pItem) {
                // With the item gone the done bits are still given, so an owner waiting for them
                // is not held up.
                GiveDoneBits();
                mFlags |= FLAG_FINISHED;
                PassOn();
                return;
            }
            target = pItem->mPos;
        } else if (target.x == mpOwner->mPos.x && target.z == mpOwner->mPos.z) {
            // Standing exactly on the point leaves no direction to compute, so it counts as faced;
            // the node stays alive in case the baddy moves off.
            GiveDoneBits();
            PassOn();
            return;
        }
        CSVector angles;
        Math_AnglesToPoint(angles, mpOwner->mPos, target);
        yaw = angles.y;
    }
    const bool held = (mpOwner->mBaddyFlags & (CBaddy::BADDYFLAG_STOPPABLE | CBaddy::BADDYFLAG_NO_FACING)) != 0;
    const int32_t r = mpOwner->TurnToward(yaw, held ? 0 : mRate);
    if (r < 0) mpOwner->mMotionReport |= CBaddy::MOTION_TURN_NEG;
    if (r > 0) mpOwner->mMotionReport |= CBaddy::MOTION_TURN_POS;
    // The tolerance is inclusive on both sides: with 16, a remaining difference of 16 or -16
    // counts as faced and 17 does not.
    if (r <= mTolerance && r >= -mTolerance) GiveDoneBits();
    PassOn();
}

// ---- Land ----

CLandNode::CLandNode(CBaddy* pOwner, uint32_t doneBits) : CActionNode(pOwner, 0x302, doneBits, true) {}

// Y grows downward, so a position at or past mFallLimit is the landing and is pulled back onto it.
// If the baddy is no longer falling, the node ends without giving its done bits.
void CLandNode::Do() {
    if (!(mFlags & FLAG_FINISHED)) {
        if (!(mpOwner->mBaddyFlags & CBaddy::BADDYFLAG_FALLING)) {
            mFlags |= FLAG_FINISHED;
        } else if (mpOwner->mPos.y >= mpOwner->mFallLimit) {
            mpOwner->mPos.y = mpOwner->mFallLimit;
            GiveDoneBits();
            mFlags |= FLAG_FINISHED;
        }
    }
    PassOn();
}

// ---- Accelerate ----

CAccelNode::CAccelNode(CBaddy* pOwner, int32_t accel, int32_t targetSpeed, uint32_t doneBits)
    : CActionNode(pOwner, 0x401, doneBits, true) {
    if (accel == 0) Sys_Assert("Accelerate node needs a non-zero acceleration");
    // The conversion keeps whole units only: 40 gives 40 >> 4 = 2, stored as 8192, the same as 32.
    mStep = SixteenthsToFixed(accel);
    mTarget = SixteenthsToFixed(targetSpeed);
    if (mTarget != 0) pOwner->mBaddyFlags |= CBaddy::BADDYFLAG_MOVING2;
    // A caller may pass a plain magnitude: slowing from 8192 to 0 with a step of 4096 turns the
    // step into -4096. A step that is already negative is left alone.
    if (mTarget <= pOwner->mLocalVel.z && mStep > 0) mStep = -mStep;
}

void CAccelNode::Do() {
    // Has to run before StandardStart, which turns a cancel into finished and returns false; the
    // acceleration set on an earlier frame would otherwise stay on the owner.
    if ((mFlags & (FLAG_FINISHED | FLAG_CANCEL)) == FLAG_CANCEL || (!(mFlags & FLAG_FINISHED) && mDelay == 2))
        mpOwner->mAccel.z = 0;
    if (!StandardStart()) return;
    int32_t& speed = mpOwner->mLocalVel.z;
    // Asks whether one more step still stops short of the target. Slowing to 0 by 4096, a speed of
    // 10000 does (5904 is left), but 4000 would pass it, so the speed is set to exactly 0 instead
    // of overshooting.
    const bool short_ = mStep < 0 ? mTarget < speed + mStep : mTarget > speed + mStep;
    if (short_) {
        mpOwner->mAccel.z = mStep;
    } else {
        speed = mTarget;
        mpOwner->mAccel.z = 0;
        GiveDoneBits();
        mFlags |= FLAG_FINISHED;
        if (mTarget == 0) mpOwner->mBaddyFlags &= ~CBaddy::BADDYFLAG_MOVING2;
    }
    PassOn();
}

// ---- Attack ----

CAttackNode::CAttackNode(CBaddy* pOwner, int32_t firstFrame, uint32_t partMask, int32_t numFrames, uint32_t doneBits)
    : CActionNode(pOwner, 0x501, doneBits, true) {
    mAnim = pOwner->mAnim;
    mFirstFrame = firstFrame;
    // Inclusive: 3 frames from frame 5 cover 5 to 7.
    mLastFrame = firstFrame + numFrames - 1;
    mPartMask = partMask;
    const int32_t parts = std::popcount(partMask);
    if (parts) mpPartPositions = static_cast<CVector*>(Mem_NewAligned(size_t(parts) * sizeof(CVector), 0, 1, 0, 1));
    // With no parts, or no memory for them, the empty mask makes Do skip the melee test.
    if (!mpPartPositions) mPartMask = 0;
}

CAttackNode::~CAttackNode() {
    if (mpPartPositions) Mem_Free(mpPartPositions);
}

void CAttackNode::Do() {
    if (!(mFlags & FLAG_FINISHED)) {
        // The frame window means something only within the animation the swing began in, so a
        // change of animation ends the node without done bits. A swing that misses also stays in
        // the list until then.
        if (mpOwner->mAnim != mAnim) {
            mFlags |= FLAG_FINISHED;
        } else if (mpOwner->mFrame >= mFirstFrame && mpOwner->mFrame <= mLastFrame && mPartMask) {
            if (mpOwner->MeleeTest(mPartMask, mpPartPositions, mHavePrevious, mDoneBits != 0)) {
                GiveDoneBits();
                mFlags |= FLAG_FINISHED;
            }
            // The buffer counts as holding earlier part positions only after a first test, so the
            // first call passes 0.
            mHavePrevious = 1;
        }
    }
    PassOn();
}

// ---- Leap ----

CLeapNode::CLeapNode(CBaddy* pOwner, const SLeapParams& params, uint32_t doneBits)
    : CActionNode(pOwner, 0x702, doneBits, true) {
    if (pOwner->mLocalVel.x != 0 || pOwner->mLocalVel.z != 0) Sys_Assert("Leap node with a sideways velocity");
    mTarget = CVector(params.mTarget.x, pOwner->mPos.y, params.mTarget.z);
    CVector d = mTarget - pOwner->mPos;
    d.y = 0;
    // This default direction serves a leap to the spot the baddy is already on: x then has a
    // velocity, reaches its target on the first step, and the leap ends normally.
    CVector dir(4096, 0, 0);
    if (d.x != 0 || d.z != 0) Vec_Normalise(d >> 12, dir);
    // A direction of 4096 is 1.0, so a speed of 80 sixteenths gives 4096 * 80 >> 4 = 20480, or 5
    // units in 20.12. The product is taken in 64 bits to avoid overflow.
    mVel = CVector(int32_t((int64_t(dir.x) * params.mSpeed) >> 4), 0, int32_t((int64_t(dir.z) * params.mSpeed) >> 4));
    if (params.mFaceRate) {
        const CVector facePoint = pOwner->mPos + d * 4;
        // The face node links itself in ahead of this one, so its bit is seen by the leap within
        // the same pass. Its constructor also clears LEAP_FACED_BIT, so a stale bit cannot start
        // the leap early. The point lies past the landing spot on the same line, which keeps the
        // yaw defined on arrival.
        new CFaceNode(pOwner, nullptr, facePoint, LEAP_FACED_BIT, params.mFaceRate, params.mFaceTolerance);
    } else {
        pOwner->mDoneBits |= LEAP_FACED_BIT;
    }
}

void CLeapNode::Do() {
    if (!(mFlags & FLAG_FINISHED)) {
        if (!mStarted && (mpOwner->mDoneBits & LEAP_FACED_BIT)) {
            mpOwner->mDoneBits &= ~LEAP_FACED_BIT;
            mStarted = 1;
        }
        if (mStarted) {
            const int32_t frames = mpOwner->mFrames;
            CVector& pos = mpOwner->mPos;
            // Moves one axis and stops it on the target when the step would reach or pass it. A
            // velocity of 0 marks the axis as arrived, so the two may finish on different frames
            // and the leap ends when both are 0.
            auto step = [frames](int32_t& p, int32_t& v, int32_t target) {
                if (v == 0) return;
                const int32_t next = p + v * frames;
                if ((v > 0 && next >= target) || (v < 0 && next <= target)) {
                    p = target;
                    v = 0;
                } else {
                    p = next;
                }
            };
            step(pos.x, mVel.x, mTarget.x);
            step(pos.z, mVel.z, mTarget.z);
            if (mVel.x == 0 && mVel.z == 0) {
                mpOwner->mBaddyFlags &= ~CBaddy::BADDYFLAG_MOVING2;
                mpOwner->mMotionReport |= CBaddy::MOTION_ARRIVED;
                GiveDoneBits();
                mFlags |= FLAG_FINISHED;
            } else {
                mpOwner->mBaddyFlags |= CBaddy::BADDYFLAG_MOVING2;
                mpOwner->mMotionReport |= CBaddy::MOTION_MOVING;
            }
        }
    }
    PassOn();
}

// ---- State wait ----

CStateWaitNode::CStateWaitNode(CBaddy* pOwner, int32_t messageType)
    : CActionNode(pOwner, 0x60601, 0, false), mState(pOwner->mState), mMessageType(messageType) {}

// Code 0x60601 includes CODE_KEEP, so the wait outlives StopAllActions. It compares with the state
// at construction and sends its message once; a state that changes and returns between two updates
// goes unnoticed.
void CStateWaitNode::Do() {
    if (!(mFlags & FLAG_FINISHED) && mpOwner->mState != mState) {
        new CMessage(nullptr, mpOwner, mMessageType, nullptr);
        mFlags |= FLAG_FINISHED;
    }
    PassOn();
}
