// Explosives, the base of thrown bombs: the blast on the hero or on items and the environment, and
// the shock ring the hero's blast leaves.
#include <cstdlib>

#include "core/system/sys.h"
#include "core/util/utils.h"
#include "render/spool.h"
#include "world/objects/background.h"

int32_t ExplosiveCount = 0;

CExplosive::CExplosive() {
    ++ExplosiveCount;
    SetModel("items");
    mScale = CSVector(2048, 2048, 2048);
    mFlags |= BODYFLAG_SCALED;
    mItemFlags &= uint16_t(~ITEMFLAG_SUSPENDABLE);
}

CExplosive::~CExplosive() {
    --ExplosiveCount;
    delete mpOwnedBit;
    if (mpAttached) {
        mpAttached->mProtected = 0;
        mpAttached->Die();
    }
}

void CExplosive::Explode() {
    if (mppTargets == &MechList) {
        new CShockRing(mPos, CVector(0, -0x8000, 0), 32, 16, 16);
        if (CItem* pHero = MechList; pHero && mRadius > 0) {
            const int32_t d = Vec_Distance(pHero->mPos, mPos);
            if (d < mRadius) {
                // Full strength at the centre, nothing at the edge.
                HITINFO hit;
                hit.mFlags = 4;
                hit.mDamage = int16_t(mStrength * (mRadius - d) / mRadius);
                pHero->Hit(&hit);
            }
        }
    } else {
        new CSfxBit(mPos);
    }
    if (mHasEnvObject) {
        if (mEnvByHandle) {
            void* p = Mem_GetHandlePtr(mEnvHandle);
            if (p && p != mpEnvObject) {
                Sys_Assert("Eh? Recovered pointer does not match original");
            } else if (p && !(mpEnvObject->mFlags & BODYFLAG_ENVIRONMENT)) {
                Sys_Assert("Eh? Recovered pointer not an env obj");
            } else if (p) {
                HITINFO hit;
                hit.mFlags = 14;
                hit.mKind = 1;
                hit.mDamage = int16_t(mStrength);
                hit.mDirection = CVector(-mUp.x, -mUp.y, -mUp.z);
                mpEnvObject->Hit(&hit);
            }
        } else if (mpEnvObject) {
            Effects_DestroyEnvItem(mpEnvObject, mEnvArg, mStrength);
        }
    }
    Kill();
}

void CExplosive::BlastItems(CItem* pFirst, int32_t radius, int32_t slideSpeed, int32_t slideFrames, int32_t kind) {
    if (radius <= 0) return;
    for (CItem* p = pFirst; p; p = p->Next()) {
        const int32_t d = Vec_Distance(p->mPos, mPos);
        if (d > radius) continue;
        HITINFO hit;
        hit.mFlags = 14;
        hit.mKind = kind;
        hit.mDamage = int16_t(mStrength - (mStrength / 2) * d / radius);
        // 20.12 difference over whole units: a 4.12 unit vector; none at the centre.
        if (d > 0) hit.mDirection = (p->mPos - mPos) / d;
        hit.mSlideSpeed = int16_t(slideSpeed - slideSpeed * d / radius);
        const int32_t frames = slideFrames - slideFrames * d / radius;
        hit.mSlideFrames = int16_t(frames < 1 ? 1 : frames);
        p->Hit(&hit);
    }
}

void CExplosive::BlastEnviroItems(int32_t radius) {
    const int64_t reach = int64_t(radius) << 12;
    for (CBody* p = EnviroList; p; p = p->mpNext) {
        if (std::llabs(int64_t(p->mPos.x) - mPos.x) >= reach || std::llabs(int64_t(p->mPos.z) - mPos.z) >= reach)
            continue;
        if (Vec_ApproxDistance(p->mPos, mPos) < radius) Effects_DestroyEnvItem(p, 0, mStrength);
    }
}

CShockRing::CShockRing(const CVector& centre, const CVector& velocity, int16_t grow, int16_t widthGrow, int16_t life)
    : CSmokeRing(SECTORS, TEXTURE), mGrow(grow), mWidthGrow(widthGrow) {
    mPos = centre;
    mVel = velocity;
    mLifetime = uint16_t(life);
    SetGeometry(centre, 0, 0);
}

void CShockRing::Update() {
    ++mAge;
    if (mAge > mLifetime) {
        Die();
        return;
    }
    mPos += mVel;
    SetGeometry(mPos, mRadius + mGrow, mWidth + mWidthGrow);
    const int32_t v = (mLifetime - mAge) * 255 / mLifetime;
    SetRGB(v, v, v / 2);
}
