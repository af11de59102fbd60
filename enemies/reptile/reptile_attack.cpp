// The reptile man's attacks and the ends of its climbs: seizing and clawing the hero, throwing globs,
// the drop from a wall, climbing over a ledge and the leap to a climb point.
#include "core/memory/mem.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "enemies/reptile/reptile_internal.h"
#include "hero/hero.h"
#include "world/action.h"
#include "world/world_services.h"

namespace {
constexpr uint16_t BANK = 0x8000;
int32_t Abs(int32_t v) { return v < 0 ? -v : v; }
// True when the two heights differ by less than 50 units (0x32000 is 50 << 12).
bool Level(const CItem* pA, const CItem* pB) { return Abs(pA->mPos.y - pB->mPos.y) < 0x32000; }
}  // namespace

// Melee as a chain of substates: 0 to 2 turn to the hero and choose an attack, 3 to 5 claw and
// rest, 8 to 10 seize, hold and let go. Waits use done bits and ended anims, so the method returns
// each frame and picks up where it stood.
void CGekman::StateSeize() {
    CPlayer* pHero = Hero_Get();
    if (!pHero) {
        Enter(GK_DECIDE);
        return;
    }
    switch (mSubState) {
        case 0:
            mThreat = GK_THREAT;
            StopAllActions();
            mSwipeCount = 0;
            mSubState = 1;
            [[fallthrough]];
        case 1:
            new CFaceNode(this, pHero, CVector(), GKD_FACE, 128, 91);
            mSubState = 2;
            if (pHero->mHealth <= 0) Enter(GK_DECIDE);
            return;
        case 2:
            if (!(mDoneBits & GKD_FACE)) return;
            // Consumed here so that the face node of the next round can be waited for afresh. The
            // leftover spin is cleared below, or the body would go on turning during the attack.
            mDoneBits &= ~GKD_FACE;
            MarkActionNodes(false, 256, 0);
            mSpin.y = 0;
            mSpinAccel.y = 0;
            PlaySound(uint16_t(BANK | (134 + Rand_Int(2))));
            if (Rand_Int(2) == 0) {
                RunAnimFresh(29);
                mSubState = 8;
                return;
            }
            // Two values of three ask for a second swipe, which follows the first in substate 3.
            mSecondSwipe = Rand_Int(3) != 0;
            RunAnimFresh(17);
            new CAttackNode(this, 4, 0x140, 10, 0);
            mSubState = 3;
            return;
        case 3:
            if (mAnim == 17 && mFrame >= 4 && mFrame <= 9) mTrailLeft = 1;
            if (mAnim == 28 && mFrame >= 4 && mFrame <= 10) mTrailRight = 1;
            // The second swipe cuts anim 17 off at frame 9, before it ends, so the wait below then
            // runs until 28 ends. Once 28 is running this test fails, and the second attack node
            // is not added again.
            if (mAnim == 17 && mSecondSwipe && mFrame >= 9) {
                RunAnimFresh(28);
                new CAttackNode(this, 4, 0x28, 10, 0);
            }
            if (GekmanAnimDone < 0) return;
            mSubState = 4;
            [[fallthrough]];
        case 4:
            if (DistanceToPlayer(0) >= 256 || !Level(this, pHero)) {
                Enter(GK_DECIDE);
                return;
            }
            // Rounds one and two go straight back to facing the hero; the third leads to a rest of
            // 20 to 49 frames, after which the count starts over. A hero out of reach or off level
            // ends the attack before any of this.
            if (++mSwipeCount < 3) {
                mSubState = 1;
                return;
            }
            mWaitCounter = 20 + Rand_Int(30);
            mSubState = 5;
            return;
        case 5:
            mWaitCounter -= mFrames;
            if (mWaitCounter < 0) {
                mWaitCounter = 0;
                mSwipeCount = 0;
                mSubState = 1;
            }
            return;
        case 8:
            if (GekmanAnimDone == 30) {
                CVector d;
                // A vector of length 128 shifted down by 7 is the facing direction at one unit
                // long, so the grab point lies 136 units ahead. The hero must be within 130 of it
                // and StartSeized must agree; otherwise anim 32 plays and its end leads to
                // GK_DECIDE.
                Vec_FromAngles(d, 128, mAngles);
                d = d >> 7;
                const CVector at = mPos + d * 136;
                if (Vec_Distance(at, pHero->mPos) < 130 && pHero->StartSeized(at, d)) {
                    // ChainAnims set this flag when anim 30 ended. It is cleared so that mCounter
                    // counts only passes of anim 31.
                    mNodeFlags &= ~GKN_SQUEEZED;
                    mCounter = 0;
                    // The destructor tests for this substate to free a held hero, so the number
                    // must stay the same in both places.
                    mSubState = 9;
                } else {
                    RunAnimFresh(32);
                }
            } else if (GekmanAnimDone == 32) {
                Enter(GK_DECIDE);
            }
            return;
        case 9:
            if (pHero->mAnim == 153) {
                RunAnimFresh(13);
                mSubState = 10;
                return;
            }
            if (pHero->mHealth <= 0) {
                mSubState = 10;
                return;
            }
            // Anim 31 chains into itself, and its end rearms the strike. Each pass thus hits at
            // most once, from frame 15 on, for 8 damage.
            if (GekmanAnimDone == 31) mStrikeDone = 0;
            if (mAnim == 31 && mFrame >= 15 && !mStrikeDone) {
                mStrikeDone = 1;
                PlaySound(uint16_t(BANK | 126));
                HITINFO hit;
                hit.mFlags = 0x06;
                hit.mKind = 17;
                hit.mDamage = 8;
                pHero->Hit(&hit);
            }
            if (mNodeFlags & GKN_SQUEEZED) {
                mNodeFlags &= ~GKN_SQUEEZED;
                ++mCounter;
            }
            if (mCounter < 3) {
                if (pHero->mState != PS_SEIZED) {
                    RunAnimFresh(32);
                    mSubState = 10;
                }
            } else if (GekmanAnimDone == 31) {
                RunAnimFresh(32);
                pHero->mBreakFree = 1;
                mSubState = 10;
            }
            return;
        case 10:
            if (GekmanAnimDone < 0 && !mAnimDone) return;
            // Anims 13 and 32 chain to 5 by themselves, but after the hero dies in the hold 31 is
            // still repeating and has to be replaced here.
            if (mAnim != 5) RunAnimFresh(5);
            Enter(GK_DECIDE);
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}

void CGekman::StateThrow() {
    CPlayer* pHero = Hero_Get();
    if (!pHero) {
        Enter(GK_DECIDE);
        return;
    }
    switch (mSubState) {
        case 0:
            StopAllActions();
            // Anim 8 is first brought to an end through 9, which chains to 5. Substate 6 waits for
            // that and then starts the setup again from 0.
            if (mAnim == 8) {
                RunAnimFresh(9);
                mSubState = 6;
                return;
            }
            if (mAnim != 5) RunAnimFresh(5);
            mAlertTick = int32_t(Gekman_GameTicks());
            mThreat = GK_THREAT;
            new CFaceNode(this, pHero, CVector(), GKD_FACE, 130, 4);
            mSubState = 1;
            return;
        case 6:
            if (GekmanAnimDone >= 0 || mAnimDone) mSubState = 0;
            return;
        case 1:
            if (mVel.x != 0 || mVel.z != 0) Sys_Assert("nonzerovel");
            if (!(mDoneBits & GKD_FACE)) return;
            mDoneBits &= ~GKD_FACE;
            mWaitCounter = 10;
            // One to three globs for this visit; substate 4 takes one off after each throw.
            mCounter = 1 + Rand_Int(3);
            mSubState = 2;
            return;
        case 2:
            mWaitCounter -= mFrames;
            if (mWaitCounter > 0) return;
            mWaitCounter = 0;
            RunAnimFresh(10);
            mSubState = 3;
            return;
        case 3: {
            if (mAnim != 10 || mFrame < 26) return;
            CSVector angles;
            Math_AnglesToPoint(angles, mPos, pHero->mPos);
            // The pitch aims at the hero but the yaw is the body's own, fixed when it turned in
            // substate 0. A hero who has since stepped aside can be missed.
            angles = CSVector(angles.x, mAngles.y, 0);
            CVector mouth;
            HookPosition(0, &mouth);
            new CGekmanGlob(mouth, angles, 96);
            PlaySoundAt(uint16_t(BANK | 133), mouth);
            mSubState = 4;
            return;
        }
        case 4: {
            if (GekmanAnimDone < 0 && !mAnimDone) return;
            --mCounter;
            if (mCounter > 0 && CanSeePlayer()) {
                mThrowTimer = 450 - Rand_Int(150);
                // More globs follow only while no other reptile man is the attacker and the hero
                // is at least 650 away on the ground or 200 units off in height. The next throw
                // skips both the turn and the 10-frame wait.
                if (GekmanAttacker && GekmanAttacker != this) {
                    Enter(GK_DECIDE);
                } else if (Vec_ApproxDistanceXZ(pHero->mPos, mPos) >= 650 ||
                           Abs(pHero->mPos.y - mStandY - (4 << 12)) >= (200 << 12)) {
                    RunAnimFresh(10);
                    mSubState = 3;
                } else {
                    Enter(GK_DECIDE);
                }
                return;
            }
            // Leaves 301 to 450 on the timer.
            mThrowTimer = 450 - Rand_Int(150);
            // With the constructor's climb chance of 33 the limit is 132, above any draw from 0 to
            // 99, so a leap is tried every time; a chance of 10 would make it 40 in 100. GK_DECIDE
            // is entered only when no leap began.
            if (!(Rand_Int(100) < 4 * mClimbChance && TryLeapToClimbPoint(false))) Enter(GK_DECIDE);
            return;
        }
        default: Sys_Assert("Unknown substate!"); return;
    }
}

void CGekman::StateDrop() {
    mFrameFlags |= 1;
    switch (mSubState) {
        case 0: {
            if (GekmanAnimDone != 37) return;
            // Given up before the fall, so that others can claim the role while this one is in the
            // air.
            ReleaseFlankPost();
            mThreat = 0;
            mAccel.y = 0x10000;
            mCounter = 120;
            SMatrix& m = mMatrix;
            const int16_t m22 = m.m[2][2], m02 = m.m[0][2];
            m.m[0][0] = m22;
            m.m[2][0] = m02;
            m.m[0][1] = m.m[1][0] = m.m[2][1] = 0;
            m.m[1][1] = 4096;
            mSubState = 1;
            return;
        }
        case 1: {
            // Caps the fall at 128 units a frame. The floor probe below reaches the foot offset
            // plus this speed, 228 units at an offset of 100, so a faster fall looks further
            // ahead.
            if (mVel.y > 0x80000) mVel.y = 0x80000;
            int32_t floor = 0;
            if (!WorldServices.mpFloorHeight(mPos, 128, mFootOffset + (mVel.y >> 12), &floor, nullptr)) {
                // The countdown of 120 set in substate 0 bounds a fall that meets no floor: when
                // it runs out the reptile man is put to death instead of falling on.
                if (CountDown(&mCounter) == 0) {
                    Sys_Assert("Didn't hit ground during controlled drop");
                    mHealth = 0;
                    StopAllActions();
                    Enter(GK_DIE_NOW);
                }
                return;
            }
            // Y grows downward, so standing on the floor means subtracting the foot offset from
            // it.
            mPos.y = floor - (int32_t(mFootOffset) << 12);
            mStandY = mPos.y;
            mGroundY = floor;
            FollowGround(1, 100, 600);
            StopAllActions();
            mRadius = 128;
            PlaySound(uint16_t(BANK | 132));
            RunAnimFresh(39);
            EnableShadow();
            mSubState = 2;
            return;
        }
        case 2: {
            if (GekmanAnimDone < 0 && !mAnimDone) return;
            ComeOffWall();
            mClimbing = 0;
            mScriptNode = NO_SCRIPT_NODE;
            PlaySound(uint16_t(BANK | (134 + Rand_Int(2))));
            CPlayer* pHero = Hero_Get();
            Enter(pHero && pHero->mTranslucent ? GK_IDLE : GK_APPROACH);
            return;
        }
        default: Sys_Assert("Unknown substate!"); return;
    }
}

void CGekman::StateClimbOver() {
    mFrameFlags |= 1;
    if (mSubState != 0) {
        Sys_Assert("Unknown substate!");
        return;
    }
    if (!mAnimDone) return;
    CVector root;
    // The anim has carried the model over the ledge while mPos stayed behind; taking the hook's
    // position brings the body to where the model is seen. The floor search and line of sight
    // below start from there.
    HookPosition(1, &root);
    mPos = root;
    mVel.Clear();
    // The matrix turns a quarter: column 1 takes column 2, column 2 the negated column 1.
    for (auto& row : mMatrix.m) {
        const int16_t c1 = row[1];
        row[1] = row[2];
        // The negation keeps the matrix a rotation; swapping the columns without it would mirror
        // the model.
        row[2] = int16_t(-c1);
    }
    ComeOffWall();
    mClimbing = 0;
    mScriptNode = NO_SCRIPT_NODE;
    mRadius = 128;
    EnableShadow();
    mFootprintFrames = 240;
    if (!StandOnFloorAt(128, 512, true)) return;
    RunAnimFresh(5);
    CPlayer* pHero = Hero_Get();
    if (!pHero || pHero->mTranslucent || !WorldServices.mpLineOfSight(mPos, pHero->mPos, nullptr, 0)) {
        Enter(GK_IDLE);
        return;
    }
    PlaySound(uint16_t(BANK | (134 + Rand_Int(2))));
    Enter(GK_APPROACH);
}

// Follows a precomputed path that this object owns. The path must stay allocated until the landing
// anim ends, and without one the state gives up at once.
void CGekman::StateLeap() {
    mFrameFlags |= 1;
    if (!mpLeapPath) {
        Enter(GK_DECIDE);
        return;
    }
    switch (mSubState) {
        case 0:
            new CFaceNode(this, nullptr, mpLeapPath[GK_LEAP_POINTS - 1], GKD_FACE, 128, 200);
            if (mAnim != 11) {
                RunAnimFresh(11);
                return;
            }
            // Leaves the ground at frame 12 of anim 11. The radius is 0 in flight and comes back
            // as 128 on landing.
            if (mFrame < 12) return;
            PlaySound(uint16_t(BANK | (130 + Rand_Int(2))));
            DisableShadow();
            mRadius = 0;
            mSubState = 1;
            return;
        case 1:
            mFrameFlags |= 2;
            mLeapStep += mFrames;
            // Steps advance by elapsed frames and may skip points, so the index is clamped to make
            // the landing fall exactly on the last point without reading past the array.
            if (mLeapStep >= GK_LEAP_POINTS) {
                mLeapStep = GK_LEAP_POINTS - 1;
                mPos = mpLeapPath[mLeapStep];
                PlaySound(uint16_t(BANK | 132));
                mRadius = 128;
                FollowGround(1, 100, 600);
                mSubState = 2;
                return;
            }
            mPos = mpLeapPath[mLeapStep];
            // Holds the anim at frame 32 while in the air, which saves the rest of it for the
            // landing that substate 2 waits out.
            if (mFrame > 32) mFrame = 32;
            return;
        case 2:
            if (GekmanAnimDone < 0 && !mAnimDone) return;
            Mem_Delete(mpLeapPath);
            mpLeapPath = nullptr;
            Enter(GK_DECIDE);
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}
