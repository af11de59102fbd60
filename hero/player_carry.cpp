// The hero's hands-on states: picking an object up, throwing it, and using a switch.
#include "core/sound/dcsfx.h"
#include "hero/player_internal.h"
#include "world/base/object_types.h"
#include "world/objects/manipob.h"
#include "world/objects/switch.h"

void CPlayer::StatePickUp(int32_t) {
    const int32_t ended = mAnimEnded;
    if (ended >= 0) {
        SetIdleAnim();
        return;
    }
    if (GetCarried()) return;
    if (mAnim == 0) {
        SetIdleAnim();
        return;
    }
    if ((mAnim == 196 || mAnim == 190) && mFrame > 9) {
        auto* p = static_cast<CItem*>(Mem_GetHandlePtr(mhPickupCandidate));
        if (p && p->mType == MANIPOB && (p->mPos - mPos).Length() < 768) {
            mhCarried = Mem_MakeHandle(p);
            static_cast<CManipOb*>(p)->Grab();
            Player_Sound(this, 7);
        }
    }
}

void CPlayer::ThrowCarried(bool hard) {
    CItem* pItem = GetCarried();
    if (!pItem || pItem->mType != MANIPOB) return;
    auto* p = static_cast<CManipOb*>(pItem);
    if (CItem* pTarget = GetTarget()) {
        const CVector off = pTarget->mPos - mPos;
        const int32_t e = CVector(off.x, 0, off.z).Length();
        if (e > 1023) {
            p->ThrowAlongPath(pTarget->mPos, e / 32);
        } else {
            CVector v = mForward * (hard ? -24 : -32);
            const int32_t b = std::max(hard ? e * 4096 / 24 : e * 128, 81920);
            v.y += (pTarget->mPos.y - mPos.y + 0x80000) / b - b / 2;
            p->Throw(v);
        }
    } else {
        p->Throw(hard ? mUp * 14 + mForward * -24 : mUp * 16 + mForward * -32);
    }
    Player_Sound(this, hard ? 38 : 37);
    mhCarried = {nullptr, 0};
}

void CPlayer::StateThrow(int32_t) {
    const int32_t ended = mAnimEnded;
    if (ended >= 0) {
        SetIdleAnim();
        return;
    }
    if (!GetCarried()) {
        TryJump();
        return;
    }
    if ((mAnim == 201 || mAnim == 195) && mFrame > 5) AlignCamera(0);
    if (mAnim == 201 && mFrame > 17)
        ThrowCarried(true);
    else if (mAnim == 195 && mFrame > 12)
        ThrowCarried(false);
}

void CPlayer::StateUseSwitch(int32_t) {
    const int32_t ended = mAnimEnded;
    if (mStateStep == 0) {
        auto* pSwitch = static_cast<CItem*>(Mem_GetHandlePtr(mhSwitch));
        // A switch gone before the press ends the use, or the hero would stand in it for good.
        if (!pSwitch || pSwitch->mType != SWITCH) {
            SetIdleAnim();
            return;
        }
        if (mFrame >= 12) {
            static_cast<CSwitch*>(pSwitch)->Press();
            ++mStateStep;
        }
        return;
    }
    if (ended >= 0) SetIdleAnim();
}
