// Model-part utilities: the part transform of one part, hook positions in the world, part angles and
// the tween of keyframed animations into TweenBuffer.
#include "render/m3dutils.h"

#include <cstring>

#include "core/math/gte.h"
#include "core/system/sys.h"
#include "core/util/reader.h"
#include "render/decomp.h"
#include "render/spool.h"
#include "world/base/item.h"

SShortMatrix TweenBuffer[TWEEN_BUFFER_PARTS];

namespace {

constexpr uint32_t HOOK_BYTES = 8;
constexpr int32_t VECTORS_PER_TRANSFORM = 4;  // three rotation rows and the translation

// Vector k of a transform: rows 0-2 of the rotation, then the translation.
void M3dUtils_SetVector(SShortMatrix& m, int32_t k, const CSVector& v) {
    if (k == 3) {
        m.t = v;
        return;
    }
    m.m[k][0] = v.x;
    m.m[k][1] = v.y;
    m.m[k][2] = v.z;
}

bool M3dUtils_ReadVector(CByteReader& reader, CSVector* pOut) {
    pOut->x = reader.s16();
    pOut->y = reader.s16();
    pOut->z = reader.s16();
    return reader.ok();
}

// Steps 3 and 4 of a hook: item matrix x (part transform x offset) in whole units, then back to 20.12
// with model units one sixteenth of a world unit.
void M3dUtils_PlaceHook(CVector* pOut, const CSuper* pSuper, const SMatrix& item, const SShortMatrix& part,
                        const CSVector& offset) {
    Math_TransformThroughMatrixPair(offset, part, item);
    CVector world;
    Gte_StoreMac(world);
    world = world << 12;
    *pOut = pSuper->mPos + ((world - pSuper->mPos) >> 4);
}

bool M3dUtils_CheckRegion(const CSuper* pSuper, const char* pFunction) {
    if (!pSuper) {
        Sys_Assert("NULL pSuper sent to %s", pFunction);
        return false;
    }
    if (pSuper->mRegion >= MAXPSXS) {
        Sys_Assert("Bad mRegion in pSuper");
        return false;
    }
    return true;
}

// The transform of one part: posed, tweened or as animated; null when there is none.
const SShortMatrix* M3dUtils_PartTransform(CSuper* pSuper, uint32_t part) {
    const SPSXRegion& region = PSXRegions[pSuper->mRegion];
    if (pSuper->mFlags & CBody::BODYFLAG_POSED) {
        if (!pSuper->mpTransforms) return nullptr;
        return part < region.mPartCount ? &pSuper->mpTransforms[part] : nullptr;
    }
    SAnimEntry entry;
    if (region.mAnimType == ANIMCHUNK_TRANSFORMS && !region.mAnims.empty() &&
        Decomp_ReadAnimEntry(region, pSuper->mAnim, &entry) && (entry.mFrameWord >> 16)) {
        if (!M3dUtils_Tween(VECTORS_PER_TRANSFORM, static_cast<int32_t>(entry.mFrameWord >> 16) + 1,
                            region.mAnims.data(), pSuper, static_cast<int32_t>(part), region.mPartCount))
            return nullptr;
        return &TweenBuffer[part];
    }
    const SShortMatrix* pTransforms = Decomp_GetAnimTransform(pSuper);
    if (!pTransforms || part >= M3dUtils_AnimPartCount(region, pSuper->mAnim)) return nullptr;
    return &pTransforms[part];
}

}  // namespace

bool M3dUtils_IsKeyframed(const SPSXRegion& region, uint32_t anim) {
    SAnimEntry entry;
    return region.mAnimType == ANIMCHUNK_TRANSFORMS && Decomp_ReadAnimEntry(region, anim, &entry) &&
           (entry.mFrameWord >> 16) != 0;
}

uint32_t M3dUtils_AnimPartCount(const SPSXRegion& region, uint32_t anim) {
    // A keyframed animation is tweened into TweenBuffer, one transform a part.
    if (M3dUtils_IsKeyframed(region, anim)) return region.mPartCount;
    if (region.mAnimType == ANIMCHUNK_COMPRESSED) return region.mModelCount;
    return region.mItemCount > 0 ? static_cast<uint32_t>(region.mItemCount) : 0;
}

uint32_t M3dUtils_TransformCount(const CSuper& super) {
    if (super.mRegion >= MAXPSXS) return 0;
    const SPSXRegion& region = PSXRegions[super.mRegion];
    if (super.mFlags & CBody::BODYFLAG_POSED) return region.mPartCount;
    return M3dUtils_AnimPartCount(region, super.mAnim);
}

void M3dUtils_SetHookTable(CSuper* pSuper, const uint8_t* pTable) {
    if (!M3dUtils_CheckRegion(pSuper, "M3dUtils_SetHookTable")) return;
    PSXRegions[pSuper->mRegion].mpHookTable = pTable ? pTable + 4 : nullptr;
}

