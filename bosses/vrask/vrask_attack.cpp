// The black xenoform's attacks: the claw swipes and the grab with its lift, shake and throw, the
// stretching arm that catches and slams the hero, and the yank web that draws him in and throws him.
// While it holds him the hero runs one of the hold functions here in place of his own state function,
// which every way out of a hold gives back.
#include <algorithm>
#include <climits>

#include "bosses/vrask/vrask_internal.h"
#include "core/math/matrix.h"
#include "core/system/play_flags.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "hero/hero.h"
#include "hero/player.h"
#include "hero/web.h"
#include "render/dcrender.h"
#include "world/action.h"
#include "world/coll.h"
#include "world/script.h"
#include "world/world_services.h"

namespace {
constexpr uint32_t HIDE_HANDS = 0x4800;  // parts 11 and 14
constexpr uint32_t DONE_SWIPE = 0x10;
constexpr uint16_t HERO_ON_GROUND = 0x02;
constexpr uint32_t HERO_STANDING = 1;
constexpr int32_t ARM_RECORD_A = 16, ARM_RECORD_B = 17;  // parts 12 and 14 in the hierarchy's order

struct SLine {
    int16_t mLine, mVariant;
};
const SLine RangedStart[] = {{42, 1}, {42, 2}, {42, 3}, {42, 4}};
const SLine RangedCrawling[] = {{42, 5}, {42, 6}};
const SLine GrabLift[] = {{42, 8}, {42, 11}, {42, 12}, {42, 13}};
const SLine GrabLiftContest[] = {{42, 9}, {42, 10}};
const SLine ArmGrab[] = {{42, 7}, {42, 15}};
constexpr SLine ArmRelease = {42, 14};

// Puts the line in the high half and the variant in the low half, so that one number can be
// remembered and compared: {42, 1} packs to 0x2A0001.
uint32_t Packed(const SLine& s) { return uint32_t(s.mLine) << 16 | uint16_t(s.mVariant); }

void Say(const SLine& s) {
    if (WorldServices.mpSpeech) WorldServices.mpSpeech(s.mLine, s.mVariant, 0);
}

// Drawn until it differs from the entry the slot played last (the slot's tables share it).
void SayNew(std::span<const SLine> table, uint32_t& last) {
    SLine pick{};
    // The table needs at least one entry. The size test ends the loop for a table of one, whose
    // entry would otherwise equal the last line forever.
    do {
        pick = table[size_t(Rand_Int(int32_t(table.size())))];
    } while (table.size() > 1 && Packed(pick) == last);
    last = Packed(pick);
    Say(pick);
}

// Brings the difference of two angles, 4096 to a turn, into -2048..2047, the shorter way round.
// 4000 - 100 = 3900 becomes -196, and exactly half a turn becomes -2048.
int32_t WrapAngle(int32_t d) { return ((d + 2048) & 4095) - 2048; }

bool Clear(const CVector& a, const CVector& b) {
    // Without the line-of-sight service each pair of points counts as clear, so the attacks that
    // ask still go ahead.
    return !WorldServices.mpLineOfSight || WorldServices.mpLineOfSight(a, b, nullptr, 0) != 0;
}

// A line check from a to b: true on a hit, with the whole-unit distance to it.
bool LineHits(const CVector& a, const CVector& b, int32_t* pDistance) {
    SLineCheck line{};
    line.mStart = a;
    line.mEnd = b;
    Coll_InitLine(&line);
    // A miss leaves *pDistance untouched, and having no line service counts as a miss, so callers
    // take the way as open.
    if (!WorldServices.mpCheckLine || !WorldServices.mpCheckLine(&line, 0)) return false;
    *pDistance = Vec_Distance(line.mStart, line.mHitPoint);
    return true;
}

// The horizontal unit direction from a to b; along z when they stand on one vertical.
CVector FlatUnit(const CVector& a, const CVector& b) {
    const CVector d((b.x - a.x) >> 12, 0, (b.z - a.z) >> 12);
    // Tested after the fraction bits are dropped, so a zero vector never reaches the normalising;
    // 4096 is one in this fixed point.
    if (d.x == 0 && d.z == 0) return CVector(0, 0, 4096);
    CVector u;
    Vec_Normalise(d, u);
    return u;
}

void HitHero(CPlayer* pHero, uint8_t flags, int32_t kind, int32_t damage, const CVector& direction = CVector()) {
    HITINFO hit;
    hit.mFlags = flags;
    hit.mKind = kind;
    hit.mDamage = int16_t(damage);
    hit.mDirection = direction;
    pHero->Hit(&hit);
}

CVrask* FindBoss() {
    auto* p = static_cast<CVrask*>(Baddy_FindByType(VRASK));
    if (!p) Sys_Assert("Vrask not found");
    return p;
}

// The start and end shared by the three holds.
void HoldBegin(CPlayer* pHero) { pHero->mFlags &= ~CBody::BODYFLAG_SEMITRANS; }
// Call it only once the hero stands at his new place for the tick: the floor lookup starts from
// mPos, and the ground point and contact bit follow from it. With no floor found, or no floor
// service, he counts as off the ground.
void HoldEnd(CPlayer* pHero) {
    pHero->PoseHierarchy();
    int32_t floor = 0;
    if (WorldServices.mpFloorHeight && WorldServices.mpFloorHeight(pHero->mPos, 0, 8192, &floor, nullptr)) {
        pHero->mGroundPoint = CVector(pHero->mPos.x, floor, pHero->mPos.z);
        pHero->mContact |= HERO_ON_GROUND;
    } else {
        pHero->mContact &= ~HERO_ON_GROUND;
    }
    pHero->UpdateShadow();
}

// Without the boss there is no one to give the hero back his state function at the release: he takes
// his own at once.
void NoBoss(CPlayer* pHero) {
    pHero->mpUpdateState = &CPlayer::UpdateStates;
    pHero->mpLentState = nullptr;
}

// SetOrientation takes the turn from mHeadingDelta, which goes back to zero so that it is not
// applied again. The running total in mHoldTwist lets the grab's hold work out what is left of a
// planned turn.
void Twist(CPlayer* pHero, CVrask* pBoss, int32_t step) {
    if (step == 0) return;
    pHero->mHeadingDelta = step;
    pHero->SetOrientation(false, pHero->mForward);
    pHero->mHeadingDelta = 0;
    pBoss->mHoldTwist += step;
}
}  // namespace

