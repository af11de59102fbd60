// Web lines: the grey glinting polyline of every web the hero shoots, which sways, vibrates and burns,
// and the dropped swing line that falls and fades.
#include <algorithm>

#include "core/math/matrix.h"
#include "core/modules/module.h"
#include "core/probe/utils_probe.h"
#include "core/system/pctimer.h"
#include "core/util/rand.h"
#include "hero/player.h"
#include "hero/player_internal.h"
#include "hero/web_swing.h"

namespace {

// Draws a web as a polyline with a sprite riding near each point and a second polyline, mpStrand,
// weaving between them. SetEnds lays the points out evenly and stores them as rest places in
// mBase; Update offsets the points along mSide from there, then places sprites and strand from the
// result. SetEnds therefore comes before Update when an end moves, as in CReleasedWebLine::Update,
// which fades the colours last.
constexpr int32_t GLINT_GROUP = 4;
constexpr uint16_t GLINT_SCALE = 176;
constexpr int32_t TWANG_START = 20;
constexpr int32_t FIRE_PARTICLE = 5;  // the Xenoform module's ember

int32_t PointCount(const CVector& a, const CVector& b) {
    // A 1000 unit line gets 1000 / 80 = 12 points. The upper bound is also the size of mGlints,
    // which is indexed by point.
    return std::clamp((b - a).Length() / WEBLINE_UNITS_PER_POINT, 1, WEBLINE_MAX_POINTS);
}

uint32_t WithRGB(uint32_t word, uint32_t rgb) { return (word & 0xFF000000u) | (rgb & 0xFFFFFFu); }
uint32_t Grey(uint32_t g) { return g | g << 8 | g << 16; }
uint32_t Rgb(int32_t r, int32_t g, int32_t b) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16; }

// Each channel above 10 loses 10.
uint32_t Fade10(uint32_t word) {
    // The top byte passes through unfaded. Grey 162 falls to 2 after sixteen calls and stays
    // there, since a channel of 10 or less is left alone.
    uint32_t out = word & 0xFF000000u;
    for (int32_t shift = 0; shift < 24; shift += 8) {
        uint32_t c = word >> shift & 0xFF;
        if (c > 10) c -= 10;
        out |= c << shift;
    }
    return out;
}

// An orange of the fire web: red base + f, green (base2 + f x 123 / 255), no blue.
uint32_t FireOrange(int32_t red, int32_t green, int32_t range) {
    // One random f drives both channels, so red and green brighten together. With 127, 61 and 127
    // the brightest result is red 254 and green 61 + 61 = 122.
    const int32_t f = Rand_Int(range + 1);
    return Rgb(red + f, green + f * 123 / 255, 0);
}

}  // namespace

CWebLine::CWebLine(const CVector& start, const CVector& end) : CGPolyLine(PointCount(start, end)) {
    const int32_t n = mNumPoints;
    mLineColour = WithRGB(mLineColour, Grey(WEBLINE_GREY));
    if (n > 0) mpStrand = new CGPolyLine(2 * n);
    if (mpStrand) {
        mpStrand->mProtected = 1;
        mpStrand->mLineColour = WithRGB(mpStrand->mLineColour, Grey(WEBLINE_GREY));
        for (int32_t i = 0; i < mpStrand->mNumPoints; ++i)
            mpStrand->mpPoints[i].mColour = WithRGB(mpStrand->mpPoints[i].mColour, Grey(WEBLINE_GREY));
    }
    for (int32_t i = 0; i < n; ++i) {
        mpPoints[i].mColour = WithRGB(mpPoints[i].mColour, Grey(WEBLINE_GREY));
        SWebGlint& g = mGlints[i];
        g.mSwaySpeed = 125 + Rand_Int(100);
        g.mSwayPhase = Rand_Int(4096);
        g.mSideOffset = Rand_Int(19) - 9;
        g.mFraction = 64 + Rand_Int(192);
        g.mpSprite = new CFlatBit;
        if (g.mpSprite) {
            g.mpSprite->mProtected = 1;
            g.mpSprite->SetAnim(GLINT_GROUP);
            g.mpSprite->mScaleX = g.mpSprite->mScaleY = GLINT_SCALE;
        }
    }
    SetEnds(start, end);
}

CWebLine::~CWebLine() {
    delete mpStrand;
    for (int32_t i = 0; i < mNumPoints; ++i)
        delete mGlints[i].mpSprite;
}

void CWebLine::SetEnds(const CVector& start, const CVector& end) {
    SetLine(start, end);
    // The even steps are rounded down; the last point is the end itself, so a line's length is its ends'.
    if (mNumPoints > 0) mpPoints[mNumPoints - 1].mPos = end;
    Vec_CameraFacingSide(start, end, mSide);
    // Copied once the last point sits on the end, so its rest place is exact too. Update measures
    // from these, which keeps offsets from adding up tick after tick.
    for (int32_t i = 0; i < mNumPoints; ++i)
        mGlints[i].mBase = mpPoints[i].mPos;
}

