// The hero crawling on walls, ceilings and fences: the crawl step with its ahead, side, edge and surface
// probes, and the states that stick him to a wall and carry him over an inside or outside edge.
#include <algorithm>

#include "core/probe/utils_probe.h"
#include "core/system/sys.h"
#include "hero/player.h"
#include "hero/player_internal.h"
#include "render/m3dutils.h"

namespace {
constexpr int32_t SAME_SURFACE = 3271;  // 4.12 dot product of two normals on one surface

CVector Normal(const CSVector& n) { return CVector(n.x, n.y, n.z); }
int32_t Dot(const CVector& a, const CVector& b) {
    return int32_t((int64_t(a.x) * b.x + int64_t(a.y) * b.y + int64_t(a.z) * b.z) >> 12);
}
bool Crawlable(const SLineCheck& c) { return !(Player_FaceFlags(c.mpHitFace) & FU_NONCRAWLABLE); }
CVector Hook2(CPlayer* p) {
    CVector at;
    M3dUtils_GetHookPosition(&at, p, 2);
    return at;
}
}  // namespace

void CPlayer::MoveCrawling() {
    if (!mCrawling) Sys_Assert("MoveCrawling while not crawling");
    mContact = 0;
    mOnEdgeFace = 0;
    mOnFence = 0;
    const int32_t e = Player_Elapsed(this);
    mVel += mAccel;
    mVel.Decay(mVelDecay);
    mVel.SnapSmall();
    const CVector start = mPos;
    const bool still = mVel == CVector();
    if (!still) mPos += e <= 2 ? mVel : mVel + (mVel >> 1) * (e - 2);
    const CVector surface = Normal(mGroundNormal);
    const CVector h = Hook2(this);

    if (!still) {
        const CVector aheadEnd = h - mForward * 96;
        if (Player_Probe(mWallCheck, h + mForward * 24, aheadEnd)) {
            if (Dot(Normal(mWallCheck.mHitNormal), surface) > SAME_SURFACE) {
                mWallCheck.mpHitItem = nullptr;
            } else {
                mContact |= CONTACT_WALL;
                mPos = start;
                if (!Crawlable(mWallCheck) && !(mOnWall && mWallCheck.mHitNormal.y < FLOOR_NORMAL_Y))
                    mWallCheck.mpHitItem = nullptr;
                if (mWallCheck.mpHitItem) mTransitionPush[1] = mWallCheck.mBest < 80 ? 88 - mWallCheck.mBest : 0;
            }
        } else {
            SLineCheck side = {};
            if (Player_Probe(side, h, h + mSide * 16) || Player_Probe(side, h, h - mSide * 16)) mPos = start;
            const CVector from = aheadEnd - mUp * 70;
            if (Player_Probe(mWallCheck, from, from + mForward * 128) && Crawlable(mWallCheck) &&
                Dot(Normal(mWallCheck.mHitNormal), surface) <= SAME_SURFACE) {
                mCrawlStepUndone = 1;
                mPos = start;
                mTransitionPush[0] = mWallCheck.mBest > 16 ? mWallCheck.mBest - 8 : 0;
            } else {
                mWallCheck.mpHitItem = nullptr;
            }
        }
    }

    SLineCheck s = {};
    bool found = Player_Probe(s, mPos + mUp * 40, mPos - mUp * 140);
    if (!found) {
        mContact |= CONTACT_GROUND;
        const CVector from = mPos - mForward * 96 - mUp * 70;
        SLineCheck wrap = {};
        if (Player_Probe(wrap, from, from + mForward * 128) && Crawlable(wrap)) {
            mWallCheck = wrap;
            mCrawlStepUndone = 1;
        }
        mPos = start;
        found = Player_Probe(s, mPos + mUp * 40, mPos - mUp * 140);
        if (!found) mContact &= uint16_t(~CONTACT_GROUND);
    }
    if (found) {
        const uint32_t flags = Player_FaceFlags(s.mpHitFace);
        mFallGraceFrames = 4;
        SetMotionScale((flags & FU_SHADED) ? mShadowRGB : mRGB);
        mContact |= CONTACT_GROUND;
        if ((flags & FU_FENCE) && !(flags & FU_NONCRAWLABLE)) Sys_Assert("FU_FENCE not flagged FU_NONCRAWLABLE");
        if (flags & FU_NONCRAWLABLE) {
            if (flags & FU_FENCE)
                mOnFence = 1;
            else
                mPos = start;
        } else {
            const bool toCeiling = s.mHitNormal.y > CEILING_NORMAL_Y;
            if (toCeiling != (mGroundNormal.y > CEILING_NORMAL_Y)) {
                if (toCeiling) mSurfaceUp = mForward;
                const CSVector kept = mWallCheck.mHitNormal;
                mWallCheck.mHitNormal = s.mHitNormal;
                UpdateCrawlLatches(true);
                mWallCheck.mHitNormal = kept;
            }
            if (flags & FU_CRAWLEDGE) mOnEdgeFace = 1;
            const CVector to = s.mHitPoint + Normal(s.mHitNormal) * mFootHeight;
            const CVector off = (to - mPos) >> 12;
            if (!still || int64_t(off.x) * off.x + int64_t(off.y) * off.y + int64_t(off.z) * off.z > 8) mPos = to;
            mGroundNormal = s.mHitNormal;
            mGroundPoint = s.mHitPoint;
            if (CItem* pItem = Coll_GetHitListItem(s); pItem && (pItem->mFlags & CBody::BODYFLAG_PLATFORM))
                mpStandOn = pItem;
        }
    }
    mAngles.WrapAngles();
}

