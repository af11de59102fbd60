// The civilian's route through the rooms: the intro, travel from node to node, hiding behind a
// manipulable object, cowering while the tailed boss holds or blocks him, flinching, the flight to the
// next room and the boss's wall break into it.
#include "bosses/bosses.h"
#include "core/math/matrix.h"
#include "core/modules/module.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "enemies/hostage/hostage_internal.h"
#include "hero/hero.h"
#include "world/action.h"
#include "world/base/message.h"
#include "world/base/object_types.h"
#include "world/trig.h"
#include "world/world_services.h"

namespace {
constexpr uint32_t LEAP_DONE = 0x01;
constexpr uint32_t FACE_DONE = 0x02;
constexpr uint32_t TO_SCRIPT_NODE = 0x10000000;  // the leg heads for the script node, not a way point
// The same bound sizes the link buffers, the limit given to Trig_CopyLinks and the fit arrays that
// hold one index for each link, so they have to change together.
constexpr int32_t MAX_LINKS = 4;
// These values are matched against the script ids of the node links, so they must stay equal to
// the ids in the room data.
enum ENodeKind : int32_t {
    KIND_HIDING_SPOT = 1,
    KIND_HIDING_NODE = 2,
    KIND_STOP = 3,
    KIND_NEXT_ROOM = 4,
    KIND_BREAK_WALL = 5,
    KIND_TO_NEXT_ROOM = 6,
};

// Returns false when no floor service is installed, and *pFloor is then left as it was; a caller
// must test the result before it uses the height.
bool Floor(const CVector& at, int32_t up, int32_t down, int32_t* pFloor) {
    return WorldServices.mpFloorHeight && WorldServices.mpFloorHeight(at, up, down, pFloor, nullptr);
}
bool ScriptNodeKind(int32_t kind) { return kind == NODE_SCRIPTPOINT || kind == NODE_IDSCRIPTPOINT; }
}  // namespace

// ---- Node logic ----

bool CGrimsby::BossBlocks(const CVector& point) {
    // The way counts as blocked only if the line check from his position to the point returns the
    // boss himself. With no boss or no line service the answer is false, so travel goes on.
    auto* pBoss = static_cast<CItem*>(Mem_GetHandlePtr(mhBoss));
    if (!pBoss || !WorldServices.mpLineCheckItems) return false;
    return WorldServices.mpLineCheckItems(mPos, point, pBoss, this) == pBoss;
}

// Picks a random eligible link and makes it the destination. On false, mScriptNode and mNodeKind
// still describe the old node, and the caller must decide what he does there.
bool CGrimsby::ChooseNextNode() {
    SNodeLinkInfo links[MAX_LINKS];
    const int32_t n = mScriptNode >= 0 ? Trig_CopyLinks(uint16_t(mScriptNode), links, MAX_LINKS) : 0;
    if (n == 0) return false;
    int32_t pick = -1;
    if (!(mNodeFlags & GRIMSBY_NEXT_ROOM_ONLY)) {
        // A lone link is taken whatever its kind, so here even a next-room link is followed
        // without GRIMSBY_NEXT_ROOM_ONLY. The filter below applies only when there is a real
        // choice.
        if (n == 1) {
            pick = 0;
        } else {
            int32_t fit[MAX_LINKS], count = 0;
            for (int32_t i = 0; i < n; ++i)
                if (links[i].mScriptId != KIND_NEXT_ROOM && links[i].mScriptId != KIND_BREAK_WALL &&
                    ScriptNodeKind(links[i].mKind))
                    fit[count++] = i;
            if (count == 0) {
                Sys_Assert("How'd we get here?");
                return false;
            }
            // fit holds indices into links, not node numbers. If three script points carry the ids
            // 4, 2 and 3, the first is left out, fit is {1, 2} and the draw is between those two.
            pick = fit[Rand_Int(count)];
        }
    } else {
        int32_t fit[MAX_LINKS], count = 0;
        for (int32_t i = 0; i < n; ++i)
            if (links[i].mScriptId == KIND_NEXT_ROOM) fit[count++] = i;
        if (count == 0) {
            Sys_Assert("No path to next room in hiding place!");
            return false;
        }
        pick = fit[Rand_Int(count)];
    }
    // Node and kind must change together: from here on mScriptNode names the node he is heading
    // for, and ArriveAtNode later acts on mNodeKind once he gets there.
    mScriptNode = links[pick].mNode;
    mNodeKind = links[pick].mScriptId;
    return true;
}