// ---- Helpers ----

CVector CVrask::Hook(int32_t part, const CSVector& offset) {
    // Starts from the boss's own position, which is the answer when there is no hook service.
    CVector out = mPos;
    const SHookRecord hook{offset, uint16_t(part)};
    if (WorldServices.mpHookPosition) WorldServices.mpHookPosition(&out, this, &hook);
    return out;
}

void CVrask::GeneralSound(int32_t id, const CVector& at) {
    if (WorldServices.mpPlayPositional) WorldServices.mpPlayPositional(uint16_t(id), at, 0);
}

void CVrask::SpeakRanged() {
    const CPlayer* pHero = Hero_Get();
    // Both tables share one memory slot. Their packed values differ, so a line last taken from one
    // table never bars a line of the other.
    const bool crawling = pHero && (pHero->mOnWall || pHero->mOnCeiling);
    if (crawling)
        SayNew(RangedCrawling, mLastSpeech[VRASKSPEECH_RANGED]);
    else
        SayNew(RangedStart, mLastSpeech[VRASKSPEECH_RANGED]);
}

void CVrask::TakeHero(CPlayer* pHero, void (*pHold)(CPlayer*)) {
    // ReleaseHeld looks at this flag as well as at the saved state function, so either one is
    // enough to start its clean-up.
    mReact |= VRASKF_UNHITTABLE;
    // A hero already held keeps the state function saved first: it is his own.
    if (!mpHeroState) mpHeroState = pHero->mpUpdateState;
    pHero->mpLentState = pHold;
    pHero->mpUpdateState = &CPlayer::RunLentState;
}

void CVrask::GiveHeroBack(CPlayer* pHero) {
    // Harmless when nothing is held: with no saved function the hero is left alone. The saved
    // function is cleared in either case, so the next TakeHero stores a fresh one.
    if (pHero && mpHeroState) {
        pHero->mpUpdateState = mpHeroState;
        pHero->mpLentState = nullptr;
    }
    mpHeroState = nullptr;
}

