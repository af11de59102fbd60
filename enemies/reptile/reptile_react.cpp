// The reptile man's reactions: hurt, flung, yanked, thrown along a path, sliding, trapped, webbed,
// grabbed, falling, dying and drowning.
#include "core/memory/mem.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "enemies/reptile/reptile_internal.h"
#include "hero/hero.h"
#include "hero/web.h"
#include "world/action.h"
#include "world/world_services.h"

namespace {
constexpr uint16_t BANK = 0x8000;
// HandleMessages in reptile_update.cpp switches on its own copies of these numbers, so a change
// here must be made there too.
constexpr int32_t MESSAGE_BREAK_TRAP = 14, MESSAGE_UNRISE = 19;
// mpThrowPoints carries no length, so its list must hold this many vectors for StateDragged.
constexpr int32_t THROW_POINTS = 8;

int32_t Abs(int32_t v) { return v < 0 ? -v : v; }

void Stop(CGekman* p) {
    p->mVel.Clear();
    p->mVelDecay = SDecayShifts{1, 1, 1};
    p->mCounter = 0;
}
}  // namespace

// Turns the current reaction into a fall when CheckGroundBelow returns anything but 0. On true the
// state has already changed, so a caller must return at once without writing mSubState. Clearing
// GKN_NO_FALL_ANIM lets StateFall play clip 21.
bool CGekman::DropBelow() {
    if (CheckGroundBelow(200, mFallMargin) == 0) return false;
    Enter(GK_FALL);
    mNodeFlags &= ~GKN_NO_FALL_ANIM;
    return true;
}

void CGekman::EndReaction() { Enter(mRouteCount > 0 || mScriptNode > 0 ? GK_FOLLOW : GK_IDLE); }

// Probes 75 units along the yaw alone, so the line stays level whatever the pitch, and behind the
// body when GKB_BACKWARDS is set. Only result 2 from CheckPath queues a turn.
void CGekman::TurnFromWall() {
    CVector ahead;
    Vec_FromAngles(ahead, 75, CSVector(0, mAngles.y, 0));
    ahead.y = 0;
    const CVector to = (mBaddyFlags & GKB_BACKWARDS) ? mPos - ahead : mPos + ahead;
    CVector hit;
    if (CheckPath(mPos, to, &hit, 55) == 2) new CTurnNode(this, 2047, 4, 0);
}

