// The "chopper" module and the helicopter's flight: creation, the trigger commands' operations, the
// per-frame update, flight with its height modes and banking, the way-point path and circling the hero.
#include "enemies/chopper/chopper.h"

#include "core/math/matrix.h"
#include "core/modules/module.h"
#include "core/probe/utils_probe.h"
#include "core/sound/dcsfx.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "enemies/chopper/chopper_internal.h"
#include "hero/hero.h"
#include "hero/player.h"
#include "render/m3dutils.h"
#include "world/action.h"
#include "world/base/object_types.h"
#include "world/camera.h"
#include "world/trig.h"
#include "world/world_services.h"

namespace {
constexpr int32_t U = 4096;
constexpr int32_t EASE_SNAP = 0x3000;  // 3 units
constexpr int32_t ROTOR_STEP = 35;

// The data of a node from a creation record, checked to lie inside the node the trigger file gives.
std::span<const uint8_t> RecordData(const STrigCreateRecord* pRecord) {
    if (!pRecord || !pRecord->mpData || !WorldServices.mpNodeData) return {};
    const std::span<const uint8_t> node = WorldServices.mpNodeData(pRecord->mNode);
    const uint8_t* pEnd = node.data() + node.size();
    if (node.empty() || pRecord->mpData < node.data() || pRecord->mpData > pEnd) return {};
    return {pRecord->mpData, size_t(pEnd - pRecord->mpData)};
}

CChopper* AsChopper(CItem* p, const char* pWhat) {
    auto* pChopper = dynamic_cast<CChopper*>(p);
    if (!pChopper) Sys_Assert("%s of an object that is no chopper", pWhat);
    return pChopper;
}

// Wrapped 12-bit difference a - b in -2048..2047.
int32_t AngleDiff(int32_t a, int32_t b) { return (((a & 0xfff) - (b & 0xfff) + 2048) & 0xfff) - 2048; }
int32_t Abs(int32_t v) { return v < 0 ? -v : v; }

// Pitch or roll toward a target: a big change of velocity leans by 1/32 of the way, else it levels off.
int16_t Lean(int32_t current, int32_t change, int32_t positiveTarget) {
    if (Abs(change) > 5 * U)
        return int16_t(Math_StepTowardsShift(current, change > 0 ? positiveTarget : -positiveTarget, 5, 16));
    return int16_t(Math_StepTowardsShift(current, 0, 1, 2));
}
}  // namespace

uint32_t Chopper_UpdateFrameCount() { return WorldServices.mpLevelFrameCount ? *WorldServices.mpLevelFrameCount : 0; }

// ---- The module ----

void Chopper_DeleteAll() {
    // The missiles go with their helicopter: a missile left behind would outlive the module's code.
    {
        CItemWalk walk(BaddyList);
        while (CItem* p = walk.Next())
            if (p->mType == BADDYCHOPPER || p->mType == CHOPPERTARGET) delete p;
    }
    CItemWalk walk(ControlBaddyList);
    while (CItem* p = walk.Next())
        if (p->mType == SEARCHLIGHT || p->mType == SNIPERTARGET) delete p;
}

intptr_t Chopper_Create(intptr_t record, intptr_t out) {
    auto** ppOut = reinterpret_cast<CItem**>(out);
    if (!ppOut) return 0;
    *ppOut = nullptr;
    const auto* pRecord = reinterpret_cast<const STrigCreateRecord*>(record);
    // The trigger file builds every object of the module through this slot; the node-only kinds have
    // their own creators as well.
    if (pRecord && pRecord->mType == SEARCHLIGHT) return Chopper_CreateSearchlight(record, out);
    if (pRecord && pRecord->mType == SNIPERTARGET) return Chopper_CreateSniperTarget(record, out);
    const std::span<const uint8_t> data = RecordData(pRecord);
    if (data.size() < size_t(CChopper::PLACEMENT)) {
        Sys_Assert("Chopper data of node %i runs past the node", pRecord ? pRecord->mNode : -1);
        return 0;
    }
    *ppOut = new CChopper(data, pRecord->mNode);  // null when the heap is exhausted
    return 0;
}