void CVrask::KillBits() {
    // The handle may no longer lead to an object, hence the test. Clearing the hidden-part bits
    // shows the boss's own hands again.
    if (auto* pBits = static_cast<CVraskBits*>(Mem_GetHandlePtr(mhBits))) pBits->Die();
    mhBits = SMemHandle{nullptr, 0};
    mHiddenParts[0] &= ~HIDE_HANDS;
}

void CVrask::ReleaseHeld() {
    // Nothing to undo unless the boss is unhittable or still keeps the hero's function, so this
    // can be called at any time.
    if (!(mReact & VRASKF_UNHITTABLE) && !mpHeroState) return;
    CPlayer* pHero = Hero_Get();
    // Read before GiveHeroBack, which clears mpHeroState; afterwards a held hero could not be told
    // from a free one.
    const bool held = pHero && mpHeroState;
    GiveHeroBack(pHero);
    mReact &= ~VRASKF_UNHITTABLE;
    KillBits();
    delete mpYankWeb;
    mpYankWeb = nullptr;
    // An arm caught part-way out is put back at once: both records lose their offset and the posed
    // flag goes. Record 17 must exist before it is written, hence the count test.
    if (mStretch) {
        mStretch = 0;
        if (mpParts && mPartCount > ARM_RECORD_B) {
            mpParts[ARM_RECORD_A].mOffset = CSVector();
            mpParts[ARM_RECORD_B].mOffset = CSVector();
        }
        mFlags &= ~BODYFLAG_POSED;
    }
    // Dropped where he is held, as at the end of a slam.
    if (held) {
        pHero->mVel = CVector();
        pHero->mState = VRASK_HERO_KNOCKED_DOWN;
        pHero->SetMove(172, 0, -1);
    }
}

// ---- The claw swipes and the grab ----