// Looks through the object and crate links of the current node or, with viaLink, of the first
// hiding node linked to it. mScriptNode is not moved. The handle is cleared first, so a failed
// search never leaves the previous prop in mhHidingPlace.
bool CGrimsby::FindHidingPlace(bool viaLink) {
    mhHidingPlace = SMemHandle{};
    if (mScriptNode < 0) return false;
    int32_t node = mScriptNode;
    SNodeLinkInfo links[MAX_LINKS];
    if (viaLink) {
        const int32_t n = Trig_CopyLinks(uint16_t(node), links, MAX_LINKS);
        int32_t via = -1;
        for (int32_t i = 0; i < n && via < 0; ++i)
            if (links[i].mScriptId == KIND_HIDING_NODE) via = links[i].mNode;
        if (via < 0) return false;
        node = via;
    }
    const int32_t n = Trig_CopyLinks(uint16_t(node), links, MAX_LINKS);
    for (int32_t i = 0; i < n; ++i) {
        if (links[i].mKind != NODE_OBJECT && links[i].mKind != NODE_CRATE) continue;
        CItem* pItem = Item_FindByNode(uint16_t(links[i].mNode), EnvironmentalObjectList);
        // A linked object that is not in the list is passed over, so a later link can still supply
        // the hiding place.
        if (!pItem) continue;
        if (pItem->mType != MANIPOB) Sys_Assert("Hiding place is not a MANIPOB!");
        mhHidingPlace = Mem_MakeHandle(pItem);
        return true;
    }
    return false;
}

// Tells the boss which node is the wall to break. mScriptNode must still be the node that carries
// the KIND_BREAK_WALL link, so this has to run before the next node is chosen. Without a boss no
// message is sent.
void CGrimsby::BreakWall() {
    SNodeLinkInfo links[MAX_LINKS];
    const int32_t n = mScriptNode >= 0 ? Trig_CopyLinks(uint16_t(mScriptNode), links, MAX_LINKS) : 0;
    if (n == 0) {
        Sys_Assert("No linked nodes to TO_NEXT_ROOM IDSCRIPTPOINT...");
        return;
    }
    int32_t wall = -1;
    for (int32_t i = 0; i < n && wall < 0; ++i)
        if (links[i].mScriptId == KIND_BREAK_WALL) wall = links[i].mNode;
    if (wall < 0) {
        Sys_Assert("Can't find ID_BREAK_WALL IDSCRIPTPOINT attached to TO_NEXT_ROOM IDSCRIPTPOINT");
        return;
    }
    auto* pBoss = static_cast<CBaddy*>(Mem_GetHandlePtr(mhBoss));
    if (!pBoss) return;
    SMessageParams params;
    params.mNumParams = 1;
    params.mParams[0] = wall;
    new CMessage(this, pBoss, MSG_BREAK_WALL, &params);
}

bool CGrimsby::ShouldLeaveRoom() {
    if (!mHasNextRoom) return false;
    if (mNodeFlags & GRIMSBY_LEAVE_ROOM) return true;
    // With a next room known, 79 damage keeps him here, while 80 sends him off if the current node
    // has no prop. The search runs only once the damage is reached, and it then rewrites
    // mhHidingPlace as a side effect.
    return mDamageTaken >= FLEE_DAMAGE && !FindHidingPlace(false);
}