intptr_t Chopper_CreateSearchlight(intptr_t record, intptr_t out) {
    auto** ppOut = reinterpret_cast<CItem**>(out);
    if (!ppOut) return 0;
    const auto* pRecord = reinterpret_cast<const STrigCreateRecord*>(record);
    *ppOut = pRecord ? new CSearchlight(pRecord->mNode) : nullptr;
    return 0;
}

intptr_t Chopper_CreateSniperTarget(intptr_t record, intptr_t out) {
    auto** ppOut = reinterpret_cast<CItem**>(out);
    if (!ppOut) return 0;
    const auto* pRecord = reinterpret_cast<const STrigCreateRecord*>(record);
    *ppOut = pRecord ? new CSniperTarget(pRecord->mNode) : nullptr;
    return 0;
}

void Chopper_Register(SCodeModule* pModule) {
    pModule->mpUnload = Chopper_DeleteAll;
    pModule->mpUser[0] = Chopper_Create;
    pModule->mpUser[1] = Chopper_CreateSearchlight;
    pModule->mpUser[2] = Chopper_CreateSniperTarget;
}

void Chopper_SetHeading(CItem* p, int32_t heading) {
    if (CChopper* c = AsChopper(p, "SetChopperAngle")) c->mBaseAngle = heading;
}
void Chopper_FollowWayPoints(CItem* p, uint16_t node) {
    if (CChopper* c = AsChopper(p, "ChopperFollowWayPoints")) {
        c->mBaddyFlags |= CChopper::FLAG_FOLLOW;
        c->mScriptNode = node;
    }
}
void Chopper_Continue(CItem* p) {
    if (CChopper* c = AsChopper(p, "ChopperContinue")) c->mBaddyFlags |= CChopper::FLAG_CONTINUE;
}
void Chopper_SetVelocity(CItem* p, int32_t speed) {
    if (CChopper* c = AsChopper(p, "ChopperVelocity")) c->mSpeed = speed;
}
void Chopper_SetMinHeight(CItem* p, int32_t y) {
    if (CChopper* c = AsChopper(p, "ChopperMinHeight")) c->mMinHeight = y;
}
void Chopper_SetFlag(CItem* p, int32_t flag, int32_t value) {
    if (CChopper* c = AsChopper(p, "ChopperSetFlag")) c->SetFlag(flag, value);
}
void Chopper_FireMissleAtWayPoint(CItem* p, uint16_t node) {
    if (CChopper* c = AsChopper(p, "ChopperFireMissleAtWayPoint")) c->FireMissleAtWayPoint(node);
}
void Chopper_FireMachineGunAtWayPoint(CItem* p, uint16_t node, int32_t value) {
    if (CChopper* c = AsChopper(p, "ChopperFireMachineGunAtWayPoint")) c->FireMachineGunAtWayPoint(node, uint16_t(value));
}

// ---- The helicopter ----

CChopper::CChopper(std::span<const uint8_t> data, uint16_t node) {
    SetModel("chopper");
    mFlags |= BODYFLAG_POSED;
    if (data.size() >= size_t(PLACEMENT)) {
        ReadPosition(data.data());
        ReadRotation(data.data() + 12);
    } else {
        Sys_Assert("Chopper data too short");
    }
    mType = BADDYCHOPPER;
    mVelDecay = SDecayShifts{3, 3, 3};
    mItemFlags &= uint16_t(~ITEMFLAG_TARGETABLE);
    mRadius = 0;
    AddToList(&BaddyList);
    mScriptNode = node;
    mNode = node;
    mState = CHOPPER_START;
    mMayFire = 1;
    mLaunchHook = CHOPPER_FIRST_LAUNCH_HOOK;
    mFlightPos = mPos;
    mTargetPos = mPos;
    mTargetYaw = mBaseAngle = 2048;
    mAngles.y = 2048;
    M3dUtils_SetHookTable(this, CHOPPER_HOOKS);
}

