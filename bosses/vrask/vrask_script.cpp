// The black xenoform's command list: the timed commands of its object node that stage its scenes and the
// chase route of "l5a1", the queue of actions that take time, the swing on a web to a pivot, the cut-
// scene skip and what each level does when the list ends.
#include <algorithm>
#include <cstring>

#include "bosses/vrask/vrask_internal.h"
#include "core/memory/mem.h"
#include "core/system/sys.h"
#include "core/util/utils.h"
#include "hero/hero.h"
#include "hero/player.h"
#include "hero/web_swing.h"
#include "render/m3dutils.h"
#include "world/hud_state.h"
#include "world/objects/switch.h"
#include "world/script.h"
#include "world/world_services.h"

namespace {
// Operand words of each opcode; -1 for an opcode the list does not know.
int32_t OperandCount(int32_t op) {
    // A command is a delay word, an opcode word and these operands, all 16-bit, so opcode 4 takes
    // 2 + 3 words, or 10 bytes.
    switch (op) {
        case 13:
        case 14:
        case 255: return 0;
        case 1:
        case 2:
        case 10:
        case 11:
        case 12:
        case 15:
        case 16: return 1;
        case 5:
        case 6:
        case 8: return 2;
        case 4: return 3;
        default: return -1;
    }
}

bool IsAnimAction(int32_t kind) { return kind == 6; }

// Cross product of 20.12 vectors. The products are taken in 64 bits so they cannot overflow, and
// the shift brings them back to scale: 4096 * 4096 >> 12 is 4096 again.
CVector CrossShift(const CVector& a, const CVector& b) {
    return CVector(int32_t((int64_t(a.y) * b.z - int64_t(a.z) * b.y) >> 12),
                   int32_t((int64_t(a.z) * b.x - int64_t(a.x) * b.z) >> 12),
                   int32_t((int64_t(a.x) * b.y - int64_t(a.y) * b.x) >> 12));
}

CVector Flat(const CVector& v) { return CVector(v.x, 0, v.z); }
}  // namespace

// ---- The queue ----

SVraskAction* CVrask::QueueAction(int32_t kind) {
    // This is raw memory from the game's heap, filled by assignment and released with Mem_Delete
    // in RemoveCommand. It must not be freed with plain delete.
    auto* p = static_cast<SVraskAction*>(Mem_NewAligned(sizeof(SVraskAction), 1, 0, 0, 0));
    if (!p) return nullptr;
    *p = SVraskAction{};
    p->mKind = kind;
    // Appends at the tail, so actions are worked in the order they were queued. Walking the links
    // instead of the records lets an empty queue take the same path.
    SVraskAction** pp = &mpActionQueue;
    while (*pp)
        pp = &(*pp)->mpNext;
    *pp = p;
    return p;
}

// Unlinks and frees one action and returns the one after it, so a caller can go on walking. Null
// means either the end of the queue or an action that was not in it.
SVraskAction* CVrask::RemoveCommand(SVraskAction* pAction) {
    SVraskAction** pp = &mpActionQueue;
    while (*pp && *pp != pAction)
        pp = &(*pp)->mpNext;
    if (!*pp) return nullptr;
    SVraskAction* pNext = pAction->mpNext;
    *pp = pNext;
    Mem_Delete(pAction);
    return pNext;
}

// A kind 6 action restarts its own animation whenever another one plays, so commands that start a
// movement clear them out first.
void CVrask::RemoveAnimActions() {
    for (SVraskAction* p = mpActionQueue; p;)
        p = IsAnimAction(p->mKind) ? RemoveCommand(p) : p->mpNext;
}

void CVrask::FreeActions() {
    while (mpActionQueue)
        RemoveCommand(mpActionQueue);
}

// ---- The scripted state ----

