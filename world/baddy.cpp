// The baddy base: construction and teardown, the default virtual operations, death and its fade, state
// tables, node links, messages to itself and to others, and the reading of trigger nodes.
#include "world/baddy.h"

#include "core/probe/utils_probe.h"
#include "core/system/sys.h"
#include "core/util/reader.h"
#include "core/util/utils.h"
#include "world/action.h"
#include "world/base/hero_record.h"
#include "world/base/message.h"
#include "world/base/object_hooks.h"
#include "world/trig.h"
#include "world/world_services.h"

// Baddies alive now: raised by the constructor, lowered by the destructor, and the source of mId.
int32_t NumBaddies = 0;

namespace {
// The first offset at or after o whose address is a multiple of 4 (node data lies in a 4-aligned file).
size_t AlignedOffset(const uint8_t* pBase, size_t o) {
    // Rounds up the address, not the offset. With an aligned base, offset 6 becomes 8 and offset 8
    // stays; the outer mask turns a padding of 4 into 0.
    const uintptr_t a = reinterpret_cast<uintptr_t>(pBase) + o;
    return o + ((4 - (a & 3)) & 3);
}
}  // namespace

// Fills the view step by step and returns what it has as soon as the data runs out, so a caller
// checks mKind, mLinkCount and mHasPos and not a return code. A negative node or a missing service
// leaves the kind at -1.
SScriptNodeView Baddy_ReadNode(int32_t node) {
    SScriptNodeView view;
    if (node < 0 || !WorldServices.mpNodeData) return view;
    const std::span<const uint8_t> data = WorldServices.mpNodeData(node);
    CByteReader r(data);
    const uint16_t kind = r.u16();
    if (!r.ok()) return view;
    view.mKind = kind;
    size_t posAt = 0;
    bool hasPos = false;
    const int32_t linksAt = Trig_KindLinksOffset(kind);
    if (linksAt >= 0 && r.at(size_t(linksAt))) {
        const uint16_t count = r.u16();
        // The count is accepted after the reader has stepped over all the links, so a list cut off
        // by the end of the data reports 0 links.
        if (r.ok() && r.skip(2 * size_t(count))) {
            view.mLinkCount = count;
            // Points at the count word, not at the first link.
            view.mpLinks = data.data() + linksAt;
        }
        if (r.ok() && Trig_KindHasPositionAfterLinks(kind)) {
            posAt = AlignedOffset(data.data(), r.pos());
            hasPos = true;
        } else if (r.ok() && (kind == NODE_OBJECT || kind == NODE_SEEDOBJECT)) {
            // Object nodes have bytes ending in 0xFF between links and position. If no 0xFF turns
            // up, the reader fails and the node has no position.
            while (r.ok() && r.u8() != 0xFF) {}
            posAt = AlignedOffset(data.data(), r.pos());
            hasPos = r.ok();
        }
    } else if (kind == NODE_LIGHT || kind == NODE_LIGHT2) {
        // Light nodes have no links here; the position follows the 2-byte kind at the next aligned
        // address.
        posAt = AlignedOffset(data.data(), 2);
        hasPos = true;
    }
    if (hasPos && r.at(posAt)) {
        const int32_t x = r.s32(), y = r.s32(), z = r.s32();
        if (r.ok()) {
            // Stored as whole units; the shift makes them 20.12.
            view.mPos = CVector(x << 12, y << 12, z << 12);
            view.mHasPos = true;
            // A script node's script follows three words after its position.
            if ((kind == NODE_SCRIPTPOINT || kind == NODE_IDSCRIPTPOINT) && r.skip(6))
                view.mScript = data.subspan(r.pos());
        }
    }
    return view;
}

CBaddy::CBaddy() {
    // The number alive before this one, cut to 8 bits. It is not unique: with ids 0, 1 and 2
    // alive, deleting 0 makes the next baddy another 2.
    mId = uint8_t(NumBaddies);
    ++NumBaddies;
    mItemFlags |= ITEMFLAG_BADDY;
    mRadius = 128;
    mItemShort = 128;
    mNode = NO_NODE;
    mScriptValue = 32;
    mItemLong = 64;
}

CBaddy::~CBaddy() {
    if (NumBaddies <= 0) Sys_Assert("Negative NumBaddies");
    --NumBaddies;
    // Has to happen while the baddy still exists, because each node's destructor unlinks itself
    // through its owner.
    DeleteActionNodes(true);
    DeleteMessages(true, 0);
}

void CBaddy::DeleteMessages(bool all, int32_t type) {
    for (CMessage* p = mpMessages; p;) {
        CMessage* pNext = p->mpNext;
        if (all || (p->mFlags & CMessage::MESSAGEFLAG_HANDLED) || p->mType == type) delete p;
        p = pNext;
    }
}

