// The hero's per-frame update around his state function, and the routines that turn him in his
// surface frame.
#include <algorithm>
#include <cstdlib>

#include "core/math/matrix.h"
#include "core/modules/module.h"
#include "core/system/play_flags.h"
#include "core/system/sys.h"
#include "world/camera.h"
#include "hero/player.h"
#include "hero/player_internal.h"

const char* LevelModuleHookName = nullptr;
uint32_t LevelModuleHookMask = 0;

namespace {
CVector Cross(const CVector& a, const CVector& b) {
    const int64_t x = int64_t(a.y) * b.z - int64_t(a.z) * b.y;
    const int64_t y = int64_t(a.z) * b.x - int64_t(a.x) * b.z;
    const int64_t z = int64_t(a.x) * b.y - int64_t(a.y) * b.x;
    return CVector(int32_t(x >> 12), int32_t(y >> 12), int32_t(z >> 12));
}
int32_t AbsSum(const CVector& v) { return std::abs(v.x) + std::abs(v.y) + std::abs(v.z); }
}  // namespace

void Player_SetLevelModuleHook(const char* pName, uint32_t mask) {
    LevelModuleHookName = pName;
    LevelModuleHookMask = pName ? mask : 0;
}

void CPlayer::Update() {
    if (!mCamPresetDone) {
        mCamPresetDone = 1;
        if (CCamera* pCam = Cam_Get(); pCam && pCam->mMode == CAMMODE_FOLLOW) {
            SetGroundCamera(0);
            AlignCamera(0);
            pCam->ResyncFollow();
        }
    }
    if (mInCutScene && mCutSceneSkipAllowed) {
        SPadButton* b = mpInput->mButtons;
        const bool demo = DemoPlay != 0;
        if (demo && b[BTN_SKIP].mPressed) {
            b[BTN_SKIP].mPressed = 0;
            CutSceneSkipRequest = 1;
        } else if (!demo && (b[2].mPressed || b[3].mPressed)) {
            b[2].mPressed = b[3].mPressed = 0;
            CutSceneSkipRequest = 1;
        }
    }
    CItemWalk walk(WebList);
    while (CItem* p = walk.Next()) {
        if (p->IsDead()) {
            if (p == mpYankWeb) mpYankWeb = nullptr;
            delete p;
        } else {
            p->Update();
        }
    }
    if (mFightMusicOn) {
        const int32_t e = Player_Elapsed(this);
        if (mFightMusicFadeDown) mFightMusicFade = std::max(mFightMusicFade - 64 * e, 0);
        if (mFightMusicFadeUp) mFightMusicFade = std::min(mFightMusicFade + 64 * e, 4096);
    }
    if (mIgnoreInputFrames && !mInCutScene) {
        if (--mIgnoreInputFrames == 0) mAnimSpeed = (mAnimSpeed & ~0xffff) | mSavedAnimSpeed;
        SPadButton* b = mpInput->mButtons;
        for (int32_t i : {0, 1, 2, 3, 4, 8, 16})
            b[i].mPressed = 0;
    }
    (this->*mpUpdateState)();
    if (LevelModuleHookName) {
        for (int32_t slot = 0; slot < 8; ++slot)
            if (LevelModuleHookMask & (1u << slot)) Module_Call(LevelModuleHookName, slot, 0, 0);
    }
}

void CPlayer::SetIgnoreInput(int32_t frames) {
    mIgnoreInputFrames = frames;
    if (frames) mSavedAnimSpeed = uint16_t(mAnimSpeed);
    if (mInTargetMode) LeaveTargetMode();
}

void CPlayer::StartFightTimer() {
    if (mFightStarted) return;
    mFightStarted = 1;
    mFightStartHealth = mHealth;
    mFightStartTick = Player_Now();
}

