// The effects each showcase character wears by its object type: the hero's web strand, the illusionist's
// bowl, the henchman's muzzle flashes and streaks, the tailed boss's strike and the Xenoform's wobbles.
#include "bosses/phantaze/phantaze.h"
#include "core/math/matrix.h"
#include "core/system/play_flags.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "effects/fx.h"
#include "frontend/shell/showcase.h"
#include "hero/web_swing.h"
#include "render/dcrender.h"
#include "render/m3dutils.h"
#include "render/spool.h"

namespace {
// Adds effects to a character according to its type number, or to the animation and frame it is
// showing. SetupTypeEffects creates the lasting ones; the Update methods then move them or start
// short ones on particular frames. The bowl circles and the fish are not kept by the character:
// they hold a handle to it and end themselves when it is gone. Placement goes through Hook, which
// turns an offset on a model part into a world point, after HasPart has confirmed the part.
constexpr uint32_t BOWL_CIRCLE_TEXTURE = 0xB968C0FDu;
constexpr uint8_t XENNY_WOBBLE_A[6] = {2, 3, 4, 9, 8, 7};
constexpr uint8_t XENNY_WOBBLE_B[6] = {11, 10, 0, 1, 6, 5};

// Offsets are cut to 16 bits, so they must stay within -32768 to 32767. The part is not checked
// here; callers ask HasPart first.
CVector Hook(CSuper* pSuper, int32_t x, int32_t y, int32_t z, int32_t part) {
    const SHookRecord hook{CSVector{int16_t(x), int16_t(y), int16_t(z)}, uint16_t(part)};
    CVector v;
    M3dUtils_GetDynamicHookPosition(&v, pSuper, &hook);
    return v;
}
// The part exists in the character's model file: hooks on any other are not asked for.
bool HasPart(const CSuper* pSuper, int32_t part) {
    // The region is tested first because it indexes PSXRegions.
    return pSuper->mRegion < MAXPSXS && part < int32_t(PSXRegions[pSuper->mRegion].mPartCount);
}
}  // namespace

CShellTailImpact::CShellTailImpact(const CVector& position) {
    mPos = position;
    auto* pA = new CShellImpactModel(position, 0, 4096, 2048, 350, 6, 0, 8, 30, 105);
    auto* pB = new CShellImpactModel(position, 0, 4096, 2048, 199, 7, 0, 8, 30, 105);
    if (pA) mhFlashA = Mem_MakeHandle(pA);
    if (pB) mhFlashB = Mem_MakeHandle(pB);
    if (auto* pWave = new CGrenadeWave(position, 255, 200, 0, 250, 7)) {
        pWave->mRadius = -64;
        pWave->mStartAngle = 1024;
    }
    for (int32_t i = 0; i < 10; ++i) {
        const int32_t a = Rand_Int(4096);
        // The same random angle places the line's start on a circle 80 units around the hit and
        // sets its yaw.
        const CVector start(position.x - Math_Sin(a) * 80, position.y, position.z - Math_Cos(a) * 80);
        new CFadingLine(start, CSVector(-312, int16_t(a), 0), 255, 128, 0, 50, 200, 30 + Rand_Int(50));
    }
}

void CShellTailImpact::Update() {
    // The second flash alone decides how long the impact lives; its handle reads null once that
    // model is gone.
    if (!Mem_GetHandlePtr(mhFlashB)) Die();
}

CShellBowlCircle::CShellBowlCircle(CSuper* pCharacter) {
    mhCharacter = Mem_MakeHandle(pCharacter);
    SetTextureByChecksum(BOWL_CIRCLE_TEXTURE);
    SetAdditive();
    // The shared count sets the circles apart: the first turns by 50 to 149 an update, the second
    // by 150 to 249 the other way. The destructor lowers the count, so a later pair starts from
    // the same values.
    mSpin = Rand_Int(100) + 100 * BowlCircleCount + 50;
    if (BowlCircleCount & 1) mSpin = -mSpin;
    ++BowlCircleCount;
}

CShellBowlCircle::~CShellBowlCircle() { --BowlCircleCount; }

