// The black xenoform's fight outside its attacks: the hit rules and knock-back, its motion step, the
// wait, the walks along script-point paths, the switch run, the choice of attack, the chase and the
// leap, the hero's webs, the hit reaction and the death.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "bosses/vrask/vrask_internal.h"
#include "core/memory/mem.h"
#include "core/probe/utils_probe.h"
#include "core/system/pctimer.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "hero/hero.h"
#include "hero/player.h"
#include "hero/web.h"
#include "world/action.h"
#include "world/coll.h"
#include "world/objects/switch.h"
#include "world/trig.h"
#include "world/world_services.h"

namespace {
// Runs the boss as a state machine: a state method does one step per call, keeps its place in
// mSubState and hands over through SetState. Waiting leads to a path walk or a switch run; seeing
// the hero on a walk leads to ChooseAttack, to which the chase, leap, roar and web states return.
// The states set steering bits in mReact and a target point, and Move turns these into velocity
// and spin. Hit can interrupt, saving the state for HitReaction. Positions are 20.12 fixed point
// with y growing downward, distances are whole units, and a full turn is 4096.
struct SSpeechEntry {
    int16_t mLine, mVariant;
};
const SSpeechEntry SpeechApproach[] = {{50, 0}, {50, 1}, {50, 2}, {50, 3}};
const SSpeechEntry SpeechWalkabout[] = {{50, 5}, {50, 6}, {50, 7}, {50, 8}};
const SSpeechEntry SpeechSwitch[] = {{50, 10}, {50, 11}, {50, 12}};
const SSpeechEntry SpeechPressed[] = {{50, 15}, {51, 0}, {51, 1}};
const SSpeechEntry SpeechPathEnd[] = {{51, 4}, {51, 5}, {51, 6}};
// Indexed by the VRASKSPEECH_ values passed to Speak, as is mLastSpeech, so the order here must
// follow those constants.
const std::span<const SSpeechEntry> SpeechTables[] = {SpeechApproach, SpeechWalkabout, SpeechSwitch, SpeechPressed,
                                                      SpeechPathEnd};

// The links start two bytes into the data, so link 2 is read at byte 6. The copy avoids a 16-bit
// read from an address that may be odd.
uint16_t LinkAt(const uint8_t* pLinks, int32_t i) {
    uint16_t v;
    std::memcpy(&v, pLinks + 2 + 2 * i, 2);
    return v;
}

// Brings an angle difference into -2048..2047, the shorter way round: 3800 becomes -296.
int32_t WrapAngle(int32_t d) { return ((d + 2048) & 4095) - 2048; }

uint32_t Ticks() { return GameTicks.load(); }

// Without a line-of-sight service everything counts as seen.
bool Sight(const CVector& a, const CVector& b) {
    return !WorldServices.mpLineOfSight || WorldServices.mpLineOfSight(a, b, nullptr, 0) != 0;
}
}  // namespace

void CVrask::Speak(int32_t table) {
    const std::span<const SSpeechEntry> entries = SpeechTables[table];
    uint32_t pick = 0;
    // Draws again while the line equals the table's last one. A table of one entry is let through,
    // since it would otherwise loop forever.
    do {
        pick = uint32_t(Rand_Int(int32_t(entries.size())));
    } while (entries.size() > 1 && pick == mLastSpeech[table]);
    mLastSpeech[table] = pick;
    if (WorldServices.mpSpeech) WorldServices.mpSpeech(entries[pick].mLine, entries[pick].mVariant, 0);
}

// ---- Script points and paths ----

int32_t CVrask::NodeIdKind(int32_t node) const {
    // 0 means "not an id script point", also for data too short to hold the two 16-bit fields, so
    // callers can compare the result with the id they seek.
    if (!WorldServices.mpNodeData) return 0;
    const std::span<const uint8_t> data = WorldServices.mpNodeData(node);
    if (data.size() < 4) return 0;
    uint16_t kind, id;
    std::memcpy(&kind, data.data(), 2);
    std::memcpy(&id, data.data() + 2, 2);
    return kind == NODE_IDSCRIPTPOINT ? id : 0;
}

bool CVrask::NodePoint(int32_t node, CVector* pOut, int32_t floorDown) const {
    const SScriptNodeView v = Baddy_ReadNode(node);
    if (!v.mHasPos) return false;
    *pOut = v.mPos;
    int32_t floor = 0;
    // Stands the boss on the floor: y grows downward, so his origin goes mHeight above it. If no
    // floor lies within floorDown, the script's own height stays.
    if (floorDown > 0 && FloorBelow(v.mPos, floorDown, &floor)) pOut->y = floor - (mHeight << 12);
    return true;
}

// Returns 0 when there is no link, which callers read as the end of a path. The two texts are
// optional: a null one silences its report. With several links the first is still taken.
int32_t CVrask::FirstLink(int32_t node, const char* pMany, const char* pNone) const {
    const SScriptNodeView v = Baddy_ReadNode(node);
    if (v.mLinkCount <= 0 || !v.mpLinks) {
        if (pNone) Sys_Assert("%s", pNone);
        return 0;
    }
    if (v.mLinkCount > 1 && pMany) Sys_Assert("%s", pMany);
    return LinkAt(v.mpLinks, 0);
}

