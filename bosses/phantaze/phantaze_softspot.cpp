// The soft spots riding on the illusionist: their looks, their hit rules (the only way the boss's health
// falls) and the smoke of a hurt spot.
#include <algorithm>

#include "bosses/phantaze/phantaze_internal.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "render/dcrender.h"
#include "world/base/message.h"

namespace {
constexpr int32_t SPOT_RADIUS = 150;
constexpr int32_t MESSAGE_WEB_SHOT = 5;
constexpr int32_t FIRST_PHASE_HEALTH = 100, SECOND_PHASE_HEALTH = 130;

// Puts the spot right behind its boss in BaddyList, so the boss is updated first and places it; the boss
// itself keeps its place, which an update walking the list relies on.
void LinkBehind(CItem* pSpot, CItem* pBoss) {
    if (!pBoss || pBoss->mppOwnerList != &BaddyList || (pBoss->mItemFlags & CItem::ITEMFLAG_SUSPENDED) ||
        (!pBoss->mpPrev && BaddyList != pBoss))
        return;
    // The spot was just pushed at the head: take it off and set it in after the boss.
    BaddyList = pSpot->Next();
    if (BaddyList) BaddyList->mpPrev = nullptr;
    pSpot->mpPrev = pBoss;
    pSpot->mpNext = pBoss->mpNext;
    if (pBoss->mpNext) pBoss->mpNext->mpPrev = pSpot;
    pBoss->mpNext = pSpot;
}
}  // namespace

CSoftSpot::CSoftSpot(CPhantaze* pBoss, int32_t health, int32_t node, int32_t index) {
    if (index <= 5) {
        SetModel("softspot");
        mFlags |= BODYFLAG_TINTED;
        const uint32_t c = uint32_t(Rand_Int(110) + 20);
        mColour = c | c << 8 | c << 16;
        mPulseRate = Rand_Int(3) + 4;
        mPulseLevel = 100;
        mHiddenParts[0] = HIDE_WHOLE;
    } else {
        SetModel("softeyes");
        if (index == 10) mFlags |= BODYFLAG_HIDDEN;
    }
    AddToList(&BaddyList);
    if (pBoss) {
        LinkBehind(this, pBoss);
        mhBoss = Mem_MakeHandle(pBoss);
    } else {
        Sys_Assert("Softspot without a boss");
    }
    mHealth = int16_t(health);
    mType = TYPE;
    mNode = node < 0 ? NO_NODE : uint16_t(node);
    mIndex = index;
    mRadius = SPOT_RADIUS;
    if (index == 10) {
        mItemFlags &= ~ITEMFLAG_TARGETABLE;
        mRadius = 0;
    } else {
        mItemFlags |= ITEMFLAG_TARGETABLE;
    }
    mBaddyFlags |= BADDYFLAG_WEB_IMMUNE;
    if (Difficulty != 0) mBaddyFlags |= BADDYFLAG_HIT_IMMUNE;
}

CSoftSpot::~CSoftSpot() {
    RemoveFromList(&BaddyList);
    if (CPhantaze* pBoss = Boss())
        if (mIndex >= 0 && mIndex < PHANTAZE_SPOTS && pBoss->mSoftSpots[mIndex] == this) pBoss->mSoftSpots[mIndex] = nullptr;
}

void CSoftSpot::Update() {
    if (mIndex <= 5) {
        mPulseLevel += mPulseRate * mFrames;
        if (mPulseRate > 0 && mPulseLevel > 130) {
            mPulseRate = -mPulseRate;
            mPulseLevel = 130;
        } else if (mPulseRate <= 0 && mPulseLevel < 20) {
            mPulseRate = Rand_Int(3) + 4;
            mPulseLevel = 20;
        }
        const int32_t h = std::max<int32_t>(mHealth, 0);
        const int32_t green = std::clamp((((h * mPulseLevel * 40) >> 12) * h * 40) >> 12, 0, 255);
        mColour = uint32_t(std::clamp(mPulseLevel, 0, 255)) | uint32_t(green) << 8;
    }
    for (CMessage* p = mpMessages; p; p = p->mpNext) {
        if (p->mType == MESSAGE_WEB_SHOT) {
            HITINFO hit;
            hit.mFlags = 0x4;
            hit.mDamage = 100;
            Hit(&hit);
        }
        p->mFlags |= CMessage::MESSAGEFLAG_HANDLED;
    }
    DeleteMessages(false, -1);
    DCRender_SetItemMatrix(this);
}

