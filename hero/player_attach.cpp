// What the hero carries on him each frame: the sense marker over his head, the fist glows at his fists,
// and the swing web's hand end.
#include <cstdlib>

#include "core/math/matrix.h"
#include "core/memory/mem.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "hero/player.h"
#include "hero/player_internal.h"
#include "render/m3dutils.h"
#include "render/spool.h"
#include "world/camera.h"

namespace {
constexpr int32_t HOOK_LEFT_HAND = 1, HOOK_RIGHT_HAND = 0, HOOK_HEAD = 8;

CSVector PartAngles(const CPlayer& hero, uint32_t part) {
    return hero.mpParts && part < hero.mPartCount ? hero.mpParts[part].mRotation : CSVector();
}

// A fist glow seen from closer than 256 units fades to grey; fire webbing reddens it.
void SetGlowLook(CItem& glow, uint8_t fireWeb) {
    const CCamera* pCam = Cam_Get();
    const int32_t d = pCam ? Vec_Distance(glow.mPos, pCam->mPos) : 256;
    if (d > 255) {
        glow.mFlags &= ~(CBody::BODYFLAG_TINTED | CBody::BODYFLAG_SEMITRANS);
        glow.mColour = 0x808080;
        return;
    }
    const uint32_t g = d <= 169 ? 0 : uint32_t(d - 170);
    if (fireWeb) {
        glow.mFlags = uint16_t((glow.mFlags | CBody::BODYFLAG_TINTED) & ~CBody::BODYFLAG_SEMITRANS);
        const uint32_t green = g ? uint32_t(Rand_Int(int32_t(g))) / 2 : 0;
        glow.mColour = g | green << 8;
    } else {
        glow.mFlags |= CBody::BODYFLAG_TINTED | CBody::BODYFLAG_SEMITRANS;
        glow.mColour = g | g << 8 | g << 16;
    }
}
}  // namespace

void CPlayer::PlaceAttachments() {
    CVector left, right;
    M3dUtils_GetHookPosition(&left, this, HOOK_LEFT_HAND);
    M3dUtils_GetHookPosition(&right, this, HOOK_RIGHT_HAND);

    if (auto* pMarker = static_cast<CItem*>(Mem_GetHandlePtr(mhSenseMarker))) {
        M3dUtils_GetHookPosition(&pMarker->mPos, this, HOOK_HEAD);
        pMarker->mAngles = PartAngles(*this, 7);
        int32_t s = 2048 + std::abs(Math_Sin(int32_t(Player_Now() & 63) * 64)) / 2;
        if (ItemsRegion < MAXPSXS && PSXRegions[ItemsRegion].mLowRes) s *= 2;
        pMarker->mScale = CSVector(int16_t(s), int16_t(s), int16_t(s));
    }

    static constexpr int32_t GLOW_HOOKS[2] = {4, 3};
    static constexpr uint32_t GLOW_PARTS[2] = {10, 5};
    for (int32_t i = 0; i < 2; ++i) {
        auto* pGlow = static_cast<CItem*>(Mem_GetHandlePtr(mhFistGlow[i]));
        if (!pGlow) continue;
        M3dUtils_GetHookPosition(&pGlow->mPos, this, GLOW_HOOKS[i]);
        pGlow->mAngles = PartAngles(*this, GLOW_PARTS[i]);
        SetGlowLook(*pGlow, mFireWeb);
    }

    if (mpSwingWeb) mpSwingWeb->SetHandEnd((mAnim == 280 ? left : right) - mForward * 8);
    if (mpYankWeb && mpYankWeb->mpLine)
        mpYankWeb->SetEnds(mpYankWeb->mHook == 1 ? left : mpYankWeb->mHook == 2 ? left + (right - left) / 2 : right);
}
