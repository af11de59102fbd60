// The slime a Xenoform carries: its pool of four breathing quads, the trail it leaves, and the spat
// streak of its ranged attack.
#include <algorithm>

#include "core/math/matrix.h"
#include "core/probe/utils_probe.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "effects/fx.h"
#include "enemies/xenoform/xenoform_internal.h"
#include "hero/hero.h"
#include "hero/player.h"
#include "world/coll.h"
#include "world/world_services.h"

// Draws a Xenoform's slime: a flat, pulsing pool that follows its owner, the marks the pool leaves
// behind, and a streak fired at the hero. An owned pool is moved through Follow, which shifts the
// outer corners, rebuilds the quads and now and then drops a mark, while Update changes its size.
// After Release the pool calls Follow itself, shrinks and dies. The streak fixes its line in the
// constructor, then Update slides head and tail along it until it strikes the hero or passes the
// end.
CVector Xenny_ConeVelocity(const CVector& direction, int32_t angle, int32_t spin, int32_t speed);

namespace {
constexpr int32_t POOL_REACH = 80;  // whole units from the centre to an outer corner
constexpr int32_t FULL = 256;

// The horizontal axis k (0..3) of the yaw, 4.12: ahead, right, behind, left.
CVector Axis(int32_t yaw, int32_t k) {
    // Angles run 4096 to a turn, so k adds quarter turns and the mask wraps the sum: yaw 3500 with
    // k = 1 gives 4524, which becomes 428.
    const int32_t a = (yaw + 1024 * k) & 0xFFF;
    return CVector(Math_Sin(a), 0, Math_Cos(a));
}
// Halving the difference instead of the sum keeps two large 20.12 coordinates from overflowing
// when added.
CVector Mid(const CVector& a, const CVector& b) { return a + ((b - a) >> 1); }
}  // namespace

// ---- The pool. ----

CXennySlimePool::CXennySlimePool(const CVector& position, const CSVector& rotation, int32_t size) {
    mType = BIT_TYPE;
    SetTexture(XGROUP_SLIME, 0);
    SetOpaque();
    // The pool is itself the first quad, so three more are made. They stay protected while the
    // pool owns them; the destructor lifts that just before deleting.
    for (int32_t i = 0; i < 3; ++i) {
        CQuadBit* p = new CQuadBit();
        if (!p) continue;
        p->mType = PART_TYPE;
        p->mProtected = 1;
        p->SetTexture(XGROUP_SLIME, i + 1);
        p->SetOpaque();
        mpQuads[i] = p;
    }
    mCentre = position;
    mPitch = rotation.x;
    mYaw = rotation.y;
    mSize = std::clamp(size, 0, FULL);
    // A pool made at size 0 gains 32 an update and is full after eight; one made full has nothing
    // to grow.
    mGrowth = mSize < FULL ? 32 : 0;
    for (int32_t k = 0; k < 4; ++k)
        mOuter[k] = position + Axis(mYaw, k) * POOL_REACH;
    for (int32_t k = 0; k < 4; ++k)
        mPhase[k] = Rand_Int(4096);
    for (int32_t k = 0; k < 4; ++k)
        mPhaseSpeed[k] = 30 + Rand_Int(120);
    SetCorners();
}

CXennySlimePool::~CXennySlimePool() {
    for (CQuadBit*& p : mpQuads) {
        if (!p) continue;
        p->mProtected = 0;
        delete p;
        p = nullptr;
    }
}

void CXennySlimePool::SetCorners() {
    // A two-by-two grid over the outer corners: quad k on corner k.
    CVector mid[4];
    // Corners run round the ring, so mid[k] lies between corner k and the next. Quad 0 takes
    // corner 0, mid[0], mid[3] and the centre.
    for (int32_t k = 0; k < 4; ++k)
        mid[k] = Mid(mOuter[k], mOuter[(k + 1) & 3]);
    const CVector centre = Mid(mid[0], mid[2]);
    for (int32_t k = 0; k < 4; ++k) {
        CQuadBit* p = k == 0 ? this : mpQuads[k - 1];
        if (p) p->CQuadBit::SetCorners(mOuter[k], mid[k], mid[(k + 3) & 3], centre);
    }
}

