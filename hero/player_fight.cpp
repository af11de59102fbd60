// The hero's fight states: the attack starter and the attack move, the leap and dive at a target, the
// strike of the dive, being seized and breaking free, and the attack trails.
#include <algorithm>
#include <cstdlib>

#include "core/math/matrix.h"
#include "core/sound/dcsfx.h"
#include "core/util/rand.h"
#include "effects/bit.h"
#include "hero/move.h"
#include "hero/player_internal.h"
#include "world/baddy.h"
#include "render/m3dutils.h"
#include "world/coll.h"
#include "world/base/object_types.h"
#include "world/objects/manipob.h"

namespace {
bool Heavy(CItem* p) {
    return p && p->mType == MANIPOB && (static_cast<CManipOb*>(p)->mManipFlags & CManipOb::MANIPFLAG_HEAVY);
}
CVector Flat(const CVector& v) {
    CVector f(v.x, 0, v.z);
    if (f.x || f.z) Vec_Normalise(f, f);
    return f;
}
bool Hostage(uint16_t type) { return type == HOSTAGE || type == HOSTAGE2; }

// The nearest object the hero could pick up: in front, within 768 units, the first thing on the line to it
// and at most 256 units away along it.
CItem* FindPickup(CPlayer* p) {
    CItem* pBest = nullptr;
    int32_t best = 768;
    for (CItem* pItem = EnvironmentalObjectList; pItem; pItem = pItem->Next()) {
        if (pItem->mType != MANIPOB || pItem->IsDead()) continue;
        const CVector off = pItem->mPos - p->mPos;
        const int32_t d = off.Length();
        if (d >= best) continue;
        if ((int64_t(off.x) * -p->mForward.x + int64_t(off.z) * -p->mForward.z) <= 0) continue;
        best = d;
        pBest = pItem;
    }
    if (!pBest) return nullptr;
    SLineCheck c = {};
    c.mStart = p->mPos;
    c.mEnd = pBest->mPos;
    Coll_InitLine(&c);
    Coll_CheckLine(&c, 1);
    if (c.mpHitItem && c.mpHitItem != pBest) return nullptr;
    if (c.mpHitItem && (c.mHitPoint - p->mPos).Length() > 256) return nullptr;
    if (!c.mpHitItem && best > 256) return nullptr;
    return pBest;
}
}  // namespace

// ---- The attack starter and the attack move. ----
bool CPlayer::TryAttack() {
    SPadButton* b = mpInput->mButtons;
    const bool punch = b[BTN_PUNCH].mPressed, kick = b[BTN_KICK].mPressed;
    if ((!punch && !kick) || mCrawling || mInTargetMode) return false;
    b[BTN_PUNCH].mPressed = b[BTN_KICK].mPressed = 0;
    mCutSceneButtons[BTN_PUNCH].mPressed = mCutSceneButtons[BTN_KICK].mPressed = 0;
    const uint32_t now = Player_Now();
    if (CItem* pCarried = GetCarried()) {
        if (!punch) return false;
        mState = PS_THROW;
        SetMove(Heavy(pCarried) ? 201 : 195, 0, -1);
        if (CItem* pTarget = GetTarget()) FaceTowards(pTarget->mPos);
        return true;
    }
    CItem* pEnemy = nullptr;
    int32_t nearest = 512;
    for (CItem* p = BaddyList; p; p = p->Next()) {
        if (Hostage(p->mType) || p->mType == ORVIL) continue;
        const int32_t d = (p->mPos - mPos).Length();
        if (d < nearest) {
            nearest = d;
            pEnemy = p;
        }
    }
    mhAttackTarget = pEnemy ? Mem_MakeHandle(pEnemy) : SMemHandle{nullptr, 0};
    const auto attack = [&] {
        mState = PS_ATTACK;
        mWebGrabTick = now;
        mTurnTicks = 0;
        Move_Start(this, kick && !punch ? 1 : 0, 0);
        return true;
    };
    if (pEnemy) return attack();
    if (punch) {
        if (CItem* pObject = FindPickup(this)) {
            mhPickupCandidate = Mem_MakeHandle(pObject);
            mState = PS_PICKUP;
            SetMove(Heavy(pObject) ? 196 : 190, 0, -1);
            mTurnTicks = 0;
            return true;
        }
    }
    if (Move_FindAimTarget(this, 256, 2896, &mhSwitch, 4096, 4096)) {
        SetMove(37, 0, -1);
        mState = PS_SWITCH;
        mStateStep = 0;
        return true;
    }
    return attack();
}

