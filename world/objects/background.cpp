// Backgrounds: scenery models numbered in creation order, shown and hidden by trigger commands.
#include "world/objects/background.h"

#include "core/system/sys.h"
#include "render/spool.h"
#include "world/trig.h"

uint16_t BackgroundCount = 0;

CBackground::CBackground(uint32_t checksum, const CSVector&) {
    SetModel(ObjFileName);
    if (const int32_t region = Spool_FindPSX(ObjFileName); region >= 0) {
        const int32_t model = Spool_GetModel(checksum, region);
        if (model >= 0) mModel = uint16_t(model);
    }
    mFlags &= uint16_t(~BODYFLAG_SUPER);
    mItemFlags &= uint16_t(~ITEMFLAG_SUSPENDABLE);
    mType = TYPE;
    AddToList(&BackgroundList);
    mIndex = BackgroundCount++;
}

CBackground::~CBackground() {
    if (BackgroundCount == 0)
        Sys_Assert("Background index error");
    else
        --BackgroundCount;
}

void CBackground::Update() { mAngles += mSpin; }

namespace {
// Backgrounds are deleted only by the level cleanup, so indices stay those of the creation order.
CBackground* FindBackground(uint16_t index) {
    for (CItem* p = BackgroundList; p; p = p->Next())
        if (p->mType == CBackground::TYPE && static_cast<CBackground*>(p)->mIndex == index)
            return static_cast<CBackground*>(p);
    return nullptr;
}
}  // namespace

void Background_SetOn(uint16_t index) {
    if (CBackground* p = FindBackground(index)) p->mFlags &= uint16_t(~CBody::BODYFLAG_HIDDEN);
}

void Background_SetOff(uint16_t index) {
    if (CBackground* p = FindBackground(index)) p->mFlags |= CBody::BODYFLAG_HIDDEN;
}

void Background_Create(uint32_t checksum, uint16_t, uint16_t, uint16_t) {
    if (!new CBackground(checksum, ItemZeroAngles)) Sys_Assert("No memory for a background");
}
