// The camera's placement: the orientation blend, the eye kept in front of walls, the corner swing, the
// hero hidden close up, see-through of what stands between; and the choice of a camera node.
#include <climits>
#include <cstdlib>

#include "core/probe/utils_probe.h"
#include "core/system/pctimer.h"
#include "core/system/sys.h"
#include "core/util/utils.h"
#include "render/spool.h"
#include "world/base/hero_record.h"
#include "world/camera.h"
#include "world/coll.h"
#include "world/trig.h"

namespace {
// Settles where the eye ends up once a mode has chosen its goal orientation. Place turns part of
// the way to the goal, runs a line from the look point back past the eye, and pulls the eye in
// when a wall is too near. SeeThrough then hides what still stands between eye and tripod, keeping
// a list that it and ReleaseHiddenItems use to show things again. The node search at the end is
// separate: it scores camera nodes and passes the best to SetFixedAngles. Hero queries go through
// optional HeroCalls hooks.
constexpr int32_t HIDE_DISTANCE = 200;  // whole units


// Compares addresses without reading through p, so it can be asked about a body whose region has
// been unloaded.
bool IsEnviroBody(const CBody* p) {
    if (EnviroRegion < 0 || EnviroRegion >= MAXPSXS) return false;
    const SPSXRegion& r = PSXRegions[EnviroRegion];
    return r.mpItems && p >= r.mpItems && p < r.mpItems + r.mItemCount;
}

CItem* HeroItem() { return HeroCalls.mpItem ? HeroCalls.mpItem() : nullptr; }
bool OnWall() { return HeroCalls.mpOnWall && HeroCalls.mpOnWall(); }
bool HideRequest() { return HeroCalls.mpHideRequest && HeroCalls.mpHideRequest(); }

// Tells walls from floors and ceilings by the normal's y: 0 passes, while 4096 or -4096 fails.
bool Upright(const CSVector& n) { return n.y > -2600 && n.y < 3400; }

// A camera line check: only faces flagged for the camera stop it unless allFaces is set.
bool CameraCheck(SLineCheck& c, const CVector& from, const CVector& to, bool allFaces = false) {
    c.mStart = from;
    c.mEnd = to;
    Coll_InitLine(&c);
    CollCameraFacesOnly = allFaces ? 0 : 1;
    const bool hit = Coll_CheckLine(&c, 1) != 0;
    // The flag is global, so it must go back to 0 or later line checks would skip faces too.
    CollCameraFacesOnly = 0;
    return hit;
}

void SetHidden(CBody* p, bool hidden) {
    if (hidden)
        p->mFlags |= CBody::BODYFLAG_SEMITRANS;
    else
        p->mFlags &= uint16_t(~CBody::BODYFLAG_SEMITRANS);
}

}  // namespace

