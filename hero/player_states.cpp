// The hero's movement states on the ground and in the air: standing, moving, take-off, airborne,
// falling, landing, dead, turning about and knocked down.
#include <algorithm>

#include "core/save/savegame.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "effects/bit.h"
#include "effects/screen.h"
#include "hero/player.h"
#include "hero/player_internal.h"

namespace {
bool StickMoved(const CPlayer* p) { return p->mStickX != 0 || p->mStickY != 0; }
// The hit counts for ticks 0 to 5 after it: a difference of 5 passes, 6 fails. The state is tested
// as a bit mask against mLastHitState, so a hit taken in another state does not disturb this one.
bool HitRecently(const CPlayer* p, uint32_t state) {
    return (p->mLastHitState & state) && Player_Now() - p->mLastHitTick < 6;
}
// StateFall asks this to tell whether a falling pose is already playing. Each pose that StateFall
// picks must be listed here, or it would restart the fall's height and tick on every pass.
bool IsFallAnim(int32_t a) {
    static constexpr int16_t FALLS[] = {127, 175, 176, 211, 212, 215, 216, 218, 219, 221, 222, 224, 225,
                                        226, 228, 231, 232, 233, 235, 238, 239, 240, 241, 276, 278};
    return std::find(std::begin(FALLS), std::end(FALLS), a) != std::end(FALLS);
}
// Up is negative y. The platform's own vertical speed is added so that the jump starts relative to
// it: on one rising at -0x10000 the jump speed is -0x4c000. mJumpHold and mJumpRise are both set
// above zero because StateJump goes over to falling once neither is.
void StartJumpHold(CPlayer* p) {
    p->mJumpHold = 0x70000;
    p->mJumpSpeed = -0x3c000 + (p->mpStandOn ? p->mpStandOn->mVel.y : 0);
    p->mState = PS_JUMP;
    p->mJumpRise = 0xa8000;
}
}  // namespace

// The switch reads mState once, so a handler that changes state leaves the new state's handler to
// the next call. In many handlers the Try calls stand in order of priority and the first that
// succeeds ends the pass, since code further down could overwrite the animation or state it has
// just set.
void CPlayer::RunStateBranch(int32_t ended) {
    switch (mState) {
        case PS_STAND: StateStand(ended); break;
        case PS_JUMP: StateJump(ended); break;
        case PS_FALL: StateFall(ended); break;
        case PS_LAND: StateLand(ended); break;
        case PS_MOVE: StateMove(ended); break;
        case PS_TAKEOFF: StateTakeOff(ended); break;
        case PS_DEAD: StateDead(ended); break;
        case PS_TURNABOUT: StateTurnAbout(ended); break;
        case PS_KNOCKDOWN: StateKnockDown(ended); break;
        case PS_ATTACK: StateAttack(ended); break;
        case PS_DIVE: StateDive(ended); break;
        case PS_SEIZED: StateSeized(ended); break;
        case PS_PICKUP: StatePickUp(ended); break;
        case PS_THROW: StateThrow(ended); break;
        case PS_SWITCH: StateUseSwitch(ended); break;
        case PS_ZIP: StateZip(ended); break;
        case PS_SWINGFIRED: StateSwingFired(ended); break;
        case PS_SWING: StateSwing(ended); break;
        case PS_ZIPUP: StateZipUp(ended); break;
        case PS_DOME: StateDome(ended); break;
        case PS_CRAWLIN: StateCrawlIn(ended); break;
        case PS_CRAWLOUT: StateCrawlOut(ended); break;
        case PS_STICKWALL: StateStickWall(ended); break;
        case PS_TRAPSHOT: StateTrapShot(ended); break;
        case PS_PULLSHOT: StatePullShot(ended); break;
        case PS_PULLING: StatePulling(ended); break;
        case PS_BALLSHOT: StateBallShot(ended); break;
        case PS_WEBGRAB: StateWebGrab(ended); break;
        case PS_GRABKICK: StateGrabKick(ended); break;
        case PS_GRABPUNCH: StateGrabPunch(ended); break;
        case 0: break;
        default: break;  // the states of the fights, webs and cut scenes come with them
    }
}