void Baddy_Install() {
    // Hands out the address of the list head and not the first message, so that a new message can
    // be put in front.
    ObjectHooks.mpMessageQueue = [](CBaddy* pReceiver) { return &pReceiver->mpMessages; };
}

// The result depends on the line of sight alone. A clear path additionally records mLastSeen and
// sets BADDYFLAG_PATH_CLEAR, which is not cleared here when the path is blocked.
int32_t CBaddy::CanSeePlayer() {
    CItem* pHero = MechList;
    if (!pHero || pHero->mHealth <= 0) return 0;
    if (!WorldServices.mpLineOfSight(mPos, pHero->mPos, nullptr, 0)) return 0;
    if (CheckPath(mPos, pHero->mPos, nullptr, 55) == 0) {
        mLastSeen = pHero->mPos;
        mBaddyFlags |= BADDYFLAG_PATH_CLEAR;
    }
    return 1;
}

void CBaddy::CreateSplat(const CVector&, int32_t) {}
// The base refuses the pull but still frees the block, as the caller has given it up whatever the
// answer.
int32_t CBaddy::Yank(CItem*, const CVector&, void* pThrowPoints) {
    if (pThrowPoints) Mem_Delete(pThrowPoints);
    return 0;
}
void CBaddy::KilledPlayer() {}
void CBaddy::SetParameterByIndex(int32_t, int32_t) {}
int32_t CBaddy::GoToPoint(const CVector&) { return 0; }
void CBaddy::Move() { ApplyMotion(false); }
void CBaddy::Spare(int32_t) {}

// Counts in elapsed ticks and stops at 0, so a counter of 3 on a 4-tick frame gives 0 and not -1.
int32_t CBaddy::CountDown(int32_t* pCounter) {
    *pCounter -= mFrames;
    if (*pCounter < 0) *pCounter = 0;
    return *pCounter;
}

// The table holds count pairs of state and value. mStateCache remembers the last search: an index
// from 0 up is the matching pair, a negative number is a state known to be absent. State 0 cannot
// be remembered as absent, since -0 reads as index 0; that entry then fails the comparison and the
// table is searched again.
int32_t CBaddy::LookupStateTable(const uint16_t* pTable, int32_t count) {
    if (pTable == mpStateCacheTable) {
        if (mStateCache >= 0 && mStateCache < count && pTable[2 * mStateCache] == uint16_t(mState))
            return pTable[2 * mStateCache + 1];
        if (mStateCache < 0 && -mStateCache == mState) return 0;
    }
    mpStateCacheTable = pTable;
    for (int32_t i = 0; i < count; ++i) {
        if (pTable[2 * i] != uint16_t(mState)) continue;
        // 0 is the answer for a state that is not in the table, so a stored 0 could not be told
        // apart from it.
        if (pTable[2 * i + 1] == 0) Sys_Assert("This shouldn't be zero.  Remove state from table.");
        mStateCache = int16_t(i);
        return pTable[2 * i + 1];
    }
    mStateCache = int16_t(-mState);
    return 0;
}

void CBaddy::SignalNodeLinks() {
    if (mNode == NO_NODE) return;
    if (Baddy_ReadNode(mNode).mLinkCount > 0) Trig_SendSignal(Trig_GetLinksPointer(mNode));
}

void CBaddy::PulseNodeLinksOnce() {
    if (mNodePulsed) return;
    // Set before the node test, so even a baddy without a node counts as having pulsed.
    mNodePulsed = 1;
    if (mNode == NO_NODE) return;
    if (Baddy_ReadNode(mNode).mLinkCount > 0) Trig_SendPulseToLinks(Trig_GetLinksPointer(mNode));
}

// Run in steps by the caller: 0 removes the baddy at once, while 1 starts a fade, 2 is repeated
// until it returns 1, and 3 then hides it. Once the baddy is dead each step returns 0, so a loop
// waiting for the 1 has to end before step 3.
int32_t CBaddy::Die(int32_t step) {
    if (IsDead()) return 0;
    switch (step) {
        case 0:
            if (!(mBaddyFlags & BADDYFLAG_SKIPPED_END)) PulseNodeLinksOnce();
            mItemFlags |= ITEMFLAG_DEAD;
            mFlags |= BODYFLAG_HIDDEN;
            return 0;
        case 1:
            if (!(mBaddyFlags & BADDYFLAG_SKIPPED_END)) PulseNodeLinksOnce();
            mFlags |= BODYFLAG_SEMITRANS | BODYFLAG_TINTED;
            mDrawMode = 0x80;
            DisableShadow();
            mColour = 0x404040;
            // Step 2 counts its calls here, so nothing else may use mCounter during the fade.
            mCounter = 0;
            return 0;
        case 2: {
            constexpr int32_t FADE_STEPS = 40;
            const int32_t n = mCounter++;
            if (n >= FADE_STEPS) return 1;
            // The first call gives 39 * 6553 >> 12 = 62, just under the 0x40 set in step 1, and
            // the 40th gives 0. The 41st returns 1.
            const uint32_t grey = uint32_t(((FADE_STEPS - (n + 1)) * 6553) >> 12);
            mColour = grey | grey << 8 | grey << 16;
            return 0;
        }
        case 3:
            mItemFlags |= ITEMFLAG_DEAD;
            mFlags |= BODYFLAG_HIDDEN;
            return 0;
        default: Sys_Assert("Unknown die state."); return 0;
    }
}