void CVrask::Grab() {
    CPlayer* pHero = Hero_Get();
    if (!pHero) return;
    // Substate 0 picks the attack by the hero's bearing; 1 and 2 play out a swipe or a missed
    // grab; 3 closes the claws; 4 and 5 lift and shake; 6 and 7 throw forward or backward; 8
    // recovers and turns about if needed.
    switch (mSubState) {
        case 0: {
            mReact &= ~(VRASKF_WALK | VRASKF_FACE_LEAP);
            // A hero who is knocked down, still immune from a hit or out of health is not
            // attacked; the boss plays move 10 and leaves through substate 8.
            if ((pHero->mState & VRASK_HERO_KNOCKED_DOWN) || pHero->mHitImmuneTicks > 0 || pHero->mHealth <= 0) {
                Anim(10);
                Sound(242);
                mReact &= ~VRASKF_FACE_HERO;
                mSubState = 8;
                return;
            }
            mReact |= VRASKF_FACE_HERO;
            CSVector to;
            Math_AnglesToPoint(to, mPos, pHero->mPos);
            // Within 128 either side the boss grabs, from there to 512 he swipes on that side, and
            // at 512 or beyond he keeps turning. Facing 100 with the hero at 4000 gives -196, the
            // swipe with move 18.
            const int32_t d = WrapAngle(to.y - mAngles.y);
            if (d > 128 && d < 512) {
                Anim(17);
                Sound(249 + Rand_Int(3));
                new CAttackNode(this, 3, 0x7000, 12, DONE_SWIPE);
                mSubState = 1;
            } else if (d > -512 && d < -128) {
                Anim(18);
                Sound(249 + Rand_Int(3));
                new CAttackNode(this, 3, 0xE00, 12, DONE_SWIPE);
                mSubState = 1;
            } else if (d >= -128 && d <= 128) {
                Anim(34);
                Sound(249 + Rand_Int(3));
                mSubState = 3;
            } else {
                return;  // still turning toward him
            }
            mReact &= ~VRASKF_FACE_HERO;
            return;
        }
        case 1:
            if (mDoneBits & DONE_SWIPE) {
                // Cleared before the hit so that one swipe strikes once. If the move ends without
                // the bit, the fall-through below leaves the attack with no hit.
                mDoneBits &= ~DONE_SWIPE;
                SwipeHit();
                mSubState = 2;
            }
            [[fallthrough]];
        case 2:
            if (mAnimDone) {
                mReact &= ~VRASKF_FACE_HERO;
                SetState(VRASK_CHOOSE_ATTACK);
            }
            return;
        case 3: {
            if (mFrame < 2) return;
            DCRender_SetItemMatrix(this);
            // The grip is the midpoint of the two hand parts. The hero must be within 128 whole
            // units of it and not under the dome, or the claws close on nothing and substate 2
            // ends the attack.
            mHoldPoint = (Hook(14) + Hook(11)) >> 1;
            if ((pHero->mState & VRASK_HERO_DOME) || Vec_Distance(pHero->mPos, mHoldPoint) > 128) {
                Anim(37);
                mSubState = 2;
                return;
            }
            pHero->Reset(FlatUnit(mPos, pHero->mPos));
            pHero->SetMove(183, 0, -1);
            TakeHero(pHero, Vrask_HoldHeroGrab);
            // The hold counts its turning from the facing the hero has just been given, so the
            // total has to start at zero.
            mHoldTwist = 0;
            // Must come before the hands are hidden below, because KillBits also clears those
            // hidden-part bits.
            KillBits();
            if (auto* pBits = new CVraskBits(pHero, 0)) mhBits = Mem_MakeHandle(pBits);
            mHiddenParts[0] |= HIDE_HANDS;
            mRegs[0] = 0;
            mSubState = 4;
            return;
        }
        case 4:
        case 5:
        case 6:
        case 7: {
            DCRender_SetItemMatrix(this);
            // Worked out again each tick because the hands move; Vrask_HoldHeroGrab copies the
            // point to the hero's position.
            mHoldPoint = (Hook(14) + Hook(11)) >> 1;
            if (mSubState == 4) {
                if (!mAnimDone) return;
                if (ElsewhenContest)
                    SayNew(GrabLiftContest, mLastSpeech[VRASKSPEECH_LIFT]);
                else
                    SayNew(GrabLift, mLastSpeech[VRASKSPEECH_LIFT]);
                Anim(35);
                mSubState = 5;
            } else if (mSubState == 5) {
                // mRegs[0] lets the sound play once. The test is "at least 50" because a tick may
                // step over frame 50 itself.
                if (mFrame >= 50 && mRegs[0] == 0) {
                    mRegs[0] = 1;
                    Sound(243);
                }
                if (mAnimDone) ChooseThrow();
            } else if (mFrame >= (mSubState == 6 ? 26 : 21)) {
                // The release frames, 26 forward and 21 backward, come after frame 20, from which
                // the hold function makes up the rest of the hero's turn.
                ThrowFromGrab();
            }
            return;
        }
        case 8:
            if (!mAnimDone) return;
            if (mReact & VRASKF_TURN_ABOUT) {
                mReact &= ~VRASKF_TURN_ABOUT;
                // After a backward throw the boss turns half round to face the way he threw: 1000
                // becomes 3048.
                mAngles.y = int16_t((mAngles.y - 2048) & 4095);
                Anim(9);
            }
            SetState(VRASK_CHOOSE_ATTACK);
            return;
        default: Sys_Assert("Unknown substate"); return;
    }
}

void CVrask::SwipeHit() {
    CPlayer* pHero = Hero_Get();
    if (!pHero) return;
    // The hero takes the direction as a unit vector: the raw difference would fling him.
    CVector direction;
    // Makes no reach test of its own: the caller takes the swipe's done bit as the hit. Whole
    // units are used, and a zero difference leaves the direction as it was constructed.
    const CVector d = (pHero->mPos - mPos) >> 12;
    if (d.x || d.y || d.z) Vec_Normalise(d, direction);
    HitHero(pHero, 14, 11, 30, direction);
}

