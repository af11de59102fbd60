// The searchlight: a pool of light that glides along a loop of nodes, 240 frames a leg, and shots from
// below the camera at a hero seen inside the pool on screen.
#include <algorithm>
#include <cmath>

#include "core/math/matrix.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "enemies/chopper/chopper_internal.h"
#include "hero/hero.h"
#include "hero/player.h"
#include "world/base/object_types.h"
#include "world/camera.h"
#include "world/coll.h"
#include "world/world_services.h"

namespace {
constexpr int32_t U = 4096;
constexpr int32_t INNER_RADIUS = 275, OUTER_RADIUS = 315;
// The smallest cosine of the beam's angle to a surface the pool is stretched for: a grazing beam, or
// one that meets the back of a surface, gives a pool stretched 17 times rather than a division by 0.
constexpr int32_t MIN_COSINE = 256;

CVector Cross12(const CVector& a, const CVector& b) {
    return CVector(int32_t((int64_t(a.y) * b.z - int64_t(a.z) * b.y) >> 12),
                   int32_t((int64_t(a.z) * b.x - int64_t(a.x) * b.z) >> 12),
                   int32_t((int64_t(a.x) * b.y - int64_t(a.y) * b.x) >> 12));
}

bool FirstLink(int32_t node, int32_t* pLink) {
    const SScriptNodeView view = Baddy_ReadNode(node);
    if (view.mLinkCount == 0) return false;
    *pLink = view.mpLinks[2] | view.mpLinks[3] << 8;
    return true;
}
}  // namespace

CVector Chopper_ShotOrigin() { return CVector(CameraPosition.x * U, (CameraPosition.y + 512) * U, CameraPosition.z * U); }

void Chopper_PlayShot() {
    if (WorldServices.mpPlay) WorldServices.mpPlay(0x8074, 8192, 8192);
}

CSearchlight::CSearchlight(uint16_t node) {
    mType = SEARCHLIGHT;
    AddToList(&ControlBaddyList);
    mPos = Baddy_ReadNode(node).mPos;
    // Without a path the light stays dark: no beam, no pool and no shots.
    if (!FirstLink(node, &mFromNode) || !FirstLink(mFromNode, &mToNode)) {
        Sys_Assert("No path for searchlight");
        return;
    }
    mHasPath = 1;
    mFromPoint = Baddy_ReadNode(mFromNode).mPos;
    mToPoint = Baddy_ReadNode(mToNode).mPos;
    mLegStep = (mToPoint - mFromPoint) / SEARCHLIGHT_LEG;
    mLegTime = 0;
}

CSearchlight::~CSearchlight() {
    // The item's destructor unlinks it from ControlBaddyList.
}

void CSearchlight::Update() {
    if (mSignals & 1) {
        mSignals &= uint16_t(~1u);
        Kill();
        return;
    }
    if (!mHasPath) return;
    mLegTime += mFrames;
    if (mLegTime >= SEARCHLIGHT_LEG) {
        mLegTime -= SEARCHLIGHT_LEG;
        int32_t next = 0;
        if (!FirstLink(mToNode, &next)) {
            Sys_Assert("No path for searchlight");
            mHasPath = 0;
            mSpotted = 0;
            return;
        }
        mFromNode = mToNode;
        mFromPoint = mToPoint;
        mToNode = next;
        mToPoint = Baddy_ReadNode(mToNode).mPos;
        mLegStep = (mToPoint - mFromPoint) / SEARCHLIGHT_LEG;
    }
    const CVector target = mFromPoint + mLegStep * mLegTime;
    CSVector angles;
    Math_AnglesToPoint(angles, mPos, target);
    BuildFootprint(angles);

    if (!mSpotted) {
        mSpottedTime = 0;
        return;
    }
    mSpottedTime += mFrames;
    if (mSpottedTime > 65) {
        mSpottedTime = 10;
    } else if (mSpottedTime > 10 && mSpottedTime <= 30) {
        mFireClock += mFrames;
        if (mFireClock > 8) {
            mFireClock -= 8;
            Shoot();
        }
    }
}

