// The item lists, the links of their members, the walk that survives removals, and the base
// operations of bodies and items.
#include "world/base/item.h"

#include "core/system/sys.h"
#include "world/base/object_hooks.h"

CItem* MechList = nullptr;
CItem* CameraList = nullptr;
CItem* BaddyList = nullptr;
CItem* ControlBaddyList = nullptr;
CItem* BackgroundList = nullptr;
CItem* EnvironmentalObjectList = nullptr;
CItem* PowerUpList = nullptr;
CItem* BulletList = nullptr;
CItem* SuspendedList = nullptr;
CItem* MiscList = nullptr;
CItem* WebList = nullptr;
CItem* VantorAdditionalBodyPartsList = nullptr;
CItem* MiscellaneousRenderingList = nullptr;
CItem* CWeapons = nullptr;
uint32_t SuspendDistance = 13000;

const CVector ItemZeroVector;
const CSVector ItemZeroAngles;

const void* CBody::BodyDefaultLighting = nullptr;

namespace {
// Innermost walk first.
CItemWalk* ActiveWalks = nullptr;

// Unlinks the item from the list whose head is *ppList; an item that is not in that list (not its head
// and without a previous member) is left alone.
void UnlinkFrom(CItem* pItem, CItem** ppList) {
    if (!pItem->mpPrev && *ppList != pItem) return;
    CItemWalk::OnUnlink(pItem);
    if (pItem->mpPrev)
        pItem->mpPrev->mpNext = pItem->mpNext;
    else
        *ppList = pItem->Next();
    if (pItem->mpNext) pItem->mpNext->mpPrev = pItem->mpPrev;
    pItem->mpNext = nullptr;
    pItem->mpPrev = nullptr;
}

void PushOn(CItem* pItem, CItem** ppList) {
    pItem->mpPrev = nullptr;
    pItem->mpNext = *ppList;
    if (*ppList) (*ppList)->mpPrev = pItem;
    *ppList = pItem;
}
}  // namespace

CItemWalk::CItemWalk(CItem* pFirst) : mpNext(pFirst), mpOuter(ActiveWalks) { ActiveWalks = this; }

CItemWalk::~CItemWalk() {
    // Walks end in the reverse order of their start.
    ActiveWalks = mpOuter;
}

CItem* CItemWalk::Next() {
    CItem* p = mpNext;
    if (p) mpNext = p->Next();
    return p;
}

void CItemWalk::OnUnlink(const CItem* pItem) {
    for (CItemWalk* w = ActiveWalks; w; w = w->mpOuter)
        if (w->mpNext == pItem) w->mpNext = pItem->Next();
}

CItem::~CItem() {
    DisableShadow();
    if (mppOwnerList)
        RemoveFromList(mppOwnerList);
    else if (mItemFlags & ITEMFLAG_SUSPENDED)
        RemoveFromList(&SuspendedList);
}

void CItem::Kill() { mItemFlags |= ITEMFLAG_DEAD; }
void CItem::Update() {}
int32_t CItem::Hit(HITINFO*) { return 1; }
void CItem::OnSuspend() {}

void CItem::AddToList(CItem** ppList) {
    // An item is in one list at a time.
    if (mpPrev || mpNext || (mppOwnerList && *mppOwnerList == this) || SuspendedList == this) {
        if (mppOwnerList) RemoveFromList(mppOwnerList);
        if (mItemFlags & ITEMFLAG_SUSPENDED) RemoveFromList(&SuspendedList);
    }
    if (ppList != &SuspendedList) mppOwnerList = ppList;
    PushOn(this, ppList);
}

void CItem::RemoveFromList(CItem** ppList) {
    if ((mItemFlags & ITEMFLAG_SUSPENDED) && ppList != &SuspendedList) Activate();
    UnlinkFrom(this, ppList);
}

void CItem::Suspend(CItem** ppOwnerList) {
    OnSuspend();
    mppOwnerList = ppOwnerList;
    UnlinkFrom(this, ppOwnerList);
    PushOn(this, &SuspendedList);
    mItemFlags |= ITEMFLAG_SUSPENDED;
}

void CItem::Activate() {
    if (!(mItemFlags & ITEMFLAG_SUSPENDED)) return;
    UnlinkFrom(this, &SuspendedList);
    mItemFlags &= ~ITEMFLAG_SUSPENDED;
    if (mppOwnerList) PushOn(this, mppOwnerList);
}

CItem* Item_FindByNode(uint16_t node, CItem* pFirst) {
    for (CItem* p = pFirst; p; p = p->Next())
        if (p->mNode == node) return p;
    return nullptr;
}

void CItem::EnableShadow() { mItemFlags |= ITEMFLAG_SHADOW; }

void CItem::DisableShadow() {
    mItemFlags &= ~ITEMFLAG_SHADOW;
    if (mpShadow && ObjectHooks.mpDeleteShadow) ObjectHooks.mpDeleteShadow(mpShadow);
    mpShadow = nullptr;
}
