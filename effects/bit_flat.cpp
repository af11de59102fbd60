// Flat sprites: the camera-facing textured sprite, its growing, animated, moving and spraying forms, the
// ring of moving sprites and the draw of their list.
#include <cstdint>
#include <utility>

#include "D3d/dxinit.h"
#include "core/math/floatmatrix.h"
#include "core/math/gte.h"
#include "core/math/matrix.h"
#include "core/system/pctimer.h"
#include "core/util/rand.h"
#include "effects/bit.h"
#include "effects/bit_internal.h"
#include "render/dcrender.h"
#include "render/pcrender.h"
#include "render/spool.h"

namespace {
constexpr size_t FLAT_PRIM_BYTES = 40;
constexpr int32_t FLAT_NEAREST = 200;    // view depth in whole units
constexpr uint32_t FLAT_MAX_SIZE = 512;  // screen pixels, without the any-size flag
constexpr int32_t GROUP_HITSPRITE = 8;

// Puts mFrame back inside the animation and points mpCurrentFrame at it; a sprite without an animation
// keeps no frame.
void FollowFrame(CTexturedBit& bit) {
    if (!bit.mpPSXAnim || bit.mNumFrames == 0) return;
    if (bit.mFrame < 0 || uint8_t(bit.mFrame) >= bit.mNumFrames) bit.mFrame = int8_t(bit.mNumFrames - 1);
    bit.mpCurrentFrame = bit.mpPSXAnim + BIT_FRAME_SIZE * uint32_t(uint8_t(bit.mFrame));
}

// The 8.8 frame position after one step, never below 0.
int32_t SteppedFramePosition(const CTexturedBit& bit) {
    const int32_t position = int32_t(uint8_t(bit.mFrame)) * 256 + bit.mFrameFraction + bit.mFrameStep;
    return position < 0 ? 0 : position;
}
}  // namespace

CFlatBit::CFlatBit() { AddToList(&FlatBitList); }

CFlatBit::~CFlatBit() { RemoveFromList(&FlatBitList); }

void Bit_StepAnim(CTexturedBit& bit) {
    if (!bit.mpPSXAnim || bit.mNumFrames == 0) return;
    const int32_t position = SteppedFramePosition(bit);
    bit.mFrameFraction = uint8_t(position & 0xFF);
    bit.mFrame = (position >> 8) >= bit.mNumFrames ? 0 : int8_t(position >> 8);
    FollowFrame(bit);
}

void CFlatBit::StepAnim() { Bit_StepAnim(*this); }

CGrowingFlatBit::CGrowingFlatBit(const CVector& position, int32_t r, int32_t g, int32_t b, int16_t startSize,
                                 int32_t targetSize, int32_t growRate) {
    mPos = position;
    mAngle = uint16_t(Rand_Int(4096));
    mSize = startSize;
    // mSize is 16-bit: a target beyond it could never be met and the sprite would live for ever.
    mTargetSize = targetSize > INT16_MAX ? INT16_MAX : targetSize < INT16_MIN ? INT16_MIN : targetSize;
    mGrowRate = growRate;
    mScaleY = 2560;
    mLastTick = GameTicks;
    mDepthBias = 64;
    SetRGB(r, g, b);
    SetSemiTransparent();
    SetAnim(GROUP_HITSPRITE);
}

void CGrowingFlatBit::Update() {
    if (mSize == mTargetSize) {
        Die();
        return;
    }
    const uint32_t now = GameTicks;
    const int64_t elapsed = int64_t(now - mLastTick);
    mLastTick = now;
    int64_t size = int64_t(mSize) + int64_t(int16_t(mGrowRate)) * elapsed;
    if (size > mTargetSize) size = mTargetSize;
    if (size < INT16_MIN) size = INT16_MIN;
    mSize = int16_t(size);
}

CAnimFlatBit::CAnimFlatBit(const CVector& position, int32_t group, int16_t size, int32_t semiTransparent,
                           int32_t dieAtEnd, int32_t endFrame) {
    mPos = position;
    SetAnim(group);
    mSize = size;
    if (semiTransparent) SetSemiTransparent();
    mDieAtEnd = dieAtEnd;
    mEndFrame = endFrame == -1 ? int32_t(mNumFrames) - 1 : endFrame;
    // An end past the animation would walk the frame pointer off its end before the sprite died.
    if (mDieAtEnd && mEndFrame > int32_t(mNumFrames) - 1) mEndFrame = int32_t(mNumFrames) - 1;
}