CChopper::~CChopper() {
    if (mGunSound) DCSFX_Stop(mGunSound);
    if (mRotorSound) DCSFX_Stop(mRotorSound);
    mGunSound = mRotorSound = 0;
    // The item's destructor unlinks it from BaddyList.
}

int32_t CChopper::Hit(HITINFO* pHit) {
    if (pHit && (pHit->mFlags & 0x04)) mHealth = int16_t(mHealth - pHit->mDamage);
    return 0;
}

void CChopper::SetFlag(int32_t flag, int32_t value) {
    if (flag != 0) {
        Sys_Assert("Bad param");
        return;
    }
    mMayFire = value != 0;
}

void CChopper::FireMachineGunAtWayPoint(uint16_t node, uint16_t strafeNode) {
    const SScriptNodeView view = Baddy_ReadNode(node);
    if (view.mHasPos) mTargetPos = view.mPos;
    mRegs[0] = int16_t(strafeNode);
    mState = CHOPPER_STRAFE;
    mSubState = 0;
}

void CChopper::HookPosition(CVector* pOut, int32_t hook) {
    *pOut = mPos;
    if (hook < 0 || hook >= CHOPPER_HOOK_COUNT || !WorldServices.mpHookPosition) return;
    const uint8_t* p = CHOPPER_HOOKS + 4 + 8 * hook;
    const SHookRecord record{CSVector(int16_t(p[0] | p[1] << 8), int16_t(p[2] | p[3] << 8), int16_t(p[4] | p[5] << 8)),
                             uint16_t(p[6] | p[7] << 8)};
    WorldServices.mpHookPosition(pOut, this, &record);
}

void CChopper::FinishFacing() { MarkActionNodes(false, 0x100, 0xFFFFFFFFu); }

void CChopper::Update() {
    DeleteMessages(true, 0);
    if ((Chopper_UpdateFrameCount() & 3) == 0) {
        if (mGunSound) {
            if (mShootMode == CHOPPER_GUN_OFF) {
                DCSFX_Stop(mGunSound);
                mGunSound = 0;
            } else {
                DCSFX_UpdatePositional(mGunSound, mPos, 0);
            }
        }
        if (mRotorSound)
            DCSFX_UpdatePositional(mRotorSound, mPos, 0);
        else if (WorldServices.mpPlayPositional)
            mRotorSound = WorldServices.mpPlayPositional(SOUND_ROTOR, mPos, 0);
    }
    UpdateFlight();
    if (!mpParts) UpdateHierarchy(CHOPPER_HIERARCHY);
    if (mpParts) {
        const int32_t step = ROTOR_STEP * mFrames;
        mpParts[CHOPPER_ROTOR_X].mRotation.x = int16_t((mpParts[CHOPPER_ROTOR_X].mRotation.x + step) & 0xfff);
        mpParts[CHOPPER_ROTOR_Y].mRotation.y = int16_t((mpParts[CHOPPER_ROTOR_Y].mRotation.y + step) & 0xfff);
    }
    AimGun();
    UpdateHierarchy(CHOPPER_HIERARCHY);
    if (mShootMode != CHOPPER_GUN_OFF)
        UpdateGun();
    else
        mHasAim = 0;

    switch (mState) {
        case CHOPPER_START:
            mSpeed = 45;
            mState = CHOPPER_WAY_POINTS;
            mSubState = 0;
            break;
        case CHOPPER_CIRCLE: CircleHero(); break;
        case CHOPPER_WAY_POINTS: FollowWayPoints(); break;
        case CHOPPER_WAIT:
            if (mSubState != 0) {
                Sys_Assert("Unknown substate!");
                break;
            }
            if (mBaddyFlags & FLAG_CONTINUE) {
                mBaddyFlags &= ~FLAG_CONTINUE;
                mState = RunNextScript() ? CHOPPER_WAY_POINTS : CHOPPER_CIRCLE;
                mSubState = 0;
            }
            break;
        case CHOPPER_STRAFE: StrafeWayPoints(); break;
        default: Sys_Assert("Unknown state!"); break;
    }
}