int32_t CVrask::FindScriptPoint(int32_t idKind, bool farthest, const char* pNoneText) {
    const CPlayer* pHero = Hero_Get();
    // The start values let the first matching point win whichever way the search goes, and equal
    // distances keep the earlier node. With no hero each distance is 0, so the first point is
    // taken. Node 0 is skipped because 0 means "none".
    int32_t best = 0, bestDistance = farthest ? -1 : 0x7FFFFFFF;
    for (int32_t n = 1; n < int32_t(NumTrigNodes); ++n) {
        if (NodeIdKind(n) != idKind) continue;
        CVector p;
        if (!NodePoint(n, &p, 0)) continue;
        const int32_t d = pHero ? Vec_Distance(p, pHero->mPos) : 0;
        if (farthest ? d > bestDistance : d < bestDistance) {
            best = n;
            bestDistance = d;
        }
    }
    if (!best) Sys_Assert("%s", pNoneText);
    return best;
}

// Sets spin and acceleration for a gradual turn that Move then applies; the target repeats the
// present pitch and roll so that yaw alone is steered. FaceTarget, by contrast, turns at once.
void CVrask::TurnYawToward(const CVector& point, int32_t rate) {
    CSVector to;
    Math_AnglesToPoint(to, mPos, point);
    CSVector target(mAngles.x, to.y, mAngles.z);
    Math_AngleDeltaRate(mAngles, mSpin, mSpinAccel, target, rate);
}

void CVrask::FaceTarget() {
    CSVector to;
    Math_AnglesToPoint(to, mPos, mAimPoint);
    mAngles.y = to.y;
}

// Puts the boss on the path's start node and aims it at the node the start links to.
bool CVrask::StartPath(int32_t node, bool onFloor) {
    CVector start;
    if (!node || !NodePoint(node, &start, 8192)) return false;
    mPos = start;
    mPathNode = uint16_t(FirstLink(node, nullptr, nullptr));
    CVector next = start;
    // With onFloor false the next point keeps its scripted height, as GoToSwitch needs for the
    // later points of its path too. Without a link the aim stays on the start itself.
    if (mPathNode) NodePoint(mPathNode, &next, onFloor ? 8192 : 0);
    mAimPoint = next;
    FaceTarget();
    return true;
}

// ---- The hit rules ----

int32_t CVrask::Hit(HITINFO* pHit) {
    // LeapAlongPath sets the radius to 0 while the boss is in the air, so this test also makes him
    // unhittable during the leap.
    if (!pHit || mRadius == 0) return 0;
    if (mLevel == VRASK_L5A1) {
        mReact |= VRASKF_FADE_OUT;
        return 0;
    }
    // At no health left, or while dying, a hit would start the death again.
    if (mHealth <= 0 || mState == VRASK_DYING || (mFlags & BODYFLAG_HIDDEN) || (mReact & VRASKF_UNHITTABLE)) return 0;
    if ((mAnim == 17 || mAnim == 18) && mFrame >= 3 && mFrame <= 14) return 0;
    if (mAnim == 34 && mFrame >= 9) return 0;

    mHurtFrames = 30;
    mVel = CVector();
    mReact &= ~0x3Fu;
    // Bits of the hit's mFlags tell which of its fields count: 0x2 the kind, 0x4 the damage, 0x8
    // the direction. 0x10 asks for a knock-back.
    mLastHitKind = (pHit->mFlags & 0x2) ? pHit->mKind : 0;
    Sound(252);
    // Damage only when the hit gives it.
    const int32_t damage = (pHit->mFlags & 0x4) ? pHit->mDamage : 0;
    mHealth = int16_t(mHealth - damage);
    mDamageTaken += uint32_t(damage);
    // Undoes a stretched pose by clearing the offsets of parts 16 and 17. This and the web's
    // release come before the death test, so that a killing hit leaves neither behind.
    if (mStretch) {
        mStretch = 0;
        if (mpParts && mPartCount > 17) {
            mpParts[16].mOffset = CSVector();
            mpParts[17].mOffset = CSVector();
        }
        mFlags &= ~BODYFLAG_POSED;
    }
    if (auto* pWeb = static_cast<CTrapWebEffect*>(Mem_GetHandlePtr(mTrapWeb[0]))) pWeb->Break();
    mTrapWeb[0] = SMemHandle{nullptr, 0};

    if (mHealth <= 0) {
        Anim(40);
        SetState(VRASK_DYING);
        return 1;
    }
    if (mDamageTaken >= 100) {
        mDamageTaken = 0;
        // The fade-out is started here, so Wait finds the flag set and does not play its own
        // vanish.
        mReact = (mReact & ~VRASKF_FADE_IN) | VRASKF_FADE_OUT;
        // This state is not run yet: the code below saves it in mSavedState and switches to
        // VRASK_HIT, and HitReaction goes on to the wait when its animation ends.
        SetState(VRASK_WAIT);
    } else if (Ticks() - mLastHitTick < uint32_t(CounterWindow()) && !(mReact & (VRASKF_FADE_IN | VRASKF_FADE_OUT))) {
        // A second hit within CounterWindow ticks of the last is answered with a grab, without hit
        // reaction or knock-back; its damage has already been taken off. The unsigned difference
        // stays right when the tick counter wraps.
        SetState(VRASK_GRAB);
        mLastHitTick = Ticks();
        return 1;
    }
    mLastHitTick = Ticks();

    CVector direction = pHit->mDirection;
    int32_t distance = pHit->mSlideSpeed, frames = pHit->mSlideFrames;
    bool knock = (pHit->mFlags & 0x10) != 0;
    const bool directed = (pHit->mFlags & 0x8) != 0;
    if (directed) {
        CSVector to;
        Math_AnglesToPoint(to, mPos, mPos + (direction << 12));  // the 4.12 direction taken as whole units
        // Signed angle from his facing to the blow's direction. Within 256 either way, 22.5
        // degrees, no side is marked and HitReaction plays its plain animation. Facing 100 with a
        // blow toward 3900 gives -296, so the left flag is set.
        const int32_t d = WrapAngle(to.y - mAngles.y);
        if (d < -256) mReact |= VRASKF_HIT_LEFT;
        if (d > 256) mReact |= VRASKF_HIT_RIGHT;
    }
    // A kind-2 hit knocks back along its direction; without one there is no way to knock it.
    if ((pHit->mFlags & 0x2) && pHit->mKind == 2 && directed) {
        knock = true;
        distance = 600;
        frames = 16;
        CVector unit;
        Vec_Normalise(direction, unit);
        direction = unit;
    }
    // A slide of no frames has no step.
    if (knock && directed && frames > 0) {
        // A 4.12 direction times whole units gives 20.12, here per frame. A kind-2 hit along x
        // gives 4096 * 600 / 16 = 153600, or 37.5 units a frame.
        mKnockVelocity = CVector(direction.x * distance / frames, direction.y * distance / frames,
                                 direction.z * distance / frames);
        mKnockFrames = frames;
        if (distance > 128) {
            mReact |= VRASKF_STRONG;
            CSVector to;
            Math_AnglesToPoint(to, mPos, mPos + direction * 512);
            // Half a turn from the push: he faces the side the blow came from while sliding
            // backwards.
            mAngles.y = int16_t((to.y - 2048) & 4095);
        }
        ClipKnockback();
    }
    // A hit during the reaction keeps the state saved by the first one; saving VRASK_HIT would
    // lose what he was doing.
    if (mState != VRASK_HIT) {
        mSavedState = mState;
        mSavedSubstate = mSubState;
    }
    SetState(VRASK_HIT);
    return 1;
}

