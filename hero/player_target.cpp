// The hero's target mode: the camera blends from behind him to his eyes and back, the aim ray picks a
// baddy, a switch or a web anchor, and the reticle shows what it found; and the marker over the
// nearest baddy in front outside it.
#include <algorithm>
#include <cstring>

#include "core/math/gte.h"
#include "core/math/matrix.h"
#include "core/math/quat.h"
#include "core/memory/mem.h"
#include "core/system/pctimer.h"
#include "core/system/sys.h"
#include "core/util/reader.h"
#include "effects/screen.h"
#include "hero/move.h"
#include "hero/player_internal.h"
#include "render/dcrender.h"
#include "render/m3dutils.h"
#include "render/pcrender.h"
#include "render/spool.h"
#include "world/camera.h"
#include "world/coll.h"
#include "world/objects/switch.h"

int32_t AimYaw = 0, AimPitch = 0;
int32_t AimYawLag = 0, AimPitchLag = 0;
int32_t AimExtra = 0;

namespace {
constexpr uint32_t RETICLE_RED = 0x202080, RETICLE_GREEN = 0x208020, RETICLE_SWITCH = 0x802020;
constexpr int32_t LAST_ENTRY = CPlayer::TARGET_BLEND_FRAMES - 1;
constexpr float RETICLE_LAYER = 4.0f;


// A view from the eye: the way the hero faces (against his forward vector) turned by a yaw off his
// heading and pitched up by a pitch, 4.12.
CVector ViewDirection(CPlayer* p, int32_t yawOff, int32_t pitch) {
    const int32_t yaw = (p->GetHeading() + yawOff) & 0xfff;
    const int32_t c = Math_Cos(pitch), s = Math_Sin(pitch);
    return CVector(-(Math_Sin(yaw) * c >> 12), -s, -(Math_Cos(yaw) * c >> 12));
}
CVector ViewDirection(CPlayer* p) { return ViewDirection(p, AimYaw, AimPitch); }

// The camera orientation that looks along dir (its z column), upright.
SQuat LookOrientation(const CVector& dir) {
    SQuat q{0, 0, 0, 4096};
    Cam_LookQuat(dir, q);
    return q;
}

void SetCameraOrientation(const SQuat& q) {
    if (CCamera* pCam = Cam_Get()) pCam->mGoal = q;
}

// The heading turned by the aim, the other way round on a ceiling.
void TurnByAim(CPlayer* p) { p->SetHeading(p->mOnCeiling ? p->GetHeading() - AimYaw : p->GetHeading() + AimYaw, 0); }

// Fired at a good anchor: the zip to it.
void StartAimedZip(CPlayer* p, const SLineCheck& ray) {
    if (p->mCrawling) {
        p->mAimPoint = ray.mHitPoint;
        p->mCrawling = 0;
    }
    p->mState = PS_ZIP;
    p->SetMove(273, 0, -1);
    TurnByAim(p);
}

// Fired at a surface no zip can take: the zip-line climb to the aimed point.
void StartAimedClimb(CPlayer* p) {
    p->mZipStart = p->mPos;
    p->mTurnTicks = 0;
    p->SetMove(p->mCrawling ? 260 : 250, 0, -1);
    p->mState = PS_ZIPUP;
}
}  // namespace

void CPlayer::EnterTargetMode() {
    if (mTargetExitFrames > 0) return;
    CCamera* pCam = Cam_Get();
    auto* pTable = static_cast<SQuat*>(Mem_NewAligned(sizeof(SQuat) * TARGET_BLEND_FRAMES, 1, 0, 0, 0));
    // No room for the blend: no target mode.
    if (!pTable) return;
    mpTargetBlend = pTable;
    mEyeOffset = mUp * 128;
    mAimRefHeading = mLastAimHeading = GetHeading();
    mInTargetMode = 1;
    ClearTurn();
    SQuat from{0, 0, 0, 4096}, to{0, 0, 0, 4096};
    if (pCam) {
        from = pCam->mOrientation;
        from = {-from.x, -from.y, -from.z, -from.w};
        pCam->GetPosition(mBlendStartEye);
    }
    // The blend ends looking the way the hero faces: his own matrix is no camera orientation.
    to = LookOrientation(ViewDirection(this, 0, 0));
    mTargetBlendFrames = TARGET_BLEND_FRAMES;
    AimYaw = AimYawLag = 0;
    AimPitch = AimPitchLag = 0;
    M3dUtils_GetHookPosition(&mEyePoint, this, 8);
    mEyePoint = mEyePoint + mEyeOffset;
    if (pCam) mSavedCamMode = pCam->SetMode(CAMMODE_HOLD);
    pTable[0] = from;
    pTable[LAST_ENTRY] = to;
    for (int32_t i = 1; i < LAST_ENTRY; ++i) {
        SQuat a = from;
        Math_QuatSlerp(a, to, i * 4096 / LAST_ENTRY, pTable[i]);
    }
}

