// What the baddy finds out about the world: path and floor probes, sight, the nearest baddy, reach,
// route planning, the melee test, thrusts and the first item on its aim line.
#include "core/probe/utils_probe.h"
#include "core/sound/dcsfx.h"
#include "core/util/utils.h"
#include "world/baddy.h"
#include "world/coll.h"
#include "world/world_services.h"

// Answers a baddy's questions about its surroundings and delivers its blows. CheckPath wraps
// ProbePath, which tests a path as wide as the baddy and then the floor under it; PlanRouteToward
// uses that answer to join a new point to the stored route. The target searches and reach test
// only read the world, whereas MeleeTest and HitTarget fill a HITINFO and pass it to the victim's
// Hit. MeleeTest also needs the caller to keep its position buffer from one call to the next.
int32_t WebDomeCount = 0;

namespace {
int32_t Abs(int32_t v) { return v < 0 ? -v : v; }
int32_t Sign(int32_t v) { return (v > 0) - (v < 0); }

// A 4.12 unit vector along d (20.12), horizontal when flat is set.
CVector UnitToward(CVector d, bool flat) {
    if (flat) d.y = 0;
    CVector out;
    // Equal points have no direction; the zero result makes any offset built from it vanish.
    if (d.x == 0 && d.y == 0 && d.z == 0) return out;
    Vec_Normalise(d >> 12, out);
    return out;
}
}  // namespace

int32_t CBaddy::CheckPath(const CVector& from, const CVector& to, CVector* pHit, int32_t depth) {
    // The face setting is global, so it is put back after the probe to keep this baddy's choice
    // from leaking into other collision tests.
    const int32_t saved = CollIncludeBit21Faces;
    if (mBaddyFlags & BADDYFLAG_BIT21_FACES) CollIncludeBit21Faces = 1;
    // The result is 0 for a clear path, 1 for missing floor, and 2 or 4 for an obstacle.
    const int32_t r = ProbePath(from, to, pHit, depth);
    CollIncludeBit21Faces = saved;
    return r;
}

int32_t CBaddy::ProbePath(const CVector& from, const CVector& to, CVector* pHit, int32_t depth) {
    const bool threeD = (mBaddyFlags & BADDYFLAG_3D_PATHS) != 0;
    const CVector dir = UnitToward(to - from, !threeD);
    // A 4.12 direction times whole units gives 20.12, so the line grows by half the radius at both
    // ends.
    const CVector o = dir * (mRadius / 2);
    const CVector a = from - o;
    CVector b = to + o;
    if (!threeD) b.y = a.y;
    CVector localHit;
    const bool given = pHit != nullptr;
    if (!pHit) pHit = &localHit;
    const int32_t extra = (mBaddyFlags & BADDYFLAG_PROBE_EXTRA) ? 1 : 0;
    bool centreHit = false;
    if (!WorldServices.mpLineOfSight(a, b, pHit, extra)) {
        centreHit = true;
        // The side lines then stop at the centre hit and ignore what lies beyond it.
        b = *pHit;
    }
    const int32_t dx = Abs(a.x - b.x), dz = Abs(a.z - b.z);
    const int32_t r12 = int32_t(mRadius) << 12;
    CVector off;
    const bool zMajor = dz > dx / 2, xMajor = dx > dz / 2;
    // A path mostly along one axis is widened along the other: dx 100 and dz 300 shift the side
    // lines in x, by half the radius each way.
    if (zMajor && !xMajor)
        off.x = r12;
    else if (xMajor && !zMajor)
        off.z = r12;
    else
        off = CVector(r12 / 2, 0, r12 / 2);
    const CVector half = off >> 1;
    CVector edgeHit;
    bool edgeBlocked = false;
    if (!WorldServices.mpLineOfSight(a + half, b + half, &edgeHit, extra)) edgeBlocked = true;
    if (!edgeBlocked && !WorldServices.mpLineOfSight(a - half, b - half, &edgeHit, extra)) edgeBlocked = true;
    if (!centreHit && !edgeBlocked) {
        if (mBaddyFlags & (BADDYFLAG_25 | BADDYFLAG_3D_PATHS)) return 0;
        CVector p(a.x, mStandY + (int32_t(mFootOffset) << 12), a.z);
        CVector step(b.x - a.x, 0, b.z - a.z);
        int32_t probes = 1;
        // Halving brings the longer axis to 250 units or less: 900 becomes 225 with 4 probes, at
        // 0, 225, 450 and 675.
        while ((Abs(step.x) > Abs(step.z) ? Abs(step.x) : Abs(step.z)) > (250 << 12) && probes < (1 << 16)) {
            step >>= 1;
            probes <<= 1;
        }
        for (int32_t i = 0; i < probes; ++i) {
            int32_t floor = 0;
            if (!WorldServices.mpFloorHeight(p, depth, depth, &floor, nullptr)) return 1;
            p += step;
        }
        return 0;
    }
    if (given && !centreHit) {
        // The point of the centre line level with the edge hit, drawn back by half the radius.
        const CVector d = b - a;
        const int64_t len2 = int64_t(d.x >> 12) * (d.x >> 12) + int64_t(d.z >> 12) * (d.z >> 12);
        int64_t t = 0;
        // This projects the edge hit onto the centre line as a 4.12 fraction: 200 along an 800
        // line gives 1024, a quarter. 64-bit products avoid overflow, and a line of no length
        // keeps 0.
        if (len2 > 0)
            t = (int64_t((edgeHit.x - a.x) >> 12) * (d.x >> 12) + int64_t((edgeHit.z - a.z) >> 12) * (d.z >> 12)) *
                4096 / len2;
        if (t < 0) t = 0;
        if (t > 4096) t = 4096;
        *pHit = a + CVector(int32_t(d.x * t / 4096), int32_t(d.y * t / 4096), int32_t(d.z * t / 4096)) - o;
    }
    const bool sameX = Sign(pHit->x - from.x) == Sign(to.x - from.x);
    const bool sameZ = Sign(pHit->z - from.z) == Sign(to.z - from.z);
    // A hit on the destination's side of the start in both x and z gives 2. An edge hit close to
    // the start can be drawn back behind it, which gives 4.
    return sameX && sameZ ? 2 : 4;
}

