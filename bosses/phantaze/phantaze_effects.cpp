// The bowl on the illusionist's head (a wobbling glow ring, the two circles or the goldfish that swim in
// it, the flames of the angry bowl) and the shock wave of his stomps, slams and swipes.
#include <algorithm>

#include "bosses/phantaze/phantaze_internal.h"
#include "core/math/matrix.h"
#include "core/system/play_flags.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "effects/fx.h"
#include "render/dcrender.h"
#include "render/spool.h"
#include "world/camera.h"

// Animates the bowl and makes the burst of a ground impact. A CBowlGlow owns what swims in it, two
// circles or, when ElsewhenContest is set, the goldfish, and its Update moves them relative to the
// boss, so without him they stand still. MakeAngry speeds up ring and swimmers and lets Update
// throw flames, which then move and fade by themselves until they die. BowlCircleCount is raised
// by the glow and lowered by the circle's destructor, so code that makes a circle must count it.
int32_t BowlCircleCount = 0;

namespace {
constexpr int32_t RING_POINTS = 8;
constexpr uint8_t CIRCLE_BIT_TYPE = 28, FLAME_BIT_TYPE = 36;

CVector HookOn(CPhantaze* pBoss, int32_t x, int32_t y, int32_t z) { return pBoss->Hook(CSVector(x, y, z), 1); }
}  // namespace

// ---- The bowl ----

CBowlGlow::CBowlGlow(CPhantaze* pBoss) : CGlow(CVector(), 150, 120, 255, 255, 255, 128, 0, 255) {
    if (pBoss) mhBoss = Mem_MakeHandle(pBoss);
    if (ElsewhenContest) {
        if (CBowlFish* p = new CBowlFish()) mhFish = Mem_MakeHandle(p);
    } else {
        for (CBowlCircle*& p : mpCircles) {
            p = new CBowlCircle();
            if (!p) continue;
            // The count sets successive circles apart: with a roll of 0 the first spins at 50 and
            // the second at -150. Bowls share it, so while those two live another bowl's first
            // circle starts from 250.
            p->mSpin = Rand_Int(100) + 50 + 100 * BowlCircleCount;
            if (BowlCircleCount & 1) p->mSpin = -p->mSpin;
            ++BowlCircleCount;
        }
    }
    mAngry = 0;
    SetRingRGB(128, 0, 255);
    for (int32_t i = 0; i < RING_POINTS; ++i) {
        mPointPhase[i] = Rand_Int(4096);
        mPointSpeed[i] = Rand_Int(50) + 200;
    }
}

CBowlGlow::~CBowlGlow() {
    for (CBowlCircle*& p : mpCircles) {
        delete p;
        p = nullptr;
    }
    if (CBowlFish* p = Fish()) delete p;
    mhFish = {nullptr, 0};
}

void CBowlGlow::MakeAngry() {
    mAngry = 1;
    SetRingRGB(255, 50, 0);
    for (int32_t i = 0; i < RING_POINTS; ++i) {
        mPointPhase[i] = Rand_Int(4096);
        mPointSpeed[i] = 550;
    }
    bool circles = false;
    for (CBowlCircle* p : mpCircles)
        if (p) {
            circles = true;
            // mFast guards the doubling, so a second call leaves the spin alone.
            if (!p->mFast) {
                p->mSpin *= 2;
                p->mFast = 1;
            }
        }
    if (!circles)
        if (CBowlFish* p = Fish()) p->mFast = 1;
}

void CBowlGlow::Update() {
    if (CPhantaze* pBoss = Boss()) {
        DCRender_SetItemMatrix(pBoss);
        if (mpCircles[0] && mpCircles[1]) {
            mpCircles[0]->Spin(pBoss);
            mpCircles[1]->Spin(pBoss);
        } else if (CBowlFish* p = Fish()) {
            p->Swim(pBoss);
        }
    }
    const int32_t a = mAngry ? 55 : 52, r = mAngry ? 175 : 150;
    // Each point has its own phase and speed, so the ring wobbles unevenly: calm lengths run from
    // 98 to 202, angry ones from 120 to 230. Taking the smaller count keeps both the phase arrays
    // and mpRing in bounds.
    for (int32_t i = 0; i < std::min(RING_POINTS, mNumGlowPoints); ++i) {
        mPointPhase[i] = (mPointPhase[i] + mPointSpeed[i]) & 0xFFF;
        if (mpRing) mpRing[i].mLength = (Math_Sin(mPointPhase[i]) * a) / 4096 + r;
    }
    mStartAngle = int16_t((mStartAngle + (mAngry ? 100 : 30)) & 0xFFF);
    if (mAngry && Rand_Int(2) == 0) new CBowlFlame(mPos);
}

// ---- The circles ----

CBowlCircle::CBowlCircle() {
    SetTextureByChecksum(Spool_GetTextureChecksum("Tad'sCircle"));
    SetAdditive();
    mType = CIRCLE_BIT_TYPE;
    mProtected = 1;
}

CBowlCircle::~CBowlCircle() { --BowlCircleCount; }

void CBowlCircle::Spin(CPhantaze* pBoss) {
    mPhase = (mPhase + mSpin) & 0xFFF;
    if (mFast && Rand_Int(5) == 0) mPhase = Rand_Int(4096);
    const int32_t s = Math_Sin(mPhase), c = Math_Cos(mPhase);
    // The circle is drawn on a square of 6500, tilted by 400 units, about 35 degrees. k, about
    // 2657, is half the tilted side's level reach, as it is laid to both sides of the centre; t,
    // about -3743, is its full height, as only one edge is raised by it. Hence the shifts of 13
    // and 12.
    const int32_t k = (Math_Cos(-400) * 6500) >> 13, t = (Math_Sin(-400) * 6500) >> 12;
    const int32_t ks = (k * s) >> 12, kc = (k * c) >> 12, s3 = (3250 * s) >> 12, c3 = (3250 * c) >> 12;
    SetCorners(HookOn(pBoss, s3 - kc, -9700, (c3 + ks) - 2500), HookOn(pBoss, s3 + kc, -9700 + t, (c3 - ks) - 2500),
               HookOn(pBoss, -s3 - kc, -9700, (-c3 + ks) - 2500),
               HookOn(pBoss, -s3 + kc, -9700 + t, (-c3 - ks) - 2500));
}

