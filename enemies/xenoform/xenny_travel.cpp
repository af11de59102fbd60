// How a Xenoform travels: it sinks into a base, shoots across as a ribbon along an arc and grows out of
// a new base (the stretch), climbs to a ceiling the same way straight up, hangs and crawls there, and
// drops; the target checks these need; the fall into a void.
#include <algorithm>

#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "effects/fx.h"
#include "enemies/xenoform/xenoform.h"
#include "enemies/xenoform/xenoform_internal.h"
#include "hero/hero.h"
#include "hero/player.h"
#include "render/spool.h"
#include "world/action.h"
#include "world/world_services.h"

namespace {
// One whole unit in 20.12, and also the full body scale. World y grows downward here: an apex
// subtracts from y and a fall adds to it.
constexpr int32_t U = 4096;
constexpr int32_t SEGMENT = 585;  // seven of them make the whole stretch
// Seven times 585 is 4095, one short of 4096, so a completely filled ribbon ends one 4096th before
// the target.
constexpr int32_t SEGMENTS = 7;
constexpr int32_t STRETCH_FACES = 6;
constexpr int32_t CLIMB_FACES = 9;
// One value for each ribbon point: nine faces have ten points.
constexpr int32_t CLIMB_VALUES = 10;
// Thirty frames of 136 reach a scale of 4080, not 4096, so growing back ends with an explicit
// ScaleOff.
constexpr int32_t GROW_FRAMES = 30;
constexpr int32_t GROW_STEP = 136;  // scale a grow frame
constexpr int32_t ARC = 280;        // whole units above the midpoint
constexpr int32_t SIDE_LEVEL = 2;   // whole units a stretch's end may differ from the floor beside it
// Bits handed to the face and leap nodes and looked for in mDoneBits; they are separate so a
// finished turn cannot pass for a finished leap.
constexpr uint32_t DONE_LEAP = 1, DONE_TURN = 2;
constexpr uint8_t ANIMS_A[8] = {1, 2, 0, 0, 0, 0, 0, 0};
constexpr uint8_t ANIMS_C[8] = {32, 33, 33, 33, 31, 2, 0, 0};

int32_t Abs(int32_t v) { return v < 0 ? -v : v; }

struct SFloor {
    bool mFound = false;
    bool mSpecial = false;  // a face of an environmental object
    int32_t mHeight = 0;    // 20.12, valid only when found
};

// Looks for a floor from up above the point to down below it. With no floor service installed the
// result is the same as no floor, so callers must test mFound before they use mHeight.
SFloor Floor(const CVector& point, int32_t up, int32_t down) {
    SFloor f;
    CItem* pItem = nullptr;
    int32_t h = 0;
    if (WorldServices.mpFloorHeight && WorldServices.mpFloorHeight(point, up, down, &h, &pItem)) {
        f.mFound = true;
        f.mHeight = h;
        f.mSpecial = pItem != nullptr;
    }
    return f;
}

// A nonzero answer from the service means nothing is in the way. With no service each line counts
// as clear, and pHit is then left unwritten.
bool Clear(const CVector& a, const CVector& b, CVector* pHit = nullptr) {
    return !WorldServices.mpLineOfSight || WorldServices.mpLineOfSight(a, b, pHit, 0) != 0;
}

// Both floors beside the point, one unit across in x and one along z, within SIDE_LEVEL of the height;
// a side with no floor refuses.
bool SidesLevel(const CVector& point, int32_t height) {
    for (int32_t dx : {1, -1}) {
        const SFloor side = Floor(point + CVector(dx * U, 0, U), ARC, ARC);
        if (!side.mFound || Abs(side.mHeight - height) > SIDE_LEVEL * U) return false;
    }
    return true;
}

// Length in whole units, fractions dropped first. The upper bound is the largest integer whose
// square fits 64 signed bits, and comparing mid with n / mid avoids squaring mid. Mid rounds up,
// so it is never 0 and the loop ends. For (3, 4, 0) units n is 25: 5 passes as 5 <= 25 / 5, 6
// fails as 25 / 6 is 4.
int32_t Length(const CVector& d) {
    const int64_t x = d.x >> 12, y = d.y >> 12, z = d.z >> 12;
    const int64_t n = x * x + y * y + z * z;
    int64_t lo = 0, hi = 3037000499;  // floor of the square root by halving
    while (lo < hi) {
        const int64_t mid = lo + (hi - lo + 1) / 2;
        if (mid <= n / mid)
            lo = mid;
        else
            hi = mid - 1;
    }
    return int32_t(lo);
}

// The ribbon wears the group's third frame, two 8-byte entries in. A group with fewer than three
// frames gives null, and MakeRibbon then sets no texture.
STextureEntry* RibbonTexture() {
    const uint8_t* pGroup = BitTextureGroups[XGROUP_XENDROP];
    if (!pGroup || Bit_AnimFrameCount(pGroup) < 3) return nullptr;
    return Bit_FrameTexture(pGroup + 2 * 8);
}

// Puts all faces + 1 points on one spot, so the ribbon has no length until its state first places
// them. The caller owns the result and frees it through DeleteRibbon.
CSimpleTexturedRibbon* MakeRibbon(int32_t faces, int32_t width, const CVector& at) {
    auto* p = new CSimpleTexturedRibbon(faces);
    if (!p) return nullptr;
    p->mProtected = 1;
    if (STextureEntry* pTexture = RibbonTexture()) p->SetTexture(pTexture);
    p->SetAdditive();
    p->SetRGB(106, 17, 152);
    p->SetWidth(width);
    if (p->mpPoints)
        for (int32_t i = 0; i <= faces; ++i)
            p->mpPoints[i].mPos = at;
    return p;
}

// Takes the pointer by reference and nulls it, so a second call does nothing and the placing code,
// which tests for null, never meets a deleted ribbon.
void DeleteRibbon(CSimpleTexturedRibbon*& p) {
    if (!p) return;
    p->mProtected = 0;
    delete p;
    p = nullptr;
}
}  // namespace

