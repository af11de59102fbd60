// The Xenoform creature's burning death as the showcase plays it: glow, embers, sinking through its burn
// height with scorch marks, and standing again where it stood.
#include <algorithm>

#include "core/math/matrix.h"
#include "core/memory/mem.h"
#include "core/sound/dcsfx.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/reader.h"
#include "frontend/shell/showcase.h"
#include "render/dcrender.h"
#include "render/m3dutils.h"
#include "render/model.h"
#include "render/spool.h"

namespace {
// Plays a burning death on one body and then puts it back. The death object follows the victim
// through a handle, tints it, waits, then lowers it past a fixed burn height while embers start at
// that height and scorch quads appear where sampled body points cross it. Fire, embers and quads
// are separate objects that run and end by themselves. Positions carry 12 fraction bits and y
// grows downwards, so sinking adds to y and rising subtracts.
constexpr uint16_t XENOFORM_TYPE = 324;
constexpr uint16_t FIRE_BODY_FLAGS = 0x408;
constexpr uint8_t FIRE_SUPER_FLAG = 0x08;
constexpr uint32_t EMBER_TEXTURE = 0x13c0a001u;
constexpr uint32_t SCORCH_TEXTURE = 0x3af6dff3u;
constexpr int32_t FIRE_YAW = 2048;  // the front end's view looks along yaw 0

// Red goes in the low byte. Nothing is clamped, so a component outside 0 to 255 would spill into
// its neighbours; callers must keep the range.
uint32_t Rgb(int32_t r, int32_t g, int32_t b) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16; }

// A random vertex of the part's model, as a world point; false when the model has no vertex.
bool RandomVertexPoint(CSuper* pSuper, int32_t part, CVector* pOut) {
    uint32_t size = 0;
    const uint8_t* pModel = Spool_GetModelData(pSuper->mRegion, uint32_t(part), &size);
    if (!pModel || size < PSXMODEL_HEADER_SIZE) return false;
    const uint32_t count = Get_U16(pModel + 2);
    // Checks that the vertex table, at 8 bytes an entry, fits in the model data before a random
    // entry is read from it.
    if (count == 0 || PSXMODEL_HEADER_SIZE + 8u * count > size) return false;
    const uint8_t* pVertex = pModel + PSXMODEL_HEADER_SIZE + 8u * uint32_t(Rand_Int(int32_t(count)));
    const SHookRecord hook{
        CSVector{int16_t(Get_U16(pVertex)), int16_t(Get_U16(pVertex + 2)), int16_t(Get_U16(pVertex + 4))},
        uint16_t(part)};
    M3dUtils_GetDynamicHookPosition(pOut, pSuper, &hook);
    return true;
}
int32_t PartCount(const CSuper* pSuper) {
    // An out-of-range region counts as no parts, so callers skip their part loops and PSXRegions
    // is not read past its end.
    return pSuper->mRegion < MAXPSXS ? int32_t(PSXRegions[pSuper->mRegion].mPartCount) : 0;
}
}  // namespace

CShellXennyFireDeath::CShellXennyFireDeath(CSuper* pVictim) {
    if (!pVictim) {
        Sys_Assert("NULL pXenny?");
        mDone = 1;
        return;
    }
    if (pVictim->mType != XENOFORM_TYPE) {
        Sys_Assert("Non xenoform sent to CShellXennyFireDeath");
        mDone = 1;
        return;
    }
    const int32_t parts = PartCount(pVictim);
    // Room for one sample per part, the most the loop below can store. The array belongs to this
    // object and is freed in the destructor.
    if (parts > 0) mpSamples = static_cast<CVector*>(Mem_NewAligned(sizeof(CVector) * size_t(parts), 0, 1, 0, 1));
    if (parts > 0 && !mpSamples) {
        mDone = 1;  // no room for the samples: no burning at all
        return;
    }
    mhVictim = Mem_MakeHandle(pVictim);
    // The victim is changed only after the early returns above, so a refused death leaves nothing
    // to undo.
    pVictim->mFlags |= FIRE_BODY_FLAGS;
    pVictim->mSuperFlags |= FIRE_SUPER_FLAG;
    // Kept in whole units, 100 below the victim's origin; it is multiplied by 4096 wherever it
    // meets a position.
    mBurnHeight = (pVictim->mPos.y >> 12) + 100;
    pVictim->mColour = Rgb(32, 32, 32);
    // Parts without vertices give no sample.
    for (int32_t i = 0; i < parts; ++i)
        if (RandomVertexPoint(pVictim, i, &mpSamples[mSampleCount])) ++mSampleCount;
    new CShellXennyFire(pVictim->mPos + CVector(0, 100 * 4096, 0));
    mStartY = pVictim->mPos.y;
    DCSFX_Play(0x8157, 8192, 0);
}

CShellXennyFireDeath::~CShellXennyFireDeath() {
    if (mpSamples) Mem_Free(mpSamples);
}

