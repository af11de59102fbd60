// The hero's follow-camera presets, the trigger commands that change them, and the camera's turn
// behind the hero.
#include "core/system/sys.h"
#include "hero/player.h"
#include "hero/player_internal.h"
#include "world/camera.h"

int16_t PlayerCamPresets[6][5];
int32_t PlayerLookAroundValues[3] = {170, 170, 170};

namespace {
constexpr int32_t PRESET_GROUND = 0, PRESET_WALL = 1, PRESET_CEILING = 2, PRESET_WEBLINE = 4, PRESET_FALL = 5;

void SendValue(CCamera* pCam, int32_t param, int32_t value, int32_t frames) {
    switch (param) {
        case 0: pCam->SetOffsetX(value, frames); break;
        case 1: pCam->SetOffsetY(value, frames); break;
        case 2: pCam->SetOffsetZ(value, frames); break;
        case 3: pCam->SetDistXZ(value, frames); break;
        default: pCam->SetDistY(value, frames); break;
    }
}
}  // namespace

int32_t Player_CameraYaw() { return Cam_Get() ? FollowYaw.mValue & 0xfff : 0; }

void CPlayer::ApplyCamPreset(int32_t preset, int32_t frames) {
    CCamera* pCam = Cam_Get();
    if (!pCam || pCam->mMode != CAMMODE_FOLLOW) return;
    for (int32_t i = 0; i < 5; ++i)
        SendValue(pCam, i, PlayerCamPresets[preset][i], frames);
    mCamPreset = preset;
}
void CPlayer::SetGroundCamera(int32_t frames) { ApplyCamPreset(PRESET_GROUND, frames); }
void CPlayer::SetWallCamera(int32_t frames) { ApplyCamPreset(PRESET_WALL, frames); }
void CPlayer::SetCeilingCamera(int32_t frames) { ApplyCamPreset(PRESET_CEILING, frames); }
void CPlayer::SetWebLineCamera(int32_t frames) { ApplyCamPreset(PRESET_WEBLINE, frames); }
void CPlayer::SetFallCamera(int32_t frames) { ApplyCamPreset(PRESET_FALL, frames); }

void Player_SetCamValue(int32_t type, int32_t param, int32_t value, int32_t frames, int32_t apply) {
    CCamera* pCam = Cam_Get();
    if (!pCam) return;
    if (type == 3) return;
    // Only the five presets have slots: another type is refused, not written past the table.
    if (type < 0 || type > 5) {
        Sys_Assert("Bad vantor cam type");
        return;
    }
    if (param < 0 || param > 4) {
        Sys_Assert("Bad vantor cam param type");
        return;
    }
    PlayerCamPresets[type][param] = int16_t(value);
    CPlayer* pHero = Player_Get();
    if (!apply || !pHero || pCam->mMode != CAMMODE_FOLLOW) return;
    bool current = false;
    switch (type) {
        case PRESET_GROUND: current = !pHero->mOnWall && !pHero->mOnCeiling; break;
        case PRESET_WALL: current = pHero->mOnWall; break;
        case PRESET_CEILING: current = pHero->mOnCeiling; break;
        case PRESET_WEBLINE: current = pHero->mOnWebLine; break;
        case PRESET_FALL: current = pHero->mState == PS_FALL; break;
        default: break;
    }
    if (current) SendValue(pCam, param, value, frames);
}

void Player_SetLookAroundCamValue(int32_t type, int32_t param, int32_t value) {
    if (param != 0) {
        Sys_Assert("Bad vantor cam param type");
        return;
    }
    if (type >= 0 && type <= 2) PlayerLookAroundValues[type] = value;
}

void CPlayer::AlignCamera(int32_t frames) {
    CCamera* pCam = Cam_Get();
    if (!pCam || mCamAngleLock) return;
    if (mOnWall)
        pCam->SetAngle((1024 - ratan2(mGroundNormal.z, mGroundNormal.x)) & 0xfff, frames);
    else
        pCam->SetAngle(GetHeading() & 0xfff, frames);
}