namespace {
// The first five entries become the motion anims and the sixth mSpecialAnims. That sixth entry is
// 0 in ANIMS_A and 2 in ANIMS_C, which is how Fall can tell that the ceiling set is installed.
void InstallAnims(CXenny* p, const uint8_t (&set)[8]) {
    for (int32_t i = 0; i < 5; ++i)
        p->mMotionAnims[i] = set[i];
    p->mSpecialAnims = set[5];
}

void SetScale(CXenny* p, int32_t s) {
    p->mFlags |= CItem::BODYFLAG_SCALED;
    p->mScale = CSVector(int16_t(s), int16_t(s), int16_t(s));
}

void ScaleOff(CXenny* p) {
    p->mFlags &= ~CItem::BODYFLAG_SCALED;
    p->mScale = CSVector(4096, 4096, 4096);
}

// Does nothing while a pool exists, so states may call it on each update and still get a single
// pool.
void GrowingPool(CXenny* p, const CVector& feet) {
    if (p->mpSlimePool) return;
    p->mpSlimePool = new CXennySlimePool(feet, p->mAngles, 0);
    if (p->mpSlimePool) p->mpSlimePool->mProtected = 1;
}

// Anim frames a 4096 scale takes: a stored anim may have none.
int32_t StepPerFrame(const CSuper* p) { return 4096 / std::max<int32_t>(1, p->mNumFrames); }
}  // namespace

int32_t CXenny::ProbeCeiling() {
    // Upward, from its radius below to its radius above: a floor probe looks down, and meets a ceiling
    // only from behind, which no face answers.
    CVector hit;
    // A clear line means there is no ceiling within reach; mCeilingY then keeps its earlier value
    // and must not be relied on.
    if (!WorldServices.mpLineOfSight ||
        WorldServices.mpLineOfSight(mPos + CVector(0, mRadius * U, 0), mPos - CVector(0, mRadius * U, 0), &hit, 0))
        return 0;
    mCeilingY = hit.y;
    return 1;
}

// Turns the wished mTarget into a landing place on a floor and sets mArcHeight for the ribbon.
// Cheap refusals come first, then the arc is tested as two straight legs, mPos to apex and apex to
// target. mTarget and mArcHeight may already have changed when it returns 0, so they count only
// after a 1.
int32_t CXenny::SetUpStretch() {
    if (mXennyFlags & XF_NO_TRAVEL) return 0;
    if (Floor(mPos + CVector(0, int32_t(mFootOffset) * U, 0), 100, 150).mSpecial) return 0;
    if (Vec_ApproxDistance(mPos, mTarget) < 200) return 0;
    CPlayer* pHero = Hero_Get();
    // Outside state 2 it will not stretch while the hero is near and at almost the same height.
    if (mState != 2 && pHero && Abs(pHero->mPos.y - mPos.y) < 100 * U && DistanceToPlayer(3) < 500) return 0;

    const SFloor under = Floor(mTarget, ARC, ARC);
    if (!under.mFound) return 0;
    // Held half a radius above the floor while the path is tested; on success the floor height
    // itself replaces it.
    mTarget.y = under.mHeight - (mRadius / 2) * U;

    // Each coordinate is halved before the addition, so the sum of two large 20.12 values cannot
    // overflow.
    CVector apex((mPos.x >> 1) + (mTarget.x >> 1), (mPos.y >> 1) + (mTarget.y >> 1) - ARC * U,
                 (mPos.z >> 1) + (mTarget.z >> 1));
    mArcHeight = ARC;
    CVector hit;
    if (!Clear(mPos, apex, &hit)) {
        mArcHeight = ((mPos.y - hit.y) >> 12) - 50;
        if (mArcHeight < 800) return 0;
        apex.y = hit.y + 50 * U;
    }
    if (mState != 2 && WorldServices.mpLineCheckItems &&
        (WorldServices.mpLineCheckItems(mPos, apex, pHero, this) || WorldServices.mpLineCheckItems(apex, mTarget, pHero, this)))
        return 0;

    // The checks run with 3D paths switched on. Afterwards just that bit goes back to its former
    // value, so a change CheckPath makes to another flag survives.
    const uint32_t savedFlags = mBaddyFlags;
    mBaddyFlags |= BADDYFLAG_3D_PATHS;
    // Anything but a clear first leg becomes -1, which neither branch below accepts. Only the
    // second leg may end early with a 2, whose hit point can serve as a shorter landing place.
    int32_t result = CheckPath(mPos - CVector(0, 48 * U, 0), apex, nullptr, 55) == 0 ? CheckPath(apex, mTarget, &hit, 55) : -1;
    mBaddyFlags = (mBaddyFlags & ~BADDYFLAG_3D_PATHS) | (savedFlags & BADDYFLAG_3D_PATHS);

    const CVector first = mTarget;
    if (result == 0) {
        const SFloor end = Floor(mTarget, ARC, ARC);
        if (!end.mFound || end.mSpecial || !SidesLevel(first, end.mHeight)) return 0;
        // The slot is reserved after the other tests have passed, so a refused landing place holds
        // none.
        if (!Xenny_ReserveSlot(this, CVector(mTarget.x, end.mHeight, mTarget.z))) return 0;
        mTarget.y = end.mHeight;
        return 1;
    }
    if (result == 2) {
        if (Vec_ApproxDistance(hit, mTarget) < 30) hit -= mMoveDir * (mRadius / 2);
        const SFloor end = Floor(hit, ARC, ARC);
        if (!end.mFound || !SidesLevel(first, end.mHeight)) return 0;
        const CVector point(hit.x, end.mHeight, hit.z);
        if (!Xenny_ReserveSlot(this, point)) return 0;
        mTarget = point;
        return 1;
    }
    return 0;
}