void CShellBowlCircle::Update() {
    CSuper* pCharacter = static_cast<CSuper*>(Mem_GetHandlePtr(mhCharacter));
    if (!pCharacter) {
        Die();
        return;
    }
    if (!HasPart(pCharacter, 1)) return;
    DCRender_SetItemMatrix(pCharacter);
    mPhase += mSpin;
    const int32_t s = Math_Sin(mPhase), c = Math_Cos(mPhase);
    // The quad is a square of side 6500 tilted by 400 of 4096, about 35 degrees. k is half the
    // tilted side's horizontal reach, hence the extra bit of shift, and t is its whole change in
    // height.
    const int32_t k = (Math_Cos(-400) * 6500) >> 13, t = (Math_Sin(-400) * 6500) >> 12;
    const int32_t rs = (3250 * s) >> 12, rc = (3250 * c) >> 12, kc = (k * c) >> 12, ks = (k * s) >> 12;
    // The corners turn with mPhase about an upright axis at z -2500 in the part's space; the
    // heights stay fixed, so the tilt direction sweeps round.
    const CVector c0 = Hook(pCharacter, rs - kc, -9700, rc + ks - 2500, 1);
    const CVector c1 = Hook(pCharacter, rs + kc, -9700 + t, rc - ks - 2500, 1);
    const CVector c2 = Hook(pCharacter, -rs - kc, -9700, -rc + ks - 2500, 1);
    const CVector c3 = Hook(pCharacter, -rs + kc, -9700 + t, -rc - ks - 2500, 1);
    SetCorners(c0, c1, c2, c3);
}

CShellBowlFish::CShellBowlFish(CSuper* pCharacter) {
    mhCharacter = Mem_MakeHandle(pCharacter);
    SetModel("goldfish");
    mType = 506;
    AddToList(&MiscList);
    mFlags |= BODYFLAG_SCALED;
    mSpin.y = 50;
    mScale = CSVector{10000, 10000, 10000};
}

// Undoes the constructor's AddToList, so MiscList keeps no pointer to a deleted fish.
CShellBowlFish::~CShellBowlFish() { RemoveFromList(&MiscList); }

void CShellBowlFish::Update() {
    CSuper* pCharacter = static_cast<CSuper*>(Mem_GetHandlePtr(mhCharacter));
    if (!pCharacter) {
        Kill();
        return;
    }
    if (!HasPart(pCharacter, 1)) return;
    DCRender_SetItemMatrix(pCharacter);
    if (mTurnTimer) --mTurnTimer;
    if (mTurnTimer == 0) {
        // The fish turns back after 20 to 419 updates.
        mTurnTimer = Rand_Int(400) + 20;
        mSpin.y = int16_t(-mSpin.y);
    }
    if (mStepTimer) --mStepTimer;
    if (mStepTimer == 0) {
        mStepTimer = 20;
        int32_t step = Rand_Int(90) + 40;
        // Every 20 updates a new speed of 40 to 129 is drawn. It takes the sign of the current
        // spin, so only the turn timer above changes the direction.
        if (mSpin.y < 0) step = -step;
        mSpin.y = int16_t(step);
    }
    mAngle += mSpin.y;
    // The swimming radius drifts between 1800 and 2800 over about 410 updates, while the height
    // below bobs by 600 about -11200 in about 51.
    const int32_t r = (Math_Sin(mRadiusPhase) * 500) / 4096 + 2300;
    mRadiusPhase += 10;
    const int32_t h = (Math_Sin(mBobPhase) * 600) / 4096 - 11200;
    mBobPhase += 80;
    mPos = Hook(pCharacter, (Math_Sin(mAngle) * r) >> 12, h, ((Math_Cos(mAngle) * r) >> 12) - 2500, 1);
    // Swimming the other way round adds half a turn, so the model reverses with its direction of
    // travel.
    mAngles.y = int16_t(mSpin.y > 0 ? mAngle : mAngle + 2048);
}

