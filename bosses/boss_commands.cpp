// The tentacled bosses' command-list interpreter and its timed actions.
#include "bosses/boss_commands.h"

#include <cstring>

#include "core/memory/mem.h"
#include "core/system/sys.h"
#include "core/util/utils.h"
#include "world/baddy.h"
#include "world/base/item.h"
#include "world/script.h"
#include "world/world_services.h"

namespace {
// Plays a boss's scripted moves from a list of 16-bit words. RunCommandList is the entry for each
// update: it advances the timer, handles a cutscene skip, runs the commands that are due and then
// steps the queued actions. Walk, fly and wait-for-signal commands clear mCommandsRunning, which
// halts reading; their action sets it again when it finishes, so the list resumes at the next
// call. Loop and hold actions run beside the list without halting it. mCommandsPending drops once
// reading has stopped and no action is left.
constexpr int32_t ARRIVAL = 64;  // whole units

// A node's position, or nothing for a node past the count or without one.
bool NodePosition(int32_t node, CVector* pPos, SScriptNodeView* pView = nullptr) {
    const SScriptNodeView view = Baddy_ReadNode(node);
    if (!view.mHasPos) {
        Sys_Assert("Command node %i has no position", node);
        return false;
    }
    *pPos = view.mPos;
    if (pView) *pView = view;
    return true;
}

void ZeroMotion(CSuper& boss) {
    boss.mVel = CVector();
    boss.mSpin = CSVector();
    boss.mSpinAccel = CSVector();
}
}  // namespace

CBossCommands::~CBossCommands() { DeleteActions(); }

// Keeps pointers into the caller's bytes, which must outlive the reading. It does not start the
// list: mCommandsRunning and the timer stay as they are.
void CBossCommands::SetCommandList(std::span<const uint8_t> list) {
    mpCommand = list.data();
    mpCommandEnd = list.data() + list.size();
}

bool CBossCommands::Read(int16_t* pWord) {
    if (!mpCommand || mpCommandEnd - mpCommand < 2) {
        Sys_Assert("Command list runs past its node");
        mCommandsRunning = 0;
        return false;
    }
    *pWord = int16_t(mpCommand[0] | mpCommand[1] << 8);
    mpCommand += 2;
    return true;
}

// Appends at the tail, so ProcessActions steps the actions in the order they were queued. The
// zeroing clears mpNext and the operands the caller leaves unset.
SBossAction* CBossCommands::Queue(int32_t kind, int32_t length) {
    auto* p = static_cast<SBossAction*>(Mem_NewObject(sizeof(SBossAction)));
    if (!p) {
        Sys_Assert("No memory for boss action %i", kind);
        return nullptr;
    }
    std::memset(p, 0, sizeof(*p));
    p->mKind = kind;
    p->mLength = length;
    SBossAction** pp = &mpActions;
    while (*pp)
        pp = &(*pp)->mpNext;
    *pp = p;
    return p;
}

void CBossCommands::DeleteActions(int32_t kind) {
    SBossAction** pp = &mpActions;
    while (SBossAction* p = *pp) {
        if (kind >= 0 && p->mKind != kind) {
            pp = &p->mpNext;
            continue;
        }
        *pp = p->mpNext;
        Mem_DeleteObject(p);
    }
}

int32_t CBossCommands::CountActions(int32_t kind) const {
    int32_t n = 0;
    for (const SBossAction* p = mpActions; p; p = p->mpNext)
        n += kind < 0 || p->mKind == kind;
    return n;
}