// Tries one way of moving along mHeading: 0 a stretch, 1 a move along the ground, 2 a climb to the
// ceiling. On 1 mTarget is ready to use, and after method 2 mCeiling is too, as ClimbToCeiling
// needs both. On 0 either may hold a rejected point.
int32_t CXenny::ChooseMoveTarget(int32_t method) {
    mMoveDir = Xenny_Direction(0, mHeading);
    CVector hit;
    switch (method) {
        case 0: mTarget = mPos + mMoveDir * 1000; return SetUpStretch();
        case 1: {
            mTarget = mPos + mMoveDir * 1200;
            CVector start = mPos;
            if (!(mXennyFlags & XF_STAYS)) {
                // Raises both ends of the tested line alike: with a foot offset of 100 it runs 50
                // units above mPos.
                const int32_t raise = (int32_t(mFootOffset) - 50) * U;
                start.y -= raise;
                mTarget.y -= raise;
            }
            if (Abs(mTarget.y - mPos.y) > 150 * U) return 0;
            const int32_t r = CheckPath(start, mTarget, &hit, 50);
            if (r == 0) return 1;
            // A blocked line is still good if the wall is more than 280 away, because the target
            // is then pulled back 140: a hit at 300 leaves 160 to go.
            if (r != 2 || Vec_ApproxDistanceXZ(hit, mPos) <= 280) return 0;
            // The first test ran at the raised height, so the line at its own height must be clear
            // up to the wall as well.
            if (!(mXennyFlags & XF_STAYS) && CheckPath(mPos, hit, nullptr, 50) != 0) return 0;
            mXennyFlags |= XF_WALL_CUT;
            mTarget = hit - mMoveDir * 140;
            // Along the wall: halfway between its heading and the way back from the wall, by wrapped
            // difference so headings either side of 0 do not average to the opposite way.
            CSVector back;
            Math_AnglesToPoint(back, mPos, mTarget);
            const int32_t yaw = mAngles.y & 0xFFF;
            // With a yaw of 4000 and a way back of 96 the wrapped difference is 192, half of it is
            // 96, and 4096 masked gives 0; a plain average would give 2048, the opposite way.
            mHeading = (yaw + (Math_AngleDelta(yaw, back.y & 0xFFF) >> 1)) & 0xFFF;
            return 1;
        }
        case 2: {
            if (mXennyFlags & XF_NO_TRAVEL) return 0;
            const uint32_t savedFlags = mBaddyFlags;
            mBaddyFlags |= BADDYFLAG_3D_PATHS;
            auto restore = [&] { mBaddyFlags = (mBaddyFlags & ~BADDYFLAG_3D_PATHS) | (savedFlags & BADDYFLAG_3D_PATHS); };
            // Something must be hit within 1500 units straight up, and more than 750 above mPos.
            // The hit lands in mCeiling, where the climb will end. Each way out from here must go
            // through restore, or 3D paths would stay on.
            if (CheckPath(mPos, mPos - CVector(0, 1500 * U, 0), &mCeiling, 55) != 2 || mPos.y - mCeiling.y <= 750 * U) {
                restore();
                return 0;
            }
            CVector face;
            // The path's hit may lie short of the surface. If a face is within one radius above
            // it, the height moves to 5 units under that face.
            if (!Clear(mCeiling, mCeiling - CVector(0, mRadius * U, 0), &face)) mCeiling.y = face.y + 5 * U;
            mTarget = mPos + mMoveDir * 1500;
            mTarget.y = mCeiling.y;
            const int32_t r = CheckPath(mCeiling, mTarget, &hit, 55);
            restore();
            if (r == 0) return Xenny_ReserveSlot(this, mTarget);
            if (r != 2) return 0;
            // Stops one radius short of what blocks the way along the ceiling. The distance is
            // tested before the reservation, so a spot that is too near takes no slot.
            hit -= mMoveDir * mRadius;
            if (Vec_ApproxDistanceXZ(hit, mPos) <= 250 || !Xenny_ReserveSlot(this, hit)) return 0;
            mTarget = hit;
            return 1;
        }
        default: Sys_Assert("Unknown step in GetToTarget"); return 0;
    }
}