// Tests the whole slide as one line and shortens it to stop about 256 units before what it meets.
// The speed stays and the frames are cut: a slide of 600 units in 16 frames that meets a wall at
// 400 keeps (400 - 256) * 16 / 600 = 3 frames. An obstacle within 256 units cancels the slide,
// though the reaction still plays.
void CVrask::ClipKnockback() {
    SLineCheck line{};
    line.mStart = mPos;
    line.mEnd = mPos + mKnockVelocity * mKnockFrames;
    Coll_InitLine(&line);
    if (!WorldServices.mpCheckLine || !WorldServices.mpCheckLine(&line, 0)) return;
    const int32_t length = Vec_Distance(line.mStart, line.mEnd);
    const int32_t h = Vec_Distance(line.mStart, line.mHitPoint);
    if (h - 256 > 0 && length > 0) {
        mKnockFrames = (h - 256) * mKnockFrames / length;
    } else {
        mKnockFrames = 0;
        mKnockVelocity = CVector();
    }
}

int32_t CVrask::Yank(CItem*, const CVector&, void* pThrowPoints) {
    // The throw points are handed over to this call: they are not used, but must be freed here.
    // The flag set below is what Pulled waits for.
    if (pThrowPoints) Mem_Delete(pThrowPoints);
    mReact |= VRASKF_YANKED;
    return 0;
}

// ---- Motion ----

void CVrask::Move() {
    // Pending commands suspend the steering, but the spin damping and the movement at the end
    // still run. Of the three steering flags walking wins, then facing the leap point, then facing
    // the hero.
    if (!mCommandsPending) {
        if (mReact & VRASKF_WALK) {
            if (!((mAnim == 5 || mAnim == 4) && !mAnimDone)) Anim(5);
            CSVector to;
            Math_AnglesToPoint(to, mPos, mAimPoint);
            Math_AngleDeltaRate(mAngles, mSpin, mSpinAccel, CSVector(0, to.y, 0), 10);
            const int32_t spin = std::abs(int32_t(mSpin.y));
            // He slows as he turns: spin 0 gives 14, spin 32 gives 7, and from 64 on he turns on
            // the spot. The velocity points straight at the target, not along his facing.
            const int32_t speed = spin < 64 ? (64 - spin) * 64 * 14 / 4096 : 0;
            Vec_FromAngles(mVel, speed, to);
        } else if (mReact & VRASKF_FACE_LEAP) {
            TurnYawToward(mLeapPoint, 8);
        } else if (mReact & VRASKF_FACE_HERO) {
            if (const CPlayer* pHero = Hero_Get()) TurnYawToward(pHero->mPos, 8);
        } else {
            mSpin = CSVector();
            mSpinAccel = CSVector();
        }
    }
    // Adds the acceleration, then takes off a quarter: spin 40 with step 8 becomes 48 - 12 = 36.
    // Values of -1 to 1 are set to 0 so the turn comes to rest.
    auto settle = [](int16_t& spin, int16_t step) {
        int32_t s = spin + step;
        s -= (s >> 2);
        if (s >= -1 && s <= 1) s = 0;
        spin = int16_t(s);
    };
    settle(mSpin.x, mSpinAccel.x);
    settle(mSpin.y, mSpinAccel.y);
    // Velocity and spin are per frame, so a call covering several frames takes that many steps.
    for (int32_t i = 0; i < mFrames; ++i) {
        mPos = mPos + mVel;
        mAngles.x = int16_t((mAngles.x + mSpin.x) & 4095);
        mAngles.y = int16_t((mAngles.y + mSpin.y) & 4095);
        mAngles.z = int16_t((mAngles.z + mSpin.z) & 4095);
    }
}