CBaddy* CBaddy::FindNearestBaddy(int32_t type, int32_t needSight) {
    CBaddy* pBest = nullptr;
    // This start value is also the search range, so a baddy at 10656 or beyond is never returned.
    int32_t best = 10656;
    for (CItem* p = BaddyList; p; p = p->Next()) {
        if (p == this || !(p->mItemFlags & ITEMFLAG_BADDY)) continue;
        if (type != 0 && p->mType != type) continue;
        const int32_t d = Vec_ApproxDistanceXZ(mPos, p->mPos);
        if (d >= best) continue;
        // Sight is tested after distance, so lines are cast just for candidates nearer than the
        // best so far.
        if (needSight && !WorldServices.mpLineOfSight(mPos, p->mPos, nullptr, 0)) continue;
        best = d;
        pBest = static_cast<CBaddy*>(p);
    }
    return pBest;
}

int32_t CBaddy::TargetInReach(int32_t cone, int32_t height, int32_t far, int32_t nearDist, CItem* pTarget) {
    if (height == 0 || !pTarget) return 0;
    if (Abs((pTarget->mPos.y - mPos.y) >> 12) > height) return 0;
    const int32_t d = pTarget == MechList ? int32_t(DistanceToPlayer(2)) : Vec_ApproxDistanceXZ(mPos, pTarget->mPos);
    // Closer than nearDist, facing does not matter.
    if (d < nearDist) return 1;
    if (d > far) return 0;
    CSVector angles;
    Math_AnglesToPoint(angles, mPos, pTarget->mPos);
    // The cone is the full width: 1024 allows 512, or 45 degrees, to either side.
    return Abs(Math_AngleDelta(angles.y, mAngles.y)) <= cone / 2;
}