void CShellXennyFireDeath::Update() {
    CSuper* p = static_cast<CSuper*>(Mem_GetHandlePtr(mhVictim));
    if (!p) {
        mDone = 1;
        Die();
        return;
    }
    // A finished death stays idle here until its victim is gone, and only then calls Die.
    if (mDone) return;
    const int32_t s = Math_Sin(mPulsePhase);
    // Pulses between 106 and 255. At a sine of 2048 the formula would reach 256 and no longer fit
    // a colour byte, so the upper half of the wave is held at 255.
    const int32_t c = s < 2048 ? ((s * 100) >> 12) + 206 : 255;
    mPulsePhase += 80;
    p->mFlags |= CBody::BODYFLAG_POSED;
    p->mColour = Rgb(c, (c * 123) >> 8, 0);
    const int32_t parts = PartCount(p);
    for (int32_t k = 0; k < 2 && parts > 0; ++k) {
        CVector at;
        if (!RandomVertexPoint(p, Rand_Int(parts), &at)) continue;
        // Only x and z come from the body; the ember starts on the burn line even when the chosen
        // vertex is far above or below it.
        at.y = mBurnHeight * 4096;
        new CShellXennyEmber(at, 256);
    }
    // The first 30 updates burn in place; after that the body and its samples sink together, 4
    // units an update.
    if (++mAge > 30) {
        p->mPos.y += 0x4000;
        const int32_t burn = mBurnHeight * 4096;
        for (int32_t i = 0; i < mSampleCount; ++i) {
            const int32_t old = mpSamples[i].y;
            mpSamples[i].y += 0x4000;
            // With one end of the test open, a sample landing exactly on the line is counted once,
            // on the next step. A sample that starts below the line leaves no mark.
            if (old <= burn && burn < mpSamples[i].y)
                new CShellXennyGrowQuad(CVector(mpSamples[i].x, burn, mpSamples[i].z));
        }
    }
    // The line lies 100 units below the start, so the body sinks about 200 units, some 50 steps,
    // before it is put back at mStartY.
    if ((mBurnHeight + 100) * 4096 < p->mPos.y) {
        p->mFlags &= uint16_t(~FIRE_BODY_FLAGS);
        p->mSuperFlags &= uint8_t(~FIRE_SUPER_FLAG);
        p->mPos.y = mStartY;
        mDone = 1;
    }
}

CShellXennyFire::CShellXennyFire(const CVector& position) {
    SetModel("fire");
    mPos = position;
    mFlags |= 0x602;
    mScale = CSVector(3000, 0, 3000);
    mColour = 0xFFFFFFu;
    AddToList(&MiscList);
}

void CShellXennyFire::Update() {
    mAngles.y = int16_t(FIRE_YAW);
    mScale.x = mScale.z = 3000;
    if (++mAge <= 60) {
        // From zero height, steps of 800 reach the full 4096 on the sixth update, where the last
        // step is cut short.
        mScale.y = int16_t(std::min(mScale.y + 800, 4096));
        mGrey = 128;
    } else {
        // Grey runs out first: 128 in steps of 4 takes 32 updates, while the height has then only
        // dropped from 4096 to 1696.
        mGrey = std::max(mGrey - 4, 0);
        mScale.y = int16_t(std::max(mScale.y - 75, 0));
        if (mGrey == 0 || mScale.y == 0) {
            Kill();
            return;
        }
    }
    mColour = Rgb(mGrey, mGrey, mGrey);
    DCRender_SetItemMatrix(this);
}

CShellXennyEmber::CShellXennyEmber(const CVector& position, int32_t strength) {
    SetTexture(EMBER_TEXTURE);
    SetSemiTransparent();
    mPos = position;
    mCentre = position;
    mRadius = 10 + Rand_Int(10);
    mPhaseA = Rand_Int(4096);
    mPhaseB = Rand_Int(4096);
    mSize = int16_t(350 + Rand_Int(200));
    // Strength works in 256ths: at 256 the ember holds its colour for 5 to 9 updates and rises 6
    // to 10 units in each.
    mRiseDelay = strength * (5 + Rand_Int(5)) / 256;
    mRiseSpeed = strength * (6 + Rand_Int(5)) / 256;
    SetRGB(255, 128, 0);
}

void CShellXennyEmber::Update() {
    mPos.y -= mRiseSpeed << 12;
    const int32_t f = Math_Sin(mPhaseB) * mRadius;
    // The product of two sines and the radius has 24 fraction bits; it is formed in 64 bits and
    // shifted back to the 12 of a position.
    mPos.x = mCentre.x + int32_t((int64_t(f) * Math_Sin(mPhaseA)) >> 12);
    mPos.z = mCentre.z + int32_t((int64_t(f) * Math_Cos(mPhaseA)) >> 12);
    mPhaseA = (mPhaseA + 100) & 0xFFF;
    mPhaseB = (mPhaseB + 100) & 0xFFF;
    if (mRiseDelay > 0) {
        --mRiseDelay;
    } else {
        for (uint8_t& c : mRGB)
            c = uint8_t(std::max(int32_t(c) - 15, 0));
        if ((mRGB[0] | mRGB[1] | mRGB[2]) == 0) {
            Die();
            return;
        }
    }
    const int32_t m = Rand_Int(256);
    // One random factor for all three channels makes the ember flicker without changing hue. The
    // result goes to mColour only, so the fade in mRGB is not disturbed.
    mColour = (mColour & 0xFF000000u) | Rgb(mRGB[0] * m / 256, mRGB[1] * m / 256, mRGB[2] * m / 256);
}

CShellXennyGrowQuad::CShellXennyGrowQuad(const CVector& point) {
    mType = 21;
    SetTextureByChecksum(SCORCH_TEXTURE);
    SetAdditive();
    SetRGB(255, 0, 0);
    mCentre = point;
    // Running the first update here draws the target size and sets the corners before the quad can
    // be shown.
    Update();
}

void CShellXennyGrowQuad::Update() {
    if (mAge++ == 0) mTargetSize = 70 + Rand_Int(50);
    // Grows by 10 an update to a target of 70 to 119, and starts fading only once that size is
    // reached.
    if (mSize < mTargetSize) {
        mSize = std::min(mSize + 10, mTargetSize);
    } else {
        Bit_FadeColour(mColour, 10);
        if ((mColour & 0xFFFFFFu) == 0) {
            Die();
            return;
        }
    }
    // Flat on the ground, facing up.
    SetFromNormal(mCentre, CSVector{0, -4096, 0}, mSize, mSize);
}