// ---- The states ----

void CVrask::Wait() {
    switch (mSubState) {
        case 0:
            // A wait from mWaitMin up to mWaitMax - 1; equal or reversed limits give mWaitMin
            // rather than an empty draw.
            mRegs[0] = int16_t(mWaitMin + (mWaitMax > mWaitMin ? Rand_Int(mWaitMax - mWaitMin) : 0));
            mSubState = 1;
            mReact &= ~VRASKF_STEER;
            mVel = CVector();
            if (!(mReact & VRASKF_FADE_OUT)) {
                mReact &= ~VRASKF_FADE_IN;
                Anim(13);
                mReact |= VRASKF_FADE_OUT;
                Sound(241);
            }
            return;
        case 1: {
            // An exit order is obeyed even before the vanish has finished, and is cleared so that
            // it works once.
            if (mExitMode) {
                if (mExitMode == 2) SetState(VRASK_LOOKING_TO_ATTACK);
                if (mExitMode == 4) SetState(VRASK_WALKABOUT);
                mExitMode = 0;
                return;
            }
            // The countdown begins after the fade-out has ended.
            if (mReact & VRASKF_FADE_OUT) return;
            mRegs[0] = int16_t(mRegs[0] - mFrames);
            if (mRegs[0] > 0) return;
            if (mLevel == VRASK_L5A2) {
                SetState(VRASK_LOOKING_TO_ATTACK);
            } else if (mLevel == VRASK_L6A3) {
                // On this level the timer is just wound up again; the way out of the wait is
                // mExitMode.
                mRegs[0] = 1800;
            } else if (mLevel == VRASK_L6A4) {
                // One draw of 100: below 33 he attacks, the next w values are a walkabout, the
                // rest a switch run. With w = 20 that leaves 53 to 99 for the switches, with w =
                // 50 just 83 to 99. Once no switch bit is left, those draws also become a
                // walkabout.
                const int32_t r = Rand_Int(100), w = Utils_PickByDifficulty(50, 50, 33, 20);
                if (r < 33)
                    SetState(VRASK_LOOKING_TO_ATTACK);
                else if (r < 33 + w)
                    SetState(VRASK_WALKABOUT);
                else
                    SetState(mSwitchMask ? VRASK_GO_TO_SWITCH : VRASK_WALKABOUT);
            }
            return;
        }
        default: Sys_Assert("Unknown substate"); return;
    }
}

void CVrask::PathWalk() {
    const bool attack = mState == VRASK_LOOKING_TO_ATTACK;
    CPlayer* pHero = Hero_Get();
    // Substates 0 and 1 are left out because he is still appearing. mEngageTick starts the 1200
    // ticks after which ChooseAttack gives up.
    if (mSubState > 1 && pHero && Utils_InViewCone(this, pHero, 1024, 1024, 2048) &&
        Sight(mPos, pHero->mPos)) {
        Stop();
        mEngageTick = Ticks();
        SetState(VRASK_CHOOSE_ATTACK);
        return;
    }
    switch (mSubState) {
        case 0: {
            int32_t node = 0;
            if (attack && mLevel == VRASK_L5A2) {
                // A draw among the attack points themselves: a draw over every node may never end.
                int32_t count = 0;
                for (int32_t n = 1; n < int32_t(NumTrigNodes); ++n)
                    count += NodeIdKind(n) == ID_ATTACK_TO;
                if (count > 0) {
                    int32_t pick = Rand_Int(count);
                    // pick counts down on attack points alone, because the kind is tested first; a
                    // pick of 2 takes the third one.
                    for (int32_t n = 1; n < int32_t(NumTrigNodes) && !node; ++n)
                        if (NodeIdKind(n) == ID_ATTACK_TO && pick-- == 0) node = n;
                } else {
                    Sys_Assert("No suitable ID_ATTACK_TO IDSCRIPTPOINT found");
                }
            } else if (attack) {
                node = FindScriptPoint(ID_ATTACK_TO, false, "No suitable ID_ATTACK_TO IDSCRIPTPOINT found");
            } else {
                // A walkabout starts at the ordered exit node if there is one, otherwise at the
                // point farthest from the hero.
                node = mExitNode ? mExitNode
                                 : FindScriptPoint(ID_WALKABOUT_TO, true, "No suitable ID_WALKABOUT_TO IDSCRIPTPOINT found");
            }
            // No start point: wait rather than stand on node 0.
            if (!node) {
                SetState(VRASK_WAIT);
                return;
            }
            Anim(12);
            mReact |= VRASKF_FADE_IN;
            Speak(attack ? VRASKSPEECH_APPROACH : VRASKSPEECH_WALKABOUT);
            StartPath(node, true);
            // StartPath has already stored this link; the call is repeated to report a start point
            // that leads nowhere.
            FirstLink(node, nullptr,
                      attack ? "No linked node for LookingToAttack path" : "No linked node for Walkabout path");
            Sound(240);
            mSubState = 1;
            return;
        }
        case 1:
            if (mReact & VRASKF_FADE_IN) return;
            mReact |= VRASKF_WALK;
            mSubState = 2;
            return;
        case 2: {
            // An attack walk must come within 12 units per elapsed frame, 24 for a call of two
            // frames; a walkabout turns to its next point from 128 units away.
            const bool arrived = attack ? Vec_Distance(mPos, mAimPoint) < 12 * mFrames
                                        : Vec_ApproxDistance(mPos, mAimPoint) < 128;
            if (!arrived) return;
            // mPathNode is the node being walked to, so its first link is the next leg and 0 ends
            // the path.
            const int32_t next = mPathNode ? FirstLink(mPathNode, attack ? "More than 1 linked node for LookingToAttack path"
                                                                         : "More than 1 linked node for Walkabout path",
                                                       nullptr)
                                           : 0;
            if (next) {
                mPathNode = uint16_t(next);
                NodePoint(next, &mAimPoint, 8192);
                return;
            }
            mPos = mAimPoint;
            Stop();
            Speak(VRASKSPEECH_PATH_END);
            SetState(VRASK_WAIT);
            return;
        }
        default: Sys_Assert("Unknown substate"); return;
    }
}

