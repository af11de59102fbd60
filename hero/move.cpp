// The hero's move engine: the move and distance tables, starting a move, and the frame step that plays
// its frame map, moves the hero forward and hands over to a queued move.
#include "hero/move.h"

#include <algorithm>
#include <cstring>

#include "core/math/matrix.h"
#include "core/probe/utils_probe.h"
#include "core/sound/dcsfx.h"
#include "core/system/pctimer.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "hero/move_internal.h"
#include "world/baddy.h"
#include "hero/player_internal.h"
#include "render/dcrender.h"
#include "render/m3dutils.h"
#include "world/coll.h"
#include "world/base/object_types.h"
#include "world/objects/switch.h"

// Runs one attack at a time from records looked up by move id. Move_BuildTables must fill both
// tables first; Move_Start then copies a record's windows, lists and links into the player, and
// Move_Update is called for each frame after that. An update picks the animation frame, moves the
// hero, gathers the button presses, passes them to Move_WalkLinks, starts a queued move when its
// time has come, and calls Move_UpdateHits inside the hit window. StoreMoveAnchors records part
// positions between updates for motion that follows a part.
const SMoveRecord* MoveTable[MAX_MOVES];
const uint8_t* DistanceTable[MAX_ANIMS];
MoveSegmentTest Move_SegmentTest = &Web_TestSegmentModel;

namespace {
constexpr int32_t ANCHOR_HOOKS[4] = {6, 5, 1, 0};

CVector Along(const CVector& unit, int32_t units) { return unit * units; }

// The frame map's entry for move frame t, or MOVE_LIST_END when the map ends at or before it.
uint8_t MapEntry(const uint8_t* pMap, int32_t t) {
    // Walks up from 0 because the map carries no length: a t far past the end stops at the
    // terminator. With a map of 15 frames, t = 14 gives the last frame and t = 15 gives
    // MOVE_LIST_END.
    for (int32_t i = 0; i <= t; ++i)
        if (pMap[i] == MOVE_LIST_END) return MOVE_LIST_END;
    return pMap[t];
}

// The attack's forward motion of this frame, unless a baddy or a wall stands in the way.
void MoveForward(CPlayer* p, int32_t upTo) {
    const uint8_t* pDef = p->mAnim < MAX_ANIMS ? DistanceTable[p->mAnim] : nullptr;
    if (!pDef) return;
    int32_t distance = 0, part = -1;
    bool partLast = false;
    // From the start, so that an index already past the end reads nothing beyond it.
    for (int32_t i = 0; i <= upTo; ++i) {
        const uint8_t b = pDef[i];
        if (b == MOVE_LIST_END) break;
        // Entries below mDistIndex were used by earlier frames. With index 2 and upTo 3, a list
        // starting 0, 4, 8, 16 gives 8 + 16 = 24 units, so skipped frames lose no distance.
        if (i < p->mDistIndex) continue;
        if (b < 128) {
            distance += b;
            partLast = false;
        } else if (b <= 135) {
            part = b;
            partLast = true;
        }
    }
    // Advanced before the obstacle tests, so motion that is blocked is dropped and not made up on
    // a later frame.
    p->mDistIndex = upTo + 1;
    if (!partLast && distance == 0) return;

    Move_RefreshHierarchy(p);
    // mForward points away from the direction of travel, hence the -1.
    const CVector back = p->mForward * -1;
    const CVector from = p->mPos + CVector(0, UNITS(32), 0);
    CVector hit;
    if (Coll_FindItemOnLine(from, from + Along(back, 32), &hit, BaddyList, p, 2048)) return;
    const CVector side = p->mSide * 32;
    const CVector starts[3] = {from - side, from + side, from + Along(p->mUp, 64)};
    for (const CVector& s : starts) {
        SLineCheck c = {};
        if (Player_Probe(c, s, s + Along(back, 128))) return;
    }
    if (partLast && part >= 128) {
        // Both part ranges share the four anchors: 129 and 133 each give k = 1, which is hook 5.
        const int32_t k = (part - 128) & 3;
        CVector now;
        M3dUtils_GetHookPosition(&now, p, ANCHOR_HOOKS[k]);
        // How far the animation has carried the part since the anchors were stored. Taking it off
        // the position keeps the part in place in the world while the body moves; codes from 132
        // up leave the height alone.
        CVector change = now - p->mAnchorPartPos[k];
        if (part >= 132) change.y = 0;
        p->mPos = p->mPos - change;
    } else {
        p->mPos = p->mPos + Along(back, distance);
    }
}

// What starting a queued move tells the attack state: the web moves (2 trap web, 3 pull, 6 web ball)
// turn it into their shots, anything else goes on.
int32_t StartQueued(CPlayer* p) {
    // The id is copied first because Move_Start clears mpQueuedMove.
    const uint16_t id = p->mpQueuedMove->mId;
    Move_Start(p, id, p->mLinkStartOffset);
    return id == 2 || id == 3 || id == 6 ? id : 1;
}

// Plays the linking animation between two moves. The distance index restarts because the bridge
// has its own distance list, counted from its own first frame.
void RunBridge(CPlayer* p, int32_t anim) {
    p->SetMove(anim, 0, -1);
    p->mDistIndex = 0;
    p->mBridgeRunning = 1;
}
}  // namespace

