// The hero's ground and air starters, his idle animation, and his reactions to damage: hits, death
// and being knocked off a wall.
#include <algorithm>

#include "core/input/pad.h"
#include "core/modules/module.h"
#include "core/probe/utils_probe.h"
#include "core/save/savegame.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/sound/dcsfx.h"
#include "effects/bit.h"
#include "hero/player.h"
#include "hero/player_internal.h"
#include "world/camera.h"
#include "world/base/object_types.h"
#include "world/objects/manipob.h"

namespace {
// Starts and ends the hero's moves by pairing an animation, set through SetMove, with a state in
// mState. The Try methods return true once they have changed the state; a false may still have
// begun a turn or used up a jump press. Hit spends armour, then health, and passes a fatal blow to
// Die, which uses KnockOffWall to bring a crawling hero down first. TryLandFromFall sends a hard
// landing through the same Hit. Y grows downward and 4096 stands for one, so a ground normal of
// (0, -4096, 0) is a level floor, and leaving a wall or ceiling restores it along with the crawl
// flags.
bool StickMoved(const CPlayer* p) { return p->mStickX != 0 || p->mStickY != 0; }
bool HeavyCarried(CItem* p) {
    return p && p->mType == MANIPOB && (static_cast<CManipOb*>(p)->mManipFlags & CManipOb::MANIPFLAG_HEAVY);
}
CVector FlatUnit(const CVector& v) {
    CVector f(v.x, 0, v.z), out;
    Vec_Normalise(f, out);
    return out;
}
}  // namespace

// Picks the resting animation from the one now playing, so a crawl, a carry or a half-finished
// move settles into its own pose. The state becomes PS_STAND even where the animation is left to
// run on.
void CPlayer::SetIdleAnim() {
    const int32_t a = mAnim;
    switch (a) {
        case 50: case 51: case 60: case 63: case 72: case 75: case 14: SetMove(55, 0, -1); break;
        case 52: case 66: case 69: case 78: case 81: SetMove(56, 0, -1); break;
        case 20: case 130: case 134: break;
        // The frame decides which rest pose is nearest: frame 12 gives 12, frame 5 or 16 gives 13,
        // frame 2 or 20 gives 11. The narrow range must be tested first because the wide one
        // contains it.
        case 21: SetMove(mFrame >= 10 && mFrame <= 14 ? 12 : (mFrame >= 4 && mFrame <= 17) ? 13 : 11, 0, -1); break;
        case 129: SetMove(130, 0, -1); break;
        case 133: SetMove(134, 0, -1); break;
        case 196: SetMove(200, 0, -1); break;
        case 190: SetMove(194, 0, -1); break;
        default:
            if ((a == 57 || a == 58) && mAnimDir == 1) break;
            if (mCrawling) SetMove(19, 0, -1);
            else if (CItem* p = GetCarried()) SetMove(HeavyCarried(p) ? 200 : 194, 0, -1);
            else SetMove(0, 0, -1);
            break;
    }
    mState = PS_STAND;
}

// Returns true when a walk or a turnabout has begun. A stick well off the heading only starts a
// turn and gives false, so the walk waits until a later call finds him nearly facing the right
// way.
bool CPlayer::TryMove(bool allowStart) {
    if ((mState == PS_STAND && mpInput->mButtons[BTN_TARGET].mHeld) || mInTargetMode || !StickMoved(this))
        return false;
    if (mAnim == 227 || mAnim == 234 || mAnim == 281) return false;
    mIdleTicks = 0;
    // On a wall the stick angle is used as it is; elsewhere it is relative to the camera. Angles
    // run 4096 to the circle and the mask handles the wrap: a heading of 4000 and a wish of 100
    // differ by 196, not -3900.
    const int32_t w = (mOnWall ? mStickAngle : mStickAngle + Player_CameraYaw()) & 0xfff;
    const int32_t d = (w - GetHeading()) & 0xfff;
    // Within 45 degrees of straight behind (1536 to 2560), a hero in one of these standing
    // animations plays the turnabout instead of swivelling. This happens even when allowStart is
    // false.
    if (d > 1536 && d < 2560 && (mAnim == 0 || mAnim == 11 || mAnim == 12 || mAnim == 13)) {
        SetMove(31, 0, -1);
        mTurnTicks = 0;
        mState = PS_TURNABOUT;
        return true;
    }
    if (d >= 128 && d <= 3968) {
        // A turn already heading within 64 units of the wish is left alone; restarting it on every
        // call would keep it from running its course.
        if (!(mTurnTicks > 0 && std::abs(Math_AngleDelta(mTurnTarget, w)) <= 64)) {
            SetHeading(w, 1);
            mCamAligned = 0;
        }
        return false;
    }
    if (!allowStart) return false;
    mState = PS_MOVE;
    mWallPushTicks = 0;
    if (mOnEdgeFace) SetMove(58, 0, -1);
    else if (mCrawling) SetMove(57, 0, -1);
    else if (mAnim == 200) SetMove(197, 0, -1);
    else if (mAnim == 194) SetMove(191, 0, -1);
    else SetMove(1, 0, -1);
    return true;
}