// Places each point at the amount drained plus its own segment and those after it, in 4096ths of
// the way. While filling, point 0 leads and the rest trail. While draining, the total stays 4095,
// so point 0 rests at the target and the tail catches up.
void CXenny::PlaceSlinkRibbon() {
    if (!slinkribbon || !slinkribbon->mpPoints) return;
    const CVector step = (mTarget - mStart) >> 12;
    int32_t after = 0;  // progress of segments i + 1 to 6
    int32_t previous = mProgress[SEGMENTS - 1];
    for (int32_t i = SEGMENTS - 1; i >= 0; --i) {
        after += mProgress[i];
        const int32_t a = mDrained + after;
        CVector point = mStart + step * a;
        // Half of the progress is the sine's angle, so the whole way is half a turn: no lift at
        // the start, the full mArcHeight at 2048, and almost none at 4095.
        point.y -= Math_Sin((a >> 1) & 4095) * mArcHeight;
        slinkribbon->mpPoints[i].mPos = point;
        // The ribbon thins as it fills: an empty pair of segments gives 30, a full pair 30 - 24 =
        // 6.
        slinkribbon->SetWidthi(i, 30 - (((mProgress[i] + previous) / 2 * 175) >> 12));
        previous = mProgress[i];
    }
}

// Runs in order: turn, set up, sink, fill the ribbon, drain it, regrow. Filling and draining share
// mProgress and mProgressRate. mTarget must already be a floor point from SetUpStretch, since the
// body is placed there without another look.
void CXenny::Stretch() {
    switch (mSubState) {
        case 0:
            StopAllActions();
            CycleAnim(mMotionAnims[4], 1);
            new CFaceNode(this, mHeading, DONE_TURN, 80, 16);
            mSubState = 1;
            break;
        case 1: {
            if (!(mDoneBits & DONE_TURN)) break;
            mStart = mPos;
            // The floor under the feet stays fixed while the body shrinks, and mPos is worked out
            // from it.
            mGroundY = mPos.y + int32_t(mFootOffset) * U;
            mTravelLength = Length(mTarget - mPos);
            // Aims at about 35 units a frame. A length of 1400 gives 40 frames and a rate of 4096
            // / 40 = 102. Below 35 units the division gives 0, and 5 frames stand in, for a rate
            // of 819.
            const int32_t frames = mTravelLength / 35;
            // A stretch of more than 4096 rate frames still moves: the rate never drops to 0.
            mProgressRate = std::max(1, 4096 / (frames == 0 ? 5 : frames));
            for (uint32_t j = 0; j < mPartCount && mpParts; ++j)
                mpParts[j].mRotation = CSVector();
            for (int32_t i = 0; i < SEGMENTS; ++i)
                mProgress[i] = 0;
            SetScale(this, 4096);
            mDrained = 0;
            mXennyFlags |= XF_IN_TRANSIT;
            mGrowTime = GROW_FRAMES;
            if (!XennyBase_Resolve(mhBase)) {
                if (auto* pBase = new CXennyBase(this, mPos, 4096, 4096)) mhBase = Mem_MakeHandle(pBase);
                mXennyFlags |= XF_OWNS_BASE;
            }
            mSubState = 2;
            break;
        }
        case 2: {
            mGrowTime = std::max(0, mGrowTime - mFrames);
            // As the body shrinks its foot offset falls with it and the base widens. With 15
            // frames left the scale is 2040, the foot offset 49 and the base target 5051.
            const int32_t scale = mGrowTime * GROW_STEP;
            SetScale(this, scale);
            mFootOffset = int16_t((scale * 100) >> 12);
            // The ribbon's start moves along with the body, so at scale 0 both lie on the floor.
            mPos.y = mStart.y = mGroundY - int32_t(mFootOffset) * U;
            XennyBase_SetTarget(mhBase, (((4096 - scale) * 1904) >> 12) + 4096);
            if (mGrowTime != 0) break;
            XennyBase_SetTarget(mhBase, 6000);
            mXennyFlags |= XF_OWNS_RIBBON;
            // Frees a ribbon that an interrupted move may have left, which the assignment below
            // would otherwise leak.
            DeleteRibbon(slinkribbon);
            slinkribbon = MakeRibbon(STRETCH_FACES, 10, mPos);
            ReleaseSlimePool();
            PlayLevelSound(354);
            mSubState = 3;
            [[fallthrough]];
        }
        case 3: {
            mFrameFlags |= FF_HIDDEN;
            // Pours this update's progress into the first segment that is not full and carries the
            // rest on. With 204 to give and segment 0 at 500, that one takes 85 and segment 1 the
            // other 119. filling stays at SEGMENTS only when all seven are full.
            int32_t progress = mProgressRate * mFrames;
            int32_t filling = SEGMENTS;
            for (int32_t i = 0; i < SEGMENTS; ++i) {
                if (mProgress[i] >= SEGMENT) continue;
                const int32_t take = std::min(SEGMENT - mProgress[i], progress);
                mProgress[i] += take;
                progress -= take;
                if (mProgress[i] < SEGMENT) {
                    filling = i;
                    break;
                }
            }
            if (filling < SEGMENTS)
                XennyBase_SetTarget(mhBase, (((4681 - SEGMENT * filling) - mProgress[filling]) * 6000) >> 12);
            PlaceSlinkRibbon();
            if (filling < SEGMENTS) break;
            // The old base must be told to go before mhBase is given the new one, as the handle to
            // it is lost then.
            XennyBase_Snap(mhBase);
            if (auto* pBase = new CXennyBase(this, mTarget, 100, 100)) mhBase = Mem_MakeHandle(pBase);
            mXennyFlags |= XF_OWNS_BASE;
            // From here mGrowTime counts up from 0. The body starts on the new floor with no
            // height, as RegrowFromBase expects.
            mFootOffset = 0;
            mGrowTime = 0;
            mPos = mTarget;
            mGroundY = mTarget.y;
            mSubState = 4;
            break;
        }
        case 4: {
            mFrameFlags |= FF_HIDDEN;
            int32_t progress = mProgressRate * mFrames;
            // Drains from the last segment back to the first, the tail end of the ribbon. Whatever
            // leaves a segment goes into mDrained, which keeps their sum at 4095. The new base
            // grows with mDrained, up to 5998.
            for (int32_t i = SEGMENTS - 1; i >= 0 && progress > 0; --i) {
                const int32_t take = std::min(mProgress[i], progress);
                mProgress[i] -= take;
                mDrained += take;
                progress -= take;
            }
            XennyBase_SetTarget(mhBase, (mDrained * 6000) >> 12);
            PlaceSlinkRibbon();
            bool empty = true;
            for (int32_t i = 0; i < SEGMENTS; ++i)
                empty = empty && mProgress[i] == 0;
            if (!empty) break;
            RunAnim(0, 0, -1);
            GrowingPool(this, mTarget);
            mXennyFlags &= ~XF_OWNS_RIBBON;
            DeleteRibbon(slinkribbon);
            mSubState = 5;
            break;
        }
        case 5:
            if (!RegrowFromBase()) break;
            // State 24 returns to state 2; a stretch from another state goes on to state 4.
            mState = mState == 24 ? 2 : 4;
            mSubState = 0;
            break;
        default: break;
    }
}

