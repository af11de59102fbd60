// The cut-scene executor: a list of timed commands that places the hero, drives his stick and buttons,
// plays his animations and waits for signals, with the running commands kept as blocks on the game heap.
#include <algorithm>

#include "core/memory/mem.h"
#include "core/probe/utils_probe.h"
#include "core/sound/dcsfx.h"
#include "core/sound/speech.h"
#include "core/system/pctimer.h"
#include "core/system/play_flags.h"
#include "core/system/sys.h"
#include "core/util/reader.h"
#include "effects/bit.h"
#include "hero/player.h"
#include "hero/player_internal.h"
#include "render/decomp.h"
#include "render/spool.h"
#include "world/camera.h"
#include "world/script.h"
#include "world/trig.h"

// A running command: its type, its word count as the list records it, its arguments.
struct SCutSceneBlock {
    // The opcode that made the block, which also decides what mArgs holds; CS_CRAWLJUMP is queued
    // as a CS_BUTTON block.
    int32_t mType;
    int32_t mWords;
    // By type: target x and z (run); target x, y, z and speed (move); button, ticks left and a
    // flag set after the first frame (button); animation or node, then ticks left (anim, look);
    // ticks left (pause, wait).
    int32_t mArgs[4];
    SCutSceneBlock* mpNext;
};

namespace {
enum : uint16_t {
    CS_SNAP = 1, CS_RUN = 2, CS_BUTTON = 3, CS_SPEECH = 4, CS_MOVE = 5, CS_ANIM = 6, CS_PAUSE = 7,
    CS_LOOK = 8, CS_WAIT = 9, CS_SIGNAL = 15, CS_SKIPNODE = 16, CS_CRAWLJUMP = 17, CS_COMPASS = 18, CS_END = 255,
};
// Positions carry 12 fraction bits, so distances are shifted down by 12 before they are compared
// with this.
constexpr int32_t ARRIVED = 64;  // whole units

// Argument words by opcode; an opcode outside the table has none.
int32_t ArgWords(uint16_t op) {
    // The reader steps over exactly this many words after the delay and the opcode, so a wrong
    // count would misread every later command. CS_SPEECH, with 3, takes 10 bytes in all.
    switch (op) {
        case CS_SNAP: case CS_RUN: case CS_PAUSE: case CS_WAIT: case CS_SIGNAL: case CS_SKIPNODE: case CS_COMPASS:
            return 1;
        case CS_BUTTON: case CS_MOVE: case CS_ANIM: case CS_LOOK: return 2;
        case CS_SPEECH: return 3;
        // CS_CRAWLJUMP and CS_END also come here: they consist of delay and opcode alone.
        default: return 0;
    }
}

bool NodePosition(uint16_t node, CVector* pOut, const char* pCommand) {
    if (Trig_GetPosition(pOut, node)) return true;
    Sys_Assert("%s: node %i has no position", pCommand, node);
    return false;
}
// The range and region tests come first, as the values index the animation table and PSXRegions.
bool AnimExists(CPlayer* p, int32_t anim, const char* pCommand) {
    SAnimEntry entry{};
    if (anim >= 0 && anim < MAX_ANIMS && p->mRegion < MAXPSXS &&
        Decomp_ReadAnimEntry(PSXRegions[p->mRegion], uint32_t(anim), &entry))
        return true;
    Sys_Assert("%s: no animation %i", pCommand, anim);
    return false;
}
// The height is dropped, so the result is a level direction that can serve as a facing.
CVector FlatUnit(const CVector& v) {
    CVector out;
    Vec_Normalise(CVector(v.x, 0, v.z), out);
    return out;
}
}  // namespace

// The trigger interpreter passes the lists over by the same rule.
size_t Player_CutSceneSize(std::span<const uint8_t> bytes) { return Trig_CutSceneSize(bytes); }

// Appends at the tail, which keeps the blocks in list order for RunCutScene. Returns null when the
// heap has no room, with the chain unchanged.
SCutSceneBlock* CPlayer::AddCutSceneBlock(int32_t words) {
    auto* pBlock = static_cast<SCutSceneBlock*>(Mem_NewObject(sizeof(SCutSceneBlock)));
    if (!pBlock) return nullptr;
    *pBlock = SCutSceneBlock{0, words, {0, 0, 0, 0}, nullptr};
    if (!mpCutSceneRunning) {
        mpCutSceneRunning = pBlock;
        return pBlock;
    }
    SCutSceneBlock* pLast = mpCutSceneRunning;
    while (pLast->mpNext)
        pLast = pLast->mpNext;
    pLast->mpNext = pBlock;
    return pBlock;
}