int32_t CBaddy::PlanRouteToward(const CVector& point, int32_t maxLeg) {
    const CVector target(point.x, mPos.y, point.z);
    auto legOk = [&](const CVector& from) {
        const int32_t leg = Vec_ApproxDistanceXZ(from, target);
        return (maxLeg == 0 || leg < maxLeg) && CheckPath(from, target, nullptr, 55) == 0;
    };
    if (mScriptNode >= 0) {
        const SScriptNodeView node = Baddy_ReadNode(mScriptNode);
        if (node.mHasPos && legOk(CVector(node.mPos.x, mStandY, node.mPos.z))) {
            mRoute[0] = target;
            mRouteCount = 1;
            mBaddyFlags |= BADDYFLAG_ROUTE;
            return 1;
        }
    } else if (mRouteCount == 0) {
        // With no script node and an empty route there is no earlier point to test from, so the
        // target is taken unchecked.
        mRoute[0] = target;
        mRouteCount = 1;
        return 1;
    }
    // The first stored point that reaches the target directly wins and later ones are dropped: if
    // point 1 of 4 does, the target becomes point 2 and the count 3. The bound leaves room for
    // that extra entry.
    for (int32_t i = 0; i < mRouteCount && i < MAX_BADDY_ROUTE - 1; ++i) {
        if (!legOk(mRoute[i])) continue;
        mRoute[i + 1] = target;
        mRouteCount = i + 2;
        mBaddyFlags |= BADDYFLAG_ROUTE;
        return 1;
    }
    return 0;
}

int32_t CBaddy::MeleeTest(uint32_t mask, CVector* pBuffer, int32_t havePrevious, int32_t keep) {
    if (WebDomeCount != 0 || !pBuffer) return 0;
    CItem* pHero = MechList;
    int32_t k = 0;
    for (int32_t i = 0; i < 32; ++i) {
        if (!(mask & (1u << i))) continue;
        // Entries are packed in bit order, so mask 0x05 keeps parts 0 and 2 in entries 0 and 1.
        // The mask must stay the same between calls, and a call without havePrevious just fills
        // the buffer.
        const CVector previous = pBuffer[k];
        WorldServices.mpPartPosition(&pBuffer[k], this, i);
        const CVector current = pBuffer[k];
        if (havePrevious && pHero) {
            // The swept line runs half a step past the current position, so a blow about to land
            // counts.
            const CVector end = current + (current - previous) / 2;
            SSegmentHit hit;
            if (WorldServices.mpTestSegmentModel(pHero, previous, end, &hit, 0x2000)) {
                CreateSplat(pBuffer[k], 0);
                DCSFX_PlayPositional(mMeleeDamage < 10 ? 15 : mMeleeDamage < 20 ? 16 : 17, pHero->mPos, 0);
                // With keep set, a contact still makes its splat and sound but deals no damage.
                if (!keep) {
                    HITINFO info;
                    info.mFlags = 15;
                    info.mPart = hit.mPart;
                    info.mKind = 8;
                    info.mDamage = mMeleeDamage;
                    info.mDirection = UnitToward(pHero->mPos - mPos, true);
                    pHero->Hit(&info);
                    if (pHero->mHealth <= 0) KilledPlayer();
                }
                return 1;
            }
        }
        ++k;
    }
    return 0;
}

void CBaddy::HitTarget(const CVector& source, CItem* pTarget, const CVector& velocity, int32_t slideFrames) {
    if (!pTarget || pTarget->mHealth <= 0) return;
    // Starting two steps back keeps the push along the thrust even when the source has already
    // reached the target.
    const CVector from = source - velocity * 2;
    CVector d = (pTarget->mPos - from) >> 10;
    d.y = 0;
    CVector dir;
    if (d.x != 0 || d.z != 0) Vec_Normalise(d, dir);
    HITINFO info;
    info.mFlags = 42;
    info.mKind = 25;
    info.mDirection = dir;
    info.mSlideSpeed = int16_t(velocity.Length() * slideFrames);
    info.mSlideFrames = int16_t(slideFrames);
    pTarget->Hit(&info);
}

CItem* CBaddy::FindTarget(int32_t tryHero, int32_t tryBaddies) {
    // The hero check excludes the other: with both set, baddies are not tried even if he is
    // missed.
    if (tryHero) return Utils_LineCheckItems(mAimPoint, mPos, MechList, this);
    if (tryBaddies) return Utils_LineCheckItems(mAimPoint, mPos, BaddyList, this);
    return nullptr;
}
