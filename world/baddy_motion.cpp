// The baddy's motion: the per-frame motion step with timed moves and waits, turning, ground following,
// the falling check, motion animations, direction codes and the dust ring.
#include "core/math/matrix.h"
#include "core/system/sys.h"
#include "effects/bit.h"
#include "world/baddy.h"
#include "world/world_services.h"

// Moves a baddy frame by frame, with 20.12 positions whose y grows downwards and angles of 4096 to
// the turn. ApplyMotion lets a timed move take the frame first, then a wait, and otherwise
// integrates velocity and spin; that last path ends by clearing mMotionReport, so ChooseIdleAnim
// has to read its bits before then. TurnToward and FollowGround write yaw and height directly,
// while CheckGroundBelow moves nothing and just records the fall limit and flag.
void CBaddy::ApplyMotion(bool limited) {
    if (mTimedLength != 0) {
        mTimedElapsed += mFrames;
        // The pose is worked out from the start each time, so rounding does not pile up. Clearing
        // mCountdown ends the move early, yet still at mTimedTo.
        if (mTimedElapsed < mTimedLength && mCountdown != 0) {
            mPos = mTimedFrom + mTimedStep * mTimedElapsed;
            mAngles = (mTimedAnglesFrom + mTimedAnglesStep * mTimedElapsed).WrapAngles();
            return;
        }
        mTimedElapsed = 0;
        mTimedLength = 0;
        mCountdown = 0;
        mPos = mTimedTo;
        mAngles = mTimedAnglesTo;
        return;
    }
    if (mTimedElapsed != 0) {
        // Without a timed length, mTimedElapsed is a wait running down; clearing mCountdown cuts
        // it short.
        if (mFrames < mTimedElapsed && mCountdown != 0) {
            mTimedElapsed -= mFrames;
            return;
        }
        mTimedElapsed = 0;
        mCountdown = 0;
        return;
    }
    mUp = CSVector();
    mContact = 0;
    int32_t n = mFrames;
    if (limited) {
        // With 2 left in mCounter and 3 frames due, 2 are moved and later limited calls stand
        // still.
        n = mCounter < mFrames ? mCounter : mFrames;
        mCounter -= n;
    }
    if (n > 0) {
        if (mBaddyFlags & BADDYFLAG_LOCAL_MOTION) {
            if (!(mMotionReport & MOTION_SKIP_LOCAL)) {
                mLocalVel += mAccel;
                SMatrix m{};
                Math_RotMatrixFromAngles(mAngles, m);
                CVector w;
                // Shifting down by 6 and back leaves headroom in the matrix product, at the cost
                // of the low 6 bits.
                Math_ApplyMatrixLong(m, mLocalVel >> 6, w);
                w <<= 6;
                mAngles = (mAngles + mSpin).WrapAngles();
                mPos += w * n;
                mPos += mVel * n;
            }
        } else {
            mVel += mAccel;
            mVel.Decay(mVelDecay).SnapSmall();
            mPos += mVel * n;
            mAngles = (mAngles + mSpin * n).WrapAngles();
            mSpin += mSpinAccel;
            mSpin.Decay(mSpinDecay).SnapSmall();
        }
    }
    mMotionReport = 0;
}

int32_t CBaddy::TurnToward(int32_t yaw, int32_t rate) {
    const int32_t current = mAngles.y;
    int32_t d = yaw - current;
    if (d < -2048) d += 4096;
    if (d > 2048) d -= 4096;
    auto stop = [this]() {
        mSpin.y = 0;
        mSpinAccel.y = 0;
    };
    if (d == 0) {
        stop();
        return 0;
    }
    // The rate is in 256ths of the remaining turn: from 4000 to 100 the short way is 196, so rate
    // 64 turns 49 to 4049 and returns 147.
    const int32_t s = (d * rate) >> 8;
    // The unwrapped target on the side of the current yaw the turn goes.
    const int32_t target = current + d;
    const int32_t next = current + s;
    // A step that rounds to zero, lands on the target or passes it snaps to the yaw; otherwise a
    // small remainder could stall short of it.
    if (s == 0 || (next - target > 0) != (current - target > 0) || next == target) {
        mAngles.y = int16_t(yaw & 0xfff);
        stop();
        return 0;
    }
    mAngles.y = int16_t(next & 0xfff);
    return d - s;
}