// Returns the following block so that a loop can go on after the deletion. A block that is not in
// the chain is not freed, and the result is null.
SCutSceneBlock* CPlayer::RemoveCutSceneBlock(SCutSceneBlock* pBlock) {
    SCutSceneBlock* pNext = pBlock->mpNext;
    if (mpCutSceneRunning == pBlock) {
        mpCutSceneRunning = pNext;
    } else {
        SCutSceneBlock* pPrev = mpCutSceneRunning;
        while (pPrev && pPrev->mpNext != pBlock)
            pPrev = pPrev->mpNext;
        if (!pPrev) return nullptr;
        pPrev->mpNext = pNext;
    }
    Mem_DeleteObject(pBlock);
    return pNext;
}

void CPlayer::FreeCutSceneBlocks() {
    // Each pass removes the head, which moves mpCutSceneRunning on until it is null.
    while (mpCutSceneRunning)
        RemoveCutSceneBlock(mpCutSceneRunning);
}

// Only prepares the scene; RunCutScene carries it out. The list is not copied, so its bytes must
// stay in place until the scene is over. Returns the first byte after the list, or null, with
// nothing changed, when it has no end.
const uint8_t* CPlayer::StartCutScene(std::span<const uint8_t> list) {
    const size_t size = Player_CutSceneSize(list);
    if (size == 0) {
        Sys_Assert("Cut-scene list has no end");
        return nullptr;
    }
    mVel.Clear();
    mInCutScene = 1;
    mCutSceneListActive = 1;
    mpCutSceneCmd = list.data();
    mpCutSceneEnd = list.data() + size;
    mNoSteer = 0;
    mCutSceneSkipAllowed = 0;
    mSkipSnapNode = 0;
    for (CBitTrail*& p : mpDiveTrail) {
        // The trails are marked as released instead of being deleted; the hero merely lets go of
        // his pointers.
        if (p) p->mReleased = 1;
        p = nullptr;
    }
    // The object is looked up through its handle and may be gone already; the handle is emptied in
    // either case.
    if (void* p = Mem_GetHandlePtr(mhWebDome)) delete static_cast<CWebDome*>(p);
    mhWebDome = {nullptr, 0};
    if (CItem* p = GetCarried()) delete p;
    mhCarried = {nullptr, 0};
    SetMove(mState == PS_MOVE ? 21 : 0, 0, -1);
    // Without this a button held by an earlier scene could carry over into the new one.
    for (SPadButton& b : mCutSceneButtons)
        b = SPadButton{};
    return mpCutSceneEnd;
}

void CPlayer::SnapToNode(uint16_t node) {
    CVector at;
    if (!NodePosition(node, &at, "CutSceneSnapVantorTo")) return;
    // Both positions are set, so the jump does not look like a movement since the last frame.
    mPos = mPrevPos = at;
    if (mOnWebLine) {
        mOnWebLine = 0;
        if (CCamera* pCam = Cam_Get()) pCam->mTripodHook = -1;
    }
    DropSwingWeb();
    delete mpYankWeb;
    mpYankWeb = nullptr;
    if (mWebLoopVoice) DCSFX_Stop(mWebLoopVoice);
    mWebLoopVoice = 0;
    // Y grows downwards: a floor's normal is near (0, -4096, 0), a ceiling's has positive y, and
    // anything between the two limits is treated as a wall. This choice uses the ground normal
    // from before the snap.
    if (mGroundNormal.y > CEILING_NORMAL_Y) {
        mSurfaceUp = mForward;
        SetOrientation(true, mSurfaceUp);
    } else if (mGroundNormal.y < FLOOR_NORMAL_Y) {
        SetOrientation(false, CVector(0, 4096, 0));
    } else {
        mSurfaceUp = mUp;
        SetOrientation(true, mSurfaceUp);
    }
    mCrawling = 0;
    int32_t floor = 0;
    if (Utils_GetFloorHeight(mPos, 0, 256, &floor, nullptr)) {
        mState = PS_STAND;
        // The origin sits the foot height above the floor, and a smaller y is higher. Without a
        // floor the hero falls instead.
        mPos.y = floor - UNITS(mFootHeight);
    } else {
        mState = PS_FALL;
    }
    mVel.Clear();
}

