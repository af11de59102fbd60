// The timed command list of the scripted allies: commands read after their delays from the node's words,
// and the queue of actions (walk, move, animation, look, wait for a signal) they leave running.
#include <algorithm>

#include "core/math/matrix.h"
#include "core/memory/mem.h"
#include "core/system/sys.h"
#include "core/util/utils.h"
#include "enemies/scripted/scripted_internal.h"
#include "world/script.h"
#include "world/world_services.h"

namespace {
// The square root of a non-negative 64-bit value, rounded down.
int64_t Sqrt64(int64_t n) {
    if (n <= 0) return 0;
    int64_t r = 0;
    // Works out one result bit per pass, from the highest power of four down. For n = 10, bit 4
    // leaves n = 6 and r = 4, then bit 1 leaves n = 1 and r = 3, the rounded-down root.
    for (int64_t bit = int64_t(1) << 62; bit; bit >>= 2) {
        if (n >= r + bit) {
            n -= r + bit;
            r = (r >> 1) + bit;
        } else {
            r >>= 1;
        }
    }
    return r;
}

// Whole units between two 20.12 points; horizontal only when flat.
int64_t WholeDistance(const CVector& a, const CVector& b, bool flat) {
    // Widened to 64 bits before subtracting, so points far apart cannot overflow the difference or
    // its square.
    const int64_t dx = (int64_t(b.x) - a.x) >> 12, dz = (int64_t(b.z) - a.z) >> 12;
    const int64_t dy = flat ? 0 : (int64_t(b.y) - a.y) >> 12;
    return Sqrt64(dx * dx + dy * dy + dz * dz);
}
}  // namespace

bool CScriptedActor::ReadListWord(int16_t& word) {
    // A null cursor or a lone last byte counts as the end, and a failed read leaves the cursor
    // where it was.
    if (!mList.mpAt || mList.mpAt + 2 > mList.mpEnd) return false;
    word = int16_t(mList.mpAt[0] | mList.mpAt[1] << 8);
    mList.mpAt += 2;
    return true;
}

// Appends at the tail, since RunActions works from the oldest action to the newest. Callers that
// pause the list must check for null first: with no action queued, nothing would set mListRunning
// again.
SQueuedAction* CScriptedActor::QueueAction(int32_t kind, int32_t a, int32_t b, int32_t c, int32_t d) {
    auto* pAction = static_cast<SQueuedAction*>(Mem_NewAligned(sizeof(SQueuedAction), 0, 1, 0, 1));
    if (!pAction) {
        Sys_Assert("No memory for a queued action");
        return nullptr;
    }
    *pAction = SQueuedAction{kind, {a, b, c, d}, nullptr};
    SQueuedAction** ppLast = &mpQueue;
    while (*ppLast)
        ppLast = &(*ppLast)->mpNext;
    *ppLast = pAction;
    return pAction;
}

// Returns the follower so that a loop can remove the action it stands on and carry on without
// touching freed memory.
SQueuedAction* CScriptedActor::RemoveAction(SQueuedAction* pAction) {
    for (SQueuedAction** pp = &mpQueue; *pp; pp = &(*pp)->mpNext) {
        if (*pp != pAction) continue;
        SQueuedAction* pNext = pAction->mpNext;
        *pp = pNext;
        Mem_Delete(pAction);
        return pNext;
    }
    Sys_Assert("Removing an action that is not queued");
    return nullptr;
}

void CScriptedActor::FreeActions() {
    while (mpQueue)
        RemoveAction(mpQueue);
}

// Unlike the place command this takes the node's own height and does not probe for a floor. If the
// node has no position the actor stays where it is.
void CScriptedActor::PlaceAt(int32_t node, bool faceFirstLink) {
    const SScriptNodeView view = Baddy_ReadNode(node);
    if (!view.mHasPos) {
        Sys_Assert("No position for node %i", node);
        return;
    }
    mPos = view.mPos;
    if (!faceFirstLink || view.mLinkCount <= 0 || !view.mpLinks) return;
    // The first link's node number is the second little-endian word of the link data.
    const int32_t first = view.mpLinks[2] | view.mpLinks[3] << 8;
    const SScriptNodeView link = Baddy_ReadNode(first);
    if (!link.mHasPos) return;
    CSVector angles;
    Math_AnglesToPoint(angles, mPos, CVector(link.mPos.x, mPos.y, link.mPos.z));
    mAngles.x = 0;
    mAngles.y = angles.y;
}