void CXennySlimePool::SetColour(uint32_t colour) {
    mColour = colour;
    for (CQuadBit* p : mpQuads)
        if (p) p->mColour = colour;
}

// Ends the owner's hold: from full size the pool shrinks to nothing in eight updates and then
// dies, so the owner must not keep using its pointer.
void CXennySlimePool::Release() {
    mGrowth = -32;
    mReleased = 1;
    mProtected = 0;
}

void CXennySlimePool::Follow(const CVector& position, const CSVector& rotation, int32_t trail) {
    mCentre = position;
    mPitch = rotation.x;
    mYaw = rotation.y;
    // Each lagging corner draws a new lag after 5 to 9 calls. A shift of 1 closes half the gap per
    // call, a shift of 5 a 32nd of it.
    for (int32_t i = 0; i < 2; ++i) {
        if (mLagCount[i] > 0) --mLagCount[i];
        if (mLagCount[i] == 0) {
            mLagCount[i] = 5 + Rand_Int(5);
            mLagShift[i] = 1 + Rand_Int(5);
        }
    }
    for (int32_t k = 0; k < 4; ++k) {
        // At full size the sine swings the reach between 60 and 100 units; at size 128 that is 30
        // to 50.
        const int32_t reach = (POOL_REACH + Math_Sin(mPhase[k]) * 20 / 4096) * mSize / FULL;
        mPhase[k] = (mPhase[k] + mPhaseSpeed[k]) & 0xFFF;
        const CVector target = position + Axis(mYaw, k) * reach;
        // The corners ahead and behind trail their targets, so the pool stretches as it moves.
        // Their height is copied outright to keep it flat.
        if (k == 0 || k == 2) {
            const int32_t shift = mLagShift[k / 2];
            mOuter[k].x += (target.x - mOuter[k].x) >> shift;
            mOuter[k].z += (target.z - mOuter[k].z) >> shift;
            mOuter[k].y = target.y;
        } else {
            mOuter[k] = target;
        }
    }
    SetCorners();
    if (mTrailCount > 0) --mTrailCount;
    if (trail && mTrailCount == 0) {
        mTrailCount = 5 + Rand_Int(10);
        new CXennyTrailQuad(mOuter);
    }
}

void CXennySlimePool::Update() {
    mSize += mGrowth;
    if (mSize <= 0 || mSize >= FULL) {
        mSize = std::clamp(mSize, 0, FULL);
        mGrowth = 0;
    }
    if (!mReleased) return;
    if (mSize == 0) {
        Die();
        return;
    }
    Follow(mCentre, CSVector(mPitch, mYaw, 0), 0);
}

CXennyTrailQuad::CXennyTrailQuad(const CVector (&corners)[4]) {
    mType = BIT_TYPE;
    SetTexture(XGROUP_TRAIL, 0);
    SetAdditive();
    SetRGB(47, 9, 44);
    // The pool's corners go round the ring but a quad takes them row by row, so the last two are
    // swapped.
    SetCorners(corners[0], corners[1], corners[3], corners[2]);
}

void CXennyTrailQuad::Update() {
    if (++mAge <= 40) return;
    Bit_FadeColour(mColour, 2);
    if ((mColour & 0xFFFFFFu) == 0) Die();
}

// ---- The spit. ----

