// Posed part transforms: superitems that turn and shift some of their parts themselves (heads, guns)
// build them from the animation with a small stack of the posed ancestors' corrections.
#include <cstring>

#include "core/memory/mem.h"
#include "core/system/sys.h"
#include "core/util/reader.h"
#include "render/decomp.h"
#include "render/m3dutils.h"
#include "render/spool.h"
#include "world/base/item.h"

namespace {

// Gives a superitem its own set of part transforms and refills it from the current animation,
// mixing in extra turns and shifts for chosen parts. M3dUtils_InitHierarchy has to run first: it
// allocates the arrays and keeps the part list that M3dUtils_BuildPartMatrices then walks in
// order. A posed part pushes a correction that carries the parts below it along, so the list must
// be depth-first, each part directly followed by its whole subtree.
constexpr size_t PART_LIST_HEADER = 4;
constexpr size_t PART_RECORD_BYTES = 12;
constexpr int16_t TRANSFORM_NOT_SET = static_cast<int16_t>(0x8000);  // in the first element

struct SPartEntry {
    uint16_t mPart;
    uint16_t mParent;
};

// Entry i of the object's part list {u16, u16 count, records of {part, parent part, 6 bytes, u16}}.
SPartEntry M3dUtils_ReadPartEntry(const uint8_t* pList, uint32_t count, uint32_t i) {
    // Entry 2 starts at byte 4 + 2 * 12 = 28. The reader's bound is worked out from the count, not
    // from the list's real size, so the count has to be right.
    CByteReader reader(pList, PART_LIST_HEADER + count * PART_RECORD_BYTES);
    reader.at(PART_LIST_HEADER + i * PART_RECORD_BYTES);
    SPartEntry entry;
    entry.mPart = reader.u16();
    entry.mParent = reader.u16();
    return entry;
}

// The list index of the first entry whose part is `part`, -1 when the part is not listed. Worked out
// here rather than written back into the object's list, which is constant data of its code.
int32_t M3dUtils_ListIndexOf(const uint8_t* pList, uint32_t count, uint16_t part) {
    for (uint32_t i = 0; i < count; ++i)
        if (M3dUtils_ReadPartEntry(pList, count, i).mPart == part) return static_cast<int32_t>(i);
    return -1;
}

void M3dUtils_SetIdentity(SShortMatrix& m) {
    m = SShortMatrix{};
    // 4096 is 1.0 in 4.12 fixed point.
    m.m[0][0] = m.m[1][1] = m.m[2][2] = 4096;
}

struct SStackEntry {
    SShortMatrix mMatrix;
    // The position in the part list, not the part number: the walk compares it with the parent's
    // position to tell when a subtree has ended.
    uint32_t mListIndex;
};

}  // namespace

// A second call drops the old arrays and every pose set in them; a call refused by the first two
// checks leaves them as they were. The list is kept by pointer, so it must stay valid as long as
// the superitem is posed.
void M3dUtils_InitHierarchy(CSuper* pSuper, const uint8_t* pPartList) {
    if (!pSuper || !pPartList || pSuper->mRegion >= MAXPSXS) {
        Sys_Assert("Bad superitem or part list sent to M3dUtils_InitHierarchy");
        return;
    }
    const SPSXRegion& region = PSXRegions[pSuper->mRegion];
    const uint16_t count = static_cast<uint16_t>(pPartList[2] | (pPartList[3] << 8));
    if (region.mPartCount == 0 || count == 0) {
        Sys_Assert("No parts to pose in %s", region.mName);
        return;
    }
    if (pSuper->mpTransforms) Mem_Free(pSuper->mpTransforms);
    if (pSuper->mpParts) Mem_Free(pSuper->mpParts);
    // Transforms are indexed by part number, so the region gives their count; pose records are
    // indexed by list position, so the list gives theirs.
    pSuper->mpTransforms =
        static_cast<SShortMatrix*>(Mem_NewAligned(region.mPartCount * sizeof(SShortMatrix), 0, 0, 0, 0));
    pSuper->mpParts = static_cast<SPoseRecord*>(Mem_NewAligned(count * sizeof(SPoseRecord), 0, 0, 0, 0));
    if (!pSuper->mpTransforms || !pSuper->mpParts) {
        Sys_Assert("No memory for the posed parts of %s", region.mName);
        if (pSuper->mpTransforms) Mem_Free(pSuper->mpTransforms);
        if (pSuper->mpParts) Mem_Free(pSuper->mpParts);
        pSuper->mpTransforms = nullptr;
        pSuper->mpParts = nullptr;
        return;
    }
    for (uint32_t p = 0; p < region.mPartCount; ++p)
        M3dUtils_SetIdentity(pSuper->mpTransforms[p]);
    for (uint32_t j = 0; j < count; ++j)
        pSuper->mpParts[j] = SPoseRecord{};
    pSuper->mPartCount = count;
    pSuper->mpHierarchy = pPartList;
}