void CVrask::ChooseThrow() {
    mWallNear = 0;
    CVector ahead;
    Vec_FromAngles(ahead, 2048, mAngles);
    int32_t front = 0, back = 0;
    bool forward = true;
    // Forward is the choice unless something lies ahead; only then is the way behind checked. With
    // both blocked the longer side wins and a tie goes backward. Front 600 and back 900 throws
    // backward with mWallNear set, since 900 is under 1024; a back of 1500 would leave it clear.
    if (LineHits(mPos, mPos + ahead, &front)) {
        if (!LineHits(mPos, mPos - ahead, &back)) {
            forward = false;
        } else {
            forward = front > back;
            mWallNear = std::max(front, back) < 1024;
        }
    }
    Anim(forward ? 36 : 39);
    mSubState = forward ? 6 : 7;
}

void CVrask::ThrowFromGrab() {
    CPlayer* pHero = Hero_Get();
    // Read now because mSubState is overwritten with 8 at the end.
    const bool backward = mSubState == 7;
    GiveHeroBack(pHero);
    mReact &= ~VRASKF_UNHITTABLE;
    KillBits();
    if (pHero) {
        HitHero(pHero, 4, 0, 20);
        pHero->mState = VRASK_HERO_KNOCKED_DOWN;
        pHero->SetMove(176, 0, -1);
        CVector v;
        // A near wall halves the speed. For a backward throw only x and z are reversed, because
        // the boss does not turn until substate 8, and y is set last over whatever the angles
        // gave.
        Vec_FromAngles(v, mWallNear ? 150 : 300, mAngles);
        if (backward) {
            v.x = -v.x;
            v.z = -v.z;
        }
        v.y = -0x10000;
        pHero->mVel = v;
    }
    if (backward) mReact |= VRASKF_TURN_ABOUT;
    mSubState = 8;
}

// ---- The stretching arm ----

void CVrask::ArmFollowStretch() {
    if (!mpParts || mPartCount <= ARM_RECORD_B) return;
    // Takes the offset saved at full reach and scales it by 32nds: a full value of 3200 at stretch
    // 8 gives 800.
    const CSVector o(int16_t(mStretchFull[0] * mStretch / 32), int16_t(mStretchFull[1] * mStretch / 32),
                     int16_t(mStretchFull[2] * mStretch / 32));
    mpParts[ARM_RECORD_A].mOffset = o;
    mpParts[ARM_RECORD_B].mOffset = o;
}

void CVrask::ArmStretchStep(CPlayer* pHero) {
    if (!Clear(Hook(7, CSVector(-1230, -500, 0)), pHero->mPos)) {
        // Substate 2 reads a stretch of zero as an arm already drawn in, so a line blocked on the
        // very first step leaves 1 to send it into the drawing-in branch.
        if (mStretch == 0) mStretch = 1;
        mSubState = 2;
        return;
    }
    // Capped at exactly 32, which the later test takes as full reach: 30 plus 4 frames gives 32.
    mStretch = std::min(mStretch + mFrames, 32);
    CVector target = pHero->mPos;
    // The hand aims 64 units off the hero's own position in y. The hold point adds the same 64
    // back, so he hangs where he was caught.
    target.y -= 64 << 12;
    UpdateHierarchy(VraskHierarchy.data());
    if (!mpParts || mPartCount <= ARM_RECORD_B) {
        Sys_Assert("No arm records");
        mSubState = 2;
        return;
    }
    // The offsets are cleared and the hierarchy updated so that Hook(12) gives the unstretched
    // arm. Otherwise the last step's stretch would be counted into the base.
    mpParts[ARM_RECORD_A].mOffset = CSVector();
    mpParts[ARM_RECORD_B].mOffset = CSVector();
    UpdateHierarchy(VraskHierarchy.data());
    const CVector base = Hook(12) - mPos;
    // The whole way from the unstretched arm to the hero, taken afresh each step so the arm
    // follows him. At 640 units and stretch 8 the arm covers 160.
    const CVector whole = (target - mPos - base) >> 12;
    const CVector s(whole.x * mStretch / 32, whole.y * mStretch / 32, whole.z * mStretch / 32);
    SMatrix toModel;
    // The transpose of a rotation is its inverse, so this turns the world offset into the boss's
    // own axes, in which the part offsets are kept.
    Math_TransposeMatrix(mMatrix, toModel);
    CVector local;
    Math_ApplyMatrixLong(toModel, s, local);
    // The products must fit 16 bits: 4095 units along an axis gives 32760, the largest whole-unit
    // value that does on the positive side.
    const CSVector offset(int16_t(8 * local.x), int16_t(8 * local.y), int16_t(8 * local.z));
    mpParts[ARM_RECORD_A].mOffset = offset;
    mpParts[ARM_RECORD_B].mOffset = offset;
    if (mStretch < 32) return;
    mReact &= ~VRASKF_FACE_HERO;
    // The new offsets reach Hook(14) only after this update, and the catch test depends on where
    // the hand really is.
    UpdateHierarchy(VraskHierarchy.data());
    mHandPoint = Hook(14);
    const CSVector& full = mpParts[ARM_RECORD_B].mOffset;
    mStretchFull[0] = full.x;
    mStretchFull[1] = full.y;
    mStretchFull[2] = full.z;
    if ((pHero->mState & VRASK_HERO_DOME) || Vec_Distance(mHandPoint, target) > 128) {
        Sound(244);
        mSubState = 2;
        return;
    }
    mSubState = 3;
    pHero->SetMove(183, 0, -1);
    // Ticks to hold the hero at full reach before drawing him in. Substate 4 uses the same
    // register as its count of further slams.
    mRegs[1] = 30;
    pHero->Reset(FlatUnit(mPos, pHero->mPos));
    TakeHero(pHero, Vrask_HoldHeroArm);
    // Set here as well as in ArmLash, because the hold function just lent copies this point and
    // may run before the next step of the attack.
    mArmHoldPoint = Hook(14);
    mArmHoldPoint.y += 64 << 12;
    Say(ArmGrab[size_t(Rand_Int(2))]);
}

