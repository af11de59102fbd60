// What the hero carries on him each frame: the sense marker over his head, the fist glows at his fists,
// the embers of fire-coated fists, the swing web's hand end and the object in his hands.
#include <cstdlib>

#include "core/math/matrix.h"
#include "core/memory/mem.h"
#include "core/modules/module.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "hero/player.h"
#include "hero/player_internal.h"
#include "render/m3dutils.h"
#include "render/spool.h"
#include "world/camera.h"
#include "world/base/object_types.h"
#include "world/objects/manipob.h"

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

    SpawnEmbers(left, right);
    if (mpSwingWeb) mpSwingWeb->SetHandEnd((mAnim == 280 ? left : right) - mForward * 8);
    if (mpYankWeb && mpYankWeb->mpLine)
        mpYankWeb->SetEnds(mpYankWeb->mHook == 1 ? left : mpYankWeb->mHook == 2 ? left + (right - left) / 2 : right);
    PlaceCarried(left, right);
}

// Fire webbing on boosted fists: a burst of three embers at the hand that strikes in the punch
// animations, else one now and then at each hand.
void CPlayer::SpawnEmbers(const CVector& left, const CVector& right) {
    if (!mFireWeb || !mBoostedStrikes) return;
    const int32_t a = mAnim;
    const bool leftBurst = a == 102 || a == 104 || a == 106 || a == 213;
    const bool rightBurst = a == 100 || a == 106 || a == 213;
    auto spawn = [](const CVector& at, bool burst) {
        const int32_t n = burst ? 3 : Rand_Int(4) == 0 ? 1 : 0;
        for (int32_t i = 0; i < n; ++i) {
            SEmberRecord record{&at, 256};
            Module_Call("xenny", 5, reinterpret_cast<intptr_t>(&record), 0);
        }
    };
    spawn(left, leftBurst);
    spawn(right, rightBurst);
}

// Held between the hands, out from the body by the object's carry offset and 32 units along the
// forward axis; it turns with him.
void CPlayer::PlaceCarried(const CVector& left, const CVector& right) {
    CItem* pCarried = GetCarried();
    if (!pCarried) return;
    const CVector mid = left + ((right - left) >> 1);
    // Hands at the origin give no direction to push out in.
    CVector out;
    if (!(mid == mPos)) Vec_Normalise(mid - mPos, out);
    const int32_t hold = pCarried->mType == MANIPOB ? static_cast<CManipOb*>(pCarried)->mCarryOffset : 0;
    pCarried->mPos = mid + out * hold + mForward * 32;
    pCarried->mAngles.y = int16_t((pCarried->mAngles.y + mHeadingDelta) & 0xfff);
}
