// The web ball: a flying sprite that hits a baddy with a slide or splats on the surface ahead, with the
// ring that grows where it ends.
#include <algorithm>

#include "core/probe/utils_probe.h"
#include "core/sound/dcsfx.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "hero/player_internal.h"
#include "hero/web.h"
#include "world/coll.h"
#include "world/objects/switch.h"

namespace {
// Flies a sprite in a straight line and ends it on a baddy, on a surface or when its life runs
// out. The constructor traces the whole path once and stores the surface ahead with the ticks
// needed to reach it. Update then moves the ball by elapsed ticks, tests each step against baddies
// alone, and falls back on the stored surface when the ticks are spent. Both endings spawn a ring
// that grows and fades by itself.
constexpr int32_t BALL_GROUP = 9;
}  // namespace

CImpactWeb::CImpactWeb(const CVector& position, const CSVector& angles, int32_t speed, int32_t damage,
                       int32_t life) {
    mPos = position;
    mLastTick = Player_Now();
    mDamage = Player_Get() ? Player_ScaleByDifficulty(damage) : damage;
    SetAnim(BALL_GROUP);
    SetFrame(0);
    mSize = 0;
    mSpin = Rand_Int(2) ? 768 : -768;
    // This has to come before the trace, because the distance is divided by speed below.
    if (speed == 0) {
        Sys_Assert("Zero speed sent to CImpactWeb");
        Die();
        return;
    }
    Vec_FromAngles(mVel, speed, angles);
    SLineCheck check{};
    check.mStart = position;
    check.mEnd = position + mVel * life;
    Coll_InitLine(&check);
    mLife = life;
    if (Coll_CheckLine(&check, 0) && check.mpHitItem) {
        mHasSurface = 1;
        Coll_GetHitPoint(&check);
        Coll_GetHitNormal(&check);
        mHitPoint = check.mHitPoint;
        mHitNormal = check.mHitNormal;
        mpHitFace = check.mpHitFace;
        if (CItem* pItem = Coll_GetHitListItem(check)) mhHitItem = Mem_MakeHandle(pItem);
        mpHitBody = check.mpHitItem;
        // Ticks to the surface, rounded down: mBest 100 at speed 30 gives 3. The ball can
        // therefore stop short, so the splat uses the stored hit point and not mPos.
        mLife = std::min(check.mBest / speed, life);
    }
}

void CImpactWeb::Update() {
    // Growth is per call, not per tick: 150, 300, 450, then 500.
    mSize = int16_t(std::min(mSize + 150, 500));
    mAngle = uint16_t(mAngle + mSpin);
    const uint32_t now = Player_Now();
    // The unsigned subtraction stays right when the tick counter wraps.
    const int32_t elapsed = int32_t(now - mLastTick);
    mLastTick = now;
    const CVector from = mPos;
    mPos += mVel * elapsed;
    bool hitBaddy = false;
    bool ended = false;
    // The whole step is swept, so a fast ball cannot jump over a baddy between updates. A baddy
    // met on the last step wins over the surface, and no splat is left.
    if (CItem* pBaddy = Utils_LineCheckItems(from, mPos, BaddyList, nullptr);
        pBaddy && pBaddy->mppOwnerList == &BaddyList) {
        hitBaddy = true;
        if (CPlayer* pHero = Player_Get()) {
            pHero->RenewFightHeat(360);
            pHero->StartFightTimer();
        }
        HITINFO hit;
        hit.mFlags = 30;
        hit.mKind = 6;
        hit.mDamage = int16_t(mDamage);
        // Dropping y keeps the slide level even when the ball flies up or down.
        Vec_Normalise(CVector(mVel.x >> 4, 0, mVel.z >> 4), hit.mDirection);
        hit.mSlideSpeed = 300;
        hit.mSlideFrames = 12;
        pBaddy->Hit(&hit);
        DCSFX_PlayPositional(16, mPos, 0);
    } else {
        mFlown += elapsed;
        if (mFlown >= mLife) {
            ended = true;
            if (mHasSurface) {
                DCSFX_PlayPositional(16, mPos, 0);
                new CWebBallCrater(mHitPoint, mHitNormal);
                if (Player_FaceFlags(mpHitFace) & FU_SWITCH) {
                    CItem* pItem = static_cast<CItem*>(Mem_GetHandlePtr(mhHitItem));
                    const CBody* pBody = pItem ? pItem : mpHitBody;
                    if (pBody && !(pBody->mFlags & 1))
                        if (CSwitch* pSwitch = Switch_FindByPart(pBody)) pSwitch->Press();
                }
            }
        }
    }
    if (!hitBaddy && !ended) return;
    new CImpactRing(mPos, 200, 210, 255, 3216, 316);
    if (hitBaddy && WebDebrisOn) {
        const int32_t floor = Coll_GetGroundHeight(mPos);
        auto jitter = [&]() {
            // One draw after another: the order of a constructor's arguments is the compiler's choice.
            CVector d;
            d.x = UNITS(Rand_Int(21) - 10);
            d.y = UNITS(Rand_Int(21) - 10);
            d.z = UNITS(Rand_Int(21) - 10);
            return mPos + d;
        };
        for (int32_t i = 0; i < 30; ++i) {
            // Declarators in one statement are initialised left to right, so the random draws keep
            // a fixed order.
            const CVector a = jitter(), m = jitter(), b = jitter();
            new CFallingWebStrand(floor, a, m, b, mPos, 25, 1);
        }
    }
    Die();
}

CImpactRing::CImpactRing(const CVector& position, int32_t r, int32_t g, int32_t b, int32_t finalSize,
                         int32_t growRate)
    : mFinalSize(finalSize), mGrowRate(growRate) {
    mPos = position;
    SetAnim(BALL_GROUP);
    SetRGB(r, g, b);
    mSize = 0;
    if (growRate == 0) {
        Sys_Assert("Zero GrowRate sent to CImpactRing");
        Die();
        return;
    }
    // Rounded up to the updates needed: 3216 at 316 gives 11, and a brightest channel of 255 then
    // fades by 23 an update.
    const int32_t n = (finalSize + growRate - 1) / growRate;
    if (n <= 0) {
        Sys_Assert("Zero n");
        Die();
        return;
    }
    mFadeStep = int16_t(std::max({r, g, b}) / n);
}

void CImpactRing::Update() {
    mSize = int16_t(mSize + mGrowRate);
    Bit_FadeColour(mColour, mFadeStep);
    if (mSize > mFinalSize) Die();
}

CWebBallCrater::CWebBallCrater(const CVector& point, const CSVector& normal) {
    SetTextureByName("WebBall_Crater_01");
    SetGrey(22);
    SetSemiTransparent();
    // For a normal of length 4096 this is 40960, ten units in 20.12, which holds the splat clear
    // of the surface.
    const CVector lift(normal.x * 10, normal.y * 10, normal.z * 10);
    SetFromNormal(point + lift, normal, 50, 50);
    mType = 38;
}
