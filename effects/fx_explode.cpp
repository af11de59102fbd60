// Blasts: expanding glow waves, the flying face pieces of a burst object, the growing and fading explosion
// models, the nine-part big explosion and the tracker that keeps the explosion textures moving.
#include <algorithm>

#include "core/memory/mem.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/reader.h"
#include "effects/fx.h"
#include "render/spool.h"

int32_t ExplosionTrackerCount = 0;

namespace {
constexpr uint32_t EXPLOSION_GREY = 0x808080u;
constexpr uint16_t EXPLOSION_FLAGS = CBody::BODYFLAG_HIDDEN | CBody::BODYFLAG_SCALED | CBody::BODYFLAG_TINTED;
constexpr int32_t BURST_GRAVITY = 0x2000;  // 20.12 a frame
constexpr size_t BURST_FACE_BYTES = 32;    // flags, corners, colour, word, texture and its coordinates
}  // namespace

CGlowWave::CGlowWave(const CVector& position, int32_t r, int32_t g, int32_t b, int32_t growth, int32_t fadeRate,
                     int32_t fringeWidth, int32_t halfRing)
    : CGlow(halfRing, 2) {
    mPos = position;
    mNoCentre = 1;
    mStartAngle = int16_t(Rand_Int(1024));
    mWaveRGB[0] = uint8_t(r);
    mWaveRGB[1] = uint8_t(g);
    mWaveRGB[2] = uint8_t(b);
    mGrowth = growth;
    mFadeRate = fadeRate;
    SetCentreRGB(0, 0, 0);
    SetRingRGB(0, 0, 0);
    SetRadius(0);
    if (!mpRing) return;
    SetFringeWidth(0, fringeWidth);
    SetFringeWidth(1, fringeWidth);
    SetFringeRGB(0, r, g, b);
    SetFringeRGB(1, 0, 0, 0);
}

void CGlowWave::Update() {
    mRadius += mGrowth;
    for (uint8_t& c : mWaveRGB)
        c = c >= mFadeRate ? uint8_t(c - mFadeRate) : 0;
    if (mWaveRGB[0] == 0 && mWaveRGB[1] == 0 && mWaveRGB[2] == 0) Die();
    SetRadius(mRadius);
    if (mpRing) SetFringeRGB(0, mWaveRGB[0], mWaveRGB[1], mWaveRGB[2]);
}

CGrenadeWave::CGrenadeWave(const CVector& position, int32_t r, int32_t g, int32_t b, int32_t radius, int32_t frames)
    : CGlowWave(position, r, g, b, 0, 0, 0, 6) {
    // A wave of no frames, or one too faint to lose a step a frame, still ends.
    if (frames < 1) frames = 1;
    mWiden = radius / frames;
    mFadeRate = std::max({r, g, b}) / frames;
    if (mFadeRate == 0) {
        Sys_Assert("Got a zero fade rate for CGrenadeWave");
        mFadeRate = 1;
    }
}

void CGrenadeWave::Update() {
    CGlowWave::Update();
    if (!mpRing) return;
    SetFringeWidth(0, mpFringes[0].mLength + mWiden);
    SetFringeWidth(1, 50);
}

CBurstPiece::CBurstPiece(std::span<const uint8_t> face, std::span<const CVector> worldVertices, const CVector& velocity,
                         int32_t floorHeight) {
    mType = BIT_TYPE;
    mVel = velocity;
    mFloor = floorHeight;
    if (face.size() < BURST_FACE_BYTES) {
        Die();
        return;
    }
    for (int32_t k = 0; k < 4; ++k) {
        const uint8_t index = face[4 + k];
        if (index >= worldVertices.size()) {
            // A corner past the model's vertices has no place: the piece is not shown.
            Sys_Assert("Burst piece corner outside its model");
            Die();
            return;
        }
        mBody[k] = worldVertices[index];
    }
    SetCorners(mBody[0], mBody[1], mBody[2], mBody[3]);
    SetTexturePointer(Spool_EntryFromWord(Get_U32(face.data() + 16)));
    SetAdditive();
    SetGrey(128);
    mLifetime = uint16_t(Rand_Int(30) + 1);
}

CBurstPiece::~CBurstPiece() = default;

void CBurstPiece::Update() {
    for (CVector& c : mBody)
        c += mVel;
    mVel.y += BURST_GRAVITY;
    if (mBody[0].y > mFloor) {
        const int32_t lift = mBody[0].y - mFloor;
        for (CVector& c : mBody)
            c.y -= lift;
        mVel.y = -mVel.y >> 2;
        mVel.x >>= 1;
        mVel.z >>= 1;
    }
    CVector drawn[4];
    for (int32_t k = 0; k < 4; ++k) {
        drawn[k] = mBody[k];
        drawn[k].x += (Rand_Int(41) - 20) << 12;
        drawn[k].z += (Rand_Int(41) - 20) << 12;
    }
    SetCorners(drawn[0], drawn[1], drawn[2], drawn[3]);
    ++mAge;
    if (mAge >= int32_t(mLifetime)) {
        Die();
        return;
    }
    SetGrey((int32_t(mLifetime) - mAge) * 128 / int32_t(mLifetime));
}

