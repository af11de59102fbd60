// The hero's posed model: his part list, made from his model file's part hierarchy, the hierarchy built
// every frame he is posed, and the head that turns toward what he looks at.
#include <algorithm>
#include <cstdlib>

#include "core/math/matrix.h"
#include "core/util/reader.h"
#include "core/util/utils.h"
#include "hero/player.h"
#include "hero/player_internal.h"
#include "render/dcrender.h"
#include "render/m3dutils.h"
#include "render/spool.h"
#include "world/trig.h"

namespace {
constexpr int32_t HOOK_HEAD = 8;
constexpr int32_t PART_RECORD_BYTES = 12;
constexpr int32_t HEAD_TURN_STEP = 64;  // per frame, each axis

// The part's parent from the model file, or the part itself (a root) when the file has no hierarchy.
uint32_t ParentOf(const SPSXRegion& r, uint32_t part) {
    if (r.mHierarchy.size() < 2 * size_t(r.mPartCount)) return part;
    const uint32_t parent = Get_U16(&r.mHierarchy[2 * part]);
    return parent < r.mPartCount ? parent : part;
}

// A turn of at most `step` from `from` toward `to`, the short way round the circle.
int16_t TurnTowards(int32_t from, int32_t to, int32_t step) {
    const int32_t d = Math_AngleDelta(from & 0xfff, to & 0xfff);
    return int16_t((from + std::clamp(d, -step, step)) & 0xfff);
}
}  // namespace

// Parents before children: the roots first, then each part whose parent is listed, in part order; a part
// on a loop of parents that reaches no root comes last, as a root of its own.
bool CPlayer::BuildPartList() {
    if (mRegion >= MAXPSXS) return false;
    const SPSXRegion& r = PSXRegions[mRegion];
    const uint32_t parts = std::min<uint32_t>(r.mPartCount, MAX_POSED_PARTS);
    if (parts == 0) return false;
    uint32_t order[MAX_POSED_PARTS];
    bool listed[MAX_POSED_PARTS] = {};
    uint32_t n = 0;
    for (bool grew = true; grew && n < parts;) {
        grew = false;
        for (uint32_t p = 0; p < parts; ++p) {
            if (listed[p]) continue;
            const uint32_t parent = ParentOf(r, p);
            if (parent != p && (parent >= parts || !listed[parent])) continue;
            listed[p] = true;
            order[n++] = p;
            grew = true;
        }
    }
    for (uint32_t p = 0; p < parts; ++p)
        if (!listed[p]) order[n++] = p;

    mPartListRegion = mRegion;
    std::fill(std::begin(mPartList), std::end(mPartList), uint8_t(0));
    Put_U16(mPartList + 2, uint16_t(parts));
    for (uint32_t i = 0; i < n; ++i) {
        uint8_t* pRecord = mPartList + 4 + i * PART_RECORD_BYTES;
        const uint32_t parent = listed[order[i]] ? ParentOf(r, order[i]) : order[i];
        Put_U16(pRecord, uint16_t(order[i]));
        Put_U16(pRecord + 2, uint16_t(parent < parts ? parent : order[i]));
        Put_U16(pRecord + 10, 0xFFFF);
    }
    return true;
}

void CPlayer::PoseHierarchy() {
    if (!(mFlags & BODYFLAG_POSED)) {
        DCRender_SetItemMatrix(this);
        return;
    }
    // A new model (a costume change) has parts of its own: the list and the posed parts are made again.
    if (mpHierarchy == mPartList && mPartListRegion != mRegion) mpHierarchy = nullptr;
    if (!mpHierarchy && !BuildPartList()) {
        DCRender_SetItemMatrix(this);
        return;
    }
    UpdateHierarchy(mpHierarchy ? mpHierarchy : mPartList);
    // The posed transforms exist only once the hierarchy could be allocated; without them the hooks
    // would all read the origin, so the plain item matrix stands.
    if (!mpTransforms) DCRender_SetItemMatrix(this);
}

SPoseRecord* CPlayer::PartRecord(uint32_t part) {
    if (!mpParts || !mpHierarchy) return nullptr;
    for (uint32_t i = 0; i < mPartCount; ++i) {
        const uint8_t* pRecord = mpHierarchy + 4 + i * PART_RECORD_BYTES;
        if (Get_U16(pRecord) == part) return &mpParts[i];
    }
    return nullptr;
}

// The part that carries the head's hook; none without a hook table that has it.
int32_t CPlayer::HeadPart() const {
    if (mRegion >= MAXPSXS) return -1;
    const uint8_t* pTable = PSXRegions[mRegion].mpHookTable;
    if (!pTable || Get_U16(pTable - 2) <= HOOK_HEAD) return -1;
    const uint8_t* pHook = pTable + HOOK_HEAD * 8;
    return Get_U16(pHook + 6);
}

void CPlayer::UpdateHeadLook() {
    if (!mHeadLook) {
        mHeadYaw = mHeadPitch = 0;
    } else {
        CVector point;
        bool found = false;
        if (mLookNode) {
            found = Trig_GetPosition(&point, uint16_t(mLookNode)) != nullptr;
        } else if (CItem* pTarget = GetTarget(); pTarget && !mOnWall && !mOnCeiling && !mInTargetMode) {
            point = pTarget->mPos;
            found = true;
        }
        if (found) {
            CVector head;
            M3dUtils_GetHookPosition(&head, this, HOOK_HEAD);
            // Into the hero's own frame: the face looks along -z, y is down.
            SMatrix toModel;
            Math_TransposeMatrix(mMatrix, toModel);
            CVector local;
            Math_ApplyMatrixLong(toModel, (point - head) >> 12, local);
            CSVector angles;
            Math_AnglesToPoint(angles, CVector(), local << 12);
            int32_t yaw = angles.y & 0xfff;
            int32_t pitch = angles.x & 0xfff;
            yaw = yaw > 2048 ? std::max(yaw, 3584) : std::min(yaw, 512);
            pitch = pitch > 2048 ? std::max(pitch, 3328) : std::min(pitch, 768);
            mHeadYaw = int16_t(yaw);
            mHeadPitch = int16_t(pitch);
        }
    }
    const int32_t head = HeadPart();
    SPoseRecord* pHead = head >= 0 ? PartRecord(uint32_t(head)) : nullptr;
    if (!pHead) return;
    pHead->mRotation.x = TurnTowards(pHead->mRotation.x, mHeadPitch, HEAD_TURN_STEP);
    pHead->mRotation.y = TurnTowards(pHead->mRotation.y, mHeadYaw, HEAD_TURN_STEP);
}