void CVrask::RunScript() {
    // The first update in this state arms both flags. Pending means the scene still has work to
    // do; running means commands may be read now. A blocking action clears running and sets it
    // again when it ends.
    if (mSubState == 0) {
        mCommandsPending = 1;
        mCommandsRunning = 1;
        mSubState = 1;
    }
    // The flag latches, so the marker is pulsed once however long the hero stays behind.
    // Difficulty 0 is exempt.
    if (mLevel == VRASK_L5A1 && !(mReact & VRASKF_CHASE_LOST) && Difficulty != 0) {
        if (HeroFlatDistance() > Utils_PickByDifficulty(0x7FFFFFFF, 9000, 7500, 6000)) {
            mReact |= VRASKF_CHASE_LOST;
            PulseMarkerNode(1);
        }
    }
    if (mCommandsPending) {
        RunCommand();
        return;
    }
    // Reached once the list has stopped and the queue is empty. The wait state is set before the
    // level's own ending, which for levels not named below is the boss's death.
    SetState(VRASK_WAIT);
    CPlayer* pHero = Hero_Get();
    switch (mLevel) {
        case VRASK_L5A2:
            if (pHero) pHero->SetCameraLookTarget(this);
            return;
        case VRASK_L6A4:
            // The third switch only when the level has one.
            if (mSkipped) {
                if (mNumSwitches >= 3 && SwitchAt(2)) {
                    if (SwitchAt(2)->mState == CSwitch::UP) SwitchAt(2)->Press();
                } else {
                    Sys_Assert("Error");
                }
            }
            mOverload = 0xE000;
            if (pHero) pHero->SetCameraLookTarget(this);
            return;
        default: Die(0); return;
    }
}

