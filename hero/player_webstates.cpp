// The hero's web-shot states: the trap, pull and ball shots, pulling an enemy in, and the web grab with
// its kick and punches; and the starter that picks the shot from the stick.
#include <algorithm>

#include "core/sound/dcsfx.h"
#include "core/system/sys.h"
#include "core/util/utils.h"
#include "hero/player_internal.h"
#include "hero/web.h"
#include "world/baddy.h"
#include "world/base/object_types.h"

namespace {
constexpr uint32_t HELD_FLAG = 0x40;  // the baddy is held by the web grab

uint8_t SideFromStick(int8_t stickY) { return stickY > 0 ? 2 : stickY < 0 ? 1 : 0; }

CBaddy* AsBaddy(CItem* p) {
    return p && (p->mItemFlags & CItem::ITEMFLAG_BADDY) ? static_cast<CBaddy*>(p) : nullptr;
}
}  // namespace

bool CPlayer::TryWebAttack() {
    SPadButton* b = mpInput->mButtons;
    if ((mWebButtonLatch && !b[BTN_WEB].mHeld) || GetCarried()) {
        mWebButtonLatch = 0;
        return false;
    }
    if (!b[BTN_WEB].mHeld || mWebButtonLatch) return false;
    mWebButtonLatch = 1;
    mWebDirectional = (mState == PS_STAND || (mStickX == 0 && mStickY == 0) || mMoveRamp < 7) ? 0 : 1;
    mWebDirLatches = 0;
    if (mWebDirectional) {
        if (mStickY < 0) mWebDirLatches |= 8;
        if (mStickY > 0) mWebDirLatches |= 4;
        if (mStickX < 0) mWebDirLatches |= 2;
        if (mStickX > 0) mWebDirLatches |= 1;
    }
    const uint32_t now = Player_Now();
    if (mStickX > 0 && !(mWebDirLatches & 1)) {
        mWebKind = 2;
        mShotFired = 0;
        mState = PS_PULLSHOT;
        SetMove(mCrawling ? 262 : 252, 0, -1);
        mPullSide = SideFromStick(mStickY);
    } else if (mStickX < 0 && !(mWebDirLatches & 2)) {
        mWebKind = 4;
        mShotFired = 0;
        mState = PS_BALLSHOT;
        SetMove(mCrawling ? 265 : 255, 0, -1);
    } else if (mStickY < 0 && !(mWebDirLatches & 8) && now - mWebFistTick > 30 && !mCrawling) {
        return StartWebFist();
    } else if (!mInTargetMode && (mStickY <= 0 || (mWebDirLatches & 4))) {
        if (mCrawling || !(b[BTN_PUNCH].mHeld || b[BTN_KICK].mHeld)) return TryTrapShot();
        StartWebGrab();
        return true;
    } else if (!mInTargetMode && mStickY > 0 && !(mWebDirLatches & 4)) {
        return !mCrawling && StartWebDome();
    } else {
        return TryTrapShot();
    }
    AimShot();
    return true;
}

bool CPlayer::TryTrapShot() {
    if (!mpInput->mButtons[BTN_WEB].mHeld || Player_Now() - mWebFistTick <= 30) return false;
    mWebKind = 1;
    mShotFired = 0;
    mState = PS_TRAPSHOT;
    SetMove(mCrawling ? 260 : 250, 0, -1);
    AimShot();
    return true;
}

bool CPlayer::StartWebFist() {
    if (!UseWebFluid(1024)) return false;
    SetMove(285, 0, -1);
    mState = PS_KNOCKDOWN;
    return true;
}

void CPlayer::StartWebGrab() {
    CBaddy* pGrab = Move_FindTarget(this, 190, -4096, 4096, 0);
    mhGrabbed = pGrab ? Mem_MakeHandle(pGrab) : SMemHandle{nullptr, 0};
    mGrabTick = Player_Now();
    mState = PS_WEBGRAB;
    SetMove(120, 0, -1);
}

