// Dust clouds of puffs that fly out over a disc, swell and rise away, and debris sprites that bounce.
#include "core/math/matrix.h"
#include "core/util/rand.h"
#include "effects/fx.h"
#include "world/camera.h"
#include "world/coll.h"

namespace {
constexpr int32_t GROUP_MISC = 14;
constexpr uint32_t DUST_COLOUR = 0x2E202020u;
constexpr int32_t DEBRIS_COUNT = 10;
constexpr int32_t DEBRIS_GRAVITY = 29584;  // 20.12 a frame
constexpr int32_t DEBRIS_BOUNCES = 5, DEBRIS_FRAMES = 60;
}  // namespace

void Effects_DustCloud(const CVector& centre, const CVector& axis1, const CVector& axis2, int32_t radius,
                       int32_t puffs) {
    for (int32_t i = 0; i < puffs; ++i) {
        const int32_t e = Rand_Int(4096);
        const int32_t r = Rand_Int(radius);
        const int32_t t = (r * Math_Sin(e)) >> 12, u = (r * Math_Cos(e)) >> 12;
        const CVector target = centre + axis1 * t + axis2 * u;
        const CVector offset = (target - centre) >> 12, eye = (centre >> 12) - CameraPosition;
        const int64_t side = int64_t(offset.z) * eye.x - int64_t(offset.x) * eye.z;
        new CDustPuff(centre, target, side < 0 ? -1 : 1);
    }
}

CDustPuff::CDustPuff(const CVector& start, const CVector& target, int32_t sign) {
    mPos = start;
    mTarget = target;
    mColour = DUST_COLOUR;
    SetSemiTransparent();
    mSize = 0;
    mTargetSize = 1000 + Rand_Int(1000);
    mAngle = uint16_t(Rand_Int(4096));
    mSpin = int16_t(sign < 0 ? -150 : 150);
    mFadeRate = Rand_Int(0) + 4;
    mHold = Rand_Int(40);
    SetAnim(GROUP_MISC);
    if (mpPSXAnim) SetFrame(0);
    mRise = Rand_Int(5);
}

void CDustPuff::Update() {
    mAngle = uint16_t(mAngle + mSpin);
    mSpin = int16_t(mSpin - (mSpin >> 3));
    mSize = int16_t(mSize + ((mTargetSize - mSize) >> 1));
    ++mAge;
    if (mAge <= mHold) {
        mPos += (mTarget - mPos) >> 1;
        return;
    }
    mPos.y -= mRise << 12;
    Bit_FadeColour(mColour, mFadeRate);
    if ((mColour & 0xFFFFFF) == 0) Die();
}

void Effects_Debris(const CVector& position, uint32_t kind) {
    const int32_t ground = Coll_GetGroundHeight(position);
    for (int32_t i = 0; i < DEBRIS_COUNT; ++i)
        new CDebrisBit(position, ground, kind);
}

CDebrisBit::CDebrisBit(const CVector& position, int32_t groundHeight, uint32_t kind) {
    mPos = position;
    mGround = groundHeight;
    if (kind == KIND_ROCK || kind == KIND_OPAQUE) {
        SetAnim(GROUP_MISC);
        if (mpPSXAnim) SetFrame(kind == KIND_ROCK ? 5 : 2);
        if (kind == KIND_OPAQUE) mBlendCode = 0;
    }
    mSize = int16_t(Rand_Int(200) + 350);
    const int32_t s = Rand_Int(10) + 10;
    const int32_t a = Rand_Int(4096);
    mVel.x = s * Math_Sin(a);
    mVel.z = s * Math_Cos(a);
    mVel.y = -(20 + Rand_Int(20)) << 12;
    mSpin = Rand_Int(2) ? -500 : 500;
    mScaleX = 4096;
    mScaleY = 3072;
}

void CDebrisBit::Update() {
    mPos += mVel;
    if (mPos.y > mGround) {
        mVel.x = (mVel.x * 128) >> 8;
        mVel.z = (mVel.z * 128) >> 8;
        mVel.y = -((mVel.y * 128) >> 8);
        mPos.y = mGround;
        ++mBounces;
    }
    mAngle = uint16_t(mAngle + mSpin);
    mVel.y += DEBRIS_GRAVITY;
    if (mBounces >= DEBRIS_BOUNCES) {
        Die();
        return;
    }
    if (++mLifetime > DEBRIS_FRAMES) Die();
}