void CCamera::Place() {
    mPushedIn = 0;
    CItem* pTripodItem = GetTripodItem();
    if (mFollowTripodItem && !pTripodItem) Sys_Assert("No valid tripod");
    if (GamePaused.load()) return;
    const CVector eyeStart = mPos;

    mPrevious = mOrientation;
    if (mMode == CAMMODE_HOLD) {
        mOrientation = mView = mGoal;
    } else {
        SQuat from = mPrevious;
        // 1023 of 4096 turns about a quarter of the remaining way at each update.
        Math_QuatSlerp(from, mGoal, 1023, mOrientation);
    }
    // In these modes the eye is already final, so walls, hiding and see-through are skipped.
    if (mMode == CAMMODE_FIXEDPOS || mMode == CAMMODE_FIXEDORIENT || mMode == CAMMODE_HOLD) {
        mView = mOrientation;
        return;
    }

    SMatrix r{};
    Math_QuatToMatrix(mOrientation, r);
    CVector o((r.m[0][2] * -FollowDistance) >> 12, (r.m[1][2] * -FollowDistance) >> 12,
              (r.m[2][2] * -FollowDistance) >> 12);
    CVector u;
    // The direction is taken while o is in whole units; the next line raises o to 20.12 to match
    // the positions.
    Vec_Normalise(o, u);
    o <<= 12;
    const CVector s = mTripod + FocusOffset;
    CItem* pHero = HeroItem();

    bool pushed = false;
    if (mMode != CAMMODE_BOSSSEE && mMode != CAMMODE_BOSSSEE2) {
        SLineCheck wall = {};
        // The line runs 256 units beyond the eye, the largest margin below, so a wall just behind
        // the eye is found as well.
        const CVector far = s + u * 256 + o;
        if (CameraCheck(wall, s, far)) {
            const CSVector n = wall.mHitNormal;
            const int32_t k = std::abs(-(n.x * u.x + n.y * u.y + n.z * u.z)) >> 12;
            // The margin grows as the line grazes the wall: head on k is 4096 and it is 32, at k =
            // 2048 it is 144, edge on it is 256.
            const int32_t margin = (((4096 - k) * 224) >> 12) + 32;
            pushed = wall.mBest <= FollowDistance + margin;
            mContact = wall.mHitPoint - u * margin;
            // From here on a corner is looked for: if the eye would be clear behind a hero who is
            // moving, the camera swings there instead of being pushed in.
            if (pushed && Upright(n) && pHero && !OnWall() && (pHero->mVel.x || pHero->mVel.z)) {
                SLineCheck back = {};
                // The line is run backwards to find the other face of the corner.
                if (CameraCheck(back, far, mContact) && Upright(back.mHitNormal)) {
                    const CSVector& m = back.mHitNormal;
                    // Under 2048 the two normals are more than 60 degrees away from parallel, so
                    // this is not the far side of the same wall.
                    if (std::abs(m.x * n.x + m.y * n.y + m.z * n.z) >> 12 < 2048) {
                        const int32_t heading = (HeroCalls.mpHeading ? HeroCalls.mpHeading() : 0) & ANGLE_MASK;
                        SMatrix turned{};
                        Math_AnglesToRotMatrix(CSVector(mCamAngles.x, heading, mCamAngles.z), turned);
                        const int32_t se = Math_Sin(FollowElevation), ce = Math_Cos(FollowElevation);
                        // The same arm as in PlaceFollow, but turned to the hero's heading.
                        const CVector off(((turned.m[0][1] * -se + turned.m[0][2] * ce) >> 12) * FollowDistance,
                                          ((turned.m[1][1] * -se + turned.m[1][2] * ce) >> 12) * FollowDistance,
                                          ((turned.m[2][1] * -se + turned.m[2][2] * ce) >> 12) * FollowDistance);
                        SLineCheck swing = {};
                        if (!CameraCheck(swing, s, s + off)) {
                            // Update copies the new yaw into mCamAngles, so the swing shows from
                            // the next update.
                            SetAngle(heading, 0);
                            pushed = false;
                        }
                    }
                }
            }
        }
    }

    if (pushed) {
        mPushedIn = 1;
        mRawDistance = (mContact - s).Length();
        // Pushed in, half the gap closes per update, from 290 toward 100 first to 195. Moving out
        // below takes an eighth, from 100 toward 290 first to 123, so the eye retreats quickly and
        // returns slowly.
        mSmoothedDistance += (mRawDistance - mSmoothedDistance) / 2;
        mPos = s + u * mSmoothedDistance;
        if (pHero) SetHidden(pHero, mSmoothedDistance < HIDE_DISTANCE || HideRequest());
    } else if (mFollowTripodItem) {
        mRawDistance = o.Length();
        mSmoothedDistance += (mRawDistance - mSmoothedDistance) / 8;
        mPos = s + u * mSmoothedDistance;
        if (pHero) SetHidden(pHero, mSmoothedDistance < HIDE_DISTANCE || HideRequest());
    } else {
        mPos = mTripod;
    }
    mView = mOrientation;
    if (mSeeThrough) SeeThrough(r);
    mVel = mPos - eyeStart;
}