// The sinking run backwards: the body rises from mGroundY as its scale grows. It returns 0 while
// growing and 1 on the update that passes 30 frames, when scale and foot offset are set to their
// full values and the base is let go.
int32_t CXenny::RegrowFromBase() {
    mGrowTime += mFrames;
    if (mGrowTime <= GROW_FRAMES) {
        const int32_t s = mGrowTime * GROW_STEP;
        SetScale(this, s);
        mFootOffset = int16_t((s * 100) >> 12);
        mPos.y = mGroundY - int32_t(mFootOffset) * U;
        FollowGround(0, 100, 600);
        XennyBase_SetTarget(mhBase, ((s * 1904) >> 12) + 4096);
        return 0;
    }
    ScaleOff(this);
    mFootOffset = HEIGHT;
    mXennyFlags &= ~(XF_OWNS_BASE | XF_IN_TRANSIT);
    mGrowTime = GROW_FRAMES;
    // The base goes at its own next update, never from inside the list walk that runs ours.
    XennyBase_Snap(mhBase);
    return 1;
}

// Needs mCeiling and mTarget from ChooseMoveTarget's method 2. The body sinks into a floor base, a
// ribbon runs up and is drawn into the ceiling, and the body grows out head down, then crawls
// until it has a reason to drop.
void CXenny::ClimbToCeiling() {
    switch (mSubState) {
        case 0:
            StopAllActions();
            mStart = mPos + CVector(0, int32_t(mFootOffset) * U, 0);
            SetScale(this, 4096);
            CycleAnim(mMotionAnims[4], 1);
            if (!XennyBase_Resolve(mhBase)) {
                if (auto* pBase = new CXennyBase(this, mPos, 4096, 4096)) mhBase = Mem_MakeHandle(pBase);
                mXennyFlags |= XF_OWNS_BASE;
                new CStateWaitNode(this, 17);
            }
            mSubState = 1;
            break;
        case 1: {
            // Shrinks by a fixed 250 an update, whatever mFrames is. From 4096 that takes 16
            // updates and ends at 96, the first value under 251.
            const int32_t scale = std::max(0, mScale.x - 250);
            SetScale(this, scale);
            mFootOffset = int16_t((scale * 100) >> 12);
            mPos.y = mStart.y - int32_t(mFootOffset) * U;
            XennyBase_SetTarget(mhBase, (((4096 - scale) * 1904) >> 12) + 4096);
            if (scale >= 251) break;
            mFrameFlags |= FF_HIDDEN;
            XennyBase_SetTarget(mhBase, 6000);
            mXennyFlags |= XF_OWNS_RIBBON;
            DeleteRibbon(slinkribbon);
            slinkribbon = MakeRibbon(CLIMB_FACES, 30, mPos);
            // All 900 parts start in value 0 and are only passed along until the ribbon is drawn
            // in. A sum is turned into a percentage by 455 / 4096, so 900 gives 99.
            mProgress[0] = 900;
            for (int32_t i = 1; i < CLIMB_VALUES; ++i)
                mProgress[i] = 0;
            // Despite its name it counts up here, from 0 to 20 frames, and sets how far the ribbon
            // may reach.
            mCountdown = 0;
            mTravelLength = (mStart.y - mCeiling.y) >> 12;
            PlayLevelSound(362 + Rand_Int(2));
            mSubState = 2;
            break;
        }
        case 2: {
            mFrameFlags |= FF_HIDDEN;
            const int32_t length = std::max(1, mTravelLength);
            bool flowed = false;
            // Passes parts up the chain wherever the next value is smaller, so value 8 is the last
            // to receive any. What a value holds above 100 flows fast, at least 20 or all of the
            // excess; below 100 it trickles, and under 11 it rounds to nothing. At exactly 100
            // nothing moves, and 900 is enough for nine values of 100.
            for (int32_t i = 0; i < 8; ++i) {
                const int32_t p = mProgress[i];
                if (mProgress[i + 1] >= p) continue;
                int32_t amount;
                if (p < 100) {
                    amount = (p * 400) >> 12;
                } else {
                    const int32_t q = p - 100;
                    // With 900 parts and a length of 1000, q is 800 and its percentage 88; 88 *
                    // 1000 * 40 >> 12 is 859, and 859 * 800 / 1003 moves 685 parts.
                    amount = int32_t(int64_t(((int64_t((q * 455) >> 12) * length * 40) >> 12)) * q / (length + 3));
                    amount = std::min(std::max(amount, 20), q);
                }
                mProgress[i] -= amount;
                mProgress[i + 1] += amount;
                flowed = flowed || amount > 0;
            }
            mCountdown += mFrames;
            if (mCountdown < 20) {
                XennyBase_SetTarget(mhBase, 6000 - ((mCountdown * 388416) >> 12));
            } else {
                mCountdown = 20;
                if (!XennyBase_Resolve(mhEndBase)) {
                    if (auto* pBase = new CXennyBase(this, mCeiling, 1024, 100)) {
                        pBase->mPos = mCeiling;  // on the ceiling, not the floor below it
                        // Half a turn, so the base hangs from the ceiling.
                        pBase->mAngles.z = 2048;
                        mhEndBase = Mem_MakeHandle(pBase);
                    }
                }
            }
            const int32_t reach = int32_t((int64_t(length) * mCountdown * 204) >> 12);
            if (slinkribbon && slinkribbon->mpPoints) {
                int32_t a = 0, previous = mProgress[8];
                for (int32_t i = 9; i >= 8; --i)
                    a += mProgress[i];
                for (int32_t i = 8; i >= 0; --i) {
                    if (i < 8) a += mProgress[i];
                    const int32_t percent = (a * 455) >> 12;
                    // Percentage times reach, brought to 20.12; the mask and the factor of 8 leave
                    // whole units. With 99 percent and a reach of 996 this is 962 units, short of
                    // a ceiling 1000 up, which is why point 0 is put on mCeiling once the end base
                    // exists.
                    const int32_t up = ((percent * reach * 5) & ~511) * 8;
                    slinkribbon->mpPoints[i].mPos = CVector(mPos.x, mPos.y - up, mPos.z);
                    const int32_t avg = (mProgress[i] + previous) / 2;
                    slinkribbon->SetWidthi(i, avg <= 100 ? 30 - ((avg * 1000) >> 12) : 5);
                    previous = mProgress[i];
                }
                if (XennyBase_Resolve(mhEndBase)) slinkribbon->mpPoints[0].mPos = mCeiling;
            }
            // Goes on only when the reach is complete and an entire pass moved nothing, so the
            // ribbon is at rest before the floor base is released.
            if (mCountdown >= 20 && !flowed) {
                XennyBase_Release(mhBase);
                ReleaseSlimePool();
                mSubState = 3;
            }
            break;
        }
        case 3: {
            mFrameFlags |= FF_HIDDEN;
            bool empty = true;
            for (int32_t i = 0; i < CLIMB_VALUES; ++i) {
                mProgress[i] = std::max(0, mProgress[i] - 6 * mFrames);
                empty = empty && mProgress[i] == 0;
            }
            int32_t a = 0;
            if (slinkribbon && slinkribbon->mpPoints) {
                // Heights are now measured down from the ceiling, so point 0, the top end until
                // now, becomes the lower end. As the values run out the sums shrink and the ribbon
                // is drawn up.
                for (int32_t i = 9; i >= 0; --i) {
                    a += mProgress[i];
                    if (i > CLIMB_FACES) continue;
                    const int32_t percent = (a * 455) >> 12;
                    slinkribbon->mpPoints[i].mPos =
                        CVector(mPos.x, mCeiling.y + int32_t(int64_t(percent) * mTravelLength * U / 100), mPos.z);
                }
                slinkribbon->SetWidthi(8, 17);
                slinkribbon->SetWidthi(9, 1);
            } else {
                // Without a ribbon the sum is still needed, as the end base's size follows from
                // it.
                for (int32_t i = 0; i < CLIMB_VALUES; ++i)
                    a += mProgress[i];
            }
            XennyBase_SetTarget(mhEndBase, (((100 - ((a * 455) >> 12)) * 199040) >> 12) + 1024);
            if (!empty) break;
            mPos.y = mCeiling.y;
            SetScale(this, 0);
            mXennyFlags |= XF_UPSIDE_DOWN;
            InstallAnims(this, ANIMS_C);
            GrowingPool(this, mCeiling);
            RunAnim(31, 0, -1);
            // Must follow RunAnim, as the step comes from the frame count of the anim now playing.
            // With 40 frames it is 102, and the scale reaches 4080 at frame 40.
            mAnimStep = StepPerFrame(this);
            mXennyFlags &= ~XF_OWNS_RIBBON;
            DeleteRibbon(slinkribbon);
            mSubState = 4;
            break;
        }
        case 4: {
            const int32_t scale = std::min(4096, mFrame * mAnimStep);
            SetScale(this, scale);
            mFootOffset = int16_t((scale * 100) >> 12);
            // Upside down, the feet are on the ceiling, so the foot offset is added and the body
            // grows downward.
            mPos.y = mCeiling.y + int32_t(mFootOffset) * U;
            XennyBase_SetTarget(mhEndBase, ((scale * 1904) >> 12) + 4096);
            if (!mAnimDone) break;
            mFootOffset = HEIGHT;
            mPos.y = mCeiling.y + HEIGHT * U;
            ScaleOff(this);
            XennyBase_Snap(mhEndBase);
            CycleAnim(mMotionAnims[4], 1);
            SLeapParams leap;
            // The target takes the body's own height, which keeps the crawl level below the
            // ceiling.
            leap.mTarget = CVector(mTarget.x, mPos.y, mTarget.z);
            leap.mSpeed = 200;
            leap.mFaceRate = 80;
            leap.mFaceTolerance = 500;
            new CLeapNode(this, leap, DONE_LEAP);
            mCountdown = 10;
            mCounter = 25;
            mXennyFlags |= XF_UPSIDE_DOWN;
            mSubState = 5;
            break;
        }
        case 5: {
            ChooseIdleAnim();
            CountDown(&mCounter);
            if (Rand_Int(5) == 0) {
                int32_t motion = 0;
                const int32_t ground = Xenny_GroundHeight(mPos + CVector(0, mRadius * U, 0), &motion);
                new CXennyDrip(mPos, CVector(), ground, motion);
            }
            const uint32_t d = DistanceToPlayer(2);
            // Drops once the wait is over and the hero is between 100 and 300 away, neither right
            // below nor far off, or when the crawl has ended.
            if ((mCounter == 0 && d >= 100 && d <= 300) || (mDoneBits & DONE_LEAP)) {
                mState = 8;
                mSubState = 0;
                break;
            }
            if (CountDown(&mCountdown) != 0) break;
            mCountdown = 10;
            if (!ProbeCeiling()) {
                mState = 8;
                mSubState = 0;
                break;
            }
            // Each probe closes an eighth of the gap to a place 80 units below the ceiling: 40
            // units off moves it 5, so a change in the ceiling's height causes no jump.
            const int32_t rest = mCeilingY + 80 * U;
            mPos.y += (rest - mPos.y) / 8;
            break;
        }
        default: break;
    }
}

