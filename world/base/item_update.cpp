// The per-frame update of an item list, the return of suspended items and the per-item timing.
#include "core/system/pctimer.h"
#include "core/system/sys.h"
#include "core/util/utils.h"
#include "world/base/item.h"

namespace {
constexpr int32_t FIRST_UPDATE_TICKS = 2;
constexpr int32_t MAX_UPDATE_TICKS = 6;
}  // namespace

void CItem::UpdateTiming() {
    const uint32_t now = GameTicks.load();
    if (mItemFlags & ITEMFLAG_NEW_TIMING) {
        mItemFlags &= ~ITEMFLAG_NEW_TIMING;
        mFrames = FIRST_UPDATE_TICKS;
        mLastTick = now;
        mAge = 0;
    } else {
        const uint32_t elapsed = now - mLastTick;
        if (static_cast<int32_t>(elapsed) < 0) Sys_Assert("Timing error");
        mFrames = elapsed > uint32_t(MAX_UPDATE_TICKS) ? MAX_UPDATE_TICKS : int32_t(elapsed);
        mLastTick = now;
    }
    mAge += mFrames;
}

void CItem::RunFrame() {
    UpdateTiming();
    if (mFlags & BODYFLAG_SUPER) static_cast<CSuper*>(this)->StepAnim();
    Update();
}

void Item_UpdateList(CItem** ppList) {
    // The list update runs during levels only, after the hero is made.
    const CItem* pHero = MechList;
    if (!pHero) {
        Sys_Assert("Item_UpdateList without a hero");
        return;
    }
    CItemWalk walk(*ppList);
    while (CItem* p = walk.Next()) {
        if (p->mItemFlags & CItem::ITEMFLAG_DEAD) {
            // Seen once, deleted on the next pass: nothing that held it this frame still does.
            if (p->mItemFlags & CItem::ITEMFLAG_DEAD_SEEN)
                delete p;
            else
                p->mItemFlags |= CItem::ITEMFLAG_DEAD_SEEN;
            continue;
        }
        if (p->mItemFlags & CItem::ITEMFLAG_SUSPENDED) Sys_Assert("Suspended flag illegally set");
        p->mDistToHero = uint32_t(Vec_ApproxDistance(MechList->mPos, p->mPos));
        if ((p->mItemFlags & CItem::ITEMFLAG_SUSPENDABLE) && p->mDistToHero > SuspendDistance) {
            p->Suspend(ppList);
            continue;
        }
        p->UpdateTiming();
        if (p->mFlags & CBody::BODYFLAG_SUPER) static_cast<CSuper*>(p)->StepAnim();
        p->Update();
        // An update never deletes its own item: it kills it, and the list deletes it later.
        if ((p->mItemFlags & CItem::ITEMFLAG_SHADOW) || p->mpShadow) p->UpdateShadow();
    }
}

void Item_ResumeSuspended() {
    if (!MechList) return;
    CItemWalk walk(SuspendedList);
    while (CItem* p = walk.Next()) {
        constexpr uint16_t WANTED = CItem::ITEMFLAG_SUSPENDABLE | CItem::ITEMFLAG_SUSPENDED;
        if ((p->mItemFlags & WANTED) != WANTED) continue;
        if (uint32_t(Vec_ApproxDistance(MechList->mPos, p->mPos)) > SuspendDistance) continue;
        p->Activate();
    }
}
