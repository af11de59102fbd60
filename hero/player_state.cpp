// The hero's state function: the pipeline every frame runs around the branch of the current state.
#include <algorithm>
#include <cstdlib>

#include "core/config/pcinput_bindings.h"
#include "core/input/pcinput.h"
#include "core/system/play_flags.h"
#include "core/util/utils.h"
#include "core/math/matrix.h"
#include "core/memory/mem.h"
#include "core/probe/utils_probe.h"
#include "core/save/savegame.h"
#include "core/sound/dcsfx.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "effects/bit.h"
#include "hero/player.h"
#include "hero/player_internal.h"
#include "render/dcrender.h"
#include "render/m3dutils.h"
#include "world/camera.h"
#include "world/base/object_types.h"
#include "world/objects/manipob.h"
#include "world/objects/pickup.h"
#include "world/trig.h"

// Runs the hero's whole frame: timers and effects, then movement and surface, then the branch of
// the current state, then everything that depends on its outcome. UpdateStates drives the order
// and ends in AfterStates, which turns stick and heading into velocity, deals with enemies,
// pickups and triggers, and poses the model. A frozen hero leaves after the timers, so the rest is
// skipped for that frame. Button presses are shared by all the steps: a step that acts on one
// clears it in both button arrays, and AfterStates clears nearly all the others at the end.
uint8_t ClearColourRestore = 0;
uint8_t LookInversion = 0;

namespace {
// Counts down by the ticks of this frame and stops at zero, so a long frame cannot push a timer
// negative.
int32_t CountDown(int32_t v, int32_t e) { return v > e ? v - e : 0; }
bool StickMoved(const CPlayer* p) { return p->mStickX != 0 || p->mStickY != 0; }

// A marker or glow item of the "items" model; null when the heap has no room.
CItem* NewBodyPart(uint16_t model, uint16_t type) {
    auto* p = new CItem;
    if (!p) return nullptr;
    p->SetModel("items");
    p->mFlags |= CBody::BODYFLAG_SUPER;
    p->mModel = model;
    p->mType = type;
    p->AddToList(&VantorAdditionalBodyPartsList);
    return p;
}
// Takes the handle by reference and empties it even when its item is already gone, so the owner
// can make a new one later.
void DeleteHandle(SMemHandle& h) {
    if (void* p = Mem_GetHandlePtr(h)) delete static_cast<CItem*>(p);
    h = {nullptr, 0};
}
}  // namespace

// The stick looks around in target mode; past the aim's reach the hero turns instead.
void Player_TargetLook(CPlayer* p) {
    // While target mode is off, or is still blending in or out, the aim is held at zero so the
    // next look starts from the centre.
    if (!p->mInTargetMode || p->mTargetBlendFrames > 0 || p->mTargetExitFrames > 0) {
        AimYaw = AimPitch = AimExtra = 0;
        return;
    }
    const int32_t e = Player_Elapsed(p);
    SPadButton* b = p->mpInput->mButtons;
    const int32_t fire = KidModeControls ? BTN_JUMP : BTN_SWING;
    if (b[fire].mPressed && !p->mpSwingWeb) {
        // Clearing the press here keeps the later steps from also reading it as a jump or a swing.
        b[fire].mPressed = p->mCutSceneButtons[fire].mPressed = 0;
        p->mFireRequest = 1;
    }
    if (p->mStickX && !p->mWebButtonLatch) {
        // Stick deflection, hold ramp and elapsed ticks multiply before the shift: a stick of 80,
        // a ramp of 32 and 2 ticks give 10 * 32 * 2 >> 8 = 2. Note that mStickX moves AimPitch and
        // mStickY moves AimYaw.
        const int32_t d = (p->mStickX >> 3) * p->mStickHoldRamp * e >> 8;
        const int32_t pitch = LookInversion ? AimPitch - d : AimPitch + d;
        // A step past a quarter turn is dropped, not clamped, so the aim stays at its last
        // accepted value.
        if (std::abs(pitch) <= 1024) AimPitch = pitch;
    }
    if (p->mStickY && !p->mWebButtonLatch) {
        AimYaw += (p->mStickY >> 3) * p->mStickHoldRamp * e >> 8;
        // What lies beyond a quarter turn goes to the body: an AimYaw of 1100 turns the heading by
        // 76, with the sign reversed on a ceiling.
        const int32_t excess = AimYaw > 1024 ? AimYaw - 1024 : AimYaw < -1024 ? AimYaw + 1024 : 0;
        if (excess) p->SetHeading(p->mOnCeiling ? p->GetHeading() - excess : p->GetHeading() + excess, 0);
    }
}

