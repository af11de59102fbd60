// The superitem: its animation control and stepping, the posing of its hierarchy and its teardown.
#include "core/system/sys.h"
#include "render/dcrender.h"
#include "render/decomp.h"
#include "render/m3dutils.h"
#include "render/spool.h"
#include "world/base/item.h"
#include "world/base/object_hooks.h"

namespace {
// The frame count of an animation of the item's region, or -1 when the region has no such animation.
int32_t AnimFrameCount(const CSuper* pSuper, int32_t anim) {
    // Tested before the cast below, where a negative number would become a huge index.
    if (pSuper->mRegion >= MAXPSXS || anim < 0) return -1;
    SAnimEntry entry{};
    if (!Decomp_ReadAnimEntry(PSXRegions[pSuper->mRegion], uint32_t(anim), &entry)) return -1;
    return int32_t(entry.mFrameWord & 0xFFFF);
}
}  // namespace

CSuper::~CSuper() {
    for (void* p : {static_cast<void*>(mpTransforms), static_cast<void*>(mpParts), static_cast<void*>(CalculationOrder),
                    static_cast<void*>(mpAnimBuffer), static_cast<void*>(mpNbrFaces)})
        if (p) Mem_Free(p);
    // The handle may give null for a web that is already gone, so only a web still held reaches
    // the hook.
    for (SMemHandle& web : mTrapWeb)
        if (void* p = Mem_GetHandlePtr(web); p && ObjectHooks.mpDeleteTrapWeb) ObjectHooks.mpDeleteTrapWeb(p);
}

// Here -1 stands for the last frame, and other values out of range become frame 0. With 10 frames,
// first -1 and last 0 play backward from 9 to 0.
void CSuper::RunAnim(int32_t anim, int32_t first, int32_t last) {
    const int32_t n = AnimFrameCount(this, anim);
    if (n < 0) {
        Sys_Assert("Bad anim sent to RunAnim");
        return;
    }
    mAnim = uint16_t(anim);
    mNumFrames = uint16_t(n);
    if (first == -1) first = n - 1;
    if (last == -1) last = n - 1;
    if (first < 0 || first >= n) first = 0;
    if (last < 0 || last >= n) last = 0;
    mAnimMode = ANIM_ONCE;
    mAnimDir = last > first ? 1 : (last < first ? -1 : 0);
    mEndFrame = int16_t(last);
    mFrame = int16_t(first);
    mFrameFrac = 0;
    // A single-frame run has direction 0, for which StepAnim never sets the done flag, so it must
    // be set here.
    mAnimDone = first == last;
}

// May be called every frame: while the animation stays the same, its frame and direction are kept
// and the direction argument is ignored.
void CSuper::CycleAnim(int32_t anim, int32_t direction) {
    if (anim != mAnim) {
        const int32_t n = AnimFrameCount(this, anim);
        if (n < 0) {
            Sys_Assert("Bad anim sent to CycleAnim");
            return;
        }
        mFrame = 0;
        mFrameFrac = 0;
        mAnim = uint16_t(anim);
        mNumFrames = uint16_t(n);
        mAnimDir = int8_t(direction);
    }
    mAnimMode = ANIM_LOOP;
    mAnimDone = 0;
}

void CSuper::StepAnim() {
    // The 2 stays in mFrames, so the Update that follows sees it too.
    if (mFrames == 0) mFrames = 2;
    // 16.16 frames; speed 0x10000 is one frame per two ticks.
    const int64_t step = int64_t(mAnimSpeed) * mFrames / 2;
    int64_t pos = int64_t(mFrame) * 65536 + mFrameFrac;
    if (mAnimDir > 0)
        pos += step;
    else if (mAnimDir < 0)
        pos -= step;
    // The shift rounds down, so the fraction stays positive when playing backward: half a frame
    // back from frame 2 gives frame 1 with fraction 0x8000.
    int64_t frame = pos >> 16;
    mFrameFrac = uint16_t(pos & 0xFFFF);
    if (mAnimMode == ANIM_LOOP) {
        // Reduced modulo the count: a step longer than the loop still lands on a valid frame.
        const int64_t n = mNumFrames;
        // The remainder of a negative frame is negative, hence the added count: with 8 frames, -1
        // becomes 7.
        frame = n > 0 ? ((frame % n) + n) % n : 0;
        mFrame = int16_t(frame);
        return;
    }
    mFrame = int16_t(frame);
    if ((mAnimDir > 0 && frame >= mEndFrame) || (mAnimDir < 0 && frame <= mEndFrame)) {
        mFrame = mEndFrame;
        mAnimDone = 1;
    }
}

// The part list is taken on the first call only; a different list passed later is ignored. The
// frame is tweened before the part matrices are built from it.
void CSuper::UpdateHierarchy(const uint8_t* pPartList) {
    if (!mpHierarchy) {
        M3dUtils_InitHierarchy(this, pPartList);
        mpHierarchy = pPartList;
    }
    M3dUtils_TweenCurrentFrame(this);
    if (mFlags & BODYFLAG_POSED) {
        DCRender_SetItemMatrix(this);
        M3dUtils_BuildPartMatrices(this);
    }
}