void CVrask::ArmLash() {
    CPlayer* pHero = Hero_Get();
    if (!pHero) return;
    // Substate 0 winds up, 1 stretches, 2 draws an empty arm in, 3 holds and then draws the hero
    // in, 4 slams him, 5 recovers.
    switch (mSubState) {
        case 0:
            mReact = (mReact & ~VRASKF_WALK) | VRASKF_FACE_HERO;
            mVel = CVector();
            // The move number marks the first tick: later ticks find 26 already playing and
            // neither restart it nor speak again.
            if (mAnim != 26) {
                mFlags |= BODYFLAG_POSED;
                Anim(26);
                mStretch = 0;
                SpeakRanged();
            }
            if (mFrame >= 5) {
                Sound(244);
                mSubState = 1;
            }
            return;
        case 1: ArmStretchStep(pHero); return;
        case 2:
            if (mStretch == 0) {
                if (mAnimDone) SetState(VRASK_CHOOSE_ATTACK);
                return;
            }
            mStretch -= mFrames;
            if (mStretch < 0) {
                mFlags &= ~BODYFLAG_POSED;
                Anim(29);
                mStretch = 0;
            } else {
                ArmFollowStretch();
            }
            return;
        case 3:
            // This branch never brings the count to zero, so the first tick of the other one still
            // finds it non-zero and plays the sound once. At 2 frames a tick, 30 runs down to 2
            // and then crosses over.
            if (mRegs[1] > mFrames) {
                mRegs[1] = int16_t(mRegs[1] - mFrames);
            } else {
                if (mRegs[1] != 0) Sound(244);
                mRegs[1] = 0;
                mStretch = std::max(mStretch - mFrames, 0);
                ArmFollowStretch();
                if (mStretch == 0) {
                    Anim(27);
                    pHero->SetMove(188, 0, -1);
                    mFlags &= ~BODYFLAG_POSED;
                    // One or two more slams after the one started here, so two or three in all.
                    mRegs[1] = int16_t(1 + Rand_Int(2));
                    mSubState = 4;
                } else if (pHero->mAnim == 183) {
                    pHero->SetMove(184, 0, -1);
                }
            }
            // The offsets have just changed, so the hierarchy is brought up to date before the
            // hand position is read for the hold.
            UpdateHierarchy(VraskHierarchy.data());
            mArmHoldPoint = Hook(14);
            mArmHoldPoint.y += 64 << 12;
            return;
        case 4:
            // Sent on each tick of this substate, not once a slam, so the damage grows with how
            // long the slams last.
            HitHero(pHero, 6, 16, 1);
            mArmHoldPoint = Hook(14);
            mArmHoldPoint.y += 64 << 12;
            if (!mAnimDone) return;
            if (mRegs[1] != 0) {
                --mRegs[1];
                Anim(27);
                pHero->SetMove(188, 0, -1);
                return;
            }
            Anim(28);
            pHero->mVel = CVector();
            GiveHeroBack(pHero);
            Say(ArmRelease);
            // A hero whose health ran out under the slams is not put into the knocked-down move:
            // he is set standing, with his own state function back, and takes one last hit of 666.
            if (pHero->mHealth <= 0) {
                pHero->mState = HERO_STANDING;
                HitHero(pHero, 6, 11, 666);
            } else {
                pHero->mState = VRASK_HERO_KNOCKED_DOWN;
                pHero->SetMove(172, 0, -1);
            }
            mReact &= ~VRASKF_UNHITTABLE;
            mSubState = 5;
            return;
        case 5:
            if (mAnimDone) SetState(VRASK_WAIT);
            return;
        default: Sys_Assert("Unknown substate"); return;
    }
}

