// Glow flashes: a glow whose centre and ring fade each frame and whose radii can flicker, its simple
// creator, and the flickering glow burst.
#include "core/memory/mem.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "effects/fx.h"

bool CGlowFlash::Ends(int32_t centreFade, int32_t lifetime) { return centreFade != 0 || lifetime != 0; }

CGlowFlash::CGlowFlash(const CVector& position, int32_t halfRing, int32_t cr, int32_t cg, int32_t cb,
                       int32_t centreFade, int32_t rr, int32_t rg, int32_t rb, int32_t ringFade, int32_t fringeWidth,
                       int32_t spare, int32_t flicker, int32_t oddBase, int32_t oddRange, int32_t evenBase,
                       int32_t evenRange, int32_t shrink, int32_t lifetime)
    : CGlow(halfRing, 1) {
    mPos = position;
    mCentreFade = int16_t(centreFade);
    mRingFade = int16_t(ringFade);
    mSpare = int16_t(spare);
    mFlicker = uint8_t(flicker);
    mOddBase = int16_t(oddBase);
    mOddRange = int16_t(oddRange);
    mEvenBase = int16_t(evenBase);
    mEvenRange = int16_t(evenRange);
    mShrink = int16_t(shrink);
    SetCentreRGB(cr, cg, cb);
    SetRingRGB(rr, rg, rb);
    if (mpRing) {
        SetFringeRGB(0, 0, 0, 0);
        SetFringeWidth(0, fringeWidth);
    }
    mLifetime = uint16_t(lifetime);
    if (!Ends(centreFade, lifetime)) {
        // Nothing would ever end it: it goes at the first reap instead of staying for the level.
        Sys_Assert("CGlowFlash centrefaderate and lifetime both zero.");
        Die();
    }
    RandomiseRadii();
}

void CGlowFlash::RandomiseRadii() {
    for (int32_t k = 0; k < mNumGlowPoints; ++k)
        mpRing[k].mLength = k & 1 ? mOddBase + Rand_Int(mOddRange) : mEvenBase + Rand_Int(mEvenRange);
    for (int16_t* p : {&mOddBase, &mOddRange, &mEvenBase, &mEvenRange})
        if (*p >= mShrink) *p = int16_t(*p - mShrink);
}

void CGlowFlash::Update() {
    for (int32_t k = 0; k < mNumGlowPoints; ++k) {
        Bit_FadeColour(mpRing[k].mColour, mRingFade);
        Bit_FadeColour(mCentreColour, mCentreFade);
    }
    if (mFlicker) RandomiseRadii();
    if (mLifetime != 0) {
        ++mAge;
        if (mAge > int32_t(mLifetime)) Die();
    } else if ((mCentreColour & 0xFFFFFF) == 0) {
        Die();
    }
}

CGlowFlash* Effects_GlowFlash(const CVector& position, int32_t radius, int32_t r, int32_t g, int32_t b, int32_t points,
                              int32_t ragged, int32_t fringeWidth) {
    if (MemNearFull) return nullptr;
    const int32_t oddBase = radius, oddRange = ragged ? radius : 0;
    const int32_t evenBase = ragged ? radius / 2 : radius, evenRange = ragged ? radius / 2 : 0;
    return new CGlowFlash(position, points, r, g, b, 2, r, g, b, 20, fringeWidth, 0, 0, oddBase, oddRange, evenBase,
                          evenRange, 0, 0);
}

void Effects_GlowBurst(const CVector& position, const int32_t words[6]) {
    if (MemNearFull || !words) return;
    const int32_t size = words[0], partial = words[1], lifetime = words[5] & 0xFF;
    // Both fade rates are 0, so a lifetime of 0 would keep the burst for the rest of the level.
    if (!CGlowFlash::Ends(0, lifetime)) return;
    CGlowFlash* p =
        new CGlowFlash(position, 8, 255, 255, 255, 0, words[2], words[3], words[4], 0, size * 30 / 256, 0, 1,
                       size * 40 / 256, size * 130 / 256, size * 20 / 256, size * 65 / 256, size / 64, lifetime);
    if (!p) return;
    if (partial) {
        const int32_t n = 16;
        p->mStartAngle = int16_t(Rand_Int(401) - 1224);
        p->mSegmentMask = ~(1u << (n / 2 - 1)) & ((1u << n / 2) - 1) & ~1u;
    } else {
        p->mStartAngle = int16_t(Rand_Int(4096));
    }
}