// Starts over at substate 0 after righting itself, by which time the upside-down flag is cleared.
// Plain floors are looked up once and go through substates 1 to 3; a floor on an object goes
// through 5 and 6.
void CXenny::Fall() {
    switch (mSubState) {
        case 0: {
            StopAllActions();
            ReleaseSlimePool();
            if (mSpecialAnims != 0) InstallAnims(this, ANIMS_A);
            if (mXennyFlags & XF_UPSIDE_DOWN) {
                mXennyFlags &= ~XF_UPSIDE_DOWN;
                RunAnim(52, 0, -1);
                PlayLevelSound(344 + Rand_Int(2));
                mSubState = 15;
                break;
            }
            mFrameFlags |= FF_ALT_PARTS;
            const SFloor f = Floor(mPos, 0, 2000);
            if (!f.mFound) {
                mState = 19;
                mSubState = 0;
                break;
            }
            // Holds the landing place during a fall: the height at which the feet touch the floor.
            mCeiling = CVector(mPos.x, f.mHeight - int32_t(mFootOffset) * U, mPos.z);
            if (f.mSpecial) {
                mFallSpeed = 30 * U;
                mXennyFlags &= ~XF_LONG_FALL;
                mSubState = 5;
                break;
            }
            // A drop of 20 units or less needs no fall and settles at once, except in state 20.
            if (mState != 20 && Abs(mCeiling.y - mPos.y) <= 20 * U) {
                CycleAnim(mMotionAnims[4], 1);
                FollowGround(1, 5, 150);
                mSubState = 3;
                break;
            }
            CycleAnim(36, 1);
            mFallSpeed = 30 * U;
            mSubState = 1;
            break;
        }
        case 15:
            if (mFrame >= 10) mFrameFlags |= FF_ALT_PARTS;
            if (mAnimDone) mSubState = 0;
            break;
        case 1:
            mPos.y += mFallSpeed;
            // Speed grows by 30 units an update, so the first five updates cover 30 + 60 + 90 +
            // 120 + 150 = 450 units. A step can overshoot the floor, hence the exact placing once
            // it is passed.
            mFallSpeed += 30 * U;
            mFrameFlags |= FF_ALT_PARTS;
            if (mPos.y < mCeiling.y) break;
            mPos = mCeiling;
            new CStateWaitNode(this, 17);
            if (!XennyBase_Resolve(mhBase)) {
                if (auto* pBase = new CXennyBase(this, mPos, 300)) mhBase = Mem_MakeHandle(pBase);
                mXennyFlags |= XF_OWNS_BASE;
            }
            RunAnim(38, 0, -1);
            mAnimStep = StepPerFrame(this);
            mSubState = 2;
            break;
        case 2:
            mFrameFlags |= FF_ALT_PARTS;
            XennyBase_SetTarget(mhBase, mFrame * mAnimStep);
            if (!mAnimDone) break;
            XennyBase_Snap(mhBase);
            FollowGround(1, 100, 150);
            mSubState = 3;
            break;
        case 3: {
            const int32_t before = mPos.y;
            FollowGround(0, 100, 600);
            GrowingPool(this, mPos + CVector(0, int32_t(mFootOffset) * U, 0));
            // Settled when following the ground moved it less than one unit in this update. On a
            // ground object the limit is 40 units, as such ground may itself be moving.
            const int32_t settle = mpGroundObject ? (30 + 10) * U : U;
            if (Abs(mPos.y - before) < settle) {
                mState = 4;
                mSubState = 0;
            }
            break;
        }
        case 5: {
            // The floor belongs to an object that may move or vanish during the fall, so it is
            // looked up again on each update.
            const SFloor f = Floor(mPos, 0, 2000);
            if (!f.mFound) {
                mState = 19;
                mSubState = 0;
                break;
            }
            mCeiling.y = f.mHeight - int32_t(mFootOffset) * U;
            // The falling anim and the long-fall mark come in only with more than 20 units to go,
            // so a small step down lands without the landing anim.
            if (mPos.y < mCeiling.y - 20 * U && !(mAnim == 36 && !mAnimDone)) {
                CycleAnim(36, 1);
                mXennyFlags |= XF_LONG_FALL;
            }
            mPos.y += mFallSpeed;
            mFallSpeed += 30 * U;
            if (mPos.y < mCeiling.y) break;
            mPos.y = mCeiling.y;
            if (mXennyFlags & XF_LONG_FALL) RunAnim(38, 0, -1);
            mSubState = 6;
            break;
        }
        case 6:
            FollowGround(0, 5, 150);
            if ((mXennyFlags & XF_LONG_FALL) && !mAnimDone) break;
            GrowingPool(this, mPos + CVector(0, int32_t(mFootOffset) * U, 0));
            mState = 4;
            mSubState = 0;
            break;
        default: break;
    }
}