void CPlayer::StateStand(int32_t ended) {
    if (TryFall()) return;
    // YoyoStep sets 292 to end the yo-yo; while it plays, input is not looked at, but the fall
    // check above still runs.
    if (mAnim == 292) return;
    if (YoyoStep()) return;
    if (TryWebAttack() || TryZipLineUp() || TryAttack() || TryLeapAttack() || TryWebSwing() ||
        TryZipLineUpInAir() || TryJump() || TryMove(true))
        return;
    if (!mInTargetMode) mIdleTicks = uint16_t(mIdleTicks + Player_Elapsed(this));
    if (mTurnTicks == 0) {
        if (mAnim >= 27 && mAnim <= 30) SetMove(mCrawling ? 19 : 0, 0, -1);
    } else {
        mIdleTicks = 0;
        if (mAnim != 200 && mAnim != 194) {
            const int32_t want = mCrawling ? (mTurnRate < 1 ? 30 : 29) : (mTurnRate < 1 ? 28 : 27);
            if (mAnim != want) SetMove(want, 0, -1);
        }
    }
    // This does nothing until animation 290 has reached frame 4. YoyoStep lets the pass come this
    // far as long as no line exists; once StartYoyo has made one, YoyoStep takes over.
    StartYoyo();
    // Fidgets: the yo-yo needs a crawlable surface overhead.
    if (!mInTargetMode && ended == 0 && mIdleTicks > 240) {
        const int32_t r = Rand_Int(100);
        // The call also stores the point and normal that StartYoyo fires at, so it must come
        // before 290 can be chosen. With a chance of 0 the roll splits evenly between 293 and 294;
        // with 50, rolls 0 to 49 give 290, 50 to 74 give 293 and the rest 294.
        const int32_t c = YoyoChance();
        SetMove(r < c ? 290 : r < c + (100 - c) / 2 ? 293 : 294, 0, -1);
    }
    if (mInTargetMode) {
        const int32_t idle = mCrawling ? 19 : 0;
        if (mAnim != idle) SetMove(idle, 0, -1);
    }
}

void CPlayer::StateJump(int32_t) {
    if (TryCatchCeiling() || TryDiveAttack() || TryWebSwing() || TryZipLineUp() || TryZipLineUpInAir()) return;
    if (mAnimDone) {
        if (mAnim == 231) SetMove(232, 0, -1);
        else if (mAnim == 215) SetMove(216, 0, -1);
    }
    // Letting go of jump drops mJumpRise at once but leaves mJumpHold alone, so the state still
    // lasts until that has run down too. On difficulty 0 in level 0x705 the release is ignored.
    if (!mpInput->mButtons[BTN_JUMP].mHeld && !(Difficulty == 0 && Player_LevelId() == 0x705)) mJumpRise = 0;
    if (HitRecently(this, PS_JUMP) && HasGroundBelow()) {
        SetMove(175, 0, -1);
        mVel.x = mVel.z = 0;
        mState = PS_KNOCKDOWN;
        mRecoverToFall = 0;
    } else if (mJumpHold <= 0 && mJumpRise <= 0) {
        mState = PS_FALL;
    }
}

