// The choice of what a blow or a web is aimed at: the best baddy in range and in front, or the best
// switch with a target point.
#include "core/probe/utils_probe.h"
#include "core/util/utils.h"
#include "hero/player_internal.h"
#include "world/baddy.h"
#include "world/objects/switch.h"

namespace {

// The sum is kept in 64 bits because the raw products can exceed 32. With one vector in 4.12, the
// shift leaves the result in the other vector's scale.
int32_t Dot(const CVector& a, const CVector& b) {
    return int32_t((int64_t(a.x) * b.x + int64_t(a.y) * b.y + int64_t(a.z) * b.z) >> 12);
}

// The score of a candidate at the point, or -1 when out of range or outside the cone.
int32_t TargetScore(CPlayer* pHero, const CVector& point, int32_t range, int32_t minCos, int32_t distWeight,
                    int32_t faceWeight) {
    const int32_t distance = Vec_Distance(point, pHero->mPos);
    // Refusing a range of zero or less also protects the division below.
    if (distance >= range || range <= 0) return -1;
    // Falls linearly from distWeight at the hero to 0 at the edge: weight 4096, range 1000 and
    // distance 250 give 3072.
    int32_t score = distWeight * (range - distance) / range;
    // Without a facing weight the cone is skipped too, so minCos has no effect.
    if (faceWeight) {
        const CVector off = (point - pHero->mPos) >> 12;
        // Height is left out, so a point far above or below can still count as in front.
        CVector flat(Dot(off, pHero->mSide), 0, Dot(off, pHero->mForward));
        CVector n;
        Vec_Normalise(flat, n);
        // mForward points to the hero's back, so a point ahead has a negative n.z and -n.z is the
        // cosine.
        if (-n.z < minCos) return -1;
        // Straight ahead adds all of faceWeight, directly sideways half of it.
        score += faceWeight * (4096 - n.z) / 2 >> 12;
    }
    return score;
}
}  // namespace

CBaddy* Move_FindTarget(CPlayer* pHero, int32_t range, int32_t minCos, int32_t distWeight, int32_t faceWeight) {
    if (!pHero) return nullptr;
    CBaddy* pBest = nullptr;
    int32_t best = -1;
    for (CItem* p = BaddyList; p; p = p->Next()) {
        if (p->mRadius == 0 || p->IsDead() || !(p->mItemFlags & CItem::ITEMFLAG_TARGETABLE)) continue;
        if (!(p->mItemFlags & CItem::ITEMFLAG_BADDY)) continue;
        const int32_t score = TargetScore(pHero, p->mPos, range, minCos, distWeight, faceWeight);
        // Drops rejected candidates (-1) and ties, so the earlier of two equals stays and only a
        // would-be leader is traced for sight.
        if (score <= best) continue;
        if (!Utils_LineOfSight(pHero->mPos, p->mPos, nullptr, 1)) continue;
        best = score;
        pBest = static_cast<CBaddy*>(p);
    }
    return pBest;
}

const CVector* Move_FindAimTarget(CPlayer* pHero, int32_t range, int32_t minCos, SMemHandle* pOut, int32_t distWeight,
                                  int32_t faceWeight) {
    // Cleared before any return, so a null result comes with an empty handle.
    if (pOut) *pOut = SMemHandle{nullptr, 0};
    if (!pHero) return nullptr;
    const CVector* pBest = nullptr;
    int32_t best = -1;
    for (CItem* p = ControlBaddyList; p; p = p->Next()) {
        if (p->mType != SWITCH) continue;
        const CVector* pPoint = static_cast<CSwitch*>(p)->GetTargetPoint();
        if (!pPoint) continue;
        const int32_t score = TargetScore(pHero, *pPoint, range, minCos, distWeight, faceWeight);
        if (score <= best) continue;
        SLineCheck check{};
        // A hit on a switch face does not block the aim; a hit without a face has no flags and
        // does.
        if (Player_Probe(check, pHero->mPos, *pPoint) && !(Player_FaceFlags(check.mpHitFace) & FU_SWITCH)) continue;
        best = score;
        pBest = pPoint;
        if (pOut) *pOut = Mem_MakeHandle(p);
    }
    return pBest;
}