void CAnimFlatBit::Update() {
    if (!mpPSXAnim || mNumFrames == 0) {
        if (mDieAtEnd) Die();
        return;
    }
    const int32_t position = SteppedFramePosition(*this);
    const int32_t frame = position >> 8;
    mFrameFraction = uint8_t(position & 0xFF);
    if (mDieAtEnd) {
        mFrame = int8_t(frame >= mNumFrames ? mNumFrames - 1 : frame);
        FollowFrame(*this);
        if (frame >= mEndFrame) Die();
        return;
    }
    if (frame >= mNumFrames) {
        mFrame = mEndFrame == -2 ? int8_t(mNumFrames - 1) : 0;
        mFrameFraction = 0;
    } else {
        mFrame = int8_t(frame);
    }
    FollowFrame(*this);
}

CMovingFlatBit::CMovingFlatBit(const CVector& position, const CVector& velocity, int32_t group, int32_t size,
                               int16_t sizeStep, int16_t fadeStep) {
    mPos = position;
    mVel = velocity;
    SetAnim(group);
    SetSemiTransparent();
    mSize = int16_t(size);
    mSizeStep = sizeStep;
    mFadeStep = fadeStep;
}

void CMovingFlatBit::Update() {
    mPos += mVel;
    const int32_t size = int32_t(mSize) - mSizeStep;
    if (size < 0) {
        mSize = 0;
        Die();
        return;
    }
    mSize = int16_t(size);
    Bit_FadeColour(mColour, mFadeStep);
    if ((mColour & 0x00FFFFFFu) == 0) {
        Die();
        return;
    }
    ++mAge;
    if ((mAge & 1) && mpPSXAnim && mNumFrames) {
        mFrame = int8_t(uint8_t(mFrame) + 1 >= mNumFrames ? 0 : mFrame + 1);
        FollowFrame(*this);
    }
}

CSprayFlatBit::CSprayFlatBit(const CVector& position, int32_t r, int32_t g, int32_t b, int32_t group, int32_t size,
                             int32_t semiTransparent, int32_t spread, int32_t gravity, int32_t lifetimeRange) {
    mPos = position;
    SetAnim(group);
    if (semiTransparent) SetSemiTransparent();
    SetRGB(r, g, b);
    mSize = int16_t(size);
    mVel.x = (Rand_Int(2 * spread + 1) - spread) << 12;
    mVel.y = -Rand_Int(spread) << 12;
    mVel.z = (Rand_Int(2 * spread + 1) - spread) << 12;
    mAcc = CVector(0, gravity, 0);
    mDampShift[0] = mDampShift[1] = mDampShift[2] = 3;
    mLifetime = uint16_t(Rand_Int(lifetimeRange));
}

void CSprayFlatBit::Update() {
    int32_t* const pos[3] = {&mPos.x, &mPos.y, &mPos.z};
    int32_t* const vel[3] = {&mVel.x, &mVel.y, &mVel.z};
    const int32_t acc[3] = {mAcc.x, mAcc.y, mAcc.z};
    for (int32_t i = 0; i < 3; ++i) {
        *pos[i] += *vel[i];
        const int32_t v = *vel[i] + acc[i];
        *vel[i] = v - (v >> mDampShift[i]);
    }
    // The frame counts on but the sprite keeps showing the frame it was made with.
    if (mNumFrames && mFrame + 1 < mNumFrames) ++mFrame;
    ++mAge;
    if (uint16_t(mAge) >= mLifetime) Die();
}

void Bit_SpawnFlatBitRing(const CVector& centre, int32_t count, int32_t speed, int32_t group, int32_t size,
                          int32_t sizeStep, int32_t fadeStep, int32_t depthBias) {
    for (int32_t i = 0; i < count; ++i) {
        const int32_t angle = i * 4096 / count;
        const CVector velocity(speed * Math_Cos(angle), 0, speed * Math_Sin(angle));
        CMovingFlatBit* p = new CMovingFlatBit(centre, velocity, group, size, int16_t(sizeStep), int16_t(fadeStep));
        if (p) p->mDepthBias = uint16_t(depthBias);
    }
}