// Operands are read before the command acts, so the cursor stands at the next delay word even when
// the command then fails for want of a node position.
void CScriptedActor::RunCommand(int16_t opcode) {
    const SActorVariant& v = *mpVariant;
    int16_t w[3] = {0, 0, 0};
    int32_t operands = 0;
    switch (opcode) {
        case LIST_PLACE:
        case LIST_WALK:
        case LIST_WAIT_SIGNAL: operands = 1; break;
        // A variant without skip nodes treats opcode 16 as unknown and reads no operand for it.
        case LIST_SKIP_NODE: operands = v.mSkipNode ? 1 : 0; break;
        case LIST_MOVE:
        case LIST_ANIMATE:
        case LIST_LOOK: operands = 2; break;
        case LIST_SPEAK: operands = 3; break;
        default: break;
    }
    for (int32_t i = 0; i < operands; ++i) {
        if (!ReadListWord(w[i])) {
            Sys_Assert("Command list of node %i runs past its end", mNode);
            // Only the reading stops; actions already queued still run to their end before the
            // list finishes.
            mListRunning = 0;
            return;
        }
    }
    // Unsigned, so that high node numbers stay positive and 0xFFFF matches ACTOR_NO_NODE.
    const int32_t node = uint16_t(w[0]);
    switch (opcode) {
        case LIST_PLACE: {
            const SScriptNodeView view = Baddy_ReadNode(node);
            if (!view.mHasPos) {
                Sys_Assert("No position for node %i", node);
                return;
            }
            int32_t floor = 0;
            const bool found = WorldServices.mpFloorHeight &&
                               WorldServices.mpFloorHeight(view.mPos, 0, FLOOR_SEARCH, &floor, nullptr);
            mPos.x = view.mPos.x;
            mPos.z = view.mPos.z;
            // With no floor in reach the actor stays at the node's height rather than at the probe's -1.
            mPos.y = found ? floor - mFootOffset * 4096 : view.mPos.y;
            return;
        }
        case LIST_WALK: {
            const SScriptNodeView view = Baddy_ReadNode(node);
            if (!view.mHasPos) {
                Sys_Assert("No position for node %i", node);
                return;
            }
            // A queued animation would restart itself over the walk's own animations on each
            // update, so these are removed first.
            for (SQueuedAction* p = mpQueue; p;)
                p = p->mKind == LIST_ANIMATE ? RemoveAction(p) : p->mpNext;
            if (!QueueAction(LIST_WALK, view.mPos.x, view.mPos.z)) return;
            // No further command is read until RunActions sees the arrival and sets the flag
            // again.
            mListRunning = 0;
            RunAnim(v.mWalk.mStartAnim, 0, -1);
            return;
        }
        case LIST_SPEAK:
            if (WorldServices.mpSpeech) WorldServices.mpSpeech(w[0], w[1], w[2]);
            return;
        case LIST_MOVE: {
            const SScriptNodeView view = Baddy_ReadNode(node);
            if (!view.mHasPos) {
                Sys_Assert("No position for node %i", node);
                return;
            }
            if (QueueAction(LIST_MOVE, view.mPos.x, view.mPos.y, view.mPos.z, w[1])) mListRunning = 0;
            return;
        }
        // RunActions takes mFrames off later in this same update, so it is added here to keep the
        // full length: 30 with 2 frames is queued as 32 and stands at 30 after that pass.
        case LIST_ANIMATE: QueueAction(LIST_ANIMATE, uint16_t(w[0]), w[1] + mFrames); return;
        case LIST_LOOK: QueueAction(LIST_LOOK, node, w[1] + mFrames); return;
        case LIST_WAIT_SIGNAL:
            if (!QueueAction(LIST_WAIT_SIGNAL)) return;
            mListRunning = 0;
            // An animation that is already playing is not restarted, which avoids a visible jump.
            if (mAnim != uint16_t(w[0])) RunAnim(uint16_t(w[0]), 0, -1);
            return;
        case LIST_SKIP_NODE:
            if (v.mSkipNode) mSkipNode = node;
            return;
        case LIST_END: mListRunning = 0; return;
        default: return;  // unknown: no operands read
    }
}

