// The horned brute's fight: the choice of attack, the path and collision tests of its charges, what walls
// and objects do to it, and its state handlers.
#include <algorithm>
#include <cstdlib>

#include "bosses/bront/bront_internal.h"
#include "core/input/pad.h"
#include "core/save/savegame.h"
#include "core/sound/dcsfx.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "effects/bit.h"
#include "hero/hero.h"
#include "hero/web.h"
#include "render/spool.h"
#include "world/action.h"
#include "world/camera.h"
#include "world/coll.h"
#include "world/objects/manipob.h"
#include "world/world_services.h"

namespace {
template <size_t N>
bool InTable(const uint32_t (&table)[N], uint32_t checksum) {
    return std::find(std::begin(table), std::end(table), checksum) != std::end(table);
}

bool CheckLine(SLineCheck& check, const CVector& a, const CVector& b) {
    check.mStart = a;
    check.mEnd = b;
    Coll_InitLine(&check);
    return WorldServices.mpCheckLine && WorldServices.mpCheckLine(&check, 1) != 0;
}

bool HeroCrawling(const CPlayer* pHero) { return pHero && pHero->mCrawling; }

constexpr int32_t MAX_BREAK_THROUGHS = 16;  // a line goes on past at most this many breakable items
}  // namespace

// ---- Choosing ----

int32_t CBront::ChooseAttack(int32_t longCharge) {
    CPlayer* pHero = Hero_Get();
    if (!pHero) return 0;
    if (std::abs(pHero->mPos.y - mPos.y) > (100 << 12)) {
        if (mHeightTimer == 0) mHeightTimer = Utils_PickByDifficulty(400, 200, 120, 120);
        return 0;
    }
    if (PathClear(pHero->mPos, 1)) {
        if (mReactFlags & BRONTREACT_ANNOUNCE) {
            PlayLine(18, 1, 1);
            mReactFlags &= ~BRONTREACT_ANNOUNCE;
        }
        int32_t next = -1;
        const uint32_t d = mDistToHero;
        if (Bront_FrameCounter() - mLastAttackFrame < 150 && pHero->mCrawling) {
            next = BRONT_STOMP;
        } else if (d < 5000) {
            if (pHero->mState & BRONT_HERO_DEAD) return 0;
            if (pHero->mState & BRONT_HERO_KNOCKED_DOWN) {
                if (d < 200) return 0;
                next = BRONT_RUN;
            } else {
                next = d < 200 ? BRONT_GORE : d < 500 ? BRONT_RUN : longCharge ? BRONT_CHARGE_NOW : BRONT_CHARGE;
            }
        }
        if (next < 0) return 0;
        SetState(next);
        SignalNodeLinks();
        return 1;
    }
    if (mRouteCount != 0) return 0;
    CVector point;
    OffsetByDirection(pHero->mPos, 300 << 12, mId, point);  // the step is in position units
    ++mId;
    if (Vec_ApproxDistanceXZ(point, mPos) < 260 || CheckPath(mPos, point, nullptr, 100) != 0) return 0;
    mRoute[1] = point;
    mRouteCount = 1;
    SetState(BRONT_WALK);
    mReactFlags |= BRONTREACT_ANNOUNCE;
    return 1;
}

bool CBront::PathClear(const CVector& target, int32_t strict) {
    CVector u;
    Vec_Normalise((target - mPos) >> 12, u);
    for (int32_t side : {1, -1}) {
        const CVector off = CVector(32 * u.z, 0, -32 * u.x) * side;
        CVector from = mPos + off;
        const CVector to = target + off;
        for (int32_t n = 0;; ++n) {
            SLineCheck check;
            if (!CheckLine(check, from, to)) break;
            if (!strict || !check.mpHitItem || n >= MAX_BREAK_THROUGHS ||
                !InTable(BrontBreakThrough, Spool_GetModelChecksum(check.mpHitItem)))
                return false;
            from = check.mHitPoint + u * 32;
        }
    }
    return true;
}