int32_t CSoftSpot::Hit(HITINFO* pHit) {
    // A spot already destroyed takes no more blows: they would raise the pool and the boss bar again.
    if (!pHit || !(pHit->mFlags & 0x4) || mHealth <= 0 || IsDead()) return 0;
    const int32_t damage = uint16_t(pHit->mDamage);
    CPhantaze* pBoss = Boss();
    const bool secondPhase = mIndex >= PHANTAZE_FIRST_PHASE_SPOTS;
    if (pBoss) {
        // Each phase's spots carry the bar from full to empty, however many the level gave.
        const int32_t q =
            (secondPhase ? SECOND_PHASE_HEALTH : FIRST_PHASE_HEALTH) * pBoss->mSpotsBuilt[secondPhase ? 1 : 0];
        const int32_t lost = std::min<int32_t>(mHealth, damage);
        pBoss->mSpotHealthLeft -= lost;
        if (q > 0) pBoss->mHealth = int16_t(std::max(0, pBoss->mHealth - (10000 * lost) / q));
        if (mHealth <= damage) pBoss->mSpotLostTimer = 60;
    }
    mHealth = int16_t(std::max(-32768, mHealth - damage));
    if (pBoss) pBoss->mHurtFrames = 15;
    if (mIndex <= 5) {
        if (mHealth <= 50)
            mHiddenParts[0] = HIDE_BADLY_HURT;
        else if (mHealth < 100)
            mHiddenParts[0] = HIDE_HURT;
    }
    if (mHealth <= 0) {
        if (pBoss) {
            if (mIndex >= 0 && mIndex < PHANTAZE_SPOTS && pBoss->mSoftSpots[mIndex] == this)
                pBoss->mSoftSpots[mIndex] = nullptr;
            if (pBoss->mFlagWord & PHANTAZE_SECOND_PHASE) {
                bool others = false;
                for (int32_t i = 8; i <= 10; ++i)
                    others |= pBoss->mSoftSpots[i] != nullptr;
                if (!others) {
                    pBoss->mFlagWord |= PHANTAZE_VANISH_NOW;
                    pBoss->mHurtFrames = 500;
                }
            }
        }
        Die(0);
        return 0;
    }
    new CDamagedSoftSpotEffect(this);
    return 0;
}

// ---- The smoke of a hurt spot ----

CDamagedSoftSpotEffect::CDamagedSoftSpotEffect(CSoftSpot* pSpot) {
    if (!pSpot) {
        Sys_Assert("NULL pBody sent to CDamagedSoftSpotEffect");
        return;
    }
    mhSpot = Mem_MakeHandle(pSpot);
    mTimer = 120;
    mpSmoke = new CSmokeEmitter(pSpot->mPos, 0xFFFF, 2, 128, 128, 128, 20, 10, 1000, 700);
    if (mpSmoke) mpSmoke->mProtected = 1;
}

CDamagedSoftSpotEffect::~CDamagedSoftSpotEffect() {
    delete mpSmoke;
    mpSmoke = nullptr;
}

void CDamagedSoftSpotEffect::Update() {
    auto* pSpot = static_cast<CSoftSpot*>(Mem_GetHandlePtr(mhSpot));
    if (!pSpot || mTimer == 0) {
        Die();
        return;
    }
    if (mpSmoke) {
        const int32_t x = Rand_Int(101) - 50, y = Rand_Int(101) - 50, z = Rand_Int(101) - 50;
        mpSmoke->mPos = pSpot->mPos + CVector(x << 12, y << 12, z << 12);
    }
    mTimer = std::max(0, mTimer - pSpot->mFrames);
}