void M3dUtils_GetHookPosition(CVector* pOut, CSuper* pSuper, int32_t hook) {
    *pOut = CVector();
    if (!M3dUtils_CheckRegion(pSuper, "M3dUtils_GetHookPosition")) return;
    const SPSXRegion& region = PSXRegions[pSuper->mRegion];
    if (!region.mpHookTable) {
        Sys_Assert("No hook table for %s", region.mName);
        return;
    }
    // The table's header {0, count} lies just before the records.
    const uint16_t count = static_cast<uint16_t>(region.mpHookTable[-2] | (region.mpHookTable[-1] << 8));
    if (hook < 0 || hook >= count) {
        Sys_Assert("Bad hook number sent to M3dUtils_GetHookPosition");
        return;
    }
    CByteReader reader(region.mpHookTable + static_cast<size_t>(hook) * HOOK_BYTES, HOOK_BYTES);
    SHookRecord record;
    M3dUtils_ReadVector(reader, &record.mOffset);
    record.mPart = reader.u16();
    if (record.mPart >= region.mPartCount) {
        Sys_Assert("Bad part number sent to M3dUtils_GetHookPosition");
        return;
    }
    const SShortMatrix* pPart = M3dUtils_PartTransform(pSuper, record.mPart);
    if (!pPart) return;
    SMatrix item = pSuper->mMatrix;
    if (pSuper->mSuperFlags & CSuper::SUPERFLAG_MIRROR)
        for (auto& row : item.m)
            row[0] = Fixed_Wrap16(-row[0]);
    M3dUtils_PlaceHook(pOut, pSuper, item, *pPart, record.mOffset);
}

void M3dUtils_GetDynamicHookPosition(CVector* pOut, CSuper* pSuper, const SHookRecord* pHook) {
    *pOut = CVector();
    if (!M3dUtils_CheckRegion(pSuper, "M3dUtils_GetDynamicHookPosition") || !pHook) return;
    const SPSXRegion& region = PSXRegions[pSuper->mRegion];
    if (!region.mModelTable) {
        Sys_Assert("Tried to get hook position with no model table");
        return;
    }
    if (pHook->mPart >= region.mPartCount) {
        Sys_Assert("Bad part number sent to M3dUtils_GetDynamicHookPosition");
        return;
    }
    const SShortMatrix* pPart = M3dUtils_PartTransform(pSuper, pHook->mPart);
    if (!pPart) return;
    M3dUtils_PlaceHook(pOut, pSuper, pSuper->mMatrix, *pPart, pHook->mOffset);
}

void M3dUtils_GetPartAngles(CSuper* pSuper, int32_t part, CSVector* pOut, const CSVector* pBaseAngles) {
    *pOut = CSVector();
    if (!pSuper) {
        Sys_Assert("NULL pSuper sent to M3dUtils_GetPartAngles");
        return;
    }
    if (pSuper->mRegion >= MAXPSXS) {
        Sys_Assert("Bad mRegion in pSuper");
        return;
    }
    const SPSXRegion& region = PSXRegions[pSuper->mRegion];
    if (!region.mUsable) {
        Sys_Assert("mRegion not usable");
        return;
    }
    if (part < 0 || part >= region.mPartCount) {
        Sys_Assert("Bad part number sent to M3dUtils_GetPartAngles");
        return;
    }
    const SShortMatrix* pPart = M3dUtils_PartTransform(pSuper, static_cast<uint32_t>(part));
    if (!pPart) return;
    SMatrix base{};
    if (pBaseAngles)
        Math_AnglesToRotMatrix(*pBaseAngles, base);
    else
        Math_SetIdentityMatrix(base);
    SMatrix partRotation{};
    std::memcpy(partRotation.m, pPart->m, sizeof partRotation.m);
    SMatrix m = pSuper->mMatrix;
    Math_MulMatrixInPlace(m, partRotation);
    Math_MulMatrixInPlace(m, base);
    const int32_t m02 = m.m[0][2], m22 = m.m[2][2];
    pOut->x = static_cast<int16_t>(ratan2(-m.m[1][2], Math_Sqrt(m02 * m02 + m22 * m22)));
    pOut->y = static_cast<int16_t>(ratan2(m02, m22));
    pOut->z = static_cast<int16_t>(ratan2(m.m[1][0], m.m[1][1]));
}

