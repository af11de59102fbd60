// The helicopter's gun: the sweeping burst across the hero, the point shots of a strafe along a chain of
// way points, the tracer with its muzzle flash, and the gun parts turned toward the aim.
#include "core/probe/utils_probe.h"
#include "core/sound/dcsfx.h"
#include "core/system/pctimer.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "effects/bit.h"
#include "enemies/chopper/chopper_internal.h"
#include "hero/hero.h"
#include "hero/player.h"
#include "world/trig.h"
#include "world/world_services.h"

namespace {

CVector NodePosition(int32_t node) { return Baddy_ReadNode(node).mPos; }
}  // namespace

// Lays out a line of shots centred on the hero: it starts one sweep before the aim point and ends
// about as far beyond. UpdateGun then walks it by mShots, so the line stays put if the hero moves.
void CChopper::StartBurst() {
    CPlayer* pHero = Hero_Get();
    const CVector hero = pHero ? pHero->mPos : CVector();
    CVector sweep;
    if (pHero && pHero->mOnWall) {
        const int32_t s = (TickCount.load() & 1) ? 4096 : -4096;
        // mUp x (0, s, 0), in 4.12.
        const CVector up = pHero->mUp;
        const CVector across((-up.z * s) >> 12, 0, (up.x * s) >> 12);
        Vec_Normalise(across, sweep);
        sweep *= 400;
        mBurstStart = hero - sweep;
    } else {
        // The yaw difference is wrapped to -2048..2047 so the sweep leans toward the target yaw by
        // the shorter way. Base 4000 and target 100 differ by 196, not -3900, giving 4000 + 800.
        const int32_t yaw = mBaseAngle + (((((mTargetYaw - mBaseAngle) & 0xfff) + 2048) & 0xfff) - 2048 >= 0 ? 800 : -800);
        Vec_FromAngles(sweep, 200, CSVector(0, yaw, 0));
        CVector aim = hero;
        int32_t floor = 0;
        if (pHero && !pHero->mCrawling && WorldServices.mpFloorHeight &&
            WorldServices.mpFloorHeight(hero, 300, 300, &floor, nullptr))
            aim.y = floor;
        mBurstStart = aim - sweep;
    }
    mBurstLength = 8 + Rand_Int(4);
    // Half the length brings the middle shot onto the aim point. With a length of 8 the step is a
    // quarter of the sweep, so shot 4 hits the centre and shot 8 lies a full sweep past it.
    mBurstStep = sweep / (mBurstLength >> 1);
    mShots = 0;
    mShootMode = CHOPPER_GUN_BURST;
}

void CChopper::UpdateGun() {
    if (!mGunSound && WorldServices.mpPlayPositional) mGunSound = WorldServices.mpPlayPositional(SOUND_GUN, mPos, 0);
    if ((Chopper_UpdateFrameCount() & 3) != 0) return;
    CVector muzzle;
    switch (mShootMode) {
        case CHOPPER_GUN_BURST: {
            const CVector aim = mBurstStart + mBurstStep * mShots;
            CVector pivot;
            HookPosition(&pivot, 0);
            // Doubles the distance from the pivot, so the tracer carries on past the swept point
            // instead of stopping there: a point 1000 units out is aimed at 2000.
            mAimPoint = aim + (aim - pivot);
            mHasAim = 1;
            HookPosition(&muzzle, 1);
            FireTracer(muzzle, mAimPoint);
            // Shots 0 to mBurstLength are fired, one more than the length.
            if (++mShots > mBurstLength) mShootMode = CHOPPER_GUN_OFF;
            return;
        }
        case CHOPPER_GUN_POINT:
            HookPosition(&muzzle, 1);
            FireTracer(muzzle, mGunTarget);
            // Tells StrafeWayPoints that this target is used up; until it sets the next one, the
            // gun repeats the same point.
            mShotFired = 1;
            return;
        // CHOPPER_GUN_OFF ends up here too, so call this only while a shooting mode is set.
        default: Sys_Assert("Unknown shooting mode!"); return;
    }
}

void CChopper::FireTracer(const CVector& muzzle, const CVector& target) {
    new CGlowFlash(muzzle, 5, 160, 144, 96, 16, 0, 0, 0, 0, 50, 20, 1, 20, 10, 40, 20, 10, 2);
    Chopper_FireTracer(muzzle, target, this, 5);
}

void CChopper::AimGun() {
    if (!mHasAim || !mpParts) return;
    CVector pivot;
    HookPosition(&pivot, 0);
    CSVector angles;
    Math_AnglesToPoint(angles, pivot, mAimPoint);
    mpParts[CHOPPER_GUN_PITCH].mRotation.x = angles.x;
    // The yaw part hangs from the body, so the body's heading is taken off: aim 100 with body 4000
    // gives 196.
    mpParts[CHOPPER_GUN_YAW].mRotation.y = int16_t((angles.y - mAngles.y) & 0xfff);
}

void CChopper::StrafeWayPoints() {
    switch (mSubState) {
        case 0:
            FinishFacing();
            mHeightMode = 4;
            mSubState = 1;
            [[fallthrough]];
        case 1:
            if (FlyToward(mTargetPos)) {
                mHeightMode = 5;
                // Primes the handshake with UpdateGun, so substate 3 sets the first target without
                // waiting for a shot.
                mShotFired = 1;
                mSubState = 2;
            }
            return;
        case 2: {
            const SScriptNodeView node = Baddy_ReadNode(mRegs[0] & 0xFFFF);
            int32_t next = -1, nextAt = -1;
            for (int32_t i = 0; i < node.mLinkCount && next < 0; ++i) {
                const uint16_t link = uint16_t(node.mpLinks[2 + 2 * i] | node.mpLinks[3 + 2 * i] << 8);
                if (Baddy_ReadNode(link).mKind == NODE_IDSCRIPTPOINT) next = link, nextAt = i;
            }
            // At the chain's end the last leg's fourth point is aimed at but not yet shot: it goes first.
            if (next < 0 && mShootMode == CHOPPER_GUN_POINT && !mShotFired) return;
            // Sent only after the wait above, so a node's pulses go out once. The link being
            // followed is left out; at the chain's end nextAt is -1 and all links are pulsed.
            for (int32_t i = 0; i < node.mLinkCount; ++i) {
                const uint16_t link = uint16_t(node.mpLinks[2 + 2 * i] | node.mpLinks[3 + 2 * i] << 8);
                if (i != nextAt) Trig_SendPulseToNode(link);
            }
            if (next < 0) {
                mShootMode = CHOPPER_GUN_OFF;
                mState = CHOPPER_CIRCLE;
                mSubState = 0;
                return;
            }
            // The cast turns an index of 0x8000 or more negative, hence the 0xFFFF masks wherever
            // a node is read.
            mRegs[1] = int16_t(next);
            mRegs[2] = 0;
            mShootMode = CHOPPER_GUN_POINT;
            mSubState = 3;
            [[fallthrough]];
        }
        case 3:
            if (mShotFired) {
                mShotFired = 0;
                const CVector from = NodePosition(mRegs[0] & 0xFFFF), to = NodePosition(mRegs[1] & 0xFFFF);
                // Quarters 0 to 3 of the leg: from x = 0 to 800 the targets are 0, 200, 400 and
                // 600. The far node is left to the next leg as its first point, so it is not shot
                // twice.
                mGunTarget = from + (to - from) * mRegs[2] / 4;
                mAimPoint = mGunTarget;
                mHasAim = 1;
                if (++mRegs[2] == 4) {
                    mRegs[0] = mRegs[1];
                    mSubState = 2;
                }
            }
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}