C3DExplosion::C3DExplosion(const CVector& position, const char* pModelName, int32_t model, int32_t delay,
                           int32_t startScale, int32_t scaleRate, int32_t aspect, int32_t growFrames, int32_t fadeRate,
                           int32_t rise, int32_t randomRise) {
    AddToList(&BulletList);
    SetModel(pModelName);
    mModel = uint16_t(model);
    mPos = position;
    mFlags |= EXPLOSION_FLAGS;
    mDelay = delay;
    mScaleRate = scaleRate;
    mAspect = aspect;
    mGrowFrames = growFrames;
    mScaleX = startScale;
    mScale = CSVector(int16_t(startScale), int16_t(startScale * aspect / 256), int16_t(startScale));
    mColour = EXPLOSION_GREY;
    mVel.y = -(rise + Rand_Int(randomRise)) * 4096;
    mFadeRate = fadeRate;
    if (fadeRate <= 0) {
        // A model that never fades would stay for the level.
        Sys_Assert("Zero faderate sent to C3DExplosion");
        mFadeRate = 1;
    }
    if (delay == 0) {
        mFlags &= uint16_t(~CBody::BODYFLAG_HIDDEN);
        mMode = MODE_GROWING;
    }
}

void C3DExplosion::Grow() {
    mScaleX += mScaleRate;
    mScale = CSVector(int16_t(mScaleX), int16_t(mScaleX * mAspect / 256), int16_t(mScaleX));
}

void C3DExplosion::Update() {
    switch (mMode) {
        case MODE_WAITING:
            if (mDelay > 0) {
                --mDelay;
            } else {
                mFlags &= uint16_t(~CBody::BODYFLAG_HIDDEN);
                mMode = MODE_GROWING;
            }
            return;
        case MODE_GROWING:
            Grow();
            mPos.y += mVel.y;
            if (++mFramesGrown >= mGrowFrames) mMode = MODE_FADING;
            return;
        case MODE_FADING: {
            mPos.y += mVel.y;
            int32_t g = int32_t(mColour & 0xFF) - mFadeRate;
            if (g <= 0) {
                Kill();
                g = 0;
            }
            Grow();
            mColour = uint32_t(g) * 0x010101u;
            return;
        }
        default: Sys_Assert("Bad C3DExplosion mode"); return;
    }
}

CBigExplosionPart::CBigExplosionPart(const CVector& position, const char* pModelName, const int32_t words[9])
    : C3DExplosion(position, pModelName, words[0], words[1], words[2], words[3], words[4], words[5], words[6], words[7],
                   words[8]) {}

CVector Effects_RandomOffset(int32_t n) {
    const int32_t x = Rand_Int(2 * n + 1) - n;
    const int32_t y = Rand_Int(2 * n + 1) - n;
    const int32_t z = Rand_Int(2 * n + 1) - n;
    return CVector(x, y, z) << 12;
}

void Effects_BigExplosion(const CVector& centre) {
    static constexpr int32_t PARTS[9][7] = {
        {5, 2048, 1750, 0, 15, 2, 2}, {5, 2048, 1750, 1, 27, 10, 10}, {5, 2048, 1500, 1, 20, 10, 10},
        {40, 3500, 100, 1, 7, 5, 1},  {50, 2500, 100, 1, 7, 10, 5},   {55, 2000, 100, 1, 9, 15, 5},
        {60, 2250, 100, 1, 8, 20, 5}, {65, 2500, 150, 1, 7, 25, 5},   {50, 3000, 200, 1, 7, 30, 2},
    };
    for (const auto& p : PARTS) {
        const CVector at = centre + Effects_RandomOffset(p[0]);
        new CBigExplosionPart(at, "expgrnd", 1, 0, p[1], p[2], 256, p[3], p[4], p[5], p[6]);
    }
}

CExplosionTracker::CExplosionTracker(const CVector& position) {
    mPos = position;
    Rand_Int(5);  // drawn and dropped: the sequence after it stays as it always was
    C3DExplosion* pFirst = new C3DExplosion(position, "expgrnd", 0, 0, 300, 789, 256, 0, 13, 0, 0);
    if (pFirst) mExplosion = Mem_MakeHandle(pFirst);
    new C3DExplosion(position, "expgrnd", 1, 0, 0, 500, 256, 0, 7, 0, 0);
    ++ExplosionTrackerCount;
}

CExplosionTracker::~CExplosionTracker() { --ExplosionTrackerCount; }

void CExplosionTracker::Update() {
    if (!Mem_GetHandlePtr(mExplosion)) Die();
}
