// The item lists and the links of their members.
#include "world/item.h"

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
int32_t SuspendDistance = 13000;

CItem::~CItem() { Unlink(); }

CSuper::~CSuper() {
    for (void* p : {static_cast<void*>(mpTransforms), static_cast<void*>(mpParts), static_cast<void*>(CalculationOrder),
                    static_cast<void*>(mpAnimBuffer)})
        if (p) Mem_Free(p);
}

void CItem::LinkInto(CItem** ppList) {
    Unlink();
    mppList = ppList;
    mpPrev = nullptr;
    mpNext = *ppList;
    if (mpNext) mpNext->mpPrev = this;
    *ppList = this;
}

void CItem::Unlink() {
    if (!mppList) return;
    if (mpPrev)
        mpPrev->mpNext = mpNext;
    else
        *mppList = static_cast<CItem*>(mpNext);
    if (mpNext) mpNext->mpPrev = mpPrev;
    mpNext = mpPrev = nullptr;
    mppList = nullptr;
}

void CItem::ClassDraw() {}
void CItem::ExtraDraw() {}