void Bit_DrawFlatBits(CBit** ppList) {
    CurrentFloatMatrix = ViewProjFloatMatrix;
    const float toDisplayX = float(DisplayWidth) / float(GteProjection.Width);
    const float toDisplayY = float(DisplayHeight) / float(GteProjection.Height);
    static constexpr float U[4] = {0.01f, 0.99f, 0.01f, 0.99f};
    static constexpr float V[4] = {0.01f, 0.01f, 0.99f, 0.99f};
    for (CBit* pBit = *ppList; pBit; pBit = pBit->mpNext) {
        const CFlatBit& sprite = *static_cast<const CFlatBit*>(pBit);
        const SBitProjection at = Bit_Project(sprite.mPos);
        if (!Bit_TakePrimRoom(FLAT_PRIM_BYTES)) return;
        const int32_t z = at.mZ;
        if (z < RenderView.mProjectionDistance / 2 || z > int32_t(RenderView.mFar) || z < FLAT_NEAREST) {
            Bit_GiveBackPrimRoom(FLAT_PRIM_BYTES);
            continue;
        }
        const uint32_t s = uint32_t(int32_t(sprite.mSize) * 128) / uint32_t(z);
        if (s > FLAT_MAX_SIZE && !(sprite.mDrawFlags & CFlatBit::FLAT_ANY_SIZE)) {
            Bit_GiveBackPrimRoom(FLAT_PRIM_BYTES);
            continue;
        }
        // A sprite whose animation never loaded has no frame to show.
        const uint8_t* pFrame = sprite.mpCurrentFrame;
        if (!pFrame) continue;
        const int64_t ox = int8_t(pFrame[0]), oy = int8_t(pFrame[1]), w = pFrame[2], h = pFrame[3];
        const int64_t sx = (int64_t(sprite.mScaleX) * s) >> 12, sy = (int64_t(sprite.mScaleY) * s) >> 12;
        int64_t x[4], y[4];  // top-left, top-right, bottom-left, bottom-right
        if (sprite.mAngle == 0) {
            x[0] = x[2] = at.mX + ((sx * ox) >> 7);
            y[0] = y[1] = at.mY + ((sy * oy) >> 7);
            int64_t width = (sx * w) >> 7, height = (sy * h) >> 7;
            if (width < 5) width = 2;
            if (height < 5) height = 1;
            x[1] = x[3] = x[0] + width;
            y[2] = y[3] = y[0] + height;
        } else {
            const int64_t sa = Math_Sin(sprite.mAngle), ca = Math_Cos(sprite.mAngle);
            const int64_t u[4] = {ox, ox + w, ox, ox + w}, v[4] = {oy, oy, oy + h, oy + h};
            for (int32_t i = 0; i < 4; ++i) {
                x[i] = at.mX + (((u[i] * ca - v[i] * sa) * sx) >> 19);
                y[i] = at.mY + (((u[i] * sa + v[i] * ca) * sy) >> 19);
            }
        }
        if (sprite.mDrawFlags & CFlatBit::FLAT_MIRRORED) {
            std::swap(x[0], x[1]);
            std::swap(y[0], y[1]);
            std::swap(x[2], x[3]);
            std::swap(y[2], y[3]);
        } else if (x[0] < -256 || y[0] < -256 || x[0] > 768 || y[0] > 360) {
            continue;
        }
        const STextureEntry* pTexture = Bit_FrameTexture(pFrame);
        if (!pTexture || pTexture->mHandle == 0) continue;
        const bool additive = sprite.mBlendCode == CFlatBit::BLEND_ADDITIVE;
        BitSetTexture(int32_t(pTexture->mHandle), additive ? 2 : 0);
        const uint32_t colour = Bit_ToArgb(sprite.mColour, additive ? 0x80 : 0xFF);
        SPCPerspVertex corner[4];
        for (int32_t i = 0; i < 4; ++i)
            corner[i] = {float(x[i]) * toDisplayX, float(y[i]) * toDisplayY, at.mRhw, U[i], V[i], colour};
        BitDrawTexQuad(corner[0], corner[1], corner[2], corner[3]);
    }
}