bool M3dUtils_TweenCurrentFrame(CSuper* pSuper) {
    if (!M3dUtils_CheckRegion(pSuper, "M3dUtils_TweenCurrentFrame")) return false;
    const SPSXRegion& region = PSXRegions[pSuper->mRegion];
    if (region.mAnimType != ANIMCHUNK_TRANSFORMS || region.mAnims.empty()) return false;
    SAnimEntry entry;
    if (!Decomp_ReadAnimEntry(region, pSuper->mAnim, &entry)) return false;
    const int32_t interval = static_cast<int32_t>(entry.mFrameWord >> 16) + 1;
    if (interval == 1) return false;
    const int32_t parts = region.mPartCount;
    if (parts > TWEEN_BUFFER_PARTS) {
        Sys_Assert("Too many parts for TweenBuffer");
        return false;
    }
    return M3dUtils_Tween(VECTORS_PER_TRANSFORM * parts, interval, region.mAnims.data(), pSuper, 0, parts);
}

bool M3dUtils_Tween(int32_t count, int32_t keyInterval, const uint8_t* pAnimTable, CSuper* pSuper, int32_t first,
                    int32_t partCount) {
    if (!M3dUtils_CheckRegion(pSuper, "M3dUtils_Tween")) return false;
    const SPSXRegion& region = PSXRegions[pSuper->mRegion];
    if (!pAnimTable || pAnimTable != region.mAnims.data()) {
        Sys_Assert("Bad anim table sent to M3dUtils_Tween");
        return false;
    }
    if (count < 0 || first < 0 || keyInterval < 1 || partCount < 1 ||
        static_cast<int64_t>(first) * VECTORS_PER_TRANSFORM + count >
            static_cast<int64_t>(TWEEN_BUFFER_PARTS) * VECTORS_PER_TRANSFORM) {
        Sys_Assert("Too many parts for TweenBuffer");
        return false;
    }
    SAnimEntry entry;
    if (!Decomp_ReadAnimEntry(region, pSuper->mAnim, &entry)) return false;
    const int32_t f = pSuper->mFrame;
    const int32_t frames = static_cast<int32_t>(entry.mFrameWord & 0xFFFF);
    if (f < 0 || f >= frames) {
        Sys_Assert("Bad frame number in pSuper");
        return false;
    }

    const int32_t k = keyInterval;
    int32_t a = f - f % k;
    int32_t b = a + k;
    int32_t t;
    if (b < frames) {
        t = ((f - a) << 12) / (b - a);
    } else if (pSuper->mAnimMode == 1) {
        b = 0;
        t = ((f - a) << 12) / (frames - a);
    } else {
        // Past the last key a one-shot animation extends its last two keys.
        b = a;
        a = a - k > 0 ? a - k : 0;
        t = b == 0 ? 0 : ((f - a) << 12) / (b - a);
    }

    // Key k holds partCount transforms and starts at transform k x partCount.
    auto keyStart = [&](int32_t frame) -> int64_t {
        return static_cast<int64_t>(entry.mOffset) +
               ((static_cast<int64_t>(frame / k) * partCount + first) * VECTORS_PER_TRANSFORM) * 6;
    };
    const int64_t startA = keyStart(a), startB = keyStart(b);
    const int64_t bytes = static_cast<int64_t>(count) * 6;
    const auto size = static_cast<int64_t>(region.mAnims.size());
    if (startA + bytes > size || (t != 0 && startB + bytes > size)) {
        Sys_Assert("Animation %u of %s runs past the end of its chunk", pSuper->mAnim, region.mName);
        return false;
    }
    CByteReader readA(region.mAnims.data(), region.mAnims.size());
    CByteReader readB(region.mAnims.data(), region.mAnims.size());
    readA.at(static_cast<size_t>(startA));
    readB.at(static_cast<size_t>(startB));
    for (int32_t v = 0; v < count; ++v) {
        SShortMatrix& out = TweenBuffer[first + v / VECTORS_PER_TRANSFORM];
        CSVector va;
        M3dUtils_ReadVector(readA, &va);
        if (t == 0) {
            M3dUtils_SetVector(out, v % VECTORS_PER_TRANSFORM, va);
            continue;
        }
        CSVector vb;
        M3dUtils_ReadVector(readB, &vb);
        Gte_SetIR0(t);
        GteRegs.MAC = CVector(va.x, va.y, va.z);
        const CVector diff(vb.x - va.x, vb.y - va.y, vb.z - va.z);
        Gte_LoadIR(&diff);
        Gte_AccumulateScaledIR();
        CSVector result;
        Gte_StoreMacShort(result);
        M3dUtils_SetVector(out, v % VECTORS_PER_TRANSFORM, result);
    }
    return true;
}

void Math_ApplyItemScale(const CBody* pItem, SMatrix& m) {
    SMatrix diag{};
    diag.m[0][0] = pItem->mScale.x;
    diag.m[1][1] = pItem->mScale.y;
    diag.m[2][2] = pItem->mScale.z;
    Math_MulMatrix(m, diag, m);
}