void CPlayer::SetOrientation(bool useGiven, const CVector& given) {
    const CVector normal(mGroundNormal.x, mGroundNormal.y, mGroundNormal.z);
    const CVector n = normal * -1;
    CVector f = useGiven ? given : mForward;
    // A pending turn rotates the forward about the surface's up first.
    if (mHeadingDelta) {
        const int32_t c = Math_Cos(mHeadingDelta), s = Math_Sin(mHeadingDelta);
        const CVector uxf = Cross(normal, f);
        f = CVector((f.x * c >> 12) - (uxf.x * s >> 12), (f.y * c >> 12) - (uxf.y * s >> 12),
                    (f.z * c >> 12) - (uxf.z * s >> 12));
    }
    CVector side;
    Vec_Normalise(Cross(n, f), side);
    CVector forward = Cross(side, n);
    if (AbsSum(side) == 0 || AbsSum(n) == 0 || AbsSum(forward) <= 2047) {
        side = CVector(-4096, 0, 0);
        forward = CVector(0, 0, -4096);
        mGroundNormal = CSVector(0, -4096, 0);
    }
    Vec_Normalise(forward, forward);
    const CVector up(mGroundNormal.x, mGroundNormal.y, mGroundNormal.z);
    for (int32_t r = 0; r < 3; ++r) {
        const int32_t sideR = r == 0 ? side.x : r == 1 ? side.y : side.z;
        const int32_t upR = r == 0 ? up.x : r == 1 ? up.y : up.z;
        const int32_t fwdR = r == 0 ? forward.x : r == 1 ? forward.y : forward.z;
        mOrient.m[r][0] = int16_t(sideR);
        mOrient.m[r][1] = int16_t(upR);
        mOrient.m[r][2] = int16_t(fwdR);
    }
    mSide = side;
    mUp = up;
    mForward = forward;
    mStoredNormal = up;
}

int32_t CPlayer::GetHeading() {
    if (!mOnWall) return (1024 - ratan2(mForward.z, mForward.x)) & 0xfff;
    // The wall's frame: heading 0 faces up the wall, 1024 to the right as the camera outside sees it.
    const CVector n(mGroundNormal.x, mGroundNormal.y, mGroundNormal.z);
    const CVector side = Cross(n, CVector(0, -4096, 0)), down = Cross(n, side);
    const int64_t x = int64_t(mForward.x) * side.x + int64_t(mForward.y) * side.y + int64_t(mForward.z) * side.z;
    const int64_t z = int64_t(mForward.x) * down.x + int64_t(mForward.y) * down.y + int64_t(mForward.z) * down.z;
    return (1024 - ratan2(int32_t(z >> 12), int32_t(x >> 12))) & 0xfff;
}

void CPlayer::SetHeading(int32_t angle, int32_t fast) {
    const int32_t delta = Math_AngleDelta(angle & 0xfff, GetHeading());
    int32_t n = (mState & (PS_JUMP | PS_FALL)) ? 5 * mAirTurnFactor : 10;
    if (mState == PS_WEBGRAB) n *= 2;
    int32_t cap = (mCrawling ? 384 : 512) / n;
    if (fast) cap *= 2;
    int32_t step = delta / n;
    int32_t frames = n;
    if (std::abs(step) > cap) {
        step = delta > 0 ? cap : -cap;
        frames = std::abs(delta / cap);
    }
    mTurnTarget = int16_t(angle & 0xfff);
    mTurnRate = int16_t(step);
    mTurnTicks = frames;
}

void CPlayer::FaceTowards(const CVector& point) {
    // The forward vector points from the face to the back: it turns away from the point.
    const CVector off = mPos - point;
    SetHeading((1024 - ratan2(off.z >> 12, off.x >> 12)) & 0xfff, 0);
}

void CPlayer::ClearTurn() {
    mTurnTicks = 0;
    mTurnRate = 0;
    mTurnTarget = int16_t(GetHeading());
}

void CPlayer::PushOutOfWalls(int32_t distance) {
    for (int32_t a = 0; a < 4096; a += 512) {
        const CVector dir = (mForward * Math_Cos(a) + mSide * Math_Sin(a)) >> 12;
        SLineCheck c = {};
        if (Player_Probe(c, mPos + dir * distance, mPos - dir * distance))
            mPos += CVector(c.mHitNormal.x, c.mHitNormal.y, c.mHitNormal.z) * distance;
    }
}