void CVrask::GoToSwitch() {
    switch (mSubState) {
        case 0: {
            UpdateSwitchMask();
            // Checked first: a draw over no switch, or over none in state 1, never ends.
            if (mNumSwitches == 0 || mSwitchMask == 0) {
                Sys_Assert("No available switches");
                SetState(VRASK_WAIT);
                return;
            }
            Anim(12);
            mReact |= VRASKF_FADE_IN;
            Sound(240);
            Speak(VRASKSPEECH_SWITCH);
            uint32_t pick = 0;
            do {
                pick = uint32_t(Rand_Int(int32_t(mNumSwitches)));
            } while (!(mSwitchMask & (1u << pick)));
            // The switch is used up when chosen, not when pressed. The loop above ends because the
            // mask was checked to be non-zero.
            mSwitchMask &= ~(1u << pick);
            mSwitchChosen = uint16_t(pick);
            mRegs[1] = int16_t(pick);
            StartPath(mSwitchNodes[pick], false);
            FirstLink(mSwitchNodes[pick], nullptr, "No linked node for Vrask GoToSwitch path");
            mSubState = 1;
            return;
        }
        case 1:
            if (mReact & VRASKF_FADE_IN) return;
            mReact |= VRASKF_WALK;
            mSubState = 2;
            return;
        case 2: {
            if (Vec_ApproxDistance(mPos, mAimPoint) >= 128) return;
            const int32_t next = mPathNode ? FirstLink(mPathNode, "More than 1 linked node for Vrask GoToSwitch path", nullptr) : 0;
            if (next) {
                mPathNode = uint16_t(next);
                NodePoint(next, &mAimPoint, 0);
                return;
            }
            // Arrival is accepted up to 128 units away, so he is set exactly on the last point
            // before he presses.
            mPos = mAimPoint;
            Stop();
            Anim(38);
            mSubState = 3;
            return;
        }
        case 3:
            // The press falls on frame 20 of animation 38, not at its start. The switch is looked
            // up again below, since it may no longer be there.
            if (mAnim != 38 || mFrame < 20) return;
            if (mSwitchChosen < mNumSwitches && SwitchAt(mSwitchChosen)) SwitchAt(mSwitchChosen)->Press();
            Speak(VRASKSPEECH_PRESSED);
            mSubState = 4;
            return;
        case 4:
            if (mAnimDone) SetState(VRASK_WAIT);
            return;
        default: Sys_Assert("Unknown substate"); return;
    }
}

void CVrask::FindSwitches() {
    mNumSwitches = 0;
    for (int32_t n = 1; n < int32_t(NumTrigNodes); ++n) {
        if (NodeIdKind(n) != ID_SWITCH_TO) continue;
        if (mNumSwitches >= VRASK_MAX_SWITCHES) {
            Sys_Assert("More than 4 ID_SWITCH_TO nodes found");
            continue;
        }
        int32_t last = n;
        // Follows the first links to the end of the path, where the switch should stand. The limit
        // of 256 steps ends the walk on a path that links back to itself.
        for (int32_t guard = 0; guard < 256; ++guard) {
            const int32_t next = FirstLink(last, "More than 1 linked node for GointToSwitches path", nullptr);
            if (!next) break;
            last = next;
        }
        CVector end;
        if (!NodePoint(last, &end, 0)) continue;
        CSwitch* pBest = nullptr;
        int32_t best = 0x7FFFFFFF;
        for (CItem* p = ControlBaddyList; p; p = p->Next())
            if (p->mType == SWITCH) {
                const int32_t d = Vec_Distance(p->mPos, end);
                if (d < best) {
                    best = d;
                    pBest = static_cast<CSwitch*>(p);
                }
            }
        // A point without its switch is not counted: the switch would be read later.
        if (!pBest) {
            Sys_Assert("No switch found");
            continue;
        }
        mSwitchNodes[mNumSwitches] = n;
        mhSwitches[mNumSwitches] = Mem_MakeHandle(pBest);
        ++mNumSwitches;
    }
    // One low bit per switch found, with the same index as mSwitchNodes and mhSwitches: three
    // switches give 7, none gives 0.
    mSwitchMask = (1u << mNumSwitches) - 1;
}