bool CPlayer::StartWebDome() {
    if (!UseWebFluid(3072)) return false;
    mState = PS_DOME;
    SetMove(283, 0, -1);
    mDomeStartTick = Player_Now();
    Player_Sound(this, 34);
    auto* pDome = new CWebDome(this, mFireWeb);
    mhWebDome = pDome ? Mem_MakeHandle(pDome) : SMemHandle{nullptr, 0};
    return true;
}

// A shot faces the target outside target mode and turns by the aim inside it.
// A direction latched at a web press chooses no shot until the stick has left it.
void CPlayer::UpdateWebDirLatches() {
    if (mStickX < 1) mWebDirLatches &= uint8_t(~1);
    if (mStickX >= 0) mWebDirLatches &= uint8_t(~2);
    if (mStickY < 1) mWebDirLatches &= uint8_t(~4);
    if (mStickY >= 0) mWebDirLatches &= uint8_t(~8);
}

void CPlayer::AimShot() {
    mShotInTargetMode = mInTargetMode;
    if (!mInTargetMode) {
        if (CItem* pTarget = GetTarget())
            FaceTowards(pTarget->mPos);
        else
            mTurnTicks = 0;
        return;
    }
    SetHeading(mOnCeiling ? GetHeading() - AimYaw : GetHeading() + AimYaw, 0);
}

// A new yank web from the hand, fired at the aimed point (target mode) or along the default direction.
void CPlayer::FireShotWeb(int32_t hook, int32_t aimed, int32_t cost, bool atAim) {
    mpYankWeb = new CYankWeb(hook, mFireWeb);
    if (!mpYankWeb) return;
    CVector normal = mAimNormal;
    const int32_t r = FireWeb(aimed, cost, atAim ? mAimPoint : mPos, atAim ? 1 : 0, &normal);
    if (r & 1) {
        delete mpYankWeb;
        mpYankWeb = nullptr;
        if (mWebLoopVoice) DCSFX_Stop(mWebLoopVoice);
        mWebLoopVoice = 0;
        mLastShotResult = r;
        return;
    }
    mLastShotResult = r;
}

void CPlayer::StateTrapShot(int32_t) {
    // The animation that ended this frame, though a follow-on may already have replaced it.
    const int32_t ended = mAnimEnded;
    const int32_t anim = ended >= 0 ? ended : int32_t(mAnim);
    mIdleTicks = 0;
    const bool crawl = mCrawling != 0;
    if (anim == 250 || anim == 260) {
        if (mFrame < 5) {
            if (mStickX > 0 && !(mWebDirLatches & 1)) {
                mWebKind = 2;
                mState = PS_PULLSHOT;
                SetMove(crawl ? 262 : 252, 0, -1);
                mPullSide = SideFromStick(mStickY);
                mShotFired = 0;
                return;
            }
            if (mStickX < 0 && !(mWebDirLatches & 2)) {
                mWebKind = 4;
                mState = PS_BALLSHOT;
                SetMove(crawl ? 265 : 255, 0, -1);
                mShotFired = 0;
                return;
            }
            if (anim == 250) {
                SPadButton* b = mpInput->mButtons;
                if (mStickY < 0 && !(mWebDirLatches & 8) && Player_Now() - mWebFistTick >= 31 && !crawl) {
                    if (StartWebFist()) return;
                } else if (mStickY > 0 && !(mWebDirLatches & 4) && !crawl) {
                    if (StartWebDome()) return;
                } else if ((mStickY == 0 || (mWebDirLatches & 4)) && !mInTargetMode &&
                           (b[BTN_PUNCH].mHeld || b[BTN_KICK].mHeld)) {
                    StartWebGrab();
                    return;
                }
            }
        }
        if (ended == anim) {
            if (mWebLoopVoice) DCSFX_Stop(mWebLoopVoice);
            mWebLoopVoice = 0;
            if (mpYankWeb) mpYankWeb->Release();
            SetMove(crawl ? 261 : 251, 0, -1);
            return;
        }
        if (mFrame < 5) return;
        const int32_t aimed = !mShotInTargetMode;
        if (!mpYankWeb && !mShotFired) {
            mShotFired = 1;
            FireShotWeb(0, aimed, 256, mShotInTargetMode != 0);
            if (mpYankWeb && !(mLastShotResult & 2)) mpYankWeb->Release();
        } else if (mpYankWeb && mpInput->mButtons[BTN_WEB].mHeld) {
            if (mpYankWeb->mYankState == CYankWeb::FIRED) {
                if (mpYankWeb->Contact() != GetTarget()) {
                    mpYankWeb->Release();
                } else {
                    CVector normal = mAimNormal;
                    const int32_t r =
                        FireWeb(aimed, 128, mShotInTargetMode ? mAimPoint : mPos, mShotInTargetMode, &normal);
                    if (r & 1) {
                        delete mpYankWeb;
                        mpYankWeb = nullptr;
                        if (mWebLoopVoice) DCSFX_Stop(mWebLoopVoice);
                        mWebLoopVoice = 0;
                    } else if (!(r & 2)) {
                        mpYankWeb->Release();
                    }
                }
            }
            if (mpYankWeb && mpYankWeb->mYankState == CYankWeb::FIRED) mFrame = 5;
        }
        return;
    }
    if ((anim == 251 || anim == 261) && !TryJump() && ended == anim) {
        mWebDirectional = 0;
        SetIdleAnim();
    }
}