// Runs substates 0, 2, 1 for a hit of kind 1 and 0, 1 for the others. The first path keeps the
// radius at 0 until clip 14 reports its end. No clip is started here, so substate 1 waits on
// whichever one is playing.
void CGekman::StateHurt() {
    const bool ended = GekmanAnimDone >= 0 || mAnimDone;
    switch (mSubState) {
        case 0:
            mThreat = 0;
            ReleaseFlankPost();
            if (mLastHitKind == 1) {
                mRadius = 0;
                mSubState = 2;
            } else {
                new CFaceNode(this, Hero_Get(), CVector(), 0, 80, 200);
                mSubState = 1;
            }
            return;
        case 2:
            if (GekmanAnimDone == 14) {
                mRadius = 128;
                mSubState = 1;
            }
            return;
        case 1:
            if (!ended) return;
            mLastHitKind = 0;
            Enter(GK_DECIDE);
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}

void CGekman::StateFlung() {
    CPlayer* pHero = Hero_Get();
    switch (mSubState) {
        case 0: {
            StopAllActions();
            mCounter = 0;
            if (pHero) {
                // A quarter of the gap to the hero, pointing away from him. Six steps make one and
                // a half gaps: a body 400 units off in x gets a push of 100 and needs a route to a
                // point 600 further out. Without that route mVel is left as it was.
                const CVector push((mPos.x - pHero->mPos.x) >> 2, 0, (mPos.z - pHero->mPos.z) >> 2);
                const CVector to(mPos.x + push.x * 6, mPos.y, mPos.z + push.z * 6);
                if (PlanRouteToward(mPos, 0) && PlanRouteToward(to, 0)) mVel = push;
            }
            RunAnimFresh(12);
            mSubState = 1;
            return;
        }
        case 1:
            MoveBody();
            if (CountDown(&mCounter) == 0) StopAllActions();
            if (GekmanAnimDone >= 0 || mAnimDone) {
                StopAllActions();
                Enter(GK_DECIDE);
            }
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}

// GK_YANKED is the flight and GK_YANK_LANDED the recovery, which skips the rise code. Substate 1
// flies a living body for mCounter; 10 flies a dead one, or one with no wall, for which 9 first
// sets mCounter to 79. Substate 0 reads mCounter, so it must be set before the state is entered.
void CGekman::StateYanked() {
    CPlayer* pHero = Hero_Get();
    const bool ended = GekmanAnimDone >= 0 || mAnimDone;
    if (mState == GK_YANK_LANDED) {
        if (mSubState == 2) {
            if (ended) mSubState = 3;
        } else if (mSubState == 3) {
            if (ended) EndReaction();
        } else {
            Sys_Assert("Unknown substate!");
        }
        return;
    }
    // Last frame's rise is taken back before the body moves.
    mPos.y += mRiseSpeed * 6144;
    // mRiseSpeed works as an offset: the height over the flight path is 1.5 units a step in 12-bit
    // fixed point, and the pitch 8 a step. Both come off here and go back on at the end, so
    // MoveBody and the touch test use the plain path.
    mAngles.x = int16_t(mAngles.x - mRiseSpeed * 8);
    // Update clears mFrameFlags before each dispatch, so the bits must be raised again on every
    // update: 1 makes the body untargetable, 2 shrinks its shadow.
    mFrameFlags |= 1;
    auto touches = [&] {
        // A missing hero counts as no touch, which is why hitHero uses pHero without a test of its
        // own.
        mAimPoint = mRemembered;
        return pHero && FindTarget(1, 0) == pHero;
    };
    auto hitHero = [&] {
        HITINFO hit;
        hit.mFlags = 0x02;
        hit.mKind = 10;
        pHero->Hit(&hit);
    };
    switch (mSubState) {
        case 0:
            AlertOthers();
            mThreat = 0;
            ReleaseFlankPost();
            mNodeFlags &= ~GKN_RISE_BACK;
            mRiseSpeed = 0;
            new CStateWaitNode(this, MESSAGE_UNRISE);
            RunAnimFresh(20);
            mFrameFlags |= 2;
            if (mCounter == GK_NO_WALL)
                mSubState = 9;
            else
                mSubState = mHealth <= 0 ? 10 : 1;
            return;
        case 1: {
            mFrameFlags |= 2;
            mRemembered = mPos;
            MoveBody();
            CountDown(&mCounter);
            const bool touched = touches();
            if (touched) {
                mPos = mRemembered;
                hitHero();
            }
            if (touched || mCounter == 0) {
                // Written directly and not through Enter; the matching substate is set below,
                // unless DropBelow changes the state to a fall.
                mState = GK_YANK_LANDED;
                mVel.Clear();
                mVelDecay = SDecayShifts{1, 1, 1};
                PlaySound(uint16_t(BANK | (130 + Rand_Int(2))));
                if (!DropBelow()) {
                    RunAnimFresh(14);
                    mSubState = 2;
                }
                return;
            }
            break;
        }
        case 9:
            mCounter = 79;
            if (mHealth <= 0) mBaddyFlags |= GKB_BACKWARDS;
            mSubState = 10;
            [[fallthrough]];
        case 10: {
            mFrameFlags |= 2;
            mRemembered = mPos;
            MoveBody();
            const bool touched = touches();
            if (touched) {
                mPos = mRemembered;
                hitHero();
                PlaySound(uint16_t(BANK | 130));
            }
            mBaddyFlags &= ~GKB_BACKWARDS;
            CountDown(&mCounter);
            // The flight goes on until time is up or the hero is hit. A gap below is then tested
            // before death, since StateFall kills the body anyway.
            if (mCounter > 0 && !touched) break;
            Stop(this);
            if (CheckGroundBelow(200, mFallMargin) != 0) {
                StopAllActions();
                Enter(GK_FALL);
                mNodeFlags &= ~GKN_NO_FALL_ANIM;
            } else if (mHealth <= 0) {
                StopAllActions();
                Enter(GK_DIE);
                PlaySound(uint16_t(BANK | 127));
            } else {
                Enter(GK_YANK_LANDED, 2);
                RunAnimFresh(14);
            }
            return;
        }
        default: Sys_Assert("Unknown substate!"); return;
    }
    // The rise: up to 40 steps up, then back down, pitching as it flies.
    if (!(mNodeFlags & GKN_RISE_BACK)) {
        // Counted in elapsed frames, so the arc hardly depends on the update rate. With mFrames at
        // 2, 20 updates reach 40, which is 60 units up at a pitch of 320, and 20 more return to 0.
        mRiseSpeed += mFrames;
        if (mRiseSpeed >= 40) mNodeFlags |= GKN_RISE_BACK;
    } else {
        mRiseSpeed -= mFrames;
        if (mRiseSpeed < 0) mRiseSpeed = 0;
    }
    mPos.y -= mRiseSpeed * 6144;
    mAngles.x = int16_t(mAngles.x + mRiseSpeed * 8);
}

// Puts the body on one throw point per update while the way is clear. The eighth point is checked
// but only ends the drag, leaving the body on the seventh. A blocked point ends it too, and the
// ground below then decides how it comes down.
void CGekman::StateDragged() {
    switch (mSubState) {
        case 0:
            if (!mpThrowPoints) {
                Sys_Assert("Pointer to mpThrowPoints is NULL.");
                Enter(GK_DECIDE);
                return;
            }
            StopAllActions();
            RunAnimFresh(20);
            mCounter = 0;
            mSubState = 1;
            [[fallthrough]];
        case 1: {
            mFrameFlags |= 2;
            const auto* pPoints = static_cast<const CVector*>(mpThrowPoints);
            const int32_t i = mCounter;
            bool blocked = true;
            // The null and range tests stand before the uses of pPoints[i], so a missing list or a
            // bad index counts as blocked and is not read.
            if (pPoints && i >= 0 && i < THROW_POINTS && CheckPath(mPos, pPoints[i], nullptr, 55) == 0 &&
                PlanRouteToward(pPoints[i], 0)) {
                blocked = false;
                mCounter = i + 1;
                if (i + 1 < THROW_POINTS) {
                    mPos = pPoints[i];
                    return;
                }
            }
            const int32_t g = CheckGroundBelow(200, mFallMargin);
            // 0xfa000 is 250 units. A deeper drop, or -1, becomes a full fall, and
            // GKN_NO_FALL_ANIM stops StateFall from replacing the clip already playing. A
            // shallower one is finished by substate 4 without killing the body.
            if (g == -1 || g > 0xfa000) {
                mNodeFlags |= GKN_NO_FALL_ANIM;
                Enter(GK_FALL);
            } else if (g > 0) {
                mSubState = 4;
            } else {
                if (blocked) RunAnimFresh(14);
                mSubState = 2;
            }
            return;
        }
        case 4:
            // y grows downward. Overshoot is cut off at mFallLimit: with 250 units to go, the
            // third step passes it and the body is set exactly there.
            mPos.y += 100 << 12;
            if (mPos.y < mFallLimit) return;
            PlaySound(uint16_t(BANK | 130));
            mPos.y = mFallLimit;
            mSubState = 2;
            return;
        case 2:
            RunAnimFresh(16);
            mSubState = 3;
            return;
        case 3:
            if (GekmanAnimDone >= 0 || mAnimDone) Enter(GK_SETTLE);
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}

// Substate 1 slides a living body and 10 a dead one, until mCounter runs out. If there is ground,
// the living one goes through 2 and 3 after a hit of kind 1 or 2, to GK_DECIDE after clip 21, or
// through 5. The radius taken away by kinds 1 and 2 comes back in substate 2.
void CGekman::StateSlide() {
    const bool ended = GekmanAnimDone >= 0 || mAnimDone;
    switch (mSubState) {
        case 0: {
            mFrameFlags |= 2;
            ReleaseFlankPost();
            mThreat = 0;
            if (mLastHitKind == 1 || mLastHitKind == 2) mRadius = 0;
            // The component of larger magnitude, with its sign.
            const int32_t m = Abs(mVel.x) >= Abs(mVel.z) ? mVel.x : mVel.z;
            // Distance along the main axis, held against 256 units. At 20 units a step, 13 steps
            // make 260 and choose clip 21, while 12 make 240 and choose 34, 33 or 12. The product
            // can overflow 32 bits, hence the wider type.
            const int64_t travel = int64_t(m) * mCounter;
            if (travel >= 0x100000 || travel <= -0x100000)
                RunAnimFresh(21);
            else
                RunAnimFresh((mNodeFlags & GKN_FROM_LEFT) ? 34 : (mNodeFlags & GKN_FROM_RIGHT) ? 33 : 12);
            // Replaced only after the travel test, which therefore sees the marker and not 20.
            if (mCounter == GK_NO_WALL) mCounter = 20;
            if (mHealth > 0) {
                mSubState = 1;
            } else {
                mSubState = 10;
                mFrameFlags |= 1;
            }
            return;
        }
        case 1:
            mFrameFlags |= 2;
            MoveBody();
            if (CountDown(&mCounter) > 0) return;
            Stop(this);
            if (DropBelow()) return;
            FollowGround(1, 100, 600);
            if (mLastHitKind == 1 || mLastHitKind == 2) {
                TurnFromWall();
                RunAnimFresh(14);
                mSubState = 2;
            } else if (mAnim == 21) {
                RunAnimFresh(5);
                Enter(GK_DECIDE);
            } else {
                mSubState = 5;
            }
            return;
        case 2:
            FollowGround(0, 100, 600);
            if (ended) {
                mRadius = 128;
                mSubState = 3;
            }
            return;
        case 3:
            // FollowGround stands first in the condition so that it runs on each update, even
            // while the clip is still playing.
            if (FollowGround(0, 100, 600) == 2 && ended) EndReaction();
            return;
        case 5:
            if (FollowGround(0, 100, 600) == 2 && ended) Enter(GK_DECIDE);
            return;
        case 10:
            mFrameFlags |= 3;
            MoveBody();
            if (mNodeFlags & GKN_SPIN) {
                // A full turn is 4096 and the mask wraps both ways: 4090 plus 10 gives 4, and 4
                // minus 10 gives 4090.
                mAngles.x = int16_t((mAngles.x + mSpinPitch * mFrames) & 0xfff);
                mAngles.y = int16_t((mAngles.y + mSpinYaw * mFrames) & 0xfff);
            }
            if (CountDown(&mCounter) > 0) return;
            Stop(this);
            if (DropBelow()) return;
            StopAllActions();
            FollowGround(1, 100, 600);
            Enter(GK_DIE);
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}

// Plays clip 18, watches the web, then breaks it and moves on. The web is looked up by handle on
// every update because it may have gone; a missing web frees the body as one that stopped growing
// does.
void CGekman::StateTrapped() {
    auto* pWeb = static_cast<CTrapWebEffect*>(Mem_GetHandlePtr(mTrapWeb[0]));
    switch (mSubState) {
        case 0:
            new CStateWaitNode(this, MESSAGE_BREAK_TRAP);
            AlertOthers();
            PlaySound(uint16_t(BANK | (130 + Rand_Int(2))));
            mThreat = 0;
            ReleaseFlankPost();
            RunAnimFresh(18);
            mSubState = 1;
            return;
        case 1:
            if (GekmanAnimDone < 0 && !mAnimDone) return;
            mCounter = 5;
            // mTries holds the point count last seen. From 0, the first check of a 12-point web
            // finds a change and grants 5 more updates; if it is still 12 then, substate 3
            // follows. A new hit makes HandleMessages zero mCounter, which brings the check
            // forward.
            mTries = 0;
            mSubState = 2;
            return;
        case 2:
            if (--mCounter > 0) return;
            // Held while the hero keeps adding web; free 5 updates after the last growth.
            if (pWeb && pWeb->NumPoints() != mTries) {
                mTries = pWeb->NumPoints();
                mCounter = 5;
            } else {
                mSubState = 3;
            }
            return;
        case 3:
            if (pWeb) pWeb->Break();
            Enter(GK_DECIDE);
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}

void CGekman::StateWebbed() {
    // Tested ahead of the substates because substate 1 does nothing: losing GKB_STUCK is how this
    // state ends itself.
    if (!(mBaddyFlags & GKB_STUCK)) {
        Enter(GK_DECIDE);
        return;
    }
    switch (mSubState) {
        case 0:
            StopAllActions();
            RunAnimFresh(19);
            mSubState = 1;
            return;
        case 1: return;
        default: Sys_Assert("Unknown substate."); return;
    }
}

// Substate 1 draws the body to route point 0, and 2 pins it to the place the hero gives. Release
// is done by clearing GKB_GRABBED alone: on the next frame Update finds the flag gone and enters
// GK_FLUNG.
void CGekman::StateGrabbed() {
    CPlayer* pHero = Hero_Get();
    if (!pHero) {
        mBaddyFlags &= ~GKB_GRABBED;
        return;
    }
    const bool ended = GekmanAnimDone >= 0 || mAnimDone;
    const bool punched = pHero->mState == PS_GRABPUNCH;
    switch (mSubState) {
        case 0:
            StopAllActions();
            RunAnimFresh(22);
            mSubState = 1;
            return;
        case 1:
            if (ended) {
                if (punched) {
                    if (mAnim != 23 && mAnim != 24) RunAnimFresh(23);
                    mNodeFlags |= GKN_STRUGGLE;
                } else {
                    RunAnimFresh(25);
                    mNodeFlags &= ~GKN_STRUGGLE;
                }
            }
            if (mRouteCount <= 0 ||
                (Abs(mRoute[0].x - mPos.x) <= (16 << 12) && Abs(mRoute[0].z - mPos.z) <= (16 << 12))) {
                mSpin.y = 0;
                mSpinAccel.y = 0;
                if (mRouteCount > 0) {
                    // The point just reached comes off the front, so the rest of the route is
                    // kept.
                    for (int32_t i = 1; i < mRouteCount; ++i)
                        mRoute[i - 1] = mRoute[i];
                    --mRouteCount;
                }
                mAngles.y = pHero->mAngles.y;
                mSubState = 2;
            } else {
                TurnToward(pHero->mAngles.y, 100);
                // Halves the gap on each update: 128 units become 64, 32 and 16, which the next
                // update accepts as arrival.
                mPos.x += (mRoute[0].x - mPos.x) / 2;
                mPos.z += (mRoute[0].z - mPos.z) / 2;
            }
            return;
        case 2: {
            CVector held;
            int32_t yaw = mAngles.y;
            if (pHero->GetHeldBaddyPosition(&held, &yaw)) {
                mPos = held;
                mAngles.y = int16_t(yaw);
            } else {
                mBaddyFlags &= ~GKB_GRABBED;
            }
            if (!ended) return;
            if (punched) {
                if (mAnim != 23 && mAnim != 24) RunAnimFresh(23);
                mNodeFlags |= GKN_STRUGGLE;
            } else {
                if (mAnim != 25) RunAnimFresh(25);
                mNodeFlags &= ~GKN_STRUGGLE;
            }
            return;
        }
        default: Sys_Assert("Unknown substate!"); return;
    }
}

// Both ways out set the health to 0. A landing leads to GK_DIE and its clips; if none comes before
// mCounter runs out, GK_DIE_NOW skips them.
void CGekman::StateFall() {
    switch (mSubState) {
        case 0:
            ReleaseFlankPost();
            mThreat = 0;
            mSubState = 1;
            [[fallthrough]];
        case 1:
            mAccel.y = 0x24000;
            new CLandNode(this, GKD_LANDED);
            if (!(mNodeFlags & GKN_NO_FALL_ANIM)) RunAnimFresh(21);
            PlaySound(uint16_t(BANK | 127));
            mCounter = 120;
            mSubState = 2;
            return;
        case 2:
            if (mVel.y > 0x80000) mVel.y = 0x80000;
            if (mDoneBits & GKD_LANDED) {
                // Cleared once read, or a later fall would count as landed from its start.
                mDoneBits &= ~GKD_LANDED;
                mHealth = 0;
                mStandY = mPos.y;
                mGroundY = mPos.y + (int32_t(mFootOffset) << 12);
                StopAllActions();
                Enter(GK_DIE);
                return;
            }
            if (CountDown(&mCounter) == 0) {
                mHealth = 0;
                StopAllActions();
                Enter(GK_DIE_NOW);
            }
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}

void CGekman::StateDie() {
    // Runs ahead of the substates, so a body that dies moving keeps its velocity until mCounter is
    // spent. With no ground there, the death gives way to a fall, which leads back to a dying
    // state.
    if (mVel.x != 0 || mVel.z != 0) {
        if (CountDown(&mCounter) == 0) {
            mVel.Clear();
            mVelDecay = SDecayShifts{1, 1, 1};
            if (FollowGround(1, 100, 600) == 0) {
                mVel.Clear();
                Enter(GK_FALL);
                return;
            }
        }
    }
    mFrameFlags |= 1;
    switch (mSubState) {
        case 0:
            if (CPlayer* pHero = Hero_Get()) pHero->PlayFightQuip(GEKMAN);
            ReleaseFlankPost();
            mThreat = 0;
            mBaddyFlags |= GKB_DYING;
            if (mState == GK_DIE_NOW) {
                Die(0);
                mSubState = 3;
                return;
            }
            PlaySound(uint16_t(BANK | 127));
            if (mNodeFlags & GKN_NO_DEATH_FALL) {
                mSubState = 5;
                return;
            }
            // Clip 14 may already be set by the reaction that led here, and is then not restarted.
            if (mAnim != 14) {
                TurnFromWall();
                RunAnimFresh(14);
            }
            mSubState = 1;
            return;
        case 1:
            if (!mAnimDone && GekmanAnimDone < 0) return;
            if (mAnim == 16) RunAnimFresh(15);
            mCounter = 0;
            mRadius = 0;
            Die(1);
            mSubState = 2;
            return;
        case 2:
            // Die(2) is polled until it returns true; Die(3) then follows once, and substate 3
            // does nothing more.
            if (Die(2)) {
                Die(3);
                mSubState = 3;
            }
            return;
        case 3: return;
        case 5:
            if (!mAnimDone && GekmanAnimDone < 0) return;
            mCounter = 0;
            mSubState = 6;
            return;
        case 6:
            mCounter += mFrames;
            if (mCounter >= 0) mSubState = 1;
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}

// With velocity and vertical acceleration zeroed, the body is drifted along z and spun by hand.
// Die(0) comes on the update after mCounter has run out, with no death clips.
void CGekman::StateDrown() {
    switch (mSubState) {
        case 0:
            ReleaseFlankPost();
            RunAnimFresh(21);
            PlaySound(uint16_t(BANK | 127));
            mThreat = 0;
            mRadius = 0;
            mAccel.y = 0;
            mVel.Clear();
            mCounter = 90;
            // Taking 64 from the roll lets each spin go either way.
            mSpinPitch = Rand_Int(128) - 64;
            mSpinYaw = Rand_Int(128) - 64;
            mSubState = 1;
            return;
        case 1:
            if (mCounter <= 0) {
                Die(0);
                return;
            }
            CountDown(&mCounter);
            mAngles.x = int16_t((mAngles.x + mSpinPitch * mFrames) & 0xfff);
            mAngles.y = int16_t((mAngles.y + mSpinYaw * mFrames) & 0xfff);
            mPos.z -= (96 << 12) * mFrames;
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}
