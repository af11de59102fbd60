// The tailed boss's attacks: the swipes whose sweep is tested against every target, the thrust whose tip
// is tested, the melee blow, the beam at a hero on a wall, the breaking of props, the struggles against
// the hero's webs and the death.
#include <cstdlib>

#include "bosses/vespator/vespator.h"
#include "bosses/vespator/vespator_internal.h"
#include "core/math/matrix.h"
#include "core/modules/module.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "enemies/enemies.h"
#include "hero/hero.h"
#include "hero/web.h"
#include "world/action.h"
#include "world/base/object_types.h"
#include "world/camera.h"
#include "world/coll.h"
#include "world/objects/manipob.h"
#include "world/world_services.h"

namespace {
// One whole unit in 20.12 fixed point. Positions carry this scale, while the distance helpers
// below are compared with plain whole units, such as 550 or 350.
constexpr int32_t U = 4096;

// With no line-of-sight service installed everything counts as visible, so strikes still land.
bool Sight(const CVector& a, const CVector& b) {
    return !WorldServices.mpLineOfSight || WorldServices.mpLineOfSight(a, b, nullptr, 0) != 0;
}
}  // namespace

// Both ends of a row's range are inclusive. Where ranges overlap the later row wins, and a bearing
// that fits none gives row 2, the thrust.
int32_t Vespator_StrikeRow(int32_t bearing) {
    int32_t row = 2;
    for (int32_t i = 0; i < 3; ++i)
        if (bearing >= VespatorStrikes[i].mSmallest && bearing <= VespatorStrikes[i].mLargest) row = i;
    return row;
}

void CVespator::AttackCry() { Sound(157 + Rand_Int(3)); }

// ---- Targets and strikes ----

void CVespator::BuildTailTargets() {
    // Fills the list that MonitorTail and CheckTip walk during one attack. Slot 0 is reserved for
    // the hero and holds a null handle when there is none. The civilian is left out while a prop
    // is the target, and nearby props take the slots that remain.
    int32_t n = 0;
    CPlayer* pHero = Hero_Get();
    mTailTargets[n++] = {pHero ? Mem_MakeHandle(pHero) : SMemHandle{nullptr, 0}, 0};
    if (mTargetMode != VESPATOR_TARGET_PROP)
        if (CGrimsby* pCivilian = Civilian()) mTailTargets[n++] = {Mem_MakeHandle(pCivilian), 0};
    for (CItem* p = EnvironmentalObjectList; p && n < VESPATOR_TAIL_TARGETS; p = p->Next()) {
        if (p->mType != MANIPOB || Vec_ApproxDistanceXZ(mPos, p->mPos) >= 550) continue;
        // Moves both ends of the second sight test 12.5 units along negative y, so a prop whose
        // direct line is blocked still gets in if the shifted line is clear.
        const CVector lift(0, -(U * 25) / 2, 0);
        if (!Sight(mPos, p->mPos) && !Sight(mPos + lift, p->mPos + lift)) continue;
        mTailTargets[n++] = {Mem_MakeHandle(p), 0};
    }
    // The end record is written when a slot is free for it. A full list has none, which is why the
    // loops over it also stop at VESPATOR_TAIL_TARGETS.
    if (n < VESPATOR_TAIL_TARGETS) mTailTargets[n] = {SMemHandle{nullptr, 0}, VESPATOR_TARGET_END};
}