// ---- The yank web ----

void CVrask::WebPull() {
    CPlayer* pHero = Hero_Get();
    if (!pHero) return;
    // Substate 0 winds up and fires, 1 keeps the web on the hand, 2 reels the hero in, 3 waits for
    // the throw frame, 4 recovers.
    switch (mSubState) {
        case 0:
            mReact = (mReact & ~VRASKF_WALK) | VRASKF_FACE_HERO;
            mVel = CVector();
            if (mAnim != 23) {
                Anim(23);
                SpeakRanged();
            }
            if (!mAnimDone) return;
            mReact &= ~VRASKF_FACE_HERO;
            // Asked once, at the end of the wind-up. A hero under the dome or out of sight by then
            // makes the boss skip to the recovery with no web fired.
            if ((pHero->mState & VRASK_HERO_DOME) || !Clear(mPos, pHero->mPos)) {
                Anim(30);
                mSubState = 4;
                return;
            }
            mHandPoint = Hook(14);
            mReact |= VRASKF_UNHITTABLE;
            delete mpYankWeb;
            mpYankWeb = new CYankWeb(0, 0);
            if (mpYankWeb) mpYankWeb->Fire(mHandPoint, pHero->mPos, pHero, 0, CVector());
            GeneralSound(21, mPos);
            GeneralSound(24, pHero->mPos);
            pHero->SetMove(183, 0, -1);
            pHero->Reset(FlatUnit(mPos, pHero->mPos));
            TakeHero(pHero, Vrask_HoldHeroPull);
            Anim(24);
            mSubState = 1;
            return;
        case 1:
            mHandPoint = Hook(14);
            if (mpYankWeb) mpYankWeb->SetEnds(mHandPoint);
            if (mFrame < 4) return;
            // Pulled, the web is a rope of the web list's own.
            if (mpYankWeb) mpYankWeb->Pull(CVector(), nullptr);
            // Let go without a delete, so that neither ReleaseHeld nor the next web frees a rope
            // the boss no longer owns.
            mpYankWeb = nullptr;
            mPullSpeed = 16;
            mSubState = 2;
            return;
        case 2:
            mHandPoint = Hook(14);
            // The pull gains 4 a frame from 16 and reaches its limit of 96 after 20 frames. The
            // hero is moved by Vrask_HoldHeroPull; here only his distance is watched.
            mPullSpeed = std::min(mPullSpeed + 4 * mFrames, 96);
            if (Vec_Distance(pHero->mPos, mHandPoint) <= 511) {
                Anim(25);
                mSubState = 3;
            }
            return;
        case 3:
            mHandPoint = Hook(14);
            if (mFrame >= 5) WebThrow(pHero);
            return;
        case 4:
            if (mAnimDone) SetState(VRASK_WAIT);
            return;
        default: Sys_Assert("Unknown substate"); return;
    }
}