// One frame of the scene: the pad is cleared, due commands are taken from the list, the running
// blocks are stepped, their buttons are copied to the pad, and the scene ends once list and blocks
// are both used up.
void CPlayer::RunCutScene() {
    const int32_t e = Player_Elapsed(this);
    IdleTicks.store(0);
    mIdleTicks = 0;
    mCutSceneTicks += e;
    SPadButton* pad = mpInput->mButtons;
    for (int32_t i = 0; i < PAD_BUTTONS; ++i) {
        // Buttons 14 and 15 keep the pad's real state for the whole call; 12 and 13 are cleared by
        // the copy near the end.
        if (i >= 12 && i <= 15) continue;
        pad[i].mHeld = pad[i].mPressed = 0;
    }
    // With no blocks and no list left, this same call runs through to the ending below, which does
    // the snap.
    if (CutSceneSkipped) {
        FreeCutSceneBlocks();
        mCutSceneListActive = 0;
    }

    // The list: commands are taken while they are due and none makes it wait.
    while (mCutSceneListActive) {
        // A new reader starts at the same command every time; mpCutSceneCmd moves on only when the
        // command is due, so a waiting one is simply read again next frame.
        CByteReader r(std::span<const uint8_t>(mpCutSceneCmd, size_t(mpCutSceneEnd - mpCutSceneCmd)));
        const int16_t delay = int16_t(r.u16());
        const uint16_t op = r.u16();
        int32_t a[3] = {0, 0, 0};
        for (int32_t i = 0; i < ArgWords(op); ++i)
            a[i] = int16_t(r.u16());
        if (!r.ok()) {  // the closing pair was met inside a command's arguments: the list is over
            mCutSceneListActive = 0;
            break;
        }
        // A delay counts from the previous command, and -1 means at once. A delay of 30 is due at
        // 30 ticks; if the count has reached 33, the 3 extra ticks are lost in the reset, so a
        // following delay of 1 waits for a later frame.
        if (delay != -1 && delay > mCutSceneTicks) break;
        mCutSceneTicks = 0;
        mpCutSceneCmd += r.pos();
        // Queues a block and fills its arguments, four at the most. False means no memory; a
        // command that would hold the list then lets it run on, since no block would ever resume
        // it.
        auto block = [&](int32_t type, int32_t words, std::initializer_list<int32_t> args) {
            SCutSceneBlock* p = AddCutSceneBlock(words);
            if (!p) {
                Sys_Assert("No room for cut-scene command %i", type);
                return false;
            }
            p->mType = type;
            int32_t i = 0;
            for (int32_t v : args)
                p->mArgs[i++] = v;
            return true;
        };
        CVector at;
        switch (op) {
            case CS_SNAP: SnapToNode(uint16_t(a[0])); break;
            case CS_RUN:
                // Clearing the flag holds the list until the block arrives and sets it again. A
                // node without a position is skipped and the list goes on.
                if (NodePosition(uint16_t(a[0]), &at, "CutSceneRunVantorTo") && block(CS_RUN, 5, {at.x, at.z}))
                    mCutSceneListActive = 0;
                break;
            // The new block is stepped later in this same call, which takes e off, so e is added
            // first. With 10 ticks and e = 2, 12 is stored and 10 are left after this frame.
            case CS_BUTTON: block(CS_BUTTON, 5, {a[0], a[1] + e, 0}); break;
            case CS_SPEECH: Speech_PlayItem(a[0], a[1], a[2]); break;
            case CS_MOVE:
                if (NodePosition(uint16_t(a[0]), &at, "CutSceneMoveVantorTo") &&
                    block(CS_MOVE, 7, {at.x, at.y, at.z, a[1]}))
                    mCutSceneListActive = 0;
                break;
            case CS_ANIM:
                if (AnimExists(this, a[0], "CutSceneRunAnim")) block(CS_ANIM, 5, {a[0], a[1] + e});
                break;
            case CS_PAUSE: block(CS_PAUSE, 4, {a[0] + e}); break;
            case CS_LOOK:
                if (NodePosition(uint16_t(a[0]), &at, "CutSceneLookAtNode")) block(CS_LOOK, 5, {a[0], a[1] + e});
                break;
            case CS_WAIT:
                // Holds the list while it counts, unlike CS_PAUSE, during which later commands are
                // still taken.
                if (block(CS_WAIT, 4, {a[0] + e})) mCutSceneListActive = 0;
                break;
            case CS_SIGNAL:
                if (AnimExists(this, a[0], "CutSceneWaitForSignal") && block(CS_SIGNAL, 3, {})) {
                    mCutSceneListActive = 0;
                    // An animation already under way is not restarted. The block needs no
                    // argument, since it repeats whatever mAnim holds.
                    if (mAnim != a[0] || mAnimDone) SetMove(a[0], 0, -1);
                }
                break;
            case CS_SKIPNODE:
                // Stored only when the node has a position; 0 stands for no node.
                if (NodePosition(uint16_t(a[0]), &at, "CutSceneSkipSnapPos")) mSkipSnapNode = uint32_t(a[0]);
                break;
            case CS_CRAWLJUMP:
                // A length of e is used up by this frame's step, so the jump button is down for a
                // single frame.
                if (mCrawling) block(CS_BUTTON, 5, {BTN_JUMP, e, 0});
                break;
            case CS_COMPASS: CompassDisplay = a[0] != 0; break;
            case CS_END: mCutSceneListActive = 0; break;
            default: break;
        }
    }

    // The running commands, in list order.
    uint32_t pressedByBlock = 0;
    for (SCutSceneBlock* p = mpCutSceneRunning; p;) {
        // done removes the block; resume also restarts a list that the command was holding.
        bool done = false, resume = false;
        int32_t* arg = p->mArgs;
        switch (p->mType) {
            case CS_RUN: {
                const int32_t dx = (arg[0] - mPos.x) >> 12, dz = (arg[1] - mPos.z) >> 12;
                // Squared in 64 bits: a distance of 50000 units gives 2,500,000,000, too much for
                // 32 signed bits.
                if (int64_t(dx) * dx + int64_t(dz) * dz >= int64_t(ARRIVED) * ARRIVED) {
                    // The camera's yaw is taken off because the stick works relative to the view.
                    // Angles have 4096 steps to the circle, hence the mask.
                    const int32_t ang = (1024 - ratan2(dz, dx) - Player_CameraYaw()) & 0xfff;
                    // A full cosine of 4096 gives 128, one more than int8_t can hold, so it is
                    // clamped to 127.
                    mStickX = int8_t(std::clamp(Math_Cos(ang) / 32, -127, 127));
                    mStickY = int8_t(std::clamp(-Math_Sin(ang) / 32, -127, 127));
                } else {
                    done = resume = true;
                }
                break;
            }
            case CS_BUTTON: {
                const int32_t button = arg[0];
                arg[1] -= e;
                if ((button >= 0 && button <= 7) || (button >= 16 && button <= 19)) {
                    SPadButton& b = mCutSceneButtons[button];
                    b.mHeld = 1;
                    // arg[2] is still 0 in the block's first frame, so the press is raised once
                    // and not again on later frames.
                    if (!arg[2]) b.mPressed = 1;
                    pressedByBlock |= 1u << button;
                } else if (button >= 8 && button <= 11) {
                    mCutSceneButtons[button].mHeld = 1;
                    pressedByBlock |= 1u << button;
                    // Directions move the stick to its end as well as holding the button.
                    if (button == 8) mStickY = -127;
                    if (button == 9) mStickY = 127;
                    if (button == 10) mStickX = -127;
                    if (button == 11) mStickX = 127;
                } else {
                    Sys_Assert("Bad button");
                }
                arg[2] = 1;
                // Tested after the button was set, so even the shortest command holds it for one
                // frame.
                done = arg[1] <= 0;
                break;
            }
            case CS_MOVE: {
                const CVector to(arg[0], arg[1], arg[2]);
                const CVector off = (to - mPos) >> 12;
                if (off.Length() >= ARRIVED) {
                    CVector n;
                    Vec_Normalise(off, n);
                    // The velocity is aimed afresh each frame, so the hero still heads for the
                    // target if something pushes him aside.
                    mVel = n * arg[3];
                } else {
                    done = resume = true;
                }
                break;
            }
            case CS_ANIM:
                arg[1] -= e;
                if (arg[1] > 0) {
                    // Starts the animation again whenever it ends or another has replaced it,
                    // until the time is up.
                    if (mAnimDone || mAnim != arg[0]) SetMove(arg[0], 0, -1);
                } else {
                    done = true;
                }
                break;
            case CS_PAUSE:
                arg[0] -= e;
                if (arg[0] > 0) {
                    // Set anew each frame while the pause lasts; SetIdleAnim follows when it ends.
                    mState = PS_CUTPAUSE;
                } else {
                    done = true;
                    SetIdleAnim();
                }
                break;
            case CS_LOOK:
                arg[1] -= e;
                if (arg[1] > 0) {
                    mLookNode = uint32_t(arg[0]);
                } else {
                    mLookNode = 0;
                    done = true;
                }
                break;
            case CS_WAIT:
                arg[0] -= e;
                done = resume = arg[0] <= 0;
                break;
            case CS_SIGNAL:
                if (mSignals & 1) {
                    // The signal is used up, so a later wait needs a new one. Until it comes, the
                    // animation is repeated.
                    mSignals &= uint16_t(~1u);
                    done = resume = true;
                } else if (mAnimDone) {
                    SetMove(mAnim, 0, -1);
                }
                break;
            default: done = true; break;
        }
        // The list was read before the blocks in this call, so its next command is taken in the
        // next frame at the earliest.
        if (resume) {
            // A delay after a command that holds the list counts from its completion.
            mCutSceneListActive = 1;
            mCutSceneTicks = 0;
        }
        p = done ? RemoveCutSceneBlock(p) : p->mpNext;
    }

    // The hero's buttons become the pad's.
    for (int32_t i = 0; i < 20; ++i) {
        if (i == 14 || i == 15) continue;
        SPadButton& b = mCutSceneButtons[i];
        // A button is let go once no block held it this frame; with two overlapping blocks for one
        // button it stays down until the later one ends.
        if (!(pressedByBlock >> i & 1)) b.mHeld = 0;
        if (!b.mHeld) b.mPressed = b.mDoublePress = 0;
        pad[i].mHeld = b.mHeld;
        pad[i].mPressed = b.mPressed;
        pad[i].mDoublePress = b.mDoublePress;
    }

    // A finished list is not enough: blocks still running, such as a last pause, keep the scene
    // alive.
    if (mpCutSceneRunning || mCutSceneListActive) return;
    // In this one level, within 1200 units of the point in x and z, mInCutScene stays set after
    // the list has ended.
    const bool holdPoint = Player_LevelId() == 0x703 && std::abs(mPos.x - -0x1e3cbf8) < UNITS(1200) &&
                           std::abs(mPos.z - 0x20532f2) < UNITS(1200);
    if (!holdPoint) mInCutScene = 0;
    if (DemoPlay) Player_SetEndCode(7);
    // CutSceneSkipped and mSkipSnapNode are left set here, since EndSkippedCutScene reads the node
    // and clears the flag.
    if (CutSceneSkipped && mSkipSnapNode) SnapToNode(uint16_t(mSkipSnapNode));
}

