// The hero's web shots: the line or the ball fired at the target, the target marker over the nearest
// enemy in front, the arc a yanked enemy is thrown along, and the sparks of his blows and hands.
#include <algorithm>
#include <cstdlib>

#include "core/math/matrix.h"
#include "core/memory/mem.h"
#include "core/modules/module.h"
#include "core/input/pad.h"
#include "core/probe/utils_probe.h"
#include "core/save/savegame.h"
#include "core/sound/dcsfx.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "enemies/xenoform/xenoform.h"
#include "hero/player_internal.h"
#include "hero/web.h"
#include "render/m3dutils.h"
#include "render/spool.h"
#include "world/baddy.h"
#include "world/coll.h"
#include "world/base/object_types.h"
#include "world/objects/switch.h"

namespace {
constexpr uint16_t TARGET_MARKER_TYPE = 503;
constexpr uint32_t TARGET_MARKER_MODEL = 0xb08ec1fb;  // in the "items" file

void Rumble(uint16_t ticks, uint8_t level) {
    if (GameState.Vibration && Pad_GetActuator(0, 0) <= 2) Pad_Rumble(0, ticks, level, 0);
}

CVector Hook(CPlayer* pHero, int32_t hook) {
    CVector p;
    M3dUtils_GetHookPosition(&p, pHero, hook);
    return p;
}

}  // namespace

void CPlayer::UpdateTargetMarker() {
    if (mInTargetMode) {
        delete mpTargetMarker;
        mpTargetMarker = nullptr;
        return;
    }
    CBaddy* pTarget = Move_FindTarget(this, 2048, 2896, 4096, 4096);
    mhTarget = pTarget ? Mem_MakeHandle(pTarget) : SMemHandle{nullptr, 0};
    if (!pTarget) {
        delete mpTargetMarker;
        mpTargetMarker = nullptr;
        return;
    }
    if (!mpTargetMarker) {
        mpTargetMarker = new CItem;
        if (!mpTargetMarker) return;
        mpTargetMarker->mType = TARGET_MARKER_TYPE;
        mpTargetMarker->mRadius = 100;
        mpTargetMarker->mItemFlags |= CItem::ITEMFLAG_PROTECTED;
        mpTargetMarker->AddToList(&MiscList);
        if (Spool_FindPSX("items") >= 0) {
            mpTargetMarker->SetModel("items");
            const int32_t model = Spool_GetModel(TARGET_MARKER_MODEL, mpTargetMarker->mRegion);
            if (model >= 0) mpTargetMarker->mModel = uint16_t(model);
        }
    }
    mpTargetMarker->mPos = pTarget->mPos - CVector(0, UNITS(pTarget->mSuperBytes[0]), 0);
    mpTargetMarker->mAngles.y = int16_t(mpTargetMarker->mAngles.y + 16 * std::clamp(mFrames, 1, 6));
}