int32_t CBaddy::FollowGround(int32_t force, int32_t above, int32_t below) {
    if (mBaddyFlags & BADDYFLAG_NO_GROUND) return 1;
    bool due = force != 0;
    if (!due) {
        const bool moving =
            (mBaddyFlags & BADDYFLAG_MOVING) ||
            ((mBaddyFlags & BADDYFLAG_MOVING2) && ((mBaddyFlags & BADDYFLAG_ROUTE) || (mRequests & 0x04)));
        if (mpGroundObject || moving) {
            mGroundCount = uint8_t(mGroundCount + mFrames);
            due = mGroundCount >= mGroundInterval;
        }
    }
    if (due) {
        const CVector feet(mPos.x, mPos.y + (int32_t(mFootOffset) << 12), mPos.z);
        int32_t floor = 0;
        CItem* pObject = nullptr;
        if (!WorldServices.mpFloorHeight(feet, above, below, &floor, &pObject)) return 0;
        mpGroundObject = pObject;
        if (pObject) {
            // An object moving vertically is led by its speed and stays remembered, which keeps
            // the probes going while the baddy stands still.
            if (pObject->mVel.y != 0)
                floor += pObject->mVel.y;
            else
                mpGroundObject = nullptr;
        }
        mGroundY = floor;
        // An interval of 0 makes the first counted call probe at once; 30 applies from then on.
        if (mGroundInterval == 0) mGroundInterval = 30;
        mGroundCount = 0;
    }
    const int32_t target = mGroundY - (int32_t(mFootOffset) << 12);
    if (target == mPos.y) return 2;
    // A quarter of the gap closes per call, then the rest snaps if within 3 units (30 on a moving
    // object), so a 4 unit gap closes in one call.
    mPos.y += (target - mPos.y) >> 2;
    const int32_t gap = target - mPos.y;
    const int32_t limit = (mpGroundObject ? 30 : 3) << 12;
    if (gap > limit || gap < -limit) return 1;
    mPos.y = target;
    return 2;
}

int32_t CBaddy::CheckGroundBelow(int32_t above, int32_t margin) {
    int32_t floor = 0;
    if (!WorldServices.mpFloorHeight(mPos, above, 4096, &floor, nullptr)) {
        mFallLimit = mPos.y - 100;
        DisableShadow();
        mBaddyFlags &= ~BADDYFLAG_FALLING;
        return -1;
    }
    const int32_t limit = floor - (int32_t(mFootOffset) << 12);
    // The margin is in 20.12 like the positions, and a drop within it returns 0 with the flag and
    // mFallLimit untouched.
    if (limit - mPos.y > margin) {
        DisableShadow();
        mBaddyFlags |= BADDYFLAG_FALLING;
        mFallLimit = limit;
        return limit - mPos.y;
    }
    return 0;
}

void CBaddy::ChooseIdleAnim() {
    const int32_t start = mMotionAnims[0], moving = mMotionAnims[1];
    if (mMotionReport & MOTION_MOVING) {
        // The start clip plays once before the moving cycle; equal entries mean there is none.
        if (start != moving) {
            if (mAnim != start && mAnim != moving) {
                RunAnim(start, 0, -1);
                return;
            }
            if (mAnim == start && !mAnimDone) return;
        }
        CycleAnim(moving, 1);
        return;
    }
    for (int32_t k = 0; k < 2; ++k) {
        if (!(mMotionReport & (k == 0 ? MOTION_TURN_NEG : MOTION_TURN_POS))) continue;
        const int32_t anim = mMotionAnims[2 + k];
        if (mAnim != anim || mAnimDone) RunAnim(anim, 0, -1);
        return;
    }
    CycleAnim(mMotionAnims[4], 1);
}

void CBaddy::OffsetByDirection(const CVector& point, int32_t step, int32_t code, CVector& out) const {
    out = point;
    const int32_t extra = (code & 0x20) ? 2 : 0;
    // Code 0x29 is direction 1 with x doubled and 2 added to both, giving 4 steps in x and 3 in z.
    const int32_t mx = ((code & 0x08) ? 2 : 1) + extra;
    const int32_t mz = ((code & 0x10) ? 2 : 1) + extra;
    static constexpr int8_t DX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    static constexpr int8_t DZ[8] = {1, 1, 0, -1, -1, -1, 0, 1};
    out.x += DX[code & 7] * mx * step;
    out.z += DZ[code & 7] * mz * step;
}

void CBaddy::SpawnDustRing(const CVector* pOffset) {
    CVector point = mPos;
    if (pOffset) {
        SMatrix m{};
        Math_RotMatrixFromAngles(mAngles, m);
        CVector w;
        Math_ApplyMatrixLong(m, *pOffset, w);
        point += w;
    }
    int32_t floor = 0;
    WorldServices.mpFloorHeight(point, 300, 600, &floor, nullptr);
    point.y = floor - (10 << 12);
    Bit_SpawnFlatBitRing(point, 24, 8, 1, 512, 32, 16, 0);
}