// Runs the command whose delay word has just been consumed. Opcodes above 30 other than the end
// command are refused outright, because 31 would share bit 31 with 255 and pass the mask test.
void CBossCommands::RunCommand(CSuper& boss, int32_t hover, uint32_t opcodes) {
    int16_t op = 0;
    if (!Read(&op)) return;
    // An opcode this boss does not know takes an unknown number of operands: nothing after it can be read.
    if (op != BOSSCMD_END && (op < 0 || op > 30 || !(opcodes & BossCommandBit(op)))) {
        Sys_Assert("Unknown command %i in the command list", op);
        mCommandsRunning = 0;
        return;
    }
    int16_t a = 0, b = 0, c = 0;
    CVector pos;
    switch (op) {
        case BOSSCMD_PLACE: {
            // A node without a position skips only this command: its operands are already read, so
            // the list goes on at the next one.
            if (!Read(&a) || !NodePosition(a, &pos)) return;
            int32_t floor = 0;
            const bool found =
                WorldServices.mpFloorHeight && WorldServices.mpFloorHeight(pos, 0, 2048, &floor, nullptr);
            // Y grows downward, so subtracting the hover height lifts the boss above the floor.
            // With no floor found, the node's own height is used.
            boss.mPos = CVector(pos.x, found ? floor - (hover << 12) : pos.y, pos.z);
            return;
        }
        case BOSSCMD_WALK: {
            if (!Read(&a) || !NodePosition(a, &pos)) return;
            // A loop action left in the queue would keep restarting its own animation during the
            // walk.
            DeleteActions(BOSSCMD_LOOP_ANIM);
            if (SBossAction* p = Queue(BOSSCMD_WALK, 5)) {
                p->mOps[0] = pos.x;
                p->mOps[1] = pos.z;
            }
            mCommandsRunning = 0;
            return;
        }
        case BOSSCMD_SPEECH:
            if (!Read(&a) || !Read(&b) || !Read(&c)) return;
            if (WorldServices.mpSpeech) WorldServices.mpSpeech(a, b, c);
            return;
        case BOSSCMD_FLY: {
            if (!Read(&a) || !Read(&b) || !NodePosition(a, &pos)) return;
            if (SBossAction* p = Queue(BOSSCMD_FLY, 7)) {
                p->mOps[0] = pos.x;
                p->mOps[1] = pos.y;
                p->mOps[2] = pos.z;
                p->mOps[3] = b;
            }
            mCommandsRunning = 0;
            return;
        }
        case BOSSCMD_LOOP_ANIM:
        case BOSSCMD_HOLD:
            if (!Read(&a) || !Read(&b)) return;
            // The same update's processing takes this frame off again, leaving exactly the operand.
            if (SBossAction* p = Queue(op, 5)) {
                p->mOps[0] = a;
                // With 2 frames this update and an operand of 30, 32 is stored and ProcessActions
                // brings it to 30 before the call ends.
                p->mOps[1] = boss.mFrames + b;
            }
            return;
        case BOSSCMD_WAIT_SIGNAL:
            if (!Read(&a)) return;
            Queue(BOSSCMD_WAIT_SIGNAL, 3);
            mCommandsRunning = 0;
            // An animation already playing is left to run on; only a different or finished one is
            // started.
            if (boss.mAnim != uint16_t(a) || boss.mAnimDone) boss.RunAnim(a, 0, -1);
            return;
        case BOSSCMD_SNAP_NODE:
            if (!Read(&a)) return;
            mSnapNode = a;
            return;
        case BOSSCMD_END: mCommandsRunning = 0; return;
        default: return;
    }
}