// Ends in one of two ways: after 75 frames of falling it dies in mid-air, or it meets a floor
// found at the start, within 6000 units, and goes to state 22 with no health.
void CXenny::FallIntoVoid() {
    switch (mSubState) {
        case 0: {
            StopAllActions();
            const SFloor f = Floor(mPos, 0, 6000);
            mVoidFloor = f.mFound ? f.mHeight : -1;
            // Kept apart from the height because -1 is itself a possible height; the landing test
            // asks this first.
            mVoidFound = f.mFound;
            CycleAnim(36, 1);
            mFallSpeed = 30 * U;
            mFallFrames = 0;
            mSubState = 1;
            break;
        }
        case 1:
            mFallFrames += mFrames;
            if (mFallFrames >= 75) {
                mRadius = 0;
                mBaddyFlags |= 0x1000;
                if (CPlayer* pHero = Hero_Get()) pHero->PlayFightQuip(XENOFORM);
                Die(0);
                mSubState = 2;
                break;
            }
            mPos.y += mFallSpeed;
            if (mVoidFound && mPos.y + int32_t(mFootOffset) * U >= mVoidFloor) {
                mHealth = 0;
                mPos.y = mVoidFloor - int32_t(mFootOffset) * U;
                mState = 22;
                mSubState = 0;
                break;
            }
            // Levels off at 300 units an update, reached after nine increases of 30.
            mFallSpeed = std::min(mFallSpeed + 30 * U, 300 * U);
            break;
        default: break;
    }
}