// ---- The goldfish ----

CBowlFish::CBowlFish() {
    SetModel("goldfish");
    mType = TYPE;
    AddToList(&MiscList);
    mFlags |= BODYFLAG_SCALED;
    mScale = CSVector(10000, 10000, 10000);
    mItemFlags |= ITEMFLAG_PROTECTED;
    mSpin.y = 50;
}

CBowlFish::~CBowlFish() { RemoveFromList(&MiscList); }

void CBowlFish::Swim(CPhantaze* pBoss) {
    if (!pBoss) {
        Sys_Assert("NULL pHost");
        return;
    }
    if (mTurnTimer) --mTurnTimer;
    if (mTurnTimer == 0) {
        mTurnTimer = Rand_Int(400) + 20;
        mSpin.y = int16_t(-mSpin.y);
    }
    if (mStepTimer) --mStepTimer;
    if (mStepTimer == 0) {
        mStepTimer = 20;
        int32_t step = Rand_Int(90) + 40;
        // The new speed keeps the direction the turn timer last chose: a roll of 10 with a
        // negative spin gives -50, or -100 when fast.
        if (mSpin.y < 0) step = -step;
        if (mFast) step *= 2;
        mSpin.y = int16_t(step);
    }
    mAngle += mSpin.y;
    // The distance from the bowl's axis swings between 1800 and 2800, and the height below between
    // -11800 and -10600, more negative being higher.
    const int32_t r = (Math_Sin(mRadiusPhase) * 500) / 4096 + 2300;
    mRadiusPhase += 10;
    const int32_t h = (Math_Sin(mBobPhase) * 600) / 4096 - 11200;
    mBobPhase += 80;
    mPos = HookOn(pBoss, (Math_Sin(mAngle) * r) >> 12, h, ((Math_Cos(mAngle) * r) >> 12) - 2500);
    // A fish swimming the other way is turned by 2048, half a circle, so that it does not swim
    // backwards.
    mAngles.y = int16_t((mSpin.y > 0 ? mAngle : mAngle + 2048) & 0xFFF);
}

// ---- The flames of the angry bowl ----

CBowlFlame::CBowlFlame(const CVector& base) {
    const CCamera* pCam = Cam_Get();
    // Dropping the 12 fraction bits leaves room for the products with 4096 below.
    const CVector eye = pCam ? pCam->mPos >> 12 : CVector();
    const CVector v = eye - (base >> 12);
    const CVector up(0, -4096, 0);
    const CVector across(-4096 * v.z, 0, 4096 * v.x);
    CVector r(0, 0, 4096);
    // across is level and at right angles to the line of sight, so r points sideways as the camera
    // sees it. With the camera straight above or below, both parts are 0 and the preset axis
    // stays.
    if (across.x || across.z) Vec_Normalise(across >> 8, r);
    int32_t t = 0;
    // Angle 0 is up and 1024 is sideways, so flames leave nearly level to either side, tilted up
    // by at most about 200 units or down by about 300.
    switch (Rand_Int(4)) {
        case 0: t = Rand_Int(200) - 1024; break;
        case 1: t = -Rand_Int(300) - 1024; break;
        case 2: t = 1024 - Rand_Int(200); break;
        default: t = Rand_Int(300) + 1024; break;
    }
    auto dir = [&](int32_t angle, int32_t length) {
        return r * ((Math_Sin(angle) * length) >> 12) + up * ((Math_Cos(angle) * length) >> 12);
    };
    const CVector b = base + dir(t, 100);
    mVel = dir(t, Rand_Int(70) + 100);
    const CVector tip = dir(t, Rand_Int(150) + 150);
    const CVector w = dir(t + 1024, 50);
    const CVector c3 = Rand_Int(2) ? b + w : b - w;
    SetCorners(b + tip, c3 + tip, b, c3);
    SetTextureByChecksum(TEXTURE);
    SetAdditive();
    SetRGB(255, 100, 0);
    mType = FLAME_BIT_TYPE;
}

void CBowlFlame::Update() {
    mPos += mVel;
    for (CVector& c : mCorner)
        c += mVel;
    if (mAge < 32767) ++mAge;
    if (mAge <= 32766) Bit_FadeColour(mColour, 50);
    if ((mColour & 0xFFFFFF) == 0) Die();
}

// ---- The shock wave ----

void Phantaze_StompBurst(const CVector& p) {
    for (int32_t i = 0; i < 20; ++i) {
        const int32_t a = Rand_Int(4096);
        // Sines run to 4096, the same scale as positions, so each streak starts 80 units from p on
        // a level circle.
        const CVector start(p.x - 80 * Math_Sin(a), p.y, p.z - 80 * Math_Cos(a));
        new CFadingLine(start, CSVector(-312, a, 0), 128, 128, 128, 15, 400, Rand_Int(50) + 50);
    }
    const int32_t words[6] = {512, 1, 128, 0, 255, 2};
    Effects_GlowBurst(p, words);
    if (CGrenadeWave* pWave = new CGrenadeWave(p, 255, 0, 255, 400, 8)) {
        pWave->mSegmentMask = 0xFFFFFFC0u;
        pWave->mStartAngle = 1024;
    }
}