// ---- Collisions ----

void CBront::KnockDown() {
    mHealth = int16_t(mHealth - 100);
    if (mHealth <= 0) {
        SetState(BRONT_DEAD);
        return;
    }
    StopAllActions();
    mItemFlags |= ITEMFLAG_TARGETABLE;
    SetState(BRONT_KNOCKED_DOWN);
}

int32_t CBront::CheckCollision(int32_t hurt) {
    const CVector old = mPos;
    mMoveFrom = old;
    ApplyMotion(false);
    CVector move = mPos - old;
    move.y = 0;
    if (move.x == 0 && move.z == 0) return 0;
    CVector u;
    Vec_Normalise(move, u);
    SLineCheck check;
    if (!CheckLine(check, old, mPos + u * 128)) return 0;

    CPlayer* pHero = Hero_Get();
    CItem* pItem = Coll_GetHitListItem(check);
    if (pItem && pItem->mType == MANIPOB && (pItem->mItemFlags & ITEMFLAG_TARGETABLE) &&
        (!pHero || pItem != pHero->GetCarried())) {
        static_cast<CManipOb*>(pItem)->Break();
        if (hurt) KnockDown();
        return BRONTHIT_STOPPED;
    }
    const uint32_t checksum = Spool_GetModelChecksum(check.mpHitItem);
    if (InTable(BrontBreakThrough, checksum)) {
        Effects_RuinEnvItem(checksum);
        return BRONTHIT_BROKE_THROUGH;
    }
    mPos = old;
    if (InTable(BrontHeavyModels, checksum)) {
        Effects_RuinEnvItem(checksum);
        if (hurt) KnockDown();
        return BRONTHIT_STOPPED;
    }
    if (InTable(BrontElectricModels, checksum)) {
        Effects_RuinEnvItem(checksum);
        if (hurt) {
            WallImpact(check, false);
            SetState(BRONT_ELECTRIFIED);
        }
        return BRONTHIT_ELECTRIFIED;
    }
    if (hurt) {
        mHealth = int16_t(mHealth - 10);
        if (mHealth <= 0) {
            SetState(BRONT_DEAD);
            return BRONTHIT_STOPPED;
        }
    }
    PlayLine(3, 3, 1);
    WallImpact(check, !InTable(BrontSoftWalls, checksum));
    return BRONTHIT_WALL;
}

void CBront::WallImpact(const SLineCheck& line, bool decal) {
    StopAllActions();
    const CVector normal(line.mHitNormal.x, line.mHitNormal.y, line.mHitNormal.z);
    CSVector angles;
    Math_AnglesToPoint(angles, mPos, mPos - normal * 16384);
    new CFaceNode(this, angles.y, 0, 55, 200);
    SLeapParams leap;
    leap.mTarget = line.mHitPoint + normal * 120;
    leap.mSpeed = 200;
    leap.mFaceRate = 0;
    leap.mFaceTolerance = 500;
    new CLeapNode(this, leap, 1);
    Anim(24);
    if (decal) {
        new CBrontWallImpact(&line);
        Shake();
    }
    Rumble();
    Sound(75);
    SetState(BRONT_DAZED);
}

void CBront::Rumble() {
    if (!GameState.Vibration) return;
    if (Pad_GetActuator(0, 0) <= 2) Pad_Rumble(0, 6, 0, 1);
    if (Pad_GetActuator(0, 1) <= 2) Pad_Rumble(0, 10, 1, 200);
}

void CBront::Shake() {
    if (CCamera* pCam = Cam_Get()) pCam->Shake(SHAKE_BIG);
}

// ---- The states ----