// Each bit chooses between two parts: one gets its hidden bit set and the other gets it cleared,
// so the two are never both shown or both hidden. With bits equal to 1, parts 5 and 11 are hidden
// and 6 and 10 are shown.
void CPlayer::SelectHandParts(int32_t bits) {
    uint32_t& hidden = mHiddenParts[0];
    hidden = (bits & 1) ? (hidden | 1u << 5) & ~(1u << 6) : (hidden | 1u << 6) & ~(1u << 5);
    hidden = (bits & 2) ? (hidden | 1u << 10) & ~(1u << 11) : (hidden | 1u << 11) & ~(1u << 10);
}

// Returns 0 when the hit is ignored and 1 when it counts. The flags say which fields apply: 0x02
// for the kind, 0x04 for the damage, and 0x08 lets kind 8 push him.
int32_t CPlayer::Hit(HITINFO* pHit) {
    const uint32_t now = Player_Now();
    if (Player_Invulnerable() || mIgnoreInputFrames || mInCutScene || mHitImmuneTicks > 0 ||
        (mState & (PS_DEAD | PS_DOME)) || (mState == PS_KNOCKDOWN && mAnim != 285))
        return 0;
    const bool kindGiven = pHit->mFlags & 0x02;
    if (kindGiven && pHit->mKind == 10 && mState == PS_ATTACK) {
        Player_Sound(this, 17);
        return 0;
    }
    if (mWebLoopVoice) DCSFX_Stop(mWebLoopVoice);
    mWebLoopVoice = 0;
    if (CCamera* pCam = Cam_Get(); pCam && pCam->mAlignOnHit && !mCrawling) AlignCamera(0);
    if (mState == PS_SEIZED && !(kindGiven && pHit->mKind == 17)) return 0;
    RenewFightHeat(240);
    StopAttackTrail();
    // Recorded before anything below can change the state, so it keeps what he was doing when
    // struck.
    mLastHitState = mState;
    mLastHitTick = now;
    DropCarried(CVector());

    if (pHit->mFlags & 0x04) {
        int32_t damage = pHit->mDamage;
        if (mArmourOn) {
            mArmour -= damage;
            damage = 0;
            // The armour takes the whole blow, and only what it could not cover reaches health: 10
            // armour against 25 damage goes to -15, so 15 is passed on. The remainder must be read
            // before the armour is reset to zero.
            if (mArmour < 0) {
                damage = -mArmour;
                SetArmour(0);  // the portrait, the suit and both armour flags
                mArmour = 0;
                SCarriedState s = Player_ReadCarriedState();
                s.mArmourOn = 0;
                Player_WriteCarriedState(s);
            }
        }
        mHealth = int16_t(mHealth - damage);
        // Kind 16 drains health quietly, leaving before the hurt sound, the death check and the
        // knock-back.
        if (kindGiven && pHit->mKind == 16) return 1;
        if (now - mLastHurtSoundTick > 30) {
            Player_Sound(this, 18 + Rand_Int(3));
            mLastHurtSoundTick = now;
        }
        if (mHealth <= 0) {
            CancelSpeech();
            if (mInTargetMode) LeaveTargetMode();
            if (mpYankWeb) mpYankWeb->Release();
            // Returning straight after Die keeps the knock-back below from replacing the death
            // animation and state.
            Die(0);
            return 1;
        }
    }
    // Done ahead of the airborne exit, so a hero in mid-jump is electrified too. UpdateStates
    // counts the 120 ticks down and stops the effect.
    if (kindGiven && pHit->mKind == 26) {
        mElectrified = 1;
        mElectrifyTicks = 120;
        Effects_Electrify(this);
    }
    // A dive is spared the knock-back only until it lands.
    if ((mState & (PS_JUMP | PS_FALL | PS_SWINGFIRED | PS_SWING | PS_CRAWLIN | PS_CRAWLOUT | PS_ZIPUP | PS_SEIZED)) ||
        (mState == PS_DIVE && mDiveLanded == 0))
        return 1;

    int32_t anim = mCrawling ? 181 : 170;
    if (kindGiven) {
        const int32_t k = pHit->mKind;
        if (k == 10 && !mCrawling) anim = 187;
        if (k == 8 && (pHit->mFlags & 0x08)) {
            const int32_t e = Player_Elapsed(this);
            // The point the push would carry him to this frame, at the same 48 per tick as the
            // velocity below. The push is given only if the line to that point passes the sight
            // test.
            const CVector to(mPos.x + pHit->mDirection.x * e * 48, mPos.y, mPos.z + pHit->mDirection.z * e * 48);
            if (Utils_LineOfSight(mPos, to, nullptr, 0)) {
                mVel.x = pHit->mDirection.x * 48;
                mVel.z = pHit->mDirection.z * 48;
            }
        }
        if (k == 9 || k == 11 || k == 14 || k == 15 || k == 26) {
            if (mOnWall || mOnCeiling) {
                mCrawling = 0;
                mOnWall = mOnCeiling = 0;
                mGroundNormal = CSVector(0, -4096, 0);
                SetOrientation(true, FlatUnit(mForward));
                anim = 176;
            } else {
                SetOrientation(true, FlatUnit(pHit->mDirection));
                anim = 172;
                // Cancels any turn in progress, which would otherwise rotate him away from the
                // direction just set.
                mTurnTicks = 0;
                if (k == 26) {
                    mVel.x = pHit->mDirection.x * 48;
                    mVel.z = pHit->mDirection.z * 48;
                }
            }
        }
        if (k == 12) {
            if (mOnWall || mOnCeiling) {
                mCrawling = 0;
                mOnWall = mOnCeiling = 0;
                mGroundNormal = CSVector(0, -4096, 0);
                SetOrientation(false, CVector(0, 4096, 0));
            }
            mVel.x = mVel.z = 0;
            anim = 176;
            mVel.y = -0x80000;
        }
    }
    SetMove(anim, 0, -1);
    mState = PS_KNOCKDOWN;
    if (mpYankWeb) mpYankWeb->Release();
    return 1;
}