void CPlayer::StateFall(int32_t) {
    // The tick count is 16-bit: 480 ticks still fall, 481 restart the level, with or without health.
    if (mFallTicks > FALL_RESTART_TICKS) Player_SetEndCode(8);
    // Without health he can no longer catch walls or start a web; the pass just waits for the
    // landing and lets him die there.
    if (mHealth <= 0) {
        if (TryLandFromFall()) Die(0);
        return;
    }
    if (TryLandFromFall() || TryCatchWall() || TryCatchCeiling() || TryDiveAttack() || TryWebSwing() ||
        TryZipLineUp() || TryZipLineUpInAir())
        return;
    if (mAnimDone && (mAnim == 215 || mAnim == 127)) SetMove(216, 0, -1);
    if (HitRecently(this, PS_FALL) && HasGroundBelow()) {
        SetMove(175, 0, -1);
        mState = PS_KNOCKDOWN;
        mRecoverToFall = 0;
        return;
    }
    // Zero is a sign of its own here: going from -300 to 0 counts as a change, and so does 0 to
    // 200. A change restarts the fall's height and tick below, so the rise before the top is not
    // measured as falling.
    const bool sameSign = (mVel.y > 0) == (mPrevVelY > 0) && (mVel.y < 0) == (mPrevVelY < 0);
    if (!(sameSign && IsFallAnim(mAnim) && !(mFallFromWeb && mVel.y > 0))) {
        mFallStartY = mPos.y;
        mFallStartTick = Player_Now();
        if (mAnim != 175 && mAnim != 176) {
            int32_t next = 212;
            if (mFallFromWeb) {
                next = mAnim == 280 ? 278 : 276;
                mFallFromWeb = 0;
            } else {
                switch (mAnim) {
                    case 215: next = 216; break;
                    case 216: case 232: next = mAnim; break;
                    case 218: next = 219; break;
                    case 221: next = 222; break;
                    case 224: next = 225; break;
                    case 231: next = 232; break;
                    default: break;
                }
            }
            if (next != mAnim) SetMove(next, 0, -1);
        }
    }
    if (mNoSteer && Player_Now() - mFallStartTick > 30) mNoSteer = mNoAirTurn = 0;
}

void CPlayer::StateLand(int32_t) {
    if (TryFall()) return;
    if (mAnim != 178 && mAnim != 180) {
        if (TryMove(true) || TryJump() || TryAttack() || TryWebSwing() || TryZipLineUp() || TryZipLineUpInAir()) return;
    }
    mCanMove = mRunningJump;
    if (mAnimEnded >= 0 && mAnimEnded != 178) {
        if (mRunningJump && mpInput->mButtons[BTN_JUMP].mHeld) {
            const int32_t v = mpStandOn ? mpStandOn->mVel.y : 0;
            // A platform rising faster than 0x40000 counts double: v of -0x50000 gives -0xdc000,
            // while -0x10000 gives -0x4c000. StartJumpHold replaces the value when the take-off
            // animation ends.
            mJumpSpeed = v < -0x40000 ? 2 * v - 0x3c000 : v - 0x3c000;
            SetMove(223, 0, -1);
            mJumpReleased = 0;
            mState = PS_TAKEOFF;
            mJumpRise = mJumpHold * 3 / 2;
            if (mContact & CONTACT_WALL) mMoveRamp = 0;
        } else if (mRunningJump) {
            mState = PS_MOVE;
        } else {
            SetIdleAnim();
        }
    }
}

void CPlayer::StateMove(int32_t) {
    if (CItem* pCarried = GetCarried(); pCarried && (mContact & CONTACT_CARRY_WALL)) {
        SetMove(21, 0, -1);
        DropCarried(CVector());
    }
    if (TryFall() || TryWebAttack() || TryJump() || TryLeapAttack() || TryAttack() || TryWebAttack() ||
        TryStickToWall())
        return;
    if (!mCrawling && (TryWebSwing() || TryZipLineUp() || TryZipLineUpInAir())) return;
    if (TryCrawlTransition() || TryCrawlOverEdge() || StartFenceClimb()) {
        mVel.Clear();
        return;
    }
    if (!mInTargetMode && StickMoved(this)) {
        if (mAnimDone && (mAnim == 51 || mAnim == 85) && mOnEdgeFace) SetMove(52, 0, -1);
        else if (mAnimDone && mAnim == 52 && !mOnEdgeFace) SetMove(50, 0, -1);
        const int32_t want = mOnWall ? mStickAngle : (Player_CameraYaw() + mStickAngle);
        // Angles run 4096 to the full turn and the mask wraps the difference. The open range from
        // 1536 to 2560 is within 45 degrees of straight back: heading 3900 and wanted 1900 give
        // -2000, masked to 2096, so he can turn about.
        const int32_t d = (want - GetHeading()) & 0xfff;
        if (d > 1536 && d < 2560) {
            int32_t next = -1;
            if (mAnim == 21) next = 25;
            else if (mAnim == 50 || mAnim == 51) next = 89;
            else if (mAnim == 52) next = 91;
            if (next >= 0) {
                SetMove(next, 0, -1);
                mVel.Clear();
                ClearTurn();
                mState = PS_TURNABOUT;
            }
        }
        return;
    }
    SetIdleAnim();
}