// Tests the swipe against each unstruck target. Returns 2 if the civilian was struck in this call,
// 0 while some target was still unstruck when looked at, and 1 when none was left. Striking the
// last target therefore still gives 0, and the 1 comes on the next call.
int32_t CVespator::MonitorTail() {
    bool remain = false, civilianStruck = false;
    CGrimsby* pCivilian = Civilian();
    for (int32_t s = 0; s < VESPATOR_TAIL_SAMPLES; ++s) {
        // The six samples pair with tail points 2, 6, 10, 14, 18 and 22, the last being the tip.
        // Testing the segment from the stored sample to the present point catches a target that
        // the tail passed over between two positions.
        const CVector a = TailSweepSamples[s], b = mTailPoints[2 + 4 * s];
        for (int32_t i = 0; i < VESPATOR_TAIL_TARGETS && mTailTargets[i].mState != VESPATOR_TARGET_END; ++i) {
            // A struck target is skipped for the rest of the attack, so six segments over many
            // frames cannot hurt it more than once.
            if (mTailTargets[i].mState != 0) continue;
            auto* pObject = static_cast<CItem*>(Mem_GetHandlePtr(mTailTargets[i].mHandle));
            if (!pObject) continue;
            remain = true;
            if (pObject->mFlags & CBody::BODYFLAG_SUPER) {
                SSegmentHit record;
                // Sight is taken from the boss's body, not from the tail, so a tail that pokes
                // through a wall does not strike someone behind it.
                if (Sight(mPos, pObject->mPos) && WorldServices.mpTestSegmentModel &&
                    WorldServices.mpTestSegmentModel(pObject, a, b, &record, 8192)) {
                    TailStrike(pObject, &record);
                    if (pObject == pCivilian) civilianStruck = true;
                    mTailTargets[i].mState = 1;
                }
            } else if (pObject->mType == MANIPOB) {
                // Props are tested by a collision line, whose ends must be set before
                // Coll_InitLine. KnockProp marks the record as struck itself, because it may
                // refuse to break the prop.
                SLineCheck line{};
                line.mStart = a;
                line.mEnd = b;
                Coll_InitLine(&line);
                Coll_CheckModel(pObject, &line);
                if (line.mpHitItem == pObject) KnockProp(pObject, i);
            } else {
                Sys_Assert("Unknown object type in MonitorTail( )");
            }
        }
    }
    if (civilianStruck) return 2;
    return remain ? 0 : 1;
}

// The thrust's test, by distance from the tip and not by a sweep. The result is a set of bits: 1
// for the hero, 2 for the civilian, 4 for a prop. One thrust can report several.
int32_t CVespator::CheckTip() {
    int32_t r = 0;
    CGrimsby* pCivilian = Civilian();
    CPlayer* pHero = Hero_Get();
    const CVector tip = mTailPoints[VESPATOR_TAIL_POINTS - 1];
    for (int32_t i = 0; i < VESPATOR_TAIL_TARGETS && mTailTargets[i].mState != VESPATOR_TARGET_END; ++i) {
        // A target reaped since the list was built has nothing left to strike.
        auto* pObject = static_cast<CItem*>(Mem_GetHandlePtr(mTailTargets[i].mHandle));
        if (!pObject) continue;
        const bool prop = pObject->mType == MANIPOB;
        CVector aim = pObject->mPos;
        // A prop is measured at a height near the boss's feet and not at its own, so the height at
        // which it stands does not decide whether the thrust reaches it.
        if (prop) aim.y = mPos.y + (int32_t(mFootOffset) - 50) * U;
        if (Vec_ApproxDistance(aim, tip) >= 350 || !Sight(mPos, aim)) continue;
        if (!prop) mReactFlags |= VSPFLAG_IMPACT;
        if (pObject->mFlags & CBody::BODYFLAG_SUPER) {
            TailStrike(pObject, nullptr);
            if (pObject == pHero) r |= 0x1;
            if (pCivilian && pObject == pCivilian) {
                r |= 0x2;
                // Health is read after TailStrike has delivered the hit, so this sees the effect
                // of the blow just dealt.
                if (pCivilian->mHealth <= 0) {
                    if (WorldServices.mpSpeech) WorldServices.mpSpeech(8, 4, 0);
                    mReactFlags |= VSPFLAG_CIVILIAN_KILLED;
                }
            }
            mTailTargets[i].mState = 1;
        } else if (prop) {
            KnockProp(pObject, i);
            r |= 0x4;
        }
    }
    return r;
}

// Delivers one blow for the swipe, the thrust and the melee attack. The swipe passes a record of
// where it met the model; the other two pass null, and then no hit effect appears and no body part
// is named.
void CVespator::TailStrike(CItem* pObject, const SSegmentHit* pRecord) {
    CPlayer* pHero = Hero_Get();
    if (pObject == pHero) {
        if (pRecord) pHero->SpawnHitEffect(pHero->mPos + (pRecord->mPoint << 8), 0);
        // Striking the hero settles the score: his aggro time is cleared and the boss goes back to
        // the civilian. With no civilian the target stays as it was.
        mHeroAggroFrames = 0;
        if (CGrimsby* pCivilian = Civilian()) {
            mhTarget = Mem_MakeHandle(pCivilian);
            mTargetMode = VESPATOR_TARGET_CIVILIAN;
        }
    }
    HITINFO hit;
    // The lowest flag bit goes with a filled mPart: 15 with a record, 14 without one.
    hit.mFlags = pRecord ? 15 : 14;
    if (pRecord) hit.mPart = pRecord->mPart;
    hit.mKind = 15;
    hit.mDamage = mMeleeDamage;
    hit.mDirection = pObject->mPos - mPos;
    if (WorldServices.mpPlayPositional) WorldServices.mpPlayPositional(16, pObject->mPos, 0);
    pObject->Hit(&hit);
}