// Each pass handles every queued action, oldest first, so where two set the same thing the later
// one wins. After a removal the loop continues with the returned follower and must not reach the
// step at the bottom, as p has already moved on.
void CScriptedActor::RunActions() {
    const SActorVariant& v = *mpVariant;
    for (SQueuedAction* p = mpQueue; p;) {
        switch (p->mKind) {
            case LIST_WAIT_SIGNAL:
                if (mSignals & 0x01) {
                    // The signal is used up, so one signal ends one wait.
                    mSignals &= uint16_t(~0x01);
                    p = RemoveAction(p);
                    mListRunning = 1;
                    continue;
                }
                if (mAnimDone) RunAnim(mAnim, 0, -1);
                break;
            case LIST_ANIMATE:
                p->mWords[1] -= mFrames;
                if (p->mWords[1] < 0) {
                    p = RemoveAction(p);
                    continue;
                }
                if (mAnimDone || mAnim != uint16_t(p->mWords[0])) RunAnim(p->mWords[0], 0, -1);
                break;
            case LIST_LOOK:
                p->mWords[1] -= mFrames;
                if (p->mWords[1] < 0) {
                    p = RemoveAction(p);
                    // UpdateHead now turns the head back; a later look in the queue puts its own
                    // node in again during this pass.
                    mLookNode = ACTOR_NO_NODE;
                    continue;
                }
                mFlags |= BODYFLAG_POSED;
                mLookNode = p->mWords[0];
                break;
            case LIST_WALK: {
                const CVector target(p->mWords[0], mPos.y, p->mWords[1]);
                // Height is left out, so a node above or below the actor can still be reached.
                if (WholeDistance(mPos, target, true) < ARRIVAL_DISTANCE) {
                    p = RemoveAction(p);
                    mVel = CVector();
                    // The turn toward the target leaves a spin and its acceleration behind, which
                    // would keep the body turning after arrival.
                    mSpin = CSVector();
                    mSpinAccel = CSVector();
                    mListRunning = 1;
                    RunAnim(v.mWalk.mArriveAnim, 0, -1);
                    continue;
                }
                CVector direction;
                Vec_Normalise((target - mPos) >> 12, direction);
                // The direction is a 4.12 unit vector, so multiplying by the speed gives 20.12
                // units a frame: Velvix at speed 3 straight along x gets 12288.
                mVel = CVector(direction.x * v.mWalk.mSpeed, 0, direction.z * v.mWalk.mSpeed);
                CSVector toward;
                Math_AnglesToPoint(toward, mPos, target);
                Math_AngleDeltaRate(mAngles, mSpin, mSpinAccel, CSVector(0, toward.y, 0), 8);
                // The start animation plays through once before the walk cycle takes over.
                if (mAnim == v.mWalk.mStartAnim && mAnimDone) CycleAnim(v.mWalk.mWalkAnim, 1);
                break;
            }
            case LIST_MOVE: {
                const CVector target(p->mWords[0], p->mWords[1], p->mWords[2]);
                const int64_t d = WholeDistance(mPos, target, false);
                // A speed of 0 or less would never get there: such a move arrives at once.
                if (d < ARRIVAL_DISTANCE || p->mWords[3] <= 0) {
                    p = RemoveAction(p);
                    mVel = CVector();
                    mListRunning = 1;
                    continue;
                }
                // The step never passes the target, so a fast move cannot swing about it for ever.
                const int64_t step = std::min<int64_t>(p->mWords[3], d / std::max(mFrames, 1));
                CVector direction;
                Vec_Normalise((target - mPos) >> 12, direction);
                // At distance 100, speed 60 and 2 frames the step is min(60, 50) = 50. The floor
                // of 1 keeps the actor moving when a very long update divides the distance down to
                // 0.
                mVel = direction * int32_t(std::max<int64_t>(step, 1));
                break;
            }
            default: Sys_Assert("Bad command"); break;
        }
        p = p->mpNext;
    }
}

void CScriptedActor::RunCommandList() {
    const SActorVariant& v = *mpVariant;
    // The clock also runs while a walk, move or wait holds the list, so a delay may already be
    // over when reading resumes.
    mListClock += uint32_t(mFrames);
    // Emptying the queue and stopping the reading makes the end test below succeed in this same
    // update.
    if (v.mSkipNode && CutSceneSkipped) {
        mListRunning = 0;
        FreeActions();
        if (v.mSkipStopsMotion) mVel = CVector();
        if (mSkipNode != ACTOR_NO_NODE) PlaceAt(mSkipNode, true);
    }
    while (mListRunning) {
        const uint8_t* pAt = mList.mpAt;
        int16_t delay = 0;
        if (!ReadListWord(delay)) {
            // The list ran to its node's end without an end command: it ends there.
            mListRunning = 0;
            break;
        }
        // Any negative delay means at once, not a wait of four thousand million ticks.
        if (delay >= 0 && uint32_t(delay) > mListClock) {
            // The delay word is put back, so the next update reads it again and compares it with a
            // larger clock.
            mList.mpAt = pAt;
            break;
        }
        // Delays count from the reading of the previous command; any ticks past the delay are
        // dropped, not carried over.
        mListClock = 0;
        int16_t opcode = 0;
        if (!ReadListWord(opcode)) {
            Sys_Assert("Command list of node %i runs past its end", mNode);
            mListRunning = 0;
            break;
        }
        RunCommand(opcode);
    }
    // Runs after the reading loop, so an action queued in this update takes effect at once. An
    // arrival here sets mListRunning, and the next command is read on the next update.
    RunActions();
    // Both conditions are needed: an empty queue may only mean that an action has just finished
    // with commands still to read.
    if (!mpQueue && !mListRunning) {
        mListActive = 0;
        if (v.mSkipPlacesAtEnd && CutSceneSkipped && mSkipNode != ACTOR_NO_NODE) PlaceAt(mSkipNode, false);
    }
}