void M3dUtils_BuildPartMatrices(CSuper* pSuper) {
    if (!pSuper || !(pSuper->mFlags & CBody::BODYFLAG_POSED) || !pSuper->mpTransforms || !pSuper->mpParts ||
        !pSuper->mpHierarchy || pSuper->mRegion >= MAXPSXS)
        return;
    const SPSXRegion& region = PSXRegions[pSuper->mRegion];
    const uint32_t parts = region.mPartCount;
    SShortMatrix* pPosed = pSuper->mpTransforms;
    // The mark would be -8.0 in 4.12, out of reach for an element of a plain rotation. Without
    // animation data every part stays marked.
    for (uint32_t p = 0; p < parts; ++p)
        pPosed[p].m[0][0] = TRANSFORM_NOT_SET;

    const SShortMatrix* pAnim = Decomp_GetAnimTransform(pSuper);
    if (!pAnim) return;
    const bool keyframed = M3dUtils_IsKeyframed(region, pSuper->mAnim);
    const uint32_t animParts = M3dUtils_AnimPartCount(region, pSuper->mAnim);
    // Keeps part numbers inside both arrays: with 20 parts in the region and 15 in the animation,
    // parts 15 to 19 stay marked as not set.
    const uint32_t usable = animParts < parts ? animParts : parts;

    SStackEntry stack[PART_STACK_DEPTH];
    int32_t depth = 0;
    const uint32_t count = pSuper->mPartCount;
    for (uint32_t j = 0; j < count; ++j) {
        const SPartEntry entry = M3dUtils_ReadPartEntry(pSuper->mpHierarchy, count, j);
        // If entry 1 is posed and entry 3 hangs from entry 0, the top index 1 is above the parent
        // index 0, so entry 1's correction is popped before entry 3 is placed.
        const int32_t parent = M3dUtils_ListIndexOf(pSuper->mpHierarchy, count, entry.mParent);
        // A parent outside the list inherits no posed ancestor: the whole stack goes.
        while (depth > 0 && (parent < 0 || stack[depth - 1].mListIndex > static_cast<uint32_t>(parent)))
            --depth;
        if (entry.mPart >= usable) {
            Sys_Assert("Bad part number %u in the part list of %s", entry.mPart, region.mName);
            continue;
        }
        const SShortMatrix& animated = pAnim[entry.mPart];
        const SPoseRecord& pose = pSuper->mpParts[j];
        SShortMatrix& out = pPosed[entry.mPart];
        // An unposed part pushes nothing, so its children still find the nearest posed ancestor on
        // top.
        if (!pose.mRotation.x && !pose.mRotation.y && !pose.mRotation.z && !pose.mOffset.x && !pose.mOffset.y &&
            !pose.mOffset.z) {
            if (depth > 0)
                Math_CompShortMatrix(out, stack[depth - 1].mMatrix, animated);
            else
                out = animated;
            continue;
        }
        SMatrix rotation{};
        Math_AnglesToRotMatrix(pose.mRotation, rotation);
        SShortMatrix local{};
        // Only the 3x3 is copied: the turn itself carries no translation, and the pose's offset
        // goes into the animated translation below.
        std::memcpy(local.m, rotation.m, sizeof local.m);
        SShortMatrix shifted = animated;
        shifted.t =
            CSVector(animated.t.x + pose.mOffset.x, animated.t.y + pose.mOffset.y, animated.t.z + pose.mOffset.z);
        SShortMatrix posed;
        Math_CompShortMatrix(posed, shifted, local);
        if (depth > 0) Math_CompShortMatrix(posed, stack[depth - 1].mMatrix, posed);
        if (depth < PART_STACK_DEPTH) {
            // The posed matrix already includes the correction from above, so the top entry alone
            // serves all descendants. With six entries stacked, the part is still written but its
            // own pose is not passed down.
            Math_CompShortMatrixInverse(stack[depth].mMatrix, posed, animated);
            stack[depth].mListIndex = j;
            ++depth;
        } else {
            Sys_Assert("Matrix stack overflow");
        }
        out = posed;
    }
    // Parts missing from the list stay marked under a keyframed animation; otherwise they take the
    // animated transform unchanged.
    if (keyframed) return;
    for (uint32_t p = 0; p < usable; ++p)
        if (pPosed[p].m[0][0] == TRANSFORM_NOT_SET) pPosed[p] = pAnim[p];
}