void CPlayer::StatePullShot(int32_t) {
    // The animation that ended this frame, though a follow-on may already have replaced it.
    const int32_t ended = mAnimEnded;
    const int32_t anim = ended >= 0 ? ended : int32_t(mAnim);
    mIdleTicks = 0;
    if (anim == 148) {
        if (mShotFired && mFrame >= 7) {
            const int16_t frame = mFrame;
            SetMove(154, frame, -1);
            return;
        }
        if (mFrame >= 5 && !mpYankWeb) {
            mShotFired = 1;
            mPullTime = 40;
            FireShotWeb(0, 1, 600, false);
            if (!mpYankWeb) return;
            if ((mLastShotResult & 8) || !GetTarget()) {
                mpYankWeb->Release();
                return;
            }
            mState = PS_PULLING;
            mStateStep = 0;
        }
        return;
    }
    if (anim == 252 || anim == 262) {
        const bool crawl = anim == 262;
        if (mFrame >= (crawl ? 9 : 5) && !mShotFired && !mpYankWeb) {
            mPullTime = crawl ? 64 : 40;
            mShotFired = 1;
            FireShotWeb(1, !mShotInTargetMode, 600, mShotInTargetMode != 0);
        }
        if (ended == anim) {
            // A pull line on a switch pressed it; there is nothing to pull in.
            if (CItem* pTarget = GetTarget(); pTarget && pTarget->mType == SWITCH) mhTarget = SMemHandle{nullptr, 0};
            mPullTime -= std::clamp(mFrames, 0, 6);
            if (mpYankWeb && GetTarget()) {
                SetMove(crawl ? 264 : 254, 0, -1);
                mState = PS_PULLING;
                mStateStep = 0;
            } else {
                if (mpYankWeb) mpYankWeb->Release();
                SetMove(crawl ? 263 : 253, 0, -1);
            }
        }
        return;
    }
    if ((anim == 253 || anim == 263 || anim == 154) && !TryJump() && ended == anim) SetIdleAnim();
}