void CChopper::UpdateFlight() {
    const CVector before = mVel;
    for (int32_t i = 0; i < mFrames; ++i) {
        mVel += mAccel;
        mVel.Decay(mVelDecay);
        mVel.SnapSmall();
        mFlightPos += mVel;
        const int32_t step = AngleDiff(mTargetYaw, mAngles.y) >> 5;
        mSpin.y = int16_t(step);
        mAngles.y = int16_t((mAngles.y + step) & 0xfff);
        UpdateHeight();
        mPos.x = mFlightPos.x;
        mPos.z = mFlightPos.z;
    }
    CVector change;
    Vec_ToObjectSpace(this, mVel - before, change);
    mAngles.x = Lean(mAngles.x, change.z, 128);
    mAngles.z = Lean(mAngles.z, change.x, -256);
}

void CChopper::UpdateHeight() {
    const int32_t base = mFlightPos.y;
    switch (mHeightMode) {
        case 0: return;
        case 1:
            mBobAmplitude = Math_StepTowards(mBobAmplitude, 0x10000, 182);
            mBobPhase = (mBobPhase + 51) & 0xfff;
            mPos.y = base - (mBobAmplitude >> 12) * Math_Sin(mBobPhase);
            return;
        case 2: {
            const int32_t target = base - (mBobAmplitude >> 12) * Math_Sin(mBobPhase);
            mPos.y = Math_StepTowardsShift(mPos.y, target, 1, EASE_SNAP);
            if (mPos.y == target) {
                mHeightMode = 1;
                UpdateHeight();
            }
            return;
        }
        case 3:
            mBobAmplitude = Math_StepTowards(mBobAmplitude, 0x20000, 364);
            mPos.y = base + Math_StepTowardsShift(mPos.y - base, -mBobAmplitude, 1, EASE_SNAP);
            return;
        case 4:
            mBobPhase = 1024;
            mHeightMode = 3;
            UpdateHeight();
            return;
        case 5: {
            const int32_t offset = Math_StepTowardsShift(mPos.y - base, mBobAmplitude, 1, EASE_SNAP);
            mPos.y = base + offset;
            if (offset == mBobAmplitude) {
                mBobPhase = 3072;
                mHeightMode = 2;
            }
            return;
        }
        default: Sys_Assert("Unknown height mode!"); return;
    }
}

bool CChopper::FlyToward(const CVector& destination) {
    CSVector angles;
    Math_AnglesToPoint(angles, mFlightPos, destination);
    const int32_t spin = Abs(mSpin.y);
    const int32_t s = spin > 32 ? 0 : ((32 - spin) * mSpeed) / 32;
    Vec_FromAngles(mVel, s, angles);
    return Vec_ApproxDistance(mFlightPos, destination) < 2 * mSpeed;
}

