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

void CItem::LinkInto(CItem** ppList) {
    Unlink();
    mppList = ppList;
    mpPrevious = nullptr;
    mpNext = *ppList;
    if (mpNext) mpNext->mpPrevious = this;
    *ppList = this;
}

void CItem::Unlink() {
    if (!mppList) return;
    if (mpPrevious)
        mpPrevious->mpNext = mpNext;
    else
        *mppList = mpNext;
    if (mpNext) mpNext->mpPrevious = mpPrevious;
    mpNext = mpPrevious = nullptr;
    mppList = nullptr;
}

void CItem::ClassDraw() {}
void CItem::ExtraDraw() {}