int32_t CBaddy::SendHitMessage() {
    if ((mBaddyFlags & BADDYFLAG_HIT_IMMUNE) || mHealth <= 0) return 0;
    new CMessage(this, this, MESSAGE_HIT, nullptr);
    return 1;
}

int32_t CBaddy::SendWebMessage() {
    if ((mBaddyFlags & BADDYFLAG_WEB_IMMUNE) || mHealth <= 0) {
        // A refused web still has to be broken, which is left to the hero's hook if one is
        // installed.
        if (HeroCalls.mpBreakTrapWeb) HeroCalls.mpBreakTrapWeb(this, 1);
        return 0;
    }
    new CMessage(this, this, MESSAGE_WEBBED, nullptr);
    return 1;
}

void Baddy_BroadcastMessage(const CVector& point, int32_t radius) {
    SMessageParams params;
    params.mNumVectors = 1;
    params.mpVectors[0] = &point;
    for (CItem* p = BaddyList; p; p = p->Next()) {
        // BaddyList may hold items that are not baddies; the flag has to be tested before the cast
        // below.
        if (!(p->mItemFlags & CItem::ITEMFLAG_BADDY)) continue;
        if (Vec_ApproxDistanceXZ(p->mPos, point) >= radius) continue;
        const int32_t dy = (p->mPos.y - point.y) >> 12;
        // The height limit is exclusive and in whole units: 399 above or below still hears the
        // alarm, 400 does not.
        if (dy >= 400 || dy <= -400) continue;
        new CMessage(nullptr, static_cast<CBaddy*>(p), MESSAGE_ALARM, &params);
    }
}

CBaddy* Baddy_FindByType(uint16_t type) {
    for (CItem* p = BaddyList; p; p = p->Next())
        if (p->mType == type && (p->mItemFlags & CItem::ITEMFLAG_BADDY)) return static_cast<CBaddy*>(p);
    return nullptr;
}

void CBaddy::CycleAnimUnlessOneOf(int32_t anim, int32_t a, int32_t b, int32_t c) {
    // Returning when anim is already playing keeps it from restarting on each call; a, b and c are
    // animations allowed to run on.
    if (mAnim == anim || mAnim == a || mAnim == b || mAnim == c) return;
    CycleAnim(anim, 1);
}

void CBaddy::StopAllActions() {
    // Marks the nodes without deleting them, so a node may call this from its own Do. Nodes with
    // CODE_KEEP stay active.
    MarkActionNodes(true, 0, 0);
    mVel.Clear();
    mAccel.Clear();
    mSpin = CSVector();
    mSpinAccel = CSVector();
    mLocalVel.Clear();
    mBaddyFlags &= ~(BADDYFLAG_STOPPABLE | BADDYFLAG_MOVING2 | BADDYFLAG_NO_FACING);
}

uint32_t CBaddy::DistanceToPlayer(uint32_t maxAge) {
    const uint32_t now = *WorldServices.mpFrameCount;
    // With maxAge 4 a distance taken on frame 100 is reused up to frame 104 and taken anew on 105.
    // The unsigned subtraction stays right when the frame count wraps.
    if (mHeroDistStamp == 0 || now - mHeroDistStamp > maxAge) {
        mHeroDist = MechList ? uint32_t(Vec_ApproxDistanceXZ(mPos, MechList->mPos)) : 0;
        // 0 is kept for "never": a stamp taken on frame 0 counts as frame 1.
        mHeroDistStamp = now ? now : 1;
    }
    return mHeroDist;
}

int32_t CBaddy::PlayerInRange(int32_t range) {
    // Has to come first: without a hero DistanceToPlayer gives 0, which would pass for a hero at
    // close range.
    if (!MechList) return 0;
    // The horizontal distance may be up to 4 frames old, whereas the height below is current.
    if (int32_t(DistanceToPlayer(4)) >= range) return 0;
    const int32_t dy = (mPos.y - MechList->mPos.y) >> 12;
    return dy < 200 && dy > -200;
}