void CPlayer::StatePulling(int32_t) {
    // The animation that ended this frame, though a follow-on may already have replaced it.
    const int32_t ended = mAnimEnded;
    const int32_t anim = ended >= 0 ? ended : int32_t(mAnim);
    mIdleTicks = 0;
    if (mStateStep && TryJump()) return;
    if (mpYankWeb && !mStateStep) {
        bool give = false;
        CVector v;
        void* pArc = nullptr;
        if (anim == 148 && mFrame > 13) {
            v = mForward * 32 + mUp * 16;
            pArc = BuildYankArc();
            give = true;
        } else if ((anim == 258 || anim == 268) && mFrame >= 9) {
            v = mSide * 24 + mUp * 16 + mForward * 24;
            give = true;
        } else if ((anim == 257 || anim == 267) && mFrame >= 9) {
            v = mSide * -24 + mUp * 16 + mForward * 24;
            give = true;
        } else if ((anim == 259 || anim == 269) && mFrame >= 9) {
            v = mForward * 32 + mUp * 16;
            give = true;
        }
        if (give) {
            mpYankWeb->Pull(v, pArc);
            mpYankWeb = nullptr;  // it lives on in WebList
            mStateStep = 1;
        }
    }
    if (ended != anim || ended < 0) return;
    static constexpr int16_t AFTER_254[3] = {259, 258, 257};
    static constexpr int16_t AFTER_264[3] = {269, 268, 267};
    if (anim == 148) {
        SetOrientation(true, CVector() - mForward);
        SetIdleAnim();
    } else if (anim == 254) {
        SetMove(AFTER_254[std::min<int32_t>(mPullSide, 2)], 0, -1);
    } else if (anim == 264) {
        SetMove(AFTER_264[std::min<int32_t>(mPullSide, 2)], 0, -1);
    } else {
        SetIdleAnim();
    }
}

void CPlayer::StateBallShot(int32_t) {
    // The animation that ended this frame, though a follow-on may already have replaced it.
    const int32_t ended = mAnimEnded;
    const int32_t anim = ended >= 0 ? ended : int32_t(mAnim);
    mIdleTicks = 0;
    auto Throw = [this] {
        mShotFired = 1;
        CVector normal = mAimNormal;
        mpYankWeb = nullptr;
        FireWeb(!mShotInTargetMode, 900, mShotInTargetMode ? mAimPoint : mPos, 0, &normal);
    };
    if (anim == 139) {
        if (ended == 139) {
            SetIdleAnim();
            return;
        }
        if (mFrame >= 3 && !mShotFired) Throw();
        if (mShotFired && TryJump()) return;
        if (mFrame <= 5) SprayHands(1, 0);
        return;
    }
    if (anim == 255 || anim == 265) {
        if (mFrame >= 5 && !mShotFired) Throw();
        if (mFrame <= 11) SprayHands(1, 1);
        if (ended == anim) SetMove(anim == 255 ? 256 : 266, 0, -1);
        return;
    }
    if ((anim == 256 || anim == 266) && !TryJump() && ended == anim) SetIdleAnim();
}

void CPlayer::StateWebGrab(int32_t) {
    // The animation that ended this frame, though a follow-on may already have replaced it.
    const int32_t ended = mAnimEnded;
    const int32_t anim = ended >= 0 ? ended : int32_t(mAnim);
    mIdleTicks = 0;
    CBaddy* pEnemy = AsBaddy(static_cast<CItem*>(Mem_GetHandlePtr(mhGrabbed)));
    if (anim == 120) {
        bool holds = false;
        if (pEnemy && !pEnemy->IsDead() && pEnemy->mHealth > 0) {
            const CVector off = pEnemy->mPos - mPos;
            const int64_t along = (int64_t(off.x) * mForward.x + int64_t(off.z) * mForward.z) >> 12;
            holds = along < 0 && Vec_DistanceXZ(pEnemy->mPos, mPos) <= 190 &&
                    pEnemy->GoToPoint(mPos - mForward * 32) != 0;
        }
        if (!holds) {
            SetMove(121, 0, -1);
            mhGrabbed = SMemHandle{nullptr, 0};
        }
        return;
    }
    if ((anim == 121 || anim == 122) && ended == anim) {
        SetIdleAnim();
        return;
    }
    if (mAnim != 123) return;
    if (TryJump()) {
        if (pEnemy) pEnemy->mBaddyFlags &= ~HELD_FLAG;
        mhGrabbed = SMemHandle{nullptr, 0};
        return;
    }
    TryMove(false);
    if (mStickX == 0 && mStickY == 0) ClearTurn();
    const bool boss = pEnemy && pEnemy->mType == THRAKUL;
    const uint32_t hold = boss ? uint32_t(Utils_PickByDifficulty(420, 120, 120, 60)) : 300u;
    SPadButton* b = mpInput->mButtons;
    if (!pEnemy || Player_Now() - mGrabTick > hold) {
        if (pEnemy) pEnemy->mBaddyFlags &= ~HELD_FLAG;
        SetMove(122, 0, -1);
        mhGrabbed = SMemHandle{nullptr, 0};
    } else if (b[BTN_PUNCH].mPressed && !boss) {
        mState = PS_GRABPUNCH;
        SetMove(125, 0, -1);
        mGrabTick = Player_Now();
    } else if (b[BTN_KICK].mPressed) {
        mState = PS_GRABKICK;
        SetMove(124, 0, -1);
    }
}