void Move_ClearPressed(CPlayer* p, std::initializer_list<int32_t> buttons) {
    // Both copies of a button are cleared, so a used press does not linger in the cut-scene set.
    for (int32_t b : buttons) {
        p->mpInput->mButtons[b].mPressed = 0;
        p->mCutSceneButtons[b].mPressed = 0;
    }
}

void Move_RefreshHierarchy(CPlayer* p) {
    if (p->mpHierarchy)
        p->UpdateHierarchy(p->mpHierarchy);
    else
        DCRender_SetItemMatrix(p);
}

void Move_BuildTables(std::span<SMoveRecord> moves, std::span<const SDistanceDef> distances) {
    std::fill(std::begin(DistanceTable), std::end(DistanceTable), nullptr);
    for (const SDistanceDef& d : distances) {
        // The terminator is checked here because DistanceTable keeps only a bare pointer, and
        // MoveForward relies on finding the end. A rejected definition leaves its slot as it was.
        if (d.mAnim >= MAX_ANIMS || d.mFrames.empty() || d.mFrames.back() != MOVE_LIST_END) {
            Sys_Assert("Bad distance definition for animation %u", d.mAnim);
            continue;
        }
        if (DistanceTable[d.mAnim]) Sys_Assert("Possible duplicate distance definition");
        DistanceTable[d.mAnim] = d.mFrames.data();
    }
    std::fill(std::begin(MoveTable), std::end(MoveTable), nullptr);
    for (SMoveRecord& m : moves) {
        const auto ended = [](std::span<const uint8_t> l) { return !l.empty() && l.back() == MOVE_LIST_END; };
        if (m.mId >= MAX_MOVES || !ended(m.mInput) || !ended(m.mHitParts) || !ended(m.mFrameMap)) {
            Sys_Assert("Bad move record %u", m.mId);
            continue;
        }
        // A duplicate is reported but still placed, so the later record wins.
        if (MoveTable[m.mId]) Sys_Assert("Possible duplicate move");
        // The terminator is not counted: {10, 8, 9, end} gives 3.
        m.mHitPartCount = uint16_t(std::min<size_t>(m.mHitParts.size() - 1, MOVE_HIT_PARTS));
        MoveTable[m.mId] = &m;
    }
    // A second pass, since a link may name a record that stands later in the list.
    for (SMoveRecord& m : moves) {
        for (SMoveLink& l : m.mLinks) {
            l.mpTarget = l.mTargetId < uint32_t(MAX_MOVES) ? MoveTable[l.mTargetId] : nullptr;
            if (!l.mpTarget) Sys_Assert("Bad move reference");
        }
    }
}

void Move_Start(CPlayer* p, uint16_t id, int32_t startOffset) {
    const SMoveRecord* pMove = id < MAX_MOVES ? MoveTable[id] : nullptr;
    if (!pMove) {
        Sys_Assert("Bad move");
        return;
    }
    // Clearing all the states also nulls their mpInput, which is what ends the walk in
    // Move_WalkLinks after the last link in use.
    for (CPlayer::SLinkState& s : p->mLinkStates)
        s = {};
    p->mFirstMoveFrame = 1;
    p->mHitThisMoveCount = 0;
    if (CItem* pTarget = Move_FindTarget(p, 1024, -4096, 4096, 0)) {
        CVector face(p->mPos.x - pTarget->mPos.x, 0, p->mPos.z - pTarget->mPos.z);
        // A target straight above or below gives no direction to normalise, so the hero keeps his
        // facing.
        if (face.x || face.z) {
            Vec_Normalise(face, face);
            // The heading delta is set to 0 for the turn and put back afterwards, so
            // SetOrientation works without it and its value is kept.
            const int32_t delta = p->mHeadingDelta;
            p->mHeadingDelta = 0;
            p->SetOrientation(true, face);
            p->mHeadingDelta = delta;
        }
    }
    p->mMoveId = id;
    Move_ClearPressed(p, {0, 1, 2, 3, 16, 17, 18, 19});
    p->mMoveWindows = {pMove->mHitStart, pMove->mHitEnd,   pMove->mInputStart,
                       pMove->mInputEnd, pMove->mAltStart, pMove->mAltEnd};
    p->mLinkBridgeAnim = 0;
    p->mBridgeRunning = 0;
    p->mDistIndex = 0;
    p->mMoveRunning = 1;
    // Backdated so that move time begins at startOffset: an offset of 6 makes the first update see
    // v = 6 and map entry 3.
    p->mMoveStartAge = p->mAge - startOffset;
    p->mLastComboInput = GameTicks;
    p->mpQueuedMove = nullptr;
    p->mpHitParts = pMove->mHitParts.data();
    p->mpFrameMap = pMove->mFrameMap.data();
    if (!pMove->mLinks.empty()) {
        p->mLinking = 1;
        const size_t n = std::min<size_t>(pMove->mLinks.size(), CPlayer::MOVE_LINKS);
        for (size_t i = 0; i < n; ++i) {
            const SMoveLink& l = pMove->mLinks[i];
            CPlayer::SLinkState& s = p->mLinkStates[i];
            s.mActive = l.mpTarget != nullptr;
            s.mFirstPending = 1;
            s.mAltWindow = l.mpTarget && l.mpTarget->mAltWindow;
            s.mpInput = l.mpTarget ? l.mpTarget->mInput.data() : nullptr;
            s.mpLink = &l;
            if (!s.mpInput) break;  // an unresolved link ends the walk here
        }
    } else {
        p->mLinking = 0;
    }
    const uint8_t frame = MapEntry(p->mpFrameMap, std::max(startOffset, 0) / 2);
    p->SetMove(pMove->mAnim, frame == MOVE_LIST_END ? 0 : frame, -1);
    DCSFX_Play(uint16_t(10 + Rand_Int(4)), 8192, 0);
}