// A forced death ends the level without an animation. Otherwise the hero may first have to come
// down: from a web line, a wall or the air he is put into a falling pose, and PS_DEAD is not set
// by that call.
void CPlayer::Die(int32_t forced) {
    if (forced) {
        // The level number is the high part of the id: 0x0A01 gives 10, which lies in the range
        // that goes to the training module.
        const int32_t level = Player_LevelId() >> 8;
        if (level >= 9 && level <= 23)
            Module_Call("training", 1, 0, 0);
        else
            Player_SetEndCode(2);
        return;
    }
    mHealth = 0;
    if (mOnWebLine) {
        mOnWebLine = 0;
        mState = PS_KNOCKDOWN;
        SetMove(176, 0, -1);
        delete mpSwingWeb;
        mpSwingWeb = nullptr;
        if (CCamera* pCam = Cam_Get()) pCam->mTripodHook = -1;
        return;
    }
    if (KnockOffWall()) {
        // Replaces the animation 175 that KnockOffWall has just set.
        SetMove(176, 0, -1);
        return;
    }
    switch (mState) {
        case PS_STAND: case PS_LAND: case PS_MOVE: case PS_TAKEOFF: case PS_KNOCKDOWN: {
            mVel.Clear();
            mState = PS_DEAD;
            if (mAnim == 176 || mAnim == 178) {
                SetMove(182, 0, -1);
                Player_Sound(this, 9);
            } else {
                SetMove(171, 0, -1);
            }
            Player_Sound(this, 36);
            break;
        }
        case PS_JUMP: case PS_FALL:
            if (mAnim != 176) {
                SetMove(176, 0, -1);
                mState = PS_FALL;
            }
            break;
        case PS_DEAD: break;
        default:
            mVel.Clear();
            mState = PS_DEAD;
            SetMove(171, 0, -1);
            Player_Sound(this, 36);
            break;
    }
}

bool CPlayer::KnockOffWall() {
    if (!mCrawling || !(mOnWall || mOnCeiling)) return false;
    if (mInTargetMode) LeaveTargetMode();
    mCrawling = 0;
    mState = PS_KNOCKDOWN;
    mGroundNormal = CSVector(0, -4096, 0);
    SetMove(175, 0, -1);
    mNoSteer = 1;
    if (mOnWall) {
        SetOrientation(true, mUp);
        mOnWall = 0;
    } else {
        SetOrientation(true, mForward);
        mOnCeiling = 0;
    }
    return true;
}