void CSearchlight::Shoot() {
    CPlayer* pHero = Hero_Get();
    if (!pHero) return;
    const int32_t r = Rand_Int(256);
    const int32_t a = Rand_Int(4096);
    CVector p1, p2;
    Vec_PerpendicularPair(pHero->mUp, p1, p2);
    const CVector target = pHero->mPos + p1 * ((r * Math_Sin(a)) >> 12) + p2 * ((r * Math_Cos(a)) >> 12);
    Chopper_PlayShot();
    Chopper_FireTracer(Chopper_ShotOrigin(), target, nullptr, 15);
}

void CSearchlight::BuildFootprint(const CSVector& angles) {
    // The reach is built at its full 4096 units and the unit direction taken from it: built one unit long,
    // the horizontal part would round away and the beam would always fall straight down.
    CVector reach;
    Vec_FromAngles(reach, 4096, angles);
    const CVector d = reach >> 12;  // 4.12
    SLineCheck check;
    check.mStart = mPos;
    check.mEnd = mPos + reach;
    Coll_InitLine(&check);
    if (!WorldServices.mpCheckLine || !WorldServices.mpCheckLine(&check, 0)) return;
    const CVector n(check.mHitNormal.x, check.mHitNormal.y, check.mHitNormal.z);
    int32_t c = -((n.x * d.x + n.y * d.y + n.z * d.z) >> 12);
    CVector A, B;
    if (c > 4073) {
        const CPlayer* pHero = Hero_Get();
        Vec_Normalise(Cross12(n, pHero ? pHero->mForward : CVector(0, 0, -U)), A);
        B = Cross12(n, A);
    } else {
        if (c < MIN_COSINE) c = MIN_COSINE;
        const double cf = double(c) / 4096.0;
        const int32_t t = int32_t(std::sqrt(1.0 - cf * cf) / cf * 4096.0);
        Vec_Normalise(Cross12(n, CVector(-d.x, -d.y, -d.z)), A);
        B = Cross12(n, A);
        B = CVector(B.x + ((t * B.x) >> 12), B.y + ((t * B.y) >> 12), B.z + ((t * B.z) >> 12));
    }
    mPoolCentre = check.mHitPoint;
    const CVector bi = (B * INNER_RADIUS) >> 12, ai = (A * INNER_RADIUS) >> 12;
    const CVector bo = (B * OUTER_RADIUS) >> 12, ao = (A * OUTER_RADIUS) >> 12;
    for (int32_t k = 0; k < SEARCHLIGHT_RING; ++k) {
        const int32_t cs = Math_Cos(128 * k), sn = Math_Sin(128 * k);
        mInner[k] = mPoolCentre + bi * cs + ai * sn;
        mOuter[k] = mPoolCentre + bo * cs + ao * sn;
    }
}

void CSearchlight::TestSpotted(int32_t point, int32_t a, int32_t b, int32_t c) {
    struct SP {
        int32_t x, y;
    };
    auto unpack = [](int32_t v) { return SP{int16_t(v & 0xFFFF), int16_t(uint32_t(v) >> 16)}; };
    const SP p = unpack(point), p0 = unpack(a), p1 = unpack(b), p2 = unpack(c);
    const int32_t minX = std::min({p0.x, p1.x, p2.x}), maxX = std::max({p0.x, p1.x, p2.x});
    const int32_t minY = std::min({p0.y, p1.y, p2.y}), maxY = std::max({p0.y, p1.y, p2.y});
    if (p.x < minX || p.x > maxX || p.y < minY || p.y > maxY) return;
    auto area = [](SP u, SP v, SP w) {
        return int64_t(v.x - u.x) * (w.y - u.y) - int64_t(v.y - u.y) * (w.x - u.x);
    };
    const int64_t whole = area(p0, p1, p2);
    for (const int64_t s : {area(p0, p1, p), area(p1, p2, p), area(p2, p0, p)})
        if ((whole > 0 && s < 0) || (whole < 0 && s > 0)) return;
    mSpotted = 1;
}