void CShellCharacter::SetupTypeEffects() {
    if (mType == 311) {
        mpBowlGlow = new CShellSpinningGlow(CVector(0, 0, 0), 150, 120, 90, 255, 255, 255, 128, 0, 255);
        if (mpBowlGlow) {
            mpBowlGlow->mSpin = 30;
            mpBowlGlow->mProtected = 1;
        }
        if (ElsewhenContest) {
            // A negative result from the spool means there is no model, and then no fish is made.
            mFishLoaded = Spool_PSX("goldfish", 0) >= 0;
            if (mFishLoaded) new CShellBowlFish(this);
        } else {
            new CShellBowlCircle(this);
            new CShellBowlCircle(this);
        }
    }
    if (mType == 324) {
        const int32_t region = Spool_FindPSX("xenbi_02");
        // The wobbles act on a model file found by name; when it is not loaded, both pointers are
        // left alone.
        if (region >= 0) {
            mpWobbleA = new CVertexWobble(region, 1, 6, XENNY_WOBBLE_A, 53, 53, 133, 100);
            mpWobbleB = new CVertexWobble(region, 1, 6, XENNY_WOBBLE_B, 53, 53, 133, 100);
            if (mpWobbleA) mpWobbleA->mProtected = 1;
            if (mpWobbleB) mpWobbleB->mProtected = 1;
        }
    }
}

void CShellCharacter::UpdateWeb() {
    // The strand exists from frame 4 of animation 290 and all through 291. In any other state it
    // is deleted and its pointer cleared, so the next swing builds a new one.
    if (((mAnim == 290 && mFrame >= 4) || mAnim == 291) && HasPart(this, 11)) {
        const CVector start = Hook(this, 0, 0, 0, 11);
        // Negative y is up: the far end hangs 483 units straight above the part.
        const CVector end = start - CVector(0, 483 * 4096, 0);
        if (!mpWebLine) {
            mpWebLine = new CWebLine(start, end);
            if (mpWebLine) {
                mpWebLine->mProtected = 1;
                mpWebLine->mTwang = 1;
            }
        }
        // Both ends are set again on each update, so the strand follows the moving part.
        if (mpWebLine) mpWebLine->SetEnds(start, end);
    } else if (mpWebLine) {
        delete mpWebLine;
        mpWebLine = nullptr;
    }
}

void CShellCharacter::UpdateBowl() {
    if (mpBowlGlow && HasPart(this, 1)) mpBowlGlow->mPos = Hook(this, 0, -11000, -2500, 1);
}

void CShellCharacter::UpdateHenchman() {
    if (mAnim == 8 && (mFrame == 6 || mFrame == 15)) {
        // The two firing frames use different parts: frame 6 flashes at part 14, frame 15 at part
        // 9.
        const int32_t part = mFrame == 6 ? 14 : 9;
        if (HasPart(this, part))
            new CGlowFlash(Hook(this, 0, 1000, -160, part), 6, 255, 255, 255, 0, 255, 128, 0, 0, 7, 0, 1, 10, 32, 5, 16,
                           1, 1);
    }
    if (mAnim == 21 && mFrame == 30 && HasPart(this, 13)) {
        CVector v;
        // The direction is taken a quarter turn from the character's own yaw.
        Vec_FromAngles(v, -256, CSVector{mAngles.x, int16_t(mAngles.y + 1024), mAngles.z});
        v = v >> 8;
        const CVector start = Hook(this, -120, 200, -400, 13);
        for (int32_t i = 0; i < 6; ++i) {
            const int32_t k = 4 + Rand_Int(3);
            // The six streaks share one start and heading and differ only in speed, 4 to 6 times
            // v. The zero y keeps them level.
            CMovingGLine* pLine = new CMovingGLine(start, CVector(k * v.x, 0, k * v.z), 20, 1);
            if (!pLine) return;
            pLine->SetStartRGB(48, 96, 48);
            pLine->SetEndRGB(0, 0, 0);
            pLine->mStartColour |= 0x2000000u;
        }
    }
}

void CShellCharacter::UpdateTailStrike() {
    if (mAnim != 29 || mFrame != 4 || !HasPart(this, 23)) return;
    CVector at = Hook(this, 0, 0, 0, 23);
    // Takes x and z from the tail part but sets the height 115 units below the character's origin,
    // whatever the part's own height is.
    at.y = mPos.y + 115 * 4096;
    new CShellTailImpact(at);
}
