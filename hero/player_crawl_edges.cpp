// The hero's wall and ceiling starters: sticking to a wall, catching a wall or ceiling in the air, the
// crawl edges with their camera turns, the fence climb, and the latches that keep the stick's meaning
// across a wall-ceiling edge.
#include <algorithm>

#include "core/probe/utils_probe.h"
#include "hero/player.h"
#include "hero/player_internal.h"
#include "render/decomp.h"
#include "render/m3dutils.h"
#include "render/spool.h"
#include "world/camera.h"

namespace {
constexpr int32_t SHARP_EDGE = 1567;  // 4.12 dot product of the two surfaces
constexpr int32_t PRESET_GROUND = 0, PRESET_WALL = 1, PRESET_CEILING = 2;

CVector Normal(const CSVector& n) { return CVector(n.x, n.y, n.z); }
int32_t Dot(const CVector& a, const CVector& b) {
    return int32_t((int64_t(a.x) * b.x + int64_t(a.y) * b.y + int64_t(a.z) * b.z) >> 12);
}
bool WallBand(const CSVector& n) { return n.y >= FLOOR_NORMAL_Y && n.y <= CEILING_NORMAL_Y; }
bool Crawlable(const uint8_t* pFace) { return pFace && !(Player_FaceFlags(pFace) & FU_NONCRAWLABLE); }
int32_t FrameCount(CPlayer* p, int32_t anim) {
    SAnimEntry entry{};
    if (p->mRegion >= MAXPSXS || !Decomp_ReadAnimEntry(PSXRegions[p->mRegion], uint32_t(anim), &entry)) return 0;
    return int32_t(entry.mFrameWord & 0xFFFF);
}
int32_t PresetFor(const CSVector& n) {
    return n.y < FLOOR_NORMAL_Y ? PRESET_GROUND : n.y <= CEILING_NORMAL_Y ? PRESET_WALL : PRESET_CEILING;
}
// Hook point 2 with the hero posed at the animation's last frame; the animation then starts over.
CVector PoseAtEnd(CPlayer* p, int32_t anim) {
    p->SetMove(anim, -1, -1);
    p->PoseHierarchy();
    CVector at;
    M3dUtils_GetHookPosition(&at, p, 2);
    p->SetMove(anim, 0, -1);
    return at;
}
// The camera's tripod or focus moves over twice the animation's frames; an animation of no frames still
// takes one, since the camera divides the way by the frame count.
int32_t CameraFrames(int32_t frames) { return std::max(2 * frames, 1); }
}  // namespace

bool CPlayer::TryStickToWall() {
    if (!GetCarried() && (mContact & CONTACT_WALL) && mWallCheck.mpHitItem && Crawlable(mWallCheck.mpHitFace) &&
        WallBand(mWallCheck.mHitNormal) && Dot(Normal(mWallCheck.mHitNormal), mForward) > 3800) {
        mWallPushTicks = uint8_t(std::min(mWallPushTicks + Player_Elapsed(this), 255));
        if (mWallPushTicks > 20) {
            mWallPushTicks = 0;
            SetMove(14, 0, -1);
            mState = PS_STICKWALL;
            return true;
        }
        return false;
    }
    mWallPushTicks = 0;
    return false;
}

bool CPlayer::TryCatchCeiling() {
    if (mVel.y > 0 || !(mContact & CONTACT_HEAD) || !mHeadCheck.mpHitItem || !mHeadCheck.mpHitFace ||
        !mpInput->mButtons[BTN_JUMP].mHeld)
        return false;
    if (mHeadCheck.mHitNormal.y <= CEILING_NORMAL_Y || !Crawlable(mHeadCheck.mpHitFace)) return false;
    mGroundNormal = mHeadCheck.mHitNormal;
    mSurfaceUp = mForward;
    mCrawling = 1;
    SetOrientation(true, mSurfaceUp);
    mPos = mHeadCheck.mHitPoint + Normal(mHeadCheck.mHitNormal) * mFootHeight;
    mVel.Clear();
    mTurnTicks = 0;
    mJumpHold = mJumpRise = 0;
    SetMove(mAnim == 232 ? 234 : 227, 0, -1);
    if (mState == PS_ZIP || mState == PS_SWINGFIRED) {
        if (CCamera* pCam = Cam_Get()) pCam->mTripodHook = -1;
    }
    mState = PS_STAND;
    Player_Sound(this, 9);
    mNoSteer = 0;
    mOnWebLine = 0;
    return true;
}