// ---- The air starters. ----
bool CPlayer::TryJump() {
    SPadButton& jump = mpInput->mButtons[BTN_JUMP];
    if (!jump.mPressed) return false;
    // The press is used up before the checks below, so a refused jump is not tried again from the
    // same press.
    jump.mPressed = mCutSceneButtons[BTN_JUMP].mPressed = 0;
    if (mInTargetMode || GetCarried()) return false;
    if (!mCrawling) {
        mJumpSpeed = -0x3c000;
        if (mpStandOn && mpStandOn->mVel.y < 0) {
            const int32_t v = mpStandOn->mVel.y;
            // A rising platform adds its speed to the jump, doubled when it is fast: -0x10000
            // gives -0x4C000 in all, while -0x50000 counts twice and gives -0xDC000.
            mJumpSpeed += v < -0x40000 ? 2 * v : v;
        }
        if (mState == PS_MOVE) {
            SetMove(223, 5, -1);
            mRunningJump = 1;
        } else {
            SetMove(210, 4, -1);
            mRunningJump = 0;
        }
        mState = PS_TAKEOFF;
        if (mContact & CONTACT_WALL) mMoveRamp = 0;
    } else if (mOnWall) {
        SetMove(216, 0, -1);
        // Copied before the normal is reset, because the new facing comes from the wall he is
        // leaving.
        const CVector n(mGroundNormal.x, mGroundNormal.y, mGroundNormal.z);
        const int32_t a = mStickAngle & 0xfff;
        const bool away = StickMoved(this) && a > 1536 && a < 2560;
        mGroundNormal = CSVector(0, -4096, 0);
        SetOrientation(true, away ? n * -1 : n);
        mOnWall = 0;
        mCrawling = 0;
        mState = PS_FALL;
    } else if (mOnCeiling) {
        SetMove(212, 0, -1);
        mGroundNormal = CSVector(0, -4096, 0);
        SetOrientation(true, mForward);
        mOnCeiling = 0;
        mCrawling = 0;
        mState = PS_FALL;
    } else {
        return false;
    }
    Player_Sound(this, 9);
    mJumpReleased = 0;
    return true;
}

// Grace frames delay the fall: starting from 4, three calls return false and the fourth lets go.
// With zero he falls at once.
bool CPlayer::TryFall() {
    if (mContact & CONTACT_GROUND) return false;
    if (mFallGraceFrames) {
        --mFallGraceFrames;
        if (mFallGraceFrames) return false;
    }
    DropCarried(mUp * 4);
    // TryLandFromFall measures the drop from this height.
    mFallStartY = mPos.y;
    SetMove(212, 0, -1);
    mRunningJump = mNoSteer = mNoAirTurn = 0;
    if (mCrawling) {
        mCrawling = 0;
        mGroundNormal = CSVector(0, -4096, 0);
        SetOrientation(true, CVector(0, 0, 4096));
    }
    mState = PS_FALL;
    return true;
}

bool CPlayer::TryLandFromFall() {
    if (!(mContact & CONTACT_GROUND)) return false;
    if (mFootStepBank)
        Player_Sound(this, 0x8000 | (80 + Rand_Int(4)));
    else
        Player_Sound(this, 9);
    const int32_t fall = (mPos.y - mFallStartY) >> 12;
    bool damaged = false;
    if (mDropDamageMin && fall > mDropDamageMin) {
        // An unset or inverted range has no ramp: the whole of the health goes.
        const int32_t range = mDropDamageMax - mDropDamageMin;
        // Damage rises evenly across the range: with limits 10 and 30, a drop of 20 and a full
        // health of 100, it is 10 * 100 / 20 = 50. The 64-bit product keeps a long drop from
        // overflowing.
        int32_t damage = range > 0 ? int32_t(int64_t(fall - mDropDamageMin) * mMaxHealth / range) : mMaxHealth;
        damage = std::clamp<int32_t>(damage, 0, std::max<int32_t>(mHealth, 0));
        HITINFO hit;
        hit.mFlags = 0x04;
        hit.mDamage = int16_t(damage);
        Hit(&hit);
        damaged = true;
        // The drop has been paid for, so the measure starts again from here.
        mFallStartY = mPos.y;
        if (mHealth <= 0) {
            // Put down on the ground first, so the death plays there and the fall is over.
            SetMove(178, 0, -1);
            mState = PS_LAND;
            Die(0);
            return true;
        }
    }
    if (!damaged && GameState.Vibration && Pad_GetActuator(0, 0) <= 2) Pad_Rumble(0, 4, 0, 0);
    const bool stick = StickMoved(this);
    int32_t land = 213;
    switch (mAnim) {
        case 175: case 176: land = 178; break;
        case 225: land = stick ? 229 : 230; break;
        case 232: land = stick ? 236 : 237; break;
        case 226: case 228: case 233: case 235:
            if (mRunningJump) land = stick ? 229 : 230;
            break;
        default: break;
    }
    SetMove(land, 0, -1);
    mState = PS_LAND;
    return true;
}