void CPlayer::EndSkippedCutScene() {
    Speech_Stop();
    CCamera* pCam = Cam_Get();
    // The camera goes back to following the hero, except in level 0x202, where its mode is kept.
    if (pCam && pCam->mMode != CAMMODE_FOLLOW && Player_LevelId() != 0x202) pCam->SetMode(CAMMODE_FOLLOW);
    CVector forward = mForward;
    SNodeLinkInfo link{};
    CVector from;
    // The skip node's first link gives the facing: the hero looks away from the linked node.
    // Standing at x = 500 with the linked node at x = 400, he faces +x.
    if (mSkipSnapNode && Trig_CopyLinks(uint16_t(mSkipSnapNode), &link, 1) > 0 &&
        Trig_GetPosition(&from, uint16_t(link.mNode))) {
        const CVector dir = FlatUnit((mPos - from) >> 12);
        // A linked node directly above, below or at the hero gives no level direction, so the old
        // facing stays.
        if (!(dir == CVector())) {
            mGroundNormal = CSVector(0, -4096, 0);
            SetOrientation(true, dir);
            forward = dir;
        }
    }
    // The facing is passed on to Reset; the idle animation and the camera's resync come after it,
    // so they work from the reset state.
    Reset(forward);
    SetMove(0, 0, -1);
    SetIdleAnim();
    mLookNode = 0;
    if (pCam) pCam->ResyncFollow();
    CutSceneSkipped = 0;
    // Only mHeld is set and mPressed is left alone, so the two buttons count as already down, not
    // as newly pressed.
    mpInput->mButtons[BTN_JUMP].mHeld = 1;
    mpInput->mButtons[3].mHeld = 1;
}