void CPlayer::ReleaseTargetMode() {
    if (!mInTargetMode || mTargetExitFrames > 0) return;
    if (!mpTargetBlend) {
        LeaveTargetMode();
        return;
    }
    // Back from the entry the camera shows now.
    const int32_t entry =
        mTargetBlendFrames > 0 ? std::clamp(TARGET_BLEND_FRAMES - mTargetBlendFrames, 0, LAST_ENTRY) : LAST_ENTRY;
    mTargetBlendFrames = 0;
    mTargetExitFrames = entry + 1;
}

void CPlayer::LeaveTargetMode() {
    const bool was = mInTargetMode || mpTargetBlend;
    mInTargetMode = 0;
    mTargetBlendFrames = mTargetExitFrames = 0;
    Screen_ShowTargetMarker(0);
    mReticleVisible = 0;
    if (mpTargetBlend) Mem_Delete(mpTargetBlend);
    mpTargetBlend = nullptr;
    if (!was) return;
    if (CCamera* pCam = Cam_Get(); pCam && pCam->mMode == CAMMODE_HOLD) pCam->SetMode(mSavedCamMode);
    AlignCamera(0);
    AimYaw = AimPitch = AimYawLag = AimPitchLag = 0;
}

void CPlayer::UpdateTargetMode() {
    if (!mInTargetMode) return;
    const int32_t e = Player_Elapsed(this);
    CCamera* pCam = Cam_Get();
    bool blending = false;
    if (mTargetBlendFrames > 0) {
        mTargetBlendFrames = std::max(mTargetBlendFrames - e, 0);
        // More ticks than remain take the last entry, not one past it.
        const int32_t entry = std::clamp(TARGET_BLEND_FRAMES - mTargetBlendFrames, 0, LAST_ENTRY);
        if (mpTargetBlend) SetCameraOrientation(mpTargetBlend[entry]);
        blending = true;
    }
    if (mTargetExitFrames > 0) {
        mTargetExitFrames = std::max(mTargetExitFrames - e, 0);
        const int32_t entry = std::clamp(mTargetExitFrames - 1, 0, LAST_ENTRY);
        if (mpTargetBlend) SetCameraOrientation(mpTargetBlend[entry]);
        if (mTargetExitFrames == 0) {
            LeaveTargetMode();
            return;
        }
        blending = true;
    }

    // The aim keeps its direction in the world while the hero turns.
    const int32_t heading = GetHeading();
    int32_t dh = heading - mLastAimHeading;
    if (dh > 512)
        dh -= 4096;
    else if (dh < -512)
        dh += 4096;
    mLastAimHeading = heading;
    if (mOnCeiling) {
        AimYaw += dh;
        AimYawLag += dh;
    } else {
        AimYaw -= dh;
        AimYawLag -= dh;
    }
    AimYawLag = std::clamp(AimYawLag, AimYaw - 192, AimYaw + 192);
    AimPitchLag = std::clamp(AimPitchLag, AimPitch - 192, AimPitch + 192);

    // The eye, pulled in when something stands between it and the hero.
    mEyePoint = mPos + mEyeOffset;
    SLineCheck eye = {};
    if (Player_Probe(eye, mPos, mEyePoint) && (eye.mHitPoint - mPos).Length() > 15)
        mEyePoint = mPos + (eye.mHitPoint - mPos) * 3 / 4;

    const CVector view = ViewDirection(this);
    if (pCam) {
        CVector at = mEyePoint - view * 512;
        if (blending) {
            const int32_t k = mTargetBlendFrames > 0 ? TARGET_BLEND_FRAMES - mTargetBlendFrames : mTargetExitFrames;
            at = mBlendStartEye + (at - mBlendStartEye) * k / TARGET_BLEND_FRAMES;
        }
        SLineCheck back = {};
        if (Player_Probe(back, mEyePoint, at)) {
            CVector toEye = mEyePoint - back.mHitPoint;
            if (toEye.x || toEye.y || toEye.z) Vec_Normalise(toEye >> 6, toEye);
            at = back.mHitPoint + toEye * 16;
        }
        pCam->mPos = at;
    }
    if (blending) {
        mReticleVisible = 0;
        mFireRequest = 0;
        return;
    }
    SetCameraOrientation(LookOrientation(ViewDirection(this, AimYawLag, AimPitchLag)));

    // The aim ray: a baddy on it shortens it, then the first surface along it.
    CVector end = mEyePoint + view * 4096;
    CVector onBaddy;
    CItem* pBaddy = Coll_FindItemOnLine(mEyePoint, end, &onBaddy, BaddyList, this, 4096);
    if (pBaddy && (pBaddy->mItemFlags & CItem::ITEMFLAG_TARGETABLE)) {
        mhTarget = Mem_MakeHandle(pBaddy);
        end = onBaddy;
    } else {
        pBaddy = nullptr;
    }
    mReticleVisible = 1;
    Screen_ShowTargetMarker(0);
    SLineCheck ray = {};
    if (Player_Probe(ray, mEyePoint, end)) {
        mAimPoint = ray.mHitPoint;
        Coll_GetHitNormal(&ray);
        mAimNormal = CVector(ray.mHitNormal.x, ray.mHitNormal.y, ray.mHitNormal.z);
        CSwitch* pSwitch = (Player_FaceFlags(ray.mpHitFace) & FU_SWITCH) ? Switch_FindByPart(ray.mpHitItem) : nullptr;
        if (pSwitch && pSwitch->mState != CSwitch::OFF) {
            mhTarget = Mem_MakeHandle(pSwitch);
            mReticleRGB = RETICLE_SWITCH;
        } else if (CanAnchor(ray, 2048)) {
            mReticleRGB = RETICLE_GREEN;
            const bool anchored = CheckWebAnchor(ray);
            if (mFireRequest && mState == PS_STAND) {
                if (anchored)
                    StartAimedZip(this, ray);
                else
                    StartAimedClimb(this);
                LeaveTargetMode();
                mFireRequest = 0;
                return;
            }
        } else {
            mReticleRGB = RETICLE_RED;
        }
    } else {
        mAimPoint = end;
        if (pBaddy) {
            Screen_ShowTargetMarker(1);
            Screen_SetTargetMarker(pBaddy->mPos, 24, int32_t((GameTicks & 0x7f) << 5));
            mAimPoint = pBaddy->mPos;
        } else {
            mReticleRGB = RETICLE_RED;
        }
    }
    mFireRequest = 0;
}

