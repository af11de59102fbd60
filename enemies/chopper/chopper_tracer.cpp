// The tracers the helicopter, the searchlights and the sniper targets fire: a streak that runs 300 units
// an update, hurts the hero it passes through and, at a surface, leaves a flash, a chip, smoke, a crater
// and a ricochet; and the chip.
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "effects/bit.h"
#include "enemies/chopper/chopper_internal.h"
#include "render/spool.h"
#include "world/base/object_types.h"
#include "world/coll.h"
#include "world/world_services.h"

namespace {
constexpr int32_t U = 4096;

void PlayAt(uint16_t id, const CVector& at) {
    if (WorldServices.mpPlayPositional) WorldServices.mpPlayPositional(id, at, 0);
}
}  // namespace

// Makes a tracer and ties it to its owner by handle, as the owner may be gone before the shot
// lands. An owner of another type, or none, gets no report. Null means no tracer was made, and the
// sniper target then must not count the shot.
CChopperBulletTracer* Chopper_FireTracer(const CVector& origin, const CVector& target, CItem* pOwner,
                                         int32_t damage) {
    auto* p = new CChopperBulletTracer(origin, target);
    if (!p) return nullptr;
    if (pOwner && pOwner->mType == SNIPERTARGET) p->pSniperTarget = Mem_MakeHandle(pOwner);
    if (pOwner && pOwner->mType == BADDYCHOPPER) p->pChopper = Mem_MakeHandle(pOwner);
    p->mHit.mDamage = int16_t(damage);
    return p;
}

// Counts the live tracers tied to pOwner, which must be a real item: the empty handles of an
// ownerless tracer would match null. The list is one of CBit, hence the cast to pick out tracers.
int32_t Chopper_TracersOf(CItem* pOwner) {
    int32_t n = 0;
    for (CBit* p = GLineList; p; p = p->mpNext)
        if (auto* pTracer = dynamic_cast<CChopperBulletTracer*>(p); pTracer && !pTracer->mDead)
            n += Mem_GetHandlePtr(pTracer->pSniperTarget) == pOwner || Mem_GetHandlePtr(pTracer->pChopper) == pOwner;
    return n;
}

// Settles the whole flight at once: direction, length and the surface at its end. Update then only
// moves the streak along this path and does not test the world again.
CChopperBulletTracer::CChopperBulletTracer(const CVector& origin, const CVector& target) {
    mOrigin = origin;
    mHit.mFlags = 0x04;
    mHit.mKind = 0;
    SetStartRGB(0, 0, 0);
    SetEndRGB(255, 255, 255);
    mStartColour |= 0x02000000u;  // the line's colour word: semi-transparent
    const CVector path = target - origin;
    mTotalD = path.Length();
    if (mTotalD == 0) {
        // No way to aim: the shot goes straight down, and runs its full length like any miss.
        Sys_Assert("Zero mTotalD");
        mDirection = CVector(0, U, 0);
    } else {
        // Dividing a fixed-point path by its length in whole units leaves a direction of length
        // 4096. A path of 300 and 400 units is 500 long and gives 2457 and 3276.
        mDirection = CVector(path.x / mTotalD, path.y / mTotalD, path.z / mTotalD);
    }
    // A nearer target does not end the shot: the path is stretched through it to MIN_PATH before
    // the line check.
    if (mTotalD < MIN_PATH) mTotalD = MIN_PATH;
    SLineCheck check;
    check.mStart = origin;
    check.mEnd = origin + mDirection * mTotalD;
    Coll_InitLine(&check);
    if (WorldServices.mpCheckLine && WorldServices.mpCheckLine(&check, 0)) {
        mHitsWall = 1;
        mWallNormal = check.mHitNormal;
        mTotalD = (check.mHitPoint - origin).Length();
    }
    // Starting up to 199 units behind the origin staggers shots fired together. Until the head
    // passes 0 both ends sit on the origin.
    const int32_t r = Rand_Int(200);
    mHead = -r;
    mTail = -r - LENGTH;
    mEnd0 = mEnd1 = origin;
}