void CPlayer::StateTakeOff(int32_t) {
    if (!mAnimDone) return;
    if (mAnim == 210) {
        SetMove(211, 0, -1);
    } else if (mAnim == 223) {
        SetMove(Rand_Int(2) ? 231 : 224, 0, -1);
    } else {
        return;
    }
    StartJumpHold(this);
}

void CPlayer::StateDead(int32_t) {
    if (!mAnimDone) {
        mDeathTicks = 0;
        return;
    }
    mDeathTicks += Player_Elapsed(this);
    // An end code set earlier, such as the 8 of a long fall, is kept, and since setting 2 makes
    // this test fail, the fade is reset once.
    if (mDeathTicks >= DEATH_END_TICKS && Player_GetEndCode() == 0) {
        Player_SetEndCode(2);
        Screen_ResetFade();
    }
}

void CPlayer::StateTurnAbout(int32_t) {
    if (TryFall()) return;
    mAnimSpeed = 0x20000;
    // A turn of fewer than two frames has no steps to spread over: it is a whole half turn.
    const int32_t span = mNumFrames - 1;
    if (!mAnimDone) {
        if (TryJump()) {
            // A jump in mid-turn keeps the part already turned: frame 5 of 11 gives 5 * 2048 / 10
            // = 1024, a quarter turn. The delta is cleared after use so that a later orientation
            // does not add it again.
            mHeadingDelta = span >= 1 ? mFrame * 2048 / span : 2048;
            SetOrientation(false, CVector(0, 4096, 0));
            mHeadingDelta = 0;
        }
        return;
    }
    mHeadingDelta = 2048;
    SetOrientation(false, CVector(0, 4096, 0));
    mHeadingDelta = 0;
    if (TryJump()) return;
    if (StickMoved(this))
        mState = PS_MOVE;
    else
        SetIdleAnim();
}

void CPlayer::StateKnockDown(int32_t) {
    if (mRecoverToFall && mAnimDone) {
        if (mAnim == 175) {
            SetMove(177, 0, -1);
        } else if (mAnim == 177) {
            mState = PS_FALL;
            mRecoverToFall = 0;
            return;
        }
    }
    if (mFallTicks > FALL_RESTART_TICKS) Player_SetEndCode(8);
    // The gap of 60 ticks keeps later frames of the same animation from granting the strikes again
    // on each pass.
    if (mAnim == 285 && mFrame > 6 && Player_Now() - mWebFistTick > 60) {
        mBoostedStrikes = 5;
        mFistGlow = 0;
        mWebFistTick = Player_Now();
        Player_Sound(this, 22);
    }
    if (!mAnimDone) return;
    switch (mAnim) {
        case 170: case 181: case 187: case 285: SetIdleAnim(); break;
        case 174: case 180:
            mHitImmuneTicks = 30;
            mNoSteer = 0;
            SetIdleAnim();
            break;
        // The animation has ended but he may still be in the air, so he holds it until there is
        // ground contact; death is put off to that moment too.
        case 175: case 176:
            if (mContact & CONTACT_GROUND) {
                SetMove(178, 0, -1);
                if (mHealth < 1) Die(0);
            }
            break;
        default: break;
    }
}