void CBossCommands::ProcessActions(CSuper& boss) {
    SBossAction** pp = &mpActions;
    while (SBossAction* p = *pp) {
        bool remove = false;
        switch (p->mKind) {
            case BOSSCMD_WALK: {
                // The target takes the boss's own height, so the walk steers and arrives on the
                // ground plane alone.
                const CVector target(p->mOps[0], boss.mPos.y, p->mOps[1]);
                if (Vec_DistanceXZ(boss.mPos, target) < ARRIVAL) {
                    remove = true;
                    ZeroMotion(boss);
                    mCommandsRunning = 1;
                    break;
                }
                CSVector toward;
                Math_AnglesToPoint(toward, boss.mPos, target);
                toward.x = 0;
                Vec_FromAngles(boss.mVel, 16, toward);
                Math_AngleDeltaRate(boss.mAngles, boss.mSpin, boss.mSpinAccel, toward, 8);
                break;
            }
            case BOSSCMD_FLY: {
                const CVector target(p->mOps[0], p->mOps[1], p->mOps[2]);
                const int32_t d = Vec_Distance(boss.mPos, target);
                // A step as long as what is left arrives too: it would only overshoot and come back.
                if (d < ARRIVAL || d <= p->mOps[3]) {
                    remove = true;
                    // The boss stops where it is and is not moved onto the node. With a speed of
                    // 100 it stops at a distance of 90, although that is beyond ARRIVAL.
                    boss.mVel = CVector();
                    mCommandsRunning = 1;
                    break;
                }
                CVector unit;
                Vec_Normalise((target - boss.mPos) >> 12, unit);
                boss.mVel = unit * p->mOps[3];
                break;
            }
            case BOSSCMD_LOOP_ANIM:
                p->mOps[1] -= boss.mFrames;
                // Zero still counts as running: the action ends on the update that takes the count
                // below it.
                if (p->mOps[1] < 0)
                    remove = true;
                else if (boss.mAnimDone || boss.mAnim != uint16_t(p->mOps[0]))
                    boss.RunAnim(p->mOps[0], 0, -1);
                break;
            case BOSSCMD_HOLD:
                p->mOps[1] -= boss.mFrames;
                if (p->mOps[1] < 0) {
                    remove = true;
                    mActionValue = 0;
                } else {
                    boss.mFlags |= CBody::BODYFLAG_POSED;
                    // The value stands for as long as the hold lasts and goes back to 0 when it
                    // ends.
                    mActionValue = p->mOps[0];
                }
                break;
            case BOSSCMD_WAIT_SIGNAL:
                if (boss.mSignals & 0x01) {
                    // Clearing the bit makes one signal end one wait, so a later wait needs a new
                    // signal.
                    boss.mSignals &= uint16_t(~0x01);
                    remove = true;
                    mCommandsRunning = 1;
                } else if (boss.mAnimDone) {
                    boss.RunAnim(boss.mAnim, 0, -1);
                }
                break;
            default: Sys_Assert("Bad command"); break;
        }
        if (remove) {
            *pp = p->mpNext;
            Mem_DeleteObject(p);
        } else {
            pp = &p->mpNext;
        }
    }
}

void CBossCommands::RunCommandList(CSuper& boss, int32_t hover, uint32_t opcodes) {
    mCommandTimer += uint32_t(boss.mFrames);
    // A skip drops the rest of the list unread, along with all actions. Only a snap node set by a
    // command that has already run can place the boss, and node 0 cannot serve, as 0 means none.
    if (CutSceneSkipRequest) {
        mCommandsRunning = 0;
        DeleteActions();
        CVector pos;
        SScriptNodeView view;
        if (mSnapNode && NodePosition(mSnapNode, &pos, &view)) {
            boss.mPos = pos;
            CVector look;
            if (view.mLinkCount > 0 && view.mpLinks) {
                // The node to face is in bytes 2 and 3 of the link data, low byte first: 2C 01
                // gives node 300.
                const int32_t link = view.mpLinks[2] | view.mpLinks[3] << 8;
                if (NodePosition(link, &look)) {
                    // Levelling the point with the boss makes it turn to face the node without
                    // tilting up or down.
                    look.y = boss.mPos.y;
                    CSVector angles;
                    Math_AnglesToPoint(angles, boss.mPos, look);
                    boss.mAngles.x = angles.x;
                    boss.mAngles.y = angles.y;
                }
            }
        }
    }
    while (mCommandsRunning) {
        int16_t delay = 0;
        if (!mpCommand || mpCommandEnd - mpCommand < 2) {
            Read(&delay);  // reports and stops
            break;
        }
        // The delay is only peeked at, so a command that is not yet due is read again at the next
        // call.
        delay = int16_t(mpCommand[0] | mpCommand[1] << 8);
        // The timer also runs while an action halts the list: after a walk of 120 frames, a delay
        // of 60 is already over. A delay of -1 never waits.
        if (delay != -1 && int64_t(mCommandTimer) < delay) break;
        mpCommand += 2;
        mCommandTimer = 0;
        RunCommand(boss, hover, opcodes);
    }
    // Actions come after the commands, so one queued in this call takes its first step at once.
    ProcessActions(boss);
    if (!mpActions && !mCommandsRunning) mCommandsPending = 0;
}