void CPlayer::StateAttack(int32_t) {
    if (TryFall() || TryJump()) return;
    SPadButton* b = mpInput->mButtons;
    const uint32_t now = Player_Now();
    if ((mMoveId == 0 || mMoveId == 1) && b[BTN_WEB].mHeld && (b[BTN_PUNCH].mHeld || b[BTN_KICK].mHeld) &&
        now - mWebGrabTick <= 4) {
        CItem* p = Move_FindTarget(this, 190, -4096, 4096, 0);
        mhGrabbed = p ? Mem_MakeHandle(p) : SMemHandle{nullptr, 0};
        mGrabTick = now;
        mState = PS_WEBGRAB;
        SetMove(120, 0, -1);
        return;
    }
    const int32_t r = Move_Update(this);
    if (r == 0) {
        mHeadingDelta = 0;
        SetIdleAnim();
        return;
    }
    if (r != 2 && r != 3 && r != 6) return;
    if (r == 2) {
        mWebKind = 1;
        mState = PS_TRAPSHOT;
    } else if (r == 3) {
        mWebKind = 2;
        mState = PS_PULLSHOT;
        mPullSide = mStickY > 0 ? 2 : mStickY < 0 ? 1 : 0;
    } else {
        mState = PS_BALLSHOT;
    }
    mShotFired = 0;
    mShotInTargetMode = 0;
    if (CItem* pTarget = GetTarget())
        FaceTowards(pTarget->mPos);
    else
        ClearTurn();
}

// ---- The leap and the dive. ----
bool CPlayer::TryLeapAttack() {
    SPadButton* b = mpInput->mButtons;
    CItem* pTarget = GetTarget();
    if ((!mOnWall && !mOnCeiling) || mInTargetMode || !pTarget || (!b[BTN_PUNCH].mPressed && !b[BTN_KICK].mPressed))
        return false;
    mCanMove = 0;
    mGroundNormal = CSVector(0, -4096, 0);
    SetOrientation(false, CVector(0, 4096, 0));
    mCrawling = 0;
    mOnWall = mOnCeiling = 0;
    mDiveLanded = 0;
    mDiveTarget = pTarget->mPos;
    FaceTowards(mDiveTarget);
    mState = PS_DIVE;
    mPrevDiveTick = mDiveTick;
    mDiveTick = Player_Now();
    mDiveHit = 0;
    SetMove(b[BTN_KICK].mPressed ? 133 : 129, 0, -1);
    return true;
}

bool CPlayer::TryDiveAttack() {
    SPadButton* b = mpInput->mButtons;
    CItem* pTarget = GetTarget();
    if (!pTarget || mInTargetMode || (!b[BTN_PUNCH].mPressed && !b[BTN_KICK].mPressed)) return false;
    if (pTarget->mType == PUNCHOB || pTarget->mType == 329) return false;
    // Only a target well below: the whole direction's vertical part, y growing downward.
    CVector d = (pTarget->mPos - mPos) >> 6;
    if (d.x == 0 && d.y == 0 && d.z == 0) return false;
    Vec_Normalise(d, d);
    if (d.y <= 1024) return false;
    mOnWebLine = 0;
    mFallFromWeb = 0;
    DropSwingWeb();
    FaceTowards(pTarget->mPos);
    mState = PS_DIVE;
    // The dive state flies at the target and times the landing from these, as the leap sets them.
    mDiveLanded = 0;
    mDiveTarget = pTarget->mPos;
    mPrevDiveTick = mDiveTick;
    mDiveTick = Player_Now();
    mDiveHit = 0;
    SetMove(b[BTN_PUNCH].mPressed ? 133 : 129, 0, -1);
    StartAttackTrail();
    return true;
}