// Moves the streak, then ends it either on the hero or once the tail has passed the end of the
// path. The step is the same each update, whatever the frame count.
void CChopperBulletTracer::Update() {
    mHead += SPEED;
    mTail += SPEED;
    auto along = [this](int32_t d) {
        if (d < 0) return mOrigin;
        if (d > mTotalD) d = mTotalD;
        return mOrigin + mDirection * d;
    };
    mEnd0 = along(mTail);
    mEnd1 = along(mHead);

    bool wall = false, heroHit = false;
    CItem* pHero = nullptr;
    // Waiting for the tail lets the streak shrink into the surface before the impact. Until then
    // the hero is looked for between the two clamped ends, so one standing beyond the surface is
    // not hit.
    if (mTail > mTotalD) {
        wall = mHitsWall != 0;
    } else {
        CVector at;
        pHero = WorldServices.mpFindItemOnLine ? WorldServices.mpFindItemOnLine(mEnd0, mEnd1, &at, MechList, nullptr, U)
                                               : nullptr;
        if (!pHero) return;
        heroHit = true;
    }

    auto* pSniper = static_cast<CSniperTarget*>(Mem_GetHandlePtr(pSniperTarget));
    auto* pHeli = static_cast<CChopper*>(Mem_GetHandlePtr(pChopper));
    if (pSniper && pHeli) {
        Sys_Assert("Got both pSniperTarget & pChopper");
        pHeli = nullptr;
    }
    if (wall || heroHit) {
        // Once the tail is past the end, both ends are clamped to mTotalD, so the head's end is
        // the point on the surface.
        const CVector& p = mEnd1;
        auto* pFlash = new CGlowFlash(p, 5, 255, 255, 255, 0, 255, 64, 0, 0, 9, 0, 1, 12, 40, 6, 20, 1, 1);
        if (pFlash) pFlash->mStartAngle = int16_t(Rand_Int(4096));
        new CImpactDebris(p);
        new CSmokeEmitter(p, 5, 2, 80, 70, 64, 5, 20, 1000, 700);
        if (heroHit) {
            pHero->Hit(&mHit);
            PlayAt(Rand_Int(2) ? 0x8025 : 0x8026, p);
        } else {
            WallImpact(p, pSniper, pHeli);
        }
    }
    // Every way to Die passes here, a miss into the open included, so each tracer adds one to
    // mShotsDone and the sniper's sweep can finish.
    if (pSniper) {
        ++pSniper->mShotsDone;
        if (heroHit) pSniper->mHitHero = 1;
    }
    Die();
}

void CChopperBulletTracer::WallImpact(const CVector& point, CSniperTarget* pSniper, CChopper* pHeli) {
    if (auto* pCrater = new CSplat()) {
        pCrater->SetTextureByChecksum(Spool_GetTextureChecksum("WebBall_Crater_01"));
        pCrater->SetRGB(64, 64, 64);
        pCrater->SetSemiTransparent();
        const int32_t a = 30 + Rand_Int(30);
        const int32_t b = 30 + Rand_Int(30);
        pCrater->SetFromNormalAndRoll(point, mWallNormal, a, b, Rand_Int(4096));
        pCrater->mType = 33;
    }
    const CVector& d = mDirection;
    const CSVector& n = mWallNormal;
    // Dropping 6 bits from each factor keeps the products small; the result counts 64 as 1.
    const int32_t dot = ((d.x >> 6) * (n.x >> 6) + (d.y >> 6) * (n.y >> 6) + (d.z >> 6) * (n.z >> 6)) >> 6;
    // Taking away 1.1 times the part along the normal, where a mirror would take 2, makes the
    // ricochet skim the surface. A direction of (2896, 2896, 0) on a floor with normal (0, -4096,
    // 0) gives a dot of -45, k of -49 and (2896, -240, 0): almost flat, rising a little.
    const int32_t k = (11 * dot) / 10;
    CVector r = CVector(d.x - ((n.x * k) >> 6), d.y - ((n.y * k) >> 6), d.z - ((n.z * k) >> 6)) * 1000;
    const int32_t len = r.Length();
    if (len != 0) r = CVector(r.x / len, r.y / len, r.z / len);
    // The scatter is up to about a quarter of the direction's length of 4096 on each axis.
    r.x += Rand_Int(2001) - 1000;
    r.y += Rand_Int(2001) - 1000;
    r.z += Rand_Int(2001) - 1000;
    new CFadingLine(point, r, 255, 255, 255, 100, 150, 150);
    if (pHeli) {
        PlayAt(Rand_Int(2) ? 0x8027 : 0x8028, point);
    } else if (pSniper) {
        PlayAt(Rand_Int(2) ? 0x8075 : 0x8076, point);
    } else if (Rand_Int(2)) {
        // A shot without an owner rings only about half the time.
        PlayAt(Rand_Int(2) ? 0x8075 : 0x8076, point);
    }
}

CImpactDebris::CImpactDebris(const CVector& position) {
    mPos = position;
    SetTexture(TEXTURE);
    mSize = int16_t(350 + Rand_Int(200));
    const int32_t a = Rand_Int(4096);
    const int32_t s = 10 + Rand_Int(10);
    mVel.x = s * Math_Sin(a);
    mVel.z = s * Math_Cos(a);
    // Negative y is up, so the chip leaves the surface rising at 20 to 49 units an update.
    mVel.y = -(20 + Rand_Int(30)) * U;
    mSpin = 500;
    if (Rand_Int(2)) mSpin = -500;
    mScaleX = 0x1000;
    mScaleY = 0x0C00;
    mLifetime = uint16_t(10 + Rand_Int(10));
}

void CImpactDebris::Update() {
    mPos += mVel;
    // Gravity of about 7.2 units an update: a chip thrown up at 36 stops rising after five
    // updates.
    mVel.y += 0x7390;
    mAngle = uint16_t(mAngle + mSpin);
    ++mAge;
    if (mAge > mLifetime) Die();
}