void CBront::StateStart() {
    switch (mSubState) {
        case 0: {
            mLastAttackFrame = Bront_FrameCounter() - 155;
            int32_t floor = 0;
            if (!WorldServices.mpFloorHeight || !WorldServices.mpFloorHeight(mPos, 300, 300, &floor, nullptr)) break;
            mGroundY = floor;
            mPos.y = floor - (int32_t(mFootOffset) << 12);
            mStandY = floor;
            Anim(0);
            mSubState = 1;
            break;
        }
        case 1: SetState(BRONT_CHARGE_NOW); break;
        default: Sys_Assert("Unknown substate!"); return;
    }
    FollowGround(0, 100, 600);
}

void CBront::StateWalk() {
    ChooseIdleAnim();
    switch (mSubState) {
        case 0:
            StopAllActions();
            mThreat = 0;
            if (mRouteCount > 0 && mRouteCount < MAX_BADDY_ROUTE) {
                mBaddyFlags &= ~0x10000000u;
                SLeapParams leap;
                leap.mTarget = mRoute[mRouteCount];
                leap.mSpeed = 40;
                leap.mFaceRate = 40;
                leap.mFaceTolerance = 500;
                new CLeapNode(this, leap, 1);
                mSubState = 1;
            } else {
                SetState(BRONT_IDLE);
            }
            return;
        case 1:
            if (!TakeDone(1)) return;
            if (mRouteCount > 0)
                --mRouteCount;
            else if (!RunNextScript())
                SetState(BRONT_IDLE);
            if (mState == BRONT_WALK && !(mScriptFlags & 0x2)) mSubState = 0;
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}

void CBront::StateRoar() {
    switch (mSubState) {
        case 0:
            mStateTimer = 100;
            Anim(20);
            SoundPair(70);
            mSubState = 1;
            return;
        case 1:
            CountDown(&mStateTimer);
            if (!mAnimDone) return;
            if (mStateTimer > 0)
                Anim(0);
            else
                SetState(BRONT_IDLE);
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}

void CBront::StateRun() {
    const int32_t brake = mState == BRONT_RUSH ? 5000 : 200;
    CPlayer* pHero = Hero_Get();
    switch (mSubState) {
        case 0:
            mThreat = 100;
            StopAllActions();
            FaceHero();
            mStepCount = 0;
            mSubState = 1;
            break;
        case 1:
            ApplyMotion(false);
            if (TakeDone(2)) {
                Accelerate(240, -40, 0);
                Anim(1);
                mSubState = 2;
            }
            break;
        case 2:
            if (CheckCollision(0) & 0xd) {
                StopAllActions();
                SetState(BRONT_RECOVER);
                return;
            }
            if (mAnim == 1 && mAnimDone) Anim(2);
            if (!pHero || !PathClear(pHero->mPos, 1)) {
                SetState(BRONT_RECOVER);
                return;
            }
            if (HeroDistance() < brake) {
                Accelerate(160, 0, 8);
                Anim(3);
                mSubState = 3;
            }
            break;
        case 3:
            if (mAnim == 3 && mAnimDone) Anim(0);
            if (CheckCollision(0)) {
                StopAllActions();
                SetState(BRONT_IDLE);
                return;
            }
            if (TakeDone(8)) {
                StopAllActions();
                const int32_t d = HeroDistance();
                if (d >= 200) {
                    SetState(d <= 500 ? BRONT_IDLE : BRONT_CHARGE);
                } else if (HeroCrawling(pHero)) {
                    SetState(BRONT_STOMP);
                } else if (pHero && (pHero->mState & BRONT_HERO_KNOCKED_DOWN)) {
                    Anim(0);
                    mSubState = 4;
                } else {
                    SetState(BRONT_GORE);
                }
                return;
            }
            break;
        case 4:
            if (mAnimDone) SetState(BRONT_IDLE);
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
    mStepCount += mFrames;
    if (mState == BRONT_RUN && mStepCount >= 60) SetState(BRONT_CHARGE);
}

void CBront::StateGore() {
    switch (mSubState) {
        case 0:
            mThreat = 100;
            StopAllActions();
            FaceHero();
            mStepCount = 90 + Rand_Int(30);
            mSubState = 1;
            return;
        case 1: {
            mStepCount -= mFrames;
            if (!TakeDone(2) && mStepCount > 0) return;
            mStepCount = 0;
            SoundPair(200);
            if (mGoreToggle == 0) {
                Anim(10);
                new CAttackNode(this, 7, 0x7000, 6, 16);
                mGoreToggle = 1;
            } else {
                Anim(11);
                new CAttackNode(this, 7, 0xe00, 6, 16);
                mGoreToggle = 0;
            }
            mSubState = 2;
            return;
        }
        case 2:
            if (TakeDone(0x10) && StrikeHero(14, 11, 15, true)) {
                mSubState = 3;
                return;
            }
            if (mAnimDone) SetState(BRONT_IDLE);
            return;
        case 3:
            if (mAnimDone) SetState(BRONT_ROAR);
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}

void CBront::StateCharge() {
    CPlayer* pHero = Hero_Get();
    switch (mSubState) {
        case 0:
            mThreat = 100;
            StopAllActions();
            FaceHero();
            mStepCount = 90 + Rand_Int(30);
            if (mState == BRONT_CHARGE_NOW) {
                mSubState = 2;
                return;
            }
            Anim(9);
            Sound(73);
            Sound(74);
            mLastDistance = 60 + Rand_Int(30);
            mSubState = 1;
            return;
        case 1:
            CountDown(&mLastDistance);
            ApplyMotion(false);
            if (!mAnimDone) return;
            if (Utils_PickByDifficulty(1, 1, 0, 0) == 0 && (!pHero || !PathClear(pHero->mPos, 1))) {
                SetState(BRONT_RECOVER);
            } else if (mLastDistance > 0) {
                Anim(9);
                Sound(73);
            } else {
                mSubState = 2;
            }
            return;
        case 2:
            ApplyMotion(false);
            mStepCount -= mFrames;
            if (!TakeDone(2) && mStepCount > 0) return;
            mStepCount = 0;
            if (HeroCrawling(pHero)) {
                SetState(BRONT_STOMP);
                return;
            }
            Anim(4);
            Sound(66);
            SetState(BRONT_CHARGE_NOW, 3);
            return;
        case 3:
            if (!mAnimDone) return;
            Anim(5);
            Accelerate(80, Utils_PickByDifficulty(-500, -500, -500, -600), 8);
            mReactFlags &= ~BRONTREACT_FULL_SPEED;
            mLastDistance = HeroDistance();
            mSubState = 5;
            return;
        case 5: ChargeRun(); return;
        case 7:
            if (CheckCollision(1) & 0xd) return;
            if (TakeDone(8)) {
                StopAllActions();
                mItemFlags |= ITEMFLAG_TARGETABLE;
                SetState(BRONT_IDLE);
            }
            return;
        case 10:
            if (CheckCollision(1) & 0xd) return;
            mStepCount -= mFrames;
            if (mStepCount <= 0) {
                Anim(8);
                Accelerate(80, 0, 8);
                mSubState = 11;
            }
            return;
        case 11:
            if (CheckCollision(1) & 0xd) return;
            if (!TakeDone(8)) return;
            if (mReactFlags & BRONTREACT_STRUCK) {
                StopAllActions();
                FaceHero(2, 30, 0);
                Anim(20);
                SoundPair(70);
                mItemFlags |= ITEMFLAG_TARGETABLE;
                mSubState = 12;
            } else {
                SetState(BRONT_IDLE);
            }
            return;
        case 12:
            if (mAnimDone) SetState(BRONT_IDLE);
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}

void CBront::ChargeRun() {
    if (CheckCollision(1) & 0xd) return;  // the collision has chosen the state
    if (mAnimDone && (mAnim == 5 || mAnim == 12)) Anim(5);
    const int32_t d = HeroDistance();
    if (d < Utils_PickByDifficulty(600, 400, 340, 300)) {
        MarkActionNodes(false, 256, 0);
        mSpin.y = 0;
        mSpinAccel.y = 0;
    }
    CPlayer* pHero = Hero_Get();
    if (pHero && WorldServices.mpFindItemOnLine) {
        const bool dome = WebDomeCount != 0;
        CItem* pMet = WorldServices.mpFindItemOnLine(mMoveFrom, mPos, nullptr, MechList, this, dome ? 11000 : 6144);
        if (pMet == pHero) {
            if (dome) {
                SetState(BRONT_KNOCKED_DOWN);
                return;
            }
            StrikeHero(14, 12, 30, true);
            Anim(12);
            mReactFlags |= BRONTREACT_STRUCK;
            mSubState = 10;
            MarkActionNodes(false, 256, 0);
            mStepCount = 5;
            return;
        }
    }
    if (TakeDone(8)) mReactFlags |= BRONTREACT_FULL_SPEED;
    if (mAnimDone || ((mReactFlags & BRONTREACT_FULL_SPEED) && d > mLastDistance)) {
        mStepCount = 10;
        if (mLastDistance < 300) PlayLine(0, 3, 1);
        mReactFlags &= ~BRONTREACT_STRUCK;
        mSubState = 10;
        return;
    }
    mLastDistance = d;
    mStepCount += mFrames;
    if (mStepCount >= 300) {
        Anim(8);
        Accelerate(80, 0, 8);
        mSubState = 7;
    }
}

void CBront::StateKnockedDown() {
    switch (mSubState) {
        case 0:
            Rumble();
            Shake();
            StopAllActions();
            mItemFlags &= ~ITEMFLAG_TARGETABLE;
            Anim(17);
            mSubState = 1;
            return;
        case 1:
            if (!mAnimDone) return;
            if (mHealth <= 0) {
                SetState(BRONT_DEAD);
                return;
            }
            Anim(18);
            mSubState = 2;
            return;
        case 2:
            if (!mAnimDone) return;
            if (mAnim == 18) {
                mAngles.y = int16_t((mAngles.y - 2048) & ANGLE_MASK);
                Anim(21);
                return;
            }
            mItemFlags |= ITEMFLAG_TARGETABLE;
            Anim(0);
            SetState(BRONT_IDLE);
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}

void CBront::StateDazed() {
    const CPlayer* pHero = Hero_Get();
    const bool ignoring = pHero && pHero->mIgnoreInputFrames != 0;
    switch (mSubState) {
        case 0:
            mFrameBits |= BRONTFRAME_DAZED_HEAD;
            mReactFlags &= ~BRONTREACT_HIT_DAZED;
            new CStateWaitNode(this, 12);
            mSubState = 1;
            [[fallthrough]];
        case 1:
            if (!TakeDone(1)) return;
            mStateTimer = ignoring ? 900 : Utils_PickByDifficulty(200, 150, 120, 90);
            mSubState = 2;
            return;
        case 2:
            CountDown(&mStateTimer);
            if (!ignoring && mStateTimer > 60) mStateTimer = 60;
            mFrameBits |= BRONTFRAME_DAZED_HEAD;
            if (!mAnimDone) return;
            if (mStateTimer > 0) {
                Anim(22);
                return;
            }
            Anim(25);
            SetState(BRONT_DAZED_END, 3);
            Sound(72);
            if (mReactFlags & BRONTREACT_HIT_DAZED) PlayLine(9, 2, 1);
            return;
        case 3:
            if (mAnimDone) SetState(BRONT_IDLE);
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}

void CBront::StateElectrified() {
    mHurtFrames = 30;
    const int32_t drain = Utils_PickByDifficulty(250, 175, 125, 75);
    switch (mSubState) {
        case 0:
            mItemFlags &= ~ITEMFLAG_TARGETABLE;
            mFrameBits |= BRONTFRAME_DAZED_HEAD;
            Effects_Electrify(this);
            new CStateWaitNode(this, 17);
            if (mShockVoice == 0) mShockVoice = Sound(204);
            CycleAnim(30, 1);
            mStunFrames = Utils_PickByDifficulty(300, 300, 300, 300);
            mDrainRate = drain * 4096 / mStunFrames;
            mSavedHealth = mHealth;
            if (Rand_Int(4) == 0)
                PlayLine(12, 3, 0);
            else
                PlayLine(11, 1, 0);
            mSubState = 1;
            return;
        case 1:
            mFrameBits |= BRONTFRAME_DAZED_HEAD;
            if (mStunFrames > 0) {
                CountDown(&mStunFrames);
                mHealth = int16_t(((mStunFrames * mDrainRate) >> 12) + mSavedHealth - drain);
                if (mStunFrames == 0) RunAnim(30, mFrame, -1);
                return;
            }
            if (!mAnimDone) return;
            DCSFX_Stop(mShockVoice);
            mShockVoice = 0;
            if (mHealth > 0) {
                mItemFlags |= ITEMFLAG_TARGETABLE;
                CycleAnim(0, 1);
                PlayLine(6, 3, 1);
                SetState(BRONT_IDLE);
            } else {
                SetState(BRONT_DEAD);
            }
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}

void CBront::BreakNearbyObjects() {
    const CPlayer* pHero = const_cast<const CPlayer*>(Hero_Get());
    CItem* pCarried = pHero ? const_cast<CPlayer*>(pHero)->GetCarried() : nullptr;
    int32_t broken = 0;
    CItemWalk walk(EnvironmentalObjectList);
    while (CItem* p = walk.Next()) {
        if (broken >= 2) return;
        if (p->mType != MANIPOB || p == pCarried || Vec_ApproxDistance(p->mPos, mPos) >= 700) continue;
        static_cast<CManipOb*>(p)->Break();
        ++broken;
    }
}

void CBront::StateStomp() {
    CPlayer* pHero = Hero_Get();
    switch (mSubState) {
        case 0:
            StopAllActions();
            mHeightTimer = 0;
            mIdleTimer = 0;
            PlayLine(19, 1, 1);
            Anim(19);
            mSubState = 1;
            return;
        case 1:
            if (mFrame < 17) return;
            Sound(75);
            Shake();
            Rumble();
            Effects_BrontStomp(this);
            mSubState = 2;
            if (mState == BRONT_STOMP) {
                if (pHero && pHero->mCrawling && (pHero->mOnWall || pHero->mOnCeiling)) {
                    StrikeHero(6, 13, 30, false);
                    pHero->KnockOffWall();
                } else {
                    mSubState = 3;
                }
            } else {
                BreakNearbyObjects();
            }
            return;
        case 2:
            if (mAnimDone) SetState(mState == BRONT_STOMP_IDLE ? BRONT_IDLE : BRONT_ROAR);
            return;
        case 3:
            if (mAnimDone) SetState(BRONT_IDLE);
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}

void CBront::ChooseAfterHit() {
    if (ChooseAttack(1)) {
        const uint32_t d = DistanceToPlayer(0);
        if (mState == BRONT_CHARGE_NOW && d <= 500)
            mState = BRONT_RUN;
        else if ((mState == BRONT_RUN || mState == BRONT_RUSH) && d > 500)
            mState = BRONT_CHARGE_NOW;
        return;
    }
    Anim(0);
    SetState(BRONT_RECOVER);
}

void CBront::StateHitReaction() {
    switch (mSubState) {
        case 0:
            mThreat = 0;
            FaceHero(0, 80, 200);
            Anim(15);
            mStateTimer = Utils_PickByDifficulty(40, 30, 21, 21);
            mSubState = 1;
            return;
        case 1:
            if (CountDown(&mStateTimer) == 0) ChooseAfterHit();
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}

void CBront::StateSlide() {
    switch (mSubState) {
        case 0:
            Anim(15);
            FaceHero();
            mStateTimer = Utils_PickByDifficulty(40, 30, 21, 21);
            mSubState = 1;
            [[fallthrough]];
        case 1:
            ApplyMotion(true);
            CountDown(&mStateTimer);
            if (mCounter <= 0) {
                mVel.Clear();
                mSubState = 2;
            }
            return;
        case 2:
            if (CountDown(&mStateTimer) == 0) ChooseAfterHit();
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}

void CBront::StateTrapped() {
    auto* pWeb = static_cast<CTrapWebEffect*>(Mem_GetHandlePtr(mTrapWeb[0]));
    switch (mSubState) {
        case 0:
            new CStateWaitNode(this, 14);
            Anim(26);
            mCounter = 5;
            mWebSegments = 0;
            mStruggleFrames = 0;
            mSubState = 1;
            return;
        case 1: {
            if (mAnimDone) CycleAnim(27, 1);
            mFrameBits |= BRONTFRAME_TRAPPED;
            if (mStruggleFrames > 0) --mStruggleFrames;
            if (mCounter-- > 1) return;
            if (!pWeb || pWeb->mNumSegs == mWebSegments) {
                mSubState = 2;
                return;
            }
            mStruggleFrames += ((pWeb->mNumSegs - mWebSegments) * 4000) >> 12;
            mWebSegments = pWeb->mNumSegs;
            mCounter = 5;
            return;
        }
        case 2:
            mFrameBits |= BRONTFRAME_TRAPPED;
            if (CountDown(&mStruggleFrames) > 0) return;
            RunAnim(27, mAnim == 27 ? mFrame : 0, -1);
            mFootBits = 0;
            mSubState = 3;
            return;
        case 3:
            mFrameBits |= BRONTFRAME_TRAPPED;
            if (!mAnimDone) return;
            Anim(28);
            mSubState = 4;
            return;
        case 4:
            if (mFrame < 10) {
                mFrameBits |= BRONTFRAME_TRAPPED;
                return;
            }
            if (pWeb) pWeb->Break();
            mTrapWeb[0] = {nullptr, 0};
            SetState(BRONT_BREAK_FREE, 5);
            return;
        case 5:
            if (!mAnimDone) return;
            if (ChooseAttack(1)) {
                if ((mState == BRONT_RUN || mState == BRONT_RUSH) && DistanceToPlayer(0) > 500)
                    mState = BRONT_CHARGE_NOW;
                return;
            }
            Anim(0);
            SetState(BRONT_RECOVER);
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}

void CBront::StateDeath() {
    switch (mSubState) {
        case 0: {
            Sound(67);
            mThreat = 0;
            StopAllActions();
            mItemFlags &= ~ITEMFLAG_TARGETABLE;
            mCounter = 0;
            mBaddyFlags |= 0x1000;
            CancelSpeech();
            Anim(29);
            PlayLine(22, 1, 0);
            if (CPlayer* pHero = Hero_Get()) pHero->mIgnoreInputFrames = 32768;
            if (CCamera* pCam = Cam_Get()) {
                pCam->SetMode(CAMMODE_FOLLOW);
                pCam->SetTripodItem(this);
                pCam->SetFocusItem(this);
                pCam->SetOffsetX(0, 0);
                pCam->SetOffsetY(0, 0);
                pCam->SetOffsetZ(0, 0);
                pCam->SetDistXZ(424, 0);
                pCam->SetDistY(-104, 0);
            }
            mSubState = 1;
            return;
        }
        case 1:
            if (CCamera* pCam = Cam_Get()) pCam->SetAngle(FollowYaw.mValue + 32 * mFrames, 16);
            if (mAnimDone) mSubState = 4;
            return;
        case 4:
            mCounter += mFrames;
            if (mCounter > 60) {
                Die(0);
                mSubState = 3;
            }
            return;
        case 3: return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}