void CPlayer::StateDive(int32_t) {
    const int32_t ended = mAnimEnded;
    const uint32_t now = Player_Now();
    if (mDiveLanded) {
        if (mAnim == 0) {
            mDiveLanded = 0;
            mCanMove = 1;
            mNoSteer = 0;
            SetIdleAnim();
        }
        return;
    }
    if ((ended == 129 || ended == 133) && !mpDiveTrail[0] && !mpDiveTrail[1]) StartAttackTrail();
    const auto standUp = [&] {
        mGroundNormal = CSVector(0, -4096, 0);
        SetOrientation(false, CVector(0, 4096, 0));
    };
    if ((mLastHitState & PS_DIVE) && now - mLastHitTick < 6) {
        standUp();
        SetMove(175, 0, -1);
        StopAttackTrail();
        mVel = CVector();
        mRunningJump = 0;
        mState = PS_FALL;
        return;
    }
    CVector d = (mDiveTarget - mPos) >> 12;
    if ((mContact & CONTACT_GROUND) || d.y < 1) {
        standUp();
        mVel = CVector();
        StopAttackTrail();
        if (mAnim == 129)
            SetMove(130, 0, -1);
        else if (mAnim == 133)
            SetMove(134, 0, -1);
        if (mDiveTick - mPrevDiveTick > 119) {
            mDiveLanded = 0;
            mCanMove = 1;
            mNoSteer = 0;
            SetIdleAnim();
        } else {
            mDiveLanded = 666;
        }
        return;
    }
    CVector full = d << 6, flat(d.x << 6, 0, d.z << 6);
    Vec_Normalise(full, full);
    if (flat.x || flat.z) Vec_Normalise(flat, flat);
    mGroundNormal = CSVector(int16_t(-full.x), int16_t(-full.y), int16_t(-full.z));
    SetOrientation(true, flat * -1);
    mVel = mDiveHit ? CVector(0, 0x30000, 0) : full * 96;
}

void CPlayer::DiveStrike() {
    if (mState != PS_DIVE || mDiveHit || mPos == mPrevPos) return;
    const CVector ahead = mPos + (mPos - mPrevPos);
    CItem* pIgnore = this;
    CVector from = mPrevPos;
    for (int32_t guard = 0; guard < 16; ++guard) {
        CVector at;
        CItem* p = Coll_FindItemOnLine(from, ahead, &at, BaddyList, pIgnore, 4096);
        if (!p) return;
        if (Hostage(p->mType)) {
            // Passed over: look on from beyond it.
            pIgnore = p;
            from = at;
            continue;
        }
        switch (p->mType) {
            case THUG:
            case POLICE:
            case BRONT:
            case VESPATOR:
            case HENCHMAN:
            case VRASK:
            case THRAKUL:
            case GEKMAN:
            case SWAT:
            case XENOFORM: {
                HITINFO hit;
                hit.mFlags = 30;
                hit.mKind = 2;
                hit.mDamage = int16_t(Player_ScaleByDifficulty(20));
                hit.mDirection = Flat(mForward * -1);
                hit.mSlideSpeed = 512;
                hit.mSlideFrames = 15;
                p->Hit(&hit);
                Player_Sound(this, 16);
                RenewFightHeat(360);
                mVel.x = mVel.z = 0;
                mDiveHit = 1;
                return;
            }
            default: return;
        }
    }
}

// ---- Seized. ----
bool CPlayer::StartSeized(const CVector& point, const CVector& direction) {
    if (mState != PS_STAND || mCrawling) return false;
    mState = PS_SEIZED;
    mSeizePoint = point;
    SetMove(150, 0, -1);
    mBreakFree = 0;
    mMashLatches = 0;
    mMashCount = 0;
    SetOrientation(true, direction);
    return true;
}