// The caller must have checked mHasNextRoom, because mNextRoomNode keeps its old value when a node
// has no next-room link. The kind is set by hand since ChooseNextNode is bypassed.
void CGrimsby::GoToNextRoom() {
    mNodeKind = KIND_NEXT_ROOM;
    mScriptNode = mNextRoomNode;
    Enter(7);
    mNodeFlags |= GRIMSBY_FLEEING | GRIMSBY_TO_FLEE_LEG;
}

// True means that a new state or sub-state has been set and StateTravel must return at once. False
// lets it carry on in the same frame and choose the next link.
bool CGrimsby::ArriveAtNode() {
    switch (mNodeKind) {
        case KIND_HIDING_SPOT:
            if (!FindHidingPlace(true) || !Running()) return false;
            // This keeps StateTravel from playing animation 9 and going back to the running set,
            // so the next leg is made at the slower standing speed.
            mNodeFlags |= GRIMSBY_DUCKED;
            RunAnim(11, 0, -1);
            UseAnimSet(true);
            mSubState = 5;
            return true;
        case KIND_HIDING_NODE: {
            SNodeLinkInfo links[MAX_LINKS];
            const int32_t n = Trig_CopyLinks(uint16_t(mScriptNode), links, MAX_LINKS);
            int32_t next = -1;
            for (int32_t i = 0; i < n && next < 0; ++i)
                if (links[i].mScriptId == KIND_NEXT_ROOM) next = links[i].mNode;
            if (next >= 0) {
                mNextRoomNode = next;
                mHasNextRoom = 1;
            } else {
                // A node without its own link must not send him to the previous room's.
                mHasNextRoom = 0;
                Sys_Printf("Missing next room node from node %d", int(mScriptNode));
                Sys_Assert("Missing next room node!");
            }
            StopAllActions();
            const bool hide = FindHidingPlace(false);
            // Without a prop he waits out animation 20 and moves on with GRIMSBY_WAITING set. If
            // the next hiding node fails him too, that flag turns into GRIMSBY_TO_FLEE_LEG, and he
            // leaves at once if a next room is known and he has taken 80 damage. Otherwise he
            // waits again.
            if ((mNodeFlags & GRIMSBY_LEAVE_ROOM) || !hide) {
                if (mNodeFlags & (GRIMSBY_LEAVE_ROOM | GRIMSBY_WAITING)) {
                    mNodeFlags = (mNodeFlags & ~GRIMSBY_WAITING) | GRIMSBY_TO_FLEE_LEG;
                    if (mHasNextRoom && ((mNodeFlags & GRIMSBY_LEAVE_ROOM) || (mDamageTaken >= FLEE_DAMAGE && !hide))) {
                        GoToNextRoom();
                        return true;
                    }
                }
                mNodeFlags |= GRIMSBY_WAITING;
                RunAnim(20, 0, -1);
                mSubState = 5;
                return true;
            }
            Enter(5);
            mNodeFlags &= ~GRIMSBY_WAITING;
            return true;
        }
        case KIND_STOP:
            // Until GRIMSBY_FOUND_B is set, a stop node causes no change of animation and travel
            // simply picks the next link. Once it is set, he gets up and runs as at a next-room
            // node.
            if (!(mNodeFlags & GRIMSBY_FOUND_B)) return false;
            [[fallthrough]];
        case KIND_NEXT_ROOM:
            mNodeFlags &= ~GRIMSBY_DUCKED;
            if (Running()) return false;
            RunAnim(9, 0, -1);
            UseAnimSet(false);
            mSubState = 5;
            return true;
        case KIND_TO_NEXT_ROOM:
            mNodeFlags &= ~GRIMSBY_DUCKED;
            BreakWall();
            mNodeFlags &= ~(GRIMSBY_TO_FLEE_LEG | GRIMSBY_WAITING | GRIMSBY_LEAVE_ROOM);
            mNodeFlags |= GRIMSBY_WALL_BROKEN;
            PlaySound(181);
            mDamageTaken = 0;
            // StateTravel clears this flag before it calls ArriveAtNode, so setting it here lasts
            // for the whole next leg, which then ignores the boss standing in the way.
            mNodeFlags |= GRIMSBY_WAY_CLEAR;
            return false;
        default: return false;
    }
}