void CPlayer::DrawTargetReticle() {
    if (!mReticleVisible) return;
    Gte_SetRotMatrix(&ViewPoint.mProjection);
    Gte_ClearTransVector();
    const CVector relative((mAimPoint.x >> 12) - ViewPoint.mPosition.x, (mAimPoint.y >> 12) - ViewPoint.mPosition.y,
                           (mAimPoint.z >> 12) - ViewPoint.mPosition.z);
    Gte_LoadV0(&relative);
    Gte_RotTransPerspV0();
    const int32_t x = GteRegs.MAC.x, y = GteRegs.MAC.y, depth = GteRegs.MAC.z;
    DrawReticle(x, y, std::max(3072 - depth, 768));
}

void CPlayer::DrawReticle(int32_t x, int32_t y, int32_t scale) {
    if (!mpReticleTexture) {
        Sys_Assert("No Texture data for DrawReticle");
        return;
    }
    // A frame: x and y offset, width and height bytes, then its texture word.
    const int32_t ox = int8_t(mpReticleTexture[0]), oy = int8_t(mpReticleTexture[1]);
    const int32_t w = mpReticleTexture[2], h = mpReticleTexture[3];
    const STextureEntry* pEntry = Spool_EntryFromWord(Get_U32(mpReticleTexture + 4));
    if (!pEntry) return;
    // Console screen units, as the projection gives them, scaled to the PC screen; the colour word is
    // 0x00BBGGRR and the back end takes 0xAARRGGBB.
    const float s = float(scale) / 4096.0f;
    const float rx = float(PCScreenWidth) / float(ConsoleScreenWidth);
    const float ry = float(PCScreenHeight) / float(ConsoleScreenHeight);
    const float x0 = (float(x) + float(ox) * s * 1.6f) * rx, y0 = (float(y) + float(oy) * s) * ry;
    const float x1 = x0 + float(w) * s * 1.6f * rx, y1 = y0 + float(h) * s * ry;
    const uint32_t rgb = mReticleRGB;
    const uint32_t colour = 0x80000000u | (rgb & 0xff) << 16 | (rgb & 0xff00) | (rgb >> 16 & 0xff);
    PCRender_SetTexture(pEntry->mHandle, 1);
    PCRender_DrawQuad({x0, y0, 0, 0, colour}, {x1, y0, 1, 0, colour}, {x0, y1, 0, 1, colour}, {x1, y1, 1, 1, colour},
                      RETICLE_LAYER);
}