void CChopper::FollowWayPoints() {
    const SScriptNodeView node = Baddy_ReadNode(mScriptNode);
    const std::span<const uint8_t> data =
        WorldServices.mpNodeData && mScriptNode >= 0 ? WorldServices.mpNodeData(mScriptNode) : std::span<const uint8_t>();
    const int32_t id = node.mKind == NODE_IDSCRIPTPOINT && data.size() >= 4 ? (data[2] | data[3] << 8) : -1;
    switch (mSubState) {
        case 0:
            FinishFacing();
            mBaddyFlags &= ~FLAG_FOLLOW;
            mTargetPos = node.mPos;
            mCircleAltitude = node.mPos.y;
            mHeightMode = 4;
            mSubState = 1;
            switch (id) {
                case 1: mBaddyFlags |= FLAG_FACE_POINT; break;
                case 2: mBaddyFlags &= ~FLAG_FACE_POINT; break;
                case 3: mBaddyFlags |= FLAG_FACE_HERO; break;
                case 4: mSpeed = 65; break;
                case 5: mSpeed = 45; break;
                case 6: mSpeed = 20; break;
                default: break;
            }
            if (mBaddyFlags & FLAG_FACE_POINT) {
                CSVector angles;
                Math_AnglesToPoint(angles, mFlightPos, mTargetPos);
                mTargetYaw = angles.y;
            } else if (mBaddyFlags & FLAG_FACE_HERO) {
                new CFaceNode(this, Hero_Get(), CVector(), 0, 55, 200);
            }
            [[fallthrough]];
        case 1: {
            const CVector destination(mTargetPos.x, mCircleAltitude, mTargetPos.z);
            if (FlyToward(destination)) {
                mHeightMode = 5;
                if (id == 7) {
                    mState = CHOPPER_WAIT;
                    mSubState = 0;
                } else if (RunNextScript()) {
                    mSubState = 0;
                } else {
                    mState = CHOPPER_CIRCLE;
                    mSubState = 0;
                }
            }
            return;
        }
        default: Sys_Assert("Unknown substate!"); return;
    }
}

void CChopper::CircleHero() {
    CPlayer* pHero = Hero_Get();
    switch (mSubState) {
        case 0:
            FinishFacing();
            mHeightMode = 4;
            PickCirclePoint();
            mSubState = 1;
            return;
        case 1: {
            if (mBaddyFlags & FLAG_FOLLOW) {
                mState = CHOPPER_WAY_POINTS;
                mSubState = 0;
                return;
            }
            const CVector hero = pHero ? pHero->mPos : CVector();
            const CVector destination(hero.x - mTargetPos.x, mCircleAltitude, hero.z - mTargetPos.z);
            if (FlyToward(destination)) {
                mCounter = 0;
                mHeightMode = 5;
                mSubState = 2;
                return;
            }
            const CCamera* pCam = Cam_Get();
            if (pCam && Abs(AngleDiff(mTargetYaw, pCam->mAngles.y)) < 250) {
                const int32_t ceiling = (CameraPosition.y - 100) * U;
                if (ceiling < mCircleAltitude) mCircleAltitude = ceiling;
            }
            return;
        }
        case 2:
            if (mBaddyFlags & FLAG_FOLLOW) {
                mState = CHOPPER_WAY_POINTS;
                mSubState = 0;
                return;
            }
            mCounter += mFrames;
            if (mCounter > 30) {
                if (mMayFire) StartBurst();
                mSubState = 3;
            }
            return;
        case 3:
            if (mShootMode != CHOPPER_GUN_OFF && mMayFire) return;
            if (mBaddyFlags & FLAG_FOLLOW) mState = CHOPPER_WAY_POINTS;
            mSubState = 0;
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}

void CChopper::PickCirclePoint() {
    mTargetYaw = mBaseAngle;
    if (mSweep) {
        mTargetYaw += (mBaddyFlags & FLAG_SWEEP_DIR) ? -653 : 653;
        if (Rand_Int(16) == 0) mBaddyFlags ^= FLAG_SWEEP_DIR;
    }
    mTargetYaw = (mTargetYaw + Rand_Int(796) - 398) & 0xfff;
    mCircleRadius = 800 + Rand_Int(50) - 25;
    Vec_FromAngles(mCircleDir, 4096, CSVector(0, mTargetYaw, 0));
    mTargetPos = (mCircleDir >> 12) * mCircleRadius;
    mTargetPos.y = 800 * U + Rand_Int(614400) - 307200;
    const CPlayer* pHero = Hero_Get();
    const int32_t altitude = (pHero ? pHero->mPos.y : 0) - mTargetPos.y;
    mCircleAltitude = altitude < mMinHeight ? altitude : mMinHeight;
}