void CPlayer::StateGrabKick(int32_t) {
    // The animation that ended this frame, though a follow-on may already have replaced it.
    const int32_t ended = mAnimEnded;
    const int32_t anim = ended >= 0 ? ended : int32_t(mAnim);
    mIdleTicks = 0;
    if (ended == 124) {
        SetIdleAnim();
        return;
    }
    CBaddy* pEnemy = AsBaddy(static_cast<CItem*>(Mem_GetHandlePtr(mhGrabbed)));
    if (anim == 124 && mFrame >= 16 && pEnemy && pEnemy->mHealth > 0) {
        HITINFO hit;
        hit.mFlags = 30;
        hit.mKind = 2;
        hit.mDamage = int16_t(Player_ScaleByDifficulty(70));
        Vec_Normalise(CVector(-mForward.x, 0, -mForward.z), hit.mDirection);
        hit.mSlideSpeed = 600;
        hit.mSlideFrames = 16;
        mhGrabbed = SMemHandle{nullptr, 0};
        pEnemy->Hit(&hit);
        RenewFightHeat(360);
        Player_Sound(this, 16);
    }
}

void CPlayer::StateGrabPunch(int32_t) {
    // The animation that ended this frame, though a follow-on may already have replaced it.
    const int32_t ended = mAnimEnded;
    const int32_t anim = ended >= 0 ? ended : int32_t(mAnim);
    mIdleTicks = 0;
    mHeadLook = 0;
    SPadButton* b = mpInput->mButtons;
    if (anim == 125) b[BTN_JUMP].mPressed = 0;
    const bool jump = b[BTN_JUMP].mPressed != 0;
    CBaddy* pEnemy = AsBaddy(static_cast<CItem*>(Mem_GetHandlePtr(mhGrabbed)));
    if (!pEnemy) Sys_Assert("Lost grab target");
    if (!pEnemy || pEnemy->mHealth < 1 || Player_Now() - mGrabTick > 300 || jump) {
        mHeadLook = 1;
        mState = PS_FALL;
        SetMove(127, 0, -1);
        mhGrabbed = SMemHandle{nullptr, 0};
        mVel.x += mForward.x * 24;
        mVel.z += mForward.z * 24;
        mVel.y -= 0x40000;
    } else if (ended == 126) {
        HITINFO hit;
        hit.mFlags = 6;
        hit.mKind = 3;
        hit.mDamage = int16_t(Player_ScaleByDifficulty(20));
        pEnemy->Hit(&hit);
        RenewFightHeat(360);
        SpawnHitEffect(mPos - mForward * 32 + mUp * 64, 0);
        Player_Sound(this, 16);
    } else if (anim == 128 && b[BTN_PUNCH].mPressed) {
        SetMove(126, 0, -1);
    }
    b[BTN_PUNCH].mPressed = 0;
}