void CVrask::WebThrow(CPlayer* pHero) {
    HitHero(pHero, 4, 0, 20);
    GeneralSound(17, mPos);
    // If something stands between the body and the hand, the hero is put at the body instead,
    // which keeps him on the boss's side of it.
    pHero->mPos = Clear(mPos, mHandPoint) ? mHandPoint : mPos;
    for (int32_t i = 0; i < 16; ++i)
        new CVraskSpark(mHandPoint);
    if (auto* pWeb = static_cast<CTrapWebEffect*>(Mem_GetHandlePtr(pHero->mTrapWeb[1]))) pWeb->Break();
    GiveHeroBack(pHero);
    mReact &= ~VRASKF_UNHITTABLE;
    // The first clear line of seven, else the one whose obstacle is farthest (the earlier on a tie).
    CSVector best(0, mAngles.y, 0);
    // Starts below any distance, so even an obstacle at 0 gives a direction.
    int32_t farthest = -1;
    // Goes from one side to the other in steps of 256, not outward from the middle. If -768 hits
    // at 900, -512 at 1500 and -256 is clear, he is thrown along -256; with all of them clear he
    // goes along -768.
    for (int32_t offset = -768; offset <= 768; offset += 256) {
        const CSVector angles(0, int16_t((mAngles.y + offset) & 4095), 0);
        CVector along;
        Vec_FromAngles(along, 4096, angles);
        int32_t d = 0;
        if (!LineHits(mPos, mPos + along, &d)) {
            best = angles;
            break;
        }
        if (d > farthest) {
            farthest = d;
            best = angles;
        }
    }
    Vec_FromAngles(pHero->mVel, 128, best);
    pHero->mState = VRASK_HERO_KNOCKED_DOWN;
    pHero->SetMove(176, 0, -1);
    // Comes after Vec_FromAngles, which fills the whole velocity and would overwrite it.
    pHero->mVel.y = -0x80000;
    mSubState = 4;
}

// ---- The holds ----

void Vrask_HoldHeroGrab(CPlayer* pHero) {
    HoldBegin(pHero);
    CVrask* pBoss = FindBoss();
    if (!pBoss) {
        NoBoss(pHero);
        HoldEnd(pHero);
        return;
    }
    // Each finished move leads to the next, 183 to 184 to 185 to 186, and 186 then repeats.
    if (pHero->mAnimDone) pHero->SetMove(pHero->mAnim == 183 ? 184 : pHero->mAnim == 184 ? 185 : 186, 0, -1);
    const int32_t total = pBoss->mHoldTwist;
    switch (pBoss->mAnim) {
        // Turns 32 a tick until frame 32, then makes up the rest to a quarter turn: after 20 ticks
        // at -640 the last step is -384. Later steps come out as zero and do nothing.
        case 35: Twist(pHero, pBoss, pBoss->mFrame < 32 ? -32 : -1024 - total); break;
        case 36:
            // Undoes the lift's quarter turn before the forward throw: 20 steps of 51 take -1024
            // to -4, and the last step adds the missing 4. The backward throw goes on the other
            // way to -2048, half a turn.
            if (pBoss->mFrame < 20)
                Twist(pHero, pBoss, 51);
            else if (total < 0)
                Twist(pHero, pBoss, -total);
            break;
        case 39: Twist(pHero, pBoss, pBoss->mFrame < 20 ? -51 : -2048 - total); break;
        default: break;
    }
    pHero->mPos = pBoss->mHoldPoint;
    HoldEnd(pHero);
}

void Vrask_HoldHeroArm(CPlayer* pHero) {
    HoldBegin(pHero);
    if (CVrask* pBoss = FindBoss())
        pHero->mPos = pBoss->mArmHoldPoint;
    else
        NoBoss(pHero);
    HoldEnd(pHero);
}

void Vrask_HoldHeroPull(CPlayer* pHero) {
    HoldBegin(pHero);
    CVrask* pBoss = FindBoss();
    if (!pBoss) {
        NoBoss(pHero);
    } else if (pBoss->mSubState >= 2) {
        // Until substate 2 he hangs still while the web reaches him. Then he is aimed afresh at
        // the moving hand on each call, and steps of at most 96 cannot carry him past it before
        // WebPull sees him within 511.
        CSVector angles;
        Math_AnglesToPoint(angles, pHero->mPos, pBoss->mHandPoint);
        CVector step;
        Vec_FromAngles(step, pBoss->mPullSpeed, angles);
        pHero->mPos += step;
    }
    HoldEnd(pHero);
}