bool CPlayer::TryCatchWall() {
    if (mState != PS_FALL || !(mContact & CONTACT_WALL) || !mWallCheck.mpHitItem || !mWallCheck.mpHitFace ||
        !WallBand(mWallCheck.mHitNormal) || !Crawlable(mWallCheck.mpHitFace))
        return false;
    int32_t floor = 0;
    if (Utils_GetFloorHeight(mPos, 0, 180, &floor, nullptr)) return false;
    mGroundNormal = mWallCheck.mHitNormal;
    mCrawling = 1;
    SetOrientation(true, CVector(0, 4096, 0));
    mPos = mWallCheck.mHitPoint + Normal(mWallCheck.mHitNormal) * mFootHeight;
    mVel.Clear();
    mTurnTicks = 0;
    SetMove(mAnim == 232 ? 234 : 227, 0, -1);
    mState = PS_STAND;
    Player_Sound(this, 9);
    return true;
}

bool CPlayer::TryCrawlTransition() {
    if (!mWallCheck.mpHitItem || !mWallCheck.mpHitFace || mCrawlStepUndone || !mCrawling || mWallCheck.mBest < 0)
        return false;
    if (mOnWall || mOnCeiling) UpdateCrawlLatches(false);
    const CSVector n = mWallCheck.mHitNormal;
    const bool running = mOnEdgeFace || (Player_FaceFlags(mWallCheck.mpHitFace) & FU_CRAWLEDGE);
    const bool wasOnWall = mOnWall, wasOnCeiling = mOnCeiling;
    int32_t anim;
    if (mOnWall && n.y < FLOOR_NORMAL_Y) {
        SetOrientation(true, CVector(0, -4096, 0));
        anim = mOnEdgeFace ? 88 : 87;
    } else if (Dot(Normal(mGroundNormal), Normal(n)) >= SHARP_EDGE) {
        anim = running ? 78 : 72;
    } else {
        const int32_t m = -Dot(Normal(n), mSide);
        anim = (m > 2048 ? 62 : m < -2048 ? 61 : 60) + (running ? 6 : 0);
    }
    const int32_t c = FrameCount(this, anim);
    mCamAutoFollow = 0;
    CCamera* pCam = Cam_Get();
    const bool sameClass = wasOnWall && WallBand(n) && !wasOnCeiling;
    if (pCam && sameClass && !mCamAngleLock) pCam->SetAngle((1024 - ratan2(n.z, n.x)) & 0xfff, 2 * c);
    const CVector hook = PoseAtEnd(this, anim);
    if (pCam) {
        pCam->SetTripodMotion(hook, CameraFrames(c));
        ApplyCamPreset(PresetFor(n), 16);
    }
    mState = PS_CRAWLIN;
    mTurnTicks = 0;
    mNoSteer = 0;
    return true;
}