void CWebLine::SetColours(uint32_t line, uint32_t glint) {
    mLineColour = WithRGB(mLineColour, line);
    for (int32_t i = 0; i < mNumPoints; ++i) {
        mpPoints[i].mColour = WithRGB(mpPoints[i].mColour, line);
        if (mGlints[i].mpSprite)
            mGlints[i].mpSprite->SetRGB(int32_t(glint & 0xFF), int32_t(glint >> 8 & 0xFF), int32_t(glint >> 16 & 0xFF));
    }
    if (!mpStrand) return;
    mpStrand->mLineColour = WithRGB(mpStrand->mLineColour, line);
    for (int32_t i = 0; i < mpStrand->mNumPoints; ++i)
        mpStrand->mpPoints[i].mColour = WithRGB(mpStrand->mpPoints[i].mColour, line);
}

void CWebLine::Update() {
    const int32_t n = mNumPoints;
    if (n < 1) return;
    if (mFireWeb) {
        const CVector last = mpPoints[n - 1].mPos;
        for (int32_t k = 0; k < 3; ++k) {
            CVector p = mStart + (((last - mStart) >> 8) * Rand_Int(256));
            SEmberRecord record{&p, 256};
            Module_Call("xenny", FIRE_PARTICLE, reinterpret_cast<intptr_t>(&record), 0);
        }
        SetColours(FireOrange(127, 61, 127), FireOrange(63, 30, 191));
    }
    if (mSway) {
        for (int32_t i = 0; i < n; ++i) {
            const SWebGlint& g = mGlints[i];
            // The product is unsigned so it may wrap; 4096, a full turn, divides 2^32, so the
            // angle does not jump. An amplitude of 4 moves the point up to 4 units either way.
            const int32_t s = Math_Sin(int32_t(uint32_t(g.mSwaySpeed) * GameTicks) + g.mSwayPhase);
            mpPoints[i].mPos = g.mBase + mSide * ((s * g.mSwayAmplitude) >> 12);
        }
    }
    if (mTwang) {
        mTwangLevel = TWANG_START;
        mTwang = 0;
    }
    if (mTwangLevel > 0) {
        // The time wave repeats every 8 ticks and peaks at mTwangLevel units. Half a sine shapes
        // it along the line: with 4 points the angles are 512, 1024, 1536 and 2048, so the second
        // swings fully and the last stays still. This replaces any sway, as both start from mBase.
        const int32_t wave = (mTwangLevel * Math_Sin(int32_t(GameTicks & 7) * 512)) >> 12;
        for (int32_t i = 0; i < n; ++i)
            mpPoints[i].mPos = mGlints[i].mBase + mSide * ((wave * Math_Sin(2048 * (i + 1) / n)) >> 12);
        mTwangLevel = std::max(0, mTwangLevel - mTwangDecay);
    }
    for (int32_t i = 0; i < n; ++i) {
        SWebGlint& g = mGlints[i];
        if (mJitter) {
            g.mFraction = 64 + Rand_Int(192);
            g.mSideOffset = Rand_Int(19) - 9;
        }
        const CVector prev = i == 0 ? mStart : mpPoints[i - 1].mPos;
        const CVector glint = prev + (((mpPoints[i].mPos - prev) >> 8) * g.mFraction);
        if (g.mpSprite) g.mpSprite->SetPosition(glint);
        if (mpStrand && mpStrand->mpPoints) {
            // The strand already starts at mStart, so its first point goes halfway to the first
            // glint instead. Each position is halved before the sum to avoid overflow.
            const CVector from = i == 0 ? ((mStart >> 1) + (glint >> 1)) : prev;
            mpStrand->mpPoints[2 * i].mPos = from + mSide * g.mSideOffset;
            mpStrand->mpPoints[2 * i + 1].mPos = glint;
        }
    }
    if (mpStrand) mpStrand->mStart = mStart;
}

CReleasedWebLine::CReleasedWebLine(const CVector& start, const CVector& end) : CWebLine(start, end) {
    mLength = (end - start).Length();
    mSway = 1;
}

void CReleasedWebLine::Update() {
    if (mNumPoints < 1) {
        Die();
        return;
    }
    CVector end = LastPoint();
    // Y grows downwards, so the target hangs straight below the anchor. A quarter of the gap
    // closes per update: from 1000 units it goes 750, 562, 421, and being under 500 sets mSettled,
    // which then lifts the target 700 units.
    const CVector target = mStart + CVector(0, UNITS(mLength - (mSettled ? 700 : 0)), 0);
    end += (target - end) / 4;
    if ((target - end).Length() < 500) mSettled = 1;
    SetEnds(mStart, end);
    CWebLine::Update();
    mLineColour = Fade10(mLineColour);
    for (int32_t i = 0; i < mNumPoints; ++i) {
        mpPoints[i].mColour = Fade10(mpPoints[i].mColour);
        if (mGlints[i].mpSprite) mGlints[i].mpSprite->mColour = Fade10(mGlints[i].mpSprite->mColour);
    }
    if (mpStrand) {
        mpStrand->mLineColour = Fade10(mpStrand->mLineColour);
        for (int32_t i = 0; i < mpStrand->mNumPoints; ++i)
            mpStrand->mpPoints[i].mColour = Fade10(mpStrand->mpPoints[i].mColour);
    }
    const CPlayer* pHero = Player_Get();
    if (++mUpdates >= 60 || (pHero && (end - pHero->mPos).Length() > 2000)) Die();
}
