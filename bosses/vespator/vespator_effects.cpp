// The tailed boss's effects: the crackling beam from its tail tip and the flash where the tip strikes.
#include "bosses/vespator/vespator.h"
#include "bosses/vespator/vespator_internal.h"
#include "core/math/matrix.h"
#include "core/probe/utils_probe.h"
#include "core/sound/dcsfx.h"
#include "core/util/rand.h"
#include "core/util/reader.h"
#include "render/model.h"
#include "effects/fx.h"
#include "render/spool.h"
#include "world/coll.h"
#include "world/world_services.h"

// ---- The beam ----

CVespatorBeam::CVespatorBeam() = default;

// The beam owns its three parts. They exist only once Refresh has run, and deleting a null pointer
// does nothing, so a beam that was never refreshed can be destroyed too.
CVespatorBeam::~CVespatorBeam() {
    delete mpCore;
    delete mpHalo;
    delete mpGlow;
}

// Must be called again between any two updates for as long as the beam is to last: it sets
// mRefreshed, which Update clears. The parts are made on the first call and moved and recoloured
// on each one. The unnamed third argument has no effect.
void CVespatorBeam::Refresh(const CVector& from, const CVector& to, int32_t) {
    // A zero in mLoopVoices means no loop is playing, so the sound starts once and is not stacked
    // by later calls. If the play call returns 0, the next refresh tries again.
    if (mLoopVoices == 0 && WorldServices.mpPlay) mLoopVoices = WorldServices.mpPlay(0x81cd, 8192, 0);
    if (!mpCore) {
        mpCore = new GouraudRibbon(CONSTANT_NUMPOINTS, 0);
        mpHalo = new GouraudRibbon(CONSTANT_NUMPOINTS, 0);
        mpGlow = new CGlow(7, 1);
        if (mpCore) {
            mpCore->mProtected = 1;
            mpCore->SetWidth(16);
        }
        if (mpHalo) {
            mpHalo->mProtected = 1;
            mpHalo->SetWidth(8);
        }
        if (mpGlow) {
            mpGlow->mProtected = 1;
            mpGlow->SetCentreRGB(mGlowCentreRGB[0], mGlowCentreRGB[1], mGlowCentreRGB[2]);
            mpGlow->SetRingRGB(mGlowRingRGB[0], mGlowRingRGB[1], mGlowRingRGB[2]);
            mpGlow->SetFringeRGB(0, 0, 0, 0);
            mpGlow->SetFringeWidth(0, mGlowSize * 10 / 256);
            mpGlow->mDepthBias = 20;
        }
    }
    CVector side;
    Vec_CameraFacingSide(from, to, side);
    // N points have N - 1 gaps between them. The two end points are set straight from the
    // arguments, so the rounding of this division cannot pull the beam off its ends.
    const CVector step = (to - from) / (CONSTANT_NUMPOINTS - 1);
    for (GouraudRibbon* p : {mpCore, mpHalo})
        if (p && p->mNumPoints == CONSTANT_NUMPOINTS) {
            p->mPoints[0].mPos = from;
            p->mPoints[CONSTANT_NUMPOINTS - 1].mPos = to;
        }
    for (int32_t i = 1; i < CONSTANT_NUMPOINTS - 1; ++i) {
        // Each inner point is pushed sideways by -20 to 20 times the camera-facing vector, anew on
        // each call, which makes the crackle. Both ribbons take the same point, so the halo stays
        // on the core.
        const CVector at = from + step * i + side * (Rand_Int(41) - 20);
        for (GouraudRibbon* p : {mpCore, mpHalo})
            if (p && p->mNumPoints == CONSTANT_NUMPOINTS) p->mPoints[i].mPos = at;
    }
    if (mpCore) mpCore->SetRGB(mCoreRGB[0], mCoreRGB[1], mCoreRGB[2]);
    if (mpHalo) {
        // The halo flickers between 192/256 and 255/256 of its colour.
        const int32_t f = 192 + Rand_Int(64);
        mpHalo->SetRGB(mHaloRGB[0] * f / 256, mHaloRGB[1] * f / 256, mHaloRGB[2] * f / 256);
    }
    if (mpCore && mpCore->mNumPoints == CONSTANT_NUMPOINTS) {
        // Inner points are 20 to 26 wide and the ends 8, so the core tapers at both ends. These
        // widths replace the 16 set at creation.
        for (int32_t i = 1; i < CONSTANT_NUMPOINTS - 1; ++i)
            mpCore->mPoints[i].mWidth = uint16_t(20 + Rand_Int(7));
        mpCore->mPoints[0].mWidth = 8;
        mpCore->mPoints[CONSTANT_NUMPOINTS - 1].mWidth = 8;
    }
    if (mpGlow && mpGlow->mpRing) {
        // Each ray gets a length from h to 2h - 1: a mGlowSize of 256 gives h = 20 and rays of 20
        // to 39.
        const int32_t h = mGlowSize * 20 / 256;
        for (int32_t i = 0; i < mpGlow->mNumGlowPoints; ++i)
            mpGlow->mpRing[i].mLength = h + Rand_Int(h);
        mpGlow->mStartAngle = int16_t(Rand_Int(1024));
        mpGlow->mPos = from;
    }
    mRefreshed = 1;
}