// Reads one command if its time has come. True lets RunCommand read another in the same update;
// false means not yet due, blocked by an action, or ended.
bool CVrask::ReadCommand() {
    const auto words = [&](int32_t n) { return mpCommand + 2 * size_t(n) <= mpCommandEnd; };
    // The copy works at any alignment, and the signed type keeps a delay of -1 as -1.
    const auto word = [&](int32_t i) {
        int16_t v;
        std::memcpy(&v, mpCommand + 2 * size_t(i), 2);
        return v;
    };
    // A list that runs to the end of its node ends there.
    if (!mpCommand || !words(2)) {
        mCommandsRunning = 0;
        return false;
    }
    const int16_t delay = word(0);
    // The delay counts from the previous command, because the timer is cleared on each read, and a
    // blocking action's time counts too. With 2 frames an update, a delay of 30 is met on the
    // fifteenth. A following delay of 0 is met at once, and -1 skips the test.
    if (delay != -1 && delay > mCommandTimer) return false;
    const int32_t op = word(1);
    const int32_t operands = OperandCount(op);
    if (operands < 0) {
        // Its length is unknown: reading on would take its operands for commands.
        Sys_Assert("Unknown Vrask command %i", op);
        mCommandsRunning = 0;
        return false;
    }
    if (!words(2 + operands)) {
        Sys_Assert("Vrask command %i runs past its node", op);
        mCommandsRunning = 0;
        return false;
    }
    int32_t a[3] = {};
    for (int32_t i = 0; i < operands; ++i)
        a[i] = word(2 + i);
    // The cursor moves past the operands before the command runs, so every return below leaves it
    // on the next command.
    mpCommand += 2 * size_t(2 + operands);
    mCommandTimer = 0;

    // Node operands are unsigned; a node that has no position is reported and the command read on.
    const auto node = [&](int32_t i, CVector* pOut, int32_t floorDown) {
        if (NodePoint(uint16_t(a[i]), pOut, floorDown)) return true;
        Sys_Assert("Vrask command %i to node %u without a position", op, unsigned(uint16_t(a[i])));
        return false;
    };
    CVector p;
    switch (op) {
        case 1:
            if (node(0, &p, 0)) {
                int32_t floor = 0;
                mPos = p;
                // Y grows downward, so taking the height off the floor stands him on it. With no
                // floor in reach he stays at the node's own height.
                if (FloorBelow(p, 2048, &floor)) mPos.y = floor - (mHeight << 12);
            }
            return true;
        case 2:
            if (!node(0, &p, 0)) return true;
            RemoveAnimActions();
            if (SVraskAction* q = QueueAction(2)) {
                q->mWords[0] = p.x;
                q->mWords[1] = p.z;
            }
            Anim(4);
            // Blocks the list: nothing more is read until WorkAction sees the walk arrive and sets
            // the flag again.
            mCommandsRunning = 0;
            return false;
        case 4:
            if (WorldServices.mpSpeech) WorldServices.mpSpeech(a[0], a[1], a[2]);
            return true;
        case 5:
            if (!node(0, &p, 0)) return true;
            if (SVraskAction* q = QueueAction(5)) {
                q->mWords[0] = p.x;
                q->mWords[1] = p.y;
                q->mWords[2] = p.z;
                q->mWords[3] = a[1];
            }
            mCommandsRunning = 0;
            return false;
        case 6:
            if (SVraskAction* q = QueueAction(6)) {
                q->mWords[0] = a[0];
                // RunCommand works the queue later in this same update and takes mFrames off, so
                // adding it here makes the first update free. A time of 10 at 2 frames is stored
                // as 12 and first seen as 10.
                q->mWords[1] = a[1] + mFrames;
            }
            return true;
        case 8:
            if (SVraskAction* q = QueueAction(8)) {
                q->mWords[0] = uint16_t(a[0]);
                q->mWords[1] = a[1] + mFrames;
            }
            return true;
        case 10:
            if (!node(0, &p, 0)) return true;
            RemoveAnimActions();
            if (SVraskAction* q = QueueAction(10)) {
                q->mWords[0] = p.x;
                q->mWords[1] = p.y;
                q->mWords[2] = p.z;
            }
            mCommandsRunning = 0;
            return false;
        case 11: {
            if (!node(0, &p, 256)) return true;
            RemoveAnimActions();
            // The path is walked by mFrames steps, so a smaller count gives a quicker leap. In the
            // chase he hurries when the hero is close and lingers when the hero is far behind.
            int32_t n = 48;
            if (mLevel == VRASK_L5A1) {
                const int32_t d = HeroFlatDistance();
                if (d < 1000) n = 32;
                if (d > 5000) n = 64;
            }
            MakeLeapPath(p, n);
            if (SVraskAction* q = QueueAction(11)) {
                q->mWords[0] = p.x;
                q->mWords[1] = p.z;
                // Word 2 is the landed flag: 0 while he follows the path, 1 while the landing
                // animation plays out.
                q->mWords[2] = 0;
            }
            Anim(7);
            mCommandsRunning = 0;
            return false;
        }
        case 12: {
            const uint16_t target = uint16_t(a[0]);
            CVector t;
            if (!node(0, &t, 256)) return true;
            RemoveAnimActions();
            const SScriptNodeView v = Baddy_ReadNode(target);
            CVector pivot;
            // Without its one link there is no pivot: the boss ends at the target.
            if (v.mLinkCount != 1 || !v.mpLinks || !NodePoint(int32_t(v.mpLinks[2] | v.mpLinks[3] << 8), &pivot, 0)) {
                Sys_Assert("SWINGVRASKTO target node should be linked to pivot node");
                mPos = t;
                return true;
            }
            // The target mirrored through the pivot, at the target's height. With the pivot at x
            // 500 and the target at x 800, he first leaps to x 200, then swings across to 800.
            const CVector m(2 * pivot.x - t.x, t.y, 2 * pivot.z - t.z);
            MakeLeapPath(m, 48);
            // A nonzero index tells SwingAction that the leap is still under way; 0 means the
            // swing itself.
            mLeapIndex = 1;
            if (SVraskAction* q = QueueAction(12)) {
                q->mWords[0] = t.x;
                q->mWords[1] = t.y;
                q->mWords[2] = t.z;
                q->mWords[3] = pivot.x;
                q->mWords[4] = pivot.y;
                q->mWords[5] = pivot.z;
            }
            Anim(14);
            mCommandsRunning = 0;
            return false;
        }
        case 13:
            // The flag starts the fade and the queued action watches for it to clear. Reading goes
            // on meanwhile, so other commands can run during the fade.
            mReact |= VRASKF_FADE_IN;
            Sound(240);
            QueueAction(13);
            return true;
        case 14:
            mReact |= VRASKF_FADE_OUT;
            Sound(241);
            QueueAction(14);
            return true;
        case 15:
            QueueAction(15);
            if (mAnim != uint16_t(a[0])) Anim(8);
            mCommandsRunning = 0;
            return false;
        // Stored for a skip of the scene: RunCommand puts the boss at this node then. Without a
        // skip it moves nothing.
        case 16: mSnapNode = uint16_t(a[0]); return true;
        case 255: mCommandsRunning = 0; return false;
        default: return true;
    }
}