bool CPlayer::TryCrawlOverEdge() {
    if (!mWallCheck.mpHitItem || !mWallCheck.mpHitFace || !mCrawlStepUndone || !mCrawling) return false;
    const CSVector n = mWallCheck.mHitNormal;
    const bool running = mOnEdgeFace || (Player_FaceFlags(mWallCheck.mpHitFace) & FU_CRAWLEDGE);
    const bool wasOnWall = mOnWall, wasOnCeiling = mOnCeiling;
    int32_t anim;
    if (mOnWall && n.y < FLOOR_NORMAL_Y) {
        SetOrientation(true, CVector(0, 4096, 0));
        anim = running ? 86 : 59;
    } else {
        const int32_t m = -Dot(Normal(n), mSide);
        const bool sharp = Dot(Normal(mGroundNormal), Normal(n)) < SHARP_EDGE;
        anim = (m > 2048 ? 64 : m < -2048 ? 65 : sharp ? 63 : 75) + (running ? 6 : 0);
    }
    const int32_t c = FrameCount(this, anim);
    CCamera* pCam = Cam_Get();
    const int32_t yaw = (1024 - ratan2(n.z, n.x)) & 0xfff;
    auto turn = [&] {
        if (pCam && !mCamAngleLock) pCam->SetAngle(yaw, 2 * c);
    };
    int32_t preset = -1;
    if (wasOnWall && n.y > CEILING_NORMAL_Y) {
        mToCeilingHeld = mWallInvert ? mStickX < 0 : mStickX > 0;
        mWallInvert = 0;
        preset = PRESET_CEILING;
    } else if (wasOnWall && n.y < FLOOR_NORMAL_Y) {
        mWallInvert = 0;
        preset = PRESET_GROUND;
    } else if (wasOnWall) {
        mCamAutoFollow = 0;
        turn();
    } else if (wasOnCeiling) {
        mCamAutoFollow = 0;
        mOverEdgeHeld = mCeilingInvert ? mStickX > 0 : mStickX < 0;
        mCeilingInvert = 0;
        turn();
        preset = PRESET_WALL;
    } else {
        mCamAutoFollow = 0;
        turn();
        preset = PRESET_WALL;
    }
    const CVector hook = PoseAtEnd(this, anim);
    if (pCam) {
        pCam->SetTripodMotion(hook, CameraFrames(c));
        if (preset >= 0) ApplyCamPreset(preset, 16);
    }
    mState = PS_CRAWLOUT;
    mTurnTicks = 0;
    mNoSteer = 0;
    mVel.Clear();
    return true;
}

bool CPlayer::StartFenceClimb() {
    if (!mOnFence || !mOnWall || !mCrawling) return false;
    mSurfaceUp = CVector(0, 4096, 0);
    SetOrientation(true, mSurfaceUp);
    const CVector hook = PoseAtEnd(this, 93);
    if (CCamera* pCam = Cam_Get()) {
        pCam->SetFocusMotion(hook, CameraFrames(FrameCount(this, 93)));
        if (pCam->mMode == CAMMODE_FOLLOW) ApplyCamPreset(PRESET_GROUND, 16);
    }
    mWallInvert = 0;
    mGroundNormal = CSVector(0, -4096, 0);
    mState = PS_CRAWLOUT;
    SetMove(93, 0, -1);
    mTurnTicks = 0;
    mNoSteer = 0;
    return true;
}

void CPlayer::UpdateCrawlLatches(bool set) {
    const int32_t ny = mWallCheck.mHitNormal.y;
    if (mOnWall && ny > CEILING_NORMAL_Y) {
        const bool pushing = mWallInvert ? mStickX < 0 : mStickX > 0;
        if (pushing) {
            mToCeilingHeld = 1;
        } else {
            mToCeilingHeld = 0;
            if (set) mCeilingInvert = 1;
        }
        mWallInvert = 0;
    } else if (mOnWall && ny < FLOOR_NORMAL_Y) {
        mWallInvert = 0;
    } else if (mOnCeiling && ny <= CEILING_NORMAL_Y) {
        const bool pushing = mCeilingInvert ? mStickX > 0 : mStickX < 0;
        if (pushing) {
            mToWallHeld = 1;
            if (set) {
                mWallInvert = 1;
                mCeilingInvert = 0;
                return;
            }
        } else {
            mToWallHeld = 0;
        }
        mCeilingInvert = 0;
    }
}