// ---- States ----

void CGrimsby::StateIntro() {
    switch (mSubState) {
        case 0: {
            int32_t floor = 0;
            if (Floor(mPos, 300, 300, &floor)) {
                mGroundY = floor;
                // mFootOffset is in whole units and positions are 20.12, hence the shift: an
                // offset of 90 takes 368640 off the floor height. If no floor is found, he stays
                // where he was placed.
                mPos.y = floor - (int32_t(mFootOffset) << 12);
                mStandY = mPos.y;
            }
            mMuteTimer = 700;
            CycleAnim(6, 1);
            mCounter = 550;
            mNodeFlags |= GRIMSBY_INTRO;
            mSubState = 1;
            return;
        }
        case 1:
            CountDown(&mCounter);
            if (mSignals & 0x01) {
                // The signal is used up here, so one signal plays animation 25 once. The 550 count
                // is already running, but only this signal leads on to sub-state 2, where its end
                // is tested.
                mSignals &= uint16_t(~0x01);
                RunAnim(25, 0, -1);
                mSubState = 2;
            }
            return;
        case 2:
            CountDown(&mCounter);
            if (mAnimDone) CycleAnim(6, 1);
            if (mCounter == 0) {
                // Enter leaves mCounter alone, so this value carries over into StateHeld, which
                // counts it down before it lets him go.
                mCounter = 120;
                Enter(3);
            }
            return;
        default: Sys_Assert("Unknown sub-state!"); return;
    }
}