// Starts whatever follows a finished animation and returns the finished one's number, or -1 if
// nothing follows. mAnimEnded records the end in both cases. The table is asked first, and a zero
// entry there leaves the choice to the switch.
int32_t CPlayer::AnimFollowOn() {
    mAnimEnded = mAnimDone ? mAnim : -1;
    if (!mAnimDone) return -1;
    // Kept because SetMove may change mAnim before the number is returned.
    const int32_t anim = mAnim;
    if (anim >= 0 && anim < MAX_ANIMS && AnimFollowTable[anim][1] != 0) {
        SetMove(AnimFollowTable[anim][1], 0, -1);
        return anim;
    }
    switch (anim) {
        case 0: SetMove(0, 0, -1); return 0;
        case 50: SetMove(Rand_Int(2) ? 51 : 85, 0, -1); return 50;
        case 51:
        case 85: SetMove(50, 0, -1); return anim;
        case 57: SetMove(mAnimDir == 1 ? 50 : 19, 0, -1); return 57;
        case 58: SetMove(mAnimDir == 1 ? 52 : 19, 0, -1); return 58;
        default: return -1;
    }
}

void CPlayer::UpdateStates() {
    const int32_t e = Player_Elapsed(this);
    const uint32_t now = Player_Now();
    mCanMove = 1;

    // The see-through toggle of costume 5.
    uint32_t keyA = 0, keyB = 0;
    PCINPUT_GetKeyBinding(0x40, &keyA);
    PCINPUT_GetKeyBinding(0x100, &keyB);
    if (Player_CostumeNumber() == 5 && !mInCutScene && !mIgnoreInputFrames && PCINPUT_GetKey(keyA, true) &&
        PCINPUT_GetKey(keyB, true)) {
        mTranslucent ^= 1;
        mpInput->mButtons[BTN_LOOK].mPressed = 0;
        mMotionScale = 0;
        Player_Sound(this, 31);
    }
    if (mTranslucent)
        mFlags |= BODYFLAG_SEMITRANS;
    else
        mFlags &= ~BODYFLAG_SEMITRANS;

    // A one-shot request, raised further down by the danger sense, so the sky colour comes back on
    // the following frame.
    if (ClearColourRestore == 1) {
        ClearColour = int32_t(SkyColour);
        Sys_SetClearColour();
        ClearColourRestore = 0;
    }

    mHitImmuneTicks = CountDown(mHitImmuneTicks, e);
    mRecentActionTicks = CountDown(mRecentActionTicks, e);
    if (mElectrifyTicks > 0) {
        mElectrifyTicks = CountDown(mElectrifyTicks, e);
        if (GameState.Vibration) Pad_Rumble(0, 2, 219, 0);
        if (mElectrifyTicks == 0) {
            mElectrified = 0;
            Effects_StopElectrify(this);
        }
    }

    // The danger sense.
    if (mSenseFrames > 0) {
        mSenseFrames = CountDown(mSenseFrames, e);
        if (mSenseFrames > 0) {
            if (mSenseKind == 1) ClearColourRestore = 1;
            if (!mhSenseSound) mhSenseSound = DCSFX_Play(26, 8192, 0);
            if (!Mem_GetHandlePtr(mhSenseMarker)) {
                // No room for the marker: the sense goes on without it.
                if (CItem* p = NewBodyPart(4, 504)) mhSenseMarker = Mem_MakeHandle(p);
            }
        } else {
            if (mhSenseSound) DCSFX_Stop(mhSenseSound);
            mhSenseSound = 0;
            DeleteHandle(mhSenseMarker);
        }
    }

    // The fist glows.
    if (mBoostedStrikes) {
        // Grows by 384 a tick, reaching 8192 in about 22 ticks; the fade below takes 512 a tick
        // and needs 16. The scale is half the value, so 4096 is the full size.
        mFistGlow = std::min(mFistGlow + 384 * e, 8192);
        for (SMemHandle& h : mhFistGlow) {
            CItem* p = static_cast<CItem*>(Mem_GetHandlePtr(h));
            if (!p && (p = NewBodyPart(8, 505)) != nullptr) h = Mem_MakeHandle(p);
            if (p && mFistGlow < 8192) p->mScale = CSVector(mFistGlow / 2, mFistGlow / 2, mFistGlow / 2);
        }
    } else if (mFistGlow > 0 || Mem_GetHandlePtr(mhFistGlow[0]) || Mem_GetHandlePtr(mhFistGlow[1])) {
        mFistGlow = std::max(mFistGlow - 512 * e, 0);
        for (SMemHandle& h : mhFistGlow) {
            if (auto* p = static_cast<CItem*>(Mem_GetHandlePtr(h))) {
                p->mScale = CSVector(mFistGlow / 2, mFistGlow / 2, mFistGlow / 2);
                // The item goes once its scale has reached zero. The outer test looks at the
                // handles too, so an item left over with the glow already at zero is still
                // removed.
                if (mFistGlow / 2 == 0) DeleteHandle(h);
            }
        }
    }

    // The first frame puts the hero on the floor below him, or lets him fall.
    if (!mFirstFrameDone) {
        mFirstFrameDone = 1;
        int32_t floor = 0;
        if (Utils_GetFloorHeight(mPos, 0, 2048, &floor, nullptr)) {
            mPos.y = floor - UNITS(mFootHeight);
            mState = PS_STAND;
            mGroundNormal = CSVector(0, -4096, 0);
            SetOrientation(false, CVector(0, 4096, 0));
            SetGroundCamera(0);
            AlignCamera(0);
        } else {
            mGroundNormal = CSVector(0, -4096, 0);
            // TryFall refuses while there is ground contact and waits while grace frames remain,
            // so both are cleared to make him fall on this very frame.
            mFallGraceFrames = 0;
            mContact = 0;
            TryFall();
        }
    }

    if (!mNumCartridges && !mFireWeb) {
        // The refill is quick when nearly empty and slow after that: 4 a tick below 512, 1 a tick
        // up to 1365, then none. It runs only without cartridges and while no web is being fired.
        if (mWebFluid < 512)
            AddWebFluid(4 * e);
        else if (mWebFluid < 1365)
            AddWebFluid(e);
    }
    if (mpSwingWeb) {
        if (mState == PS_SWING) {
            mpSwingWeb->Update();
        } else {
            // The web line lives only as long as the swing: in any other state it is deleted here,
            // and the null pointer lets a new one be fired.
            delete mpSwingWeb;
            mpSwingWeb = nullptr;
        }
    }
    // Must come before the jump and the platform carry, which read this item's velocity.
    if (mpStandOn && mpStandOn->IsDead()) mpStandOn = nullptr;
    mFreezeTicks = CountDown(mFreezeTicks, e);
    // The timers above still run while frozen. Nothing below does, so presses are not cleared on
    // such a frame.
    if (mFrozen) return;

    mAnimSpeed = 0x10000;
    mFlags |= BODYFLAG_POSED;
    // Taken before MoveStep, so that AfterStates can compare positions to find the way he went and
    // what he ran into.
    mPrevPos = mPos;
    mPrevVelY = mVel.y;
    if (!(mState & (PS_CRAWLIN | PS_CRAWLOUT | PS_STICKWALL))) MoveStep();

    // The normal's y sorts the surfaces, as y grows downward: floors lie below FLOOR_NORMAL_Y,
    // ceilings above CEILING_NORMAL_Y, and walls between them.
    if (mGroundNormal.y < CEILING_NORMAL_Y + 1) {
        mOnCeiling = 0;
        SetOrientation(false, CVector(0, 4096, 0));
        mOnWall = mGroundNormal.y >= FLOOR_NORMAL_Y;
        mHeadingDelta = 0;  // last frame's turn is in the orientation now
    } else {
        SetOrientation(true, mSurfaceUp);
        mOnWall = 0;
        mOnCeiling = 1;
    }
    // Renewed on every frame outside a fall, so the difference from now is the time spent falling;
    // the fall camera waits for more than 60 ticks of it.
    if (mState != PS_FALL) mFallStartTick = now;

    if (!(mState & (PS_CRAWLIN | PS_CRAWLOUT))) {
        if (mState != PS_FALL) {
            if (mOnWebLine) {
                // Each camera is set only when its preset is not already in use, which keeps the
                // blend from starting over every frame.
                if (mCamPreset != 4) SetWebLineCamera(15);
            } else if (mOnCeiling) {
                if (mCamPreset != 2) SetCeilingCamera(16);
            } else if (mOnWall) {
                if (mCamPreset != 1) SetWallCamera(16);
            } else if (mCamPreset != 0) {
                SetGroundCamera(16);
            }
        } else if (mCamPreset != 5 && mVel.y > 0 && now - mFallStartTick > 60) {
            SetFallCamera(15);
        }
    }

    // The velocity divisors; the ground keeps the creation's 4 on y but for the zip-line climb.
    if (mCrawling)
        mVelDecay = {1, 1, 1};
    else if (mState == PS_DIVE)
        mVelDecay = {31, 31, 31};
    else if (mState & (PS_JUMP | PS_FALL))
        mVelDecay = {4, 4, 4};
    else
        mVelDecay = {1, uint8_t(mState == PS_ZIPUP ? 1 : 4), 1};

    UpdateTargetMarker();
    UpdateThreatArrows();
    ScanThreats();
    mRadius = 100;
    if ((mState == PS_FALL || mState == PS_KNOCKDOWN) && !(mContact & CONTACT_GROUND))
        mFallTicks = uint16_t(mFallTicks + e);
    else
        mFallTicks = 0;

    UpdateCutScene();
    SPadButton* b = mpInput->mButtons;
    if (!b[BTN_JUMP].mHeld) mJumpReleased = 1;
    UpdateWebDirLatches();
    // Once set, the block lasts until the swing button is let go.
    mZipBlocked = mZipBlocked && b[BTN_SWING].mHeld;

    // The target-mode button.
    if (mState & 0x3ebe3fce)
        b[BTN_TARGET].mHeld = 0;
    else if ((mState & (PS_TRAPSHOT | PS_PULLSHOT | PS_BALLSHOT)) && !mInTargetMode)
        b[BTN_TARGET].mHeld = 0;
    else if (GetCarried() || mFallGraceFrames != 4)
        b[BTN_TARGET].mHeld = 0;
    // The tests above have already cleared mHeld in states that forbid aiming, so the count
    // restarts there as well. Target mode needs more than 15 ticks of holding; a shorter tap
    // leaves it off.
    if (b[BTN_TARGET].mHeld && mTargetModeAllowed)
        mTargetHoldTicks += e;
    else
        mTargetHoldTicks = 0;
    if (mTargetHoldTicks > 15 || mInTargetMode) {
        CCamera* pCam = Cam_Get();
        const int32_t mode = pCam ? pCam->mMode : 0;
        if (!mInTargetMode) {
            if (mode != 0 && mode != 4 && mode != 5 && mode != 6) EnterTargetMode();
        } else if (!b[BTN_TARGET].mHeld) {
            ReleaseTargetMode();
        }
    }

    Player_TargetLook(this);

    // Rises to 16 and falls back to 0 by one a tick. The stick movement divides by 16, so he takes
    // 16 ticks to reach full speed.
    mMoveRamp = StickMoved(this) ? std::min(mMoveRamp + e, 16) : std::max(mMoveRamp - e, 0);
    // Must run before the state branch, which is given the number of the animation that ended.
    const int32_t ended = AnimFollowOn();
    if (mState != PS_STAND && mState != PS_DOME) mIdleTicks = 0;
    RunStateBranch(ended);
    AfterStates();
}

