// Platforms: construction from node data, the per-frame update (scaling, the script, travel to the target,
// gravity, sound, the push box), motion, hits, and the platform's script commands and variables.
#include "world/objects/moving_platform.h"

#include <algorithm>

#include "core/sound/dcsfx.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "effects/bit.h"
#include "hero/hero.h"
#include "render/spool.h"
#include "world/script.h"
#include "world/trig.h"
#include "world/world_services.h"

namespace {
constexpr uint16_t C_MOVE_TO = 0x4220;
constexpr uint16_t C_MOVE_TO_NODE = 0x4221;
constexpr uint16_t C_MOVE_BY = 0x4222;
constexpr uint16_t C_WAIT_FOR_TOUCH = 0x4300;
constexpr uint16_t C_SHATTER = 0x4301;
constexpr uint16_t C_PUSH_BOX = 0x4302;
constexpr uint16_t C_CONTACT_VALUE = 0x4303;
constexpr uint16_t C_SCALE = 0x4304;
constexpr uint16_t C_SET_BODY_FLAG8 = 0x4305;
constexpr uint16_t C_SCALE_X = 0x4306;
constexpr uint16_t C_SCALE_Z = 0x4308;

constexpr uint16_t V_GRAVITY = 0x2123;
constexpr uint16_t V_MODEL_INDEX = 0x2124;
constexpr uint16_t V_SPIN = 0x2127;
constexpr uint16_t V_SPIN_ACCEL = 0x2128;
constexpr uint16_t V_VELOCITY = 0x2134;
constexpr uint16_t V_ROTATION = 0x2137;
constexpr uint16_t V_UNTOUCHED_FRAMES = 0x2200;

constexpr int32_t PLACEMENT = 12 + 6;  // position and rotation before the script

int16_t Saturate16(int32_t v) { return int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

int16_t& Axis(CSVector& v, int32_t axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// Body flag 0x0020 follows the model's "no face collides" flag byte bit 0x10.
void SetNoCollide(CBody* pBody) {
    const std::span<uint8_t> model = Item_GetModelBytes(pBody->mRegion, pBody->mModel);
    constexpr size_t FLAG_BYTE = 0;  // the low byte of the model's flag word
    if (model.size() > FLAG_BYTE && (model[FLAG_BYTE] & 0x10))
        pBody->mFlags |= CBody::BODYFLAG_NO_COLLIDE;
    else
        pBody->mFlags &= ~CBody::BODYFLAG_NO_COLLIDE;
}
}  // namespace

CItem* Platform_Create(const uint8_t* pData, uint16_t node) {
    std::span<const uint8_t> data;
    if (!Trig_GetNodeTail(node, pData, &data)) {
        Sys_Assert("PLATFORM data does not lie in node %i", node);
        return nullptr;
    }
    if (data.size() < size_t(PLACEMENT)) {
        Sys_Assert("PLATFORM data of node %i runs past the node", node);
        return nullptr;
    }
    return new CPlatform(data, node);
}

CPlatform::CPlatform(std::span<const uint8_t> data, uint16_t node) {
    if (ObjFileName) SetModel(ObjFileName);
    AddToList(&EnvironmentalObjectList);
    mType = PLATFORM;
    mFlags &= ~BODYFLAG_SUPER;
    mFlags |= BODYFLAG_HIDDEN | BODYFLAG_ENVIRONMENT | BODYFLAG_PLATFORM;
    if (data.size() >= size_t(PLACEMENT)) {
        ReadPosition(data.data());
        ReadRotation(data.data() + 12);
        data = data.subspan(PLACEMENT);
    } else {
        Sys_Assert("Platform data too short");
        data = {};
    }
    // The first update runs the script from here.
    mpCursor = {data.data(), data.data() + data.size(), data.data()};
    mSoundPeriod = -1;
    mNode = node;
    mScriptAttrs[ATTR_SPEED] = 32;
    mScriptRunning = 1;
}

CPlatform::~CPlatform() {
    RemoveFromList(&EnvironmentalObjectList);
    mppOwnerList = nullptr;
    StopSound();
    Hero_StepOff(this);
}

void CPlatform::StopSound() {
    if (mVoices) DCSFX_Stop(mVoices);
    mVoices = 0;
}

void CPlatform::Touch(CItem*, const CVector&, const CSVector&) {
    mTouched = 1;
    mUntouchedFrames = 0;
}

void CPlatform::ContactPlayer() {
    CPlayer* pHero = Hero_Get();
    if (!pHero || mContactValue == 0) return;
    if (mContactValue < 0) {
        pHero->AddHealth(-mContactValue);
        return;
    }
    HITINFO hit;
    hit.mFlags = 4;
    hit.mDamage = mContactValue;
    pHero->Hit(&hit);
}

void CPlatform::Update() {
    DeleteMessages(true, 0);
    // A scale step is one 30 Hz frame, two ticks: an odd tick carries over to the next update, so that
    // one tick an update still scales, and n frames take 2n ticks whatever the frame rate.
    if (mScaleFrames[0] | mScaleFrames[1] | mScaleFrames[2]) {
        const int32_t ticks = mScaleTicks + std::max<int32_t>(mFrames, 0);
        const int32_t half = ticks >> 1;
        mScaleTicks = ticks & 1;
        for (int32_t a = 0; a < 3; ++a) {
            if (mScaleFrames[a] == 0) continue;
            const int32_t n = std::min<int32_t>(mScaleFrames[a], half);
            mScaleFrames[a] = uint16_t(mScaleFrames[a] - n);
            Axis(mScale, a) = Saturate16(Axis(mScale, a) + mScaleStep[a] * n);
        }
    }
    if (!(mScaleFrames[0] | mScaleFrames[1] | mScaleFrames[2])) mScaleTicks = 0;
    mAccel.Clear();
    if (mTouched == 0) ++mUntouchedFrames;
    mSignalsSeen = mSignals;
    if (mSignals & 0x01) {
        ++mSignalCount;
        mSignals &= ~0x01;
    }
    if (mScriptRunning) {
        if (mCountdown != 0)
            --mCountdown;
        else
            RunScriptFromCursor();
    }
    if (mScriptFlags & SCRIPTFLAG_MOVING) {
        const CVector d = (mBossVec - mPos) >> 12;
        // 64 bits: a level-sized move squared does not fit in 32.
        const int64_t dot = int64_t(d.x) * mMoveDir[0] + int64_t(d.y) * mMoveDir[1] + int64_t(d.z) * mMoveDir[2];
        if (dot < 0) mPos = mBossVec;
        const int32_t length = (mBossVec - mPos).Length();
        const int32_t speed = uint16_t(mScriptAttrs[ATTR_SPEED]);
        if (length <= speed) {
            mPos = mBossVec;
            mVel.Clear();
            mScriptFlags &= ~SCRIPTFLAG_MOVING;
        } else {
            CSVector angles;
            Math_AnglesToPoint(angles, mPos, mBossVec);
            Vec_FromAngles(mVel, speed, angles);
        }
    }
    if (mPlatformByte) mAccel += PlayerGravity;
    Move();
    if (mSoundPeriod != -1 && mSoundPeriod != 0 && *WorldServices.mpLevelFrameCount % uint32_t(mSoundPeriod) == 0)
        DCSFX_UpdatePositional(mVoices, mPos, 0);
    mTouched = 0;
    CItem* pHero = MechList;
    if ((mScriptFlags & SCRIPTFLAG_PUSH) && pHero) {
        const CVector& h = pHero->mPos;
        const bool inside = mPos.x - mPushHalf[0] < h.x && h.x < mPos.x + mPushHalf[0] && mPos.z - mPushHalf[2] < h.z &&
                            h.z < mPos.z + mPushHalf[2] && mPos.y - mPushHalf[1] < h.y && h.y < mPos.y + mPushHalf[1];
        if (inside) {
            constexpr int32_t CLEAR = 64 << 12;
            if (std::abs(mVel.x) > std::abs(mVel.z))
                pHero->mPos.x = mVel.x > 0 ? mPos.x + mPushHalf[0] + CLEAR : mPos.x - mPushHalf[0] - CLEAR;
            else if (mVel.z != 0)
                pHero->mPos.z = mVel.z > 0 ? mPos.z + mPushHalf[2] + CLEAR : mPos.z - mPushHalf[2] - CLEAR;
        }
    }
}

void CPlatform::Integrate() {
    mVel += mAccel;
    mVel.SnapSmall();
    mPos += mVel;
    mAngles += mSpin;
    mAngles.WrapAngles();
    mSpin += mSpinAccel;
    mSpin.SnapSmall();
}

void CPlatform::Move() {
    mUp = CSVector();
    if (mTimedElapsed != 0 || mTimedLength != 0) {
        ApplyMotion(false);
        return;
    }
    switch (mScriptAttrs[ATTR_MOTION]) {
        case 0: {
            const int32_t step = (Trig_GetLevelId() == 0x301 && mFrames >= 4) ? 2 : 1;
            for (int32_t i = 0; i < mFrames; i += step)
                Integrate();
            break;
        }
        case 3: Integrate(); break;
        default: break;
    }
}

int32_t CPlatform::Hit(HITINFO* pHit) {
    ++mHitCount;
    if (mScriptAttrs[ATTR_BREAKABLE] == 0 || mHealth <= 0) return 1;
    mHealth = int16_t(mHealth - pHit->mDamage);
    if (mHealth <= 0) {
        Die(0);
        DCSFX_PlayPositional(uint16_t(1 + Rand_Int(2)), mPos, 0);
        Fx_ShatterItem(this, 0, 1);
        mFlags |= BODYFLAG_HIDDEN;
    }
    return 1;
}

void CPlatform::SetTarget(const CVector& target) {
    if (target == mBossVec) return;
    mBossVec = target;
    const CVector d = (target - mPos) >> 12;
    mMoveDir[0] = d.x;
    mMoveDir[1] = d.y;
    mMoveDir[2] = d.z;
    mScriptFlags |= SCRIPTFLAG_MOVING;
}

// The change of p percent over n frames: one step at once and n - 1 more by the updates, so that the
// whole change is n steps; the step saturates at the 16-bit range.
void CPlatform::StartScale(int32_t firstAxis, int32_t lastAxis) {
    const int32_t p = int16_t(ReadWord());
    const int32_t n = ReadWord();
    if (!(mFlags & BODYFLAG_SCALED)) {
        mFlags |= BODYFLAG_SCALED;
        mScale = CSVector(4096, 4096, 4096);
    }
    const int32_t step = Saturate16((p << 12) / (100 * (n != 0 ? n : 1)));
    for (int32_t a = firstAxis; a <= lastAxis; ++a) {
        mScaleFrames[a] = uint16_t(n > 0 ? n - 1 : 0);
        mScaleStep[a] = int16_t(step);
        Axis(mScale, a) = Saturate16(Axis(mScale, a) + step);
    }
}

int32_t CPlatform::ExecuteCommand(uint16_t command) {
    switch (command) {
        case C_DIE: Die(0); return 0;
        case C_MOVE_TO:
        case C_MOVE_BY: {
            CVector v;
            v.x = int32_t(ReadLongAligned());
            v.y = int32_t(ReadLongAligned());
            v.z = int32_t(ReadLongAligned());
            v <<= 12;
            SetTarget(command == C_MOVE_BY ? mPos + v : v);
            return 1;
        }
        case C_MOVE_TO_NODE: {
            const int32_t node = ReadValue();
            CVector target;
            if (node >= 0 && Trig_GetPosition(&target, uint16_t(node))) SetTarget(target);
            return 1;
        }
        case C_WAIT_FOR_TOUCH:
            if (mTouched) return 1;
            mpCursor.mpAt -= 2;
            return 0;
        case C_SHATTER: {
            Hero_StepOff(this);
            mFlags |= BODYFLAG_HIDDEN;
            Die(0);
            Fx_ShatterItem(this, 0, 0);
            return 0;
        }
        case C_PUSH_BOX:
            for (int32_t& h : mPushHalf)
                h = int32_t(ReadWord()) * 2048;
            mScriptFlags |= SCRIPTFLAG_PUSH;
            return 1;
        case C_CONTACT_VALUE: mContactValue = int16_t(ReadWord()); return 1;
        case C_SCALE: StartScale(0, 2); return 1;
        case C_SET_BODY_FLAG8:
            if (ReadWord())
                mFlags |= BODYFLAG_IN_POOL;
            else
                mFlags &= ~BODYFLAG_IN_POOL;
            return 1;
        case C_SCALE_X:
        case C_SCALE_X + 1:
        case C_SCALE_Z: StartScale(command - C_SCALE_X, command - C_SCALE_X); return 1;
        case C_START_SOUND: {
            const uint16_t id = ReadWord();
            StopSound();
            mVoices = DCSFX_Play(id, 0x2000, 0);
            mSoundPeriod = -1;
            return 1;
        }
        case C_START_SOUND_AT:
        case C_START_LEVEL_SOUND_AT: {
            uint16_t id = ReadWord();
            const int32_t period = int16_t(ReadWord());
            if (command == C_START_LEVEL_SOUND_AT) id |= 0x8000;
            StopSound();
            mVoices = DCSFX_PlayPositional(id, mPos, 0);
            mSoundPeriod = period;
            return 1;
        }
        case C_STOP_SOUND: StopSound(); return 1;
        default: return CBaddy::ExecuteCommand(command);
    }
}

void CPlatform::SetVariable(uint16_t variable) {
    switch (variable) {
        case V_GRAVITY: mPlatformByte = uint8_t(ReadWord()); break;
        case V_MODEL_INDEX: {
            const uint16_t model = ReadWord();
            const SPSXRegion* pRegion = mRegion < MAXPSXS ? &PSXRegions[mRegion] : nullptr;
            if (!pRegion || model >= pRegion->mModelCount) {
                Sys_Assert("Bad model index for platform");
                break;
            }
            mModel = model;
            SetNoCollide(this);
            break;
        }
        case V_SPIN:
        case V_SPIN_ACCEL: {
            CSVector& v = variable == V_SPIN ? mSpin : mSpinAccel;
            v.x = int16_t(ReadValueLow());
            v.y = int16_t(ReadValueLow());
            v.z = int16_t(ReadValueLow());
            break;
        }
        case V_MODEL: {
            const int32_t model = Spool_GetModel(ReadLongAligned(), mRegion);
            if (model >= 0) mModel = uint16_t(model);
            SetNoCollide(this);
            mFlags &= ~BODYFLAG_HIDDEN;
            break;
        }
        case V_VELOCITY:
            mVel.x = ReadValueLow() << 12;
            mVel.y = ReadValueLow() << 12;
            mVel.z = ReadValueLow() << 12;
            break;
        case V_ROTATION:
            mAngles.x = int16_t(ReadValueLow());
            mAngles.y = int16_t(ReadValueLow());
            mAngles.z = int16_t(ReadValueLow());
            break;
        default: CBaddy::SetVariable(variable); break;
    }
}

int32_t CPlatform::GetVariable(uint16_t variable) {
    if (variable == V_UNTOUCHED_FRAMES) return int16_t(mUntouchedFrames);
    return CBaddy::GetVariable(variable);
}