void CGrimsby::StateTravel() {
    // Way points come before the script node. A node without a position gives his own position, so
    // the leg ends where he stands.
    auto target = [this]() {
        if (mRouteCount > 0) return mRoute[0];
        const SScriptNodeView node = Baddy_ReadNode(mScriptNode);
        return node.mHasPos ? node.mPos : mPos;
    };
    switch (mSubState) {
        case 0: {
            StopAllActions();
            // A standing man first plays animation 9 and returns here from sub-state 10 with the
            // running set. A ducked one skips this and starts the leg standing.
            if (Standing() && !(mNodeFlags & GRIMSBY_DUCKED)) {
                mNodeFlags &= ~GRIMSBY_INTRO;
                RunAnim(9, 0, -1);
                mSubState = 10;
                return;
            }
            // The flag outlasts this leg, so the test on mState is what stops the switch from
            // repeating on every pass. Sub-state 0 then starts over, and with GRIMSBY_DUCKED gone
            // he gets up to run.
            if (mState != 7 && (mNodeFlags & GRIMSBY_TO_FLEE_LEG)) {
                mState = 7;
                mNodeFlags &= ~GRIMSBY_DUCKED;
                mSubState = 0;
                return;
            }
            mNodeFlags &= ~GRIMSBY_NEXT_ROOM_ONLY;
            mThreat = 0;
            if (mRouteCount > 0)
                mBaddyFlags &= ~TO_SCRIPT_NODE;
            else
                mBaddyFlags |= TO_SCRIPT_NODE;
            const CVector to = target();
            if (!(mNodeFlags & GRIMSBY_WAY_CLEAR) && BossBlocks(to)) {
                Enter(4);
                return;
            }
            CycleAnim(mMotionAnims[1], 1);
            SLeapParams leap;
            leap.mTarget = to;
            const bool standing = Standing();
            leap.mSpeed = standing ? 80 : 160;
            leap.mFaceRate = standing ? 100 : 140;
            leap.mFaceTolerance = standing ? 568 : 910;
            new CLeapNode(this, leap, LEAP_DONE);
            mSubState = 1;
            return;
        }
        case 1:
            if (!(mDoneBits & LEAP_DONE)) {
                // The boss can step into the way during the leg, so the check is repeated on each
                // update until the leap is done. The leap must be stopped before he cowers, or it
                // would carry him on.
                if (!(mNodeFlags & GRIMSBY_WAY_CLEAR) && BossBlocks(target())) {
                    StopAllActions();
                    Enter(4);
                }
                return;
            }
            // The bit has to be cleared by hand, otherwise the next leg would look finished as
            // soon as it began.
            mDoneBits &= ~LEAP_DONE;
            mSubState = 2;
            mNodeFlags &= ~GRIMSBY_WAY_CLEAR;
            // Only a leg to the script node counts as an arrival. With one way point left, the
            // count is still 1 when that leg ends, so the node's script is skipped, the point is
            // dropped, and the following leg heads for the node itself.
            if (mRouteCount == 0) {
                CPlayer* pHero = Hero_Get();
                if (pHero && pHero->mHealth < 1) {
                    Enter(4);
                    return;
                }
                RunScriptAtNode();
                if (ArriveAtNode()) return;
            }
            [[fallthrough]];
        case 2:
            if (mRouteCount > 0) {
                for (int32_t i = 1; i < mRouteCount; ++i)
                    mRoute[i - 1] = mRoute[i];
                --mRouteCount;
                mSubState = 0;
                return;
            }
            if (!ChooseNextNode()) {
                CycleAnim(mMotionAnims[4], 1);
                mState = 2;
            }
            mSubState = 0;
            return;
        case 5:
            if (mAnimDone) mSubState = 2;
            return;
        case 10:
            if (mAnimDone) {
                UseAnimSet(false);
                mSubState = 0;
            }
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}

void CGrimsby::StateStopped() {
    switch (mSubState) {
        case 0:
            StopAllActions();
            CycleAnim(mMotionAnims[4], 1);
            mSubState = 1;
            return;
        case 1: return;
        default: Sys_Assert("Unknown substate."); return;
    }
}

// Asks the boss's module whom it holds and goes back to travel when it is not him. pHeld starts as
// null, so an answer that is never filled in also frees him. With no boss found, only the
// animations and mCounter decide when he leaves.
void CGrimsby::StateHeld() {
    CVespator* pBoss = FindBoss();
    if (pBoss) {
        struct {
            CVespator* mpBoss;
        } args{pBoss};
        CItem* pHeld = nullptr;
        Module_Call("vespator", 1, reinterpret_cast<intptr_t>(&args), reinterpret_cast<intptr_t>(&pHeld));
        if (pHeld != this) {
            Enter(1);
            return;
        }
    }
    const bool fleeing = (mNodeFlags & GRIMSBY_FLEEING) != 0;
    switch (mSubState) {
        case 0:
            StopAllActions();
            if (pBoss) new CFaceNode(this, pBoss, pBoss->mPos, 0, 100, 10);
            // The way in depends on what he was doing. From the running set he goes through 11 and
            // 4 before he cowers, while animation 6 resumes at its current frame so the pose does
            // not jump.
            if (Running()) {
                RunAnim(11, 0, -1);
                mSubState = 5;
            } else if (mAnim == 2) {
                RunAnim(3, 0, -1);
                mSubState = 5;
            } else if (mAnim == 6) {
                RunAnim(6, mFrame, -1);
                mSubState = 1;
            } else if (mAnim == 8) {
                RunAnim(4, 0, -1);
                mSubState = 6;
            } else {
                Speak();
                RunAnim(fleeing ? 5 : 25, 0, -1);
                mSubState = 1;
            }
            return;
        case 1:
            if (mAnimDone) {
                int32_t next = 6;
                if (mMuteTimer == 0 && pBoss && pBoss->IsHolding()) {
                    Speak();
                    next = fleeing ? 5 : 25;
                }
                RunAnim(next, 0, -1);
            }
            CountDown(&mCounter);
            // Both conditions matter: a count that runs out during the speech animation waits
            // until animation 6 has been started again, so he always gets up from the same pose.
            if (mCounter == 0 && mAnim == 6) {
                UseAnimSet(true);
                RunAnim(7, 0, -1);
                mSubState = 2;
            }
            return;
        case 2:
            if (mAnimDone) Enter(1);
            return;
        case 5:
            if (mAnimDone) {
                UseAnimSet(true);
                RunAnim(4, 0, -1);
                mSubState = 6;
            }
            return;
        case 6:
            if (mAnimDone) {
                Speak();
                RunAnim(fleeing ? 5 : 25, 0, -1);
                mSubState = 1;
            }
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}

// Gives the boss two points, where he stands and where he wants to go. A node without a position
// makes them the same.
void CGrimsby::PostCornered() {
    auto* pBoss = static_cast<CBaddy*>(Mem_GetHandlePtr(mhBoss));
    if (!pBoss) return;
    const SScriptNodeView node = Baddy_ReadNode(mScriptNode);
    const CVector to = node.mHasPos ? node.mPos : mPos;
    SMessageParams params;
    params.mNumVectors = 2;
    params.mpVectors[0] = &mPos;
    params.mpVectors[1] = &to;
    new CMessage(this, pBoss, MSG_CORNERED, &params);
}

void CGrimsby::StateCornered() {
    switch (mSubState) {
        case 0:
            StopAllActions();
            if (auto* pBoss = static_cast<CItem*>(Mem_GetHandlePtr(mhBoss))) {
                new CFaceNode(this, pBoss, pBoss->mPos, 0, 100, 10);
                PostCornered();
            }
            // Travel can send him back here again and again while the way stays blocked; the timer
            // keeps the sound from starting afresh each time.
            if (mFretSoundTimer == 0) {
                PlaySound(177);
                mFretSoundTimer = 120;
            }
            mNodeFlags &= ~GRIMSBY_DODGE_KNOWN;
            mSubState = 1;
            [[fallthrough]];
        case 1:
            // A standing man passes through here twice: animation 9 and the change to the running
            // set in sub-state 7 bring him back, and the second pass takes the running branch to
            // 19.
            if (Standing()) {
                RunAnim(9, 0, -1);
                mSubState = 7;
            } else if (Running()) {
                RunAnim(19, 0, -1);
                mSubState = 5;
            } else {
                Sys_Assert("unspecified anim mode in fret state");
            }
            return;
        case 7:
            if (mAnimDone) {
                UseAnimSet(false);
                mSubState = 1;
            }
            return;
        case 5:
            if (mAnimDone) {
                CycleAnim(20, 1);
                mSubState = 2;
            }
            return;
        case 2: {
            const bool bossSeen = Mem_GetHandlePtr(mhBoss) != nullptr;
            ++mCounter;
            if (!(mNodeFlags & GRIMSBY_DODGE_KNOWN)) {
                // A new random direction is tried on each update until one works, with the point
                // 400 units away at his own height.
                const int32_t angle = Rand_Int(4096);
                const CVector to(mPos.x + 400 * Math_Cos(angle), mPos.y, mPos.z + 400 * Math_Sin(angle));
                CVector hit;
                // Only a point found marks the dodge as known.
                if (CheckPath(mPos, to, &hit, 55) == 0) {
                    mDodgePoint = to;
                    mNodeFlags |= GRIMSBY_DODGE_KNOWN;
                } else if (Vec_ApproxDistance(hit, mPos) > 100) {
                    // A blocked path still serves if he can get more than 100 units along it. A
                    // hit at 60 is dropped and another angle is tried on the next update.
                    mDodgePoint = hit;
                    mNodeFlags |= GRIMSBY_DODGE_KNOWN;
                }
            }
            // Counting from zero, ten updates return here and the eleventh goes on, which spaces
            // out the line check, the message to the boss and the route planning.
            if (mCounter <= 10) return;
            mCounter = 0;
            const SScriptNodeView node = Baddy_ReadNode(mScriptNode);
            const CVector to = node.mHasPos ? node.mPos : mPos;
            if ((mNodeFlags & GRIMSBY_WAY_CLEAR) || !FindBoss() || !BossBlocks(to)) {
                RunAnim(20, mFrame, -1);
                mSubState = 10;
                return;
            }
            if (bossSeen) PostCornered();
            // The planned way points are run before the script node, so he steps aside and then
            // tries for the same destination again. If no route is found he keeps cowering and
            // tries the same point later.
            if ((mNodeFlags & GRIMSBY_DODGE_KNOWN) && PlanRouteToward(mDodgePoint, 0)) Enter(1);
            return;
        }
        case 10:
            if (mAnimDone) {
                RunAnim(21, 0, -1);
                mSubState = 11;
            }
            return;
        case 11:
            if (mAnimDone) Enter(1);
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}

void CGrimsby::StateHide() {
    // Searched again on each update, so the loss of the prop is noticed and sub-state 2 reads a
    // fresh handle.
    const bool hide = FindHidingPlace(false);
    switch (mSubState) {
        case 0:
            StopAllActions();
            mCounter = 0;
            // Cleared on entry so that whatever sub-state 2 finds in these flags belongs to this
            // stay and not to an earlier one.
            mNodeFlags &= ~(GRIMSBY_FOUND | GRIMSBY_PROP_ATTACKED);
            if (Running()) {
                RunAnim(11, 0, -1);
                mSubState = 5;
                return;
            }
            mSubState = 1;
            [[fallthrough]];
        case 1:
            CycleAnim(8, 1);
            mSubState = 2;
            return;
        case 5:
            if (mAnimDone) {
                UseAnimSet(true);
                mSubState = 1;
            }
            return;
        case 2: {
            // He stays put as long as the prop exists, the hero is not carrying it and he has not
            // been told to leave the room.
            if (hide && !(mNodeFlags & GRIMSBY_LEAVE_ROOM)) {
                auto* pProp = static_cast<CItem*>(Mem_GetHandlePtr(mhHidingPlace));
                CPlayer* pHero = Hero_Get();
                if (pProp && !(pHero && pHero->GetCarried() == pProp)) return;
            }
            if (mNodeFlags & GRIMSBY_LEAVE_ROOM)
                mNodeFlags = (mNodeFlags | GRIMSBY_NEXT_ROOM_ONLY) & ~GRIMSBY_FOUND_A;
            else
                mNodeFlags &= ~GRIMSBY_NEXT_ROOM_ONLY;
            auto* pBoss = static_cast<CItem*>(Mem_GetHandlePtr(mhBoss));
            // He slips away only if he has not been found and the boss is gone or at least 500
            // units off; at 499 he cowers in state 3 instead.
            if (!(mNodeFlags & GRIMSBY_FOUND_A) && (!pBoss || Vec_ApproxDistance(pBoss->mPos, mPos) >= 500)) {
                if (ChooseNextNode())
                    Enter(1);
                else
                    mSubState = 3;
                return;
            }
            // The destination is chosen before he cowers, because StateHeld returns straight to
            // travel, which heads for whatever mScriptNode names.
            ChooseNextNode();
            mCounter = 100;
            Enter(3);
            return;
        }
        case 3: return;
        default: Sys_Assert("Unknown substate."); return;
    }
}

void CGrimsby::StateHurt() {
    switch (mSubState) {
        case 0:
            if (auto* pBoss = static_cast<CItem*>(Mem_GetHandlePtr(mhBoss)))
                new CFaceNode(this, pBoss, pBoss->mPos, FACE_DONE, 80, 200);
            mSubState = 1;
            return;
        case 1:
            // No animation is started in this state, so the one already playing on entry decides
            // how long he flinches. Afterwards he resumes the leg to the same node unless he has
            // to leave the room.
            if (!mAnimDone) return;
            mLastHitKind = 0;
            if (ShouldLeaveRoom())
                GoToNextRoom();
            else
                Enter(1);
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}