void CCamera::SeeThrough(const SMatrix& r) {
    const CItem* pCarried = HeroItem() && HeroCalls.mpCarried ? HeroCalls.mpCarried() : nullptr;
    int32_t kept = 0;
    for (int32_t i = 0; i < mHiddenCount; ++i) {
        SHidden& h = mHidden[i];
        CBody* p = h.mHandle.mpPtr ? static_cast<CItem*>(Mem_GetHandlePtr(h.mHandle))
                                   : (IsEnviroBody(h.mpBody) ? h.mpBody : nullptr);
        // Region and model must match too, since a new body may have taken the address.
        if (!p || p->mRegion != h.mRegion || p->mModel != h.mModel) continue;  // gone, or its slot reused
        if (p == pCarried) {
            mHidden[kept++] = h;
            continue;
        }
        // Everything but the carried object is shown again first; the loop below hides afresh what
        // is in the way now.
        SetHidden(p, false);
    }
    mHiddenCount = kept;

    const CVector d(r.m[0][2], r.m[1][2], r.m[2][2]);
    CVector from = mPos;
    for (int32_t n = 0; n < CAM_MAX_HIDDEN; ++n) {
        // The walk from eye to tripod ends within 5 units of it, before it reaches the followed
        // item's own position.
        if ((mTripod - from).Length() < 5) break;
        SLineCheck c = {};
        if (!CameraCheck(c, from, mTripod, true)) break;
        CBody* pHit = c.mpHitItem;
        SetHidden(pHit, true);
        if (mHiddenCount >= CAM_MAX_HIDDEN) {
            Sys_Assert("Overflow");
        } else {
            CItem* pListItem = Coll_GetHitListItem(c);
            mHidden[mHiddenCount++] = {pListItem ? Mem_MakeHandle(pListItem) : SMemHandle{nullptr, 0},
                                       pListItem ? nullptr : pHit, pHit->mRegion, pHit->mModel};
        }
        // Starts 2 units past the hit along the view, so the same face is not found again.
        from = c.mHitPoint + d * 2;
    }
}

void CCamera::ReleaseHiddenItems(const CBody* pKeep) {
    int32_t kept = 0;
    for (int32_t i = 0; i < mHiddenCount; ++i) {
        SHidden& h = mHidden[i];
        CBody* p = h.mHandle.mpPtr ? static_cast<CItem*>(Mem_GetHandlePtr(h.mHandle))
                                   : (IsEnviroBody(h.mpBody) ? h.mpBody : nullptr);
        const bool same = p && p->mRegion == h.mRegion && p->mModel == h.mModel;
        if (same && pKeep && p == pKeep) {
            // kept is at most i, so moving an entry down does not overwrite one still to be read.
            mHidden[kept++] = h;
            continue;
        }
        if (same) SetHidden(p, false);
    }
    // Clears the freed entries so that no old handle or address stays behind.
    for (int32_t i = kept; i < mHiddenCount; ++i)
        mHidden[i] = SHidden{};
    mHiddenCount = kept;
}

int32_t Cam_FindBestCameraNode(int32_t count, const CVector& p0, const CVector& p1In) {
    Trig_SetVisibilityInBox(CVector(INT_MIN, INT_MIN, INT_MIN), CVector(INT_MAX, INT_MAX, INT_MAX), true, true);
    const CVector& p1 = count == 2 ? p1In : p0;
    // Each point is halved before adding, so the sum cannot overflow.
    const CVector t = count == 2 ? (p0 >> 1) + (p1 >> 1) : p0;
    CCamera* pCam = Cam_Get();
    if (NumTrigNodes < 2 || !TrigNodes) return 0;
    int32_t best = 0, bestNode = 0;
    // Counting starts at 1 because 0 is the answer for no node.
    for (uint16_t i = 1; i < NumTrigNodes; ++i) {
        CVector c;
        if (Trig_GetNodeKind(i) != NODE_CAMERAPOINT || !Trig_GetPosition(&c, i)) continue;
        const int32_t dist = Vec_ApproxDistance(c, t);
        if (dist <= 511 || dist > 4096) continue;
        CSVector toT, to0, to1;
        Math_AnglesToPoint(toT, c, t);
        Math_AnglesToPoint(to0, c, p0);
        Math_AnglesToPoint(to1, c, p1);
        // Each point at most a sixth of a turn past the view's centre; a signed test, so a point any
        // way off on the negative side passes (the levels' camera nodes were placed by this rule).
        if (Math_AngleDelta(toT.y, to0.y) > 341 || Math_AngleDelta(toT.y, to1.y) > 341) continue;
        // Two points close together in the view score higher; a single point gives 2048. Each
        // blocked sight costs 1024, so a single point that is hidden fails both tests, scores 0
        // and is not chosen.
        int32_t score = 2048 - std::abs(Math_AngleDelta(to1.y, to0.y));
        CollCameraFacesOnly = 1;
        if (!Utils_LineOfSight(c, p0, nullptr, 0)) score -= 1024;
        if (!Utils_LineOfSight(c, p1, nullptr, 0)) score -= 1024;
        CollCameraFacesOnly = 0;
        // On a tie the lower node stays.
        if (score > best) {
            best = score;
            bestNode = i;
            // The camera is set for each new best, so the last one set is the node returned; with
            // none the view is left as it was.
            if (pCam) pCam->SetFixedAngles(c, toT, 0);
        }
    }
    return bestNode;
}
