// The Xenoform's base: the blob on the floor it sinks into before a stretch and grows out of after it.
#include "enemies/xenoform/xenoform.h"
#include "enemies/xenoform/xenoform_internal.h"
#include "render/dcrender.h"
#include "world/base/object_types.h"
#include "world/world_services.h"

namespace {
constexpr int32_t SHRINK = 100;  // a frame, once let go
// A target below the scale gives a negative gap, which is under SNAP too, so going down to a
// target takes a single frame.
constexpr int32_t SNAP = 40;     // the scale takes the target once this near below it
}  // namespace

CXennyBase::CXennyBase(CXenny* pOwner, const CVector& point, int32_t targetScale, int32_t scale) {
    SetModel("xen_base");
    AddToList(&BaddyList);
    mPos = point;
    int32_t floor = 0;
    if (WorldServices.mpFloorHeight && WorldServices.mpFloorHeight(point, 0, 150, &floor, nullptr)) mPos.y = floor;
    if (pOwner) {
        mAngles = pOwner->mAngles;
        mhOwner = Mem_MakeHandle(pOwner);
    }
    mItemFlags &= ~ITEMFLAG_TARGETABLE;
    mFlags |= BODYFLAG_SCALED;
    mScale = CSVector(int16_t(scale), int16_t(scale), int16_t(scale));
    mTargetScale = targetScale;
}

CXennyBase::~CXennyBase() { RemoveFromList(&BaddyList); }

void CXennyBase::Update() {
    mFlags |= BODYFLAG_SCALED;
    int32_t scale = mScale.x;
    if (!mActive) {
        scale -= SHRINK;
        // The base is killed on dropping below 100, not at 0: a scale of 250 goes to 150, then 50,
        // and ends there.
        if (scale < SHRINK) {
            scale = scale < 0 ? 0 : scale;
            Kill();
        }
    } else if (!Xenny_Resolve(mhOwner)) {
        // The owner is gone: the base lets go, and the shrinking above starts on the next frame.
        mActive = 0;
    } else if (scale != mTargetScale) {
        scale += (mTargetScale - scale) >> 2;
        if (mTargetScale - scale < SNAP) scale = mTargetScale;
        if (scale == 0) Kill();
    }
    mScale = CSVector(int16_t(scale), int16_t(scale), int16_t(scale));
    DCRender_SetItemMatrix(this);
}

// A dead base counts as gone, and an item of another class gives null through the cast.
CXennyBase* XennyBase_Resolve(SMemHandle& handle) {
    auto* p = static_cast<CItem*>(Mem_GetHandlePtr(handle));
    if (!p || p->IsDead()) return nullptr;
    return dynamic_cast<CXennyBase*>(p);
}

// With mActive cleared the base shrinks by SHRINK a frame. The handle is emptied, so the caller
// cannot reach it again.
void XennyBase_Release(SMemHandle& handle) {
    if (CXennyBase* p = XennyBase_Resolve(handle)) {
        p->mTargetScale = 0;
        p->mActive = 0;
    }
    handle = SMemHandle{nullptr, 0};
}

// mActive stays set, so Update takes a scale above 0 to the target 0 in one frame and kills the
// base.
void XennyBase_Snap(SMemHandle& handle) {
    if (CXennyBase* p = XennyBase_Resolve(handle)) p->mTargetScale = 0;
    handle = SMemHandle{nullptr, 0};
}

void XennyBase_SetTarget(SMemHandle& handle, int32_t size) {
    if (CXennyBase* p = XennyBase_Resolve(handle)) p->mTargetScale = size;
}