void CVespator::KnockProp(CItem* pProp, int32_t index) {
    CPlayer* pHero = Hero_Get();
    // A prop in the hero's hands is not broken, and its record stays unstruck, so a later test can
    // break it once he lets go.
    if (pHero && pHero->GetCarried() == pProp) return;
    static_cast<CManipOb*>(pProp)->Break();
    mTailTargets[index].mState = 1;
    // After Break the prop's pointer is compared but not read again. Dropping the target mode here
    // comes before the test below, which may set the civilian as the new target.
    if (Target() == pProp) mTargetMode = VESPATOR_TARGET_NONE;
    CGrimsby* pCivilian = Civilian();
    if (pCivilian && Mem_GetHandlePtr(pCivilian->mhHidingPlace) == pProp) {
        // The called function takes a record whose first word is the civilian, so a one-entry
        // array is passed, not the pointer itself. Losing his hiding place also makes him the
        // target.
        CGrimsby* record[1] = {pCivilian};
        Module_Call("orvil", 2, reinterpret_cast<intptr_t>(record), 0);
        mhTarget = Mem_MakeHandle(pCivilian);
        mTargetMode = VESPATOR_TARGET_CIVILIAN;
    }
}

// ---- The tail attack ----

void CVespator::StateTailAttack(CItem* pTarget) {
    // Read before substate 0 picks a new strike, so during that call it still names the previous
    // one. Code reached by the fall-through must use mStrikeKind instead.
    const int32_t row = mStrikeKind < 0 || mStrikeKind > 2 ? 2 : mStrikeKind;
    const SVespatorStrike& strike = VespatorStrikes[row];
    CPlayer* pHero = Hero_Get();
    // Substate 0 chooses the strike, 1 cries out, 2 strikes and 3 lets the animation finish. 4
    // repeats the approach after a miss, 5 leads to gloating, 6 to 8 are the slow wind-up of a
    // thrust, 10 to 12 the melee blow, and 15 the move away after hitting the hero.
    switch (mSubState) {
        case 0: {
            mTargetLock = 100;
            StopAllActions();
            if (mTargetMode == VESPATOR_TARGET_NONE) Sys_Assert("No target mode!");
            if (mTargetMode == VESPATOR_TARGET_PROP && (mReactFlags & VSPFLAG_HIDING_PROP)) {
                if (CGrimsby* pCivilian = Civilian()) pCivilian->mNodeFlags |= GRIMSBY_PROP_ATTACKED;
                if (Rand_Int(2) != 0 && mSpeechLockFrames == 0) Taunt(this, 13, 13, &mLastSmashTaunt);
            }
            if (mTargetMode == VESPATOR_TARGET_HERO && DistanceToPlayer(1) < 350) {
                mSubState = 10;
                return;
            }
            // Too close for the tail when both axes are under 190 units: offsets of 150 and 180
            // send the boss to reposition, 150 and 200 do not. The hero within 350 units has
            // already gone to the melee blow above.
            if (std::abs(pTarget->mPos.x - mPos.x) < 190 * U && std::abs(pTarget->mPos.z - mPos.z) < 190 * U) {
                mRepositionTarget = pTarget->mPos;
                mRepositionOrigin = mPos;
                SetState(VESPATOR_REPOSITION);
                return;
            }
            CSVector angles;
            Math_AnglesToPoint(angles, mPos, pTarget->mPos);
            // Bearing of the target relative to the boss's facing, at 4096 steps a turn. The mask
            // keeps it positive: facing 4000 with the target at 100 gives -3900, which becomes
            // 196.
            int32_t d = ((angles.y - mAngles.y) & 4095);
            d = Vespator_Wrap(Vespator_Wrap(d, 2048), 2056);
            // After a miss the bearing is shifted by about a quarter turn before the row is looked
            // up, so that a different strike can be chosen. The shift is taken off again below,
            // and the turn is still worked out from the target's real bearing.
            if (mReactFlags & VSPFLAG_MISSED) d = Vespator_Wrap(d + 1023, 2056);
            const int32_t r = Vespator_StrikeRow(d);
            mStrikeKind = r;
            RunOnce(VespatorStrikes[r].mAnim);
            const int32_t base = (mReactFlags & VSPFLAG_MISSED) ? d - 1023 : d;
            // The turn that brings the target to the middle of the strike's range. For a row
            // covering 200 to 600 and a bearing of 500, the middle is 400 and the boss turns by
            // 100.
            const int32_t n = Vespator_Wrap(base - ((VespatorStrikes[r].mSmallest + VespatorStrikes[r].mLargest) >> 1), 2056);
            BuildTailTargets();
            new CFaceNode(this, (mAngles.y + n) & 4095, 2, 80, 200);
            if (r == 2) {
                // A thrust at the civilian or a prop gets the slow wind-up, held for 90 frames.
                // Against the hero, or after a miss, it starts at once.
                if (!(mReactFlags & VSPFLAG_MISSED) && (pTarget == Civilian() || pTarget->mType == MANIPOB)) {
                    mSubState = 6;
                    mCounter = 90;
                    return;
                }
                RunOnce(27);
            }
            mSubState = 1;
            [[fallthrough]];
        }
        case 1:
            // The miss is used up here, so it alters one attack. Substate 4 then waits for the
            // turn to end before it starts the strike animation again and cries out.
            if (mReactFlags & VSPFLAG_MISSED) {
                mReactFlags &= ~VSPFLAG_MISSED;
                mSubState = 4;
                return;
            }
            AttackCry();
            // A swipe starts its sweep now. A thrust raises this flag later, when animation 29
            // replaces the wind-up.
            if (mStrikeKind != 2) mReactFlags |= VSPFLAG_SWEEP_RESTART;
            mSubState = 2;
            return;
        case 2: {
            // The thrust is two animations: 27 draws the tail back and 29 drives it forward. The
            // tip counts in 29 alone.
            if (row == 2 && mAnim == 27) {
                if (mAnimDone) {
                    RunOnce(29);
                    mReactFlags |= VSPFLAG_SWEEP_RESTART;
                }
            } else if (row == 2 && mAnim == 29) {
                mFrameFlags |= VSPFRAME_TAIL_STRIKE;
                // The tip is tested in a single update, the first at frame 5 or later, since each
                // outcome leaves this substate.
                if (mFrame >= 5) {
                    const int32_t r = CheckTip();
                    if (r & 0x1) {
                        mSubState = 15;
                        return;
                    }
                    if (r & 0x2) {
                        mSubState = 5;
                        return;
                    }
                    // A thrust aimed at a prop that reached no prop counts as a miss, which shifts
                    // the choice of strike next time.
                    if (mTargetMode == VESPATOR_TARGET_PROP && !(r & 0x4)) mReactFlags |= VSPFLAG_MISSED;
                    mSubState = 3;
                }
            } else if (row != 2) {
                mFrameFlags |= VSPFRAME_TAIL_STRIKE;
                // Both ends of the window are included: a first frame of 6 and a length of 4 test
                // frames 6 to 10.
                if (mFrame >= strike.mFirst && mFrame <= strike.mFirst + strike.mFrames) {
                    const int32_t r = MonitorTail();
                    if (r == 2) {
                        mSubState = 5;
                        return;
                    }
                    // While targets remain the swipe stays in this substate. Once none is left,
                    // substate 3 plays out the rest of the animation untested.
                    if (r == 0)
                        mReactFlags |= VSPFLAG_SWEEP_RESTART;
                    else
                        mSubState = 3;
                }
            }
            // The end of animation 27 must not end a thrust, as 29 still has to follow. If the
            // intended target is still unstruck the attack is marked as missed, and the target is
            // kept for another try.
            if (mAnimDone && (row != 2 || mAnim == 29)) {
                for (int32_t i = 0; i < VESPATOR_TAIL_TARGETS && mTailTargets[i].mState != VESPATOR_TARGET_END; ++i)
                    if (Mem_GetHandlePtr(mTailTargets[i].mHandle) == pTarget && mTailTargets[i].mState == 0)
                        mReactFlags |= VSPFLAG_MISSED;
                SetState(VESPATOR_SEEK);
            }
            return;
        }
        case 3:
            if (mAnimDone) {
                // Unlike the exit from substate 2, this one chooses a target afresh, because the
                // strike has had its result.
                SetState(VESPATOR_SEEK);
                ChooseTarget();
            }
            return;
        case 4:
            ChooseIdleAnim();
            if (TakeDone(2)) {
                RunOnce(row == 2 ? 27 : strike.mAnim);
                mReactFlags |= VSPFLAG_SWEEP_RESTART;
                AttackCry();
                mSubState = 2;
            }
            return;
        case 5:
            if (mAnimDone) SetState(VESPATOR_GLOAT);
            return;
        case 6:
            ChooseIdleAnim();
            // The wind-up waits until ChooseIdleAnim has left animations 21 and 22.
            if (mAnim != 21 && mAnim != 22) {
                RunOnce(27);
                mSubState = 7;
            }
            return;
        case 7:
            // Animation 28 repeats as the held pose until the 90 frames are used up; at 2 frames
            // an update that takes 45 updates, counted from the start of 27.
            if (mAnim == 27 && mAnimDone) CycleAnim(28, 1);
            mCounter -= mFrames;
            if (mCounter <= 0) {
                // Continues 28 from its present frame as a single run, so the pose ends without a
                // jump before the thrust begins.
                RunAnim(28, mFrame, -1);
                mSubState = 8;
            }
            return;
        case 8:
            if (mAnimDone) {
                RunOnce(29);
                mReactFlags |= VSPFLAG_SWEEP_RESTART;
                // Goes back through substate 1 for the cry. Animation 29 is already running, so
                // substate 2 begins directly with the tip test.
                mSubState = 1;
            }
            return;
        case 10:
            if (pHero) new CFaceNode(this, pHero, pHero->mPos, 2, 80, 200);
            mSubState = 11;
            return;
        case 11:
            mFrameFlags |= VSPFRAME_MELEE;
            ChooseIdleAnim();
            if (!TakeDone(2)) return;
            // The distance is measured again because the hero may have moved during the turn. Each
            // blow has its own animation, and both attack nodes report through bit 0x20, which
            // substate 12 waits for.
            if (DistanceToPlayer(0) < 250) {
                RunOnce(8);
                new CAttackNode(this, 6, 0x704, 8, 0x20);
            } else {
                RunOnce(9);
                new CAttackNode(this, 6, 0xe0, 8, 0x20);
            }
            mSubState = 12;
            return;
        case 12:
            mFrameFlags |= VSPFRAME_MELEE;
            // The hero is struck when the attack node reports. If the animation ends first, the
            // blow has missed and the boss returns to seeking.
            if (TakeDone(0x20)) {
                if (pHero) TailStrike(pHero, nullptr);
                mSubState = 15;
            } else if (mAnimDone) {
                SetState(VESPATOR_SEEK);
            }
            return;
        case 15:
            if (mAnimDone) {
                if (pHero) mRepositionTarget = pHero->mPos;
                mRepositionOrigin = mPos;
                SetState(VESPATOR_REPOSITION);
            }
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}

// ---- The beam ----

void CVespator::AimBeam() {
    // Sets up a sweep across the hero. The aim starts one offset v to one side of him and moves by
    // a thirtieth of v each update, so it is on him at count 30 and one v beyond him at count 60.
    CVector v;
    Vec_FromAngles(v, 200, CSVector(0, int16_t((mAngles.y + 900) & 4095), 0));
    CPlayer* pHero = Hero_Get();
    CVector p = pHero ? pHero->mPos : mPos;
    // Unless he is crawling, the aim is lowered to the floor beneath him when one is found. A
    // crawling hero is aimed at where he is.
    if (pHero && !pHero->mCrawling) {
        int32_t floor = 0;
        if (WorldServices.mpFloorHeight && WorldServices.mpFloorHeight(p, 300, 300, &floor, nullptr)) p.y = floor;
    }
    mBeamAimStart = p - v;
    mBeamAimStep = v / 30;
    mBeamFrames = 0;
}

void CVespator::StateBeam() {
    CPlayer* pHero = Hero_Get();
    switch (mSubState) {
        case 0:
            StopAllActions();
            if (pHero) Face(pHero, pHero->mPos, 50, 170);
            mSubState = 1;
            return;
        case 1:
            if (!TakeDone(2)) return;
            RunOnce(16);
            if (Rand_Int(3) == 0 && mSpeechLockFrames == 0 && WorldServices.mpSpeech) WorldServices.mpSpeech(14, 0, 0);
            mSubState = 2;
            return;
        case 2:
            if (mAnimDone) {
                CycleAnim(17, 1);
                AimBeam();
                mSubState = 3;
            }
            return;
        case 3: {
            // The count is compared before it is raised, so the beam runs for 61 updates, with
            // counts 1 to 61 used for the aim, and the next update ends it.
            if (mBeamFrames++ > 60) {
                SetState(VESPATOR_SEEK);
                return;
            }
            const CVector tip = HookPoint(23);
            const CVector aim = mBeamAimStart + mBeamAimStep * mBeamFrames;
            // Carries the line past the aim point by the same distance again: with the aim 300
            // units from the tip, the beam can reach 600.
            CVector end = aim + (aim - tip);
            SLineCheck line{};
            line.mStart = tip;
            line.mEnd = end;
            Coll_InitLine(&line);
            bool blocked = false;
            if (WorldServices.mpCheckLine && WorldServices.mpCheckLine(&line, 1) && line.mpHitItem != this) {
                // The beam ends where it meets something, and hurts the hero only when he is what it meets.
                end = line.mHitPoint;
                blocked = line.mpHitItem != pHero;
            }
            // Skipped when something other than the hero already stopped the line, so he is not
            // hurt behind cover.
            CItem* pMet = !blocked && WorldServices.mpLineCheckItems
                              ? WorldServices.mpLineCheckItems(tip, end, MechList, this)
                              : nullptr;
            if (pMet && pHero && pMet == pHero) {
                const int32_t length = Vec_Distance(tip, end), heroAt = Vec_Distance(tip, pHero->mPos);
                // Shortens the beam to the hero's distance using a fraction in 4096ths: at 150 of
                // 600 units it is 1024, a quarter of the way. The difference is first cut to whole
                // units so that the product is back in 20.12, and a zero length is left alone to
                // avoid dividing by it.
                if (length > 0) end = tip + ((end - tip) >> 12) * int32_t(int64_t(heroAt) * 4096 / length);
                HITINFO hit;
                hit.mFlags = 6;
                hit.mKind = 15;
                hit.mDamage = 20;
                pHero->Hit(&hit);
                mHeroAggroFrames = 0;
                if (CGrimsby* pCivilian = Civilian()) {
                    mhTarget = Mem_MakeHandle(pCivilian);
                    mTargetMode = VESPATOR_TARGET_CIVILIAN;
                }
                // The state changes but the code runs on, so the beam is still drawn reaching the
                // hero in the frame that hurts him.
                SetState(VESPATOR_SEEK);
            }
            auto* pBeam = static_cast<CVespatorBeam*>(Mem_GetHandlePtr(mhBeam));
            // The beam is made on the first update that needs it, and its sound plays then and not
            // on each refresh. Leaving the state needs no clean-up, because a beam that is no
            // longer refreshed goes away by itself.
            if (!pBeam) {
                pBeam = new CVespatorBeam;
                if (!pBeam) return;
                mhBeam = Mem_MakeHandle(pBeam);
                Sound(184);
            }
            pBeam->Refresh(tip, end, 0);
            return;
        }
        default: Sys_Assert("Unknown substate!"); return;
    }
}

// ---- Webs ----

void CVespator::StateTrapped() {
    // Looked up anew on each call, since the web may be gone between updates; every use below
    // allows for null.
    auto* pWeb = static_cast<CTrapWebEffect*>(Mem_GetHandlePtr(mTrapWeb[0]));
    switch (mSubState) {
        case 0:
            new CStateWaitNode(this, 14);
            CycleAnim(12, 1);
            mWebStrength = 0;
            mStruggleFrames = 0;
            mCounter = 5;
            mSubState = 1;
            return;
        case 1: {
            if (mAnimDone) CycleAnim(12, 1);
            mFrameFlags |= VSPFRAME_STRUGGLING;
            if (mStruggleFrames > 0) --mStruggleFrames;
            // The web is looked at on every fifth update. As long as it has changed since the last
            // look, the boss stays here; once it is unchanged or gone, the struggle starts to run
            // down.
            if (--mCounter > 0) return;
            // A trap web's strength is the count of its strand's points.
            const int32_t strength = pWeb ? pWeb->mNumSegs : 0;
            if (!pWeb || strength == mWebStrength) {
                mSubState = 2;
                return;
            }
            // Each added point buys nearly two frames of struggle: 10 new points give 80000 /
            // 4096, which is 19.
            mStruggleFrames += (strength - mWebStrength) * 8000 / 4096;
            mWebStrength = strength;
            mCounter = 5;
            return;
        }
        case 2:
            mFrameFlags |= VSPFRAME_STRUGGLING;
            mStruggleFrames -= mFrames;
            if (mStruggleFrames <= 0) {
                mStruggleFrames = 0;
                // If animation 12 is already playing it continues from its present frame to its
                // end; otherwise it starts from frame 0.
                RunAnim(12, mAnim == 12 ? mFrame : 0, -1);
                mSubState = 3;
            }
            return;
        case 3:
            mFrameFlags |= VSPFRAME_STRUGGLING;
            if (mAnimDone) {
                RunOnce(13);
                mSubState = 4;
            }
            return;
        case 4:
            // The web bursts at frame 10 of animation 13, and the boss counts as struggling until
            // then.
            if (mFrame < 10) {
                mFrameFlags |= VSPFRAME_STRUGGLING;
                return;
            }
            if (pWeb) {
                Sound(198);
                pWeb->Break();
            }
            mTrapWeb[0] = SMemHandle{nullptr, 0};
            // Enters the new state at substate 5, past the set-up and the struggle, to wait for
            // the rest of the animation.
            SetState(VESPATOR_BREAK_FREE, 5);
            return;
        case 5:
            if (mAnimDone) SetState(VESPATOR_SEEK);
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}

void CVespator::StateWebbed() {
    switch (mSubState) {
        case 0:
            StopAllActions();
            mCounter = 0;
            new CStateWaitNode(this, 15);
            CycleAnim(12, 1);
            mSubState = 1;
            return;
        case 1:
            // The count stands still while the flag is set and is not reset by it. The boss breaks
            // out on the 11th update with the flag clear.
            if ((mBaddyFlags & 0x8) || ++mCounter <= 10) return;
            RunOnce(13);
            mSubState = 2;
            return;
        case 2:
            if (mFrame < 10) return;
            // Moved on before the web is broken, so the break and its sound happen once.
            mSubState = 3;
            if (auto* pWeb = static_cast<CTrapWebEffect*>(Mem_GetHandlePtr(mTrapWeb[1]))) {
                pWeb->Break();
                Sound(198);
            }
            mTrapWeb[1] = SMemHandle{nullptr, 0};
            return;
        case 3:
            if (mAnimDone) SetState(VESPATOR_SEEK);
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}

// ---- The death ----

void CVespator::StateDeath() {
    CCamera* pCam = Cam_Get();
    switch (mSubState) {
        case 0:
            RunOnce(26);
            mTargetLock = 0;
            StopAllActions();
            CancelSpeech();
            if (WorldServices.mpSpeech) WorldServices.mpSpeech(15, 1, 0);
            // From here on the hero can no longer target the dying boss.
            mItemFlags &= ~ITEMFLAG_TARGETABLE;
            mSubState = 1;
            if (CPlayer* pHero = Hero_Get()) pHero->SetIgnoreInput(0x8000);
            if (pCam) {
                // Puts both the camera's position and its focus on the boss, with the offsets
                // cleared so that values left from the fight do not shift the view.
                pCam->SetMode(CAMMODE_FOLLOW);
                pCam->SetTripodItem(this);
                pCam->SetFocusItem(this);
                pCam->mFollowTripodItem = 1;
                pCam->mFollowFocusItem = 1;
                pCam->SetOffsetX(0, 0);
                pCam->SetOffsetY(0, 0);
                pCam->SetOffsetZ(0, 0);
                pCam->SetDistXZ(450, 0);
                pCam->SetDistY(50, 0);
            }
            return;
        case 1:
            // Circles the body by 32 steps a frame from wherever the camera now is, a full turn in
            // 128 frames.
            if (pCam) pCam->SetAngle(pCam->mCamAngles.y + 32 * mFrames, 16);
            if (mAnimDone) {
                // The node's links fire once the death animation has ended, unless the end was
                // skipped. Substate 2 then holds the boss where it lies.
                if (!(mBaddyFlags & BADDYFLAG_SKIPPED_END)) PulseNodeLinksOnce();
                mSubState = 2;
            }
            return;
        case 2: return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}