void CPlayer::AfterStates() {
    const int32_t e = Player_Elapsed(this);
    SPadButton* b = mpInput->mButtons;
    CCamera* pCam = Cam_Get();
    // Without a camera the yaw is zero and the stick is read against the world axes.
    const int32_t camYaw = pCam ? FollowYaw.mValue & 0xfff : 0;
    const bool stick = StickMoved(this);

    // The follow camera.
    if (pCam && mCamAutoFollow && !mCamAngleLock && !mOnWebLine) {
        if (mOnWall) {
            mCamAligned = 0;
            if (!(mState & (PS_CRAWLIN | PS_CRAWLOUT))) AlignCamera(30);
        } else if (mIdleTicks) {
            if (b[BTN_TARGET].mPressed) {
                b[BTN_TARGET].mPressed = mCutSceneButtons[BTN_TARGET].mPressed = 0;
                AlignCamera(0);
                mTargetHoldTicks = 0;
                mCamAligned = 1;
            }
            // Aligns once for each idle spell; the flag is cleared again when he moves or climbs.
            if (!mCamAligned) {
                AlignCamera(20);
                mCamAligned = 1;
            }
        } else {
            mCamAligned = 0;
            if (b[BTN_TARGET].mPressed) {
                b[BTN_TARGET].mPressed = mCutSceneButtons[BTN_TARGET].mPressed = 0;
                AlignCamera(0);
                mTargetHoldTicks = 0;
            } else if (mState == PS_MOVE && stick) {
                const int32_t a = -mStickAngle & 0xfff;
                const int32_t target = (camYaw + mStickAngle) & 0xfff;
                // The camera trails the stick at 60, except when it points back towards the
                // viewer. There a sine adds up to 128, starting and ending at nothing at 1200 and
                // 2896, and within 16 units of straight back the yaw is held so the camera does
                // not swing round.
                if (a < 1200 || a > 2896)
                    pCam->SetAngle(target, 60);
                else if (a > 2032 && a < 2064)
                    pCam->SetAngle(camYaw, 0);
                else
                    pCam->SetAngle(target, 60 + (Math_Sin(((a - 1200) * 4096 / 3392) & 0xfff) >> 5));
            } else {
                pCam->SetAngle(camYaw, 0);
            }
        }
    }

    // Heading from the stick.
    if (mState == PS_MOVE) {
        if (mOnWall)
            SetHeading(mStickAngle, 0);
        else
            SetHeading(camYaw + mStickAngle, mInCutScene);
    } else if (mState == PS_STAND && !stick) {
        ClearTurn();
    } else if (mState & (PS_JUMP | PS_FALL | PS_LAND | PS_TAKEOFF)) {
        if (mNoAirTurn || !stick)
            ClearTurn();
        else
            SetHeading(camYaw + mStickAngle, 0);
    }

    // The turn step.
    const int32_t old = GetHeading() & 0xfff;
    int32_t heading = old;
    // Steps by the rate, then lands exactly on the target with the last ticks, so rounding in the
    // rate leaves no error. With 5 ticks left and 2 a frame he takes two steps and then snaps.
    if (mTurnTicks > e) {
        heading = (heading + mTurnRate * e) & 0xfff;
        mTurnTicks -= e;
    } else if (mTurnTicks > 0) {
        heading = mTurnTarget & 0xfff;
        mTurnTicks = 0;
    }
    mAngles.y = int16_t(heading);
    mHeadingDelta = Math_AngleDelta(heading, old);

    mAccel = CVector(0, mCrawling || mState == PS_DIVE || mAnim == 277 ? 0 : GRAVITY_Y, 0);

    // Stick movement.
    mCircleTarget = 0;
    if (!mInTargetMode && mCanMove && !(mState & 0xbff7f8c1)) {
        CVector local;
        // False leaves the velocity as it is, which is not the same as writing a zero and stopping
        // him.
        bool write = true;
        if (stick) {
            // Strength from 0 to 4096: deflections of 20 and 10 give 1920, while 40 and 30 would
            // give 4480 and are capped. It slows crawling and carrying; on foot with free hands it
            // is replaced by full strength.
            int32_t m = std::min(std::abs(mStickX * 64) + std::abs(mStickY * 64), 4096);
            if (mAnim == 50 || mAnim == 51 || mAnim == 52)
                mAnimSpeed = (m >> 6) < 32 ? 0x8000 : ((m >> 6) << 16) >> 6;
            int32_t f = 40;
            CItem* pCarried = GetCarried();
            if (mCrawling) {
                f = 26;
            } else if (pCarried) {
                const bool heavy = pCarried->mType == MANIPOB &&
                                   (static_cast<CManipOb*>(pCarried)->mManipFlags & CManipOb::MANIPFLAG_HEAVY);
                f = heavy ? 10 : 24;
            } else {
                m = 4096;
            }
            if (mOnWall) {
                // The cosine slows him while his heading still differs from the stick, down to
                // nothing at a right angle. At full strength and ramp, straight ahead, a factor of
                // 26 gives 26 units a tick.
                local.z = -(f * (m * std::abs(Math_Cos(GetHeading() - mStickAngle)) >> 12) * mMoveRamp) / 16;
            } else {
                int32_t d = GetHeading();
                // A standing jump or a fall drifts where the stick points; a running jump keeps to
                // the heading.
                if ((mState & (PS_JUMP | PS_FALL)) && !mRunningJump) d = camYaw + mStickAngle;
                if (mNoSteer)
                    write = false;
                else {
                    local.x = -(mMoveRamp * (m * Math_Sin(d) >> 12) * f) / 16;
                    local.z = -(mMoveRamp * (m * Math_Cos(d) >> 12) * f) / 16;
                }
            }
        } else if (!(mState & (PS_FALL | PS_ZIPUP | PS_CUTPAUSE))) {
            local = CVector();
        } else {
            write = false;
        }
        if (write) {
            CVector world = local;
            if (mOnWall) {
                // Scaled down by 64 to keep the products with the 4096-based matrix small, then
                // scaled back up. On a wall the whole velocity is written, while on the ground y
                // is left to gravity and the jump.
                CVector s = local >> 6;
                Math_ApplyMatrixLong(mOrient, s, world);
                world = world << 6;
                mVel = world;
            } else {
                // The identity turn works in the same 64ths as the wall's matrix.
                world = (local >> 6) << 6;
                mVel.x = world.x;
                mVel.z = world.z;
            }
        }
    }

    if (mpStandOn) {
        const CVector old = mPos;
        mPos.x += mpStandOn->mVel.x;
        mPos.z += mpStandOn->mVel.z;
        if (!mFallTicks) mPos.y += mpStandOn->mVel.y;
        SLineCheck c = {};
        // If the platform would carry him into something, he stays where he was and the whole
        // carry is dropped.
        if (Player_Probe(c, old, mPos)) mPos = old;
    }

    // The jump's hold.
    if (mContact & CONTACT_HEAD) mJumpRise = 0;
    if (mJumpHold > 0 || mJumpRise > 0) {
        // Full speed while the hold is above 0xFFFF or a rise remains, then a taper: a hold of
        // 0x8000 with a speed of -0x3C000 gives -0x1E000, half of it.
        if (mJumpHold > 0xffff || mJumpRise != 0)
            mVel.y = mJumpSpeed;
        else
            mVel.y = (mJumpHold * (mJumpSpeed >> 12) >> 4) & ~0xfff;
        if (mState == PS_SWINGFIRED && mJumpHold > 0xffff) mVel.y = mJumpSpeed;
    }
    PlayAnimSounds();
    mJumpHold = std::max(mJumpHold - 0x8000 * e, 0);
    mJumpRise = std::max(mJumpRise - 0x8000 * e, 0);

    if (mCrawling || (mState & 0x3e3ff780)) mBoostedStrikes = 0;

    DiveStrike();
    // Sliding along an enemy in the way.
    if ((mState & (PS_FALL | PS_MOVE)) && !(mPos == mPrevPos)) {
        CVector hit;
        if (CItem* p = Coll_FindItemOnLine(mPrevPos, mPos, &hit, BaddyList, this, 4096)) {
            CVector n(mPos.x - p->mPos.x, 0, mPos.z - p->mPos.z);
            if (n.x || n.z) {
                Vec_Normalise(n, n);
                // The speed along the line from the enemy to the hero, zero or negative when he is
                // closing in. Only that part is removed, so he slides past: a head-on 163840
                // becomes 0, a sideways run is untouched.
                const int32_t d = n.x * (mVel.x >> 6) + n.z * (mVel.z >> 6);
                if (d <= 0) {
                    mVel.x -= n.x * (d >> 12) >> 6;
                    mVel.z -= n.z * (d >> 12) >> 6;
                }
            }
        }
    }

    // Pickups.
    bool inRange = false;
    for (CItem* p = PowerUpList; p; p = p->Next()) {
        if (p->IsDead() || Vec_Distance(p->mPos, mPos) >= p->mRadius) continue;
        auto* pPickup = dynamic_cast<CPickup*>(p);
        if (!pPickup) continue;
        if (pPickup->mType == 11 && !(mState & (PS_STAND | PS_MOVE))) continue;
        // Counts even when the pickup then refuses him, so the refusal sound plays once and is
        // armed again only when no eligible pickup is in reach.
        inRange = true;
        if (!pPickup->Collect(this)) {
            const int32_t t = pPickup->mType;
            if ((t == 8 || t == 14 || t == 15 || t == 16) && mPickupSoundArmed) {
                Player_Sound(this, 40);
                mPickupSoundArmed = 0;
            }
        }
        break;
    }
    if (!inRange) mPickupSoundArmed = 1;

    // Enemies standing too close push the hero away.
    if (mState == PS_STAND) {
        for (CItem* p = BaddyList; p; p = p->Next()) {
            if (!p->mRadius) continue;
            const CVector off = mPos - p->mPos;
            const int32_t l = off.Length();
            // Standing on the enemy's centre gives no direction to push in.
            if (l == 0 || l >= p->mRadius * 3 / 4) continue;
            // Dividing by the length leaves only the direction, so the push is the same at any
            // distance within three quarters of the radius, and several enemies add up.
            mVel.x += 10 * (off.x / l);
            mVel.z += 10 * (off.z / l);
        }
    }

    // The trigger faces along the way.
    static CVector lastDir;
    const CVector step = mPos - mPrevPos;
    // The last real step is kept, so triggers ahead of him are still tested while he stands still.
    if (!(step == CVector())) lastDir = step;
    if (mState != PS_DEAD && !(lastDir == CVector())) {
        CVector n;
        Vec_Normalise(lastDir, n);
        SLineCheck c = {};
        c.mStart = mPos;
        c.mEnd = mPos + n * 16;
        Coll_InitLine(&c);
        c.mReportZones = 1;
        Coll_CheckLine(&c, 1);
    }

    PoseHierarchy();
    UpdateGround();
    StoreMoveAnchors();
    UpdatePunchTrails();
    for (int32_t i = 0; i < 2; ++i) {
        if (!mpDiveTrail[i]) continue;
        CVector at;
        M3dUtils_GetHookPosition(&at, this, i == 0 ? 5 : 6);
        mpDiveTrail[i]->AddPoint(at);
    }
    UpdateHeadLook();
    if (mHealth < 0) mHealth = 0;
    PlaceAttachments();
    if (mAnim != mLastAnim) {
        // The two lowest bits left by the shift choose the hand parts, and only when the animation
        // has changed. A number outside the table counts as 0.
        SelectHandParts(mAnim < MAX_ANIMS ? AnimClassTable[mAnim] >> 14 : 0);
        mLastAnim = mAnim;
    }
    UpdateTargetMode();
    DrawThreatArrows();
    // A press lasts one frame, so clearing comes after every step that reads it. Buttons 14 and 15
    // keep theirs, and mHeld is not touched.
    for (int32_t i = 0; i < PAD_BUTTONS; ++i) {
        if (i == 14 || i == 15) continue;
        b[i].mPressed = 0;
        mCutSceneButtons[i].mPressed = 0;
    }
}