// Needs mLeapPoint from a successful FindLeapPoint. Registers 2 and 3 hold the state and substate
// that LeapAlongPath enters after landing.
void CVrask::Leap() {
    MakeLeapPath(mLeapPoint, 48);
    mRegs[2] = VRASK_CHOOSE_ATTACK;
    mRegs[3] = 0;
    SetState(VRASK_LEAP);
}

void CVrask::ChooseAttack() {
    CPlayer* pHero = Hero_Get();
    if (!pHero) return;
    // Gives up after 1200 ticks since he last engaged; the states that restart this clock set
    // mEngageTick themselves.
    if (Ticks() - mEngageTick > 1200 || (pHero->mState & VRASK_HERO_DOME)) {
        SetState(VRASK_WAIT);
        return;
    }
    // Knocked down, rising under his hit protection or dead: the grab only roars at him.
    if ((pHero->mState & VRASK_HERO_KNOCKED_DOWN) || pHero->mHitImmuneTicks > 0 || pHero->mHealth <= 0) {
        mReact &= ~(VRASKF_WALK | VRASKF_FACE_LEAP);
        mVel = CVector();
        SetState(VRASK_GRAB);
        return;
    }
    if (mSubState != 0) return;
    const int32_t d = Vec_Distance(mPos, pHero->mPos);
    const bool crawling = pHero->mOnWall || pHero->mOnCeiling;
    if (d < 256) {
        Stop();
        mReact |= VRASKF_FACE_HERO;
        SetState(VRASK_GRAB);
        return;
    }
    const bool sight = Sight(mPos, pHero->mPos) != 0;
    if (d < 1024 && !crawling) {
        int32_t floor = 0;
        const bool hasFloor = FloorBelow(pHero->mPos, 8192, &floor);
        // The hero's floor is compared with the boss's feet, mHeight below his origin. More than
        // 128 units up or down, he pulls the hero with a web instead of running to him.
        const int32_t feet = mPos.y + (mHeight << 12);
        if (hasFloor && std::abs(floor - feet) > (128 << 12) && sight)
            SetState(VRASK_WEB_PULL);
        else
            SetState(VRASK_CHASE);
        return;
    }
    // A hero crawling within 1024 units gets here too, since the chase is for one on his feet. If
    // a nearer landing point exists the boss leaps to it, otherwise he roars and chooses again.
    if (!sight) {
        if (FindLeapPoint())
            Leap();
        else
            SetState(VRASK_ROAR);
        return;
    }
    if (d < 2048) {
        if (crawling)
            SetState(VRASK_WEB_PULL);
        else if (FindLeapPoint() && Rand_Int(100) < mLeapChance)
            Leap();
        else
            SetState(Rand_Int(100) < 60 ? VRASK_ARM_LASH : VRASK_WEB_PULL);
        return;
    }
    // FindLeapPoint has to succeed before the chance is drawn, because Leap reads the point it
    // stores.
    if (crawling || !FindLeapPoint() || Rand_Int(100) >= mLeapChance)
        SetState(VRASK_WEB_PULL);
    else
        Leap();
}

int32_t CVrask::FindLeapPoint() {
    const CPlayer* pHero = Hero_Get();
    if (!pHero) return 0;
    int32_t a = Vec_ApproxDistance(mPos, pHero->mPos);
    if (a <= 256) return 0;
    // A landing point has to bring him at least about 256 units nearer: with the hero 2000 away it
    // must lie within 1744 of the hero. The bound then tightens to the best point so far, so the
    // one nearest the hero wins.
    a -= 256;
    int32_t found = 0;
    for (int32_t n = 1; n < int32_t(NumTrigNodes); ++n) {
        if (NodeIdKind(n) != ID_LEAP_TO) continue;
        CVector p;
        int32_t floor = 0;
        if (!NodePoint(n, &p, 0) || !FloorBelow(p, 8192, &floor)) continue;
        p.y = floor - (mHeight << 12);
        const int32_t fromBoss = Vec_Distance(mPos, p);
        // The leap itself must cover 256 to 4096 units.
        if (fromBoss < 256 || fromBoss > 4096) continue;
        const int32_t toHero = Vec_Distance(p, pHero->mPos);
        if (toHero < a) {
            mLeapPoint = p;
            a = toHero;
            found = n;
        }
    }
    return found;
}

void CVrask::FreeLeapPath() {
    if (mpLeapPath) Mem_Delete(mpLeapPath);
    mpLeapPath = nullptr;
    mLeapCount = 0;
}

void CVrask::MakeLeapPath(const CVector& target, int32_t n) {
    FreeLeapPath();
    // At least two points, because the angle step below divides by n - 1.
    if (n < 2) n = 2;
    mpLeapPath = static_cast<CVector*>(Mem_NewAligned(sizeof(CVector) * size_t(n), 1, 0, 0, 0));
    mLeapIndex = 0;
    // mLeapCount is still 0 here, so LeapAlongPath skips the flight instead of reading a missing
    // path.
    if (!mpLeapPath) return;
    mLeapCount = uint32_t(n);
    const CVector s((target.x - mPos.x) / n, (target.y - mPos.y) / n, (target.z - mPos.z) / n);
    // Spreads half a turn over the points, so the sine added to the straight line makes an arch up
    // to 256 units high. For 48 points the step is 2048 / 47 = 43. The sine is subtracted because
    // up is negative y.
    const int32_t step = 2048 / (n - 1);
    for (int32_t i = 0; i < n; ++i) {
        CVector p = mPos + s * (i + 1);
        p.y -= Math_Sin(i * step) * 256;
        mpLeapPath[i] = p;
    }
}