void CPlayer::StateStickWall(int32_t) {
    if (!mAnimDone) return;
    mCrawling = 1;
    mPos = Hook2(this);
    mSurfaceUp = CVector(0, 4096, 0);
    mGroundNormal = mWallCheck.mHitNormal;
    SetOrientation(true, CVector(0, 4096, 0));
    ClearTurn();
    SetIdleAnim();
}

namespace {
// The push of a transition: at most 8 units a frame along mForward, taken off what is left.
void Push(CPlayer* p, int32_t& left) {
    const int32_t step = std::min(left, 8);
    if (step <= 0) return;
    p->mPos += p->mForward * step;
    left -= step;
}
}  // namespace

void CPlayer::StateCrawlIn(int32_t) {
    const int32_t ended = mAnimEnded;
    if (ended < 0) {
        Push(this, mTransitionPush[1]);
        return;
    }
    const int32_t d = ended == 87 ? 12 : ended == 88 ? 16 : ended == 60 ? 66 : 55;
    mCamAutoFollow = 1;
    const bool wasOnWall = mOnWall;
    mGroundNormal = mWallCheck.mHitNormal;
    if (mGroundNormal.y < FLOOR_NORMAL_Y) {
        mOnWall = mOnCeiling = 0;
        mCrawling = 0;
        SetIdleAnim();
        if (ended != 87 && ended != 88) {
            SetMove(20, 0, -1);
            mState = PS_STAND;
        }
    } else if (mGroundNormal.y <= CEILING_NORMAL_Y) {
        mState = PS_MOVE;
        if (!wasOnWall && mToWallHeld) mWallInvert = 1;
        mOnWall = 1;
        mOnCeiling = 0;
    } else {
        mState = PS_MOVE;
        if (!mToCeilingHeld) mCeilingInvert = 1;
        mOnCeiling = 1;
        mOnWall = 0;
    }
    mPos = Hook2(this);
    mSurfaceUp = mUp * -1;
    SetOrientation(true, mSurfaceUp);
    ClearTurn();
    mPos += mUp * d;
}

void CPlayer::StateCrawlOut(int32_t) {
    const int32_t ended = mAnimEnded;
    if (ended < 0) {
        Push(this, mTransitionPush[0]);
        return;
    }
    const int32_t d = ended == 63 ? 66 : 55;
    mCamAutoFollow = 1;
    mPos = Hook2(this);
    mSurfaceUp = mUp;
    ClearTurn();
    const CSVector n = mWallCheck.mHitNormal;
    if (n.y < FLOOR_NORMAL_Y) {
        mOnWall = mOnCeiling = 0;
        mGroundNormal = CSVector(0, -4096, 0);
        SetOrientation(true, mSurfaceUp);
        mCrawling = 0;
        if (ended == 59 || ended == 86 || ended == 93) {
            Player_Sound(this, 9);
            SetIdleAnim();
        } else {
            SetMove(20, 0, -1);
            mState = PS_STAND;
            mPos += mUp * d;
        }
        PushOutOfWalls(8);
        int32_t floor = 0;
        bool found = Utils_GetFloorHeight(mPos, 0, 200, &floor, nullptr);
        for (int32_t i = 0, dist = 8; i < 18 && !found; ++i) {
            const CVector at = mPos + mSide * (i & 1 ? -dist : dist);
            if ((found = Utils_GetFloorHeight(at, 0, 200, &floor, nullptr))) mPos = at;
            if (i & 1) dist *= 2;
        }
        if (found) mPos.y = floor - UNITS(mFootHeight);
        return;
    }
    const bool wasOnWall = mOnWall, wasOnCeiling = mOnCeiling;
    mGroundNormal = n;
    SetOrientation(true, mSurfaceUp);
    mState = PS_MOVE;
    if (n.y <= CEILING_NORMAL_Y) {
        if (wasOnCeiling && mOverEdgeHeld) mWallInvert = 1;
        mOnWall = 1;
        mOnCeiling = 0;
    } else {
        if (wasOnWall && mToCeilingHeld) mCeilingInvert = 1;
        mOnCeiling = 1;
        mOnWall = 0;
    }
    mPos += mUp * d;
    PushOutOfWalls(16);
}