void CPlayer::StateSeized(int32_t) {
    const int32_t ended = mAnimEnded;
    if (ended == 153) {
        SetIdleAnim();
        return;
    }
    if (mMashCount > 0 && Rand_Int(8) == 0) --mMashCount;
    // Each new push counts: the stick alternating on either axis, and each press of buttons 0-3.
    if (mStickY > 0 && !(mMashLatches & 1)) {
        mMashLatches |= 1;
        ++mMashCount;
    } else if (mStickY < 0 && (mMashLatches & 1)) {
        mMashLatches &= ~1;
        ++mMashCount;
    }
    if (mStickX > 0 && !(mMashLatches & 2)) {
        mMashLatches |= 2;
        ++mMashCount;
    } else if (mStickX < 0 && (mMashLatches & 2)) {
        mMashLatches &= ~2;
        ++mMashCount;
    }
    SPadButton* b = mpInput->mButtons;
    for (int32_t i : {1, 0, 2, 3}) {
        const uint8_t bit = uint8_t(4 << i);
        if (b[i].mPressed && !(mMashLatches & bit)) {
            mMashLatches |= bit;
            ++mMashCount;
        } else if (!b[i].mHeld) {
            mMashLatches &= ~bit;
        }
    }
    if (mMashCount > 8 && mAnim != 153) SetMove(153, 0, -1);
    mPos.x += (mSeizePoint.x - mPos.x) / 2;
    mPos.z += (mSeizePoint.z - mPos.z) / 2;
    if (mBreakFree) {
        mBreakFree = 0;
        if (mAnim != 153) SetMove(153, 0, -1);
    }
}

// ---- The dive trails. ----
void CPlayer::StartAttackTrail() {
    const int32_t r = mTrailColour & 0xff, g = mTrailColour >> 8 & 0xff, bl = mTrailColour >> 16 & 0xff;
    for (int32_t i = 0; i < 2; ++i) {
        if (mpDiveTrail[i]) continue;
        CVector at;
        M3dUtils_GetHookPosition(&at, this, i == 0 ? 5 : 6);
        mpDiveTrail[i] = new CFadingBitTrail(at, 4, r, g, bl);
    }
}

void CPlayer::StopAttackTrail() {
    for (CBitTrail*& p : mpDiveTrail) {
        if (p) p->mReleased = 1;
        p = nullptr;
    }
}

// ---- The punch trails: the fists of the second punch and of the finisher draw a streak. ----
void CPlayer::UpdatePunchTrails() {
    const bool one = mAnim == 104 && mFrame >= 1 && mFrame <= 6;
    const bool both = mAnim == 106 && mFrame >= 2 && mFrame <= 7;
    const int32_t hooks[2] = {1, 0};
    for (int32_t i = 0; i < 2; ++i) {
        const bool on = i == 0 ? one || both : both;
        if (!on) {
            if (mpPunchTrail[i]) mpPunchTrail[i]->mReleased = 1;
            mpPunchTrail[i] = nullptr;
            continue;
        }
        CVector hand;
        M3dUtils_GetHookPosition(&hand, this, hooks[i]);
        const CVector offset = hand - mPos;
        if (!mpPunchTrail[i]) {
            const int32_t r = mTrailColour & 0xff, g = mTrailColour >> 8 & 0xff, b = mTrailColour >> 16 & 0xff;
            mpPunchTrail[i] = new CFadingBitTrail(hand, 4, r, g, b);
            mPunchTrailEnd[i] = offset;
            continue;
        }
        // A long step of the hand gets a point on the arc between, not a straight chord.
        if ((offset - mPunchTrailEnd[i]).Length() >= 32) {
            CVector mid = (offset + mPunchTrailEnd[i]) / 2;
            const int32_t length = (offset.Length() + mPunchTrailEnd[i].Length()) / 2;
            if (mid.x || mid.y || mid.z) {
                Vec_Normalise(mid >> 6, mid);
                mpPunchTrail[i]->AddPoint(mPos + mid * length);
            }
        }
        mpPunchTrail[i]->AddPoint(hand);
        mPunchTrailEnd[i] = offset;
    }
}