void CVrask::LeapAlongPath() {
    switch (mSubState) {
        case 0:
            mVel = CVector();
            mReact = (mReact & ~VRASKF_WALK) | VRASKF_FACE_LEAP;
            if (mAnim != 7 || mAnimDone) Anim(7);
            // He stays on the ground until frame 4 of the jump, then can be neither targeted nor
            // hit until he lands.
            if (mFrame >= 4) {
                mItemFlags &= ~ITEMFLAG_TARGETABLE;
                mRadius = 0;
                mSubState = 1;
            }
            return;
        case 1: {
            if (!mpLeapPath || mLeapCount == 0) {
                mSubState = 2;
                return;
            }
            // One path point per elapsed frame. The index is held at the last point, so a long
            // frame cannot run past the path or miss the landing.
            mLeapIndex += uint32_t(mFrames);
            const bool end = mLeapIndex >= mLeapCount;
            if (end) mLeapIndex = mLeapCount - 1;
            mPos = mpLeapPath[mLeapIndex];
            if (end) {
                mReact &= ~VRASKF_FACE_LEAP;
                FreeLeapPath();
                mItemFlags |= ITEMFLAG_TARGETABLE;
                mRadius = 192;
                mSubState = 2;
            } else if (mFrame > 14) {
                // Holds the animation at frame 14 in the air; its remainder plays after landing,
                // and substate 2 waits for it.
                mFrame = 14;
            }
            return;
        }
        case 2:
            if (mAnimDone) SetState(mRegs[2], mRegs[3]);
            return;
        default: Sys_Assert("Unknown substate"); return;
    }
}

// Stores a walkable spot near the hero in mAimPoint. Try 0 is the hero's own place and is accepted
// at once, returning 0; the other three lie 256 to 511 units around him, and the one nearest the
// boss wins, returning its distance. A spot needs a floor within 64 units of the boss's level and
// a clear view. -1 means none was found.
int32_t CVrask::FindChasePoint() {
    const CPlayer* pHero = Hero_Get();
    if (!pHero) return -1;
    int32_t best = -1;
    for (int32_t i = 0; i < 4; ++i) {
        CVector c = pHero->mPos;
        if (i > 0) {
            const int32_t r = 256 + Rand_Int(256), a = Rand_Int(4096);
            c.x += Math_Sin(a) * r;
            c.z += Math_Cos(a) * r;
        }
        int32_t floor = 0;
        if (!FloorBelow(c, 8192, &floor)) continue;
        c.y = floor - (mHeight << 12);
        if (std::abs(c.y - mPos.y) > (64 << 12)) continue;
        if (!Sight(mPos, c)) continue;
        if (i == 0) {
            mAimPoint = c;
            return 0;
        }
        const int32_t d = Vec_Distance(mPos, c);
        if (best < 0 || d < best) {
            best = d;
            mAimPoint = c;
        }
    }
    return best;
}

void CVrask::Chase() {
    switch (mSubState) {
        case 0:
            if (FindChasePoint() >= 0) {
                mReact |= VRASKF_WALK;
                mSubState = 1;
            } else {
                SetState(VRASK_CHOOSE_ATTACK);
            }
            return;
        case 1: {
            const CPlayer* pHero = Hero_Get();
            // Without a hero the distance is made huge, so the chase ends below.
            const int32_t d = pHero ? Vec_Distance(mPos, pHero->mPos) : 0x7FFFFFFF;
            if (d < 192) {
                Stop();
                SetState(VRASK_GRAB);
                return;
            }
            if (d <= 1280) {
                // Three calls in four keep the present aim until it is reached; the fourth looks
                // for a fresh point, so he follows a moving hero without searching each time.
                if (Rand_Int(4) != 0 && Vec_Distance(mPos, mAimPoint) >= 12 * mFrames) return;
                if (FindChasePoint() >= 0) return;
            }
            Stop();
            SetState(VRASK_CHOOSE_ATTACK);
            return;
        }
        default: Sys_Assert("Unknown substate"); return;
    }
}

void CVrask::Roar() {
    if (mSubState == 0) {
        mReact &= ~VRASKF_STEER;
        mVel = CVector();
        Anim(8);
        mSubState = 1;
    } else if (mAnimDone) {
        SetState(VRASK_CHOOSE_ATTACK);
    }
}