int32_t Move_Update(CPlayer* p) {
    const int32_t v = p->mAge - p->mMoveStartAge;
    // Two ticks make one move frame, so v = 7 is still frame 3; a negative time counts as frame 0.
    const int32_t t = std::max(v, 0) / 2;
    SPadButton* b = p->mpInput->mButtons;

    // While a bridge plays, the frame map is left alone and mFrame belongs to the bridge
    // animation.
    if (!p->mBridgeRunning) {
        const uint8_t frame = p->mpFrameMap ? MapEntry(p->mpFrameMap, t) : MOVE_LIST_END;
        if (frame == MOVE_LIST_END) {
            Move_ClearPressed(p, {0, 1, 2, 3, 8, 9, 10, 11, 16, 17, 18, 19});
            p->mpHitParts = nullptr;
            p->mMoveRunning = 0;
            if (p->mpQueuedMove) {
                // The map ran out before the switch conditions below were met; the queued move
                // starts at once, without its bridge.
                Sys_Assert("exit frame incorrectly defined");
                return StartQueued(p);
            }
            return 0;
        }
        p->mFrame = frame;
    }
    // A bridge reads its distance list by animation frame, a move by move frame.
    MoveForward(p, p->mBridgeRunning ? p->mFrame : t);
    p->mStoreAnchors = 1;

    // Stick flicks press the direction buttons.
    const auto flick = [&](int32_t now, int32_t before, int32_t up, int32_t down) {
        // Only the crossing from the centre or the other side counts, so a held stick presses
        // once.
        if (now > 0 && before <= 0) b[up].mPressed = p->mCutSceneButtons[up].mPressed = 1;
        if (now < 0 && before >= 0) b[down].mPressed = p->mCutSceneButtons[down].mPressed = 1;
    };
    flick(p->mStickX, p->mPrevStickX, BTN_DOWN, BTN_UP);
    flick(p->mStickY, p->mPrevStickY, BTN_RIGHT, BTN_LEFT);

    uint32_t pressed = 0;
    // The order must match the MOVEBTN_ bits: kick and jump together give 2 + 8 = 10.
    const int32_t order[4] = {BTN_WEB, BTN_KICK, BTN_PUNCH, BTN_JUMP};
    for (int32_t i = 0; i < 4; ++i)
        if (b[order[i]].mPressed) pressed |= 1u << i;
    if (pressed) p->mLastComboInput = GameTicks;
    Move_ClearPressed(p, {BTN_WEB, BTN_KICK, BTN_PUNCH, BTN_JUMP});

    if (p->mLinking && pressed) Move_WalkLinks(p, pressed, v);
    // Move_WalkLinks clears mLinking when it queues a move. A press may come early; the hand-over
    // still waits for the switch time.
    if (!p->mLinking && p->mpQueuedMove && v >= p->mMoveWindows.mInputStart && v >= p->mLinkSwitchTime) {
        if (!p->mLinkBridgeAnim) return StartQueued(p);
        if (!p->mBridgeRunning) {
            // The first pass starts the bridge; later frames wait here until that same animation
            // is done, and then the queued move starts.
            RunBridge(p, p->mLinkBridgeAnim);
        } else if (p->mAnimDone && p->mAnim == p->mLinkBridgeAnim) {
            return StartQueued(p);
        }
    }
    if (v >= p->mMoveWindows.mHitStart && v <= p->mMoveWindows.mHitEnd) Move_UpdateHits(p, v);
    return 1;
}

void CPlayer::StoreMoveAnchors() {
    // The flag is set by Move_Update, so the anchors are taken once after an update and stay
    // unchanged on frames without one.
    if (!mStoreAnchors) return;
    mStoreAnchors = 0;
    for (int32_t k = 0; k < 4; ++k)
        M3dUtils_GetHookPosition(&mAnchorPartPos[k], this, ANCHOR_HOOKS[k]);
}

