// The segment test against the part boxes of an animated model: punches, kicks, the trap web's wrap
// and the enemies' bullets ask where a moving segment enters a body part.
#include <algorithm>
#include <cstdint>

#include "core/util/reader.h"
#include "hero/player.h"
#include "hero/web_swing.h"
#include "render/decomp.h"
#include "render/m3dutils.h"
#include "render/spool.h"

namespace {

// Finds the first box of an animated model that a segment enters. Web_TestSegmentModel turns both
// ends from world space into the model's frame and then into the frame of a part, where the part's
// box lies along the axes; Web_TestSegmentBox cuts the segment at the face it enters by, using
// CrossFace. The entry nearest the start wins and is reported in the struck part's own frame.
constexpr uint32_t MODEL_BOX_AT = 12;  // six s16 after the counts and the radius

// The point where the segment s-e crosses plane `axis` = at, when that lies strictly inside the box's
// ranges on the other two axes.
bool CrossFace(int32_t axis, int32_t at, const int32_t max[3], const int32_t min[3], const int32_t s[3],
               const int32_t e[3], int32_t out[3]) {
    const int64_t d = int64_t(e[axis]) - s[axis];
    if (d == 0) return false;
    const int64_t n = int64_t(at) - s[axis];
    for (int32_t k = 0; k < 3; ++k) {
        if (k == axis) {
            out[k] = at;
            continue;
        }
        // From 50 to -50 on the tested axis with the plane at 10, n / d is -40 / -100, so another
        // axis going 0 to 20 crosses at 8. Multiplying before dividing keeps the fraction from
        // being lost.
        out[k] = int32_t(s[k] + (int64_t(e[k]) - s[k]) * n / d);
        if (out[k] <= min[k] || out[k] >= max[k]) return false;
    }
    return true;
}

}  // namespace

// On a hit, end is overwritten with the entry point; on a miss it is left as given. A segment that
// starts inside the box is a miss, since a face counts only when the start lies beyond it.
bool Web_TestSegmentBox(const int32_t max[3], const int32_t min[3], const int32_t start[3], int32_t end[3]) {
    for (int32_t k = 0; k < 3; ++k) {
        if (start[k] > max[k] && end[k] > max[k]) return false;
        if (start[k] < min[k] && end[k] < min[k]) return false;
    }
    // The faces in their fixed order, each only when the segment enters the box through it.
    for (int32_t k = 0; k < 3; ++k) {
        int32_t p[3];
        if (start[k] > max[k] && end[k] <= max[k] && CrossFace(k, max[k], max, min, start, end, p)) {
            std::copy(p, p + 3, end);
            return true;
        }
        if (start[k] < min[k] && end[k] >= min[k] && CrossFace(k, min[k], max, min, start, end, p)) {
            std::copy(p, p + 3, end);
            return true;
        }
    }
    return false;
}

int32_t Web_TestSegmentModel(CItem* pItem, const CVector& a, const CVector& b, SSegmentHit* pHit, int32_t scale) {
    if (pHit) pHit->mPart = SEGMENT_NO_PART;
    if (!pItem || !pHit || !(pItem->mFlags & CBody::BODYFLAG_SUPER) || pItem->mRegion >= MAXPSXS) return 0;
    auto* pSuper = static_cast<CSuper*>(pItem);
    const SPSXRegion& region = PSXRegions[pSuper->mRegion];
    const SShortMatrix* pParts = Decomp_GetAnimTransform(pSuper);
    if (!pParts) return 0;
    const uint32_t parts = std::min<uint32_t>(region.mPartCount, M3dUtils_AnimPartCount(region, pSuper->mAnim));

    SMatrix back{};
    Math_TransposeMatrix(pSuper->mMatrix, back);
    CVector ends[2];
    Math_ApplyMatrixLong(back, (a - pItem->mPos) >> 12, ends[0]);
    Math_ApplyMatrixLong(back, (b - pItem->mPos) >> 12, ends[1]);

    bool found = false;
    int64_t best = 0;
    // Part 0 is never tested, and the limit of 64 keeps the hidden-part lookup within two 32-bit
    // words: part 33 is bit 1 of word 1.
    for (uint32_t part = 1; part < parts && part < 64; ++part) {
        if (pSuper->mHiddenParts[part >> 5] & (1u << (part & 31))) continue;
        uint32_t size = 0;
        const uint8_t* pModel = Spool_GetModelData(pSuper->mRegion, part, &size);
        if (!pModel || size < MODEL_BOX_AT + 12) continue;
        CByteReader reader(pModel + MODEL_BOX_AT, 12);
        int32_t max[3], min[3];
        for (int32_t k = 0; k < 3; ++k) {
            max[k] = reader.s16();
            min[k] = reader.s16();
            if (scale != 4096) {
                max[k] = int32_t(int64_t(max[k]) * scale / 4096);
                min[k] = int32_t(int64_t(min[k]) * scale / 4096);
            }
        }
        const SShortMatrix& m = pParts[part];
        SMatrix partBack{};
        for (int32_t r = 0; r < 3; ++r)
            for (int32_t c = 0; c < 3; ++c)
                partBack.m[r][c] = m.m[c][r];
        const CVector offset(m.t.x / 16, m.t.y / 16, m.t.z / 16);
        CVector s, e;
        Math_ApplyMatrixLong(partBack, ends[0] - offset, s);
        Math_ApplyMatrixLong(partBack, ends[1] - offset, e);
        const int32_t start[3] = {s.x, s.y, s.z};
        int32_t entry[3] = {e.x, e.y, e.z};
        if (!Web_TestSegmentBox(max, min, start, entry)) continue;
        // Turning a frame does not change lengths, so squared distances from different parts
        // compare directly. On a tie the lower part number stays.
        const int64_t dx = entry[0] - start[0], dy = entry[1] - start[1], dz = entry[2] - start[2];
        const int64_t d = dx * dx + dy * dy + dz * dz;
        if (found && d >= best) continue;
        found = true;
        best = d;
        pHit->mPart = uint8_t(part);
        pHit->mPoint = CVector(entry[0] * 16, entry[1] * 16, entry[2] * 16);
    }
    return found ? 1 : 0;
}