void CVrask::RunCommand() {
    mCommandTimer += mFrames;
    // A skip drops the list and the queue together, so the check at the end clears the pending
    // flag in this same update and RunScript reaches the level's ending on its next run.
    if (CutSceneSkipRequest) {
        mCommandsRunning = 0;
        FreeActions();
        // Nothing of the cut short scene stays behind.
        delete mpSwingWeb;
        mpSwingWeb = nullptr;
        FreeLeapPath();
        mSkipped = 1;
        CVector p;
        if (mSnapNode && NodePoint(mSnapNode, &p, 0)) {
            mPos = p;
            // The snap node's first link gives the direction to face. Without one he keeps his
            // present yaw.
            const int32_t link = FirstLink(mSnapNode, nullptr, nullptr);
            CVector q;
            if (link && NodePoint(link, &q, 0)) {
                CSVector to;
                Math_AnglesToPoint(to, mPos, q);
                mAngles.y = to.y;
            }
        }
    }
    // Commands are read before the queue is worked, so an action queued now also takes its first
    // step now.
    while (mCommandsRunning && ReadCommand()) {}
    for (SVraskAction* p = mpActionQueue; p;) {
        // The next pointer is taken first because RemoveCommand frees the record.
        SVraskAction* pNext = p->mpNext;
        if (WorkAction(p)) RemoveCommand(p);
        p = pNext;
    }
    if (!mpActionQueue && !mCommandsRunning) mCommandsPending = 0;
}

// Advances one action by one update and returns true when it is finished; the caller then removes
// it. Actions that blocked the list set mCommandsRunning again as they end.
bool CVrask::WorkAction(SVraskAction* q) {
    int32_t* w = q->mWords;
    switch (q->mKind) {
        case 2: {
            // The goal takes his own height, so the walk steers on the flat and slopes do not
            // affect it.
            const CVector to(w[0], mPos.y, w[1]);
            if (Vec_DistanceXZ(mPos, to) < 64) {
                mVel = CVector();
                mSpin = CSVector();
                mSpinAccel = CSVector();
                Anim(6);
                mCommandsRunning = 1;
                return true;
            }
            // The same pacing as the leap: 18 with the hero within 1000, 10 beyond 5000, otherwise
            // 14.
            int32_t speed = 14;
            if (mLevel == VRASK_L5A1) {
                const int32_t d = HeroFlatDistance();
                if (d < 1000) speed = 18;
                if (d > 5000) speed = 10;
            }
            CSVector dir;
            Math_AnglesToPoint(dir, mPos, to);
            dir.x = 0;
            Math_AngleDeltaRate(mAngles, mSpin, mSpinAccel, CSVector(mAngles.x, dir.y, mAngles.z), 8);
            Vec_FromAngles(mVel, speed, dir);
            if (mAnim == 4 && mAnimDone) CycleAnim(5, 1);
            return false;
        }
        case 5: {
            const CVector to(w[0], w[1], w[2]);
            if (Vec_Distance(mPos, to) < 64) {
                mCommandsRunning = 1;
                return true;
            }
            CVector unit;
            // The offset is cut to whole units before normalising to keep the squares small. The
            // unit vector is scaled to 4096, so multiplying by the speed gives a velocity in
            // position scale.
            Vec_Normalise((to - mPos) >> 12, unit);
            mVel = CVector(unit.x * w[3], unit.y * w[3], unit.z * w[3]);
            return false;
        }
        case 6:
            w[1] -= mFrames;
            if (w[1] < 0) return true;
            if (mAnimDone || mAnim != w[0]) Anim(w[0]);
            return false;
        case 8:
            w[1] -= mFrames;
            if (w[1] >= 0) {
                // Set again on each update while the look lasts. Clearing mLookNode below ends it.
                mFlags |= BODYFLAG_POSED;
                mLookNode = w[0];
                return false;
            }
            mLookNode = 0;
            return true;
        case 10: {
            const CVector to(w[0], w[1], w[2]);
            if (Vec_DistanceXZ(mPos, to) < 64) {
                mVel = CVector();
                mSpin = CSVector();
                mSpinAccel = CSVector();
                mCommandsRunning = 1;
                return true;
            }
            CSVector dir;
            Math_AnglesToPoint(dir, mPos, to);
            Vec_FromAngles(mVel, 3, dir);
            Math_AngleDeltaRate(mAngles, mSpin, mSpinAccel, dir, 8);
            return false;
        }
        case 11: {
            if (mAnim != 7) Sys_Assert("Bad anim");
            const CVector to(w[0], mPos.y, w[1]);
            if (w[2]) {
                if (!mAnimDone) return false;
                mCommandsRunning = 1;
                return true;
            }
            // He turns on the spot through animation frames 0 to 3 and leaves the ground after
            // them.
            if (mFrame <= 3) {
                TurnYawToward(to, 8);
                return false;
            }
            if (mpLeapPath && mLeapCount) {
                mLeapIndex += uint32_t(mFrames);
                // The index is clamped so a long update cannot read past the path. With 48 points,
                // 46 + 2 gives 48, which ends the leap on point 47.
                const bool end = mLeapIndex >= mLeapCount - 1;
                if (mLeapIndex >= mLeapCount) mLeapIndex = mLeapCount - 1;
                mPos = mpLeapPath[mLeapIndex];
                if (!end) {
                    // Holds the airborne pose until the path ends; the landing frames then play
                    // out.
                    if (mFrame > 14) mFrame = 14;
                    TurnYawToward(to, 8);
                    return false;
                }
            }
            FreeLeapPath();
            w[2] = 1;
            mVel = CVector();
            mSpin = CSVector();
            mSpinAccel = CSVector();
            return false;
        }
        case 12: {
            bool done = false;
            SwingAction(q, done);
            return done;
        }
        case 13: return !(mReact & VRASKF_FADE_IN);
        case 14: return !(mReact & VRASKF_FADE_OUT);
        case 15:
            if (mSignals & 1) {
                // The signal is consumed here so that a later wait does not end on it at once.
                mSignals &= ~1;
                mCommandsRunning = 1;
                if (CompassOn) CompassPulse = 300;
                return true;
            }
            if (mAnimDone) Anim(mAnim);
            return false;
        default: Sys_Assert("Bad command"); return true;
    }
}