int32_t CPlayer::FireWeb(int32_t aimed, int32_t cost, const CVector& given, int32_t hits, CVector* pNormal) {
    CItem* pTarget = GetTarget();
    CSwitch* pSwitch = pTarget && pTarget->mType == SWITCH ? static_cast<CSwitch*>(pTarget) : nullptr;
    CItem* pBaddy = pSwitch ? nullptr : pTarget;
    CVector point = given;
    CVector normal = pNormal ? *pNormal : CVector();
    bool surface = hits > 0;
    if (aimed) {
        SMemHandle hSwitch{nullptr, 0};
        if (pBaddy) {
            point = pBaddy->mPos;
        } else if (const CVector* pAim = Move_FindAimTarget(this, 3072, 2896, &hSwitch, 4096, 4096)) {
            point = *pAim + (*pAim - mPos) / 16;
            pSwitch = static_cast<CSwitch*>(Mem_GetHandlePtr(hSwitch));
        } else {
            point = Hook(this, 2) - mForward * 2048;
        }
        SLineCheck check{};
        if (Player_Probe(check, mPos, point)) {
            Coll_GetHitPoint(&check);
            Coll_GetHitNormal(&check);
            point = check.mHitPoint;
            normal = CVector(check.mHitNormal.x, check.mHitNormal.y, check.mHitNormal.z);
            if (pNormal) *pNormal = normal;
            ++hits;
            surface = true;
            if (Player_FaceFlags(check.mpHitFace) & FU_SWITCH)
                if (CSwitch* p = Switch_FindByPart(check.mpHitItem)) pSwitch = p;
        }
    }
    if (mpYankWeb) {
        if (!UseWebFluid(cost)) return 1;
        const CVector hand = mpYankWeb->mHook == 1   ? Hook(this, 1)
                             : mpYankWeb->mHook == 2 ? (Hook(this, 0) + Hook(this, 1)) / 2
                                                     : Hook(this, 0);
        if (pSwitch) mhTarget = Mem_MakeHandle(pSwitch);  // the switch takes the target's place
        CItem* pContact = mWebKind == 8 || pSwitch ? nullptr : pBaddy;
        mpYankWeb->Fire(hand, point, pContact, surface, normal);
        if (mWebKind == 1) Rumble(4, 1);
        if (mWebKind == 2) Rumble(8, 1);
        if (pSwitch) {
            pSwitch->Press();
            return 4;
        }
        CBaddy* pAsBaddy =
            pBaddy && (pBaddy->mItemFlags & CItem::ITEMFLAG_BADDY) ? static_cast<CBaddy*>(pBaddy) : nullptr;
        if (mWebKind == 1 && pAsBaddy && pAsBaddy->SendHitMessage()) {
            Web_Trap(pAsBaddy, mFireWeb);
            Player_Sound(this, 21);
            if (!mWebLoopVoice) mWebLoopVoice = DCSFX_PlayPositional(33, mPos, 0);
            return 2;
        }
        if (mWebKind == 2) {
            if (pAsBaddy && pAsBaddy->SendWebMessage() == 1) {
                pAsBaddy->mBaddyFlags |= 8;
                return 2;
            }
            mpYankWeb->Release();
            Player_Sound(this, 22);
            return 8;
        }
    } else {
        if (!UseWebFluid(mAnim == 139 ? 300 : 900)) return 1;
        Rumble(4, 0);
        const CVector h0 = Hook(this, 0);
        const CVector start = h0 + (Hook(this, 1) - h0) / 2;
        CSVector angles;
        Math_AnglesToPoint(angles, start, point);
        if (mFireWeb) {
            SXennyGlobRecord shot;
            shot.mStart = start;
            shot.mPitch = angles.x;
            shot.mYaw = angles.y;
            shot.mRoll = angles.z;
            shot.mDamage = 50;
            Module_Call("xenny", 2, reinterpret_cast<intptr_t>(&shot), 0);
            Player_Sound(this, 0x80dc);
        } else {
            new CImpactWeb(start, angles, 32, 50, mAnim == 139 ? 30 : 120);
        }
    }
    Player_Sound(this, 21);
    return 0;
}

CVector* CPlayer::BuildYankArc() {
    CItem* pContact = mpYankWeb ? mpYankWeb->Contact() : nullptr;
    if (!pContact || std::abs(pContact->mPos.y - mPos.y) > UNITS(128)) return nullptr;
    auto* pArc = static_cast<CVector*>(Mem_NewAligned(8 * sizeof(CVector), 1, 0, 0, 0));
    if (!pArc) return nullptr;
    CVector dir;
    Vec_Normalise(CVector((pContact->mPos.x - mPos.x) >> 12, 0, (pContact->mPos.z - mPos.z) >> 12), dir);
    const int32_t distance = Vec_DistanceXZ(pContact->mPos, mPos);
    int32_t d = distance;
    for (int32_t k = 0; k < 8; ++k) {
        const int32_t angle = 256 * k;
        if (k >= 4) d -= (distance - 256) / 7;
        const int32_t along = d * Math_Cos(angle) >> 12;
        pArc[k] = mPos + dir * along - CVector(0, Math_Sin(angle) * 256, 0);
    }
    return pArc;
}

void CPlayer::SprayHands(int32_t left, int32_t right) {
    const int32_t count = left && right ? 2 : 4;
    const int32_t hooks[2] = {1, 0};
    const int32_t wanted[2] = {left, right};
    for (int32_t h = 0; h < 2; ++h) {
        if (!wanted[h]) continue;
        const CVector at = Hook(this, hooks[h]);
        for (int32_t i = 0; i < count; ++i) {
            // One draw after another: the order of a constructor's arguments is the compiler's choice.
            CVector v;
            v.x = -(6 + Rand_Int(3)) * mForward.x;
            v.y = -(6 + Rand_Int(3)) * mForward.y;
            v.z = -(6 + Rand_Int(3)) * mForward.z;
            if (auto* p = new CMovingGLine(at, v, 30, 1)) {
                p->SetStartRGB(96, 96, 96);
                p->SetEndRGB(0, 0, 0);
                p->mStartColour |= 0x02000000u;
                p->mEndColour |= 0x02000000u;
            }
        }
    }
}