void CVespatorBeam::Update() {
    // No refresh since the last update means the owner has let the beam go. The loop is stopped
    // before Die, while its voices are still known.
    if (!mRefreshed) {
        if (mLoopVoices) DCSFX_Stop(mLoopVoices);
        mLoopVoices = 0;
        Die();
    }
    mRefreshed = 0;
}

// ---- The tail's impact ----

CVespatorTailImpact::CVespatorTailImpact(const CVector& position) {
    CVector p = position;
    p.y = Coll_GetGroundHeight(p);
    mPos = p;
    // The two flashes differ in width and life: the first is wider and lives 6, the second lives 7
    // and so outlasts it. That is why Update watches mhFlashB alone.
    auto* pA = new CVespatorImpactModel(p, 0, 4096, 2048, 350, 6, 0, 8, 30, 105);
    auto* pB = new CVespatorImpactModel(p, 0, 4096, 2048, 199, 7, 0, 8, 30, 105);
    if (pA) mhFlashA = Mem_MakeHandle(pA);
    if (pB) mhFlashB = Mem_MakeHandle(pB);
    if (auto* pWave = new CGrenadeWave(p, 255, 200, 0, 250, 7)) {
        pWave->mRadius = -64;
        pWave->mStartAngle = 1024;
    }
    for (int32_t i = 0; i < 10; ++i) {
        const int32_t a = Rand_Int(4096);
        // The lines start on a circle 80 units round the impact, and the same angle goes into each
        // line's direction.
        const CVector start(p.x - Math_Sin(a) * 80, p.y, p.z - Math_Cos(a) * 80);
        new CFadingLine(start, CSVector(-312, int16_t(a), 0), 255, 128, 0, 50, 200, 30 + Rand_Int(50));
    }
}

void CVespatorTailImpact::Update() {
    if (!Mem_GetHandlePtr(mhFlashB)) Die();
}

CVespatorImpactModel::CVespatorImpactModel(const CVector& position, int32_t delay, int32_t heightFrom,
                                           int32_t heightTo, int32_t width, int32_t life, int32_t greyFrom,
                                           int32_t greyPeak, int32_t fadeInEnd, int32_t fadeOutStart) {
    AddToList(&BulletList);
    SetModel("vsimpact");
    if (mRegion < MAXPSXS) {
        uint32_t size = 0;
        const uint8_t* pModel = Spool_GetModelData(mRegion, 0, &size);
        if (pModel && size >= PSXMODEL_HEADER_SIZE) {
            // The first face record follows the header and two tables of 8-byte entries, whose
            // counts are at bytes 2 and 4. The offset is checked against the size before the word
            // there is read.
            const uint32_t first = PSXMODEL_HEADER_SIZE + 8 * (uint32_t(Get_U16(pModel + 2)) + Get_U16(pModel + 4));
            if (first + 4 <= size && !(Get_U32(pModel + first) & 0x200)) Spool_MaskFaceFlags(mRegion, 0x200, ~0x1000u);
        }
    }
    mPos = position;
    mDelay = delay;
    mHeightFrom = heightFrom;
    mHeightTo = heightTo;
    // A life of 0 frames would divide by zero in every update: one frame at least.
    mLife = life > 0 ? life : 1;
    mGreyFrom = greyFrom;
    mGreyPeak = greyPeak;
    mFadeInEnd = fadeInEnd;
    // Update divides by 256 - mFadeOutStart, so the cap at 255 keeps that divisor at 1 or more.
    mFadeOutStart = fadeOutStart < 256 ? fadeOutStart : 255;
    // A width of 450 corresponds to a scale of 4096: 350 gives 3185 and 199 gives 1811.
    mWidthTo = width * 4096 / 450;
    mAge = 0;
    mFlags |= 0x601;
    mItemFlags &= ~ITEMFLAG_SUSPENDABLE;
}

void CVespatorImpactModel::Update() {
    if (mDelay > 0) {
        --mDelay;
        return;
    }
    mFlags &= ~CBody::BODYFLAG_HIDDEN;
    // The width grows from 0 to mWidthTo. Ages 0 to mLife are all shown, so a life of 6 takes
    // seven updates and the last one reaches the full width.
    const int32_t w = mWidthTo * mAge / mLife;
    mScale = CSVector(int16_t(w), int16_t((mHeightTo - mHeightFrom) * mAge / mLife + mHeightFrom), int16_t(w));
    // Progress in 256ths picks the fade. With life 6, peak 8 and a fade-out from 105, age 2 gives
    // p = 85 and grey 8, age 3 gives 128 and grey 7, and age 6 gives 256 and grey 0.
    const int32_t p = mAge * 256 / mLife;
    int32_t g;
    if (p <= mFadeInEnd)
        g = mGreyFrom + (((mGreyPeak - mGreyFrom) * p) >> 8);
    else if (p <= mFadeOutStart)
        g = mGreyPeak;
    else
        g = mGreyPeak - (p - mFadeOutStart) * mGreyPeak / (256 - mFadeOutStart);
    const uint32_t grey = uint32_t(g) & 0xFF;
    mColour = grey | grey << 8 | grey << 16;
    if (++mAge > mLife) Kill();
}