CXennySpit::CXennySpit(const CVector& mouth) {
    mType = BIT_TYPE;
    SetTexture(XGROUP_WEBSPLAT, 0);
    SetAdditive();
    SetRGB(100, 0, 100);
    mStart = mouth;
    CPlayer* pHero = Hero_Get();
    if (!pHero) {
        Die();
        return;
    }
    const CVector d = pHero->mPos - mouth;
    mLength = d.Length();
    if (mLength <= 0) {
        Die();
        return;
    }
    mDir = CVector(d.x / mLength, d.y / mLength, d.z / mLength);
    SLineCheck check{};
    check.mStart = mouth;
    // The probe runs 5000 units from the mouth, so an object beyond the hero can lengthen the
    // streak just as a nearer one shortens it.
    check.mEnd = mouth + mDir * 5000;
    Coll_InitLine(&check);
    if (WorldServices.mpCheckLine && WorldServices.mpCheckLine(&check, 1)) {
        if (CItem* pItem = Coll_GetHitListItem(check)) {
            Sys_Assert("Hit env obj!");
            if (pItem->mppOwnerList != &EnvironmentalObjectList) Sys_Assert("Not in list");
            mHit = 1;  // the check leaves the hit face's normal in the record
            mHitNormal[0] = check.mHitNormal.x;
            mHitNormal[1] = check.mHitNormal.y;
            mHitNormal[2] = check.mHitNormal.z;
            mLength = check.mBest == INT_MAX ? mLength : check.mBest;
            if (mLength <= 0) {
                Die();
                return;
            }
        }
    }
    // The random start delays the streak: a head at -199 is still short of the mouth after one
    // update and shows on the second.
    mHead = -Rand_Int(200);
    mTail = mHead - 250;
}

void CXennySpit::Update() {
    mHead += 150;
    mTail += 150;
    const CVector a = mStart + mDir * std::clamp(mTail, 0, mLength);
    const CVector b = mStart + mDir * std::clamp(mHead, 0, mLength);
    CVector side;
    Vec_CameraFacingSide(a, b, side);
    side = side * 20;
    SetCorners(a - side, a + side, b - side, b + side);
    CPlayer* pHero = Hero_Get();
    CVector contact;
    if (pHero && WorldServices.mpFindItemOnLine &&
        WorldServices.mpFindItemOnLine(a, b, &contact, pHero, nullptr, 4096) == pHero) {
        HITINFO hit;
        hit.mFlags = 0x06;
        hit.mKind = 28;
        hit.mDamage = 10;
        pHero->Hit(&hit);
        if (WorldServices.mpPlayPositional)
            WorldServices.mpPlayPositional(uint16_t(XENNY_BANK | (360 + Rand_Int(2))), contact, 0);
        if (!MemNearFull)
            if (auto* p = new CGlowFlash(contact, 5, 255, 255, 255, 0, 100, 0, 100, 0, 9, 0, 1, 12, 40, 6, 20, 1, 1))
                p->mStartAngle = int16_t(Rand_Int(4096));
        Xenny_SprayDrips(contact, 10);
        Die();
        return;
    }
    // The streak lasts until its tail is past the end: with length 600 and a tail starting at
    // -250, that is the sixth update, at 650.
    if (mTail <= mLength) return;
    if (mHit) {
        const CVector normal(mHitNormal[0], mHitNormal[1], mHitNormal[2]);
        const CVector end = mStart + mDir * mLength;
        int32_t motion = 0;
        const int32_t floor = Xenny_GroundHeight(end + normal * 100, &motion);
        if (!MemNearFull)
            for (int32_t i = 0; i < 10; ++i) {
                const int32_t angle = Rand_Int(8192) - 5120;
                const int32_t spin = Rand_Int(512);
                const int32_t speed = 30 + Rand_Int(40);
                new CXennyDrip(end, Xenny_ConeVelocity(normal, angle, spin, speed), floor, motion);
            }
        new CXennyEaseQuad(end, CSVector(int16_t(mHitNormal[0]), int16_t(mHitNormal[1]), int16_t(mHitNormal[2])));
        if (WorldServices.mpPlayPositional)
            WorldServices.mpPlayPositional(uint16_t(XENNY_BANK | (360 + Rand_Int(2))), end, 0);
    }
    Die();
}