void CVrask::Webbed() {
    // Renewed on each call, so the electrified look does not run out while he is held.
    mElectrifiedFrames = 16;
    if (mStretch) {
        mStretch = 0;
        mFlags &= ~BODYFLAG_POSED;
    }
    auto* pWeb = static_cast<CTrapWebEffect*>(Mem_GetHandlePtr(mTrapWeb[0]));
    switch (mSubState) {
        case 0:
            new CStateWaitNode(this, 14);
            Anim(31);
            mWebbedStarted = 0;
            mSubState = 1;
            return;
        case 1:
            if (mAnim == 31 && !mAnimDone) return;
            Anim(32);
            mRegs[3] = 0;
            mCounter = 16;
            mSubState = 2;
            return;
        case 2:
            if (mAnimDone || (mAnim != 31 && mAnim != 32)) Anim(32);
            if (--mCounter > 0) return;
            // New web points since the last check hold him for another 16 calls; he breaks free
            // once the count has stayed the same for a whole interval.
            if (pWeb && pWeb->NumPoints() != mRegs[3]) {
                mRegs[3] = int16_t(pWeb->NumPoints());
                mCounter = 16;
                return;
            }
            mWebbedStarted = 0;
            mSubState = 3;
            return;
        case 3:
            // Started once: restarted every frame it would never end.
            if (!mWebbedStarted) {
                Anim(33);
                mWebbedStarted = 1;
                if (pWeb) pWeb->Break();
                mTrapWeb[0] = SMemHandle{nullptr, 0};
                return;
            }
            if (mAnim == 33 && !mAnimDone) return;
            SetState(VRASK_CHOOSE_ATTACK);
            DeleteElectrified();
            // Gives him a fresh 1200 ticks, since time spent in the web would otherwise count
            // against his attack.
            mEngageTick = Ticks();
            return;
        default: Sys_Assert("Unknown substate"); return;
    }
}

void CVrask::Pulled() {
    constexpr int32_t PULL_WAIT = 300;  // frames before a pull that never comes is given up
    if (mSubState == 0) {
        mReact &= ~VRASKF_STEER;
        mVel = CVector();
        mSpin = CSVector();
        mSpinAccel = CSVector();
        mPulledFrames = 0;
        mSubState = 1;
    }
    mPulledFrames += mFrames;
    // Goes on when Yank has set the flag or when the frames have run out, and then clears the flag
    // so it cannot end a later pull at once.
    if (!(mReact & VRASKF_YANKED) && mPulledFrames < PULL_WAIT) return;
    mReact &= ~VRASKF_YANKED;
    if (auto* pWeb = static_cast<CTrapWebEffect*>(Mem_GetHandlePtr(mTrapWeb[1]))) pWeb->Break();
    mTrapWeb[1] = SMemHandle{nullptr, 0};
    SetState(VRASK_CHOOSE_ATTACK);
}

void CVrask::HitReaction() {
    switch (mSubState) {
        case 0:
            delete mpYankWeb;
            mpYankWeb = nullptr;
            // A strong knock outranks the side flags, since Hit has already turned him to face the
            // blow.
            Anim((mReact & VRASKF_STRONG) ? 22 : (mReact & VRASKF_HIT_LEFT) ? 20 : (mReact & VRASKF_HIT_RIGHT) ? 19 : 21);
            mSubState = 1;
            return;
        case 1: {
            // Slides no more frames than remain: with 3 left and 2 elapsed he moves 2, then 1, and
            // so stays within the distance ClipKnockback allowed.
            const int32_t n = std::min(mKnockFrames, mFrames);
            if (n > 0) {
                mPos = mPos + mKnockVelocity * n;
                mKnockFrames -= n;
            }
            if (!mAnimDone) return;
            // The vanish goes on waiting from its start: register 0 may hold a path node.
            if (mSavedState == VRASK_WAIT) {
                SetState(VRASK_WAIT);
            } else {
                SetState(VRASK_CHOOSE_ATTACK);
                mEngageTick = Ticks();
            }
            return;
        }
        default: Sys_Assert("Unknown substate"); return;
    }
}

void CVrask::Dying() {
    switch (mSubState) {
        case 0:
            mElectrifiedFrames = 16;
            mReact &= ~(VRASKF_STEER | VRASKF_FADE_IN | VRASKF_FADE_OUT);
            mVel = CVector();
            mItemFlags &= ~ITEMFLAG_TARGETABLE;
            mFlags &= ~0x41;
            mSubState = 1;
            return;
        case 1:
            mElectrifiedFrames = 16;
            // Hit started animation 40 for the fall; 41 follows when it is done or another
            // animation has replaced it.
            if (mAnim == 40 && !mAnimDone) return;
            Anim(41);
            mSubState = 2;
            return;
        case 2:
            if (!mAnimDone) return;
            if (mLevel == VRASK_L6A4) {
                // On this level he is not removed: the pulse is sent once and substate 3 keeps him
                // as he lies.
                PulseMarkerNode(0);
                mSubState = 3;
            } else {
                Die(0);
            }
            return;
        case 3: return;
        default: Sys_Assert("Unknown substate"); return;
    }
}

void CVrask::PulseMarkerNode(int32_t origin) {
    // The marker is known by its exact position: x = 1000 units for origin 0, otherwise the world
    // origin. The first object node there gets the pulse.
    const CVector want = origin ? CVector() : CVector(1000 << 12, 0, 0);
    for (int32_t n = 1; n < int32_t(NumTrigNodes); ++n) {
        const SScriptNodeView v = Baddy_ReadNode(n);
        if (v.mKind == NODE_OBJECT && v.mHasPos && v.mPos.x == want.x && v.mPos.y == want.y && v.mPos.z == want.z) {
            Trig_SendPulseToNode(uint16_t(n));
            return;
        }
    }
    Sys_Assert("Node not found");
}