// Runs in two phases: a leap along the path to the mirrored point, then a swing on a web from
// there to the target. mLeapIndex tells them apart.
void CVrask::SwingAction(SVraskAction* q, bool& done) {
    const CVector target(q->mWords[0], q->mWords[1], q->mWords[2]);
    const CVector pivot(q->mWords[3], q->mWords[4], q->mWords[5]);
    if (mLeapIndex != 0) {
        if (!mpLeapPath || mLeapCount == 0) {
            mLeapIndex = 0;
        } else {
            mLeapIndex += uint32_t(mFrames);
            if (mLeapIndex >= mLeapCount - 1)
                mLeapIndex = mLeapCount - 1;
            else
                TurnYawToward(Flat(mpLeapPath[mLeapIndex - 1]) + CVector(0, mPos.y, 0), 8);
            const bool end = mLeapIndex == mLeapCount - 1;
            mPos = mpLeapPath[mLeapIndex];
            if (!end) return;
        }
        FreeLeapPath();
        mLeapIndex = 0;
        CVector r;
        // Builds the web's starting frame from the radius, pivot to boss, and the up direction (0,
        // -4096, 0). A radius of (4096, 0, 0) gives n1 (0, 0, -4096) and n2 (0, 4096, 0). They go
        // in as columns n1, radius, n2.
        Vec_Normalise((mPos - pivot) >> 12, r);
        CVector n1;
        Vec_Normalise(CrossShift(r, CVector(0, -4096, 0)), n1);
        const CVector n2 = CrossShift(r, n1);
        SMatrix frame{};
        const CVector cols[3] = {n1, r, n2};
        for (int32_t c = 0; c < 3; ++c) {
            frame.m[0][c] = int16_t(cols[c].x);
            frame.m[1][c] = int16_t(cols[c].y);
            frame.m[2][c] = int16_t(cols[c].z);
        }
        delete mpSwingWeb;
        mpSwingWeb = new CSwingWeb(pivot, Vec_Distance(mPos, pivot), frame, CVector(0, -4096, 0), 0);
        Anim(15);
        return;
    }
    // Without its web the swing can never end: it ends where it was going.
    if (!mpSwingWeb) {
        Sys_Assert("No swinger for Vrask");
        mPos = target;
        mCommandsRunning = 1;
        done = true;
        return;
    }
    // The order matters: the web first places the body, then the hand hook is worked out from that
    // new position and handed back as the web's end.
    mpSwingWeb->GetHandPoint(&mPos);
    CVector hand = mPos;
    const SHookRecord hook{CSVector(), 14};
    if (WorldServices.mpHookPosition) WorldServices.mpHookPosition(&hand, this, &hook);
    mpSwingWeb->SetHandEnd(hand);
    if (mpSwingWeb->IsSwingDone()) {
        // Lands exactly on the target, so whatever the swing was off by does not carry into the
        // next command.
        mPos = target;
        delete mpSwingWeb;
        mpSwingWeb = nullptr;
        mCommandsRunning = 1;
        done = true;
        return;
    }
    TurnYawToward(target, 8);
}
